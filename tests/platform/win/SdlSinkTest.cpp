// The painter's window sink over the SDL backend's window surface, on SDL's dummy video
// driver: a dirty rectangle lands in the SDL window's surface, rows copied as they stand,
// cut to the window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/gfx/Texture.h"
#include "engine/gfx/WindowSink.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/Window.h"
#include "tests/platform/win/Recorder.h"

using namespace gfx;

namespace {

class SdlSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        hwnd_ = wintest::MakeWindow(WS_POPUP, 0, 0, 64, 48);
        ASSERT_NE(hwnd_, nullptr);
        window_ = platform::SdlWindowOf(hwnd_);
        ASSERT_TRUE(window_);
    }
    void TearDown() override {
        if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
        wintest::Pump();
    }

    std::uint32_t SurfacePixel(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        return *reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                       y * s->pitch + x * 4) &
               0x00FFFFFF;
    }

    HWND hwnd_ = nullptr;
    SDL_Window* window_ = nullptr;
};

TEST_F(SdlSinkTest, CopiesTheRectangleAndCutsItToTheWindow) {
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION), "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    ASSERT_TRUE(surface);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    SDL_FillRect(surface, nullptr, 0);

    Texture back(80, 60, 0xFF000000);
    back.FillRect(10, 5, 20, 10, 0xFF123456);
    back.FillRect(50, 40, 30, 20, 0xFF654321);
    WindowSink sink(hwnd_);
    EXPECT_TRUE(back.Present(sink, 10, 5, 10, 5, 20, 10));
    EXPECT_TRUE(back.Present(sink, 50, 40, 50, 40, 30, 20));  // reaches past the window
    EXPECT_FALSE(back.Present(sink, 70, 0, 0, 0, 5, 5));      // wholly outside
    EXPECT_EQ(SurfacePixel(10, 5), 0x123456u);
    EXPECT_EQ(SurfacePixel(29, 14), 0x123456u);
    EXPECT_EQ(SurfacePixel(30, 14), 0u);
    EXPECT_EQ(SurfacePixel(63, 47), 0x654321u);
    EXPECT_EQ(SurfacePixel(9, 5), 0u);
}

}  // namespace
