// A writer of small SWF movies: lossless bitmaps, shapes with solid and bitmap fills, straight
// and curved edges and strokes, sprites, the display list (PlaceObject2, RemoveObject2) and the
// frame actions stop, play, gotoFrame and fscommand. Coordinates are pixels (kept in twips,
// 1/20 pixel). The client's movies and the player's test movies are made with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace swf {

// Big-endian bit fields and little-endian bytes, as the format stores them.
class BitWriter {
public:
    void UB(std::uint32_t value, int bits);
    void SB(std::int32_t value, int bits);
    void Align();
    void U8(std::uint8_t v);
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void String(const std::string& s);
    void Bytes(const std::vector<std::uint8_t>& b);
    std::vector<std::uint8_t>& Data() { return data_; }

    // Bits a signed or unsigned field needs for the value.
    static int SignedBits(std::int32_t v);
    static int UnsignedBits(std::uint32_t v);

private:
    std::vector<std::uint8_t> data_;
    int free_ = 0;  // unused low bits of the last byte
};

// x' = a x + c y + tx, y' = b x + d y + ty; tx, ty in pixels.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Transform Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Transform Scale(double sx, double sy, double x = 0, double y = 0) {
        return {sx, 0, 0, sy, x, y};
    }
    // Turned by `degrees` (clockwise on screen) about the origin, then moved to (x, y).
    static Transform Rotate(double degrees, double x = 0, double y = 0);
};

// Multiplies (256 = 1) and adds per channel R, G, B, A.
struct ColorMix {
    int mul[4] = {256, 256, 256, 256};
    int add[4] = {0, 0, 0, 0};
};

class ShapeBuilder {
public:
    int SolidFill(std::uint32_t argb);
    // A bitmap laid with its top-left pixel at (x, y), one bitmap pixel per pixel times the
    // scale, clipped (edges extended) or repeated, smoothed or not.
    int BitmapFill(std::uint16_t bitmap, double x, double y, double scale, bool clipped,
                   bool smooth);
    int Line(double widthPixels, std::uint32_t argb);

    // Styles for the edges that follow: the fill on the left and right side (0 none), the
    // stroke (0 none). Styles are numbered from 1 in the order they were made.
    void Use(int fillLeft, int fillRight, int line);
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double cx, double cy, double x, double y);

    // Closed figures filled with `fill` (drawn clockwise on screen, so the fill is on the
    // right-hand side) and stroked with `line`.
    void Rect(double x, double y, double w, double h, int fill, int line = 0);
    // An ellipse of eight curves.
    void Ellipse(double cx, double cy, double rx, double ry, int fill, int line = 0);

private:
    friend class MovieWriter;
    struct Fill {
        std::uint8_t type;
        std::uint32_t argb;
        std::uint16_t bitmap;
        Transform matrix;  // bitmap pixels -> twips
    };
    struct Record {
        enum Kind { kStyle, kMove, kLine, kCurve } kind;
        std::int32_t v[4];
    };
    void Grow(double x, double y, double pad);

    std::vector<Fill> fills_;
    std::vector<std::pair<double, std::uint32_t>> lines_;
    std::vector<Record> records_;
    std::int32_t x_ = 0, y_ = 0;  // pen, twips
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    bool any_ = false;
};

class MovieWriter {
public:
    MovieWriter(int width, int height, double frameRate);

    void Background(std::uint32_t rgb);
    // DefineBitsLossless2 of straight 0xAARRGGBB pixels, rows top first.
    std::uint16_t Bitmap(int width, int height, const std::vector<std::uint32_t>& argb);
    // DefineBitsJPEG2 of a whole JPEG file.
    std::uint16_t Jpeg(const std::vector<std::uint8_t>& jpeg);
    std::uint16_t Shape(const ShapeBuilder& shape);
    // A shape of the bitmap's own size filled with it, top-left at (0, 0).
    std::uint16_t BitmapShape(std::uint16_t bitmap, int width, int height);

    // Tags between BeginSprite and EndSprite form a sprite's timeline.
    void BeginSprite();
    std::uint16_t EndSprite();

    void Place(std::uint16_t depth, std::uint16_t character, const Transform& t = {},
               const std::optional<ColorMix>& mix = std::nullopt, const std::string& name = "");
    void Move(std::uint16_t depth, const Transform& t,
              const std::optional<ColorMix>& mix = std::nullopt);
    void Remove(std::uint16_t depth);
    void Label(const std::string& name);
    void Stop();
    void Play();
    void GotoFrame(std::uint16_t frame);  // counted from 0
    void FSCommand(const std::string& command, const std::string& args);
    void ShowFrame();

    // The whole file; zlib-compressed ("CWS") or plain ("FWS").
    std::vector<std::uint8_t> Finish(bool compress);

    // For tags the writer has no call for: a fresh character id, and a tag as it stands.
    std::uint16_t NewId() { return nextId_++; }
    void Tag(int code, const std::vector<std::uint8_t>& body);

private:
    void Action(const std::vector<std::uint8_t>& body);
    std::vector<std::uint8_t>& Out() { return sprite_ ? spriteTags_ : tags_; }

    int width_, height_;
    double rate_;
    std::uint16_t nextId_ = 1;
    int frames_ = 0;
    int spriteFrames_ = 0;
    bool sprite_ = false;
    std::vector<std::uint8_t> tags_;
    std::vector<std::uint8_t> spriteTags_;
};

// Writes the bytes to a file; false when it cannot.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace swf
