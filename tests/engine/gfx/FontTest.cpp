// Glyph fonts with the installed CJK face standing in for "宋体". Literals are code page 936.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>

#include "engine/core/EnginePools.h"
#include "engine/gfx/FontResolver.h"
#include "engine/gfx/GlyphFont.h"

using namespace core;
using namespace gfx;

namespace {

// Gives each test a newly created font of height 12, which the tests that count outline requests
// from zero depend on. The literals below rest on that size: a narrow character advances 6, a wide
// one 12, and a line is 12 high.
class FontTest : public ::testing::Test {
protected:
    // Fonts are kept in the engine pools, so these must exist before the first CreateXFont.
    static void SetUpTestSuite() { ASSERT_TRUE(InitEnginePools()); }

    void SetUp() override {
        font_ = CreateXFont("宋体", 12, 0);
        ASSERT_NE(font_, 0) << "no installed face stands for the default font";
    }
    // gtest runs this even when SetUp fails; font_ is then 0, which FreeXFont ignores.
    void TearDown() override { FreeXFont(font_); }

    GlyphFont& Font() { return *GetXFont(font_); }

    HXFONT font_ = 0;
};

// The average width is half the height rounded up, so 13 gives 7, and the maximum width equals the
// height. The ascent has only a lower bound, because the exact split with the descent depends on
// the installed face.
TEST_F(FontTest, MetricsFollowTheCellHeight) {
    const struct {
        int height, ascentAtLeast, ave, max;
    } cases[] = {{12, 9, 6, 12}, {13, 10, 7, 13}, {16, 12, 8, 16}};
    for (const auto& c : cases) {
        const HXFONT f = CreateXFont("宋体", c.height, 0);
        ASSERT_NE(f, 0);
        const TEXTMETRICA& m = GetXFont(f)->GetTextMetrics();
        EXPECT_EQ(m.tmHeight, c.height);
        EXPECT_EQ(m.tmAscent + m.tmDescent, c.height);
        EXPECT_GE(m.tmAscent, c.ascentAtLeast);
        EXPECT_EQ(m.tmAveCharWidth, c.ave) << c.height;
        EXPECT_EQ(m.tmMaxCharWidth, c.max) << c.height;
        EXPECT_EQ(GetXFontHeight(f), c.height);
        FreeXFont(f);
    }
}

TEST_F(FontTest, TheDefaultFaceCoversCodePage936) {
    ASSERT_FALSE(gfx::ResolveFontFace("宋体").empty());
    // Ideographic space, the first and last GB2312 hanzi rows, and GBK extension codes.
    for (std::uint32_t code : {0xA1A1u, 0xB0A1u, 0xD6D0u, 0xF7FEu, 0x8140u, 0xFE4Fu}) {
        // A two-byte code holds its lead byte in the high half: 0xD6D0 is the bytes D6 D0.
        // GetGlyph only looks up, so the load has to come first.
        Font().LoadGlyph(code);
        ASSERT_TRUE(Font().GetGlyph(code)) << std::hex << code;
    }
    EXPECT_NE(Font().GetGlyph(0xD6D0)->width, 0);  // 中 has ink
    EXPECT_EQ(gfx::Cp936CodeToUnicode(0xD6D0), U'\u4E2D');
    EXPECT_EQ(gfx::Cp936CodeToUnicode(0x80), U'\u20AC');
}

// The width is that of the widest line and the height is 12 per line, where CR and LF each start
// one: "A\r\nB" is 6 wide and three lines, 36, high. A lead byte without its trail still counts as
// wide, so "A\xB0" measures 6 + 12 = 18, while 0x80 is a narrow single byte.
TEST_F(FontTest, MeasureTable) {
    const struct {
        const char* text;
        LONG cx, cy;
    } cases[] = {
        {"AB", 12, 12},    {"中", 12, 12},      {"A\r\nB", 6, 36}, {"\tA", 6, 12},
        {"A B", 18, 12},   {"", 0, 12},         {"\x80", 6, 12},   {"\x81\x40", 12, 12},
        {"A\xB0", 18, 12}, {"中文\nA", 24, 24}, {"\n\n", 0, 36},
    };
    for (const auto& c : cases) {
        SIZE size;
        Font().MeasureText(&size, c.text);
        EXPECT_EQ(size.cx, c.cx) << c.text;
        EXPECT_EQ(size.cy, c.cy) << c.text;
    }
    // Measuring must work from the fixed advances alone; this holds only while nothing has been
    // drawn with the font in this test.
    EXPECT_EQ(Font().OutlineRequests(), 0) << "measuring made glyphs";
    // The handle form differs from the method on empty text: it reports height 0, where
    // MeasureText reports one line, 12.
    const SIZE none = MeasureXFontText(font_, "");
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
    EXPECT_EQ(MeasureXFontText(font_, "AB").cx, 12);
    EXPECT_EQ(MeasureXFontText(0, "AB").cx, 0);
}

// Positions are dropped, so comparing with an expected set proves two things: no other colour
// occurs, and each expected colour occurs at least once.
std::set<std::uint32_t> Colours(const Texture& t) {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < t.GetHeight(); ++y)
        for (int x = 0; x < t.GetWidth(); ++x) seen.insert(t.Pixel(x, y));
    return seen;
}

