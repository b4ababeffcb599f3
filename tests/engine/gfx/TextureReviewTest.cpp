#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gfx/Texture.h"
#include "engine/gfx/TextureHandles.h"
#include "tests/engine/core/TestSupport.h"

using namespace core;
using namespace gfx;

namespace {

class TextureHandles : public review::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(Start());
    }
};

TEST_F(TextureHandles, PitchIsTheWidthRoundedToFourPlusFour) {
    struct Case {
        int width;
        int pitch;
    };
    const Case cases[] = {{1, 8}, {3, 8}, {4, 8}, {5, 12}, {8, 12}, {9, 16}, {1024, 1028}};
    for (const Case& c : cases) {
        const HTEXTURE t = CreateTexture(c.width, 2, 0xFF000000u);
        ASSERT_GT(t, 0) << c.width;
        EXPECT_EQ(GetTextureWidth(t, 1), c.width);
        EXPECT_EQ(GetTextureWidth(t, 0), c.pitch) << c.width;
        EXPECT_EQ(GetTextureHeight(t), 2);
        FreeTexture(t);
    }
}

TEST_F(TextureHandles, AFullPoolGivesTheInvalidHandle) {
    std::vector<HTEXTURE> made;
    for (HTEXTURE t; (t = CreateTexture(1, 1, 0)) != 0;) made.push_back(t);
    EXPECT_EQ(made.size(), 65535u);
    EXPECT_EQ(made.front(), 1);
    EXPECT_EQ(made.back(), 65535);
    EXPECT_EQ(CreateTexture(2, 2, 0), 0);
    FreeTexture(0);
    FreeTexture(65536);
    FreeTexture(made[99]);
    EXPECT_EQ(CreateTexture(2, 2, 0), 100);
    for (HTEXTURE t : made) FreeTexture(t);
    EXPECT_EQ(TexturePool().Count(), 0);
}

// Surfaces at the extremes of the int range: origins and sizes whose sums leave it.

// A w x h surface whose pixels name their coordinates.
std::unique_ptr<Texture> Numbered(int w, int h) {
    auto t = std::make_unique<Texture>(w, h, 0u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->Row(y)[x] = 0xFF000000u | std::uint32_t(y) << 8 | x;
    return t;
}

TEST(SurfaceEdges, OriginsAndSizesAtTheIntLimits) {
    const auto owned = Numbered(4, 4);
    const Texture& src = *owned;
    // Blits whose cut on one surface pushes the other origin past INT_MAX: nothing to draw.
    const struct {
        int x, y, sx, sy, w, h;
    } blits[] = {
        {INT_MAX - 1, 0, -3, 0, 10, 1},   {0, INT_MAX - 1, 0, -3, 1, 10},
        {INT_MAX, INT_MAX, -1, -1, 4, 4}, {INT_MIN, 0, 0, 0, INT_MAX, 1},
        {0, 0, INT_MIN, 0, INT_MAX, 1},
    };
    for (const auto& b : blits) {
        Texture d(4, 4, 0x11111111u);
        EXPECT_FALSE(d.Blit(b.x, b.y, src, b.sx, b.sy, b.w, b.h)) << b.x << "," << b.sx;
        EXPECT_EQ(d.Pixel(0, 0), 0x11111111u);
        EXPECT_EQ(d.Pixel(3, 3), 0x11111111u);
    }
    // Sizes up to INT_MAX from inside or before the surface are cut to both: the source to
    // 4 x 4, then the destination to 3 x 2 from source pixel (1, 2).
    Texture d(4, 4, 0u);
    EXPECT_TRUE(d.Blit(-1, -2, src, 0, 0, INT_MAX, INT_MAX));
    EXPECT_EQ(d.Pixel(0, 0), src.Pixel(1, 2));
    EXPECT_EQ(d.Pixel(2, 1), src.Pixel(3, 3));
    EXPECT_EQ(d.Pixel(3, 0), 0u);
    EXPECT_EQ(d.Pixel(0, 2), 0u);
    EXPECT_TRUE(d.FillRect(1, 1, INT_MAX, INT_MAX, 0xFF00FF00u));
    EXPECT_EQ(d.Pixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(d.Row(3)[4], 0u);  // spare pixels untouched
    EXPECT_FALSE(d.FillRect(INT_MIN, 0, INT_MAX, 1, 0xFFFFFFFFu));

    // Rows: |height| of INT_MIN has no int value and is more than any surface holds.
    const std::uint32_t rows[2][2] = {{1, 2}, {3, 4}};
    Texture r(2, 2, 0u);
    EXPECT_FALSE(r.ImportPixels(rows, 8, 2, INT_MIN, 32, false));
    EXPECT_FALSE(r.ImportPixels(rows, 8, 2, -3, 32, false));
    EXPECT_EQ(r.Pixel(0, 0), 0u);
    EXPECT_TRUE(r.ImportPixels(rows, 8, 2, -2, 32, true));
    EXPECT_EQ(r.Pixel(0, 0), 3u);
    EXPECT_EQ(r.Pixel(1, 1), 2u);
}

// Tiles over an area of INT_MAX x INT_MAX from before the surface, with no clip rectangle: the
// pattern stays anchored at the area's origin and only the tiles on the surface are drawn.
TEST(SurfaceEdges, TileOverAnAreaFarPastTheSurface) {
    const auto owned = Numbered(2, 3);
    const Texture& quad = *owned;
    Texture d(5, 4, 0u);
    EXPECT_TRUE(d.Tile(-5, -7, INT_MAX, INT_MAX, quad, 0, 0, 2, 3, 255, nullptr));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(d.Pixel(x, y), quad.Pixel((x + 5) % 2, (y + 7) % 3)) << x << "," << y;
    // An area wholly left of or above the surface draws nothing.
    Texture e(5, 4, 0u);
    EXPECT_FALSE(e.Tile(INT_MIN, 0, INT_MAX, INT_MAX, quad, 0, 0, 2, 3, 255, nullptr));
    EXPECT_FALSE(e.Tile(0, -10, 5, 10, quad, 0, 0, 2, 3, 255, nullptr));
    EXPECT_EQ(e.Pixel(0, 0), 0u);
}

}  // namespace
