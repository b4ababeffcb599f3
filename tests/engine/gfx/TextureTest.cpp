/*
 * Checks a texture's pixel arithmetic, clipping, drawing and import, and its hand-over to a
 * present sink, against results worked out by hand or recomputed in the test. Table-driven drawing
 * tests make a new destination for each case, so no case depends on the one before. Clipping tests
 * fill the source with pixels that encode their own coordinates, which turns a shift of one pixel
 * into a wrong value. Random pictures are compared with the scalar kernels instead.
 */
#include "engine/gfx/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/gfx/BlendKernels.h"
#include "engine/gfx/MemorySink.h"
#include "engine/gfx/PresentSink.h"

using namespace gfx;

namespace {

TEST(TextureTest, OwnPitchAndFill) {
    const struct { int width, pitch; } cases[] = {{1, 8}, {4, 8}, {5, 12}, {1024, 1028}};
    for (const auto& c : cases) {
        Texture t(c.width, 2, 0x11223344);
        EXPECT_EQ(t.GetPitch(), c.pitch) << c.width;
        // The pitch is the width rounded up to a multiple of 4, plus 4: width 5 gives 8 + 4 = 12.
        // Whole rows are read, so the spare pixels must hold the fill too.
        for (int i = 0; i < c.pitch * 2; ++i) ASSERT_EQ(t.GetPixels()[i], 0x11223344u);
    }
}

TEST(TextureTest, ZeroOrNegativeSizeThrowsZero) {
    const std::pair<int, int> sizes[] = {{0, 1}, {1, 0}, {-1, 4}, {4, -1}};
    for (auto [w, h] : sizes) {
        // The thrown value matters as well as its type, and EXPECT_THROW can't read it, hence the
        // try block.
        try {
            Texture t(w, h, 0);
            ADD_FAILURE() << w << "x" << h << " did not throw";
        } catch (int e) {
            EXPECT_EQ(e, 0);
        }
        std::uint32_t block[4];
        EXPECT_THROW(Texture(w, h, block, 4), int);
    }
}

// A size of 0 means up to the edge, so x 90 with width 0 becomes width 10, but only for an origin
// on the surface: x -2 with width 0 is refused. Otherwise a negative origin shortens the size, -5
// with width 10 becoming 0 with width 5.
TEST(TextureTest, ClipRectTable) {
    const struct {
        int x, y, w, h;
        bool ok;
        int ex, ey, ew, eh;
    } cases[] = {
        {-5, 0, 3, 10, false, 0, 0, 0, 0},    {-5, 0, 10, 10, true, 0, 0, 5, 10},
        {100, 0, 5, 5, false, 0, 0, 0, 0},    {90, 0, 0, 5, true, 90, 0, 10, 5},
        {95, 95, 10, 10, true, 95, 95, 5, 5}, {0, -3, 4, 3, false, 0, 0, 0, 0},
        {10, 10, -1, 5, false, 0, 0, 0, 0},   {-2, 0, 0, 5, false, 0, 0, 0, 0},
        {0, 99, 10, 0, true, 0, 99, 10, 1},
    };
    for (const auto& c : cases) {
        int x = c.x, y = c.y, w = c.w, h = c.h;
        EXPECT_EQ(ClipRect(100, 100, x, y, w, h), c.ok) << c.x << "," << c.y << "," << c.w;
        if (c.ok) {
            EXPECT_EQ(x, c.ex);
            EXPECT_EQ(y, c.ey);
            EXPECT_EQ(w, c.ew);
            EXPECT_EQ(h, c.eh);
        }
    }
}

// One destination pixel, one source pixel, one operation.
using PixelOp = std::function<bool(Texture& dst, const Texture& src, std::uint32_t param)>;

// drew is the operation's return value, not whether the pixel changed: a transparent source pixel
// gives true with the destination as it was, while an overall alpha of 0 gives false.
struct PixelCase {
    const char* what;
    PixelOp op;
    std::uint32_t dst, src, param, expected;
    bool drew;
};

// Adapts the member functions that end in an overall alpha of 0-255 to PixelOp, on the single
// pixel at (0, 0).
PixelOp Alpha(bool (Texture::*f)(int, int, const Texture&, int, int, int, int, int)) {
    return [f](Texture& d, const Texture& s, std::uint32_t p) {
        return (d.*f)(0, 0, s, 0, 0, 1, 1, static_cast<int>(p));
    };
}

// The param goes through whole: its top byte is the tint's alpha, while the source pixel's own
// alpha acts as the mask.
PixelOp Tint(bool (Texture::*f)(int, int, const Texture&, int, int, int, int, std::uint32_t)) {
    return [f](Texture& d, const Texture& s, std::uint32_t p) {
        return (d.*f)(0, 0, s, 0, 0, 1, 1, p);
    };
}

const PixelOp kBlit = [](Texture& d, const Texture& s, std::uint32_t) {
    return d.Blit(0, 0, s, 0, 0, 1, 1);
};

TEST(TextureTest, PixelRulesTable) {
    // Partial alpha weights the channels by alpha and 255 - alpha, then shifts right by 8. Half
    // red over blue has alpha 128: red is 255 * 128 >> 8 = 0x7F and blue 255 * 127 >> 8 = 0x7E.
    // The shift loses a little even at full alpha: the subtractive tint takes 64 * 255 >> 8 = 63
    // off 0x80, which leaves 0x41 and not 0x40.
    const PixelCase cases[] = {
        {"blit half red over blue", kBlit, 0xFF0000FF, 0x80FF0000, 0, 0xFF7F007E, true},
        {"blit opaque replaces alpha", kBlit, 0x10203040, 0xFF112233, 0, 0xFF112233, true},
        {"blit transparent skips", kBlit, 0x10203040, 0x00FFFFFF, 0, 0x10203040, true},
        {"alpha 255 is blit", Alpha(&Texture::BlitAlpha), 0xFF0000FF, 0x80FF0000, 255, 0xFF7F007E,
         true},
        {"alpha 0 draws nothing", Alpha(&Texture::BlitAlpha), 0xFF0000FF, 0xFFFF0000, 0, 0xFF0000FF,
         false},
        {"e = 0 still darkens", Alpha(&Texture::BlitAlpha), 0x80FF0180, 0x01000000, 1, 0x80FE007F,
         true},
        {"alpha form keeps dst alpha", Alpha(&Texture::BlitAlpha), 0x40000000, 0xFFFFFFFF, 128,
         0x407F7F7F, true},
        {"additive clamps", Alpha(&Texture::BlitAdditive), 0xFFC8C8C8, 0xFF646464, 255, 0xFFFFFFFF,
         true},
        {"additive half", Alpha(&Texture::BlitAdditive), 0x00102030, 0x80FFFFFF, 255, 0x008F9FAF,
         true},
        {"additive alpha 0", Alpha(&Texture::BlitAdditive), 0x00102030, 0x80FFFFFF, 0, 0x00102030,
         false},
        {"subtractive clamps", Alpha(&Texture::BlitSubtractive), 0xFF323232, 0xFF646464, 255,
         0xFF000000, true},
        {"subtractive half", Alpha(&Texture::BlitSubtractive), 0x7F808080, 0xFF404040, 128,
         0x7F606060, true},
        {"grey half over black", Alpha(&Texture::BlitGrey), 0xFF000000, 0xFFFFFFFF, 128, 0xFF7F7F7F,
         true},
        {"grey opaque", Alpha(&Texture::BlitGrey), 0x00000000, 0xFFFFFFFF, 255, 0xFFFEFEFE, true},
        {"grey of a colour", Alpha(&Texture::BlitGrey), 0x00000000, 0xFF3060F0, 255, 0xFF7F7F7F,
         true},
        {"grey transparent skips", Alpha(&Texture::BlitGrey), 0x12345678, 0x00FFFFFF, 255,
         0x12345678, true},
        {"tint half white", Tint(&Texture::BlendColor), 0xFF000000, 0xFF000000, 0x80FFFFFF,
         0xFF7F7F7F, true},
        {"tint opaque stores colour", Tint(&Texture::BlendColor), 0x00000000, 0xFF123456,
         0xFF00FF00, 0xFF00FF00, true},
        {"tint colour alpha 0", Tint(&Texture::BlendColor), 0x00000000, 0xFF000000, 0x00FFFFFF,
         0x00000000, false},
        {"tint grey is tint", Tint(&Texture::BlendColorGrey), 0xFF000000, 0xFF000000, 0x80FF8040,
         0xFF7F4020, true},
        {"tint additive", Tint(&Texture::BlendColorAdditive), 0xFFF0F0F0, 0xFF000000, 0xFF404040,
         0xFFFFFFFF, true},
        {"tint additive masked out", Tint(&Texture::BlendColorAdditive), 0xFFF0F0F0, 0x00000000,
         0xFF404040, 0xFFF0F0F0, true},
        {"tint subtractive", Tint(&Texture::BlendColorSubtractive), 0xFF808080, 0xFF000000,
         0xFF404040, 0xFF414141, true},
    };
    for (const auto& c : cases) {
        Texture dst(1, 1, c.dst), src(1, 1, c.src);
        EXPECT_EQ(c.op(dst, src, c.param), c.drew) << c.what;
        EXPECT_EQ(dst.Pixel(0, 0), c.expected) << c.what << std::hex << " got " << dst.Pixel(0, 0);
    }
}

// Alpha 0 leaves the pixel alone and alpha 255 stores the whole colour, alpha byte included. In
// between only the colour channels blend and the pixel keeps its own alpha, here 0x40.
TEST(TextureTest, BlendPixelRule) {
    const struct {
        std::uint32_t pixel, colour, expected;
    } cases[] = {
        {0x12345678, 0x00FFFFFF, 0x12345678},
        {0x12345678, 0xFFABCDEF, 0xFFABCDEF},
        {0x40000000, 0x80FFFFFF, 0x407F7F7F},
    };
    for (const auto& c : cases) {
        std::uint32_t p = c.pixel;
        BlendPixel(p, c.colour);
        EXPECT_EQ(p, c.expected);
    }
}

// Pixels that name their own coordinates.
void Number(Texture& t) {
    // The 0xFF alpha lets a plain Blit store these pixels unchanged and keeps even (0, 0)
    // different from a zero background. Coordinates must stay below 256, or x would run into y's
    // byte.
    for (int y = 0; y < t.GetHeight(); ++y)
        for (int x = 0; x < t.GetWidth(); ++x) t.Row(y)[x] = 0xFF000000u | y << 8 | x;
}

TEST(TextureTest, TwoSurfaceClippingKeepsPixelsInPlace) {
    const struct {
        int x, y, sx, sy, w, h;
    } cases[] = {
        {-1, -2, 0, 0, 4, 4},  // destination cut on left and top
        {1, 1, -1, -1, 4, 4},  // source cut on left and top
        {-2, 1, -1, 0, 5, 2},  // both
        {2, 2, 1, 1, 9, 9},    // both cut on the right and bottom
        {0, 0, 0, 0, 4, 4},    // both exactly filled
        {2, 2, 2, 2, 2, 2},    // both ending exactly at their corners
        {1, 0, 0, 0, 4, 1},    // the destination one pixel short on the right
        {0, 1, 1, 0, 3, 4},    // the source one pixel short at the bottom
    };
    for (const auto& c : cases) {
        Texture src(4, 4, 0);
        Number(src);
        Texture dst(4, 4, 0);
        ASSERT_TRUE(dst.Blit(c.x, c.y, src, c.sx, c.sy, c.w, c.h));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Maps a destination pixel back to its source from the uncut arguments, so the
                // expectation doesn't depend on the blit's own clipping. For the case -2, 1, -1,
                // 0, 5, 2, destination column 0 reads source column 0 + 2 - 1 = 1.
                const int fx = x - c.x + c.sx, fy = y - c.y + c.sy;
                const bool inside = x >= c.x && y >= c.y && x < c.x + c.w && y < c.y + c.h &&
                                    fx >= 0 && fy >= 0 && fx < 4 && fy < 4;
                const std::uint32_t want = inside ? src.Pixel(fx, fy) : 0;
                EXPECT_EQ(dst.Pixel(x, y), want)
                    << "case " << c.x << "," << c.y << " at " << x << "," << y;
            }
        }
    }
}

