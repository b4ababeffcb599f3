// The loading dialog: which bitmap files beside the program it shows (the kinds the
// system's bitmap loader reads), and where its line lands: at the top of the foot
// rectangle (not centred in it), centred across the picture, white with its black copy one
// pixel lower and to the right, and nothing drawn outside the foot; and that a request to
// close it while the resources load leaves it up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Paths.h"
#include "engine/gfx/Texture.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Keys.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "table/LoadingDialog.h"

using namespace core;

namespace {

constexpr std::uint32_t kGrey = 0xFF808080u;

// A bitmap file. pixel(x, y) gives the palette index (up to 8 bits) or the 0xRRGGBB colour
// of the pixel at (x, y) from the top.
struct BmpSpec {
    int width = 136, height = 130, bits = 24;
    std::vector<std::uint32_t> palette{};
    bool topDown = false;
    bool sizeField = true;  // biSizeImage filled in, else 0
};

template <class PixelFn>
std::string Bmp(const BmpSpec& b, PixelFn pixel) {
    const int row = ((b.bits * b.width + 31) / 32) * 4;
    const int offset = 54 + 4 * static_cast<int>(b.palette.size());
    std::string file(offset + row * b.height, '\0');
    auto put = [&](int at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<std::uint32_t>(file.size()), 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, b.width, 4);
    put(22, static_cast<std::uint32_t>(b.topDown ? -b.height : b.height), 4);
    put(26, 1, 2);
    put(28, b.bits, 2);
    if (b.sizeField) put(34, row * b.height, 4);
    put(46, static_cast<std::uint32_t>(b.palette.size()), 4);
    for (std::size_t i = 0; i < b.palette.size(); ++i) put(54 + 4 * i, b.palette[i], 4);
    for (int y = 0; y < b.height; ++y) {
        const int at = offset + (b.topDown ? y : b.height - 1 - y) * row;
        for (int x = 0; x < b.width; ++x) {
            const std::uint32_t v = pixel(x, y);
            if (b.bits < 8) {
                const int bit = x * b.bits;
                file[at + bit / 8] |= static_cast<char>(v << (8 - b.bits - bit % 8));
            } else if (b.bits == 16) {
                put(at + 2 * x, ((v >> 19 & 31) << 10) | ((v >> 11 & 31) << 5) | (v >> 3 & 31), 2);
            } else {
                put(at + x * b.bits / 8, v, b.bits / 8);
            }
        }
    }
    return file;
}

std::string SolidBmp(int width, int height, std::uint32_t rgb) {
    return Bmp(BmpSpec{width, height}, [rgb](int, int) { return rgb; });
}

class LoadingDialogReview : public testing::Test {
protected:
    void SetUp() override {
        backend_ = &platform::HeadlessBackend::Install();
        backend_->SetScreen(RECT{0, 0, 800, 600}, RECT{0, 0, 800, 600});
        std::string pattern =
            (std::filesystem::temp_directory_path() / "loading-review-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir_ = pattern + "/";
        ASSERT_TRUE(SetWorkDirectory(dir_.c_str()));
    }
    void TearDown() override {
        std::remove((dir_ + "dlg_loading.bmp").c_str());
        std::filesystem::remove_all(dir_);
        SetWorkDirectory("");
    }
    void WritePicture(const std::string& bytes) {
        std::ofstream(dir_ + "dlg_loading.bmp", std::ios::binary) << bytes;
    }

    platform::HeadlessBackend* backend_ = nullptr;
    std::string dir_;
};

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        if (std::abs(d) > tolerance) return false;
    }
    return true;
}

