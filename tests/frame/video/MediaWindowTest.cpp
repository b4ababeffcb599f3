// The video window against the chat module's scripted mode: the event chain from the
// connection to the room, the users' records, frames from other threads, release.
#include "frame/video/MediaWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EnginePools.h"
#include "engine/core/Log.h"
#include "engine/gfx/TextureHandles.h"
#include "platform/win/Window.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/frame/video/ScriptedSdk.h"

using namespace core;
using namespace gfx;

using ::testing::ElementsAre;
using videotest::Post;
using videotest::TakeCalls;

namespace {

class MediaWindowTest : public uitest::RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        ASSERT_TRUE(InitEnginePools());
        ASSERT_NE(videotest::ScriptedSdk(), nullptr);
        textures = TexturePool().Count();
        media = std::make_unique<MediaWindow>(videotest::ScriptedSdk());
        ASSERT_TRUE(media->Create("video", hwnd));
        EXPECT_TRUE(media->IsSdkLive());
        media->SetListener(&sink);
        TakeCalls();
    }
    void TearDown() override {
        media.reset();
        EXPECT_EQ(TexturePool().Count(), textures) << "a texture outlived the video window";
        RootTest::TearDown();
    }
    // Runs the hidden window's messages only.
    void PumpVideo() {
        MSG msg;
        while (PeekMessageA(&msg, media->GetWindow(), 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    void Sdk(UINT message, WPARAM wParam, LPARAM lParam) {
        ASSERT_TRUE(Post(message, wParam, lParam));
        PumpVideo();
    }
    // Logged in as 7 and in room 5, with the calls and events of it taken.
    void InRoom() {
        Sdk(brac::kMsgLogin, 7, 0);
        Sdk(brac::kMsgEnterRoom, 5, 0);
        TakeCalls();
        sink.Take();
    }
    std::uint32_t Pixel(int userId, int x, int y) {
        const TextureQuad* q = media->GetUserQuad(userId);
        return GetTexturePixels(q->texture)[y * GetTextureWidth(q->texture, 0) + x];
    }

    int textures = 0;
    videotest::RecordingSink sink;
    std::unique_ptr<MediaWindow> media;
};

TEST_F(MediaWindowTest, InitialisationRegistersTheFrameCallback) {
    MediaWindow second(videotest::ScriptedSdk());
    // One SDK per process: the second initialisation is refused, the window still stands.
    EXPECT_TRUE(second.Create("video", hwnd));
    EXPECT_FALSE(second.IsSdkLive());
    EXPECT_THAT(TakeCalls(), ElementsAre("InitSDK 1"));
    EXPECT_EQ(media->GetOwnUserId(), -1);
    EXPECT_EQ(media->GetRoomId(), 0);
}

TEST_F(MediaWindowTest, ConnectionLoginAndRoomEntryFollowEachOther) {
    // The table's side: log in on the connection, enter the room on the login.
    sink.hook = [&](const std::string& e) {
        if (e == "connect 1") media->Login("player", "secret");
        if (e == "login 7 0") media->EnterRoom(5, nullptr);
    };
    Sdk(brac::kMsgConnect, 1, 0);
    EXPECT_THAT(TakeCalls(), ElementsAre("Login player secret 0"));
    Sdk(brac::kMsgLogin, 7, 0);
    EXPECT_EQ(media->GetOwnUserId(), 7);
    EXPECT_THAT(TakeCalls(), ElementsAre("EnterRoom 5 (null) 0"));
    Sdk(brac::kMsgEnterRoom, 5, 0);
    EXPECT_EQ(media->GetRoomId(), 5);
    // The own camera goes on and the own entry is reported.
    EXPECT_THAT(TakeCalls(), ElementsAre("UserCameraControl 7 1"));
    EXPECT_THAT(sink.Take(), ElementsAre("connect 1", "login 7 0", "enter 7 0"));
}

TEST_F(MediaWindowTest, FailuresStillReachTheListener) {
    Sdk(brac::kMsgLogin, 12, 3);
    EXPECT_EQ(media->GetOwnUserId(), -1);
    Sdk(brac::kMsgLogin, 7, 0);
    Sdk(brac::kMsgLogin, 9, 4);
    EXPECT_EQ(media->GetOwnUserId(), 7);
    Sdk(brac::kMsgEnterRoom, 5, 21);
    EXPECT_EQ(media->GetRoomId(), 0);
    EXPECT_THAT(sink.Take(), ElementsAre("login 12 3", "login 7 0", "login 9 4", "enter 7 21"));
    EXPECT_THAT(TakeCalls(), ::testing::IsEmpty());
    // An empty name is not sent; a failing SDK call reports failure.
    EXPECT_FALSE(media->Login("", "x"));
    videotest::Fail("Login", brac::kErrorNotConnected);
    EXPECT_FALSE(media->Login("player", "x"));
    videotest::Fail("Login", 0);
    EXPECT_THAT(TakeCalls(), ElementsAre("Login player x 0"));
}

TEST_F(MediaWindowTest, OnlineUsersGetOneRecordEachAndTheOwnIdNone) {
    InRoom();
    videotest::SetOnlineUsers({3, 7, 8, 3});
    Sdk(brac::kMsgOnlineUser, 4, 5);
    EXPECT_THAT(TakeCalls(),
                ElementsAre("GetOnlineUser null", "GetOnlineUser ids", "UserCameraControl 3 1",
                            "UserCameraControl 8 1", "UserCameraControl 3 1"));
    EXPECT_THAT(sink.Take(), ElementsAre("enter 3 0", "enter 8 0", "enter 3 0"));
    ASSERT_NE(media->GetUserQuad(3), nullptr);
    ASSERT_NE(media->GetUserQuad(8), nullptr);
    EXPECT_EQ(media->GetUserQuad(3)->texture, 0);
    EXPECT_EQ(media->GetUserQuad(9), nullptr);
    // The own record is one, by id and by -1.
    EXPECT_EQ(media->GetUserQuad(7), media->GetUserQuad(-1));
}

TEST_F(MediaWindowTest, AnOnlineListIsTakenUpToItsBound) {
    InRoom();
    std::vector<int> ids(1100);
    for (int i = 0; i < 1100; ++i) ids[i] = 1000 + i;
    videotest::SetOnlineUsers(ids);
    Sdk(brac::kMsgOnlineUser, 1100, 5);
    EXPECT_EQ(sink.Take().size(), 1024u);
    EXPECT_NE(media->GetUserQuad(2023), nullptr);
    EXPECT_EQ(media->GetUserQuad(2024), nullptr);
}

TEST_F(MediaWindowTest, AUserWhoLeavesIsReportedBeforeTheRecordGoes) {
    InRoom();
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    ASSERT_TRUE(videotest::PushFilled(3, 4, 2, 0xFF112233));
    PumpVideo();
    EXPECT_EQ(TexturePool().Count(), textures + 1);
    bool recordAtLeave = false;
    sink.hook = [&](const std::string& e) {
        if (e == "leave 3 0") recordAtLeave = media->GetUserQuad(3) != nullptr;
    };
    Sdk(brac::kMsgUserAtRoom, 3, 0);
    EXPECT_TRUE(recordAtLeave);
    EXPECT_EQ(media->GetUserQuad(3), nullptr);
    EXPECT_EQ(TexturePool().Count(), textures);
    EXPECT_THAT(sink.Take(), ElementsAre("enter 3 0", "firstframe 3 0", "leave 3 0"));
    EXPECT_THAT(TakeCalls(), ElementsAre("UserCameraControl 3 1", "UserCameraControl 3 0"));
    // Frames of a user who left are not kept.
    EXPECT_TRUE(videotest::PushFilled(3, 4, 2, 0xFF112233));
    PumpVideo();
    EXPECT_THAT(sink.Take(), ::testing::IsEmpty());
}

TEST_F(MediaWindowTest, CameraStatesOfOthersArePassedOnAndTheOwnIsNot) {
    InRoom();
    Sdk(brac::kMsgCameraState, 7, 2);
    Sdk(brac::kMsgCameraState, 3, 1);
    Sdk(brac::kMsgMicState, 3, 1);
    EXPECT_THAT(sink.Take(), ElementsAre("state 3 1"));
}

TEST_F(MediaWindowTest, LinkCloseForgetsTheOwnUser) {
    InRoom();
    Sdk(brac::kMsgLinkClose, 0, 0);
    EXPECT_THAT(sink.Take(), ElementsAre("linkclose"));
    EXPECT_THAT(TakeCalls(), ElementsAre("UserCameraControl 7 0"));
    EXPECT_EQ(media->GetOwnUserId(), -1);
    EXPECT_EQ(media->GetRoomId(), 5);
}

TEST_F(MediaWindowTest, WithoutAListenerTheEventsArePostedToTheParent) {
    media->SetListener(nullptr);
    Sdk(brac::kMsgConnect, 1, 9);
    Sdk(brac::kMsgLogin, 7, 0);
    Sdk(brac::kMsgCameraState, 3, 2);
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> posted;
    MSG msg;
    while (PeekMessageA(&msg, hwnd, WM_VIDEO_CONNECT, WM_VIDEO_FIRSTFRAME, PM_REMOVE))
        posted.emplace_back(msg.message, msg.wParam, msg.lParam);
    EXPECT_THAT(posted, ElementsAre(std::tuple<UINT, WPARAM, LPARAM>{3024, 1, 9},
                                    std::tuple<UINT, WPARAM, LPARAM>{3026, 7, 0},
                                    std::tuple<UINT, WPARAM, LPARAM>{3027, 3, 2}));
    // With a listener, a number outside the seven is refused.
    media->SetListener(&sink);
    EXPECT_FALSE(media->Notify(3031, 0, 0));
}

TEST_F(MediaWindowTest, FirstFrameMakesTheTextureRightSideUp) {
    InRoom();
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    sink.Take();
    // 320 x 240, bottom-up: the first row in memory is the picture's last row.
    std::vector<std::uint32_t> frame(320 * 240, 0xFF000000);
    for (int x = 0; x < 320; ++x) frame[x] = 0xFFFF0000;
    ASSERT_TRUE(videotest::PushFrame(3, 320, 240, frame.data(), frame.size() * 4));
    // Nothing happens on the delivering thread; the main thread copies.
    EXPECT_EQ(media->GetUserQuad(3)->texture, 0);
    PumpVideo();
    EXPECT_THAT(sink.Take(), ElementsAre("firstframe 3 0"));
    const TextureQuad q = *media->GetUserQuad(3);
    EXPECT_NE(q.texture, 0);
    EXPECT_EQ(GetTextureWidth(q.texture, 1), 320);
    EXPECT_EQ(GetTextureHeight(q.texture), 240);
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0);
    EXPECT_EQ(q.width, 320);
    EXPECT_EQ(q.height, 240);
    EXPECT_EQ(q.alpha, 255);
    EXPECT_EQ(Pixel(3, 5, 239), 0xFFFF0000u);
    EXPECT_EQ(Pixel(3, 5, 0), 0xFF000000u);
    // The next frames reuse the texture and send no second first-frame event; the latest
    // of those waiting wins.
    ASSERT_TRUE(videotest::PushFilled(3, 320, 240, 0xFF00FF00));
    ASSERT_TRUE(videotest::PushFilled(3, 320, 240, 0xFF0000FF));
    PumpVideo();
    EXPECT_THAT(sink.Take(), ::testing::IsEmpty());
    EXPECT_EQ(media->GetUserQuad(3)->texture, q.texture);
    EXPECT_EQ(Pixel(3, 100, 100), 0xFF0000FFu);
}

TEST_F(MediaWindowTest, TheOwnFramesLandInTheOwnRecord) {
    InRoom();
    ASSERT_TRUE(videotest::PushFilled(7, 8, 6, 0xFF445566));
    PumpVideo();
    EXPECT_THAT(sink.Take(), ElementsAre("firstframe 7 0"));
    EXPECT_NE(media->GetUserQuad(-1)->texture, 0);
    EXPECT_EQ(Pixel(-1, 7, 5), 0xFF445566u);
    // Users without a record are ignored.
    ASSERT_TRUE(videotest::PushFilled(40, 8, 6, 0xFF445566));
    PumpVideo();
    EXPECT_THAT(sink.Take(), ::testing::IsEmpty());
}

TEST_F(MediaWindowTest, FramesFromOtherThreadsReachTheRightUsers) {
    InRoom();
    videotest::SetOnlineUsers({3, 4, 5});
    Sdk(brac::kMsgOnlineUser, 3, 5);
    sink.Take();
    // Three delivering threads, each with its own user and colour, while the main thread
    // copies; a user leaves in the middle.
    std::atomic<bool> stop{false};
    std::atomic<int> pushed[3] = {0, 0, 0};
    std::vector<std::thread> senders;
    for (int user : {3, 4, 5})
        senders.emplace_back([user, &stop, &pushed] {
            while (!stop) {
                videotest::PushFilled(user, 64, 48, 0xFF000000u | std::uint32_t(user));
                ++pushed[user - 3];
            }
        });
    const auto least = [&] {
        return std::min({pushed[0].load(), pushed[1].load(), pushed[2].load()});
    };
    // Each sender delivers 100 frames before the user leaves and 100 after.
    bool left = false;
    int atLeave = 0;
    for (int i = 0; i < 1000000; ++i) {
        PumpVideo();
        if (!left && least() >= 100) {
            Sdk(brac::kMsgUserAtRoom, 5, 0);
            left = true;
            atLeave = least();
        }
        if (left && least() >= atLeave + 100) break;
        std::this_thread::yield();
    }
    stop = true;
    for (auto& t : senders) t.join();
    PumpVideo();
    ASSERT_TRUE(left);
    ASSERT_NE(media->GetUserQuad(3)->texture, 0);
    ASSERT_NE(media->GetUserQuad(4)->texture, 0);
    EXPECT_EQ(Pixel(3, 63, 47), 0xFF000003u);
    EXPECT_EQ(Pixel(4, 0, 0), 0xFF000004u);
    EXPECT_EQ(media->GetUserQuad(5), nullptr);
}

TEST_F(MediaWindowTest, NoSdkCallAfterRelease) {
    InRoom();
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    ASSERT_TRUE(videotest::PushFilled(7, 8, 6, 0xFF445566));
    ASSERT_TRUE(videotest::PushFilled(3, 8, 6, 0xFF445566));
    PumpVideo();
    TakeCalls();
    EXPECT_TRUE(media->Release());
    EXPECT_THAT(TakeCalls(), ElementsAre("LeaveRoom -1", "Logout", "Release"));
    EXPECT_EQ(media->GetRoomId(), -1);
    EXPECT_FALSE(media->CameraOn(3));
    EXPECT_FALSE(media->Release());
    // The SDK delivers nothing more; the destructor frees the records and the own texture
    // (TearDown counts them) without calling the SDK.
    EXPECT_FALSE(videotest::PushFilled(3, 8, 6, 0xFF445566));
    HWND hidden = media->GetWindow();
    ASSERT_TRUE(IsWindow(hidden));
    media.reset();
    EXPECT_THAT(TakeCalls(), ::testing::IsEmpty());
    // The hidden window goes with it: nothing can reach the freed object through it.
    EXPECT_FALSE(IsWindow(hidden));
}

TEST_F(MediaWindowTest, DestroyingWithoutReleaseReleasesTheSdk) {
    InRoom();
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    TakeCalls();
    media.reset();
    EXPECT_THAT(TakeCalls(),
                ElementsAre("UserCameraControl 3 0", "LeaveRoom -1", "Logout", "Release"));
    // A frame after it has nowhere to go.
    EXPECT_FALSE(videotest::PushFilled(3, 8, 6, 0xFF445566));
}

TEST_F(MediaWindowTest, InitialisationMakesItsCallsInOrder) {
    media.reset();
    TakeCalls();
    media = std::make_unique<MediaWindow>(videotest::ScriptedSdk());
    ASSERT_TRUE(media->Create("video", hwnd));
    EXPECT_THAT(TakeCalls(), ElementsAre("InitSDK 1", "SetVideoDataCallBack 1",
                                         "SetAudioDataCallBack", "SetVolumeChangeCallBack"));
}

// An SDK that refuses to release keeps running: its frames must not reach the window that
// is gone, whether the window was released first or only destroyed.
TEST_F(MediaWindowTest, AFailedReleaseStillTakesTheFrameCallbackBack) {
    const struct {
        bool releaseFirst;
        std::vector<std::string> calls;
    } cases[] = {
        {true, {"LeaveRoom -1", "Logout", "Release", "SetVideoDataCallBack 1"}},
        {false,
         {"UserCameraControl 3 0", "LeaveRoom -1", "Logout", "Release", "SetVideoDataCallBack 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.releaseFirst ? "released, then destroyed" : "destroyed");
        media = std::make_unique<MediaWindow>(videotest::ScriptedSdk());
        ASSERT_TRUE(media->Create("video", hwnd));
        media->SetListener(&sink);
        InRoom();
        Sdk(brac::kMsgUserAtRoom, 3, 1);
        TakeCalls();
        sink.Take();
        videotest::Fail("Release", brac::kErrorNotConnected);
        if (c.releaseFirst) {
            EXPECT_FALSE(media->Release());
            EXPECT_FALSE(media->IsSdkLive());
        }
        media.reset();
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_FALSE(videotest::PushFilled(3, 4, 2, 0xFF112233));
        EXPECT_FALSE(videotest::PushFilled(7, 4, 2, 0xFF112233));
        videotest::Fail("Release", 0);
        EXPECT_EQ(videotest::ScriptedSdk()->Release(), brac::kOk);
        TakeCalls();
    }
}

// Own user 7 and user 3 stream; the link closes; 7 logs in again.
TEST_F(MediaWindowTest, LinkCloseStopsTheOwnFramesWhileOthersStream) {
    InRoom();
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    ASSERT_TRUE(videotest::PushFilled(7, 4, 2, 0xFF0000A0));
    ASSERT_TRUE(videotest::PushFilled(3, 4, 2, 0xFF0000A0));
    PumpVideo();
    const HTEXTURE own = media->GetUserQuad(7)->texture;
    ASSERT_NE(own, 0);
    TakeCalls();
    Sdk(brac::kMsgLinkClose, 0, 0);
    EXPECT_THAT(TakeCalls(), ElementsAre("UserCameraControl 7 0"));
    EXPECT_EQ(media->GetUserQuad(7), nullptr);  // no longer the own id, no record of its own
    ASSERT_TRUE(videotest::PushFilled(7, 4, 2, 0xFF0000B0));
    ASSERT_TRUE(videotest::PushFilled(3, 4, 2, 0xFF0000B0));
    PumpVideo();
    EXPECT_EQ(Pixel(-1, 3, 1), 0xFF0000A0u);
    EXPECT_EQ(Pixel(3, 3, 1), 0xFF0000B0u);
    // Back as 7: the own frames land in the same picture, without a second first frame.
    Sdk(brac::kMsgLogin, 7, 0);
    ASSERT_TRUE(videotest::PushFilled(7, 4, 2, 0xFF0000C0));
    PumpVideo();
    EXPECT_EQ(media->GetUserQuad(7)->texture, own);
    EXPECT_EQ(Pixel(7, 0, 0), 0xFF0000C0u);
    EXPECT_THAT(sink.Take(), ElementsAre("enter 3 0", "firstframe 3 0", "firstframe 7 0",
                                         "linkclose", "login 7 0"));
    EXPECT_EQ(TexturePool().Count(), textures + 2);
}

// A frame still waits when the user leaves and comes back: it belongs to the visit before.
TEST_F(MediaWindowTest, AFrameWaitingAtTheLeaveIsNotShownAtTheReturn) {
    InRoom();
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    ASSERT_TRUE(videotest::PushFilled(3, 8, 6, 0xFF112233));
    // The leave and the return are handled before the wake-up the frame posted.
    for (const LPARAM entered : {0, 1}) {
        ASSERT_TRUE(Post(brac::kMsgUserAtRoom, 3, entered));
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, media->GetWindow(), brac::kMsgUserAtRoom,
                                 brac::kMsgUserAtRoom, PM_REMOVE));
        DispatchMessageA(&msg);
    }
    PumpVideo();
    ASSERT_NE(media->GetUserQuad(3), nullptr);
    EXPECT_EQ(media->GetUserQuad(3)->texture, 0);
    EXPECT_EQ(TexturePool().Count(), textures);
    ASSERT_TRUE(videotest::PushFilled(3, 4, 2, 0xFF445566));
    PumpVideo();
    EXPECT_EQ(media->GetUserQuad(3)->width, 4);
    EXPECT_EQ(media->GetUserQuad(3)->height, 2);
    EXPECT_THAT(sink.Take(), ElementsAre("enter 3 0", "leave 3 0", "enter 3 0", "firstframe 3 0"));
    EXPECT_THAT(TakeCalls(), ElementsAre("UserCameraControl 3 1", "UserCameraControl 3 0",
                                         "UserCameraControl 3 1"));
}

// The main thread's queue is full when a frame asks for its wake-up: that frame is lost,
// the user's next one is not.
TEST_F(MediaWindowTest, AFrameWhoseWakeUpIsRefusedLeavesTheNextToAsk) {
    InRoom();
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    int filler = 0;
    while (filler < 100000 && PostMessageA(hwnd, WM_USER + 1, 0, 0)) ++filler;
    ASSERT_LT(filler, 100000);
    ASSERT_TRUE(videotest::PushFilled(3, 4, 2, 0xFF0000A0));
    MSG msg;
    while (PeekMessageA(&msg, hwnd, WM_USER + 1, WM_USER + 1, PM_REMOVE)) {
    }
    PumpVideo();
    EXPECT_EQ(media->GetUserQuad(3)->texture, 0);
    ASSERT_TRUE(videotest::PushFilled(3, 4, 2, 0xFF0000B0));
    PumpVideo();
    ASSERT_NE(media->GetUserQuad(3)->texture, 0);
    EXPECT_EQ(Pixel(3, 3, 1), 0xFF0000B0u);
    EXPECT_THAT(sink.Take(), ElementsAre("enter 3 0", "firstframe 3 0"));
}

// A user's first delivered frame, then a 2 x 2 one: an unusable frame makes no texture and
// leaves the first frame to come.
TEST_F(MediaWindowTest, OnlyAUsableFrameCountsAsTheFirst) {
    const struct {
        int width, height;
        std::size_t length;
        int texWidth, texHeight;  // the texture after both frames
    } cases[] = {
        {0, 0, 0, 2, 2},           {1, 1, 4, 1, 1},
        {0, 5, 20, 2, 2},          {5, 0, 20, 2, 2},
        {-4, 3, 48, 2, 2},         {4097, 1, 4097 * 4, 2, 2},
        {1, 4097, 4097 * 4, 2, 2}, {4096, 1, 4096 * 4, 4096, 1},
        {1, -3, 12, 1, 3},         {3, 2, 11, 2, 2},
        {3, 2, 12, 3, 2},
    };
    InRoom();
    int userId = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                     std::to_string(c.length));
        ++userId;
        Sdk(brac::kMsgUserAtRoom, static_cast<WPARAM>(userId), 1);
        std::vector<std::uint8_t> pixels(c.length + 4, 0x7F);
        ASSERT_TRUE(videotest::PushFrame(userId, c.width, c.height, pixels.data(), c.length));
        PumpVideo();
        ASSERT_TRUE(videotest::PushFilled(userId, 2, 2, 0xFF010203));
        PumpVideo();
        const TextureQuad q = *media->GetUserQuad(userId);
        ASSERT_NE(q.texture, 0);
        EXPECT_EQ(q.width, c.texWidth);
        EXPECT_EQ(q.height, c.texHeight);
        EXPECT_EQ(GetTextureWidth(q.texture, 1), c.texWidth);
        EXPECT_EQ(GetTextureHeight(q.texture), c.texHeight);
        EXPECT_EQ(sink.Take(),
                  (std::vector<std::string>{"enter " + std::to_string(userId) + " 0",
                                            "firstframe " + std::to_string(userId) + " 0"}));
    }
}

