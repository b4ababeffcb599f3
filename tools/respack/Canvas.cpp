/*
 * Draws filled shapes and pixel text into a row-by-row array of colours. The shapes and text work
 * out which pixels they cover and pass each one to Set, directly or through FillRect, so the
 * bounds check there is the one place where drawing is clipped. Nothing is blended: a translucent
 * colour overwrites the pixel, alpha included.
 */
#include "tools/respack/Canvas.h"

#include <algorithm>

#include "platform/glyphs/Glyphs5x7.h"

namespace respack {

namespace {

using Glyph = glyphs::Glyph5x7;

const Glyph* FindGlyph(char c) {
    return glyphs::FindGlyph5x7(c);
}

}  // namespace

// Each channel is scaled in integers and clamped, so it cannot spill into its neighbour: 200 at 60
// percent gives 120, while 220 at 120 percent gives 264 and is cut to 255.
Argb Shade(Argb colour, int percent) {
    auto part = [&](int shift) {
        const int v = static_cast<int>((colour >> shift) & 0xFF) * percent / 100;
        return static_cast<Argb>(std::clamp(v, 0, 255)) << shift;
    };
    return (colour & 0xFF000000u) | part(16) | part(8) | part(0);
}

Canvas::Canvas(int width, int height, Argb fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), fill) {}

void Canvas::Set(int x, int y, Argb c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        pixels_[static_cast<size_t>(y * width_ + x)] = c;
}

void Canvas::FillRect(int x, int y, int w, int h, Argb c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Set(i, j, c);
}

void Canvas::Gradient(int x, int y, int w, int h, Argb top, Argb bottom) {
    for (int j = 0; j < h; ++j) {
        auto mix = [&](int shift) {
            const int a = static_cast<int>((top >> shift) & 0xFF);
            const int b = static_cast<int>((bottom >> shift) & 0xFF);
            // Dividing by h - 1 makes the last row exactly the bottom colour: from 0 to 100 over 5
            // rows gives 0, 25, 50, 75, 100. The max avoids a division by zero for a single row,
            // which gets the top colour.
            return static_cast<Argb>(a + (b - a) * j / std::max(1, h - 1)) << shift;
        };
        FillRect(x, y + j, w, 1, mix(24) | mix(16) | mix(8) | mix(0));
    }
}

void Canvas::Frame(int x, int y, int w, int h, Argb c) {
    FillRect(x, y, w, 1, c);
    FillRect(x, y + h - 1, w, 1, c);
    FillRect(x, y, 1, h, c);
    FillRect(x + w - 1, y, 1, h, c);
}

void Canvas::RoundRect(int x, int y, int w, int h, int r, Argb c) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Distance into the corner zone, 0 between the corners. With w = 10 and r = 3, columns
            // 0 to 2 give 3, 2, 1, columns 3 to 6 give 0, and 7 to 9 give 1, 2, 3. The corner
            // pixel has 9 + 9 > 9 and stays empty.
            const int dx = i < r ? r - i : (i >= w - r ? i - (w - r - 1) : 0);
            const int dy = j < r ? r - j : (j >= h - r ? j - (h - r - 1) : 0);
            if (dx * dx + dy * dy <= r * r) Set(x + i, y + j, c);
        }
}

// The centre pixel counts too, so the circle is 2 * radius + 1 pixels wide; radius 0 sets one
// pixel.
void Canvas::Circle(int cx, int cy, int radius, Argb c) {
    for (int j = -radius; j <= radius; ++j)
        for (int i = -radius; i <= radius; ++i)
            if (i * i + j * j <= radius * radius) Set(cx + i, cy + j, c);
}

void Canvas::Triangle(int x0, int y0, int x1, int y1, int x2, int y2, Argb c) {
    const int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
    const int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
    auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            const int a = edge(x0, y0, x1, y1, x, y);
            const int b = edge(x1, y1, x2, y2, x, y);
            const int d = edge(x2, y2, x0, y0, x, y);
            // A pixel is inside when it lies on the same side of all three edges. Accepting both
            // signs lets the corners come in either winding order, and zero includes the edges
            // themselves.
            if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) Set(x, y, c);
        }
}

int Canvas::TextWidth(std::string_view text, int scale) {
    // Each character takes 5 columns and a gap, and the last gap is dropped: two characters at
    // scale 2 are 2 * 12 - 2 = 22 wide.
    return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

int Canvas::Text(int x, int y, std::string_view text, int scale, Argb c) {
    int pen = x;
    for (char ch : text) {
        if (const Glyph* g = FindGlyph(ch))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row] & (0x10 >> col))
                        FillRect(pen + col * scale, y + row * scale, scale, scale, c);
        // Advances for a character without a glyph too, which leaves a blank and keeps the result
        // in step with TextWidth.
        pen += 6 * scale;
    }
    return TextWidth(text, scale);
}

void Canvas::Paste(const Canvas& other, int x, int y) {
    // At does not check its range, so the loops follow the source's size, and Set clips whatever
    // falls outside the target.
    for (int j = 0; j < other.height_; ++j)
        for (int i = 0; i < other.width_; ++i) Set(x + i, y + j, other.At(i, j));
}

}  // namespace respack
