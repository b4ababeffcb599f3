// Files the player cannot read fail to load cleanly; what it cannot play is skipped; hostile
// contents stay within the player's bounds.
#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/gfx/ImageCodecs.h"
#include "platform/flash/SwfMovie.h"
#include "tests/platform/flash/PlayerTestSupport.h"
#include "tools/swfwriter/Movies.h"
#include "tools/swfwriter/SwfWriter.h"

using namespace gfx;

namespace {

// The largest single allocation of this program while watched.
std::atomic<bool> g_watchAllocations{false};
std::atomic<std::size_t> g_largestAllocation{0};

}  // namespace

// The replacements pair malloc with free; the compiler cannot see that through inlining.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (g_watchAllocations && size > g_largestAllocation) g_largestAllocation = size;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using flashtest::DrawOnce;
using flashtest::Load;
using flashtest::RecordingHost;
using flashtest::Surface;

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& in) {
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::vector<std::uint8_t> out(size);
    EXPECT_EQ(compress(out.data(), &size, in.data(), static_cast<uLong>(in.size())), Z_OK);
    out.resize(size);
    return out;
}

void Put16(std::vector<std::uint8_t>& v, int x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}

// A lossless bitmap tag (DefineBitsLossless, or with code 36 its alpha form) of the format and
// size over the raw data, compressed here; a colour-mapped one names its table size too.
std::uint16_t Lossless(swf::MovieWriter& movie, int format, int w, int h, int tableSize,
                       const std::vector<std::uint8_t>& raw, int code = 20) {
    std::vector<std::uint8_t> tag;
    const std::uint16_t id = movie.NewId();
    Put16(tag, id);
    tag.push_back(static_cast<std::uint8_t>(format));
    Put16(tag, w);
    Put16(tag, h);
    if (format == 3) tag.push_back(static_cast<std::uint8_t>(tableSize - 1));
    const std::vector<std::uint8_t> packed = Deflate(raw);
    tag.insert(tag.end(), packed.begin(), packed.end());
    movie.Tag(code, tag);
    return id;
}

// Loads, plays a few frames and draws each; the player must neither crash nor hang.
void Exercise(const std::vector<std::uint8_t>& file) {
    RecordingHost host;
    auto player = Load(host, file);
    Surface surface(32, 24);
    for (int i = 0; i < 4; ++i) {
        player->Draw(surface.Target(), 0, 0, 32, 24, 0, 0, 32, 24);
        host.now += 100;
    }
}

TEST(SwfParse, RefusesWhatIsNotAReadableMovie) {
    const std::vector<std::uint8_t> good = swf::DaoMovie();
    ASSERT_NE(flash::Movie::Parse(good.data(), good.size()), nullptr);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"empty", {}, "too short"},
        {"garbage", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a movie"},
        {"lzma",
         {'Z', 'W', 'S', 13, 40, 0, 0, 0, 5, 0, 0, 0},
         "LZMA-compressed movies are not supported"},
        {"short length", {'F', 'W', 'S', 6, 7, 0, 0, 0, 0x50, 0, 0, 0}, "bad length"},
        {"bad zlib", {'C', 'W', 'S', 6, 100, 0, 0, 0, 1, 2, 3, 4, 5, 6}, "bad zlib data"},
        {"cut in the header", {'F', 'W', 'S', 6, 100, 0, 0, 0, 0x78, 0, 5}, "truncated header"},
    };
    // A tag longer than the file.
    std::vector<std::uint8_t> longTag = {'F', 'W', 'S', 6, 0, 0, 0, 0, 0x08, 0, 10, 1, 0, 0};
    Put16(longTag, (2 << 6) | 0x3F);
    longTag.insert(longTag.end(), {0xFF, 0xFF, 0, 0, 1, 2});
    longTag[4] = static_cast<std::uint8_t>(longTag.size());
    cases.push_back({"tag past the end", longTag, "unreadable tags"});
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(flash::Movie::Parse(c.bytes.data(), c.bytes.size(), &reason), nullptr) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        flash::SwfPlayer player;
        EXPECT_FALSE(player.LoadMovie(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_EQ(player.TotalFrames(), 0);
        EXPECT_FALSE(player.IsPlaying());
    }
}

TEST(SwfParse, EveryTruncationFailsOrPlaysWhatIsThere) {
    for (bool compress : {false, true}) {
        swf::MovieWriter movie(32, 24, 24);
        swf::ShapeBuilder s;
        s.Ellipse(10, 10, 8, 6, s.SolidFill(0xFF00AA00), s.Line(2, 0xFF000000));
        const std::uint16_t shape = movie.Shape(s);
        const std::uint16_t bitmap = movie.Bitmap(3, 2, std::vector<std::uint32_t>(6, 0xFF123456));
        movie.Place(1, shape);
        movie.Place(2, movie.BitmapShape(bitmap, 3, 2));
        movie.ShowFrame();
        movie.FSCommand("x", "y");
        movie.ShowFrame();
        const std::vector<std::uint8_t> file = movie.Finish(compress);
        // 8 bytes of signature and length, 7 of frame rectangle, 4 of rate and count.
        const std::size_t header = 8 + 7 + 4;
        for (std::size_t n = 0; n < file.size(); ++n) {
            const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<long>(n));
            if (!compress && n < header) {
                EXPECT_EQ(flash::Movie::Parse(cut.data(), cut.size()), nullptr) << n;
            }
            Exercise(cut);
        }
    }
}

