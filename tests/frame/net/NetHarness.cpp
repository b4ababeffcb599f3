/*
 * Gives a test a window that takes the connection's messages, a loop that dispatches them, and
 * bytes from hex text. The constructor makes its object the current one; posted messages then
 * reach Procedure while PumpUntil or PumpFor runs, and are kept in received before handler sees
 * them. Only one object is current at a time, so windows must not overlap in life.
 */
#include "tests/frame/net/NetHarness.h"

#include <cstring>
#include <thread>

#include "platform/win/HeadlessBackend.h"
#include "platform/win/Text.h"

namespace nettest {

namespace {
// Procedure is static and gets no object, so it looks here; the last one constructed takes the
// messages.
NotifyWindow* g_current = nullptr;
}

NotifyWindow::NotifyWindow() {
    platform::HeadlessBackend::Install();
    // A class name registers once per process, so later windows reuse the first registration.
    static bool registered = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &NotifyWindow::Procedure;
        wc.lpszClassName = "NetTestWindow";
        return RegisterClassExA(&wc) != 0;
    }();
    (void)registered;
    g_current = this;
    hwnd_ = CreateWindowExA(0, "NetTestWindow", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr,
                            nullptr);
}

NotifyWindow::~NotifyWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    g_current = nullptr;
}

LRESULT NotifyWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_current && message >= WM_NET_CONNECT && message <= WM_NET_CLOSE) {
        WindowMessage m{message, wParam, {}, false};
        if (message == WM_NET_PACKET) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(lParam);
            // The high half of wParam is the payload length: 0x00050001 means 5 bytes.
            const std::size_t length = HIWORD(wParam);
            m.payload.assign(p, p + length);
            // Reads one byte past the payload, so the buffer must hold length + 1 bytes.
            m.terminated = p[length] == 0;
        }
        g_current->received.push_back(std::move(m));
        if (g_current->handler) g_current->handler(message, wParam, lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool NotifyWindow::PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        // Tested after the queue is drained and before the clock, so even a zero timeout
        // dispatches once.
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void NotifyWindow::PumpFor(std::chrono::milliseconds duration) {
    PumpUntil([] { return false; }, duration);
}

int NotifyWindow::Count(UINT message) const {
    int n = 0;
    for (const WindowMessage& m : received) n += m.message == message;
    return n;
}

void PrintTo(const ChatLine& line, std::ostream* os) {
    *os << "{\"" << platform::Cp936ToUtf8(line.text) << "\", " << line.kind << "}";
}

std::vector<std::uint8_t> Hex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    // Other characters are skipped, even inside a byte, and an unpaired last digit is dropped: "4
    // a 7" gives only 0x4a.
    int nibbles = 0, value = 0;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9') {
            v = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            v = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            v = c - 'A' + 10;
        } else {
            continue;
        }
        value = value * 16 + v;
        if (++nibbles == 2) {
            out.push_back(static_cast<std::uint8_t>(value));
            nibbles = value = 0;
        }
    }
    return out;
}

}  // namespace nettest
