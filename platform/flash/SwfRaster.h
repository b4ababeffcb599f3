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
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/flash/Player.h"
#include "platform/flash/SwfMovie.h"

namespace flash {

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// floor(x / 255) for 0 <= x <= 65535.
inline std::uint32_t Div255(std::uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

inline void BlendOver(std::uint32_t& d, std::uint32_t s, std::uint32_t k) {
    const std::uint32_t e = Div255((s >> 24) * k + 127);
    if (e == 0) return;
    if (e == 255) {
        d = s | 0xFF000000u;
        return;
    }
    // Red and blue share one multiply, green another; no lane can carry into the next.
    const std::uint32_t f = 255 - e;
    const std::uint32_t rb = (((s & 0x00FF00FFu) * e + (d & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const std::uint32_t g = (((s & 0x0000FF00u) * e + (d & 0x0000FF00u) * f) >> 8) & 0x0000FF00u;
    const std::uint32_t a = e + Div255((d >> 24) * f + 127);
    d = rb | g | a << 24;
}

class Rasterizer {
public:
    // Starts a path whose coverage is wanted inside `box` (target pixels).
    void Begin(const Box& box, bool antialias);
    void Line(float x0, float y0, float x1, float y1);
    // Flattened into lines closer than a quarter pixel to the curve.
    void Quad(float x0, float y0, float cx, float cy, float x1, float y1);
    // Calls span(y, x, n, k) once for each row with covered pixels, from its first covered
    // pixel to its last; k holds n coverage bytes (0 for pixels between that are not).
    template <class Span>
    void Sweep(Span&& span);
    // The rows and cells walked since the last ResetWork, by paths and by sweeps: what the
    // drawing costs.
    std::size_t Work() const { return work_; }
    void ResetWork() { work_ = 0; }

private:
    void Cell(int x, int y, float value);
    void LineInside(float x0, float y0, float x1, float y1);

    Box box_;
    bool antialias_ = true;
    int width_ = 0, height_ = 0;
    std::vector<float> cells_;  // (width + 2) per row
    std::vector<int> rowMin_, rowMax_;
    std::vector<std::uint8_t> coverage_;
    std::size_t work_ = 0;
};

template <class Span>
void Rasterizer::Sweep(Span&& span) {
    const int stride = width_ + 2;
    coverage_.resize(static_cast<std::size_t>(stride));
    std::uint8_t* k = coverage_.data();
    for (int y = 0; y < height_; ++y) {
        if (rowMin_[y] > rowMax_[y]) continue;
        float* row = cells_.data() + static_cast<std::size_t>(y) * stride;
        int x0 = rowMin_[y];
        // The running sum is back to 0 past the last touched cell.
        int x1 = std::min(rowMax_[y] + 1, width_);
        work_ += static_cast<std::size_t>(rowMax_[y] - x0 + 1);
        float sum = 0;  // the cells left of the first touched one are 0
        if (antialias_) {
            for (int x = x0; x < x1; ++x) {
                sum += row[x];
                row[x] = 0;
                const float c = std::min(sum < 0 ? -sum : sum, 1.0f);
                k[x] = static_cast<std::uint8_t>(c * 255.0f + 0.5f);
            }
        } else {
            for (int x = x0; x < x1; ++x) {
                sum += row[x];
                row[x] = 0;
                k[x] = (sum < 0 ? -sum : sum) >= 0.5f ? 255 : 0;
            }
        }
        for (int x = x1; x <= rowMax_[y]; ++x) row[x] = 0;
        rowMin_[y] = stride;
        rowMax_[y] = -1;
        while (x0 < x1 && k[x0] == 0) ++x0;
        while (x1 > x0 && k[x1 - 1] == 0) --x1;
        if (x1 > x0) span(box_.top + y, box_.left + x0, x1 - x0, k + x0);
    }
}

// The paints: one run of one row each.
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
