/*
 * Gives HTML view tests a visible host window on the headless backend and the means to watch it.
 * SetUp installs the backend before it creates the window, and the window procedure records
 * messages in one static list that is cleared before and after each test. Tests pump the queue
 * until a condition holds, then look for a colour in the pixels of a surface.
 */
#include "tests/platform/html/HtmlFixture.h"

#include <thread>

#include "platform/html/Browser.h"

namespace htmltest {
namespace {

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_APP || message == html::kContextMenuMessage)
        HostMessages().push_back(Posted{message, wParam, lParam});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

std::vector<Posted>& HostMessages() {
    static std::vector<Posted> messages;
    return messages;
}

HWND MakeHost(int width, int height) {
    // The static initialiser registers the class on the first call only; later windows reuse it.
    static const bool registered = [] {
        WNDCLASSEXA wc;
        wc.lpfnWndProc = &HostProc;
        wc.lpszClassName = "HtmlTestHost";
        return RegisterClassExA(&wc) != 0;
    }();
    (void)registered;
    HWND hwnd = CreateWindowExA(0, "HtmlTestHost", "host", WS_POPUP | WS_VISIBLE, 10, 10, width,
                                height, nullptr, nullptr, nullptr, nullptr);
    return hwnd;
}

void Pump() {
    MSG msg;
    // The cap of 10000 messages lets Pump return even when handlers keep posting new ones.
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Pump();
        // The condition is tested before the clock, so one met by the last pump still counts, even
        // with a timeout of 0.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool Near(std::uint32_t pixel, std::uint32_t argb) {
    // Shifts 0, 8 and 16 compare the three colour bytes; the top byte, alpha, is ignored.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((argb >> shift) & 0xFF);
        if (a - b > kTolerance || b - a > kTolerance) return false;
    }
    return true;
}

int CountColour(const html::Surface& s, std::uint32_t argb, RECT area) {
    if (area.right == 0 && area.bottom == 0) area = RECT{0, 0, s.width, s.height};
    int n = 0;
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, s.height); ++y)
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, s.width); ++x)
            n += Near(s.pixels[y * s.pitch + x], argb);
    return n;
}

std::vector<int> RowsWithColour(const html::Surface& s, std::uint32_t argb) {
    std::vector<int> rows;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (Near(s.pixels[y * s.pitch + x], argb)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

int LinesOfColour(const html::Surface& s, std::uint32_t argb) {
    const std::vector<int> rows = RowsWithColour(s, argb);
    int runs = 0;
    // Rows 3, 4, 5, 9 count as two runs, because 9 does not follow 5.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i] != rows[i - 1] + 1) ++runs;
    return runs;
}

void HtmlTest::SetUp() {
    backend = &platform::HeadlessBackend::Install();
    HostMessages().clear();
    host = MakeHost(300, 200);
    ASSERT_NE(host, nullptr);
}

void HtmlTest::TearDown() {
    // A test may have destroyed the host itself. Pumping before the clear keeps late messages out
    // of the next test.
    if (IsWindow(host)) DestroyWindow(host);
    Pump();
    HostMessages().clear();
}

}  // namespace htmltest
