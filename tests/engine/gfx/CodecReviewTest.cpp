// Image files built byte by byte from the formats' layouts: the engine format's 48-byte
// header and its pixel block, BMP and TGA variants, and the bytes the writers produce.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/ImageScratch.h"
#include "engine/gfx/Texture.h"
#include "tests/engine/gfx/ImageFiles.h"

using namespace gfx;

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint32_t Get16(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8;
}

void Append(Bytes& b, const Bytes& tail) {
    const std::size_t n = b.size();
    b.resize(n + tail.size());
    if (!tail.empty()) std::memcpy(b.data() + n, tail.data(), tail.size());
}

Bytes Cut(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

Bytes ReadAll(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    Bytes out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A 3 x 2 surface (pitch 8) with distinct pixels and marked spare pixels.
std::unique_ptr<Texture> Sample() {
    auto t = std::make_unique<Texture>(3, 2, 0x5A5A5A5Au);
    const std::uint32_t px[2][3] = {{0xFF102030, 0x80405060, 0x00708090},
                                    {0x01A0B0C0, 0xFEDDEEFF, 0x7F000000}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) t->Row(y)[x] = px[y][x];
    return t;
}

Bytes QxhHeader(std::uint32_t w, std::uint32_t h, std::uint8_t compression,
                std::uint32_t dataLength) {
    Bytes b(48, 0);
    b[0] = 0x89;
    b[1] = 'Q';
    b[2] = 'X';
    b[3] = 'H';
    Put32(b, 4, 0x020004B8);
    Put32(b, 8, 1);
    Put32(b, 16, 48);
    Put32(b, 20, w);
    Put32(b, 24, h);
    Put32(b, 28, (((w + 3) / 4) * 4 + 4) * 4);
    b[32] = 4;
    b[33] = 32;
    b[34] = compression;
    Put32(b, 36, dataLength);
    return b;
}

TEST(CodecReview, EngineFormatHeaderAsWritten) {
    const auto t = Sample();
    for (bool compress : {false, true}) {
        File f(std::tmpfile());
        ASSERT_TRUE(f);
        ASSERT_TRUE(t->SaveQxh(f.get(), compress));
        const Bytes file = ReadAll(f.get());
        ASSERT_GT(file.size(), 48u);
        const std::uint8_t magic[] = {0x89, 'Q', 'X', 'H'};
        EXPECT_EQ(std::memcmp(file.data(), magic, 4), 0);
        EXPECT_EQ(Get32(file, 4), 0x020004B8u);
        EXPECT_EQ(Get32(file, 8), 1u);
        EXPECT_EQ(Get32(file, 12), 0u);
        EXPECT_EQ(Get32(file, 16), 48u);
        EXPECT_EQ(Get32(file, 20), 3u);
        EXPECT_EQ(Get32(file, 24), 2u);
        EXPECT_EQ(Get32(file, 28), 32u);  // pitch 8 x 4 bytes
        EXPECT_EQ(file[32], 4);
        EXPECT_EQ(file[33], 32);
        EXPECT_EQ(file[34], compress ? 1 : 0);
        EXPECT_EQ(file[35], 0);
        EXPECT_EQ(Get32(file, 36), file.size() - 48);
        EXPECT_EQ(Get32(file, 40), 0u);
        EXPECT_EQ(Get32(file, 44), 0u);

        // The block is the whole surface, spare pixels included, rows at the pitch.
        Bytes block(64);
        if (compress) {
            uLongf n = block.size();
            ASSERT_EQ(uncompress(block.data(), &n, file.data() + 48, file.size() - 48), Z_OK);
            EXPECT_EQ(n, 64u);
        } else {
            ASSERT_EQ(file.size(), 48u + 64u);
            std::memcpy(block.data(), file.data() + 48, 64);
        }
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(Get32(block, (y * 8 + x) * 4), t->Row(y)[x]) << x << "," << y;

        std::unique_ptr<Texture> back(DecodeQxh(file.data(), file.size()));
        ASSERT_TRUE(back);
        ASSERT_EQ(back->GetWidth(), 3);
        ASSERT_EQ(back->GetHeight(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(back->Pixel(x, y), t->Pixel(x, y));
    }
}

TEST(CodecReview, EngineFormatReaderChecks) {
    // A 2 x 2 image (pitch 8, so 32 bytes per row) with the given compression and payload.
    const auto raw = [](std::uint8_t compression, Bytes payload) {
        Bytes b = QxhHeader(2, 2, compression, static_cast<std::uint32_t>(payload.size()));
        Append(b, payload);
        return b;
    };
    Bytes onePixel = {0x11, 0x22, 0x33, 0x44};
    struct Case {
        const char* what;
        Bytes file;
        bool ok;
        std::uint32_t first, second;  // pixels (0,0) and (1,0)
    };
    std::vector<Case> cases;
    cases.push_back({"short raw block", raw(0, onePixel), true, 0x44332211, 0});
    cases.push_back({"unknown compression is raw", raw(7, onePixel), true, 0x44332211, 0});
    cases.push_back({"no pixel block", raw(2, {0xFF}), true, 0, 0});
    {
        Bytes b = Cut(raw(0, onePixel), 48);
        Put32(b, 36, 0);
        cases.push_back({"exactly 48 bytes", b, false, 0, 0});
    }
    // One 32-bit header field of the raw one-pixel file changed.
    const struct {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        bool ok;
    } fields[] = {
        {"data length past the end", 36, 5, false},
        {"other version", 4, 0x020004B9, false},
        {"constant not 1", 8, 2, false},
        {"header size 40", 16, 40, false},
        {"width 0", 20, 0, false},
        {"height 0", 24, 0, false},
        {"row shorter than the width", 28, 1, false},
        {"row field equal to the width", 28, 2, true},  // the row field is not used for layout
    };
    for (const auto& f : fields) {
        Bytes b = raw(0, onePixel);
        Put32(b, f.offset, f.value);
        cases.push_back({f.what, b, f.ok, f.ok ? 0x44332211u : 0u, 0});
    }
    {
        Bytes b = raw(0, onePixel);
        b[0] = 0x88;
        cases.push_back({"bad magic", b, false, 0, 0});
    }
    {
        Bytes b = raw(0, onePixel);
        Put32(b, 12, 0xFFFFFFFF);
        b[32] = 9;
        b[33] = 9;
        b[35] = 9;
        Put32(b, 40, 0xFFFFFFFF);
        Put32(b, 44, 0xFFFFFFFF);
        cases.push_back({"ignored fields", b, true, 0x44332211, 0});
    }
    cases.push_back({"broken zlib", raw(1, {0x78, 0x9C, 0x01, 0x02, 0x03}), false, 0, 0});
    {
        Bytes rows(64, 0);
        Put32(rows, 4, 0xCAFEF00D);
        Bytes z(compressBound(rows.size()));
        uLongf n = z.size();
        ASSERT_EQ(compress(z.data(), &n, rows.data(), rows.size()), Z_OK);
        z.resize(n);
        cases.push_back({"zlib block", raw(1, z), true, 0, 0xCAFEF00D});
        z.resize(z.size() - 4);  // the stream without its checksum
        cases.push_back({"zlib stream cut", raw(1, z), false, 0, 0});
    }
    {
        // 65 bytes of rows: one more than the 2 x 2 surface (pitch 8) holds.
        Bytes z(compressBound(65));
        uLongf n = z.size();
        ASSERT_EQ(compress(z.data(), &n, Bytes(65, 1).data(), 65), Z_OK);
        z.resize(n);
        cases.push_back({"zlib rows larger than the surface", raw(1, z), false, 0, 0});
    }
    {
        // Tight rows (2 pixels, 8 bytes): the reader still lays them at its own pitch, so the
        // file's second row lands in the first row's spare pixels and row 1 stays empty.
        Bytes b = raw(0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 1, 2, 3, 4, 5, 6, 7, 8});
        Put32(b, 28, 8);
        cases.push_back({"tight rows", b, true, 0x44332211, 0x88776655});
    }
    // Sizes whose product passes 32 bits (65536 x 65537 is 65536 modulo 2^32) or that are
    // negative as signed numbers: refused before anything is allocated.
    const std::uint32_t huge[][2] = {
        {65536, 65537}, {0xFFFFFFFF, 0xFFFFFFFF}, {0x80000000, 1}, {1, 0x80000000}};
    for (const auto& wh : huge) {
        Bytes b = QxhHeader(wh[0], wh[1], 2, 1);
        b.push_back(0);
        cases.push_back({"huge size", b, false, 0, 0});
    }
    {
        Bytes big(200, 0xAB);  // more than the surface holds
        cases.push_back(
            {"raw block larger than the surface", raw(0, big), true, 0xABABABAB, 0xABABABAB});
    }
    for (const auto& c : cases) {
        std::unique_ptr<Texture> t(DecodeQxh(c.file.data(), c.file.size()));
        ASSERT_EQ(t != nullptr, c.ok) << c.what;
        if (!t) continue;
        EXPECT_EQ(t->GetWidth(), 2) << c.what;
        EXPECT_EQ(t->GetHeight(), 2) << c.what;
        EXPECT_EQ(t->Pixel(0, 0), c.first) << c.what;
        EXPECT_EQ(t->Pixel(1, 0), c.second) << c.what;
        if (c.first != 0xABABABAB) {
            EXPECT_EQ(t->Pixel(1, 1), 0u) << c.what;
        }
    }
}

using testimg::Bmp;

TEST(CodecReview, BmpVariants) {
    // 2 x 2 at 24 bits: rows of 6 bytes padded to 8. File row 0 is the bottom row when the
    // height is positive.
    const Bytes rows24 = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0,
                          0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0, 0};
    const Bytes rows32 = {0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x00,
                          0x11, 0x12, 0x13, 0x80, 0x14, 0x15, 0x16, 0xFF};
    // 3 x 1 at 24 bits: 9 bytes padded to 12.
    const Bytes rows3 = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0, 0, 0};
    const struct {
        const char* what;
        Bytes file;
        bool ok;
        int w, h;
        std::vector<std::uint32_t> want;  // row by row, top first
    } cases[] = {
        {"bottom-up 24",
         Bmp(2, 2, 24, rows24, 16),
         true,
         2,
         2,
         {0xFF131211, 0xFF161514, 0xFF030201, 0xFF060504}},
        {"top-down 24",
         Bmp(2, -2, 24, rows24, 16),
         true,
         2,
         2,
         {0xFF030201, 0xFF060504, 0xFF131211, 0xFF161514}},
        {"32 bits keep the fourth byte",
         Bmp(2, -2, 32, rows32, 16),
         true,
         2,
         2,
         {0x00030201, 0x00060504, 0x80131211, 0xFF161514}},
        {"padded odd width",
         Bmp(3, 1, 24, rows3, 12),
         true,
         3,
         1,
         {0xFF030201, 0xFF060504, 0xFF090807}},
        {"bottom-up 32",
         Bmp(2, 2, 32, rows32, 16),
         true,
         2,
         2,
         {0x80131211, 0xFF161514, 0x00030201, 0x00060504}},
        // 1 x 3 at 24 bits: 3 bytes padded to 4, bottom row first.
        {"one pixel wide",
         Bmp(1, 3, 24, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}, 12),
         true,
         1,
         3,
         {0xFF090807, 0xFF060504, 0xFF030201}},
        // 65536 x 65536 at 32 bits: 2^34 bytes of rows, 0 modulo 2^32.
        {"rows past 32 bits", Bmp(0x10000, 0x10000, 32, rows32, 16), false, 0, 0, {}},
        {"height 0", Bmp(2, 0, 24, rows24, 16), false, 0, 0, {}},
        {"size field 0", Bmp(2, 2, 24, rows24, 0), false, 0, 0, {}},
        {"size field too large", Bmp(2, 2, 24, rows24, 17), false, 0, 0, {}},
        {"rows past the block",
         Bmp(2, 2, 24, Bytes(rows24.begin(), rows24.begin() + 8), 8),
         false,
         0,
         0,
         {}},
        {"16 bits", Bmp(2, 2, 16, Bytes(8, 0), 8), false, 0, 0, {}},
        {"8 bits", Bmp(4, 1, 8, Bytes(4, 0), 4), false, 0, 0, {}},
        {"negative width", Bmp(-2, 2, 24, rows24, 16), false, 0, 0, {}},
        {"zero width", Bmp(0, 2, 24, rows24, 16), false, 0, 0, {}},
        {"headers cut", Cut(Bmp(2, 2, 24, rows24, 16), 50), false, 0, 0, {}},
    };
    for (const auto& c : cases) {
        const Bytes before = c.file;
        std::unique_ptr<Texture> t(DecodeBmp(c.file.data(), c.file.size()));
        EXPECT_EQ(c.file, before) << c.what << ": the caller's block changed";
        ASSERT_EQ(t != nullptr, c.ok) << c.what;
        if (!t) continue;
        ASSERT_EQ(t->GetWidth(), c.w) << c.what;
        ASSERT_EQ(t->GetHeight(), c.h) << c.what;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                EXPECT_EQ(t->Pixel(x, y), c.want[y * c.w + x]) << c.what << " " << x << "," << y;
    }
}

