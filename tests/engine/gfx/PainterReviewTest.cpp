// The painter's recording and replay, checked in a memory sink against pixels worked out by
// hand: the combined colour of texture commands in every blend mode, the region cut,
// clipping, dirty rectangles and what reaches the output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EnginePools.h"
#include "engine/core/Paths.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/MemorySink.h"
#include "engine/gfx/Painter.h"
#include "tests/engine/gfx/PainterFixture.h"

using namespace core;
using namespace gfx;

namespace {

class PainterReview : public gfxtest::PainterFixture<40, 30> {};

TEST_F(PainterReview, TextureCommandColourAndModes) {
    const struct {
        const char* what;
        int mode;
        std::uint32_t background, texel, colour;
        std::uint8_t quadAlpha;
        std::uint32_t want;
    } cases[] = {
        {"white at 128 masks the picture", 0, 0xFF000000, 0xFFFF0000, 0x80FFFFFF, 255, 0xFF7F7F7F},
        {"quad alpha scales the colour", 0, 0xFF000000, 0xFFFF0000, 0xFFFFFFFF, 128, 0xFF7F7F7F},
        {"both alphas", 0, 0xFF000000, 0xFFFFFFFF, 0x80204060, 200, 0xFF0C1925},
        {"colour of alpha 0 is not 0 and draws nothing", 0, 0xFF000000, 0xFFFF0000, 0x00FFFFFF, 255,
         0xFF000000},
        {"picture at quad alpha", 0, 0xFF000000, 0xFFFF0000, 0, 128, 0xFF7F0000},
        {"picture with its own alpha", 0, 0xFF000000, 0x80FF0000, 0, 255, 0xFF7F0000},
        {"additive picture", 1, 0xFF101010, 0xFF404040, 0, 255, 0xFF4F4F4F},
        {"subtractive picture", 2, 0xFF808080, 0xFF404040, 0, 255, 0xFF414141},
        {"grey picture", 3, 0xFF000000, 0xFF306090, 0, 255, 0xFF5F5F5F},
        {"grey keeps a colour", 3, 0xFF000000, 0xFF123456, 0xFFFF0000, 255, 0xFFFF0000},
        {"additive colour", 1, 0xFF101010, 0xFF000000, 0xFF204060, 255, 0xFF2F4F6F},
        {"subtractive colour", 2, 0xFF808080, 0xFF000000, 0xFF204060, 255, 0xFF614121},
        {"unknown mode is normal", 7, 0xFF000000, 0xFFFF0000, 0, 128, 0xFF7F0000},
    };
    for (const auto& c : cases) {
        const TextureQuad q = Quad(2, 2, c.texel, c.quadAlpha);
        Frame([&] {
            painter_->Clear(c.background);
            const int previous = painter_->SetBlendMode(c.mode);
            EXPECT_TRUE(painter_->DrawTexture(nullptr, 3, 4, 0, 0, c.colour, &q)) << c.what;
            painter_->SetBlendMode(previous);
        });
        EXPECT_EQ(sink_.Pixel(3, 4), c.want) << c.what << std::hex << " got " << sink_.Pixel(3, 4);
        EXPECT_EQ(sink_.Pixel(4, 5), c.want) << c.what;
        EXPECT_EQ(sink_.Pixel(5, 4), c.background) << c.what;
        EXPECT_EQ(sink_.Pixel(2, 4), c.background) << c.what;
    }
}

TEST_F(PainterReview, BlendModeStoredPerCommand) {
    EXPECT_EQ(painter_->SetBlendMode(2), 0);
    EXPECT_EQ(painter_->SetBlendMode(9), 2);
    EXPECT_EQ(painter_->GetBlendMode(), 0);
    EXPECT_EQ(painter_->SetBlendMode(-1), 0);
    EXPECT_EQ(painter_->GetBlendMode(), 0);
    const TextureQuad q = Quad(1, 1, 0xFF404040);
    Frame([&] {
        painter_->Clear(0xFF101010);
        painter_->SetBlendMode(1);
        painter_->DrawTexture(nullptr, 0, 0, 0, 0, 0, &q);
        painter_->SetBlendMode(0);
        painter_->DrawTexture(nullptr, 1, 0, 0, 0, 0, &q);
        painter_->SetBlendMode(1);
    });
    EXPECT_EQ(sink_.Pixel(0, 0), 0xFF4F4F4Fu);
    EXPECT_EQ(sink_.Pixel(1, 0), 0xFF404040u);
    // A new frame keeps the mode.
    Frame([&] { EXPECT_EQ(painter_->GetBlendMode(), 1); });
}

TEST_F(PainterReview, TextureCutToClipAndDirty) {
    const struct {
        const char* what;
        RECT dirty;
        RECT painterClip;  // empty: none
        RECT callClip;     // empty: none
        int x, y;
        RECT want;  // drawn area of the back buffer
    } cases[] = {
        {"cut on the left and top", {0, 0, 40, 30}, {}, {}, -1, -2, {0, 0, 3, 2}},
        {"painter clip", {0, 0, 40, 30}, {2, 2, 4, 4}, {}, 0, 0, {2, 2, 4, 4}},
        {"both clips", {0, 0, 40, 30}, {0, 0, 3, 3}, {2, 2, 12, 12}, 0, 0, {2, 2, 3, 3}},
        {"call clip alone", {0, 0, 40, 30}, {}, {1, 0, 2, 9}, 0, 0, {1, 0, 2, 4}},
        {"dirty rectangle", {3, 1, 10, 3}, {}, {}, 2, 0, {3, 1, 6, 3}},
        {"dirty and clip", {0, 0, 3, 30}, {}, {1, 1, 40, 40}, 0, 0, {1, 1, 3, 4}},
    };
    for (const auto& c : cases) {
        const TextureQuad q = Numbered(4, 4);
        Frame([&] { painter_->Clear(0xFF777777); });
        sink_.ClearShown();
        Frame([&] {
            painter_->Invalidate(&c.dirty);
            painter_->FillRect(nullptr, 0, 0, 40, 30, 0);
            if (!IsEmpty(c.painterClip))
                painter_->SetClip(c.painterClip.left, c.painterClip.top,
                                  c.painterClip.right - c.painterClip.left,
                                  c.painterClip.bottom - c.painterClip.top);
            EXPECT_TRUE(painter_->DrawTexture(IsEmpty(c.callClip) ? nullptr : &c.callClip, c.x, c.y,
                                              0, 0, 0, &q))
                << c.what;
        });
        ASSERT_EQ(sink_.Shown().size(), 1u) << c.what;
        const RECT shown = sink_.Shown()[0];
        EXPECT_EQ((std::array{shown.left, shown.top, shown.right, shown.bottom}),
                  (std::array{c.dirty.left, c.dirty.top, c.dirty.right, c.dirty.bottom}))
            << c.what;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool dirty = x >= c.dirty.left && x < c.dirty.right && y >= c.dirty.top &&
                                   y < c.dirty.bottom;
                const bool drawn =
                    x >= c.want.left && x < c.want.right && y >= c.want.top && y < c.want.bottom;
                const std::uint32_t want = drawn   ? 0xFF000000u | ((y - c.y) << 8) | (x - c.x)
                                           : dirty ? 0u
                                                   : 0xFF777777u;
                ASSERT_EQ(Back(x, y), want) << c.what << " at " << x << "," << y;
            }
    }
}

