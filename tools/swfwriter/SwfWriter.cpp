/*
 * Writes SWF files from scratch. BitWriter packs bit fields and little-endian bytes, ShapeBuilder
 * records outlines as styles and twip deltas, and MovieWriter encodes both into tags, each
 * definition taking the next character id. Tags collect in the movie or, between BeginSprite and
 * EndSprite, in the sprite, and Finish puts the header in front of them. A character has to be
 * defined before it is placed, and whatever is placed or run in a frame must come before that
 * frame's ShowFrame. Values that do not fit certain fields, and sprite calls out of order, throw
 * std::runtime_error.
 */
#include "tools/swfwriter/SwfWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace swf {

// ---- bits ----

void BitWriter::UB(std::uint32_t value, int bits) {
    // Bits go in from the highest down, and free_ counts the unused low bits of the last byte.
    // UB(5, 3) at a byte boundary gives 0xA0, and the next UB carries on in the same byte.
    for (int i = bits - 1; i >= 0; --i) {
        if (free_ == 0) {
            data_.push_back(0);
            free_ = 8;
        }
        --free_;
        if ((value >> i) & 1u) data_.back() |= static_cast<std::uint8_t>(1u << free_);
    }
}

// Keeps the low bits of the two's complement value: -3 in 4 bits is 1101. A width of 32 has its
// own mask because shifting a 32-bit value by 32 is undefined.
void BitWriter::SB(std::int32_t value, int bits) {
    UB(static_cast<std::uint32_t>(value) & (bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1), bits);
}

// Nothing needs to be written: bytes are added as zero, so the bits left over are already clear.
void BitWriter::Align() {
    free_ = 0;
}

void BitWriter::U8(std::uint8_t v) {
    Align();
    data_.push_back(v);
}

void BitWriter::U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
}

void BitWriter::U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
}

void BitWriter::String(const std::string& s) {
    Align();
    data_.insert(data_.end(), s.begin(), s.end());
    data_.push_back(0);
}

void BitWriter::Bytes(const std::vector<std::uint8_t>& b) {
    Align();
    data_.insert(data_.end(), b.begin(), b.end());
}

// The smallest width whose signed range holds v: 0 needs 1 bit, 127 needs 8, 128 needs 9 and -128
// needs 8. The 64-bit limits keep the shift and the negation from overflowing.
int BitWriter::SignedBits(std::int32_t v) {
    int n = 1;
    while (n < 32 && (v < -(std::int64_t{1} << (n - 1)) || v >= (std::int64_t{1} << (n - 1)))) ++n;
    return n;
}

// Zero needs no bits at all, which lets Shape leave out the index of an empty style list; 3 needs
// 2 bits and 4 needs 3.
int BitWriter::UnsignedBits(std::uint32_t v) {
    int n = 0;
    while (v >> n) ++n;
    return n;
}

