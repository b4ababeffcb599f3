#include "engine/gfx/GlyphRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/gfx/FontResolver.h"

namespace gfx {
namespace {

// One FreeType library for the process, never torn down: fonts still in the pool at exit keep
// their faces. Opening and closing faces goes through its lock; each face is used by one
// glyph font at a time.
struct Library {
    std::mutex lock;
    FT_Library library = nullptr;
    Library() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
};

Library& FreeType() {
    static Library* const lib = new Library;
    return *lib;
}

constexpr long long kMaxPixelHeight = 0xFFFF;

LONG Round26(FT_Pos v) {
    return static_cast<LONG>((v + 32) >> 6);
}

}  // namespace

struct GlyphRasterizer::Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face) {
            std::lock_guard<std::mutex> guard(FreeType().lock);
            FT_Done_Face(face);
        }
    }
};

GlyphRasterizer::~GlyphRasterizer() = default;

std::unique_ptr<GlyphRasterizer> GlyphRasterizer::Create(const LOGFONTA& font) {
    char name[LF_FACESIZE + 1] = {};
    std::memcpy(name, font.lfFaceName, LF_FACESIZE);
    const std::vector<FontFile> files = ResolveFontFace(name);
    Library& lib = FreeType();
    if (files.empty() || !lib.library) return nullptr;

    // FreeType sizes faces up to 0xFFFF pixels and holds larger requests to that, which would
    // leave the metrics apart from the glyphs; such heights (and -2^31, which has no
    // magnitude in an int) make no font.
    const long long magnitude = font.lfHeight < 0 ? -static_cast<long long>(font.lfHeight)
                                                  : static_cast<long long>(font.lfHeight);
    if (magnitude > kMaxPixelHeight) return nullptr;
    const int pixels = magnitude == 0 ? 12 : static_cast<int>(magnitude);
    std::unique_ptr<GlyphRasterizer> r(new GlyphRasterizer);
    r->bold_ = font.lfWeight >= 600;
    r->italic_ = font.lfItalic != 0;
    for (const FontFile& file : files) {
        auto face = std::make_unique<Face>();
        {
            std::lock_guard<std::mutex> guard(lib.lock);
            if (FT_New_Face(lib.library, file.path.c_str(), file.index, &face->face) != 0) {
                face->face = nullptr;
                continue;
            }
        }
        if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixels)) != 0) continue;
        r->faces_.push_back(std::move(face));
    }
    if (r->faces_.empty()) return nullptr;

    FT_Face primary = r->faces_.front()->face;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(primary, FT_SFNT_OS2));
    const double em = primary->units_per_EM ? primary->units_per_EM : 1000;
    // The ascent's share of the cell: the typographic ascender over the typographic em box
    // where the face has one, else the face's own ascender and descender.
    double ascentShare = 0.8;
    if (os2 && os2->version != 0xFFFF && os2->sTypoAscender > 0 && os2->sTypoDescender < 0) {
        ascentShare = os2->sTypoAscender / double(os2->sTypoAscender - os2->sTypoDescender);
    } else if (primary->ascender > 0 && primary->descender < 0) {
        ascentShare = primary->ascender / double(primary->ascender - primary->descender);
    }
    TEXTMETRICA& m = r->metrics_;
    m.tmHeight = pixels;
    m.tmAscent = static_cast<LONG>(std::lround(pixels * ascentShare));
    m.tmDescent = m.tmHeight - m.tmAscent;
    m.tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
    m.tmItalic = font.lfItalic;
    m.tmUnderlined = font.lfUnderline;
    m.tmCharSet = font.lfCharSet;
    // Narrow advance: the face's average width when it is that of a half-width character,
    // else the advance of a digit. Wide advance: a Chinese character's.
    const auto advanceOf = [&](char32_t c) -> LONG {
        for (const auto& f : r->faces_) {
            const FT_UInt index = FT_Get_Char_Index(f->face, c);
            if (index && FT_Load_Glyph(f->face, index, FT_LOAD_NO_BITMAP) == 0)
                return Round26(f->face->glyph->advance.x);
        }
        return 0;
    };
    if (os2 && os2->xAvgCharWidth > 0 && os2->xAvgCharWidth <= 0.6 * em) {
        m.tmAveCharWidth = static_cast<LONG>(std::lround(os2->xAvgCharWidth * pixels / em));
    } else {
        m.tmAveCharWidth = advanceOf(U'0');
    }
    m.tmMaxCharWidth = advanceOf(U'\u4E00');
    if (m.tmAveCharWidth <= 0) m.tmAveCharWidth = (pixels + 1) / 2;
    if (m.tmMaxCharWidth <= 0) m.tmMaxCharWidth = pixels;
    return r;
}

