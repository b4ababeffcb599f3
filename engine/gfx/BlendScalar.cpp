// Reference kernels: one pixel at a time, exactly as the rules are written.
#include "engine/gfx/BlendKernels.h"
#include "engine/gfx/PixelRules.h"

namespace gfx {
namespace {

void NormalRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t g) {
    for (int i = 0; i < count; ++i) dst[i] = rules::NormalAlpha(dst[i], src[i], g);
}

void GreyRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t g) {
    for (int i = 0; i < count; ++i) dst[i] = rules::GreyAlpha(dst[i], src[i], g);
}

void AdditiveRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t g) {
    for (int i = 0; i < count; ++i) dst[i] = rules::AdditiveAlpha(dst[i], src[i], g);
}

void SubtractiveRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t g) {
    for (int i = 0; i < count; ++i) dst[i] = rules::SubtractiveAlpha(dst[i], src[i], g);
}

void NormalTintRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t k) {
    for (int i = 0; i < count; ++i) dst[i] = rules::NormalTint(dst[i], src[i], k);
}

void AdditiveTintRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t k) {
    for (int i = 0; i < count; ++i) dst[i] = rules::AdditiveTint(dst[i], src[i], k);
}

void SubtractiveTintRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t k) {
    for (int i = 0; i < count; ++i) dst[i] = rules::SubtractiveTint(dst[i], src[i], k);
}

}  // namespace

const BlendKernels& ScalarBlendKernels() {
    static const BlendKernels kernels{NormalRow,         GreyRow,       AdditiveRow,
                                      SubtractiveRow,    NormalTintRow, AdditiveTintRow,
                                      SubtractiveTintRow};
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

const BlendKernels& ActiveBlendKernels() {
    static const BlendKernels& active = Avx2BlendKernels()   ? *Avx2BlendKernels()
                                        : Sse2BlendKernels() ? *Sse2BlendKernels()
                                                             : ScalarBlendKernels();
    return active;
}

}  // namespace gfx