TEST_F(PainterReview, FillsAndLinesAgainstTheRegion) {
    Frame([&] {
        const RECT dirty{0, 0, 10, 10};
        painter_->Invalidate(&dirty);
        // A fill is cut to the region and stores its alpha.
        EXPECT_TRUE(painter_->FillRect(nullptr, 8, 8, 5, 5, 0x40FF0000));
        // A fill whose call clip misses the painter's clip records nothing and succeeds.
        painter_->SetClip(0, 0, 5, 5);
        const RECT away{20, 20, 30, 30};
        const std::size_t before = painter_->GetCurrentTarget()->CommandCount();
        EXPECT_TRUE(painter_->FillRect(&away, 0, 0, 5, 5, 0xFFFFFFFF));
        EXPECT_EQ(painter_->GetCurrentTarget()->CommandCount(), before);
        // A line whose clip meets the dirty rectangle is drawn whole.
        EXPECT_TRUE(painter_->DrawLine(nullptr, 0, 20, 39, 20, 0xFF00FF00));
        painter_->SetClip(0, 0, 0, 0);
        // One whose clip misses it is not drawn at all.
        const RECT outside{30, 25, 40, 30};
        EXPECT_TRUE(painter_->DrawLine(&outside, 0, 25, 39, 25, 0xFF0000FF));
        EXPECT_TRUE(painter_->FrameRect(&outside, 0, 26, 40, 4, 0xFF0000FF));
    });
    EXPECT_EQ(Back(8, 8), 0x40FF0000u);
    EXPECT_EQ(Back(9, 9), 0x40FF0000u);
    EXPECT_NE(Back(10, 10), 0x40FF0000u);
    EXPECT_EQ(Back(0, 20), 0xFF00FF00u);
    EXPECT_EQ(Back(39, 20), 0xFF00FF00u);
    EXPECT_EQ(Back(20, 25), 0u);
    EXPECT_EQ(Back(0, 26), 0u);
    EXPECT_EQ(sink_.Pixel(39, 20), 0u);  // only the dirty rectangle reaches the output
}

