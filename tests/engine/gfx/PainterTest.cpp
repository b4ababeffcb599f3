// The painter driven frame by frame, its back buffer presented into a memory sink and checked
// pixel by pixel.
#include "engine/gfx/Painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/core/EnginePools.h"
#include "engine/core/Paths.h"
#include "engine/gfx/DirtyRegion.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/gfx/MemorySink.h"
#include "engine/gfx/ShowDrawer.h"
#include "engine/gfx/TextureHandles.h"
#include "tests/engine/gfx/PainterFixture.h"

using namespace core;
using namespace gfx;
using namespace media;

namespace {

// The surface and the sink are both 100 x 100; bounds such as a dirty right edge of 100 and the
// bitmap size in the screenshot test follow from these two numbers.
class PainterTest : public gfxtest::PainterFixture<100, 100> {};

TEST_F(PainterTest, ReplaysAndPresentsOnlyTheDirtyRectangle) {
    Frame([&] {
        const RECT r{10, 10, 20, 20};
        painter_->Invalidate(&r);
        painter_->FillRect(nullptr, 0, 0, 100, 100, 0xFF112233);
    });
    ASSERT_EQ(sink_.Shown().size(), 1u);
    const RECT shown = sink_.Shown()[0];
    EXPECT_EQ(shown.left, 10);
    EXPECT_EQ(shown.bottom, 20);
    // The fill covers the whole surface, so checking the back buffer as well as the sink shows
    // that the replay itself was cut to the rectangle, not just the copy to the output.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            ASSERT_EQ(sink_.Pixel(x, y), inside ? 0xFF112233u : 0u) << x << "," << y;
            ASSERT_EQ(Back(x, y), inside ? 0xFF112233u : 0u);
        }
    }
    RECT dirty;
    painter_->GetDirtyRect(&dirty);
    EXPECT_TRUE(IsEmpty(dirty));

    // A frame that invalidates nothing draws and presents nothing.
    Frame([&] { painter_->FillRect(nullptr, 0, 0, 100, 100, 0xFFFFFFFF); });
    // The list of shown rectangles was not cleared, so the one entry is still that of the first
    // frame.
    EXPECT_EQ(sink_.Shown().size(), 1u);
    EXPECT_EQ(Back(0, 0), 0u);
}

TEST_F(PainterTest, InvalidateUnionAndBounds) {
    // The expected rectangle is the box around the valid parts, cut to the surface: {-5, 90, 10,
    // 200} becomes {0, 90, 10, 100}. Right and bottom edges are exclusive, so a rectangle starting
    // at x = 100 covers no pixel, and one from 5 to 5 has no width; both leave the region empty.
    const struct {
        std::vector<RECT> rects;
        RECT expected;
    } cases[] = {
        {{{10, 10, 20, 20}, {50, 60, 55, 70}}, {10, 10, 55, 70}},
        {{{-5, 90, 10, 200}}, {0, 90, 10, 100}},
        {{{100, 0, 120, 10}}, {0, 0, 0, 0}},
        {{{5, 5, 5, 50}}, {0, 0, 0, 0}},
    };
    // The present at the end of each frame empties the dirty region, so the rectangles of one case
    // do not add to those of the next.
    for (const auto& c : cases) {
        Frame([&] {
            for (const RECT& r : c.rects) painter_->Invalidate(&r);
            RECT dirty;
            painter_->GetDirtyRect(&dirty);
            EXPECT_EQ(dirty.left, c.expected.left);
            EXPECT_EQ(dirty.top, c.expected.top);
            EXPECT_EQ(dirty.right, c.expected.right);
            EXPECT_EQ(dirty.bottom, c.expected.bottom);
        });
    }
    Frame([&] {
        // A null rectangle stands for the whole surface.
        painter_->Invalidate(nullptr);
        RECT dirty;
        painter_->GetDirtyRect(&dirty);
        EXPECT_EQ(dirty.right, 100);
        EXPECT_EQ(dirty.bottom, 100);
    });
}

