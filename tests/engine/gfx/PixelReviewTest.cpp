// Surface arithmetic checked against values worked out by hand from the integer blend rules:
// one destination and one source pixel per case, plus clipping, lines, outlines, tiles and
// row import.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/gfx/BlendKernels.h"
#include "engine/gfx/Texture.h"

using namespace gfx;

namespace {

// Selects the surface call or kernel for a table row. It also decides how the row's arg is read:
// Blit ignores it, Alpha to Grey take it as a global alpha, and the Tint kinds take it as a whole
// ARGB colour.
enum class Op {
    Blit,
    Alpha,
    Additive,
    Subtractive,
    Grey,
    Tint,
    TintAdditive,
    TintSubtractive,
    TintGrey,
};

// Runs one operation on the top left pixel of both surfaces and passes on the surface's own
// result. The size is fixed at 1 x 1, which is why the row test further down needs its own switch.
bool Apply(Op op, Texture& d, const Texture& s, std::uint32_t arg) {
    // Only the global alpha forms use this signed copy. Tint colours such as 0xFF00FF00 go through
    // arg unchanged, since they need all 32 bits.
    const int g = static_cast<int>(arg);
    switch (op) {
        case Op::Blit:
            return d.Blit(0, 0, s, 0, 0, 1, 1);
        case Op::Alpha:
            return d.BlitAlpha(0, 0, s, 0, 0, 1, 1, g);
        case Op::Additive:
            return d.BlitAdditive(0, 0, s, 0, 0, 1, 1, g);
        case Op::Subtractive:
            return d.BlitSubtractive(0, 0, s, 0, 0, 1, 1, g);
        case Op::Grey:
            return d.BlitGrey(0, 0, s, 0, 0, 1, 1, g);
        case Op::Tint:
            return d.BlendColor(0, 0, s, 0, 0, 1, 1, arg);
        case Op::TintAdditive:
            return d.BlendColorAdditive(0, 0, s, 0, 0, 1, 1, arg);
        case Op::TintSubtractive:
            return d.BlendColorSubtractive(0, 0, s, 0, 0, 1, 1, arg);
        case Op::TintGrey:
            return d.BlendColorGrey(0, 0, s, 0, 0, 1, 1, arg);
    }
    return false;
}

// One row of the blend table, shared by the single pixel, row and kernel tests, so a new row is
// checked in all three. A mixed channel is (s * e + d * (255 - e)) >> 8: for alpha 128, red 255
// over 0 gives 32640 >> 8 = 127, and blue 0 over 255 gives 32385 >> 8 = 126, hence 7F and 7E. At e
// = 255 the source pixel is stored whole, alpha included, because the formula would turn 255 into
// 254.
struct PixelCase {
    const char* what;
    Op op;
    std::uint32_t dst, src, arg;  // arg: global alpha or tint colour
    std::uint32_t want;
};

// Every expected value below was worked out on paper from the channel formulas.
const PixelCase kPixelCases[] = {
    {"half red over blue", Op::Blit, 0xFF0000FF, 0x80FF0000, 0, 0xFF7F007E},
    {"opaque source replaces alpha too", Op::Blit, 0x00ABCDEF, 0xFF123456, 0, 0xFF123456},
    {"transparent source skipped", Op::Blit, 0xFFFFFFFF, 0x00000000, 0, 0xFFFFFFFF},
    {"destination keeps its alpha", Op::Blit, 0x40000000, 0x80FFFFFF, 0, 0x407F7F7F},
    {"alpha 1 source darkens white", Op::Blit, 0xFFFFFFFF, 0x01000000, 0, 0xFFFDFDFD},
    {"alpha form e = 0 still scales", Op::Alpha, 0xFFFF0180, 0x01FFFFFF, 1, 0xFFFE007F},
    {"alpha 255 equals blit", Op::Alpha, 0xFF0000FF, 0x80FF0000, 255, 0xFF7F007E},
    {"alpha 128 of opaque", Op::Alpha, 0xFF0000FF, 0xFFFF0000, 128, 0xFF7F007E},
    {"alpha 200 of alpha 200", Op::Alpha, 0x800A141E, 0xC864C832, 200, 0x8041822A},
    {"alpha form opaque store", Op::Alpha, 0x00000000, 0xFF102030, 255, 0xFF102030},
    {"alpha form skips alpha 0", Op::Alpha, 0xFFFFFFFF, 0x00000000, 255, 0xFFFFFFFF},
    {"additive saturates", Op::Additive, 0x10C8C8C8, 0xFF646464, 255, 0x10FFFFFF},
    {"additive per channel", Op::Additive, 0x7F3232FF, 0xFF642000, 255, 0x7F9551FF},
    {"additive half", Op::Additive, 0xFF0A0A0A, 0xFFFF0000, 128, 0xFF890A0A},
    {"subtractive floors at 0", Op::Subtractive, 0xAA323232, 0xFF646464, 255, 0xAA000000},
    {"subtractive per channel", Op::Subtractive, 0xFFC8C8FF, 0xFF64FF01, 255, 0xFF6500FF},
    {"subtractive half", Op::Subtractive, 0xFFC8C8C8, 0xFFC8C8C8, 128, 0xFF646464},
    {"grey white half over black", Op::Grey, 0xFF000000, 0xFFFFFFFF, 128, 0xFF7F7F7F},
    {"grey white opaque", Op::Grey, 0x00123456, 0xFFFFFFFF, 255, 0xFFFEFEFE},
    {"grey of a colour", Op::Grey, 0x00000000, 0xFF306090, 255, 0xFF5F5F5F},
    {"grey skips alpha 0", Op::Grey, 0xFFFFFFFF, 0x00FFFFFF, 255, 0xFFFFFFFF},
    {"tint opaque ignores source colour", Op::Tint, 0x00000000, 0xFF123456, 0xFF00FF00, 0xFF00FF00},
    {"tint colour alpha 128", Op::Tint, 0xFF000000, 0xFFFFFFFF, 0x80FFFFFF, 0xFF7F7F7F},
    {"tint mask 128", Op::Tint, 0x00FF0000, 0x80000000, 0xFF0000FF, 0x007E007F},
    {"tint skips mask 0", Op::Tint, 0xFFFFFFFF, 0x00000000, 0xFF000000, 0xFFFFFFFF},
    {"tint additive", Op::TintAdditive, 0x00101010, 0xFF000000, 0xFF102030, 0x001F2F3F},
    {"tint subtractive", Op::TintSubtractive, 0x80808080, 0xFF000000, 0xFF102030, 0x80716151},
    {"tint grey keeps the colour", Op::TintGrey, 0x00000000, 0xFF000000, 0xFFFF0000, 0xFFFF0000},
    {"tint grey half", Op::TintGrey, 0xFF000000, 0xFFFFFFFF, 0x80FF0000, 0xFF7F0000},
};

TEST(PixelReview, BlendRulesOnePixel) {
    for (const auto& c : kPixelCases) {
        Texture d(1, 1, c.dst);
        Texture s(1, 1, c.src);
        // The returned bool is dropped here; rows that skip the source are judged by the unchanged
        // destination pixel.
        Apply(c.op, d, s, c.arg);
        EXPECT_EQ(d.Pixel(0, 0), c.want) << c.what << std::hex << " got " << d.Pixel(0, 0);
    }
}

// The kernels run several pixels at a time: the same cases laid out along a row of every
// width up to 19 must give the same pixels as one at a time.
TEST(PixelReview, BlendRulesAlongRows) {
    for (const auto& c : kPixelCases) {
        // Nineteen is two groups of eight plus three left over, so both the grouped part of a
        // kernel and its remainder are exercised, as are widths too small for one group.
        for (int w = 1; w <= 19; ++w) {
            // Two rows make the kernel step by the pitch, which is larger than the width. A step
            // by the width alone would write into the spare pixels and leave part of the second
            // row unblended.
            Texture d(w, 2, c.dst);
            Texture s(w, 2, c.src);
            const int g = static_cast<int>(c.arg);
            // Mirrors the choice in Apply with a variable width; a new Op needs a case in both,
            // and in the kernel test as well.
            switch (c.op) {
                case Op::Blit:
                    d.Blit(0, 0, s, 0, 0, w, 2);
                    break;
                case Op::Alpha:
                    d.BlitAlpha(0, 0, s, 0, 0, w, 2, g);
                    break;
                case Op::Additive:
                    d.BlitAdditive(0, 0, s, 0, 0, w, 2, g);
                    break;
                case Op::Subtractive:
                    d.BlitSubtractive(0, 0, s, 0, 0, w, 2, g);
                    break;
                case Op::Grey:
                    d.BlitGrey(0, 0, s, 0, 0, w, 2, g);
                    break;
                case Op::Tint:
                    d.BlendColor(0, 0, s, 0, 0, w, 2, c.arg);
                    break;
                case Op::TintAdditive:
                    d.BlendColorAdditive(0, 0, s, 0, 0, w, 2, c.arg);
                    break;
                case Op::TintSubtractive:
                    d.BlendColorSubtractive(0, 0, s, 0, 0, w, 2, c.arg);
                    break;
                case Op::TintGrey:
                    d.BlendColorGrey(0, 0, s, 0, 0, w, 2, c.arg);
                    break;
            }
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(d.Pixel(x, y), c.want) << c.what << " width " << w << " x " << x;
            // The spare pixels after the width are never touched.
            for (int x = w; x < d.GetPitch(); ++x) ASSERT_EQ(d.Row(0)[x], c.dst) << c.what;
        }
    }
}

// The same table straight through each kernel set, the scalar reference included.
TEST(PixelReview, EveryKernelSetFollowsTheRules) {
    // The scalar set is present on every machine. The two others are asked for first and left out
    // when their function returns null, so the test passes on a processor or build without them,
    // having checked fewer sets.
    std::vector<std::pair<const char*, const gfx::BlendKernels*>> sets = {
        {"scalar", &gfx::ScalarBlendKernels()}};
    if (gfx::Sse2BlendKernels()) sets.push_back({"sse2", gfx::Sse2BlendKernels()});
    if (gfx::Avx2BlendKernels()) sets.push_back({"avx2", gfx::Avx2BlendKernels()});
    for (const auto& [name, k] : sets) {
        for (const auto& c : kPixelCases) {
            gfx::BlendFn fn = nullptr;
            // For the global alpha kernels this is the alpha, for the tint kernels the colour,
            // just as the table holds it.
            std::uint32_t param = c.arg;
            switch (c.op) {
                case Op::Blit:
                    // The kernel always takes a global alpha, which a plain blit does not have.
                    // 255 leaves the source alpha as it is: the half red row gives FF7F007E both
                    // as Blit and as Alpha with 255.
                    fn = k->normal, param = 255;
                    break;
                case Op::Alpha:
                    fn = k->normal;
                    break;
                case Op::Additive:
                    fn = k->additive;
                    break;
                case Op::Subtractive:
                    fn = k->subtractive;
                    break;
                case Op::Grey:
                    fn = k->grey;
                    break;
                case Op::Tint:
                // A tint takes only the mask from the source and its colour from the parameter, so
                // there is no source colour to turn grey and both operations share one kernel.
                case Op::TintGrey:
                    fn = k->normalTint;
                    break;
                case Op::TintAdditive:
                    fn = k->additiveTint;
                    break;
                case Op::TintSubtractive:
                    fn = k->subtractiveTint;
                    break;
            }
            // The widths sit just below, on and just above multiples of four and eight, where a
            // grouped loop hands over to its remainder.
            for (int w : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17}) {
                // Unlike a Texture, these rows have no spare pixels: pitch and width are both w,
                // and a kernel that reads or writes past the width leaves the vector.
                std::vector<std::uint32_t> d(w, c.dst), s(w, c.src);
                fn(d.data(), w, s.data(), w, w, 1, param);
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(d[x], c.want) << name << " " << c.what << " width " << w;
            }
        }
    }
}

