// The input-method module: "IMM32.DLL" loaded at application start, with the four entry
// points the edit control uses to place the input method's composition window at its caret.
// Without the module the composition window stays where the system puts it; typed text still
// arrives.
#pragma once

#include "platform/win/WinTypes.h"

struct LOGFONTA;

namespace ui {

// Loads the module (null or "" for "IMM32.DLL", also tried in lower case) unless it is
// loaded and fetches the entry points not yet known; true when all are known. A module that
// lacks one keeps loaded, without entry points.
bool LoadImeModule(const char* path = nullptr);
// Frees the module when it is loaded. Returns 1.
int FreeImeModule();
bool IsImeModuleLoaded();
// Places the composition window of hwnd's input context at (x, y) of its client area, in the
// font when one is given. False without the entry points; true without an input context.
bool SetImeCompositionWindow(HWND hwnd, int x, int y, const LOGFONTA* font);

}  // namespace ui
