/*
 * Checks the start-up splash by reading pixels back from a headless window backend. The fixture
 * gives each test a fresh temporary work directory. A test writes a generated bitmap there first,
 * then creates the splash, either as a bare LoadingSplash on a plain window or through
 * CreateLoadingDialog. The colours found are compared with that bitmap, or with the built-in
 * picture when the file is absent or cannot be used. Progress messages are then sent to the dialog
 * and the foot of the window is read again.
 */
#include "table/LoadingDialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Paths.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/Texture.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "table/LoadingPicture.h"

using namespace core;
using namespace gfx;

namespace {

// A 24-bit BMP of one colour.
std::string SolidBmp(int width, int height, std::uint32_t rgb) {
    // BMP rows are padded to a multiple of four bytes: width 1 needs 3 bytes and takes 4, width 2
    // needs 6 and takes 8.
    const int row = (width * 3 + 3) & ~3;
    // The 14-byte file header and the 40-byte info header come first. Filling with zeros also
    // leaves the compression field at 0, uncompressed, and the row padding clear.
    std::string file(54 + row * height, '\0');
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A positive height means rows stored bottom-up, which makes no difference to a picture of one
    // colour.
    put32(22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    put32(34, static_cast<std::uint32_t>(row * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int at = 54 + y * row + x * 3;
            // BMP stores blue, green, red, so the low byte of 0xRRGGBB goes first: 0xFF0000
            // becomes 00 00 FF.
            file[at] = static_cast<char>(rgb);
            file[at + 1] = static_cast<char>(rgb >> 8);
            file[at + 2] = static_cast<char>(rgb >> 16);
        }
    return file;
}

// The file with the 32-bit header field at `at` replaced.
std::string Patched(std::string file, int at, std::uint32_t v) {
    // The string was taken by value, so the caller's bytes stay as they were and calls can be
    // nested. Offset 18 holds the width and 22 the height.
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
    return file;
}

class LoadingDialogTest : public testing::Test {
protected:
    void SetUp() override {
        backend_ = &platform::HeadlessBackend::Install();
        // mkdtemp needs the six trailing X characters and overwrites them in place, hence a
        // writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "loading-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        // The slash is stored with the path because file names are appended to it directly.
        directory_ = pattern + "/";
        ASSERT_TRUE(SetWorkDirectory(directory_.c_str()));
    }
    void TearDown() override {
        std::remove((directory_ + "dlg_loading.bmp").c_str());
        std::filesystem::remove_all(directory_);
        // The directory just deleted must not remain the work directory for the next test.
        SetWorkDirectory("");
    }
    void WritePicture(const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the whole file is on disk
        // before a splash looks for it.
        std::ofstream(directory_ + "dlg_loading.bmp", std::ios::binary) << bytes;
    }
    // A splash on a window of its own.
    HWND MakeWindow() {
        // At 50 x 50 the window is smaller than the splash, so a missing resize shows up in the
        // size checks.
        return CreateWindowExA(0, "static", "", WS_POPUP, 10, 10, 50, 50, nullptr, nullptr, nullptr,
                               nullptr);
    }
    // Dispatches what is queued, including paints, and returns once the queue is empty; GetMessage
    // would block there.
    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }

    platform::HeadlessBackend* backend_ = nullptr;
    std::string directory_;
};

TEST_F(LoadingDialogTest, PictureComesFromTheFileOrTheBuiltInOne) {
    std::unique_ptr<Texture> builtIn(DecodeBmp(kLoadingPicture, kLoadingPictureSize));
    ASSERT_TRUE(builtIn);
    ASSERT_EQ(builtIn->GetWidth(), LoadingSplash::kWidth);
    ASSERT_EQ(builtIn->GetHeight(), LoadingSplash::kHeight);

    const struct {
        const char* name;
        std::string file;  // empty: none beside the program
        // Expected colour at (10, 10), (120, 10) and (10, 100); 0 means the built-in one.
        std::uint32_t at[3];
    } cases[] = {
        {"none", "", {0, 0, 0}},
        {"smaller, padded black",
         SolidBmp(100, 50, 0xFF0000),
         {0xFFFF0000, 0xFF000000, 0xFF000000}},
        {"larger, cut", SolidBmp(300, 200, 0x0000FF), {0xFF0000FF, 0xFF0000FF, 0xFF0000FF}},
        {"unreadable", "BM not really a bitmap", {0, 0, 0}},
        {"one pixel, the rest black",
         SolidBmp(1, 1, 0x00FF00),
         {0xFF000000, 0xFF000000, 0xFF000000}},
        // Headers whose sizes the pixel data cannot hold, or no reader can take.
        {"claims 60000 x 60000",
         Patched(Patched(SolidBmp(2, 2, 0xFF0000), 18, 60000), 22, 60000),
         {0, 0, 0}},
        {"height INT_MIN", Patched(SolidBmp(2, 2, 0xFF0000), 22, 0x80000000u), {0, 0, 0}},
        {"width 0", Patched(SolidBmp(2, 2, 0xFF0000), 18, 0), {0, 0, 0}},
        {"width -2", Patched(SolidBmp(2, 2, 0xFF0000), 18, 0xFFFFFFFEu), {0, 0, 0}},
        {"cut after the header", SolidBmp(136, 130, 0xFF0000).substr(0, 60), {0, 0, 0}},
    };
    // The points separate the two kinds of padding: in the 100 x 50 picture the first lies inside,
    // the second past the right edge and the third below the last row.
    const POINT points[3] = {{10, 10}, {120, 10}, {10, 100}};
    for (const auto& c : cases) {
        if (!c.file.empty()) WritePicture(c.file);
        LoadingSplash splash;
        HWND window = MakeWindow();
        splash.OnInitDialog(window);
        ASSERT_TRUE(splash.Image()) << c.name;
        for (int i = 0; i < 3; ++i) {
            // Listed colours are opaque, with FF in the top byte, so none can be mistaken for the
            // 0 that selects the built-in picture.
            const std::uint32_t expected =
                c.at[i] ? c.at[i] : builtIn->Pixel(points[i].x, points[i].y);
            EXPECT_EQ(splash.Image()->Pixel(points[i].x, points[i].y), expected)
                << c.name << " point " << i;
        }
        RECT rect;
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.left, 10) << c.name;  // resized without moving
        EXPECT_EQ(rect.right - rect.left, LoadingSplash::kWidth) << c.name;
        EXPECT_EQ(rect.bottom - rect.top, LoadingSplash::kHeight) << c.name;
        DestroyWindow(window);
        // The file must go before the next case, or one that writes none would find this picture.
        std::remove((directory_ + "dlg_loading.bmp").c_str());
    }
}

TEST_F(LoadingDialogTest, ProgressDrawsTheWhiteLineWithItsShadowAtTheFoot) {
    // Mid-grey is neither white nor dark, so the pixels counted below must come from the drawn
    // line.
    WritePicture(SolidBmp(136, 130, 0x808080));
    HWND window = CreateLoadingDialog();
    ASSERT_TRUE(window);
    EXPECT_FALSE(IsWindowVisible(window));  // hidden until start-up shows it
    ShowWindow(window, SW_SHOW);
    Pump();
    EXPECT_EQ(backend_->Pixel(window, 60, 60), 0xFF808080u);  // painted

    auto footPixels = [&] {
        std::vector<std::uint32_t> pixels;
        for (int y = LoadingSplash::kTextRect.top - 1; y < LoadingSplash::kHeight; ++y)
            for (int x = 0; x < LoadingSplash::kWidth; ++x)
                pixels.push_back(backend_->Pixel(window, x, y));
        return pixels;
    };
    const std::vector<std::uint32_t> before = footPixels();
    // SendMessageA returns after the window has handled the message. No Pump follows, so the line
    // has to be drawn during the handling itself.
    SendMessageA(window, WM_LOADING_STEP, 1, 3);
    const std::vector<std::uint32_t> after = footPixels();
    int white = 0, dark = 0;
    for (std::uint32_t p : after) {
        white += p == 0xFFFFFFFFu;
        // The mask drops alpha. The grey background, 0x808080, is above the limit and is not
        // counted.
        dark += (p & 0xFFFFFF) < 0x404040;
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(dark, 20);
    EXPECT_NE(before, after);
    // Rows above the line keep the picture.
    for (int x = 0; x < LoadingSplash::kWidth; x += 9)
        EXPECT_EQ(backend_->Pixel(window, x, 100), 0xFF808080u) << x;

    // A burst of progress messages draws the same line each time.
    for (LPARAM i = 0; i < 5; ++i) SendMessageA(window, WM_LOADING_STEP_ALT, 1, i);
    Pump();
    // The messages carried 0 to 4 where the first carried 3, yet the pixels must match exactly, so
    // neither the number nor repeated drawing may show.
    EXPECT_EQ(footPixels(), after);
    // The window painted again, as when it is uncovered, still shows the line.
    InvalidateRect(window, nullptr, FALSE);
    Pump();
    EXPECT_EQ(footPixels(), after);
    // Creating the dialog while it exists hands back the same window.
    EXPECT_EQ(CreateLoadingDialog(), window);
    DestroyLoadingDialog();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetLoadingSplash(), nullptr);
}

// Progress shown while the dialog is still hidden is on the screen once it shows.
TEST_F(LoadingDialogTest, ProgressBeforeTheDialogShowsIsThereWhenItShows) {
    WritePicture(SolidBmp(136, 130, 0x808080));
    HWND window = CreateLoadingDialog();
    ASSERT_TRUE(window);
    // The window is still hidden, so this progress has to be remembered until the first paint
    // after ShowWindow.
    SendMessageA(window, WM_LOADING_STEP, 1, 0);
    SendMessageA(window, WM_LOADING_STEP, 1, 1);
    ShowWindow(window, SW_SHOW);
    Pump();
    int white = 0;
    for (int y = LoadingSplash::kTextRect.top - 1; y < LoadingSplash::kHeight; ++y)
        for (int x = 0; x < LoadingSplash::kWidth; ++x)
            white += backend_->Pixel(window, x, y) == 0xFFFFFFFFu;
    EXPECT_GT(white, 20);
    EXPECT_EQ(backend_->Pixel(window, 60, 60), 0xFF808080u);
    DestroyLoadingDialog();
}

}  // namespace
