// The SDL2 side of a window, for code that presents through SDL itself (the painter's
// window sink). Only sources that link SDL2 include this header.
#pragma once

#include <SDL.h>

#include "platform/win/WinTypes.h"

namespace platform {

// The SDL window behind a top-level window of the SDL backend; null for other windows, for
// child regions and under the headless backend.
SDL_Window* SdlWindowOf(HWND hwnd);

}  // namespace platform