Bytes Tga(int w, int h, int type, int depth, std::uint8_t descriptor, const Bytes& pixels) {
    Bytes b(18, 0);
    b[2] = static_cast<std::uint8_t>(type);
    Put16(b, 12, static_cast<std::uint32_t>(w));
    Put16(b, 14, static_cast<std::uint32_t>(h));
    b[16] = static_cast<std::uint8_t>(depth);
    b[17] = descriptor;
    Append(b, pixels);
    return b;
}

TEST(CodecReview, TgaVariants) {
    const Bytes px = {0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x80,
                      0x11, 0x12, 0x13, 0xFF, 0x14, 0x15, 0x16, 0x7F};
    const std::vector<std::uint32_t> fileOrder = {0x00030201, 0x80060504, 0xFF131211, 0x7F161514};
    const std::vector<std::uint32_t> flipped = {0xFF131211, 0x7F161514, 0x00030201, 0x80060504};
    const struct {
        const char* what;
        Bytes file;
        bool ok;
        std::vector<std::uint32_t> want;
    } cases[] = {
        {"bottom-left origin", Tga(2, 2, 2, 32, 0x08, px), true, flipped},
        {"top-left origin", Tga(2, 2, 2, 32, 0x28, px), true, fileOrder},
        {"top bit alone", Tga(2, 2, 2, 32, 0x20, px), true, fileOrder},
        {"24 bits", Tga(2, 2, 2, 24, 0x08, px), false, {}},
        {"run-length", Tga(2, 2, 10, 32, 0x08, px), false, {}},
        {"truncated", Tga(2, 2, 2, 32, 0x08, Bytes(px.begin(), px.end() - 1)), false, {}},
        // 32768 x 32768 x 4 bytes is 0 modulo 2^32.
        {"pixels past 32 bits", Tga(32768, 32768, 2, 32, 0x08, px), false, {}},
        {"width 0", Tga(0, 2, 2, 32, 0x08, px), false, {}},
        {"height 0", Tga(2, 0, 2, 32, 0x08, px), false, {}},
        {"header cut", Cut(Tga(2, 2, 2, 32, 0x08, px), 17), false, {}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Texture> t(DecodeTga(c.file.data(), c.file.size()));
        ASSERT_EQ(t != nullptr, c.ok) << c.what;
        if (!t) continue;
        ASSERT_EQ(t->GetWidth(), 2);
        ASSERT_EQ(t->GetHeight(), 2);
        EXPECT_EQ((std::vector{t->Pixel(0, 0), t->Pixel(1, 0), t->Pixel(0, 1), t->Pixel(1, 1)}),
                  c.want)
            << c.what;
    }
}

TEST(CodecReview, DecoderChoiceByFirstBytes) {
    const Bytes px(16, 0x7F);
    const Bytes tga = Tga(2, 2, 2, 32, 0x28, px);
    std::unique_ptr<Texture> t(DecodeImage(tga.data(), tga.size()));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Pixel(1, 1), 0x7F7F7F7Fu);
    // A TGA whose ID length is not 0 does not begin 00 00 02 00 and is no picture.
    Bytes withId = tga;
    withId[0] = 1;
    EXPECT_EQ(DecodeImage(withId.data(), withId.size()), nullptr);
    const Bytes bmp = Bmp(2, 2, 24, Bytes(16, 0x40), 16);
    t.reset(DecodeImage(bmp.data(), bmp.size()));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Pixel(0, 0), 0xFF404040u);
    const Bytes junk = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    EXPECT_EQ(DecodeImage(junk.data(), junk.size()), nullptr);
    EXPECT_EQ(DecodeImage(nullptr, 10), nullptr);
    for (auto* decode : {DecodeQxh, DecodePng, DecodeJpeg, DecodeBmp, DecodeTga}) {
        EXPECT_EQ(decode(nullptr, 100), nullptr);
        EXPECT_EQ(decode(junk.data(), 0), nullptr);
    }
}

