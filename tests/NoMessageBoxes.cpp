// Linked into every test program: its message boxes become lines on stderr ("[caption]
// text", UTF-8) answered by their first button, so no test ever waits on a box. Tests that
// look at boxes install their own hook over this one and put it back afterwards.
#include <cstdio>
#include <string>

#include "platform/win/MessageBox.h"
#include "platform/win/Text.h"

namespace {

const bool kInstalled = [] {
    SetMessageBoxHook([](HWND, const char* text, const char* caption, UINT type) {
        std::fprintf(stderr, "[%s] %s\n", platform::Cp936ToUtf8(caption ? caption : "").c_str(),
                     platform::Cp936ToUtf8(text ? text : "").c_str());
        return (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
    });
    return true;
}();

}  // namespace
