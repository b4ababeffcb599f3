/*
 * Measures text and draws it from cached glyph masks. Layout walks the text for both MeasureText
 * and Draw, so the two decode characters and break lines alike; Draw also has LoadGlyph render a
 * missing mask, then blends the clipped mask into the target. Create has to succeed first, since
 * it supplies the rasterizer and the metrics. The free functions at the end keep fonts in the
 * engine's pool and reach them by handle.
 */
#include "engine/gfx/GlyphFont.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "engine/core/IntRange.h"
#include "engine/gfx/FontResolver.h"
#include "engine/gfx/GlyphRasterizer.h"

using namespace core;

namespace gfx {

namespace {

// Walks a code page 936 text as the layout sees it: `onChar(code, penX, penY)` for every
// character, with the pen already advanced past it afterwards; CR and LF return the pen to
// the start of the next line.
template <typename OnChar>
// The pen moves in 64 bits: text placed near the ends of the int range (a page laid out far
// off screen) walks past them without wrapping.
void Layout(const char* text, const TEXTMETRICA& m, int x, int y, OnChar onChar) {
    long long penX = x, penY = y;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char b = *p;
        if (b == 13 || b == 10) {
            penX = x;
            penY += m.tmHeight;
            ++p;
            continue;
        }
        if (b < 32) {
            ++p;
            continue;
        }
        std::uint32_t code = b;
        if (gfx::IsCp936LeadByte(b)) {
            // The lead byte becomes the high half: bytes 0xCB 0xCE give 0xCBCE, or 52174. A lead
            // byte that ends the text is passed alone, or the pointer would step over the
            // terminator.
            code = b << 8 | p[1];
            p += p[1] ? 2 : 1;
        } else {
            ++p;
        }
        const int advance = onChar(code, penX, penY);
        penX += advance;
    }
}

// Code 128 is still narrow, while 255, a single byte but no lead byte, already takes the wide
// advance.
int Advance(const TEXTMETRICA& m, std::uint32_t code) {
    return code > 128 ? m.tmMaxCharWidth : m.tmAveCharWidth;
}

PoolView<GlyphFont> FontPool() {
    return PoolView<GlyphFont>(EnginePools::Fonts());
}

}  // namespace

GlyphFont::GlyphFont() : glyphs_(std::make_unique<std::unique_ptr<Glyph>[]>(kGlyphSlots)) {
    logFont_.lfHeight = 12;
    logFont_.lfWeight = FW_NORMAL;
    logFont_.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(logFont_.lfFaceName, "宋体");
}

// Defined here and not in the header, where GlyphRasterizer is only declared: the unique_ptr needs
// the complete type to destroy it.
GlyphFont::~GlyphFont() = default;

bool GlyphFont::Create(const LOGFONTA* font, DWORD flags) {
    if (font) logFont_ = *font;
    logFont_.lfFaceName[LF_FACESIZE - 1] = '\0';
    if (flags != 0) {
        if (flags & kFontHeavy) {
            logFont_.lfWeight = FW_HEAVY;
        } else if (flags & kFontBold) {
            logFont_.lfWeight = FW_BOLD;
        } else if (flags & kFontLight) {
            logFont_.lfWeight = FW_LIGHT;
        }
        // Any flag at all, even kFontSmooth alone, overwrites the italic and underline of the
        // given logical font, while its weight stays unless a weight flag is set.
        logFont_.lfItalic = (flags & kFontItalic) ? 1 : 0;
        logFont_.lfUnderline = (flags & kFontUnderline) ? 1 : 0;
    }
    rasterizer_ = gfx::GlyphRasterizer::Create(logFont_);
    if (!rasterizer_) return false;
    for (std::uint32_t i = 0; i < kGlyphSlots; ++i) glyphs_[i].reset();
    metrics_ = rasterizer_->Metrics();
    outlineFormat_ = (flags & kFontSmooth) ? GGO_GRAY8_BITMAP : GGO_BITMAP;
    colour_ = 0xFF000000u;
    return true;
}

