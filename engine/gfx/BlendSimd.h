// The SIMD blend kernels, written once over a vector type: BlendSse2.cpp instantiates them
// with 4 pixels per vector, BlendAvx2.cpp (built for AVX2) with 8. They reproduce the integer
// rules of PixelRules.h exactly:
//  - s * e + d * (255 - e) is formed as (s - d) * e + 255 * d modulo 2^16; the true value lies
//    in [0, 65025], so the wrapped sum is exact and a logical shift by 8 finishes it;
//  - (a + 1) * g <= 65280 and (R + G + B) * 85 <= 65025 fit a 16-bit multiply;
//  - a = 0 keeps the destination, e = 255 stores the opaque source (normal and grey rules).
// Rows that are not a multiple of the vector width end with the narrower vector's kernels
// (AVX2 rows with SSE2) and finally with the scalar rule.
//
// Everything here has internal linkage, so that each instruction set keeps its own copy. The
// walk of a row is always inlined into the rectangle loop: as a call per row it would cost
// glyph-sized calls a good part of their time.
#pragma once

#include <cstdint>

#include "engine/gfx/BlendKernels.h"
#include "engine/gfx/PixelRules.h"

namespace gfx::simd {
namespace {

// V provides: type T, kPixels, the integer operations named after their intrinsics, and
// where it has a byte shuffle (kByteShuffle) ChannelSum (R + G + B per pixel in its 32-bit
// lane) and GreyPixel (v * 0x010101 of each lane's v).
template <class V>
struct Kernels {
    using T = typename V::T;

    template <bool kFullAlpha>
    static T Effective(T a32, T g32) {
        if constexpr (kFullAlpha) {
            return a32;
        } else {
            return V::SrliEpi32(V::MulloEpi16(V::AddEpi32(a32, V::Set1(1)), g32), 8);
        }
    }

    // Channels as 16-bit lanes without shuffles: the blue and red bytes of each pixel masked
    // in place ("RB"), and its green and alpha bytes shifted down ("GA"; alpha in the upper
    // lane). A per-pixel value in the low half of a 32-bit lane is a weight for GA that is 0
    // for alpha; Both() copies it into both halves, the weight for RB.
    static T RB(T p) { return V::And(p, V::Set1(0x00FF00FF)); }
    static T GA(T p) { return V::SrliEpi16(p, 8); }
    static T Both(T v32) { return V::Or(v32, V::SlliEpi32(v32, 16)); }

    // The normal rule as one weighted sum per channel, (s * w + d * v) >> 8, with the weights
    // in both 16-bit halves of each pixel's lane:
    //   w = e, v = 255 - e  where the pixel blends,
    //   w = 0, v = 256      where a = 0 (the destination stays),
    //   w = 256, v = 0      where e = 255 (the source is stored).
    // The alpha lane's sum is dropped: the destination's alpha stays, 255 where `opaque` marks
    // the stored source. No sum exceeds 256 * 255.
    static T Weighted(T sRB, T sGA, T d, T w, T v, T opaque) {
        const T rb = V::AddEpi16(V::MulloEpi16(sRB, w), V::MulloEpi16(RB(d), v));
        const T ga = V::AddEpi16(V::MulloEpi16(sGA, w), V::MulloEpi16(GA(d), v));
        return Joined(rb, ga, d, opaque);
    }

    // The same sum for a grey source, whose three channels share one product v * w (given in
    // both halves).
    static T WeightedGrey(T vw, T d, T v, T opaque) {
        const T rb = V::AddEpi16(vw, V::MulloEpi16(RB(d), v));
        const T ga = V::AddEpi16(vw, V::MulloEpi16(GA(d), v));
        return Joined(rb, ga, d, opaque);
    }

    // The high bytes of the RB and G sums as one pixel, with the destination's alpha (255
    // where `opaque`).
    static T Joined(T rb, T ga, T d, T opaque) {
        const T rgb = V::Or(V::SrliEpi16(rb, 8), V::And(ga, V::Set1(0x0000FF00)));
        return V::Or(rgb, V::And(V::Or(d, opaque), V::Set1(static_cast<int>(0xFF000000u))));
    }