// An alpha of zero is refused before any pixel is touched, and the false result tells the caller
// that nothing was drawn. For the tint forms it is the alpha of the colour that counts, so
// 0x00FFFFFF is refused although its channels are full.
TEST(PixelReview, ZeroGlobalOrColourAlphaDrawsNothing) {
    Texture d(2, 2, 0xFF808080);
    Texture s(2, 2, 0xFFFFFFFF);
    EXPECT_FALSE(d.BlitAlpha(0, 0, s, 0, 0, 2, 2, 0));
    EXPECT_FALSE(d.BlitAdditive(0, 0, s, 0, 0, 2, 2, 0));
    EXPECT_FALSE(d.BlitSubtractive(0, 0, s, 0, 0, 2, 2, 0));
    EXPECT_FALSE(d.BlitGrey(0, 0, s, 0, 0, 2, 2, 0));
    EXPECT_FALSE(d.BlendColor(0, 0, s, 0, 0, 2, 2, 0x00FFFFFF));
    EXPECT_FALSE(d.BlendColorAdditive(0, 0, s, 0, 0, 2, 2, 0x00FFFFFF));
    EXPECT_FALSE(d.BlendColorSubtractive(0, 0, s, 0, 0, 2, 2, 0x00FFFFFF));
    EXPECT_FALSE(d.BlendColorGrey(0, 0, s, 0, 0, 2, 2, 0x00FFFFFF));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(d.Pixel(x, y), 0xFF808080u);
    // The smallest alpha above zero is accepted, which pins the refusal to exactly zero.
    EXPECT_TRUE(d.BlitAlpha(0, 0, s, 0, 0, 2, 2, 1));
}