TEST_F(PainterReview, ClipRectangleAndSceneStart) {
    RECT clip;
    painter_->SetClip(3, 4, 5, 6);
    painter_->GetClip(&clip);
    EXPECT_EQ((std::array{clip.left, clip.top, clip.right, clip.bottom}),
              (std::array<LONG, 4>{3, 4, 8, 10}));
    painter_->SetClip(3, 4, 0, 6);
    painter_->GetClip(&clip);
    EXPECT_TRUE(IsEmpty(clip));
    painter_->SetClip(3, 4, 5, 6);
    painter_->SetBlendMode(2);
    ASSERT_TRUE(painter_->BeginScene(0));
    painter_->GetClip(&clip);
    EXPECT_TRUE(IsEmpty(clip));              // a frame starts without clip
    EXPECT_EQ(painter_->GetBlendMode(), 2);  // but keeps the blend mode
    painter_->SetBlendMode(0);
    painter_->EndScene(true);
}

TEST_F(PainterReview, DirtyRectangleLifecycle) {
    RECT dirty;
    const RECT part{-5, -5, 3, 4};
    const RECT outside{40, 0, 50, 10};
    Frame(
        [&] {
            painter_->Invalidate(&part);
            painter_->Invalidate(&outside);
            painter_->GetDirtyRect(&dirty);
            EXPECT_EQ((std::array{dirty.left, dirty.top, dirty.right, dirty.bottom}),
                      (std::array<LONG, 4>{0, 0, 3, 4}));
            painter_->FillRect(nullptr, 0, 0, 40, 30, 0xFF010203);
        },
        false);
    // Without a present the rectangle stays and the next frame replays it again.
    painter_->GetDirtyRect(&dirty);
    EXPECT_EQ(dirty.right, 3);
    EXPECT_TRUE(sink_.Shown().empty());
    Frame([&] { painter_->FillRect(nullptr, 0, 0, 40, 30, 0xFF040506); });
    ASSERT_EQ(sink_.Shown().size(), 1u);
    EXPECT_EQ(sink_.Pixel(2, 3), 0xFF040506u);
    EXPECT_EQ(sink_.Pixel(3, 3), 0u);
    painter_->GetDirtyRect(&dirty);
    EXPECT_TRUE(IsEmpty(dirty));
    // Nothing invalidated: nothing drawn, nothing presented.
    sink_.ClearShown();
    Frame([&] { painter_->FillRect(nullptr, 0, 0, 40, 30, 0xFFFFFFFF); });
    EXPECT_TRUE(sink_.Shown().empty());
    EXPECT_EQ(Back(0, 0), 0xFF040506u);
    // Clear(0) is no clear.
    Frame([&] { painter_->Clear(0); });
    EXPECT_TRUE(sink_.Shown().empty());
}

