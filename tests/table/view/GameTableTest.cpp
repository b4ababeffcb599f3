#include "table/GameTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/GlyphFont.h"
#include "engine/ui/GuiTypes.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiEditCtrl.h"
#include "engine/ui/uiRoot.h"
#include "engine/ui/uiTextCtrl.h"
#include "table/CardSprite.h"
#include "table/HandView.h"
#include "table/HintBoxes.h"
#include "table/HistoryPanels.h"
#include "table/SeatVideo.h"
#include "table/SeatWidgets.h"
#include "table/SettlePanel.h"
#include "table/SmallCards.h"
#include "table/TableDialogs.h"
#include "tests/table/ViewTable.h"
#include "tests/table/view/RecordingFrame.h"
#include "tests/table/view/TableFixture.h"
#include "tests/table/widgets/WidgetFixture.h"

using namespace ui;

namespace {

using tabletest::kViews;
using tabletest::RecordingFrame;

SeatRecord Record(int seat, const char* name, int sex = 1, int state = 0) {
    return tabletest::SeatAt(seat, name, sex, state);
}

class GameTableTest : public tabletest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        table = new GameTable(&frame);
        frame.logoWatch = table;
        ASSERT_TRUE(table->Create("游戏UI", 1, 1));
        ASSERT_TRUE(root->AddChild(table, 0, 0));
        table->SetSize(1024, 768);
        Pump();
    }

    std::string Name(int view) const {
        return table->NameText(static_cast<std::uint8_t>(view))->GetText();
    }
    bool TimerStart(std::initializer_list<std::uint8_t> bytes) {
        const std::vector<std::uint8_t> b(bytes);
        return table->OnPacket(1033, b.data(), static_cast<std::uint16_t>(b.size()));
    }

    RecordingFrame frame;
    GameTable* table = nullptr;
};

TEST_F(GameTableTest, CreationTellsTheFrameTheTablesVersionAndHidesTheSeats) {
    {
        // Until it is created the table tells the frame no version.
        RecordingFrame unmade;
        GameTable idle(&unmade);
        EXPECT_EQ(unmade.clientVersion, 0);
        EXPECT_EQ(unmade.reservedFlag, 0);
    }
    EXPECT_EQ(frame.clientVersion, 120081117);
    EXPECT_EQ(frame.reservedFlag, 1);
    EXPECT_FALSE(table->StartButton()->IsVisible());
    EXPECT_FALSE(table->Clock()->IsVisible());
    for (int v = 0; v < 4; ++v) {
        EXPECT_FALSE(table->Portrait(static_cast<std::uint8_t>(v))->IsVisible());
        EXPECT_FALSE(table->ReadySign(static_cast<std::uint8_t>(v))->IsVisible());
        EXPECT_EQ(Name(v), "");
    }
}

TEST_F(GameTableTest, ButtonsAfterCreation) {
    using B = TableButton;
    struct Case {
        B button;
        bool visible, enabled;
    } const cases[] = {
        {B::Start, false, true},      {B::Play, false, true},         {B::Hint, false, true},
        {B::Pass, false, true},       {B::Shout, false, true},        {B::NoShout, false, true},
        {B::Arrange, true, false},    {B::Sort, true, false},         {B::SeeCards, true, true},
        {B::AutoPlayOn, true, true},  {B::AutoPlayOff, false, true},  {B::LastHand, true, true},
        {B::HistoryOpen, true, true}, {B::HistoryClose, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        ASSERT_NE(table->Button(c.button), nullptr);
        EXPECT_EQ(table->Button(c.button)->IsVisible(), c.visible);
        EXPECT_EQ(table->Button(c.button)->IsEnabled(), c.enabled);
    }
}

// Every seat's elements at a table of 1024 x 768, at 805 x 743 (the table of the 1024 x 768
// window, less the 25-pixel title bar and the 219-pixel right panel) and at 1061 x 999 (the
// table of a window maximised on a 1280 x 1024 screen). Frames 126 x 156, seat numbers 176 x 24,
// empty hands 82 x 106, ready signs 64 x 28, pass signs 65 x 25, shout signs 56 x 24, names 120 x
// 20, warning lights 78 x 55, the clock 59 x 60, worked out by hand from the layout's rules.
TEST_F(GameTableTest, EverySeatsElementsStandAtTheirPlacesInBothSizes) {
    struct SeatPlaces {
        POINT frame, number, hand, remaining, played, last, ready, pass, shout, name, light, sign;
    };
    struct Size {
        int W, H, maximised;
        SeatPlaces views[4];
    } const sizes[] = {
        {1024,
         768,
         0,
         {
             {{10, 562},
              {10, 718},
              {501, 602},
              {501, 622},
              {471, 456},
              {471, 496},
              {480, 602},
              {479, 506},
              {141, 582},
              {13, 696},
              {126, 662},
              {146, 533}},
             {{888, 226},
              {838, 382},
              {806, 341},
              {806, 341},
              {756, 331},
              {801, 331},
              {824, 290},
              {783, 291},
              {868, 202},
              {891, 360},
              {815, 326},
              {925, 166}},
             {{449, 10},
              {424, 166},
              {471, 170},
              {471, 170},
              {471, 202},
              {471, 202},
              {480, 200},
              {479, 222},
              {580, 91},
              {452, 144},
              {376, 110},
              {577, 20}},
             {{10, 226},
              {10, 382},
              {136, 341},
              {136, 341},
              {186, 331},
              {136, 331},
              {141, 290},
              {196, 291},
              {100, 202},
              {13, 360},
              {126, 326},
              {40, 166}},
         }},
        {805,
         743,
         0,
         {
             {{10, 537},
              {10, 693},
              {391, 577},
              {391, 597},
              {361, 431},
              {361, 471},
              {370, 577},
              {370, 481},
              {141, 557},
              {13, 671},
              {126, 637},
              {146, 508}},
             {{669, 213},
              {619, 369},
              {587, 328},
              {587, 328},
              {537, 318},
              {582, 318},
              {605, 277},
              {564, 279},
              {649, 189},
              {672, 347},
              {596, 313},
              {706, 153}},
             {{339, 10},
              {314, 166},
              {361, 170},
              {361, 170},
              {361, 202},
              {361, 202},
              {370, 200},
              {370, 222},
              {470, 91},
              {342, 144},
              {266, 110},
              {467, 20}},
             {{10, 213},
              {10, 369},
              {136, 328},
              {136, 328},
              {186, 318},
              {136, 318},
              {141, 277},
              {196, 279},
              {100, 189},
              {13, 347},
              {126, 313},
              {40, 153}},
         }},
        {1061,
         999,
         1,
         {
             {{10, 793},
              {10, 949},
              {519, 833},
              {519, 853},
              {489, 687},
              {489, 727},
              {498, 833},
              {498, 737},
              {141, 813},
              {13, 927},
              {126, 893},
              {146, 764}},
             {{925, 341},
              {875, 497},
              {843, 456},
              {843, 456},
              {793, 446},
              {838, 446},
              {861, 405},
              {820, 407},
              {905, 317},
              {928, 475},
              {852, 441},
              {962, 281}},
             {{467, 10},
              {442, 166},
              {489, 170},
              {489, 170},
              {489, 202},
              {489, 202},
              {498, 200},
              {498, 222},
              {598, 91},
              {470, 144},
              {394, 110},
              {595, 20}},
             {{10, 341},
              {10, 497},
              {136, 456},
              {136, 456},
              {186, 446},
              {136, 446},
              {141, 405},
              {196, 407},
              {100, 317},
              {13, 475},
              {126, 441},
              {40, 281}},
         }},
    };
    for (const Size& size : sizes) {
        frame.maximised = size.maximised;
        table->SetSize(size.W, size.H);
        for (std::uint8_t v = 0; v < 4; ++v) {
            SCOPED_TRACE(testing::Message() << size.W << " view " << int(v));
            const SeatPlaces& p = size.views[v];
            const std::pair<const GUI*, POINT> places[] = {
                {table->SeatVideoFrame(v), p.frame},
                {table->SeatStrip(v), p.number},
                {table->Hand(v), p.hand},
                {table->Remaining(v), p.remaining},
                {table->Played(v), p.played},
                {table->LastTrick(v), p.last},
                {table->ReadySign(v), p.ready},
                {table->PassSign(v), p.pass},
                {table->LastTrickPassSign(v), p.pass},
                {table->ShoutSign(v), p.shout},
                {table->NameText(v), p.name},
                {table->Effects().WarningLight(v), p.light},
            };
            for (const auto& [element, at] : places) {
                SCOPED_TRACE(element->GetName());
                EXPECT_EQ(element->GetX(), at.x);
                EXPECT_EQ(element->GetY(), at.y);
            }
            const POINT sign = table->SignPosition(size.W, size.H, v);
            EXPECT_EQ(sign.x, p.sign.x);
            EXPECT_EQ(sign.y, p.sign.y);
        }
    }
}

// The elements the table makes, with their names and sizes, as they stand after creation.
TEST_F(GameTableTest, ElementsAreMadeWithTheirNamesAndSizes) {
    struct Case {
        const GUI* element;
        const char* name;
        int w, h;
        bool visible, input;
    };
    std::vector<Case> cases = {
        {table->SettingsBox(), "设置对话框", 259, 150, false, true},
        {table->InfoPanel(), "游戏信息", -1, -1, false, false},
        {table->SingleCard(), "牌", 82, 106, false, false},
        {table->BankerSign(), "庄家标志", 28, 29, false, false},
        {table->PartnerSign(), "明鸡标志", 41, 53, false, false},
        {table->FirstOutSign(), "1游标志", 49, 42, false, false},
        {table->SecondOutSign(), "2游标志", 49, 42, false, false},
        {table->Clock(), "时钟", 59, 60, false, false},
        {table->History(), "历史记录框", 242, 108, true, false},
        {table->ExitPrompt(), "退出对话框", 259, 150, false, true},
        {table->SeeCardsDialog(), "申请看牌对话框", 259, 150, false, true},
        {table->Settlement(), "结算框", -1, -1, false, true},
    };
    for (std::uint8_t v = 1; v < 4; ++v) {
        cases.push_back({table->SmallCards(v), "玩家小牌区", -1, -1, false, false});
    }
    const char* handNames[4][3] = {
        {"玩家0手牌区", "玩家0剩余牌区", "玩家0出牌区"},
        {"玩家1手牌区", "玩家1剩余牌区", "玩家1出牌区"},
        {"玩家2手牌区", "玩家2剩余牌区", "玩家2出牌区"},
        {"玩家3手牌区", "玩家3剩余牌区", "玩家3出牌区"},
    };
    for (std::uint8_t v = 0; v < 4; ++v) {
        const Case seat[] = {
            {table->SeatVideoFrame(v), "视频外框", 126, 156, true, true},
            {table->SeatStrip(v), "信息", 176, 24, true, false},
            {table->NameText(v), "玩家名字", 120, 20, true, false},
            {table->Portrait(v), "视频秀", 114, 104, false, false},
            {table->ReadySign(v), "开始标志", 64, 28, false, false},
            {table->ShoutSign(v), "吼牌标志", 56, 24, false, false},
            {table->Hand(v), handNames[v][0], 82, 106, true, false},
            {table->Remaining(v), handNames[v][1], 82, 106, true, v == 0},
            {table->Played(v), handNames[v][2], 82, 106, true, false},
            {table->LastTrick(v), handNames[v][2], 82, 106, true, false},
            {table->PassSign(v), "放弃标志", 65, 25, false, false},
            {table->LastTrickPassSign(v), "放弃标志", 65, 25, false, false},
            {table->AutoPlaySign(v), "托管标志", 85, 26, false, false},
            {table->Effects().WarningLight(v), "警告灯", 78, 55, false, false},
            {table->VideoButton(v), "视频按钮", 36, 18, false, true},
            {table->VideoOffButton(v), "视频按钮", 36, 18, false, true},
        };
        cases.insert(cases.end(), std::begin(seat), std::end(seat));
    }
    for (const Case& c : cases) {
        ASSERT_NE(c.element, nullptr) << c.name;
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.element->GetName(), c.name);
        if (c.w >= 0) {
            EXPECT_EQ(c.element->GetWidth(), c.w);
            EXPECT_EQ(c.element->GetHeight(), c.h);
        }
        EXPECT_EQ(c.element->IsVisible(), c.visible);
        EXPECT_EQ(c.element->IsInputEnabled(), c.input);
    }
    // Portraits show their pictures inside the seat's frame; the single card is centred.
    for (std::uint8_t v = 0; v < 4; ++v)
        EXPECT_EQ(table->Portrait(v)->GetParent(), table->SeatVideoFrame(v));
    EXPECT_EQ(table->SingleCard()->GetX(), (1024 - 82) / 2);
    EXPECT_EQ(table->SingleCard()->GetY(), (768 - 106) / 2);
}

