// The list drawn by the real painter on the headless backend: row fills and the selection
// reach the window's pixels only inside the list.
#include <gtest/gtest.h>

#include "engine/core/EnginePools.h"
#include "engine/gfx/Painter.h"
#include "engine/ui/uiListCtrl.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Window.h"

using namespace core;
using namespace gfx;
using namespace ui;

namespace {

constexpr std::uint32_t kGrey = 0x202020, kBlue = 0x0000FF, kOrange = 0xFE9400;

class ListPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitEnginePools());
        backend = &platform::HeadlessBackend::Install();
        root = new uiRoot(nullptr);
        hwnd = root->Create("pixels", 200, 150, 0x161, nullptr);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        list = new uiListCtrl;
        list->Create("uiListCtrl", 100, 60, nullptr, nullptr);  // x 10..110, y 20..80
        root->AddChild(list, 10, 20);
        for (int i = 0; i < 3; ++i) list->AddColumn(nullptr);
        for (int i = 0; i < 5; ++i) list->SetRowBackColor(list->AddRow("", false), 0xFF0000FF);
        list->SelectRow(list->GetNextRow(list->GetNextRow(nullptr)));
        list->SetSelectionColor(0xFFFE9400);
    }
    void TearDown() override {
        if (root) root->Destroy();
    }
    void Draw() {
        Painter* painter = root->GetRootPainter();
        painter->InvalidateAll();
        painter->BeginScene(0);
        painter->Clear(0xFF000000 | kGrey);
        root->Draw();
        painter->EndScene(true);
    }
    std::uint32_t At(int x, int y) const { return backend->Pixel(hwnd, x, y) & 0xFFFFFF; }

    platform::HeadlessBackend* backend = nullptr;
    uiRoot* root = nullptr;
    HWND hwnd = nullptr;
    uiListCtrl* list = nullptr;
};

TEST_F(ListPixelsTest, RowsAreFilledWithinTheList) {
    Draw();
    EXPECT_EQ(At(50, 37), kGrey) << "the header strip (the default headers have no picture)";
    EXPECT_EQ(At(50, 38), kBlue);
    EXPECT_EQ(At(10, 50), kBlue);
    EXPECT_EQ(At(109, 50), kBlue);
    EXPECT_EQ(At(9, 50), kGrey);
    EXPECT_EQ(At(110, 50), kGrey);
    EXPECT_EQ(At(50, 56), kOrange) << "the selected second row";
    EXPECT_EQ(At(50, 73), kOrange);
    EXPECT_EQ(At(50, 79), kBlue) << "the third row, cut at the list's bottom";
    EXPECT_EQ(At(50, 80), kGrey);
    EXPECT_EQ(At(50, 91), kGrey);

    // Scrolled: the first row reaches above the list and is cut at its top.
    list->SetScrollOffset(0, -30);  // row 0 at 8..26
    Draw();
    EXPECT_EQ(At(50, 19), kGrey);
    EXPECT_EQ(At(50, 20), kBlue);
    EXPECT_EQ(At(50, 26), kOrange);
}

}  // namespace