TEST_F(PainterTest, DrawTextureRefusals) {
    const TextureQuad good = Quad(8, 8, 0xFFFFFFFF);
    // Each case copies the good quad and changes one field, so a refusal can be put down to that
    // field alone.
    const auto with = [&](auto change) {
        TextureQuad q = good;
        change(q);
        return q;
    };
    // The last two cases keep the good quad and move it instead: 8 pixels wide at x = -8 it ends
    // at the exclusive edge 0, and at x = 100 it starts one column past the surface. Neither
    // touches a pixel.
    const struct {
        const char* what;
        TextureQuad quad;
        int x;
    } cases[] = {
        {"texture 0", with([](TextureQuad& q) { q.texture = 0; }), 0},
        {"alpha 0", with([](TextureQuad& q) { q.alpha = 0; }), 0},
        {"negative x", with([](TextureQuad& q) { q.x = -1; }), 0},
        {"negative y", with([](TextureQuad& q) { q.y = -1; }), 0},
        {"zero width", with([](TextureQuad& q) { q.width = 0; }), 0},
        {"off the surface", good, 100},
        {"left of the surface", good, -8},
    };
    Frame([&] {
        EXPECT_FALSE(painter_->DrawTexture(nullptr, 0, 0, 0, 0, 0, nullptr));
        for (const auto& c : cases)
            EXPECT_FALSE(painter_->DrawTexture(nullptr, c.x, 0, 0, 0, 0, &c.quad)) << c.what;
        // The painter's clip ends at 10 and the call's clip starts at 50, so nothing can be drawn.
        // Unlike the refusals above this returns true, but it records no command either; the count
        // of 0 covers the refused calls too.
        painter_->SetClip(0, 0, 10, 10);
        const RECT elsewhere{50, 50, 60, 60};
        EXPECT_TRUE(painter_->DrawTexture(&elsewhere, 0, 0, 0, 0, 0, &good));
        EXPECT_EQ(painter_->GetCurrentTarget()->CommandCount(), 0u);
    });
}

