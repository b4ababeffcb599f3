/*
 * Puts the window-top setting into effect and calls for attention only while the main window is
 * not the active one.
 */
#include "table/TableWindow.h"

#include "platform/win/Window.h"

namespace table {

void SetTopmost(HWND mainWindow, long on) {
    // The zeros are ignored because of the two SWP flags.
    SetWindowPos(mainWindow, on == 1 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
}

void AttractOnOwnTurn(HWND mainWindow, const TableSettings& settings) {
    if (!mainWindow || GetActiveWindow() == mainWindow) return;
    if (settings.windowFlash) FlashWindow(mainWindow, TRUE);
    SetTopmost(mainWindow, settings.windowTop);
}

}  // namespace table