TEST_F(MediaWindowTest, CameraStateIsAskedOfTheSdk) {
    InRoom();
    EXPECT_TRUE(media->CameraOn(3));
    EXPECT_EQ(media->GetCameraState(3), 2);
    EXPECT_TRUE(media->CameraOff(3));
    EXPECT_EQ(media->GetCameraState(3), 1);
    EXPECT_EQ(media->GetCameraState(99), 0);  // unknown to the SDK
    std::string name = "kept";
    EXPECT_FALSE(media->GetUserName(99, name));
    EXPECT_EQ(name, "kept");
    videotest::SetUserName(3, "Three");
    EXPECT_TRUE(media->GetUserName(3, name));
    EXPECT_EQ(name, "Three");
}

TEST_F(MediaWindowTest, CaptureDeviceSelection) {
    EXPECT_TRUE(media->SelectCaptureDevice());
    EXPECT_THAT(TakeCalls(), ElementsAre("EnumVideoCapture", "GetCurVideoCapture",
                                         "SelectVideoCapture Test pattern"));
    videotest::Fail("GetCurVideoCapture", brac::kErrorNoDevice);
    EXPECT_FALSE(media->SelectCaptureDevice());
    videotest::Fail("GetCurVideoCapture", 0);
    EXPECT_TRUE(media->ShowVideoProperties(nullptr));
}

