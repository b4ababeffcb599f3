/*
 * Draw calls are stored in flat arrays during a frame and played back later into a 32-bit surface,
 * so that unchanged parts need no repainting. An Add call works out its clip, stores any side data
 * (a quad, text bytes) and then a command that refers to it by index. Replay walks the commands in
 * recording order and picks out those that meet the dirty region. PresentDirty has to follow it,
 * because it empties that region after copying it to the sink. Reset drops the commands for the
 * next frame, while the surface, the dirty region and the blend mode carry over.
 */
#include "engine/gfx/BatchPainter.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "engine/core/IntRange.h"
#include "engine/core/ShowHandles.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/gfx/PresentSink.h"
#include "engine/gfx/ShowDrawer.h"
#include "engine/gfx/TextureHandles.h"

using namespace core;
using namespace media;

namespace gfx {

namespace {

// One slot for the whole process, created at the first call, so installing a drawer during static
// initialisation works too.
ShowDrawer*& InstalledShowDrawer() {
    static ShowDrawer* drawer = nullptr;
    return drawer;
}

// (x, y, x + w, y + h) with the far edges held to the int range.
RECT Span(int x, int y, int w, int h) {
    // The factor 1LL widens the sum before it is clamped: x = 2147483640 with w = 100 gives a
    // right edge of 2147483647 instead of a negative one. A negative w or h yields an empty
    // rectangle.
    return RECT{x, y, core::ClampToInt(1LL * x + w), core::ClampToInt(1LL * y + h)};
}

}  // namespace

// Hands back the drawer installed before, so a caller can put it back later. The slot does not own
// the drawer, which must stay alive while installed; with null installed, Replay skips shows.
ShowDrawer* SetShowDrawer(ShowDrawer* drawer) {
    return std::exchange(InstalledShowDrawer(), drawer);
}

ShowDrawer* GetShowDrawer() {
    return InstalledShowDrawer();
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet leave crossed edges: (0, 0, 10, 10) and (20, 0, 30, 10) give
    // left 20 and right 10. Such a result is replaced by the default rectangle.
    if (IsEmpty(r)) r = RECT{};
    return r;
}

DibTarget::~DibTarget() = default;

bool DibTarget::Resize(int width, int height) {
    // Both sides must fit for the block to be kept. A replacement gets exactly the requested size
    // and none of the old pixels: 800x600 asked for 1000x100 becomes 1000x100.
    if (surface_ && surface_->GetWidth() >= width && surface_->GetHeight() >= height) return true;
    try {
        // The new block is made before the old one goes, so a failure keeps the old surface.
        surface_ = std::make_unique<Texture>(width, height, 0u);
    } catch (...) {
        return false;
    }
    return true;
}

BatchPainter::~BatchPainter() {
    // The pool must not keep a handle to the surface that dies with this target.
    if (ownQuad_.texture > 0) TexturePool().Remove(ownQuad_.texture);
}

bool BatchPainter::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // An unchanged size keeps the pixels, the handle and the dirty region as they are.
    if (surface_ && width == full_.right && height == full_.bottom) return true;
    // Resize may destroy this surface, so the old pointer serves for comparison below and is not
    // dereferenced.
    Texture* old = surface_.get();
    if (!Resize(width, height)) return false;
    // The pool entry is removed only while it still refers to this target's surface; otherwise the
    // handle's entry belongs to something else and must stay.
    if (ownQuad_.texture > 0 && TexturePool().Get(ownQuad_.texture) == old)
        TexturePool().Remove(ownQuad_.texture);
    const int handle = TexturePool().Add(surface_.get());
    // A failed registration does not fail the resize; the target still draws, but DrawTo refuses
    // while the handle is 0. The handle may differ after each size change, so callers should fetch
    // it again.
    ownQuad_.texture = handle > 0 ? handle : 0;
    full_ = RECT{0, 0, width, height};
    dirty_.Set(full_);
    return true;
}

// Commands hold indices into the other arrays, so all of them are emptied together.
void BatchPainter::Reset() {
    clip_ = RECT{};
    commands_.Reset();
    vertices_.Reset();
    quads_.Reset();
    texts_.Reset();
    textBytes_.Reset();
}

bool BatchPainter::Invalidate(const RECT* rect) {
    if (!rect) {
        dirty_.Set(full_);
        return true;
    }
    // Cutting to the full rectangle first keeps pixels outside the target's current size out of
    // the dirty region.
    const RECT cut = Intersect(*rect, full_);
    if (IsEmpty(cut)) return false;
    dirty_.Add(cut);
    return true;
}

