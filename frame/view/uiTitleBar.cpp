/*
 * Turns mouse input on the title strip into window moves. A press drags the window only while
 * normalSize_ is set, and a double click is passed to the owner unless it is disabled.
 */
#include "frame/view/uiTitleBar.h"

#include "platform/win/Window.h"

using namespace ui;

uiTitleBar::~uiTitleBar() = default;

void uiTitleBar::OnLButton(int, int, GuiMouseKind kind) {
    if (kind == kMouseDown) {
        if (normalSize_) DragWindow();
    } else if (kind == kMouseDoubleClick) {
        if (doubleClick_) owner_.ToggleMaximize();
    }
}

BOOL uiTitleBar::SetNormalSize(bool normal) {
    const bool old = normalSize_;
    // The flag changes before the move, so anything that runs during the move already reads the
    // new mode.
    normalSize_ = normal;
    BOOL result;
    if (normal) {
        const int width = owner_.GetDefaultWidth();
        const int height = owner_.GetDefaultHeight();
        const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
        result = SetWindowRect(x, y, width, height, true);
    } else {
        RECT area{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
        result = SetWindowRect(0, 0, area.right - area.left, area.bottom - area.top, true);
    }
    if (!result) normalSize_ = old;
    return result;
}
