// The list drawn by the real painter on the headless backend: row fills, the selection and the
// cells' texts reach the window's pixels only inside the list, each text only inside its cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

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

// Texts at (cell left + 8, row top + 4) in the default face, whose capitals fill the nine pixel
// rows from one below the text's top. Each is cut to its cell and to the list: a long text at
// the first column's edge (55), the third column's text at the list's right edge (110), the
// partial last row at the list's bottom (80). The selected row's text is black.
TEST_F(ListPixelsTest, TextsAreCutToTheirCellsAndToTheList) {
    constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;
    list->SetCellTextOffset(8, 4);
    ListRow* r0 = list->GetNextRow(nullptr);
    ListRow* r1 = list->GetNextRow(r0);
    ListRow* r2 = list->GetNextRow(r1);
    list->SetCellText(r0, 0, "MMMMMMMMMM");  // 60 pixels from x 18
    list->SetCellText(r0, 2, "MMMM");        // from x 108
    list->SetCellText(r1, 1, "MMMM");        // from x 63, selected
    list->SetCellText(r2, 0, "MMMM");
    list->SetScrollOffset(0, -3);  // rows at 35 + 18 i: row 2 from 71, its text from 75
    Draw();
    // Which pixels of a box have the colour, as "x0..x1,y0..y1" of the box they span.
    auto span = [&](int left, int top, int right, int bottom, std::uint32_t colour) {
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (At(x, y) == colour) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (x1 < 0) return std::string("none");
        return std::to_string(x0) + ".." + std::to_string(x1) + "," + std::to_string(y0) + ".." +
               std::to_string(y1);
    };
    // Row 0 (y 35..53, its top 3 pixels under the header strip), across the whole window.
    EXPECT_EQ(span(0, 20, 200, 53, kWhite), "18..109,40..48");
    EXPECT_EQ(span(55, 20, 108, 53, kWhite), "none") << "the long text stops at its cell";
    EXPECT_EQ(span(110, 0, 200, 150, kWhite), "none") << "nothing right of the list";
    EXPECT_EQ(At(108, 40), kWhite) << "the third column's first stroke";
    // Row 1 (53..71), selected: black on orange from x 63.
    EXPECT_EQ(span(0, 53, 200, 71, kBlack), "63..86,58..66");
    EXPECT_EQ(span(0, 53, 200, 71, kWhite), "none");
    EXPECT_EQ(At(62, 60), kOrange);
    // Row 2 (71..89), cut at the list's bottom: the top four of the nine pixel rows.
    EXPECT_EQ(span(0, 71, 200, 150, kWhite), "18..41,76..79");
    EXPECT_EQ(At(20, 80), kGrey);
}

}  // namespace
