// Child regions that show pixels of their own. A WS_CHILD window is a region of its
// top-level window; a region with content (an HTML view) keeps its pixels itself and the
// layer lays them over the window's surface wherever the window is shown, so the parent's
// drawing never covers them (the way a child window clips its parent on the system).
// Contents are read while the window presents, so they are changed on the window's thread.
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"

namespace platform {

struct RegionPixels {
    const std::uint32_t* pixels = nullptr;  // 0xAARRGGBB, shown opaque
    int pitch = 0;                          // pixels per row
    int width = 0;
    int height = 0;
};

class RegionContent {
public:
    virtual ~RegionContent() = default;
    // The region's current pixels; false when it has none to show.
    virtual bool GetRegionPixels(RegionPixels& out) = 0;
};

// Gives a child window its content (null removes it). The content must outlive the
// registration; false for a handle that is not a child window.
bool SetRegionContent(HWND child, RegionContent* content);
// Lays the contents of the window's visible child regions over the surface, inside the
// given rectangles (client coordinates of the top-level window).
void PaintRegions(HWND topLevel, const RECT* rects, int count);
// Shows the child region's current pixels at once (after its content changed).
void ShowRegion(HWND child);

}  // namespace platform