void GlyphFont::MeasureText(SIZE* out, const char* text) const {
    if (!out) return;
    int lines = 1;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p == 13 || *p == 10) ++lines;
    int widest = 0;
    // The maximum is updated at every character, so line ends need no handling: with an average
    // width of 6, the text ab, LF, c reaches 12, then 6, and gives 12.
    Layout(text ? text : "", metrics_, 0, 0, [&](std::uint32_t code, long long penX, long long) {
        widest = std::max(widest, core::ClampToInt(penX + Advance(metrics_, code)));
        return Advance(metrics_, code);
    });
    out->cx = widest;
    out->cy = metrics_.tmHeight * lines;
}

void GlyphFont::LoadGlyph(std::uint32_t code) {
    std::lock_guard<CRITICAL_SECTION> guard(lock_);
    // Draw looks at the slot before this lock is taken, so it is tested again here: a thread that
    // waited would otherwise replace a glyph that another has just made.
    if (code >= kGlyphSlots || glyphs_[code] || !rasterizer_) return;
    ++outlineRequests_;
    GLYPHMETRICS gm;
    const DWORD size = rasterizer_->GetGlyphOutline(code, outlineFormat_, gm, 0, nullptr);
    try {
        if (size != GDI_ERROR && size != 0) {
            std::uint8_t* buffer = scratch_.Get(size);
            if (!buffer) return;  // no memory: tried again at the next use
            if (rasterizer_->GetGlyphOutline(code, outlineFormat_, gm, size, buffer) == size) {
                const int w = static_cast<int>(gm.gmBlackBoxX),
                          h = static_cast<int>(gm.gmBlackBoxY);
                auto glyph = std::make_unique<Glyph>(w, h);
                const bool mono = outlineFormat_ == GGO_BITMAP;
                const std::size_t rowBytes = gfx::OutlineRowBytes(outlineFormat_, w);
                for (int y = 0; y < h; ++y) {
                    const std::uint8_t* in = buffer + y * rowBytes;
                    std::uint32_t* out = glyph->Row(y);
                    for (int x = 0; x < w; ++x) {
                        if (mono) {
                            // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted
                            // right by 5.
                            out[x] = (in[x >> 3] >> (7 - (x & 7)) & 1) ? 0xFF000000u : 0u;
                        } else {
                            // Coverage runs from 0 to 64: 32 becomes 128, and 64 becomes 256, cut
                            // to 255. Without the limit the shift would push 256 out of the 32
                            // bits and leave a fully covered pixel transparent.
                            out[x] = std::min(255u, 4u * in[x]) << 24;
                        }
                    }
                }
                glyph->width = w;
                glyph->height = h;
                glyph->originX = gm.gmptGlyphOrigin.x;
                // The origin counts upwards from the baseline, topOffset downwards from the top of
                // the line: an ascent of 10 and an origin of 9 give 1.
                glyph->topOffset = metrics_.tmAscent - gm.gmptGlyphOrigin.y;
                glyph->cellIncX = gm.gmCellIncX;
                glyph->cellIncY = gm.gmCellIncY;
                glyphs_[code] = std::move(glyph);
                glyphBytes_ += sizeof(Glyph) + std::size_t{4} * std::max(w, 1) * std::max(h, 1);
            }
        }
        // Filling the slot with a blank glyph keeps the face from being asked again for a
        // character without outline.
        if (!glyphs_[code]) {
            auto empty = std::make_unique<Glyph>(1, 1);
            empty->width = metrics_.tmAveCharWidth;
            empty->height = metrics_.tmHeight;
            empty->blank = true;
            glyphs_[code] = std::move(empty);
            glyphBytes_ += sizeof(Glyph) + 4;
        }
    } catch (int) {
        // The glyph's surface could not be allocated: nothing stored, tried again later.
    }
}

void GlyphFont::DropGlyphs() {
    std::lock_guard<CRITICAL_SECTION> guard(lock_);
    for (std::uint32_t code = 0; code < kGlyphSlots; ++code) glyphs_[code].reset();
    glyphBytes_ = 0;
}

