// The present sink of a window: copies rows into the window's surface (platform/win) and
// shows the rectangle. Rows are copied with memcpy; no pixel is converted. The rectangles of
// a group are copied into one fetch of the surface and shown with one update.
#pragma once

#include <vector>

#include "engine/gfx/PresentSink.h"
#include "platform/win/WinTypes.h"
#include "platform/win/WindowSurface.h"

namespace gfx {

class WindowSink : public PresentSink {
public:
    explicit WindowSink(HWND hwnd) : hwnd_(hwnd) {}

    bool Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) override;
    void BeginGroup() override;
    void EndGroup() override;

private:
    HWND hwnd_;
    bool grouped_ = false;
    bool surfaceValid_ = false;
    platform::WindowSurface surface_;
    std::vector<RECT> pending_;  // the group's rectangles not yet shown
};

}  // namespace gfx
