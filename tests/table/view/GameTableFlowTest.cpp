// Whole stretches of a game at the table: the server's messages in, real clicks on the own
// hand and buttons, and the exact bytes the table sends back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/EnginePools.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiPushButton.h"
#include "engine/ui/uiTextCtrl.h"
#include "table/CardSprite.h"
#include "table/GameFlow.h"
#include "table/GameTable.h"
#include "table/HandView.h"
#include "table/HistoryPanels.h"
#include "table/SeatWidgets.h"
#include "table/SettlePanel.h"
#include "table/TableCountdowns.h"
#include "table/TableDialogs.h"
#include "tests/table/view/TableFixture.h"

using namespace ui;

namespace {

using B = TableButton;
using tabletest::Bytes;
using tabletest::PutI32;
using Chat = std::pair<std::string, int>;

class GameTableFlowTest : public tabletest::TableViewTest {
protected:
    // A deal of kind 2 (a new game) of the cards to the seat.
    void Deal(std::uint8_t seat, std::initializer_list<CardId> cards) {
        Bytes b(30, 0);
        b[0] = 2;
        b[1] = seat;
        b[2] = static_cast<std::uint8_t>(cards.size());
        std::copy(cards.begin(), cards.end(), b.begin() + 3);
        ASSERT_TRUE(Packet(1028, b));
    }
    void Turn(std::uint8_t seatNumber, std::int32_t seconds, std::int32_t phase) {
        Bytes b(9, 0);
        b[0] = seatNumber;
        PutI32(b, 1, seconds);
        PutI32(b, 5, phase);
        ASSERT_TRUE(Packet(1035, b));
    }
    void ServerPlay(std::uint8_t seat, std::initializer_list<CardId> cards, PlayType type) {
        Bytes b(42, 0);
        b[0] = seat;
        b[1] = static_cast<std::uint8_t>(cards.size());
        PutI32(b, 3, static_cast<std::int32_t>(type));
        std::copy(cards.begin(), cards.end(), b.begin() + 7);
        ASSERT_TRUE(Packet(1036, b));
    }
    static std::vector<CardId> HandIdsOf(const HandView* hand) {
        std::vector<CardId> ids;
        for (const CardRecord& c : hand->Cards()) ids.push_back(c.id);
        return ids;
    }
    std::vector<CardId> HandIds(std::uint8_t view) const { return HandIdsOf(table->Hand(view)); }
    // A press and release in the strip of own card i that no later card covers.
    void ClickCard(int i) {
        Click(1020, 764);  // far away: no double click with the previous press
        const CardSprite* c = table->Hand(0)->CardAt(static_cast<std::uint32_t>(i));
        Click(c->GetScreenX() + 9, c->GetScreenY() + 60);
    }
    void RightClickCard(int i) {
        const CardSprite* c = table->Hand(0)->CardAt(static_cast<std::uint32_t>(i));
        Press(2, c->GetScreenX() + 9, c->GetScreenY() + 60);
        Release(2, c->GetScreenX() + 9, c->GetScreenY() + 60);
    }
    // The play message of the own seat: its cards in display order, type and joker reading;
    // no cards make a pass.
    static Bytes OwnPlay(std::initializer_list<CardId> cards = {}, PlayType type = PlayType::Empty,
                         JokerPair joker = {}) {
        Bytes b(42, 0);
        b[0] = kOwnSeat;
        b[1] = static_cast<std::uint8_t>(cards.size());
        PutI32(b, 3, static_cast<std::int32_t>(type));
        std::copy(cards.begin(), cards.end(), b.begin() + 7);
        b[34] = joker.joker;
        b[35] = joker.point;
        return b;
    }
    bool Visible(B b) const { return table->Button(b)->IsVisible(); }
    bool Enabled(B b) const { return table->Button(b)->IsEnabled(); }
};

// The own hand of the tests: the 3 of the first colour (id 3) and of the second (16), the ace
// (1), the two (2) and the small joker (53); sorted highest first: 53, 2, 1, 16, 3.
TEST_F(GameTableFlowTest, DealIsEchoedBeforeTheHandChangesAndShowsTheHandHighestFirst) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    ASSERT_EQ(frame.sent.size(), 1u);
    EXPECT_EQ(frame.sent[0].first, 1058);
    Bytes echo(33, 0);
    echo[0] = kOwnSeat;  // the seat as 32 bits
    echo[4] = 2;
    echo[5] = 5;
    const CardId cards[] = {3, 16, 1, 2, 53};
    std::copy(std::begin(cards), std::end(cards), echo.begin() + 6);
    EXPECT_EQ(frame.sent[0].second, echo);
    EXPECT_EQ(HandIds(0), (std::vector<CardId>{53, 2, 1, 16, 3}));
    EXPECT_TRUE(table->Hand(0)->IsInputEnabled());
    EXPECT_EQ(frame.chats, (std::vector<Chat>{{"[系统提示]开始发牌", 1}}));

    // Another seat's deal goes to its view (seat 3 sits right of seat 2).
    Deal(3, {55, 55});
    EXPECT_EQ(table->Hand(1)->GetCardCount(), 2u);
    EXPECT_EQ(table->Hand(0)->GetCardCount(), 5u);
}

TEST_F(GameTableFlowTest, DealKindsRemoveOrSetTheCardsAndEveryValidSeatIsEchoed) {
    const auto deal = [&](std::uint8_t kind, std::uint8_t seat, std::vector<CardId> cards) {
        Bytes b(30, 0);
        b[0] = kind;
        b[1] = seat;
        b[2] = static_cast<std::uint8_t>(cards.size());
        std::copy(cards.begin(), cards.end(), b.begin() + 3);
        ASSERT_TRUE(Packet(1028, b));
    };
    Deal(kOwnSeat, {3, 16, 1, 2, 53});  // shown 53, 2, 1, 16, 3
    deal(1, kOwnSeat, {16, 53});        // taken out, the rest keeps its order
    EXPECT_EQ(HandIds(0), (std::vector<CardId>{2, 1, 3}));
    deal(3, kOwnSeat, {13, 27});  // the king and an ace: the ace first
    EXPECT_EQ(HandIds(0), (std::vector<CardId>{27, 13}));
    deal(9, kOwnSeat, {5});  // an unknown kind changes no card
    EXPECT_EQ(HandIds(0), (std::vector<CardId>{27, 13}));
    EXPECT_EQ(Sent(1058).size(), 4u);
    deal(2, 4, {5});  // no seat: no echo, no hand
    EXPECT_EQ(Sent(1058).size(), 4u);
    EXPECT_EQ(HandIds(0), (std::vector<CardId>{27, 13}));

    // A player takes no watched hand; another seat's cards in small cards, arranged by groups.
    Bytes watched(28, 0);
    watched[0] = 1;
    watched[1] = 7;
    EXPECT_FALSE(Packet(1031, watched));
    EXPECT_EQ(HandIds(0), (std::vector<CardId>{27, 13}));
    Bytes small(29, 0);
    small[0] = 3;  // view 1
    small[1] = 5;
    const CardId cards[] = {3, 16, 13, 29, 5};
    std::copy(std::begin(cards), std::end(cards), small.begin() + 2);
    ASSERT_TRUE(Packet(1041, small));
    EXPECT_EQ(table->State().smallCardView, 1);
    const CardId arranged[] = {29, 16, 3, 13, 5, 0};
    EXPECT_TRUE(
        std::equal(std::begin(arranged), std::end(arranged), table->State().smallCards.begin()));
}

TEST_F(GameTableFlowTest, OwnTurnOnAFreeLeadShowsThePlayButtonsWithPassDisabledAndStartsTheClock) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    Turn(kOwnSeat + 1, 20, 2);
    EXPECT_NE(std::find(frame.timers.begin(), frame.timers.end(), std::pair{1, 20}),
              frame.timers.end());
    EXPECT_TRUE(table->Clock()->IsVisible());
    EXPECT_TRUE(Visible(B::Play));
    EXPECT_TRUE(Visible(B::Hint));
    EXPECT_TRUE(Visible(B::Pass));
    EXPECT_FALSE(Enabled(B::Pass));
    EXPECT_FALSE(Enabled(B::Play));  // nothing selected
    EXPECT_TRUE(Enabled(B::Sort));
    EXPECT_TRUE(Enabled(B::Arrange));
}

TEST_F(GameTableFlowTest, TheCallingTurnShowsTheShoutButtonsAndAClickSendsTheAnswerOnce) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    Turn(1, 15, 1);  // another seat calls first: no buttons
    EXPECT_FALSE(Visible(B::Shout));
    table->OnShoutButton();
    EXPECT_TRUE(Sent(1037).empty());
    Turn(kOwnSeat + 1, 15, 1);
    ASSERT_TRUE(Visible(B::Shout));
    ASSERT_TRUE(Visible(B::NoShout));
    EXPECT_FALSE(Visible(B::Play));
    ClickOn(table->Button(B::NoShout));
    EXPECT_FALSE(Visible(B::Shout));
    EXPECT_FALSE(Visible(B::NoShout));
    EXPECT_EQ(Sent(1037), (std::vector<Bytes>{{kOwnSeat, 0}}));
    // A call left unanswered until the next seat's turn takes its buttons with it.
    Turn(kOwnSeat + 1, 15, 1);
    ASSERT_TRUE(Visible(B::Shout));
    ASSERT_TRUE(Packet(1037, Bytes{kOwnSeat, 0}));  // declined in the player's place
    Turn(kOwnSeat + 2, 15, 1);
    EXPECT_FALSE(Visible(B::Shout));
    EXPECT_FALSE(Visible(B::NoShout));
}

TEST_F(GameTableFlowTest, ATurnChangesOnlyTheButtonsOfItsPhase) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    Turn(kOwnSeat + 1, 15, 1);
    ASSERT_TRUE(Visible(B::NoShout));
    // Another seat's playing turn hides the shout button but not the no-shout button.
    Turn(1, 15, 2);
    EXPECT_FALSE(Visible(B::Shout));
    EXPECT_TRUE(Visible(B::NoShout));
    Turn(kOwnSeat + 1, 20, 2);
    ASSERT_TRUE(Visible(B::Play));
    // A turn of no phase moves the clock to the seat and changes no button.
    Turn(4, 9, 0);
    EXPECT_TRUE(Visible(B::Play));
    EXPECT_TRUE(Visible(B::Pass));
    EXPECT_EQ(table->Clock()->GetSeat(), 1);
    EXPECT_EQ(frame.timers.back(), (std::pair{1, 9}));
}

TEST_F(GameTableFlowTest, ATurnOfNoSeatIsNeverTheOwnTurn) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    for (std::uint8_t seatNumber : {0, 5, 255}) {
        SCOPED_TRACE(seatNumber);
        Turn(seatNumber, 20, 2);
        EXPECT_FALSE(Visible(B::Play));
        EXPECT_FALSE(Visible(B::Pass));
        table->OnPassButton();
        EXPECT_TRUE(Sent(1036).empty());
    }
}

TEST_F(GameTableFlowTest, CardsSelectedByClicksArePlayedAsTheExactPlayMessage) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    Turn(kOwnSeat + 1, 20, 2);
    ClickCard(3);                   // 16
    EXPECT_TRUE(Enabled(B::Play));  // a single 3 leads
    ClickCard(4);                   // 3
    ASSERT_TRUE(Visible(B::Play));
    ASSERT_TRUE(Enabled(B::Play));
    ClickOn(table->Button(B::Play));
    const std::vector<Bytes> plays = Sent(1036);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0], OwnPlay({16, 3}, PlayType::Pair));  // the cards in display order
    // The table itself moves nothing: the server's echo does.
    EXPECT_EQ(table->Hand(0)->GetCardCount(), 5u);
}

TEST_F(GameTableFlowTest, AnUnplayableSelectionIsNeverSent) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    Turn(kOwnSeat + 1, 20, 2);
    ClickCard(1);  // 2
    ClickCard(2);  // ace: no play of two cards
    EXPECT_FALSE(Enabled(B::Play));
    table->OnPlayButton();
    EXPECT_TRUE(Sent(1036).empty());
}

