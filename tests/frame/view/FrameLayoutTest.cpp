// The frame built from the resource pack: every part at its place at the normal size and at
// the work area's size, the start size, the title bar and buttons, the failures of each part,
// and the start without a socket.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Paths.h"
#include "engine/media/HtmlView.h"
#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiEditCtrl.h"
#include "engine/ui/uiRichView.h"
#include "frame/net/NetTexts.h"
#include "frame/view/uiTitleBar.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "tests/frame/net/LaunchRecords.h"
#include "tests/frame/view/FrameFixture.h"

using namespace core;
using namespace media;
using namespace ui;

namespace frametest {
namespace {

struct Place {
    const char* name;
    int x, y, w, h;
};

void ExpectPlaces(GameFrame* frame, const std::vector<Place>& places) {
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        GUI* part = frame->FindPart(p.name);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetX(), p.x);
        EXPECT_EQ(part->GetY(), p.y);
        EXPECT_EQ(part->GetWidth(), p.w);
        EXPECT_EQ(part->GetHeight(), p.h);
    }
}

// Title buttons share names (restore and maximise): by index.
void ExpectButtonsAt(GameFrame* frame, const std::vector<std::pair<int, int>>& xs) {
    for (const auto& [index, x] : xs) {
        SCOPED_TRACE(index);
        uiButton* b = frame->GetFrameButton(index);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetX(), x);
        EXPECT_EQ(b->GetY(), 3);
    }
}

RECT ChildWindowRect(HtmlWindow* view) {
    RECT r{};
    GetWindowRect(view->GetHwnd(), &r);
    POINT origin{0, 0};
    ClientToScreen(GetParent(view->GetHwnd()), &origin);
    return RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
}

TEST_F(FrameTest, EveryPartAtItsPlaceAtTheNormalSize) {
    ASSERT_TRUE(StartFrame()) << Log();
    EXPECT_EQ(frame->GetWidth(), 1024);
    EXPECT_EQ(frame->GetHeight(), 768);
    // The picture sizes of the pack: title pieces 8/16/8 x 25, band top and bottom 219 x 8,
    // chat input 219 x 64, centre logo 200 x 60, send 44 x 20, emote 24 x 20, joke 44 x 20.
    ExpectPlaces(frame, {
                            {"窗口标题栏", 0, 0, 1024, 25},
                            {"广告边框", 805, 25, 219, 250},
                            {"TitleLeft", 0, 0, 8, 25},
                            {"TitleCenter", 8, 0, 1008, 25},
                            {"TitleRight", 1016, 0, 8, 25},
                            {"Frame9宫", 0, 25, 805, 743},
                            {"BackFill", 0, 0, 1024, 768},
                            {"AlphaFill", 0, 0, 1024, 768},
                            {"CenterLogo", 302, 366, 200, 60},
                            {"playerlisttop", 805, 275, 219, 8},
                            {"playerlistcenter", 805, 283, 219, 134},
                            {"playerlistbottom", 805, 417, 219, 8},
                            {"玩家列表", 810, 283, 204, 137},
                            {"ChatInput", 805, 704, 219, 64},
                            {"聊天框边框9宫", 805, 425, 219, 279},
                            {"文本视图", 810, 430, 209, 269},
                            {"聊天对象", 825, 725, 75, 12},
                            {"编辑输入框", 820, 740, 144, 12},
                            {"发送聊天按钮", 955, 740, 44, 20},
                            {"表情按钮", 975, 720, 24, 20},
                            {"表情背景框架", 605, 520, 180, 225},
                            {"俏皮话按钮", 820, 721, 44, 20},
                            {"游戏UI", 0, 25, 805, 743},
                        });
    using B = GameFrame;
    ExpectButtonsAt(frame, {{B::CloseButton, 1000},
                            {B::RestoreButton, 979},
                            {B::MaxButton, 979},
                            {B::MinButton, 958},
                            {B::SetUpButton, 904},
                            {B::PayButton, 850},
                            {B::ShopButton, 796},
                            {B::HelpButton, 742}});
    EXPECT_TRUE(frame->GetFrameButton(B::MaxButton)->IsVisible());
    EXPECT_FALSE(frame->GetFrameButton(B::RestoreButton)->IsVisible());
    const RECT ad = ChildWindowRect(frame->AdView());
    EXPECT_EQ(ad, (RECT{810, 31, 810 + 209, 31 + 238}));
    // The window: the normal size centred on the 1280 x 1024 screen.
    RECT window{};
    GetClientRect(hwnd, &window);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    EXPECT_EQ(origin.x, 128);
    EXPECT_EQ(origin.y, 128);
    EXPECT_TRUE(frame->TitleBar()->IsNormalSize());
    EXPECT_EQ(frame->IsMaximized(), 0);
}

TEST_F(FrameTest, EveryPartAtItsPlaceInTheWorkArea) {
    ASSERT_TRUE(StartFrame()) << Log();
    frame->ToggleMaximize();
    Pump();
    ASSERT_EQ(frame->GetWidth(), 1280);
    ASSERT_EQ(frame->GetHeight(), 984);
    ExpectPlaces(frame, {
                            {"窗口标题栏", 0, 0, 1280, 25},
                            {"广告边框", 1061, 25, 219, 250},
                            {"TitleCenter", 8, 0, 1264, 25},
                            {"TitleRight", 1272, 0, 8, 25},
                            {"Frame9宫", 0, 25, 1061, 959},
                            {"BackFill", 0, 0, 1280, 984},
                            {"CenterLogo", 430, 474, 200, 60},
                            {"playerlisttop", 1061, 275, 219, 8},
                            {"playerlistcenter", 1061, 283, 219, 134},
                            {"playerlistbottom", 1061, 417, 219, 8},
                            {"玩家列表", 1066, 283, 204, 137},
                            {"ChatInput", 1061, 920, 219, 64},
                            {"聊天框边框9宫", 1061, 425, 219, 495},
                            {"文本视图", 1066, 430, 209, 485},
                            {"聊天对象", 1081, 941, 75, 12},
                            {"编辑输入框", 1076, 956, 144, 12},
                            {"发送聊天按钮", 1211, 956, 44, 20},
                            {"表情按钮", 1231, 936, 24, 20},
                            {"表情背景框架", 861, 736, 180, 225},
                            {"俏皮话按钮", 1076, 937, 44, 20},
                            {"游戏UI", 0, 25, 1061, 959},
                        });
    using B = GameFrame;
    ExpectButtonsAt(frame, {{B::CloseButton, 1256},
                            {B::RestoreButton, 1235},
                            {B::MinButton, 1214},
                            {B::HelpButton, 998}});
    EXPECT_FALSE(frame->GetFrameButton(B::MaxButton)->IsVisible());
    EXPECT_TRUE(frame->GetFrameButton(B::RestoreButton)->IsVisible());
    EXPECT_EQ(frame->IsMaximized(), 1);
    const RECT ad = ChildWindowRect(frame->AdView());
    EXPECT_EQ(ad, (RECT{1066, 31, 1066 + 209, 31 + 238}));
    // And back.
    frame->ToggleMaximize();
    Pump();
    EXPECT_EQ(frame->GetWidth(), 1024);
    EXPECT_EQ(frame->GetHeight(), 768);
}