// One SDK message in the room (own user 7, room 5): the SDK calls, the events and the state.
struct SdkMessageCase {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<std::string> calls;
    std::vector<std::string> events;
    int ownAfter;
    int roomAfter;
};

TEST_F(MediaWindowTest, EachSdkMessageHasItsCallsAndEvents) {
    const std::vector<SdkMessageCase> cases = {
        {"connected", 1225, 1, 0, {}, {"connect 1"}, 7, 5},
        {"connection failed, lParam dropped", 1225, 0, 9, {}, {"connect 0"}, 7, 5},
        {"second login", 1226, 9, 0, {}, {"login 9 0"}, 9, 5},
        {"failed login", 1226, 9, 4, {}, {"login 9 4"}, 7, 5},
        {"another room", 1227, 6, 0, {"UserCameraControl 7 1"}, {"enter 7 0"}, 7, 6},
        {"failed room entry", 1227, 6, 21, {}, {"enter 7 21"}, 7, 5},
        {"microphone", 1228, 3, 1, {}, {}, 7, 5},
        {"user enters", 1229, 3, 1, {"UserCameraControl 3 1"}, {"enter 3 0"}, 7, 5},
        {"unknown user leaves", 1229, 44, 0, {"UserCameraControl 44 0"}, {"leave 44 0"}, 7, 5},
        {"own user reported entering", 1229, 7, 1, {"UserCameraControl 7 1"}, {"enter 7 0"}, 7, 5},
        {"own user reported leaving", 1229, 7, 0, {"UserCameraControl 7 0"}, {"leave 7 0"}, 7, 5},
        {"camera state of a user not in the room", 1235, 44, 2, {}, {"state 44 2"}, 7, 5},
        {"link closes", 1230, 2, 3, {"UserCameraControl 7 0"}, {"linkclose"}, -1, 5},
        {"camera state beyond the three", 1235, 3, 5, {}, {"state 3 5"}, 7, 5},
        {"own camera state", 1235, 7, 2, {}, {}, 7, 5},
        {"quiet 1232", 1232, 1, 2, {}, {}, 7, 5},
        {"quiet 1233", 1233, 1, 2, {}, {}, 7, 5},
        {"quiet 1234", 1234, 1, 2, {}, {}, 7, 5},
        {"quiet 1236", 1236, 1, 2, {}, {}, 7, 5},
        {"quiet 1237", 1237, 1, 2, {}, {}, 7, 5},
        {"quiet 1245", 1245, 1, 2, {}, {}, 7, 5},
        {"quiet 1246", 1246, 1, 2, {}, {}, 7, 5},
        {"quiet 1247", 1247, 1, 2, {}, {}, 7, 5},
        {"quiet 1255", 1255, 1, 2, {}, {}, 7, 5},
        {"not the SDK's", 1238, 1, 2, {}, {}, 7, 5},
    };
    for (const SdkMessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        media.reset();
        media = std::make_unique<MediaWindow>(videotest::ScriptedSdk());
        ASSERT_TRUE(media->Create("video", hwnd));
        media->SetListener(&sink);
        InRoom();
        Sdk(c.message, c.wParam, c.lParam);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(sink.Take(), c.events);
        EXPECT_EQ(media->GetOwnUserId(), c.ownAfter);
        EXPECT_EQ(media->GetRoomId(), c.roomAfter);
    }
}