TEST(SwfParse, UnknownTagsAndUnusableCharactersAreSkipped) {
    swf::MovieWriter movie(10, 10, 10);
    movie.Tag(11, {1, 0, 0, 0, 0, 0});  // a text definition: not played
    movie.Tag(700, {1, 2, 3});          // no such tag
    movie.Place(1, 999);                // a character that was never defined
    std::vector<std::uint8_t> huge;     // a bitmap claiming 65535 x 65535
    Put16(huge, movie.NewId());
    huge.push_back(5);
    Put16(huge, 65535);
    Put16(huge, 65535);
    const std::vector<std::uint8_t> tiny = Deflate(std::vector<std::uint8_t>(16, 0xFF));
    huge.insert(huge.end(), tiny.begin(), tiny.end());
    movie.Tag(36, huge);
    swf::ShapeBuilder s;
    s.Rect(0, 0, 10, 10, s.SolidFill(0xFF0000FF));
    movie.Place(2, movie.Shape(s));
    movie.ShowFrame();
    const std::vector<std::uint8_t> file = movie.Finish(false);
    const auto parsed = flash::Movie::Parse(file.data(), file.size());
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->skippedTags, 2u);
    EXPECT_TRUE(parsed->bitmaps.empty());
    EXPECT_EQ(DrawOnce(file, 10, 10).At(5, 5), 0xFF0000FFu);
}

TEST(SwfParse, BitmapsClaimingMoreThanTheirDataCostNoMemory) {
    // Sixteen bytes of pixels under a claim of 4096 x 4096 (64 MB): refused without the
    // claimed buffer ever being made, however many such tags a file holds.
    const struct { int code, format; } cases[] = {{36, 5}, {20, 5}, {20, 3}, {20, 4}};
    for (const auto& c : cases) {
        swf::MovieWriter movie(10, 10, 10);
        Lossless(movie, c.format, 4096, 4096, 2, std::vector<std::uint8_t>(16, 0xFF), c.code);
        movie.ShowFrame();
        const std::vector<std::uint8_t> file = movie.Finish(false);
        g_largestAllocation = 0;
        g_watchAllocations = true;
        const auto parsed = flash::Movie::Parse(file.data(), file.size());
        g_watchAllocations = false;
        ASSERT_NE(parsed, nullptr) << c.code << "/" << c.format;
        EXPECT_TRUE(parsed->bitmaps.empty()) << c.code << "/" << c.format;
        EXPECT_LT(g_largestAllocation, std::size_t{1} << 20) << c.code << "/" << c.format;
    }
}

TEST(SwfParse, FirstVersionPlaceAndRemoveTags) {
    swf::MovieWriter movie(4, 4, 10);
    swf::ShapeBuilder s;
    s.Rect(0, 0, 4, 4, s.SolidFill(0xFF00FF00));
    const std::uint16_t shape = movie.Shape(s);
    std::vector<std::uint8_t> place;  // PlaceObject: character, depth, identity matrix
    Put16(place, shape);
    Put16(place, 3);
    place.push_back(0);
    movie.Tag(4, place);
    movie.ShowFrame();
    std::vector<std::uint8_t> remove;  // RemoveObject: character, depth
    Put16(remove, shape);
    Put16(remove, 3);
    movie.Tag(5, remove);
    movie.ShowFrame();
    RecordingHost host;
    auto player = Load(host, movie.Finish(false));
    Surface surface(4, 4);
    player->Draw(surface.Target(), 0, 0, 4, 4, 0, 0, 4, 4);
    EXPECT_EQ(surface.At(2, 2), 0xFF00FF00u);
    host.now += 100;
    Surface after(4, 4);
    player->Draw(after.Target(), 0, 0, 4, 4, 0, 0, 4, 4);
    EXPECT_EQ(after.At(2, 2), 0xFFFFFFFFu);
}

