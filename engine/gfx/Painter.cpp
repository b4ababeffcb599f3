/*
 * Passes drawing calls on to one current BatchPainter, which is the back buffer unless BeginScene
 * selected a scene from the pool. What the Add calls collect is replayed by EndScene, which can
 * then show the back buffer's dirty part on the output sink and makes the back buffer current
 * again. Init has to succeed first, as it creates the back buffer, the output and the default
 * font. Without a current target, drawing calls do nothing and report false or zero.
 */
#include "engine/gfx/Painter.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/HostFile.h"
#include "engine/core/IntRange.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/WindowSink.h"
#include "platform/win/Window.h"

using namespace core;

namespace gfx {

namespace {

// Size of TextOutF's buffer with the terminator: longer text is cut to 10239 bytes.
constexpr std::size_t kTextOutBuffer = 10240;

PoolView<BatchPainter> ScenePool() {
    return PoolView<BatchPainter>(EnginePools::Scenes());
}

// Changes an unknown format to kImageQxh in the caller's variable, so that the extension and the
// format later given to SaveTo agree.
const char* ExtensionOf(int& format) {
    switch (format) {
        case kImageBmp:
            return "BMP";
        case kImagePng:
            return "PNG";
        case kImageJpg:
            return "JPG";
        case kImageTga:
            return "TGA";
        default:
            format = kImageQxh;
            return "QXH";
    }
}

}  // namespace

Painter::~Painter() = default;

void Painter::Clear(std::uint32_t argb) {
    if (current_) current_->SetClearColor(argb);
}

// Scenes do not nest: a second call before EndScene fails and leaves the running scene and its
// target as they were.
bool Painter::BeginScene(HSCENE scene) {
    if (inScene_) {
        LogPrintf(1, "Can't begin scene!");
        return false;
    }
    inScene_ = true;
    // A handle of 0, or one the pool does not know, falls back to the back buffer.
    BatchPainter* target = scene ? ScenePool().Get(scene) : nullptr;
    current_ = target ? target : backBuffer_.get();
    if (current_) current_->Reset();
    return true;
}

// Replay comes before PresentDirty so that the output gets the finished pixels. A pooled scene is
// never shown from here, whatever present says; it reaches the back buffer through DrawScene.
void Painter::EndScene(bool present) {
    if (current_) {
        current_->Replay();
        if (present && current_ == backBuffer_.get() && output_) current_->PresentDirty(*output_);
    }
    current_ = backBuffer_.get();
    inScene_ = false;
}

// Without a device context the painter's own output is used. With one, its window gets a sink that
// lives only for this call, and a context that belongs to no window fails.
bool Painter::Present(HDC hdc, const POINT* dst, const RECT* src) {
    if (!backBuffer_) return false;
    if (!hdc) return output_ && backBuffer_->Present(*output_, dst, src);
    const HWND target = WindowFromDC(hdc);
    if (!target) return false;
    WindowSink sink(target);
    return backBuffer_->Present(sink, dst, src);
}

// Draws straight to the back buffer, even while another scene is current. The back buffer itself
// is refused as a source.
bool Painter::DrawScene(HSCENE scene, int x, int y, int sx, int sy, int w, int h) {
    BatchPainter* source = scene ? ScenePool().Get(scene) : nullptr;
    if (!source || !backBuffer_ || source == backBuffer_.get()) return false;
    return source->DrawTo(*backBuffer_, x, y, sx, sy, w, h);
}

// A given name is used as it stands, with no extension added; only the automatic names get one
// from the format.
bool Painter::SaveScreenshot(const char* name, int format) {
    if (!backBuffer_) return false;
    const char* extension = ExtensionOf(format);
    std::string path;
    if (name) {
        path = core::ToHostPath(ResolvePath(name));
    } else {
        char pattern[32];
        std::snprintf(pattern, sizeof pattern, "Shot???.%s", extension);
        int count = 0;
        // The first call starts the search with the pattern, and calls with null continue it.
        for (const char* found = EnumFiles(pattern); found; found = EnumFiles(nullptr)) ++count;
        // The count of existing shots names the new one, as long as that name is free; with
        // gaps in the numbering the next free number is taken instead of replacing a shot.
        for (int number = count; number < 1000; ++number) {
            // With Shot000, Shot001 and Shot003 present the count is 3; Shot003 is taken, so the
            // new file is Shot004 and the gap at 002 stays.
            char file[32];
            std::snprintf(file, sizeof file, "Shot%03d.%s", number, extension);
            const std::string candidate = ResolvePath(file);
            if (!core::IsHostFile(candidate) && !core::IsHostDirectory(candidate)) {
                path = core::ToHostPath(candidate);
                break;
            }
        }
        // Reached without a path when no number from the count up to 999 is free.
        if (path.empty()) return false;
    }
    return backBuffer_->SaveTo(path.c_str(), format);
}

bool Painter::Resize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (!backBuffer_) {
        backBuffer_.reset(new (std::nothrow) BatchPainter);
        if (!backBuffer_) return false;
        // Only a newly created back buffer becomes current; resizing an existing one leaves the
        // target of a running scene alone.
        current_ = backBuffer_.get();
    }
    return backBuffer_->SetSize(width, height);
}