// The single pixel form follows the same rules as Blit: alpha 0 leaves the pixel, alpha 255 stores
// the colour with its alpha, and anything between mixes the channels but keeps the destination's
// alpha, as the 40 in the third case shows.
TEST(PixelReview, BlendPixel) {
    const struct {
        std::uint32_t p, c, want;
    } cases[] = {
        {0x12345678, 0x00FFFFFF, 0x12345678},
        {0x00000000, 0xFF123456, 0xFF123456},
        {0x400000FF, 0x80FF0000, 0x407F007E},
        {0xFFFFFFFF, 0x01000000, 0xFFFDFDFD},
    };
    for (const auto& c : cases) {
        // BlendPixel writes into its first argument, so it works on a copy and the case stays
        // intact for the message.
        std::uint32_t p = c.p;
        BlendPixel(p, c.c);
        EXPECT_EQ(p, c.want) << std::hex << c.p << " " << c.c;
    }
}

TEST(PixelReview, ConstructionPitchAndFill) {
    // The pitch is the width rounded up to a multiple of four, plus four more. Width 5 gives 8 + 4
    // = 12, and width 4 gives 4 + 4 = 8, so each row ends in at least four spare pixels even when
    // the width is already a multiple.
    const std::pair<int, int> pitches[] = {{1, 8},  {2, 8},  {3, 8},  {4, 8},
                                           {5, 12}, {8, 12}, {9, 16}, {1024, 1028}};
    for (auto [w, want] : pitches) {
        Texture t(w, 1, 0xAB);
        EXPECT_EQ(t.GetPitch(), want) << w;
    }
    Texture one(1, 1, 0xCAFEBABE);
    // A 1 x 1 surface has a pitch of 8; the constructor and Fill both cover the spare pixels as
    // well as the visible one.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(one.GetPixels()[i], 0xCAFEBABEu) << i;
    one.Fill(0x01020304);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(one.GetPixels()[i], 0x01020304u) << i;

    for (auto [w, h] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{0, 0}}) {
        // A zero size is reported by throwing the int 0, not a standard exception, so a handler
        // for std::exception would not catch it.
        try {
            Texture t(w, h, 0u);
            ADD_FAILURE() << "no exception for " << w << "x" << h;
        } catch (int e) {
            EXPECT_EQ(e, 0);
        }
    }
    std::uint32_t block[4] = {};
    try {
        Texture t(0, 1, block, 4);
        ADD_FAILURE() << "wrapping a zero width";
    } catch (int e) {
        EXPECT_EQ(e, 0);
    }
    {
        // A wrapped block uses the pitch it is given, with no spare pixels added: width 3 and
        // pitch 4 leave one. The Texture ends with this scope and must not free the block, which
        // lives on the stack.
        Texture wrap(3, 1, block, 4);
        EXPECT_EQ(wrap.GetPitch(), 4);
        wrap.Fill(7);
    }
    EXPECT_EQ(block[3], 7u);  // the wrapped block outlives its Texture
}

