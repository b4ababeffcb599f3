// Modal message boxes, drawn with the Chinese face in a small window of their own
// (BoxWindow.h). Every box of the program goes through one hook, so tests can turn boxes
// into lines and nothing ever blocks. Texts are CP936.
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

// Shows a box (or hands it to the hook) and returns the button pressed. A box that cannot
// be shown (no display, or a video driver without a screen such as SDL's "dummy") is
// written to stderr as "[caption] text" in UTF-8, and its first button returned.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Installs a hook (an empty function restores the default); returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
