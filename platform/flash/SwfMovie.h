// A parsed SWF movie: header, characters (shapes, bitmaps, sprites) and timelines. Parsing
// reads the whole file once and keeps nothing of it but what drawing and playing need.
//
// Read: the header (signatures "FWS" and zlib "CWS"; "ZWS" is refused), the frame rectangle,
// rate and count; tags End, ShowFrame, PlaceObject, PlaceObject2, RemoveObject,
// RemoveObject2, FrameLabel, SetBackgroundColor, DoAction, DefineShape 1-4, DefineBits with
// JPEGTables, DefineBitsJPEG2 and 3, DefineBitsLossless 1 and 2, DefineSprite. Every other tag
// is skipped by its length, as is a defining tag whose contents cannot be used. A file whose
// header or tag structure cannot be read fails to load.
//
// Limits keep a hostile file from taking unbounded memory or time: the body at most
// kMaxBodyBytes, bitmaps at most kMaxBitmapSide on a side and kMaxBitmapPixels in all, at most
// kMaxFrames frames per timeline, and everything the movie keeps (pixels, edges, frames,
// display-list changes, actions) at most about kMaxMovieMemory bytes; a file past a limit
// fails to load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace flash {

inline constexpr std::size_t kMaxBodyBytes = 64u << 20;
inline constexpr int kMaxBitmapSide = 4096;
inline constexpr std::size_t kMaxBitmapPixels = 32u << 20;
inline constexpr std::size_t kMaxFrames = 16000;
inline constexpr std::size_t kMaxMovieMemory = 256u << 20;

// x' = a x + c y + tx, y' = b x + d y + ty (twips).
struct Matrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Matrix Then(const Matrix& outer) const;  // outer applied after this
    std::optional<Matrix> Inverse() const;
};

// c' = c * mul / 256 + add, per channel R, G, B, A.
struct ColorTransform {
    std::int16_t mul[4] = {256, 256, 256, 256};
    std::int16_t add[4] = {0, 0, 0, 0};

    ColorTransform Then(const ColorTransform& outer) const;
    std::uint32_t Apply(std::uint32_t argb) const;
    bool IsIdentity() const;
};

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, not premultiplied, rows top first
};

struct GradientStop {
    std::uint8_t ratio = 0;
    std::uint32_t argb = 0;
};

struct FillStyle {
    enum Kind : std::uint8_t { kSolid, kLinear, kRadial, kBitmap } kind = kSolid;
    std::uint32_t argb = 0xFF000000;  // solid
    Matrix matrix;                    // gradient square or bitmap pixels -> shape twips
    std::vector<GradientStop> stops;  // gradients
    std::uint16_t bitmapId = 0;
    bool repeat = true;  // bitmap: repeating or clipped (edges extended)
    bool smooth = true;  // bitmap: smoothed or not
};

struct LineStyle {
    std::uint16_t width = 20;  // twips
    std::uint32_t argb = 0xFF000000;
};

// One edge in shape twips: straight, or a quadratic curve through (cx, cy).
struct Edge {
    float x0, y0, cx, cy, x1, y1;
    bool curved;
};

// One fill of a shape with every edge that bounds it, oriented so that the filled side is on
// the same hand, filled by the non-zero rule.
struct ShapeFill {
    FillStyle style;
    std::vector<Edge> edges;
};

struct ShapeLine {
    LineStyle style;
    std::vector<Edge> edges;
};

struct Shape {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // bounds, twips
    std::vector<ShapeFill> fills;                  // painted in this order, then the lines
    std::vector<ShapeLine> lines;
};

// One display-list change of a frame.
struct PlaceOp {
    bool remove = false;
    bool move = false;  // modifies what stands at the depth
    std::uint16_t depth = 0;
    std::optional<std::uint16_t> character;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> cxform;
    std::optional<std::uint16_t> ratio;
    std::optional<std::string> name;
    std::uint16_t clipDepth = 0;
};

struct Frame {
    std::vector<PlaceOp> ops;
    std::vector<std::vector<std::uint8_t>> actions;  // DoAction bodies, run in order
    std::string label;
};

struct Timeline {
    std::vector<Frame> frames;
};

struct Sprite {
    Timeline timeline;
};

class Movie {
public:
    // Parses the whole file; none when it is not a movie this player can read. `error` gets a
    // short reason.
    static std::unique_ptr<Movie> Parse(const std::uint8_t* data, std::size_t size,
                                        std::string* error = nullptr);

    int version = 0;
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // stage, twips
    double frameRate = 12;
    int headerFrameCount = 0;
    std::uint32_t backgroundRgb = 0xFFFFFF;
    Timeline root;
    std::map<std::uint16_t, Shape> shapes;
    std::map<std::uint16_t, Bitmap> bitmaps;
    std::map<std::uint16_t, Sprite> sprites;
    std::size_t skippedTags = 0;  // tags read over without use

    int FindLabel(const Timeline& timeline, const std::string& label) const;
};

}  // namespace flash
