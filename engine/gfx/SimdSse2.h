// SSE2 vectors of four pixels for the kernels of BlendSimd.h. Also the narrow vector that
// the AVX2 kernels finish their rows with. Internal linkage, like BlendSimd.h.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace gfx::simd {
namespace {

struct Sse2 {
    using T = __m128i;
    static constexpr int kPixels = 4;
    // Rows end with the scalar rule.
    static constexpr bool kHasNarrow = false;
    // No byte shuffle in SSE2.
    static constexpr bool kByteShuffle = false;
    using Narrow = Sse2;
    static T Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const T*>(p)); }
    static void Store(std::uint32_t* p, T v) { _mm_storeu_si128(reinterpret_cast<T*>(p), v); }
    static T Zero() { return _mm_setzero_si128(); }
    static T Set1(int v) { return _mm_set1_epi32(v); }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    // ~a & b
    static T AndNot(T a, T b) { return _mm_andnot_si128(a, b); }
    static bool AllSet(T m) { return _mm_movemask_epi8(m) == 0xFFFF; }
    static T CmpeqEpi32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
    static T AddEpi32(T a, T b) { return _mm_add_epi32(a, b); }
    static T SubEpi32(T a, T b) { return _mm_sub_epi32(a, b); }
    static T SrliEpi32(T a, int n) { return _mm_srli_epi32(a, n); }
    static T SlliEpi32(T a, int n) { return _mm_slli_epi32(a, n); }
    static T MulloEpi16(T a, T b) { return _mm_mullo_epi16(a, b); }
    static T AddEpi16(T a, T b) { return _mm_add_epi16(a, b); }
    static T SubEpi16(T a, T b) { return _mm_sub_epi16(a, b); }
    static T SlliEpi16(T a, int n) { return _mm_slli_epi16(a, n); }
    static T SrliEpi16(T a, int n) { return _mm_srli_epi16(a, n); }
    // The upper (HighWords) or lower (LowWords) 16-bit half of each 32-bit lane copied into
    // both halves.
    static T HighWords(T a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xF5), 0xF5); }
    static T LowWords(T a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xA0), 0xA0); }
    static T MaddEpi16(T a, T b) { return _mm_madd_epi16(a, b); }
    static T AddsEpu8(T a, T b) { return _mm_adds_epu8(a, b); }
    static T SubsEpu8(T a, T b) { return _mm_subs_epu8(a, b); }
};

}  // namespace
}  // namespace gfx::simd