// The table's children in drawing order (later ones drawn above earlier ones), written out
// from the creation steps: the logo is asked for before any child exists, the four seats follow
// the table's buttons, view 0's hand, played and last-trick views are brought above the hint
// boxes, and the effects and dialogs come last. Picture sizes are those of the built pack.
TEST_F(GameTableTest, ChildrenAreMadeInDrawingOrder) {
    const std::vector<RecordingFrame::LogoRequest> logo = {{"game.buttons", 267, 375, 75, 21, 0}};
    EXPECT_EQ(frame.logos, logo);

    struct Row {
        std::string name;
        int w, h;
        bool visible;
    };
    std::vector<Row> expected = {
        {"设置对话框", 259, 150, false}, {"开始按钮", 80, 30, false},
        {"出牌按钮", 80, 30, false},     {"提示按钮", 80, 30, false},
        {"放弃按钮", 80, 30, false},     {"吼牌按钮", 80, 30, false},
        {"放弃吼牌按钮", 80, 30, false}, {"游戏信息", 1, 1, false},
        {"理牌按钮", 80, 30, true},      {"排序按钮", 80, 30, true},
        {"申请看牌按钮", 80, 30, true},  {"托管按钮", 80, 30, true},
        {"解除托管按钮", 80, 30, false}, {"上一手按钮", 80, 30, true},
    };
    // One seat; the portrait is the video frame's child. "%d" is the view; a mark of true is
    // one of view 0's views that stands further up.
    struct SeatRow {
        Row row;
        bool raisedForView0;
    };
    const SeatRow seat[] = {
        {{"视频外框", 126, 156, true}, false},      {{"信息", 176, 24, true}, false},
        {{"玩家名字", 120, 20, true}, false},       {{"开始标志", 64, 28, false}, false},
        {{"吼牌标志", 56, 24, false}, false},       {{"玩家%d手牌区", 82, 106, true}, true},
        {{"玩家%d剩余牌区", 82, 106, true}, false}, {{"玩家%d出牌区", 82, 106, true}, true},
        {{"玩家%d出牌区", 82, 106, true}, true},    {{"放弃标志", 65, 25, false}, false},
        {{"放弃标志", 65, 25, false}, false},       {{"托管标志", 85, 26, false}, false},
        {{"警告灯", 78, 55, false}, false},         {{"视频按钮", 36, 18, false}, false},
        {{"视频按钮", 36, 18, false}, false},
    };
    for (int v = 0; v < 4; ++v) {
        for (const SeatRow& s : seat) {
            if (v == 0 && s.raisedForView0) continue;
            Row r = s.row;
            if (const auto at = r.name.find("%d"); at != std::string::npos) {
                r.name.replace(at, 2, std::to_string(v));
            }
            expected.push_back(r);
        }
    }
    const Row tail[] = {
        {"有朋友牌", 240, 60, false},    {"奖励提示", 260, 90, false},
        {"奖状", 360, 280, false},       {"玩家0手牌区", 82, 106, true},
        {"玩家0出牌区", 82, 106, true},  {"玩家0出牌区", 82, 106, true},
        {"玩家小牌区", 1, 1, false},     {"玩家小牌区", 1, 1, false},
        {"玩家小牌区", 1, 1, false},     {"牌", 82, 106, false},
        {"庄家标志", 28, 29, false},     {"明鸡标志", 41, 53, false},
        {"1游标志", 49, 42, false},      {"2游标志", 49, 42, false},
        {"时钟", 59, 60, false},         {"历史记录框", 242, 108, true},
        {"打开历史按钮", 24, 20, true},  {"关闭历史按钮", 24, 20, false},
        {"三连对动画", 491, 121, false}, {"火箭动画", 135, 506, false},
        {"接风动画", 455, 100, false},   {"摇摆动画", 210, 147, false},
        {"摇摆动画", 420, 294, false},   {"明鸡动画", 200, 200, false},
        {"510k动画", 300, 120, false},   {"滚刀动画", 240, 90, false},
        {"滚刀动画", 500, 400, false},   {"河马动画", 300, 220, false},
        {"炸弹动画", 300, 300, false},   {"炸弹动画", 300, 300, false},
        {"退出对话框", 259, 150, false}, {"申请看牌对话框", 259, 150, false},
        {"结算框", 530, 260, false},
    };
    expected.insert(expected.end(), std::begin(tail), std::end(tail));

    ASSERT_EQ(table->GetChildCount(), expected.size());
    for (std::uint32_t i = 0; i < expected.size(); ++i) {
        const GUI* child = table->GetChild(i);
        const Row& e = expected[i];
        SCOPED_TRACE(testing::Message() << "child " << i << " " << e.name);
        EXPECT_EQ(child->GetName(), e.name);
        EXPECT_EQ(child->GetWidth(), e.w);
        EXPECT_EQ(child->GetHeight(), e.h);
        EXPECT_EQ(child->IsVisible(), e.visible);
    }
    // The named members are the children at their places.
    EXPECT_EQ(table->GetChild(0), table->SettingsBox());
    EXPECT_EQ(table->GetChild(14), table->SeatVideoFrame(0));
    EXPECT_EQ(table->GetChild(74), table->Hand(0));
    EXPECT_EQ(table->GetChild(75), table->Played(0));
    EXPECT_EQ(table->GetChild(76), table->LastTrick(0));
    EXPECT_EQ(table->GetChild(86), table->History());
    EXPECT_EQ(table->GetChild(103), table->Settlement());
}