bool GlyphRasterizer::Render(std::uint32_t code, UINT format) {
    if (code == renderedCode_ && format == renderedFormat_) return renderedOk_;
    renderedCode_ = code;
    renderedFormat_ = format;
    renderedOk_ = false;
    rendered_.clear();
    renderedMetrics_ = {};

    const char32_t c = Cp936CodeToUnicode(code);
    if (c == 0) return false;
    FT_Face face = nullptr;
    FT_UInt index = 0;
    for (const auto& f : faces_) {
        index = FT_Get_Char_Index(f->face, c);
        if (index) {
            face = f->face;
            break;
        }
    }
    if (!face) return false;
    const bool mono = format == GGO_BITMAP;
    const FT_Int32 load = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face, index, load) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (bold_) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
        if (italic_) FT_GlyphSlot_Oblique(slot);
    }
    const FT_Pos advance = slot->advance.x + (bold_ ? 64 : 0);
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    renderedMetrics_.gmBlackBoxX = bitmap.width;
    renderedMetrics_.gmBlackBoxY = bitmap.rows;
    renderedMetrics_.gmptGlyphOrigin = {slot->bitmap_left, slot->bitmap_top};
    renderedMetrics_.gmCellIncX = static_cast<short>(Round26(advance));
    renderedMetrics_.gmCellIncY = 0;
    renderedOk_ = true;
    if (bitmap.width == 0 || bitmap.rows == 0) return true;  // a blank: size 0

    const std::size_t width = bitmap.width;
    const std::size_t rowBytes = OutlineRowBytes(format, width);
    rendered_.assign(rowBytes * bitmap.rows, 0);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const unsigned char* in = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::uint8_t* out = rendered_.data() + y * rowBytes;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            if (mono) {
                std::memcpy(out, in, (width + 7) / 8);
            } else {
                for (std::size_t x = 0; x < width; ++x)
                    out[x] = (in[x >> 3] >> (7 - (x & 7)) & 1) ? 64 : 0;
            }
        } else {
            for (std::size_t x = 0; x < width; ++x) {
                const unsigned g = in[x];
                if (mono) {
                    if (g >= 128) out[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
                } else {
                    out[x] = static_cast<std::uint8_t>((g * 64 + 127) / 255);
                }
            }
        }
    }
    // A black box without ink (a space) is a blank, as GDI reports it: no outline bytes.
    if (std::all_of(rendered_.begin(), rendered_.end(), [](std::uint8_t b) { return b == 0; }))
        rendered_.clear();
    return true;
}

DWORD GlyphRasterizer::GetGlyphOutline(std::uint32_t code, UINT format, GLYPHMETRICS& metrics,
                                       DWORD size, void* buffer) {
    if (format != GGO_BITMAP && format != GGO_GRAY8_BITMAP) return GDI_ERROR;
    if (!Render(code, format)) return GDI_ERROR;
    metrics = renderedMetrics_;
    const auto needed = static_cast<DWORD>(rendered_.size());
    if (buffer && size >= needed && needed > 0) std::memcpy(buffer, rendered_.data(), needed);
    return needed;
}

}  // namespace gfx