TEST(CodecReview, BmpWriterBytes) {
    const auto t = Sample();
    File f(std::tmpfile());
    ASSERT_TRUE(WriteBMP(f.get(), t->GetPixels(), t->GetPitch(), 3, 2));
    const Bytes b = ReadAll(f.get());
    ASSERT_EQ(b.size(), 54u + 24u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Get32(b, 2), 3u * 2u * 4u + 54u);
    EXPECT_EQ(Get32(b, 6), 0u);
    EXPECT_EQ(Get32(b, 10), 54u);
    EXPECT_EQ(Get32(b, 14), 40u);
    EXPECT_EQ(Get32(b, 18), 3u);
    EXPECT_EQ(static_cast<std::int32_t>(Get32(b, 22)), -2);
    EXPECT_EQ(Get16(b, 26), 1u);
    EXPECT_EQ(Get16(b, 28), 32u);
    EXPECT_EQ(Get32(b, 30), 0u);
    EXPECT_EQ(Get32(b, 34), 0u);
    EXPECT_EQ(Get32(b, 38), 3780u);
    EXPECT_EQ(Get32(b, 42), 3780u);
    EXPECT_EQ(Get32(b, 46), 0u);
    EXPECT_EQ(Get32(b, 50), 0u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Get32(b, 54 + (y * 3 + x) * 4), t->Pixel(x, y)) << x << "," << y;
}

TEST(CodecReview, TgaWriterBytesReadBack) {
    const auto t = Sample();
    File f(std::tmpfile());
    ASSERT_TRUE(WriteTGA(f.get(), t->GetPixels(), t->GetPitch(), 3, 2));
    const Bytes b = ReadAll(f.get());
    ASSERT_EQ(b.size(), 18u + 24u);
    const Bytes header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 0x28};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 18), header);
    std::unique_ptr<Texture> back(DecodeTga(b.data(), b.size()));
    ASSERT_TRUE(back);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(back->Pixel(x, y), t->Pixel(x, y));
}

// Bit depths and colour types the PNG transformations widen to 8-bit BGRA.
TEST(CodecReview, PngDepths) {
    using testimg::PngShape;
    const struct {
        const char* what;
        PngShape shape;
        Bytes row;
        std::vector<std::uint32_t> want;
    } cases[] = {
        {"grey 2 bits",
         PngShape(4, 1, PNG_COLOR_TYPE_GRAY, 2),
         {0x1B},
         {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"grey 16 bits", PngShape(1, 1, PNG_COLOR_TYPE_GRAY, 16), {0xAB, 0xCD}, {0xFFABABAB}},
        {"rgb 16 bits",
         PngShape(1, 1, PNG_COLOR_TYPE_RGB, 16),
         {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC},
         {0xFF12569A}},
        {"grey alpha 16 bits",
         PngShape(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16),
         {0x40, 0x01, 0x90, 0x02},
         {0x90404040}},
        {"palette 4 bits",
         PngShape(2, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {255, 0, 0, 0, 255, 0}),
         {0x10},
         {0xFF00FF00, 0xFFFF0000}},
        {"palette 1 bit with a transparent entry",
         PngShape(3, 1, PNG_COLOR_TYPE_PALETTE, 1, false, {1, 2, 3, 4, 5, 6}, {0}),
         {0xA0},
         {0xFF040506, 0x00010203, 0xFF040506}},
        {"rgba 8 bits",
         PngShape(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8),
         {1, 2, 3, 0, 4, 5, 6, 255},
         {0x00010203, 0xFF040506}},
    };
    for (const auto& c : cases) {
        const Bytes file = testimg::Png(c.shape, {c.row});
        std::unique_ptr<Texture> t(DecodePng(file.data(), file.size()));
        ASSERT_TRUE(t) << c.what;
        ASSERT_EQ(t->GetWidth(), c.shape.width);
        std::vector<std::uint32_t> got;
        for (int x = 0; x < c.shape.width; ++x) got.push_back(t->Pixel(x, 0));
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(CodecReview, ScratchLendsOneBlockAtATime) {
    EXPECT_EQ(ImageScratch::Acquire(0), nullptr);
    auto* small = static_cast<std::uint8_t*>(ImageScratch::Acquire(100));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(ImageScratch::Acquire(100), nullptr);  // still out
    small[7] = 0x5A;
    ImageScratch::Release();
    // The small block serves every request up to its size and is not cleared when lent again.
    auto* again = static_cast<std::uint8_t*>(ImageScratch::Acquire(524288));
    EXPECT_EQ(again, small);
    EXPECT_EQ(again[7], 0x5A);
    ImageScratch::Release();
    auto* large = static_cast<std::uint8_t*>(ImageScratch::Acquire(524289));
    ASSERT_NE(large, nullptr);
    EXPECT_NE(large, small);
    ImageScratch::Release();
    auto* larger = static_cast<std::uint8_t*>(ImageScratch::Acquire(700000));
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(larger[699999], 0);  // a new block is zero-filled
    larger[10] = 1;
    ImageScratch::Release();
    auto* kept = static_cast<std::uint8_t*>(ImageScratch::Acquire(600000));
    EXPECT_EQ(kept, larger);  // the bigger block stays for the next large request
    EXPECT_EQ(kept[10], 1);
    ImageScratch::Release();
    // A decode after all that still has its block.
    const Bytes tga = Tga(2, 2, 2, 32, 0x28, Bytes(16, 1));
    std::unique_ptr<Texture> t(DecodeTga(tga.data(), tga.size()));
    EXPECT_TRUE(t);
}

// A PNG built chunk by chunk: IHDR, the chunks given (PLTE, tRNS), one IDAT holding the
// rows each behind filter byte 0, IEND.
struct Chunk {
    const char* type;
    Bytes data;
};

Bytes Be32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// Length, type, data and the CRC of type and data.
void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    Bytes body(type, type + 4);
    Append(body, data);
    Append(out, Be32(static_cast<std::uint32_t>(data.size())));
    Append(out, body);
    Append(out, Be32(static_cast<std::uint32_t>(crc32(0, body.data(), body.size()))));
}

Bytes HandPng(std::uint32_t w, std::uint32_t h, int depth, int colourType,
              const std::vector<Chunk>& extra, const std::vector<Bytes>& rows, int interlace = 0) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr = Be32(w);
    Append(ihdr, Be32(h));
    Append(ihdr, {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colourType), 0, 0,
                  static_cast<std::uint8_t>(interlace)});
    PutChunk(out, "IHDR", ihdr);
    for (const Chunk& c : extra) PutChunk(out, c.type, c.data);
    Bytes raw;
    for (const Bytes& r : rows) {
        raw.push_back(0);
        Append(raw, r);
    }
    Bytes z(compressBound(raw.size()));
    uLongf n = z.size();
    EXPECT_EQ(compress(z.data(), &n, raw.data(), raw.size()), Z_OK);
    z.resize(n);
    PutChunk(out, "IDAT", z);
    PutChunk(out, "IEND", {});
    return out;
}

// Colour keys (tRNS on grey and true-colour images), palette indices past the palette, and
// the files libpng reads but the decoder refuses.
TEST(CodecReview, PngKeysPalettesAndRefusals) {
    const Chunk twoColours{"PLTE", {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}};
    const struct {
        const char* what;
        Bytes file;
        std::vector<std::uint32_t> want;
    } cases[] = {
        // The key (1, 2, 3) in 16-bit big-endian samples; the second pixel differs in blue.
        {"rgb 8 bits with a colour key",
         HandPng(2, 1, 8, 2, {{"tRNS", {0, 1, 0, 2, 0, 3}}}, {{1, 2, 3, 1, 2, 4}}),
         {0x00010203, 0xFF010204}},
        // Grey 5 of 4 bits is 5 x 17 = 0x55 once widened; the key makes it transparent.
        {"grey 4 bits with a colour key",
         HandPng(2, 1, 4, 0, {{"tRNS", {0, 5}}}, {{0x5A}}),
         {0x00555555, 0xFFAAAAAA}},
        // The key is matched on all 16 bits, before they are cut to 8: the second pixel
        // differs only in its low red byte and stays opaque.
        {"rgb 16 bits with a colour key",
         HandPng(2, 1, 16, 2, {{"tRNS", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}},
                 {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x12, 0x35, 0x56, 0x78, 0x9A, 0xBC}}),
         {0x0012569A, 0xFF12569A}},
        {"grey 1 bit",
         HandPng(4, 1, 1, 0, {}, {{0xA0}}),
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}},
        // Indices 0-3 of 2 bits against a palette of two entries: 2 and 3 are opaque black.
        {"palette indices past the palette",
         HandPng(4, 1, 2, 3, {twoColours}, {{0x1B}}),
         {0xFF102030, 0xFF405060, 0xFF000000, 0xFF000000}},
        // One alpha for two entries: the entries past it are opaque.
        {"palette alphas shorter than the palette",
         HandPng(4, 1, 2, 3, {twoColours, {"tRNS", {0x80}}}, {{0x1B}}),
         {0x80102030, 0xFF405060, 0xFF000000, 0xFF000000}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Texture> t(DecodePng(c.file.data(), c.file.size()));
        ASSERT_TRUE(t) << c.what;
        ASSERT_EQ(t->GetWidth(), static_cast<int>(c.want.size())) << c.what;
        ASSERT_EQ(t->GetHeight(), 1) << c.what;
        std::vector<std::uint32_t> got;
        for (int x = 0; x < t->GetWidth(); ++x) got.push_back(t->Pixel(x, 0));
        EXPECT_EQ(got, c.want) << c.what;
    }

    const Bytes rgba(8, 0x7F);
    const struct {
        const char* what;
        Bytes file;
    } refused[] = {
        {"interlaced", HandPng(2, 1, 8, 6, {}, {rgba}, 1)},
        {"width 0", HandPng(0, 1, 8, 6, {}, {rgba})},
        // 65536 x 65537 x 4 bytes is 2^18 modulo 2^32.
        {"rows past 32 bits", HandPng(65536, 65537, 8, 6, {}, {rgba})},
        {"palette image without a palette", HandPng(4, 1, 2, 3, {}, {{0x1B}})},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(std::unique_ptr<Texture>(DecodePng(r.file.data(), r.file.size())), nullptr)
            << r.what;
    }
    // Every cut of a good file, even one inside the closing chunk, is refused.
    const Bytes good = HandPng(2, 1, 8, 6, {}, {rgba});
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_EQ(std::unique_ptr<Texture>(DecodePng(good.data(), n)), nullptr) << n;
    }
    std::unique_ptr<Texture> t(DecodePng(good.data(), good.size()));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Pixel(1, 0), 0x7F7F7F7Fu);
}

// The fixed-size formats state their whole length: a file cut anywhere, inside a header
// field or inside the pixels, is refused, and the whole file decodes.
TEST(CodecReview, EveryCutOfAFixedSizeFileIsRefused) {
    Bytes qxh = QxhHeader(2, 2, 0, 64);
    Append(qxh, Bytes(64, 0x42));
    const Bytes files[] = {qxh, Bmp(2, 2, 24, Bytes(16, 0x42), 16),
                           Tga(2, 2, 2, 32, 0x28, Bytes(16, 0x42))};
    for (const Bytes& file : files) {
        for (std::size_t n = 0; n < file.size(); ++n) {
            // An exact-size copy, so that a read past the cut is a read past the block.
            std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<long>(n));
            EXPECT_EQ(std::unique_ptr<Texture>(DecodeImage(cut.data(), cut.size())), nullptr)
                << "first byte " << int{file[0]} << ", cut at " << n;
        }
        std::unique_ptr<Texture> t(DecodeImage(file.data(), file.size()));
        ASSERT_TRUE(t) << int{file[0]};
        EXPECT_EQ(t->Pixel(1, 1) & 0xFFFFFF, 0x424242u);
    }
}

// The system kind of the bitmap reader: every pixel but a 32-bit one's is opaque, an index
// past the colour table included, and bit-field channels of any width scale to 0-255.
TEST(CodecReview, SystemBmpIndicesPastThePaletteAndWideMasks) {
    const auto bmp = [](int w, int bits, std::uint32_t compression, std::uint32_t used,
                        const Bytes& tables, const Bytes& rows) {
        Bytes b(54, 0);
        b[0] = 'B';
        b[1] = 'M';
        Put32(b, 10, static_cast<std::uint32_t>(54 + tables.size()));
        Put32(b, 14, 40);
        Put32(b, 18, static_cast<std::uint32_t>(w));
        Put32(b, 22, 1);
        Put16(b, 26, 1);
        Put16(b, 28, static_cast<std::uint32_t>(bits));
        Put32(b, 30, compression);
        Put32(b, 46, used);
        Append(b, tables);
        Append(b, rows);
        return b;
    };
    // Two colours (B, G, R, 0) declared; 8-bit indices 0, 1, 2, 255.
    const Bytes palette = {0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0};
    // A red mask of all 32 bits, no green or blue.
    const Bytes wideRed = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* what;
        Bytes file;
        std::vector<std::uint32_t> want;
    } cases[] = {
        {"8 bits, two colours used",
         bmp(4, 8, 0, 2, palette, {0, 1, 2, 255}),
         {0xFF102030, 0xFF405060, 0xFF000000, 0xFF000000}},
        {"4 bits, table cut by the pixel offset",
         bmp(4, 4, 0, 0, palette, {0x01, 0x2F, 0, 0}),
         {0xFF102030, 0xFF405060, 0xFF000000, 0xFF000000}},
        // 0x80000000 of 0xFFFFFFFF is 128 once scaled; 0xFFFFFFFF is 255.
        {"32 bits, a 32-bit mask",
         bmp(3, 32, 3, 0, wideRed, {0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}),
         {0xFF800000, 0xFFFF0000, 0xFF000000}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Texture> t(ReadBmp(c.file.data(), c.file.size(), BmpKinds::kSystem));
        ASSERT_TRUE(t) << c.what;
        ASSERT_EQ(t->GetWidth(), static_cast<int>(c.want.size())) << c.what;
        std::vector<std::uint32_t> got;
        for (int x = 0; x < t->GetWidth(); ++x) got.push_back(t->Pixel(x, 0));
        EXPECT_EQ(got, c.want) << c.what;
    }
}

}  // namespace