    // The alpha of each pixel in both 16-bit halves of its lane. The walk's shortcuts test
    // these values and the weights are made from them, so the compiler shares the tests with
    // the weights.
    static T AlphaBoth(T s) { return V::HighWords(GA(s)); }

    // The weights for a source with alpha aa (AlphaBoth) and the global (or colour) alpha g16
    // in both halves; `opaque` marks e = 255, which only full alpha has.
    template <bool kFullAlpha>
    static void Weights(T aa, T g16, T& w, T& v, T& opaque) {
        const T ff = V::Set1(0x00FF00FF);
        const T skip = V::CmpeqEpi32(aa, V::Zero());
        T e;
        if constexpr (kFullAlpha) {
            opaque = V::CmpeqEpi32(aa, ff);
            e = aa;
            w = V::SubEpi16(aa, opaque);
        } else {
            opaque = V::Zero();
            e = V::SrliEpi16(V::MulloEpi16(V::AddEpi16(aa, V::Set1(0x00010001)), g16), 8);
            w = e;
        }
        v = V::SubEpi16(V::SubEpi16(ff, e), skip);
    }

    // (s * e) >> 8 per channel as bytes, alpha byte 0 (the alpha lane's weight is 0).
    static T Scaled(T sRB, T sGA, T e32) {
        const T rb = V::SrliEpi16(V::MulloEpi16(sRB, Both(e32)), 8);
        const T ga = V::And(V::MulloEpi16(sGA, e32), V::Set1(0x0000FF00));
        return V::Or(rb, ga);
    }

    // v = ((R + G + B) * 85) >> 8 per pixel, in the low byte of each 32-bit lane.
    static T GreyValue(T s) {
        return V::SrliEpi32(V::MulloEpi16(V::ChannelSum(s), V::Set1(85)), 8);
    }

    // v in both 16-bit halves of each pixel's lane: (B + R) * 85 and G * 85 by multiply-adds
    // of the RB and GA lanes (the alpha lane's factor is 0); the sum is below 2^16, so its
    // high byte is v.
    static T GreyBoth(T s, T sGA) {
        const T sum = V::AddEpi32(V::MaddEpi16(RB(s), V::Set1(0x00550055)),
                                  V::MaddEpi16(sGA, V::Set1(0x00000055)));
        return V::LowWords(V::SrliEpi32(sum, 8));
    }

    // The grey pixels v * 0x010101, alpha 0: by the vector type's byte shuffle where it has
    // one, else v in both halves times 0x0101 (low half) and 1 (high half).
    static T GreyOf(T s) {
        if constexpr (V::kByteShuffle) {
            return V::GreyPixel(GreyValue(s));
        } else {
            return V::MulloEpi16(GreyBoth(s, GA(s)), V::Set1(0x00010101));
        }
    }

    // The normal rule for one vector, without shortcuts. The grey source has the grey value
    // in every channel lane; e = 255 (and so the stored source) exists only at full alpha.
    template <bool kGrey, bool kFullAlpha>
    static T NormalBlock(T s, T d, T g16) {
        const T sGA = GA(s);
        T w, v, opaque;
        Weights<kFullAlpha>(V::HighWords(sGA), g16, w, v, opaque);
        if constexpr (kGrey) {
            return WeightedGrey(V::MulloEpi16(GreyBoth(s, sGA), w), d, v, opaque);
        } else {
            return Weighted(RB(s), sGA, d, w, v, opaque);
        }
    }

    template <bool kFullAlpha>
    static T NormalTintBlock(T s, T d, T k16, T kRB, T kGA) {
        T w, v, opaque;
        Weights<kFullAlpha>(AlphaBoth(s), k16, w, v, opaque);
        return Weighted(kRB, kGA, d, w, v, opaque);
    }

    // Additive and subtractive rules: a = 0 gives e = 0 and so nothing to add or take away,
    // which leaves the destination as the rule requires, without a select.
    template <bool kAdd>
    static T Apply(T d, T t) {
        if constexpr (kAdd) {
            return V::AddsEpu8(d, t);
        } else {
            return V::SubsEpu8(d, t);
        }
    }

