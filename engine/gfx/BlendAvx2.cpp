// The SIMD kernels with AVX2 vectors of eight pixels. This file is built for AVX2 and holds
// nothing but the kernels; Avx2BlendKernels (BlendScalar.cpp) hands the table out only when
// the CPU has AVX2. The kernels work within 32-bit lanes only, so the 128-bit halves of the
// wide operations do not change the pixel order.
#include "engine/gfx/BlendKernels.h"

#if defined(__AVX2__)

#include <immintrin.h>

#include "engine/gfx/BlendSimd.h"
#include "engine/gfx/SimdSse2.h"

namespace gfx {
namespace simd {
namespace {

struct Avx2 {
    using T = __m256i;
    static constexpr int kPixels = 8;
    // The last 0-7 pixels of a row go through the SSE2 kernels.
    static constexpr bool kHasNarrow = true;
    static constexpr bool kByteShuffle = true;
    using Narrow = Sse2;
    static T Load(const std::uint32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const T*>(p));
    }
    static void Store(std::uint32_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<T*>(p), v); }
    static T Zero() { return _mm256_setzero_si256(); }
    static T Set1(int v) { return _mm256_set1_epi32(v); }
    static T And(T a, T b) { return _mm256_and_si256(a, b); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    // ~a & b
    static T AndNot(T a, T b) { return _mm256_andnot_si256(a, b); }
    static bool AllSet(T m) { return _mm256_movemask_epi8(m) == -1; }
    static T CmpeqEpi32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
    static T AddEpi32(T a, T b) { return _mm256_add_epi32(a, b); }
    static T SubEpi32(T a, T b) { return _mm256_sub_epi32(a, b); }
    static T SrliEpi32(T a, int n) { return _mm256_srli_epi32(a, n); }
    static T SlliEpi32(T a, int n) { return _mm256_slli_epi32(a, n); }
    static T MulloEpi16(T a, T b) { return _mm256_mullo_epi16(a, b); }
    static T AddEpi16(T a, T b) { return _mm256_add_epi16(a, b); }
    static T SubEpi16(T a, T b) { return _mm256_sub_epi16(a, b); }
    static T SlliEpi16(T a, int n) { return _mm256_slli_epi16(a, n); }
    static T SrliEpi16(T a, int n) { return _mm256_srli_epi16(a, n); }
    // The upper (HighWords) or lower (LowWords) 16-bit half of each 32-bit lane copied into
    // both halves.
    static T HighWords(T a) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xF5), 0xF5);
    }
    static T LowWords(T a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xA0), 0xA0); }
    static T MaddEpi16(T a, T b) { return _mm256_madd_epi16(a, b); }
    static T AddsEpu8(T a, T b) { return _mm256_adds_epu8(a, b); }
    static T SubsEpu8(T a, T b) { return _mm256_subs_epu8(a, b); }
    // B + G and R + 0 as words by one multiply-add of the bytes, then the two words added.
    static T ChannelSum(T s) {
        const T pairs = _mm256_maddubs_epi16(s, _mm256_set1_epi32(0x00010101));
        return _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010001));
    }
    static T GreyPixel(T v) {
        const T toRgb = _mm256_setr_epi8(0, 0, 0, -1, 4, 4, 4, -1, 8, 8, 8, -1, 12, 12, 12, -1, 0,
                                         0, 0, -1, 4, 4, 4, -1, 8, 8, 8, -1, 12, 12, 12, -1);
        return _mm256_shuffle_epi8(v, toRgb);
    }
};

}  // namespace
}  // namespace simd

const BlendKernels* Avx2KernelTable() {
    static const BlendKernels kernels = simd::Kernels<simd::Avx2>::Table();
    return &kernels;
}

}  // namespace gfx

#else

namespace gfx {
const BlendKernels* Avx2KernelTable() {
    return nullptr;
}
}  // namespace gfx

#endif
