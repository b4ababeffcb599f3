// The video panel: showing a user's picture and label, the camera switch, the frame rate and
// the redraw schedule, on the headless backend with the scripted chat module.
#include "frame/video/VideoPanel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/EnginePools.h"
#include "engine/ui/uiQuadCtrl.h"
#include "engine/ui/uiTextCtrl.h"
#include "frame/video/MediaWindow.h"
#include "platform/win/Window.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/frame/video/ScriptedSdk.h"

using namespace core;
using namespace gfx;

using ::testing::ElementsAre;
using videotest::TakeCalls;

namespace {

class VideoPanelTest : public uitest::OwnerTest {
protected:
    void SetUp() override {
        OwnerTest::SetUp();
        ASSERT_TRUE(InitEnginePools());
        ASSERT_NE(videotest::ScriptedSdk(), nullptr);
        media = std::make_unique<MediaWindow>(videotest::ScriptedSdk());
        ASSERT_TRUE(media->Create("video", hwnd));
        Sdk(brac::kMsgLogin, 7, 0);
        Sdk(brac::kMsgEnterRoom, 5, 0);
        Sdk(brac::kMsgUserAtRoom, 263, 1);
        panel = media->CreateVideoPanel();
        ASSERT_NE(panel, nullptr);
        owner->AddChild(panel, 10, 20);
        TakeCalls();
    }
    void TearDown() override {
        if (root) root->Destroy();
        root = nullptr;
        media.reset();
        OwnerTest::TearDown();
    }
    void Sdk(UINT message, WPARAM wParam, LPARAM lParam) {
        ASSERT_TRUE(videotest::Post(message, wParam, lParam));
        MSG msg;
        while (PeekMessageA(&msg, media->GetWindow(), 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    void FirstFrame(int userId, int width, int height) {
        ASSERT_TRUE(videotest::PushFilled(userId, width, height, 0xFF808080));
        MSG msg;
        while (PeekMessageA(&msg, media->GetWindow(), 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // Runs one frame and tells whether anything was redrawn.
    bool Redraws() {
        uitest::CurrentPainter()->TakeDirty();
        Frame();
        return !uitest::CurrentPainter()->TakeDirty().empty();
    }

    std::unique_ptr<MediaWindow> media;
    VideoPanel* panel = nullptr;
};

TEST_F(VideoPanelTest, CreationMakesAHiddenPictureAndALabel) {
    EXPECT_STREQ(panel->GetName(), "视频");
    ASSERT_NE(panel->GetPicture(), nullptr);
    ASSERT_NE(panel->GetLabel(), nullptr);
    EXPECT_FALSE(panel->GetPicture()->IsVisible());
    EXPECT_FALSE(panel->GetPicture()->IsInputEnabled());
    EXPECT_EQ(panel->GetPicture()->GetQuad(), nullptr);
    EXPECT_EQ(panel->GetLabel()->GetX(), -30);
    EXPECT_EQ(panel->GetLabel()->GetY(), -12);
    EXPECT_EQ(panel->GetLabel()->GetTextColor(), 0xFFFFFFFFu);
}

TEST_F(VideoPanelTest, FrameRateStaysWithinOneToNinetyNine) {
    EXPECT_EQ(panel->GetFps(), 8);
    EXPECT_EQ(panel->SetFps(100), 8);
    EXPECT_EQ(panel->SetFps(0), 8);
    EXPECT_EQ(panel->GetFps(), 8);
    EXPECT_EQ(panel->SetFps(10), 8);
    EXPECT_EQ(panel->GetFps(), 10);
    EXPECT_EQ(panel->SetFps(99), 10);
}

TEST_F(VideoPanelTest, ShowUserTakesThePictureSizeAndTheLabel) {
    FirstFrame(263, 320, 240);
    // 263 = 0x107, with a name: the id as four bytes.
    videotest::SetUserName(263, "somebody");
    ASSERT_TRUE(panel->ShowUser(263));
    const TextureQuad* q = panel->GetPicture()->GetQuad();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->texture, media->GetUserQuad(263)->texture);
    EXPECT_EQ(q->x, 0);
    EXPECT_EQ(q->y, 0);
    EXPECT_EQ(q->width, 320);
    EXPECT_EQ(q->height, 240);
    EXPECT_EQ(panel->GetWidth(), 320);
    EXPECT_EQ(panel->GetHeight(), 240);
    EXPECT_TRUE(panel->GetPicture()->IsVisible());
    EXPECT_STREQ(panel->GetLabel()->GetText(), "0.0.1.7");
    EXPECT_EQ(panel->GetLabel()->GetTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(panel->GetUserId(), 263);

    // The own user, without a name: red, the rate and the interval.
    FirstFrame(7, 160, 120);
    videotest::SetUserName(7, nullptr);
    ASSERT_TRUE(panel->ShowUser(-1));
    EXPECT_STREQ(panel->GetLabel()->GetText(), "FPS: 8 DELAY:125");
    EXPECT_EQ(panel->GetLabel()->GetTextColor(), 0xFFFFFFFFu);  // -1 is not the own id itself
    ASSERT_TRUE(panel->ShowUser(7));
    EXPECT_EQ(panel->GetLabel()->GetTextColor(), 0xFFFF0000u);
    EXPECT_EQ(panel->GetWidth(), 160);

    // A user without a record changes nothing.
    EXPECT_FALSE(panel->ShowUser(999));
    EXPECT_EQ(panel->GetUserId(), 7);
}

TEST_F(VideoPanelTest, AMiddleClickSwitchesTheCamera) {
    FirstFrame(263, 40, 30);
    ASSERT_TRUE(panel->ShowUser(263));
    panel->SetSize(40, 30);
    TakeCalls();
    // The panel lies at (10, 20) in the owner at the origin.
    Move(20, 30);
    Press(3, 20, 30);
    Release(3, 20, 30);
    EXPECT_THAT(TakeCalls(), ElementsAre("UserCameraControl 263 0"));
    EXPECT_FALSE(panel->GetPicture()->IsVisible());
    EXPECT_STREQ(panel->GetLabel()->GetText(), "视频已关闭");
    // A second press at once would be a double click, which switches nothing.
    AfterDoubleClickTime();
    Press(3, 20, 30);
    Release(3, 20, 30);
    EXPECT_THAT(TakeCalls(), ElementsAre("UserCameraControl 263 1", "GetUserName 263"));
    EXPECT_TRUE(panel->GetPicture()->IsVisible());
    EXPECT_TRUE(panel->IsCameraOpen());
    ASSERT_TRUE(panel->CloseCamera());
    EXPECT_FALSE(panel->IsCameraOpen());
    ASSERT_TRUE(panel->OpenCamera(true));
    TakeCalls();
    // A left click does nothing.
    Click(20, 30);
    EXPECT_THAT(TakeCalls(), ::testing::IsEmpty());
}

TEST_F(VideoPanelTest, AFailedCameraSwitchChangesNothing) {
    FirstFrame(263, 40, 30);
    ASSERT_TRUE(panel->ShowUser(263));
    TakeCalls();
    const std::string label = panel->GetLabel()->GetText();
    videotest::Fail("UserCameraControl", brac::kErrorNoUser);
    EXPECT_FALSE(panel->CloseCamera());
    EXPECT_TRUE(panel->GetPicture()->IsVisible());
    EXPECT_EQ(panel->GetLabel()->GetText(), label);
    ASSERT_FALSE(panel->GetPicture()->Show(false));
    EXPECT_FALSE(panel->OpenCamera(true));
    EXPECT_FALSE(panel->GetPicture()->IsVisible());
    videotest::Fail("UserCameraControl", 0);
    // Open without showing again: only the picture comes back.
    EXPECT_TRUE(panel->OpenCamera(false));
    EXPECT_TRUE(panel->GetPicture()->IsVisible());
    EXPECT_THAT(TakeCalls(), ElementsAre("UserCameraControl 263 0", "UserCameraControl 263 1",
                                         "UserCameraControl 263 1"));
}

TEST_F(VideoPanelTest, ClearQuadEmptiesThePicture) {
    FirstFrame(263, 40, 30);
    ASSERT_TRUE(panel->ShowUser(263));
    EXPECT_TRUE(panel->ClearQuad());
    EXPECT_EQ(panel->GetPicture()->GetQuad(), nullptr);
}

TEST_F(VideoPanelTest, RedrawsAtItsFrameRateOnlyWhileAPictureIsShown) {
    // Hidden picture, then a shown picture without a texture: never.
    Redraws();
    EXPECT_FALSE(Redraws());
    ASSERT_TRUE(panel->ShowUser(263));  // no first frame yet
    Redraws();
    clock.AdvanceMilliseconds(500);
    EXPECT_FALSE(Redraws());
    FirstFrame(263, 40, 30);
    ASSERT_TRUE(panel->ShowUser(263));
    // The first update redraws and schedules the next one interval later, however long the
    // clock has run: no burst of redraws to catch up.
    EXPECT_TRUE(Redraws());
    EXPECT_FALSE(Redraws());
    clock.AdvanceMilliseconds(124);
    EXPECT_FALSE(Redraws());
    clock.AdvanceMilliseconds(2);
    EXPECT_TRUE(Redraws());
    EXPECT_FALSE(Redraws());
    // A long stall: one redraw, then the schedule starts from now.
    clock.AdvanceMilliseconds(10'000);
    EXPECT_TRUE(Redraws());
    EXPECT_FALSE(Redraws());
    clock.AdvanceMilliseconds(126);
    EXPECT_TRUE(Redraws());
    // Closed camera: the picture is hidden, no more redraws.
    ASSERT_TRUE(panel->CloseCamera());
    Redraws();
    clock.AdvanceMilliseconds(500);
    EXPECT_FALSE(Redraws());
}

TEST_F(VideoPanelTest, APanelWithoutAVideoWindowRefusesEverything) {
    VideoPanel lone(nullptr);
    EXPECT_FALSE(lone.ShowUser(3));
    EXPECT_FALSE(lone.OpenCamera(true));
    EXPECT_FALSE(lone.CloseCamera());
    EXPECT_FALSE(lone.IsCameraOpen());
    EXPECT_EQ(lone.GetCameraState(3), 0);
    EXPECT_FALSE(lone.ShowVideoProperties());
    EXPECT_FALSE(lone.ClearQuad());
}

// The label of a shown user: its text from the name lookup and the rate, its colour from the
// own id (7).
struct LabelCase {
    const char* what;
    int userId;
    const char* name;  // none: the lookup fails
    int fps;           // set before showing
    const char* text;
    std::uint32_t colour;
};

TEST_F(VideoPanelTest, TheLabelTellsTheUserOrTheRate) {
    const LabelCase cases[] = {
        {"named other", 263, "somebody", 8, "0.0.1.7", 0xFFFFFFFFu},
        {"four bytes", 0x01020304, "x", 8, "1.2.3.4", 0xFFFFFFFFu},
        {"highest id", 0x7FFFFFFF, "x", 8, "127.255.255.255", 0xFFFFFFFFu},
        {"bytes above 127", 0x00FF80C8, "x", 8, "0.255.128.200", 0xFFFFFFFFu},
        {"named own", 7, "me", 8, "0.0.0.7", 0xFFFF0000u},
        {"unnamed own", 7, nullptr, 8, "FPS: 8 DELAY:125", 0xFFFF0000u},
        {"unnamed, 3 a second", 263, nullptr, 3, "FPS: 3 DELAY:333", 0xFFFFFFFFu},
        {"unnamed, 7 a second", 263, nullptr, 7, "FPS: 7 DELAY:142", 0xFFFFFFFFu},
        {"unnamed, 1 a second", 263, nullptr, 1, "FPS: 1 DELAY:1000", 0xFFFFFFFFu},
        {"unnamed, 99 a second", 263, nullptr, 99, "FPS: 99 DELAY:10", 0xFFFFFFFFu},
        {"rate 100 ignored", 263, nullptr, 100, "FPS: 8 DELAY:125", 0xFFFFFFFFu},
        {"rate -1 ignored", 263, nullptr, -1, "FPS: 8 DELAY:125", 0xFFFFFFFFu},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.userId != 7 && c.userId != 263)
            Sdk(brac::kMsgUserAtRoom, static_cast<WPARAM>(c.userId), 1);
        videotest::SetUserName(c.userId, c.name);
        panel->SetFps(8);
        panel->SetFps(c.fps);
        // A record without a first frame is shown as well.
        ASSERT_TRUE(panel->ShowUser(c.userId));
        EXPECT_STREQ(panel->GetLabel()->GetText(), c.text);
        EXPECT_EQ(panel->GetLabel()->GetTextColor(), c.colour);
        EXPECT_EQ(panel->GetUserId(), c.userId);
    }
}

TEST_F(VideoPanelTest, ShowingAUserWithoutAFirstFrameKeepsTheSize) {
    panel->SetSize(50, 40);
    ASSERT_TRUE(panel->ShowUser(263));
    EXPECT_EQ(panel->GetWidth(), 50);
    EXPECT_EQ(panel->GetHeight(), 40);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(panel->GetPicture()->IsVisible());
    EXPECT_EQ(panel->GetPicture()->GetQuad(), nullptr);
    EXPECT_EQ(panel->GetUserId(), 263);
    // The first frame then gives the picture's size.
    FirstFrame(263, 64, 48);
    ASSERT_TRUE(panel->ShowUser(263));
    EXPECT_EQ(panel->GetWidth(), 64);
    EXPECT_EQ(panel->GetHeight(), 48);
    EXPECT_EQ(panel->GetPicture()->GetWidth(), 64);
    EXPECT_EQ(panel->GetPicture()->GetHeight(), 48);
}

// Only a Click switches the camera, whether the picture is shown or hidden.
TEST_F(VideoPanelTest, OnlyAClickOfTheMiddleButtonSwitches) {
    FirstFrame(263, 40, 30);
    ASSERT_TRUE(panel->ShowUser(263));
    for (const bool shown : {true, false}) {
        panel->GetPicture()->Show(shown);
        TakeCalls();
        for (const ui::GuiMouseKind kind :
             {ui::kMouseUp, ui::kMouseDown, ui::kMouseDoubleClick, ui::kMouseCancel}) {
            SCOPED_TRACE(std::to_string(shown) + " kind " + std::to_string(kind));
            panel->OnMButton(0, 0, kind);
            EXPECT_THAT(TakeCalls(), ::testing::IsEmpty());
            EXPECT_EQ(panel->GetPicture()->IsVisible(), shown);
        }
        panel->OnMButton(0, 0, ui::kMouseClick);
        // Opening shows the user again, which looks the name up.
        if (shown)
            EXPECT_THAT(TakeCalls(), ElementsAre("UserCameraControl 263 0"));
        else
            EXPECT_THAT(TakeCalls(), ElementsAre("UserCameraControl 263 1", "GetUserName 263"));
        EXPECT_EQ(panel->GetPicture()->IsVisible(), !shown);
    }
}

TEST_F(VideoPanelTest, OpeningWithoutShowingKeepsTheClosedLabel) {
    FirstFrame(263, 40, 30);
    videotest::SetUserName(263, "somebody");
    ASSERT_TRUE(panel->ShowUser(263));
    ASSERT_TRUE(panel->CloseCamera());
    EXPECT_STREQ(panel->GetLabel()->GetText(), "视频已关闭");
    ASSERT_TRUE(panel->OpenCamera(false));
    EXPECT_TRUE(panel->GetPicture()->IsVisible());
    EXPECT_STREQ(panel->GetLabel()->GetText(), "视频已关闭");
    ASSERT_TRUE(panel->CloseCamera());
    ASSERT_TRUE(panel->OpenCamera(true));
    EXPECT_TRUE(panel->GetPicture()->IsVisible());
    EXPECT_STREQ(panel->GetLabel()->GetText(), "0.0.1.7");
    EXPECT_EQ(panel->GetPicture()->GetQuad()->texture, media->GetUserQuad(263)->texture);
}

TEST_F(VideoPanelTest, CameraQueriesAskTheRightUser) {
    Sdk(brac::kMsgUserAtRoom, 8, 1);
    FirstFrame(263, 40, 30);
    ASSERT_TRUE(panel->ShowUser(263));
    TakeCalls();
    // The argument, not the shown user.
    EXPECT_EQ(panel->GetCameraState(8), 2);
    EXPECT_TRUE(panel->IsCameraOpen());
    ASSERT_TRUE(media->CameraOff(8));
    EXPECT_EQ(panel->GetCameraState(8), 1);
    EXPECT_TRUE(panel->IsCameraOpen());
    EXPECT_EQ(panel->GetCameraState(99), 0);
    EXPECT_THAT(TakeCalls(),
                ElementsAre("GetCameraState 8", "GetCameraState 263", "UserCameraControl 8 0",
                            "GetCameraState 8", "GetCameraState 263", "GetCameraState 99"));
}

TEST_F(VideoPanelTest, ClearingThePictureKeepsTheRestAndStopsTheRedraws) {
    FirstFrame(263, 40, 30);
    videotest::SetUserName(263, "somebody");
    ASSERT_TRUE(panel->ShowUser(263));
    // The user leaves: the table clears the panel; the record is gone.
    Sdk(brac::kMsgUserAtRoom, 263, 0);
    EXPECT_TRUE(panel->ClearQuad());
    EXPECT_EQ(panel->GetPicture()->GetQuad(), nullptr);
    EXPECT_TRUE(panel->GetPicture()->IsVisible());
    EXPECT_STREQ(panel->GetLabel()->GetText(), "0.0.1.7");
    EXPECT_EQ(panel->GetUserId(), 263);
    EXPECT_EQ(panel->GetWidth(), 40);
    // Showing the departed user again finds no record and changes nothing.
    EXPECT_FALSE(panel->ShowUser(263));
    EXPECT_EQ(panel->GetPicture()->GetQuad(), nullptr);
    EXPECT_STREQ(panel->GetLabel()->GetText(), "0.0.1.7");
    Redraws();
    clock.AdvanceMilliseconds(500);
    EXPECT_FALSE(Redraws());
}

TEST_F(VideoPanelTest, ARecordThePictureRefusesLeavesTheUserAsShown) {
    FirstFrame(263, 40, 30);
    ASSERT_TRUE(panel->ShowUser(263));
    const HTEXTURE shown = panel->GetPicture()->GetQuad()->texture;
    // A record that claims a texture but no area: the picture will not take it.
    Sdk(brac::kMsgUserAtRoom, 8, 1);
    TextureQuad* broken = media->GetUserQuad(8);
    ASSERT_NE(broken, nullptr);
    *broken = TextureQuad{shown, 0, 0, 0, 30, 255};
    EXPECT_FALSE(panel->ShowUser(8));
    EXPECT_STREQ(panel->GetLabel()->GetText(), "无效视频");
    EXPECT_EQ(panel->GetUserId(), 263);
    EXPECT_EQ(panel->GetPicture()->GetQuad()->texture, shown);
    EXPECT_EQ(panel->GetWidth(), 40);
    *broken = TextureQuad{};  // the texture is 263's
}

// One visit after another: the picture, the label and the size after each step, and the
// camera calls of the whole session.
TEST_F(VideoPanelTest, ASessionOfCloseLeaveAndReturn) {
    videotest::SetUserName(263, "somebody");
    FirstFrame(263, 40, 30);
    ASSERT_TRUE(panel->ShowUser(263));
    ASSERT_TRUE(panel->CloseCamera());
    EXPECT_FALSE(panel->GetPicture()->IsVisible());
    EXPECT_STREQ(panel->GetLabel()->GetText(), "视频已关闭");
    // The user leaves: the table clears the picture before the record goes.
    Sdk(brac::kMsgUserAtRoom, 263, 0);
    EXPECT_TRUE(panel->ClearQuad());
    EXPECT_EQ(panel->GetPicture()->GetQuad(), nullptr);
    EXPECT_FALSE(panel->GetPicture()->IsVisible());
    EXPECT_STREQ(panel->GetLabel()->GetText(), "视频已关闭");
    // Back, with the camera open before any frame: shown without a picture, size kept.
    Sdk(brac::kMsgUserAtRoom, 263, 1);
    ASSERT_TRUE(panel->OpenCamera(true));
    EXPECT_TRUE(panel->GetPicture()->IsVisible());
    EXPECT_EQ(panel->GetPicture()->GetQuad(), nullptr);
    EXPECT_STREQ(panel->GetLabel()->GetText(), "0.0.1.7");
    EXPECT_EQ(panel->GetWidth(), 40);
    EXPECT_EQ(panel->GetHeight(), 30);
    // The new first frame, of another size.
    FirstFrame(263, 16, 12);
    ASSERT_TRUE(panel->ShowUser(263));
    const TextureQuad* q = panel->GetPicture()->GetQuad();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->texture, media->GetUserQuad(263)->texture);
    EXPECT_EQ(q->width, 16);
    EXPECT_EQ(panel->GetWidth(), 16);
    EXPECT_EQ(panel->GetHeight(), 12);
    EXPECT_THAT(TakeCalls(),
                ElementsAre("GetUserName 263", "UserCameraControl 263 0", "UserCameraControl 263 0",
                            "UserCameraControl 263 1", "UserCameraControl 263 1", "GetUserName 263",
                            "GetUserName 263"));
}

// The video window released in the middle of a session: the panel's camera switch fails
// and changes nothing, and nothing more reaches the SDK.
TEST_F(VideoPanelTest, AReleasedVideoWindowLeavesThePanelAsItWas) {
    videotest::SetUserName(263, "somebody");
    FirstFrame(263, 40, 30);
    ASSERT_TRUE(panel->ShowUser(263));
    ASSERT_TRUE(media->Release());
    TakeCalls();
    EXPECT_FALSE(panel->CloseCamera());
    EXPECT_TRUE(panel->GetPicture()->IsVisible());
    EXPECT_STREQ(panel->GetLabel()->GetText(), "0.0.1.7");
    panel->OnMButton(0, 0, ui::kMouseClick);
    EXPECT_TRUE(panel->GetPicture()->IsVisible());
    ASSERT_FALSE(panel->GetPicture()->Show(false));
    EXPECT_FALSE(panel->OpenCamera(true));
    EXPECT_FALSE(panel->GetPicture()->IsVisible());
    EXPECT_FALSE(panel->IsCameraOpen());
    EXPECT_EQ(panel->GetCameraState(263), 0);
    // The record stays until the window is destroyed; its name can no longer be asked.
    ASSERT_TRUE(panel->ShowUser(263));
    EXPECT_STREQ(panel->GetLabel()->GetText(), "FPS: 8 DELAY:125");
    EXPECT_THAT(TakeCalls(), ::testing::IsEmpty());
}

// After the link closes the own id is -1: the own picture is reached by -1 only.
TEST_F(VideoPanelTest, TheOwnPictureAfterTheLinkCloses) {
    FirstFrame(7, 20, 10);
    ASSERT_TRUE(panel->ShowUser(7));
    Sdk(brac::kMsgLinkClose, 0, 0);
    EXPECT_FALSE(panel->ShowUser(7));
    EXPECT_EQ(panel->GetLabel()->GetTextColor(), 0xFFFF0000u);
    EXPECT_EQ(panel->GetUserId(), 7);
    panel->GetLabel()->SetTextColor(0xFFFFFFFFu);
    ASSERT_TRUE(panel->ShowUser(-1));
    EXPECT_EQ(panel->GetLabel()->GetTextColor(), 0xFFFF0000u);
    EXPECT_EQ(panel->GetPicture()->GetQuad()->texture, media->GetUserQuad(-1)->texture);
    EXPECT_EQ(panel->GetWidth(), 20);
}

// The panel takes the size of the first frame, however small or large.
TEST_F(VideoPanelTest, ThePanelTakesTheFirstFramesSize) {
    const struct { int width, height; } cases[] = {{1, 1}, {4096, 1}, {1, -300}, {320, 240}};
    int userId = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ++userId;
        Sdk(brac::kMsgUserAtRoom, static_cast<WPARAM>(userId), 1);
        FirstFrame(userId, c.width, c.height);
        ASSERT_TRUE(panel->ShowUser(userId));
        const int height = c.height < 0 ? -c.height : c.height;
        const TextureQuad* q = panel->GetPicture()->GetQuad();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->width, c.width);
        EXPECT_EQ(q->height, height);
        EXPECT_EQ(panel->GetWidth(), c.width);
        EXPECT_EQ(panel->GetHeight(), height);
    }
}

}  // namespace
