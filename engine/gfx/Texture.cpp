/*
 * Implements the software surface: allocation, clipping, blending, lines, tiling and pixel import.
 * A blit passes through Combine, which trims source and destination to one shared rectangle with
 * ClipPair and then runs a single blend kernel over it, so kernels do no clipping of their own.
 * Tile is built from such blits and RectOutline from Line, which tests each pixel instead. Present
 * uses the same pair clipping before it hands the rectangle to a sink.
 */
#include "engine/gfx/Texture.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/gfx/BlendKernels.h"
#include "engine/gfx/PixelRules.h"
#include "engine/gfx/PresentSink.h"

namespace gfx {

namespace {

// The aligned new in AllocatePixels and the delete in the destructor must name the same alignment.
constexpr std::align_val_t kRowAlignment{64};

// Returns null for a block above 2^40 bytes or when memory runs out; the constructor turns null
// into its exception. The pixels are not initialised here.
std::uint32_t* AllocatePixels(int pitch, int height) {
    const std::size_t count = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
    if (count > (std::size_t{1} << 40) / sizeof(std::uint32_t)) return nullptr;
    return static_cast<std::uint32_t*>(
        ::operator new[](count * sizeof(std::uint32_t), kRowAlignment, std::nothrow));
}

// Rounds up to a multiple of 4 and adds 4, so each row has 4 to 7 spare pixels: widths 5 and 8
// both give 12.
int OwnPitch(int width) {
    return ((width + 3) / 4) * 4 + 4;
}

// True when the rectangle (x, y, w, h) lies inside `t` with a size of its own, which clipping
// leaves as it is (a zero size would mean "to the edge").
bool Inside(const Texture& t, int x, int y, int w, int h) {
    // Comparing w with the space left of x, after x is known to be inside, avoids the sum x + w,
    // which could overflow.
    return x >= 0 && y >= 0 && w > 0 && h > 0 && x < t.GetWidth() && y < t.GetHeight() &&
           w <= t.GetWidth() - x && h <= t.GetHeight() - y;
}

// Clips the source rectangle (sx, sy, w, h) against `source` and the destination (x, y) against
// `target` with one shared size; a cut on either side moves the other rectangle's origin with
// it. False when nothing is left. Rectangles inside both (a glyph, a card) are taken as they
// are, without the general clipping.
bool ClipPair(const Texture& source, const Texture& target, int& x, int& y, int& sx, int& sy,
              int& w, int& h) {
    if (Inside(source, sx, sy, w, h) && Inside(target, x, y, w, h)) return true;
    const int sx0 = sx, sy0 = sy;
    // The source is clipped first, which also turns a zero size into a real one. The target clip
    // below can then only shrink it.
    if (!source.ClipRect(sx, sy, w, h)) return false;
    // A destination origin pushed past the int range lies past the surface's edge.
    if (x > INT_MAX - (sx - sx0) || y > INT_MAX - (sy - sy0)) return false;
    // With sx = -2, w = 10 and x = 5, the source clip gives sx = 0 and w = 8, and x becomes 7, so
    // the remaining pixels land where they would have without the cut.
    x += sx - sx0;
    y += sy - sy0;
    const int x0 = x, y0 = y;
    if (!target.ClipRect(x, y, w, h)) return false;
    // The same correction the other way: a destination x of -3 is clipped to 0 and the source
    // starts 3 pixels later.
    sx += x - x0;
    sy += y - y0;
    return true;
}

}  // namespace

bool ClipRect(int targetWidth, int targetHeight, int& x, int& y, int& w, int& h) {
    if (w < 0 || h < 0) return false;
    if (x < 0) {
        // w is not negative and x is, so this sum cannot overflow. A zero width with a negative x
        // ends here as false and is not stretched to the edge.
        w += x;
        if (w <= 0) return false;
        x = 0;
    }
    if (y < 0) {
        h += y;
        if (h <= 0) return false;
        y = 0;
    }
    if (x >= targetWidth || y >= targetHeight) return false;
    if (w > targetWidth - x) w = targetWidth - x;
    if (h > targetHeight - y) h = targetHeight - y;
    // The cuts above leave at least 1 of a positive size, so a zero here is the caller's own. On a
    // target 100 wide, x = 90 gives 10 for a width of 30 and for a width of 0.
    if (w == 0) w = targetWidth - x;
    if (h == 0) h = targetHeight - y;
    return true;
}

void BlendPixel(std::uint32_t& pixel, std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    if (a == 0) return;
    // An opaque colour is stored as it is, without the mixing arithmetic.
    pixel = a == 255 ? argb : gfx::rules::Mix(pixel, argb, a);
}

Texture::Texture(int width, int height, std::uint32_t fillArgb)
    : ownsPixels_(true),
      width_(width),
      height_(height),
      pitch_(0),
      bytesPerRow_(0),
      pixels_(nullptr) {
    // The upper limit keeps the byte pitch within int: a width of 2^28 gives a pitch of 2^28 + 4
    // pixels, or 2^30 + 16 bytes.
    if (width <= 0 || height <= 0 || width > (1 << 28)) throw 0;
    pitch_ = OwnPitch(width);
    bytesPerRow_ = pitch_ * 4;
    pixels_ = AllocatePixels(pitch_, height);
    if (!pixels_) throw 0;
    Fill(fillArgb);
}

Texture::Texture(int width, int height, std::uint32_t* pixels, int pitch)
    : ownsPixels_(false),
      width_(width),
      height_(height),
      pitch_(pitch),
      bytesPerRow_(pitch * 4),
      pixels_(pixels) {
    if (width <= 0 || height <= 0) throw 0;
}

Texture::~Texture() {
    // A wrapped block stays with its owner, who must keep it alive as long as this texture is
    // used.
    if (ownsPixels_) ::operator delete[](pixels_, kRowAlignment);
}

void Texture::Fill(std::uint32_t argb) {
    // Runs over the full pitch of every row, the last included, so a wrapped block must be that
    // large and its gaps between rows are overwritten too.
    std::fill_n(pixels_, static_cast<std::size_t>(pitch_) * height_, argb);
}

bool Texture::FillRect(int x, int y, int w, int h, std::uint32_t argb) {
    if (!ClipRect(x, y, w, h)) return false;
    for (int row = 0; row < h; ++row) std::fill_n(Row(y + row) + x, w, argb);
    return true;
}

// Runs the kernel once over the rectangle that both surfaces hold.
template <typename Rule>
bool Texture::Combine(int x, int y, const Texture& src, int sx, int sy, int w, int h, Rule rule) {
    // Must come before Row: the row pointers are only valid for clipped coordinates. On false the
    // rule is not called and the target is unchanged.
    if (!ClipPair(src, *this, x, y, sx, sy, w, h)) return false;
    rule(Row(y) + x, pitch_, src.Row(sy) + sx, src.pitch_, w, h);
    return true;
}

namespace {

// The kernel set is chosen here by width, one call straight into the kernel: a glyph-sized
// blit spends a good part of its time outside the pixels.
template <gfx::BlendFn gfx::BlendKernels::*kKernel>
struct KernelRule {
    // The global alpha, 1 to 255, for the plain kernels, or the whole ARGB colour for the tint
    // kernels.
    std::uint32_t param;
    void operator()(std::uint32_t* d, int dPitch, const std::uint32_t* s, int sPitch, int w,
                    int h) const {
        // Looked up on the first call for each kernel member and kept from then on, so later blits
        // skip the lookup.
        static const gfx::KernelChoice& choice = gfx::ActiveKernelChoice();
        const gfx::BlendKernels& set = w < choice.wideFrom ? *choice.narrow : *choice.wide;
        (set.*kKernel)(d, dPitch, s, sPitch, w, h, param);
    }
};

}  // namespace

bool Texture::Blit(int x, int y, const Texture& src, int sx, int sy, int w, int h) {
    // An alpha of 255 leaves the source's alpha unchanged in the header's formula: for a = 128,
    // (128 * 255 + 255) >> 8 is 128.
    return Combine(x, y, src, sx, sy, w, h, KernelRule<&gfx::BlendKernels::normal>{255});
}

bool Texture::BlitAlpha(int x, int y, const Texture& src, int sx, int sy, int w, int h, int alpha) {
    // Only the low byte counts, here and in the other alpha forms: 256 becomes 0 and draws
    // nothing, -1 becomes 255.
    alpha &= 0xFF;
    if (alpha == 0) return false;
    return Combine(x, y, src, sx, sy, w, h,
                   KernelRule<&gfx::BlendKernels::normal>{static_cast<std::uint32_t>(alpha)});
}

bool Texture::BlitAdditive(int x, int y, const Texture& src, int sx, int sy, int w, int h,
                           int alpha) {
    alpha &= 0xFF;
    if (alpha == 0) return false;
    return Combine(x, y, src, sx, sy, w, h,
                   KernelRule<&gfx::BlendKernels::additive>{static_cast<std::uint32_t>(alpha)});
}

bool Texture::BlitSubtractive(int x, int y, const Texture& src, int sx, int sy, int w, int h,
                              int alpha) {
    alpha &= 0xFF;
    if (alpha == 0) return false;
    return Combine(x, y, src, sx, sy, w, h,
                   KernelRule<&gfx::BlendKernels::subtractive>{static_cast<std::uint32_t>(alpha)});
}

bool Texture::BlitGrey(int x, int y, const Texture& src, int sx, int sy, int w, int h, int alpha) {
    alpha &= 0xFF;
    if (alpha == 0) return false;
    return Combine(x, y, src, sx, sy, w, h,
                   KernelRule<&gfx::BlendKernels::grey>{static_cast<std::uint32_t>(alpha)});
}

bool Texture::BlendColor(int x, int y, const Texture& src, int sx, int sy, int w, int h,
                         std::uint32_t argb) {
    // The mask is scaled by the colour's alpha, so a colour with a zero top byte is turned away
    // before any clipping.
    if ((argb >> 24) == 0) return false;
    return Combine(x, y, src, sx, sy, w, h, KernelRule<&gfx::BlendKernels::normalTint>{argb});
}

bool Texture::BlendColorAdditive(int x, int y, const Texture& src, int sx, int sy, int w, int h,
                                 std::uint32_t argb) {
    if ((argb >> 24) == 0) return false;
    return Combine(x, y, src, sx, sy, w, h, KernelRule<&gfx::BlendKernels::additiveTint>{argb});
}

bool Texture::BlendColorSubtractive(int x, int y, const Texture& src, int sx, int sy, int w, int h,
                                    std::uint32_t argb) {
    if ((argb >> 24) == 0) return false;
    return Combine(x, y, src, sx, sy, w, h, KernelRule<&gfx::BlendKernels::subtractiveTint>{argb});
}

bool Texture::BlendColorGrey(int x, int y, const Texture& src, int sx, int sy, int w, int h,
                             std::uint32_t argb) {
    return BlendColor(x, y, src, sx, sy, w, h, argb);
}

bool Texture::Line(int x0, int y0, int x1, int y1, std::uint32_t argb) {
    // Clips each pixel by itself, so a line that leaves the surface keeps its slope. The loops
    // below still walk the steps that fall outside.
    const auto plot = [&](int x, int y) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) BlendPixel(Row(y)[x], argb);
    };
    // Doubled deltas in 64 bits: coordinates come from callers and may be far off-surface.
    const long long adx = x1 >= x0 ? 1LL * x1 - x0 : 1LL * x0 - x1;
    const long long ady = y1 >= y0 ? 1LL * y1 - y0 : 1LL * y0 - y1;
    const long long dx2 = 2 * adx, dy2 = 2 * ady;
    const int stepX = x1 >= x0 ? 1 : -1;
    const int stepY = y1 >= y0 ? 1 : -1;
    int x = x0, y = y0;
    if (dx2 > dy2) {
        // The error term decides when the short axis moves. From (0, 0) to (4, 2), dx2 = 8, dy2 =
        // 4 and err starts at 0; the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
        long long err = dy2 - adx;
        for (;;) {
            plot(x, y);
            // The test sits between plotting and stepping, so the end pixel is drawn and x never
            // moves past x1, even at the limit of int.
            if (x == x1) break;
            if (err >= 0) {
                y += stepY;
                err -= dx2;
            }
            x += stepX;
            err += dy2;
        }
    } else {
        // Steep lines, exact diagonals and single points come here, with y as the axis that moves
        // on each step. A point is plotted once, since y equals y1 at once.
        long long err = dx2 - ady;
        for (;;) {
            plot(x, y);
            if (y == y1) break;
            if (err >= 0) {
                x += stepX;
                err -= dy2;
            }
            y += stepY;
            err += dx2;
        }
    }
    return true;
}

