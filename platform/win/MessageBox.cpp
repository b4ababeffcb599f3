#include "platform/win/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/win/BoxWindow.h"
#include "platform/win/Text.h"

namespace {

std::mutex g_hookMutex;

// Made on first use: hooks may be installed during static initialisation.
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    MessageBoxHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = Hook();
    }
    if (hook) return hook(owner, text, caption, type);
    const std::string utf8Text = platform::Cp936ToUtf8(text ? text : "");
    const std::string utf8Caption = platform::Cp936ToUtf8(caption ? caption : "");
    const int pressed = platform::ShowBoxWindow(utf8Caption, utf8Text, type);
    if (pressed >= 0) return pressed;
    // Nobody to show it to: the box becomes a line on stderr and its first button answers.
    std::fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
    return (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard lock(g_hookMutex);
    MessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}
