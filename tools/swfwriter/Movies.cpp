/*
 * Builds small Flash movies by feeding bitmaps and vector shapes to a MovieWriter and returning
 * its compressed bytes. Characters are defined first, then placed at a depth, and each frame is
 * closed with ShowFrame. Movement comes either from new transforms for characters already placed,
 * or from swapping one full bitmap per frame. The end command and the stop are added before the
 * last ShowFrame, since actions belong to the frame still being built.
 */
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
            // The distance is measured from the pixel's centre and scaled so that the rim is 1;
            // the corners lie beyond it and clamp to clear.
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
    // The outline runs clockwise with y pointing down, so the inside is on the right and the steel
    // goes in the right fill.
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
        // The bitmap's origin is its corner, so half its scaled size is taken off to centre it: at
        // frame 0 the scale is 1.5 and the left edge lies at 60 - 96 = -36.
        const Transform glowAt{s, 0, 0, s, x - 64 * s, y - 64 * s};
        ColorMix fade;
        // 256 means unchanged. Opacity stays full for two thirds of the movie and then falls to 0
        // on the last frame.
        fade.mul[3] = static_cast<int>(std::lround(256 * std::min(1.0, (1 - t) * 3)));
        Transform bladeAt = Transform::Rotate(f * 36.0, x, y);
        // The translation is left out of the scaling, so the blade grows about its own centre and
        // stays on the glow's path.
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

// Each frame must hold width x height pixels or Bitmap throws. An empty list gives a movie with no
// frames and no end command.
std::vector<std::uint8_t> FrameSequence(int width, int height, double rate,
                                        const std::vector<std::vector<std::uint32_t>>& frames) {
    MovieWriter movie(width, height, rate);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::uint16_t bitmap = movie.Bitmap(width, height, frames[i]);
        const std::uint16_t shape = movie.BitmapShape(bitmap, width, height);
        // The old picture must leave depth 1 before the next is placed there.
        if (i > 0) movie.Remove(1);
        movie.Place(1, shape);
        if (i + 1 == frames.size()) {
            movie.FSCommand("end", "");
            movie.Stop();
        }
        movie.ShowFrame();
    }
    return movie.Finish(true);
}

std::vector<std::uint8_t> PhraseMovie(int variant) {
    constexpr int kSize = 200, kFrames = 24;
    static constexpr std::uint32_t kColours[] = {0xFFFFE08A, 0xFFB8E6FF, 0xFFFFC2D6, 0xFFC8F5B0};
    // The unsigned cast keeps a negative variant inside the table: -1 picks index 3.
    const std::uint32_t fill = kColours[static_cast<unsigned>(variant) % 4];
    std::vector<std::vector<std::uint32_t>> frames;
    for (int f = 0; f < kFrames; ++f) {
        const double t = f / static_cast<double>(kFrames - 1);
        // The radius swells from 30 to 90 by t = 0.625, then holds.
        const double r = 30 + 60 * std::sin(std::min(1.0, t * 1.6) * 1.5708);
        const double fade = t < 0.75 ? 1 : (1 - t) * 4;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSize) * kSize, 0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // A round bubble with a dark rim and a small tail at the lower left.
                const double d = std::hypot(x + 0.5 - 100, (y + 0.5 - 90) * 1.25);
                // The factor 1.25 flattens the bubble, so a radius of 90 reaches 72 pixels down,
                // to y = 162. The tail's tip lies 20 pixels lower, and its top overlaps the bubble
                // by 6 so that no gap shows.
                const double bottom = 90 + r / 1.25, below = bottom + 20 - (y + 0.5);
                const bool tail = below > 0 && below < 26 && x + 0.5 > 70 && x + 0.5 < 70 + below;
                double a = std::clamp(r + 0.5 - d, 0.0, 1.0);
                if (tail) a = 1;
                if (a <= 0) continue;
                const bool rim = !tail && d > r - 4;
                const std::uint32_t c = rim ? 0xFF5A4632u : fill;
                const auto alpha = static_cast<std::uint32_t>(std::lround(255 * a * fade));
                // Alpha is kept apart from the colour here; Bitmap does the premultiplying.
                pixels[static_cast<std::size_t>(y) * kSize + x] = alpha << 24 | (c & 0xFFFFFFu);
            }
        frames.push_back(std::move(pixels));
    }
    return FrameSequence(kSize, kSize, 12, frames);
}

}  // namespace swf