int Painter::GetWidth() {
    return backBuffer_ ? backBuffer_->GetWidth() : 0;
}

int Painter::GetHeight() {
    return backBuffer_ ? backBuffer_->GetHeight() : 0;
}

// Marks the whole back buffer, while Invalidate works on the current target.
void Painter::InvalidateAll() {
    if (backBuffer_) backBuffer_->Invalidate(nullptr);
}

void Painter::Invalidate(const RECT* rect) {
    if (current_) current_->Invalidate(rect);
}

void Painter::GetDirtyRect(RECT* out) {
    if (out) *out = current_ ? current_->GetDirtyRect() : RECT{};
}

void Painter::SetClip(int x, int y, int w, int h) {
    if (current_) current_->SetClip(x, y, w, h);
}

void Painter::GetClip(RECT* out) {
    if (out) *out = current_ ? current_->GetClip() : RECT{};
}

void Painter::SetRedraw(bool on) {
    if (current_) current_->SetRedraw(on);
}

int Painter::SetBlendMode(int mode) {
    return current_ ? current_->SetBlendMode(mode) : 0;
}

int Painter::GetBlendMode() {
    return current_ ? current_->GetBlendMode() : 0;
}

bool Painter::DrawTexture(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb,
                          const TextureQuad* quad) {
    if (!current_ || !quad || quad->texture == 0 || quad->alpha == 0 || quad->x < 0 ||
        quad->y < 0 || quad->width <= 0 || quad->height <= 0)
        return false;
    // A zero in either dimension selects the quad's own size for both: w 64 and h 0 with a 32 x 32
    // quad tests 32 x 32. AddBlit still receives the original values.
    const bool sized = w != 0 && h != 0;
    if (!current_->HitsTarget(x, y, sized ? w : quad->width, sized ? h : quad->height))
        return false;
    return current_->AddBlit(clip, x, y, w, h, argb, *quad);
}

bool Painter::DrawShow(const RECT* clip, int x, int y, int, int, std::uint32_t value, HSHOW show) {
    return current_ && current_->AddShow(clip, x, y, value, show);
}

// The size arguments are ignored; the measured text decides whether the target is hit. A colour of
// 0 draws nothing and gives false.
bool Painter::DrawText(const RECT* clip, int x, int y, int, int, std::uint32_t argb,
                       const char* text) {
    const HXFONT font = GetFont();
    GlyphFont* glyphFont = GetXFont(font);
    if (!current_ || argb == 0 || !glyphFont || !text || !*text) return false;
    SIZE size;
    glyphFont->MeasureText(&size, text);
    if (!current_->HitsTarget(x, y, size.cx, size.cy)) return false;
    return current_->AddText(clip, x, y, size.cx, size.cy, argb, font, text);
}