TEST_F(PainterReview, PresentCopiesWithoutTouchingTheDirtyRectangle) {
    Frame([&] {
        painter_->Clear(0xFF0000FF);
        painter_->FillRect(nullptr, 5, 5, 2, 2, 0xFFFF0000);
    });
    MemorySink other(40, 30);
    // The painter presents to its own output for a null context.
    sink_.ClearShown();
    const RECT src{5, 5, 7, 7};
    const POINT dst{0, 0};
    EXPECT_TRUE(painter_->Present(nullptr, &dst, &src));
    ASSERT_EQ(sink_.Shown().size(), 1u);
    EXPECT_EQ(sink_.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(sink_.Pixel(1, 1), 0xFFFF0000u);
    RECT dirty;
    painter_->GetDirtyRect(&dirty);
    EXPECT_TRUE(IsEmpty(dirty));
}

TEST_F(PainterReview, ResizeNeverShrinksTheSurface) {
    EXPECT_FALSE(painter_->Resize(0, 10));
    EXPECT_EQ(painter_->GetWidth(), 40);
    EXPECT_TRUE(painter_->Resize(20, 10));
    EXPECT_EQ(painter_->GetWidth(), 20);
    EXPECT_EQ(painter_->GetHeight(), 10);
    EXPECT_EQ(painter_->GetBackBuffer()->Surface()->GetWidth(), 40);
    RECT dirty;
    painter_->GetDirtyRect(&dirty);
    EXPECT_EQ((std::array{dirty.left, dirty.top, dirty.right, dirty.bottom}),
              (std::array<LONG, 4>{0, 0, 20, 10}));
    // Invalidation is bounded by the full rectangle, not by the larger surface.
    Frame([&] {
        const RECT r{15, 5, 30, 25};
        painter_->Invalidate(&r);
        painter_->GetDirtyRect(&dirty);
        EXPECT_EQ(dirty.right, 20);
        EXPECT_EQ(dirty.bottom, 10);
    });
    EXPECT_TRUE(painter_->Resize(50, 35));
    EXPECT_EQ(painter_->GetBackBuffer()->Surface()->GetWidth(), 50);
    EXPECT_EQ(painter_->GetBackBuffer()->Surface()->GetPitch(), 56);
}

TEST_F(PainterReview, TextCommands) {
    const HXFONT font = painter_->GetFont();
    ASSERT_NE(font, 0u);
    EXPECT_EQ(painter_->GetDefaultFont(), font);
    EXPECT_EQ(painter_->SetFont(0), 0u);
    Frame([&] {
        painter_->InvalidateAll();
        EXPECT_FALSE(painter_->DrawText(nullptr, 0, 0, 0, 0, 0, "A"));
        EXPECT_FALSE(painter_->DrawText(nullptr, 0, 0, 0, 0, 0xFFFFFFFF, ""));
        EXPECT_FALSE(painter_->DrawText(nullptr, 0, 0, 0, 0, 0xFFFFFFFF, nullptr));
        EXPECT_FALSE(painter_->DrawText(nullptr, 40, 0, 0, 0, 0xFFFFFFFF, "A"));
        EXPECT_EQ(painter_->GetCurrentTarget()->CommandCount(), 0u);
        EXPECT_TRUE(painter_->DrawText(nullptr, 0, 0, 0, 0, 0xFFFFFFFF, "W"));
        // Another font: the command keeps the font it was recorded with.
        EXPECT_EQ(painter_->SetFont(0xFF), 0u);
        EXPECT_FALSE(painter_->DrawText(nullptr, 0, 0, 0, 0, 0xFFFFFFFF, "W"));
        EXPECT_EQ(painter_->SetFont(0), 0xFFu);
        // A font freed after its text was recorded: the command is skipped at the replay.
        const HXFONT gone = CreateXFont("宋体", 12, 0);
        ASSERT_NE(gone, 0u);
        painter_->SetFont(gone);
        EXPECT_TRUE(painter_->DrawText(nullptr, 20, 15, 0, 0, 0xFFFFFFFF, "W"));
        painter_->SetFont(0);
        FreeXFont(gone);
    });
    int ink = 0;
    const SIZE box = MeasureXFontText(font, "W");
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            if (x >= box.cx || y >= box.cy) {
                ASSERT_EQ(Back(x, y), 0u) << x << "," << y;
            }
            ink += Back(x, y) != 0;
        }
    EXPECT_GT(ink, 0);
}

TEST_F(PainterReview, RedrawStopsAfterThePresentAndKeepsAPendingClear) {
    painter_->SetRedraw(false);
    EXPECT_EQ(painter_->GetBackBuffer()->GetRedrawMode(), 2);
    // A frame with nothing dirty still ends the last drawing frame at its present.
    Frame([] {});
    EXPECT_EQ(painter_->GetBackBuffer()->GetRedrawMode(), 1);
    sink_.ClearShown();
    Frame([&] {
        painter_->InvalidateAll();
        painter_->Clear(0xFF00FF00);
        painter_->FillRect(nullptr, 0, 0, 40, 30, 0xFFFF0000);
    });
    EXPECT_TRUE(sink_.Shown().empty());
    EXPECT_EQ(Back(0, 0), 0u);
    RECT dirty;
    painter_->GetDirtyRect(&dirty);
    EXPECT_TRUE(IsEmpty(dirty));
    // Stopped frames do not use up the clear: it fills the first frame after the restart.
    painter_->SetRedraw(true);
    EXPECT_EQ(painter_->GetBackBuffer()->GetRedrawMode(), 0);
    Frame([] {});
    ASSERT_EQ(sink_.Shown().size(), 1u);
    EXPECT_EQ(sink_.Shown()[0].right, 40);
    EXPECT_EQ(sink_.Pixel(39, 29), 0xFF00FF00u);
    // Without a present the stop does not take effect.
    painter_->SetRedraw(false);
    Frame([] {}, false);
    EXPECT_EQ(painter_->GetBackBuffer()->GetRedrawMode(), 2);
    painter_->SetRedraw(true);
}