TEST_F(GameTableTest, ButtonsStandAboveTheOwnHandAndInTheRightColumn) {
    // 80 x 30 buttons, 24 wide history buttons; the empty own hand is a card high, at
    // y = H - 106 - 60.
    using B = TableButton;
    ASSERT_EQ(table->Hand(0)->GetHeight(), 106);
    struct Size {
        int W, H, maximised, handY;
        std::vector<std::pair<B, POINT>> places;
    } const sizes[] = {
        {1024,
         768,
         0,
         602,
         {
             {B::Start, {472, 562}},
             {B::Play, {472, 552}},
             {B::Pass, {388, 552}},
             {B::Hint, {556, 552}},
             {B::NoShout, {430, 552}},
             {B::Shout, {514, 552}},
             {B::Arrange, {940, 714}},
             {B::Sort, {940, 682}},
             {B::AutoPlayOn, {940, 650}},
             {B::AutoPlayOff, {940, 650}},
             {B::LastHand, {940, 618}},
             {B::SeeCards, {940, 586}},
             {B::HistoryOpen, {995, 5}},
             {B::HistoryClose, {995, 5}},
         }},
        {805,
         743,
         0,
         577,
         {
             {B::Start, {362, 537}},
             {B::Play, {362, 527}},
             {B::Pass, {278, 527}},
             {B::Hint, {446, 527}},
             {B::NoShout, {320, 527}},
             {B::Shout, {404, 527}},
             {B::Arrange, {721, 689}},
             {B::Sort, {721, 657}},
             {B::AutoPlayOn, {721, 625}},
             {B::AutoPlayOff, {721, 625}},
             {B::LastHand, {721, 593}},
             {B::SeeCards, {721, 561}},
             {B::HistoryOpen, {776, 5}},
             {B::HistoryClose, {776, 5}},
         }},
        {1061,
         999,
         1,
         833,
         {
             {B::Start, {490, 793}},
             {B::Play, {490, 783}},
             {B::Pass, {406, 783}},
             {B::Hint, {574, 783}},
             {B::NoShout, {448, 783}},
             {B::Shout, {532, 783}},
             {B::Arrange, {977, 945}},
             {B::Sort, {977, 913}},
             {B::AutoPlayOn, {977, 881}},
             {B::AutoPlayOff, {977, 881}},
             {B::LastHand, {977, 849}},
             {B::SeeCards, {977, 817}},
             {B::HistoryOpen, {1032, 5}},
             {B::HistoryClose, {1032, 5}},
         }},
    };
    for (const Size& size : sizes) {
        frame.maximised = size.maximised;
        table->SetSize(size.W, size.H);
        ASSERT_EQ(table->Hand(0)->GetY(), size.handY);
        for (const auto& [button, at] : size.places) {
            SCOPED_TRACE(testing::Message() << size.W << " button " << static_cast<int>(button));
            EXPECT_EQ(table->Button(button)->GetX(), at.x);
            EXPECT_EQ(table->Button(button)->GetY(), at.y);
        }
        // The history box hangs below the open button.
        EXPECT_EQ(table->History()->GetX(), size.places.back().second.x);
        EXPECT_EQ(table->History()->GetY(), 5 + table->Button(B::HistoryOpen)->GetHeight());
    }
}

TEST_F(GameTableTest, SideHandsHoldFewerCardsPerRowInTheNormalSize) {
    for (int maximised : {0, 1}) {
        frame.maximised = maximised;
        table->SetSize(1000, 700);
        table->SetSize(1024, 768);
        const std::uint32_t side = maximised ? 14 : 9, across = maximised ? 27 : 14;
        for (std::uint8_t v : {1, 3}) {
            EXPECT_EQ(table->Hand(v)->GetPerRow(), side);
            EXPECT_EQ(table->Remaining(v)->GetPerRow(), side);
            EXPECT_EQ(table->Played(v)->GetPerRow(), across);
            EXPECT_EQ(table->Hand(v)->GetXStep(), 18);
            EXPECT_EQ(table->Hand(v)->GetYStep(), 30);
        }
        EXPECT_EQ(table->Hand(2)->GetPerRow(), across);
        EXPECT_EQ(table->Played(2)->GetPerRow(), 27u);
    }
    // The top seat's last trick lies exactly on its played cards.
    EXPECT_EQ(table->LastTrick(2)->GetX(), table->Played(2)->GetX());
    EXPECT_EQ(table->LastTrick(2)->GetY(), table->Played(2)->GetY());
}

