// The font behind a GlyphFont: FreeType faces chosen by FontResolver, sized and measured the
// way GDI defines a font's metrics, and rendering one character at a time in the two outline
// formats the glyph font reads (GGO_BITMAP two-level rows, GGO_GRAY8_BITMAP 65-level rows,
// both padded to 4 bytes).
//
// Sizing: a positive height is the cell height. The faces the code names are built with
// their em equal to the cell, so the em is set to the height and the ascent is the face's own
// share of it; the narrow advance is the face's average width (half an em for the CJK faces),
// the wide advance that of a Chinese character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gfx/FontTypes.h"

namespace gfx {

// Bytes per row of an outline: a bit per pixel in GGO_BITMAP, a byte in GGO_GRAY8_BITMAP, each
// row padded to 4 bytes.
constexpr std::size_t OutlineRowBytes(UINT format, std::size_t width) {
    return format == GGO_BITMAP ? (width + 31) / 32 * 4 : (width + 3) / 4 * 4;
}

class GlyphRasterizer {
public:
    ~GlyphRasterizer();

    // Null when no face can be opened for the logical font or its height is above 65535
    // pixels either way (0 is the default of 12).
    static std::unique_ptr<GlyphRasterizer> Create(const LOGFONTA& font);

    const TEXTMETRICA& Metrics() const { return metrics_; }

    // GetGlyphOutline of GDI for a code page 936 character code: the size of the outline in
    // `format`, or GDI_ERROR for a character no face has. With a buffer of at least that size
    // the outline is written to it. Metrics are filled in both cases.
    DWORD GetGlyphOutline(std::uint32_t code, UINT format, GLYPHMETRICS& metrics, DWORD size,
                          void* buffer);

private:
    struct Face;
    GlyphRasterizer() = default;
    bool Render(std::uint32_t code, UINT format);

    std::vector<std::unique_ptr<Face>> faces_;
    TEXTMETRICA metrics_;
    bool bold_ = false;
    bool italic_ = false;

    // The last rendered character, so that the size query and the fetch render once.
    std::uint32_t renderedCode_ = 0xFFFFFFFF;
    UINT renderedFormat_ = 0;
    bool renderedOk_ = false;
    GLYPHMETRICS renderedMetrics_;
    std::vector<std::uint8_t> rendered_;
};

}  // namespace gfx