    template <bool kAdd, bool kFullAlpha>
    static T SaturatingBlock(T s, T d, T g32) {
        const T e32 = Effective<kFullAlpha>(V::SrliEpi32(s, 24), g32);
        return Apply<kAdd>(d, Scaled(RB(s), GA(s), e32));
    }

    template <bool kAdd, bool kFullAlpha>
    static T SaturatingTintBlock(T s, T d, T k32, T kRB, T kGA) {
        return Apply<kAdd>(d, Scaled(kRB, kGA, Effective<kFullAlpha>(V::SrliEpi32(s, 24), k32)));
    }

    using Narrow = Kernels<typename V::Narrow>;

    // The last count - i pixels of a row: through the narrower vector's kernels where there
    // is one, else by the scalar rule.
    template <typename NarrowRow, typename Scalar>
    static void Tail(std::uint32_t* dst, const std::uint32_t* src, int i, int count,
                     NarrowRow narrow, Scalar scalar) {
        if constexpr (V::kHasNarrow) {
            if (i < count) narrow(dst + i, src + i, count - i);
        } else {
            for (; i < count; ++i) dst[i] = scalar(dst[i], src[i]);
        }
    }

    // A whole row: the walk, and the pixels after the last whole vector. When the row is
    // longer than a vector those are blended as one more whole vector that ends with the row
    // and overlaps walked pixels: made from the destination as it was before the walk, it
    // stores into the overlapped pixels what the walk stored there. Shorter rows go to the
    // narrower kernels or the scalar rule.
    template <bool kOpaque, bool kBoth, typename Solid, typename Blend, typename NarrowRow,
              typename Scalar>
    [[gnu::always_inline]] static void RowOf(std::uint32_t* dst, const std::uint32_t* src,
                                             int count, Solid solid, Blend blend, NarrowRow narrow,
                                             Scalar scalar) {
        if (count > V::kPixels && count % V::kPixels != 0) {
            const int last = count - V::kPixels;
            const T tail = blend(V::Load(src + last), V::Load(dst + last));
            Walk<kOpaque, kBoth>(dst, src, count, solid, blend);
            V::Store(dst + last, tail);
            return;
        }
        Tail(dst, src, Walk<kOpaque, kBoth>(dst, src, count, solid, blend), count, narrow, scalar);
    }

    // The alpha the walk tests, as the row's kernel has it anyway so that the tests are
    // shared: in both halves of each lane (normal rules, opaque 0x00FF00FF) or shifted down
    // (saturating rules, opaque 255).
    template <bool kBoth>
    static T WalkAlpha(T s) {
        if constexpr (kBoth) {
            return AlphaBoth(s);
        } else {
            return V::SrliEpi32(s, 24);
        }
    }

    // Walks a row up to its last whole vector. Each vector that is all transparent is left
    // alone and (with kOpaque) one that is all opaque (e = 255) is stored as solid(s, d),
    // which may read the destination d; the rest blend.
    // Rows of at least kStreamingRow pixels (a whole-screen layer, streaming through memory)
    // take those decisions for blocks of four vectors and blend mixed blocks without
    // branches: there a mispredicted jump costs more than blending a uniform vector.
    // Returns where the tail begins.
    static constexpr int kStreamingRow = 512;