// On a free lead the pass button is disabled, but a right press with nothing selected still
// asks for a pass and sends it (the server decides on it); out of turn nothing goes out.
TEST_F(GameTableFlowTest, APassAskedForOnAFreeLeadGoesOutButNothingOutOfTurn) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    Turn(kOwnSeat + 1, 20, 2);
    ASSERT_FALSE(Enabled(B::Pass));
    ClickCard(1);  // 2
    ClickCard(2);  // ace: no play of two cards, and cards are selected
    ASSERT_FALSE(Enabled(B::Play));
    RightClickCard(0);
    EXPECT_TRUE(Sent(1036).empty());
    ClickCard(1);
    ClickCard(2);  // nothing selected any more
    ASSERT_EQ(table->Hand(0)->GetSelectedCards(nullptr, nullptr), 0u);
    RightClickCard(0);
    EXPECT_EQ(Sent(1036), (std::vector<Bytes>{OwnPlay()}));

    // Another seat's turn: neither a play nor a pass leaves the table.
    frame.sent.clear();
    Turn(1, 20, 2);
    EXPECT_FALSE(Visible(B::Play));
    ClickCard(3);
    ClickCard(4);
    table->OnPlayButton();
    table->OnPassButton();
    table->OnHintButton();
    RightClickCard(0);
    EXPECT_TRUE(Sent(1036).empty());
}

TEST_F(GameTableFlowTest, PassOnAnotherSeatsPlayAndHintsCycle) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    ServerPlay(1, {14}, PlayType::Single);  // an ace by the seat on the left
    EXPECT_EQ(table->State().lastPlayerView, 3);
    Turn(kOwnSeat + 1, 20, 2);
    EXPECT_TRUE(Enabled(B::Pass));
    ASSERT_FALSE(table->Hints().empty());
    ClickOn(table->Button(B::Hint));
    EXPECT_TRUE(Enabled(B::Play));
    ClickOn(table->Button(B::Pass));
    const std::vector<Bytes> plays = Sent(1036);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0], OwnPlay());
}

