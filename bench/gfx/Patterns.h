// Source pictures for the benchmarks. "iid": every pixel on its own 40% transparent, 40%
// opaque, 20% partial, the worst case for the transparent and opaque shortcuts. "runs":
// transparent or opaque runs of 4-64 pixels with partial edges of 1-3, as sprites are.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace benchdata {

enum Pattern { kIid = 0, kRuns = 1 };

inline std::vector<std::uint32_t> Pixels(int count, Pattern pattern, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(count));
    const auto rgb = [&] { return static_cast<std::uint32_t>(rng()) & 0xFFFFFF; };
    if (pattern == kIid) {
        for (auto& p : px) {
            const unsigned r = rng() % 10;
            const std::uint32_t a = r < 4 ? 0 : r < 8 ? 255 : 1 + rng() % 254;
            p = a << 24 | rgb();
        }
        return px;
    }
    int i = 0;
    bool opaque = false;
    while (i < count) {
        const int run = 4 + static_cast<int>(rng() % 61);
        for (int k = 0; k < run && i < count; ++k, ++i) px[i] = (opaque ? 0xFF000000u : 0u) | rgb();
        const int edge = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < edge && i < count; ++k, ++i)
            px[i] = (1 + static_cast<std::uint32_t>(rng() % 254)) << 24 | rgb();
        opaque = !opaque;
    }
    return px;
}

}  // namespace benchdata