    template <bool kOpaque, bool kBoth, typename Solid, typename Blend>
    [[gnu::always_inline]] static int Walk(std::uint32_t* dst, const std::uint32_t* src, int count,
                                           Solid solid, Blend blend) {
        constexpr int kStep = V::kPixels, kBlock = 4 * kStep;
        const T zero = V::Zero();
        const T full = V::Set1(kBoth ? 0x00FF00FF : 255);
        int i = 0;
        if (count >= kStreamingRow) {
            const T full24 = V::Set1(255);
            for (const int lastBlock = count - kBlock; i <= lastBlock; i += kBlock) {
                const T s0 = V::Load(src + i), s1 = V::Load(src + i + kStep);
                const T s2 = V::Load(src + i + 2 * kStep), s3 = V::Load(src + i + 3 * kStep);
                const T any = V::Or(V::Or(s0, s1), V::Or(s2, s3));
                if (V::AllSet(V::CmpeqEpi32(V::SrliEpi32(any, 24), zero))) continue;
                if constexpr (kOpaque) {
                    const T all = V::And(V::And(s0, s1), V::And(s2, s3));
                    if (V::AllSet(V::CmpeqEpi32(V::SrliEpi32(all, 24), full24))) {
                        V::Store(dst + i, solid(s0, dst + i));
                        V::Store(dst + i + kStep, solid(s1, dst + i + kStep));
                        V::Store(dst + i + 2 * kStep, solid(s2, dst + i + 2 * kStep));
                        V::Store(dst + i + 3 * kStep, solid(s3, dst + i + 3 * kStep));
                        continue;
                    }
                }
                std::uint32_t* d = dst + i;
                V::Store(d, blend(s0, V::Load(d)));
                V::Store(d + kStep, blend(s1, V::Load(d + kStep)));
                V::Store(d + 2 * kStep, blend(s2, V::Load(d + 2 * kStep)));
                V::Store(d + 3 * kStep, blend(s3, V::Load(d + 3 * kStep)));
            }
        }
        // The last whole vector starts here; a bound made once keeps the loop test to one
        // compare.
        const int last = count - kStep;
        for (; i <= last; i += kStep) {
            const T s = V::Load(src + i);
            const T a = WalkAlpha<kBoth>(s);
            if (V::AllSet(V::CmpeqEpi32(a, zero))) continue;
            if constexpr (kOpaque) {
                if (V::AllSet(V::CmpeqEpi32(a, full))) {
                    V::Store(dst + i, solid(s, dst + i));
                    continue;
                }
            }
            V::Store(dst + i, blend(s, V::Load(dst + i)));
        }
        return i;
    }

    // e = 255 happens only where a = 255 and the global (or colour) alpha is 255, so the
    // opaque shortcut is taken only then.
    template <bool kGrey, bool kFullAlpha>
    static void NormalRowT(std::uint32_t* dst, const std::uint32_t* src, int count,
                           std::uint32_t g) {
        const T g16 = V::Set1(static_cast<int>(g * 0x00010001u));
        const T opaque = V::Set1(static_cast<int>(0xFF000000u));
        RowOf<kFullAlpha, true>(
            dst, src, count,
            [&](T s, const std::uint32_t*) {
                return kGrey ? V::Or(GreyOf(s), opaque) : V::Or(s, opaque);
            },
            [&](T s, T d) { return NormalBlock<kGrey, kFullAlpha>(s, d, g16); },

            [&](std::uint32_t* d, const std::uint32_t* s, int n) {
                Narrow::template NormalRowT<kGrey, kFullAlpha>(d, s, n, g);
            },
            [&](std::uint32_t d, std::uint32_t s) {
                return kGrey ? rules::GreyAlpha(d, s, g) : rules::NormalAlpha(d, s, g);
            });
    }

    template <bool kFullAlpha>
    static void NormalTintRowT(std::uint32_t* dst, const std::uint32_t* src, int count,
                               std::uint32_t k) {
        const T k16 = V::Set1(static_cast<int>((k >> 24) * 0x00010001u));
        const T kRB = RB(V::Set1(static_cast<int>(k))), kGA = GA(V::Set1(static_cast<int>(k)));
        const T solid = V::Set1(static_cast<int>(k | 0xFF000000u));
        RowOf<kFullAlpha, true>(
            dst, src, count, [&](T, const std::uint32_t*) { return solid; },
            [&](T s, T d) { return NormalTintBlock<kFullAlpha>(s, d, k16, kRB, kGA); },

            [&](std::uint32_t* d, const std::uint32_t* s, int n) {
                Narrow::template NormalTintRowT<kFullAlpha>(d, s, n, k);
            },
            [&](std::uint32_t d, std::uint32_t s) { return rules::NormalTint(d, s, k); });
    }