// A zero width or height removes the clip, and so does a negative one, because an empty clip
// counts as none.
void BatchPainter::SetClip(int x, int y, int w, int h) {
    // Far edges past the int range are held to it: a wrapped edge would make the clip empty,
    // which means no clip at all.
    clip_ = (w == 0 || h == 0) ? RECT{} : Span(x, y, w, h);
}

void BatchPainter::SetRedraw(bool on) {
    if (on) {
        redrawMode_ = 0;
        // Replay discards the dirty region while drawing is stopped, so what changed meanwhile is
        // unknown and everything is repainted.
        dirty_.Set(full_);
    } else {
        // The frame under way is still drawn and shown; PresentDirty then moves the mode on to 1.
        redrawMode_ = 2;
    }
}

int BatchPainter::SetBlendMode(int mode) {
    const int previous = blendMode_;
    // The mode is copied into each command as it is recorded, so a change affects later commands
    // and leaves earlier ones alone.
    blendMode_ = (mode >= 0 && mode <= 3) ? mode : 0;
    return previous;
}

bool BatchPainter::HitsTarget(int x, int y, int w, int h) const {
    return surface_ && surface_->ClipRect(x, y, w, h);
}

// An empty `out` with a true result means unclipped, so two clips that do not meet need the false
// result to tell them apart. With clip_ (0, 0, 100, 100), a call's (200, 0, 300, 50) gives false,
// whereas an empty call rectangle is ignored.
bool BatchPainter::EffectiveClip(const RECT* call, RECT& out) const {
    out = clip_;
    if (call && !IsEmpty(*call)) {
        out = IsEmpty(clip_) ? *call : Intersect(clip_, *call);
        if (IsEmpty(out)) return false;
    }
    return true;
}

// Stores the vertices and the command together or not at all. The command keeps an index instead
// of a pointer, because growing the array moves the vertices.
bool BatchPainter::Record(DrawKind kind, const RECT& clip, std::uint32_t parameter,
                          std::initializer_list<DrawVertex> vertices) {
    const std::size_t first = vertices_.Size();
    DrawVertex* v = vertices_.Append(vertices.size());
    if (!v) return false;
    DrawCommand* c = commands_.Append(1);
    if (!c) {
        vertices_.Truncate(first);
        return false;
    }
    std::copy(vertices.begin(), vertices.end(), v);
    *c = DrawCommand{kind,
                     static_cast<std::uint16_t>(blendMode_),
                     static_cast<std::uint32_t>(first),
                     static_cast<std::uint16_t>(vertices.size()),
                     clip,
                     parameter};
    return true;
}

bool BatchPainter::AddBlit(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb,
                           const TextureQuad& quad) {
    RECT effective;
    if (!EffectiveClip(clip, effective)) return true;
    std::uint32_t combined = 0;
    if (argb != 0) {
        // Adding 1 lets an opaque colour keep the quad's alpha unchanged: 255 with 128 gives 256 *
        // 128 >> 8 = 128. A colour alpha of 128 with a quad alpha of 255 gives 129 * 255 >> 8 =
        // 128.
        const std::uint32_t alpha = (((argb >> 24) + 1) * quad.alpha) >> 8;
        combined = (argb & 0x00FFFFFFu) | alpha << 24;
    }
    const std::size_t index = quads_.Size();
    // The quad is copied, so the caller may alter its own afterwards, as DrawTo does with
    // ownQuad_.
    TextureQuad* copy = quads_.Append(1);
    if (!copy) return false;
    *copy = quad;
    // The first vertex carries the combined colour that the replay reads; the second carries the
    // size, where a zero side means the quad's own size.
    if (!Record(kDrawTexture, effective, static_cast<std::uint32_t>(index),
                {{x, y, combined}, {w, h, argb}})) {
        quads_.Truncate(index);
        return false;
    }
    return true;
}

// Three arrays grow in turn: bytes, text record, command. A failure undoes the earlier appends in
// reverse order, so no orphaned text stays behind. `text` must not be null.
bool BatchPainter::AddText(const RECT* clip, int x, int y, int width, int height,
                           std::uint32_t argb, HXFONT font, const char* text) {
    RECT effective;
    if (!EffectiveClip(clip, effective)) return true;
    // The terminating zero is stored as well, since the replay hands the bytes to the font as a C
    // string.
    const std::size_t length = std::strlen(text) + 1;
    const std::size_t offset = textBytes_.Size();
    char* bytes = textBytes_.Append(length);
    if (!bytes) return false;
    std::memcpy(bytes, text, length);
    const std::size_t index = texts_.Size();
    TextRecord* record = texts_.Append(1);
    if (record) {
        *record = TextRecord{font, static_cast<std::uint32_t>(offset),
                             static_cast<std::uint32_t>(length), 0};
        if (Record(kDrawText, effective, static_cast<std::uint32_t>(index),
                   {{x, y, argb}, {width, height, argb}}))
            return true;
        texts_.Truncate(index);
    }
    textBytes_.Truncate(offset);
    return false;
}

