// Cutting a block that is about to be shown to the size of its output.
#pragma once

#include <algorithm>
#include <cstdint>

namespace gfx {

// Cuts (x, y, w, h) to an output of width x height, moving `first` (rows `pitch` pixels apart)
// along; false when nothing is left.
inline bool CutToOutput(int width, int height, const std::uint32_t*& first, int pitch, int& x,
                        int& y, int& w, int& h) {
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
    w = std::min(w, width - x);
    h = std::min(h, height - y);
    return w > 0 && h > 0;
}

}  // namespace gfx
