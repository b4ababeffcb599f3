/*
 * Keeps a table from child window to registered content and copies those pixels into the surface
 * of the top-level window. PaintRegions walks the window tree downwards, clips each child to its
 * ancestors and looks up each visible one in the table before descending into it. ShowRegion
 * copies nothing itself: it works out the child's place in the top-level window and passes that
 * rectangle to UpdateWindowSurface. A mutex guards the table, not the contents.
 */
#include "platform/win/ChildRegion.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win/WindowObject.h"
#include "platform/win/WindowSurface.h"

namespace platform {
namespace {

std::mutex g_contentMutex;
std::unordered_map<HWND, RegionContent*> g_contents;

// Rectangles that do not overlap give an inverted result, not a zero one, so test it with IsEmpty
// before taking a width from it.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

void CopyContent(RegionContent& content, const WindowSurface& surface, int originX, int originY,
                 const RECT& area) {
    RegionPixels px;
    if (!content.GetRegionPixels(px) || !px.pixels) return;
    const RECT own{originX, originY, originX + px.width, originY + px.height};
    const RECT r = Intersect(Intersect(own, area), RECT{0, 0, surface.width, surface.height});
    if (IsEmpty(r)) return;
    const std::size_t bytes = static_cast<std::size_t>(r.right - r.left) * 4;
    for (int y = r.top; y < r.bottom; ++y) {
        const std::uint32_t* src =
            px.pixels + static_cast<std::ptrdiff_t>(y - originY) * px.pitch + (r.left - originX);
        // The surface's pitch counts bytes while the content's counts pixels, so the row offset is
        // added to a byte pointer and the column is scaled by 4.
        auto* dst = reinterpret_cast<std::uint8_t*>(surface.pixels) +
                    static_cast<std::ptrdiff_t>(y) * surface.pitch + r.left * 4;
        std::memcpy(dst, src, bytes);
    }
}

// Children bottom to top, each cut to its ancestors; origin is the parent's client corner
// in top-level coordinates.
void PaintChildren(const Window& parent, const WindowSurface& surface, int originX, int originY,
                   const RECT& area) {
    for (HWND hwnd : parent.children) {
        const Window* child = FindWindowObject(hwnd);
        if (!child || !child->visible) continue;
        const int x = originX + child->rect.left, y = originY + child->rect.top;
        const RECT inside = Intersect(area, RECT{x, y, x + child->Width(), y + child->Height()});
        if (IsEmpty(inside)) continue;
        RegionContent* content = nullptr;
        {
            // The lock covers the lookup alone; the copy runs after it is released.
            std::lock_guard lock(g_contentMutex);
            auto it = g_contents.find(hwnd);
            if (it != g_contents.end()) content = it->second;
        }
        if (content) CopyContent(*content, surface, x, y, inside);
        PaintChildren(*child, surface, x, y, inside);
    }
}

}  // namespace

bool SetRegionContent(HWND child, RegionContent* content) {
    const Window* w = FindWindowObject(child);
    std::lock_guard lock(g_contentMutex);
    // Removal comes before the window checks, so a content can still be taken out after its window
    // is gone.
    if (!content) return g_contents.erase(child) > 0;
    if (!w || !w->IsChild()) return false;
    g_contents[child] = content;
    return true;
}

void PaintRegions(HWND topLevel, const RECT* rects, int count) {
    const Window* top = FindWindowObject(topLevel);
    if (!top || top->IsChild() || top->children.empty() || !rects) return;
    WindowSurface surface;
    if (!LockWindowSurface(topLevel, surface)) return;
    for (int i = 0; i < count; ++i) PaintChildren(*top, surface, 0, 0, rects[i]);
}

void ShowRegion(HWND child) {
    Window* w = FindWindowObject(child);
    if (!w || !w->IsChild() || !IsWindowVisible(child)) return;
    Window* top = TopLevelOf(w);
    if (!top) return;
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    POINT topOrigin{0, 0};
    ClientToScreen(top->handle, &topOrigin);
    // Both corners are screen positions, so their difference is the child's place in the top-level
    // client area at any nesting depth.
    const int x = origin.x - topOrigin.x, y = origin.y - topOrigin.y;
    const RECT r{x, y, x + w->Width(), y + w->Height()};
    UpdateWindowSurface(top->handle, &r, 1);
}

}  // namespace platform
