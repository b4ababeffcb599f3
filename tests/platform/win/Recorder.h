// A window class whose procedure records every message, for the layer's tests.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "platform/win/Window.h"

namespace wintest {

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages received by windows of the recording class, in order.
std::vector<Received>& Log();
// The recorded message numbers, optionally only those in the list.
std::vector<UINT> Messages(const std::vector<UINT>& only = {});
// Result for a message number (default: DefWindowProcA).
void SetResult(UINT message, LRESULT result);
void ClearResults();

// Registers the class "Recorder" (once) with the given class style, and makes a window.
HWND MakeWindow(DWORD style = WS_POPUP, int x = 100, int y = 50, int w = 200, int h = 100,
                HWND parent = nullptr, UINT classStyle = CS_DBLCLKS);

// Dispatches everything waiting; returns the number of messages dispatched.
int Pump(HWND filter = nullptr);

// A thread that, after a short delay, sends (or posts) `message` to hwnd; join it.
std::thread SendOrPostSoon(HWND hwnd, bool send, UINT message);

}  // namespace wintest