// What the listener finds when each event reaches it: the state is updated before the
// login and room events, and the link-close and leave events come before the camera goes off.
TEST_F(MediaWindowTest, TheListenerSeesEachEventAtItsPlaceInTheHandling) {
    std::vector<std::string> seen;
    sink.hook = [&](const std::string& e) {
        std::string line = e + " own " + std::to_string(media->GetOwnUserId()) + " room " +
                           std::to_string(media->GetRoomId());
        for (const std::string& call : TakeCalls()) line += " | " + call;
        seen.push_back(line);
    };
    Sdk(brac::kMsgLogin, 7, 0);
    Sdk(brac::kMsgEnterRoom, 5, 0);
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    Sdk(brac::kMsgUserAtRoom, 3, 0);
    Sdk(brac::kMsgLinkClose, 0, 0);
    EXPECT_THAT(
        seen,
        ElementsAre("login 7 0 own 7 room 0", "enter 7 0 own 7 room 5 | UserCameraControl 7 1",
                    "enter 3 0 own 7 room 5 | UserCameraControl 3 1", "leave 3 0 own 7 room 5",
                    "linkclose own 7 room 5 | UserCameraControl 3 0"));
    EXPECT_THAT(TakeCalls(), ElementsAre("UserCameraControl 7 0"));
}