bool BatchPainter::AddShow(const RECT* clip, int x, int y, std::uint32_t value, HSHOW show) {
    RECT effective;
    if (!EffectiveClip(clip, effective)) return true;
    // A show has one vertex and no size, so code that reads a second vertex must not be used on
    // this kind.
    return Record(kDrawShow, effective, static_cast<std::uint32_t>(show), {{x, y, value}});
}

bool BatchPainter::AddFillRect(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb) {
    RECT effective;
    if (!EffectiveClip(clip, effective)) return true;
    return Record(kDrawFill, effective, 0, {{x, y, argb}, {w, h, argb}});
}

bool BatchPainter::AddFrameRect(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb) {
    RECT effective;
    if (!EffectiveClip(clip, effective)) return true;
    return Record(kDrawOutline, effective, 0, {{x, y, argb}, {w, h, argb}});
}

bool BatchPainter::AddLine(const RECT* clip, int x0, int y0, int x1, int y1, std::uint32_t argb) {
    RECT effective;
    if (!EffectiveClip(clip, effective)) return true;
    // The second vertex is the line's end point, not a size as in the rectangle commands.
    return Record(kDrawLine, effective, 0, {{x0, y0, argb}, {x1, y1, argb}});
}

void BatchPainter::ReplayTexture(const DrawCommand& command, const RECT& region) {
    const TextureQuad& quad = quads_[command.parameter];
    // The handle is resolved at replay time, so a texture removed since the recording draws
    // nothing.
    const Texture* texture = TexturePool().Get(quad.texture);
    if (!texture) return;
    const DrawVertex& at = vertices_[command.firstVertex];
    const DrawVertex& size = vertices_[command.firstVertex + 1];
    Texture& surface = *surface_;
    // With both sides non-zero the quad is tiled over the area, using the quad's alpha but neither
    // the command's colour nor its blend mode.
    if (size.x != 0 && size.y != 0) {
        surface.Tile(at.x, at.y, size.x, size.y, *texture, quad.x, quad.y, quad.width, quad.height,
                     quad.alpha, &region);
        return;
    }
    const RECT r = Intersect(Span(at.x, at.y, quad.width, quad.height), region);
    if (IsEmpty(r)) return;
    // The source moves with the cut: at.x = 10, r.left = 15 and quad.x = 32 read from column 37,
    // so pieces drawn for different dirty rectangles join up.
    const int sx = quad.x + (r.left - at.x), sy = quad.y + (r.top - at.y);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The quad's alpha is already part of this colour from AddBlit, so it is not passed again.
    if (at.argb != 0) {
        switch (command.blendMode) {
            case kBlendAdditive:
                surface.BlendColorAdditive(r.left, r.top, *texture, sx, sy, w, h, at.argb);
                break;
            case kBlendSubtractive:
                surface.BlendColorSubtractive(r.left, r.top, *texture, sx, sy, w, h, at.argb);
                break;
            case kBlendGrey:
                surface.BlendColorGrey(r.left, r.top, *texture, sx, sy, w, h, at.argb);
                break;
            default:
                surface.BlendColor(r.left, r.top, *texture, sx, sy, w, h, at.argb);
                break;
        }
        return;
    }
    switch (command.blendMode) {
        case kBlendAdditive:
            surface.BlitAdditive(r.left, r.top, *texture, sx, sy, w, h, quad.alpha);
            break;
        case kBlendSubtractive:
            surface.BlitSubtractive(r.left, r.top, *texture, sx, sy, w, h, quad.alpha);
            break;
        case kBlendGrey:
            surface.BlitGrey(r.left, r.top, *texture, sx, sy, w, h, quad.alpha);
            break;
        default:
            // Full alpha takes the plain copy, and zero alpha draws nothing.
            if (quad.alpha == 255) {
                surface.Blit(r.left, r.top, *texture, sx, sy, w, h);
            } else if (quad.alpha != 0) {
                surface.BlitAlpha(r.left, r.top, *texture, sx, sy, w, h, quad.alpha);
            }
            break;
    }
}