TEST_F(GameTableFlowTest, HintClicksCycleThroughTheCandidatesAndStartAgainAtTheFirst) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    ServerPlay(1, {4}, PlayType::Single);  // a single 4
    Turn(kOwnSeat + 1, 20, 2);
    const std::vector<HintEntry> hints = table->Hints();
    ASSERT_GE(hints.size(), 2u);  // the ace, the two and the small joker beat it
    const auto selected = [&] {
        std::vector<CardId> ids;
        for (const CardRecord& c : table->Hand(0)->Cards())
            if (c.selected) ids.push_back(c.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto cardsOf = [](const HintEntry& h) {
        std::vector<CardId> ids;
        for (int k = 0; k < h.count; ++k) ids.push_back(h.cards[k].id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    for (std::size_t click = 0; click <= hints.size(); ++click) {
        SCOPED_TRACE(click);
        ClickOn(table->Button(B::Hint));
        EXPECT_EQ(selected(), cardsOf(hints[click % hints.size()]));
        EXPECT_TRUE(Enabled(B::Play));
    }
}

// One trick around the table and the next lead. Own seat 2: seat 0 sits at view 2, seat 1 at
// view 3, seat 3 at view 1. The hand 3, 3, 4, 4, A, 2 and the small joker (ids 3, 16, 4, 17, 1,
// 2, 53) shows 53, 2, 1, 17, 4, 16, 3. Against a single 5 the singles A and 2 beat (the threes
// and fours are pairs, a joker alone is no single); on the free lead the suggestion is the lowest
// group, the pair of threes.
TEST_F(GameTableFlowTest, ATrickGoesRoundPlaysAndPassesUntilItIsWonAndTheWinnerLeads) {
    ASSERT_TRUE(Packet(1034, Bytes{0, 1}));
    Deal(kOwnSeat, {3, 16, 4, 17, 1, 2, 53});
    ASSERT_EQ(HandIds(0), (std::vector<CardId>{53, 2, 1, 17, 4, 16, 3}));
    const auto selected = [&] {
        std::vector<CardId> ids;
        for (const CardRecord& c : table->Hand(0)->Cards())
            if (c.selected) ids.push_back(c.id);
        return ids;
    };
    const auto clockAt = [&](int view) {
        SCOPED_TRACE(view);
        EXPECT_TRUE(table->Clock()->IsVisible());
        EXPECT_EQ(table->Clock()->GetSeat(), view);
        EXPECT_EQ(frame.timers.back(), (std::pair{1, 20}));
    };
    const auto noActionButtons = [&] {
        EXPECT_FALSE(Visible(B::Play));
        EXPECT_FALSE(Visible(B::Pass));
        EXPECT_FALSE(Visible(B::Hint));
    };

    Turn(1, 20, 2);  // seat 0 leads
    clockAt(2);
    noActionButtons();
    ServerPlay(0, {5}, PlayType::Single);
    EXPECT_FALSE(table->Clock()->IsVisible());
    EXPECT_EQ(HandIdsOf(table->Played(2)), (std::vector<CardId>{5}));
    EXPECT_EQ(table->State().lastPlayerView, 2);
    Turn(2, 20, 2);
    clockAt(3);
    ServerPlay(1, {}, PlayType::Empty);
    EXPECT_TRUE(table->PassSign(3)->IsVisible());
    EXPECT_EQ(table->State().lastPlayerView, 2);

    Turn(3, 20, 2);  // the own turn against the 5
    clockAt(0);
    EXPECT_TRUE(Visible(B::Play));
    EXPECT_TRUE(Visible(B::Hint));
    EXPECT_TRUE(Visible(B::Pass));
    EXPECT_TRUE(Enabled(B::Pass));
    EXPECT_FALSE(Enabled(B::Play));
    ASSERT_EQ(table->Hints().size(), 2u);
    for (const std::vector<CardId>& want :
         {std::vector<CardId>{1}, std::vector<CardId>{2}, std::vector<CardId>{1}}) {
        ClickOn(table->Button(B::Hint));
        EXPECT_EQ(selected(), want);
        EXPECT_TRUE(Enabled(B::Play));
    }
    ClickOn(table->Button(B::Play));
    EXPECT_EQ(Sent(1036), (std::vector<Bytes>{OwnPlay({1}, PlayType::Single)}));
    ServerPlay(kOwnSeat, {1}, PlayType::Single);
    EXPECT_EQ(HandIds(0), (std::vector<CardId>{53, 2, 17, 4, 16, 3}));
    EXPECT_EQ(selected(), std::vector<CardId>{});
    EXPECT_EQ(HandIdsOf(table->Played(0)), (std::vector<CardId>{1}));
    EXPECT_EQ(table->State().lastPlayerView, 0);
    EXPECT_FALSE(table->Clock()->IsVisible());
    noActionButtons();

    Turn(4, 20, 2);
    clockAt(1);
    ServerPlay(3, {}, PlayType::Empty);
    Turn(1, 20, 2);  // seat 0's turn takes its 5 off the table
    EXPECT_EQ(table->Played(2)->GetCardCount(), 0u);
    ServerPlay(0, {}, PlayType::Empty);
    EXPECT_TRUE(table->PassSign(2)->IsVisible());
    Turn(2, 20, 2);  // seat 1's turn takes its earlier pass sign away
    EXPECT_FALSE(table->PassSign(3)->IsVisible());
    EXPECT_EQ(HandIdsOf(table->Played(0)), (std::vector<CardId>{1}));
    ServerPlay(1, {}, PlayType::Empty);
    EXPECT_EQ(table->State().lastPlayerView, 0);
    EXPECT_EQ(table->State().lastPlayType, 1);

    // The own ace won: the own seat leads the next trick.
    ASSERT_TRUE(Packet(1040, Bytes{3}));
    EXPECT_EQ(table->State().turnSeat, 3);
    EXPECT_EQ(table->State().lastPlayerView, 4);
    for (std::uint8_t v = 0; v < 4; ++v) {
        EXPECT_EQ(table->Played(v)->GetCardCount(), 0u) << int(v);
        EXPECT_FALSE(table->PassSign(v)->IsVisible()) << int(v);
    }
    EXPECT_EQ(table->State().lastTrickPlays[0][0], 1);
    EXPECT_EQ(table->State().lastTrickPlays[2][0], 0);  // seat 0 passed after its 5
    Turn(3, 20, 2);
    clockAt(0);
    EXPECT_FALSE(Enabled(B::Pass));
    EXPECT_FALSE(Enabled(B::Play));
    ASSERT_EQ(table->Hints().size(), 1u);
    ClickOn(table->Button(B::Hint));
    EXPECT_EQ(selected(), (std::vector<CardId>{16, 3}));
    ClickOn(table->Button(B::Play));
    EXPECT_EQ(Sent(1036), (std::vector<Bytes>{OwnPlay({1}, PlayType::Single),
                                              OwnPlay({16, 3}, PlayType::Pair)}));
    EXPECT_TRUE(Sent(1059).empty());
}

// A rejoin in the middle of a trick: seat 0 (view 2) played a pair of sevens, seat 1 passed, the
// own seat is to move. The hand 8, 8, 9, A comes after (ids 8, 21, 9, 1, shown 1, 9, 21, 8);
// the own turn offers the pair of eights. A play the server does not take is answered by the
// same turn again: the selection stays and goes out again as it was.
TEST_F(GameTableFlowTest, ARejoinInTheMiddleOfATrickPlaysOnTheRestoredTrick) {
    Bytes m(296, 0);
    m[0] = 2;
    m[4] = 1;             // banker seat 0
    m[5] = 12;            // seconds left
    m[6] = kOwnSeat + 1;  // the own turn
    m[7] = 1;             // the last play was seat 0's
    m[132] = 7;
    m[133] = 20;
    PutI32(m, 280, static_cast<std::int32_t>(PlayType::Pair));
    ASSERT_TRUE(Packet(1039, m));
    EXPECT_FALSE(table->Clock()->IsVisible());
    EXPECT_FALSE(Visible(B::Play));  // the own turn is prepared by the turn message
    EXPECT_EQ(HandIdsOf(table->Played(2)), (std::vector<CardId>{7, 20}));
    EXPECT_EQ(table->State().lastPlayerView, 2);

    Bytes hand(30, 0);
    hand[0] = 3;
    hand[1] = kOwnSeat;
    hand[2] = 4;
    const CardId cards[] = {8, 21, 9, 1};
    std::copy(std::begin(cards), std::end(cards), hand.begin() + 3);
    ASSERT_TRUE(Packet(1028, hand));
    ASSERT_EQ(HandIds(0), (std::vector<CardId>{1, 9, 21, 8}));

    Turn(kOwnSeat + 1, 20, 2);
    EXPECT_TRUE(table->Clock()->IsVisible());
    EXPECT_TRUE(Enabled(B::Pass));
    ASSERT_EQ(table->Hints().size(), 1u);
    ClickOn(table->Button(B::Hint));
    ASSERT_TRUE(Enabled(B::Play));
    ClickOn(table->Button(B::Play));
    const Bytes eights = OwnPlay({21, 8}, PlayType::Pair);
    EXPECT_EQ(Sent(1036), (std::vector<Bytes>{eights}));

    Turn(kOwnSeat + 1, 20, 2);
    EXPECT_TRUE(Enabled(B::Play));
    EXPECT_EQ(table->Hand(0)->GetSelectedCards(nullptr, nullptr), 2u);
    RightClickCard(0);
    EXPECT_EQ(Sent(1036), (std::vector<Bytes>{eights, eights}));
}

// A hand played out: every turn message tells the server so until the finish order names the own
// seat first or second out. An own turn with no cards offers no hint, and the hint button passes.
TEST_F(GameTableFlowTest, AnEmptyHandIsReportedOnEveryTurnUntilTheSeatIsOut) {
    Deal(kOwnSeat, {1});
    ServerPlay(kOwnSeat, {1}, PlayType::Single);
    ASSERT_EQ(table->Hand(0)->GetCardCount(), 0u);
    const Bytes out{0, kOwnSeat};
    Turn(4, 20, 2);
    EXPECT_EQ(Sent(1059), (std::vector<Bytes>{out}));
    Turn(1, 20, 1);  // whatever the phase
    EXPECT_EQ(Sent(1059), (std::vector<Bytes>{out, out}));

    ASSERT_TRUE(Packet(1040, Bytes{kOwnSeat + 1}));
    Turn(kOwnSeat + 1, 20, 2);
    EXPECT_EQ(Sent(1059).size(), 3u);
    EXPECT_TRUE(table->Hints().empty());
    EXPECT_TRUE(Visible(B::Hint));
    EXPECT_FALSE(Enabled(B::Play));
    ClickOn(table->Button(B::Hint));
    EXPECT_EQ(Sent(1036), (std::vector<Bytes>{OwnPlay()}));

    for (std::int32_t place : {1, 2}) {
        SCOPED_TRACE(place);
        ASSERT_TRUE(Packet(1034, Bytes{0, 1}));  // a new game forgets the finish order
        frame.sent.clear();
        Turn(4, 20, 2);
        ASSERT_EQ(Sent(1059).size(), 1u);
        Bytes order(16, 0);
        PutI32(order, 4 * kOwnSeat, place);
        PutI32(order, 0, 3);  // another seat's third place names nobody
        ASSERT_TRUE(Packet(1045, order));
        Turn(4, 20, 2);
        EXPECT_EQ(Sent(1059).size(), 1u);
    }
}

TEST_F(GameTableFlowTest, TheServersEchoShrinksTheHandAndANewTrickClearsTheTable) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    ServerPlay(kOwnSeat, {16, 3}, PlayType::Pair);
    EXPECT_EQ(HandIds(0), (std::vector<CardId>{53, 2, 1}));
    EXPECT_EQ(table->Played(0)->GetCardCount(), 2u);
    EXPECT_EQ(table->State().lastPlayerView, 0);
    EXPECT_EQ(table->State().lastPlayType, 2);

    ServerPlay(3, {}, PlayType::Empty);  // the right seat passes
    EXPECT_TRUE(table->PassSign(1)->IsVisible());
    EXPECT_EQ(table->State().lastPlayerView, 0);

    ASSERT_TRUE(Packet(1040, Bytes{kOwnSeat + 1}));
    EXPECT_EQ(table->State().lastPlayerView, 4);
    EXPECT_EQ(table->State().lastPlayType, 0);
    EXPECT_EQ(table->Played(0)->GetCardCount(), 0u);
    EXPECT_FALSE(table->PassSign(1)->IsVisible());
    EXPECT_EQ(table->State().lastTrickPlays[0][0], 16);
    EXPECT_EQ(table->State().lastTrickPlays[0][1], 3);
    EXPECT_EQ(table->State().currentPlays[0][0], 0);

    // The last hand shows the previous trick until its countdown ends.
    Turn(kOwnSeat + 1, 20, 2);
    ClickOn(table->Button(B::LastHand));
    EXPECT_EQ(table->LastTrick(0)->GetCardCount(), 2u);
    EXPECT_FALSE(table->Played(0)->IsVisible());
    EXPECT_TRUE(table->LastTrickPassSign(1)->IsVisible());
    EXPECT_EQ(frame.timers.back(), (std::pair{1001, 2}));
    table->OnTimer(1001, 0);
    EXPECT_EQ(table->LastTrick(0)->GetCardCount(), 0u);
    EXPECT_TRUE(table->Played(0)->IsVisible());
}

// 5 5 6 7 7 and the small joker, dealt as 5, 18, 6, 53, 7, 20: sorted highest first the hand
// shows 53, 20, 7, 6, 18, 5. All six make three consecutive pairs with the joker as a six.
TEST_F(GameTableFlowTest, AJokerPlayGoesOutWithItsReadingAndComesBackBesideTheSix) {
    Deal(kOwnSeat, {5, 18, 6, 53, 7, 20});
    ASSERT_EQ(HandIds(0), (std::vector<CardId>{53, 20, 7, 6, 18, 5}));
    Turn(kOwnSeat + 1, 20, 2);
    for (int i = 0; i < 6; ++i) ClickCard(i);
    ASSERT_TRUE(Enabled(B::Play));
    ClickOn(table->Button(B::Play));
    const std::vector<Bytes> plays = Sent(1036);
    ASSERT_EQ(plays.size(), 1u);
    // The small joker stands for a six.
    EXPECT_EQ(plays[0], OwnPlay({53, 20, 7, 6, 18, 5}, PlayType::PairStraight, {53, 6}));

    // The server's echo: ascending by the points read, the joker after the natural six (equal
    // keys keep the exchange order), shown reversed: 20, 7, 6, 53, 18, 5.
    ASSERT_TRUE(Packet(1036, plays[0]));
    std::vector<CardId> played;
    for (const CardRecord& c : table->Played(0)->Cards()) played.push_back(c.id);
    EXPECT_EQ(played, (std::vector<CardId>{20, 7, 6, 53, 18, 5}));
    EXPECT_EQ(table->Hand(0)->GetCardCount(), 0u);
    EXPECT_EQ(table->State().lastPlayType, 4);
    EXPECT_FALSE(Visible(B::Play));  // hidden by the echo until the next own turn
    table->OnPlayButton();           // nothing is selected any more: nothing goes out
    EXPECT_EQ(Sent(1036).size(), 1u);
}

// Jokers standing for points in a play that beats the left seat's 3-3-4-4: the cards go out in
// display order with the reading the play check found, and the echo shows each joker where its
// point stands (ascending by the points read, equal keys in exchange order, then reversed).
TEST_F(GameTableFlowTest, JokersBeatingAPairStraightGoOutWithTheirReading) {
    struct Case {
        const char* what;
        std::vector<CardId> dealt, shown;
        std::vector<int> clicks;  // display positions
        std::initializer_list<CardId> sent;
        std::array<std::uint8_t, 8> reading;
        std::vector<CardId> played, left;
    } const cases[] = {
        {"5-5-6 and the small joker as a six",
         {5, 18, 6, 53, 13},
         {53, 13, 6, 18, 5},
         {0, 2, 3, 4},
         {53, 6, 18, 5},
         {53, 6, 0, 0, 0, 0, 0, 0},
         {6, 53, 18, 5},
         {13}},
        {"Q, K and both jokers as the queen and the king",
         {12, 13, 53, 54, 3},
         {54, 53, 13, 12, 3},
         {0, 1, 2, 3},
         {54, 53, 13, 12},
         {53, 12, 54, 13, 0, 0, 0, 0},
         {54, 13, 12, 53},
         {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Packet(1034, Bytes{0, 1}));
        frame.sent.clear();
        Bytes deal(30, 0);
        deal[0] = 2;
        deal[1] = kOwnSeat;
        deal[2] = static_cast<std::uint8_t>(c.dealt.size());
        std::copy(c.dealt.begin(), c.dealt.end(), deal.begin() + 3);
        ASSERT_TRUE(Packet(1028, deal));
        ASSERT_EQ(HandIds(0), c.shown);
        ServerPlay(1, {3, 16, 4, 17}, PlayType::PairStraight);
        Turn(kOwnSeat + 1, 20, 2);
        for (int i : c.clicks) ClickCard(i);
        ASSERT_TRUE(Enabled(B::Play));
        ClickOn(table->Button(B::Play));
        Bytes want = OwnPlay(c.sent, PlayType::PairStraight);
        std::copy(c.reading.begin(), c.reading.end(), want.begin() + 34);
        ASSERT_EQ(Sent(1036), (std::vector<Bytes>{want}));
        ASSERT_TRUE(Packet(1036, want));
        EXPECT_EQ(HandIdsOf(table->Played(0)), c.played);
        EXPECT_EQ(HandIds(0), c.left);
        EXPECT_EQ(table->State().lastPlayerView, 0);
    }
}

TEST_F(GameTableFlowTest, OneCardAgainstAPairPassesAtOnceWithoutButtons) {
    Deal(kOwnSeat, {3});
    ServerPlay(1, {14, 1}, PlayType::Pair);  // a pair of aces from the left
    Turn(kOwnSeat + 1, 20, 2);
    EXPECT_EQ(Sent(1036), (std::vector<Bytes>{OwnPlay()}));
    EXPECT_FALSE(Visible(B::Play));
    EXPECT_FALSE(Visible(B::Hint));
    EXPECT_TRUE(table->Hints().empty());
    EXPECT_EQ(table->PlayedSounds().back(), "game.snd_select");
}

TEST_F(GameTableFlowTest, TheHintButtonWithNothingToBeatPasses) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    // A pair of twos: the hand's pairs of threes and of aces (ace and joker) are lower, the two
    // with the joker only equals it, and the hand holds no bomb.
    ServerPlay(1, {2, 15}, PlayType::Pair);
    Turn(kOwnSeat + 1, 20, 2);
    ASSERT_TRUE(table->Hints().empty());
    ASSERT_TRUE(Visible(B::Play));
    ClickCard(3);
    ClickOn(table->Button(B::Hint));
    EXPECT_EQ(table->Hand(0)->GetSelectedCards(nullptr, nullptr), 0u);
    EXPECT_FALSE(Enabled(B::Play));
    EXPECT_EQ(Sent(1036), (std::vector<Bytes>{OwnPlay()}));
}

TEST_F(GameTableFlowTest, AHintIndexLeftFromAnEarlierTurnStartsAgainAtTheFirst) {
    // Against a single 3 of the left seat the 4, 5, ace and two of the hand beat it (a lone joker
    // is a three); three clicks leave the hint index at 3.
    Deal(kOwnSeat, {4, 5, 1, 2, 53});
    ServerPlay(1, {29}, PlayType::Single);
    Turn(kOwnSeat + 1, 20, 2);
    ASSERT_EQ(table->Hints().size(), 4u);
    for (int k = 0; k < 3; ++k) ClickOn(table->Button(B::Hint));
    EXPECT_EQ(table->State().hintIndex, 3);
    // The next turn, against a single king: only the ace and the two. The first is offered.
    ASSERT_TRUE(Packet(1040, Bytes{2}));
    ServerPlay(1, {13}, PlayType::Single);
    Turn(kOwnSeat + 1, 20, 2);
    const std::vector<HintEntry> hints = table->Hints();
    ASSERT_EQ(hints.size(), 2u);
    ClickOn(table->Button(B::Hint));
    std::vector<CardId> selected;
    for (const CardRecord& c : table->Hand(0)->Cards())
        if (c.selected) selected.push_back(c.id);
    EXPECT_EQ(selected, (std::vector<CardId>{hints[0].cards[0].id}));
    EXPECT_EQ(table->State().hintIndex, 1);
}

TEST_F(GameTableFlowTest, APlayerAnswersASeeCardsRequest) {
    Bytes ask(41, 0);
    ask[0] = 2;
    PutI32(ask, 1, 0x01020304);
    PutI32(ask, 5, 7);
    std::memcpy(&ask[9], "watcher", 7);
    ASSERT_TRUE(Packet(1029, ask));
    ConfirmDialog* dialog = table->SeeCardsDialog();
    ASSERT_TRUE(dialog->IsVisible());
    EXPECT_STREQ(dialog->Message()->GetText(),
                 "watcher申请看你的牌，你同意吗？\n同意点确定，拒绝点取消。");
    EXPECT_EQ(frame.timers.back(), (std::pair{1003, 10}));
    ClickOn(dialog->Ok());
    const std::vector<Bytes> answers = Sent(1029);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0][0], 3);
    EXPECT_EQ(Bytes(answers[0].begin() + 1, answers[0].begin() + 9),
              (Bytes{4, 3, 2, 1, 7, 0, 0, 0}));
    // Only a request reaches a player.
    ask[0] = 3;
    EXPECT_FALSE(Packet(1029, ask));
}