TEST_F(PainterReview, SizedAndUnsizedTextureCommands) {
    const TextureQuad q = Numbered(3, 2);
    Frame([&] {
        painter_->InvalidateAll();
        painter_->FillRect(nullptr, 0, 0, 40, 30, 0);
        // Only one of w and h given: drawn at the quad's own size.
        EXPECT_TRUE(painter_->DrawTexture(nullptr, 0, 0, 10, 0, 0, &q));
        // Both given: tiled from (10, 0) over 7 x 3.
        EXPECT_TRUE(painter_->DrawTexture(nullptr, 10, 0, 7, 3, 0, &q));
        // A zero-width fill reaches the surface's edge at recording but covers nothing.
        EXPECT_TRUE(painter_->FillRect(nullptr, 30, 0, 0, 5, 0xFFFFFFFF));
    });
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint32_t want = 0;
            if (x < 3 && y < 2) want = 0xFF000000u | (y << 8) | x;
            if (x >= 10 && x < 17 && y < 3) want = 0xFF000000u | ((y % 2) << 8) | ((x - 10) % 3);
            ASSERT_EQ(Back(x, y), want) << x << "," << y;
        }
}

TEST_F(PainterReview, TextOutFormatsMeasuresAndInvalidates) {
    const SIZE box = MeasureXFontText(painter_->GetFont(), "7 + 35");
    sink_.ClearShown();
    Frame([&] { painter_->TextOutF(nullptr, 4, 5, true, 0xFFFFFFFF, "%d + %s", 7, "35"); });
    ASSERT_EQ(sink_.Shown().size(), 1u);
    const RECT r = sink_.Shown()[0];
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}),
              (std::array<LONG, 4>{4, 5, 4 + box.cx, 5 + box.cy}));
    sink_.ClearShown();
    Frame([&] { painter_->TextOutF(nullptr, 4, 5, false, 0xFFFFFFFF, "%s", "x"); });
    EXPECT_TRUE(sink_.Shown().empty());
    // Text at the far end of the int range: its box is held to the range (a wrapped edge is
    // undefined), lies off the surface and shows nothing.
    sink_.ClearShown();
    Frame([&] {
        painter_->TextOutF(nullptr, INT_MAX - 2, INT_MAX - 1, true, 0xFFFFFFFF, "%s", "wide");
    });
    EXPECT_TRUE(sink_.Shown().empty());
}

