// The glyphs message boxes draw their text with: the Chinese face the engine's text uses
// (found through fontconfig, drawn with FreeType), so that every box text is readable.
// The window layer cannot use the engine's fonts, and the crash notice runs without the
// engine, so boxes rasterise on their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class BoxFont {
public:
    // The face at a pixel size, or none when no face with Chinese characters is installed.
    static std::unique_ptr<BoxFont> Open(int pixelSize);
    ~BoxFont();
    BoxFont(const BoxFont&) = delete;
    BoxFont& operator=(const BoxFont&) = delete;

    int Ascent() const { return ascent_; }
    int LineHeight() const { return lineHeight_; }
    // Pen advance of a character in pixels.
    int Advance(char32_t c);
    // Draws a character with its pen position at (x, baseline) into 32-bit 0xAARRGGBB
    // pixels, blending rgb by the glyph's coverage; clipped to width x height. Returns the
    // advance.
    int Draw(std::uint32_t* pixels, int width, int height, int pitch, int x, int baseline,
             char32_t c, std::uint32_t rgb);

private:
    BoxFont() = default;
    struct Faces;
    std::unique_ptr<Faces> faces_;
    int ascent_ = 0;
    int lineHeight_ = 0;
};

// The characters of UTF-8 text; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace platform
