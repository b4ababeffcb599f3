/*
 * Shows a pixel rectangle in an SDL window: Show cuts it to the surface, copies or converts its
 * rows and updates that one rectangle.
 */
#include "engine/gfx/sdl/SdlWindowSink.h"

#include <SDL.h>

#include "engine/gfx/OutputCut.h"

void SdlWindowSink::PrepareHints() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

SdlWindowSink::SdlWindowSink(SDL_Window* window) : window_(window) {
    PrepareHints();
}

bool SdlWindowSink::Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) {
    if (!window_) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    if (!gfx::CutToOutput(surface->w, surface->h, first, pitch, x, y, w, h)) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    auto* out = static_cast<std::uint8_t*>(surface->pixels) +
                static_cast<std::ptrdiff_t>(y) * surface->pitch + x * 4;
    const Uint32 format = surface->format->format;
    // Both formats hold red, green and blue in the same bits of a 32-bit pixel, and RGB888 ignores
    // the top byte, so the rows can be copied unchanged.
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        gfx::CopyRows(out, surface->pitch, first, pitch, w, h);
    } else {
        // SDL takes pitches in bytes while the source pitch counts pixels: 640 pixels are passed
        // as 2560. The target offset uses the surface's own pixel size.
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, first, pitch * 4, format,
                          static_cast<std::uint8_t*>(surface->pixels) +
                              static_cast<std::ptrdiff_t>(y) * surface->pitch +
                              x * surface->format->BytesPerPixel,
                          surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect rect{x, y, w, h};
    return SDL_UpdateWindowSurfaceRects(window_, &rect, 1) == 0;
}
