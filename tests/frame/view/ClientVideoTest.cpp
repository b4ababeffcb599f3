// The real client at a table of the table server with the chat module's loopback room: each
// seat's video frame shows a moving picture. The window is read twice from the X server and
// saved beside the tests (client_video_1.png and _2.png); every seat's picture window holds a
// picture, and every picture moves between the two reads.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "engine/gfx/ImageCodecs.h"
#include "platform/win/Text.h"
#include "tests/frame/app/ClientPlace.h"
#include "tests/platform/crash/ChildProcess.h"
#include "tests/platform/win/WindowCloser.h"
#include "tools/tableserver/TableServer.h"

using namespace gfx;

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

constexpr char kCaption[] = "SeatVideo";

// The table stands below the 25-pixel title bar and left of the 219-pixel right panel of a
// 1024 x 768 window: 805 x 743. A seat's picture window is the 114 x 104 rectangle at (6, 7)
// inside its 126 x 156 video frame, which stands (worked out by hand for that size):
// bottom (10, 743 - 156 - 50), right (805 - 126 - 10, (743 - 156) / 2 - 80),
// top ((805 - 126) / 2, 10), left (10, (743 - 156) / 2 - 80).
struct Cell {
    int x, y;
};
constexpr Cell kPictures[4] = {
    {10 + 6, 25 + 537 + 7},
    {669 + 6, 25 + 213 + 7},
    {339 + 6, 25 + 10 + 7},
    {10 + 6, 25 + 213 + 7},
};
constexpr int kPictureWidth = 114, kPictureHeight = 104;

struct CellStats {
    int colours = 0;
    int changed = 0;
};
CellStats Compare(const WindowPixels& a, const WindowPixels& b, const Cell& c) {
    std::set<std::uint32_t> colours;
    CellStats stats;
    for (int y = c.y; y < c.y + kPictureHeight; ++y)
        for (int x = c.x; x < c.x + kPictureWidth; ++x) {
            colours.insert(a.At(x, y));
            stats.changed += a.At(x, y) != b.At(x, y);
        }
    stats.colours = static_cast<int>(colours.size());
    return stats;
}

bool Save(const WindowPixels& p, const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         std::fclose);
    return file && WritePNG(file.get(), p.rgb.data(), p.width, p.width, p.height, false);
}

class ClientVideo : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (Xvfb, OwnDisplay.sh)";
        std::string error;
        dir_ = MakeProgramPlace("client-video", error);
        ASSERT_FALSE(dir_.empty()) << error;
        for (const char* name : {"resource.dat", "ChatView.html", "GameLevel.xml", "Emote.xml",
                                 "launch", "BRAnyChatCore.so"}) {
            std::error_code copy;
            fs::copy_file(RuntimeDir() + name, dir_ + name, copy);
            if (copy && !fs::exists(RuntimeDir() + name)) GTEST_SKIP() << name << " not built";
            ASSERT_FALSE(copy) << name << ": " << copy.message();
        }
        std::error_code copy;
        fs::copy(RuntimeDir() + "Data", dir_ + "Data", fs::copy_options::recursive, copy);
        WriteNormalSizeSettings(dir_);
    }
    void TearDown() override {
        if (child_.pid > 0 && waitpid(child_.pid, nullptr, WNOHANG) == 0) {
            const pid_t client = FindProcess(dir_ + "client", 1s);
            if (client > 0) kill(client, SIGKILL);
            WaitChild(child_, 30s);
        }
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    std::string Log() const { return platform::Cp936ToUtf8(ReadWholeFile(dir_ + "client~0.log")); }

    std::string dir_;
    Child child_;
};

TEST_F(ClientVideo, EverySeatShowsAMovingPicture) {
    tableserver::Scenario scene;
    scene.table.enabled = true;
    scene.table.ownSeat = 2;
    scene.table.startSeconds = 0;  // no countdown: the table waits, only the video moves
    tableserver::TableServer server(scene);
    const std::uint16_t port = server.Start();
    child_ =
        StartChild({dir_ + "launch", "--server", "127.0.0.1:" + std::to_string(port), "--user-id",
                    "8589934593", "--account", "viewer", "--room", "Room 1", "--caption", kCaption,
                    "--library", dir_ + "Mossel.so", "--", dir_ + "client"},
                   {"SDL_AUDIODRIVER=dummy", "CLIENT_VIDEO_MODE=loopback",
                    "CLIENT_VIDEO_SERVER=127.0.0.1:8906"});
    // The window at its start size once the table has logged in to the video room and has had
    // time to show the room's pictures.
    const auto loggedIn = [this](const WindowPixels& p) {
        return p.width == 1024 && p.height == 768 &&
               Log().find("登录服务器成功") != std::string::npos;
    };
    ASSERT_GT(CaptureWindowNamed(kCaption, 30s, loggedIn).width, 0) << Log();
    std::this_thread::sleep_for(1500ms);
    const auto any = [](const WindowPixels& p) { return p.width == 1024; };
    const WindowPixels first = CaptureWindowNamed(kCaption, 10s, any);
    ASSERT_EQ(first.width, 1024) << Log();
    std::this_thread::sleep_for(700ms);
    const WindowPixels second = CaptureWindowNamed(kCaption, 10s, any);
    ASSERT_EQ(second.width, 1024) << Log();
    Save(first, TestDirectory() + "/client_video_1.png");
    Save(second, TestDirectory() + "/client_video_2.png");
    for (int v = 0; v < 4; ++v) {
        const CellStats s = Compare(first, second, kPictures[v]);
        EXPECT_GE(s.colours, 3) << "seat view " << v;  // a picture, not a flat fill
        EXPECT_GT(s.changed, kPictureWidth * kPictureHeight / 20) << "seat view " << v;
    }
    // The frames around the pictures stay still: the picture is clipped to its window.
    for (const Cell& c : kPictures) {
        EXPECT_EQ(first.At(c.x - 3, c.y + 50), second.At(c.x - 3, c.y + 50));
        EXPECT_EQ(first.At(c.x + kPictureWidth + 2, c.y + 50),
                  second.At(c.x + kPictureWidth + 2, c.y + 50));
    }
    CloseWindowNamed(kCaption, 10s);
    const ChildResult run = WaitChild(child_, 30s);
    EXPECT_TRUE(run.exited) << run.err;
}

}  // namespace
