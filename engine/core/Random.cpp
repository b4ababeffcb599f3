/*
 * Advances one shared seed per draw, so integer and float draws use up the same sequence, and
 * restoring a saved seed repeats it.
 */
#include "engine/core/Random.h"

namespace core {

namespace {

std::uint32_t g_seed = 0;

std::uint32_t Step() {
    g_seed = g_seed * 214013u + 2531011u;
    return g_seed;
}

}  // namespace

int RandomInt(int lo, int hi) {
    const std::uint32_t seed = Step();
    const std::uint32_t v = seed ^ (seed >> 15);
    // Unsigned arithmetic avoids signed overflow: 3..7 spans 5, while the full int range wraps to
    // 0, which must not reach the modulus.
    const std::uint32_t span = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) + 1u;
    if (hi < lo || span == 0) return static_cast<int>(static_cast<std::uint32_t>(lo) + v);
    return static_cast<int>(static_cast<std::uint32_t>(lo) + v % span);
}

float RandomFloat(float lo, float hi) {
    const std::uint32_t seed = Step();
    return lo + (hi - lo) * static_cast<float>(seed >> 16) * (1.0f / 65535.0f);
}

void SetRandomSeed(std::uint32_t seed) {
    g_seed = seed;
}

std::uint32_t GetRandomSeed() {
    return g_seed;
}

}  // namespace core