TEST(TextureTest, ZeroSizeBlitReachesTheSourceEdgeThenTheDestinationEdge) {
    // A zero size means "to the edge": the 4 x 4 source from (0, 0) at (1, 1) is cut to the
    // destination's 3 x 3.
    Texture src(4, 4, 0);
    Number(src);
    Texture dst(4, 4, 0);
    ASSERT_TRUE(dst.Blit(1, 1, src, 0, 0, 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.Pixel(x, y), x >= 1 && y >= 1 ? src.Pixel(x - 1, y - 1) : 0u)
                << x << "," << y;
}

TEST(TextureTest, GlyphSizedBlitsMatchTheReferenceKernels) {
    // Mixed pictures 10-20 pixels wide (either side of the width where the wide kernels take
    // over), partly off the surface's right or bottom edge, at full and partial alpha: the
    // blit's choice of kernel and its clipping give the reference kernel's pixels.
    std::mt19937 rng(7);
    for (int w = 10; w <= 20; ++w) {
        Texture src(w, 12, 0);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < w; ++x) {
                // About a third of the pixels are transparent, a third opaque and a third of
                // random alpha, so one row mixes the skip, store and blend rules.
                const std::uint32_t a = rng() % 3 == 0 ? 0 : rng() % 2 ? 255 : rng() & 0xFF;
                src.Row(y)[x] = a << 24 | (rng() & 0xFFFFFF);
            }
        for (int g : {255, 200}) {
            // At 3 the picture fits. The other start leaves w - 5 columns on the surface: width 10
            // starts at 35 and is cut to 5 x 5, while width 20 starts at 25 and keeps all 12 rows.
            for (int at : {3, 40 - w + 5}) {
                Texture got(40, 40, 0);
                // Fills the spare pixels of each row too, so the comparison below also catches a
                // write past column 39.
                for (int i = 0; i < 40 * got.GetPitch(); ++i) got.GetPixels()[i] = rng();
                Texture want(40, 40, 0);
                std::copy_n(got.GetPixels(), 40 * got.GetPitch(), want.GetPixels());
                ASSERT_TRUE(got.BlitAlpha(at, at, src, 0, 0, w, 12, g));
                const int cw = std::min(w, 40 - at), ch = std::min(12, 40 - at);
                gfx::ScalarBlendKernels().normal(want.Row(at) + at, want.GetPitch(), src.Row(0),
                                                 src.GetPitch(), cw, ch,
                                                 static_cast<std::uint32_t>(g));
                for (int i = 0; i < 40 * got.GetPitch(); ++i)
                    ASSERT_EQ(got.GetPixels()[i], want.GetPixels()[i])
                        << "width " << w << " alpha " << g << " at " << at << " pixel " << i;
            }
        }
    }
}