bool Texture::RectOutline(int x, int y, int w, int h, std::uint32_t argb) {
    if (!ClipRect(x, y, w, h)) return false;
    // These are the last column and row inside the rectangle, as Line draws both ends. Since the
    // rectangle is already clipped, a side that was cut off is drawn along the surface's edge.
    const int right = x + w - 1, bottom = y + h - 1;
    Line(x, y, right, y, argb);
    Line(right, y, right, bottom, argb);
    Line(right, bottom, x, bottom, argb);
    Line(x, bottom, x, y, argb);
    return true;
}

// Works out the visible area first, then the range of tiles that touch it, and blits each tile's
// visible part. Returns true when at least one blit drew.
bool Texture::Tile(int x, int y, int w, int h, const Texture& src, int qx, int qy, int qw, int qh,
                   int alpha, const RECT* clip) {
    if (w <= 0 || h <= 0 || qw <= 0 || qh <= 0) return false;
    // Edges in 64 bits: x + w may pass the int range; the area is cut to it.
    long long areaLeft = x, areaTop = y;
    long long areaRight = std::min<long long>(1LL * x + w, INT_MAX);
    long long areaBottom = std::min<long long>(1LL * y + h, INT_MAX);
    if (clip) {
        areaLeft = std::max<long long>(areaLeft, clip->left);
        areaTop = std::max<long long>(areaTop, clip->top);
        areaRight = std::min<long long>(areaRight, clip->right);
        areaBottom = std::min<long long>(areaBottom, clip->bottom);
    }
    // The blits clip to the surface anyway; cutting the area to it first keeps the tile loop
    // to the tiles that can show, however large the area.
    areaLeft = std::max(areaLeft, 0LL);
    areaTop = std::max(areaTop, 0LL);
    areaRight = std::min<long long>(areaRight, width_);
    areaBottom = std::min<long long>(areaBottom, height_);
    if (areaLeft >= areaRight || areaTop >= areaBottom) return false;
    alpha &= 0xFF;
    if (alpha == 0) return false;
    // An area narrower than the source rectangle gets one column as wide as the area, showing the
    // left part of the source; rows work alike.
    const int tileW = w >= qw ? qw : w;
    const int tileH = h >= qh ? qh : h;
    // Rounds up without a sum that could overflow: w = 25 and qw = 10 give 3 columns, the last cut
    // to 5 pixels by the area's right edge.
    const long long columns = w >= qw ? w / qw + (w % qw != 0) : 1;
    const long long rows = h >= qh ? h / qh + (h % qh != 0) : 1;
    // Only the tiles that meet the area are visited; the pattern stays anchored at (x, y).
    const long long firstRow = std::max(0LL, (areaTop - y) / tileH);
    // With x = -25, a tile width of 10 and the area starting at 0, this gives column 2, which
    // covers -5 to 5 and is the first to show.
    const long long firstColumn = std::max(0LL, (areaLeft - x) / tileW);
    bool drew = false;
    for (long long row = firstRow; row < rows; ++row) {
        const long long top = y + row * tileH;
        // Tile tops only grow with the row, so no later row can reach the area either.
        if (top >= areaBottom) break;
        const long long cTop = std::max(top, areaTop);
        const long long cBottom = std::min(top + tileH, areaBottom);
        if (cTop >= cBottom) continue;
        for (long long column = firstColumn; column < columns; ++column) {
            const long long left = x + column * tileW;
            if (left >= areaRight) break;
            const long long cLeft = std::max(left, areaLeft);
            const long long cRight = std::min(left + tileW, areaRight);
            if (cLeft >= cRight) continue;
            // Everything below lies inside the int range: the area does.
            const int dx = static_cast<int>(cLeft), dy = static_cast<int>(cTop);
            // What the area cuts from a tile's left is skipped in the source: a tile at -5 cut to
            // 0 starts at qx + 5.
            const int srcX = qx + static_cast<int>(cLeft - left);
            const int srcY = qy + static_cast<int>(cTop - top);
            const int cw = static_cast<int>(cRight - cLeft), ch = static_cast<int>(cBottom - cTop);
            // cw and ch are at least 1 here, so the blit never takes them as "to the edge".
            drew |= alpha == 255 ? Blit(dx, dy, src, srcX, srcY, cw, ch)
                                 : BlitAlpha(dx, dy, src, srcX, srcY, cw, ch, alpha);
        }
    }
    return drew;
}

