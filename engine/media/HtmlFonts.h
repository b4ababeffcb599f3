// The fonts of the HTML views: the engine's glyph fonts, so pages wrap and look like the
// rest of the window. Fonts are made once per face, size and style and shared by every view
// of the process; their number is bounded (a page asking for more gets the first one made),
// and so is the memory of their glyphs: past it, every font makes its glyphs afresh.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/html/HtmlCanvas.h"

namespace gfx {
class GlyphFont;
}  // namespace gfx

namespace media {

class HtmlFonts final : public html::FontBackend {
public:
    static constexpr std::size_t kMaxFonts = 48;
    static constexpr int kMinSize = 6;
    static constexpr int kMaxSize = 96;
    static constexpr std::size_t kMaxGlyphBytes = std::size_t{32} << 20;

    explicit HtmlFonts(std::size_t maxGlyphBytes = kMaxGlyphBytes);
    ~HtmlFonts() override;

    // The instance the views of this process share.
    static HtmlFonts& Shared();

    Font CreateFont(std::string_view families, int size, int weight, bool italic, bool underline,
                    html::FontMetrics& metrics) override;
    void DeleteFont(Font font) override;
    int TextWidth(Font font, std::string_view utf8) override;
    void DrawText(html::Surface& target, Font font, std::string_view utf8, std::uint32_t argb,
                  int x, int top, const RECT& clip) override;

    std::size_t FontCount() const { return fonts_.size(); }
    // The memory the glyphs of every font take.
    std::size_t GlyphBytes() const;

private:
    struct Entry;
    gfx::GlyphFont* Get(Font font) const;

    std::vector<std::unique_ptr<Entry>> fonts_;
    std::size_t maxGlyphBytes_;
};

}  // namespace media
