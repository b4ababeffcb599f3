// The SIMD kernels (SSE2, and AVX2 where the CPU has it) against the scalar reference: every
// alpha and every global alpha or colour alpha, rows of every short width and unaligned
// starts, runs that hit the all-transparent and all-opaque shortcuts of either width, and
// rectangles whose rows switch between noise and sprite runs.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include <random>
#include <vector>

#include "engine/gfx/BlendKernels.h"

using namespace gfx;

namespace {

using gfx::BlendFn;
using gfx::BlendKernels;

struct KernelCase {
    const char* name;
    BlendFn BlendKernels::*kernel;
    bool tinted;
};

const KernelCase kKernels[] = {
    {"normal", &BlendKernels::normal, false},
    {"grey", &BlendKernels::grey, false},
    {"additive", &BlendKernels::additive, false},
    {"subtractive", &BlendKernels::subtractive, false},
    {"normalTint", &BlendKernels::normalTint, true},
    {"additiveTint", &BlendKernels::additiveTint, true},
    {"subtractiveTint", &BlendKernels::subtractiveTint, true},
};

class KernelEquality : public ::testing::TestWithParam<KernelCase> {
protected:
    void SetUp() override {
        if (gfx::Sse2BlendKernels()) sets_.push_back({"sse2", gfx::Sse2BlendKernels()});
        if (gfx::Avx2BlendKernels()) sets_.push_back({"avx2", gfx::Avx2BlendKernels()});
        // The engine's own choice per rectangle width.
        sets_.push_back({"active", &gfx::ActiveBlendKernels()});
        if (sets_.empty()) GTEST_SKIP() << "no SIMD kernels in this build";
    }

    // One row through the parameter's kernel of a set.
    void Row(const gfx::BlendKernels& set, std::uint32_t* dst, const std::uint32_t* src, int count,
             std::uint32_t param) {
        (set.*GetParam().kernel)(dst, 0, src, 0, count, 1, param);
    }

    // Runs every kernel set on the same row and reports the first difference.
    void ExpectSame(const std::vector<std::uint32_t>& src, const std::vector<std::uint32_t>& dst,
                    int offset, int count, std::uint32_t param) {
        std::vector<std::uint32_t> want = dst;
        Row(gfx::ScalarBlendKernels(), want.data() + offset, src.data() + offset, count, param);
        for (const auto& [setName, set] : sets_) {
            std::vector<std::uint32_t> got = dst;
            Row(*set, got.data() + offset, src.data() + offset, count, param);
            for (std::size_t i = 0; i < want.size(); ++i) {
                ASSERT_EQ(want[i], got[i])
                    << setName << " " << GetParam().name << " pixel " << i << " src " << std::hex
                    << src[i] << " dst " << dst[i] << " param " << param << std::dec << " offset "
                    << offset << " count " << count;
            }
        }
    }

    std::vector<std::pair<const char*, const gfx::BlendKernels*>> sets_;

