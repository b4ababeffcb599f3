// The chat module's own modes without a script: by default it never connects; the loopback
// room connects by itself, lets the table's answers log in and enter, and delivers moving
// pictures of four users from its own thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/core/EnginePools.h"
#include "engine/gfx/TextureHandles.h"
#include "frame/video/MediaWindow.h"
#include "frame/video/VideoSdk.h"
#include "platform/win/Clock.h"
#include "platform/win/Window.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/frame/video/ScriptedSdk.h"
#include "tests/frame/video/VideoSeats.h"

using namespace core;
using namespace gfx;

namespace {

const VideoSdkApi* Sdk() {
    return LoadVideoSdk(videotest::SdkModulePath().c_str());
}

class LoopbackTest : public uitest::RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        ASSERT_TRUE(InitEnginePools());
        ASSERT_NE(Sdk(), nullptr);
    }
    void TearDown() override {
        unsetenv("CLIENT_VIDEO_MODE");
        RootTest::TearDown();
    }
    // Pumps for up to ms milliseconds of real time, until done() holds.
    template <class Done>
    bool PumpUntil(int ms, Done done) {
        const auto end = platform::NowMilliseconds() + ms;
        while (platform::NowMilliseconds() < end) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            if (done()) return true;
            Sleep(5);
        }
        return done();
    }
};

TEST_F(LoopbackTest, ByDefaultTheModuleNeverConnects) {
    unsetenv("CLIENT_VIDEO_MODE");
    struct Counting : VideoEventSink {
        int events = 0;
        void OnVideoConnect(int) override { ++events; }
        void OnVideoLogin(int, int) override { ++events; }
        void OnVideoUserEnter(int, int) override { ++events; }
        void OnVideoLinkClose() override { ++events; }
        void OnVideoUserState(int, int) override { ++events; }
        void OnVideoUserLeave(int, int) override { ++events; }
        void OnVideoFirstFrame(int, int) override { ++events; }
    } sink;
    MediaWindow media(Sdk());
    ASSERT_TRUE(media.Create("video", hwnd));
    ASSERT_TRUE(media.IsSdkLive());
    media.SetListener(&sink);
    EXPECT_FALSE(media.Connect("127.0.0.1", 8906));
    EXPECT_FALSE(media.Login("Player", ""));
    EXPECT_FALSE(media.EnterRoom(8, nullptr));
    EXPECT_FALSE(media.CameraOn(-1));
    EXPECT_FALSE(PumpUntil(200, [&] { return sink.events > 0; }));
    EXPECT_TRUE(media.Release());
    // Released: the module refuses every call.
    DWORD state = 0;
    EXPECT_EQ(Sdk()->GetCameraState(0, &state), brac::kErrorNotInit);
    EXPECT_EQ(Sdk()->Login("Player", "", 0), brac::kErrorNotInit);
}

