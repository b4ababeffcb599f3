#include "engine/gfx/WindowSink.h"

#include "engine/gfx/OutputCut.h"
#include "platform/win/WindowSurface.h"

bool WindowSink::Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) {
    platform::WindowSurface surface;
    if (!platform::LockWindowSurface(hwnd_, surface)) return false;
    if (!gfx::CutToOutput(surface.width, surface.height, first, pitch, x, y, w, h)) return false;
    gfx::CopyRows(reinterpret_cast<std::uint8_t*>(surface.pixels) +
                      static_cast<std::ptrdiff_t>(y) * surface.pitch + x * 4,
                  surface.pitch, first, pitch, w, h);
    const RECT rect{x, y, x + w, y + h};
    platform::UpdateWindowSurface(hwnd_, &rect, 1);
    return true;
}