TEST_F(FrameTest, TableViewOffsetsMoveTheAdvertisementAndTheEditLine) {
    ASSERT_TRUE(StartFrame()) << Log();
    frame->SetAdViewOffset(4, 10);
    frame->SetAdViewSizeDelta(6, 100);  // the height delta is not used
    frame->SetEditCtrlOffset(-5, 2);
    frame->SetEditCtrlSizeDelta(20, 3);
    frame->OnSize(1024, 768);
    // x = 1024 - 219 + 4 + 5, y = 25 + 10 + 6; width 219 + 6 - 10, height 250 + 10 - 12.
    EXPECT_EQ(ChildWindowRect(frame->AdView()), (RECT{814, 41, 814 + 215, 41 + 248}));
    GUI* edit = frame->FindPart("编辑输入框");
    EXPECT_EQ(edit->GetX(), 815);
    EXPECT_EQ(edit->GetY(), 742);
    EXPECT_EQ(edit->GetWidth(), 164);
    EXPECT_EQ(edit->GetHeight(), 15);
}

TEST_F(FrameTest, StartsWithItsDataAndTheLaunchRecord) {
    ASSERT_TRUE(StartFrame()) << Log();
    EXPECT_NE(Log().find("CommandLine:client " + key), std::string::npos) << Log();
    // No "Config.ini" beside the program: the blank page.
    EXPECT_EQ(frame->AdAddress(), "");
    // The installed phrases: ten in each of the four sets, both voice buttons usable.
    for (int kind = 0; kind < kVoiceKinds; ++kind) EXPECT_EQ(frame->Emotes()->GetCount(kind), 10);
    EXPECT_TRUE(frame->DialectButton()->IsVisible() && frame->DialectButton()->IsEnabled());
    EXPECT_TRUE(frame->NormalSpeechButton()->IsVisible());
    EXPECT_EQ(frame->NormalSpeechButton()->GetX(), frame->DialectButton()->GetWidth());
    EXPECT_FALSE(frame->EmoteBack()->IsVisible());
    EXPECT_EQ(frame->PlayerList()->GetLevelCount(), 8);
    EXPECT_EQ(frame->PlayerList()->GetTitleCount(), 6);
    EXPECT_EQ(frame->SensitiveWords().size(), 5u);
    EXPECT_FALSE(frame->GetFrameButton(GameFrame::PayButton)->IsEnabled());
    EXPECT_FALSE(frame->GetFrameButton(GameFrame::ShopButton)->IsEnabled());
    EXPECT_FALSE(frame->GetFrameButton(GameFrame::HelpButton)->IsEnabled());
    EXPECT_EQ(static_cast<uiTextCtrl*>(frame->FindPart("房间名"))->GetText(),
              std::string("Room 3"));
    EXPECT_EQ(GetFrameInterface(), static_cast<IGameFrame*>(frame));
    EXPECT_EQ(socket.host, "10.1.2.3");
    EXPECT_EQ(socket.port, 7001);
    EXPECT_EQ(frame->GetFrameButton(0), nullptr);
    EXPECT_EQ(frame->GetFrameButton(12), nullptr);
    EXPECT_NE(frame->GetFrameButton(11), nullptr);
}