TEST_F(FontTest, TwoLevelGlyphsAreFullyOpaqueOrClear) {
    Texture target(40, 16, 0);
    Font().SetColor(0xFFFF0000);
    ASSERT_TRUE(Font().DrawText(target, 2, 2, "中A", nullptr));
    EXPECT_EQ(Colours(target), (std::set<std::uint32_t>{0, 0xFFFF0000}));
}

// Coverage runs from 0 to 64 and is stored as four times that, with full coverage as 255. The
// multiples of 4 from 0 to 252 give 64 values, and 255 makes 65.
TEST_F(FontTest, SmoothGlyphsHaveSixtyFiveLevels) {
    const HXFONT smooth = CreateXFont("宋体", 16, kFontSmooth | kFontBold);
    ASSERT_NE(smooth, 0);
    GlyphFont& f = *GetXFont(smooth);
    f.LoadGlyph(0xD6D0);
    const Glyph* g = f.GetGlyph(0xD6D0);
    ASSERT_TRUE(g);
    // Without this flag a glyph of only 0 and 255 would pass the checks in the loop, even if
    // smoothing had no effect.
    bool partial = false;
    for (int y = 0; y < g->GetHeight(); ++y) {
        for (int x = 0; x < g->GetWidth(); ++x) {
            const std::uint32_t a = g->Pixel(x, y) >> 24;
            // A glyph carries coverage in its alpha byte only; the colour comes from SetColor at
            // drawing time.
            EXPECT_EQ(g->Pixel(x, y) & 0xFFFFFF, 0u);
            EXPECT_TRUE(a == 255 || a % 4 == 0) << a;
            partial |= a > 0 && a < 255;
        }
    }
    EXPECT_TRUE(partial);
    FreeXFont(smooth);
}

// White at alpha 0x80 over black must give 0x7F, one less than the exact 255 * 128 / 255 = 128, so
// the expected value also pins the rounding of the blend.
TEST_F(FontTest, ColourAlphaScalesCoverage) {
    Texture target(16, 16, 0xFF000000);
    Font().SetColor(0x80FFFFFF);
    Font().DrawText(target, 0, 0, "中", nullptr);
    EXPECT_EQ(Colours(target), (std::set<std::uint32_t>{0xFF000000, 0xFF7F7F7F}));
}

TEST_F(FontTest, ClipCutsGlyphsAndKeepsTheirColumns) {
    Texture whole(16, 16, 0), cut(16, 16, 0);
    Font().SetColor(0xFFFFFFFF);
    Font().DrawText(whole, 1, 1, "中", nullptr);
    // Right and bottom match the target's edges, so only the left and top cut. With the pen at (1,
    // 1), the cell loses its first 5 columns and 3 rows, and what remains must not shift.
    const RECT clip{6, 4, 16, 16};
    Font().DrawText(cut, 1, 1, "中", &clip);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= clip.left && y >= clip.top;
            EXPECT_EQ(cut.Pixel(x, y), inside ? whole.Pixel(x, y) : 0u) << x << "," << y;
        }
    }
}