TEST_F(PainterTest, SizedTextureTilesAndIgnoresModeAndColour) {
    // A 32 x 32 quad with a 16-pixel checker so that tile seams show.
    TextureQuad q = Quad(32, 32, 0);
    // The texels are written through the pool, since the quad names its texture by handle. Each
    // texel holds its column in green and its row in blue, so a tile that is off by one pixel
    // shows: texel (3, 7) is 0xFF000307.
    Texture* t = TexturePool().Get(q.texture);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) t->Row(y)[x] = 0xFF000000u | (x << 8) | y;
    Frame([&] {
        painter_->InvalidateAll();
        painter_->SetBlendMode(kBlendAdditive);
        // 100 columns from x = 5 would end at 105 and are cut at the surface's edge, which is why
        // the check below has no right-hand limit. The 40 rows end at 45.
        painter_->DrawTexture(nullptr, 5, 5, 100, 40, 0x80FF0000, &q);
    });
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 5 && y >= 5 && y < 45;
            // The pattern starts anew every 32 pixels from the tile's own corner, not from the
            // surface's: pixel (37, 5) shows texel (0, 0) again.
            const std::uint32_t want = inside ? t->Pixel((x - 5) % 32, (y - 5) % 32) : 0u;
            ASSERT_EQ(sink_.Pixel(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(PainterTest, TextureModesAtReplay) {
    // Each mode and form against the same Texture operation done directly.
    const struct {
        int mode;
        std::uint32_t colour;
        std::uint8_t alpha;
    } cases[] = {{0, 0, 255},          {0, 0, 128},          {1, 0, 200},
                 {2, 0, 200},          {3, 0, 200},          {0, 0x80FFFFFF, 255},
                 {1, 0xFF102030, 128}, {2, 0xFF102030, 255}, {3, 0xFF204060, 255},
                 {9, 0, 128}};
    for (const auto& c : cases) {
        // The texels are themselves part-transparent, so the texel's alpha and the quad's alpha
        // both have to enter the result.
        const TextureQuad q = Quad(4, 4, 0xC0806040, c.alpha);
        const Texture& src = *TexturePool().Get(q.texture);
        Texture expected(8, 8, 0xFF404040);
        // Works out the colour the painter should pass on: its alpha is scaled by the quad's, with
        // 1 added so that 255 is neutral. 0xFF102030 at quad alpha 128 gives 256 * 128 >> 8 = 128,
        // that is 0x80102030. A colour of 0 selects the picture's own colours.
        const std::uint32_t combined =
            c.colour ? (c.colour & 0xFFFFFF) | (((c.colour >> 24) + 1) * c.alpha >> 8) << 24 : 0;
        // A mode above 3 counts as normal, so 9 becomes 0; this also keeps the index inside the
        // four-entry tables below.
        const int mode = c.mode > 3 ? 0 : c.mode;
        if (combined) {
            using Tint =
                bool (Texture::*)(int, int, const Texture&, int, int, int, int, std::uint32_t);
            // The entries stand in the order of the mode numbers 0 to 3: normal, additive,
            // subtractive, grey. The second table has the same order, and its functions take the
            // quad's alpha where these take the combined colour.
            const Tint tint[] = {&Texture::BlendColor, &Texture::BlendColorAdditive,
                                 &Texture::BlendColorSubtractive, &Texture::BlendColorGrey};
            (expected.*tint[mode])(2, 2, src, 0, 0, 4, 4, combined);
        } else {
            using Alpha = bool (Texture::*)(int, int, const Texture&, int, int, int, int, int);
            const Alpha alpha[] = {&Texture::BlitAlpha, &Texture::BlitAdditive,
                                   &Texture::BlitSubtractive, &Texture::BlitGrey};
            (expected.*alpha[mode])(2, 2, src, 0, 0, 4, 4, c.alpha);
        }
        Frame([&] {
            painter_->InvalidateAll();
            painter_->FillRect(nullptr, 0, 0, 8, 8, 0xFF404040);
            const int previous = painter_->SetBlendMode(c.mode);
            painter_->DrawTexture(nullptr, 2, 2, 0, 0, c.colour, &q);
            // The mode is put back before the frame ends and its commands are replayed, so the
            // expected pixels come out only if the command kept the mode it was recorded with.
            painter_->SetBlendMode(previous);
        });
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(sink_.Pixel(x, y), expected.Pixel(x, y))
                    << "mode " << c.mode << " colour " << std::hex << c.colour << " at " << x << ","
                    << y;
    }
}

TEST_F(PainterTest, ClipAndDirtyCutTexturesButNotLines) {
    const TextureQuad q = Quad(20, 20, 0xFFFF0000);
    Frame([&] {
        const RECT dirty{0, 0, 50, 50};
        painter_->Invalidate(&dirty);
        // The clip is given as position and size, so it covers 5 to 14 in both directions; pixel
        // (14, 14) is therefore red while (15, 15) stays 0.
        painter_->SetClip(5, 5, 10, 10);
        painter_->DrawTexture(nullptr, 0, 0, 0, 0, 0, &q);
        painter_->DrawLine(nullptr, 0, 30, 99, 30, 0xFF00FF00);
        painter_->FrameRect(nullptr, 40, 40, 30, 30, 0xFF0000FF);
        // A clip without size means no clip. It has to go before the fill, so that the call's own
        // clip alone decides whether the fill meets the dirty rectangle.
        painter_->SetClip(0, 0, 0, 0);
        const RECT callClip{60, 60, 70, 70};  // misses the dirty rectangle: not replayed
        painter_->FillRect(&callClip, 0, 0, 100, 100, 0xFFFFFFFF);
    });
    EXPECT_EQ(Back(4, 4), 0u);
    EXPECT_EQ(Back(5, 5), 0xFFFF0000u);
    EXPECT_EQ(Back(14, 14), 0xFFFF0000u);
    EXPECT_EQ(Back(15, 15), 0u);
    EXPECT_EQ(Back(99, 30), 0xFF00FF00u);  // the line is drawn whole, past clip and dirty
    // An outline 30 wide from 40 has its last pixel at 69. It is drawn although the clip ends at
    // 15 and the dirty rectangle at 50.
    EXPECT_EQ(Back(69, 69), 0xFF0000FFu);
    EXPECT_EQ(Back(65, 65), 0u);
    EXPECT_EQ(sink_.Pixel(99, 30), 0u);  // but only the dirty rectangle is presented
}

// Switching redraw off still lets one frame through: the next one is drawn and presented, and the
// one after it leaves both the output and the back buffer as they were.
TEST_F(PainterTest, RedrawModeSequence) {
    painter_->SetRedraw(false);
    Frame([&] {
        painter_->InvalidateAll();
        painter_->FillRect(nullptr, 0, 0, 10, 10, 0xFF00FF00);
    });
    EXPECT_EQ(sink_.Shown().size(), 1u);
    Frame([&] {
        painter_->InvalidateAll();
        painter_->FillRect(nullptr, 0, 0, 10, 10, 0xFFFF0000);
    });
    EXPECT_EQ(sink_.Shown().size(), 1u);
    EXPECT_EQ(Back(0, 0), 0xFF00FF00u);
    painter_->SetRedraw(true);
    // Nothing is invalidated in this frame. Switching redraw on has made the whole surface dirty
    // by itself, hence the shown rectangle that reaches 100.
    Frame([&] { painter_->FillRect(nullptr, 0, 0, 10, 10, 0xFFFF0000); });
    ASSERT_EQ(sink_.Shown().size(), 2u);
    EXPECT_EQ(sink_.Shown()[1].right, 100);
    EXPECT_EQ(sink_.Pixel(0, 0), 0xFFFF0000u);
}

TEST_F(PainterTest, ClearColour) {
    Frame([&] { painter_->Clear(0); });
    EXPECT_TRUE(sink_.Shown().empty());
    // A clear with a colour needs no call to Invalidate: it makes the whole surface dirty.
    Frame([&] { painter_->Clear(0xFF336699); });
    ASSERT_EQ(sink_.Shown().size(), 1u);
    EXPECT_EQ(sink_.Pixel(99, 99), 0xFF336699u);
    Frame([] {});
    EXPECT_EQ(sink_.Shown().size(), 1u);  // the clear happens once
}

TEST_F(PainterTest, ResizeKeepsOrGrowsTheSurface) {
    const Texture* original = painter_->GetBackBuffer()->Surface();
    EXPECT_TRUE(painter_->Resize(60, 40));
    EXPECT_EQ(painter_->GetWidth(), 60);
    EXPECT_EQ(painter_->GetHeight(), 40);
    // 60 x 40 fits into the 100 x 100 surface, so the same texture object stays in use and just
    // the size the painter reports changes.
    EXPECT_EQ(painter_->GetBackBuffer()->Surface(), original);
    RECT dirty;
    painter_->GetDirtyRect(&dirty);
    // A resize marks the new full rectangle as dirty, not the larger surface behind it.
    EXPECT_EQ(dirty.right, 60);
    EXPECT_FALSE(painter_->Resize(0, 40));
    EXPECT_TRUE(painter_->Resize(120, 40));
    EXPECT_EQ(painter_->GetBackBuffer()->Surface()->GetWidth(), 120);
    // Growing to 120 needs a larger surface, and the handle read afterwards has to lead to that
    // one in the pool, not to the one it replaced.
    EXPECT_EQ(TexturePool().Get(painter_->GetBackBuffer()->GetTextureHandle()),
              painter_->GetBackBuffer()->Surface());
}

TEST_F(PainterTest, DeletingThePainterTakesItsSurfaceOutOfTheTexturePool) {
    // The handle is read now because the painter can no longer be asked for it once it is deleted.
    const HTEXTURE handle = painter_->GetBackBuffer()->GetTextureHandle();
    ASSERT_GT(handle, 0);
    EXPECT_EQ(TexturePool().Get(handle), painter_->GetBackBuffer()->Surface());
    DeletePainter(&painter_);
    EXPECT_EQ(TexturePool().Get(handle), nullptr);
}

TEST_F(PainterTest, FailedGrowKeepsTheOldSurface) {
    Texture* before = painter_->GetBackBuffer()->Surface();
    // Each side fits an int, but 2^29 x 2^29 pixels of 4 bytes come to 2^60 bytes, so the grow
    // cannot succeed. Surface, size and pool entry must then be as before, and the frame below
    // shows that the painter still draws.
    EXPECT_FALSE(painter_->Resize(1 << 29, 1 << 29));
    EXPECT_EQ(painter_->GetBackBuffer()->Surface(), before);
    EXPECT_EQ(painter_->GetWidth(), 100);
    EXPECT_EQ(TexturePool().Get(painter_->GetBackBuffer()->GetTextureHandle()), before);
    Frame([&] {
        painter_->InvalidateAll();
        painter_->FillRect(nullptr, 0, 0, 100, 100, 0xFFABCDEF);
    });
    EXPECT_EQ(sink_.Pixel(99, 99), 0xFFABCDEFu);
}

TEST_F(PainterTest, CommandArraysGrowInStepsAndKeepTheirMemory) {
    Frame([&] {
        // 1025 commands are one more than 1024, and the capacity is then 2048, not 1025.
        for (int i = 0; i < 1025; ++i) painter_->FrameRect(nullptr, 0, 0, 5, 5, 0xFF000000);
        EXPECT_EQ(painter_->GetCurrentTarget()->CommandCapacity(), 2048u);
    });
    Frame([&] {
        // A new frame starts with no commands but keeps the memory of the last one, so it need not
        // allocate again to record as many.
        EXPECT_EQ(painter_->GetCurrentTarget()->CommandCount(), 0u);
        EXPECT_EQ(painter_->GetCurrentTarget()->CommandCapacity(), 2048u);
    });
}

TEST_F(PainterTest, NestedBeginSceneFailsAndTheFrameGoesOn) {
    ASSERT_TRUE(painter_->BeginScene(0));
    // The refused call must leave the open scene alone: what is recorded after it still belongs to
    // the first BeginScene, and one EndScene closes and presents it.
    EXPECT_FALSE(painter_->BeginScene(0));
    painter_->InvalidateAll();
    painter_->FillRect(nullptr, 0, 0, 1, 1, 0xFF010203);
    painter_->EndScene(true);
    EXPECT_EQ(sink_.Pixel(0, 0), 0xFF010203u);
    EXPECT_TRUE(painter_->BeginScene(12345));  // no such scene: the back buffer
    EXPECT_EQ(painter_->GetCurrentTarget(), painter_->GetBackBuffer());
    painter_->EndScene(false);
    EXPECT_FALSE(painter_->DrawScene(7, 0, 0, 0, 0, 10, 10));
}

TEST_F(PainterTest, FreedTextureIsSkipped) {
    TextureQuad q = Quad(4, 4, 0xFFFFFFFF);
    Frame([&] {
        painter_->InvalidateAll();
        painter_->DrawTexture(nullptr, 0, 0, 0, 0, 0, &q);
        // The texture goes after the recording but before the replay at the frame's end. The
        // command holds a handle, and at the replay a handle that finds no texture draws nothing.
        TexturePool().Remove(q.texture);
    });
    EXPECT_EQ(Back(0, 0), 0u);
}

TEST_F(PainterTest, TextIsMeasuredAndDrawnInsideItsBox) {
    Frame([&] {
        painter_->InvalidateAll();
        EXPECT_FALSE(painter_->DrawText(nullptr, 0, 0, 0, 0, 0, "A"));
        EXPECT_FALSE(painter_->DrawText(nullptr, 0, 0, 0, 0, 0xFFFFFFFF, ""));
        EXPECT_FALSE(painter_->DrawText(nullptr, 0, 0, 0, 0, 0xFFFFFFFF, nullptr));
        // With no width or height given, the text's own measured box limits the drawing.
        EXPECT_TRUE(painter_->DrawText(nullptr, 10, 20, 0, 0, 0xFFFFFF00, "中文A"));
    });
    Texture expected(100, 100, 0);
    // The font is fetched after the frame has been replayed, so setting its colour here cannot
    // change what the painter drew.
    GlyphFont* font = GetXFont(painter_->GetDefaultFont());
    font->SetColor(0xFFFFFF00);
    // The box is 30 x 12: two wide characters of 12 pixels and a narrow one of 6.
    const RECT box{10, 20, 10 + 30, 20 + 12};
    font->DrawText(expected, 10, 20, "中文A", &box);
    int ink = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(sink_.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
            const bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            if (!inBox) {
                ASSERT_EQ(sink_.Pixel(x, y), 0u);
            }
            ink += sink_.Pixel(x, y) != 0;
        }
    }
    // Two empty pictures would also match pixel for pixel; the count makes sure that glyphs were
    // drawn.
    EXPECT_GT(ink, 20);
}

TEST_F(PainterTest, TextOutFormatsAndInvalidates) {
    // The flag makes the text's box dirty, so the frame presents without a call to Invalidate.
    // "42X" is three characters of 6 pixels, hence 18 x 12.
    Frame([&] { painter_->TextOutF(nullptr, 0, 0, true, 0xFFFFFFFF, "%d%s", 42, "X"); });
    ASSERT_EQ(sink_.Shown().size(), 1u);
    EXPECT_EQ(sink_.Shown()[0].right, 18);  // three narrow characters
    EXPECT_EQ(sink_.Shown()[0].bottom, 12);
}

// Stands in for the real drawer: it notes where it was called and paints a 30 x 30 block straight
// into the target. It must not touch the show it is given, because the test passes the address of
// a plain int.
struct RecordingDrawer : ShowDrawer {
    std::vector<POINT> calls;
    void DrawShow(FlashShow&, Texture& target, int x, int y) override {
        calls.push_back({x, y});
        target.FillRect(x, y, 30, 30, 0xFF00FFFF);
    }
};

TEST_F(PainterTest, ShowsDrawThroughTheInstalledDrawerUncut) {
    RecordingDrawer drawer;
    // The installed drawer is global and this one is a local variable, so the previous one has to
    // be put back before the test returns.
    ShowDrawer* previous = SetShowDrawer(&drawer);
    int fakeShow = 0;
    PoolView<FlashShow> shows(EnginePools::Shows());
    const int handle = shows.Add(reinterpret_cast<FlashShow*>(&fakeShow));
    ASSERT_GT(handle, 0);
    Frame([&] {
        const RECT dirty{0, 0, 10, 10};
        painter_->Invalidate(&dirty);
        painter_->DrawShow(nullptr, 5, 5, 0, 0, 0, handle);
        painter_->DrawShow(nullptr, 50, 50, 0, 0, 0, handle + 1);  // names no show
    });
    ASSERT_EQ(drawer.calls.size(), 1u);
    EXPECT_EQ(drawer.calls[0].x, 5);
    // The block drawn at (5, 5) reaches to 34, so (30, 30) is painted although the dirty rectangle
    // ends at 10: the drawer's output is not cut.
    EXPECT_EQ(Back(30, 30), 0xFF00FFFFu);
    shows.Remove(handle);
    SetShowDrawer(previous);
}

// The dirty region: overlapping rectangles join (also in a chain, and when a join makes a
// new overlap), touching or distant ones stay apart, a covered one adds nothing.
TEST(DirtyRegionTest, JoinsOverlapsAndKeepsTheRestApart) {
    // Edges are exclusive, so {0, 0, 10, 10} and {10, 0, 20, 10} share no pixel and stay apart.
    // The bridge from 8 to 22 overlaps both of its neighbours, and the three become one box, {0,
    // 0, 30, 10}.
    const struct {
        const char* what;
        std::vector<RECT> added;
        std::vector<RECT> expected;
    } cases[] = {
        {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"touching", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 10, 10}, {10, 0, 20, 10}}},
        {"overlap", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
        {"bridge", {{0, 0, 10, 10}, {20, 0, 30, 10}, {8, 0, 22, 5}}, {{0, 0, 30, 10}}},
        {"join makes an overlap",
         {{0, 0, 10, 10}, {12, 12, 20, 20}, {5, 5, 13, 13}, {40, 40, 41, 41}},
         {{0, 0, 20, 20}, {40, 40, 41, 41}}},
        {"covered", {{0, 0, 10, 10}, {2, 2, 5, 5}}, {{0, 0, 10, 10}}},
    };
    const auto key = [](const RECT& r) { return std::array{r.left, r.top, r.right, r.bottom}; };
    for (const auto& c : cases) {
        DirtyRegion region;
        for (const RECT& r : c.added) region.Add(r);
        std::vector<std::array<LONG, 4>> got, want;
        for (const RECT& r : region.Rects()) got.push_back(key(r));
        for (const RECT& r : c.expected) want.push_back(key(r));
        // The order of the rectangles within the region is not part of what is tested, so both
        // lists are sorted before they are compared.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.what;
        // Joining never changes the box around everything, so the bounds must equal the box around
        // the rectangles as added. It starts from the first one, so a case needs at least one
        // rectangle.
        RECT bounds = c.added[0];
        for (const RECT& r : c.added)
            bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                          std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
        EXPECT_EQ(key(region.Bounds()), key(bounds)) << c.what;
    }
    DirtyRegion region;
    region.Add(RECT{1, 1, 2, 2});
    // Setting an empty rectangle empties the region instead of storing a rectangle without pixels.
    region.Set(RECT{});
    EXPECT_TRUE(region.IsEmpty());
    EXPECT_TRUE(IsEmpty(region.Bounds()));
}