TEST_F(MediaWindowTest, ARepeatedEntryKeepsTheUsersPicture) {
    InRoom();
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    ASSERT_TRUE(videotest::PushFilled(3, 4, 2, 0xFF112233));
    PumpVideo();
    const TextureQuad before = *media->GetUserQuad(3);
    ASSERT_NE(before.texture, 0);
    videotest::SetOnlineUsers({3});
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    Sdk(brac::kMsgOnlineUser, 1, 5);
    EXPECT_THAT(sink.Take(), ElementsAre("enter 3 0", "firstframe 3 0", "enter 3 0", "enter 3 0"));
    EXPECT_EQ(media->GetUserQuad(3)->texture, before.texture);
    EXPECT_EQ(media->GetUserQuad(3)->width, 4);
    EXPECT_EQ(TexturePool().Count(), textures + 1);
    // Its frames still arrive, without a second first-frame event.
    ASSERT_TRUE(videotest::PushFilled(3, 4, 2, 0xFF445566));
    PumpVideo();
    EXPECT_THAT(sink.Take(), ::testing::IsEmpty());
    EXPECT_EQ(Pixel(3, 3, 1), 0xFF445566u);
}

// Later frames of another size than the first keep the texture and its size.
struct FrameSizeCase {
    int width;
    int height;
    std::size_t length;  // bytes delivered
};