// Sizes reaching past the integer range are cut to the surface, not wrapped around.
TEST_F(PainterReview, HugeSizesAreCutToTheSurface) {
    const TextureQuad q = Quad(4, 4, 0xFFFFFFFF);
    Frame([&] {
        painter_->InvalidateAll();
        EXPECT_TRUE(painter_->DrawTexture(nullptr, 0, 0, INT_MAX, INT_MAX, 0, &q));
        EXPECT_TRUE(painter_->FillRect(nullptr, 10, 20, INT_MAX, 5, 0xFF00FF00));
        EXPECT_TRUE(painter_->DrawTexture(nullptr, 10, 25, INT_MAX, 5, 0x80000000, &q));
    });
    EXPECT_EQ(Back(39, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Back(39, 19), 0xFFFFFFFFu);
    EXPECT_EQ(Back(39, 20), 0xFF00FF00u);
    EXPECT_EQ(Back(39, 25), 0xFFFFFFFFu);  // tiles ignore the colour
    EXPECT_EQ(Back(9, 20), 0xFFFFFFFFu);
}

TEST_F(PainterReview, ScenesReplayIntoTheirOwnSurface) {
    auto scene = std::make_unique<BatchPainter>();
    ASSERT_TRUE(scene->SetSize(10, 8));
    PoolView<BatchPainter> scenes(EnginePools::Scenes());
    const int handle = scenes.Add(scene.get());
    ASSERT_GT(handle, 0);
    sink_.ClearShown();
    ASSERT_TRUE(painter_->BeginScene(handle));
    EXPECT_EQ(painter_->GetCurrentTarget(), scene.get());
    painter_->FillRect(nullptr, 0, 0, 10, 8, 0xFF0000AA);
    painter_->FillRect(nullptr, 2, 1, 1, 1, 0xFFBB0000);
    painter_->EndScene(true);
    EXPECT_TRUE(sink_.Shown().empty());  // a scene presents nothing
    EXPECT_EQ(painter_->GetCurrentTarget(), painter_->GetBackBuffer());
    EXPECT_EQ(scene->Surface()->Pixel(2, 1), 0xFFBB0000u);
    RECT dirty = scene->GetDirtyRect();
    EXPECT_EQ(dirty.right, 10);  // and keeps its dirty rectangle

    Frame([&] {
        painter_->InvalidateAll();
        painter_->SetClip(0, 0, 6, 7);  // the scene's picture is recorded without clip
        EXPECT_TRUE(painter_->DrawScene(handle, 5, 6, 2, 1, 4, 3));
        RECT clip;
        painter_->GetClip(&clip);
        EXPECT_EQ(clip.right, 6);
    });
    EXPECT_EQ(Back(5, 6), 0xFFBB0000u);
    EXPECT_EQ(Back(6, 6), 0xFF0000AAu);
    EXPECT_EQ(Back(8, 8), 0xFF0000AAu);
    EXPECT_EQ(Back(9, 6), 0u);
    EXPECT_EQ(Back(5, 9), 0u);
    EXPECT_EQ(Back(4, 6), 0u);
    scenes.Remove(handle);
}

// What the recording calls answer for sizes of zero or below and for rectangles off the
// surface, and whether they record a command.
TEST_F(PainterReview, RecordingLimits) {
    const TextureQuad q = Quad(4, 4, 0xFFFFFFFF);
    const struct {
        const char* what;
        std::function<bool(Painter&)> call;
        bool result;
        bool recorded;
    } cases[] = {
        {"fill of negative width", [](Painter& p) { return p.FillRect(nullptr, 0, 0, -1, 5, 1); },
         false, false},
        {"fill of zero width", [](Painter& p) { return p.FillRect(nullptr, 0, 0, 0, 5, 1); }, true,
         true},
        {"fill of zero width left of the surface",
         [](Painter& p) { return p.FillRect(nullptr, -1, 0, 0, 5, 1); }, false, false},
        {"fill below the surface", [](Painter& p) { return p.FillRect(nullptr, 0, 30, 5, 5, 1); },
         false, false},
        {"tile of negative width",
         [&](Painter& p) { return p.DrawTexture(nullptr, 0, 0, -4, 4, 0, &q); }, false, false},
        {"negative height alone: the quad's size",
         [&](Painter& p) { return p.DrawTexture(nullptr, 0, 0, 0, -4, 0, &q); }, true, true},
        {"quad ending left of the surface",
         [&](Painter& p) { return p.DrawTexture(nullptr, -4, 0, 0, 0, 0, &q); }, false, false},
        {"quad starting at INT_MIN",
         [&](Painter& p) { return p.DrawTexture(nullptr, INT_MIN, 0, 0, 0, 0, &q); }, false, false},
        {"outline of zero size", [](Painter& p) { return p.FrameRect(nullptr, 0, 0, 0, 0, 1); },
         true, true},
        {"line far off the surface",
         [](Painter& p) { return p.DrawLine(nullptr, INT_MIN, INT_MIN, INT_MIN + 5, INT_MIN, 1); },
         true, true},
    };
    Frame([&] {
        for (const auto& c : cases) {
            const std::size_t before = painter_->GetCurrentTarget()->CommandCount();
            EXPECT_EQ(c.call(*painter_), c.result) << c.what;
            EXPECT_EQ(painter_->GetCurrentTarget()->CommandCount(), before + c.recorded) << c.what;
        }
    });
}

// A clip whose far edge passes the int range is held to it; a wrapped edge would make the
// clip empty, which means no clip at all.
TEST_F(PainterReview, ClipEdgesHeldToTheIntRange) {
    const struct {
        int x, y, w, h;
        std::array<LONG, 4> want;
    } cases[] = {
        {5, 0, INT_MAX, 10, {5, 0, INT_MAX, 10}},
        {0, 3, 10, INT_MAX, {0, 3, 10, INT_MAX}},
        {-10, -20, INT_MAX, INT_MAX, {-10, -20, INT_MAX - 10, INT_MAX - 20}},
    };
    for (const auto& c : cases) {
        painter_->SetClip(c.x, c.y, c.w, c.h);
        RECT clip;
        painter_->GetClip(&clip);
        EXPECT_EQ((std::array{clip.left, clip.top, clip.right, clip.bottom}), c.want) << c.x;
    }
    Frame([&] {
        painter_->InvalidateAll();
        painter_->SetClip(5, 0, INT_MAX, 10);
        EXPECT_TRUE(painter_->FillRect(nullptr, 0, 0, 40, 30, 0xFF00FF00));
    });
    EXPECT_EQ(Back(4, 0), 0u);
    EXPECT_EQ(Back(5, 0), 0xFF00FF00u);
    EXPECT_EQ(Back(39, 9), 0xFF00FF00u);
    EXPECT_EQ(Back(39, 10), 0u);
}

// Outlines of colour 0x80FF0000 over opaque black: a pixel on one line is 0x7F red, on two
// (the corners) 0xBE, on three (the ends of a one-pixel-high outline) 0xDD. A rectangle
// without width or height has no outline.
TEST_F(PainterReview, OutlinePixels) {
    struct Hit {
        int x, y, lines;
    };
    const struct {
        const char* what;
        int x, y, w, h;
        std::vector<Hit> hits;
    } cases[] = {
        {"3 x 2", 1, 1, 3, 2, {{1, 1, 2}, {2, 1, 1}, {3, 1, 2}, {1, 2, 2}, {2, 2, 1}, {3, 2, 2}}},
        {"3 x 1", 1, 1, 3, 1, {{1, 1, 3}, {2, 1, 2}, {3, 1, 3}}},
        {"cut to the surface's corner",
         38,
         28,
         5,
         5,
         {{38, 28, 2}, {39, 28, 2}, {38, 29, 2}, {39, 29, 2}}},
        {"zero width", 1, 1, 0, 2, {}},
        {"zero height", 1, 1, 3, 0, {}},
        {"negative width", 4, 4, -2, 2, {}},
    };
    const std::uint32_t shade[] = {0xFF000000, 0xFF7F0000, 0xFFBE0000, 0xFFDD0000};
    for (const auto& c : cases) {
        Frame([&] {
            painter_->Clear(0xFF000000);
            EXPECT_TRUE(painter_->FrameRect(nullptr, c.x, c.y, c.w, c.h, 0x80FF0000)) << c.what;
        });
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                int lines = 0;
                for (const Hit& hit : c.hits)
                    if (hit.x == x && hit.y == y) lines = hit.lines;
                ASSERT_EQ(Back(x, y), shade[lines]) << c.what << " at " << x << "," << y;
            }
    }
}

