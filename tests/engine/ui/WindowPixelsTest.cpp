// A small element tree drawn by the real painter: its pixels reach the window's surface on
// the headless backend and, with a display, the screen through the SDL backend.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "engine/core/EnginePools.h"
#include "engine/gfx/TextureHandles.h"
#include "engine/res/Animation.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/SdlBackend.h"
#include "platform/win/Window.h"
#include "tests/platform/win/WindowCloser.h"

using namespace core;
using namespace gfx;
using namespace res;
using namespace ui;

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
        SetProcess(true);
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
    // What the X server shows in the window (the test has a display of its own).
    const WindowPixels shown = CaptureWindowNamed("pixels", std::chrono::seconds(10),
                                                  [](const WindowPixels&) { return true; });
    ASSERT_EQ(shown.width, 64);
    ASSERT_EQ(shown.height, 48);
    EXPECT_EQ(shown.At(20, 10), 0xFF0000u);
    EXPECT_EQ(shown.At(35, 17), 0xFF0000u);
    EXPECT_EQ(shown.At(36, 17), 0x202020u);
    EXPECT_EQ(shown.At(63, 47), 0x202020u);
    root->Destroy();
}

}  // namespace