TEST(TextureTest, FrameSizedPresentsCopyEveryPixelOnce) {
    // Blocks of a frame's size go out with streaming stores, the pixels before the output's
    // first 16-byte boundary and after the last whole vector by plain copies: each start 0-3
    // pixels past a boundary and widths that end mid-vector give the source's pixels, and
    // nothing around the block changes.
    Texture frame(1040, 530, 0);
    // x stays below 4096, so the shift by 12 keeps each value unique, and the largest, 0x21140F,
    // can't be mistaken for the sink's 0xDEADBEEF.
    for (int y = 0; y < 530; ++y)
        for (int x = 0; x < 1040; ++x) frame.Row(y)[x] = static_cast<std::uint32_t>(y << 12 | x);
    for (int at = 0; at < 4; ++at) {
        for (int w : {1030, 1027, 1025, 7}) {
            MemorySink sink(1040, 530, 0xDEADBEEF);
            ASSERT_TRUE(frame.Present(sink, at, 3, 0, 0, w, 520));
            for (int y = 0; y < 530; ++y)
                for (int x = 0; x < 1040; ++x) {
                    const bool inside = x >= at && x < at + w && y >= 3 && y < 523;
                    const std::uint32_t want = inside ? frame.Pixel(x - at, y - 3) : 0xDEADBEEF;
                    ASSERT_EQ(sink.Pixel(x, y), want)
                        << "start " << at << " width " << w << " at " << x << "," << y;
                }
        }
    }
}