// A size of 0 means up to the far edge, so x = 90 with w = 0 becomes a width of 10, but only when
// the origin is not negative: -5 or -3 with size 0 is refused. Negative sizes are refused too. A
// negative origin is otherwise moved to 0 and the size shortened: -5 with width 10 leaves 5, and
// with width 5 nothing.
TEST(PixelReview, ClipRectAgainst100x100) {
    const struct {
        int x, y, w, h;
        bool ok;
        int wx, wy, ww, wh;
    } cases[] = {
        {-5, 0, 3, 10, false, 0, 0, 0, 0},   {-5, 0, 10, 10, true, 0, 0, 5, 10},
        {-5, 0, 5, 10, false, 0, 0, 0, 0},   {100, 0, 10, 10, false, 0, 0, 0, 0},
        {90, 0, 0, 10, true, 90, 0, 10, 10}, {0, -3, 5, 3, false, 0, 0, 0, 0},
        {0, -3, 5, 4, true, 0, 0, 5, 1},     {95, 98, 10, 10, true, 95, 98, 5, 2},
        {0, 0, 0, 0, true, 0, 0, 100, 100},  {0, 100, 1, 1, false, 0, 0, 0, 0},
        {-5, -5, 0, 0, false, 0, 0, 0, 0},   {99, 99, 1, 1, true, 99, 99, 1, 1},
        {10, 10, -3, 5, false, 0, 0, 0, 0},  {10, 10, 5, -1, false, 0, 0, 0, 0},
        {-3, 20, 0, 0, false, 0, 0, 0, 0},   {-3, -2, 200, 200, true, 0, 0, 100, 100},
    };
    for (const auto& c : cases) {
        // ClipRect changes its arguments in place, so each call gets copies.
        int x = c.x, y = c.y, w = c.w, h = c.h;
        const bool ok = ClipRect(100, 100, x, y, w, h);
        EXPECT_EQ(ok, c.ok) << c.x << "," << c.y << "," << c.w << "," << c.h;
        // The rectangle is compared only on success; after a refusal its contents are not
        // specified by this test.
        if (ok && c.ok) {
            EXPECT_EQ((std::array{x, y, w, h}), (std::array{c.wx, c.wy, c.ww, c.wh}))
                << c.x << "," << c.y << "," << c.w << "," << c.h;
        }
    }
}