    // At g = 255 the effective alpha is the source alpha itself, and where it is 255,
    // (c * 255) >> 8 = c - 1 for c > 0 (0 for c = 0): a saturating subtract of 1 per channel.
    template <bool kAdd, bool kFullAlpha>
    static void SaturatingRowT(std::uint32_t* dst, const std::uint32_t* src, int count,
                               std::uint32_t g) {
        const T g32 = V::Set1(static_cast<int>(g));
        RowOf<kFullAlpha, false>(
            dst, src, count,
            [](T s, const std::uint32_t* d) {
                const T t = V::SubsEpu8(V::And(s, V::Set1(0x00FFFFFF)), V::Set1(0x00010101));
                return Apply<kAdd>(V::Load(d), t);
            },
            [&](T s, T d) { return SaturatingBlock<kAdd, kFullAlpha>(s, d, g32); },

            [&](std::uint32_t* d, const std::uint32_t* s, int n) {
                Narrow::template SaturatingRowT<kAdd, kFullAlpha>(d, s, n, g);
            },
            [&](std::uint32_t d, std::uint32_t s) {
                return kAdd ? rules::AdditiveAlpha(d, s, g) : rules::SubtractiveAlpha(d, s, g);
            });
    }

    // A colour alpha of 255 makes the effective alpha the source alpha itself; where that is
    // 255 too, the colour's channels less 1 (see SaturatingRowT) are added or taken away.
    template <bool kAdd, bool kFullAlpha>
    static void SaturatingTintRowT(std::uint32_t* dst, const std::uint32_t* src, int count,
                                   std::uint32_t k) {
        const T k32 = V::Set1(static_cast<int>(k >> 24));
        const T kRB = RB(V::Set1(static_cast<int>(k))), kGA = GA(V::Set1(static_cast<int>(k)));
        const T full = V::SubsEpu8(V::Set1(static_cast<int>(k & 0x00FFFFFFu)), V::Set1(0x00010101));
        RowOf<kFullAlpha, false>(
            dst, src, count,
            [&](T, const std::uint32_t* d) { return Apply<kAdd>(V::Load(d), full); },
            [&](T s, T d) { return SaturatingTintBlock<kAdd, kFullAlpha>(s, d, k32, kRB, kGA); },

            [&](std::uint32_t* d, const std::uint32_t* s, int n) {
                Narrow::template SaturatingTintRowT<kAdd, kFullAlpha>(d, s, n, k);
            },
            [&](std::uint32_t d, std::uint32_t s) {
                return kAdd ? rules::AdditiveTint(d, s, k) : rules::SubtractiveTint(d, s, k);
            });
    }

    // A row kernel over a rectangle. The rows are inlined into the loop, so that the constants
    // of a call are made once and not per row (which matters for glyphs and small sprites).
    template <void (*kRow)(std::uint32_t*, const std::uint32_t*, int, std::uint32_t)>
    static void Rect(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch,
                     int width, int height, std::uint32_t param) {
        for (int row = 0; row < height; ++row, dst += dstPitch, src += srcPitch)
            kRow(dst, src, width, param);
    }

    // The rectangle kernel of a rule with a full-alpha variant, chosen once per call: full
    // when the alpha (the colour's alpha for a tinted form) is 255.
    template <void (*kFull)(std::uint32_t*, const std::uint32_t*, int, std::uint32_t),
              void (*kPart)(std::uint32_t*, const std::uint32_t*, int, std::uint32_t), int kShift>
    static void Split(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch,
                      int width, int height, std::uint32_t param) {
        if ((param >> kShift) == 255) {
            Rect<kFull>(dst, dstPitch, src, srcPitch, width, height, param);
        } else {
            Rect<kPart>(dst, dstPitch, src, srcPitch, width, height, param);
        }
    }

    static BlendKernels Table() {
        return BlendKernels{
            Split<NormalRowT<false, true>, NormalRowT<false, false>, 0>,
            Split<NormalRowT<true, true>, NormalRowT<true, false>, 0>,
            Split<SaturatingRowT<true, true>, SaturatingRowT<true, false>, 0>,
            Split<SaturatingRowT<false, true>, SaturatingRowT<false, false>, 0>,
            Split<NormalTintRowT<true>, NormalTintRowT<false>, 24>,
            Split<SaturatingTintRowT<true, true>, SaturatingTintRowT<true, false>, 24>,
            Split<SaturatingTintRowT<false, true>, SaturatingTintRowT<false, false>, 24>};
    }
};

}  // namespace
}  // namespace gfx::simd