void BatchPainter::ReplayText(const DrawCommand& command, const RECT& region) {
    const DrawVertex& at = vertices_[command.firstVertex];
    const DrawVertex& size = vertices_[command.firstVertex + 1];
    if (size.x <= 0 || size.y <= 0) return;
    // The cut rectangle is passed as a clip while the text origin stays put, so glyphs land in the
    // same place for each dirty rectangle.
    const RECT r = Intersect(Span(at.x, at.y, size.x, size.y), region);
    if (IsEmpty(r)) return;
    const TextRecord& record = texts_[command.parameter];
    GlyphFont* font = GetXFont(record.font);
    if (!font) return;
    // The colour is state of the font object, which other commands may share, so it is set before
    // each draw.
    font->SetColor(at.argb);
    // The pointer is formed here from an offset because the byte array may have moved while later
    // texts were recorded.
    const char* text = textBytes_.Data() + record.offset;
    switch (command.blendMode) {
        case kBlendAdditive:
            font->DrawTextAdditive(*surface_, at.x, at.y, text, &r);
            break;
        case kBlendSubtractive:
            font->DrawTextSubtractive(*surface_, at.x, at.y, text, &r);
            break;
        case kBlendGrey:
            font->DrawTextGrey(*surface_, at.x, at.y, text, &r);
            break;
        default:
            font->DrawText(*surface_, at.x, at.y, text, &r);
            break;
    }
}

void BatchPainter::Replay() {
    if (!surface_) return;
    // Dropping the region here also leaves PresentDirty nothing to copy. A pending clear colour is
    // kept until drawing resumes.
    if (redrawMode_ == 1) {
        dirty_.Clear();
        return;
    }
    // The clear happens once per request and touches every pixel, so the whole target becomes
    // dirty. Zero stands for no request.
    if (clearColour_ != 0) {
        dirty_.Set(full_);
        surface_->Fill(clearColour_);
        clearColour_ = 0;
    }
    if (dirty_.IsEmpty()) return;
    const RECT& bounds = dirty_.Bounds();
    const std::span<const RECT> rects = dirty_.Rects();
    for (std::size_t i = 0; i < commands_.Size(); ++i) {
        const DrawCommand& command = commands_[i];
        const RECT clip = IsEmpty(command.clip) ? bounds : Intersect(command.clip, bounds);
        if (IsEmpty(clip)) continue;
        const DrawVertex& v0 = vertices_[command.firstVertex];
        switch (command.kind) {
            case kDrawTexture:
            case kDrawText:
            case kDrawFill: {
                // Only the rectangles that meet what the command covers.
                const RECT extent = Intersect(Extent(command), clip);
                if (IsEmpty(extent)) break;
                // The dirty rectangles do not overlap, so a blended command changes a pixel once
                // even when it spans several of them.
                for (const RECT& rect : rects) {
                    // Far edges are exclusive: an extent ending at 10 and a rectangle starting at
                    // 10 do not meet.
                    if (rect.left < extent.right && extent.left < rect.right &&
                        rect.top < extent.bottom && extent.top < rect.bottom)
                        ReplayCut(command, Intersect(clip, rect));
                }
                break;
            }
            case kDrawShow: {
                // The show is looked up now, so one that has left the pool since the recording is
                // skipped.
                FlashShow* show = ShowPool().Get(static_cast<int>(command.parameter));
                if (show && GetShowDrawer())
                    GetShowDrawer()->DrawShow(*show, *surface_, v0.x, v0.y);
                break;
            }
            case kDrawOutline: {
                // A rectangle without width or height has no outline; the surface's clipping
                // would take a zero size as reaching its edge and outline all of that.
                const DrawVertex& v1 = vertices_[command.firstVertex + 1];
                if (v1.x > 0 && v1.y > 0) surface_->RectOutline(v0.x, v0.y, v1.x, v1.y, v0.argb);
                break;
            }
            case kDrawLine: {
                const DrawVertex& v1 = vertices_[command.firstVertex + 1];
                surface_->Line(v0.x, v0.y, v1.x, v1.y, v0.argb);
                break;
            }
            default:
                break;
        }
    }
}

// The choice between the quad's size and the recorded one must match ReplayTexture, or Replay
// would skip dirty rectangles that the texture reaches.
RECT BatchPainter::Extent(const DrawCommand& command) const {
    const DrawVertex& at = vertices_[command.firstVertex];
    const DrawVertex& size = vertices_[command.firstVertex + 1];
    if (command.kind == kDrawTexture && (size.x == 0 || size.y == 0)) {
        const TextureQuad& quad = quads_[command.parameter];
        return Span(at.x, at.y, quad.width, quad.height);
    }
    return Span(at.x, at.y, size.x, size.y);
}

