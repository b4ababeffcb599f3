#include "platform/video/TestPattern.h"

#include <cstdio>

#include "platform/glyphs/Glyphs5x7.h"

namespace brac {
namespace {

// Writes in picture coordinates (y from the top) into bottom-up rows.
class Canvas {
public:
    Canvas(std::span<std::uint32_t> pixels, int width, int height)
        : pixels_(pixels), width_(width), height_(height) {}

    void Fill(int x, int y, int w, int h, std::uint32_t argb) {
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col) Put(col, row, argb);
    }
    // Text at scale; characters without a glyph print as '?', spaces as gaps.
    void Text(int x, int y, int scale, std::string_view text, std::uint32_t argb) {
        for (char c : text) {
            if (c != ' ') {
                const glyphs::Glyph5x7* g = glyphs::FindGlyph5x7(c);
                if (!g) g = glyphs::FindGlyph5x7('?');
                for (int r = 0; r < 7; ++r)
                    for (int b = 0; b < 5; ++b)
                        if (g->rows[r] & (0x10 >> b))
                            Fill(x + b * scale, y + r * scale, scale, scale, argb);
            }
            x += 6 * scale;
        }
    }

private:
    void Put(int x, int y, std::uint32_t argb) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        pixels_[static_cast<std::size_t>(height_ - 1 - y) * width_ + x] = argb;
    }
    std::span<std::uint32_t> pixels_;
    int width_, height_;
};

std::uint32_t Rgb(int r, int g, int b) {
    return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// Hue in sixths of a turn scaled by 256, full saturation, value v.
std::uint32_t Hue(std::uint32_t hue, int v) {
    const int h = static_cast<int>(hue % 1536);
    const int f = h % 256;
    const int up = v * f / 255, down = v * (255 - f) / 255;
    switch (h / 256) {
        case 0:
            return Rgb(v, up, 0);
        case 1:
            return Rgb(down, v, 0);
        case 2:
            return Rgb(0, v, up);
        case 3:
            return Rgb(0, down, v);
        case 4:
            return Rgb(up, 0, v);
        default:
            return Rgb(v, 0, down);
    }
}

}  // namespace

void DrawTestPattern(std::span<std::uint32_t> pixels, int width, int height, std::uint32_t seed,
                     std::uint32_t frame, std::string_view name) {
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    Canvas canvas(pixels, width, height);
    const std::uint32_t base = (seed * 397u) % 1536u;
    // Eight bars stepping round the hue circle from the user's own hue.
    const int bars = 8;
    for (int i = 0; i < bars; ++i) {
        const int x0 = width * i / bars, x1 = width * (i + 1) / bars;
        canvas.Fill(x0, 0, x1 - x0, height, Hue(base + std::uint32_t(i) * 192u, 160));
    }
    // A square sliding left and right, bouncing at the edges, and a band below it.
    const int side = height / 4;
    const int travel = width - side;
    const int step = static_cast<int>(frame * 6u % std::uint32_t(2 * travel));
    const int x = step < travel ? step : 2 * travel - step;
    canvas.Fill(x, height / 2 - side / 2, side, side, 0xFFFFFFFFu);
    canvas.Fill(0, height - height / 6, width, height / 6, 0xFF202020u);

    const int scale = width >= 240 ? 3 : 1;
    canvas.Text(6, 6, scale, name.substr(0, static_cast<std::size_t>(width / (6 * scale))),
                0xFFFFFFFFu);
    char counter[16];
    std::snprintf(counter, sizeof counter, "%u", frame);
    canvas.Text(6, height - height / 6 + 4, scale > 1 ? 2 : 1, counter, 0xFFFFFF00u);
}

}  // namespace brac
