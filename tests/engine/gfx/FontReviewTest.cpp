// Glyph font layout and flags: where each character lands (fixed advances, line starts,
// skipped control bytes) and how flags replace a logical font's fields. Literals are code
// page 936.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "engine/core/EnginePools.h"
#include "engine/gfx/GlyphFont.h"

using namespace core;
using namespace gfx;

namespace {

class FontReview : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitEnginePools()); }
    void SetUp() override {
        font_ = CreateXFont("宋体", 12, 0);
        ASSERT_NE(font_, 0);
        m_ = GetXFont(font_)->GetTextMetrics();
    }
    void TearDown() override { FreeXFont(font_); }

    GlyphFont& Font() { return *GetXFont(font_); }

    static bool Same(const Texture& a, const Texture& b) {
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
        return true;
    }

    static bool Blank(const Texture& t) {
        for (int y = 0; y < t.GetHeight(); ++y)
            for (int x = 0; x < t.GetWidth(); ++x)
                if (t.Pixel(x, y) != 0) return false;
        return true;
    }

    HXFONT font_ = 0;
    TEXTMETRICA m_;
};

TEST_F(FontReview, MeasureAdvances) {
    const LONG ave = m_.tmAveCharWidth, max = m_.tmMaxCharWidth, h = m_.tmHeight;
    const struct {
        const char* text;
        LONG cx, cy;
    } cases[] = {
        {"\xFF", max, h},      // a single byte above 128 takes the wide advance
        {"\x7F", ave, h},      // 127 is a character
        {"\x1F\x01\t", 0, h},  // other control bytes take no space
        {"\r", 0, 2 * h},      // each CR starts a line
        {"AB\rCDE\nF", 3 * ave, 3 * h},
        {"中\r\nAB", max, 3 * h},  // CR LF: two lines
        {"中A中", 2 * max + ave, h},
        {"A\x81", ave + max, h},  // a lead byte cut off by the end: one wide character
        {"\x81\t", max, h},       // the byte after a lead byte is its trail, whatever it is
        // A CR after a lead byte is drawn as its trail byte, yet the height counts every CR
        // and LF byte of the text.
        {"\x81\rA", max + ave, 2 * h},
        {"A\xD6\r\nB", ave + max, 3 * h},
    };
    for (const auto& c : cases) {
        SIZE s;
        Font().MeasureText(&s, c.text);
        EXPECT_EQ(s.cx, c.cx) << c.text;
        EXPECT_EQ(s.cy, c.cy) << c.text;
    }
}

TEST_F(FontReview, CharactersLandAtTheirAdvances) {
    const int ave = m_.tmAveCharWidth, max = m_.tmMaxCharWidth, h = m_.tmHeight;
    const struct {
        const char* text;
        const char* alone;  // drawn piece by piece at the given pens
        int pens[3][2];
        int pieces;
    } cases[] = {
        {" A", "A", {{ave, 0}}, 1},
        {"\tA", "A", {{0, 0}}, 1},
        {"A\nA", "A", {{0, 0}, {0, h}}, 2},
        {"\r\nA", "A", {{0, 2 * h}}, 1},
        {"\x81\r\nA", "A", {{0, h}}, 1},  // the CR is a trail byte: one line break
        {"中A", nullptr, {}, 0},
    };
    for (const auto& c : cases) {
        Texture whole(64, 48, 0u), pieces(64, 48, 0u);
        Font().SetColor(0xFFFFFFFF);
        Font().DrawText(whole, 3, 2, c.text, nullptr);
        if (c.alone) {
            for (int i = 0; i < c.pieces; ++i)
                Font().DrawText(pieces, 3 + c.pens[i][0], 2 + c.pens[i][1], c.alone, nullptr);
        } else {
            Font().DrawText(pieces, 3, 2, "中", nullptr);
            Font().DrawText(pieces, 3 + max, 2, "A", nullptr);
        }
        EXPECT_FALSE(Blank(whole)) << c.text;
        EXPECT_TRUE(Same(whole, pieces)) << c.text;
    }
    // A space draws nothing but still advances.
    Texture space(32, 16, 0u);
    Font().DrawText(space, 0, 0, "   ", nullptr);
    EXPECT_TRUE(Blank(space));
}

TEST_F(FontReview, GlyphsSitBelowTheLineTop) {
    Font().LoadGlyph('A');
    const Glyph* g = Font().GetGlyph('A');
    ASSERT_TRUE(g);
    Texture t(32, 32, 0u);
    Font().SetColor(0xFF00FF00);
    Font().DrawText(t, 10, 10, "A", nullptr);
    // The ink lies inside the black box placed at pen + (origin x, top offset).
    const int left = 10 + g->originX, top = 10 + g->topOffset;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inBox = x >= left && x < left + g->width && y >= top && y < top + g->height;
            if (!inBox) {
                ASSERT_EQ(t.Pixel(x, y), 0u) << x << "," << y;
            }
        }
    EXPECT_GE(g->topOffset, 0);
    EXPECT_LE(g->topOffset + g->height, m_.tmHeight);
    // The space's empty glyph reports the average width and the line height.
    Font().LoadGlyph(' ');
    const Glyph* space = Font().GetGlyph(' ');
    ASSERT_TRUE(space);
    EXPECT_EQ(space->width, m_.tmAveCharWidth);
    EXPECT_EQ(space->height, m_.tmHeight);
    EXPECT_EQ(space->originX, 0);
    EXPECT_EQ(space->topOffset, 0);
}

