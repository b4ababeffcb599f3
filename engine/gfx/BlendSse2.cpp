// Production kernels: four pixels per step in SSE2, each channel widened to a 16-bit lane.
// They reproduce the integer rules of PixelRules.h exactly:
//  - s * e + d * (255 - e) is formed as (s - d) * e + 255 * d modulo 2^16; the true value
//    lies in [0, 65025], so the wrapped sum is exact and a logical shift by 8 finishes it;
//  - (a + 1) * g <= 65280 and (R + G + B) * 85 <= 65025 fit a 16-bit multiply;
//  - a = 0 keeps the destination, e = 255 stores the opaque source (normal and grey rules).
// Rows that are not a multiple of four end with the scalar rule.
#include "engine/gfx/BlendKernels.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include "engine/gfx/PixelRules.h"

namespace gfx {
namespace {

inline __m128i Load(const std::uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store(std::uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

inline bool AllSet(__m128i mask) {
    return _mm_movemask_epi8(mask) == 0xFFFF;
}

// Per-pixel values (0-255 in each 32-bit lane) spread over the four 16-bit channel lanes of
// pixels 0-1 (lo) and 2-3 (hi).
inline void Spread(__m128i v32, __m128i& lo, __m128i& hi) {
    const __m128i v16 = _mm_packs_epi32(v32, v32);
    const __m128i pairs = _mm_unpacklo_epi16(v16, v16);
    lo = _mm_unpacklo_epi32(pairs, pairs);
    hi = _mm_unpackhi_epi32(pairs, pairs);
}

// e = ((a + 1) * g) >> 8 per pixel; g = 255 gives a.
template <bool kFullAlpha>
inline __m128i Effective(__m128i a32, __m128i g32) {
    if constexpr (kFullAlpha) {
        return a32;
    } else {
        const __m128i a1 = _mm_add_epi32(a32, _mm_set1_epi32(1));
        return _mm_srli_epi32(_mm_mullo_epi16(a1, g32), 8);
    }
}

inline __m128i Mix16(__m128i s, __m128i d, __m128i e) {
    __m128i t = _mm_mullo_epi16(_mm_sub_epi16(s, d), e);
    t = _mm_add_epi16(t, _mm_sub_epi16(_mm_slli_epi16(d, 8), d));
    return _mm_srli_epi16(t, 8);
}

// The normal rule's blend for four pixels, destination alpha kept. `sLo`/`sHi` are the
// source pixels widened to 16-bit lanes.
inline __m128i Mix(__m128i sLo, __m128i sHi, __m128i d, __m128i e32) {
    const __m128i zero = _mm_setzero_si128();
    __m128i eLo, eHi;
    Spread(e32, eLo, eHi);
    const __m128i lo = Mix16(sLo, _mm_unpacklo_epi8(d, zero), eLo);
    const __m128i hi = Mix16(sHi, _mm_unpackhi_epi8(d, zero), eHi);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return Select(alpha, d, _mm_packus_epi16(lo, hi));
}

// (s * e) >> 8 per channel as bytes, alpha byte 0.
inline __m128i Scaled(__m128i sLo, __m128i sHi, __m128i e32) {
    __m128i eLo, eHi;
    Spread(e32, eLo, eHi);
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(sLo, eLo), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(sHi, eHi), 8);
    return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
}

inline __m128i GreyOf(__m128i s) {
    const __m128i ff = _mm_set1_epi32(0xFF);
    const __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_and_si128(_mm_srli_epi32(s, 16), ff),
                                                    _mm_and_si128(_mm_srli_epi32(s, 8), ff)),
                                      _mm_and_si128(s, ff));
    const __m128i v = _mm_srli_epi32(_mm_mullo_epi16(sum, _mm_set1_epi32(85)), 8);
    return _mm_or_si128(_mm_or_si128(v, _mm_slli_epi32(v, 8)), _mm_slli_epi32(v, 16));
}

enum class Source { kPicture, kGrey };

template <Source kSource, bool kFullAlpha>
void NormalRowT(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t g) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i g32 = _mm_set1_epi32(static_cast<int>(g));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i full = _mm_set1_epi32(255);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        const __m128i a32 = _mm_srli_epi32(s, 24);
        const __m128i skip = _mm_cmpeq_epi32(a32, zero);
        if (AllSet(skip)) continue;
        if constexpr (kSource == Source::kGrey) s = GreyOf(s);
        const __m128i e32 = Effective<kFullAlpha>(a32, g32);
        const __m128i solid = _mm_or_si128(s, opaque);
        const __m128i whole = _mm_cmpeq_epi32(e32, full);
        if (AllSet(whole)) {
            Store(dst + i, solid);
            continue;
        }
        const __m128i d = Load(dst + i);
        __m128i r = Mix(_mm_unpacklo_epi8(s, zero), _mm_unpackhi_epi8(s, zero), d, e32);
        r = Select(whole, solid, r);
        Store(dst + i, Select(skip, d, r));
    }
    for (; i < count; ++i) {
        dst[i] = kSource == Source::kGrey ? rules::GreyAlpha(dst[i], src[i], g)
                                          : rules::NormalAlpha(dst[i], src[i], g);
    }
}