namespace {

// SWF measures in twentieths of a pixel, so 1.5 pixels become 30.
std::int32_t Twips(double pixels) {
    return static_cast<std::int32_t>(std::lround(pixels * 20));
}

void WriteRect(BitWriter& w, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
    w.Align();
    // The four values share one width, so the widest of them sets it for all.
    const int n = std::max({BitWriter::SignedBits(x0), BitWriter::SignedBits(x1),
                            BitWriter::SignedBits(y0), BitWriter::SignedBits(y1)});
    w.UB(static_cast<std::uint32_t>(n), 5);
    w.SB(x0, n);
    w.SB(x1, n);
    w.SB(y0, n);
    w.SB(y1, n);
    w.Align();
}

// The transform's translation is in twips here.
void WriteMatrix(BitWriter& w, const Transform& t) {
    w.Align();
    const auto fixed = [](double v) { return static_cast<std::int32_t>(std::lround(v * 65536)); };
    // An optional pair of 16.16 values behind a flag and a bit count.
    auto pair = [&w, &fixed](bool present, double first, double second) {
        w.UB(present ? 1 : 0, 1);
        if (!present) return;
        const int n =
            std::max(BitWriter::SignedBits(fixed(first)), BitWriter::SignedBits(fixed(second)));
        w.UB(static_cast<std::uint32_t>(n), 5);
        w.SB(fixed(first), n);
        w.SB(fixed(second), n);
    };
    // A pair left out is read as scale 1 or skew 0, so a plain translation costs two flag bits
    // here.
    pair(t.a != 1 || t.d != 1, t.a, t.d);
    pair(t.b != 0 || t.c != 0, t.b, t.c);
    const auto tx = static_cast<std::int32_t>(std::lround(t.tx));
    const auto ty = static_cast<std::int32_t>(std::lround(t.ty));
    // Unlike the pairs, the translation has no flag; a width of 0 stands for none, and SB then
    // writes nothing.
    const int n =
        (tx == 0 && ty == 0) ? 0 : std::max(BitWriter::SignedBits(tx), BitWriter::SignedBits(ty));
    w.UB(static_cast<std::uint32_t>(n), 5);
    w.SB(tx, n);
    w.SB(ty, n);
    w.Align();
}

void WriteMix(BitWriter& w, const ColorMix& m) {
    w.Align();
    int n = 1;
    for (int i = 0; i < 4; ++i)
        n = std::max({n, BitWriter::SignedBits(m.mul[i]), BitWriter::SignedBits(m.add[i])});
    // The width has to fit the 4-bit field below, which limits terms to -16384 to 16383. An
    // unchanged channel, 256, takes 10 bits.
    if (n > 15) throw std::runtime_error("colour transform out of range");
    w.UB(1, 1);  // add terms
    w.UB(1, 1);  // multiply terms
    w.UB(static_cast<std::uint32_t>(n), 4);
    // The multiply terms come before the add terms, although their flag comes second.
    for (int i = 0; i < 4; ++i) w.SB(m.mul[i], n);
    for (int i = 0; i < 4; ++i) w.SB(m.add[i], n);
    w.Align();
}

// The input has alpha in its top byte, but the file wants it last.
void WriteRgba(BitWriter& w, std::uint32_t argb) {
    w.U8(static_cast<std::uint8_t>(argb >> 16));
    w.U8(static_cast<std::uint8_t>(argb >> 8));
    w.U8(static_cast<std::uint8_t>(argb));
    w.U8(static_cast<std::uint8_t>(argb >> 24));
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& in) {
    // compressBound gives room for the worst case; compress2 then replaces size with the length
    // really used, and the buffer is cut to it.
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 9) != Z_OK)
        throw std::runtime_error("zlib failed");
    out.resize(size);
    return out;
}

}  // namespace

// The shape's origin lands on (x, y), in pixels. With y pointing down, positive angles turn
// clockwise: 90 degrees sends (1, 0) to (0, 1) before the translation.
Transform Transform::Rotate(double degrees, double x, double y) {
    const double r = degrees * 3.14159265358979323846 / 180;
    return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), x, y};
}

// ---- shapes ----

int ShapeBuilder::SolidFill(std::uint32_t argb) {
    // The returned number counts from 1, because 0 means no fill in a style record; Line follows
    // the same rule.
    fills_.push_back(Fill{0x00, argb, 0, {}});
    return static_cast<int>(fills_.size());
}

int ShapeBuilder::BitmapFill(std::uint16_t bitmap, double x, double y, double scale, bool clipped,
                             bool smooth) {
    // The low bit marks a clipped rather than repeating bitmap and the next bit turns smoothing
    // off, so clipped and unsmoothed is 0x43.
    const std::uint8_t type =
        static_cast<std::uint8_t>(0x40 + (clipped ? 1 : 0) + (smooth ? 0 : 2));
    // Shapes are measured in twips, so a bitmap pixel at scale 1 must be enlarged 20 times to
    // cover one screen pixel.
    fills_.push_back(
        Fill{type, 0, bitmap, Transform{scale * 20, 0, 0, scale * 20, x * 20, y * 20}});
    return static_cast<int>(fills_.size());
}

int ShapeBuilder::Line(double widthPixels, std::uint32_t argb) {
    lines_.emplace_back(widthPixels, argb);
    return static_cast<int>(lines_.size());
}

