// A 32-bit 0xAARRGGBB picture to draw the generated resources on, with the few shapes and
// the small built-in pixel font they need.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace respack {

using Argb = std::uint32_t;

constexpr Argb Rgb(int r, int g, int b, int a = 255) {
    return (static_cast<Argb>(a) << 24) | (static_cast<Argb>(r) << 16) |
           (static_cast<Argb>(g) << 8) | static_cast<Argb>(b);
}
// Scales the colour's red, green and blue by percent (above 100 brightens), alpha kept.
Argb Shade(Argb colour, int percent);

class Canvas {
public:
    Canvas(int width, int height, Argb fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<Argb>& Pixels() const { return pixels_; }
    Argb At(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }

    // Everything is clipped to the canvas; colours replace what is there.
    void Set(int x, int y, Argb c);
    void FillRect(int x, int y, int w, int h, Argb c);
    // Top to bottom from one colour to the other.
    void Gradient(int x, int y, int w, int h, Argb top, Argb bottom);
    void Frame(int x, int y, int w, int h, Argb c);  // a one-pixel outline
    void RoundRect(int x, int y, int w, int h, int radius, Argb c);
    void Circle(int cx, int cy, int radius, Argb c);
    // A triangle given by its corners.
    void Triangle(int x0, int y0, int x1, int y1, int x2, int y2, Argb c);
    // Text in the 5 x 7 pixel font (0-9, A-Z, a few signs; others blank) at a whole-number
    // scale; returns the width drawn.
    int Text(int x, int y, std::string_view text, int scale, Argb c);
    static int TextWidth(std::string_view text, int scale);
    // Copies another canvas in at (x, y).
    void Paste(const Canvas& other, int x, int y);

private:
    int width_;
    int height_;
    std::vector<Argb> pixels_;
};

}  // namespace respack
