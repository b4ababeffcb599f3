// A painter on a real window of the window layer, with its headless backend: frames reach the
// window's surface through the window sink, and WM_PAINT's Present copies the whole buffer.
#include <gtest/gtest.h>

#include "engine/core/EnginePools.h"
#include "engine/gfx/Painter.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Window.h"

using namespace core;
using namespace gfx;

namespace {

TEST(WindowPainterTest, FramesAndPaintReachTheWindowSurface) {
    ASSERT_TRUE(InitEnginePools());
    platform::HeadlessBackend& backend = platform::HeadlessBackend::Install();
    WNDCLASSEXA wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "PainterWindow";
    RegisterClassExA(&wc);
    HWND hwnd = CreateWindowExA(0, "PainterWindow", "painter", WS_POPUP, 0, 0, 64, 48, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    ShowWindow(hwnd, SW_SHOW);

    EXPECT_EQ(NewPainter(nullptr, 64, 48), nullptr);
    Painter* painter = NewPainter(hwnd, 64, 48);
    ASSERT_TRUE(painter);
    painter->BeginScene(0);
    painter->FillRect(nullptr, 0, 0, 64, 48, 0xFF0000FF);
    painter->EndScene(true);
    EXPECT_EQ(backend.Pixel(hwnd, 63, 47) & 0xFFFFFF, 0x0000FFu);
    const auto* state = backend.State(hwnd);
    ASSERT_TRUE(state);
    ASSERT_FALSE(state->updates.empty());
    EXPECT_EQ(state->updates.back().right, 64);

    painter->BeginScene(0);
    const RECT small{4, 4, 8, 8};
    painter->Invalidate(&small);
    painter->FillRect(nullptr, 0, 0, 64, 48, 0xFFFF0000);
    painter->EndScene(true);
    EXPECT_EQ(backend.Pixel(hwnd, 5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(backend.Pixel(hwnd, 9, 9) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(backend.State(hwnd)->updates.back().left, 4);

    // Two rectangles far apart reach the window as themselves, not as their bounding one.
    const std::size_t before = backend.State(hwnd)->updates.size();
    painter->BeginScene(0);
    const RECT left{1, 1, 3, 3}, right{60, 40, 62, 42};
    painter->Invalidate(&left);
    painter->Invalidate(&right);
    painter->FillRect(nullptr, 0, 0, 64, 48, 0xFF00FF00);
    painter->EndScene(true);
    const auto& updates = backend.State(hwnd)->updates;
    ASSERT_EQ(updates.size(), before + 2);
    EXPECT_EQ(updates[before].left + updates[before + 1].left, 61);
    EXPECT_EQ(backend.Pixel(hwnd, 2, 2) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(backend.Pixel(hwnd, 61, 41) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(backend.Pixel(hwnd, 30, 20) & 0xFFFFFF, 0x0000FFu);

    // WM_PAINT: the whole back buffer, the painter's own frame state untouched.
    HDC dc = GetDC(hwnd);
    EXPECT_TRUE(painter->Present(dc, nullptr, nullptr));
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(backend.State(hwnd)->updates.back().right, 64);
    EXPECT_EQ(backend.Pixel(hwnd, 9, 9) & 0xFFFFFF,
              0x0000FFu);  // the first frame, still in the buffer
    EXPECT_EQ(backend.Pixel(hwnd, 2, 2) & 0xFFFFFF, 0x00FF00u);

    DeletePainter(&painter);
    EXPECT_EQ(painter, nullptr);
    DestroyWindow(hwnd);
}

}  // namespace