void BatchPainter::ReplayCut(const DrawCommand& command, const RECT& region) {
    switch (command.kind) {
        case kDrawTexture:
            ReplayTexture(command, region);
            break;
        case kDrawText:
            ReplayText(command, region);
            break;
        // Replay sends textures, texts and fills here, so the default case is the fill.
        default: {
            const DrawVertex& v0 = vertices_[command.firstVertex];
            const DrawVertex& v1 = vertices_[command.firstVertex + 1];
            const RECT r = Intersect(Span(v0.x, v0.y, v1.x, v1.y), region);
            if (!IsEmpty(r))
                surface_->FillRect(r.left, r.top, r.right - r.left, r.bottom - r.top, v0.argb);
            break;
        }
    }
}

void BatchPainter::PresentDirty(PresentSink& sink) {
    if (surface_ && !dirty_.IsEmpty()) {
        sink.BeginGroup();
        for (const RECT& r : dirty_.Rects())
            surface_->Present(sink, r.left, r.top, r.left, r.top, r.right - r.left,
                              r.bottom - r.top);
        sink.EndGroup();
        dirty_.Clear();
    }
    // This stands outside the test above, so a requested stop takes effect even when nothing was
    // dirty.
    if (redrawMode_ == 2) redrawMode_ = 1;
}

bool BatchPainter::Present(PresentSink& sink, const POINT* dst, const RECT* src) const {
    if (!surface_) return false;
    // Presenting is bounded by the full rectangle: a surface kept larger after a shrink holds
    // stale pixels beyond it. An empty source shows nothing (a zero size would reach the edge).
    const RECT asked = src ? *src : full_;
    const RECT s = Intersect(asked, full_);
    if (IsEmpty(s)) return false;
    // The default position comes from the uncut source; the shift below then accounts for the cut.
    const POINT at = dst ? *dst : POINT{asked.left, asked.top};
    // The destination moves with a cut on the source's left or top, in 64 bits.
    const long long dx = 1LL * at.x + s.left - asked.left, dy = 1LL * at.y + s.top - asked.top;
    // A source (-10, 0, 50, 50) sent to (100, 100) is cut at left 0 and lands at x = 110. The cut
    // can only push the destination right or down, so just the upper limit needs a test.
    if (dx > INT_MAX || dy > INT_MAX) return false;
    return surface_->Present(sink, static_cast<int>(dx), static_cast<int>(dy), s.left, s.top,
                             s.right - s.left, s.bottom - s.top);
}

// Records the handle, not the pixels: `target` shows what this surface holds when `target` is
// replayed, so this target should be replayed first.
bool BatchPainter::DrawTo(BatchPainter& target, int x, int y, int sx, int sy, int w, int h) {
    if (!surface_ || ownQuad_.texture <= 0) return false;
    ownQuad_.x = sx;
    ownQuad_.y = sy;
    ownQuad_.width = w;
    ownQuad_.height = h;
    ownQuad_.alpha = 255;
    // The target's clip is set aside so the copy is recorded unclipped, then restored whether or
    // not the recording succeeded. The target's blend mode still applies.
    const RECT saved = target.clip_;
    target.clip_ = RECT{};
    const bool ok = target.AddBlit(nullptr, x, y, 0, 0, 0, ownQuad_);
    target.clip_ = saved;
    return ok;
}

bool BatchPainter::SaveTo(const char* hostPath, int format) const {
    if (!surface_ || !hostPath) return false;
    // "x": the file is created here or the save fails; an existing file is never replaced.
    std::FILE* file = std::fopen(hostPath, "wbx");
    if (!file) return false;
    // The surface's own size is written, which can be larger than the current target size after a
    // shrink.
    const Texture& s = *surface_;
    bool ok = false;
    switch (format) {
        case kImageBmp:
            ok = WriteBMP(file, s.GetPixels(), s.GetPitch(), s.GetWidth(), s.GetHeight());
            break;
        case kImagePng:
            ok = WritePNG(file, s.GetPixels(), s.GetPitch(), s.GetWidth(), s.GetHeight(), true);
            break;
        case kImageJpg:
            ok = WriteJPEG(file, s.GetPixels(), s.GetPitch(), s.GetWidth(), s.GetHeight());
            break;
        case kImageTga:
            ok = WriteTGA(file, s.GetPixels(), s.GetPitch(), s.GetWidth(), s.GetHeight());
            break;
        // Any other format value selects this writer instead of failing.
        default:
            ok = s.SaveQxh(file, true);
            break;
    }
    // Closing comes first in the expression so that the file is closed even after a failed write.
    // A close that fails, for instance while flushing buffered data, fails the save as well.
    return std::fclose(file) == 0 && ok;
}

}  // namespace gfx
