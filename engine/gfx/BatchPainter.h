// One drawing target of the painter: a 32-bit surface and the draw commands recorded for it
// during a frame. The dirty region is a few rectangles that do not overlap; the replay draws
// the commands into each rectangle they meet, cut to it, and presenting copies only those
// rectangles.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/EnginePools.h"
#include "engine/gfx/BatchArray.h"
#include "engine/gfx/DirtyRegion.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/Texture.h"
#include "platform/win/WinTypes.h"

namespace gfx {

class PresentSink;

enum DrawKind : std::uint16_t {
    kDrawTexture = 0,
    kDrawText = 1,
    kDrawFill = 3,
    kDrawShow = 4,
    kDrawOutline = 5,
    kDrawLine = 6,
};

struct DrawCommand {
    std::uint16_t kind = 0;
    std::uint16_t blendMode = 0;
    std::uint32_t firstVertex = 0;  // 32 bits, so that a busy frame cannot wrap it
    std::uint16_t vertexCount = 0;
    RECT clip;                    // empty: none
    std::uint32_t parameter = 0;  // quad index, text record index or HSHOW
};

struct DrawVertex {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t argb = 0;
};

struct TextRecord {
    core::HXFONT font = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;  // with the terminating zero
    std::uint32_t reserved = 0;
};

// The surface of a target. It never shrinks: a smaller size keeps the block, and a larger one
// replaces it only once the new block exists, so a failed grow leaves the old surface usable.
class DibTarget {
public:
    DibTarget() = default;
    virtual ~DibTarget();
    DibTarget(const DibTarget&) = delete;
    DibTarget& operator=(const DibTarget&) = delete;

    bool Resize(int width, int height);
    Texture* Surface() { return surface_.get(); }
    const Texture* Surface() const { return surface_.get(); }

protected:
    std::unique_ptr<Texture> surface_;
};

constexpr bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
// The overlap of two rectangles; empty when they do not meet.
RECT Intersect(const RECT& a, const RECT& b);

class BatchPainter : public DibTarget {
public:
    BatchPainter() = default;
    ~BatchPainter() override;

    // (Re)sizes the target; the full and dirty rectangles become (0, 0, w, h) and the surface
    // is registered again in the texture pool under the own quad's handle.
    bool SetSize(int width, int height);
    int GetWidth() const { return full_.right; }
    int GetHeight() const { return full_.bottom; }

    // Empties the clip and the command arrays, keeping their memory.
    void Reset();
    // Null: all. Otherwise the rectangle cut to the full rectangle joins the dirty region;
    // false when nothing of it is left.
    bool Invalidate(const RECT* rect);
    // The bounding rectangle of the dirty region.
    const RECT& GetDirtyRect() const { return dirty_.Bounds(); }
    const DirtyRegion& GetDirtyRegion() const { return dirty_; }
    void SetClip(int x, int y, int w, int h);
    const RECT& GetClip() const { return clip_; }
    void SetClearColor(std::uint32_t argb) { clearColour_ = argb; }
    void SetRedraw(bool on);
    int GetRedrawMode() const { return redrawMode_; }
    // 0-3 are stored, anything else stores 0; returns the previous mode.
    int SetBlendMode(int mode);
    int GetBlendMode() const { return blendMode_; }
    core::HTEXTURE GetTextureHandle() const { return ownQuad_.texture; }

    // Whether (x, y, w, h) touches the surface (zero w or h: up to the edge).
    bool HitsTarget(int x, int y, int w, int h) const;

    // Recording. `clip` is the call's own rectangle or null; an empty effective clip records
    // nothing and still succeeds. False when an array cannot grow.
    bool AddBlit(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb,
                 const TextureQuad& quad);
    bool AddText(const RECT* clip, int x, int y, int width, int height, std::uint32_t argb,
                 core::HXFONT font, const char* text);
    bool AddShow(const RECT* clip, int x, int y, std::uint32_t value, core::HSHOW show);
    bool AddFillRect(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb);
    bool AddFrameRect(const RECT* clip, int x, int y, int w, int h, std::uint32_t argb);
    bool AddLine(const RECT* clip, int x0, int y0, int x1, int y1, std::uint32_t argb);

    // Draws the recorded commands that meet the dirty region into the surface. Commands cut
    // to their region are drawn into each rectangle they meet; outlines, lines and shows,
    // which are drawn whole, once when their clip meets the region's bounding rectangle.
    void Replay();
    // Copies the dirty region's rectangles to the sink and empties it; a pending stop of the
    // redraw takes effect.
    void PresentDirty(PresentSink& sink);
    // Copies `src` (null: the full rectangle), cut to the full rectangle, to `dst` (null:
    // src's top-left) of the sink; false when nothing of it is left.
    bool Present(PresentSink& sink, const POINT* dst, const RECT* src) const;
    // Records (sx, sy, w, h) of this target's surface at (x, y) of `target`.
    bool DrawTo(BatchPainter& target, int x, int y, int sx, int sy, int w, int h);
    // Writes the surface to a new file (never replacing one) in the given format.
    bool SaveTo(const char* hostPath, int format) const;

    std::size_t CommandCount() const { return commands_.Size(); }
    std::size_t CommandCapacity() const { return commands_.Capacity(); }

private:
    // The target's clip, narrowed by the call's; false when nothing is left.
    bool EffectiveClip(const RECT* call, RECT& out) const;
    bool Record(DrawKind kind, const RECT& clip, std::uint32_t parameter,
                std::initializer_list<DrawVertex> vertices);
    // The rectangle a texture, text or fill command can draw into, before its clip.
    RECT Extent(const DrawCommand& command) const;
    // A texture, text or fill command cut to `region`.
    void ReplayCut(const DrawCommand& command, const RECT& region);
    void ReplayTexture(const DrawCommand& command, const RECT& region);
    void ReplayText(const DrawCommand& command, const RECT& region);

    RECT full_;
    DirtyRegion dirty_;
    RECT clip_;
    int redrawMode_ = 0;  // 0 drawing; 2 drawing until the next present; 1 stopped
    int blendMode_ = 0;
    std::uint32_t clearColour_ = 0;
    TextureQuad ownQuad_;
    BatchArray<DrawCommand> commands_;
    BatchArray<DrawVertex> vertices_;
    BatchArray<TextureQuad> quads_;
    BatchArray<TextRecord> texts_;
    BatchArray<char, 10240> textBytes_;
};

}  // namespace gfx
