/*
 * Turns edges into pixel coverage and paints covered spans with a solid colour, a bitmap or a
 * gradient. Begin sizes a grid of float cells for one box and has to run before any edge is added;
 * Quad breaks curves into chords for Line, which clips them to the box and hands the pieces to
 * LineInside. The cells hold changes in coverage, not coverage itself, so a running sum along a
 * row yields each pixel's signed area. The painters share none of that state: they take a row, a
 * span and its coverage bytes k, and blend into the target.
 */
#include "platform/flash/SwfRaster.h"

#include <cmath>
#include <utility>

namespace flash {

void Rasterizer::Begin(const Box& box, bool antialias) {
    box_ = box;
    antialias_ = antialias;
    width_ = std::max(0, box.right - box.left);
    height_ = std::max(0, box.bottom - box.top);
    // An edge clamped to the right border lies at x = width_ and writes cells width_ and width_ +
    // 1, hence the two extra cells per row.
    const std::size_t stride = static_cast<std::size_t>(width_) + 2;
    // Sweep leaves every cell 0, so a buffer that is big enough is only grown, never cleared.
    if (cells_.size() < stride * height_) cells_.resize(stride * height_, 0.0f);
    // An untouched row keeps its minimum above its maximum, which marks it as empty.
    rowMin_.assign(static_cast<std::size_t>(height_), width_ + 2);
    rowMax_.assign(static_cast<std::size_t>(height_), -1);
    work_ += static_cast<std::size_t>(height_);
}

// There is no bounds check: x must be within 0 to width_ + 1 and y within 0 to height_ - 1, which
// the clipping in Line and the clamps in LineInside ensure.
void Rasterizer::Cell(int x, int y, float value) {
    cells_[static_cast<std::size_t>(y) * (width_ + 2) + x] += value;
    if (x < rowMin_[y]) rowMin_[y] = x;
    if (x > rowMax_[y]) rowMax_[y] = x;
}

void Rasterizer::Line(float x0, float y0, float x1, float y1) {
    if (width_ == 0 || height_ == 0) return;
    // A NaN would slip through the comparisons below and reach a float to int conversion, which is
    // undefined for it.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    x0 -= static_cast<float>(box_.left);
    x1 -= static_cast<float>(box_.left);
    y0 -= static_cast<float>(box_.top);
    y1 -= static_cast<float>(box_.top);
    if (y0 == y1) return;
    // Only the rows of the box collect coverage.
    const float h = static_cast<float>(height_);
    if ((y0 <= 0 && y1 <= 0) || (y0 >= h && y1 >= h)) return;
    // Moves end a along the edge to height at; x goes first because it needs the old ya. From (0,
    // -2) to (8, 2), cutting at 0 gives x = 0 + 8 * 2 / 4 = 4. The early return above guarantees
    // that the ends differ in y here.
    auto cutY = [&](float& xa, float& ya, float xb, float yb, float at) {
        xa = xa + (xb - xa) * (at - ya) / (yb - ya);
        ya = at;
    };
    if (y0 < 0) cutY(x0, y0, x1, y1, 0);
    if (y1 < 0) cutY(x1, y1, x0, y0, 0);
    if (y0 > h) cutY(x0, y0, x1, y1, h);
    if (y1 > h) cutY(x1, y1, x0, y0, h);
    // Left of the box an edge still counts for the pixels to its right: it is moved onto
    // the left border; right of the box it counts for nothing visible.
    const float w = static_cast<float>(width_);
    float xs[4] = {x0, 0, 0, x1};
    float ys[4] = {y0, 0, 0, y1};
    int n = 1;
    float ts[2];
    int cuts = 0;
    // A border is cut only when the ends lie on different sides of it, so x1 - x0 is never 0 in
    // the division.
    for (float border : {0.0f, w})
        if ((x0 < border) != (x1 < border)) ts[cuts++] = (border - x0) / (x1 - x0);
    // An edge running leftwards meets the right border first. With w = 10, x0 = 15 and x1 = -5 the
    // cuts come out as 0.75 and 0.25 and must be swapped to follow the edge.
    if (cuts == 2 && ts[0] > ts[1]) std::swap(ts[0], ts[1]);
    for (int i = 0; i < cuts; ++i) {
        xs[n] = x0 + (x1 - x0) * ts[i];
        ys[n] = y0 + (y1 - y0) * ts[i];
        ++n;
    }
    xs[n] = x1;
    ys[n] = y1;
    for (int i = 0; i < n; ++i)
        LineInside(std::clamp(xs[i], 0.0f, w), ys[i], std::clamp(xs[i + 1], 0.0f, w), ys[i + 1]);
}

// Spreads each row's share of the edge, d, over the cells it crosses so that they add up to d. A
// vertical edge at x = 2.25 through a full row puts 0.75 in cell 2 and 0.25 in cell 3: the running
// sum is 0.75 at pixel 2 and 1 from there on.
void Rasterizer::LineInside(float x0, float y0, float x1, float y1) {
    if (y0 == y1) return;
    // Downward edges add and upward edges subtract, so the two sides of a contour cancel to the
    // right of it.
    float dir = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dir = -1;
    }
    const float dxdy = (x1 - x0) / (y1 - y0);
    float x = x0;
    const int yStart = std::max(0, static_cast<int>(y0));
    const int yEnd = std::min(height_, static_cast<int>(std::ceil(y1)));
    if (yEnd > yStart) work_ += static_cast<std::size_t>(yEnd - yStart);
    for (int y = yStart; y < yEnd; ++y) {
        // The height of the edge within this row: from y = 1.25 to 3.5, rows 1, 2 and 3 get 0.75,
        // 1 and 0.5.
        const float dy =
            std::min(static_cast<float>(y + 1), y1) - std::max(static_cast<float>(y), y0);
        // Rounding builds up in x from row to row; without the clamp it could step outside the
        // row's cells.
        const float xnext = std::clamp(x + dxdy * dy, 0.0f, static_cast<float>(width_));
        const float d = dy * dir;
        const float xa = std::min(x, xnext), xb = std::max(x, xnext);
        const float xaFloor = std::floor(xa);
        const int xai = static_cast<int>(xaFloor);
        const float xbCeil = std::ceil(xb);
        const int xbi = static_cast<int>(xbCeil);
        if (xbi <= xai + 1) {
            const float mid = 0.5f * (x + xnext) - xaFloor;
            Cell(xai, y, d - d * mid);
            Cell(xai + 1, y, d * mid);
        } else {
            work_ += static_cast<std::size_t>(xbi - xai);
            // Each column crossed takes s of the height; a0 and am are the small triangles in the
            // first and last column. For xa = 0.5, xb = 2.5 and d = 1 the cells get 0.0625,
            // 0.4375, 0.4375 and 0.0625, which sum to 1.
            const float s = 1.0f / (xb - xa);
            const float aFrac = xa - xaFloor;
            const float a0 = 0.5f * s * (1 - aFrac) * (1 - aFrac);
            const float bFrac = xb - xbCeil + 1;
            const float am = 0.5f * s * bFrac * bFrac;
            Cell(xai, y, d * a0);
            if (xbi == xai + 2) {
                Cell(xai + 1, y, d * (1 - a0 - am));
            } else {
                const float a1 = s * (1.5f - aFrac);
                Cell(xai + 1, y, d * (a1 - a0));
                for (int xi = xai + 2; xi < xbi - 1; ++xi) Cell(xi, y, d * s);
                // Coverage reached before the last full column; that column takes the remainder,
                // which keeps the row's total at d.
                const float a2 = a1 + static_cast<float>(xbi - xai - 3) * s;
                Cell(xbi - 1, y, d * (1 - a2 - am));
            }
            Cell(xbi, y, d * am);
        }
        x = xnext;
    }
}

