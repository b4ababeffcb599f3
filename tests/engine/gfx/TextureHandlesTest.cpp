/*
 * Exercises the integer-handle interface to textures once the program fixture and the engine pools
 * are set up: making surfaces, asking their size and pixels, freeing them, and loading images by
 * name or from memory. Failure is read from the return value, as a handle of 0, a size of 0 or a
 * null pixel pointer. WriteBmp supplies one small image whose six colours differ, so that a load
 * can be checked by position.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/gfx/TextureHandles.h"
#include "tests/engine/core/TestSupport.h"

using namespace core;
using namespace gfx;

namespace {

class TextureHandlesTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_TRUE(InitEnginePools());
    }
    // A 3 x 2 top-down 32-bit BMP.
    std::string WriteBmp(const std::string& name) {
        const std::uint32_t pixels[] = {0xFF102030, 0xFF405060, 0xFF708090,
                                        0xFFA0B0C0, 0xFFD0E0F0, 0xFF000000};
        // A 14-byte file header and a 40-byte info header; fields not set below stay zero, and 24
        // pixel bytes bring the file to 78.
        std::string bmp(54, '\0');
        const auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
        };
        bmp[0] = 'B';
        bmp[1] = 'M';
        put32(2, 54 + sizeof pixels);
        put32(10, 54);
        put32(14, 40);
        put32(18, 3);
        // The negative height marks the first stored row as the top one; with +2 it would be the
        // bottom row.
        put32(22, static_cast<std::uint32_t>(-2));
        bmp[26] = 1;
        bmp[28] = 32;
        put32(34, sizeof pixels);
        bmp.append(reinterpret_cast<const char*>(pixels), sizeof pixels);
        testing_support::WriteFile(dir / name, bmp);
        return bmp;
    }

    testing_support::BoxRecorder boxes;
};

TEST_F(TextureHandlesTest, CreateQueriesAndHandleReuse) {
    const HTEXTURE a = CreateTexture(5, 3, 0x80FF0000);
    const HTEXTURE b = CreateTexture(8, 1, 0);
    ASSERT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(GetTextureWidth(a, 1), 5);
    EXPECT_EQ(GetTextureWidth(a, 0), 12);
    EXPECT_EQ(GetTextureWidth(b, 0), 12);
    EXPECT_EQ(GetTextureHeight(a), 3);
    ASSERT_NE(GetTexturePixels(a), nullptr);
    // Row 2, column 4 is the last visible pixel: rows lie 12 apart, not 5.
    EXPECT_EQ(GetTexturePixels(a)[12 * 2 + 4], 0x80FF0000u);

    FreeTexture(a);
    EXPECT_EQ(GetTextureWidth(a, 1), 0);
    EXPECT_EQ(GetTexturePixels(a), nullptr);
    const HTEXTURE c = CreateTexture(1, 1, 0);
    // The freed slot is handed out again, so an old copy of a now names c.
    EXPECT_EQ(c, a);
    FreeTexture(b);
    FreeTexture(c);
    FreeTexture(0);
    FreeTexture(-4);
    FreeTexture(b);

    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-1, 4}})
        EXPECT_EQ(CreateTexture(w, h, 0), 0);
    EXPECT_EQ(GetTextureHeight(0), 0);
}

TEST_F(TextureHandlesTest, LoadFromFilesAndMemory) {
    const std::string bmp = WriteBmp("Card.bmp");
    const HTEXTURE fromFile = LoadTexture("card.BMP", 0);
    ASSERT_GT(fromFile, 0);
    EXPECT_EQ(GetTextureWidth(fromFile, 1), 3);
    EXPECT_EQ(GetTextureHeight(fromFile), 2);
    EXPECT_EQ(GetTexturePixels(fromFile)[1] & 0xFFFFFF, 0x405060u);

    const HTEXTURE fromMemory = LoadTexture(bmp.data(), static_cast<DWORD>(bmp.size()));
    ASSERT_GT(fromMemory, 0);
    // With a pitch of 8 this is index 9: row 1, column 1.
    EXPECT_EQ(GetTexturePixels(fromMemory)[GetTextureWidth(fromMemory, 0) + 1] & 0xFFFFFF,
              0xD0E0F0u);
    FreeTexture(fromFile);
    FreeTexture(fromMemory);

    EXPECT_EQ(LoadTexture("missing.png", 0), 0);
    EXPECT_NE(testing_support::ReadFile(dir / "Game~0.log")
                  .find("] Can't find 'MISSING.PNG' from all packs.\r\n\r"),
              std::string::npos);
    const std::string junk = "not an image at all";
    EXPECT_EQ(LoadTexture(junk.data(), static_cast<DWORD>(junk.size())), 0);
    // Ten bytes end inside the file header.
    EXPECT_EQ(LoadTexture(bmp.data(), 10), 0);
    EXPECT_EQ(LoadTexture(nullptr, 0), 0);
}

}  // namespace
