// Glyph fonts: text drawn by the engine's own renderer. Each character of a font is rendered
// once into a Glyph, a small Texture whose alpha holds the coverage, and kept under its code
// page 936 character code (one byte, or lead byte * 256 + trail byte) for the life of the
// font. Text is drawn by blending these masks in the text colour with the tinted forms of the
// blend modes.
//
// Layout is fixed-advance: single-byte codes up to 128 advance by the font's average width,
// all higher codes by its maximum width; CR and LF each start a new line; other control bytes
// take no space. So measuring never needs a glyph.
//
// Fonts are known by HXFONT handles in the engine's font pool.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/EnginePools.h"
#include "engine/gfx/FontTypes.h"
#include "engine/gfx/ScratchBlocks.h"
#include "engine/gfx/Texture.h"
#include "platform/win/Sync.h"

namespace gfx {

class GlyphRasterizer;

// Flags of CreateXFont and CreateXFontIndirect.
enum : DWORD {
    kFontLight = 1,  // weight 300
    kFontBold = 2,   // weight 700
    kFontHeavy = 4,  // weight 900 (wins over the other two)
    kFontItalic = 8,
    kFontUnderline = 16,
    kFontSmooth = 0x10000000,  // 65-level glyphs instead of two-level ones
};

class Glyph : public Texture {
public:
    // The surface is the black box; an empty glyph (a character without outline) has a
    // transparent 1 x 1 surface and reports the font's average width and line height.
    Glyph(int surfaceWidth, int surfaceHeight) : Texture(surfaceWidth, surfaceHeight, 0u) {}

    int width = 0;
    int height = 0;
    int originX = 0;    // left of the black box relative to the pen
    int topOffset = 0;  // from the top of the text line to the top of the black box
    int cellIncX = 0;
    int cellIncY = 0;
    bool blank = false;  // made for a character without outline; draws nothing
};

class GlyphFont {
public:
    static constexpr std::uint32_t kGlyphSlots = 65535;

    GlyphFont();
    ~GlyphFont();
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;

    // A given logical font replaces the defaults (height 12, weight 400, "宋体"); then the
    // flags apply. False when no installed face can stand for it.
    bool Create(const LOGFONTA* font, DWORD flags);

    void SetColor(std::uint32_t argb) { colour_ = argb; }
    std::uint32_t GetColor() const { return colour_; }
    int GetLineHeight() const { return metrics_.tmHeight; }
    const LOGFONTA* GetLogFont() const { return &logFont_; }
    const TEXTMETRICA& GetTextMetrics() const { return metrics_; }

    // Widest line and tmHeight x (CR and LF bytes + 1); an empty text gives (0, tmHeight).
    void MeasureText(SIZE* out, const char* text) const;

    // Makes the glyph of `code` when its slot is empty; under the font's lock.
    void LoadGlyph(std::uint32_t code);
    const Glyph* GetGlyph(std::uint32_t code) const {
        return code < kGlyphSlots ? glyphs_[code].get() : nullptr;
    }
    // How many characters were asked of the face so far (each at most once per font).
    int OutlineRequests() const { return outlineRequests_; }
    // The memory the glyphs made so far take (their surfaces and records).
    std::size_t GlyphBytes() const { return glyphBytes_.load(std::memory_order_relaxed); }
    // Forgets every glyph made; each is made again at its next use. Only while no other
    // thread draws with the font.
    void DropGlyphs();

    // Draws `text` with its first line's top-left corner at (x, y), cut to `clip` (null: the
    // target). The forms differ in the tinted operation they blend with.
    bool DrawText(Texture& target, int x, int y, const char* text, const RECT* clip);
    bool DrawTextAdditive(Texture& target, int x, int y, const char* text, const RECT* clip);
    bool DrawTextSubtractive(Texture& target, int x, int y, const char* text, const RECT* clip);
    bool DrawTextGrey(Texture& target, int x, int y, const char* text, const RECT* clip);

private:
    using TintOp = bool (Texture::*)(int, int, const Texture&, int, int, int, int, std::uint32_t);
    bool Draw(Texture& target, int x, int y, const char* text, const RECT* clip, TintOp op);

    CRITICAL_SECTION lock_;
    std::unique_ptr<std::unique_ptr<Glyph>[]> glyphs_;
    TEXTMETRICA metrics_;
    LOGFONTA logFont_;
    UINT outlineFormat_ = GGO_BITMAP;
    std::uint32_t colour_ = 0xFF000000u;
    std::unique_ptr<gfx::GlyphRasterizer> rasterizer_;
    int outlineRequests_ = 0;
    std::atomic<std::size_t> glyphBytes_{0};
    // Outline buffers: 8192 bytes kept for small outlines, a growing block for larger ones.
    gfx::ScratchBlocks<8192> scratch_;
};

// Font handles. CreateXFont builds a logical font of the face (at most 31 bytes of it are
// used), height and weight 400; both give 0 when no font can be made or the pool is full.
core::HXFONT CreateXFont(const char* face, int height, DWORD flags);
core::HXFONT CreateXFontIndirect(const LOGFONTA* font, DWORD flags);
// Removes a valid handle and destroys its font with its glyphs; anything else is ignored.
void FreeXFont(core::HXFONT font);
GlyphFont* GetXFont(core::HXFONT font);
const LOGFONTA* GetXFontLogFont(core::HXFONT font);
int GetXFontHeight(core::HXFONT font);
// {0, 0} for an invalid handle or a null or empty text.
SIZE MeasureXFontText(core::HXFONT font, const char* text);

}  // namespace gfx