TEST_F(GameTableFlowTest, AnOnlookersSeeCardsRequestUntilItIsAnswered) {
    table->SetOwnMode(3);
    Bytes reply(41, 0);
    std::memcpy(&reply[9], "player", 6);
    reply[0] = 1;  // busy: the request may be made again
    ASSERT_TRUE(Packet(1029, reply));
    ASSERT_EQ(frame.chats.size(), 1u);
    EXPECT_EQ(frame.chats.back(), (Chat{"对方正在处理申请要求，请稍后申请。", 1}));
    EXPECT_TRUE(Enabled(B::SeeCards));
    table->OnSeeCardsButton();
    ASSERT_EQ(Sent(1029).size(), 1u);
    EXPECT_EQ(Sent(1029)[0][0], 2);
    reply[0] = 3;
    ASSERT_TRUE(Packet(1029, reply));
    ASSERT_EQ(frame.chats.size(), 2u);
    EXPECT_EQ(frame.chats.back(), (Chat{"player同意了你申请看牌的要求。", 1}));
    EXPECT_FALSE(Enabled(B::SeeCards));
    table->OnSeeCardsButton();
    EXPECT_EQ(Sent(1029).size(), 1u);
    for (std::uint8_t refused : {0, 2}) {
        reply[0] = refused;
        EXPECT_FALSE(Packet(1029, reply));
    }
    // The end of a game lets it ask again.
    ASSERT_TRUE(Packet(1046, Bytes(161, 0)));
    EXPECT_TRUE(Enabled(B::SeeCards));
    table->OnSeeCardsButton();
    EXPECT_EQ(Sent(1029).size(), 2u);
}

TEST_F(GameTableFlowTest, AResultClassWithoutSettlementStillKeepsScoresCardsAndHistory) {
    Bytes b(161, 0);
    b[0] = 4;
    b[9 + 27 * kOwnSeat] = 3;
    b[9 + 27 * kOwnSeat + 1] = 16;
    PutI32(b, 129 + 8 * kOwnSeat, 12);
    ASSERT_TRUE(Packet(1046, b));
    EXPECT_FALSE(table->Settlement()->IsVisible());
    EXPECT_EQ(std::count(table->PlayedSounds().begin(), table->PlayedSounds().end(),
                         std::string("game.snd_lost")),
              0);
    EXPECT_EQ(table->State().lastResults[0], 12);
    EXPECT_EQ(table->State().totals[0], 12);
    EXPECT_EQ(HandIdsOf(table->Remaining(0)), (std::vector<CardId>{16, 3}));
}

// Own seat 2: seat index 0 sits at view 2, seat index 1 at view 3, seat index 3 at view 1.
TEST_F(GameTableFlowTest, ARejoinedGameShowsTheTrickAndTheClockOfAnotherSeatOnly) {
    Bytes m(296, 0);
    m[0] = 1;             // calling
    m[5] = 15;            // seconds left
    m[6] = kOwnSeat + 1;  // the own turn: no clock
    m[7] = 2;             // the last play was seat index 1's
    m[24] = 7;            // seat index 0 played a 7 in the previous trick
    const CardId current[] = {5, 0, 55, 18, 200, 6};
    std::copy(std::begin(current), std::end(current), m.begin() + 132 + 27);
    PutI32(m, 244, -5);  // seat index 0: last game -5, running total 40
    PutI32(m, 260, 40);
    PutI32(m, 280, 3);
    ASSERT_TRUE(Packet(1039, m));
    EXPECT_EQ(frame.gameRunning, 1);
    EXPECT_FALSE(table->Clock()->IsVisible());
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_EQ(table->State().lastPlayerView, 3);
    EXPECT_EQ(table->State().lastPlayType, 3);
    EXPECT_EQ(table->State().lastTrickPlays[2][0], 7);
    EXPECT_EQ(table->State().lastResults[2], -5);
    EXPECT_EQ(table->State().totals[2], 40);
    EXPECT_EQ(table->Played(3)->GetCardCount(), 0u);  // the calling phase shows no plays
    EXPECT_TRUE(Enabled(B::Sort));

    // Playing, another seat's turn: the clock points at it; the trick without 0, 55 and 200.
    m[0] = 2;
    m[6] = 4;  // seat index 3, view 1
    ASSERT_TRUE(Packet(1039, m));
    EXPECT_TRUE(table->Clock()->IsVisible());
    EXPECT_EQ(frame.timers, (std::vector<std::pair<int, int>>{{1, 15}}));
    EXPECT_EQ(HandIdsOf(table->Played(3)), (std::vector<CardId>{5, 18, 6}));
    EXPECT_EQ(table->State().currentPlays[3][2], 6);
    EXPECT_EQ(table->State().currentPlays[3][3], 0);
    m[7] = 0;  // nobody has played in the trick yet
    ASSERT_TRUE(Packet(1039, m));
    EXPECT_EQ(table->State().lastPlayerView, 4);
}

TEST_F(GameTableFlowTest, AutoPlayFollowsTheServerAndAGameEndedOnItLeavesTheTable) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    ClickOn(table->Button(B::AutoPlayOn));  // no game phase yet: nothing goes out
    EXPECT_TRUE(Sent(1032).empty());
    Turn(kOwnSeat + 1, 20, 2);
    ClickOn(table->Button(B::AutoPlayOn));
    EXPECT_EQ(Sent(1032), (std::vector<Bytes>{{kOwnSeat, 1}}));
    EXPECT_TRUE(Visible(B::Play));  // the buttons wait for the server
    ASSERT_TRUE(Packet(1032, Bytes{kOwnSeat, 1}));
    EXPECT_TRUE(table->AutoPlaySign(0)->IsVisible());
    EXPECT_FALSE(Visible(B::AutoPlayOn));
    EXPECT_TRUE(Visible(B::AutoPlayOff));
    EXPECT_FALSE(Visible(B::Play));
    EXPECT_FALSE(Visible(B::Pass));
    EXPECT_FALSE(Visible(B::Hint));
    ASSERT_TRUE(Packet(1032, Bytes{3, 1}));  // the right seat too
    EXPECT_TRUE(table->AutoPlaySign(1)->IsVisible());
    ASSERT_TRUE(Packet(1032, Bytes{kOwnSeat, 7}));  // an unknown state changes nothing
    EXPECT_TRUE(Visible(B::AutoPlayOff));

    ASSERT_TRUE(Packet(1032, Bytes{kOwnSeat, 2}));
    EXPECT_FALSE(table->AutoPlaySign(0)->IsVisible());
    EXPECT_TRUE(Visible(B::AutoPlayOn));
    EXPECT_FALSE(Visible(B::AutoPlayOff));
    EXPECT_TRUE(Visible(B::Play));  // still the own turn of the playing phase

    ASSERT_TRUE(Packet(1046, Bytes(161, 0)));
    EXPECT_EQ(frame.exitCountdown, 0);
    ASSERT_TRUE(Packet(1032, Bytes{kOwnSeat, 1}));
    ASSERT_TRUE(Packet(1046, Bytes(161, 0)));
    EXPECT_EQ(frame.exitCountdown, 5);
}

TEST_F(GameTableFlowTest, APlayOfAnotherSeatIsRefusedForASeatOfFourOrMore) {
    Bytes b(42, 0);
    b[0] = 4;
    b[1] = 1;
    b[7] = 1;
    EXPECT_FALSE(Packet(1036, b));
    EXPECT_EQ(table->State().lastPlayerView, 4);
}

TEST_F(GameTableFlowTest, EndOfGameFillsTheSettlementWithTheServersResults) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    Bytes b(161, 0);
    b[0] = 1;  // class 1
    PutI32(b, 5, 4);
    b[9 + 27 * kOwnSeat] = 53;  // the own seat kept the small joker
    b[117 + kOwnSeat] = 1;      // and won
    for (int i = 0; i < 4; ++i) PutI32(b, 129 + 8 * i, (i % 2 == kOwnSeat % 2) ? 30 : -30);
    ASSERT_TRUE(Packet(1046, b));
    ASSERT_TRUE(table->Settlement()->IsVisible());
    ASSERT_FALSE(frame.chats.empty());
    EXPECT_EQ(frame.chats.back(), (Chat{"[系统提示]游戏结束", 1}));
    EXPECT_STREQ(table->Settlement()->TotalLabel()->Text()->GetText(), "4");
    EXPECT_EQ(table->State().lastResults[0], 30);
    EXPECT_EQ(table->State().lastResults[1], -30);
    EXPECT_EQ(table->State().totals[0], 30);
    EXPECT_EQ(table->Hand(0)->GetCardCount(), 0u);
    EXPECT_EQ(table->Remaining(0)->GetCardCount(), 1u);
    EXPECT_EQ(frame.timers.back(), (std::pair{1002, 20}));
    EXPECT_EQ(frame.exitCountdown, 0);

    // A second game adds to the running totals; the settlement goes at its countdown's end.
    PutI32(b, 129 + 8 * kOwnSeat, -10);
    ASSERT_TRUE(Packet(1046, b));
    EXPECT_EQ(table->State().lastResults[0], -10);
    EXPECT_EQ(table->State().totals[0], 20);
    table->OnTimer(1002, 1);
    EXPECT_FALSE(table->Settlement()->IsVisible());

    b.pop_back();
    EXPECT_FALSE(Packet(1046, b));
    EXPECT_EQ(table->State().totals[0], 20);
}

// Own seat 2 at view 0; seat 3 at view 1, seat 0 at view 2, seat 1 at view 3.
TEST_F(GameTableFlowTest, AGameEndedByADepartureSettlesUnderTheNamesBeforeIt) {
    table->OnPlayerEntered(tabletest::SeatAt(kOwnSeat, "me"), 1);
    table->OnPlayerEntered(tabletest::SeatAt(3, "right"), 0);
    table->OnPlayerEntered(tabletest::SeatAt(0, "top"), 0);
    table->OnPlayerEntered(tabletest::SeatAt(1, "left"), 0);
    table->OnPlayerLeft(tabletest::SeatAt(3, "right"), 0);
    Bytes b(161, 0);
    b[0] = 3;
    for (int i = 0; i < 4; ++i) PutI32(b, 129 + 8 * i, 10 * (i + 1));
    ASSERT_TRUE(Packet(1046, b));
    ASSERT_TRUE(table->Settlement()->IsVisible());
    const char* settled[] = {"me", "right", "top", "left"};
    const char* scores[] = {"30", "40", "10", "20"};
    for (int r = 0; r < 4; ++r) {
        EXPECT_STREQ(table->Settlement()->NameLabel(r)->Text()->GetText(), settled[r]) << r;
        EXPECT_STREQ(table->Settlement()->ScoreLabel(r)->Text()->GetText(), scores[r]) << r;
    }
    EXPECT_STREQ(table->Settlement()->MultiplierLine()->GetText(), "");
    // The history lists the players still there, packed from the top.
    const ScoreHistoryPanel* sheet = table->History()->Sheet();
    const char* names[] = {"me", "top", "left", ""};
    const char* totals[] = {"30", "10", "20", ""};
    for (int r = 0; r < 4; ++r) {
        EXPECT_STREQ(sheet->NameLabel(r)->Text()->GetText(), names[r]) << r;
        EXPECT_STREQ(sheet->TotalLabel(r)->Text()->GetText(), totals[r]) << r;
    }
}

TEST_F(GameTableFlowTest, TheStartButtonClearsTheLastGamesSettlementAndCards) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    Bytes b(161, 0);
    b[0] = 2;            // class 2
    b[9 + 27 * 3] = 40;  // seat 3 (view 1) kept a card
    ASSERT_TRUE(Packet(1046, b));
    ASSERT_TRUE(table->Settlement()->IsVisible());
    ASSERT_EQ(table->Remaining(1)->GetCardCount(), 1u);
    table->ShowStartButton(1);
    Pump();
    frame.readies = 0;
    ClickOn(table->StartButton());
    EXPECT_EQ(frame.readies, 1);
    EXPECT_FALSE(table->StartButton()->IsVisible());
    EXPECT_FALSE(table->Settlement()->IsVisible());  // it would stand over the next game
    EXPECT_EQ(table->Remaining(1)->GetCardCount(), 0u);
    EXPECT_FALSE(table->Clock()->IsVisible());
}

