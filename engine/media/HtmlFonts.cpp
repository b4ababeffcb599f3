#include "engine/media/HtmlFonts.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/gfx/GlyphFont.h"
#include "platform/win/Text.h"

using namespace gfx;

namespace media {

namespace {

// "宋体" in code page 936: the face of the program's own texts.
constexpr char kDefaultFace[] = "\xCB\xCE\xCC\xE5";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.front())) || s.front() == '"' ||
                          s.front() == '\''))
        s.remove_prefix(1);
    while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.back())) || s.back() == '"' ||
                          s.back() == '\''))
        s.remove_suffix(1);
    return s;
}

// The first family of a CSS list, in code page 936; generic families are the default face.
std::string FaceOf(std::string_view families) {
    const std::string_view first = Trim(families.substr(0, families.find(',')));
    static constexpr std::string_view kGeneric[] = {"serif",   "sans-serif", "monospace",
                                                    "cursive", "fantasy",    "system-ui"};
    if (first.empty() ||
        std::find(std::begin(kGeneric), std::end(kGeneric), first) != std::end(kGeneric))
        return kDefaultFace;
    return platform::Utf8ToCp936(first).substr(0, LF_FACESIZE - 1);
}

}  // namespace

struct HtmlFonts::Entry {
    std::string face;
    int size = 0;
    DWORD flags = 0;
    GlyphFont font;
};

HtmlFonts::HtmlFonts(std::size_t maxGlyphBytes) : maxGlyphBytes_(maxGlyphBytes) {}
HtmlFonts::~HtmlFonts() = default;

HtmlFonts& HtmlFonts::Shared() {
    static HtmlFonts fonts;
    return fonts;
}

HtmlFonts::Font HtmlFonts::CreateFont(std::string_view families, int size, int weight, bool italic,
                                      bool underline, html::FontMetrics& metrics) {
    const std::string face = FaceOf(families);
    size = std::clamp(size, kMinSize, kMaxSize);
    // Two-level glyphs up to 16 pixels, as the program's small texts are drawn; smooth above.
    const DWORD flags = (size > 16 ? DWORD{kFontSmooth} : 0u) | (weight >= 600 ? kFontBold : 0u) |
                        (italic ? kFontItalic : 0u) | (underline ? kFontUnderline : 0u);
    Font found = 0;
    for (std::size_t i = 0; i < fonts_.size() && !found; ++i) {
        const Entry& e = *fonts_[i];
        if (e.face == face && e.size == size && e.flags == flags) found = i + 1;
    }
    if (!found && fonts_.size() < kMaxFonts) {
        auto entry = std::make_unique<Entry>();
        entry->face = face;
        entry->size = size;
        entry->flags = flags;
        LOGFONTA logFont;
        logFont.lfHeight = size;
        logFont.lfWeight = FW_NORMAL;
        logFont.lfCharSet = DEFAULT_CHARSET;
        std::strncpy(logFont.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        bool made = entry->font.Create(&logFont, flags);
        if (!made) {  // an unknown face: the default one
            std::strncpy(logFont.lfFaceName, kDefaultFace, LF_FACESIZE - 1);
            made = entry->font.Create(&logFont, flags);
        }
        if (made) {
            fonts_.push_back(std::move(entry));
            found = fonts_.size();
        }
    }
    if (!found && !fonts_.empty()) found = 1;
    if (GlyphFont* f = Get(found)) {
        const TEXTMETRICA& tm = f->GetTextMetrics();
        metrics.height = tm.tmHeight;
        metrics.ascent = tm.tmAscent;
        metrics.descent = tm.tmDescent;
        metrics.xHeight = tm.tmAscent / 2;
    }
    return found;
}

// Fonts stay for the next page.
void HtmlFonts::DeleteFont(Font) {}

int HtmlFonts::TextWidth(Font font, std::string_view utf8) {
    const GlyphFont* f = Get(font);
    if (!f) return 0;
    // Narrow characters advance by the average width, every other one (a double-byte
    // character once converted) by the maximum width; control characters take no space.
    const TEXTMETRICA& tm = f->GetTextMetrics();
    int width = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20) continue;
        if (c < 0x80)
            width += tm.tmAveCharWidth;
        else if ((c & 0xC0) != 0x80)  // the first byte of a multi-byte character
            width += tm.tmMaxCharWidth;
    }
    return width;
}

void HtmlFonts::DrawText(html::Surface& target, Font font, std::string_view utf8,
                         std::uint32_t argb, int x, int top, const RECT& clip) {
    GlyphFont* f = Get(font);
    if (!f || !target.pixels || target.width <= 0 || target.height <= 0) return;
    const std::string text = platform::Utf8ToCp936(utf8);
    // A page of many characters in many sizes would otherwise keep adding glyphs for good.
    if (GlyphBytes() > maxGlyphBytes_)
        for (const auto& entry : fonts_) entry->font.DropGlyphs();
    Texture surface(target.width, target.height, target.pixels, target.pitch);
    f->SetColor(argb);
    f->DrawText(surface, x, top, text.c_str(), &clip);
}

std::size_t HtmlFonts::GlyphBytes() const {
    std::size_t bytes = 0;
    for (const auto& entry : fonts_) bytes += entry->font.GlyphBytes();
    return bytes;
}

GlyphFont* HtmlFonts::Get(Font font) const {
    return font >= 1 && font <= fonts_.size() ? &fonts_[font - 1]->font : nullptr;
}

}  // namespace media