// A 4 x 4 source whose every pixel names its coordinates.
std::unique_ptr<Texture> Numbered(int w, int h) {
    // Alpha FF makes a blit store the pixel unchanged, so the coordinates survive the copy. They
    // stay apart as long as x and y are below 256.
    auto t = std::make_unique<Texture>(w, h, 0u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->Row(y)[x] = 0xFF000000u | (y << 8) | x;
    return t;
}

// The value Numbered puts at (x, y), for instance 0xFF000203 at (3, 2).
std::uint32_t At(int x, int y) {
    return 0xFF000000u | (y << 8) | x;
}

// Whatever is cut from the left or top of one surface must also be skipped on the other, or the
// picture shifts. At (-1, -2) one column and two rows are lost, so the 3 x 2 rest starts at source
// (1, 2). With source x = -1 it is the destination that moves, from 1 to 2. When both are -1 the
// same column is lost once, leaving 2 of 3.
TEST(PixelReview, TwoSurfaceClippingMovesTheOtherOrigin) {
    const struct {
        int x, y, sx, sy, w, h;
        bool ok;
        int dx0, dy0, dw, dh, sx0, sy0;  // destination block and the source pixel at its corner
    } cases[] = {
        {-1, -2, 0, 0, 4, 4, true, 0, 0, 3, 2, 1, 2}, {1, 1, -1, 0, 3, 2, true, 2, 1, 2, 2, 0, 0},
        {2, 0, 0, 0, 4, 1, true, 2, 0, 2, 1, 0, 0},   {2, 2, 1, 1, 0, 0, true, 2, 2, 2, 2, 1, 1},
        {0, 0, 2, 3, 5, 5, true, 0, 0, 2, 1, 2, 3},   {-1, 0, -1, 0, 3, 1, true, 0, 0, 2, 1, 0, 0},
        {4, 0, 0, 0, 2, 2, false, 0, 0, 0, 0, 0, 0},  {0, 0, 4, 0, 2, 2, false, 0, 0, 0, 0, 0, 0},
        {-3, 0, 0, 0, 3, 2, false, 0, 0, 0, 0, 0, 0},
    };
    const auto owned = Numbered(4, 4);
    const Texture& src = *owned;
    for (const auto& c : cases) {
        Texture d(4, 4, 0u);
        EXPECT_EQ(d.Blit(c.x, c.y, src, c.sx, c.sy, c.w, c.h), c.ok) << c.x << "," << c.y;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool in =
                    c.ok && x >= c.dx0 && x < c.dx0 + c.dw && y >= c.dy0 && y < c.dy0 + c.dh;
                // Inside the block the source corner moves along with the destination position.
                // Everywhere else the destination must still hold its 0.
                const std::uint32_t want = in ? At(c.sx0 + x - c.dx0, c.sy0 + y - c.dy0) : 0u;
                ASSERT_EQ(d.Pixel(x, y), want) << "case " << c.x << "," << c.y << "," << c.sx << ","
                                               << c.sy << " at " << x << "," << y;
            }
    }
}