template <Source kSource>
void NormalRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t g) {
    if (g == 255) {
        NormalRowT<kSource, true>(dst, src, count, g);
    } else {
        NormalRowT<kSource, false>(dst, src, count, g);
    }
}

void NormalTintRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t k) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k32 = _mm_set1_epi32(static_cast<int>(k >> 24));
    const __m128i colour = _mm_set1_epi32(static_cast<int>(k));
    const __m128i kWide = _mm_unpacklo_epi8(colour, zero);
    const __m128i solid = _mm_set1_epi32(static_cast<int>(k | 0xFF000000u));
    const __m128i full = _mm_set1_epi32(255);
    const bool fullAlpha = (k >> 24) == 255;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i a32 = _mm_srli_epi32(Load(src + i), 24);
        const __m128i skip = _mm_cmpeq_epi32(a32, zero);
        if (AllSet(skip)) continue;
        const __m128i e32 = fullAlpha ? a32 : Effective<false>(a32, k32);
        const __m128i whole = _mm_cmpeq_epi32(e32, full);
        if (AllSet(whole)) {
            Store(dst + i, solid);
            continue;
        }
        const __m128i d = Load(dst + i);
        __m128i r = Mix(kWide, kWide, d, e32);
        r = Select(whole, solid, r);
        Store(dst + i, Select(skip, d, r));
    }
    for (; i < count; ++i) dst[i] = rules::NormalTint(dst[i], src[i], k);
}

enum class Op { kAdd, kSubtract };

template <Op kOp>
inline __m128i Apply(__m128i d, __m128i t) {
    if constexpr (kOp == Op::kAdd) {
        return _mm_adds_epu8(d, t);
    } else {
        return _mm_subs_epu8(d, t);
    }
}

// Additive and subtractive rules: a = 0 gives e = 0 and so t = 0, which leaves the
// destination as the rule requires, without a select.
template <Op kOp>
void SaturatingRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t g) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i g32 = _mm_set1_epi32(static_cast<int>(g));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = Load(src + i);
        const __m128i a32 = _mm_srli_epi32(s, 24);
        if (AllSet(_mm_cmpeq_epi32(a32, zero))) continue;
        const __m128i e32 = Effective<false>(a32, g32);
        const __m128i t = Scaled(_mm_unpacklo_epi8(s, zero), _mm_unpackhi_epi8(s, zero), e32);
        Store(dst + i, Apply<kOp>(Load(dst + i), t));
    }
    for (; i < count; ++i) {
        dst[i] = kOp == Op::kAdd ? rules::AdditiveAlpha(dst[i], src[i], g)
                                 : rules::SubtractiveAlpha(dst[i], src[i], g);
    }
}

template <Op kOp>
void SaturatingTintRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t k) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k32 = _mm_set1_epi32(static_cast<int>(k >> 24));
    const __m128i kWide = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(k)), zero);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i a32 = _mm_srli_epi32(Load(src + i), 24);
        if (AllSet(_mm_cmpeq_epi32(a32, zero))) continue;
        const __m128i t = Scaled(kWide, kWide, Effective<false>(a32, k32));
        Store(dst + i, Apply<kOp>(Load(dst + i), t));
    }
    for (; i < count; ++i) {
        dst[i] = kOp == Op::kAdd ? rules::AdditiveTint(dst[i], src[i], k)
                                 : rules::SubtractiveTint(dst[i], src[i], k);
    }
}

}  // namespace

const BlendKernels* Sse2BlendKernels() {
    static const BlendKernels kernels{NormalRow<Source::kPicture>,
                                      NormalRow<Source::kGrey>,
                                      SaturatingRow<Op::kAdd>,
                                      SaturatingRow<Op::kSubtract>,
                                      NormalTintRow,
                                      SaturatingTintRow<Op::kAdd>,
                                      SaturatingTintRow<Op::kSubtract>};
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
