// A small element tree drawn by the real painter: its pixels reach the window's surface,
// on the headless backend and, with a display, through SDL2.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/core/EnginePools.h"
#include "engine/gfx/TextureHandles.h"
#include "engine/res/Animation.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/SdlBackend.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/Window.h"

namespace {

// An element showing a solid texture; after `frames` frames it ends the loop.
class Tile : public GUI {
public:
    Tile(HTEXTURE texture, int width, int height, int frames) : frames_(frames) {
        Create("tile", width, height, nullptr, nullptr);
        auto picture = std::make_unique<Animation>();
        FrameInstance* frame = FrameInstancePool::Take();
        frame->quad = TextureQuad{texture, 0, 0, width, height, 255};
        picture->Append(frame);
        picture->SetSize(width, height, 0);
        picture->SetFrame(0, true, true);
        Attributes().animation = std::move(picture);
    }
    bool OnUpdate(float dt) override {
        if (--frames_ == 0) PostQuitMessage(0);
        return GUI::OnUpdate(dt);
    }

private:
    int frames_;
};

// Builds root + tile, runs three frames with a grey clear colour, and returns the root.
uiRoot* DrawTree(HTEXTURE red) {
    auto* root = new uiRoot(nullptr);
    HWND hwnd = root->Create("pixels", 64, 48, 0x161, nullptr);
    if (!hwnd) return root;
    root->AddChild(new Tile(red, 16, 8, 3), 20, 10);
    ShowWindow(hwnd, SW_SHOW);
    root->Run(0, 0xFF202020, 30, 1);
    return root;
}

class WindowPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitEnginePools());
        red = CreateTexture(16, 8, 0xFFFF0000);
        ASSERT_NE(red, 0);
    }
    void TearDown() override { FreeTexture(red); }
    HTEXTURE red = 0;
};

TEST_F(WindowPixelsTest, TreeReachesTheHeadlessSurface) {
    platform::HeadlessBackend& backend = platform::HeadlessBackend::Install();
    uiRoot* root = DrawTree(red);
    HWND hwnd = root->GetWindow();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(backend.Pixel(hwnd, 20, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(backend.Pixel(hwnd, 35, 17) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(backend.Pixel(hwnd, 36, 17) & 0xFFFFFF, 0x202020u);
    EXPECT_EQ(backend.Pixel(hwnd, 0, 0) & 0xFFFFFF, 0x202020u);
    root->Destroy();
}

TEST_F(WindowPixelsTest, TreeReachesTheSdlWindowSurface) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    platform::InstallBackend(platform::CreateSdlBackend());
    uiRoot* root = DrawTree(red);
    HWND hwnd = root->GetWindow();
    ASSERT_NE(hwnd, nullptr);
    SDL_Surface* surface = SDL_GetWindowSurface(platform::SdlWindowOf(hwnd));
    ASSERT_NE(surface, nullptr);
    const auto pixel = [&](int x, int y) {
        Uint8 r, g, b;
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g, &b);
        return (r << 16) | (g << 8) | b;
    };
    EXPECT_EQ(pixel(20, 10), 0xFF0000);
    EXPECT_EQ(pixel(35, 17), 0xFF0000);
    EXPECT_EQ(pixel(36, 17), 0x202020);
    EXPECT_EQ(pixel(63, 47), 0x202020);
    root->Destroy();
}

}  // namespace
