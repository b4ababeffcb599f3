/*
 * Copies a block of pixels row by row into a memory buffer or a window's surface. Both ways first
 * cut the block to the output's size with the same helper, which moves the source pointer along
 * with the origin. A block with nothing left is refused before a pixel is written.
 */
#include <algorithm>
#include <cstring>

#include "engine/gfx/MemorySink.h"
#include "engine/gfx/WindowSink.h"
#include "platform/win/WindowSurface.h"

namespace {

// Cuts (x, y, w, h) to an output of width x height, moving `first` along.
bool CutToOutput(int width, int height, const std::uint32_t*& first, int pitch, int& x, int& y,
                 int& w, int& h) {
    // With x = -3 and w = 10 the source moves on 3 pixels, leaving x = 0 and w = 7.
    if (x < 0) {
        first -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        first -= static_cast<std::ptrdiff_t>(y) * pitch;
        h += y;
        y = 0;
    }
    // An origin past the edge gives a size of zero or less here, which the return below refuses.
    w = std::min(w, width - x);
    h = std::min(h, height - y);
    return w > 0 && h > 0;
}

}  // namespace

bool MemorySink::Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) {
    if (!CutToOutput(width_, height_, first, pitch, x, y, w, h)) return false;
    for (int row = 0; row < h; ++row) {
        std::memcpy(&pixels_[static_cast<std::size_t>(y + row) * width_ + x],
                    first + static_cast<std::ptrdiff_t>(row) * pitch,
                    static_cast<std::size_t>(w) * 4);
    }
    // Records the rectangle after the cut; right and bottom are exclusive.
    shown_.push_back(RECT{x, y, x + w, y + h});
    return true;
}

bool WindowSink::Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) {
    platform::WindowSurface surface;
    if (!platform::LockWindowSurface(hwnd_, surface)) return false;
    if (!CutToOutput(surface.width, surface.height, first, pitch, x, y, w, h)) return false;
    auto* out = reinterpret_cast<std::uint8_t*>(surface.pixels);
    for (int row = 0; row < h; ++row) {
        // The surface's pitch counts bytes and the source's counts pixels, hence the byte pointer
        // and x * 4.
        std::memcpy(out + static_cast<std::ptrdiff_t>(y + row) * surface.pitch + x * 4,
                    first + static_cast<std::ptrdiff_t>(row) * pitch,
                    static_cast<std::size_t>(w) * 4);
    }
    const RECT rect{x, y, x + w, y + h};
    platform::UpdateWindowSurface(hwnd_, &rect, 1);
    return true;
}