bool Texture::Present(PresentSink& sink, int x, int y, int sx, int sy, int w, int h) const {
    // The texture serves as both source and target, so the destination is also cut to this
    // texture's size; the sink then cuts to its own output.
    if (!ClipPair(*this, *this, x, y, sx, sy, w, h)) return false;
    return sink.Show(Row(sy) + sx, pitch_, x, y, w, h);
}

bool Texture::ImportPixels(const void* src, int srcStrideBytes, int width, int height,
                           int bitsPerPixel, bool flip) {
    if (height == INT_MIN) return false;  // |height| has no int value and exceeds any surface
    const int rows = height < 0 ? -height : height;
    // A block larger than the surface is refused, not clipped. Zero rows pass and copy nothing.
    if (!src || !pixels_ || width > width_ || rows > height_ || width < 0) return false;
    if (bitsPerPixel != 32 && bitsPerPixel != 24) return false;
    const auto* base = static_cast<const std::uint8_t*>(src);
    for (int row = 0; row < rows; ++row) {
        const int from = flip ? rows - 1 - row : row;
        // The signed offset also allows a negative stride, with `src` pointing at the first row to
        // be counted.
        const std::uint8_t* in = base + static_cast<std::ptrdiff_t>(from) * srcStrideBytes;
        std::uint32_t* out = Row(row);
        if (bitsPerPixel == 32) {
            std::memcpy(out, in, static_cast<std::size_t>(width) * 4);
        } else {
            for (int i = 0; i < width; ++i, in += 3) {
                // Source bytes come as blue, green, red: 0x10, 0x20, 0x30 become 0xFF302010.
                out[i] = 0xFF000000u | static_cast<std::uint32_t>(in[2]) << 16 |
                         static_cast<std::uint32_t>(in[1]) << 8 | in[0];
            }
        }
    }
    return true;
}

}  // namespace gfx