TEST_F(GameTableTest, SignsOfTheSeats) {
    // 65 x 25 pass signs, 85 x 26 auto-play signs; 1024 x 768.
    const RECT right = GameTable::VideoFrameRect(1024, 768, 1);
    EXPECT_EQ(table->PassSign(1)->GetX(), right.left - 65 - 40);
    EXPECT_EQ(table->PassSign(1)->GetY(), (768 - 25) / 2 - 80);
    EXPECT_EQ(table->PassSign(0)->GetX(), (1024 - 65) / 2);
    EXPECT_EQ(table->PassSign(0)->GetY(), table->Played(0)->GetY() + 50);
    for (std::uint8_t v = 0; v < 4; ++v) {
        EXPECT_FALSE(table->PassSign(v)->IsVisible());
        EXPECT_EQ(table->LastTrickPassSign(v)->GetX(), table->PassSign(v)->GetX());
        EXPECT_EQ(table->LastTrickPassSign(v)->GetY(), table->PassSign(v)->GetY());
        const RECT vf = GameTable::VideoFrameRect(1024, 768, v);
        EXPECT_EQ(table->AutoPlaySign(v)->GetX(), vf.left + (126 - 85) / 2);
        EXPECT_EQ(table->AutoPlaySign(v)->GetY(), vf.top + (156 - 26) / 2);
    }
    // The out signs stand where the clock would for their seats' views; none hides them.
    EXPECT_FALSE(table->FirstOutSign()->IsVisible());
    EXPECT_FALSE(table->SecondOutSign()->IsVisible());
    const POINT top = table->SignPosition(1024, 768, 2);
    const RECT topFrame = GameTable::VideoFrameRect(1024, 768, 2);
    EXPECT_EQ(top.x, topFrame.right + 2);
    EXPECT_EQ(top.y, 20);
    const POINT own = table->SignPosition(1024, 768, 0);
    EXPECT_EQ(own.x, 126 + 20);
    EXPECT_EQ(own.y, 768 - 156 - 50 - 59 / 2);
    const POINT none = table->SignPosition(1024, 768, 4);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

TEST_F(GameTableTest, DraggedPanelsStayInsideTheTable) {
    GUI* settle = table->Settlement();
    const int w = settle->GetWidth(), h = settle->GetHeight();
    ASSERT_GT(w, 0);
    struct Case {
        POINT in, out;
    } const cases[] = {
        {{-40, 100}, {0, 100}},
        {{50, 10}, {50, 30}},
        {{2000, 2000}, {1024 - w, 768 - h + 30}},
        {{100, 200}, {100, 200}},
    };
    for (const Case& c : cases) {
        POINT p = c.in;
        table->OnChildDrag(settle, &p);
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
    }
    // Other children go where they are dragged.
    POINT p{-40, 5};
    table->OnChildDrag(table->History(), &p);
    EXPECT_EQ(p.x, -40);
    EXPECT_EQ(p.y, 5);
    // The panels start hidden; the settlement panel below the centre, the dialogs centred.
    EXPECT_FALSE(settle->IsVisible());
    EXPECT_EQ(settle->GetX(), (1024 - w) / 2);
    EXPECT_EQ(settle->GetY(), (768 - h) / 2 + 50);
    for (int v = 1; v < 4; ++v)
        EXPECT_FALSE(table->SmallCards(static_cast<std::uint8_t>(v))->IsVisible());
    EXPECT_EQ(table->SmallCards(0), nullptr);
}

TEST_F(GameTableTest, BankerAndPartnerSigns) {
    table->SetOwnSeat(1);
    table->PlaceBankerSign(3);  // seat index 2: the right seat from own seat 1
    const RECT right = GameTable::VideoFrameRect(1024, 768, 1);
    EXPECT_TRUE(table->BankerSign()->IsVisible());
    EXPECT_EQ(table->BankerSign()->GetX(), right.left + 2);
    EXPECT_EQ(table->BankerSign()->GetY(), right.top + 2);
    for (int none : {0, 5}) {
        table->PlaceBankerSign(3);
        table->PlaceBankerSign(none);
        EXPECT_FALSE(table->BankerSign()->IsVisible()) << none;
    }
    // 41 x 53: left of the right seat's frame, right of the own seat's.
    table->PlacePartnerSign(3);
    EXPECT_EQ(table->PartnerSign()->GetX(), right.left - 41);
    EXPECT_EQ(table->PartnerSign()->GetY(), right.top + (156 - 53) / 2);
    for (int none : {-1, 0, 5}) {
        table->PlacePartnerSign(none);
        EXPECT_TRUE(table->PartnerSign()->IsVisible()) << none;
        EXPECT_EQ(table->PartnerSign()->GetX(), right.left - 41);
    }
    table->PlacePartnerSign(2);
    const RECT own = GameTable::VideoFrameRect(1024, 768, 0);
    EXPECT_EQ(table->PartnerSign()->GetX(), own.right);
}

TEST_F(GameTableTest, PlayersSitAtTheirViewsFromEveryOwnSeat) {
    for (int own = 0; own < 4; ++own) {
        table->OnPlayerAllLeave();
        table->SetOwnSeat(static_cast<std::uint8_t>(own));
        table->OnPlayerEntered(Record(own, "me"), 1);
        for (int seat = 0; seat < 4; ++seat) {
            if (seat != own)
                table->OnPlayerEntered(Record(seat, ("p" + std::to_string(seat)).c_str()), 0);
        }
        for (int seat = 0; seat < 4; ++seat) {
            SCOPED_TRACE(testing::Message() << "own " << own << " seat " << seat);
            const int v = kViews[own][seat];
            EXPECT_EQ(Name(v), seat == own ? "me" : "p" + std::to_string(seat));
            EXPECT_TRUE(table->Portrait(static_cast<std::uint8_t>(v))->IsVisible());
        }
    }
}

// From every own seat, each seat's record reaches its own view: the voice by the record's sex,
// the ready sign, and the start countdown that view owns, stopped by any state of its player.
TEST_F(GameTableTest, SeatRecordsReachTheirViewsFromEveryOwnSeat) {
    for (int own = 0; own < 4; ++own) {
        table->OnPlayerAllLeave();
        table->SetOwnSeat(static_cast<std::uint8_t>(own));
        for (int seat = 0; seat < 4; ++seat) {
            const int sex = seat % 2;  // seats 1 and 3 male
            table->OnPlayerEntered(Record(seat, "p", sex), seat == own ? 1 : 0);
        }
        for (int seat = 0; seat < 4; ++seat) {
            SCOPED_TRACE(testing::Message() << "own " << own << " seat " << seat);
            const auto v = static_cast<std::uint8_t>(kViews[own][seat]);
            EXPECT_EQ(table->State().sexFlags[v], seat % 2);
            const int frame0 = seat % 2 ? 0 : 4;  // male pictures 0-3, female 4-7
            EXPECT_GE(table->PortraitFrame(v), frame0);
            EXPECT_LE(table->PortraitFrame(v), frame0 + 3);
            EXPECT_TRUE(table->VideoButton(v)->IsVisible());
            EXPECT_FALSE(table->VideoOffButton(v)->IsVisible());

            frame.timers.clear();
            table->SetStartCountdown(v, 12);
            ASSERT_EQ(frame.timers, (std::vector<std::pair<int, int>>{{1004, 12}}));
            // Another seat's state leaves the countdown running; a state 1 shows no sign.
            table->OnPlayerStatus(Record((seat + 1) % 4, "p", 1, 1));
            EXPECT_EQ(table->State().countdownOwner, v);
            table->OnPlayerStatus(Record(seat, "p", 1, 1));
            EXPECT_FALSE(table->ReadySign(v)->IsVisible());
            EXPECT_EQ(frame.timers.back(), (std::pair<int, int>{1004, 0}));
            EXPECT_EQ(table->State().countdownOwner, kNoView);
            table->OnPlayerStatus(Record(seat, "p", 1, 2));
            EXPECT_TRUE(table->ReadySign(v)->IsVisible());
            EXPECT_EQ(frame.timers.size(), 2u);  // nothing more to stop
        }
        // Leaving hides the ready sign and the portrait and clears the voice.
        table->OnPlayerLeft(Record((own + 2) % 4, "p"), 0);
        EXPECT_FALSE(table->ReadySign(2)->IsVisible());
        EXPECT_FALSE(table->Portrait(2)->IsVisible());
        EXPECT_EQ(table->State().sexFlags[2], 0);
        EXPECT_TRUE(table->ReadySign(0)->IsVisible());
    }
}

TEST_F(GameTableTest, SeatsStandWhereTheirViewsAre) {
    // 1024 x 768: the own seat's frame at the bottom left, right, top centre, left.
    const RECT own = GameTable::VideoFrameRect(1024, 768, 0);
    EXPECT_EQ(own.left, 10);
    EXPECT_EQ(own.top, 768 - 156 - 50);
    const RECT right = GameTable::VideoFrameRect(1024, 768, 1);
    EXPECT_EQ(right.left, 1024 - 126 - 10);
    EXPECT_EQ(right.top, (768 - 156) / 2 - 80);
    const RECT top = GameTable::VideoFrameRect(1024, 768, 2);
    EXPECT_EQ(top.left, (1024 - 126) / 2);
    EXPECT_EQ(top.top, 10);
    const RECT left = GameTable::VideoFrameRect(1024, 768, 3);
    EXPECT_EQ(left.left, 10);
    EXPECT_EQ(left.top, (768 - 156) / 2 - 80);
    const RECT none = GameTable::VideoFrameRect(1024, 768, 4);
    EXPECT_EQ(none.right - none.left, 0);
    // The name at the frame's centre across, 12 pixels above its bottom edge's middle band.
    uiTextCtrl* name = table->NameText(2);
    EXPECT_EQ(name->GetX(), top.left + (126 - 120) / 2);
    EXPECT_EQ(name->GetY(), top.top + (156 - 20) / 2 + 78 - 12);
    // The portrait stands inside the seat's video frame, which stands at the seat's place.
    EXPECT_EQ(table->Portrait(1)->GetParent(), table->SeatVideoFrame(1));
    EXPECT_EQ(table->Portrait(1)->GetScreenX() - table->GetScreenX(), right.left + 6);
    EXPECT_EQ(table->Portrait(1)->GetScreenY() - table->GetScreenY(), right.top + 7);
}

TEST_F(GameTableTest, ASeatOutsideTheRangeIsNobodysNotTheOwn) {
    table->SetOwnSeat(1);
    table->OnPlayerEntered(Record(1, "me"), 1);
    table->OnPlayerEntered(Record(4, "stray"), 0);
    table->OnPlayerEntered(Record(255, "stray"), 1);
    for (int v = 0; v < 4; ++v) EXPECT_EQ(Name(v), v == 0 ? "me" : "");
    table->OnPlayerLeft(Record(4, ""), 0);
    table->OnPlayerStatus(Record(4, "", 1, 2));
    EXPECT_EQ(Name(0), "me");
    EXPECT_FALSE(table->ReadySign(0)->IsVisible());
}

TEST_F(GameTableTest, OnlookersChangeNoSeatAndFemalePortraitsAreFemale) {
    table->SetOwnSeat(0);
    table->OnPlayerEntered(Record(2, "watcher", 1, 5), 0);
    EXPECT_EQ(Name(2), "");
    EXPECT_FALSE(table->Portrait(2)->IsVisible());
    for (int i = 0; i < 40; ++i) {
        table->OnPlayerEntered(Record(3, "her", 0), 0);
        EXPECT_GE(table->PortraitFrame(3), 4);
        EXPECT_LE(table->PortraitFrame(3), 7);
        table->OnPlayerEntered(Record(1, "him", 1), 0);
        EXPECT_GE(table->PortraitFrame(1), 0);
        EXPECT_LE(table->PortraitFrame(1), 3);
    }
    EXPECT_EQ(table->State().sexFlags[3], 0);
    EXPECT_EQ(table->State().sexFlags[1], 1);
}

TEST_F(GameTableTest, LeavingEmptiesTheSeatButKeepsTheName) {
    table->SetOwnSeat(0);
    table->OnPlayerEntered(Record(0, "me"), 1);
    table->OnPlayerEntered(Record(3, "gone"), 0);
    table->OnPlayerStatus(Record(3, "gone", 1, 2));
    ASSERT_TRUE(table->ReadySign(3)->IsVisible());
    table->OnPlayerLeft(Record(3, "gone"), 0);
    EXPECT_EQ(Name(3), "");
    EXPECT_FALSE(table->ReadySign(3)->IsVisible());
    EXPECT_FALSE(table->Portrait(3)->IsVisible());
    EXPECT_EQ(std::string(table->State().previousNames[3].data()), "gone");
    table->OnPlayerAllLeave();
    EXPECT_EQ(Name(0), "");
    EXPECT_EQ(std::string(table->State().previousNames[0].data()), "me");
}

TEST_F(GameTableTest, TheOwnEntryClearsTheLastGamesSignsAndButtons) {
    table->SetOwnSeat(0);
    table->SetOwnMode(1);
    table->PlaceBankerSign(2);
    table->PlacePartnerSign(3);
    table->Clock()->Show(true);
    for (TableButton b : {TableButton::Play, TableButton::Pass, TableButton::Hint,
                          TableButton::Shout, TableButton::NoShout})
        table->Button(b)->Show(true);
    table->PassSign(1)->Show(true);
    std::vector<CardRecord> cards = tabletest::Cards({5, 18});
    table->Played(2)->SetCards(cards.data(), 2, true);
    table->OnPlayerEntered(Record(0, "me"), 1);
    EXPECT_FALSE(table->BankerSign()->IsVisible());
    EXPECT_FALSE(table->PartnerSign()->IsVisible());
    EXPECT_FALSE(table->Clock()->IsVisible());
    for (TableButton b : {TableButton::Play, TableButton::Pass, TableButton::Hint,
                          TableButton::Shout, TableButton::NoShout})
        EXPECT_FALSE(table->Button(b)->IsVisible()) << static_cast<int>(b);
    EXPECT_FALSE(table->PassSign(1)->IsVisible());
    EXPECT_EQ(table->Played(2)->Cards().size(), 0u);
    // Another player's entry clears nothing.
    table->PlaceBankerSign(2);
    table->OnPlayerEntered(Record(2, "other"), 0);
    EXPECT_TRUE(table->BankerSign()->IsVisible());
}

TEST_F(GameTableTest, TheScoreHistoryFollowsThePlayersAtTheSeats) {
    const auto rows = [this] { return tabletest::HistoryNames(*table); };
    using Rows = std::vector<std::string>;
    table->SetOwnSeat(1);
    table->OnPlayerEntered(Record(1, "me"), 1);
    EXPECT_EQ(rows(), (Rows{"me", "", "", ""}));
    table->OnPlayerEntered(Record(3, "top"), 0);   // view 2
    table->OnPlayerEntered(Record(0, "left"), 0);  // view 3
    table->OnPlayerEntered(Record(2, "watcher", 1, 5), 0);
    EXPECT_EQ(rows(), (Rows{"me", "top", "left", ""}));
    table->OnPlayerLeft(Record(3, "top"), 0);
    EXPECT_EQ(rows(), (Rows{"me", "left", "", ""}));
}

// The small cards of another seat: 23 x 31 pictures in rows of 7 at the sides and 27 at the
// top, below the seat's number (176 x 24), placed again when the table's size changes.
TEST_F(GameTableTest, SmallCardsStandBelowTheirSeatsNumber) {
    table->SetOwnSeat(0);
    table->SetOwnMode(1);
    struct Case {
        std::uint8_t seat, count;
        int W, H, maximised;
        int x, y, w, h;
    } const cases[] = {
        // Right: 10 cards, 7 a row: 161 x 62 at (1024 - 161 - 10, 382 + 24 + 2).
        {1, 10, 1024, 768, 0, 853, 408, 161, 62},
        // Top: 10 cards in one row: 230 x 31 at ((1024 - 230) / 2, 166 + 24 + 2).
        {2, 10, 1024, 768, 0, 397, 192, 230, 31},
        // Left: 3 cards: 69 x 31 at (10, 408).
        {3, 3, 1024, 768, 0, 10, 408, 69, 31},
        // Right again at 1061 x 999: the number at y = 341 + 156 = 497.
        {1, 10, 1061, 999, 1, 890, 523, 161, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.seat) << " at " << c.W);
        frame.maximised = c.maximised;
        table->SetSize(1024, 768);
        std::vector<std::uint8_t> m(29, 0);
        m[0] = c.seat;
        m[1] = c.count;
        for (int i = 0; i < c.count; ++i) m[2 + i] = static_cast<std::uint8_t>(i + 1);
        ASSERT_TRUE(table->OnPacket(1041, m.data(), 29));
        table->SetSize(c.W, c.H);
        SmallCardRow* row = table->SmallCards(c.seat);
        EXPECT_TRUE(row->IsVisible());
        EXPECT_EQ(row->GetPerRow(), c.seat == 2 ? 27u : 7u);
        EXPECT_EQ(row->GetChildCount(), c.count);
        EXPECT_EQ(row->GetWidth(), c.w);
        EXPECT_EQ(row->GetHeight(), c.h);
        EXPECT_EQ(row->GetX(), c.x);
        EXPECT_EQ(row->GetY(), c.y);
    }
}