bool Painter::FillRect(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb) {
    if (!current_ || !current_->HitsTarget(x, y, w, h)) return false;
    return current_->AddFillRect(clip, x, y, w, h, argb);
}

bool Painter::FrameRect(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb) {
    return current_ && current_->AddFrameRect(clip, x, y, w, h, argb);
}

bool Painter::DrawLine(const RECT* clip, int x0, int y0, int x1, int y1, std::uint32_t argb) {
    return current_ && current_->AddLine(clip, x0, y0, x1, y1, argb);
}

void Painter::TextOutF(const RECT* clip, int x, int y, bool invalidate, std::uint32_t argb,
                       const char* format, ...) {
    if (!format) return;
    const std::unique_ptr<char[]> text(new (std::nothrow) char[kTextOutBuffer]());
    if (!text) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text.get(), kTextOutBuffer, format, args);
    va_end(args);
    GlyphFont* font = GetXFont(GetFont());
    if (!font) return;
    if (invalidate) {
        SIZE size;
        font->MeasureText(&size, text.get());
        // Far edges past the int range are held to it.
        const RECT box{x, y, ClampToInt(1LL * x + size.cx), ClampToInt(1LL * y + size.cy)};
        // Invalidates the current target over the measured text before drawing it. An x of
        // 2147483600 with a width of 100 would overflow, so the right edge becomes 2147483647.
        Invalidate(&box);
    }
    DrawText(clip, x, y, 0, 0, argb, text.get());
}

// Returns the stored handle, which is 0 while the default font is in use; passing that value back
// restores the default.
HXFONT Painter::SetFont(HXFONT font) {
    const HXFONT previous = currentFont_;
    currentFont_ = font;
    return previous;
}

HXFONT Painter::GetDefaultFont() {
    return defaultFont_;
}

HXFONT Painter::GetFont() {
    return currentFont_ ? currentFont_ : defaultFont_;
}

// A given sink takes precedence over the window and stays the caller's, so it has to outlive its
// use here; otherwise the painter creates and owns a WindowSink.
bool Painter::Init(HWND hwnd, int width, int height, PresentSink* sink) {
    if (!hwnd && !sink) return false;
    window_ = hwnd;
    bool ok = width > 0 && height > 0 && !backBuffer_;
    if (ok) {
        if (sink) {
            output_ = sink;
        } else {
            windowSink_ = std::make_unique<WindowSink>(hwnd);
            output_ = windowSink_.get();
        }
        defaultFont_ = CreateXFont("宋体", 12, 0);
        ok = defaultFont_ != 0;
    }
    if (ok) {
        SetFont(0);
        ok = Resize(width, height);
    }
    // Undoes a partial start, such as a font created before Resize failed.
    if (!ok) Release();
    return ok;
}

bool Painter::Release() {
    if (!window_ && !output_) return true;
    // The back buffer goes first, then the output. The check above makes a repeated call do
    // nothing.
    backBuffer_.reset();
    current_ = nullptr;
    windowSink_.reset();
    output_ = nullptr;
    window_ = nullptr;
    FreeXFont(defaultFont_);
    defaultFont_ = 0;
    return true;
}

Painter* NewPainter(HWND hwnd, int width, int height, PresentSink* sink) {
    std::unique_ptr<Painter> painter(new (std::nothrow) Painter);
    if (!painter || !painter->Init(hwnd, width, height, sink)) return nullptr;
    return painter.release();
}

// Release is called explicitly because the defaulted destructor does not call it, and the default
// font is freed there. Clearing the caller's pointer makes a second call harmless.
void DeletePainter(Painter** painter) {
    if (!painter || !*painter) return;
    (*painter)->Release();
    delete *painter;
    *painter = nullptr;
}

}  // namespace gfx
