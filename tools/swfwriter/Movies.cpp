#include "tools/swfwriter/Movies.h"

#include <algorithm>
#include <cmath>

#include "tools/swfwriter/SwfWriter.h"

namespace swf {

namespace {

// A round glow: white in the middle fading to clear gold at the rim.
std::vector<std::uint32_t> Glow(int size) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            const double t = std::clamp(1 - d, 0.0, 1.0);
            const auto a = static_cast<std::uint32_t>(std::lround(255 * t * t));
            const auto g = static_cast<std::uint32_t>(std::lround(200 + 55 * t));
            const auto b = static_cast<std::uint32_t>(std::lround(60 + 195 * t * t));
            pixels[static_cast<std::size_t>(y) * size + x] = a << 24 | 0xFFu << 16 | g << 8 | b;
        }
    return pixels;
}

// A crescent blade centred on the origin, about 160 pixels long.
ShapeBuilder Blade() {
    ShapeBuilder s;
    const int steel = s.SolidFill(0xFFD8DEE6);
    const int edge = s.Line(3, 0xFF404852);
    s.Use(0, steel, edge);
    s.MoveTo(-80, 10);
    s.CurveTo(0, -70, 80, 10);
    s.CurveTo(0, -30, -80, 10);
    const int grip = s.SolidFill(0xFF8A3B12);
    s.Rect(-12, 8, 24, 40, grip, edge);
    return s;
}

}  // namespace

std::vector<std::uint8_t> DaoMovie() {
    constexpr int kWidth = 500, kHeight = 400, kFrames = 30;
    MovieWriter movie(kWidth, kHeight, 24);
    const std::uint16_t glowBitmap = movie.Bitmap(128, 128, Glow(128));
    const std::uint16_t glow = movie.BitmapShape(glowBitmap, 128, 128);
    const std::uint16_t blade = movie.Shape(Blade());
    for (int f = 0; f < kFrames; ++f) {
        const double t = f / static_cast<double>(kFrames - 1);
        const double x = 60 + t * (kWidth - 120), y = kHeight / 2.0 + 40 * std::sin(t * 3.14159);
        const double s = 1.5 + t;
        const Transform glowAt{s, 0, 0, s, x - 64 * s, y - 64 * s};
        ColorMix fade;
        fade.mul[3] = static_cast<int>(std::lround(256 * std::min(1.0, (1 - t) * 3)));
        Transform bladeAt = Transform::Rotate(f * 36.0, x, y);
        for (double* v : {&bladeAt.a, &bladeAt.b, &bladeAt.c, &bladeAt.d}) *v *= 1.8;
        if (f == 0) {
            movie.Place(1, glow, glowAt, fade);
            movie.Place(2, blade, bladeAt, fade);
        } else {
            movie.Move(1, glowAt, fade);
            movie.Move(2, bladeAt, fade);
        }
        if (f == kFrames - 1) {
            movie.FSCommand("end", "");
            movie.Stop();
        }
        movie.ShowFrame();
    }
    return movie.Finish(true);
}

}  // namespace swf
