// Kernels of the blend rules. Every drawing operation of Texture comes down to one call of one
// of these over the clipped rectangle.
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

// d = rule(d, s) over width x height pixels, rows dstPitch and srcPitch pixels apart; `param`
// is the global alpha (alpha form, 0-255) or the ARGB colour (tinted form). Callers handle a
// zero alpha before calling.
using BlendFn = void (*)(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch,
                         int width, int height, std::uint32_t param);

struct BlendKernels {
    BlendFn normal;       // alpha form of the normal rule; g = 255 is the plain blit
    BlendFn grey;         // alpha form with the source turned grey first
    BlendFn additive;     // alpha form, saturating add of (s * e) >> 8
    BlendFn subtractive;  // alpha form, saturating subtract of (s * e) >> 8
    BlendFn normalTint;   // tinted form of the normal rule (also the grey mode's)
    BlendFn additiveTint;
    BlendFn subtractiveTint;
};

const BlendKernels& ScalarBlendKernels();
// Null when the build has no SSE2 (not the case on x86-64).
const BlendKernels* Sse2BlendKernels();
// Eight pixels per step; null when the CPU or the build has no AVX2.
const BlendKernels* Avx2BlendKernels();
// The set the engine draws with: AVX2 where the CPU has it (SSE2 for rectangles narrower
// than 16 pixels), else SSE2.
const BlendKernels& ActiveBlendKernels();

// The two sets ActiveBlendKernels chooses between by width, for callers that choose once per
// rectangle themselves: `narrow` below `wideFrom` pixels, else `wide` (the same set on CPUs
// without AVX2).
struct KernelChoice {
    const BlendKernels* narrow;  // rectangles narrower than wideFrom
    const BlendKernels* wide;    // every other rectangle
    int wideFrom;                // width in pixels from which `wide` draws
};
const KernelChoice& ActiveKernelChoice();

}  // namespace gfx
