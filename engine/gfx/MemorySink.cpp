/*
 * Copies the part of a block that lies inside the output and records its cut rectangle; a block
 * wholly outside changes neither and gives false.
 */
#include "engine/gfx/MemorySink.h"

#include "engine/gfx/OutputCut.h"

namespace gfx {

bool MemorySink::Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) {
    if (!gfx::CutToOutput(width_, height_, first, pitch, x, y, w, h)) return false;
    gfx::CopyRows(&pixels_[static_cast<std::size_t>(y) * width_ + x],
                  static_cast<std::ptrdiff_t>(width_) * 4, first, pitch, w, h);
    shown_.push_back(RECT{x, y, x + w, y + h});
    return true;
}

}  // namespace gfx