TEST_F(GameTableTest, TheStartCountdownRunsOnceAndStopsWhenTheOwnPlayerIsReady) {
    table->SetOwnSeat(2);
    table->OnPlayerEntered(Record(2, "me"), 1);
    EXPECT_FALSE(TimerStart({1, 15, 0, 0}));        // one byte short
    EXPECT_FALSE(TimerStart({1, 15, 0, 0, 0, 0}));  // one byte long
    EXPECT_TRUE(TimerStart({0, 15, 0, 0, 0}));      // no start
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_TRUE(TimerStart({1, 15, 0, 0, 0}));
    EXPECT_TRUE(TimerStart({1, 9, 0, 0, 0}));  // a second start does not restart it
    ASSERT_EQ(frame.timers, (std::vector<std::pair<int, int>>{{1004, 15}}));
    EXPECT_EQ(table->State().countdownOwner, 0);

    table->OnPlayerStatus(Record(3, "other", 1, 2));  // another player's ready
    EXPECT_EQ(frame.timers.size(), 1u);
    EXPECT_TRUE(table->ReadySign(1)->IsVisible());

    table->Clock()->Show(true);
    table->OnPlayerStatus(Record(2, "me", 1, 2));
    EXPECT_EQ(frame.timers.back(), (std::pair<int, int>{1004, 0}));
    EXPECT_FALSE(table->Clock()->IsVisible());
    EXPECT_TRUE(table->ReadySign(0)->IsVisible());
    EXPECT_EQ(table->State().countdownOwner, kNoView);
}

TEST_F(GameTableTest, TheStartButtonSendsReadyAndDefusesTheCountdown) {
    table->ShowStartButton(0);
    EXPECT_FALSE(table->StartButton()->IsVisible());
    table->ShowStartButton(1);
    EXPECT_TRUE(table->StartButton()->IsVisible());
    table->ShowStartButton(0);  // 0 changes nothing
    EXPECT_TRUE(table->StartButton()->IsVisible());
    ASSERT_TRUE(TimerStart({1, 20, 0, 0, 0}));
    ClickOn(table->StartButton());
    EXPECT_EQ(frame.readies, 1);
    EXPECT_FALSE(table->StartButton()->IsVisible());
    EXPECT_EQ(table->State().countdownOwner, kNoView);
    EXPECT_EQ(TakeSounds(), 1);  // the select sound
    // The countdown can be started again for the next game.
    EXPECT_TRUE(TimerStart({1, 20, 0, 0, 0}));
    EXPECT_EQ(frame.timers.back(), (std::pair<int, int>{1004, 20}));
}

TEST_F(GameTableTest, SendersBuildTheOwnSeatsRecords) {
    using Bytes = std::vector<std::uint8_t>;
    table->SetOwnSeat(3);
    table->SetOwnName("me");
    const CardId cards[] = {40, 41};
    JokerSubstitution jokers;
    jokers.pairs[1] = {54, 2};
    table->SendPlay(cards, 2, PlayType::Pair, jokers);
    table->SendPlay(nullptr, 0, PlayType::Empty, JokerSubstitution{});
    table->SendAutoPlay(1);
    table->SendOutOfCards();
    table->SendSeeCards(3, 0xA1B2C3D4, 7);

    Bytes play(42, 0);
    play[0] = 3, play[1] = 2, play[3] = 2, play[7] = 40, play[8] = 41, play[36] = 54, play[37] = 2;
    Bytes pass(42, 0);
    pass[0] = 3;
    Bytes see(41, 0);
    const std::uint8_t seeHead[] = {3, 0xD4, 0xC3, 0xB2, 0xA1, 7, 0, 0, 0, 'm', 'e'};
    std::copy(std::begin(seeHead), std::end(seeHead), see.begin());
    const std::vector<std::pair<int, Bytes>> expected = {
        {1036, play}, {1036, pass}, {1032, {3, 1}}, {1059, {0, 3}}, {1029, see},
    };
    EXPECT_EQ(frame.sent, expected);
}