// The styles hold for the edges added after this call, until the next Use. Left and right are seen
// along the direction of drawing.
void ShapeBuilder::Use(int fillLeft, int fillRight, int line) {
    records_.push_back(Record{Record::kStyle, {fillLeft, fillRight, line, 0}});
}

void ShapeBuilder::Grow(double x, double y, double pad) {
    // The first point has to set the bounds outright, or they would wrongly stretch to include
    // whatever the fields held before.
    if (!any_) {
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
        any_ = true;
    }
    minX_ = std::min(minX_, x - pad);
    maxX_ = std::max(maxX_, x + pad);
    minY_ = std::min(minY_, y - pad);
    maxY_ = std::max(maxY_, y + pad);
}

void ShapeBuilder::MoveTo(double x, double y) {
    x_ = Twips(x);
    y_ = Twips(y);
    // A move stores the absolute position, while lines and curves store differences.
    records_.push_back(Record{Record::kMove, {x_, y_, 0, 0}});
    Grow(x, y, 0);
}

void ShapeBuilder::LineTo(double x, double y) {
    const std::int32_t tx = Twips(x), ty = Twips(y);
    // A line that rounds to no movement adds no record.
    if (tx == x_ && ty == y_) return;
    // The difference is taken between rounded positions, so rounding errors do not add up: points
    // at 0.33, 0.66 and 0.99 pixels lie at 7, 13 and 20 twips, giving steps of 7, 6 and 7.
    records_.push_back(Record{Record::kLine, {tx - x_, ty - y_, 0, 0}});
    x_ = tx;
    y_ = ty;
    Grow(x, y, 0);
}

void ShapeBuilder::CurveTo(double cx, double cy, double x, double y) {
    const std::int32_t tcx = Twips(cx), tcy = Twips(cy), tx = Twips(x), ty = Twips(y);
    // The end point is stored relative to the control point, not to the start of the curve.
    records_.push_back(Record{Record::kCurve, {tcx - x_, tcy - y_, tx - tcx, ty - tcy}});
    x_ = tx;
    y_ = ty;
    // A quadratic curve stays inside the triangle of its three points, so including the control
    // point may make the bounds too large but never too small.
    Grow(cx, cy, 0);
    Grow(x, y, 0);
}

// With positive sizes the path runs clockwise on screen, which puts the inside on the right, where
// the fill is set. Ellipse goes round the same way.
void ShapeBuilder::Rect(double x, double y, double w, double h, int fill, int line) {
    Use(0, fill, line);
    MoveTo(x, y);
    LineTo(x + w, y);
    LineTo(x + w, y + h);
    LineTo(x, y + h);
    LineTo(x, y);
}

void ShapeBuilder::Ellipse(double cx, double cy, double rx, double ry, int fill, int line) {
    Use(0, fill, line);
    // Eight curves; each control point lies where the tangents of its ends meet.
    const double step = 3.14159265358979323846 / 4;
    // Each curve spans 45 degrees, so its control point lies 1 / cos(22.5 degrees), about 1.082
    // radii, from the centre.
    const double k = 1 / std::cos(step / 2);
    MoveTo(cx + rx, cy);
    for (int i = 1; i <= 8; ++i) {
        const double mid = (i - 0.5) * step, end = i * step;
        CurveTo(cx + rx * k * std::cos(mid), cy + ry * k * std::sin(mid), cx + rx * std::cos(end),
                cy + ry * std::sin(end));
    }
}

// ---- movies ----

MovieWriter::MovieWriter(int width, int height, double frameRate)
    : width_(width), height_(height), rate_(frameRate) {}

void MovieWriter::Tag(int code, const std::vector<std::uint8_t>& body) {
    BitWriter w;
    // A short header holds the code above a 6-bit length. The length 0x3F announces a separate
    // 32-bit one, so a body of 62 bytes is still short and one of 63 is not.
    if (body.size() < 0x3F) {
        w.U16(static_cast<std::uint16_t>(code << 6 | static_cast<int>(body.size())));
    } else {
        w.U16(static_cast<std::uint16_t>(code << 6 | 0x3F));
        w.U32(static_cast<std::uint32_t>(body.size()));
    }
    w.Bytes(body);
    std::vector<std::uint8_t>& out = Out();
    out.insert(out.end(), w.Data().begin(), w.Data().end());
}