TEST(DirtyRegionTest, PastTheLimitTheNewestJoinsItsCheapestPartner) {
    // 1 x 1 rectangles 3 pixels apart, and one more just right of the 6th: joining it with the
    // 6th adds nothing, with any other more.
    DirtyRegion region;
    for (std::size_t i = 0; i < DirtyRegion::kMaxRects; ++i)
        region.Add(RECT{static_cast<LONG>(3 * i), 0, static_cast<LONG>(3 * i + 1), 1});
    // The 6th rectangle is 15 to 16, and the new one from 16 merely touches it, so below the limit
    // they would stay apart. Joined they cover 2 pixels, the sum of both; joining with the next
    // one, 18 to 19, would cover 3.
    region.Add(RECT{16, 0, 17, 1});
    ASSERT_EQ(region.Rects().size(), DirtyRegion::kMaxRects);
    const auto rects = region.Rects();
    EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [](const RECT& r) {
        return r.left == 15 && r.right == 17 && r.top == 0 && r.bottom == 1;
    }));
    // Many more: never more than the limit, never an overlap, every pixel added still covered.
    for (int i = 0; i < 200; ++i) {
        // The multipliers share no factor with 90, so the positions scatter over the area instead
        // of repeating early, and the sizes run from 1 x 1 to 7 x 5.
        const LONG x = (i * 37) % 90, y = (i * 53) % 90;
        region.Add(RECT{x, y, x + 1 + i % 7, y + 1 + i % 5});
        ASSERT_LE(region.Rects().size(), DirtyRegion::kMaxRects);
        const auto now = region.Rects();
        for (std::size_t a = 0; a < now.size(); ++a)
            for (std::size_t b = a + 1; b < now.size(); ++b)
                ASSERT_TRUE(IsEmpty(Intersect(now[a], now[b])));
        const auto covered = [&](LONG px, LONG py) {
            return std::any_of(now.begin(), now.end(), [&](const RECT& r) {
                return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
            });
        };
        // Tests the first and the last pixel of the rectangle just added; with exclusive edges the
        // last column is x + i % 7, one less than the right edge.
        ASSERT_TRUE(covered(x, y) && covered(x + i % 7, y + i % 5));
    }
}

