// Shared pieces of the HTML view tests: a host window on the headless backend that records
// the messages a page posts to it, a pump, and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/html/HtmlCanvas.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace htmltest {

struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages of the WM_APP range and the context-menu message received by host windows.
std::vector<Posted>& HostMessages();

// A visible top-level window (class "HtmlTestHost") of the given client size.
HWND MakeHost(int width, int height);

// Runs every pending message of the thread.
void Pump();
// Pumps until done() or the time is up; true when done() held.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

// Fully covered text pixels come within a few steps of their colour (the blend rounds).
constexpr int kTolerance = 4;
bool Near(std::uint32_t pixel, std::uint32_t argb);
// Pixels of a surface (within the area, default all) that have this colour.
int CountColour(const html::Surface& s, std::uint32_t argb, RECT area = {0, 0, 0, 0});
// Rows (top to bottom) that hold at least one pixel of the colour.
std::vector<int> RowsWithColour(const html::Surface& s, std::uint32_t argb);
// The distinct runs of consecutive rows holding the colour: one run per text line.
int LinesOfColour(const html::Surface& s, std::uint32_t argb);

class HtmlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::HeadlessBackend* backend = nullptr;
    HWND host = nullptr;
};

}  // namespace htmltest
