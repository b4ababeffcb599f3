// The present sink of a window: copies rows into the window's surface (platform/win) and
// shows the rectangle. Rows are copied with memcpy; no pixel is converted.
#pragma once

#include "engine/gfx/PresentSink.h"
#include "platform/win/WinTypes.h"

class WindowSink : public PresentSink {
public:
    explicit WindowSink(HWND hwnd) : hwnd_(hwnd) {}

    bool Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) override;

private:
    HWND hwnd_;
};