// The parts the table view reaches by number: the edit control as 2, the chat input frame as
// 14, nothing for any other number.
TEST_F(FrameTest, TheTableViewFindsTheEditControlAndTheChatInputByNumber) {
    ASSERT_TRUE(StartFrame()) << Log();
    GUI* edit = frame->FindPart("编辑输入框");
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(static_cast<GUI*>(frame->GetEditCtrl()), edit);
    GUI* input = frame->FindChatInputFrame(14);
    ASSERT_NE(input, nullptr);
    EXPECT_NE(input, edit);
    struct Case {
        int id;
        GUI* editCtrl;
        GUI* inputFrame;
    } const cases[] = {
        {2, edit, nullptr},     {14, nullptr, input},   {0, nullptr, nullptr},
        {1, nullptr, nullptr},  {3, nullptr, nullptr},  {13, nullptr, nullptr},
        {15, nullptr, nullptr}, {-2, nullptr, nullptr}, {-14, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(static_cast<GUI*>(frame->FindEditCtrl(c.id)), c.editCtrl);
        EXPECT_EQ(frame->FindChatInputFrame(c.id), c.inputFrame);
    }
}

// The own user is the launch record's before any login answer: the table view is told it at
// the session start and the frame's ready message and own records use it.
TEST_F(FrameTest, TheOwnUserIdIsTheLaunchRecordsFromTheStart) {
    LaunchRecord r = nettest::RemoteRecord();
    r.userIdHigh = 3;
    r.userIdLow = 0x80000001u;
    ASSERT_TRUE(nettest::WriteLaunchRecord(RuntimeDir() + "/Mossel.so", key, r));
    ASSERT_TRUE(StartFrame()) << Log();
    const std::uint64_t id = (std::uint64_t{3} << 32) | 0x80000001u;  // 12884901889 + 2^31
    EXPECT_EQ(frame->Seats().ownUserId(), id);
    EXPECT_EQ(frame->GameView()->GetOwnUserId(), id);
}

// A program directory of its own: an advertisement address, and phrases of standard speech
// only.
TEST_F(FrameTest, TheDataBesideTheProgramDecidesTheAdvertisementAndTheVoiceButtons) {
    char pattern[] = "/tmp/frame-data-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string dir = std::string(pattern) + "/";
    std::filesystem::create_symlink(RuntimeDir() + "/Mossel.so", dir + "Mossel.so");
    std::ofstream(dir + "Config.ini") << "[WEB]\nADURL=http://ads.invalid/frame\n";
    std::ofstream(dir + "Emote.xml") << "<normal_man><words say=\"a\"/></normal_man>"
                                        "<normal_woman><words say=\"b\"/></normal_woman>";
    ASSERT_TRUE(SetWorkDirectory(dir.c_str()));
    ASSERT_TRUE(StartFrame()) << Log();
    EXPECT_EQ(frame->AdAddress(), "http://ads.invalid/frame");
    EXPECT_FALSE(frame->DialectButton()->IsVisible());
    EXPECT_TRUE(frame->NormalSpeechButton()->IsVisible());
    EXPECT_TRUE(frame->NormalSpeechButton()->IsEnabled());
    EXPECT_EQ(frame->NormalSpeechButton()->GetX(), 0);
    EXPECT_EQ(frame->NormalSpeechButton()->GetY(), 0);
    EXPECT_EQ(frame->Emotes()->GetCount(kVoiceDialectMale), 0);
    EXPECT_EQ(frame->Emotes()->GetCount(kVoiceNormalFemale), 1);
    EXPECT_EQ(frame->PlayerList()->GetLevelCount(), 0);  // no level file here
    EXPECT_TRUE(frame->SensitiveWords().empty());
    std::filesystem::remove_all(dir);
}

TEST_F(FrameTest, ASmallScreenStartsInTheWorkAreaWithTheSizeButtonsOff) {
    backend->SetScreen(RECT{0, 0, 1280, 720}, RECT{0, 0, 1280, 690});
    ASSERT_TRUE(StartFrame()) << Log();
    EXPECT_EQ(frame->GetWidth(), 1280);
    EXPECT_EQ(frame->GetHeight(), 690);
    EXPECT_TRUE(frame->IsStartMaximized());
    using B = GameFrame;
    for (int index : {B::MinButton, B::MaxButton, B::RestoreButton})
        EXPECT_FALSE(frame->GetFrameButton(index)->IsEnabled()) << index;
    // Neither a press of the disabled restore button nor a double click changes the size.
    frame->OnNotify(frame->GetFrameButton(B::RestoreButton), NotifyLButton, kMouseDown, 0);
    frame->TitleBar()->OnLButton(5, 5, kMouseDoubleClick);
    Pump();
    EXPECT_EQ(frame->GetWidth(), 1280);
    EXPECT_EQ(frame->GetHeight(), 690);
}

TEST_F(FrameTest, TheTitleBarDoubleClickTogglesAndALockedSizeStays) {
    ASSERT_TRUE(StartFrame()) << Log();
    frame->TitleBar()->OnLButton(5, 5, kMouseDoubleClick);
    Pump();
    EXPECT_EQ(frame->GetWidth(), 1280);
    frame->TitleBar()->EnableDoubleClick(false);
    frame->TitleBar()->OnLButton(5, 5, kMouseDoubleClick);
    Pump();
    EXPECT_EQ(frame->GetWidth(), 1280);
    frame->TitleBar()->EnableDoubleClick(true);
    frame->SetSizeLocked(1);
    frame->TitleBar()->OnLButton(5, 5, kMouseDoubleClick);
    frame->OnNotify(frame->GetFrameButton(GameFrame::RestoreButton), NotifyLButton, kMouseDown, 0);
    Pump();
    EXPECT_EQ(frame->GetWidth(), 1280);
    EXPECT_FALSE(IsIconic(hwnd));
    frame->OnNotify(frame->GetFrameButton(GameFrame::MinButton), NotifyLButton, kMouseDown, 0);
    EXPECT_FALSE(IsIconic(hwnd));
    frame->SetSizeLocked(0);
    frame->OnNotify(frame->GetFrameButton(GameFrame::MinButton), NotifyLButton, kMouseDown, 0);
    Pump();
    EXPECT_TRUE(IsIconic(hwnd));
}

// The window's client rectangle on the screen.
RECT ClientOnScreen(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return RECT{origin.x, origin.y, origin.x + r.right - r.left, origin.y + r.bottom - r.top};
}

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// Sizes other than the two the window takes: an odd size (the centre logo's halves drop their
// remainder), a frame narrower than the right panel (negative halves drop it towards zero) and
// a very large one.
TEST_F(FrameTest, EveryPartFollowsOddNarrowAndLargeSizes) {
    ASSERT_TRUE(StartFrame()) << Log();
    struct Case {
        int w, h;
        std::vector<Place> places;
        int closeX, helpX;  // close 21 wide; restore and min 21, the other four 54
        RECT ad;
    };
    const Case cases[] = {
        {1026,
         770,
         {
             {"窗口标题栏", 0, 0, 1026, 25},
             {"广告边框", 807, 25, 219, 250},
             {"TitleCenter", 8, 0, 1010, 25},
             {"TitleRight", 1018, 0, 8, 25},
             {"Frame9宫", 0, 25, 807, 745},
             {"BackFill", 0, 0, 1026, 770},
             {"AlphaFill", 0, 0, 1026, 770},
             {"CenterLogo", 303, 367, 200, 60},  // 607 / 2 and 25 + 685 / 2
             {"playerlisttop", 807, 275, 219, 8},
             {"playerlistcenter", 807, 283, 219, 134},
             {"playerlistbottom", 807, 417, 219, 8},
             {"玩家列表", 812, 283, 204, 137},
             {"ChatInput", 807, 706, 219, 64},
             {"聊天框边框9宫", 807, 425, 219, 281},
             {"文本视图", 812, 430, 209, 271},
             {"聊天对象", 827, 727, 75, 12},
             {"编辑输入框", 822, 742, 144, 12},
             {"发送聊天按钮", 957, 742, 44, 20},
             {"表情按钮", 977, 722, 24, 20},
             {"表情背景框架", 607, 522, 180, 225},
             {"俏皮话按钮", 822, 723, 44, 20},
             {"游戏UI", 0, 25, 807, 745},
         },
         1002,
         744,
         {812, 31, 812 + 209, 31 + 238}},
        // The chat column's back would be negative here and keeps its last height: not listed.
        {400,
         300,
         {
             {"窗口标题栏", 0, 0, 400, 25},
             {"广告边框", 181, 25, 219, 250},
             {"TitleCenter", 8, 0, 384, 25},
             {"TitleRight", 392, 0, 8, 25},
             {"Frame9宫", 0, 25, 181, 275},
             {"BackFill", 0, 0, 400, 300},
             {"CenterLogo", -9, 132, 200, 60},  // -19 / 2 and 25 + 215 / 2
             {"playerlisttop", 181, 275, 219, 8},
             {"playerlistbottom", 181, 417, 219, 8},
             {"玩家列表", 186, 283, 204, 137},
             {"ChatInput", 181, 236, 219, 64},
             {"聊天对象", 201, 257, 75, 12},
             {"编辑输入框", 196, 272, 144, 12},
             {"发送聊天按钮", 331, 272, 44, 20},
             {"表情按钮", 351, 252, 24, 20},
             {"表情背景框架", -19, 52, 180, 225},
             {"俏皮话按钮", 196, 253, 44, 20},
             {"游戏UI", 0, 25, 181, 275},
         },
         376,
         118,
         {186, 31, 186 + 209, 31 + 238}},
        {2561,
         1601,
         {
             {"窗口标题栏", 0, 0, 2561, 25},
             {"广告边框", 2342, 25, 219, 250},
             {"TitleCenter", 8, 0, 2545, 25},
             {"TitleRight", 2553, 0, 8, 25},
             {"Frame9宫", 0, 25, 2342, 1576},
             {"AlphaFill", 0, 0, 2561, 1601},
             {"CenterLogo", 1071, 783, 200, 60},  // 2142 / 2 and 25 + 1516 / 2
             {"playerlistcenter", 2342, 283, 219, 134},
             {"玩家列表", 2347, 283, 204, 137},
             {"ChatInput", 2342, 1537, 219, 64},
             {"聊天框边框9宫", 2342, 425, 219, 1112},
             {"文本视图", 2347, 430, 209, 1102},
             {"聊天对象", 2362, 1558, 75, 12},
             {"编辑输入框", 2357, 1573, 144, 12},
             {"发送聊天按钮", 2492, 1573, 44, 20},
             {"表情按钮", 2512, 1553, 24, 20},
             {"表情背景框架", 2142, 1353, 180, 225},
             {"俏皮话按钮", 2357, 1554, 44, 20},
             {"游戏UI", 0, 25, 2342, 1576},
         },
         2537,
         2279,
         {2347, 31, 2347 + 209, 31 + 238}},
    };
    using B = GameFrame;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        frame->OnParentSize(c.w, c.h);
        ASSERT_EQ(frame->GetWidth(), c.w);
        ASSERT_EQ(frame->GetHeight(), c.h);
        ExpectPlaces(frame, c.places);
        ExpectButtonsAt(frame, {{B::CloseButton, c.closeX},
                                {B::RestoreButton, c.closeX - 21},
                                {B::MaxButton, c.closeX - 21},
                                {B::MinButton, c.closeX - 42},
                                {B::SetUpButton, c.closeX - 96},
                                {B::PayButton, c.closeX - 150},
                                {B::ShopButton, c.closeX - 204},
                                {B::HelpButton, c.helpX}});
        EXPECT_EQ(ChildWindowRect(frame->AdView()), c.ad)
            << Describe(ChildWindowRect(frame->AdView()));
    }
}

