// The painter as the element tree uses it. The painter itself belongs to the graphics
// layer (engine/gfx/Painter.h); until that header exists this declares the operations the
// tree calls, with the same names and arguments, so the tree builds and can be tested
// against painters of its own.
#pragma once

#if __has_include("engine/gfx/Painter.h")
#include "engine/gfx/Painter.h"
#else

#include <cstdint>

#include "engine/core/EnginePools.h"
#include "engine/gfx/Texture.h"
#include "platform/win/WinTypes.h"

class Painter {
public:
    virtual void Clear(std::uint32_t argb) {}
    virtual bool BeginScene(HSCENE scene) { return true; }
    virtual void EndScene(bool present) {}
    virtual bool Present(HDC dc, const POINT* dst, const RECT* src) { return false; }
    virtual bool Resize(int width, int height) { return true; }
    virtual void InvalidateAll() {}
    virtual void Invalidate(const RECT* rect) {}
    virtual void GetClip(RECT* out) { *out = RECT{}; }
    virtual void SetClip(int x, int y, int width, int height) {}
    virtual void SetRedraw(bool on) {}
    virtual int SetBlendMode(int mode) { return 0; }
    virtual bool DrawTexture(const RECT* clip, int x, int y, int width, int height,
                             std::uint32_t argb, const TextureQuad* quad) {
        return false;
    }

    virtual ~Painter() = default;
};

// Without the graphics layer's painter no window painter can be made.
inline Painter* NewPainter(HWND, int, int) {
    return nullptr;
}
inline void DeletePainter(Painter** painter) {
    if (painter) *painter = nullptr;
}

#endif
