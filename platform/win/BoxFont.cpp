/*
 * Finds an installed scalable font with Chinese characters through fontconfig, opens it with
 * FreeType at one pixel size and blends single characters into a caller's 32-bit pixels. Open runs
 * the search and fixes the metrics; Advance and Draw then work on the face it kept. Both load into
 * that face's single glyph slot, so a call replaces the glyph loaded before it. DecodeUtf8 keeps
 * no state and turns text into code points.
 */
#include "platform/win/BoxFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>

namespace platform {
namespace {

// Families the engine maps its Chinese faces to, best first; any face for Chinese text
// that fontconfig finds comes after them.
constexpr const char* kFamilies[] = {"WenQuanYi Zen Hei", "WenQuanYi Zen Hei Mono",
                                     "Noto Sans CJK SC", "AR PL UMing CN"};

struct FontFile {
    std::string path;
    int index = 0;
};

bool FindChineseFace(FontFile& found) {
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternCreate();
    for (const char* family : kFamilies)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    bool ok = false;
    // The sort ranks by closeness and even its first font may lack Chinese, so the first one that
    // holds U+4E2D and names a file wins.
    for (int i = 0; sorted && i < sorted->nfont && !ok; ++i) {
        FcCharSet* set = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &set) != FcResultMatch ||
            !FcCharSetHasChar(set, 0x4E2D) ||
            FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        // The string belongs to the font set, so it is copied before the set is destroyed.
        found.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &found.index);
        ok = true;
    }
    if (sorted) FcFontSetDestroy(sorted);
    return ok;
}

// Mixes each colour byte by coverage out of 255, rounding to nearest: black over 255 at coverage
// 128 gives (0 + 255 * 127 + 127) / 255 = 127. The result is opaque whatever alpha either input
// has.
std::uint32_t Blend(std::uint32_t dst, std::uint32_t rgb, unsigned coverage) {
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned d = (dst >> shift) & 0xFF, s = (rgb >> shift) & 0xFF;
        out |= ((s * coverage + d * (255 - coverage) + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

struct BoxFont::Faces {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes first because closing the library also frees its faces. Either handle is null
    // when Open stopped early.
    ~Faces() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

std::unique_ptr<BoxFont> BoxFont::Open(int pixelSize) {
    FontFile file;
    if (!FindChineseFace(file)) return nullptr;
    std::unique_ptr<BoxFont> font(new BoxFont());
    font->faces_ = std::make_unique<Faces>();
    Faces& f = *font->faces_;
    if (FT_Init_FreeType(&f.library) != 0 ||
        FT_New_Face(f.library, file.path.c_str(), file.index, &f.face) != 0 ||
        FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return nullptr;
    const FT_Size_Metrics& m = f.face->size->metrics;
    // Metrics are in 1/64 pixel and round up so glyphs keep their room: 912 (14.25 pixels) gives
    // 975 >> 6 = 15.
    font->ascent_ = static_cast<int>((m.ascender + 63) >> 6);
    font->lineHeight_ = std::max(pixelSize, static_cast<int>((m.height + 63) >> 6));
    return font;
}

BoxFont::~BoxFont() = default;

int BoxFont::Advance(char32_t c) {
    if (FT_Load_Char(faces_->face, c, FT_LOAD_DEFAULT) != 0) return 0;
    // Rounded to the nearest pixel exactly as Draw does, so a measured line is as wide as the
    // drawn one.
    return static_cast<int>((faces_->face->glyph->advance.x + 32) >> 6);
}

int BoxFont::Draw(std::uint32_t* pixels, int width, int height, int pitch, int x, int baseline,
                  char32_t c, std::uint32_t rgb) {
    if (FT_Load_Char(faces_->face, c, FT_LOAD_RENDER) != 0) return 0;
    const FT_GlyphSlot glyph = faces_->face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int py = baseline - glyph->bitmap_top + static_cast<int>(row);
        if (py < 0 || py >= height) continue;
        const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const int px = x + glyph->bitmap_left + static_cast<int>(col);
            if (px < 0 || px >= width) continue;
            // One-bit glyphs store the leftmost pixel in the highest bit: column 10 is bit 5 of
            // byte 1, widened to 0 or 255.
            const unsigned coverage =
                mono ? ((src[col / 8] >> (7 - col % 8)) & 1) * 255u : src[col];
            if (coverage == 0) continue;
            std::uint32_t& p = pixels[static_cast<std::ptrdiff_t>(py) * pitch + px];
            p = Blend(p, rgb, coverage);
        }
    }
    return static_cast<int>((glyph->advance.x + 32) >> 6);
}

std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int length = b < 0x80         ? 1
                           : (b >> 5) == 6  ? 2
                           : (b >> 4) == 14 ? 3
                           : (b >> 3) == 30 ? 4
                                            : 0;
        char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        bool ok = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto t = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            ok = (t >> 6) == 2;
            c = (c << 6) | (t & 0x3F);
        }
        out.push_back(ok ? c : U'\uFFFD');
        // A bad sequence skips only its first byte, so the next valid character survives: E4 B8 41
        // gives U+FFFD, U+FFFD, 'A', while E4 B8 AD gives U+4E2D.
        i += ok ? static_cast<std::size_t>(length) : 1;
    }
    return out;
}

}  // namespace platform
