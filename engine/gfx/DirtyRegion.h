// The part of a surface that the next replay redraws: a few rectangles that do not overlap.
// A new rectangle that overlaps some joins them into their bounding rectangle (which may
// overlap more, and joins those too). Past kMaxRects the newest joins the rectangle whose
// bounding rectangle with it adds the least area. So the replay can draw each rectangle on
// its own and no pixel is drawn twice, and small changes far apart no longer make one
// rectangle over all of them.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "platform/win/WinTypes.h"

namespace gfx {

class DirtyRegion {
public:
    static constexpr std::size_t kMaxRects = 32;

    void Clear() {
        count_ = 0;
        bounds_ = RECT{};
    }
    // The region becomes the one rectangle `r` (empty: nothing).
    void Set(const RECT& r);
    // Adds a non-empty rectangle.
    void Add(const RECT& r);

    bool IsEmpty() const { return count_ == 0; }
    // The bounding rectangle of the region; empty when the region is.
    const RECT& Bounds() const { return bounds_; }
    std::span<const RECT> Rects() const { return {rects_.data(), count_}; }

private:
    void Append(const RECT& r);
    void JoinNewest();

    std::array<RECT, kMaxRects + 1> rects_{};
    std::size_t count_ = 0;
    RECT bounds_{};
};

}  // namespace gfx
