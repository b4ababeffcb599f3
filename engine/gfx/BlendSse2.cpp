// The SIMD kernels with SSE2 vectors of four pixels: the baseline of every x86-64 CPU.
#include "engine/gfx/BlendKernels.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include "engine/gfx/BlendSimd.h"

namespace gfx {
namespace {

struct Sse2 {
    using T = __m128i;
    static constexpr int kPixels = 4;
    static T Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const T*>(p)); }
    static void Store(std::uint32_t* p, T v) { _mm_storeu_si128(reinterpret_cast<T*>(p), v); }
    static T Zero() { return _mm_setzero_si128(); }
    static T Set1(int v) { return _mm_set1_epi32(v); }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    static T AndNot(T a, T b) { return _mm_andnot_si128(a, b); }
    static bool AllSet(T m) { return _mm_movemask_epi8(m) == 0xFFFF; }
    static T CmpeqEpi32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
    static T AddEpi32(T a, T b) { return _mm_add_epi32(a, b); }
    static T SrliEpi32(T a, int n) { return _mm_srli_epi32(a, n); }
    static T SlliEpi32(T a, int n) { return _mm_slli_epi32(a, n); }
    static T MulloEpi16(T a, T b) { return _mm_mullo_epi16(a, b); }
    static T AddEpi16(T a, T b) { return _mm_add_epi16(a, b); }
    static T SubEpi16(T a, T b) { return _mm_sub_epi16(a, b); }
    static T SrliEpi16(T a, int n) { return _mm_srli_epi16(a, n); }
    static T SlliEpi16(T a, int n) { return _mm_slli_epi16(a, n); }
    static T PacksEpi32(T a, T b) { return _mm_packs_epi32(a, b); }
    static T PackusEpi16(T a, T b) { return _mm_packus_epi16(a, b); }
    static T UnpackLoEpi8(T a, T b) { return _mm_unpacklo_epi8(a, b); }
    static T UnpackHiEpi8(T a, T b) { return _mm_unpackhi_epi8(a, b); }
    static T UnpackLoEpi16(T a, T b) { return _mm_unpacklo_epi16(a, b); }
    static T UnpackLoEpi32(T a, T b) { return _mm_unpacklo_epi32(a, b); }
    static T UnpackHiEpi32(T a, T b) { return _mm_unpackhi_epi32(a, b); }
    static T AddsEpu8(T a, T b) { return _mm_adds_epu8(a, b); }
    static T SubsEpu8(T a, T b) { return _mm_subs_epu8(a, b); }
    static void Spread(T v32, T& lo, T& hi) {
        const T v16 = _mm_packs_epi32(v32, v32);
        const T pairs = _mm_unpacklo_epi16(v16, v16);
        lo = _mm_unpacklo_epi32(pairs, pairs);
        hi = _mm_unpackhi_epi32(pairs, pairs);
    }
};

}  // namespace

const BlendKernels* Sse2BlendKernels() {
    static const BlendKernels kernels = simd::Kernels<Sse2>::Table();
    return &kernels;
}

}  // namespace gfx

#else

namespace gfx {
const BlendKernels* Sse2BlendKernels() {
    return nullptr;
}
}  // namespace gfx

#endif
