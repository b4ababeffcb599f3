/*
 * Copies the visible part of a pixel rectangle into the window's surface and has it shown. On its
 * own, Show locks the surface and updates at once; between BeginGroup and EndGroup it uses the
 * group's lock and queues its rectangle for EndGroup's single update.
 */
#include "engine/gfx/WindowSink.h"

#include "engine/gfx/OutputCut.h"

namespace gfx {

bool WindowSink::Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) {
    // Within a group the result of BeginGroup's lock stands, so after a failed lock the group's
    // Show calls return false.
    if (!grouped_) surfaceValid_ = platform::LockWindowSurface(hwnd_, surface_);
    if (!surfaceValid_) return false;
    if (!gfx::CutToOutput(surface_.width, surface_.height, first, pitch, x, y, w, h)) return false;
    gfx::CopyRows(reinterpret_cast<std::uint8_t*>(surface_.pixels) +
                      static_cast<std::ptrdiff_t>(y) * surface_.pitch + x * 4,
                  surface_.pitch, first, pitch, w, h);
    const RECT rect{x, y, x + w, y + h};
    if (grouped_) {
        pending_.push_back(rect);
    } else {
        platform::UpdateWindowSurface(hwnd_, &rect, 1);
    }
    return true;
}

void WindowSink::BeginGroup() {
    grouped_ = true;
    pending_.clear();
    surfaceValid_ = platform::LockWindowSurface(hwnd_, surface_);
}

void WindowSink::EndGroup() {
    grouped_ = false;
    if (!pending_.empty())
        platform::UpdateWindowSurface(hwnd_, pending_.data(), static_cast<int>(pending_.size()));
    pending_.clear();
}

}  // namespace gfx
