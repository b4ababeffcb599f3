// The SDL2 side of a window, for code that presents through SDL itself (the painter's
// window sink). Only sources that link SDL2 include this header.
#pragma once

#include <SDL.h>

#include <cstring>

#include "platform/win/WinTypes.h"

namespace platform {

// Whether SDL's video driver `name` has no screen to show windows on: SDL falls back to such
// a driver when no display can be reached.
inline bool IsScreenlessDriver(const char* name) {
    return !name || std::strcmp(name, "dummy") == 0 || std::strcmp(name, "offscreen") == 0 ||
           std::strcmp(name, "evdev") == 0;
}

// The SDL window behind a top-level window of the SDL backend; null for other windows, for
// child regions and under the headless backend.
SDL_Window* SdlWindowOf(HWND hwnd);

}  // namespace platform