// The nickname field keeps 31 bytes: a double-byte character that would be cut in half is
// left out whole.
TEST_F(GameTableTest, TheSeeCardsNicknameIsCutOnACharacterBoundary) {
    const std::string zhong = "\xD6\xD0";  // one double-byte character
    struct Case {
        std::string own, sent;
    } const cases[] = {
        {std::string(31, 'a'), std::string(31, 'a')},
        {std::string(40, 'a'), std::string(31, 'a')},
        {std::string(29, 'a') + zhong, std::string(29, 'a') + zhong},
        {std::string(30, 'a') + zhong, std::string(30, 'a')},
        {std::string(30, 'a') + zhong + "b", std::string(30, 'a')},
        {zhong + zhong + std::string(26, 'a') + zhong, zhong + zhong + std::string(26, 'a')},
        {std::string(15, 'a') + "\xD6\xD0" + std::string(14, 'b') + zhong,
         std::string(15, 'a') + zhong + std::string(14, 'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        frame.sent.clear();
        table->SetOwnName(c.own.c_str());
        table->SendSeeCards(1, 0, 0);
        ASSERT_EQ(frame.sent.size(), 1u);
        const std::vector<std::uint8_t>& bytes = frame.sent[0].second;
        ASSERT_EQ(bytes.size(), 41u);
        const std::string field(bytes.begin() + 9, bytes.end());
        EXPECT_EQ(field, c.sent + std::string(32 - c.sent.size(), '\0'));
    }
}

TEST_F(GameTableTest, ARightClickOnTheBackgroundClearsTheOwnSelection) {
    std::vector<CardRecord> cards = tabletest::Cards({5, 18});
    cards[0].selected = 1;
    table->Hand(0)->SetCards(cards.data(), 2, true);
    ASSERT_EQ(table->Hand(0)->GetSelectedCards(nullptr, nullptr), 1u);
    uiButton* play = table->Button(TableButton::Play);
    play->Show(true);
    play->Enable(true);
    table->OnRButton(5, 5, kMouseDown);
    EXPECT_EQ(table->Hand(0)->GetSelectedCards(nullptr, nullptr), 0u);
    EXPECT_FALSE(play->IsEnabled());
}

// Cards in every view of every seat, so that each view has a size of its own: 20 in the hand,
// 11 remaining, 5 played and 10 in the last trick. A view of n cards is (columns - 1) x 18 + 82
// wide and (rows - 1) x its row step + 106 + 20 high; the own hand keeps its row step of 20, the
// other hands step 30 down, and the played views keep 20. Frames 126 x 156 as above, worked out
// by hand from the seat layout's rules.
TEST_F(GameTableTest, FilledViewsStandByTheirOwnSizes) {
    const auto filled = [](int n) {
        std::vector<CardRecord> cards;
        for (int i = 0; i < n; ++i) cards.push_back(tabletest::Card(static_cast<CardId>(i + 1)));
        return cards;
    };
    const std::vector<CardRecord> hand = filled(20), rest = filled(11), played = filled(5),
                                  last = filled(10);
    for (std::uint8_t v = 0; v < 4; ++v) {
        table->Hand(v)->SetCards(hand.data(), 20, true);
        table->Remaining(v)->SetCards(rest.data(), 11, true);
        table->Played(v)->SetCards(played.data(), 5, true);
        table->LastTrick(v)->SetCards(last.data(), 10, true);
    }
    struct Views {
        POINT hand, remaining, played, last;
    };
    struct Size {
        int W, H, maximised;
        Views views[4];
        POINT ready0, pass0, start, play;
    } const sizes[] = {
        // Normal: the own hand 14 a row (316 x 146), remaining 262 x 126, played 154 x 126,
        // last trick 244 x 126; side hands 9 a row (226 x 186, remaining 226 x 156); the top
        // hand 14 a row with the 30 step (316 x 156).
        {1024,
         768,
         0,
         {{{384, 562}, {411, 602}, {435, 396}, {390, 436}},
          {{662, 301}, {662, 316}, {684, 291}, {639, 291}},
          {{354, 170}, {381, 170}, {435, 202}, {435, 202}},
          {{136, 301}, {136, 316}, {186, 291}, {136, 291}}},
         {480, 562},
         {479, 446},
         {472, 522},
         {472, 512}},
        // Maximised: the own and top hands in one row of 20 (424 x 126); side hands 14 a row
        // (316 x 156, remaining 262 x 126).
        {1061,
         999,
         1,
         {{{348, 813}, {429, 833}, {453, 647}, {408, 687}},
          {{609, 431}, {663, 446}, {721, 421}, {676, 421}},
          {{318, 170}, {399, 170}, {453, 202}, {453, 202}},
          {{136, 431}, {136, 446}, {186, 421}, {136, 421}}},
         {498, 813},
         {498, 697},
         {490, 773},
         {490, 763}},
    };
    for (const Size& size : sizes) {
        frame.maximised = size.maximised;
        table->SetSize(size.W, size.H);
        for (std::uint8_t v = 0; v < 4; ++v) {
            SCOPED_TRACE(testing::Message() << size.W << " view " << int(v));
            const Views& p = size.views[v];
            const std::pair<const GUI*, POINT> places[] = {
                {table->Hand(v), p.hand},
                {table->Remaining(v), p.remaining},
                {table->Played(v), p.played},
                {table->LastTrick(v), p.last},
            };
            for (const auto& [element, at] : places) {
                SCOPED_TRACE(element->GetName());
                EXPECT_EQ(element->GetX(), at.x);
                EXPECT_EQ(element->GetY(), at.y);
            }
        }
        // The own seat's signs and buttons follow the own hand and played cards.
        const std::pair<const GUI*, POINT> own[] = {
            {table->ReadySign(0), size.ready0},
            {table->PassSign(0), size.pass0},
            {table->StartButton(), size.start},
            {table->Button(TableButton::Play), size.play},
        };
        for (const auto& [element, at] : own) {
            SCOPED_TRACE(testing::Message() << size.W << " " << element->GetName());
            EXPECT_EQ(element->GetX(), at.x);
            EXPECT_EQ(element->GetY(), at.y);
        }
    }
}

// The signs that stand for stored seats, and the clock, move with the table's size. Own seat 1:
// banker seat number 4 is the top seat, the partner (index 0) the left, first out (index 1) the
// own seat and second out (index 2) the right. Signs 28 x 29 and 41 x 53, the clock 59 x 60.
TEST_F(GameTableTest, StoredSeatsSignsAndTheClockMoveWithTheSize) {
    table->SetOwnSeat(1);
    ASSERT_FALSE(table->BankerSign()->IsVisible());
    ASSERT_FALSE(table->PartnerSign()->IsVisible());
    std::vector<std::uint8_t> order(16, 0);
    order[4] = 1;  // seat index 1 first out
    order[8] = 2;  // seat index 2 second out
    ASSERT_TRUE(table->OnPacket(1034, std::vector<std::uint8_t>{0, 4}.data(), 2));
    ASSERT_TRUE(table->OnPacket(1051, std::vector<std::uint8_t>{2, 0, 0}.data(), 3));
    ASSERT_TRUE(table->OnPacket(1045, order.data(), 16));
    struct Size {
        int W, H, maximised, clockView;
        POINT banker, partner, first, second, clock;
    } const cases[] = {
        // 805 x 743: top frame (339, 10), left (10, 213), own (10, 537), right (669, 213).
        {805, 743, 0, 3, {341, 12}, {136, 264}, {146, 508}, {706, 153}, {40, 153}},
        {805, 743, 0, 4, {341, 12}, {136, 264}, {146, 508}, {706, 153}, {373, 341}},
        // 1061 x 999: top (467, 10), left (10, 341), own (10, 793), right (925, 341).
        {1061, 999, 1, 1, {469, 12}, {136, 392}, {146, 764}, {962, 281}, {962, 281}},
        {1061, 999, 1, 4, {469, 12}, {136, 392}, {146, 764}, {962, 281}, {501, 469}},
        {1061, 999, 1, 2, {469, 12}, {136, 392}, {146, 764}, {962, 281}, {595, 20}},
    };
    for (const Size& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " clock at " << c.clockView);
        frame.maximised = c.maximised;
        table->Clock()->SetSeat(static_cast<std::uint8_t>(c.clockView));
        table->SetSize(c.W, c.H);
        const std::pair<const GUI*, POINT> places[] = {
            {table->BankerSign(), c.banker},  {table->PartnerSign(), c.partner},
            {table->FirstOutSign(), c.first}, {table->SecondOutSign(), c.second},
            {table->Clock(), c.clock},
        };
        for (const auto& [element, at] : places) {
            SCOPED_TRACE(element->GetName());
            EXPECT_EQ(element->GetX(), at.x);
            EXPECT_EQ(element->GetY(), at.y);
        }
        for (const GUI* sign : {table->BankerSign(), table->PartnerSign(), table->FirstOutSign(),
                                table->SecondOutSign()}) {
            EXPECT_TRUE(sign->IsVisible()) << sign->GetName();
        }
    }
}

// From every own seat each seat number reaches its view: the banker sign at (x + 2, y + 2) of
// that view's frame, the partner sign left of the right and top frames and right of the own and
// left ones, at the frame's middle. 1024 x 768: frames at (10, 562), (888, 226), (449, 10),
// (10, 226).
TEST_F(GameTableTest, SignsFindTheirSeatsFromEveryOwnSeat) {
    const int views[4][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}};
    const POINT banker[4] = {{12, 564}, {890, 228}, {451, 12}, {12, 228}};
    const POINT partner[4] = {{136, 613}, {847, 277}, {408, 61}, {136, 277}};
    for (int own = 0; own < 4; ++own) {
        table->SetOwnSeat(static_cast<std::uint8_t>(own));
        for (int number = 1; number <= 4; ++number) {
            SCOPED_TRACE(testing::Message() << "own " << own << " seat number " << number);
            const int v = views[own][number - 1];
            table->PlaceBankerSign(number);
            table->PlacePartnerSign(number);
            EXPECT_EQ(table->BankerSign()->GetX(), banker[v].x);
            EXPECT_EQ(table->BankerSign()->GetY(), banker[v].y);
            EXPECT_EQ(table->PartnerSign()->GetX(), partner[v].x);
            EXPECT_EQ(table->PartnerSign()->GetY(), partner[v].y);
        }
    }
}

// A table as constructed, before it is created: the trick open, nobody's countdown, no banker,
// partner, turn, called card or finishers, an idle phase and empty seats.
TEST_F(GameTableTest, AConstructedTableStartsFromAnEmptyGame) {
    RecordingFrame unmade;
    GameTable fresh(&unmade);
    const TableState& s = fresh.State();
    EXPECT_EQ(s.countdownOwner, kNoView);
    EXPECT_EQ(s.lastPlayerView, kNoView);
    EXPECT_EQ(s.partnerSeat, -1);
    EXPECT_EQ(s.phase, GamePhase::Idle);
    const int zeros[] = {s.bankerSeat,       s.turnSeat,     s.firstOutSeat, s.secondOutSeat,
                         s.calledCard,       s.lastPlayType, s.ruleMode,     s.prizeFeature,
                         s.seeCardsAnswered, s.ownAutoPlay,  s.hintIndex,    s.handArranged,
                         s.ownVideoUserId,   s.baseValue,    s.smallCardView};
    for (std::size_t i = 0; i < std::size(zeros); ++i) EXPECT_EQ(zeros[i], 0) << i;
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(s.names[v][0], '\0');
        EXPECT_EQ(s.lastResults[v], 0);
        EXPECT_EQ(s.totals[v], 0);
        EXPECT_EQ(s.currentPlays[v][0], 0);
        EXPECT_EQ(s.lastTrickPlays[v][0], 0);
    }
    // The created table's clock points at the own seat.
    EXPECT_EQ(table->Clock()->GetSeat(), 0);
}