TEST_F(FontTest, GlyphsAreMadeOnceAndSpacesAdvanceWithoutInk) {
    Texture a(60, 16, 0), b(60, 16, 0);
    Font().DrawText(a, 0, 0, "A B", nullptr);
    Font().DrawText(b, 0, 0, "A", nullptr);
    Font().DrawText(b, 12, 0, "B", nullptr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
    // One request each for A, the space and B, although A and B are both drawn twice.
    EXPECT_EQ(Font().OutlineRequests(), 3);
    const Glyph* space = Font().GetGlyph(' ');
    ASSERT_TRUE(space);
    EXPECT_EQ(space->width, 6);
    EXPECT_EQ(space->height, 12);
    Texture tab(20, 16, 0);
    // DrawText returns false when no pixel was drawn, even though the space advanced the pen.
    EXPECT_FALSE(Font().DrawText(tab, 0, 0, "\t ", nullptr));
    EXPECT_EQ(Colours(tab), (std::set<std::uint32_t>{0}));
}

// Text placed at the ends of the int range (a page laid out far off) draws nothing and its
// pen does not wrap round onto the target; lines below INT_MAX stay off it too.
TEST_F(FontTest, TextAtTheEndsOfTheIntRangeStaysOff) {
    Font().SetColor(0xFFFFFFFF);
    const struct {
        int x, y;
        const char* text;
    } cases[] = {
        {INT_MAX, 0, "AB"},          {INT_MAX - 5, 0, "ABCD"}, {0, INT_MAX, "A"},
        {0, INT_MAX - 3, "A\nB\nC"}, {INT_MIN, 0, "AB"},       {INT_MIN, INT_MIN, "A\nB"},
        {INT_MAX, INT_MAX, "中中"},
    };
    // In the second case the pen after A would be INT_MAX - 5 + 6, one past the range; wrapped, it
    // would turn negative and later characters could move towards the target. The three-line case
    // does the same with y, 12 per line.
    for (const auto& c : cases) {
        Texture target(16, 16, 0);
        EXPECT_FALSE(Font().DrawText(target, c.x, c.y, c.text, nullptr)) << c.x << "," << c.y;
        EXPECT_EQ(Colours(target), (std::set<std::uint32_t>{0})) << c.x << "," << c.y;
    }
}

TEST_F(FontTest, BlendModeForms) {
    Texture add(16, 16, 0xFF404040), sub(16, 16, 0xFF404040), grey(16, 16, 0xFF404040),
        normal(16, 16, 0xFF404040);
    Font().SetColor(0xFF202020);
    Font().DrawTextAdditive(add, 0, 0, "中", nullptr);
    Font().DrawTextSubtractive(sub, 0, 0, "中", nullptr);
    Font().DrawTextGrey(grey, 0, 0, "中", nullptr);
    Font().DrawText(normal, 0, 0, "中", nullptr);
    // The added or subtracted part is 0x1F, not 0x20, because of rounding: 0x40 + 0x1F = 0x5F and
    // 0x40 - 0x1F = 0x21. Normal drawing at full alpha stores 0x20 exactly.
    EXPECT_EQ(Colours(add), (std::set<std::uint32_t>{0xFF404040, 0xFF5F5F5F}));
    EXPECT_EQ(Colours(sub), (std::set<std::uint32_t>{0xFF404040, 0xFF212121}));
    // The text colour has equal channels, so turning it grey changes nothing and both forms must
    // agree.
    EXPECT_EQ(Colours(grey), Colours(normal));
    EXPECT_EQ(Colours(normal), (std::set<std::uint32_t>{0xFF404040, 0xFF202020}));
}

// The low bits choose the weight, 400 when none is set, while 8 and 16 switch italic and underline
// independently. The high bit in the last case must not disturb the weight.
TEST_F(FontTest, FlagsTable) {
    const struct {
        DWORD flags;
        LONG weight;
        BYTE italic, underline;
    } cases[] = {
        {0, 400, 0, 0}, {1, 300, 0, 0},  {2, 700, 0, 0},          {6, 900, 0, 0},
        {8, 400, 1, 0}, {16, 400, 0, 1}, {0x10000002, 700, 0, 0},
    };
    for (const auto& c : cases) {
        const HXFONT f = CreateXFont("宋体", 12, c.flags);
        ASSERT_NE(f, 0);
        const LOGFONTA* lf = GetXFontLogFont(f);
        EXPECT_EQ(lf->lfWeight, c.weight) << c.flags;
        EXPECT_EQ(lf->lfItalic, c.italic) << c.flags;
        EXPECT_EQ(lf->lfUnderline, c.underline) << c.flags;
        EXPECT_STREQ(lf->lfFaceName, "宋体");
        FreeXFont(f);
    }
    LOGFONTA light;
    light.lfHeight = 12;
    light.lfWeight = 300;
    std::strcpy(light.lfFaceName, "宋体");
    // Italic alone carries no weight flag, so the record's own 300 must survive instead of falling
    // back to 400.
    const HXFONT f = CreateXFontIndirect(&light, kFontItalic);
    ASSERT_NE(f, 0);
    EXPECT_EQ(GetXFontLogFont(f)->lfWeight, 300);
    EXPECT_EQ(GetXFontLogFont(f)->lfItalic, 1);
    FreeXFont(f);
}

// Handle 0 means no font. Creation returns it for null input, and freeing 0, a negative handle or
// an already freed one does nothing.
TEST_F(FontTest, HandleRules) {
    EXPECT_EQ(CreateXFont(nullptr, 12, 0), 0);
    EXPECT_EQ(CreateXFontIndirect(nullptr, 0), 0);
    FreeXFont(0);
    FreeXFont(-3);
    const HXFONT f = CreateXFont("黑体", 12, 0);
    ASSERT_NE(f, 0);
    FreeXFont(f);
    FreeXFont(f);
    EXPECT_EQ(GetXFont(f), nullptr);
    EXPECT_EQ(GetXFontLogFont(f), nullptr);
    EXPECT_EQ(GetXFontHeight(f), 0);
    // A face name longer than the record holds is cut, not overrun.
    const HXFONT longName = CreateXFont("An unusually long face name that does not fit", 12, 0);
    ASSERT_NE(longName, 0);
    // The 45 characters are cut to 31, which leaves room for the terminating zero in a 32-byte
    // field.
    EXPECT_EQ(std::strlen(GetXFontLogFont(longName)->lfFaceName), 31u);
    FreeXFont(longName);
}

}  // namespace
