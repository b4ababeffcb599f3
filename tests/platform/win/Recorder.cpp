/*
 * Makes test windows whose procedure logs each message before answering it, and pumps the calling
 * thread's queue for them. A result set for a message number replaces the default handling; other
 * messages go on to DefWindowProcA. The log and the results are process-wide statics without a
 * lock, so tests clear them between cases and make their windows on the thread that reads the log.
 */
#include "tests/platform/win/Recorder.h"

#include <chrono>
#include <map>

namespace wintest {
namespace {

std::map<UINT, LRESULT>& Results() {
    static std::map<UINT, LRESULT> results;
    return results;
}

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({hwnd, message, wParam, lParam});
    auto it = Results().find(message);
    // A set result also skips the default procedure's effects, such as destroying the window on
    // WM_CLOSE.
    if (it != Results().end()) return it->second;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

std::vector<UINT> Messages(const std::vector<UINT>& only) {
    std::vector<UINT> out;
    for (const Received& r : Log()) {
        if (only.empty()) {
            out.push_back(r.message);
            continue;
        }
        for (UINT m : only)
            if (m == r.message) out.push_back(r.message);
    }
    return out;
}

void SetResult(UINT message, LRESULT result) {
    Results()[message] = result;
}

void ClearResults() {
    Results().clear();
}

HWND MakeWindow(DWORD style, int x, int y, int w, int h, HWND parent, UINT classStyle) {
    // A class has one style, so each style gets its own class name.
    const std::string name = "Recorder" + std::to_string(classStyle);
    WNDCLASSEXA wc;
    wc.style = classStyle;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = name.c_str();
    RegisterClassExA(&wc);
    return CreateWindowExA(0, name.c_str(), "test", style, x, y, w, h, parent, nullptr, nullptr,
                           nullptr);
}

int Pump(HWND filter) {
    MSG msg;
    int n = 0;
    while (PeekMessageA(&msg, filter, 0, 0, PM_REMOVE)) {
        // The quit message is removed but neither dispatched nor counted.
        if (msg.message == WM_QUIT) break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++n;
    }
    return n;
}

std::thread SendOrPostSoon(HWND hwnd, bool send, UINT message) {
    return std::thread([hwnd, send, message] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (send)
            SendMessageA(hwnd, message, 0, 0);
        else
            PostMessageA(hwnd, message, 0, 0);
    });
}

}  // namespace wintest