TEST_F(MediaWindowTest, FramesOfAnotherSizeKeepTheFirstTexture) {
    InRoom();
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    ASSERT_TRUE(videotest::PushFilled(3, 8, 6, 0xFF000001));
    PumpVideo();
    const TextureQuad first = *media->GetUserQuad(3);
    ASSERT_NE(first.texture, 0);
    const FrameSizeCase cases[] = {
        {16, 12, 16 * 12 * 4}, {4, 3, 4 * 3 * 4}, {8, 6, 8 * 2 * 4},
        {8, 6, 8 * 6 * 4 - 4}, {1, 100, 100 * 4}, {100, 1, 100 * 4},
    };
    for (const FrameSizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                     std::to_string(c.length));
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.width) * c.height, 0xFF0000FF);
        ASSERT_TRUE(videotest::PushFrame(3, c.width, c.height, pixels.data(), c.length));
        PumpVideo();
        const TextureQuad now = *media->GetUserQuad(3);
        EXPECT_EQ(now.texture, first.texture);
        EXPECT_EQ(now.width, 8);
        EXPECT_EQ(now.height, 6);
        EXPECT_EQ(GetTextureHeight(now.texture), 6);
    }
    EXPECT_THAT(sink.Take(), ElementsAre("enter 3 0", "firstframe 3 0"));
}