TEST(SwfParse, ColourMappedAndRgbBitmapsDecode) {
    swf::MovieWriter movie(4, 2, 10);
    // Colour-mapped: two table entries (RGB), then rows of 2 indices padded to 4 bytes.
    const std::uint16_t mappedId =
        Lossless(movie, 3, 2, 2, 2, {0x11, 0x22, 0x33, 0xAA, 0xBB, 0xCC, 0, 1, 9, 9, 1, 0, 9, 9});
    // 24-bit RGB: pad byte, then R, G, B.
    const std::uint16_t rgbId = Lossless(movie, 5, 1, 1, 0, {0, 0x40, 0x50, 0x60});
    movie.Place(1, movie.BitmapShape(mappedId, 2, 2));
    movie.Place(2, movie.BitmapShape(rgbId, 1, 1), swf::Transform::Translate(3, 0));
    movie.ShowFrame();
    const Surface surface = DrawOnce(movie.Finish(true), 4, 2);
    EXPECT_EQ(surface.At(0, 0), 0xFF112233u);
    EXPECT_EQ(surface.At(1, 0), 0xFFAABBCCu);
    EXPECT_EQ(surface.At(0, 1), 0xFFAABBCCu);
    EXPECT_EQ(surface.At(1, 1), 0xFF112233u);
    EXPECT_EQ(surface.At(3, 0), 0xFF405060u);
}

std::vector<std::uint8_t> SolidJpeg(int w, int h, std::uint32_t argb) {
    std::FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, argb);
    EXPECT_TRUE(WriteJPEG(f, pixels.data(), w, w, h));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(f)));
    std::rewind(f);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    return bytes;
}

TEST(SwfParse, JpegBitmapsDecodeWithAndWithoutSharedTables) {
    const std::vector<std::uint8_t> jpeg = SolidJpeg(8, 8, 0xFF3366CC);
    swf::MovieWriter movie(16, 8, 10);
    const std::uint16_t whole = movie.Jpeg(jpeg);
    // DefineBits: the tables tag holds nothing but markers, the image carries its own.
    movie.Tag(8, {0xFF, 0xD8, 0xFF, 0xD9});
    std::vector<std::uint8_t> bits;
    const std::uint16_t shared = movie.NewId();
    Put16(bits, shared);
    bits.insert(bits.end(), jpeg.begin(), jpeg.end());
    movie.Tag(6, bits);
    movie.Place(1, movie.BitmapShape(whole, 8, 8));
    movie.Place(2, movie.BitmapShape(shared, 8, 8), swf::Transform::Translate(8, 0));
    movie.ShowFrame();
    const Surface surface = DrawOnce(movie.Finish(false), 16, 8);
    for (int x : {3, 11}) {
        const std::uint32_t p = surface.At(x, 4);
        EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x33, 6) << x;
        EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x66, 6) << x;
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xCC, 6) << x;
    }
}

TEST(SwfParse, HostileTimelinesStayBounded) {
    // A sprite that places itself, and two frames whose actions jump to each other.
    swf::MovieWriter movie(20, 20, 10);
    swf::ShapeBuilder s;
    s.Rect(0, 0, 2, 2, s.SolidFill(0xFF000000));
    const std::uint16_t dot = movie.Shape(s);
    const std::uint16_t self = movie.NewId() + 1;  // the id EndSprite will give
    movie.BeginSprite();
    movie.Place(1, dot);
    movie.Place(2, self, swf::Transform::Translate(1, 1));
    movie.ShowFrame();
    ASSERT_EQ(movie.EndSprite(), self);
    movie.Place(1, self);
    movie.GotoFrame(1);
    movie.ShowFrame();
    movie.GotoFrame(0);
    movie.ShowFrame();
    RecordingHost host;
    auto player = Load(host, movie.Finish(false));
    ASSERT_TRUE(player->HasMovie());
    Surface surface(20, 20);
    player->Draw(surface.Target(), 0, 0, 20, 20, 0, 0, 20, 20);
    // Sprite k (from 1) draws its 2 x 2 dot at (k - 1, k - 1); the nesting ends at its bound.
    const int n = flash::SwfPlayer::kMaxNesting;
    EXPECT_EQ(surface.At(n, n), 0xFF000000u);
    EXPECT_EQ(surface.At(n + 1, n + 1), 0xFFFFFFFFu);
    host.now += 1000;
    EXPECT_TRUE(player->IsPlaying());
}

TEST(SwfParse, DeclaredLengthBoundsACompressedBody) {
    // The body is followed by a megabyte of zeros inside the zlib stream; only the declared
    // length is read.
    swf::MovieWriter movie(10, 10, 10);
    movie.ShowFrame();
    movie.ShowFrame();
    std::vector<std::uint8_t> plain = movie.Finish(false);
    std::vector<std::uint8_t> body(plain.begin() + 8, plain.end());
    body.resize(body.size() + (1u << 20), 0);
    std::vector<std::uint8_t> file(plain.begin(), plain.begin() + 8);
    file[0] = 'C';
    const std::vector<std::uint8_t> packed = Deflate(body);
    file.insert(file.end(), packed.begin(), packed.end());
    const auto parsed = flash::Movie::Parse(file.data(), file.size());
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->root.frames.size(), 2u);
}

}  // namespace