// Sprites with partial alpha move by a pixel each frame over an opaque background, with a
// translucent line and outline drawn whole: the window that only gets the dirty region's
// rectangles shows, frame after frame, exactly what a window redrawn whole every frame shows.
// A rectangle drawn twice, an overlap replayed twice or a line drawn once per rectangle would
// blend twice and differ.
TEST_F(PainterTest, SeveralDirtyRectanglesShowWhatAWholeRedrawShows) {
    auto* picture = new Texture(9, 7, 0u);
    // The alpha differs from texel to texel, so blending a pixel twice changes it visibly. The
    // colour terms stay within their bytes (at most 8 * 0x1F = 0xF8 in red and 6 * 0x23 = 0xD2 in
    // green) and do not spill into the alpha.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            picture->Row(y)[x] = static_cast<std::uint32_t>((x * 31 + y * 17) % 256) << 24 |
                                 static_cast<std::uint32_t>(x * 0x1F0000 + y * 0x2300 + 0x40);
    const int handle = TexturePool().Add(picture);
    textures_.push_back({handle, picture});
    MemorySink wholeSink(100, 100);
    // The reference painter has its own sink and is redrawn whole in each frame; it is deleted at
    // the end of the test.
    Painter* whole = NewPainter(nullptr, 100, 100, &wholeSink);
    ASSERT_TRUE(whole);

    struct Sprite {
        int x, y, dx;
        std::uint8_t alpha;
        int mode;
        std::uint32_t colour;
    };
    std::vector<Sprite> sprites;
    // Every third sprite stands still, so moving ones cross it and parts of it are replayed. The
    // others move left or right; the one for i = 4 starts at x = 7 and gets to -2, past the
    // surface's edge.
    for (int i = 0; i < 14; ++i)
        sprites.push_back({(i * 23) % 85, (i * 41) % 88, i % 3 == 0 ? 0 : (i % 2 ? 1 : -1),
                           static_cast<std::uint8_t>(i % 4 == 0 ? 128 : 255), i % 3,
                           i % 5 == 0 ? 0xC0FFEE00u : 0u});
    const auto draw = [&](Painter& p) {
        // The opaque fill comes first, so each replayed pixel starts afresh. Without it the
        // translucent layers would blend over what the back buffer kept from the frame before.
        p.FillRect(nullptr, 0, 0, 100, 100, 0xFF203040);
        for (const Sprite& s : sprites) {
            TextureQuad q{static_cast<HTEXTURE>(handle), 0, 0, 9, 7, s.alpha};
            const int old = p.SetBlendMode(s.mode);
            p.DrawTexture(nullptr, s.x, s.y, 0, 0, s.colour, &q);
            p.SetBlendMode(old);
        }
        // The line and the outline are drawn whole, so outside the dirty region they blend over
        // themselves again in the back buffer. Those pixels are not presented, and the fill resets
        // them once they become dirty, which is why the sinks are compared and not the back
        // buffers.
        p.DrawLine(nullptr, 0, 50, 99, 61, 0x80FFFFFF);
        p.FrameRect(nullptr, 30, 20, 40, 30, 0x8000FF00);
    };
    int framesWithSeveral = 0;
    for (int frame = 0; frame < 40; ++frame) {
        ASSERT_TRUE(painter_->BeginScene(0));
        if (frame == 0) painter_->InvalidateAll();  // the scene's first picture
        for (Sprite& s : sprites) {
            if (s.dx == 0) continue;
            // Both places have to be invalidated: the old one so that the sprite disappears there,
            // the new one so that it appears. The old rectangle must be taken before x changes.
            const RECT before{s.x, s.y, s.x + 9, s.y + 7};
            if (frame % 10 == 9) s.dx = -s.dx;
            s.x += s.dx;
            const RECT after{s.x, s.y, s.x + 9, s.y + 7};
            painter_->Invalidate(&before);
            painter_->Invalidate(&after);
        }
        draw(*painter_);
        // Cleared just before the present, so the count below belongs to this frame alone.
        sink_.ClearShown();
        painter_->EndScene(true);
        ASSERT_TRUE(whole->BeginScene(0));
        whole->InvalidateAll();
        draw(*whole);
        whole->EndScene(true);

        if (sink_.Shown().size() > 1) ++framesWithSeveral;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(sink_.Pixel(x, y), wholeSink.Pixel(x, y))
                    << "frame " << frame << " at " << x << "," << y;
    }
    // Makes sure the test exercises what it is about: if the region mostly collapsed into one
    // rectangle, the pixels would match without showing anything about several.
    EXPECT_GT(framesWithSeveral, 30);
    DeletePainter(&whole);
}