// The settings dialog is kept inside the table like the settlement panel; a panel larger than
// the table is limited from above first, so it stops at (0, 30). Other dialogs are not limited.
TEST_F(GameTableTest, DraggedSettingsStayInsideTheTableAndLargerPanelsStopAtTheCorner) {
    GUI* settings = table->SettingsBox();
    ASSERT_EQ(settings->GetWidth(), 259);
    ASSERT_EQ(settings->GetHeight(), 150);
    struct Case {
        int W, H;
        const GUI* child;
        POINT in, out;
    } const cases[] = {
        {1024, 768, settings, {-1, 29}, {0, 30}},
        {1024, 768, settings, {766, 649}, {765, 648}},  // 1024 - 259, 768 - 150 + 30
        {1024, 768, settings, {765, 648}, {765, 648}},
        {200, 100, settings, {50, 50}, {0, 30}},
        {200, 100, table->Settlement(), {-60, -5}, {0, 30}},
        {1024, 768, table->ExitPrompt(), {-60, 900}, {-60, 900}},
        {1024, 768, table->SeeCardsDialog(), {2000, -3}, {2000, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.child->GetName() << " at " << c.W << " from " << c.in.x
                                        << ", " << c.in.y);
        table->SetSize(c.W, c.H);
        POINT p = c.in;
        table->OnChildDrag(const_cast<GUI*>(c.child), &p);
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
    }
}

// Creation takes the root's keyboard role, disables the frame's pay, shop, emote and help
// buttons (5, 3, 4, 2) and no others, and makes the chat edit control 150 x 12.
TEST_F(GameTableTest, CreationTakesTheKeyboardAndTheFramesParts) {
    struct PartsFrame : RecordingFrame {
        uiButton buttons[7];
        uiEditCtrl edit;
        uiButton* GetFrameButton(int index) override {
            return index >= 0 && index < 7 ? &buttons[index] : nullptr;
        }
        uiEditCtrl* GetEditCtrl() override { return &edit; }
    } parts;
    for (uiButton& b : parts.buttons) {
        ASSERT_TRUE(b.Create("frame button", "game.buttonstart", nullptr));
        b.Enable(true);
    }
    GameTable* second = new GameTable(&parts);
    ASSERT_TRUE(second->Create("游戏UI", 1, 1));
    ASSERT_TRUE(root->AddChild(second, 0, 0));
    EXPECT_EQ(root->GetRoleHolder(kRoleKeyboardControl), second);
    const bool enabled[7] = {true, true, false, false, false, false, true};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(parts.buttons[i].IsEnabled(), enabled[i]) << i;
    EXPECT_EQ(parts.edit.GetWidth(), 150);
    EXPECT_EQ(parts.edit.GetHeight(), 12);
    delete second->Detach(false);
}

// The table's own fonts exist before its first element is made: the info panel's numbers and
// the prize hint write in the 12-pixel font, the partner hint in a 16-pixel one.
TEST_F(GameTableTest, TheInfoPanelAndHintBoxesWriteInTheTablesFonts) {
    struct Case {
        const char* what;
        const uiTextCtrl* text;
        int height;
    } const cases[] = {
        {"number A", table->InfoPanel()->NumberA(), 12},
        {"number B", table->InfoPanel()->NumberB(), 12},
        {"number C", table->InfoPanel()->NumberC(), 12},
        {"prize hint", table->PrizeHint()->Text(), 12},
        {"partner hint", table->PartnerHint()->Text(), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.text, nullptr);
        ASSERT_NE(c.text->GetFont(), 0);
        EXPECT_EQ(gfx::GetXFontHeight(c.text->GetFont()), c.height);
    }
}

// ---- Several games at one table, seen from seat index 2 (view 0) ----
// Seat 3 sits at view 1, seat 0 at view 2, seat 1 at view 3.

using tabletest::Bytes;

int FrameOf(const GUI* g) {
    return g->GetAnimation()->GetCurrentIndex();
}

// One end-of-game message, its fields by seat index.
struct EndOfGame {
    std::uint8_t resultClass = 1;
    std::uint8_t flags[3] = {};
    std::uint8_t jokerSeat = 0;
    std::int32_t multiple = 1;
    std::vector<CardId> left[4];
    std::uint8_t won[4] = {};
    std::uint8_t sevens[4] = {}, eights[4] = {};
    std::int32_t results[4] = {};

    Bytes Encode() const {
        Bytes b(161, 0);
        b[0] = resultClass;
        for (int f = 0; f < 3; ++f) b[1 + f] = flags[f];
        b[4] = jokerSeat;
        tabletest::PutI32(b, 5, multiple);
        for (int i = 0; i < 4; ++i) {
            for (std::size_t k = 0; k < left[i].size(); ++k) b[9 + 27 * i + k] = left[i][k];
            b[117 + i] = won[i];
            b[121 + i] = sevens[i];
            b[125 + i] = eights[i];
            tabletest::PutI32(b, 129 + 8 * i, results[i]);
            b[129 + 8 * i + 4] = 0x7F;  // the unused half of the entry is never shown
        }
        return b;
    }
};

class AcrossGamesTest : public tabletest::TableViewTest {
protected:
    void SetUp() override {
        TableViewTest::SetUp();
        table->OnPlayerEntered(tabletest::SeatAt(kOwnSeat, "me"), 1);
        table->OnPlayerEntered(tabletest::SeatAt(3, "right", 0), 0);
        table->OnPlayerEntered(tabletest::SeatAt(0, "top"), 0);
        table->OnPlayerEntered(tabletest::SeatAt(1, "left"), 0);
    }
    void Rule(std::uint8_t kind, std::int32_t base) {
        Bytes rule(116, 0);
        rule[0] = kind;
        tabletest::PutI32(rule, 4, base);
        ASSERT_TRUE(Packet(1026, rule));
    }
    // The frame's start of a game, then the server's.
    void Start(std::uint8_t bankerSeatNumber) {
        table->ResetSeats();
        ASSERT_TRUE(Packet(1034, Bytes{0, bankerSeatNumber}));
    }
    void End(const EndOfGame& e) { ASSERT_TRUE(Packet(1046, e.Encode())); }
    std::vector<std::string> Column(TextLabel* (SettlePanel::*label)(int) const) const {
        std::vector<std::string> out;
        for (int r = 0; r < 4; ++r)
            out.emplace_back((table->Settlement()->*label)(r)->Text()->GetText());
        return out;
    }
    std::vector<std::string> Bonuses(int k) const {
        std::vector<std::string> out;
        for (int r = 0; r < 4; ++r) {
            const SettlePanel* p = table->Settlement();
            out.push_back(std::string(p->BonusText(r, k)->GetText()) + "/" +
                          std::to_string(FrameOf(p->BonusIcon(r, k))));
        }
        return out;
    }
    int Count(const std::string& sound) const {
        const auto& s = table->PlayedSounds();
        return static_cast<int>(std::count(s.begin(), s.end(), sound));
    }
    std::string InfoShown() const {
        const GameInfoPanel* info = table->InfoPanel();
        std::string out;
        if (info->NumberA()->IsVisible()) out += std::string("A") + info->NumberA()->GetText();
        if (info->NumberB()->IsVisible()) out += std::string(" B") + info->NumberB()->GetText();
        if (info->NumberC()->IsVisible()) out += std::string(" C") + info->NumberC()->GetText();
        if (info->SmallCard()->IsVisible())
            out += " card" + std::to_string(FrameOf(info->SmallCard()));
        return out;
    }
    using Texts = std::vector<std::string>;
};

// Game 1 (rule mode 1, base 50) is ended in the middle of a trick and settled with every
// multiplier and bonus; game 2 is lost with none; the same end twice adds twice.
TEST_F(AcrossGamesTest, EachSettlementShowsItsOwnGameAndTheTotalsAddUp) {
    Rule(1, 50);
    Start(4);
    EXPECT_EQ(InfoShown(), " C50");              // mode 1: strip 2 and number C
    ASSERT_TRUE(Packet(1038, Bytes{0, 4, 40}));  // nobody shouted, the card 40 is called
    ASSERT_TRUE(Packet(1044, Bytes{77, 0, 0, 0}));
    EXPECT_EQ(InfoShown(), "A77 C50 card39");  // mode 4
    Bytes play(42, 0);
    play[0] = 3;  // the right seat leads a single 5
    play[1] = 1;
    play[3] = 1;
    play[7] = 5;
    ASSERT_TRUE(Packet(1036, play));
    ASSERT_EQ(table->Played(1)->GetCardCount(), 1u);

    EndOfGame g1;
    g1.resultClass = 1;
    g1.flags[0] = 1;
    g1.flags[2] = 9;   // any non-zero byte is the multiplier
    g1.jokerSeat = 4;  // seat index 3: view 1
    g1.multiple = 16;
    g1.left[kOwnSeat] = {3, 16};
    g1.won[kOwnSeat] = 1;
    g1.won[0] = 1;
    g1.sevens[0] = 1;  // view 2
    g1.eights[1] = 2;  // view 3
    g1.results[kOwnSeat] = 30;
    g1.results[3] = -30;
    g1.results[0] = 30;
    g1.results[1] = -30;
    End(g1);
    SettlePanel* p = table->Settlement();
    ASSERT_TRUE(p->IsVisible());
    EXPECT_EQ(table->Played(1)->GetCardCount(), 0u);
    // The table is laid out again around the remaining cards.
    const HandView* rest = table->Remaining(0);
    EXPECT_EQ(rest->GetCardCount(), 2u);
    EXPECT_EQ(rest->GetX(), (1024 - rest->GetWidth()) / 2 + 30);
    EXPECT_EQ(rest->GetY(), 768 - rest->GetHeight() - 40);
    EXPECT_EQ(InfoShown(), "A77 C50");  // the called card goes, the figures stay
    EXPECT_EQ(table->State().calledCard, 0);
    EXPECT_STREQ(p->MultiplierLine()->GetText(), "找朋友×1    绑×2    光头×4");
    EXPECT_STREQ(p->TotalLabel()->Text()->GetText(), "16");
    EXPECT_EQ(FrameOf(p->Sign()), 1);
    EXPECT_EQ(Column(&SettlePanel::NameLabel), (Texts{"me", "right", "top", "left"}));
    // Rule mode 1 settles in silver only.
    EXPECT_TRUE(p->SilverHead()->IsVisible());
    EXPECT_FALSE(p->ScoreHead()->IsVisible());
    EXPECT_EQ(Column(&SettlePanel::SilverLabel), (Texts{"30", "-30", "30", "-30"}));
    EXPECT_EQ(Bonuses(0), (Texts{"7喜×0/0", "7喜×0/0", "7喜×3/1", "7喜×0/0"}));
    EXPECT_EQ(Bonuses(1), (Texts{"8喜×0/0", "8喜×0/0", "8喜×0/0", "8喜×12/1"}));
    EXPECT_EQ(Bonuses(2), (Texts{"天炸×0/0", "天炸×3/1", "天炸×0/0", "天炸×0/0"}));
    EXPECT_EQ(Count("game.snd_m_3_win"), 1);
    EXPECT_EQ(Count("game.snd_lost"), 0);
    EXPECT_EQ(frame.timers.back(), (std::pair{1002, 20}));

    // OK closes it and tells the server nothing.
    const std::size_t sent = frame.sent.size();
    ClickOn(p->Ok());
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(frame.sent.size(), sent);

    // Game 2 in rule mode 0: lost, no multipliers, no bonuses; the marks of game 1 go.
    Rule(0, 20);
    Start(1);
    EXPECT_EQ(InfoShown(), " B20");
    EXPECT_EQ(table->Remaining(0)->GetCardCount(), 0u);
    EndOfGame g2;
    g2.resultClass = 2;
    g2.multiple = 4;
    g2.won[3] = g2.won[1] = 1;
    g2.results[kOwnSeat] = -10;
    g2.results[3] = 10;
    g2.results[0] = -10;
    g2.results[1] = 10;
    End(g2);
    ASSERT_TRUE(p->IsVisible());
    EXPECT_STREQ(p->MultiplierLine()->GetText(), "硬牌×4    ");
    EXPECT_STREQ(p->TotalLabel()->Text()->GetText(), "4");
    EXPECT_EQ(FrameOf(p->Sign()), 0);
    EXPECT_TRUE(p->ScoreHead()->IsVisible());
    EXPECT_FALSE(p->SilverHead()->IsVisible());
    EXPECT_EQ(Column(&SettlePanel::ScoreLabel), (Texts{"-10", "10", "-10", "10"}));
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(FrameOf(p->BonusIcon(r, k)), 0) << r << k;
    EXPECT_EQ(Count("game.snd_lost"), 1);
    EXPECT_EQ(Count("game.snd_m_3_win"), 1);
    EXPECT_EQ(table->State().lastResults, (std::array<std::int32_t, 4>{-10, 10, -10, 10}));
    EXPECT_EQ(table->State().totals, (std::array<std::int32_t, 4>{20, -20, 20, -20}));
    const ScoreHistoryPanel* sheet = table->History()->Sheet();
    EXPECT_STREQ(sheet->LastLabel(0)->Text()->GetText(), "-10");
    EXPECT_STREQ(sheet->TotalLabel(0)->Text()->GetText(), "20");

    // The same end once more counts once more.
    End(g2);
    EXPECT_EQ(table->State().lastResults, (std::array<std::int32_t, 4>{-10, 10, -10, 10}));
    EXPECT_EQ(table->State().totals, (std::array<std::int32_t, 4>{10, -10, 10, -10}));
    EXPECT_EQ(Count("game.snd_lost"), 2);
    EXPECT_EQ(frame.exitCountdown, 0);
}

// A player leaves while the settlement stands: the panel keeps what it showed, the seat keeps
// its scores, the next class-2 end names nobody there and a class-3 end names him again.
TEST_F(AcrossGamesTest, ADepartureAtTheSettlementKeepsThePanelAndTheScores) {
    EndOfGame g;
    g.resultClass = 2;
    g.results[3] = 25;
    End(g);
    table->OnPlayerLeft(tabletest::SeatAt(3, "right"), 0);
    EXPECT_EQ(Column(&SettlePanel::NameLabel), (Texts{"me", "right", "top", "left"}));
    EXPECT_TRUE(table->Settlement()->IsVisible());
    EXPECT_EQ(table->State().lastResults[1], 25);
    EXPECT_EQ(table->State().totals[1], 25);
    End(g);
    EXPECT_EQ(Column(&SettlePanel::NameLabel), (Texts{"me", "", "top", "left"}));
    EXPECT_EQ(table->State().totals[1], 50);
    g.resultClass = 3;
    End(g);
    EXPECT_EQ(Column(&SettlePanel::NameLabel), (Texts{"me", "right", "top", "left"}));
    // Somebody else takes the seat: his entry gives the seat his name in both lists.
    table->OnPlayerEntered(tabletest::SeatAt(3, "newcomer"), 0);
    End(g);
    EXPECT_EQ(Column(&SettlePanel::NameLabel), (Texts{"me", "newcomer", "top", "left"}));
    EXPECT_EQ(table->State().totals[1], 100);
}

// The table resized while the settlement stands puts it back in the middle, 50 pixels low,
// wherever it was dragged; its countdown hides it at one second left, not before or after.
TEST_F(AcrossGamesTest, TheSettlementFollowsTheSizeAndGoesAtItsCountdown) {
    EndOfGame g;
    End(g);
    SettlePanel* p = table->Settlement();
    const int w = p->GetWidth(), h = p->GetHeight();
    EXPECT_EQ(p->GetX(), (1024 - w) / 2);
    EXPECT_EQ(p->GetY(), (768 - h) / 2 + 50);
    p->MoveTo(3, 40);
    table->SetSize(801, 601);
    EXPECT_EQ(p->GetX(), (801 - w) / 2);
    EXPECT_EQ(p->GetY(), (601 - h) / 2 + 50);
    EXPECT_TRUE(p->IsVisible());
    for (int r : {19, 2}) {
        table->OnTimer(1002, r);
        EXPECT_TRUE(p->IsVisible()) << r;
    }
    table->OnTimer(1002, 1);
    EXPECT_FALSE(p->IsVisible());
    // Closed by its OK button first, the countdown's end shows nothing again.
    End(g);
    ClickOn(p->Ok());
    table->OnTimer(1002, 1);
    table->OnTimer(1002, 0);
    table->OnTimer(1002, 0);
    EXPECT_FALSE(p->IsVisible());
}

// After the end: the clock is gone, the start countdown and the start button work as before
// the first game, and the own seat's auto-play of the ended game alone makes the table leave.
TEST_F(AcrossGamesTest, AfterTheEndTheNextStartCountdownAndReadyWorkAgain) {
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        Start(1);
        table->Clock()->Show(true);
        const std::size_t sent = frame.sent.size();
        End(EndOfGame{});
        EXPECT_EQ(frame.sent.size(), sent);  // the end itself sends nothing
        EXPECT_FALSE(table->Clock()->IsVisible());
        EXPECT_TRUE(table->Button(TableButton::SeeCards)->IsEnabled());
        table->ShowStartButton(1);
        frame.timers.clear();
        ASSERT_TRUE(Packet(1033, Bytes{1, 15, 0, 0, 0}));
        EXPECT_EQ(frame.timers, (std::vector<std::pair<int, int>>{{1004, 15}}));
        const int readies = frame.readies;
        ClickOn(table->StartButton());
        EXPECT_EQ(frame.readies, readies + 1);
        EXPECT_FALSE(table->StartButton()->IsVisible());
        EXPECT_FALSE(table->Settlement()->IsVisible());
        table->OnTimer(1004, 0);
        EXPECT_EQ(frame.exits, 0);
    }
    EXPECT_EQ(frame.exitCountdown, 0);
}