// Present copies a source cut to the full rectangle (the surface kept after a shrink holds
// stale pixels beyond it); a cut on the source's left or top moves the destination with it,
// and a destination past the surface's edges is cut as well.
TEST_F(PainterReview, PresentCutsToTheFullRectangleAndTheOutput) {
    const TextureQuad q = Numbered(40, 30);
    Frame([&] {
        painter_->InvalidateAll();
        painter_->DrawTexture(nullptr, 0, 0, 0, 0, 0, &q);
    });
    ASSERT_TRUE(painter_->Resize(20, 10));
    const struct {
        const char* what;
        bool hasSrc;
        RECT src;
        bool hasDst;
        POINT dst;
        std::vector<std::array<LONG, 4>> shown;
        POINT from;  // back buffer pixel shown at the first rectangle's top-left
    } cases[] = {
        {"all", false, {}, false, {}, {{0, 0, 20, 10}}, {0, 0}},
        {"past the full rectangle", true, {0, 0, 40, 30}, false, {}, {{0, 0, 20, 10}}, {0, 0}},
        {"beyond it", true, {25, 0, 30, 5}, false, {}, {}, {}},
        {"zero width", true, {5, 5, 5, 9}, false, {}, {}, {}},
        {"cut on the left and top",
         true,
         {-3, -2, 4, 4},
         true,
         {10, 10},
         {{13, 12, 17, 16}},
         {0, 0}},
        {"cut on the right", true, {15, 0, 30, 5}, true, {0, 20}, {{0, 20, 5, 25}}, {15, 0}},
        {"left of the output", true, {0, 0, 10, 10}, true, {-5, -5}, {{0, 0, 5, 5}}, {5, 5}},
        {"past the output", true, {0, 0, 10, 10}, true, {35, 25}, {{35, 25, 40, 30}}, {0, 0}},
        {"destination moved past the range",
         true,
         {INT_MIN, INT_MIN, 5, 5},
         true,
         {INT_MAX, 0},
         {},
         {}},
    };
    for (const auto& c : cases) {
        sink_.ClearShown();
        const bool ok =
            painter_->Present(nullptr, c.hasDst ? &c.dst : nullptr, c.hasSrc ? &c.src : nullptr);
        EXPECT_EQ(ok, !c.shown.empty()) << c.what;
        std::vector<std::array<LONG, 4>> shown;
        for (const RECT& r : sink_.Shown()) shown.push_back({r.left, r.top, r.right, r.bottom});
        EXPECT_EQ(shown, c.shown) << c.what;
        if (!shown.empty()) {
            EXPECT_EQ(sink_.Pixel(shown[0][0], shown[0][1]),
                      0xFF000000u | (c.from.y << 8) | c.from.x)
                << c.what;
        }
    }
    RECT dirty;
    painter_->GetDirtyRect(&dirty);
    EXPECT_EQ((std::array{dirty.left, dirty.top, dirty.right, dirty.bottom}),
              (std::array<LONG, 4>{0, 0, 20, 10}));
}