// A position proposed for a child is kept inside the table view's screen rectangle, (0, 25)
// to (805, 768) at the normal size: x from its left edge + 10 to its right edge - the width,
// y from its top edge to its bottom edge - the height - 10.
TEST_F(FrameTest, AChildPositionIsKeptInsideTheTableView) {
    ASSERT_TRUE(StartFrame()) << Log();
    GUI* child = frame->EmoteBack();  // 180 x 225: x 10 to 625, y 25 to 533
    struct Case {
        int x, y, wantX, wantY;
    } const cases[] = {
        {300, 300, 300, 300},   {10, 25, 10, 25},     {9, 24, 10, 25},
        {0, 0, 10, 25},         {625, 533, 625, 533}, {626, 534, 625, 533},
        {5000, 5000, 625, 533}, {-50, 600, 10, 533},  {700, -3, 625, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        int x = c.x, y = c.y;
        frame->ClampChildPos(child, &x, &y);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
    int x = 1, y = 2;
    frame->ClampChildPos(nullptr, &x, &y);  // no child: nothing moves
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
}

// A left press on the title bar starts the system's move at the normal size only; the move
// follows the mouse until the button comes up.
TEST_F(FrameTest, APressOnTheTitleBarMovesTheWindowOnlyAtTheNormalSize) {
    ASSERT_TRUE(StartFrame()) << Log();
    struct Case {
        bool workArea;
        bool moving;
        RECT before, after;
    } const cases[] = {
        {false, true, {128, 128, 1152, 896}, {168, 148, 1192, 916}},  // 40 right, 20 down
        {true, false, {0, 0, 1280, 984}, {0, 0, 1280, 984}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workArea);
        if (c.workArea) {
            frame->ToggleMaximize();
            Pump();
        }
        EXPECT_EQ(ClientOnScreen(hwnd), c.before) << Describe(ClientOnScreen(hwnd));
        Press(1, 300, 10);  // on the title bar, left of every title button
        EXPECT_EQ(platform::IsMovingWindow(), c.moving);
        Move(340, 30);
        Release(1, 340, 30);
        EXPECT_FALSE(platform::IsMovingWindow());
        EXPECT_EQ(ClientOnScreen(hwnd), c.after) << Describe(ClientOnScreen(hwnd));
        EXPECT_EQ(frame->GetWidth(), c.after.right - c.after.left);
        EXPECT_EQ(frame->IsMaximized(), c.workArea ? 1 : 0);
    }
}

// Double clicks of the mouse on the title bar switch between the normal size and the work
// area, and the maximise and restore buttons follow.
TEST_F(FrameTest, ADoubleClickOfTheMouseOnTheTitleBarSwitchesTheSize) {
    ASSERT_TRUE(StartFrame()) << Log();
    struct Case {
        RECT window;
        bool normal;
    } const cases[] = {
        {{0, 0, 1280, 984}, false},
        {{128, 128, 1152, 896}, true},
        {{0, 0, 1280, 984}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.window));
        Click(300, 10);
        Click(300, 10);
        EXPECT_FALSE(platform::IsMovingWindow());
        EXPECT_EQ(ClientOnScreen(hwnd), c.window) << Describe(ClientOnScreen(hwnd));
        EXPECT_EQ(frame->GetWidth(), c.window.right - c.window.left);
        EXPECT_EQ(frame->GetHeight(), c.window.bottom - c.window.top);
        EXPECT_EQ(frame->TitleBar()->IsNormalSize(), c.normal);
        EXPECT_EQ(frame->GetFrameButton(GameFrame::MaxButton)->IsVisible(), c.normal);
        EXPECT_EQ(frame->GetFrameButton(GameFrame::RestoreButton)->IsVisible(), !c.normal);
    }
}

// What a sequence of size changes leaves, with the mouse on the title bar and its buttons and
// the window manager in between: a drag and a size the manager gives are forgotten by the next
// switch, a minimised window comes back as it was, and each switch measures the display as it
// is then (normal size centred, halves towards zero; the work area at the top-left corner).
TEST_F(FrameTest, ASequenceOfSizeChangesEndsWhereTheRulesSay) {
    ASSERT_TRUE(StartFrame()) << Log();
    using T = platform::NativeEvent::Type;
    const auto doubleClick = [this] {
        Click(300, 10);
        Click(300, 10);
    };
    // The pointer comes to the button and clicks it, with frames between, as the loop runs them.
    const auto clickButton = [this](int x) {
        Move(x, 8);
        Frame();
        Press(1, x, 8);
        Frame();
        Release(1, x, 8);
        Frame();
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        RECT window;  // the client rectangle on the screen
        bool normal;
        bool iconic = false;
    } const steps[] = {
        {"a drag of the title bar",
         [&] {
             Press(1, 300, 10);
             Move(340, 30);
             Release(1, 340, 30);
         },
         {168, 148, 1192, 916},
         true},
        {"the window manager sizes it",
         [&] {
             backend->WindowEvent(hwnd, T::Resized, 1101, 801);
             Pump();
         },
         {168, 148, 1269, 949},
         true},
        {"a double click", doubleClick, {0, 0, 1280, 984}, false},
        // At 1280 wide: close at 1256, restore at 1235, minimise at 1214.
        {"the minimise button", [&] { clickButton(1220); }, {0, 0, 1280, 984}, false, true},
        {"the window manager restores it",
         [&] {
             backend->WindowEvent(hwnd, T::Restored);
             Pump();
         },
         {0, 0, 1280, 984},
         false},
        {"the display grows",
         [&] {
             backend->SetScreen({0, 0, 1600, 1200}, {0, 0, 1600, 1160});
         },
         {0, 0, 1280, 984},
         false},
        {"the restore button", [&] { clickButton(1240); }, {288, 216, 1312, 984}, true},
        {"the maximise button", [&] { clickButton(985); }, {0, 0, 1600, 1160}, false},
        {"minimised in the work area",
         [&] {
             frame->Minimize();
             Pump();
         },
         {0, 0, 1600, 1160},
         false,
         true},
        {"restored in the work area",
         [&] {
             backend->WindowEvent(hwnd, T::Restored);
             Pump();
         },
         {0, 0, 1600, 1160},
         false},
        {"the display shrinks, a double click",
         [&] {
             backend->SetScreen({0, 0, 800, 600}, {0, 0, 800, 570});
             doubleClick();
         },
         {-112, -84, 912, 684},
         true},
        {"a double click on the small display", doubleClick, {0, 0, 800, 570}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_FALSE(platform::IsMovingWindow());
        EXPECT_EQ(IsIconic(hwnd) != 0, s.iconic);
        RECT window{};
        GetWindowRect(hwnd, &window);  // the style has no border: the client rectangle
        EXPECT_EQ(window, s.window) << Describe(window);
        const SIZE size{s.window.right - s.window.left, s.window.bottom - s.window.top};
        EXPECT_EQ(frame->GetWidth(), size.cx);
        EXPECT_EQ(frame->GetHeight(), size.cy);
        EXPECT_EQ(frame->TitleBar()->IsNormalSize(), s.normal);
        EXPECT_EQ(frame->GetFrameButton(GameFrame::MaxButton)->IsVisible(), s.normal);
        EXPECT_EQ(frame->GetFrameButton(GameFrame::RestoreButton)->IsVisible(), !s.normal);
        // The close button follows the frame's width.
        EXPECT_EQ(frame->GetFrameButton(GameFrame::CloseButton)->GetX(), size.cx - 3 - 21);
    }
}

// A press on a title button, enabled or not, is the button's and never moves the window; the
// title bar's own pixels end where the help button begins (x 742 at 1024 wide) and at its
// height (25).
TEST_F(FrameTest, ADragThatStartsOnATitleButtonDoesNotMoveTheWindow) {
    ASSERT_TRUE(StartFrame()) << Log();
    struct Case {
        const char* what;
        int x, y;
        bool moves;
    } const cases[] = {
        {"the title bar left of the help button", 741, 8, true},
        {"the help button's first pixel (disabled)", 742, 8, false},
        {"the help button's last pixel", 795, 8, false},
        {"the shop button (disabled)", 796, 8, false},
        {"the pay button (disabled)", 860, 8, false},
        {"the settings button", 910, 8, false},
        {"the title bar's last row", 300, 24, true},
        {"the table view below it", 300, 25, false},
    };
    RECT window = ClientOnScreen(hwnd);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Press(1, c.x, c.y);
        EXPECT_EQ(platform::IsMovingWindow(), c.moves);
        Frame();
        Move(c.x + 40, c.y + 20);
        Release(1, c.x + 40, c.y + 20);
        Frame();
        if (c.moves)
            window = RECT{window.left + 40, window.top + 20, window.right + 40, window.bottom + 20};
        EXPECT_EQ(ClientOnScreen(hwnd), window) << Describe(ClientOnScreen(hwnd));
        EXPECT_EQ(frame->GetWidth(), 1024);
        EXPECT_TRUE(frame->TitleBar()->IsNormalSize());
        EXPECT_FALSE(IsIconic(hwnd));
    }
}

// The chat column at the heights where its rules change, one after the other from the normal
// size: the back is H - 489 high and the text view 10 less; a size that is not positive keeps
// the element's last one. Likewise the left side at W = 219 (nothing left of the right panel).
TEST_F(FrameTest, TheChatColumnAndTheTableAtTheirSmallestSizes) {
    ASSERT_TRUE(StartFrame()) << Log();
    struct Case {
        int w, h;
        int backH, textH;    // the chat back and the text view
        int tableW, tableH;  // the table view (and the nine-grid back beside it)
    } const cases[] = {
        {1024, 489, 279, 269, 805, 464},  // the back would be 0 high: both keep 279 and 269
        {1024, 490, 1, 269, 805, 465},    // the text view would be -9
        {1024, 499, 10, 269, 805, 474},   // ... and 0
        {1024, 500, 11, 1, 805, 475},
        {219, 500, 11, 1, 805, 475},  // nothing left of the panel: the table keeps its width
        {220, 26, 11, 1, 1, 1},       // the chat back would be -463 high
        {1024, 768, 279, 269, 805, 743},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        frame->OnParentSize(c.w, c.h);
        const int x = c.w - 219;
        ExpectPlaces(frame, {
                                {"ChatInput", x, c.h - 64, 219, 64},
                                {"聊天框边框9宫", x, 425, 219, c.backH},
                                {"文本视图", x + 5, 430, 209, c.textH},
                                {"游戏UI", 0, 25, c.tableW, c.tableH},
                                {"Frame9宫", 0, 25, c.tableW, c.tableH},
                            });
    }
}

// A table view that destroys the window (as when the window manager closes it and the close
// is granted) at one stage of the frame's creation.
class ClosingView : public RecordingView {
public:
    explicit ClosingView(bool inCreate) : inCreate_(inCreate) {}
    bool Create(const char* name, int width, int height) override {
        if (inCreate_) Close();
        return RecordingView::Create(name, width, height);
    }
    bool InitGame() override {
        if (!inCreate_) Close();
        return true;
    }

private:
    static void Close() {
        auto* frame = static_cast<GameFrame*>(GetFrameInterface());
        DestroyWindow(frame->GetHwnd());
    }
    bool inCreate_;
};

// Without a window the creation still ends; the start size cannot be taken, so the flag stays
// as the frame set it (the work area's), the restore button shows and the parts are laid out
// at the size the frame was created with.
TEST_F(FrameTest, AWindowClosedDuringTheCreationLeavesAFrameLaidOutAtItsSize) {
    for (bool inCreate : {true, false}) {
        SCOPED_TRACE(inCreate ? "while the table view is made" : "during the session start");
        g_viewKind = ViewKind::kCustom;
        g_customView = [inCreate] { return new ClosingView(inCreate); };
        ASSERT_TRUE(StartFrame()) << Log();
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_FALSE(frame->TitleBar()->IsNormalSize());
        EXPECT_FALSE(frame->GetFrameButton(GameFrame::MaxButton)->IsVisible());
        EXPECT_TRUE(frame->GetFrameButton(GameFrame::RestoreButton)->IsVisible());
        ExpectPlaces(frame, {{"窗口标题栏", 0, 0, 400, 25}, {"游戏UI", 0, 25, 181, 275}});
        // A later switch finds no window either and changes nothing.
        frame->ToggleMaximize();
        EXPECT_FALSE(frame->TitleBar()->IsNormalSize());
        EXPECT_EQ(frame->GetWidth(), 400);
        if (!inCreate) break;
        TearDown();
        SetUp();
    }
}

// The window's caption is the launch record's field up to its terminator or its end (128
// bytes, the room name after it not included); a lead byte cut off at the end shows as "?".
TEST_F(FrameTest, TheWindowCaptionEndsWithItsField) {
    struct Case {
        std::string field;  // code page 936
        std::string title;  // UTF-8
    } const cases[] = {
        {"AB中", "AB\xe4\xb8\xad"},
        {std::string(126, 'A') + "中", std::string(126, 'A') + "\xe4\xb8\xad"},
        {std::string(127, 'A') + "\xB0", std::string(127, 'A') + "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        LaunchRecord r = nettest::RemoteRecord();
        std::memset(r.caption, 0, sizeof r.caption);
        std::memcpy(r.caption, c.field.data(), std::min(c.field.size(), sizeof r.caption));
        std::memset(r.roomName, 'B', sizeof r.roomName);  // no terminator either
        ASSERT_TRUE(nettest::WriteLaunchRecord(RuntimeDir() + "/Mossel.so", key, r));
        ASSERT_TRUE(StartFrame()) << Log();
        EXPECT_EQ(backend->State(hwnd)->title, c.title);
        EXPECT_EQ(std::string(static_cast<uiTextCtrl*>(frame->FindPart("房间名"))->GetText()),
                  std::string(128, 'B'));
        TearDown();
        SetUp();
    }
}

// A table view that asks for the work area while it is created, as its settings may.
class MaximisingView : public RecordingView {
public:
    bool Create(const char* name, int width, int height) override {
        GetFrameInterface()->SetStartMaximized(1);
        return RecordingView::Create(name, width, height);
    }
};

// The screen and the table view's setting choose the start size: below 1024 x 768 in either
// direction the work area with the size buttons and the double click off; then one switch.
// The normal size is centred, halves towards zero, and the work area's size sits at the
// screen's top-left corner.
TEST_F(FrameTest, TheScreenAndTheViewsSettingChooseTheStartSize) {
    struct Case {
        const char* what;
        RECT screen, workArea;
        bool viewMaximises;
        RECT start;        // the client rectangle on the screen
        bool sizeButtons;  // min, max and restore enabled and the double click on
        RECT switched;     // after one switch of the size
    } const cases[] = {
        {"exactly 1024 x 768",
         {0, 0, 1024, 768},
         {0, 0, 1024, 738},
         false,
         {0, 0, 1024, 768},
         true,
         {0, 0, 1024, 738}},
        {"a pixel too narrow",
         {0, 0, 1023, 768},
         {0, 0, 1023, 738},
         false,
         {0, 0, 1023, 738},
         false,
         {0, 0, 1024, 768}},  // -1 / 2 is 0
        {"a pixel too low",
         {0, 0, 1024, 767},
         {0, 0, 1024, 737},
         false,
         {0, 0, 1024, 737},
         false,
         {0, 0, 1024, 768}},
        {"800 x 600",
         {0, 0, 800, 600},
         {0, 0, 800, 570},
         false,
         {0, 0, 800, 570},
         false,
         {-112, -84, 912, 684}},
        {"narrow and tall",
         {0, 0, 900, 1200},
         {0, 0, 900, 1170},
         false,
         {0, 0, 900, 1170},
         false,
         {-62, 216, 962, 984}},
        {"the view asks for the work area",
         {0, 0, 1280, 1024},
         {0, 0, 1280, 984},
         true,
         {0, 0, 1280, 984},
         true,
         {128, 128, 1152, 896}},
        {"a work area below a top panel",
         {0, 0, 1280, 1024},
         {0, 40, 1280, 1024},
         true,
         {0, 0, 1280, 984},
         true,
         {128, 128, 1152, 896}},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                backend->SetScreen(c.screen, c.workArea);
                if (c.viewMaximises) {
                    g_viewKind = ViewKind::kCustom;
                    g_customView = [] { return new MaximisingView; };
                }
                if (!StartFrame()) ExitChild(2);
                using B = GameFrame;
                const RECT start = ClientOnScreen(hwnd);
                bool ok = start == c.start && frame->GetWidth() == c.start.right - c.start.left &&
                          frame->GetHeight() == c.start.bottom - c.start.top &&
                          frame->IsMaximized() == (c.start.right - c.start.left != 1024 ||
                                                   c.start.bottom - c.start.top != 768) &&
                          frame->TitleBar()->IsDoubleClickEnabled() == c.sizeButtons;
                for (int index : {B::MinButton, B::MaxButton, B::RestoreButton})
                    ok = ok && frame->GetFrameButton(index)->IsEnabled() == c.sizeButtons;
                frame->ToggleMaximize();
                Pump();
                const RECT switched = ClientOnScreen(hwnd);
                ok = ok && switched == c.switched &&
                     frame->GetWidth() == c.switched.right - c.switched.left &&
                     frame->GetHeight() == c.switched.bottom - c.switched.top;
                std::fprintf(stderr, "start %s switched %s\n", Describe(start).c_str(),
                             Describe(switched).c_str());
                ExitChild(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

// The title bar on its own: what it keeps at construction, which presses act, and a window
// move that cannot be made (no window) leaving the flag as it was.
class CountingOwner : public uiTitleBar::Owner {
public:
    int GetDefaultWidth() override { return 1024; }
    int GetDefaultHeight() override { return 768; }
    void ToggleMaximize() override { ++toggles; }
    int toggles = 0;
};

TEST(TitleBarTest, OnlyAnEnabledDoubleClickSwitchesAndAFailedMoveKeepsTheFlag) {
    CountingOwner owner;
    uiTitleBar bar(owner);
    EXPECT_FALSE(bar.IsNormalSize());
    EXPECT_TRUE(bar.IsDoubleClickEnabled());
    struct Press {
        GuiMouseKind kind;
        bool doubleClick;
        int toggles;
    } const presses[] = {
        {kMouseDoubleClick, true, 1},
        {kMouseDoubleClick, false, 0},
        {kMouseClick, true, 0},
        {kMouseUp, true, 0},
        {kMouseCancel, true, 0},
        {kMouseDown, true, 0},  // at the work area's size: no move either
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(static_cast<int>(p.kind));
        owner.toggles = 0;
        bar.SetNormalFlag(false);
        bar.EnableDoubleClick(p.doubleClick);
        bar.OnLButton(5, 5, p.kind);
        EXPECT_EQ(owner.toggles, p.toggles);
        EXPECT_FALSE(bar.IsNormalSize());
    }
    for (bool before : {false, true}) {
        for (bool asked : {false, true}) {
            SCOPED_TRACE(std::to_string(before) + " -> " + std::to_string(asked));
            bar.SetNormalFlag(before);
            EXPECT_FALSE(bar.SetNormalSize(asked));
            EXPECT_EQ(bar.IsNormalSize(), before);
        }
    }
}

// The frame's children of one name, in the order they were added.
std::vector<GUI*> PartsNamed(GameFrame* frame, const char* name) {
    std::vector<GUI*> parts;
    for (std::uint32_t i = 0; i < frame->GetChildCount(); ++i)
        if (GUI* child = frame->GetChild(i); child && std::strcmp(child->GetName(), name) == 0)
            parts.push_back(child);
    return parts;
}

// A logo the table view adds sits at the left of the title strip, centred in its height
// (halves towards zero); a later one takes the place and the earlier stays where it was.
TEST_F(FrameTest, TheTableViewsLogoIsCentredInTheTitleStrip) {
    ASSERT_TRUE(StartFrame()) << Log();
    struct Case {
        int height, y;
    } const cases[] = {{14, 5}, {25, 0}, {40, -7}};
    int earlierY = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        frame->CreateLogo(res::res_names::kGameButtonsTexture, 0, 0, 60, c.height);
        const std::vector<GUI*> logos = PartsNamed(frame, "LOGO");
        ASSERT_EQ(logos.size(), static_cast<std::size_t>(&c - cases + 1)) << Log();
        frame->OnParentSize(1100, 800);
        frame->OnParentSize(1024, 768);
        GUI* logo = logos.back();
        EXPECT_FALSE(logo->IsInputEnabled());
        EXPECT_EQ(logo->GetWidth(), 60);
        EXPECT_EQ(logo->GetHeight(), c.height);
        EXPECT_EQ(logo->GetX(), 0);
        EXPECT_EQ(logo->GetY(), c.y);
        if (logos.size() > 1) {
            EXPECT_EQ(logos[logos.size() - 2]->GetY(), earlierY);
        }
        earlierY = c.y;
    }
}

TEST_F(FrameTest, TheCloseButtonPostsTheCloseRequest) {
    ASSERT_TRUE(StartFrame()) << Log();
    frame->OnNotify(frame->GetFrameButton(GameFrame::CloseButton), NotifyLButton, kMouseDown, 0);
    MSG msg;
    bool closePosted = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        closePosted |= msg.message == WM_CLOSE && msg.hwnd == hwnd;
    EXPECT_TRUE(closePosted);
}

TEST_F(FrameTest, TheSayAndVoiceButtonsShowThePhrasesOfTheOwnVoice) {
    ASSERT_TRUE(StartFrame()) << Log();
    auto* say = static_cast<txtButton*>(frame->GetFrameButton(GameFrame::kSayButtonIndex));
    frame->OnNotify(say, NotifyLButton, kMouseDown, 0);
    EXPECT_TRUE(frame->EmoteBack()->IsVisible());
    EXPECT_EQ(frame->Emotes()->Row(0)->HasText() > 0, true);
    frame->EmoteBack()->Show(false);
    struct Case {
        std::uint8_t sex;
        uiButton* button;
        int kind;
    };
    const Case cases[] = {{1, frame->DialectButton(), kVoiceDialectMale},
                          {0, frame->DialectButton(), kVoiceDialectFemale},
                          {1, frame->NormalSpeechButton(), kVoiceNormalMale},
                          {0, frame->NormalSpeechButton(), kVoiceNormalFemale}};
    for (const Case& c : cases) {
        frame->GameView()->SetSexFlag(c.sex);
        frame->OnNotify(c.button, NotifyLButton, kMouseDown, 0);
        EXPECT_EQ(frame->Emotes()->GetVoiceKind(), c.kind);
        EXPECT_TRUE(frame->EmoteBack()->IsVisible());
    }
}

// Each named part missing from the pack ends the creation with its line.
TEST_F(FrameTest, EachMissingPictureFailsTheCreationWithItsLine) {
    struct Case {
        const char* resource;
        const char* line;  // none: no line
    };
    const Case cases[] = {
        {"frame.backfill", "创建m_lpFrameBackFill失败!"},
        {"frame.centerlogo", "创建m_lpFrameCenterLogo失败!"},
        {"frame.alphafill", "创建m_lpFrameAlphaFill失败!"},
        {"frame.chatinput", "创建m_lpFrameChatInput失败!"},
        {"frame.titleleft", "创建m_lpFrameTitleLeft失败!"},
        {"frame.titlecenter", "创建m_lpFrameTitleCenter失败!"},
        {"frame.titleright", "创建m_lpFrameTitleRight失败!"},
        {"frame.frame9gong", "创建frame边框失败!"},
        {"frame.playerlisttop", "创建playerlisttop失败!"},
        {"frame.playerlistcenter", "创建playerlistcenter失败!"},
        {"frame.playerlistbottom", "创建playerlistbottom失败!"},
        {"frame.ad", "创建广告边框失败!"},
        {"frame.chatview", nullptr},
        {"frame.buttonclose", "创建buttonclose失败!"},
        {"frame.buttonrestore", "创建buttonrestore失败!"},
        {"frame.buttonmax", "创建buttonmax失败!"},
        {"frame.buttonmin", "创建buttonmin失败!"},
        {"frame.buttonpay", "创建buttonpay失败!"},
        {"frame.buttonshop", "创建buttonshop失败!"},
        {"frame.buttonhelp", "创建buttonhelp失败!"},
        {"frame.buttonsetup", "创建buttonsetup失败!"},
        {"frame.buttonsendchat", "创建buttonsendchat失败!"},
        {"frame.buttonemote", "创建buttonemote失败!"},
        {"frame.vertscroll", "创建frame.vertscroll失败"},
        {"frame.horzscroll", "创建frame.horzscroll失败"},
        {"frame.ListHeaderL", "创建frame.ListHeaderL失败"},
        {"frame.ListHeaderM", "创建frame.ListHeaderM失败"},
        {"frame.ListHeaderR", "创建frame.ListHeaderR失败"},
        {"frame.emoteback", "创建表情背景失败!"},
        {"frame.emotefybutton", nullptr},
        {"frame.emotenormalbutton", nullptr},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        // In a child process with a description of its own: exit 0 when the creation failed
        // with the line, without a session, and left no frame behind.
        EXPECT_EXIT(
            {
                LoadResources(c.resource);
                const bool started = StartFrame();
                const std::string log = Log();
                const bool lined = !c.line || log.find(c.line) != std::string::npos;
                std::fprintf(stderr, "%s", log.c_str());
                ExitChild(!started && lined && socket.port == -1 && !GetFrameInterface() ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST_F(FrameTest, WithoutTheJokePictureTheSayButtonIsAHiddenTextButton) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LoadResources("frame.buttonjoke");
            if (!StartFrame()) ExitChild(2);
            auto* say = static_cast<txtButton*>(frame->GetFrameButton(GameFrame::kSayButtonIndex));
            const bool ok =
                std::strcmp(say->GetName(), "俏皮话") == 0 && say->GetWidth() == 150 &&
                say->GetHeight() == 18 && !say->IsVisible() && say->Caption() &&
                std::string(say->Caption()->GetText()) == "点击发送俏皮话            " &&
                say->Caption()->GetTextColor() == 0xFF000000u;
            ExitChild(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(FrameTest, ATableViewThatCannotBeMadeFailsTheCreation) {
    for (ViewKind kind : {ViewKind::kNone, ViewKind::kFailing}) {
        g_viewKind = kind;
        const std::size_t logStart = Log().size();
        EXPECT_FALSE(StartFrame());
        EXPECT_NE(Log().substr(logStart).find("创建游戏UI失败!"), std::string::npos) << Log();
        EXPECT_EQ(socket.port, -1);
    }
}

TEST_F(FrameTest, AFailedSessionStartFailsTheCreation) {
    EXPECT_FALSE(StartFrame({"client"}));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Warning: 错误 : 命令行数据不完整!"}));
}

TEST_F(FrameTest, ConnectionMessagesGoToTheSessionAndGameMessagesToTheView) {
    ASSERT_TRUE(StartFrame()) << Log();
    // Connected: the root hands the message to the frame and the session greets the server.
    frame->OnConnect(&socket, 0);
    Pump();
    EXPECT_FALSE(socket.sent.empty());
    // Two game messages queued by the connection reach the view in two frames, in order.
    const std::uint8_t a[3] = {1, 2, 3}, b[1] = {9};
    frame->QueuePacket(2001, a, 3);
    frame->QueuePacket(2002, b, 1);
    auto* view = static_cast<RecordingView*>(frame->GameView());
    frame->OnUpdate(0);
    ASSERT_EQ(view->packets.size(), 1u);
    EXPECT_EQ(view->packets[0].id, 2001);
    frame->OnUpdate(0);
    ASSERT_EQ(view->packets.size(), 2u);
    EXPECT_EQ(view->packets[1].id, 2002);
    EXPECT_EQ(view->packets[1].data, std::vector<std::uint8_t>{9});
    // The first player record turns the keep-alive on and makes the player's row.
    EXPECT_FALSE(frame->Session().KeepAliveEnabled());
    PlayerInfo info{};
    info.Set<std::uint32_t>(0, 1);
    info.Set<std::uint32_t>(4, 2);
    std::memcpy(info.bytes + 8, "mina", 5);
    frame->QueuePacket(4, info.bytes, PlayerInfo::kSize);
    frame->OnUpdate(0);
    EXPECT_TRUE(frame->Session().KeepAliveEnabled());
    EXPECT_EQ(frame->PlayerList()->UserCount(), 1u);
    EXPECT_NE(frame->PlayerList()->AddUser((1ull << 32) | 2, false), nullptr);
}

TEST_F(FrameTest, TheFrameGivesUpItsSocketFirstWhenItGoes) {
    ASSERT_TRUE(StartFrame()) << Log();
    EXPECT_EQ(socket.destroyed, 0);
    root->Destroy();
    root = nullptr;
    EXPECT_EQ(socket.destroyed, 1);
    EXPECT_EQ(GetFrameInterface(), nullptr);
}

TEST_F(FrameTest, WithoutASocketTheFrameStartsAndStaysSilent) {
    nettest::g_fakeSocket = nullptr;  // the network library makes none
    ASSERT_TRUE(StartFrame()) << Log();
    EXPECT_NE(Log().find("Can't create socket!"), std::string::npos);
    EXPECT_EQ(frame->GetSocket(), nullptr);
    const std::uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(frame->Send(1100, data, 4));
    frame->SendReady();
    // Messages from the server find no socket and are ignored; the frame goes on.
    const std::uint8_t notice[8] = {};
    frame->WndProc(WM_NET_PACKET, MAKEWPARAM(15, 8), reinterpret_cast<LPARAM>(notice));
    for (int i = 0; i < 3; ++i) frame->OnUpdate(0);
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FrameTest, SendRefusesMoreThanARelayHolds) {
    ASSERT_TRUE(StartFrame()) << Log();
    frame->OnConnect(&socket, 0);
    Pump();
    socket.sent.clear();
    std::vector<std::uint8_t> data(2041, 7);
    EXPECT_FALSE(frame->Send(1100, data.data(), 2041));
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_TRUE(frame->Send(1100, data.data(), 2040));
    EXPECT_EQ(socket.sent.size(), 2048u);
}

TEST_F(FrameTest, SeatsAndViewsFollowTheOwnSeat) {
    ASSERT_TRUE(StartFrame()) << Log();
    frame->SetSeatCount(0);
    EXPECT_EQ(frame->GetSeatCount(), 4);
    frame->SetSeatCount(9);
    EXPECT_EQ(frame->GetSeatCount(), 4);
    EXPECT_EQ(frame->GetSeatRecord(4), nullptr);
    EXPECT_NE(frame->GetSeatRecord(3), nullptr);
    EXPECT_EQ(frame->SeatToView(4), 0);
    EXPECT_EQ(frame->ViewToSeat(4), 0);
}

TEST_F(FrameTest, CountdownsReportEachSecondAndZeroOnceMore) {
    ASSERT_TRUE(StartFrame()) << Log();
    auto* view = static_cast<RecordingView*>(frame->GameView());
    EXPECT_EQ(frame->SetTimer(1, 3), 1);
    for (int i = 0; i < 5; ++i) frame->OnTimer(101);
    EXPECT_EQ(view->timers, (std::vector<std::pair<int, int>>{{1, 2}, {1, 1}, {1, 0}, {1, 0}}));
    EXPECT_EQ(frame->SetTimer(7, 0), 0);
    EXPECT_EQ(frame->SetTimer(2, 5), 1);
    EXPECT_EQ(frame->SetTimer(2, 0), 1);
    view->timers.clear();
    frame->OnTimer(102);
    EXPECT_TRUE(view->timers.empty());
}

TEST_F(FrameTest, TheCloseCountdownWritesItsLinesIntoTheChatView) {
    ASSERT_TRUE(StartFrame()) << Log();
    frame->WndProc(WM_NET_CONNECT, 0, 0);  // the connection failed
    for (int i = 0; i < 9; ++i) frame->OnTimer(GameFrame::kCloseTimer);
    const auto& lines = frame->TextView()->Lines();
    ASSERT_GE(lines.size(), 10u);
    const std::string last = lines.back();
    EXPECT_NE(last.find("自动关闭倒计时,剩余1秒"), std::string::npos) << last;
    EXPECT_NE(last.find("#966400"), std::string::npos) << last;  // a system line
    MSG msg;
    bool quit = false;
    frame->OnTimer(GameFrame::kCloseTimer);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) quit |= msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

}  // namespace
}  // namespace frametest
