// The empty frame as the client draws it, read from the screen of the display server this
// test runs under (a server of its own, so no other test's windows can be in the picture),
// against the stored reference picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/Texture.h"
#include "tests/frame/app/ClientPlace.h"
#include "tests/platform/win/WindowCloser.h"

using namespace gfx;

namespace fs = std::filesystem;

namespace {

std::unique_ptr<Texture> ReadPng(const std::string& path) {
    const std::string png = ReadWholeFile(path);
    return std::unique_ptr<Texture>(DecodePng(png.data(), png.size()));
}

int Channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Pixels differing from the reference by more than a small tolerance in any channel, the
// chat text left out (it depends on how far the close countdown has come).
int DifferingPixels(const WindowPixels& got, const Texture& want, int* compared) {
    const RECT chatText{810, 430, 1019, 699};
    int differing = 0;
    *compared = 0;
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            if (x >= chatText.left && x < chatText.right && y >= chatText.top &&
                y < chatText.bottom)
                continue;
            ++*compared;
            const std::uint32_t a = got.At(x, y), b = want.Pixel(x, y);
            for (int shift : {16, 8, 0}) {
                if (std::abs(Channel(a, shift) - Channel(b, shift)) > 8) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return differing;
}

bool WriteReference(const WindowPixels& shot, const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         std::fclose);
    return file &&
           WritePNG(file.get(), shot.rgb.data(), shot.width, shot.width, shot.height, false);
}

TEST(FrameScreenshot, TheEmptyFrameMatchesTheReference) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (Xvfb, started by OwnDisplay.sh)";
    std::string error;
    const std::string dir = MakeProgramPlace("frame-shot", error);
    ASSERT_FALSE(dir.empty()) << error;
    for (const char* name : {"resource.dat", "ChatView.html", "GameLevel.xml", "Emote.xml"})
        fs::copy_file(RuntimeDir() + name, dir + name);
    fs::copy(RuntimeDir() + "Data", dir + "Data", fs::copy_options::recursive);
    // The window last left in its normal size: the frame starts at 1024x768.
    WriteNormalSizeSettings(dir);

    const std::string reference =
        std::string(CLIENT_SOURCE_DIR) + "/tests/frame/view/reference/EmptyFrame.png";
    const bool update = std::getenv("CLIENT_UPDATE_REFERENCE") != nullptr;
    std::unique_ptr<Texture> want = ReadPng(reference);
    ASSERT_TRUE(update || want) << "no reference picture";

    // Fonts may render a few pixels differently; the layout and pictures may not. The
    // picture is read again until it matches or the time is up.
    const char* caption = "Frame screenshot";
    int differing = -1, compared = 0;
    WindowPixels shot;
    std::thread watcher([&] {
        shot = CaptureWindowNamed(caption, std::chrono::seconds(60), [&](const WindowPixels& p) {
            if (update) return p.At(900, 100) == 0xFFFFFFu;  // the advertisement page is up
            if (p.width != want->GetWidth() || p.height != want->GetHeight()) return false;
            differing = DifferingPixels(p, *want, &compared);
            return differing <= compared / 500;
        });
        EXPECT_TRUE(CloseWindowNamed(caption, std::chrono::seconds(30)));
    });
    const ChildResult run =
        RunChild({RuntimeDir() + "launch", "--server", "127.0.0.1:" + std::to_string(ClosedPort()),
                  "--user-id", "4294967301", "--account", "tester", "--room", "Room 1", "--caption",
                  caption, "--library", dir + "Mossel.so", "--", dir + "client"},
                 {"SDL_AUDIODRIVER=dummy"}, std::chrono::seconds(90));
    watcher.join();
    fs::remove_all(dir);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    if (update) {
        ASSERT_GT(shot.width, 0) << "the frame never showed";
        ASSERT_TRUE(WriteReference(shot, reference));
        return;
    }
    EXPECT_GT(shot.width, 0) << "the frame never matched the reference: " << differing << " of "
                             << compared << " pixels differ in the last picture";
}

}  // namespace