// Two dirty rectangles with a gap between them, over opaque black: each command reaches each
// pixel of the region once and in recording order (fill, then two red layers at quad alpha
// 128: 0x7F, then 0xBE); the translucent line is drawn once and whole, also in the gap, which
// is neither replayed nor presented.
TEST_F(PainterReview, TwoRectangleRegionReplaysEachCommandOnceInOrder) {
    const TextureQuad red = Quad(10, 2, 0xFFFF0000, 128);
    Frame([&] { painter_->Clear(0xFF000000); });
    sink_.ClearShown();
    Frame([&] {
        const RECT a{0, 0, 4, 2}, b{6, 0, 10, 2};
        painter_->Invalidate(&a);
        painter_->Invalidate(&b);
        painter_->FillRect(nullptr, 0, 0, 10, 2, 0xFF000000);
        painter_->DrawTexture(nullptr, 0, 0, 0, 0, 0, &red);
        painter_->DrawTexture(nullptr, 0, 0, 0, 0, 0, &red);
        painter_->DrawLine(nullptr, 0, 1, 9, 1, 0x80FF0000);
    });
    std::vector<std::array<LONG, 4>> shown;
    for (const RECT& r : sink_.Shown()) shown.push_back({r.left, r.top, r.right, r.bottom});
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::array<LONG, 4>>{{0, 0, 4, 2}, {6, 0, 10, 2}}));
    for (int x = 0; x < 11; ++x) {
        const bool region = x < 4 || (x >= 6 && x < 10);
        const std::uint32_t top = region ? 0xFFBE0000u : 0xFF000000u;
        const std::uint32_t lined = region ? 0xFFDD0000u : x < 10 ? 0xFF7F0000u : 0xFF000000u;
        EXPECT_EQ(Back(x, 0), top) << x;
        EXPECT_EQ(Back(x, 1), lined) << x;
        EXPECT_EQ(sink_.Pixel(x, 1), region ? lined : 0xFF000000u) << x;
    }
}

// Each format of the screenshot goes through its writer; any other code is the engine's own
// format, compressed.
TEST_F(PainterReview, ScreenshotFormats) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("gfx_review_shots_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(SetWorkDirectory(dir.c_str()));
    Frame([&] { painter_->Clear(0xFF336699); });
    const auto read = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_TRUE(painter_->SaveScreenshot("a.bmp", 19));
    ASSERT_TRUE(painter_->SaveScreenshot("a.png", 20));
    ASSERT_TRUE(painter_->SaveScreenshot("a.jpg", 21));
    ASSERT_TRUE(painter_->SaveScreenshot("a.tga", 22));
    ASSERT_TRUE(painter_->SaveScreenshot("a.qxh", 23));
    const auto bmp = read("a.bmp"), png = read("a.png"), jpg = read("a.jpg"), tga = read("a.tga"),
               qxh = read("a.qxh");
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[25], 6);  // IHDR colour type: RGBA
    ASSERT_GT(jpg.size(), 2u);
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
    ASSERT_GT(tga.size(), 18u);
    EXPECT_EQ(tga[2], 2);
    EXPECT_EQ(tga[17], 0x28);
    ASSERT_GT(qxh.size(), 48u);
    EXPECT_EQ(qxh[34], 1);  // compressed
    std::unique_ptr<Texture> back(DecodeQxh(qxh.data(), qxh.size()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetWidth(), 40);
    EXPECT_EQ(back->Pixel(39, 29), 0xFF336699u);
    SetWorkDirectory(nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace
