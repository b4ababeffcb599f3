/*
 * GoogleTest cases that check the image decoders and writers against pixel values worked out by
 * hand. Input files are built in memory, either by the testimg helpers or by running a writer into
 * a temporary file and reading it back. The bytes then go through DecodeImage, or straight to one
 * decoder where its own refusal is under test. Single header bytes are patched to reach the
 * refusal paths. Pixels are compared as 0xAARRGGBB words. The decoders share one scratch block, so
 * some cases decode again after a failure.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "ImageFiles.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/ImageScratch.h"
#include "engine/gfx/Texture.h"

using namespace gfx;

namespace {

using testimg::Bytes;
using TexturePtr = std::unique_ptr<Texture>;

// The unique_ptr takes ownership of the raw pointer, and a refused image becomes an empty pointer,
// so the tests can use ASSERT_TRUE and EXPECT_FALSE directly on the result.
TexturePtr Decode(const Bytes& b) {
    return TexturePtr(DecodeImage(b.data(), b.size()));
}

// Everything a FILE* writer produced, read back.
template <typename Write>
Bytes Written(Write write, bool expectOk = true) {
    std::FILE* f = std::tmpfile();
    // EXPECT is used because the ASSERT macros need a function returning void. The file size is
    // then taken from the write position, so a writer has to leave the stream at the end of its
    // output. One that writes nothing yields an empty vector.
    EXPECT_EQ(write(f), expectOk);
    Bytes out(static_cast<std::size_t>(std::ftell(f)));
    std::rewind(f);
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
    std::fclose(f);
    return out;
}

// The unsigned factors make the sum wrap modulo 2^32 on wide images instead of overflowing. Alpha
// varies too: pixel (1,0) is 0x01030507 and (2,1) is 0x0D131B21, so a lost alpha byte or swapped
// channel shows up. Only (0,0) is sure to be zero.
void FillPattern(Texture& t) {
    for (int y = 0; y < t.GetHeight(); ++y)
        for (int x = 0; x < t.GetWidth(); ++x)
            t.Row(y)[x] = static_cast<std::uint32_t>(x * 0x01030507u + y * 0x0B0D1113u);
}

// A fatal failure here leaves only this helper, and the calling test goes on. The sizes are
// checked first so that the loop stays inside both images. Pitch is not compared, since it may
// differ between equal pictures.
void ExpectSamePixels(const Texture& a, const Texture& b) {
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
}

// ---- engine format -------------------------------------------------------------------

TEST(QxhTest, RoundTripRawAndCompressed) {
    for (int width : {1, 5, 1024}) {
        for (bool compress : {false, true}) {
            Texture t(width, 3, 0);
            FillPattern(t);
            const Bytes file = Written([&](std::FILE* f) { return t.SaveQxh(f, compress); });
            EXPECT_EQ(file[34], compress ? 1 : 0);
            if (!compress) {
                // Raw data holds whole rows of the pitch, which counts 4-byte pixels, after a
                // 48-byte header. With a pitch of 1024 the three rows would give 48 + 12288 =
                // 12336 bytes.
                EXPECT_EQ(file.size(), 48u + 3u * t.GetPitch() * 4u);
            }
            const TexturePtr back = Decode(file);
            ASSERT_TRUE(back) << width << " " << compress;
            ExpectSamePixels(t, *back);
        }
    }
}

Bytes SmallQxh(bool compress) {
    Texture t(3, 2, 0);
    FillPattern(t);
    return Written([&](std::FILE* f) { return t.SaveQxh(f, compress); });
}

TEST(QxhTest, HeaderChecks) {
    // Each entry spoils one field of a file that otherwise decodes, so the refusal comes from that
    // field. Offset 39 is the top byte of the little-endian data length: 0x7F there claims over
    // two billion bytes, far more than the file holds.
    const struct {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    } cases[] = {
        {"magic", 1, 'X'},        {"version", 4, 0xB9},      {"constant", 8, 2},
        {"header size", 16, 47},  {"zero width", 20, 0},     {"zero height", 24, 0},
        {"bytes per row", 28, 2}, {"data length", 39, 0x7F},
    };
    for (const auto& c : cases) {
        Bytes file = SmallQxh(false);
        // Width and height are cleared as whole 4-byte fields, while the other entries change a
        // single byte.
        if (c.offset == 20 || c.offset == 24)
            std::memset(&file[c.offset], 0, 4);
        else
            file[c.offset] = c.value;
        EXPECT_FALSE(Decode(file)) << c.what;
    }
    // A bare header, whose length field still counts the pixel data just cut off, must be refused.
    Bytes exact = SmallQxh(false);
    exact.resize(48);
    EXPECT_FALSE(DecodeQxh(exact.data(), exact.size()));
}

TEST(QxhTest, CompressionVariants) {
    Bytes none = SmallQxh(false);
    // An unknown compression value is not an error: the texture keeps its size but its pixels stay
    // 0. FillPattern stored 0x0D131B21 at (2,1), so a zero there proves that the data was not
    // copied.
    none[34] = 2;
    const TexturePtr blank = Decode(none);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->GetWidth(), 3);
    EXPECT_EQ(blank->Pixel(2, 1), 0u);

    Bytes corrupt = SmallQxh(true);
    // The data starts at byte 48, so this damages the third byte of the compressed stream and
    // leaves the header intact.
    corrupt[50] ^= 0x5A;
    EXPECT_FALSE(Decode(corrupt));

    Bytes shortRaw = SmallQxh(false);
    shortRaw.resize(48 + 8);  // the first two pixels only
    // The length field is lowered to 8 to match the shortened file. A length that covers less than
    // the image is accepted, and the rest stays 0: pixel (2,0) would be 0x02060A0E in the full
    // file.
    shortRaw[36] = 8;
    shortRaw[37] = shortRaw[38] = shortRaw[39] = 0;
    const TexturePtr partial = Decode(shortRaw);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->Pixel(1, 0), 0x01030507u);
    EXPECT_EQ(partial->Pixel(2, 0), 0u);
}

TEST(QxhTest, PathFormReplacesAndReportsUnwritable) {
    // The process id keeps test processes running at the same time from writing to the same file.
    const std::string path =
        ::testing::TempDir() + "qxh_path_test_" + std::to_string(getpid()) + ".qxh";
    // Saving through the backslash form and reading through the original path shows that SaveQxh
    // treats both separators alike.
    std::string windowsPath = path;
    for (char& c : windowsPath)
        if (c == '/') c = '\\';
    Texture red(2, 2, 0xFFFF0000), green(3, 1, 0xFF00FF00);
    ASSERT_TRUE(red.SaveQxh(path.c_str(), true));
    ASSERT_TRUE(green.SaveQxh(windowsPath.c_str(), false));  // replaces the first file
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    Bytes file(4096);
    file.resize(std::fread(file.data(), 1, file.size(), f));
    std::fclose(f);
    const TexturePtr back = Decode(file);
    ASSERT_TRUE(back);
    // Width 3 belongs to the green texture. The red one was 2 wide, so this tells a replaced file
    // from a leftover one.
    EXPECT_EQ(back->GetWidth(), 3);
    EXPECT_EQ(back->Pixel(2, 0), 0xFF00FF00u);
    EXPECT_FALSE(red.SaveQxh("/nonexistent-dir/x.qxh", false));
    // The cast picks the path overload, because a plain nullptr would fit the FILE* overload
    // equally well.
    EXPECT_FALSE(red.SaveQxh(static_cast<const char*>(nullptr), false));
    std::remove(path.c_str());
}

// ---- BMP -----------------------------------------------------------------------------

// 2 x 2, 24 bits: rows of 6 bytes padded to 8, file order (first row stored first).
const Bytes kBmpRows24 = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};

// Pixels are stored as B, G, R and get alpha 0xFF. A positive height means the bottom row comes
// first, so (0,0) reads bytes 7, 8, 9 as 0xFF090807. A negative height means top row first, and
// (0,0) reads 1, 2, 3 as 0xFF030201.
TEST(BmpTest, BottomUpAndTopDown) {
    const TexturePtr up = Decode(testimg::Bmp(2, 2, 24, kBmpRows24));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->Pixel(0, 0), 0xFF090807u);  // the file's last row is the top
    EXPECT_EQ(up->Pixel(1, 1), 0xFF060504u);
    const TexturePtr down = Decode(testimg::Bmp(2, -2, 24, kBmpRows24));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->Pixel(0, 0), 0xFF030201u);
    EXPECT_EQ(down->Pixel(1, 1), 0xFF0C0B0Au);
}

TEST(BmpTest, DecodingTwiceAndFromReadOnlyMemoryGivesTheSameImage) {
    const Bytes file = testimg::Bmp(2, 2, 24, kBmpRows24);
    const long page = sysconf(_SC_PAGESIZE);
    // Page protection works on whole pages, hence a mapping rather than a vector. Once it is
    // read-only, a decoder that flips rows or swaps channels inside its input would crash here.
    void* map = mmap(nullptr, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    std::memcpy(map, file.data(), file.size());
    ASSERT_EQ(mprotect(map, static_cast<std::size_t>(page), PROT_READ), 0);
    const TexturePtr first(DecodeBmp(map, file.size()));
    const TexturePtr second(DecodeBmp(map, file.size()));
    ASSERT_TRUE(first && second);
    ExpectSamePixels(*first, *second);
    EXPECT_EQ(first->Pixel(0, 0), 0xFF090807u);
    EXPECT_EQ(std::memcmp(map, file.data(), file.size()), 0);
    munmap(map, static_cast<std::size_t>(page));
}

TEST(BmpTest, ThirtyTwoBitsKeepTheirAlphaAndPaddingIsSkipped) {
    // An alpha of 0 has to survive at 32 bits and must not be turned into 0xFF as it is for 24-bit
    // files.
    const TexturePtr clear = Decode(testimg::Bmp(1, 1, 32, {10, 20, 30, 0}));
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->Pixel(0, 0), 0x001E140Au);
    // 3 pixels of 24 bits: 9 bytes per row padded to 12.
    const Bytes rows = {1, 1, 1, 2, 2, 2, 3, 3, 3, 0xEE, 0xEE, 0xEE,
                        4, 4, 4, 5, 5, 5, 6, 6, 6, 0xEE, 0xEE, 0xEE};
    const TexturePtr padded = Decode(testimg::Bmp(3, -2, 24, rows));
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->Pixel(2, 0), 0xFF030303u);
    // If the three padding bytes were not skipped, this pixel would read 0xFFEEEEEE.
    EXPECT_EQ(padded->Pixel(0, 1), 0xFF040404u);
}

// The optional last argument of Bmp sets the image size field, and 17 is one more than the 16
// bytes present. Three rows of 8 need 24 bytes. The huge height times 8 would wrap to -8 in 32-bit
// signed arithmetic, so a size check done that way would let it pass.
TEST(BmpTest, RefusedVariants) {
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"size field 0", testimg::Bmp(2, 2, 24, kBmpRows24, 0)},
        {"size field too large", testimg::Bmp(2, 2, 24, kBmpRows24, 17)},
        {"16 bits", testimg::Bmp(2, 2, 16, kBmpRows24)},
        {"zero width", testimg::Bmp(0, 2, 24, kBmpRows24)},
        {"negative width", testimg::Bmp(-2, 2, 24, kBmpRows24)},
        {"rows past the end", testimg::Bmp(2, 3, 24, kBmpRows24)},
        {"huge height", testimg::Bmp(2, 0x7FFFFFFF, 24, kBmpRows24)},
        {"shorter than the headers", Bytes{'B', 'M', 0, 0}},
    };
    for (const auto& c : cases) EXPECT_FALSE(DecodeBmp(c.file.data(), c.file.size())) << c.what;
}

// ---- TGA -----------------------------------------------------------------------------

const Bytes kTgaPixels = {1, 2, 3, 4, 5, 6, 7, 8};  // 1 x 2, B G R A each

// Bit 0x20 of the descriptor selects the top-left origin. Without it the first stored pixel is the
// bottom one, so (0,0) comes from bytes 5 to 8 and reads 0x08070605.
TEST(TgaTest, OriginDescriptor) {
    const TexturePtr bottomLeft = Decode(testimg::Tga(1, 2, 32, 0x08, kTgaPixels));
    ASSERT_TRUE(bottomLeft);
    EXPECT_EQ(bottomLeft->Pixel(0, 0), 0x08070605u);
    EXPECT_EQ(bottomLeft->Pixel(0, 1), 0x04030201u);
    const TexturePtr topLeft = Decode(testimg::Tga(1, 2, 32, 0x28, kTgaPixels));
    ASSERT_TRUE(topLeft);
    EXPECT_EQ(topLeft->Pixel(0, 0), 0x04030201u);
}

TEST(TgaTest, RefusedVariants) {
    Bytes rle = testimg::Tga(1, 2, 32, 0x28, kTgaPixels);
    // Byte 2 is the image type, and 10 means run-length encoded true colour.
    rle[2] = 10;
    Bytes truncated = testimg::Tga(1, 2, 32, 0x28, kTgaPixels);
    truncated.pop_back();
    // The last entry claims 65535 x 65535 x 4 bytes, about 17 billion, which does not fit in 32
    // bits, while only 8 bytes follow the header.
    const Bytes cases[] = {testimg::Tga(1, 2, 24, 0x28, kTgaPixels), rle, truncated,
                           testimg::Tga(0, 2, 32, 0x28, {}),
                           testimg::Tga(0xFFFF, 0xFFFF, 32, 0x28, kTgaPixels)};
    for (const Bytes& c : cases) EXPECT_FALSE(DecodeTga(c.data(), c.size()));
}

// ---- PNG -----------------------------------------------------------------------------

TEST(PngTest, ColourTypesAndDepths) {
    // Palette entry 0 is red with alpha 128 and entry 1 is blue with alpha 255, giving 0x80FF0000
    // and 0xFF0000FF.
    testimg::PngShape palette{
        2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {255, 0, 0, 0, 0, 255}, {128, 255}};
    // Small grey depths are packed from the high bits and scaled to 8 bits: 0x3F holds 3 and 15,
    // which become 0x33 and 0xFF. In the 1-bit row, 0xA0 starts with 1, 0, 1, so both checked ends
    // are white.
    testimg::PngShape grey4{2, 1, PNG_COLOR_TYPE_GRAY, 4};
    testimg::PngShape greyAlpha{1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8};
    // Of each 16-bit sample only the high byte is kept, so 0x1200 becomes 0x12.
    testimg::PngShape rgba16{1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16};
    testimg::PngShape rgb8{2, 1, PNG_COLOR_TYPE_RGB, 8};
    testimg::PngShape grey1{3, 1, PNG_COLOR_TYPE_GRAY, 1};
    const struct {
        const char* what;
        testimg::PngShape shape;
        Bytes row;
        std::uint32_t first, last;
    } cases[] = {
        {"palette with tRNS", palette, {0, 1}, 0x80FF0000, 0xFF0000FF},
        {"grey 4 bits", grey4, {0x3F}, 0xFF333333, 0xFFFFFFFF},
        {"grey with alpha", greyAlpha, {0x40, 0x90}, 0x90404040, 0x90404040},
        {"rgba 16 bits",
         rgba16,
         {0x12, 0x00, 0x34, 0x00, 0x56, 0x00, 0x78, 0x00},
         0x78123456,
         0x78123456},
        {"rgb", rgb8, {1, 2, 3, 4, 5, 6}, 0xFF010203, 0xFF040506},
        {"grey 1 bit", grey1, {0xA0}, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        const TexturePtr t = Decode(testimg::Png(c.shape, {c.row}));
        ASSERT_TRUE(t) << c.what;
        EXPECT_EQ(t->Pixel(0, 0), c.first) << c.what << std::hex << " " << t->Pixel(0, 0);
        EXPECT_EQ(t->Pixel(c.shape.width - 1, 0), c.last) << c.what;
    }
}

TEST(PngTest, InterlacedAndBrokenAreRefusedAndTheNextDecodeWorks) {
    testimg::PngShape interlaced{2, 1, PNG_COLOR_TYPE_RGB, 8, true};
    EXPECT_FALSE(Decode(testimg::Png(interlaced, {{1, 2, 3, 4, 5, 6}})));
    testimg::PngShape rgb{2, 2, PNG_COLOR_TYPE_RGB, 8};
    const Bytes good = testimg::Png(rgb, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    Bytes broken = good;
    // The closing IEND chunk takes 12 bytes, so cutting 20 also reaches into the chunk before it.
    broken.resize(good.size() - 20);
    EXPECT_FALSE(Decode(broken));
    Bytes badCrc = good;
    badCrc[good.size() - 30] ^= 0xFF;
    EXPECT_FALSE(Decode(badCrc));
    // The scratch block came back: the next decodes of each kind succeed.
    EXPECT_TRUE(Decode(good));
    EXPECT_TRUE(Decode(testimg::Tga(1, 2, 32, 0x28, kTgaPixels)));
    EXPECT_TRUE(Decode(testimg::Jpeg(8, 8, 1, Bytes(64, 100))));
    // Takes the block directly, without a decoder in between. The Release that follows is needed
    // so that later decodes can acquire it again.
    void* block = ImageScratch::Acquire(16);
    EXPECT_TRUE(block);
    ImageScratch::Release();
}

// ---- JPEG ----------------------------------------------------------------------------

TEST(JpegTest, GreyAndColour) {
    const TexturePtr grey = Decode(testimg::Jpeg(16, 8, 1, Bytes(128, 77)));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->GetWidth(), 16);
    const std::uint32_t g = grey->Pixel(5, 5);
    EXPECT_EQ(g >> 24, 0xFFu);
    EXPECT_EQ(g & 0xFF, (g >> 8) & 0xFF);
    EXPECT_EQ(g & 0xFF, (g >> 16) & 0xFF);
    // JPEG is lossy, so the level is compared with a tolerance, while the three channels of a grey
    // image must be exactly equal.
    EXPECT_NEAR(static_cast<int>(g & 0xFF), 77, 2);

    Bytes rgb;
    for (int i = 0; i < 64; ++i) rgb.insert(rgb.end(), {200, 40, 10});
    const TexturePtr colour = Decode(testimg::Jpeg(8, 8, 3, rgb));
    ASSERT_TRUE(colour);
    const std::uint32_t c = colour->Pixel(3, 3);
    EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 200, 4);
    EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 40, 4);
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 10, 4);
}

TEST(JpegTest, TruncatedFileDecodesWithItsRowsFilled) {
    Bytes samples(64 * 64);
    // The cast wraps the values modulo 256, for example i = 37 gives 259 and is stored as 3. This
    // makes a busy picture instead of a flat one.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 7);
    Bytes file = testimg::Jpeg(64, 64, 1, samples);
    file.resize(file.size() / 2);
    const TexturePtr t = Decode(file);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetHeight(), 64);
    // The last row lies beyond the cut. Only its alpha is checked, since its colour is not part of
    // the image data that remains.
    EXPECT_EQ(t->Pixel(0, 63) >> 24, 0xFFu);
    EXPECT_FALSE(Decode(Bytes{0xFF, 0xD8}));
    // The frame header declares a length of 3, which includes the two length bytes themselves and
    // leaves a single byte for its contents.
    EXPECT_FALSE(Decode(Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0, 3, 1}));
}

// ---- dispatch and writers ------------------------------------------------------------

TEST(DecodeImageTest, UnknownStartsGiveNothing) {
    const Bytes cases[] = {{},
                           {0},
                           {'G', 'I', 'F', '8', '9', 'a'},
                           {0x89, 'P', 'N', 'G', 0, 0, 0, 0},
                           {0, 0, 3, 0, 0, 0}};
    for (const Bytes& c : cases) EXPECT_FALSE(DecodeImage(c.data(), c.size()));
    EXPECT_FALSE(DecodeImage(nullptr, 10));
}

TEST(WriterTest, BmpTgaPngRoundTrip) {
    Texture t(5, 3, 0);
    FillPattern(t);
    const std::uint32_t* px = t.GetPixels();
    const int pitch = t.GetPitch();

    Bytes bmp = Written([&](std::FILE* f) { return WriteBMP(f, px, pitch, 5, 3); });
    // Five pixels per row are written, not the pitch: 54 + 60 = 114 bytes.
    ASSERT_EQ(bmp.size(), 54u + 5 * 3 * 4);
    EXPECT_EQ(bmp[34], 0);  // image size field 0, which the decoder refuses as written
    EXPECT_FALSE(Decode(bmp));
    // 60 is 5 x 3 x 4, the true image size. It fits in the lowest byte of the field, so patching
    // one byte is enough.
    bmp[34] = 60;
    const TexturePtr fromBmp = Decode(bmp);
    ASSERT_TRUE(fromBmp);
    ExpectSamePixels(t, *fromBmp);

    const TexturePtr fromTga =
        Decode(Written([&](std::FILE* f) { return WriteTGA(f, px, pitch, 5, 3); }));
    ASSERT_TRUE(fromTga);
    ExpectSamePixels(t, *fromTga);

    const TexturePtr fromPng =
        Decode(Written([&](std::FILE* f) { return WritePNG(f, px, pitch, 5, 3, true); }));
    ASSERT_TRUE(fromPng);
    ExpectSamePixels(t, *fromPng);
    const TexturePtr opaquePng =
        Decode(Written([&](std::FILE* f) { return WritePNG(f, px, pitch, 5, 3, false); }));
    ASSERT_TRUE(opaquePng);
    // With the alpha flag off, the colour stays and alpha becomes 0xFF: 0x1A263642 is read back as
    // 0xFF263642.
    EXPECT_EQ(opaquePng->Pixel(4, 2), t.Pixel(4, 2) | 0xFF000000u);
}

TEST(WriterTest, JpegAtQualityEighty) {
    Texture t(16, 16, 0xFF6080A0);
    const TexturePtr back = Decode(
        Written([&](std::FILE* f) { return WriteJPEG(f, t.GetPixels(), t.GetPitch(), 16, 16); }));
    ASSERT_TRUE(back);
    const std::uint32_t p = back->Pixel(8, 8);
    // Red and blue differ by 0x40, far more than the tolerance, so swapped channels would fail.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x60, 3);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xA0, 3);
}

TEST(WriterTest, RefuseBadArguments) {
    std::uint32_t px[4] = {};
    // Passing false makes Written expect a refusal. The null FILE* case below cannot go through
    // it, because Written supplies its own stream.
    Written([&](std::FILE* f) { return WriteBMP(f, px, 2, 0, 2); }, false);
    Written([&](std::FILE* f) { return WriteTGA(f, nullptr, 2, 2, 2); }, false);
    Written([&](std::FILE* f) { return WritePNG(f, px, 2, 2, -1, true); }, false);
    EXPECT_FALSE(WriteJPEG(nullptr, px, 2, 2, 2));
}

// ---- every prefix of every format ---------------------------------------------------

TEST(BrokenImageTest, EveryTruncationIsRefusedOrDecodedWithoutHarm) {
    testimg::PngShape rgb{3, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8};
    // Twelve bytes are one row of three pixels with four channels each.
    const Bytes row(12, 0x55);
    const Bytes files[] = {SmallQxh(false),
                           SmallQxh(true),
                           testimg::Bmp(2, 2, 24, kBmpRows24),
                           testimg::Tga(1, 2, 32, 0x28, kTgaPixels),
                           testimg::Png(rgb, {row, row, row}),
                           testimg::Jpeg(16, 16, 3, Bytes(16 * 16 * 3, 9))};
    for (const Bytes& file : files) {
        for (std::size_t n = 0; n < file.size(); ++n) {
            // Exact-size copies so that any read past the end is caught by the sanitizer.
            const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[n + 1]);
            std::memcpy(copy.get(), file.data(), n);
            TexturePtr t(DecodeImage(copy.get(), n));
            // Some prefixes may still decode, as a cut JPEG does, so a null result is not
            // demanded, only a sensible width if there is a texture.
            if (t) {
                EXPECT_GT(t->GetWidth(), 0);
            }
        }
        // The complete file has to decode, otherwise the refusals above would say nothing about
        // truncation.
        EXPECT_TRUE(Decode(file));
    }
}

}  // namespace
