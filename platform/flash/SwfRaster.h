// The player's scanline rasteriser: paths of straight and quadratic edges in target pixels
// become per-pixel coverage by exact signed-area accumulation (the non-zero rule, overlaps
// counted once), and the paints below lay a colour, a gradient or a bitmap over the target
// through that coverage.
//
// Coverage c (0..1) becomes the byte k = round(c * 255); without anti-aliasing k is 255 when
// c >= 0.5, else 0. A source pixel s with alpha A is laid over d with e = round(A * k / 255):
// e = 0 leaves d, e = 255 stores s opaque, otherwise each colour channel becomes
// (s * e + d * (255 - e)) >> 8 and the alpha e + round(dA * (255 - e) / 255).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/flash/Player.h"
#include "platform/flash/SwfMovie.h"

namespace flash {

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

void BlendOver(std::uint32_t& d, std::uint32_t s, std::uint32_t k);

class Rasterizer {
public:
    // Starts a path whose coverage is wanted inside `box` (target pixels).
    void Begin(const Box& box, bool antialias);
    void Line(float x0, float y0, float x1, float y1);
    // Flattened into lines closer than a quarter pixel to the curve.
    void Quad(float x0, float y0, float cx, float cy, float x1, float y1);
    // Calls span(y, x, n, k) for each row run of covered pixels; k holds n coverage bytes.
    template <class Span>
    void Sweep(Span&& span);

private:
    void Cell(int x, int y, float value);
    void LineInside(float x0, float y0, float x1, float y1);

    Box box_;
    bool antialias_ = true;
    int width_ = 0, height_ = 0;
    std::vector<float> cells_;  // (width + 2) per row
    std::vector<int> rowMin_, rowMax_;
    std::vector<std::uint8_t> coverage_;
};

template <class Span>
void Rasterizer::Sweep(Span&& span) {
    const int stride = width_ + 2;
    coverage_.resize(static_cast<std::size_t>(stride));
    for (int y = 0; y < height_; ++y) {
        if (rowMin_[y] > rowMax_[y]) continue;
        float* row = cells_.data() + static_cast<std::size_t>(y) * stride;
        const int x0 = rowMin_[y];
        const int x1 = std::min(rowMax_[y] + 1, width_);  // the sum is back to 0 past the last cell
        float sum = 0;  // the cells left of the first touched one are 0
        int runStart = -1;
        for (int x = x0; x <= x1; ++x) {
            sum += row[x];
            row[x] = 0;
            float c = sum < 0 ? -sum : sum;
            if (c > 1) c = 1;
            std::uint8_t k = static_cast<std::uint8_t>(c * 255.0f + 0.5f);
            if (!antialias_) k = c >= 0.5f ? 255 : 0;
            if (x < x1 && k != 0) {
                if (runStart < 0) runStart = x;
                coverage_[static_cast<std::size_t>(x)] = k;
            } else if (runStart >= 0) {
                span(box_.top + y, box_.left + runStart, x - runStart, coverage_.data() + runStart);
                runStart = -1;
            }
        }
        for (int x = x1 + 1; x < stride; ++x) row[x] = 0;
        rowMin_[y] = width_ + 2;
        rowMax_[y] = -1;
    }
}

// The paints: one covered run of one row each.
void PaintSolid(const PixelTarget& t, int y, int x, int n, const std::uint8_t* k,
                std::uint32_t argb);

// Maps target pixel centres to bitmap pixels through `toBitmap` and samples the bitmap,
// repeated or with its edges extended, nearest or bilinear; colours pass through `cx`.
struct BitmapPaint {
    const Bitmap* bitmap = nullptr;
    Matrix toBitmap;
    bool repeat = true;
    bool smooth = false;
    ColorTransform cx;
    bool identity = true;

    void operator()(const PixelTarget& t, int y, int x, int n, const std::uint8_t* k) const;
};

// Maps target pixel centres into the gradient square (-16384..16384 twips) through
// `toGradient`; linear along x, radial by the distance from the centre.
struct GradientPaint {
    std::uint32_t ramp[256] = {};
    Matrix toGradient;
    bool radial = false;

    void Build(const std::vector<GradientStop>& stops, const ColorTransform& cx);
    void operator()(const PixelTarget& t, int y, int x, int n, const std::uint8_t* k) const;
};

}  // namespace flash