TEST(TextureTest, BlitMissingBothSurfacesReturnsFalse) {
    Texture src(4, 4, 0xFFFFFFFF), dst(4, 4, 0);
    EXPECT_FALSE(dst.Blit(4, 0, src, 0, 0, 2, 2));
    EXPECT_FALSE(dst.Blit(0, 0, src, 4, 0, 2, 2));
    EXPECT_FALSE(dst.Blit(-3, 0, src, 0, 0, 2, 2));
    EXPECT_EQ(dst.Pixel(0, 0), 0u);
}

// Collects the coordinates of non-zero pixels, so it shows what was drawn only on a zero
// background. A set makes the comparison independent of drawing order.
std::set<std::pair<int, int>> Lit(const Texture& t) {
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < t.GetHeight(); ++y)
        for (int x = 0; x < t.GetWidth(); ++x)
            if (t.Pixel(x, y)) lit.insert({x, y});
    return lit;
}

TEST(TextureTest, LineTable) {
    using Points = std::set<std::pair<int, int>>;
    // Both end points are drawn, with one pixel per step along the longer axis and the other
    // coordinate rounded: from (0, 0) to (3, 1), y is 1/3 at x 1 and 2/3 at x 2, giving 0 and 1.
    // Points off the surface are dropped without shifting the rest.
    const struct {
        int x0, y0, x1, y1;
        Points expected;
    } cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {2, 3, 2, 3, {{2, 3}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {3, 0, 0, 1, {{3, 0}, {2, 0}, {1, 1}, {0, 1}}},
        {-2, 1, 7, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {5, 5, 5, 2, {{5, 5}, {5, 4}, {5, 3}, {5, 2}}},
    };
    for (const auto& c : cases) {
        Texture t(6, 6, 0);
        t.Line(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFF);
        EXPECT_EQ(Lit(t), c.expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

TEST(TextureTest, RectOutlineBlendsCornersTwiceAndFollowsTheEdge) {
    Texture t(8, 8, 0xFF000000);
    ASSERT_TRUE(t.RectOutline(1, 1, 4, 3, 0x80FFFFFF));
    EXPECT_EQ(t.Pixel(2, 1), 0xFF7F7F7Fu);  // edge: blended once
    EXPECT_EQ(t.Pixel(1, 2), 0xFF7F7F7Fu);
    for (auto [x, y] : {std::pair{1, 1}, {4, 1}, {4, 3}, {1, 3}}) {
        EXPECT_EQ(t.Pixel(x, y), 0xFFBEBEBEu) << x << "," << y;  // (255*128 + 127*127) >> 8
    }
    EXPECT_EQ(t.Pixel(2, 2), 0xFF000000u);

    Texture edge(4, 4, 0);
    // The rectangle is cut to the surface before its sides are drawn. Uncut, they would lie at -2
    // and 7 and light nothing; here they run along rows and columns 0 and 3.
    ASSERT_TRUE(edge.RectOutline(-2, -2, 10, 10, 0xFFFFFFFF));
    EXPECT_EQ(edge.Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(edge.Pixel(3, 2), 0xFFFFFFFFu);
    EXPECT_EQ(edge.Pixel(1, 1), 0u);
    EXPECT_FALSE(edge.RectOutline(4, 0, 2, 2, 0xFFFFFFFF));
}

TEST(TextureTest, TileRepeatsAnchoredPattern) {
    Texture src(10, 10, 0);
    Number(src);
    // The clip's right and bottom are exclusive. It cuts tiles without moving them: with left 12,
    // the first column drawn shows source column 12 % 10 = 2.
    const struct {
        RECT clip;
        bool useClip;
    } cases[] = {{{}, false}, {{12, 1, 21, 4}, true}, {{-5, -5, 3, 100}, true}};
    for (const auto& c : cases) {
        Texture dst(30, 10, 0);
        dst.Tile(0, 0, 25, 5, src, 0, 0, 10, 10, 255, c.useClip ? &c.clip : nullptr);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 30; ++x) {
                bool inside = x < 25 && y < 5;
                if (c.useClip)
                    inside = inside && x >= c.clip.left && x < c.clip.right && y >= c.clip.top &&
                             y < c.clip.bottom;
                const std::uint32_t want = inside ? src.Pixel(x % 10, y) : 0;
                ASSERT_EQ(dst.Pixel(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(TextureTest, TileSmallerThanQuadAndWithAlpha) {
    const Texture src(4, 4, 0xFFFFFFFF);
    Texture dst(8, 8, 0xFF000000);
    EXPECT_TRUE(dst.Tile(1, 1, 3, 2, src, 0, 0, 4, 4, 128, nullptr));
    // The black background has alpha 0xFF and so counts as lit: 64 of 64 means the blend left no
    // pixel at zero.
    EXPECT_EQ(Lit(dst).size(), 64u);
    EXPECT_EQ(dst.Pixel(1, 1), 0xFF7F7F7Fu);
    EXPECT_EQ(dst.Pixel(3, 2), 0xFF7F7F7Fu);
    EXPECT_EQ(dst.Pixel(4, 1), 0xFF000000u);
    EXPECT_FALSE(dst.Tile(1, 1, 3, 2, src, 0, 0, 4, 4, 0, nullptr));
}

TEST(TextureTest, ImportPixelsNeverWritesTheSource) {
    // Two rows of two pixels; 32-bit with a zero fourth byte, 24-bit with padding.
    const std::uint8_t rows32[] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    // Each row has 6 pixel bytes and 2 of padding to reach the pitch of 8. Bytes run from the
    // lowest channel up, so 1, 2, 3 become 0x030201; 24-bit input gets alpha 0xFF, while 32-bit
    // input keeps its fourth byte.
    const std::uint8_t rows24[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    // With flip the last source row lands on top, so the top left pixel comes from 7, 8, 9 and the
    // bottom right from 4, 5, 6.
    const struct {
        const std::uint8_t* src;
        int bits;
        bool flip;
        std::uint32_t topLeft, bottomRight;
    } cases[] = {
        {rows32, 32, false, 0x00030201, 0x000C0B0A},
        {rows32, 32, true, 0x00090807, 0x00060504},
        {rows24, 24, false, 0xFF030201, 0xFF0C0B0A},
        {rows24, 24, true, 0xFF090807, 0xFF060504},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> copy(c.src, c.src + 16);
        Texture t(2, 2, 0xDEADBEEF);
        ASSERT_TRUE(t.ImportPixels(copy.data(), 8, 2, 2, c.bits, c.flip));
        EXPECT_EQ(t.Pixel(0, 0), c.topLeft);
        EXPECT_EQ(t.Pixel(1, 1), c.bottomRight);
        EXPECT_TRUE(std::equal(copy.begin(), copy.end(), c.src)) << "source changed";
    }
    Texture t(2, 2, 0);
    EXPECT_FALSE(t.ImportPixels(nullptr, 8, 2, 2, 32, false));
    EXPECT_FALSE(t.ImportPixels(rows32, 8, 3, 2, 32, false));
    EXPECT_FALSE(t.ImportPixels(rows32, 8, 2, -3, 32, false));
    EXPECT_FALSE(t.ImportPixels(rows32, 8, 2, 2, 16, false));
}

// Notes each copy that Present asks for. It keeps the first pixel's value and not the pointer,
// which shows where the cut source rectangle began and stays valid after the texture is gone. Show
// returns true, so a false from Present comes from the clipping.
struct RecordingSink : PresentSink {
    struct Copy {
        std::uint32_t first;
        int pitch, x, y, w, h;
    };
    std::vector<Copy> copies;
    bool Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) override {
        copies.push_back({*first, pitch, x, y, w, h});
        return true;
    }
};

TEST(TextureTest, PresentClipsBothRectangles) {
    Texture t(6, 5, 0);
    Number(t);
    RecordingSink sink;
    EXPECT_TRUE(t.Present(sink, 2, 1, 1, 1, 3, 2));
    // Source column -1 is off the texture, so the cut moves the destination with it: x 0 becomes 1
    // and width 3 becomes 2. Of the 9 rows asked for from row 3, only 3 and 4 exist.
    EXPECT_TRUE(t.Present(sink, 0, 0, -1, 3, 3, 9));
    // Column 6 is one past the last, and the count below proves that an empty rectangle never
    // reaches the sink.
    EXPECT_FALSE(t.Present(sink, 0, 0, 6, 0, 1, 1));
    ASSERT_EQ(sink.copies.size(), 2u);
    EXPECT_EQ(sink.copies[0].first, t.Pixel(1, 1));
    EXPECT_EQ(sink.copies[0].pitch, t.GetPitch());
    EXPECT_EQ(sink.copies[0].w, 3);
    EXPECT_EQ(sink.copies[1].first, t.Pixel(0, 3));
    EXPECT_EQ(sink.copies[1].x, 1);
    EXPECT_EQ(sink.copies[1].w, 2);
    EXPECT_EQ(sink.copies[1].h, 2);
}

}  // namespace
