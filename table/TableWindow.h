// The table's hold on the main window: kept above other windows or not, and drawing the
// user's attention on the own turn while the window is in the background.
#pragma once

#include "platform/win/WinTypes.h"
#include "table/TableSettings.h"

namespace table {

// on 1 keeps the window above other programs' windows, any other value releases it;
// position and size stay.
void SetTopmost(HWND mainWindow, long on);

// The own turn: when the main window is not the active window, it flashes (window-flash
// setting on) and takes the window-top setting again.
void AttractOnOwnTurn(HWND mainWindow, const TableSettings& settings);

}  // namespace table
