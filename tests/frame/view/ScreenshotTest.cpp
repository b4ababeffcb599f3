// The empty frame as the client draws it, under a display server of its own (so no other
// test's windows can be in the picture), against the stored reference picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/ImageCodecs.h"
#include "engine/gfx/Texture.h"
#include "tests/app_review/ClientPlace.h"

namespace fs = std::filesystem;

namespace {

constexpr char kXvfbRun[] = "/usr/bin/xvfb-run";

std::unique_ptr<Texture> ReadPng(const std::string& path) {
    const std::string png = ReadWholeFile(path);
    return std::unique_ptr<Texture>(DecodePng(png.data(), png.size()));
}

int Channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

TEST(FrameScreenshot, TheEmptyFrameMatchesTheReference) {
    if (access(kXvfbRun, X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    char pattern[] = "/tmp/frame-shot-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string dir = std::string(pattern) + "/";
    for (const char* name : {"client", "Corvane.so", "Mossel.so", "bass.so", "flash.ocx",
                             "resource.dat", "ChatView.html", "GameLevel.xml", "Emote.xml"})
        fs::copy_file(RuntimeDir() + name, dir + name);
    fs::copy(RuntimeDir() + "Data", dir + "Data", fs::copy_options::recursive);
    const std::string shot = dir + "shot.png";
    const ChildResult run =
        RunChild({kXvfbRun, "-a", "-s", "-screen 0 1280x1024x24", RuntimeDir() + "launch",
                  "--server", "127.0.0.1:" + std::to_string(ClosedPort()), "--user-id",
                  "4294967301", "--account", "tester", "--room", "Room 1", "--caption",
                  "Frame screenshot", "--library", dir + "Mossel.so", "--", dir + "client"},
                 {"CLIENT_NO_MESSAGE_BOXES=1", "SDL_AUDIODRIVER=dummy",
                  "CLIENT_QUIT_AFTER_FRAMES=45", "CLIENT_SCREENSHOT=" + shot},
                 std::chrono::seconds(90));
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string reference =
        std::string(CLIENT_SOURCE_DIR) + "/tests/frame/view/reference/EmptyFrame.png";
    if (std::getenv("CLIENT_UPDATE_REFERENCE"))
        fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
    std::unique_ptr<Texture> got = ReadPng(shot), want = ReadPng(reference);
    fs::remove_all(dir);
    ASSERT_TRUE(got) << "no screenshot";
    ASSERT_TRUE(want) << "no reference picture";
    ASSERT_EQ(got->GetWidth(), want->GetWidth());
    ASSERT_EQ(got->GetHeight(), want->GetHeight());
    // The chat text depends on how far the close countdown has come: its lines are left out.
    const RECT chatText{810, 430, 1019, 699};
    int differing = 0, compared = 0;
    for (int y = 0; y < got->GetHeight(); ++y) {
        for (int x = 0; x < got->GetWidth(); ++x) {
            if (x >= chatText.left && x < chatText.right && y >= chatText.top &&
                y < chatText.bottom)
                continue;
            ++compared;
            const std::uint32_t a = got->Pixel(x, y), b = want->Pixel(x, y);
            for (int shift : {16, 8, 0}) {
                if (std::abs(Channel(a, shift) - Channel(b, shift)) > 8) {
                    ++differing;
                    break;
                }
            }
        }
    }
    // Fonts may render a few pixels differently; the layout and pictures may not.
    EXPECT_LE(differing, compared / 500) << differing << " of " << compared << " pixels differ";
}

}  // namespace
