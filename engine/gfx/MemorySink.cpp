#include "engine/gfx/MemorySink.h"

#include <cstring>

#include "engine/gfx/OutputCut.h"

bool MemorySink::Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) {
    if (!gfx::CutToOutput(width_, height_, first, pitch, x, y, w, h)) return false;
    for (int row = 0; row < h; ++row) {
        std::memcpy(&pixels_[static_cast<std::size_t>(y + row) * width_ + x],
                    first + static_cast<std::ptrdiff_t>(row) * pitch,
                    static_cast<std::size_t>(w) * 4);
    }
    shown_.push_back(RECT{x, y, x + w, y + h});
    return true;
}
