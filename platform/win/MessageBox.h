// Modal message boxes. Every box of the program goes through one hook, so tests and CI can
// turn boxes into log lines and nothing ever blocks. Texts are CP936.
#pragma once

#include <functional>

#include "platform/win/WinTypes.h"

enum : UINT {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_YESNO = 0x0004,
    MB_ICONERROR = 0x0010,
    MB_ICONQUESTION = 0x0020,
    MB_ICONWARNING = 0x0030,
    MB_ICONINFORMATION = 0x0040,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageBoxHook =
    std::function<int(HWND owner, const char* text, const char* caption, UINT type)>;

// Shows a box (or hands it to the hook) and returns the button pressed. With no hook and
// the environment variable CLIENT_NO_MESSAGE_BOXES set, the box is written to stderr and
// IDOK returned.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Installs a hook (an empty function restores the default); returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
