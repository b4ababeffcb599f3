// The bitmap reader asked for every kind the system reads, against files built byte by byte
// here, and the engine's own kind, which keeps refusing them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/Texture.h"

using namespace gfx;

namespace {

void Put(std::string& s, std::size_t at, std::uint32_t v, int bytes) {
    if (s.size() < at + bytes) s.resize(at + bytes, '\0');
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// File header and a 40-byte info header; the palette, masks and pixels follow as given.
std::string Bmp(int width, int height, int bits, int compression, const std::string& tables,
                const std::string& pixels, bool sizeField = true) {
    std::string s = "BM";
    const std::uint32_t offBits = 14 + 40 + static_cast<std::uint32_t>(tables.size());
    Put(s, 2, offBits + static_cast<std::uint32_t>(pixels.size()), 4);
    Put(s, 10, offBits, 4);
    Put(s, 14, 40, 4);
    Put(s, 18, static_cast<std::uint32_t>(width), 4);
    Put(s, 22, static_cast<std::uint32_t>(height), 4);
    Put(s, 26, 1, 2);
    Put(s, 28, static_cast<std::uint32_t>(bits), 2);
    Put(s, 30, static_cast<std::uint32_t>(compression), 4);
    Put(s, 34, sizeField ? static_cast<std::uint32_t>(pixels.size()) : 0, 4);
    Put(s, 50, 0, 4);
    return s + tables + pixels;
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Palette entries are blue, green, red, 0.
const std::string kPalette = Bytes({0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0});
constexpr std::uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00,
                        kBlue = 0xFF0000FF;

struct Case {
    const char* name;
    std::string file;
    int width, height;
    std::vector<std::uint32_t> pixels;  // top row first
};

TEST(SystemBmp, ReadsEveryKindTheSystemReads) {
    // A 4 x 2 picture coded with runs: bottom row red red green green, top row blue, then
    // black by a move, then the end of the picture.
    const std::string rle8 = Bytes({2, 1, 2, 2, 0, 0, 1, 3, 0, 2, 3, 0, 0, 1});
    // The same rows with 4-bit runs (alternating nibbles) and an absolute block of three.
    const std::string rle4 = Bytes({4, 0x12, 0, 0, 0, 3, 0x30, 0x00, 0, 1});
    // 16 bits with 5-6-5 masks: red, green / blue, white.
    const std::string masks565 = Bytes({0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0});
    const std::string pixels565 = Bytes({0x1F, 0, 0xFF, 0xFF, 0, 0xF8, 0xE0, 0x07});
    std::string core = "BM";
    Put(core, 10, 14 + 12 + 6, 4);
    Put(core, 14, 12, 4);
    Put(core, 18, 2, 2);
    Put(core, 20, 1, 2);
    Put(core, 22, 1, 2);
    Put(core, 24, 1, 2);
    core += Bytes({0, 0, 0xFF, 0xFF, 0, 0}) + Bytes({0x40, 0, 0, 0});  // red, blue; indices 0 1
    const Case cases[] = {
        {"8 bits, run-length",
         Bmp(4, 2, 8, 1, kPalette, rle8),
         4,
         2,
         {kBlue, kBlack, kBlack, kBlack, kRed, kRed, kGreen, kGreen}},
        {"4 bits, run-length",
         Bmp(4, 2, 4, 2, kPalette, rle4),
         4,
         2,
         {kBlue, kBlack, kBlack, kBlack, kRed, kGreen, kRed, kGreen}},
        {"16 bits, bit-field masks",
         Bmp(2, 2, 16, 3, masks565, pixels565),
         2,
         2,
         {kRed, kGreen, kBlue, 0xFFFFFFFF}},
        {"old 12-byte header, 1 bit", core, 2, 1, {kRed, kBlue}},
        {"8 bits, no image size",
         Bmp(1, 1, 8, 0, kPalette, Bytes({2, 0, 0, 0}), false),
         1,
         1,
         {kGreen}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Texture> t(ReadBmp(c.file.data(), c.file.size(), BmpKinds::kSystem));
        ASSERT_TRUE(t) << c.name;
        ASSERT_EQ(t->GetWidth(), c.width) << c.name;
        ASSERT_EQ(t->GetHeight(), c.height) << c.name;
        for (int i = 0; i < c.width * c.height; ++i)
            EXPECT_EQ(t->Pixel(i % c.width, i / c.width), c.pixels[i]) << c.name << " pixel " << i;
        // The engine's own kind and the decoder choice refuse all of them.
        EXPECT_EQ(std::unique_ptr<Texture>(DecodeBmp(c.file.data(), c.file.size())), nullptr)
            << c.name;
        EXPECT_EQ(std::unique_ptr<Texture>(DecodeImage(c.file.data(), c.file.size())), nullptr)
            << c.name;
    }
}

TEST(SystemBmp, RefusesWhatNoLoaderReads) {
    const std::string rleCut = Bmp(4, 2, 8, 1, kPalette, Bytes({2, 1, 2, 2, 0}));
    const std::string rleOnWrongDepth = Bmp(4, 2, 4, 1, kPalette, Bytes({0, 1}));
    const std::string rowsCut = Bmp(4, 4, 24, 0, "", std::string(20, '\0'));
    const std::string huge = Bmp(1 << 14, 1 << 14, 24, 0, "", "", false);
    const std::string jpegCoded = Bmp(1, 1, 24, 4, "", std::string(4, '\0'));
    for (const std::string* file : {&rleCut, &rleOnWrongDepth, &rowsCut, &huge, &jpegCoded})
        EXPECT_EQ(std::unique_ptr<Texture>(ReadBmp(file->data(), file->size(), BmpKinds::kSystem)),
                  nullptr);
}

}  // namespace