// The turn clock's ticks as the frame delivers them: the seconds shown, the picture kept
// running, the last five seconds spoken unless the seat to move is on auto-play, and the
// clock gone at 0 (the second 0 speaks no more).
TEST_F(GameTableFlowTest, TurnClockTicksShowTheSecondsLeft) {
    struct Case {
        const char* what;
        std::uint8_t seatNumber;
        bool autoPlay;
        std::vector<int> ticks;
        std::vector<std::string> sounds;
        bool visibleAfter;
        int tens, ones;  // the digits' frames after the last tick
    } const cases[] = {
        {"own turn from 7 to 4", 3, false, {7, 6, 5, 4}, {"game.snd_5", "game.snd_4"}, true, 0, 4},
        {"own turn to 0 and 0 once more",
         3,
         false,
         {3, 2, 1, 0, 0},
         {"game.snd_3", "game.snd_2", "game.snd_1", "game.snd_0"},
         false,
         0,
         0},
        {"another seat's turn", 4, false, {5, 12}, {"game.snd_5"}, true, 1, 2},
        {"a seat on auto-play", 2, true, {5, 1, 0, 0}, {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto seat = static_cast<std::uint8_t>(c.seatNumber - 1);
        ASSERT_TRUE(Packet(1032, Bytes{seat, static_cast<std::uint8_t>(c.autoPlay ? 1 : 2)}));
        Turn(c.seatNumber, 15, 2);
        ASSERT_TRUE(table->Clock()->IsVisible());
        const std::size_t before = table->PlayedSounds().size();
        for (int r : c.ticks) {
            table->OnTimer(1, r);
            if (r > 0) {
                EXPECT_EQ(table->Clock()->GetAnimation()->GetStepsLeft(), -1) << r;
            }
        }
        const std::vector<std::string> sounds(
            table->PlayedSounds().begin() + static_cast<long>(before), table->PlayedSounds().end());
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(table->Clock()->IsVisible(), c.visibleAfter);
        EXPECT_EQ(table->Clock()->LeftDigit()->GetAnimation()->GetCurrentIndex(), c.tens);
        EXPECT_EQ(table->Clock()->RightDigit()->GetAnimation()->GetCurrentIndex(), c.ones);
    }
}

// A see-cards request to the own player: refused in the user's place when ten seconds pass
// unanswered, once; an answer given before then is the only one.
TEST_F(GameTableFlowTest, ASeeCardsRequestUnansweredForTenSecondsIsRefusedOnce) {
    const auto request = [&] {
        Bytes b(41, 0);
        b[0] = 2;
        PutI32(b, 1, 0x01020304);
        PutI32(b, 5, 5);
        std::copy_n("asker", 5, b.begin() + 9);
        ASSERT_TRUE(Packet(1029, b));
        ASSERT_TRUE(table->SeeCardsDialog()->IsVisible());
        EXPECT_EQ(frame.timers.back(), (std::pair<int, int>{1003, 10}));
    };
    const auto asker = [](const Bytes& b) {
        return std::vector<std::uint8_t>(b.begin(), b.begin() + 9);
    };
    const Bytes refused{4, 4, 3, 2, 1, 5, 0, 0, 0}, agreed{3, 4, 3, 2, 1, 5, 0, 0, 0};

    request();
    for (int r = 9; r >= 1; --r) table->OnTimer(1003, r);
    EXPECT_TRUE(Sent(1029).empty());
    EXPECT_TRUE(table->SeeCardsDialog()->IsVisible());
    table->OnTimer(1003, 0);
    table->OnTimer(1003, 0);
    EXPECT_FALSE(table->SeeCardsDialog()->IsVisible());
    ASSERT_EQ(Sent(1029).size(), 1u);
    EXPECT_EQ(asker(Sent(1029)[0]), refused);

    frame.sent.clear();
    request();
    table->OnTimer(1003, 6);
    ClickOn(table->SeeCardsDialog()->Ok());
    table->OnTimer(1003, 0);
    table->OnTimer(1003, 0);
    ASSERT_EQ(Sent(1029).size(), 1u);
    EXPECT_EQ(asker(Sent(1029)[0]), agreed);
}

// The start countdown at the table: the leaving at 0 belongs to the own view's countdown
// only, and the second 0 does nothing more; a countdown defused in the meantime runs out
// without effect.
TEST_F(GameTableFlowTest, TheStartCountdownLeavesOnlyForTheOwnView) {
    struct Case {
        const char* what;
        std::uint8_t owner;
        bool defused;
        int exits;
        bool clockAfter;
        int warnings;  // the ten-second warning in the chat
    } const cases[] = {
        {"own view's countdown", 0, false, 1, false, 1},
        {"an onlooker's view of another seat's countdown", 2, false, 0, false, 0},
        {"own view's countdown defused by the start button", 0, true, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.exits = 0;
        frame.chats.clear();
        table->SetStartCountdown(c.owner, 15);
        EXPECT_EQ(frame.timers.back(), (std::pair<int, int>{1004, 15}));
        EXPECT_EQ(table->State().countdownOwner, c.owner);
        if (c.defused) {
            table->ShowStartButton(1);
            ClickOn(table->StartButton());
        }
        table->Clock()->Show(true);
        for (int r = 14; r >= 1; --r) table->OnTimer(1004, r);
        EXPECT_TRUE(table->Clock()->IsVisible());
        EXPECT_EQ(frame.exits, 0);
        table->OnTimer(1004, 0);
        table->OnTimer(1004, 0);
        EXPECT_EQ(frame.exits, c.exits);
        EXPECT_EQ(table->Clock()->IsVisible(), c.clockAfter);
        EXPECT_EQ(table->State().countdownOwner, kNoView);
        EXPECT_EQ(
            std::count(frame.chats.begin(), frame.chats.end(), Chat{table::kStartWarningText, 1}),
            c.warnings);
    }
}

// ---- A misbehaving server: every field at values it should never send, messages out of
// order, and many games in a row ----

class GameTableHostileTest : public GameTableFlowTest {
protected:
    void SetUp() override {
        GameTableFlowTest::SetUp();
        table->OnPlayerEntered(tabletest::SeatAt(kOwnSeat, "own"), 1);
        for (int s : {0, 1, 3}) table->OnPlayerEntered(tabletest::SeatAt(s, "other"), 0);
        children = table->GetChildCount();
    }
    // Runs `body` as a player, then on a fresh table as an onlooker (own mode 3) of the same
    // seat; a fatal failure ends it there.
    template <class Body>
    void AsPlayerThenOnlooker(Body body) {
        for (std::int32_t mode : {1, 3}) {
            SCOPED_TRACE(mode);
            if (mode == 3) {
                TearDown();
                SetUp();
                table->SetOwnMode(mode);
            }
            body();
            if (HasFatalFailure()) return;
        }
    }
    void DealFull(std::uint8_t seat, std::uint8_t first) {
        Bytes b(30, 0);
        b[0] = 2;
        b[1] = seat;
        b[2] = 27;
        for (int i = 0; i < 27; ++i) b[3 + i] = static_cast<std::uint8_t>((first + i - 1) % 54 + 1);
        ASSERT_TRUE(Packet(1028, b));
    }
    // What no sequence of messages may break: views and phases in range, at most a hand of
    // real cards in every hand view, the table's own elements neither lost nor multiplied, and
    // every message sent well-formed for the own seat.
    ::testing::AssertionResult Sane() const {
        const TableState& s = table->State();
        if (s.lastPlayerView > kNoView) return ::testing::AssertionFailure() << "last player view";
        if (static_cast<int>(s.phase) < 0 || static_cast<int>(s.phase) > 2)
            return ::testing::AssertionFailure() << "phase " << static_cast<int>(s.phase);
        if (s.countdownOwner > kNoView) return ::testing::AssertionFailure() << "countdown owner";
        if (table->GetChildCount() != children)
            return ::testing::AssertionFailure() << "table children " << table->GetChildCount();
        for (std::uint8_t v = 0; v < 4; ++v) {
            for (const HandView* h :
                 {table->Hand(v), table->Played(v), table->Remaining(v), table->LastTrick(v)}) {
                if (h->GetCardCount() > kCardSlots)
                    return ::testing::AssertionFailure()
                           << "view " << int{v} << ": " << h->GetCardCount() << " cards";
                for (const CardRecord& c : h->Cards()) {
                    const CardRecord d = DecodeCard(c.id);
                    if (!IsShownCardId(c.id) || c.point != d.point || c.colour != d.colour)
                        return ::testing::AssertionFailure() << "card " << int{c.id};
                }
            }
        }
        static const std::pair<int, std::size_t> kLengths[] = {
            {1029, 41}, {1032, 2}, {1036, 42}, {1037, 2}, {1056, 6}, {1058, 33}, {1059, 2}};
        for (const auto& [id, bytes] : frame.sent) {
            const auto* rule = std::find_if(std::begin(kLengths), std::end(kLengths),
                                            [&](const auto& r) { return r.first == id; });
            if (rule == std::end(kLengths) || rule->second != bytes.size())
                return ::testing::AssertionFailure() << "sent " << id << " of " << bytes.size();
            if (id == 1036) {
                if (bytes[0] != kOwnSeat || bytes[1] > kCardSlots)
                    return ::testing::AssertionFailure() << "play of seat " << int{bytes[0]};
                for (int k = 0; k < kCardSlots; ++k) {
                    const bool inPlay = k < bytes[1];
                    if (inPlay != (bytes[7 + k] >= 1 && bytes[7 + k] <= 54))
                        return ::testing::AssertionFailure() << "played byte " << int{bytes[7 + k]};
                }
            }
            if (id == 1058 && bytes[0] >= 4) return ::testing::AssertionFailure() << "echo seat";
        }
        return ::testing::AssertionSuccess();
    }
    // The own seat acts on whatever the last message left: its turn prepared, then every
    // button that the turn or the table offers.
    void ActOnOwnTurn() {
        Turn(kOwnSeat + 1, 15, 2);
        table->OnHintButton();
        table->OnPlayButton();
        table->OnLastHandButton();
        table->OnTimer(1001, 0);
        table->OnSortButton();
        table->OnArrangeButton();
        table->OnPassButton();
    }
    std::uint32_t children = 0;
};

// Every field of every message the server sends, one at a time, at the values around and
// beyond its range, on a table in the middle of a game.
TEST_F(GameTableHostileTest, EveryFieldAtHostileValuesLeavesTheTableSane) {
    struct Field {
        int at, size;  // size 1, 4 (i32), 27 (cards) or text
    };
    struct Message {
        std::uint16_t id;
        std::size_t length;
        std::vector<std::pair<int, std::uint8_t>> base;  // a plausible message to start from
        std::vector<Field> fields;
    };
    const Message kMessages[] = {
        {1026, 116, {{0, 1}, {1, 1}}, {{0, 1}, {1, 1}, {4, 4}, {20, 64}, {84, 32}}},
        {1028,
         30,
         {{0, 2}, {1, 0}, {2, 3}, {3, 5}, {4, 6}, {5, 7}},
         {{0, 1}, {1, 1}, {2, 1}, {3, 27}}},
        {1029, 41, {{0, 2}}, {{0, 1}, {1, 4}, {5, 4}, {9, 32}}},
        {1031, 28, {{0, 2}, {1, 5}, {2, 6}}, {{0, 1}, {1, 27}}},
        {1032, 2, {{1, 1}}, {{0, 1}, {1, 1}}},
        {1033, 5, {{0, 1}, {1, 20}}, {{0, 1}, {1, 4}}},
        {1034, 2, {{1, 1}}, {{0, 1}, {1, 1}}},
        {1035, 9, {{0, 1}, {1, 15}, {5, 2}}, {{0, 1}, {1, 4}, {5, 4}}},
        {1036,
         42,
         {{0, 1}, {1, 2}, {3, 2}, {7, 5}, {8, 18}},
         {{0, 1}, {1, 1}, {2, 1}, {3, 4}, {7, 27}, {34, 1}, {35, 1}, {36, 1}, {37, 1}}},
        {1037, 2, {{1, 1}}, {{0, 1}, {1, 1}}},
        {1038, 3, {{1, 1}, {2, 5}}, {{0, 1}, {1, 1}, {2, 1}}},
        {1039,
         296,
         {{0, 2}, {4, 1}, {5, 9}, {6, 3}, {7, 2}, {24, 5}, {132, 6}},
         {{0, 4},
          {4, 1},
          {5, 1},
          {6, 1},
          {7, 1},
          {9, 1},
          {10, 1},
          {11, 1},
          {16, 1},
          {20, 1},
          {24, 27},
          {132, 27},
          {240, 1},
          {244, 4},
          {260, 4},
          {276, 4},
          {280, 4}}},
        {1040, 1, {{0, 2}}, {{0, 1}}},
        {1041, 29, {{0, 1}, {1, 2}, {2, 5}, {3, 6}}, {{0, 1}, {1, 1}, {2, 27}}},
        {1042, 4, {}, {{0, 1}, {3, 1}}},
        {1043, 16, {{0, 5}}, {{0, 4}, {12, 4}}},
        {1044, 4, {}, {{0, 4}}},
        {1045, 16, {{0, 1}}, {{0, 4}, {12, 4}}},
        {1046,
         161,
         {{0, 1}, {9, 5}, {117, 1}},
         {{0, 1},
          {1, 1},
          {4, 1},
          {5, 4},
          {9, 27},
          {117, 1},
          {121, 1},
          {125, 1},
          {129, 4},
          {153, 4}}},
        {1051, 3, {{0, 2}, {2, 1}}, {{0, 1}, {2, 1}}},
        {1052, 2, {{0, 1}}, {{0, 1}, {1, 1}}},
        {1056, 6, {{0, 1}, {1, 7}}, {{0, 1}, {1, 4}, {5, 1}}},
        {1057, 16, {{0, 7}}, {{0, 4}, {12, 4}}},
    };
    const std::uint8_t kBytes[] = {0, 1, 2, 3, 4, 5, 27, 28, 53, 54, 55, 56, 128, 255};
    const std::int32_t kInts[] = {INT32_MIN, -28, -1, 0, 1, 2, 4, 27, 28, 255, INT32_MAX};
    const auto cardPatterns = [] {
        std::vector<std::array<std::uint8_t, 27>> p(7);
        for (int i = 0; i < 27; ++i) {
            p[0][i] = 255;                                           // beyond every card
            p[1][i] = 5;                                             // one card 27 times
            p[2][i] = static_cast<std::uint8_t>(i + 28);             // the upper ids and beyond
            p[3][i] = i % 2 ? 0 : static_cast<std::uint8_t>(i + 1);  // gaps between cards
            p[4][i] = 55;                                            // face down
            p[5][i] = static_cast<std::uint8_t>(53 + i % 2);         // jokers only
            p[6][i] = static_cast<std::uint8_t>(i < 26 ? 0 : 54);    // one card at the end
        }
        return p;
    }();

    AsPlayerThenOnlooker([&] {
        frame.sent.clear();
        DealFull(kOwnSeat, 1);
        int step = 0;
        const auto send = [&](const Message& m, const Bytes& b, const std::string& what) {
            Packet(m.id, b);
            ActOnOwnTurn();
            if (++step % 16 == 0) {
                Pump();
                DealFull(kOwnSeat, static_cast<std::uint8_t>(step % 54 + 1));
            }
            const ::testing::AssertionResult sane = Sane();
            if (!sane) ADD_FAILURE() << "after " << m.id << " " << what << ": " << sane.message();
            return static_cast<bool>(sane);
        };
        for (const Message& m : kMessages) {
            for (const Field& f : m.fields) {
                Bytes base(m.length, 0);
                for (const auto& [at, value] : m.base) base[static_cast<std::size_t>(at)] = value;
                const std::string where = "at " + std::to_string(f.at);
                if (f.size == 1) {
                    for (std::uint8_t v : kBytes) {
                        Bytes b = base;
                        b[static_cast<std::size_t>(f.at)] = v;
                        ASSERT_TRUE(send(m, b, where + " = " + std::to_string(v)));
                    }
                } else if (f.size == 4) {
                    for (std::int32_t v : kInts) {
                        Bytes b = base;
                        PutI32(b, static_cast<std::size_t>(f.at), v);
                        ASSERT_TRUE(send(m, b, where + " = " + std::to_string(v)));
                    }
                } else if (f.size == 27) {
                    for (std::size_t p = 0; p < cardPatterns.size(); ++p) {
                        for (std::uint8_t count : {std::uint8_t{27}, std::uint8_t{255}}) {
                            Bytes b = base;
                            std::copy(cardPatterns[p].begin(), cardPatterns[p].end(),
                                      b.begin() + f.at);
                            // The count before the cards, where the message has one.
                            if (f.at > 0 &&
                                (m.id == 1028 || m.id == 1031 || m.id == 1036 || m.id == 1041))
                                b[static_cast<std::size_t>(f.at - (m.id == 1036 ? 6 : 1))] = count;
                            ASSERT_TRUE(send(m, b, where + " cards " + std::to_string(p)));
                        }
                    }
                } else {
                    for (std::uint8_t fill : {std::uint8_t{'A'}, std::uint8_t{0xB0}}) {
                        Bytes b = base;  // text without a terminator
                        std::fill_n(b.begin() + f.at, f.size, fill);
                        ASSERT_TRUE(send(m, b, where + " text"));
                    }
                }
            }
            // Without payload, the message is refused at any length.
            const std::size_t sentBefore = frame.sent.size();
            EXPECT_FALSE(table->OnPacket(m.id, nullptr, static_cast<std::uint16_t>(m.length)));
            EXPECT_EQ(frame.sent.size(), sentBefore);
        }
    });
    for (std::uint16_t id : {1049, 1054, 1055}) {
        EXPECT_TRUE(table->OnPacket(id, nullptr, 4000));
    }
    EXPECT_TRUE(Sane());
}

// Messages in an order no game has, from a table that has seen nothing of a game yet.
TEST_F(GameTableHostileTest, MessagesOutOfOrderAreTakenWithoutHarm) {
    constexpr std::uint16_t kAllLeave = 0;  // not a message: the own user leaves the table
    using Msg = std::pair<std::uint16_t, Bytes>;
    const auto deal = [](std::uint8_t kind, std::uint8_t seat, std::vector<CardId> cards) {
        Bytes b(30, 0);
        b[0] = kind;
        b[1] = seat;
        b[2] = static_cast<std::uint8_t>(cards.size());
        std::copy(cards.begin(), cards.end(), b.begin() + 3);
        return Msg{1028, b};
    };
    const auto play = [](std::uint8_t seat, std::vector<CardId> cards) {
        Bytes b(42, 0);
        b[0] = seat;
        b[1] = static_cast<std::uint8_t>(cards.size());
        PutI32(b, 3, 1);
        std::copy(cards.begin(), cards.end(), b.begin() + 7);
        return Msg{1036, b};
    };
    const auto turn = [](std::uint8_t seatNumber) {
        Bytes b(9, 0);
        b[0] = seatNumber;
        PutI32(b, 1, 15);
        PutI32(b, 5, 2);
        return Msg{1035, b};
    };
    const auto end = [](std::int32_t ownResult) {
        Bytes b(161, 0);
        b[0] = 1;
        PutI32(b, 129 + 8 * kOwnSeat, ownResult);
        return Msg{1046, b};
    };
    const Msg newTrick{1040, Bytes{3}};
    const Msg leave{kAllLeave, {}};
    struct Case {
        const char* name;
        std::vector<Msg> messages;
        std::uint32_t ownCards;
        std::uint8_t lastPlayerView;
        std::int32_t ownTotal;
    };
    const std::vector<CardId> full = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                      15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
    const Case kCases[] = {
        {"a play before any deal", {play(kOwnSeat, {5, 6})}, 0, 0, 0},
        {"a deal twice", {deal(2, kOwnSeat, full), deal(2, kOwnSeat, {3, 16})}, 2, 4, 0},
        {"a removal from an empty hand", {deal(1, kOwnSeat, {3, 16})}, 0, 4, 0},
        {"a removal of more copies than held",
         {deal(2, kOwnSeat, {5, 5, 5}), deal(1, kOwnSeat, {5, 5, 5, 5, 5})},
         0,
         4,
         0},
        {"a removal of one of three copies",
         {deal(2, kOwnSeat, {5, 5, 5}), deal(1, kOwnSeat, {5})},
         2,
         4,
         0},
        // Cards that match nothing are taken from the front: the count follows the play.
        {"a play of cards the seat does not hold",
         {deal(2, kOwnSeat, {3, 16, 1}), play(kOwnSeat, {40})},
         2,
         0,
         0},
        {"a play of more cards than the seat holds",
         {deal(2, kOwnSeat, {3, 16}), play(kOwnSeat, {3, 16, 29, 42})},
         0,
         0,
         0},
        {"the end before the start", {end(30)}, 0, 4, 30},
        {"the end twice", {end(30), end(-10)}, 0, 4, 20},
        {"a turn for no seat", {deal(2, kOwnSeat, {3}), turn(0), turn(5), turn(255)}, 1, 4, 0},
        {"a new trick before any play", {newTrick, play(0, {7})}, 0, 2, 0},
        {"a deal for no seat", {deal(2, 255, {1, 2})}, 0, 4, 0},
        {"messages after the user left",
         {deal(2, kOwnSeat, {3, 16}), leave, turn(kOwnSeat + 1), play(kOwnSeat, {3}), end(5)},
         0,
         0,
         5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        frame.sent.clear();
        for (const auto& [id, bytes] : c.messages) {
            if (id == kAllLeave) {
                table->OnPlayerAllLeave();
            } else {
                Packet(id, bytes);
            }
            ActOnOwnTurn();
            ASSERT_TRUE(Sane());
        }
        EXPECT_EQ(table->Hand(0)->GetCardCount(), c.ownCards);
        // The own seat's actions change the trick only through the server's echo.
        EXPECT_EQ(table->State().lastPlayerView, c.lastPlayerView);
        EXPECT_EQ(table->State().totals[0], c.ownTotal);
    }
}

// Records of the players that no seat can hold: seats beyond 0-3 change nothing, a nickname
// that fills its whole field without a terminator is cut to 63 bytes.
TEST_F(GameTableHostileTest, SeatRecordsAtHostileValuesNameNoSeatAndCutTheirNames) {
    const auto names = [&] {
        std::vector<std::string> n;
        for (std::uint8_t v = 0; v < 4; ++v) n.emplace_back(table->NameText(v)->GetText());
        return n;
    };
    const std::vector<std::string> before = names();
    for (std::uint8_t seat : {std::uint8_t{4}, std::uint8_t{128}, std::uint8_t{255}}) {
        SeatRecord r = tabletest::SeatAt(0, "stray", 1, 2);
        r.seat = seat;
        for (int isOwn : {0, 1}) table->OnPlayerEntered(r, isOwn);
        table->OnPlayerStatus(r);
        table->OnPlayerLeft(r, 0);
        ASSERT_TRUE(Sane());
    }
    EXPECT_EQ(names(), before);
    SeatRecord r = tabletest::SeatAt(0, "", INT32_MIN, INT32_MAX);
    std::memset(r.nickname, 'A', sizeof r.nickname);
    table->OnPlayerEntered(r, 0);
    EXPECT_EQ(std::string(table->NameText(2)->GetText()), std::string(63, 'A'));
    EXPECT_EQ(std::string(table->State().names[2].data()), std::string(63, 'A'));
    table->OnPlayerLeft(r, 0);
    EXPECT_EQ(std::string(table->State().previousNames[2].data()), std::string(63, 'A'));
    EXPECT_TRUE(Sane());
}

// What the table holds of the engine and of itself after a game: nothing of it may grow from
// one game to the next.
struct Holdings {
    std::size_t spritePool, textures, fonts, scenes, shows, elements, moveSteps, sounds;
    bool operator==(const Holdings&) const = default;
    friend void PrintTo(const Holdings& h, std::ostream* os) {
        *os << "pool " << h.spritePool << ", textures " << h.textures << ", fonts " << h.fonts
            << ", scenes " << h.scenes << ", shows " << h.shows << ", elements " << h.elements
            << ", moves " << h.moveSteps << ", sounds " << h.sounds;
    }
};

void CountTree(const GUI* e, std::size_t& elements, std::size_t& moves) {
    ++elements;
    moves += e->GetMoveSteps().size();
    for (std::uint32_t i = 0; i < e->GetChildCount(); ++i)
        CountTree(e->GetChild(i), elements, moves);
}

// Games one after another as the practice table plays them, every seat's cards played one by
// one as singles, the own seat's turns prepared and its buttons pressed; one message a frame,
// as the frame hands them on.
TEST_F(GameTableHostileTest, ManyGamesInARowHoldNoMoreThanOne) {
    const auto message = [&](std::uint16_t id, Bytes b) {
        ASSERT_TRUE(Packet(id, b));
        Frame();
    };
    const auto playGame = [&](int g) {
        table->ResetSeats();
        frame.gameRunning = 1;
        message(1034, Bytes{0, static_cast<std::uint8_t>(g % 4 + 1)});
        std::array<std::array<CardId, 27>, 4> hands{};
        for (std::uint8_t s = 0; s < 4; ++s) {
            Bytes b(30, 0);
            b[0] = 2;
            b[1] = s;
            b[2] = 27;
            for (int k = 0; k < 27; ++k) {
                hands[s][k] = static_cast<CardId>((s * 27 + k + g) % 54 + 1);
                b[3 + k] = hands[s][k];
            }
            message(1028, b);
        }
        Bytes counts(16, 0);
        for (int s = 0; s < 4; ++s) PutI32(counts, 4 * s, 27);
        message(1043, counts);
        for (std::uint8_t s = 0; s < 4; ++s) {
            Turn(s + 1, 10, 1);
            Frame();
            if (s == kOwnSeat) table->OnNoShoutButton();
            message(1037, Bytes{s, 0});
        }
        message(1038, Bytes{0, static_cast<std::uint8_t>(g % 4 + 1), 1});
        for (int trick = 0; trick < 27; ++trick) {
            for (std::uint8_t s = 0; s < 4; ++s) {
                Turn(s + 1, 15, 2);
                Frame();
                if (s == kOwnSeat) {
                    table->OnHintButton();
                    table->OnLastHandButton();
                    table->OnSortButton();
                }
                ServerPlay(s, {hands[s][trick]}, PlayType::Single);
                Frame();
                for (int s2 = 0; s2 < 4; ++s2) PutI32(counts, 4 * s2, 26 - trick + (s2 > s));
                message(1043, counts);
            }
            if (trick == 5) message(1051, Bytes{2, 0, static_cast<std::uint8_t>(g % 4)});
            if (trick == 8) message(1052, Bytes{4, 1});
            message(1042, Bytes{1, 2, 3, 4});
            message(1044, Bytes{static_cast<std::uint8_t>(trick), 0, 0, 0});
            message(1040, Bytes{1});
            table->OnTimer(1001, 0);
            table->OnTimer(1, 0);
        }
        Bytes order(16, 0);
        PutI32(order, 0, 1);
        PutI32(order, 4, 2);
        message(1045, order);
        Bytes end(161, 0);
        end[0] = static_cast<std::uint8_t>(g % 3 + 1);
        end[117] = 1;
        PutI32(end, 129 + 8 * kOwnSeat, g % 2 ? 10 : -10);
        message(1046, end);
        for (int f = 0; f < 30; ++f) Frame();
        table->OnTimer(1002, 1);
        frame.gameRunning = 0;
        table->OnStartButton();
        for (int f = 0; f < 30; ++f) Frame();
    };
    const auto holdings = [&] {
        Holdings h{};
        h.spritePool = CardSpritePoolSize();
        h.textures = static_cast<std::size_t>(core::EnginePools::Textures().Count());
        h.fonts = static_cast<std::size_t>(core::EnginePools::Fonts().Count());
        h.scenes = static_cast<std::size_t>(core::EnginePools::Scenes().Count());
        h.shows = static_cast<std::size_t>(core::EnginePools::Shows().Count());
        CountTree(root, h.elements, h.moveSteps);
        h.sounds = table->PlayedSounds().size();
        return h;
    };
    AsPlayerThenOnlooker([&] {
        playGame(0);
        playGame(1);
        const Holdings after2 = holdings();
        for (int g = 2; g < 10; ++g) {
            playGame(g);
            ASSERT_TRUE(Sane()) << "game " << g;
        }
        EXPECT_EQ(holdings(), after2);
        EXPECT_LE(after2.sounds, 64u);
        // Every game went to its end: the own seat's results were kept.
        EXPECT_EQ(table->State().totals[0], 0);
    });
}

class GameTableSettingsTest : public GameTableFlowTest {
protected:
    void SetUp() override {
        GameTableFlowTest::SetUp();
        path = testing::TempDir() + "table_settings_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
        std::ofstream(path) << "[WEB]\nurl=x\n[GAME]\nSND=1\nWNDTOP=0\nWNDFLASH=1\nMAXWND=0\n";
        table->SetConfigPath(path);
        table->Settings().sound = 0;
    }
    void TearDown() override {
        std::remove(path.c_str());
        GameTableFlowTest::TearDown();
    }
    std::string File() const {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    table::TableSettings Saved() const {
        table::TableSettings s;
        s.Load(path);
        return s;
    }
    std::string path;
};

// The settings dialog: players only; its answer switches the sound and, for a player, the
// window's place above other windows at once, but reaches the file only on leaving.
TEST_F(GameTableSettingsTest, TheSettingsDialogIsThePlayersAndTakesEffectAtOnce) {
    SettingsDialog* dialog = nullptr;
    for (std::uint32_t i = 0; i < table->GetChildCount() && !dialog; ++i)
        dialog = dynamic_cast<SettingsDialog*>(table->GetChild(i));
    ASSERT_NE(dialog, nullptr);
    const auto topmost = [&] { return backend->State(hwnd)->topmost; };

    table->SetOwnMode(3);
    table->ShowSettings();
    EXPECT_FALSE(dialog->IsVisible());

    table->SetOwnMode(1);
    table->ShowSettings();
    ASSERT_TRUE(dialog->IsVisible());
    EXPECT_EQ(dialog->GetX(), (1024 - 259) / 2);
    EXPECT_EQ(dialog->GetY(), (768 - 150) / 2);
    EXPECT_FALSE(dialog->SoundCheck()->IsChecked());
    EXPECT_FALSE(dialog->TopCheck()->IsChecked());
    EXPECT_TRUE(dialog->FlashCheck()->IsChecked());
    ClickOn(dialog->SoundCheck());
    ClickOn(dialog->TopCheck());
    ClickOn(dialog->FlashCheck());
    ClickOn(dialog->Ok());
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(table->Settings().sound, 1);
    EXPECT_EQ(table->Settings().windowTop, 1);
    EXPECT_EQ(table->Settings().windowFlash, 0);
    EXPECT_FALSE(root->IsSoundMuted());
    EXPECT_TRUE(topmost());
    EXPECT_EQ(Saved().windowTop, 0);  // not written here
    EXPECT_EQ(Saved().windowFlash, 1);

    // An answer reaching an onlooker's table: the sound follows, the window stays on top.
    table->SetOwnMode(3);
    table->OnNotify(dialog, NotifyDialogResult, 0, 0);
    EXPECT_TRUE(root->IsSoundMuted());
    EXPECT_EQ(table->Settings().windowTop, 0);
    EXPECT_TRUE(topmost());
}

// The help address opens in the desktop's browser (here a stand-in opener on the path that
// writes down what it was given); an empty address, or one that is no web address, opens
// nothing.
TEST_F(GameTableSettingsTest, TheHelpAddressOpensInTheBrowser) {
    const std::string dir = testing::TempDir() + "opener_" +
                            testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string log = dir + "/opened";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log << "'\n";
    std::filesystem::permissions(dir + "/xdg-open", std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    const auto opened = [&](std::size_t lines) {
        for (int i = 0; i < 300; ++i) {
            std::ifstream in(log);
            std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) >= lines)
                return all;
            usleep(10000);
        }
        return std::string("(nothing)");
    };
    table->OpenUrl("");
    table->OpenUrl("file:///etc/passwd");
    table->OpenUrl("http://help.example.invalid/rules.html");
    EXPECT_EQ(opened(1), "http://help.example.invalid/rules.html\n");
    setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(dir);
}

TEST_F(GameTableSettingsTest, ClosingWithNoGameRunningSavesTheSettings) {
    frame.maximised = 1;
    EXPECT_TRUE(table->QueryExit());
    const table::TableSettings saved = Saved();
    EXPECT_EQ(saved.sound, 0);
    EXPECT_EQ(saved.startMaximized, 1);
    EXPECT_NE(File().find("url"), std::string::npos) << File();
}

TEST_F(GameTableSettingsTest, ClosingDuringAGameAsksAndOnlyOkSavesSwitchesToAutoPlayAndQuits) {
    frame.gameRunning = 1;
    EXPECT_FALSE(table->QueryExit());
    EXPECT_TRUE(table->ExitPrompt()->IsVisible());
    EXPECT_EQ(Saved().sound, 1);
    ClickOn(table->ExitPrompt()->Cancel());
    EXPECT_EQ(Saved().sound, 1);
    EXPECT_EQ(frame.quits, 0);

    EXPECT_FALSE(table->QueryExit());
    ClickOn(table->ExitPrompt()->Ok());
    EXPECT_EQ(Saved().sound, 0);
    EXPECT_EQ(frame.quits, 1);
    ASSERT_EQ(Sent(1032).size(), 1u);
    EXPECT_EQ(Sent(1032)[0], (Bytes{kOwnSeat, 1}));
}

// ---- The own actions at the wrong times and in quick succession ----
// Own seat 2 with the hand 3, 3, A, 2 and the small joker (ids 3, 16, 1, 2, 53; shown 53, 2, 1,
// 16, 3). Against a single 4 of the left seat (seat 1) the singles A and 2 are the hints.

class GameTableOwnActionsTest : public GameTableFlowTest {
protected:
    // Every press a user can make at the action buttons' places (a click on each, shown or
    // not: a hidden button lets the click through to the table) and a right press on the first
    // own card; what the table sent for them, of any id.
    std::vector<std::pair<int, Bytes>> PressEverything() {
        frame.sent.clear();
        for (B b : {B::Play, B::Pass, B::Hint, B::Shout, B::NoShout}) ClickOn(table->Button(b));
        if (table->Hand(0)->GetCardCount() > 0) RightClickCard(0);
        return frame.sent;
    }
    std::vector<CardId> Selected() const {
        std::vector<CardId> ids;
        for (const CardRecord& c : table->Hand(0)->Cards())
            if (c.selected) ids.push_back(c.id);
        return ids;
    }
    // The own turn against a single 4 of the left seat.
    void OwnTurnAgainstAFour() {
        Deal(kOwnSeat, {3, 16, 1, 2, 53});
        ServerPlay(1, {4}, PlayType::Single);
        Turn(kOwnSeat + 1, 20, 2);
    }
    using SentList = std::vector<std::pair<int, Bytes>>;
};

// Through one game, every moment that is not the own turn to play sends nothing for any press.
TEST_F(GameTableOwnActionsTest, NoPressSendsAnythingOutsideTheOwnTurnOfItsPhase) {
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    EXPECT_EQ(PressEverything(), SentList{}) << "after the deal, before any turn";
    Turn(1, 15, 1);
    EXPECT_EQ(PressEverything(), SentList{}) << "another seat's call";
    Turn(kOwnSeat + 1, 15, 1);
    ASSERT_TRUE(Visible(B::Shout));
    frame.sent.clear();
    ClickOn(table->Button(B::Shout));
    EXPECT_EQ(frame.sent, (SentList{{1037, Bytes{kOwnSeat, 1}}}));
    EXPECT_EQ(PressEverything(), SentList{}) << "the own call answered, the turn still own";
    ASSERT_TRUE(Packet(1037, Bytes{kOwnSeat, 1}));
    ASSERT_TRUE(Packet(1038, Bytes{kOwnSeat + 1, kOwnSeat + 1, 0}));
    EXPECT_EQ(PressEverything(), SentList{}) << "the calls ended";

    ServerPlay(1, {4}, PlayType::Single);
    ClickCard(2);  // the ace: a play that would beat the 4
    Turn(1, 20, 2);
    EXPECT_EQ(PressEverything(), SentList{}) << "another seat's turn, a playable card raised";
    // The hint off turn does nothing at all: no sound, no selection.
    const std::vector<CardId> raised = Selected();
    const std::size_t sounds = table->PlayedSounds().size();
    table->OnHintButton();
    EXPECT_EQ(Selected(), raised);
    EXPECT_EQ(table->PlayedSounds().size(), sounds);

    Turn(kOwnSeat + 1, 20, 2);
    ASSERT_TRUE(Visible(B::Play));
    if (Selected().empty()) ClickCard(2);
    ASSERT_EQ(Selected(), (std::vector<CardId>{1}));
    frame.sent.clear();
    ClickOn(table->Button(B::Play));
    EXPECT_EQ(frame.sent, (SentList{{1036, OwnPlay({1}, PlayType::Single)}}));
    ServerPlay(kOwnSeat, {1}, PlayType::Single);
    ASSERT_EQ(table->State().turnSeat, kOwnSeat + 1);  // the turn seat still names the own seat
    ClickCard(1);                                      // the two would beat the own ace
    EXPECT_EQ(PressEverything(), SentList{}) << "the own play taken by the server";

    ASSERT_TRUE(Packet(1046, Bytes(161, 0)));
    EXPECT_EQ(PressEverything(), SentList{}) << "after the end";
    for (B b : {B::Play, B::Pass, B::Hint}) EXPECT_FALSE(Visible(b)) << int(b);
}

TEST_F(GameTableOwnActionsTest, AnOnlookerAndAPlayerOnAutoPlaySendNoPlayOnTheirTurn) {
    // On auto-play the server plays: the own turn shows no button and a right press does not
    // play the raised card.
    Deal(kOwnSeat, {3, 16, 1, 2, 53});
    Turn(1, 20, 2);
    ASSERT_TRUE(Packet(1032, Bytes{kOwnSeat, 1}));
    ServerPlay(1, {4}, PlayType::Single);
    ClickCard(2);
    Turn(kOwnSeat + 1, 20, 2);
    for (B b : {B::Play, B::Pass, B::Hint}) EXPECT_FALSE(Visible(b)) << int(b);
    EXPECT_EQ(PressEverything(), SentList{}) << "own turn on auto-play";

    // An onlooker watching the own seat: its turn offers nothing.
    table->SetOwnMode(3);
    Turn(kOwnSeat + 1, 20, 2);
    EXPECT_EQ(PressEverything(), SentList{}) << "onlooker";
    table->OnPlayButton();
    table->OnPassButton();
    table->OnHintButton();
    table->OnShoutButton();
    table->OnAutoPlayOffButton();
    EXPECT_EQ(frame.sent, SentList{}) << "onlooker, the actions called directly";
}

// Each press sends once: a click and a right press in the same frame send the play twice (the
// hand changes only with the server's echo), a double click on the play button sends it once
// (the second press of a double click is no click), a right double click on a card too. After
// the echo nothing more goes out.
TEST_F(GameTableOwnActionsTest, EachPressSendsOnceAndNothingAfterTheEcho) {
    OwnTurnAgainstAFour();
    ClickCard(2);  // the ace
    const Bytes ace = OwnPlay({1}, PlayType::Single);
    frame.sent.clear();
    ClickOn(table->Button(B::Play));
    RightClickCard(0);
    EXPECT_EQ(frame.sent, (SentList{{1036, ace}, {1036, ace}}));

    frame.sent.clear();
    const uiButton* play = table->Button(B::Play);
    Click(1020, 764);
    DoubleClick(play->GetScreenX() + play->GetWidth() / 2,
                play->GetScreenY() + play->GetHeight() / 2);
    EXPECT_EQ(frame.sent, (SentList{{1036, ace}}));

    frame.sent.clear();
    const CardSprite* card = table->Hand(0)->CardAt(0);
    const int x = card->GetScreenX() + 9, y = card->GetScreenY() + 60;
    Click(1020, 764);
    Press(2, x, y);
    Release(2, x, y);
    Press(2, x, y);
    Release(2, x, y);
    EXPECT_EQ(frame.sent, (SentList{{1036, ace}}));

    // The play pressed down, the server's echo, then the release: no click of a hidden button.
    frame.sent.clear();
    Click(1020, 764);
    const int px = play->GetScreenX() + play->GetWidth() / 2;
    const int py = play->GetScreenY() + play->GetHeight() / 2;
    Press(1, px, py);
    ServerPlay(kOwnSeat, {1}, PlayType::Single);
    Release(1, px, py);
    EXPECT_EQ(frame.sent, SentList{});
    EXPECT_EQ(PressEverything(), SentList{});
}

// A selection changed after a hint decides the play: a card added makes it unplayable (nothing
// goes out by the button or a right press), taken off again it plays exactly the hint's card.
// The hints follow the cards, not their places: after the sort button the next hint is the two.
TEST_F(GameTableOwnActionsTest, TheSelectionAfterAHintIsWhatIsPlayed) {
    OwnTurnAgainstAFour();
    ASSERT_EQ(table->Hints().size(), 2u);
    ClickOn(table->Button(B::Hint));
    ASSERT_EQ(Selected(), (std::vector<CardId>{1}));
    ASSERT_TRUE(Enabled(B::Play));
    ClickCard(1);  // the two as well: no play of A and 2
    EXPECT_FALSE(Enabled(B::Play));
    frame.sent.clear();
    ClickOn(table->Button(B::Play));
    RightClickCard(0);
    EXPECT_EQ(frame.sent, SentList{});
    ClickCard(1);  // the two off again
    ASSERT_EQ(Selected(), (std::vector<CardId>{1}));
    EXPECT_TRUE(Enabled(B::Play));
    ClickOn(table->Button(B::Play));
    EXPECT_EQ(frame.sent, (SentList{{1036, OwnPlay({1}, PlayType::Single)}}));

    ClickOn(table->Button(B::Sort));  // arranged by groups: 3, 3, 2, A, joker
    ASSERT_EQ(HandIds(0), (std::vector<CardId>{16, 3, 2, 1, 53}));
    frame.sent.clear();
    ClickOn(table->Button(B::Hint));
    EXPECT_EQ(Selected(), (std::vector<CardId>{2}));
    ClickOn(table->Button(B::Hint));  // and round again to the ace
    EXPECT_EQ(Selected(), (std::vector<CardId>{1}));
    ClickOn(table->Button(B::Play));
    EXPECT_EQ(frame.sent, (SentList{{1036, OwnPlay({1}, PlayType::Single)}}));
}

// A hint whose card left the hand (a deal of kind 1 during the turn) selects nothing and
// nothing can be played; the next hint plays again.
TEST_F(GameTableOwnActionsTest, AHintWhoseCardsLeftTheHandOffersNoPlay) {
    OwnTurnAgainstAFour();
    ASSERT_EQ(table->Hints().size(), 2u);
    Bytes removal(30, 0);
    removal[0] = 1;
    removal[1] = kOwnSeat;
    removal[2] = 1;
    removal[3] = 1;  // the ace
    ASSERT_TRUE(Packet(1028, removal));
    frame.sent.clear();
    ClickOn(table->Button(B::Hint));
    EXPECT_EQ(Selected(), std::vector<CardId>{});
    EXPECT_FALSE(Enabled(B::Play));
    ClickOn(table->Button(B::Play));
    EXPECT_EQ(frame.sent, SentList{});
    ClickOn(table->Button(B::Hint));
    EXPECT_EQ(Selected(), (std::vector<CardId>{2}));
    ClickOn(table->Button(B::Play));
    EXPECT_EQ(frame.sent, (SentList{{1036, OwnPlay({2}, PlayType::Single)}}));
}

// The auto-play switch pressed during the own turn: the request and a play pressed in the same
// frame both go out once; the server's echo hides the play buttons (a right press plays
// nothing then); switched off again before the server played, the turn's buttons come back as
// they were and the raised card plays once.
TEST_F(GameTableOwnActionsTest, TheAutoPlaySwitchAndAPlayCrossingTheServersEcho) {
    OwnTurnAgainstAFour();
    ClickCard(2);  // the ace
    const Bytes ace = OwnPlay({1}, PlayType::Single);
    frame.sent.clear();
    ClickOn(table->Button(B::AutoPlayOn));
    ClickOn(table->Button(B::Play));
    EXPECT_EQ(frame.sent, (SentList{{1032, Bytes{kOwnSeat, 1}}, {1036, ace}}));
    EXPECT_TRUE(Visible(B::AutoPlayOn));  // the switch waits for the server

    ASSERT_TRUE(Packet(1032, Bytes{kOwnSeat, 1}));
    for (B b : {B::Play, B::Pass, B::Hint, B::AutoPlayOn}) EXPECT_FALSE(Visible(b)) << int(b);
    EXPECT_TRUE(Visible(B::AutoPlayOff));
    frame.sent.clear();
    RightClickCard(0);
    ClickOn(table->Button(B::Play));
    EXPECT_EQ(frame.sent, SentList{});

    ClickOn(table->Button(B::AutoPlayOff));
    EXPECT_EQ(frame.sent, (SentList{{1032, Bytes{kOwnSeat, 2}}}));
    ASSERT_TRUE(Packet(1032, Bytes{kOwnSeat, 2}));
    for (B b : {B::Play, B::Pass, B::Hint}) EXPECT_TRUE(Visible(b)) << int(b);
    EXPECT_TRUE(Enabled(B::Pass));
    EXPECT_TRUE(Enabled(B::Play));
    frame.sent.clear();
    ClickOn(table->Button(B::Play));
    EXPECT_EQ(frame.sent, (SentList{{1036, ace}}));
}

// An onlooker sees the watched player's auto-play sign, but the game's end on it is the
// player's to leave, not the onlooker's: only a player's own auto-play starts the countdown.
TEST_F(GameTableOwnActionsTest, AWatchedPlayersAutoPlayDoesNotMakeTheOnlookerLeave) {
    table->SetOwnMode(3);
    Turn(kOwnSeat + 1, 20, 2);
    ASSERT_TRUE(Packet(1032, Bytes{kOwnSeat, 1}));
    EXPECT_TRUE(table->AutoPlaySign(0)->IsVisible());
    EXPECT_EQ(table->State().ownAutoPlay, 0);
    ASSERT_TRUE(Packet(1046, Bytes(161, 0)));
    EXPECT_EQ(frame.exitCountdown, 0);
    EXPECT_EQ(frame.sent, SentList{});
}

// The sort and arrange buttons show the hand with nothing raised: the play button follows the
// selection (disabled), so the next right press with nothing raised passes at once.
TEST_F(GameTableOwnActionsTest, SortingOrArrangingDuringTheTurnLeavesNothingToPlay) {
    OwnTurnAgainstAFour();
    for (B button : {B::Sort, B::Arrange, B::Sort}) {
        SCOPED_TRACE(int(button));
        const std::vector<CardId> ids = HandIds(0);
        ClickCard(static_cast<int>(std::find(ids.begin(), ids.end(), 1) - ids.begin()));  // ace
        ASSERT_EQ(Selected(), (std::vector<CardId>{1}));
        ASSERT_TRUE(Enabled(B::Play));
        ClickOn(table->Button(button));
        EXPECT_EQ(Selected(), std::vector<CardId>{});
        EXPECT_FALSE(Enabled(B::Play));
    }
    frame.sent.clear();
    RightClickCard(0);
    EXPECT_EQ(frame.sent, (SentList{{1036, OwnPlay()}}));
}

// Selections that do not beat the single 4 (the pair of threes, the joker alone) and the pass
// button on a free lead send nothing; the free lead's hint plays the lowest group.
TEST_F(GameTableOwnActionsTest, WhatDoesNotBeatOrPassesAFreeLeadIsNeverSent) {
    OwnTurnAgainstAFour();
    frame.sent.clear();
    for (std::vector<int> cards : {std::vector<int>{3, 4}, std::vector<int>{0}}) {
        for (int i : cards) ClickCard(i);
        EXPECT_EQ(Selected().size(), cards.size());
        EXPECT_FALSE(Enabled(B::Play));
        ClickOn(table->Button(B::Play));
        RightClickCard(0);
        EXPECT_EQ(frame.sent, SentList{});
        for (int i : cards) ClickCard(i);
    }
    ServerPlay(kOwnSeat, {}, PlayType::Empty);
    ASSERT_TRUE(Packet(1040, Bytes{kOwnSeat + 1}));
    Turn(kOwnSeat + 1, 20, 2);
    ASSERT_FALSE(Enabled(B::Pass));
    frame.sent.clear();
    ClickOn(table->Button(B::Pass));
    EXPECT_EQ(frame.sent, SentList{});
    ClickOn(table->Button(B::Hint));
    EXPECT_EQ(Selected(), (std::vector<CardId>{16, 3}));
    ClickOn(table->Button(B::Play));
    EXPECT_EQ(frame.sent, (SentList{{1036, OwnPlay({16, 3}, PlayType::Pair)}}));
}

}  // namespace