TEST_F(LoopbackTest, TheLocalRoomShowsFourMovingPictures) {
    setenv("CLIENT_VIDEO_MODE", "loopback", 1);
    auto* seats = uitest::Make("seats", 640, 480);
    root->AddChild(seats, 0, 0);
    const int textures = TexturePool().Count();
    {
        MediaWindow media(Sdk());
        videotest::VideoSeats table(media, *seats);
        ASSERT_TRUE(media.Create("video", hwnd));
        media.SetListener(&table);
        ASSERT_TRUE(PumpUntil(5000, [&] { return table.firstFrames == 4; }));
        EXPECT_NE(media.GetOwnUserId(), -1);
        EXPECT_NE(media.GetRoomId(), 0);
        std::string name;
        EXPECT_TRUE(media.GetUserName(-1, name));
        EXPECT_EQ(name, "Player");
        ASSERT_EQ(table.panels.size(), 4u);
        EXPECT_TRUE(table.panels.contains(media.GetOwnUserId()));
        // Every picture is 320 x 240, and every one moves.
        std::map<int, std::vector<std::uint32_t>> before;
        for (const auto& [id, panel] : table.panels) {
            const TextureQuad* q = media.GetUserQuad(id);
            ASSERT_NE(q, nullptr);
            ASSERT_NE(q->texture, 0);
            EXPECT_EQ(q->width, 320);
            EXPECT_EQ(q->height, 240);
            EXPECT_EQ(panel->GetWidth(), 320);
            const std::uint32_t* px = GetTexturePixels(q->texture);
            const int pitch = GetTextureWidth(q->texture, 0);
            before[id].assign(px, px + pitch * 240);
        }
        PumpUntil(300, [] { return false; });
        for (const auto& [id, pixels] : before) {
            const TextureQuad* q = media.GetUserQuad(id);
            const std::uint32_t* px = GetTexturePixels(q->texture);
            EXPECT_NE(std::vector<std::uint32_t>(px, px + pixels.size()), pixels)
                << "user " << id << " stands still";
        }
        // Switching a camera off through its panel stops that picture.
        VideoPanel* own = table.panels.at(media.GetOwnUserId());
        ASSERT_TRUE(own->CloseCamera());
        EXPECT_FALSE(own->IsCameraOpen());
        EXPECT_EQ(media.GetCameraState(media.GetOwnUserId()), 1);
        PumpUntil(100, [] { return false; });
        const TextureQuad* q = media.GetUserQuad(-1);
        const std::uint32_t* px = GetTexturePixels(q->texture);
        const std::vector<std::uint32_t> still(px, px + GetTextureWidth(q->texture, 0) * 240);
        PumpUntil(300, [] { return false; });
        EXPECT_EQ(std::vector<std::uint32_t>(px, px + still.size()), still);
        EXPECT_TRUE(media.Release());
    }
    EXPECT_EQ(TexturePool().Count(), textures);
}

int ThreadCount() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// The thread count once it is down to `most` (a joined thread's entry may stay listed for a
// moment after the join), or what it still is after two seconds.
int SettledThreadCount(int most) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int count = ThreadCount();
    while (count > most && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = ThreadCount();
    }
    return count;
}

// A hundred local rooms, each entered and destroyed without a release while its thread
// runs (every tenth while the own picture streams): the module's thread ends each time,
// and no texture or hidden window stays.
TEST_F(LoopbackTest, AHundredRoomsLeaveNoThreadTextureOrWindow) {
    setenv("CLIENT_VIDEO_MODE", "loopback", 1);
    struct Table : VideoEventSink {
        MediaWindow* media = nullptr;
        bool entered = false;
        int firstFrames = 0;
        void OnVideoConnect(int ok) override {
            if (ok) media->Login("Player", "");
        }
        void OnVideoLogin(int, int error) override {
            if (!error) media->EnterRoom(8, nullptr);
        }
        void OnVideoUserEnter(int userId, int error) override {
            if (!error && userId == media->GetOwnUserId()) entered = true;
        }
        void OnVideoFirstFrame(int, int) override { ++firstFrames; }
        void OnVideoLinkClose() override {}
        void OnVideoUserState(int, int) override {}
        void OnVideoUserLeave(int, int) override {}
    };
    const int threads = ThreadCount();
    const int textures = TexturePool().Count();
    std::vector<HWND> hidden;
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        Table table;
        auto media = std::make_unique<MediaWindow>(Sdk());
        table.media = media.get();
        ASSERT_TRUE(media->Create("video", hwnd));
        ASSERT_TRUE(media->IsSdkLive());
        media->SetListener(&table);
        EXPECT_EQ(SettledThreadCount(threads + 1), threads + 1);
        ASSERT_TRUE(PumpUntil(5000, [&] { return table.entered; }));
        if (i % 10 == 0) {
            ASSERT_TRUE(PumpUntil(5000, [&] { return table.firstFrames > 0; }));
        }
        hidden.push_back(media->GetWindow());
        media.reset();
        ASSERT_EQ(SettledThreadCount(threads), threads);
        ASSERT_EQ(TexturePool().Count(), textures);
    }
    for (HWND h : hidden) EXPECT_FALSE(IsWindow(h));
    // What the rooms posted to the main window is handled without anything to reach.
    PumpUntil(0, [] { return false; });
}

}  // namespace
