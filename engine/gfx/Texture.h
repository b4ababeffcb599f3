// Texture: a 32-bit software surface and every pixel operation the engine draws with.
//
// A pixel is 0xAARRGGBB (bytes B, G, R, A in memory), rows top row first. A Texture that
// allocates its block uses pitch = ((width + 3) / 4) * 4 + 4 pixels; the pixels between the
// width and the pitch are spare: Fill writes them, nothing else touches them.
//
// Alpha form: a global alpha g scales each source pixel's alpha, e = (a * g + g) >> 8.
// Tinted form: the source's alpha is a mask filled with one colour k, e = (a * k.A + k.A) >> 8.
// Every drawing operation clips against both surfaces and returns true when it drew.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/core/EnginePools.h"
#include "platform/win/WinTypes.h"

namespace gfx {

class PresentSink;

// What the painter draws: a rectangle of a pooled texture with a global alpha.
struct TextureQuad {
    core::HTEXTURE texture = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t alpha = 0;
};

enum BlendMode : int {
    kBlendNormal = 0,
    kBlendAdditive = 1,
    kBlendSubtractive = 2,
    kBlendGrey = 3,
};

// Cuts (x, y, w, h) to a targetWidth x targetHeight surface in place. A zero w or h means "to
// the edge". False when nothing is left or the caller's w or h is negative.
bool ClipRect(int targetWidth, int targetHeight, int& x, int& y, int& w, int& h);

// One pixel of the normal rule with the colour's own alpha (used by lines).
void BlendPixel(std::uint32_t& pixel, std::uint32_t argb);

class Texture {
public:
    // Allocates and fills every pixel, spare ones included. Throws the int 0 for a zero or
    // negative size or when the block cannot be allocated.
    Texture(int width, int height, std::uint32_t fillArgb);
    // Wraps a block owned by someone else. Throws the int 0 for a zero or negative size.
    Texture(int width, int height, std::uint32_t* pixels, int pitch);
    ~Texture();

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetPitch() const { return pitch_; }
    std::uint32_t* GetPixels() { return pixels_; }
    const std::uint32_t* GetPixels() const { return pixels_; }
    std::uint32_t* Row(int y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_; }
    const std::uint32_t* Row(int y) const {
        return pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_;
    }
    std::uint32_t Pixel(int x, int y) const { return Row(y)[x]; }

    bool ClipRect(int& x, int& y, int& w, int& h) const {
        return gfx::ClipRect(width_, height_, x, y, w, h);
    }

    void Fill(std::uint32_t argb);
    // Stores the colour, alpha included, without blending.
    bool FillRect(int x, int y, int w, int h, std::uint32_t argb);

    bool Blit(int x, int y, const Texture& src, int sx, int sy, int w, int h);
    bool BlitAlpha(int x, int y, const Texture& src, int sx, int sy, int w, int h, int alpha);
    bool BlitAdditive(int x, int y, const Texture& src, int sx, int sy, int w, int h, int alpha);
    bool BlitSubtractive(int x, int y, const Texture& src, int sx, int sy, int w, int h, int alpha);
    bool BlitGrey(int x, int y, const Texture& src, int sx, int sy, int w, int h, int alpha);

    bool BlendColor(int x, int y, const Texture& src, int sx, int sy, int w, int h,
                    std::uint32_t argb);
    bool BlendColorAdditive(int x, int y, const Texture& src, int sx, int sy, int w, int h,
                            std::uint32_t argb);
    bool BlendColorSubtractive(int x, int y, const Texture& src, int sx, int sy, int w, int h,
                               std::uint32_t argb);
    // The grey mode's tinted form draws as the normal one, so text keeps its colour.
    bool BlendColorGrey(int x, int y, const Texture& src, int sx, int sy, int w, int h,
                        std::uint32_t argb);

    // One-pixel line, both ends drawn, pixels off the surface skipped.
    bool Line(int x0, int y0, int x1, int y1, std::uint32_t argb);
    // Four lines around the clipped rectangle; each corner is blended twice.
    bool RectOutline(int x, int y, int w, int h, std::uint32_t argb);
    // The source rectangle repeated over (x, y, w, h), anchored at (x, y) whatever the clip.
    bool Tile(int x, int y, int w, int h, const Texture& src, int qx, int qy, int qw, int qh,
              int alpha, const RECT* clip);

    // Copies the clipped rectangle (sx, sy, w, h) to (x, y) of the sink.
    bool Present(PresentSink& sink, int x, int y, int sx, int sy, int w, int h) const;

    // Copies |height| rows of 24- or 32-bit pixels into the top-left corner. 32-bit pixels are
    // copied as they stand (the fourth byte is the alpha), 24-bit ones become opaque. With
    // flip the source rows are taken bottom row first; the source is never written.
    bool ImportPixels(const void* src, int srcStrideBytes, int width, int height, int bitsPerPixel,
                      bool flip);

    // Writes the engine image format, zlib-compressed when `compress` is set. The path form
    // (a program path, '\\' or '/' separators) creates or replaces the file.
    bool SaveQxh(const char* fileName, bool compress) const;
    bool SaveQxh(std::FILE* file, bool compress) const;

private:
    template <typename Rule>
    bool Combine(int x, int y, const Texture& src, int sx, int sy, int w, int h, Rule rule);

    bool ownsPixels_;
    int width_;
    int height_;
    int pitch_;
    int bytesPerRow_;
    std::uint32_t* pixels_;
};

}  // namespace gfx