void MovieWriter::Background(std::uint32_t rgb) {
    Tag(9, {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb)});
}

std::uint16_t MovieWriter::Bitmap(int width, int height, const std::vector<std::uint32_t>& argb) {
    // The check comes before an id is taken, so a refused bitmap uses none up.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
        argb.size() != static_cast<std::size_t>(width) * height)
        throw std::runtime_error("bad bitmap size");
    std::vector<std::uint8_t> raw;
    raw.reserve(argb.size() * 4);
    for (std::uint32_t p : argb) {  // premultiplied A, R, G, B
        // The player expects colours already multiplied by alpha: 200 at alpha 128 becomes 100,
        // and a clear pixel loses its colour.
        const std::uint32_t a = p >> 24;
        raw.push_back(static_cast<std::uint8_t>(a));
        for (int shift : {16, 8, 0})
            raw.push_back(static_cast<std::uint8_t>(((p >> shift) & 0xFF) * a / 255));
    }
    const std::uint16_t id = nextId_++;
    BitWriter w;
    w.U16(id);
    // Format 5 is 32 bits a pixel, which matches the four bytes pushed above.
    w.U8(5);
    w.U16(static_cast<std::uint16_t>(width));
    w.U16(static_cast<std::uint16_t>(height));
    w.Bytes(Deflate(raw));
    Tag(36, w.Data());
    return id;
}

std::uint16_t MovieWriter::Jpeg(const std::vector<std::uint8_t>& jpeg) {
    const std::uint16_t id = nextId_++;
    BitWriter w;
    w.U16(id);
    // The bytes go in unchanged, so the caller must supply a complete JPEG stream.
    w.Bytes(jpeg);
    Tag(21, w.Data());
    return id;
}

