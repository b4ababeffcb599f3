// Pages and chat fragments from outside (the server, other players, web pages) through an
// HTML view's public operations: a page loaded whole, fragments written into the open
// document, layout and painting at two sizes, scrolling, the wheel and clicks over the page.
//
// Input: byte 0 chooses the mode (bit 0: the chat view's host flags with scroll bars, else
// the advertisement's without; bit 1: navigations are let through instead of cancelled),
// bytes 1 and 2 the two widths; the rest is split at NUL bytes into the page and the
// fragments that follow it (at most kMaxFragments, later NUL bytes are dropped: each is laid out on
// its own, and what the fuzzer is after is hostile content, not many lines).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/media/HtmlView.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

// Undefined behaviour ends the run like a crash. fontconfig keeps its configuration for
// the process: not ours to free.
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

class Listener : public media::HtmlViewEvents {
public:
    // As the chat view: the blank page passes, anything else is cancelled (unless told).
    void OnBeforeNavigate(const char* url, int, const char*, const void*, int, const char*,
                          int* cancel) override {
        if (cancel && cancelAll && url && std::string_view(url) != "about:blank") *cancel = 1;
    }
    bool cancelAll = true;
};

void Pump() {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

HWND Host() {
    static HWND host = [] {
        platform::HeadlessBackend::Install();
        WNDCLASSEXA wc;
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "HtmlFuzzHost";
        RegisterClassExA(&wc);
        return CreateWindowExA(0, "HtmlFuzzHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
                               nullptr, nullptr, nullptr, nullptr);
    }();
    return host;
}

// A broken promise of the view ends the run where it was seen.
#define Check(ok)                                                                 \
    do {                                                                          \
        if (!(ok)) {                                                              \
            std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #ok); \
            std::abort();                                                         \
        }                                                                         \
    } while (0)

// Paints the page and checks that what it painted is the view's whole size.
void Draw(media::HtmlView& view, int width, int height) {
    html::Browser* browser = view.GetBrowser();
    browser->Update();
    const html::Surface s = browser->Pixels();
    Check(s.width == width && s.height == height && s.pitch == width);
    int w = -1, h = -1;
    Check(view.GetScrollSize(&w, &h));
    Check(w >= 0 && h >= height);
    int x = -1, y = -1;
    Check(browser->GetScrollPos(x, y));
    Check(x >= 0 && y >= 0 && x <= w && y <= h);
}

void Click(HWND window, int x, int y) {
    const LPARAM at = static_cast<LPARAM>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
    SendMessageA(window, WM_MOUSEMOVE, 0, at);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(window, WM_LBUTTONUP, 0, at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const HWND host = Host();
    if (!host || size < 3) return 0;
    const bool chat = data[0] & 1;
    Listener listener;
    listener.cancelAll = !(data[0] & 2);
    const int width1 = 20 + data[1] % 300, width2 = 20 + data[2] % 300;
    const int height = 120;

    constexpr std::size_t kMaxFragments = 16;
    std::vector<std::string> parts(1);
    for (std::size_t i = 3; i < size; ++i) {
        if (data[i] != 0)
            parts.back() += static_cast<char>(data[i]);
        else if (parts.size() <= kMaxFragments)
            parts.emplace_back();
    }

    media::HtmlView* view = media::CreateHtmlView();
    Check(view && view->Create(host, &listener));
    view->SetLoadTimeout(20);
    view->SetHostFlags(chat ? DOCHOSTUIFLAG_NO3DBORDER
                            : DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO |
                                  DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE);
    view->Move(0, 0, width1, height);
    Check(view->LoadHtml(parts[0].c_str()));
    Draw(*view, width1, height);
    // The chat view keeps its document open and adds one line after another, each laid out
    // and scrolled to the end before the next.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        Check(view->Write(parts[i].c_str(), false));
        Check(view->ScrollTo(0, -1));
        if (i % 2 == 0) Draw(*view, width1, height);
    }
    Draw(*view, width1, height);
    const HWND window = view->GetBrowser()->GetWindow();
    for (int y = 4; y < height; y += 23)
        for (int x = 3; x < width1; x += 37) Click(window, x, y);
    SendMessageA(window, WM_MOUSEWHEEL, static_cast<WPARAM>(-120) << 16, 0);
    Pump();
    if (view->GetBrowser()) {
        view->Move(0, 0, width2, height / 2);
        Check(view->ScrollTo(-1, -1));
        Draw(*view, width2, height / 2);
        view->Move(0, 0, width2, 0);
        view->GetBrowser()->Update();
    }
    delete view;
    Pump();
    return 0;
}
