// Reference kernels: one pixel at a time, exactly as the rules are written.
#include "engine/gfx/BlendKernels.h"
#include "engine/gfx/PixelRules.h"

namespace gfx {
namespace {

// The rule applied pixel by pixel over the rectangle.
template <std::uint32_t (*kRule)(std::uint32_t, std::uint32_t, std::uint32_t)>
void Rect(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int width,
          int height, std::uint32_t param) {
    for (int row = 0; row < height; ++row, dst += dstPitch, src += srcPitch)
        for (int i = 0; i < width; ++i) dst[i] = kRule(dst[i], src[i], param);
}

}  // namespace

const BlendKernels& ScalarBlendKernels() {
    static const BlendKernels kernels{Rect<rules::NormalAlpha>,    Rect<rules::GreyAlpha>,
                                      Rect<rules::AdditiveAlpha>,  Rect<rules::SubtractiveAlpha>,
                                      Rect<rules::NormalTint>,     Rect<rules::AdditiveTint>,
                                      Rect<rules::SubtractiveTint>};
    return kernels;
}

// Built for AVX2 in its own file; only called on CPUs that have it.
const BlendKernels* Avx2KernelTable();

const BlendKernels* Avx2BlendKernels() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported ? Avx2KernelTable() : nullptr;
#else
    return nullptr;
#endif
}

namespace {

// Rectangles narrower than two AVX2 vectors go through the SSE2 kernels: for glyph-sized rows
// their four-pixel shortcuts do better than one wide vector and an overlapping tail.
constexpr int kWideRect = 16;

template <BlendFn BlendKernels::*kKernel>
void ByWidth(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int width,
             int height, std::uint32_t param) {
    static const BlendFn narrow = Sse2BlendKernels()->*kKernel;
    static const BlendFn wide = Avx2BlendKernels()->*kKernel;
    (width < kWideRect ? narrow : wide)(dst, dstPitch, src, srcPitch, width, height, param);
}

}  // namespace

const KernelChoice& ActiveKernelChoice() {
    static const KernelChoice choice = [] {
        const BlendKernels* sse2 = Sse2BlendKernels();
        const BlendKernels* avx2 = Avx2BlendKernels();
        const BlendKernels* base = sse2 ? sse2 : &ScalarBlendKernels();
        return KernelChoice{base, avx2 && sse2 ? avx2 : base, kWideRect};
    }();
    return choice;
}

const BlendKernels& ActiveBlendKernels() {
    static const BlendKernels mixed{
        ByWidth<&BlendKernels::normal>,         ByWidth<&BlendKernels::grey>,
        ByWidth<&BlendKernels::additive>,       ByWidth<&BlendKernels::subtractive>,
        ByWidth<&BlendKernels::normalTint>,     ByWidth<&BlendKernels::additiveTint>,
        ByWidth<&BlendKernels::subtractiveTint>};
    static const BlendKernels& active = Avx2BlendKernels() && Sse2BlendKernels() ? mixed
                                        : Sse2BlendKernels() ? *Sse2BlendKernels()
                                                             : ScalarBlendKernels();
    return active;
}

}  // namespace gfx
