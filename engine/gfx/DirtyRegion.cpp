#include "engine/gfx/DirtyRegion.h"

#include <algorithm>
#include <cstdint>

namespace gfx {

namespace {

RECT Join(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Contains(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

std::int64_t Area(const RECT& r) {
    return static_cast<std::int64_t>(r.right - r.left) * (r.bottom - r.top);
}

}  // namespace

void DirtyRegion::Set(const RECT& r) {
    Clear();
    if (r.right > r.left && r.bottom > r.top) Add(r);
}

void DirtyRegion::Add(const RECT& r) {
    bounds_ = count_ == 0 ? r : Join(bounds_, r);
    Append(r);
}

void DirtyRegion::Append(const RECT& added) {
    RECT r = added;
    // Joining grows r, which may then overlap rectangles already passed: start again until
    // none overlaps.
    for (std::size_t i = 0; i < count_;) {
        if (Contains(rects_[i], r)) return;
        if (Overlap(rects_[i], r)) {
            r = Join(r, rects_[i]);
            rects_[i] = rects_[--count_];
            i = 0;
        } else {
            ++i;
        }
    }
    rects_[count_++] = r;
    if (count_ > kMaxRects) JoinNewest();
}

void DirtyRegion::JoinNewest() {
    // Only pairs with the newest rectangle are weighed: a full pairwise search on every
    // rectangle past the limit would cost frames with hundreds of small changes dearly.
    const std::size_t newest = count_ - 1;
    std::size_t best = 0;
    std::int64_t bestCost = INT64_MAX;
    for (std::size_t i = 0; i < newest; ++i) {
        const std::int64_t cost =
            Area(Join(rects_[i], rects_[newest])) - Area(rects_[i]) - Area(rects_[newest]);
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    const RECT joined = Join(rects_[best], rects_[newest]);
    --count_;
    rects_[best] = rects_[--count_];
    Append(joined);
}

}  // namespace gfx