// The colour has alpha 80 and must arrive exactly so, where a blend would mix it with the white
// below. Clipping matches ClipRect: size 0 at (2, 2) fills up to the edge, and a negative size is
// refused.
TEST(PixelReview, FillRectStoresWithoutBlending) {
    const struct {
        int x, y, w, h;
        bool ok;
        int x0, y0, x1, y1;
    } cases[] = {
        {-1, -1, 3, 3, true, 0, 0, 2, 2}, {2, 2, 0, 0, true, 2, 2, 4, 4},
        {3, 0, 5, 1, true, 3, 0, 4, 1},   {4, 0, 1, 1, false, 0, 0, 0, 0},
        {0, 0, -1, 2, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Texture d(4, 4, 0xFFFFFFFF);
        EXPECT_EQ(d.FillRect(c.x, c.y, c.w, c.h, 0x80123456), c.ok);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                ASSERT_EQ(d.Pixel(x, y), in ? 0x80123456u : 0xFFFFFFFFu)
                    << c.x << "," << c.y << " at " << x << "," << y;
            }
        EXPECT_EQ(d.Row(0)[4], 0xFFFFFFFFu);  // spare pixels untouched
    }
}

using Points = std::set<std::pair<int, int>>;

// Gathers the coordinates of pixels that differ from 0, so it needs a surface that starts out as
// 0. A set drops the order, which lets lines drawn in opposite directions be compared by shape.
Points Drawn(const Texture& t) {
    Points p;
    for (int y = 0; y < t.GetHeight(); ++y)
        for (int x = 0; x < t.GetWidth(); ++x)
            if (t.Pixel(x, y) != 0) p.insert({x, y});
    return p;
}