    std::mt19937 rng{12345};
};

TEST_P(KernelEquality, EveryAlphaAgainstEveryGlobalAlpha) {
    // Pixel i has alpha i mod 256; each of the 256 parameters (global alpha, or colour alpha
    // with a random colour) runs over all of them, on rows short enough for the per-vector
    // walk and long enough for the block walk of whole-screen rows.
    for (int round = 0; round < 2; ++round) {
        std::vector<std::uint32_t> src(640), dst(640);
        for (std::size_t i = 0; i < src.size(); ++i) {
            src[i] = static_cast<std::uint32_t>(i & 0xFF) << 24 | (rng() & 0xFFFFFF);
            dst[i] = rng();
        }
        for (std::uint32_t p = 0; p < 256; ++p) {
            const std::uint32_t param = GetParam().tinted ? p << 24 | (rng() & 0xFFFFFF) : p;
            ExpectSame(src, dst, 0, 256, param);
            ExpectSame(src, dst, 3, 637, param);
        }
    }
}

TEST_P(KernelEquality, WideRowsWithRuns) {
    // Whole-screen rows: runs of 1-64 transparent, opaque or partial pixels, so that blocks
    // are uniform, mixed, or all one kind.
    for (int round = 0; round < 30; ++round) {
        std::vector<std::uint32_t> src(700), dst(700);
        for (std::size_t at = 0; at < src.size();) {
            const std::uint32_t kind = rng() % 3;
            const std::size_t run = 1 + rng() % 64;
            for (std::size_t i = 0; i < run && at < src.size(); ++i) {
                const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + rng() % 254;
                src[at++] = a << 24 | (rng() & 0xFFFFFF);
            }
        }
        for (auto& d : dst) d = rng();
        for (std::uint32_t a : {255u, 128u, static_cast<std::uint32_t>(1 + rng() % 254)}) {
            const std::uint32_t param = GetParam().tinted ? a << 24 | (rng() & 0xFFFFFF) : a;
            for (int offset = 0; offset < 4; ++offset)
                ExpectSame(src, dst, offset, 695 - offset, param);
            ExpectSame(src, dst, 1, 512, param);
        }
    }
}

TEST_P(KernelEquality, ShortRowsAndShortcutRuns) {
    // Runs of 4, 8, 16 or 32 pixels are all transparent, all opaque, a 0/255 mix or random, so
    // that the shortcuts of single vectors and of blocks of both widths run, and the selects
    // in between; every width from 0 to 76 at every start 0-3.
    const auto pixel = [&](int mode) -> std::uint32_t {
        const std::uint32_t rgb = rng() & 0xFFFFFF;
        switch (mode) {
            case 0:
                return rgb;
            case 1:
                return 0xFF000000u | rgb;
            case 2:
                return (rng() & 1 ? 0xFF000000u : 0u) | rgb;
            default:
                return rng();
        }
    };
    for (int round = 0; round < 120; ++round) {
        std::vector<std::uint32_t> src(80), dst(80);
        for (std::size_t at = 0; at < src.size();) {
            const int mode = static_cast<int>(rng() % 4);
            const std::size_t run = std::size_t{4} << (rng() % 4);
            for (std::size_t i = 0; i < run && at < src.size(); ++i) src[at++] = pixel(mode);
        }
        for (auto& d : dst) d = rng();
        const std::uint32_t alphas[] = {1, 128, 254, 255, static_cast<std::uint32_t>(rng() & 0xFF)};
        for (std::uint32_t a : alphas) {
            const std::uint32_t param = GetParam().tinted ? a << 24 | (rng() & 0xFFFFFF) : a;
            for (int offset = 0; offset < 4; ++offset) {
                for (int count = 0; count + offset <= 76; ++count) {
                    ExpectSame(src, dst, offset, count, param);
                }
            }
        }
    }
}

TEST_P(KernelEquality, OpaqueRunsOfEveryChannelValue) {
    // Whole vectors and blocks of opaque pixels take the opaque shortcuts (the stored source,
    // and c - 1 per channel for the saturating rules): every channel value 0-255, in every
    // channel, over dark, light and random destinations, at full and partial alpha.
    std::vector<std::uint32_t> src(768), dst(768);
    for (std::size_t i = 0; i < src.size(); ++i) {
        const std::uint32_t c = i & 0xFF, shift = 8 * static_cast<std::uint32_t>(i / 256);
        src[i] = 0xFF000000u | c << shift | (rng() & 0xFF) << ((shift + 8) % 24);
    }
    for (std::uint32_t fill : {0x00000000u, 0xFFFFFFFFu, 0x80808080u, 0u}) {
        for (auto& d : dst) d = fill ? fill : rng();
        for (std::uint32_t a : {255u, 254u}) {
            for (std::uint32_t rgb : {0x000000u, 0xFFFFFFu, 0x01FF80u}) {
                const std::uint32_t param = GetParam().tinted ? a << 24 | rgb : a;
                ExpectSame(src, dst, 0, 768, param);
                ExpectSame(src, dst, 0, 256, param);
                ExpectSame(src, dst, 5, 67, param);
            }
        }
    }
}

TEST_P(KernelEquality, RectanglesStepByTheirOwnPitches) {
    // 5 rows of 13 pixels from a source with pitch 17 into a destination with pitch 21: each
    // row lands on its own row, and the pixels between the rows stay untouched.
    std::vector<std::uint32_t> src(5 * 17), dst(5 * 21);
    for (auto& p : src) p = rng();
    for (auto& p : dst) p = rng();
    const std::uint32_t param = GetParam().tinted ? 0xC0804020 : 0xC0;
    for (const auto& [setName, set] : sets_) {
        std::vector<std::uint32_t> got = dst;
        (set->*GetParam().kernel)(got.data() + 1, 21, src.data() + 2, 17, 13, 5, param);
        std::vector<std::uint32_t> want = dst;
        for (int row = 0; row < 5; ++row)
            Row(gfx::ScalarBlendKernels(), want.data() + 1 + row * 21, src.data() + 2 + row * 17,
                13, param);
        EXPECT_EQ(got, want) << setName;
    }
}

TEST_P(KernelEquality, RectanglesSwitchingBetweenNoisyAndSpriteRows) {
    // Bands of noisy rows (each pixel transparent, opaque or partial on its own, and in rows of
    // 64 pixels or more one aligned run of 8 transparent and one of 8 opaque pixels) and of
    // sprite rows (transparent and opaque runs with partial edges), in both orders, within one
    // rectangle: each row takes or skips the shortcuts on its own data, whatever the rows
    // before it held; glyph, sprite and whole-screen widths.
    const auto noisyRow = [&](std::uint32_t* row, int width) {
        for (int i = 0; i < width; ++i) {
            const std::uint32_t r = rng() % 10;
            const std::uint32_t a = r < 4 ? 0 : r < 8 ? 255 : 1 + rng() % 254;
            row[i] = a << 24 | (rng() & 0xFFFFFF);
        }
        if (width < 64) return;
        const int runs = width / 8;
        const int clear = 8 * static_cast<int>(rng() % runs);
        const int solid = 8 * ((clear / 8 + 1 + static_cast<int>(rng() % (runs - 1))) % runs);
        const std::uint32_t rgbs[] = {0x000000u, 0xFFFFFFu,
                                      static_cast<std::uint32_t>(rng() & 0xFFFFFF)};
        for (int i = 0; i < 8; ++i) {
            row[clear + i] &= 0x00FFFFFFu;
            row[solid + i] = 0xFF000000u | rgbs[rng() % 3];
        }
    };
    const auto spriteRow = [&](std::uint32_t* row, int width) {
        bool opaque = rng() & 1;
        for (int i = 0; i < width; opaque = !opaque) {
            for (int run = 4 + static_cast<int>(rng() % 29); run > 0 && i < width; --run)
                row[i++] = (opaque ? 0xFF000000u : 0u) | (rng() & 0xFFFFFF);
            for (int edge = 1 + static_cast<int>(rng() % 3); edge > 0 && i < width; --edge)
                row[i++] = (1 + static_cast<std::uint32_t>(rng() % 254)) << 24 | (rng() & 0xFFFFFF);
        }
    };
    struct Band {
        bool noisy;
        int rows;
    };
    const std::vector<Band> layouts[] = {
        {{true, 11}, {false, 3}, {true, 20}, {false, 14}, {true, 5}},
        {{false, 9}, {true, 17}, {false, 10}, {true, 12}},
    };
    for (const int width : {12, 13, 67, 256, 517}) {
        for (const auto& layout : layouts) {
            int height = 0;
            for (const Band& band : layout) height += band.rows;
            const int srcPitch = width + 3, dstPitch = width + 5;
            std::vector<std::uint32_t> src(static_cast<std::size_t>(srcPitch) * height);
            std::vector<std::uint32_t> dst(static_cast<std::size_t>(dstPitch) * height);
            for (auto& p : src) p = rng();
            for (auto& p : dst) p = rng();
            int row = 0;
            for (const Band& band : layout) {
                for (int i = 0; i < band.rows; ++i, ++row) {
                    std::uint32_t* line = src.data() + row * srcPitch;
                    if (band.noisy) {
                        noisyRow(line, width);
                    } else {
                        spriteRow(line, width);
                    }
                }
            }
            for (std::uint32_t a : {255u, 128u, static_cast<std::uint32_t>(1 + rng() % 254)}) {
                const std::uint32_t param = GetParam().tinted ? a << 24 | (rng() & 0xFFFFFF) : a;
                std::vector<std::uint32_t> want = dst;
                for (row = 0; row < height; ++row)
                    Row(gfx::ScalarBlendKernels(), want.data() + row * dstPitch,
                        src.data() + row * srcPitch, width, param);
                for (const auto& [setName, set] : sets_) {
                    std::vector<std::uint32_t> got = dst;
                    (set->*GetParam().kernel)(got.data(), dstPitch, src.data(), srcPitch, width,
                                              height, param);
                    ASSERT_EQ(got, want) << setName << " width " << width << " alpha " << a;
                }
            }
        }
    }
}

TEST_P(KernelEquality, RowsEndingAtAnUnmappedPageAreNotOverrun) {
    // Source and destination rows end exactly where an inaccessible page begins; a kernel
    // that touched a pixel past the row would fault.
    const long page = sysconf(_SC_PAGESIZE);
    auto* base = static_cast<std::uint8_t*>(mmap(nullptr, static_cast<std::size_t>(page) * 4,
                                                 PROT_READ | PROT_WRITE,
                                                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    ASSERT_EQ(mprotect(base + page, static_cast<std::size_t>(page), PROT_NONE), 0);
    ASSERT_EQ(mprotect(base + 3 * page, static_cast<std::size_t>(page), PROT_NONE), 0);
    auto* srcEnd = reinterpret_cast<std::uint32_t*>(base + page);
    auto* dstEnd = reinterpret_cast<std::uint32_t*>(base + 3 * page);
    const std::uint32_t param = GetParam().tinted ? 0x80C08040 : 0x80;
    for (int count = 1; count <= 17; ++count) {
        std::vector<std::uint32_t> src(static_cast<std::size_t>(count)), dst(src.size());
        for (auto& p : src) p = rng();
        for (auto& p : dst) p = rng();
        std::copy(src.begin(), src.end(), srcEnd - count);
        for (const auto& [setName, set] : sets_) {
            std::copy(dst.begin(), dst.end(), dstEnd - count);
            std::vector<std::uint32_t> want = dst;
            Row(gfx::ScalarBlendKernels(), want.data(), src.data(), count, param);
            Row(*set, dstEnd - count, srcEnd - count, count, param);
            EXPECT_TRUE(std::equal(want.begin(), want.end(), dstEnd - count))
                << setName << " " << count;
        }
    }
    munmap(base, static_cast<std::size_t>(page) * 4);
}

INSTANTIATE_TEST_SUITE_P(AllKernels, KernelEquality, ::testing::ValuesIn(kKernels),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
