// A present sink over an SDL window's surface: the dirty rows are copied with memcpy into
// the window surface and shown with SDL_UpdateWindowSurfaceRects. The surface is fetched again
// for every present, so a resized window is followed. SDL's accelerated framebuffer is turned
// off first: behind an OpenGL texture every update would redraw the whole window.
#pragma once

#include "engine/gfx/PresentSink.h"

struct SDL_Window;

class SdlWindowSink : public PresentSink {
public:
    // Sets the hint SDL_FRAMEBUFFER_ACCELERATION to "0"; call before the window's surface is
    // first taken by anyone.
    static void PrepareHints();

    explicit SdlWindowSink(SDL_Window* window);

    bool Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) override;

private:
    SDL_Window* window_;
};
