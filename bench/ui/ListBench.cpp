// A frame of the multi-column list at the player list's shape (12 columns, texts in every
// cell, a 200-row list of which about 20 rows are visible): the whole list repainted, an
// idle frame (drawn, nothing dirty), and the same list scrolled to its end. Beside it, as the
// anchor, pixman composites a picture the size of the list (what a repaint of that area
// costs at the least). "cells" counts the cells drawn per frame: only the visible ones.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cinttypes>
#include <vector>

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

constexpr int kListW = 600, kListH = 380, kRows = 200;
constexpr int kWidths[12] = {60, 80, 80, 80, 80, 80, 50, 50, 50, 50, 50, 50};

class CountingList : public uiListCtrl {
public:
    void DrawCell(const RECT* rect, ListCell* cell) override {
        ++cells;
        uiListCtrl::DrawCell(rect, cell);
    }
    long cells = 0;
};

struct Players {
    Players() {
        InitEnginePools();
        platform::HeadlessBackend::Install();
        root = new uiRoot(nullptr);
        hwnd = root->Create("bench", 800, 600, 0x161, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        list = new CountingList;
        list->Create("uiListCtrl", kListW, kListH, nullptr, nullptr);
        root->AddChild(list, 10, 10);
        list->SetCellTextOffset(8, 4);
        list->SetSelectionColor(0xFFFE9400);
        for (int w : kWidths) list->SetColumnWidth(list->AddColumn(nullptr), w);
        for (int i = 0; i < kRows; ++i) {
            ListRow* row = list->AddRow("VIP", true);
            list->SetCellTextF(row, 1, "player%03d", i);
            list->SetCellTextF(row, 2, "%" PRId64, std::int64_t{1234567890} * i);
            for (int c = 3; c < 12; ++c) list->SetCellTextF(row, c, "%d", i * c);
        }
        list->SelectRow(list->GetNextRow(nullptr));
        root->SetSize(0, 0);  // sizes the painter and draws once (glyphs made here)
    }
    ~Players() { root->Destroy(); }
    void Frame() {
        Painter* painter = root->GetRootPainter();
        painter->BeginScene(0);
        root->Draw();
        painter->EndScene(true);
    }
    void Repaint() {
        list->Invalidate(nullptr, false);
        Frame();
    }

    uiRoot* root = nullptr;
    HWND hwnd = nullptr;
    CountingList* list = nullptr;
};

// Frames of the list, repainted or idle, optionally scrolled to its last row.
void RunFrames(benchmark::State& state, bool repaint, bool scrolled) {
    Players players;
    if (scrolled) {
        SIZE range;
        players.list->GetScrollRange(&range);
        players.list->SetScrollOffset(0, -range.cy);
    }
    players.Frame();
    players.list->cells = 0;
    for (auto _ : state) repaint ? players.Repaint() : players.Frame();
    state.counters["cells"] = benchmark::Counter(static_cast<double>(players.list->cells),
                                                 benchmark::Counter::kAvgIterations);
}

void BM_ListRepaint(benchmark::State& state) {
    RunFrames(state, true, false);
}
BENCHMARK(BM_ListRepaint)->Unit(benchmark::kMicrosecond);

void BM_ListRepaintScrolledToTheEnd(benchmark::State& state) {
    RunFrames(state, true, true);
}
BENCHMARK(BM_ListRepaintScrolledToTheEnd)->Unit(benchmark::kMicrosecond);

void BM_ListIdleFrame(benchmark::State& state) {
    RunFrames(state, false, false);
}
BENCHMARK(BM_ListIdleFrame)->Unit(benchmark::kMicrosecond);

// The anchor: one OVER composite of a half-transparent picture over the list's area.
void BM_PixmanOverListArea(benchmark::State& state) {
    std::vector<std::uint32_t> src(kListW * kListH, 0x80406080u);
    std::vector<std::uint32_t> dst(800 * 600, 0xFF000000u);
    pixman_image_t* s =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kListW, kListH, src.data(), kListW * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, 800, 600, dst.data(), 800 * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 10, 10, kListW, kListH);
        benchmark::DoNotOptimize(dst.data());
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
}
BENCHMARK(BM_PixmanOverListArea)->Unit(benchmark::kMicrosecond);

}  // namespace