TEST_F(MediaWindowTest, WithoutAListenerAnyNumberIsPosted) {
    media->SetListener(nullptr);
    EXPECT_TRUE(media->Notify(3031, 4, 5));
    EXPECT_TRUE(media->Notify(WM_VIDEO_LINKCLOSE, 6, 7));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, 3031, 3031, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4u);
    EXPECT_EQ(msg.lParam, 5);
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_VIDEO_LINKCLOSE, WM_VIDEO_LINKCLOSE, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 6u);
    EXPECT_EQ(msg.lParam, 7);
}

TEST_F(MediaWindowTest, DestructionSwitchesEveryCameraOffInIdOrder) {
    InRoom();
    Sdk(brac::kMsgUserAtRoom, 8, 1);
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    ASSERT_TRUE(videotest::PushFilled(8, 4, 2, 0xFF112233));
    PumpVideo();
    TakeCalls();
    media.reset();
    EXPECT_THAT(TakeCalls(), ElementsAre("UserCameraControl 3 0", "UserCameraControl 8 0",
                                         "LeaveRoom -1", "Logout", "Release"));
}

TEST_F(MediaWindowTest, ReleaseGoesOnWhenLeavingTheRoomFails) {
    InRoom();
    videotest::Fail("LeaveRoom", brac::kErrorNotConnected);
    EXPECT_FALSE(media->LeaveRoom());
    EXPECT_EQ(media->GetRoomId(), -1);
    EXPECT_TRUE(media->Release());
    videotest::Fail("LeaveRoom", 0);
    EXPECT_THAT(TakeCalls(), ElementsAre("LeaveRoom -1", "LeaveRoom -1", "Logout", "Release"));
    EXPECT_EQ(media->GetRoomId(), -1);
}

// Ids at the edges of the range are users like any other, each with its own picture. -1 is
// the SDK's name for the own user: an event or a list entry "about" it must not switch the
// own camera, nor make a record that the own picture hides.
TEST_F(MediaWindowTest, UserIdsAtTheEdgesAndTheOwnAlias) {
    InRoom();
    const int ids[] = {0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -2};
    std::uint32_t colour = 0xFF000010;
    for (const int id : ids) {
        SCOPED_TRACE(id);
        // The SDK's ids are 32-bit words in wParam.
        Sdk(brac::kMsgUserAtRoom, static_cast<DWORD>(id), 1);
        ASSERT_TRUE(videotest::PushFilled(id, 2, 1, ++colour));
        PumpVideo();
        ASSERT_NE(media->GetUserQuad(id), nullptr);
        EXPECT_NE(media->GetUserQuad(id), media->GetUserQuad(-1));
        EXPECT_EQ(Pixel(id, 1, 0), colour);
        EXPECT_EQ(sink.Take(),
                  (std::vector<std::string>{"enter " + std::to_string(id) + " 0",
                                            "firstframe " + std::to_string(id) + " 0"}));
        EXPECT_EQ(TakeCalls(),
                  std::vector<std::string>{"UserCameraControl " + std::to_string(id) + " 1"});
    }
    const DWORD alias = static_cast<DWORD>(-1);
    Sdk(brac::kMsgUserAtRoom, alias, 1);
    Sdk(brac::kMsgUserAtRoom, alias, 0);
    videotest::SetOnlineUsers({-1, 3, -1});
    Sdk(brac::kMsgOnlineUser, 3, 5);
    EXPECT_THAT(TakeCalls(),
                ElementsAre("GetOnlineUser null", "GetOnlineUser ids", "UserCameraControl 3 1"));
    EXPECT_THAT(sink.Take(), ElementsAre("enter 3 0"));
    EXPECT_EQ(media->GetUserQuad(-1), media->GetUserQuad(7));
}

