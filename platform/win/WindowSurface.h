// The pixels of a window, for presenting a back buffer: lock the surface, copy rows of
// 32-bit 0xAARRGGBB pixels into it, then update the rectangles that changed. Works the
// same on the SDL2 window surface and on the headless backend's memory surface.
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"

namespace platform {

struct WindowSurface {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;  // bytes per row
    int width = 0;
    int height = 0;
};

// False for a handle that is not a top-level window with a native window, or a window of
// zero size. The surface stays valid until the window is resized or destroyed.
bool LockWindowSurface(HWND hwnd, WindowSurface& surface);
// Shows the given rectangles (client coordinates) of the surface on the screen.
void UpdateWindowSurface(HWND hwnd, const RECT* rects, int count);

}  // namespace platform
