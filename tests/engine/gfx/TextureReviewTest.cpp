#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
