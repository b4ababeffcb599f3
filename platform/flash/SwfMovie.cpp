/*
 * Turns the bytes of a movie into a Movie object and supplies matrix and colour-transform
 * arithmetic. Movie::Parse checks the signature, inflates a compressed body into memory and gives
 * it to a Parser, whose Tags loop cuts a separate Reader for each tag and collects frames, shapes,
 * bitmaps and sprites. Failure works at two levels: a tag's Reader that runs out of bytes affects
 * that tag alone, while passing the memory budget in Charge ends the whole parse. Order in the
 * stream matters, since shared JPEG tables must have been stored before an image that needs them.
 */
#include "platform/flash/SwfMovie.h"

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>

namespace flash {

// ---- matrices and colour transforms ----

Matrix Matrix::Then(const Matrix& o) const {
    // This matrix acts first and o second, so o also scales this translation: a shift of 10
    // followed by a scale of 2 gives tx = 20, the other order 10.
    Matrix r;
    r.a = o.a * a + o.c * b;
    r.b = o.b * a + o.d * b;
    r.c = o.a * c + o.c * d;
    r.d = o.b * c + o.d * d;
    r.tx = o.a * tx + o.c * ty + o.tx;
    r.ty = o.b * tx + o.d * ty + o.ty;
    return r;
}

std::optional<Matrix> Matrix::Inverse() const {
    // Magnitudes below 1e-12 count as singular and yield no inverse, so callers must test the
    // optional.
    const double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    if (std::fabs(det) < 1e-12) return std::nullopt;
    Matrix r;
    r.a = static_cast<float>(d / det);
    r.b = static_cast<float>(-b / det);
    r.c = static_cast<float>(-c / det);
    r.d = static_cast<float>(a / det);
    // The old translation is negated and carried through the inverted 2x2 part: a = d = 2 with tx
    // = 10 has determinant 4 and gives -20 / 4 = -5, undoing 2x + 10.
    r.tx = static_cast<float>((static_cast<double>(c) * ty - static_cast<double>(d) * tx) / det);
    r.ty = static_cast<float>((static_cast<double>(b) * tx - static_cast<double>(a) * ty) / det);
    return r;
}

namespace {

std::int16_t Clamp16(int v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

}  // namespace

ColorTransform ColorTransform::Then(const ColorTransform& o) const {
    ColorTransform r;
    for (int i = 0; i < 4; ++i) {
        // Multipliers are fixed point with 256 as 1.0, so 128 followed by 128 gives 64. This
        // transform acts first, hence its addend is scaled by o's multiplier before o's addend
        // joins.
        r.mul[i] = Clamp16(mul[i] * o.mul[i] / 256);
        r.add[i] = Clamp16(add[i] * o.mul[i] / 256 + o.add[i]);
    }
    return r;
}

std::uint32_t ColorTransform::Apply(std::uint32_t argb) const {
    static constexpr int kShift[4] = {16, 8, 0, 24};  // R, G, B, A
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const int c = static_cast<int>((argb >> kShift[i]) & 0xFF);
        // A channel of 200 with mul 128 and add 20 gives 100 + 20 = 120. The clamp keeps a
        // negative or overlarge result from spilling into a neighbouring channel.
        const int v = std::clamp(c * mul[i] / 256 + add[i], 0, 255);
        out |= static_cast<std::uint32_t>(v) << kShift[i];
    }
    return out;
}

bool ColorTransform::IsIdentity() const {
    for (int i = 0; i < 4; ++i)
        if (mul[i] != 256 || add[i] != 0) return false;
    return true;
}

// Returns the first matching frame, counted from 0 and ignoring case, or -1. Sizes are compared
// first because this form of std::equal would otherwise read past a shorter label.
int Movie::FindLabel(const Timeline& timeline, const std::string& label) const {
    for (std::size_t i = 0; i < timeline.frames.size(); ++i) {
        const std::string& own = timeline.frames[i].label;
        if (own.size() == label.size() &&
            std::equal(own.begin(), own.end(), label.begin(), [](char x, char y) {
                return std::tolower(static_cast<unsigned char>(x)) ==
                       std::tolower(static_cast<unsigned char>(y));
            }))
            return static_cast<int>(i);
    }
    return -1;
}

namespace {

// Little-endian bytes and big-endian bit fields of a bounded block; reading past the end
// sets the failure flag and gives zeros.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Ok() const { return ok_; }
    std::size_t Pos() const { return pos_; }
    // Zero after a failure, so length checks and loops on Left() stop without testing Ok() as
    // well.
    std::size_t Left() const { return ok_ ? size_ - pos_ : 0; }
    const std::uint8_t* Here() const { return data_ + pos_; }