// Frames far faster than the main thread: however many come, one wake-up waits per user,
// and the latest frame is the one copied.
TEST_F(MediaWindowTest, AFloodOfFramesWaitsAsOneWakeUpPerUser) {
    InRoom();
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    Sdk(brac::kMsgUserAtRoom, 8, 1);
    sink.Take();
    for (std::uint32_t i = 1; i <= 5000; ++i) {
        ASSERT_TRUE(videotest::PushFilled(3, 4, 2, 0xFF000000u | i));
        ASSERT_TRUE(videotest::PushFilled(8, 4, 2, 0xFF100000u | i));
    }
    int queued = 0;
    MSG msg;
    while (PeekMessageA(&msg, media->GetWindow(), 0, 0, PM_REMOVE)) {
        ++queued;
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(queued, 2);
    EXPECT_EQ(Pixel(3, 3, 1), 0xFF000000u | 5000);
    EXPECT_EQ(Pixel(8, 0, 0), 0xFF100000u | 5000);
    EXPECT_THAT(sink.Take(), ElementsAre("firstframe 3 0", "firstframe 8 0"));
}

// An SDK that neither releases nor gives the frame callback back goes on calling it after
// the window is gone: the frames find no window, neither the destroyed one nor one made in
// its place that has a record for the same user.
TEST_F(MediaWindowTest, FramesFromAnSdkThatKeepsTheCallbackFindNoWindow) {
    InRoom();
    Sdk(brac::kMsgUserAtRoom, 3, 1);
    videotest::Fail("Release", brac::kErrorNotConnected);
    videotest::Fail("SetVideoDataCallBack", brac::kErrorNotConnected);
    media.reset();
    videotest::Fail("Release", 0);
    videotest::Fail("SetVideoDataCallBack", 0);
    // The module still holds the callback.
    EXPECT_TRUE(videotest::PushFilled(3, 4, 2, 0xFF112233));
    EXPECT_TRUE(videotest::PushFilled(7, 4, 2, 0xFF112233));
    media = std::make_unique<MediaWindow>(videotest::ScriptedSdk());
    ASSERT_TRUE(media->Create("video", hwnd));
    EXPECT_FALSE(media->IsSdkLive());  // the SDK is still initialised for the window gone
    media->SetListener(&sink);
    sink.Take();
    ASSERT_TRUE(PostMessageA(media->GetWindow(), brac::kMsgUserAtRoom, 3, 1));
    PumpVideo();
    EXPECT_TRUE(videotest::PushFilled(3, 4, 2, 0xFF112233));
    PumpVideo();
    ASSERT_NE(media->GetUserQuad(3), nullptr);
    EXPECT_EQ(media->GetUserQuad(3)->texture, 0);
    EXPECT_THAT(sink.Take(), ElementsAre("enter 3 0"));
    EXPECT_EQ(videotest::ScriptedSdk()->Release(), brac::kOk);
}

// The SDK may fill the version buffer to its last byte: the log line ends with the buffer.
TEST_F(MediaWindowTest, AVersionTextFillingItsBufferIsCutAtTheEnd) {
    ASSERT_EQ(GetLogger(), nullptr);
    ASSERT_TRUE(CreateLogger("video_test", false, false));
    VideoSdkApi sdk = *videotest::ScriptedSdk();
    sdk.GetSDKVersion = [](DWORD* major, DWORD* minor, char* text, DWORD size) -> DWORD {
        *major = 4;
        *minor = 1;
        std::memset(text, 'v', size);
        return brac::kOk;
    };
    sdk.InitSDK = [](HWND, DWORD) -> DWORD { return brac::kErrorAlready; };
    {
        MediaWindow other(&sdk);
        EXPECT_TRUE(other.Create("video", hwnd));
        EXPECT_FALSE(other.IsSdkLive());
    }
    EXPECT_EQ(LastLogLine(), "AnyChat Core SDK Version:4.1(" + std::string(99, 'v') + ")");
    DestroyLogger();
}

int ThreadCount() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// A hundred windows, each taken into a room with two pictures and destroyed: every one
// releases the SDK and takes its hidden window and textures with it.
TEST_F(MediaWindowTest, AHundredWindowsLeaveNothingBehind) {
    media.reset();
    TakeCalls();
    const int threads = ThreadCount();
    std::vector<HWND> hidden;
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        media = std::make_unique<MediaWindow>(videotest::ScriptedSdk());
        ASSERT_TRUE(media->Create("video", hwnd));
        ASSERT_TRUE(media->IsSdkLive());
        media->SetListener(&sink);
        InRoom();
        Sdk(brac::kMsgUserAtRoom, 3, 1);
        ASSERT_TRUE(videotest::PushFilled(3, 64, 48, 0xFF112233));
        ASSERT_TRUE(videotest::PushFilled(7, 64, 48, 0xFF112233));
        PumpVideo();
        ASSERT_EQ(TexturePool().Count(), textures + 2);
        hidden.push_back(media->GetWindow());
        TakeCalls();
        media.reset();
        ASSERT_THAT(TakeCalls(),
                    ElementsAre("UserCameraControl 3 0", "LeaveRoom -1", "Logout", "Release"));
        ASSERT_EQ(TexturePool().Count(), textures);
    }
    for (HWND h : hidden) EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(ThreadCount(), threads);
}

// The video server's address comes from outside: a host the SDK cannot take or a port
// outside 1 to 65535 fails the connection, whatever its form.
TEST_F(MediaWindowTest, AnAddressOutOfRangeFailsTheConnection) {
    const std::string longest(255, 'h');
    const struct {
        std::string host;
        int port;
        bool connects;
    } cases[] = {
        {"127.0.0.1", 8906, true},
        {"h", 1, true},
        {"h", 65535, true},
        {longest, 80, true},
        {longest + "h", 80, false},
        {"h", 0, false},
        {"h", 65536, false},
        {"h", -1, false},
        {"", 80, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.host.size()) + " bytes, port " + std::to_string(c.port));
        EXPECT_EQ(media->Connect(c.host.c_str(), c.port), c.connects);
    }
    EXPECT_FALSE(media->Connect(nullptr, 80));
}

}  // namespace