// A wide frame of layers that cross each other, in every mode and form and as a tile, gives
// what the same Texture operations give in order; with a line drawn whole over it as well.
class WidePainterTest : public gfxtest::PainterFixture<1024, 40> {};

TEST_F(WidePainterTest, LayersGiveWhatTheDirectOperationsGive) {
    TextureQuad q = Quad(300, 30, 0);
    Texture& picture = *TexturePool().Get(q.texture);
    // Mixes transparent, opaque and part-transparent texels: the alpha of (0, 0) is 0, of (5, 0)
    // 255 and of (1, 0) 13.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 300; ++x)
            picture.Row(y)[x] = static_cast<std::uint32_t>((x * 7 + y * 29) % 3 == 0 ? 0
                                                           : (x + y) % 5 == 0        ? 255
                                                                              : (x * 13 + y) % 256)
                                    << 24 |
                                static_cast<std::uint32_t>(x * 0x10307 + y * 0x2311);
    // The surface keeps the last frame where nothing covers it, so the expected one does too.
    Texture expected(1024, 40, 0u);
    // The second pass draws over the result of the first. The fill covers just the left 512
    // columns, so to the right of them both pictures build on what the earlier pass left.
    for (const bool line : {false, true}) {
        expected.FillRect(0, 0, 512, 40, 0xFF203040);
        expected.BlitAlpha(100, 5, picture, 0, 0, 300, 30, 128);
        // 30 rows from y = 12 would end at 42, below the surface, so the direct call takes 28. The
        // painter gets the same cut from the call clip that ends at 40.
        expected.BlitAdditive(250, 12, picture, 0, 0, 300, 28, 255);
        expected.BlendColorSubtractive(600, 3, picture, 0, 0, 300, 30, 0xC0FF8040);
        // Cut by hand to the corner, 800 + 224 = 1024 and 20 + 20 = 40. The painter is given the
        // whole quad below and has to make this cut itself.
        expected.BlitGrey(800, 20, picture, 0, 0, 224, 20, 200);
        expected.Tile(10, 14, 700, 20, picture, 0, 0, 300, 30, 255, nullptr);
        expected.Blit(380, 0, picture, 0, 0, 300, 30);
        if (line) expected.Line(0, 39, 1023, 0, 0x80FFFFFF);
        Frame([&] {
            painter_->InvalidateAll();
            painter_->FillRect(nullptr, 0, 0, 512, 40, 0xFF203040);
            // The same quad is changed between the calls of one frame, so each command has to keep
            // the alpha it was recorded with; reading the quad at the replay would give every
            // layer the last value.
            q.alpha = 128;
            painter_->DrawTexture(nullptr, 100, 5, 0, 0, 0, &q);
            q.alpha = 255;
            painter_->SetBlendMode(kBlendAdditive);
            const RECT shorter{250, 12, 550, 40};
            painter_->DrawTexture(&shorter, 250, 12, 0, 0, 0, &q);
            painter_->SetBlendMode(kBlendSubtractive);
            // At quad alpha 255 the colour passes unchanged, 193 * 255 >> 8 = 192 = 0xC0, and so
            // equals the one given to the direct call.
            painter_->DrawTexture(nullptr, 600, 3, 0, 0, 0xC0FF8040, &q);
            painter_->SetBlendMode(kBlendGrey);
            q.alpha = 200;
            painter_->DrawTexture(nullptr, 800, 20, 0, 0, 0, &q);
            q.alpha = 255;
            // The tile ignores the mode, but the plain picture after it does not. The second pass
            // also relies on this reset, because the mode outlives the frame.
            painter_->SetBlendMode(0);
            painter_->DrawTexture(nullptr, 10, 14, 700, 20, 0, &q);
            painter_->DrawTexture(nullptr, 380, 0, 0, 0, 0, &q);
            if (line) painter_->DrawLine(nullptr, 0, 39, 1023, 0, 0x80FFFFFF);
        });
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 1024; ++x)
                ASSERT_EQ(sink_.Pixel(x, y), expected.Pixel(x, y))
                    << "line " << line << " at " << x << "," << y;
    }
}