    // Drops the unread bits of the current byte. pos_ already stands past that byte, so clearing
    // the count is enough.
    void Align() { bits_ = 0; }
    std::uint8_t U8() {
        Align();
        if (pos_ >= size_) return Fail(), 0;
        return data_[pos_++];
    }
    std::uint16_t U16() {
        const std::uint16_t lo = U8();
        return static_cast<std::uint16_t>(lo | U8() << 8);
    }
    std::uint32_t U32() {
        const std::uint32_t lo = U16();
        return lo | static_cast<std::uint32_t>(U16()) << 16;
    }
    // Takes bits from the top of a byte downward and keeps the leftovers for the next call, so
    // fields may straddle bytes. Running out gives 0, not the part read so far.
    std::uint32_t UB(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (bits_ == 0) {
                if (pos_ >= size_) return Fail(), 0;
                current_ = data_[pos_++];
                bits_ = 8;
            }
            --bits_;
            v = (v << 1) | ((current_ >> bits_) & 1u);
        }
        return v;
    }
    std::int32_t SB(int n) {
        if (n == 0) return 0;
        const std::uint32_t v = UB(n);
        const std::uint32_t sign = 1u << (n - 1);
        // Sign extension without a branch: with n = 5 the bits 11111 are 31, 31 ^ 16 is 15 and 15
        // - 16 is -1, whereas 01111 becomes 31 - 16 = 15.
        return static_cast<std::int32_t>((v ^ sign) - sign);
    }
    // Fixed point with 16 fraction bits: a raw 98304 becomes 1.5.
    float FB(int n) { return static_cast<float>(SB(n)) / 65536.0f; }
    void Skip(std::size_t n) {
        Align();
        if (n > Left()) return Fail(), void();
        pos_ += n;
    }
    std::string String() {
        Align();
        std::string s;
        while (ok_) {
            const std::uint8_t c = U8();
            if (!ok_ || c == 0) break;
            s.push_back(static_cast<char>(c));
        }
        return s;
    }
    void Fail() { ok_ = false; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    int bits_ = 0;
    std::uint8_t current_ = 0;
    bool ok_ = true;
};

// A five-bit width precedes the four signed values. A width of 0 is valid and makes all four 0,
// because SB(0) reads nothing.
void ReadRect(Reader& r, float& xMin, float& xMax, float& yMin, float& yMax) {
    r.Align();
    const int n = static_cast<int>(r.UB(5));
    xMin = static_cast<float>(r.SB(n));
    xMax = static_cast<float>(r.SB(n));
    yMin = static_cast<float>(r.SB(n));
    yMax = static_cast<float>(r.SB(n));
    r.Align();
}

Matrix ReadMatrix(Reader& r) {
    r.Align();
    Matrix m;
    // Scale and skew are optional pairs, each with its own bit width; an absent pair leaves the
    // Matrix defaults in place. The translation has no flag and is in whole units, not fixed
    // point.
    if (r.UB(1)) {
        const int n = static_cast<int>(r.UB(5));
        m.a = r.FB(n);
        m.d = r.FB(n);
    }
    if (r.UB(1)) {
        const int n = static_cast<int>(r.UB(5));
        m.b = r.FB(n);
        m.c = r.FB(n);
    }
    const int n = static_cast<int>(r.UB(5));
    m.tx = static_cast<float>(r.SB(n));
    m.ty = static_cast<float>(r.SB(n));
    r.Align();
    return m;
}

ColorTransform ReadCxform(Reader& r, bool withAlpha) {
    r.Align();
    ColorTransform t;
    // The add flag comes first, yet the multipliers precede the addends in the data. Swapping the
    // two loops below would exchange their values.
    const bool hasAdd = r.UB(1) != 0;
    const bool hasMul = r.UB(1) != 0;
    const int n = static_cast<int>(r.UB(4));
    const int channels = withAlpha ? 4 : 3;
    if (hasMul)
        for (int i = 0; i < channels; ++i) t.mul[i] = Clamp16(r.SB(n));
    if (hasAdd)
        for (int i = 0; i < channels; ++i) t.add[i] = Clamp16(r.SB(n));
    r.Align();
    return t;
}

std::uint32_t ReadRgb(Reader& r) {
    // Declarators are initialised left to right, which fixes the byte order; three calls inside
    // one expression would have no such guarantee.
    const std::uint32_t red = r.U8(), green = r.U8(), blue = r.U8();
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

std::uint32_t ReadRgba(Reader& r) {
    const std::uint32_t rgb = ReadRgb(r) & 0xFFFFFFu;
    return rgb | static_cast<std::uint32_t>(r.U8()) << 24;
}

// Inflates up to `limit` bytes, growing the buffer only as data arrives.
bool InflateBounded(const std::uint8_t* src, std::size_t size, std::size_t limit,
                    std::vector<std::uint8_t>& out) {
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(src);
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(size, 0xFFFFFFFFu));
    int rc = Z_OK;
    std::uint8_t chunk[16384];
    while (rc == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const std::size_t got = sizeof chunk - z.avail_out;
        // Cuts the last chunk so that out never exceeds limit: with room for 10000 bytes and a
        // full chunk of 16384, 10000 are taken.
        if (out.size() + got > limit) {
            out.insert(out.end(), chunk, chunk + (limit - out.size()));
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
        if (got == 0 && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    // Partial output counts as success here; InflateExact adds the length check for callers that
    // need all of it. A limit of 0 ends in failure.
    return !out.empty();
}

// Inflates zlib data into exactly `expected` bytes (more is not read; less fails). The
// buffer grows with what arrives, so a small tag claiming a large picture costs nothing.
bool InflateExact(const std::uint8_t* src, std::size_t size, std::size_t expected,
                  std::vector<std::uint8_t>& out) {
    return expected > 0 && InflateBounded(src, size, expected, out) && out.size() == expected;
}

// Divides colour by alpha, rounding down: at a = 128 a stored 64 becomes 64 * 255 / 128 = 127. A
// colour larger than its alpha would overflow the byte (200 gives 398), hence the cap at 255. Zero
// alpha returns 0 before any division.
std::uint32_t Unpremultiply(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    if (a == 0) return 0;
    if (a < 255) {
        r = std::min<std::uint32_t>(255, r * 255 / a);
        g = std::min<std::uint32_t>(255, g * 255 / a);
        b = std::min<std::uint32_t>(255, b * 255 / a);
    }
    return a << 24 | r << 16 | g << 8 | b;
}

bool BitmapSizeOk(int w, int h) {
    return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide &&
           static_cast<std::size_t>(w) * static_cast<std::size_t>(h) <= kMaxBitmapPixels;
}

std::optional<Bitmap> ReadLossless(Reader& r, bool alpha) {
    const int format = r.U8();
    const int w = r.U16();
    const int h = r.U16();
    int tableSize = 0;
    // The byte holds the entry count minus one, so 255 means 256 colours.
    if (format == 3) tableSize = r.U8() + 1;
    if (!r.Ok() || !BitmapSizeOk(w, h)) return std::nullopt;
    if (format != 3 && format != 5 && !(format == 4 && !alpha)) return std::nullopt;
    const std::size_t entry = alpha ? 4 : 3;
    std::size_t rowBytes = 0;
    // Rows of formats 3 and 4 are padded to a multiple of four bytes: 5 indexed pixels occupy 8,
    // and 3 two-byte pixels occupy 8 instead of 6. Four-byte pixels need no padding.
    if (format == 3) rowBytes = (static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
    if (format == 4) rowBytes = (static_cast<std::size_t>(w) * 2 + 3) & ~std::size_t{3};
    if (format == 5) rowBytes = static_cast<std::size_t>(w) * 4;
    const std::size_t tableBytes = static_cast<std::size_t>(tableSize) * entry;
    std::vector<std::uint8_t> raw;
    // Requiring the complete table and rows here lets the loops below index raw without further
    // length checks.
    if (!InflateExact(r.Here(), r.Left(), tableBytes + rowBytes * h, raw)) return std::nullopt;
    Bitmap bitmap;
    bitmap.width = w;
    bitmap.height = h;
    bitmap.pixels.resize(static_cast<std::size_t>(w) * h);
    std::vector<std::uint32_t> table(static_cast<std::size_t>(tableSize));
    for (int i = 0; i < tableSize; ++i) {
        const std::uint8_t* e = raw.data() + static_cast<std::size_t>(i) * entry;
        table[static_cast<std::size_t>(i)] =
            alpha ? Unpremultiply(e[3], e[0], e[1], e[2])
                  : 0xFF000000u | std::uint32_t{e[0]} << 16 | std::uint32_t{e[1]} << 8 | e[2];
    }
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = raw.data() + tableBytes + rowBytes * y;
        std::uint32_t* out = bitmap.pixels.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            if (format == 3) {
                out[x] = table[row[x]];  // an index past the table stays transparent below
                if (row[x] >= tableSize) out[x] = 0;
            } else if (format == 4) {
                // The two bytes are big-endian, with five bits a channel and the top bit unused.
                // Scaling by 255 / 31 maps 31 to 255 and 16 to 131.
                const unsigned v = static_cast<unsigned>(row[2 * x] << 8 | row[2 * x + 1]);
                const std::uint32_t r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
                out[x] =
                    0xFF000000u | (r5 * 255 / 31) << 16 | (g5 * 255 / 31) << 8 | (b5 * 255 / 31);
            } else {
                const std::uint8_t* p = row + 4 * x;
                out[x] = alpha ? Unpremultiply(p[0], p[1], p[2], p[3])
                               : 0xFF000000u | std::uint32_t{p[1]} << 16 |
                                     std::uint32_t{p[2]} << 8 | p[3];
            }
        }
    }
    return bitmap;
}

// The manager must stay the first member: libjpeg hands back a pointer to it, and JpegExit casts
// that pointer to the whole structure.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that its error exit does not return, so this jumps to the setjmp in DecodeJpeg
// from whatever depth the error arose.
[[noreturn]] void JpegExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}
void JpegQuietOutput(j_common_ptr) {}

// Decodes one JPEG stream into opaque pixels. Nothing with a destructor lives between
// setjmp and a longjmp: the output is sized before the decoder runs.
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Bitmap& out) {
    if (size < 4 || size > 0xFFFFFFFFu) return false;
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = JpegExit;
    failure.manager.emit_message = JpegQuiet;
    failure.manager.output_message = JpegQuietOutput;
    std::vector<std::uint8_t> line;
    // Errors raised inside libjpeg during decoding land here. By then out may be sized and partly
    // filled, so its content counts only when the result is true.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // The limits are applied to the header's values before jpeg_start_decompress allocates working
    // memory and before out is sized.
    if (!BitmapSizeOk(static_cast<int>(info.image_width), static_cast<int>(info.image_height))) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Must be set after the header is read, which chooses defaults, and before decoding starts.
    // The copy loop relies on three bytes per pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width);
    const int h = static_cast<int>(info.output_height);
    if (info.output_components != 3 || !BitmapSizeOk(w, h)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(static_cast<std::size_t>(w) * h, 0xFF000000u);
    line.resize(static_cast<std::size_t>(w) * 3);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = line.data();
        if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
        std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            dst[x] = 0xFF000000u | std::uint32_t{line[3 * x]} << 16 |
                     std::uint32_t{line[3 * x + 1]} << 8 | line[3 * x + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Old writers put an end marker and a start marker in front of the image; drop them.
std::vector<std::uint8_t> CleanJpeg(const std::uint8_t* data, std::size_t size) {
    // FF D9 is the end marker and FF D8 the start marker. libjpeg expects FF D8 first, so data
    // opening with FF D9 would be refused.
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD9 && data[2] == 0xFF && data[3] == 0xD8) {
        data += 4;
        size -= 4;
    }
    std::vector<std::uint8_t> out(data, data + size);
    // A stray end-and-start pair between tables and image.
    for (std::size_t i = 2; i + 4 <= out.size(); ++i) {
        if (out[i] == 0xFF && out[i + 1] == 0xD9 && out[i + 2] == 0xFF && out[i + 3] == 0xD8) {
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(i),
                      out.begin() + static_cast<std::ptrdiff_t>(i + 4));
            break;
        }
    }
    return out;
}

// Fills one Movie from its tag stream. The same parser serves the main timeline and the sprites
// inside it, so the stored JPEG tables and the memory count are shared. It holds a reference, so
// the Movie must outlive it.
class Parser {
public:
    explicit Parser(Movie& movie) : movie_(movie) {}

    bool Body(Reader& r, std::string* error);

private:
    bool Tags(Reader& r, Timeline& timeline, bool inSprite);
    void PlaceObject(Reader& r, Frame& frame);
    void PlaceObject2(Reader& r, Frame& frame);
    void DefineShape(Reader& r, int version);
    void DefineLossless(Reader& r, bool alpha);
    void DefineJpeg(Reader& r, int kind);
    void DefineSprite(Reader& r);
    bool FillStyles(Reader& r, int version, std::vector<FillStyle>& out);
    bool LineStyles(Reader& r, int version, std::vector<LineStyle>& out);

    // Counts what the movie keeps; false (and the file fails) once kMaxMovieMemory is passed.
    bool Charge(std::size_t bytes) {
        // over_ is not reset, so callers that ignore the result are still stopped by the test
        // after each tag in Tags. Contents charged and later dropped stay in the sum.
        spent_ += bytes;
        if (spent_ > kMaxMovieMemory) over_ = true;
        return !over_;
    }

    Movie& movie_;
    std::vector<std::uint8_t> jpegTables_;
    std::size_t spent_ = 0;
    bool over_ = false;
};

bool Parser::Body(Reader& r, std::string* error) {
    ReadRect(r, movie_.xMin, movie_.xMax, movie_.yMin, movie_.yMax);
    const std::uint16_t rate = r.U16();
    // Fixed point with 8 fraction bits: 3072 becomes 12.0 frames per second.
    movie_.frameRate = rate / 256.0;
    movie_.headerFrameCount = r.U16();
    if (!r.Ok()) {
        if (error) *error = "truncated header";
        return false;
    }
    if (!Tags(r, movie_.root, false)) {
        if (error) *error = over_ ? "too large" : "unreadable tags";
        return false;
    }
    return true;
}

bool Parser::Tags(Reader& r, Timeline& timeline, bool inSprite) {
    Frame frame;
    while (r.Left() > 0) {
        const std::uint16_t head = r.U16();
        const int code = head >> 6;
        // The low six bits give short lengths, and 63 announces a 32-bit length instead. A head of
        // 0x0045 is tag 1 with 5 bytes.
        std::size_t length = head & 0x3F;
        if (length == 0x3F) length = r.U32();
        if (!r.Ok() || length > r.Left()) return false;
        // The tag gets its own bounded Reader and the outer one moves past it at once, so a
        // handler that reads too little or runs out of bytes cannot misalign the next tag.
        Reader tag(r.Here(), length);
        r.Skip(length);
        if (code == 0) break;  // End
        switch (code) {
            case 1:  // ShowFrame
                if (timeline.frames.size() >= kMaxFrames || !Charge(sizeof(Frame))) return false;
                timeline.frames.push_back(std::move(frame));
                frame = Frame{};
                break;
            case 4:
                PlaceObject(tag, frame);
                break;
            case 26:
                PlaceObject2(tag, frame);
                break;
            case 5:  // RemoveObject: character, depth
            case 28: {
                PlaceOp op;
                op.remove = true;
                if (code == 5) tag.U16();
                op.depth = tag.U16();
                if (tag.Ok() && Charge(sizeof op)) frame.ops.push_back(std::move(op));
                break;
            }
            case 43:
                frame.label = tag.String();
                break;
            case 12:
                if (Charge(sizeof(std::vector<std::uint8_t>) + tag.Left()))
                    frame.actions.emplace_back(tag.Here(), tag.Here() + tag.Left());
                break;
            case 9:
                // Definitions and the background belong to the movie, so inside a sprite they are
                // passed over. For tag 39 this also keeps the recursion through DefineSprite one
                // level deep.
                if (!inSprite) movie_.backgroundRgb = ReadRgb(tag) & 0xFFFFFFu;
                break;
            case 2:
            case 22:
            case 32:
            case 83:
                if (inSprite) break;
                DefineShape(tag, code == 2 ? 1 : code == 22 ? 2 : code == 32 ? 3 : 4);
                break;
            case 20:
            case 36:
                if (!inSprite) DefineLossless(tag, code == 36);
                break;
            case 6:
            case 21:
            case 35:
                if (!inSprite) DefineJpeg(tag, code);
                break;
            case 8:
                if (!inSprite) jpegTables_.assign(tag.Here(), tag.Here() + tag.Left());
                break;
            case 39:
                if (!inSprite) DefineSprite(tag);
                break;
            default:
                ++movie_.skippedTags;
                break;
        }
        if (over_) return false;
    }
    // Contents after the last ShowFrame form one more frame only when there is something.
    if (!frame.ops.empty() || !frame.actions.empty()) {
        if (timeline.frames.size() >= kMaxFrames) return false;
        timeline.frames.push_back(std::move(frame));
    }
    return true;
}

void Parser::PlaceObject(Reader& r, Frame& frame) {
    PlaceOp op;
    op.character = r.U16();
    op.depth = r.U16();
    op.matrix = ReadMatrix(r);
    if (!r.Ok()) return;
    // The colour transform has no flag; bytes left after the matrix mean it is present. One that
    // is cut short is discarded while the placement is kept.
    if (r.Left() > 0) {
        const ColorTransform cx = ReadCxform(r, false);
        if (r.Ok()) op.cxform = cx;
    }
    if (Charge(sizeof op)) frame.ops.push_back(std::move(op));
}

void Parser::PlaceObject2(Reader& r, Frame& frame) {
    // Bit 0x01 marks a move; bits 0x02 to 0x40 announce optional fields stored in the order tested
    // here, so the tests cannot be rearranged. Flags 0x05 are a move with a new matrix, without a
    // character.
    const std::uint8_t flags = r.U8();
    PlaceOp op;
    op.move = (flags & 0x01) != 0;
    op.depth = r.U16();
    if (flags & 0x02) op.character = r.U16();
    if (flags & 0x04) op.matrix = ReadMatrix(r);
    if (flags & 0x08) op.cxform = ReadCxform(r, true);
    if (flags & 0x10) op.ratio = r.U16();
    if (flags & 0x20) op.name = r.String();
    if (flags & 0x40) op.clipDepth = r.U16();
    // Clip actions (button-like events of sprites) are not played.
    if (r.Ok() && Charge(sizeof op + (op.name ? op.name->size() : 0)))
        frame.ops.push_back(std::move(op));
}

// Reads one style; colours carry alpha from shape version 3 on. An unknown type returns false
// because its length is unknown too, so the styles behind it could not be located.
bool ReadFillStyle(Reader& r, int version, FillStyle& f) {
    const std::uint8_t type = r.U8();
    if (type == 0x00) {
        f.kind = FillStyle::kSolid;
        f.argb = version >= 3 ? ReadRgba(r) : ReadRgb(r);
    } else if (type == 0x10 || type == 0x12 || type == 0x13) {
        f.kind = type == 0x10 ? FillStyle::kLinear : FillStyle::kRadial;
        f.matrix = ReadMatrix(r);
        r.UB(4);  // spread and interpolation modes: drawn as pad and RGB
        const int n = static_cast<int>(r.UB(4));
        for (int k = 0; k < n; ++k) {
            GradientStop s;
            s.ratio = r.U8();
            s.argb = version >= 3 ? ReadRgba(r) : ReadRgb(r);
            f.stops.push_back(s);
        }
        if (type == 0x13) r.U16();  // focal point: drawn as a plain radial gradient
        // Keeps stops non-empty, which LineStyles relies on when it takes the front stop. The
        // filler is fully transparent.
        if (f.stops.empty()) f.stops.push_back(GradientStop{0, 0});
    } else if (type >= 0x40 && type <= 0x43) {
        f.kind = FillStyle::kBitmap;
        f.bitmapId = r.U16();
        f.matrix = ReadMatrix(r);
        // Of the four bitmap types, 0x41 is smoothed without repeating and 0x42 repeats without
        // smoothing; 0x40 does both and 0x43 neither.
        f.repeat = type == 0x40 || type == 0x42;
        f.smooth = type == 0x40 || type == 0x41;
    } else {
        return false;
    }
    return r.Ok();
}

// A style array: a count byte (0xFF followed by a 16-bit count from version 2 on), then the
// styles, each read by `one` (false when it cannot be read).
template <class Style, class ReadOne>
bool ReadStyles(Reader& r, int version, std::vector<Style>& out, ReadOne&& one) {
    std::size_t count = r.U8();
    if (count == 0xFF && version >= 2) count = r.U16();
    out.clear();
    // The count comes from the data, so the loop also stops when the bytes run out, and out grows
    // with the styles actually read, not with the number claimed.
    for (std::size_t i = 0; i < count && r.Ok(); ++i) {
        Style style;
        if (!one(style)) return false;
        out.push_back(std::move(style));
    }
    return r.Ok();
}

bool Parser::FillStyles(Reader& r, int version, std::vector<FillStyle>& out) {
    return ReadStyles(r, version, out, [&](FillStyle& f) { return ReadFillStyle(r, version, f); });
}

bool Parser::LineStyles(Reader& r, int version, std::vector<LineStyle>& out) {
    return ReadStyles(r, version, out, [&](LineStyle& l) {
        l.width = r.U16();
        if (version < 4) {
            l.argb = version >= 3 ? ReadRgba(r) : ReadRgb(r);
        } else {
            // The bit fields up to the 11-bit read make 16 bits together, so the values after them
            // start on a byte boundary.
            r.UB(2);  // start cap
            const std::uint32_t join = r.UB(2);
            const bool hasFill = r.UB(1) != 0;
            r.UB(11);  // scale, hinting, reserved, no-close and end cap flags
            if (join == 2) r.U16();
            if (!hasFill) {
                l.argb = ReadRgba(r);
            } else {
                // A stroke filled with a gradient or bitmap is drawn in one colour.
                FillStyle f;
                if (!ReadFillStyle(r, version, f)) return false;
                l.argb = f.kind == FillStyle::kSolid    ? f.argb
                         : f.kind == FillStyle::kBitmap ? 0xFF808080u
                                                        : f.stops.front().argb;
            }
        }
        return r.Ok();
    });
}

void Parser::DefineShape(Reader& r, int version) {
    const std::uint16_t id = r.U16();
    Shape shape;
    ReadRect(r, shape.xMin, shape.xMax, shape.yMin, shape.yMax);
    if (version == 4) {
        float ignore[4];
        ReadRect(r, ignore[0], ignore[1], ignore[2], ignore[3]);
        r.U8();  // winding and stroke flags
    }
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    if (!FillStyles(r, version, fills) || !LineStyles(r, version, lines)) return;
    int fillBits = static_cast<int>(r.UB(4));
    int lineBits = static_cast<int>(r.UB(4));

    // Each style group (the arrays in force) owns a range of the shape's fills and lines.
    std::size_t fillBase = 0, lineBase = 0;
    // Moves the styles into the shape but leaves fills and lines at their old length, which
    // addEdge needs for its range checks. Groups are appended: after a group of 3 fills, index 2
    // of the next one lands in shape.fills[3 + 2 - 1], slot 4.
    auto openGroup = [&] {
        fillBase = shape.fills.size();
        lineBase = shape.lines.size();
        Charge((fills.size() + lines.size()) * sizeof(ShapeFill));
        for (FillStyle& f : fills) shape.fills.push_back(ShapeFill{std::move(f), {}});
        for (const LineStyle& l : lines) shape.lines.push_back(ShapeLine{l, {}});
    };
    openGroup();
    std::uint32_t fill0 = 0, fill1 = 0, line = 0;
    float x = 0, y = 0;
    auto addEdge = [&](const Edge& e) {
        // One edge can be stored up to three times: for two fills and for the line.
        if (!Charge(3 * sizeof(Edge))) return;
        // Indices count from 1, and 0 means none. One beyond the arrays is ignored, since a field
        // of 4 bits can say 15 when there are 3 styles.
        if (fill1 != 0 && fill1 <= fills.size())
            shape.fills[fillBase + fill1 - 1].edges.push_back(e);
        // fill0 lies on the other side of the edge, so it gets the edge reversed: (0,0) to (20,0)
        // is stored as (20,0) to (0,0). Both fills then have their interior on the same side of
        // the direction.
        if (fill0 != 0 && fill0 <= fills.size())
            shape.fills[fillBase + fill0 - 1].edges.push_back(
                Edge{e.x1, e.y1, e.cx, e.cy, e.x0, e.y0, e.curved});
        if (line != 0 && line <= lines.size()) shape.lines[lineBase + line - 1].edges.push_back(e);
    };
    while (r.Ok() && !over_) {
        if (r.UB(1) == 0) {
            const std::uint32_t flags = r.UB(5);
            if (flags == 0) break;  // end of shape
            if (flags & 0x01) {
                const int n = static_cast<int>(r.UB(5));
                x = static_cast<float>(r.SB(n));
                y = static_cast<float>(r.SB(n));
            }
            if (flags & 0x02) fill0 = r.UB(fillBits);
            if (flags & 0x04) fill1 = r.UB(fillBits);
            if (flags & 0x08) line = r.UB(lineBits);
            if (flags & 0x10) {
                if (version < 2) break;
                if (!FillStyles(r, version, fills) || !LineStyles(r, version, lines)) return;
                fillBits = static_cast<int>(r.UB(4));
                lineBits = static_cast<int>(r.UB(4));
                fill0 = fill1 = line = 0;
                openGroup();
            }
        } else if (r.UB(1) == 1) {  // straight
            const int n = static_cast<int>(r.UB(4)) + 2;
            float dx = 0, dy = 0;
            if (r.UB(1)) {
                dx = static_cast<float>(r.SB(n));
                dy = static_cast<float>(r.SB(n));
            } else if (r.UB(1)) {
                dy = static_cast<float>(r.SB(n));
            } else {
                dx = static_cast<float>(r.SB(n));
            }
            // Fields cut off by the end read as 0, so the record is dropped before it can add a
            // false edge.
            if (!r.Ok()) break;
            addEdge(Edge{x, y, x, y, x + dx, y + dy, false});
            x += dx;
            y += dy;
        } else {  // curved
            const int n = static_cast<int>(r.UB(4)) + 2;
            // The control point is relative to the pen and the end point to the control point:
            // from (100,100), deltas (20,0) and (0,20) give control (120,100) and end (120,120).
            const float cx = x + static_cast<float>(r.SB(n));
            const float cy = y + static_cast<float>(r.SB(n));
            const float ax = cx + static_cast<float>(r.SB(n));
            const float ay = cy + static_cast<float>(r.SB(n));
            if (!r.Ok()) break;
            addEdge(Edge{x, y, cx, cy, ax, ay, true});
            x = ax;
            y = ay;
        }
    }
    // A shape cut short keeps the edges read so far.
    std::erase_if(shape.fills, [](const ShapeFill& f) { return f.edges.empty(); });
    // Empty entries can go only after the loop, because addEdge addresses styles by position while
    // records are being read.
    std::erase_if(shape.lines, [](const ShapeLine& l) { return l.edges.empty(); });
    movie_.shapes[id] = std::move(shape);
}

void Parser::DefineLossless(Reader& r, bool alpha) {
    const std::uint16_t id = r.U16();
    std::optional<Bitmap> b = ReadLossless(r, alpha);
    if (b && Charge(b->pixels.size() * 4)) movie_.bitmaps[id] = std::move(*b);
}

void Parser::DefineJpeg(Reader& r, int kind) {
    const std::uint16_t id = r.U16();
    std::size_t imageSize = r.Left();
    // Tag 35 puts the image's length first, since compressed alpha follows the image. For the
    // other kinds the image fills the rest of the tag.
    if (kind == 35) imageSize = r.U32();
    if (!r.Ok() || imageSize > r.Left()) return;
    const std::uint8_t* image = r.Here();
    std::vector<std::uint8_t> stream;
    if (kind == 6) {
        // Tables from the JPEGTables tag, then the image without its start marker.
        std::vector<std::uint8_t> tables = CleanJpeg(jpegTables_.data(), jpegTables_.size());
        std::vector<std::uint8_t> body = CleanJpeg(image, imageSize);
        // An end marker between the parts would stop the decoder before the image, and a second
        // start marker is an error, so both go. With no tables the image keeps its own start
        // marker.
        if (tables.size() >= 2 && tables[tables.size() - 2] == 0xFF && tables.back() == 0xD9)
            tables.resize(tables.size() - 2);
        if (body.size() >= 2 && body[0] == 0xFF && body[1] == 0xD8 && !tables.empty())
            body.erase(body.begin(), body.begin() + 2);
        stream = std::move(tables);
        stream.insert(stream.end(), body.begin(), body.end());
    } else {
        stream = CleanJpeg(image, imageSize);
    }
    Bitmap bitmap;
    if (!DecodeJpeg(stream.data(), stream.size(), bitmap)) return;
    if (kind == 35) {
        r.Skip(imageSize);
        std::vector<std::uint8_t> alphaBytes;
        // One alpha byte per pixel, in the same order. If the data is missing, short or damaged,
        // the pixels keep the 0xFF that DecodeJpeg set.
        if (r.Left() > 0 && InflateExact(r.Here(), r.Left(), bitmap.pixels.size(), alphaBytes)) {
            for (std::size_t i = 0; i < bitmap.pixels.size(); ++i)
                bitmap.pixels[i] = (bitmap.pixels[i] & 0xFFFFFFu) |
                                   static_cast<std::uint32_t>(alphaBytes[i]) << 24;
        }
    }
    if (Charge(bitmap.pixels.size() * 4)) movie_.bitmaps[id] = std::move(bitmap);
}

void Parser::DefineSprite(Reader& r) {
    const std::uint16_t id = r.U16();
    r.U16();  // frame count: the ShowFrame tags decide
    if (!r.Ok()) return;
    Sprite sprite;
    // The sprite's own tag stream runs through Tags with its own Reader and timeline. Unreadable
    // structure there drops this sprite, and the outer loop continues unless the memory budget is
    // spent.
    Reader body(r.Here(), r.Left());
    if (!Tags(body, sprite.timeline, true)) return;
    movie_.sprites[id] = std::move(sprite);
}

}  // namespace

// Returns null on failure and puts the reason in error, which may itself be null. On success error
// is left untouched.
std::unique_ptr<Movie> Movie::Parse(const std::uint8_t* data, std::size_t size,
                                    std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::unique_ptr<Movie>();
    };
    if (!data || size < 8) return fail("too short");
    const bool plain = data[0] == 'F', zlib = data[0] == 'C';
    if (data[1] != 'W' || data[2] != 'S' || !(plain || zlib)) {
        if (data[0] == 'Z' && data[1] == 'W' && data[2] == 'S')
            return fail("LZMA-compressed movies are not supported");
        return fail("not a movie");
    }
    auto movie = std::make_unique<Movie>();
    movie->version = data[3];
    const std::uint32_t declared = static_cast<std::uint32_t>(data[4]) | data[5] << 8 |
                                   data[6] << 16 | static_cast<std::uint32_t>(data[7]) << 24;
    // The length includes the 8-byte header, so a smaller value would wrap around in the
    // subtraction below. A declared 1008 leaves at most 1000 bytes for the body.
    if (declared < 8) return fail("bad length");
    // The declared length bounds the body; it is never trusted for an allocation.
    const std::size_t bodyLimit = std::min<std::size_t>(declared - 8, kMaxBodyBytes);
    std::vector<std::uint8_t> inflated;
    const std::uint8_t* body = data + 8;
    std::size_t bodySize = std::min(size - 8, bodyLimit);
    if (zlib) {
        if (!InflateBounded(data + 8, size - 8, bodyLimit, inflated)) return fail("bad zlib data");
        body = inflated.data();
        bodySize = inflated.size();
    }
    Reader r(body, bodySize);
    Parser parser(*movie);
    if (!parser.Body(r, error)) return nullptr;
    if (movie->xMax <= movie->xMin || movie->yMax <= movie->yMin) return fail("empty stage");
    return movie;
}

}  // namespace flash
