// What a test does to the client's windows from outside, through the X server: wait for a
// top-level window, read its pixels as they are on the screen, click in it, and ask it to
// close (the window manager's delete request). Each waits for the window of the given name (WM_NAME
// or the UTF-8 _NET_WM_NAME) to appear. X errors on windows that have just gone are ignored.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, rows top down

    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

bool WaitForWindowNamed(const char* name, std::chrono::seconds timeout);
bool CloseWindowNamed(const char* name, std::chrono::seconds timeout);
// Sends `window` a client message of the atom `type` (32-bit format) holding `data` (at most
// five words), through `display`, and flushes it.
void SendClientMessageTo(struct _XDisplay* display, unsigned long window, unsigned long type,
                         std::initializer_list<long> data);
// The window's pixels once `ready` accepts them (read again every 50 ms until then); none
// (width 0) when the window did not appear or never showed what `ready` waits for.
WindowPixels CaptureWindowNamed(const char* name, std::chrono::seconds timeout,
                                const std::function<bool(const WindowPixels&)>& ready);

// Moves the pointer to (x, y) of the window and clicks the left button there, as real input
// through the X server's test extension; false when the window did not appear in time.
bool ClickWindowNamed(const char* name, int x, int y, std::chrono::seconds timeout);
// Types UTF-8 `text` and then Enter as real key presses through the X server's test extension,
// into whatever holds the keyboard focus: ASCII on its own keys (shift held where a character
// needs it), any other character on a free key mapped to it for its press; false without a
// display, for a control character or when the keyboard map has no free key.
bool TypeKeys(std::string_view text);

// Ends the test's own X server (OwnDisplay.sh) at once; false when there is none.
bool KillOwnDisplay();

// Clicks for a test that clicks one window many times: one connection to the X server for
// all of them, and no pauses between motion, press and release.
class WindowClicker {
public:
    WindowClicker();
    ~WindowClicker();
    WindowClicker(const WindowClicker&) = delete;
    WindowClicker& operator=(const WindowClicker&) = delete;

    // False without a display or without the XTest extension.
    bool Ready() const { return display_ != nullptr; }
    // Waits for the window of this name; false when it did not appear.
    bool Find(const char* name, std::chrono::seconds timeout);
    // Button 1 left, 2 right; x and y in the window's client coordinates.
    void Click(int button, int x, int y);

private:
    struct _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
};
