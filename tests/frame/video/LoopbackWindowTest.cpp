// The loopback room in a real window: four video panels in a 2 x 2 grid, drawn by the real
// painter, saved twice as pictures (video_loopback_1.png and _2.png beside the tests); every
// panel shows a picture, and every picture moves between the two.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/EnginePools.h"
#include "engine/gfx/ImageCodecs.h"
#include "engine/ui/PainterApi.h"
#include "engine/ui/uiRoot.h"
#include "frame/video/MediaWindow.h"
#include "frame/video/VideoSdk.h"
#include "platform/win/SdlBackend.h"
#include "platform/win/Window.h"
#include "tests/engine/ui/FrameScript.h"
#include "tests/frame/video/ScriptedSdk.h"
#include "tests/frame/video/VideoSeats.h"

using namespace core;
using namespace gfx;
using namespace ui;
using uitest::FrameScript;

namespace {

using Picture = std::vector<std::uint32_t>;

Picture Grab(HWND hwnd) {
    return platform::ReadWindowImage(hwnd).argb;
}

// Distinct colours and changed pixels inside one 320 x 240 cell of a 640-wide picture.
struct CellStats {
    int colours = 0;
    int changed = 0;
};
CellStats Compare(const Picture& a, const Picture& b, int cell) {
    const int x0 = (cell % 2) * 320, y0 = (cell / 2) * 240;
    std::set<std::uint32_t> colours;
    CellStats stats;
    for (int y = y0; y < y0 + 240; ++y)
        for (int x = x0; x < x0 + 320; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 640 + x;
            colours.insert(a[i]);
            stats.changed += a[i] != b[i];
        }
    stats.colours = static_cast<int>(colours.size());
    return stats;
}

TEST(LoopbackWindowTest, FourPanelsShowMovingPictures) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    setenv("CLIENT_VIDEO_MODE", "loopback", 1);
    const VideoSdkApi* sdk = LoadVideoSdk(videotest::SdkModulePath().c_str());
    ASSERT_NE(sdk, nullptr);
    platform::InstallBackend(platform::CreateSdlBackend());
    ASSERT_TRUE(InitEnginePools());
    auto* root = new uiRoot(nullptr);
    HWND hwnd = root->Create("video", 640, 480, 0x161, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    ASSERT_GT(platform::ReadWindowImage(hwnd).width, 0);

    auto* seats = new GUI;
    seats->Create("seats", 640, 480, nullptr, nullptr);
    root->AddChild(seats, 0, 0);
    MediaWindow media(sdk);
    videotest::VideoSeats table(media, *seats);
    ASSERT_TRUE(media.Create("video", hwnd));
    media.SetListener(&table);

    const auto here = std::filesystem::current_path();
    const std::string shots[2] = {(here / "video_loopback_1.png").string(),
                                  (here / "video_loopback_2.png").string()};
    for (const auto& s : shots) std::filesystem::remove(s);
    Picture pictures[2];
    bool saved[2] = {false, false};
    int shownAt = 0;
    // Ten frames after the fourth picture came, and eight frames (a quarter second) later.
    root->AddChild(new FrameScript([&](int frame) {
                       if (!shownAt && table.firstFrames == 4) shownAt = frame;
                       for (int i = 0; i < 2; ++i)
                           if (shownAt && frame == shownAt + 10 + 8 * i) {
                               saved[i] = root->GetRootPainter()->SaveScreenshot(shots[i].c_str(),
                                                                                 kImagePng);
                               pictures[i] = Grab(hwnd);
                           }
                       return frame < 300 && (!shownAt || frame < shownAt + 20);
                   }),
                   0, 0);
    root->Run(0, 0xFF000000, 30, 1);

    ASSERT_NE(shownAt, 0) << "the four pictures did not come";
    EXPECT_TRUE(saved[0] && saved[1]);
    EXPECT_TRUE(std::filesystem::exists(shots[0]));
    ASSERT_EQ(pictures[0].size(), 640u * 480u);
    ASSERT_EQ(pictures[1].size(), 640u * 480u);
    for (int cell = 0; cell < 4; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        const CellStats stats = Compare(pictures[0], pictures[1], cell);
        // Bars, square, band and text: many colours; the square moved.
        EXPECT_GT(stats.colours, 8);
        EXPECT_GT(stats.changed, 500);
    }
    media.Release();
    root->Destroy();
    unsetenv("CLIENT_VIDEO_MODE");
}

}  // namespace