void Rasterizer::Quad(float x0, float y0, float cx, float cy, float x1, float y1) {
    const float dd = std::fabs(x0 - 2 * cx + x1) + std::fabs(y0 - 2 * cy + y1);
    if (!std::isfinite(dd)) return;
    // The curve strays at most dd / (4 n^2) from n chords; a quarter pixel is the aim.
    const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(dd))), 1, 64);
    float px = x0, py = y0;
    for (int i = 1; i <= n; ++i) {
        // The last t is exactly 1, so the chain ends on x1, y1 itself and joins the next edge
        // without a gap.
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1 - t;
        const float qx = u * u * x0 + 2 * u * t * cx + t * t * x1;
        const float qy = u * u * y0 + 2 * u * t * cy + t * t * y1;
        Line(px, py, qx, qy);
        px = qx;
        py = qy;
    }
}

void PaintSolid(const PixelTarget& t, int y, int x, int n, const std::uint8_t* k,
                std::uint32_t argb) {
    std::uint32_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + x;
    const std::uint32_t alpha = argb >> 24;
    const std::uint32_t opaque = argb | 0xFF000000u;
    // Fully covered pixels share one effective alpha: the source's share is computed once.
    const std::uint32_t e = Div255(alpha * 255 + 127), f = 255 - e;
    // Red and blue are multiplied together in one word. As e + f is 255, each sum stays at or
    // below 65025, fits 16 bits and cannot carry into its neighbour.
    const std::uint32_t rbShare = (argb & 0x00FF00FFu) * e, gShare = (argb & 0x0000FF00u) * e;
    int i = 0;
    while (i < n) {
        if (k[i] != 255) {
            BlendOver(row[i], argb, k[i]);
            ++i;
            continue;
        }
        int end = i;
        while (end < n && k[end] == 255) ++end;
        // An opaque run overwrites the target without reading it; a run whose e is 0 leaves it
        // unchanged.
        if (alpha == 255) {
            for (; i < end; ++i) row[i] = opaque;
        } else if (e != 0) {
            for (; i < end; ++i) {
                const std::uint32_t d = row[i];
                const std::uint32_t rb = ((rbShare + (d & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
                const std::uint32_t g = ((gShare + (d & 0x0000FF00u) * f) >> 8) & 0x0000FF00u;
                row[i] = rb | g | (e + Div255((d >> 24) * f + 127)) << 24;
            }
        }
        i = end;
    }
}

namespace {

int Texel(float u, int size, bool repeat) {
    if (!(u == u)) return 0;  // NaN
    if (repeat) {
        const float s = static_cast<float>(size);
        u -= std::floor(u / s) * s;
    }
    // Clamped first, the truncation is the floor; infinities clamp too.
    if (!(u > 0)) return 0;
    const int i = u < static_cast<float>(size) ? static_cast<int>(u) : size - 1;
    return i < size ? i : size - 1;
}

// Mixes all four channels; f = 0 gives p and f = 256 gives q, so both ends are exact.
std::uint32_t Lerp(std::uint32_t p, std::uint32_t q, std::uint32_t f) {  // f of 256
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t a = (p >> shift) & 0xFF, b = (q >> shift) & 0xFF;
        out |= ((a * (256 - f) + b * f) >> 8) << shift;
    }
    return out;
}

}  // namespace

void BitmapPaint::operator()(const PixelTarget& t, int y, int x, int n,
                             const std::uint8_t* k) const {
    const Bitmap& b = *bitmap;
    std::uint32_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + x;
    const Matrix& m = toBitmap;
    const float py = static_cast<float>(y) + 0.5f, px0 = static_cast<float>(x) + 0.5f;
    const float u0 = m.a * px0 + m.c * py + m.tx, v0 = m.b * px0 + m.d * py + m.ty;
    for (int i = 0; i < n; ++i) {
        if (k[i] == 0) continue;
        // Computed from the start of the span rather than summed step by step, so rounding does
        // not build up along it.
        const float u = u0 + m.a * static_cast<float>(i);
        const float v = v0 + m.b * static_cast<float>(i);
        std::uint32_t s;
        if (!smooth) {
            s = b.pixels[static_cast<std::size_t>(Texel(v, b.height, repeat)) * b.width +
                         Texel(u, b.width, repeat)];
        } else {
            // Texel centres lie at halves: u = 2.5 gives su = 2 and texel 2 alone, u = 3 gives an
            // even mix of texels 2 and 3.
            const float su = u - 0.5f, sv = v - 0.5f;
            const float fu = std::isfinite(su) ? su - std::floor(su) : 0;
            const float fv = std::isfinite(sv) ? sv - std::floor(sv) : 0;
            const int u0 = Texel(su, b.width, repeat), u1 = Texel(su + 1, b.width, repeat);
            const int v0 = Texel(sv, b.height, repeat), v1 = Texel(sv + 1, b.height, repeat);
            const std::uint32_t* r0 = b.pixels.data() + static_cast<std::size_t>(v0) * b.width;
            const std::uint32_t* r1 = b.pixels.data() + static_cast<std::size_t>(v1) * b.width;
            const auto fx = static_cast<std::uint32_t>(fu * 256.0f);
            const auto fy = static_cast<std::uint32_t>(fv * 256.0f);
            s = Lerp(Lerp(r0[u0], r0[u1], fx), Lerp(r1[u0], r1[u1], fx), fy);
        }
        if (!identity) s = cx.Apply(s);
        BlendOver(row[i], s, k[i]);
    }
}

// Needs at least one stop, in ascending order of ratio. Entries before the first stop or after the
// last take that stop's colour; of stops with equal ratios the last wins. Between black at 0 and
// white at 255, entry 128 has weight 128 * 256 / 255 = 128 and channels of 127.
void GradientPaint::Build(const std::vector<GradientStop>& stops, const ColorTransform& cx) {
    std::size_t j = 0;
    for (int i = 0; i < 256; ++i) {
        while (j + 1 < stops.size() && stops[j + 1].ratio <= i) ++j;
        std::uint32_t c = stops[j].argb;
        if (j + 1 < stops.size() && stops[j].ratio <= i) {
            const int span = stops[j + 1].ratio - stops[j].ratio;
            if (span > 0)
                c = Lerp(stops[j].argb, stops[j + 1].argb,
                         static_cast<std::uint32_t>((i - stops[j].ratio) * 256 / span));
        }
        // The colour transform is baked in here, so painting needs only a lookup.
        ramp[i] = cx.Apply(c);
    }
}

void GradientPaint::operator()(const PixelTarget& t, int y, int x, int n,
                               const std::uint8_t* k) const {
    std::uint32_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + x;
    const Matrix& m = toGradient;
    const float py = static_cast<float>(y) + 0.5f;
    for (int i = 0; i < n; ++i) {
        const float px = static_cast<float>(x + i) + 0.5f;
        const float gx = m.a * px + m.c * py + m.tx;
        const float gy = m.b * px + m.d * py + m.ty;
        // Linear runs from gx = -16384 to 16384, radial from the origin out to distance 16384. At
        // gx = gy = 0 linear gives 0.5, entry 128, and radial gives entry 0.
        float f = radial ? std::sqrt(gx * gx + gy * gy) / 16384.0f : (gx + 16384.0f) / 32768.0f;
        // Clamping would let a NaN through to the int conversion.
        if (!std::isfinite(f)) f = 0;
        const int index = static_cast<int>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
        BlendOver(row[i], ramp[index], k[i]);
    }
}

}  // namespace flash
