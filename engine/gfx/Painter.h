// Painter: the drawing interface of a top-level window. Elements never write pixels; during a
// frame they record draw commands (textures, text, fills, outlines, lines, Flash shows) with
// the current clip and blend mode on the current target and report what changed with
// Invalidate. EndScene replays the commands that meet the dirty rectangle into the back buffer
// and copies only that rectangle to the window.
//
// A frame: BeginScene(0), Clear(colour) when wanted, the recording calls, EndScene(true).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/EnginePools.h"
#include "engine/gfx/BatchPainter.h"
#include "engine/gfx/PresentSink.h"
#include "engine/gfx/Texture.h"
#include "platform/win/WinTypes.h"

namespace gfx {

class ParticleSystem;

class Painter {
public:
    Painter() = default;
    virtual ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // The next replay of the current target first fills it with argb; 0 = no clear.
    virtual void Clear(std::uint32_t argb);
    // Starts a frame on the scene named by the handle, or on the back buffer for 0 or a handle
    // that names no scene. False (and a warning) while a frame is open.
    virtual bool BeginScene(core::HSCENE scene);
    // Replays the current target; with present set and the back buffer current, copies the
    // dirty rectangle to the window.
    virtual void EndScene(bool present);
    // Copies src (null: all) of the back buffer to dst (null: src's corner) of the window the
    // device context belongs to, or of the painter's own output for a null context.
    virtual bool Present(HDC hdc, const POINT* dst, const RECT* src);
    virtual bool DrawScene(core::HSCENE scene, int x, int y, int sx, int sy, int w, int h);
    // Writes the back buffer to `name`, or to the next free "Shot%03d.<ext>" in the work
    // directory; an existing file is never replaced.
    virtual bool SaveScreenshot(const char* name, int format);
    virtual bool Resize(int width, int height);
    virtual int GetWidth();
    virtual int GetHeight();
    virtual void InvalidateAll();
    virtual void Invalidate(const RECT* rect);
    virtual void GetDirtyRect(RECT* out);
    // w = 0 or h = 0 removes the clip.
    virtual void SetClip(int x, int y, int w, int h);
    virtual void GetClip(RECT* out);
    virtual void SetRedraw(bool on);
    virtual int SetBlendMode(int mode);
    virtual int GetBlendMode();
    // Records a texture rectangle. With w and h both non-zero the picture is tiled over
    // (x, y, w, h); otherwise drawn at its own size. A colour other than 0 fills the picture's
    // alpha mask with that colour.
    virtual bool DrawTexture(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb,
                             const TextureQuad* quad);
    virtual bool DrawShow(const RECT* clip, int x, int y, int unused1, int unused2,
                          std::uint32_t value, core::HSHOW show);
    // Records text in the current font; colour 0 draws nothing.
    virtual bool DrawText(const RECT* clip, int x, int y, int unused1, int unused2,
                          std::uint32_t argb, const char* text);
    // Stores the colour over the rectangle, without blending.
    virtual bool FillRect(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb);
    virtual bool FrameRect(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb);
    virtual bool DrawLine(const RECT* clip, int x0, int y0, int x1, int y1, std::uint32_t argb);
    virtual void TextOutF(const RECT* clip, int x, int y, bool invalidate, std::uint32_t argb,
                          const char* format, ...) __attribute__((format(printf, 7, 8)));
    // 0 returns to the default font; returns the previous current font.
    virtual core::HXFONT SetFont(core::HXFONT font);
    virtual core::HXFONT GetDefaultFont();
    virtual core::HXFONT GetFont();
    // A particle system that draws through this painter; the caller owns it.
    virtual ParticleSystem* CreateParticleSystem(const void* description, int descriptionSize,
                                                 const TextureQuad* sprite, int hotX, int hotY);
    // Presents to the window's surface, or to `sink` when one is given (the window may then
    // be null).
    virtual bool Init(HWND hwnd, int width, int height, PresentSink* sink = nullptr);
    virtual bool Release();

    BatchPainter* GetBackBuffer() { return backBuffer_.get(); }
    BatchPainter* GetCurrentTarget() { return current_; }

private:
    HWND window_ = nullptr;
    std::unique_ptr<PresentSink> windowSink_;
    PresentSink* output_ = nullptr;
    core::HXFONT defaultFont_ = 0;
    core::HXFONT currentFont_ = 0;
    bool inScene_ = false;
    std::unique_ptr<BatchPainter> backBuffer_;
    BatchPainter* current_ = nullptr;
};

// A painter for the window (or for `sink`), or null when it cannot be made.
Painter* NewPainter(HWND hwnd, int width, int height, PresentSink* sink = nullptr);
// Releases and deletes the painter and clears the pointer.
void DeletePainter(Painter** painter);

}  // namespace gfx