// Both ends belong to the line, and parts outside the 6 x 6 surface are left out without changing
// the rest. From (0, 0) to (4, 1) the height at x = 2 is exactly one half, and that tie already
// takes the step, giving (2, 1).
TEST(PixelReview, LinesStepAsBresenham) {
    const struct {
        int x0, y0, x1, y1;
        Points want;
    } cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 0, 0, 1, {{3, 0}, {2, 0}, {1, 1}, {0, 1}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {2, 2, 0, 0, {{0, 0}, {1, 1}, {2, 2}}},
        {3, 3, 3, 3, {{3, 3}}},
        {-2, 1, 7, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {-1, -1, 9, 9, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {0, 5, 5, 0, {{0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 0}}},
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
    };
    for (const auto& c : cases) {
        Texture t(6, 6, 0u);
        t.Line(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFF);
        EXPECT_EQ(Drawn(t), c.want) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
    Texture half(2, 1, 0xFF000000);
    half.Line(0, 0, 1, 0, 0x80FFFFFF);
    // Lines blend like a blit: 255 * 128 >> 8 = 127. A second pass over an end would have given
    // 190, so each pixel is drawn once.
    EXPECT_EQ(half.Pixel(0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(half.Pixel(1, 0), 0xFF7F7F7Fu);
}

// The outline is four separate lines, two across and two down, that share their corners. In a
// rectangle one pixel high both horizontal lines fall on the same row, so its middle is blended
// twice and its ends three times.
TEST(PixelReview, OutlineBlendsCornersTwice) {
    // White at alpha 128 over black: once 127, twice 190, three times 221.
    const struct {
        int x, y, w, h;
        std::vector<std::pair<std::pair<int, int>, std::uint32_t>> want;  // all others black
    } cases[] = {
        {1,
         1,
         3,
         2,
         {{{1, 1}, 0xFFBEBEBE},
          {{2, 1}, 0xFF7F7F7F},
          {{3, 1}, 0xFFBEBEBE},
          {{1, 2}, 0xFFBEBEBE},
          {{2, 2}, 0xFF7F7F7F},
          {{3, 2}, 0xFFBEBEBE}}},
        {0, 0, 3, 1, {{{0, 0}, 0xFFDDDDDD}, {{1, 0}, 0xFFBEBEBE}, {{2, 0}, 0xFFDDDDDD}}},
        // Cut to the surface first: the outline runs along the edge.
        {-2,
         -2,
         4,
         4,
         {{{0, 0}, 0xFFBEBEBE}, {{1, 0}, 0xFFBEBEBE}, {{0, 1}, 0xFFBEBEBE}, {{1, 1}, 0xFFBEBEBE}}},
        {3,
         2,
         0,
         0,
         {{{3, 2}, 0xFFBEBEBE}, {{4, 2}, 0xFFBEBEBE}, {{3, 3}, 0xFFBEBEBE}, {{4, 3}, 0xFFBEBEBE}}},
        {5, 0, 2, 2, {}},
    };
    for (const auto& c : cases) {
        Texture t(5, 4, 0xFF000000);
        // An empty list stands for a rectangle wholly outside, where the call must return false.
        EXPECT_EQ(t.RectOutline(c.x, c.y, c.w, c.h, 0x80FFFFFF), !c.want.empty());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                std::uint32_t want = 0xFF000000;
                for (const auto& [p, v] : c.want)
                    if (p == std::pair{x, y}) want = v;
                ASSERT_EQ(t.Pixel(x, y), want)
                    << "rect " << c.x << "," << c.y << "," << c.w << "," << c.h << " at " << x
                    << "," << y << std::hex << " got " << t.Pixel(x, y);
            }
    }
}

// The pattern is counted from the rectangle's own corner, never from the clip. In the clipped case
// the corner is (3, 2) and the first pixel drawn is (10, 3), so it shows source column 7 and row
// 1. Drawing stops at the nearer limit: row 7 from the rectangle, not 20 from the clip.
TEST(PixelReview, TilesRepeatFromTheAnchor) {
    const auto owned = Numbered(10, 10);
    const Texture& src = *owned;
    const struct {
        const char* what;
        int x, y, w, h, qx, qy, qw, qh;
        bool clip;
        RECT c;
        int ax0, ay0, ax1, ay1;  // the area drawn
    } cases[] = {
        {"three columns, top rows", 0, 0, 25, 5, 0, 0, 10, 10, false, {}, 0, 0, 25, 5},
        {"clipped keeps the anchor",
         3,
         2,
         25,
         5,
         0,
         0,
         10,
         10,
         true,
         {10, 3, 14, 20},
         10,
         3,
         14,
         7},
        {"source offset", 1, 1, 8, 2, 2, 3, 4, 4, false, {}, 1, 1, 9, 3},
        {"narrower than the tile", 0, 0, 3, 12, 5, 5, 5, 5, false, {}, 0, 0, 3, 12},
        {"rows and columns", 0, 0, 7, 7, 1, 1, 3, 2, false, {}, 0, 0, 7, 7},
    };
    for (const auto& c : cases) {
        // The surface is larger than every area drawn, so a tile running over the right or bottom
        // edge is noticed.
        Texture d(30, 14, 0u);
        d.Tile(c.x, c.y, c.w, c.h, src, c.qx, c.qy, c.qw, c.qh, 255, c.clip ? &c.c : nullptr);
        // An area smaller than the tile shows just the tile's first columns or rows; the remainder
        // below then never wraps.
        const int tw = c.w >= c.qw ? c.qw : c.w;
        const int th = c.h >= c.qh ? c.qh : c.h;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool in = x >= c.ax0 && x < c.ax1 && y >= c.ay0 && y < c.ay1;
                const std::uint32_t want =
                    in ? At(c.qx + (x - c.x) % tw, c.qy + (y - c.y) % th) : 0u;
                ASSERT_EQ(d.Pixel(x, y), want) << c.what << " at " << x << "," << y;
            }
    }
}

// The alpha passed to Tile acts as in BlitAlpha: 0 is refused and 128 of white over black gives
// 7F. Pixel (7, 3) lies in the second tile, so the repeat is blended too. A clip that misses the
// surface returns false and draws nothing.
TEST(PixelReview, TileAlphaUsesTheAlphaForm) {
    Texture src(4, 4, 0xFFFFFFFF);
    Texture d(8, 4, 0xFF000000);
    EXPECT_FALSE(d.Tile(0, 0, 8, 4, src, 0, 0, 4, 4, 0, nullptr));
    EXPECT_EQ(d.Pixel(0, 0), 0xFF000000u);
    d.Tile(0, 0, 8, 4, src, 0, 0, 4, 4, 128, nullptr);
    EXPECT_EQ(d.Pixel(0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(d.Pixel(7, 3), 0xFF7F7F7Fu);
    const RECT away{20, 20, 30, 30};
    Texture e(8, 4, 0xFF000000);
    EXPECT_FALSE(e.Tile(0, 0, 8, 4, src, 0, 0, 4, 4, 255, &away));
    EXPECT_EQ(e.Pixel(0, 0), 0xFF000000u);
}

TEST(PixelReview, ImportRows) {
    // 2 x 2 source, 24 bits with 2 bytes of row padding, and 32 bits.
    const std::uint8_t rgb[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xEE, 0xEE,
                                0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0xEE, 0xEE};
    const std::uint8_t argb[] = {0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x80,
                                 0x11, 0x12, 0x13, 0xFF, 0x14, 0x15, 0x16, 0x7F};
    // With 24 bits the alpha becomes FF, with 32 bits the fourth byte is kept, even 0. A negative
    // height reads like the positive one, and only flip swaps the rows. A smaller source fills its
    // corner and leaves the rest; a larger one, another depth or a null source is refused with the
    // surface unchanged.
    const struct {
        const std::uint8_t* src;
        int stride, w, h, bits;
        bool flip, ok;
        std::array<std::uint32_t, 4> want;  // (0,0) (1,0) (0,1) (1,1)
    } cases[] = {
        {rgb, 8, 2, 2, 24, false, true, {0xFF030201, 0xFF060504, 0xFF131211, 0xFF161514}},
        {rgb, 8, 2, 2, 24, true, true, {0xFF131211, 0xFF161514, 0xFF030201, 0xFF060504}},
        {argb, 8, 2, 2, 32, false, true, {0x00030201, 0x80060504, 0xFF131211, 0x7F161514}},
        {argb, 8, 2, -2, 32, false, true, {0x00030201, 0x80060504, 0xFF131211, 0x7F161514}},
        {argb, 8, 2, 2, 32, true, true, {0xFF131211, 0x7F161514, 0x00030201, 0x80060504}},
        {argb, 8, 1, 1, 32, false, true, {0x00030201, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA}},
        {argb, 8, 3, 2, 32, false, false, {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA}},
        {argb, 8, 2, 3, 32, false, false, {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA}},
        {argb, 8, 2, -3, 32, false, false, {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA}},
        {argb, 8, 2, 2, 16, false, false, {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA}},
        {nullptr, 8, 2, 2, 32, false, false, {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA}},
    };
    for (const auto& c : cases) {
        Texture t(2, 2, 0xAAAAAAAA);
        std::vector<std::uint8_t> copy;
        // Both source arrays are 16 bytes long, which this fixed count relies on. The import works
        // on a copy so that any change to the rows can be seen afterwards.
        if (c.src) copy.assign(c.src, c.src + 16);
        EXPECT_EQ(t.ImportPixels(c.src ? copy.data() : nullptr, c.stride, c.w, c.h, c.bits, c.flip),
                  c.ok)
            << c.bits << " " << c.w << "x" << c.h;
        EXPECT_EQ((std::array{t.Pixel(0, 0), t.Pixel(1, 0), t.Pixel(0, 1), t.Pixel(1, 1)}), c.want)
            << c.bits << " " << c.w << "x" << c.h << " flip " << c.flip;
        // The caller's rows come back as they were given.
        if (c.src) {
            EXPECT_TRUE(std::equal(copy.begin(), copy.end(), c.src));
        }
    }
}

}  // namespace
