// Cutting a block that is about to be shown to the size of its output, and copying it there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Copies the w x h block at `first` (rows `pitch` pixels apart) to `out`, whose rows are
// outPitchBytes apart; no pixel is converted.
inline void CopyRows(void* out, std::ptrdiff_t outPitchBytes, const std::uint32_t* first, int pitch,
                     int w, int h) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    for (int row = 0; row < h; ++row) {
        std::memcpy(bytes + row * outPitchBytes, first + static_cast<std::ptrdiff_t>(row) * pitch,
                    static_cast<std::size_t>(w) * 4);
    }
}

}  // namespace gfx
