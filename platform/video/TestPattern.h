// The loopback cameras' picture: colour bars in the user's own hue, a square that moves with
// the frame number, the user's name and the frame number, as 32-bit pixels (B, G, R, A).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace brac {

// Fills width x height pixels, rows bottom-up (the first row in memory is the lowest row of
// the picture). seed picks the hue; frame moves the square and is printed.
void DrawTestPattern(std::span<std::uint32_t> pixels, int width, int height, std::uint32_t seed,
                     std::uint32_t frame, std::string_view name);

}  // namespace brac
