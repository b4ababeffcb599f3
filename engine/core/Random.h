// The engine's random generator: a 32-bit linear congruential step shared by the whole
// program (main thread only), seeded by EngineInit from the tick count.
#pragma once

#include <cstdint>

namespace core {

// A value in lo..hi. With hi < lo, or a range of all 2^32 values, the step's value is
// returned as lo + v without a modulus.
int RandomInt(int lo, int hi);
// lo + (hi - lo) * (the seed's high 16 bits) / 65535, in single precision.
float RandomFloat(float lo, float hi);

void SetRandomSeed(std::uint32_t seed);
std::uint32_t GetRandomSeed();

}  // namespace core
