// A present sink that keeps what it is shown in memory: the output image and the list of
// rectangles that reached it, in order. For tests and off-screen use.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gfx/PresentSink.h"
#include "platform/win/WinTypes.h"

namespace gfx {

class MemorySink : public PresentSink {
public:
    MemorySink(int width, int height, std::uint32_t fill = 0)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

    bool Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) override;

    std::uint32_t Pixel(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * width_ + x];
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<RECT>& Shown() const { return shown_; }
    void ClearShown() { shown_.clear(); }

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
    std::vector<RECT> shown_;
};

}  // namespace gfx