std::uint16_t MovieWriter::Shape(const ShapeBuilder& shape) {
    const std::uint16_t id = nextId_++;
    BitWriter w;
    w.U16(id);
    double pad = 0;
    // The recorded bounds follow the middle of the lines, so half the widest line is added on each
    // side to keep strokes inside.
    for (const auto& [width, argb] : shape.lines_) pad = std::max(pad, width / 2);
    WriteRect(w, Twips(shape.minX_ - pad), Twips(shape.maxX_ + pad), Twips(shape.minY_ - pad),
              Twips(shape.maxY_ + pad));
    // Counts from 255 up take an 0xFF byte and then 16 bits: 300 is written as FF 2C 01.
    auto count = [&w](std::size_t n) {
        if (n < 0xFF) {
            w.U8(static_cast<std::uint8_t>(n));
        } else {
            w.U8(0xFF);
            w.U16(static_cast<std::uint16_t>(n));
        }
    };
    count(shape.fills_.size());
    for (const ShapeBuilder::Fill& f : shape.fills_) {
        w.U8(f.type);
        if (f.type == 0x00) {
            WriteRgba(w, f.argb);
        } else {
            w.U16(f.bitmap);
            WriteMatrix(w, f.matrix);
        }
    }
    count(shape.lines_.size());
    for (const auto& [width, argb] : shape.lines_) {
        w.U16(static_cast<std::uint16_t>(Twips(width)));
        WriteRgba(w, argb);
    }
    // An index runs from 0 to the number of styles, so two fills need 2 bits. The style records
    // below must use these same widths.
    const int fillBits = BitWriter::UnsignedBits(static_cast<std::uint32_t>(shape.fills_.size()));
    const int lineBits = BitWriter::UnsignedBits(static_cast<std::uint32_t>(shape.lines_.size()));
    w.UB(static_cast<std::uint32_t>(fillBits), 4);
    w.UB(static_cast<std::uint32_t>(lineBits), 4);
    auto edgeBits = [](std::initializer_list<std::int32_t> values) {
        // Edge widths are stored less 2 in 4 bits, which allows 2 to 17. A single step can
        // therefore be at most 65535 twips, about 3276 pixels; longer edges must be split by the
        // caller.
        int n = 2;
        for (std::int32_t v : values) n = std::max(n, BitWriter::SignedBits(v));
        if (n > 17) throw std::runtime_error("edge too long");
        return n;
    };
    // Records follow one another bit by bit. An Align or a byte write in this loop would put
    // padding where the reader expects the next record.
    for (const ShapeBuilder::Record& r : shape.records_) {
        switch (r.kind) {
            case ShapeBuilder::Record::kStyle:
                w.UB(0, 1);
                w.UB(0x0E, 5);  // line, right fill, left fill
                w.UB(static_cast<std::uint32_t>(r.v[0]), fillBits);
                w.UB(static_cast<std::uint32_t>(r.v[1]), fillBits);
                w.UB(static_cast<std::uint32_t>(r.v[2]), lineBits);
                break;
            case ShapeBuilder::Record::kMove: {
                const int n =
                    std::max(BitWriter::SignedBits(r.v[0]), BitWriter::SignedBits(r.v[1]));
                w.UB(0, 1);
                w.UB(0x01, 5);
                w.UB(static_cast<std::uint32_t>(n), 5);
                w.SB(r.v[0], n);
                w.SB(r.v[1], n);
                break;
            }
            case ShapeBuilder::Record::kLine: {
                const int n = edgeBits({r.v[0], r.v[1]});
                w.UB(1, 1);
                w.UB(1, 1);
                w.UB(static_cast<std::uint32_t>(n - 2), 4);
                // A slanted line stores both steps. A straight one spends a second bit on its
                // direction, 1 for vertical, and stores one step.
                if (r.v[0] != 0 && r.v[1] != 0) {
                    w.UB(1, 1);
                    w.SB(r.v[0], n);
                    w.SB(r.v[1], n);
                } else if (r.v[0] == 0) {
                    w.UB(0, 1);
                    w.UB(1, 1);
                    w.SB(r.v[1], n);
                } else {
                    w.UB(0, 1);
                    w.UB(0, 1);
                    w.SB(r.v[0], n);
                }
                break;
            }
            case ShapeBuilder::Record::kCurve: {
                const int n = edgeBits({r.v[0], r.v[1], r.v[2], r.v[3]});
                w.UB(1, 1);
                w.UB(0, 1);
                w.UB(static_cast<std::uint32_t>(n - 2), 4);
                for (std::int32_t v : r.v) w.SB(v, n);
                break;
            }
        }
    }
    // Six zero bits, a non-edge record with no flags, end the shape.
    w.UB(0, 1);
    w.UB(0, 5);
    // This is the shape tag whose colours carry alpha, as WriteRgba wrote them.
    Tag(32, w.Data());
    return id;
}

std::uint16_t MovieWriter::BitmapShape(std::uint16_t bitmap, int width, int height) {
    ShapeBuilder s;
    // Scale 1, clipped and unsmoothed maps each bitmap pixel to one movie pixel.
    const int fill = s.BitmapFill(bitmap, 0, 0, 1, true, false);
    s.Rect(0, 0, width, height, fill);
    return Shape(s);
}

void MovieWriter::BeginSprite() {
    if (sprite_) throw std::runtime_error("sprites do not nest");
    sprite_ = true;
    spriteTags_.clear();
    spriteFrames_ = 0;
}

std::uint16_t MovieWriter::EndSprite() {
    if (!sprite_) throw std::runtime_error("no sprite begun");
    // The sprite's own End tag must be written while sprite_ is still set; the definition further
    // down must go to the movie, so the flag is cleared in between.
    Tag(0, {});
    sprite_ = false;
    const std::uint16_t id = nextId_++;
    BitWriter w;
    w.U16(id);
    w.U16(static_cast<std::uint16_t>(spriteFrames_));
    w.Bytes(spriteTags_);
    Tag(39, w.Data());
    return id;
}

