// Sums and products of coordinates, sizes and counts that may pass the int range are made in
// 64 bits and brought back with ClampToInt: a value beyond the range gives its nearest end,
// never its low bits.
#pragma once

#include <algorithm>
#include <climits>

namespace core {

constexpr int ClampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace core