bool GlyphFont::Draw(Texture& target, int x, int y, const char* text, const RECT* clip, TintOp op) {
    if (!text) return false;
    const RECT bounds = clip ? *clip : RECT{0, 0, target.GetWidth(), target.GetHeight()};
    bool drew = false;
    Layout(text, metrics_, x, y, [&](std::uint32_t code, long long penX, long long penY) {
        if (code < kGlyphSlots && !glyphs_[code]) LoadGlyph(code);
        const Glyph* glyph = GetGlyph(code);
        if (!glyph) return metrics_.tmAveCharWidth;
        if (glyph->blank) return Advance(metrics_, code);
        // What the bounds cut off at the left or top is skipped in the mask too: a glyph 12 wide
        // at left -3, with bounds starting at 0, is drawn at 0 from mask column 3, 9 wide.
        const long long left = penX + glyph->originX, top = penY + glyph->topOffset;
        const long long cLeft = std::max<long long>(left, bounds.left);
        const long long cTop = std::max<long long>(top, bounds.top);
        const long long cRight = std::min<long long>(left + glyph->width, bounds.right);
        const long long cBottom = std::min<long long>(top + glyph->height, bounds.bottom);
        // Inside the bounds every edge and offset is back in the int range.
        if (cLeft < cRight && cTop < cBottom) {
            drew |= (target.*op)(int(cLeft), int(cTop), *glyph, int(cLeft - left), int(cTop - top),
                                 int(cRight - cLeft), int(cBottom - cTop), colour_);
        }
        return Advance(metrics_, code);
    });
    return drew;
}

bool GlyphFont::DrawText(Texture& target, int x, int y, const char* text, const RECT* clip) {
    return Draw(target, x, y, text, clip, &Texture::BlendColor);
}

bool GlyphFont::DrawTextAdditive(Texture& target, int x, int y, const char* text,
                                 const RECT* clip) {
    return Draw(target, x, y, text, clip, &Texture::BlendColorAdditive);
}

bool GlyphFont::DrawTextSubtractive(Texture& target, int x, int y, const char* text,
                                    const RECT* clip) {
    return Draw(target, x, y, text, clip, &Texture::BlendColorSubtractive);
}

bool GlyphFont::DrawTextGrey(Texture& target, int x, int y, const char* text, const RECT* clip) {
    return Draw(target, x, y, text, clip, &Texture::BlendColorGrey);
}

HXFONT CreateXFont(const char* face, int height, DWORD flags) {
    if (!face) return 0;
    LOGFONTA font;
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return CreateXFontIndirect(&font, flags);
}

HXFONT CreateXFontIndirect(const LOGFONTA* font, DWORD flags) {
    if (!font) return 0;
    std::unique_ptr<GlyphFont> glyphFont(new (std::nothrow) GlyphFont);
    if (!glyphFont || !glyphFont->Create(font, flags)) return 0;
    // Until the pool has given a handle the unique_ptr owns the font and destroys it on an early
    // return, so release comes last.
    const int handle = FontPool().Add(glyphFont.get());
    if (handle <= 0) return 0;
    glyphFont.release();
    return handle;
}

void FreeXFont(HXFONT font) {
    // The pointer has to be fetched while the handle is still valid; the font is deleted only if
    // the pool did remove it.
    GlyphFont* glyphFont = FontPool().Get(font);
    if (glyphFont && FontPool().Remove(font)) delete glyphFont;
}

GlyphFont* GetXFont(HXFONT font) {
    return FontPool().Get(font);
}

const LOGFONTA* GetXFontLogFont(HXFONT font) {
    const GlyphFont* f = GetXFont(font);
    return f ? f->GetLogFont() : nullptr;
}

int GetXFontHeight(HXFONT font) {
    const GlyphFont* f = GetXFont(font);
    return f ? f->GetLineHeight() : 0;
}

SIZE MeasureXFontText(HXFONT font, const char* text) {
    SIZE size;
    const GlyphFont* f = GetXFont(font);
    // MeasureText gives an empty text the height of one line, so an empty text is kept from it
    // here to leave the size at zero.
    if (f && text && *text) f->MeasureText(&size, text);
    return size;
}

}  // namespace gfx