void MovieWriter::Place(std::uint16_t depth, std::uint16_t character, const Transform& t,
                        const std::optional<ColorMix>& mix, const std::string& name) {
    BitWriter w;
    // The flags tell the reader which fields follow: character, matrix, colour mix and name,
    // written below in that order.
    w.U8(static_cast<std::uint8_t>(0x02 | 0x04 | (mix ? 0x08 : 0) | (name.empty() ? 0 : 0x20)));
    w.U16(depth);
    w.U16(character);
    WriteMatrix(w, Transform{t.a, t.b, t.c, t.d, t.tx * 20, t.ty * 20});
    if (mix) WriteMix(w, *mix);
    if (!name.empty()) w.String(name);
    Tag(26, w.Data());
}

void MovieWriter::Move(std::uint16_t depth, const Transform& t,
                       const std::optional<ColorMix>& mix) {
    BitWriter w;
    // The move flag without the character flag changes what already sits at this depth, so a Place
    // there must come first.
    w.U8(static_cast<std::uint8_t>(0x01 | 0x04 | (mix ? 0x08 : 0)));
    w.U16(depth);
    WriteMatrix(w, Transform{t.a, t.b, t.c, t.d, t.tx * 20, t.ty * 20});
    if (mix) WriteMix(w, *mix);
    Tag(26, w.Data());
}

void MovieWriter::Remove(std::uint16_t depth) {
    BitWriter w;
    w.U16(depth);
    Tag(28, w.Data());
}

// The name belongs to the frame that the next ShowFrame closes.
void MovieWriter::Label(const std::string& name) {
    BitWriter w;
    w.String(name);
    Tag(43, w.Data());
}

void MovieWriter::Action(const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> code = body;
    // A zero byte ends the list of actions.
    code.push_back(0);
    Tag(12, code);
}

void MovieWriter::Stop() {
    Action({0x07});
}

void MovieWriter::Play() {
    Action({0x06});
}

void MovieWriter::GotoFrame(std::uint16_t frame) {
    // Action codes from 0x80 up carry a 16-bit length, here 2, before their data. Frames count
    // from 0, low byte first.
    Action({0x81, 2, 0, static_cast<std::uint8_t>(frame), static_cast<std::uint8_t>(frame >> 8)});
}

void MovieWriter::FSCommand(const std::string& command, const std::string& args) {
    BitWriter w;
    // The command travels as a URL with a special prefix and the arguments as its target. For
    // "end" with no arguments the data is 14 + 1 = 15 bytes, both terminators included.
    w.String("FSCommand:" + command);
    w.String(args);
    BitWriter code;
    code.U8(0x83);
    code.U16(static_cast<std::uint16_t>(w.Data().size()));
    code.Bytes(w.Data());
    Action(code.Data());
}

void MovieWriter::ShowFrame() {
    Tag(1, {});
    // Sprite frames are counted apart, as each header needs its own total.
    ++(sprite_ ? spriteFrames_ : frames_);
}

std::vector<std::uint8_t> MovieWriter::Finish(bool compress) {
    if (sprite_) throw std::runtime_error("a sprite is still open");
    BitWriter body;
    WriteRect(body, 0, width_ * 20, 0, height_ * 20);
    // The rate is 8.8 fixed point: 24 frames a second is 6144.
    body.U16(static_cast<std::uint16_t>(std::lround(rate_ * 256)));
    body.U16(static_cast<std::uint16_t>(frames_));
    body.Bytes(tags_);
    body.U16(0);  // End
    std::vector<std::uint8_t> file = {static_cast<std::uint8_t>(compress ? 'C' : 'F'), 'W', 'S', 6};
    // The length is that of the uncompressed file, including these first 8 bytes, even when the
    // body is deflated. The 8 bytes themselves stay uncompressed.
    const std::uint32_t length = static_cast<std::uint32_t>(8 + body.Data().size());
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    const std::vector<std::uint8_t> rest = compress ? Deflate(body.Data()) : body.Data();
    file.insert(file.end(), rest.begin(), rest.end());
    return file;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and the result of closing counts because
    // buffered data may fail to reach the disk only then. A failed write can leave a partial file.
    return std::fclose(f) == 0 && ok;
}

}  // namespace swf
