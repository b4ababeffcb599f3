// What an HTML view draws into and with: a 32-bit pixel surface of the engine's format and
// the fonts of the program, supplied by the layer above (the engine's glyph fonts), so the
// pages look like the rest of the window.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/win/WinTypes.h"

namespace html {

// 0xAARRGGBB pixels, rows `pitch` pixels apart, top row first.
struct Surface {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

struct FontMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int xHeight = 0;
};

class FontBackend {
public:
    using Font = std::uintptr_t;

    virtual ~FontBackend() = default;
    // A font for a CSS family list (UTF-8, comma-separated), a size in pixels, a weight of
    // 100 to 900, italic and underline; 0 when none can be made.
    virtual Font CreateFont(std::string_view families, int size, int weight, bool italic,
                            bool underline, FontMetrics& metrics) = 0;
    virtual void DeleteFont(Font font) = 0;
    // Advance of a UTF-8 text on one line.
    virtual int TextWidth(Font font, std::string_view utf8) = 0;
    // Draws a UTF-8 text with the top of its line at (x, top), cut to clip.
    virtual void DrawText(Surface& target, Font font, std::string_view utf8, std::uint32_t argb,
                          int x, int top, const RECT& clip) = 0;
};

struct Image {
    std::vector<std::uint32_t> pixels;  // width * height, 0xAARRGGBB, top row first
    int width = 0;
    int height = 0;
};

class ImageDecoder {
public:
    static constexpr int kMaxPixels = 1 << 22;

    virtual ~ImageDecoder() = default;
    // The picture of an image file's bytes; false for anything it cannot read or that has
    // more than kMaxPixels pixels.
    virtual bool Decode(std::string_view bytes, Image& out) = 0;
};

// Draws the image scaled to (x, y, w, h), blending by its alpha, cut to clip.
void DrawImage(Surface& target, const Image& image, int x, int y, int w, int h, const RECT& clip);

// Fills the rectangle cut to clip, blending by the colour's alpha (255: stored as it is).
void FillRect(Surface& target, RECT rect, std::uint32_t argb, const RECT& clip);

}  // namespace html
