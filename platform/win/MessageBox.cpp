#include "platform/win/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/win/Text.h"

namespace {

std::mutex g_hookMutex;
MessageBoxHook g_hook;

// A box that cannot be shown becomes a line on stderr.
void PrintBox(const std::string& utf8Caption, const std::string& utf8Text) {
    std::fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
}

int ShowWithSdl(const std::string& utf8Text, const std::string& utf8Caption, UINT type) {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;

    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    switch (type & 0x0F) {
        case MB_OKCANCEL:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
            break;
        case MB_YESNO:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
            break;
        default:
            buttons[count++] = {
                SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                IDOK, "OK"};
            break;
    }
    const SDL_MessageBoxData data{flags,   nullptr, utf8Caption.c_str(), utf8Text.c_str(), count,
                                  buttons, nullptr};
    int pressed = IDOK;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        PrintBox(utf8Caption, utf8Text);
        return IDOK;
    }
    return pressed;
}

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
    if (std::getenv("CLIENT_NO_MESSAGE_BOXES")) {
        PrintBox(utf8Caption, utf8Text);
        return IDOK;
    }
    return ShowWithSdl(utf8Text, utf8Caption, type);
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard lock(g_hookMutex);
    MessageBoxHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}
