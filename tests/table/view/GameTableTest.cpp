#include "table/GameTable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ui/GuiTypes.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiTextCtrl.h"
#include "table/HandView.h"
#include "table/HistoryPanels.h"
#include "table/SeatVideo.h"
#include "table/SeatWidgets.h"
#include "table/SettlePanel.h"
#include "table/SmallCards.h"
#include "tests/table/ViewTable.h"
#include "tests/table/view/RecordingFrame.h"
#include "tests/table/widgets/WidgetFixture.h"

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

TEST_F(GameTableTest, ButtonsStandAboveTheOwnHandAndInTheRightColumn) {
    // 80 x 30 buttons; the empty own hand is a card high, at y = 768 - 106 - 60 = 602.
    using B = TableButton;
    ASSERT_EQ(table->Hand(0)->GetHeight(), 106);
    ASSERT_EQ(table->Hand(0)->GetY(), 602);
    const std::pair<B, POINT> cases[] = {
        {B::Start, {472, 562}},       {B::Play, {472, 552}},       {B::Pass, {388, 552}},
        {B::Hint, {556, 552}},        {B::NoShout, {430, 552}},    {B::Shout, {514, 552}},
        {B::Arrange, {940, 714}},     {B::Sort, {940, 682}},       {B::AutoPlayOn, {940, 650}},
        {B::AutoPlayOff, {940, 650}}, {B::LastHand, {940, 618}},   {B::SeeCards, {940, 586}},
        {B::HistoryOpen, {995, 5}},   {B::HistoryClose, {995, 5}},
    };
    for (const auto& [button, at] : cases) {
        SCOPED_TRACE(static_cast<int>(button));
        EXPECT_EQ(table->Button(button)->GetX(), at.x);
        EXPECT_EQ(table->Button(button)->GetY(), at.y);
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

}  // namespace
