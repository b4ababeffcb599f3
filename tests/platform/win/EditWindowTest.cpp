// Typing into the edit control in a real window: text events injected into SDL arrive as
// code page 936 characters, the control draws them with the real painter, and the window is
// saved as a picture (edit_typed.png beside the tests).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "engine/core/EnginePools.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/ui/PainterApi.h"
#include "engine/ui/uiEditCtrl.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/SdlBackend.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/Window.h"
#include "tests/engine/ui/FrameScript.h"

using namespace core;
using namespace gfx;
using namespace ui;
using uitest::FrameScript;

namespace {

void PushText(SDL_Window* window, const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(window);
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

TEST(EditWindowTest, TypedTextReachesTheControlAndTheWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    platform::InstallBackend(platform::CreateSdlBackend());
    ASSERT_TRUE(InitEnginePools());
    auto* root = new uiRoot(nullptr);
    HWND hwnd = root->Create("edit", 200, 40, 0x161, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    SDL_Window* window = platform::SdlWindowOf(hwnd);
    ASSERT_NE(window, nullptr);
    auto* edit = new uiEditCtrl;
    edit->Create("edit", 180, 14, nullptr, nullptr);
    edit->SetTextColor(0xFF000000);
    edit->SetCaretColor(0xFFC00000);
    root->AddChild(edit, 10, 13);
    const std::string shot = (std::filesystem::current_path() / "edit_typed.png").string();
    std::filesystem::remove(shot);
    bool inputOn = false;
    bool saved = false;
    root->AddChild(
        new FrameScript(
            {{2, [&] { root->SetFocusControl(edit); }},
             {3,
              [&] {
                  inputOn = SDL_IsTextInputActive();
                  PushText(window, "ab");
                  PushText(window, "\xE4\xB8\xAD\xE6\x96\x87");  // 中文
                  PushText(window, "cd\xF0\x9F\x98\x80");        // cd and an emoji
              }},
             // Frame 12 shows the caret (it turned on at frame 2).
             {12,
              [&] { saved = root->GetRootPainter()->SaveScreenshot(shot.c_str(), kImagePng); }}},
            14),
        0, 0);
    root->Run(0, 0xFFE8E8E8, 30, 1);
    EXPECT_TRUE(inputOn);
    // ab, 中 (D6 D0), 文 (CE C4), cd; the emoji has no code page 936 form.
    EXPECT_STREQ(edit->GetText(),
                 "ab\xD6\xD0\xCE\xC4"
                 "cd");
    EXPECT_EQ(edit->GetCaretX(), 48);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(std::filesystem::exists(shot));

    // Ink where the 48 pixels of text are, none to the right of the caret.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    const auto dark = [&](int x, int y) {
        Uint8 r, g, b;
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g, &b);
        return r < 128 && g < 128 && b < 128;
    };
    const auto inkIn = [&](int x0, int x1) {
        int n = 0;
        for (int y = 13; y < 27; ++y)
            for (int x = x0; x < x1; ++x) n += dark(x, y);
        return n;
    };
    EXPECT_GT(inkIn(10, 22), 10);  // ab
    EXPECT_GT(inkIn(22, 46), 20);  // 中文
    EXPECT_GT(inkIn(46, 58), 10);  // cd
    EXPECT_EQ(inkIn(60, 190), 0);
    root->Destroy();
}

}  // namespace
