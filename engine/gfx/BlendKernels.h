// Row kernels of the blend rules. Every drawing operation of Texture comes down to one of
// these, called once per row of the clipped rectangle.
//
// The scalar reference is written the way the integer rules read; the production sets (SSE2,
// and AVX2 where the CPU has it) must give the same integers for every input. Tests compare
// them; Texture draws with ActiveBlendKernels().
//
// Pixels are 0xAARRGGBB. With a = source alpha:
//   alpha form  (g = global alpha):  e = (a * g + g) >> 8
//   tinted form (k = colour):        source RGB := k.RGB, e = (a * k.A + k.A) >> 8
// Source pixels with a = 0 never touch the destination.
#pragma once

#include <cstdint>

namespace gfx {

// dst[i] = rule(dst[i], src[i]) for i < count; `param` is the global alpha (alpha form,
// 0-255) or the ARGB colour (tinted form). Callers handle a zero alpha before calling.
using BlendRowFn = void (*)(std::uint32_t* dst, const std::uint32_t* src, int count,
                            std::uint32_t param);

struct BlendKernels {
    BlendRowFn normal;       // alpha form of the normal rule; g = 255 is the plain blit
    BlendRowFn grey;         // alpha form with the source turned grey first
    BlendRowFn additive;     // alpha form, saturating add of (s * e) >> 8
    BlendRowFn subtractive;  // alpha form, saturating subtract of (s * e) >> 8
    BlendRowFn normalTint;   // tinted form of the normal rule (also the grey mode's)
    BlendRowFn additiveTint;
    BlendRowFn subtractiveTint;
};

const BlendKernels& ScalarBlendKernels();
// Null when the build has no SSE2 (not the case on x86-64).
const BlendKernels* Sse2BlendKernels();
// Eight pixels per step; null when the CPU or the build has no AVX2.
const BlendKernels* Avx2BlendKernels();
// The set the engine draws with: AVX2 where the CPU has it, else SSE2.
const BlendKernels& ActiveBlendKernels();

}  // namespace gfx