TEST_F(LoadingDialogReview, ShowsEveryKindOfBitmapFileTheSystemReads) {
    LoadingSplash builtIn;
    HWND plain = CreateWindowExA(0, "static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    builtIn.OnInitDialog(plain);
    ASSERT_TRUE(builtIn.Image());
    const std::uint32_t builtInTop = builtIn.Image()->Pixel(10, 10);
    const std::uint32_t builtInBottom = builtIn.Image()->Pixel(10, 100);
    DestroyWindow(plain);

    // Top half one colour, bottom half another, so that the row order shows.
    auto halves = [](std::uint32_t top, std::uint32_t bottom) {
        return [=](int, int y) { return y < 65 ? top : bottom; };
    };
    const struct {
        const char* name;
        std::string file;
        std::uint32_t top, bottom;  // at (10, 10) and (10, 100); 0: the built-in picture's
        int tolerance;
    } cases[] = {
        {"24 bits, no image size", Bmp(BmpSpec{.sizeField = false}, halves(0x336699, 0x996633)),
         0xFF336699, 0xFF996633, 0},
        {"8 bits with palette",
         Bmp(BmpSpec{.bits = 8, .palette = {0x000000, 0x00FF00, 0x0000FF}}, halves(1, 2)),
         0xFF00FF00, 0xFF0000FF, 0},
        {"4 bits with palette, no image size",
         Bmp(BmpSpec{.bits = 4, .palette = {0x000000, 0xFF0000, 0x00FF00}, .sizeField = false},
             halves(2, 1)),
         0xFF00FF00, 0xFFFF0000, 0},
        {"1 bit", Bmp(BmpSpec{.bits = 1, .palette = {0x000000, 0xFFFFFF}}, halves(1, 0)),
         0xFFFFFFFF, 0xFF000000, 0},
        {"16 bits", Bmp(BmpSpec{.bits = 16}, halves(0xF80000, 0x0000F8)), 0xFFFF0000, 0xFF0000FF,
         8},
        {"32 bits top-down, fourth bytes 0",
         Bmp(BmpSpec{.bits = 32, .topDown = true}, halves(0x123456, 0x654321)), 0xFF123456,
         0xFF654321, 0},
        {"truncated", SolidBmp(136, 130, 0x808080).substr(0, 200), 0, 0, 0},
        {"not a bitmap", "BM", 0, 0, 0},
        {"huge size, no pixels",
         SolidBmp(1, 1, 0).substr(0, 54).replace(18, 8, std::string("\x20\x4e\0\0\x20\x4e\0\0", 8)),
         0, 0, 0},
    };
    for (const auto& c : cases) {
        WritePicture(c.file);
        LoadingSplash splash;
        HWND window = CreateWindowExA(0, "static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      nullptr, nullptr);
        splash.OnInitDialog(window);
        ASSERT_TRUE(splash.Image()) << c.name;
        const std::uint32_t top = c.top ? c.top : builtInTop;
        const std::uint32_t bottom = c.top ? c.bottom : builtInBottom;
        EXPECT_TRUE(Near(splash.Image()->Pixel(10, 10), top, c.tolerance))
            << c.name << std::hex << " " << splash.Image()->Pixel(10, 10);
        EXPECT_TRUE(Near(splash.Image()->Pixel(10, 100), bottom, c.tolerance))
            << c.name << std::hex << " " << splash.Image()->Pixel(10, 100);
        DestroyWindow(window);
    }
}

bool IsWhite(std::uint32_t p) {
    return (p & 0xF0F0F0) == 0xF0F0F0;
}

TEST_F(LoadingDialogReview, LineSitsAtTheTopOfTheFootCentredWithItsShadowBelowRight) {
    platform::HeadlessBackend& backend = *backend_;
    WritePicture(SolidBmp(136, 130, 0x808080));

    HWND window = CreateLoadingDialog();
    ASSERT_TRUE(window);
    ShowWindow(window, SW_SHOW);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    SendMessageA(window, 1124, 0, 0);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

    int minX = 1000, maxX = -1, minY = 1000, maxY = -1, whites = 0;
    for (int y = 0; y < 130; ++y) {
        for (int x = 0; x < 136; ++x) {
            const std::uint32_t p = backend.Pixel(window, x, y);
            if (p == kGrey) continue;
            EXPECT_GE(y, 106) << "drawn above the foot at " << x << "," << y;
            if (!IsWhite(p)) continue;
            ++whites;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            // The black copy lies one pixel lower and to the right of every white pixel.
            if (x + 1 < 136 && y + 1 < 130) {
                EXPECT_NE(backend.Pixel(window, x + 1, y + 1), kGrey) << x << "," << y;
            }
        }
    }
    ASSERT_GT(whites, 50);
    // Six characters of 12 pixels and three dots.
    EXPECT_GE(maxX - minX, 70);
    EXPECT_LE(maxX - minX, 110);
    // The white copy starts one pixel left of the centred black one.
    EXPECT_LE(std::abs(minX - (135 - maxX - 2)), 3) << minX << " " << maxX;
    // Top-aligned: the white copy's rectangle begins at row 106.
    EXPECT_GE(minY, 106);
    EXPECT_LE(minY, 109);
    EXPECT_LE(maxY, 106 + 12);

    DestroyLoadingDialog();
}

// The user cannot close the dialog while the resources load: a close request, by message or
// by Alt+F4, leaves it up and shown, and the next step still draws the line. Start-up alone
// hides and destroys it.
TEST_F(LoadingDialogReview, CloseRequestsWhileLoadingLeaveTheDialogUp) {
    WritePicture(SolidBmp(136, 130, 0x808080));
    HWND window = CreateLoadingDialog();
    ASSERT_TRUE(window);
    ShowWindow(window, SW_SHOW);
    MSG msg;
    auto pump = [&] {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    };
    pump();
    SendMessageA(window, WM_LOADING_STEP, 0, 0);
    SendMessageA(window, WM_CLOSE, 0, 0);
    PostMessageA(window, WM_SYSKEYDOWN, VK_F4, 0);
    pump();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    // A step half-way (total 10, index 5 in the high word) shows the line, and no count.
    SendMessageA(window, WM_LOADING_STEP, 1, 10 | (5 << 16));
    pump();
    int whites = 0;
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 136; ++x) whites += IsWhite(backend_->Pixel(window, x, y));
    EXPECT_GT(whites, 50);
    DestroyLoadingDialog();
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
