// The chat view at the size it reaches in a long game: a line appended to a page holding 500
// lines, then laid out and painted (what one frame pays when a line arrives), the paint
// alone (a frame that only redraws it), and the write alone (what the caller waits for).
// Anchor: pixman filling a whole 1024 x 768 window, in the same run. The frame loop's
// budget is 33 ms a frame.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/HtmlView.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Window.h"

using namespace media;

namespace {

constexpr char kTemplate[] =
    "<html><head><style type=\"text/css\">body { margin: 2px 4px; font-size: 12px; "
    "line-height: 16px; }</style></head><body>";

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

struct ChatPage {
    explicit ChatPage(int lines) {
        platform::HeadlessBackend::Install();
        WNDCLASSEXA wc;
        wc.lpfnWndProc = &HostProc;
        wc.lpszClassName = "ChatBenchHost";
        RegisterClassExA(&wc);
        host = CreateWindowExA(0, "ChatBenchHost", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768,
                               nullptr, nullptr, nullptr, nullptr);
        view.reset(CreateHtmlView());
        view->Create(host, nullptr);
        view->SetHostFlags(DOCHOSTUIFLAG_NO3DBORDER);
        view->Move(780, 420, 238, 300);
        view->LoadHtml("");
        view->Write(kTemplate, false);
        for (int i = 0; i < lines; ++i) AddLine(i);
        view->GetBrowser()->Update();
    }
    ~ChatPage() {
        view.reset();
        DestroyWindow(host);
    }
    // A chat line as the frame writes it: coloured text, a break, the view to the end.
    void AddLine(int i) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "<FONT COLOR=\"#%06x\">[\xCD\xE6\xBC\xD2%d] \xC4\xE3\xBA\xC3, "
                      "this is chat line %d &amp; more text</FONT>",
                      i % 3 == 0 ? 0x433d32 : 0x0000ff, i % 4, i);
        view->Write(line, false);
        view->Write("<BR>", false);
        view->ScrollTo(0, -1);
    }

    HWND host = nullptr;
    std::unique_ptr<HtmlView> view;
};

void BM_AppendLineAndRedraw(benchmark::State& state) {
    ChatPage page(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        page.AddLine(i++);
        page.view->GetBrowser()->Update();
    }
}
// A fixed number of lines, so the page holds 500 to 600 lines throughout (600: the most
// the chat view keeps).
BENCHMARK(BM_AppendLineAndRedraw)
    ->Arg(500)
    ->Arg(600)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

void BM_RedrawUnchanged(benchmark::State& state) {
    ChatPage page(static_cast<int>(state.range(0)));
    for (auto _ : state) page.view->GetBrowser()->Update();
}
BENCHMARK(BM_RedrawUnchanged)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_AppendLineOnly(benchmark::State& state) {
    ChatPage page(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) page.AddLine(i++);
}
BENCHMARK(BM_AppendLineOnly)->Arg(500)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// What the chat view does past its line limit: the page again from its template with the
// newest 500 lines, laid out and painted.
void BM_RebuildPage(benchmark::State& state) {
    ChatPage page(0);
    std::string lines;
    for (int i = 0; i < state.range(0); ++i)
        lines += "<FONT COLOR=\"#0000ff\">[\xCD\xE6\xBC\xD2] \xC4\xE3\xBA\xC3, this is chat line " +
                 std::to_string(i) + " &amp; more text</FONT><BR>";
    for (auto _ : state) {
        page.view->LoadHtml("");
        page.view->Write(kTemplate, false);
        page.view->Write(lines.c_str(), false);
        page.view->ScrollTo(0, -1);
        page.view->GetBrowser()->Update();
    }
}
BENCHMARK(BM_RebuildPage)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_AnchorPixmanFillWindow(benchmark::State& state) {
    std::vector<std::uint32_t> pixels(1024 * 768);
    for (auto _ : state) {
        pixman_fill(pixels.data(), 1024, 32, 0, 0, 1024, 768, 0xFFFFFFFFu);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_AnchorPixmanFillWindow)->Unit(benchmark::kMillisecond);

}  // namespace