// The own seat moves between games: the scores stay with the views, and the next end reads
// its seats from the new own seat.
TEST_F(AcrossGamesTest, AnotherOwnSeatReadsTheNextEndFromThere) {
    EndOfGame g;
    g.results[kOwnSeat] = 7;  // view 0
    g.results[0] = 3;         // view 2
    g.won[kOwnSeat] = 1;
    End(g);
    frame.ownSeat = 0;
    table->SetOwnSeat(0);
    table->OnPlayerEntered(tabletest::SeatAt(0, "me"), 1);
    EndOfGame h;
    h.results[0] = 100;          // now view 0
    h.results[kOwnSeat] = -100;  // now view 2
    h.won[kOwnSeat] = 1;         // the old own seat won, the own one did not
    h.left[0] = {54};
    End(h);
    EXPECT_EQ(table->State().lastResults[0], 100);
    EXPECT_EQ(table->State().totals[0], 107);
    EXPECT_EQ(table->State().totals[2], -97);
    EXPECT_EQ(FrameOf(table->Settlement()->Sign()), 0);
    EXPECT_EQ(table->Remaining(0)->GetCardCount(), 1u);
    EXPECT_EQ(table->Remaining(2)->GetCardCount(), 0u);
    EXPECT_STREQ(table->Settlement()->NameLabel(0)->Text()->GetText(), "me");
}

}  // namespace