// Gives each test an empty directory of its own as the work directory, where the screenshots are
// written. It has to be empty because the number in a shot's name depends on the files already
// there.
class ScreenshotTest : public PainterTest {
protected:
    void SetUp() override {
        PainterTest::SetUp();
        // The process id keeps test runs that go on at the same time apart; the removal below
        // clears what an earlier process with the same id may have left.
        dir_ = std::filesystem::temp_directory_path() / ("gfx_shots_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ASSERT_TRUE(SetWorkDirectory(dir_.c_str()));
    }
    void TearDown() override {
        // The work directory is reset before the directory is deleted, so the setting does not go
        // on naming a path that is gone.
        SetWorkDirectory(nullptr);
        std::filesystem::remove_all(dir_);
        PainterTest::TearDown();
    }
    // Writes three bytes, so a size of 3 later shows that the file was not replaced.
    void Touch(const char* name) { std::ofstream(dir_ / name) << "old"; }
    std::uintmax_t SizeOf(const char* name) { return std::filesystem::file_size(dir_ / name); }

    std::filesystem::path dir_;
};

TEST_F(ScreenshotTest, NumberIsTheCountAndNoShotIsReplaced) {
    Touch("Shot000.BMP");
    Touch("Shot005.BMP");
    // Two bitmaps exist, so the number is 2, although the highest one in use is 5.
    ASSERT_TRUE(painter_->SaveScreenshot(nullptr, kImageBmp));
    // A header of 54 bytes and 100 x 100 pixels of 4 bytes, 40054 in all.
    EXPECT_EQ(SizeOf("Shot002.BMP"), 54u + 100 * 100 * 4);

    Touch("Shot001.PNG");  // count 1 names Shot001, which exists: the next free one is used
    ASSERT_TRUE(painter_->SaveScreenshot(nullptr, kImagePng));
    EXPECT_EQ(SizeOf("Shot001.PNG"), 3u);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Shot002.PNG"));

    ASSERT_TRUE(painter_->SaveScreenshot(nullptr, 77));  // any other format: the engine's own
    // The bitmaps and PNGs already there do not count for another extension, so this format starts
    // at 000, as does the JPG below.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Shot000.QXH"));
    // A name given by the caller is not moved on to a free number: if the file exists, the call
    // fails.
    EXPECT_FALSE(painter_->SaveScreenshot("Shot000.QXH", kImageQxh));
    EXPECT_TRUE(painter_->SaveScreenshot("named.tga", kImageTga));
    EXPECT_TRUE(painter_->SaveScreenshot(nullptr, kImageJpg));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Shot000.JPG"));
}

}  // namespace
