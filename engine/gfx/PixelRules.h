// The per-pixel blend rules in plain integer form. These are the definition every kernel
// must reproduce; they are also the scalar kernels' bodies and the tails of the SIMD ones.
// All arithmetic is per channel; ">> 8" divides by 256, not 255. Only <cstdint> is used, so
// that nothing with external linkage is compiled into the kernels of other instruction sets.
#pragma once

#include <cstdint>

// The functions have internal linkage: they are compiled into kernels built for different
// instruction sets, which must not share one out-of-line copy.
namespace gfx::rules {
namespace {

constexpr std::uint32_t Channel(std::uint32_t p, int shift) {
    return (p >> shift) & 0xFFu;
}

// e = (a * g + g) >> 8; g = 255 gives e = a.
constexpr std::uint32_t EffectiveAlpha(std::uint32_t a, std::uint32_t g) {
    return (a * g + g) >> 8;
}

// Normal rule with effective alpha e and source colour `rgb` (alpha byte ignored).
// The caller has already skipped a = 0 and stored the opaque case.
constexpr std::uint32_t Mix(std::uint32_t d, std::uint32_t rgb, std::uint32_t e) {
    std::uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = (Channel(rgb, shift) * e + Channel(d, shift) * (255 - e)) >> 8;
        out |= c << shift;
    }
    return out;
}

constexpr std::uint32_t NormalAlpha(std::uint32_t d, std::uint32_t s, std::uint32_t g) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    const std::uint32_t e = EffectiveAlpha(a, g);
    if (e == 255) return s | 0xFF000000u;
    return Mix(d, s, e);
}

// v = ((R + G + B) * 85) >> 8 on all three channels; white becomes 254.
constexpr std::uint32_t Grey(std::uint32_t s) {
    const std::uint32_t v = ((Channel(s, 16) + Channel(s, 8) + Channel(s, 0)) * 85) >> 8;
    return v * 0x010101u;
}

constexpr std::uint32_t GreyAlpha(std::uint32_t d, std::uint32_t s, std::uint32_t g) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    const std::uint32_t e = EffectiveAlpha(a, g);
    if (e == 255) return 0xFF000000u | Grey(s);
    return Mix(d, Grey(s), e);
}

constexpr std::uint32_t Add(std::uint32_t d, std::uint32_t rgb, std::uint32_t e) {
    std::uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t sum = Channel(d, shift) + ((Channel(rgb, shift) * e) >> 8);
        const std::uint32_t c = sum > 255 ? 255 : sum;
        out |= c << shift;
    }
    return out;
}

constexpr std::uint32_t Subtract(std::uint32_t d, std::uint32_t rgb, std::uint32_t e) {
    std::uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t t = (Channel(rgb, shift) * e) >> 8;
        const std::uint32_t c = Channel(d, shift) > t ? Channel(d, shift) - t : 0;
        out |= c << shift;
    }
    return out;
}

constexpr std::uint32_t AdditiveAlpha(std::uint32_t d, std::uint32_t s, std::uint32_t g) {
    const std::uint32_t a = s >> 24;
    return a == 0 ? d : Add(d, s, EffectiveAlpha(a, g));
}

constexpr std::uint32_t SubtractiveAlpha(std::uint32_t d, std::uint32_t s, std::uint32_t g) {
    const std::uint32_t a = s >> 24;
    return a == 0 ? d : Subtract(d, s, EffectiveAlpha(a, g));
}

constexpr std::uint32_t NormalTint(std::uint32_t d, std::uint32_t s, std::uint32_t k) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    const std::uint32_t e = EffectiveAlpha(a, k >> 24);
    if (e == 255) return 0xFF000000u | k;
    return Mix(d, k, e);
}

constexpr std::uint32_t AdditiveTint(std::uint32_t d, std::uint32_t s, std::uint32_t k) {
    const std::uint32_t a = s >> 24;
    return a == 0 ? d : Add(d, k, EffectiveAlpha(a, k >> 24));
}

constexpr std::uint32_t SubtractiveTint(std::uint32_t d, std::uint32_t s, std::uint32_t k) {
    const std::uint32_t a = s >> 24;
    return a == 0 ? d : Subtract(d, k, EffectiveAlpha(a, k >> 24));
}

}  // namespace
}  // namespace gfx::rules
