#include "engine/gfx/WindowSink.h"

#include <cstring>

#include "engine/gfx/OutputCut.h"
#include "platform/win/WindowSurface.h"

bool WindowSink::Show(const std::uint32_t* first, int pitch, int x, int y, int w, int h) {
    platform::WindowSurface surface;
    if (!platform::LockWindowSurface(hwnd_, surface)) return false;
    if (!gfx::CutToOutput(surface.width, surface.height, first, pitch, x, y, w, h)) return false;
    auto* out = reinterpret_cast<std::uint8_t*>(surface.pixels);
    for (int row = 0; row < h; ++row) {
        std::memcpy(out + static_cast<std::ptrdiff_t>(y + row) * surface.pitch + x * 4,
                    first + static_cast<std::ptrdiff_t>(row) * pitch,
                    static_cast<std::size_t>(w) * 4);
    }
    const RECT rect{x, y, x + w, y + h};
    platform::UpdateWindowSurface(hwnd_, &rect, 1);
    return true;
}
