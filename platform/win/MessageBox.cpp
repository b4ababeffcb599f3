#include "platform/win/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/win/BoxWindow.h"
#include "platform/win/Text.h"

namespace {

std::mutex g_hookMutex;
MessageBoxHook g_hook;

}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    MessageBoxHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook;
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
    MessageBoxHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}
