// Input state of the window layer: capture, focus and activation, the mouse buttons and
// keys held, double-click detection, the title-bar move and the text input of the input
// method. Everything here runs on the thread that pumps the windows' messages.
#pragma once

#include "platform/win/WinTypes.h"

namespace platform {

// The system's double-click rule: the second press of the same button on the same window
// within this time and distance of the first.
constexpr int kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 2;

// Turns text input for the input method on (an edit field holds the keyboard of hwnd) or
// off; caret is the caret rectangle in hwnd's client coordinates (or null).
void SetTextInputWindow(HWND hwnd, bool on, const RECT* caret);

// Layer internals, used by Window.cpp.
void ActivateWindow(HWND topLevel);
// Makes topLevel the active window (WM_ACTIVATE to both) without moving the focus.
void SwitchActive(HWND topLevel);
void DeactivateWindow(HWND topLevel);
// Drops focus, capture, the move and the double-click memory that belong to hwnd or its
// children (the window is being hidden or destroyed).
void ReleaseWindowInput(HWND hwnd);
// Starts moving the top-level window of hwnd with the mouse while the left button is held.
void BeginWindowMove(HWND hwnd);
bool IsMovingWindow();
// ShowWindow with (native) or without (the native window changed by itself) a native call.
BOOL ShowWindowState(HWND hwnd, int command, bool native);

}  // namespace platform