TEST_F(FontReview, FlagsReplaceOrKeepTheLogicalFont) {
    LOGFONTA styled;
    styled.lfHeight = 14;
    styled.lfWeight = 500;
    styled.lfItalic = 1;
    styled.lfUnderline = 1;
    std::strcpy(styled.lfFaceName, "宋体");
    const struct {
        DWORD flags;
        LONG weight;
        BYTE italic, underline;
    } cases[] = {
        {0, 500, 1, 1},  {2, 700, 0, 0},           {3, 700, 0, 0},
        {5, 900, 0, 0},  {8, 500, 1, 0},           {16, 500, 0, 1},
        {24, 500, 1, 1}, {kFontSmooth, 500, 0, 0}, {kFontSmooth | 1, 300, 0, 0},
    };
    for (const auto& c : cases) {
        const HXFONT f = CreateXFontIndirect(&styled, c.flags);
        ASSERT_NE(f, 0);
        const LOGFONTA* lf = GetXFontLogFont(f);
        EXPECT_EQ(lf->lfWeight, c.weight) << std::hex << c.flags;
        EXPECT_EQ(lf->lfItalic, c.italic) << std::hex << c.flags;
        EXPECT_EQ(lf->lfUnderline, c.underline) << std::hex << c.flags;
        EXPECT_EQ(lf->lfHeight, 14);
        EXPECT_EQ(GetXFontHeight(f), 14);
        FreeXFont(f);
    }
}

TEST_F(FontReview, HeightsAtAndBeyondTheLimits) {
    const struct {
        LONG height;
        LONG tmHeight;  // 0: no font
    } cases[] = {
        {0, 12},      {-12, 12},     {1, 1},       {0xFFFF, 0xFFFF}, {-0xFFFF, 0xFFFF},
        {0x10000, 0}, {-0x10000, 0}, {INT_MAX, 0}, {INT_MIN, 0},
    };
    for (const auto& c : cases) {
        const HXFONT f = CreateXFont("宋体", c.height, 0);
        if (c.tmHeight == 0) {
            EXPECT_EQ(f, 0) << c.height;
            continue;
        }
        ASSERT_NE(f, 0) << c.height;
        const TEXTMETRICA& m = GetXFont(f)->GetTextMetrics();
        EXPECT_EQ(m.tmHeight, c.tmHeight) << c.height;
        EXPECT_EQ(m.tmAscent + m.tmDescent, c.tmHeight) << c.height;
        EXPECT_GT(m.tmAveCharWidth, 0) << c.height;
        EXPECT_GE(m.tmMaxCharWidth, m.tmAveCharWidth) << c.height;
        FreeXFont(f);
    }
}

TEST_F(FontReview, HandleTableFillsAndReusesFreedSlots) {
    // Handles 1..255; the fixture's font (and any other live one) holds some of them.
    const std::size_t spare = 255 - static_cast<std::size_t>(EnginePools::Fonts().Count());
    ASSERT_GT(spare, 101u);
    std::vector<HXFONT> made;
    for (HXFONT f; (f = CreateXFont("宋体", 12, 0)) != 0 && made.size() < 300;) made.push_back(f);
    EXPECT_EQ(made.size(), spare);
    for (HXFONT f : made) {
        EXPECT_GE(f, 1);
        EXPECT_LE(f, 255);
    }
    const HXFONT middle = made[100];
    FreeXFont(middle);
    FreeXFont(middle);  // the second free is ignored
    const HXFONT again = CreateXFont("宋体", 16, 0);
    EXPECT_EQ(again, middle);  // the freed slot is handed out first
    EXPECT_EQ(GetXFontHeight(again), 16);
    EXPECT_EQ(CreateXFont("宋体", 12, 0), 0);
    made[100] = again;
    for (HXFONT f : made) FreeXFont(f);
    EXPECT_EQ(GetXFontHeight(made[0]), 0);
    const HXFONT after = CreateXFont("宋体", 12, 0);
    EXPECT_NE(after, 0);
    FreeXFont(after);
}

TEST_F(FontReview, AMissingFaceFallsBackToTheDefaultFaces) {
    for (const char* face : {"NoSuchFaceAnywhere", ""}) {
        const HXFONT f = CreateXFont(face, 12, 0);
        ASSERT_NE(f, 0) << face;
        EXPECT_STREQ(GetXFontLogFont(f)->lfFaceName, face);
        const TEXTMETRICA& m = GetXFont(f)->GetTextMetrics();
        EXPECT_EQ(m.tmAveCharWidth, m_.tmAveCharWidth) << face;
        EXPECT_EQ(m.tmMaxCharWidth, m_.tmMaxCharWidth) << face;
        Texture t(16, 16, 0u);
        GetXFont(f)->SetColor(0xFFFFFFFF);
        EXPECT_TRUE(GetXFont(f)->DrawText(t, 0, 0, "中", nullptr)) << face;
        FreeXFont(f);
    }
}

}  // namespace
