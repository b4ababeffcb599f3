// Card sprites and hand views: layout, selection by press and double click, mouse sequences, play
// requests, removal of played cards and the sprite pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "table/CardSprite.h"
#include "table/HandView.h"
#include "tests/table/widgets/WidgetFixture.h"

using tabletest::Card;
using tabletest::Cards;

namespace {

constexpr int kFaceW = 82, kFaceH = 106;
constexpr int kViewX = 100, kViewY = 300;

class HandViewTest : public tabletest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        hand = new HandView;
        ASSERT_TRUE(hand->Create("hand", 1, 1, sink, nullptr));
        sink->AddChild(hand, kViewX, kViewY);
    }
    void Deal(const std::vector<CardRecord>& cards) {
        ASSERT_EQ(hand->SetCards(cards.data(), static_cast<std::uint32_t>(cards.size()), true),
                  cards.size());
        sink->Take();
    }
    // A point in the strip of card i that no later card covers (one row of x step 18).
    POINT On(int i) const {
        const CardSprite* c = hand->CardAt(static_cast<std::uint32_t>(i));
        return {c->GetScreenX() + 9, c->GetScreenY() + 60};
    }
    void PressCard(int i) {
        const POINT p = On(i);
        Press(1, p.x, p.y);
    }
    std::vector<CardId> Selected() const {
        std::vector<CardId> ids;
        for (const CardRecord& c : hand->Cards())
            if (c.selected) ids.push_back(c.id);
        return ids;
    }
    std::vector<CardId> Ids() const {
        std::vector<CardId> ids;
        for (const CardRecord& c : hand->Cards()) ids.push_back(c.id);
        return ids;
    }

    HandView* hand = nullptr;
};

TEST_F(HandViewTest, AnEmptyViewHasTheSizeOfOneFace) {
    EXPECT_EQ(hand->GetWidth(), kFaceW);
    EXPECT_EQ(hand->GetHeight(), kFaceH);
    Deal(Cards({1, 2}));
    hand->RemoveAll(true);
    EXPECT_EQ(hand->GetWidth(), kFaceW);
    EXPECT_EQ(hand->GetHeight(), kFaceH);
}

TEST_F(HandViewTest, LayoutSizesTheViewAndPlacesEveryRow) {
    const struct {
        const char* name;
        int count, perRow, align, xStep, yStep;
        int width, height;
        int probe;  // a card index
        int probeX, probeY;
    } cases[] = {
        // 14 + 6: two rows; the short row left, centred in 316 (72) or at the right (144).
        {"left", 20, 14, 0, 18, 20, 13 * 18 + 82, 20 + 106 + 20, 14, 0, 40},
        {"centred", 20, 14, 1, 18, 20, 316, 146, 14, 72, 40},
        {"right", 20, 14, 2, 18, 20, 316, 146, 19, 144 + 5 * 18, 40},
        {"first row always at 0", 20, 14, 1, 18, 20, 316, 146, 0, 0, 20},
        {"full hand in one row", 27, 27, 0, 18, 20, 26 * 18 + 82, 126, 26, 26 * 18, 20},
        {"per row 0 counts as 1", 3, 0, 0, 18, 20, 82, 2 * 20 + 106 + 20, 2, 0, 60},
        {"steps 0 count as 1", 3, 14, 0, 0, 0, 2 + 82, 126, 2, 2, 20},
        {"side seat", 9, 14, 0, 18, 30, 8 * 18 + 82, 126, 8, 8 * 18, 20},
        // 27 as 14 + 13: the short row is 298 wide in 316, centred at 9, at the right 18.
        {"27 centred, row start", 27, 14, 1, 18, 20, 316, 146, 14, 9, 40},
        {"27 centred, row end", 27, 14, 1, 18, 20, 316, 146, 26, 9 + 12 * 18, 40},
        {"27 right", 27, 14, 2, 18, 20, 316, 146, 26, 18 + 12 * 18, 40},
        {"any other alignment is right", 27, 14, -1, 18, 20, 316, 146, 14, 18, 40},
        // 27 as three full rows of 9: no short row, the last row starts at 0 whatever the align.
        {"27 by 9, last row", 27, 9, 1, 18, 20, 226, 2 * 20 + 126, 18, 0, 60},
        {"27 by 9, last card", 27, 9, 2, 18, 20, 226, 166, 26, 8 * 18, 60},
        // 303 wide, a lone last card 82 wide: (303 - 82) / 2 = 110 truncated.
        {"centring truncates", 15, 14, 1, 17, 20, 13 * 17 + 82, 146, 14, 110, 40},
        {"rows y step apart", 20, 14, 0, 18, 30, 316, 30 + 126, 19, 5 * 18, 50},
        // A per row count beyond the int range is still more than the hand: one row.
        {"per row 2^32 - 1", 27, -1, 1, 18, 20, 550, 126, 26, 26 * 18, 20},
        {"per row 2^31", 27, INT_MIN, 2, 18, 20, 550, 126, 26, 26 * 18, 20},
        {"per row 2^31 - 1", 27, INT_MAX, 1, 18, 20, 550, 126, 13, 13 * 18, 20},
        // One card, one per row: nothing is left for a short row.
        {"one card", 1, 1, 1, 18, 20, 82, 126, 0, 0, 20},
        {"two cards one per row", 2, 1, 1, 18, 20, 82, 146, 1, 0, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CardRecord> cards;
        for (int i = 0; i < c.count; ++i) cards.push_back(Card(static_cast<CardId>(i % 54 + 1)));
        hand->SetPerRow(static_cast<std::uint32_t>(c.perRow));
        hand->SetAlign(c.align);
        hand->SetSteps(c.xStep, c.yStep);
        Deal(cards);
        EXPECT_EQ(hand->GetWidth(), c.width);
        EXPECT_EQ(hand->GetHeight(), c.height);
        EXPECT_EQ(hand->CardAt(static_cast<std::uint32_t>(c.probe))->GetX(), c.probeX);
        EXPECT_EQ(hand->CardAt(static_cast<std::uint32_t>(c.probe))->GetY(), c.probeY);
    }
}

TEST_F(HandViewTest, AFullHandOf27ShowsEveryCardsStripInDisplayOrder) {
    hand->SetPerRow(27);
    std::vector<CardRecord> cards;
    for (CardId id = 1; id <= 27; ++id) cards.push_back(Card(id));
    Deal(cards);
    ASSERT_EQ(hand->GetCardCount(), 27u);
    for (int i = 0; i < 27; ++i) {
        const CardSprite* c = hand->CardAt(static_cast<std::uint32_t>(i));
        EXPECT_EQ(c->GetX(), 18 * i);  // each card covers the one before all but 18 pixels
        EXPECT_EQ(c->GetY(), 20);
        EXPECT_EQ(c->GetWidth(), kFaceW);
        EXPECT_EQ(c->Card().id, i + 1);
        EXPECT_LE(c->GetX() + c->GetWidth(), hand->GetWidth());
    }
    // A press in each card's visible strip takes that card and no other.
    for (int i = 0; i < 27; ++i) {
        PressCard(i);
        const POINT p = On(i);
        Release(1, p.x, p.y);
        EXPECT_EQ(Selected().size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(Selected().back(), i + 1);
    }
}

TEST_F(HandViewTest, APressRaisesACardAndASecondLowersIt) {
    Deal(Cards({3, 16, 29, 42}));
    PressCard(2);
    Release(1, On(2).x, On(2).y);
    EXPECT_EQ(hand->CardAt(2)->GetY(), 0);
    auto r = sink->Take(NotifyHandSelChanged);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].sender, hand);
    EXPECT_EQ(r[0].p2, 2);
    EXPECT_EQ(r[0].card.id, 29);
    EXPECT_EQ(r[0].card.selected, 1);
    const POINT raised = On(2);
    Press(1, raised.x, raised.y - 10);
    Release(1, raised.x, raised.y - 10);
    EXPECT_EQ(hand->CardAt(2)->GetY(), 20);
    r = sink->Take(NotifyHandSelChanged);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].card.selected, 0);
    EXPECT_TRUE(Selected().empty());
}

// Mouse sequences on seven cards (ids 1-7 in one row) and what they leave selected. Only a
// press toggles a card, the one under it; the pointer entering other cards with the button
// held, or the release landing on another card or outside the view, changes nothing more.
TEST_F(HandViewTest, OnlyThePressedCardTogglesWhereverThePointerGoesBeforeTheRelease) {
    constexpr int kOutside = -1;
    const struct {
        const char* name;
        std::vector<CardId> raised;  // selected before the press
        int pressed;                 // card index
        std::vector<int> over;       // card indexes the held pointer enters, in order
        int released;                // card index, or kOutside (a point far from the view)
        std::vector<CardId> selected;
    } cases[] = {
        {"dragged right across three cards", {}, 1, {2, 3, 4}, 4, {2}},
        {"dragged left across three cards", {}, 4, {3, 2, 1}, 1, {5}},
        {"dragged from a raised card over raised ones", {3, 4, 5}, 2, {3, 4}, 4, {4, 5}},
        {"dragged from an unraised card over raised ones",
         {3, 4, 5},
         0,
         {2, 3, 4},
         4,
         {1, 3, 4, 5}},
        {"dragged there and back", {}, 3, {4, 5, 6, 5, 4, 3, 2}, 2, {4}},
        {"released on another card", {}, 0, {}, 5, {1}},
        {"dragged out of the view and released there", {2}, 1, {2, 3}, kOutside, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Click(1020, 764);  // no double click with the last case
        std::vector<CardRecord> cards;
        for (CardId id = 1; id <= 7; ++id) {
            const bool raised = std::find(c.raised.begin(), c.raised.end(), id) != c.raised.end();
            cards.push_back(Card(id, raised));
        }
        Deal(cards);
        PressCard(c.pressed);
        for (int i : c.over) Move(On(i).x, On(i).y);
        if (c.released == kOutside) {
            Move(1000, 100);
            Release(1, 1000, 100);
        } else {
            Release(1, On(c.released).x, On(c.released).y);
        }
        EXPECT_EQ(Selected(), c.selected);
        const auto reports = sink->Take(NotifyHandSelChanged);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].p2, c.pressed);
        EXPECT_EQ(reports[0].card.id, c.pressed + 1);
        // Every card stands where its flag says.
        for (std::uint32_t i = 0; i < 7; ++i)
            EXPECT_EQ(hand->CardAt(i)->GetY(), hand->CardAt(i)->Card().selected ? 0 : 20);
    }
    // Moving over the cards without a button changes nothing and reports nothing.
    for (int i = 0; i < 7; ++i) Move(On(i).x, On(i).y);
    EXPECT_TRUE(sink->Take(NotifyHandSelChanged).empty());
}

TEST_F(HandViewTest, DoubleClickExtendsTheSelectionToTheRunOfEqualPoints) {
    const struct {
        const char* name;
        std::vector<CardRecord> hand;
        int clicked;
        std::vector<CardId> selected;
        std::size_t reports;
    } cases[] = {
        // Four neighbouring fives (two decks give equal ids) between a three and a nine.
        {"third of four fives", Cards({3, 5, 18, 31, 44, 9}), 3, {5, 18, 31, 44}, 2},
        {"first card", Cards({5, 18, 31, 9}), 0, {5, 18, 31}, 2},
        {"last card", Cards({9, 5, 18, 31}), 3, {5, 18, 31}, 2},
        // Nothing to extend: the card ends as it was before the double click.
        {"lone five", Cards({3, 5, 9}), 1, {}, 2},
        // A selected neighbour ends the walk.
        {"stops at a selected card",
         {Card(5, true), Card(18), Card(31), Card(44)},
         3,
         {5, 18, 31, 44},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Deal(c.hand);
        const POINT p = On(c.clicked);
        const CardId clickedId = hand->CardAt(static_cast<std::uint32_t>(c.clicked))->Card().id;
        DoubleClick(p.x, p.y);
        EXPECT_EQ(Selected(), c.selected);
        const auto reports = sink->Take(NotifyHandSelChanged);
        EXPECT_EQ(reports.size(), c.reports);
        if (!reports.empty()) {
            EXPECT_EQ(reports.back().card.id, clickedId);
            EXPECT_EQ(reports.back().p2, c.clicked);
        }
        // Selected cards stand raised after the rebuild.
        for (std::uint32_t i = 0; i < hand->GetCardCount(); ++i)
            EXPECT_EQ(hand->CardAt(i)->GetY(), hand->CardAt(i)->Card().selected ? 0 : 20);
    }
}

TEST_F(HandViewTest, DoubleClickWithAWallOfSelectedCardsBesideItChangesNothingElse) {
    Deal({Card(5, true), Card(18), Card(31, true)});
    DoubleClick(On(1).x, On(1).y);
    EXPECT_EQ(Selected(), (std::vector<CardId>{5, 31}));  // the middle five toggled twice
}

// Presses in quick succession at view points (x, y) on a row of cards: the second press of a
// double click reaches the view as a double click, not as a press, and works on the card that
// the first press took, even where the second lands on its neighbour; a third press toggles
// again.
TEST_F(HandViewTest, QuickPressesActOnThePressedCard) {
    const struct {
        const char* name;
        std::vector<CardRecord> hand;
        std::vector<POINT> presses;  // view coordinates, each pressed and released
        std::vector<CardId> selected;
        std::size_t reports;
    } cases[] = {
        // The first press takes the nine (its last pixel), the second lands 2 pixels right on
        // the first five: the nine has no equal neighbour, so it drops back.
        {"second press on the neighbour", Cards({9, 5, 18, 31}), {{17, 60}, {19, 60}}, {}, 2},
        // The other way round: the first five is pressed, the second press is on the nine.
        {"second press back on the left neighbour",
         Cards({9, 5, 18, 31}),
         {{19, 60}, {17, 60}},
         {5, 18, 31},
         2},
        {"three presses on a lone five", Cards({3, 5, 9}), {{27, 60}, {27, 60}, {27, 60}}, {5}, 3},
        // The double click takes the run; the third press lowers the card under it again.
        {"three presses on a run",
         Cards({5, 18, 31, 9}),
         {{27, 80}, {27, 80}, {27, 80}},
         {5, 31},
         3},
        // Four presses are two double clicks: the run, then the lone card drops back and up.
        {"four presses on a lone five",
         Cards({3, 5, 9}),
         {{27, 60}, {27, 60}, {27, 60}, {27, 60}},
         {},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Click(1020, 764);
        Deal(c.hand);
        for (const POINT& p : c.presses) Click(hand->GetScreenX() + p.x, hand->GetScreenY() + p.y);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(sink->Take(NotifyHandSelChanged).size(), c.reports);
        for (std::uint32_t i = 0; i < hand->GetCardCount(); ++i)
            EXPECT_EQ(hand->CardAt(i)->GetY(), hand->CardAt(i)->Card().selected ? 0 : 20);
    }
}

// The hand laid out anew while a card is held: a layout keeps the pressed card, so the second
// press of a double click still takes its run; new cards (a sorted hand) forget it, so the
// second press changes nothing.
TEST_F(HandViewTest, ADoubleClickAcrossARelayoutOrANewDeal) {
    Click(1020, 764);
    Deal(Cards({3, 5, 18, 31}));
    const POINT p = On(2);
    Press(1, p.x, p.y);
    hand->SetSteps(18, 40);
    ASSERT_EQ(hand->CardAt(2)->GetY(), 0);
    Release(1, p.x, p.y);
    Click(p.x, p.y);
    EXPECT_EQ(Selected(), (std::vector<CardId>{5, 18, 31}));
    EXPECT_EQ(sink->Take(NotifyHandSelChanged).size(), 2u);

    Click(1020, 764);
    Deal(Cards({3, 5, 18, 31}));
    Press(1, p.x, p.y);
    std::vector<CardRecord> sorted = hand->Cards();
    std::reverse(sorted.begin(), sorted.end());
    ASSERT_EQ(hand->SetCards(sorted.data(), 4, true), 4u);
    Release(1, p.x, p.y);
    Click(p.x, p.y);
    EXPECT_EQ(Ids(), (std::vector<CardId>{31, 18, 5, 3}));
    EXPECT_EQ(Selected(), (std::vector<CardId>{18}));
    EXPECT_EQ(hand->CardAt(1)->GetY(), 0);
    EXPECT_EQ(sink->Take(NotifyHandSelChanged).size(), 1u);
}

// The right button: a press asks for the play; the second press of a quick pair is a double
// click, which asks for nothing; the selection never changes.
TEST_F(HandViewTest, QuickRightPressesAskForThePlayOnce) {
    Deal({Card(1), Card(2, true), Card(3)});
    Click(1020, 764);
    for (int i = 0; i < 2; ++i) {
        Press(2, On(0).x, On(0).y);
        Release(2, On(0).x, On(0).y);
    }
    EXPECT_EQ(sink->Take(NotifyHandPlayRequest).size(), 1u);
    // A third press is a press again.
    Press(2, On(1).x, On(1).y);
    Release(2, On(1).x, On(1).y);
    EXPECT_EQ(sink->Take(NotifyHandPlayRequest).size(), 1u);
    EXPECT_EQ(Selected(), (std::vector<CardId>{2}));
    EXPECT_TRUE(sink->Take(NotifyHandSelChanged).empty());
    // A right press while the left button holds a card asks for the play with the pressed
    // card already toggled.
    Click(1020, 764);
    PressCard(2);
    Press(2, On(0).x, On(0).y);
    Release(2, On(0).x, On(0).y);
    Release(1, On(2).x, On(2).y);
    EXPECT_EQ(sink->Take(NotifyHandPlayRequest).size(), 1u);
    EXPECT_EQ(Selected(), (std::vector<CardId>{2, 3}));
}

TEST_F(HandViewTest, ADoubleClickInAViewOfMoreThan27CardsKeepsThemAll) {
    hand->SetPerRow(14);
    std::vector<CardRecord> cards;
    for (int i = 0; i < 30; ++i) cards.push_back(Card(static_cast<CardId>(i + 1)));
    cards[28] = Card(3);  // the threes at the end: ids 3 and 3 as of two decks
    cards[29] = Card(3);
    Deal(cards);
    DoubleClick(On(29).x, On(29).y);
    EXPECT_EQ(hand->GetCardCount(), 30u);
    EXPECT_EQ(Selected(), (std::vector<CardId>{3, 3}));
}

// Both decks with their jokers in one view: 108 cards in four full rows of 27.
TEST_F(HandViewTest, TwoWholeDecksRaiseAndLeaveTogether) {
    hand->SetPerRow(27);
    hand->SetAlign(1);
    std::vector<CardRecord> cards;
    for (int i = 0; i < 108; ++i) cards.push_back(Card(static_cast<CardId>(i % 54 + 1)));
    Deal(cards);
    EXPECT_EQ(hand->GetWidth(), 26 * 18 + 82);
    EXPECT_EQ(hand->GetHeight(), 3 * 20 + 106 + 20);
    EXPECT_EQ(hand->CardAt(107)->GetX(), 26 * 18);
    EXPECT_EQ(hand->CardAt(107)->GetY(), 20 + 3 * 20);
    // One record raises the first of the two copies, two records both.
    const auto five = Cards({5}), fives = Cards({5, 5});
    ASSERT_TRUE(hand->SelectCards(five.data(), 1));
    EXPECT_EQ(hand->GetSelectedCards(nullptr, nullptr), 1u);
    EXPECT_EQ(hand->CardAt(4)->Card().selected, 1);
    ASSERT_TRUE(hand->SelectCards(fives.data(), 2));
    EXPECT_EQ(hand->CardAt(4)->Card().selected, 1);
    EXPECT_EQ(hand->CardAt(58)->Card().selected, 1);
    EXPECT_EQ(hand->GetSelectedCards(nullptr, nullptr), 2u);
    // Every card raised: each stands 20 pixels above its row.
    ASSERT_TRUE(hand->SelectCards(cards.data(), 108));
    EXPECT_EQ(hand->GetSelectedCards(nullptr, nullptr), 108u);
    EXPECT_EQ(hand->GetUnselectedCards(nullptr, nullptr), 0u);
    for (std::uint32_t i = 0; i < 108; ++i) {
        EXPECT_EQ(hand->CardAt(i)->GetX(), static_cast<int>(i % 27) * 18) << i;
        EXPECT_EQ(hand->CardAt(i)->GetY(), static_cast<int>(i / 27) * 20) << i;
    }
    // Played back in the reverse order, by id: all go, into the pool, and come back out.
    std::vector<CardRecord> played(cards.rbegin(), cards.rend());
    hand->RemovePlayed(played.data(), 108, true);
    EXPECT_EQ(hand->GetCardCount(), 0u);
    EXPECT_EQ(hand->GetWidth(), 82);
    EXPECT_EQ(hand->GetHeight(), 106);
    EXPECT_EQ(CardSpritePoolSize(), 108u);
    Deal(cards);
    EXPECT_EQ(CardSpritePoolSize(), 0u);
}

TEST_F(HandViewTest, ManyPressesOnOneCardNeverMoveItOffItsRow) {
    hand->SetPerRow(27);
    std::vector<CardRecord> cards;
    for (CardId id = 1; id <= 27; ++id) cards.push_back(Card(id));
    Deal(cards);
    CardSprite* last = hand->CardAt(26);
    for (int i = 0; i < 1001; ++i) hand->OnNotify(last, ui::NotifyLButton, ui::kMouseDown, 0);
    EXPECT_EQ(sink->Take(NotifyHandSelChanged).size(), 1001u);
    EXPECT_EQ(last->Card().selected, 1);
    EXPECT_EQ(last->GetX(), 26 * 18);
    EXPECT_EQ(last->GetY(), 0);
    hand->OnNotify(last, ui::NotifyLButton, ui::kMouseDown, 0);
    EXPECT_EQ(last->GetY(), 20);
    EXPECT_EQ(hand->GetSelectedCards(nullptr, nullptr), 0u);
}

TEST_F(HandViewTest, ARightPressAsksForThePlayWhateverIsSelected) {
    Deal(Cards({1, 2, 3}));
    Press(2, On(0).x, On(0).y);
    Release(2, On(0).x, On(0).y);
    auto r = sink->Take(NotifyHandPlayRequest);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].sender, hand);
    EXPECT_EQ(r[0].p1, 0);
    EXPECT_EQ(r[0].p2, 0);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(HandViewTest, TheWheelAndFinishedMovesReachTheViewsTarget) {
    Deal(Cards({1, 2, 3}));
    backend->Wheel(hwnd, 1, On(1).x, On(1).y);
    Pump();
    EXPECT_TRUE(Selected().empty());  // the table leaves wheel selection off
    hand->SetWheelSelect(true);
    CardSprite* card = hand->CardAt(1);
    card->OnMouseWheel(0, 0, true);
    EXPECT_EQ(Selected(), (std::vector<CardId>{2}));
    card->OnMouseWheel(0, 0, false);
    EXPECT_TRUE(Selected().empty());
    sink->Take();
    // A sprite's own notifications go to the view, which passes nothing on.
    card->MoveToInFrames(card->GetX(), card->GetY() - 5, 2, false);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_TRUE(sink->Take().empty());
    // What a sprite sends: the wheel's direction, and the end of a queued move.
    card->SetNotifyTarget(sink);
    card->OnMouseWheel(0, 0, true);
    card->OnMouseWheel(0, 0, false);
    card->MoveToInFrames(card->GetX(), card->GetY() + 5, 2, false);
    for (int i = 0; i < 4; ++i) Frame();
    const auto r = sink->Take();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].code, NotifyCardWheel);
    EXPECT_EQ(r[0].p1, 1);
    EXPECT_EQ(r[1].code, NotifyCardWheel);
    EXPECT_EQ(r[1].p1, 0);
    EXPECT_EQ(r[2].code, NotifyCardMoveDone);
    EXPECT_EQ(r[2].sender, card);
    EXPECT_EQ(r[2].p1, 0);
    EXPECT_EQ(r[2].p2, 0);
}

TEST_F(HandViewTest, PlayedCardsLeaveTheHand) {
    const struct {
        const char* name;
        std::vector<CardRecord> hand;
        std::vector<CardRecord> select;
        std::vector<CardRecord> played;
        std::vector<CardId> left;
    } cases[] = {
        {"selected cards matched by id in another order",
         Cards({1, 2, 3, 4, 5}),
         Cards({2, 4}),
         Cards({4, 2}),
         {1, 3, 5}},
        // Two decks: the first five is selected, and it is the one that goes.
        {"of two equal ids the selected one", Cards({5, 7, 5}), Cards({5}), Cards({5}), {7, 5}},
        {"unselected cards by point and colour", Cards({1, 2, 3}), {}, Cards({2}), {1, 3}},
        {"a play not all selected goes by face",
         Cards({1, 2, 3, 4}),
         Cards({1}),
         Cards({3, 4}),
         {1, 2}},
        {"face-down cards from the front",
         Cards({55, 55, 55, 55, 55}),
         {},
         Cards({10, 20}),
         {55, 55, 55}},
        {"more played than held empties the view", Cards({55}), {}, Cards({1, 2}), {}},
        // Two decks: the raised five is the later one, and it is the one that goes.
        {"of two equal ids the raised one after an unraised one",
         {Card(5), Card(7), Card(5, true)},
         {},
         Cards({5}),
         {5, 7}},
        // Not every played card is raised: they go by face, and raised cards that were not
        // played stay raised.
        {"raised cards not played stay raised",
         {Card(1), Card(2, true), Card(3), Card(4, true), Card(5)},
         {},
         Cards({2, 3}),
         {1, 4, 5}},
        {"a raised card left after a play matched by id",
         {Card(1, true), Card(2, true), Card(3, true)},
         {},
         Cards({3, 1}),
         {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Deal(c.hand);
        if (!c.select.empty()) {
            ASSERT_TRUE(
                hand->SelectCards(c.select.data(), static_cast<std::uint32_t>(c.select.size())));
        }
        const std::size_t pooled = CardSpritePoolSize();
        hand->RemovePlayed(c.played.data(), static_cast<std::uint32_t>(c.played.size()), true);
        EXPECT_EQ(Ids(), c.left);
        EXPECT_EQ(CardSpritePoolSize(), pooled + c.hand.size() - c.left.size());
        // The rest closes up, raised cards still raised.
        for (std::uint32_t i = 0; i < hand->GetCardCount(); ++i) {
            EXPECT_EQ(hand->CardAt(i)->GetX(), static_cast<int>(18 * i));
            EXPECT_EQ(hand->CardAt(i)->GetY(), hand->CardAt(i)->Card().selected ? 0 : 20);
        }
    }
}

TEST_F(HandViewTest, RemoveCardsTakesTheFirstOfEachFace) {
    Deal({Card(5), Card(7, true), Card(5, true)});
    EXPECT_EQ(hand->RemoveCards(Cards({5, 9}).data(), 2, true), 2u);
    EXPECT_EQ(Ids(), (std::vector<CardId>{7, 5}));
    EXPECT_EQ(hand->GetWidth(), 18 + kFaceW);
}

TEST_F(HandViewTest, SelectionQueries) {
    Deal(Cards({1, 2, 3, 4}));
    EXPECT_FALSE(hand->SelectCards(nullptr, 0));
    const auto two = Cards({4, 2});
    EXPECT_TRUE(hand->SelectCards(two.data(), 2));
    EXPECT_EQ(hand->CardAt(1)->GetY(), 0);
    CardRecord records[27];
    CardId ids[27];
    EXPECT_EQ(hand->GetSelectedCards(nullptr, nullptr), 2u);
    ASSERT_EQ(hand->GetSelectedCards(records, ids), 2u);
    EXPECT_EQ(ids[0], 2);  // display order
    EXPECT_EQ(ids[1], 4);
    ASSERT_EQ(hand->GetUnselectedCards(records, ids), 2u);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 3);
    // Selecting anew replaces the selection.
    const auto one = Cards({1});
    EXPECT_TRUE(hand->SelectCards(one.data(), 1));
    EXPECT_EQ(Selected(), (std::vector<CardId>{1}));
    EXPECT_FALSE(hand->SelectCards(one.data(), 0));
    EXPECT_EQ(Selected(), (std::vector<CardId>{1}));
    // Clearing without a layout leaves the card where it stood.
    EXPECT_EQ(hand->ClearSelection(false), 0);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(hand->CardAt(0)->GetY(), 0);
    hand->Layout();
    EXPECT_EQ(hand->CardAt(0)->GetY(), 20);
}

TEST_F(HandViewTest, RefusedCardsStopTheDealAndSpritesAreRecycled) {
    const std::vector<CardRecord> cards = {Card(1), Card(55), Card(0), Card(2)};
    EXPECT_EQ(hand->SetCards(cards.data(), 4, true), 2u);
    CardRecord bad = Card(1);
    bad.id = 56;
    EXPECT_EQ(CreateCardSprite(hand, bad, nullptr), nullptr);
    EXPECT_EQ(CreateCardSprite(hand, Card(1), &bad), nullptr);
    EXPECT_FALSE(hand->CardAt(0)->SetCard(bad, nullptr));
    EXPECT_EQ(hand->CardAt(0)->Card().id, 1);

    // Dealing again and again makes no new sprites: they come back from the pool.
    std::vector<CardRecord> deal;
    for (CardId id = 1; id <= 27; ++id) deal.push_back(Card(id));
    hand->SetCards(deal.data(), 27, true);
    std::set<const CardSprite*> first;
    for (std::uint32_t i = 0; i < 27; ++i) first.insert(hand->CardAt(i));
    for (int round = 0; round < 3; ++round) {
        hand->SetCards(deal.data(), 27, true);
        for (std::uint32_t i = 0; i < 27; ++i) EXPECT_TRUE(first.count(hand->CardAt(i)));
    }
    EXPECT_EQ(CardSpritePoolSize(), 0u);
    hand->RemoveAll(true);
    EXPECT_EQ(CardSpritePoolSize(), 27u);
    // A recycled sprite shows its new card and reports to its new view.
    CardSprite* again = CreateCardSprite(hand, Card(54), nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(first.count(again));
    EXPECT_EQ(again->GetAnimation()->GetCurrentIndex(), 53);
    EXPECT_EQ(again->GetMode(), 4);
    EXPECT_STREQ(again->GetName(), "KING");
    ReturnCardSprite(again);
}

TEST_F(HandViewTest, EachSeatsHandPlacesEveryCardByRow) {
    // The seats' settings: the own and top hands 14 (27 maximised) a row, centred, rows 40 and
    // 30 apart; the side hands 9 (14 maximised) a row, the right one left-aligned, the left one
    // at the right. rowX holds the hand-computed start of each row.
    const struct {
        const char* name;
        int count, perRow, align, yStep;
        int width, height;
        std::vector<int> rowX;
    } cases[] = {
        {"own, 1 card", 1, 14, 1, 40, 82, 126, {0}},
        {"own, 2 cards", 2, 14, 1, 40, 100, 126, {0}},
        {"own, 14 cards", 14, 14, 1, 40, 316, 126, {0}},
        // A lone card in the second row: (316 - 82) / 2.
        {"own, 15 cards", 15, 14, 1, 40, 316, 166, {0, 117}},
        // 12 cards make a row 280 wide, 13 cards 298.
        {"own, 26 cards", 26, 14, 1, 40, 316, 166, {0, 18}},
        {"own, 27 cards", 27, 14, 1, 40, 316, 166, {0, 9}},
        {"own maximised, 26 cards", 26, 27, 1, 40, 532, 126, {0}},
        {"own maximised, 27 cards", 27, 27, 1, 40, 550, 126, {0}},
        {"top, 26 cards", 26, 14, 1, 30, 316, 156, {0, 18}},
        {"right, 1 card", 1, 9, 0, 30, 82, 126, {0}},
        {"right, 26 cards", 26, 9, 0, 30, 226, 186, {0, 0, 0}},
        // 9 + 9 + 8: the last row is 208 wide in 226.
        {"left, 26 cards", 26, 9, 2, 30, 226, 186, {0, 0, 18}},
        {"left, 27 cards", 27, 9, 2, 30, 226, 186, {0, 0, 0}},
        {"left, 10 cards", 10, 9, 2, 30, 226, 156, {0, 144}},
        {"left, 2 cards", 2, 9, 2, 30, 100, 126, {0}},
        {"left maximised, 26 cards", 26, 14, 2, 30, 316, 156, {0, 36}},
        {"left maximised, 27 cards", 27, 14, 2, 30, 316, 156, {0, 18}},
        {"right maximised, 27 cards", 27, 14, 0, 30, 316, 156, {0, 0}},
        {"centred by 9, 26 cards", 26, 9, 1, 30, 226, 186, {0, 0, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hand->SetPerRow(static_cast<std::uint32_t>(c.perRow));
        hand->SetAlign(c.align);
        hand->SetSteps(18, c.yStep);
        std::vector<CardRecord> cards;
        for (int i = 0; i < c.count; ++i) cards.push_back(Card(static_cast<CardId>(i + 1)));
        Deal(cards);
        EXPECT_EQ(hand->GetWidth(), c.width);
        EXPECT_EQ(hand->GetHeight(), c.height);
        for (int i = 0; i < c.count; ++i) {
            SCOPED_TRACE(i);
            const CardSprite* card = hand->CardAt(static_cast<std::uint32_t>(i));
            const int row = i / c.perRow, column = i % c.perRow;
            ASSERT_LT(static_cast<std::size_t>(row), c.rowX.size());
            EXPECT_EQ(card->GetX(), c.rowX[static_cast<std::size_t>(row)] + 18 * column);
            EXPECT_EQ(card->GetY(), 20 + row * c.yStep);
            // Every card lies inside the view.
            EXPECT_LE(card->GetX() + kFaceW, hand->GetWidth());
            EXPECT_LE(card->GetY() + kFaceH, hand->GetHeight());
        }
    }
}

TEST_F(HandViewTest, APressTakesTheCardWhoseVisiblePartIsUnderThePointer) {
    // Six cards in a row (ids 1-6 at x = 18 i, 20 down) or twenty in rows of 14, 20 apart.
    // Points are in view coordinates.
    const struct {
        const char* name;
        int count;
        std::vector<CardId> raised;  // selected before the press
        int x, y;
        std::vector<CardId> selected;  // after the press
    } cases[] = {
        {"last pixel of a strip", 6, {}, 2 * 18 + 17, 60, {3}},
        {"first pixel of the next strip", 6, {}, 3 * 18, 60, {4}},
        {"the last card shows its whole face", 6, {}, 5 * 18 + 70, 60, {6}},
        {"above the cards nothing is hit", 6, {}, 40, 10, {}},
        // A raised card shows 20 pixels above its neighbours all along its width.
        {"top of a raised card", 6, {3}, 2 * 18 + 70, 10, {}},
        {"raised card over its left neighbour", 6, {3}, 2 * 18 + 5, 60, {}},
        // Below a raised card the card to its left shows through (card 4 begins at 54).
        {"under a raised card", 6, {3}, 2 * 18 + 10, 115, {2, 3}},
        {"under a raised last card", 6, {6}, 5 * 18 + 5, 115, {5, 6}},
        // The second row starts 20 lower: a first-row card shows a strip 20 high above it.
        {"first row above the second", 20, {}, 5, 30, {1}},
        {"second row", 20, {}, 5, 45, {15}},
        {"first row right of the short second row", 20, {}, 13 * 18 + 30, 100, {14}},
        {"raised second-row card over the first row", 20, {15}, 5, 30, {}},
        // A card's rectangle holds both its edges: the last card reaches x = 90 + 82 and the
        // row's cards y = 20 + 106; one pixel further nothing is hit.
        {"right edge of the last card", 6, {}, 5 * 18 + 82, 60, {6}},
        {"one past the right edge", 6, {}, 5 * 18 + 83, 60, {}},
        {"bottom edge", 6, {}, 5, 126, {1}},
        {"one below the bottom edge", 6, {}, 5, 127, {}},
        {"top edge of an unraised card", 6, {}, 5, 20, {1}},
        {"one above it", 6, {}, 5, 19, {}},
        {"left edge of the first card", 6, {}, 0, 60, {1}},
        // A raised card ends at y = 106; below it the card to its left shows.
        {"bottom edge of a raised card", 6, {3}, 2 * 18 + 10, 106, {}},
        {"one below a raised card", 6, {3}, 2 * 18 + 10, 107, {2, 3}},
        {"top edge of a raised card", 6, {3}, 2 * 18 + 81, 0, {}},
        // Where a card begins, it covers the one before: x = 54 is the fourth card's.
        {"a neighbour's shared edge", 6, {}, 3 * 18, 126, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Click(1020, 764);  // no double click with the last case
        std::vector<CardRecord> cards;
        for (int i = 1; i <= c.count; ++i) cards.push_back(Card(static_cast<CardId>(i)));
        for (CardId id : c.raised) cards[id - 1u].selected = 1;
        Deal(cards);
        const int x = hand->GetScreenX() + c.x, y = hand->GetScreenY() + c.y;
        Press(1, x, y);
        Release(1, x, y);
        EXPECT_EQ(Selected(), c.selected);
    }
}

TEST_F(HandViewTest, RemovingCardsLaysTheRestOutAgain) {
    // The own hand: 14 a row, centred, rows 40 apart; the second card and the last are raised.
    hand->SetAlign(1);
    hand->SetSteps(18, 40);
    std::vector<CardRecord> cards;
    for (CardId id = 1; id <= 16; ++id) cards.push_back(Card(id, id == 2 || id == 16));
    Deal(cards);
    ASSERT_EQ(hand->GetHeight(), 166);
    ASSERT_EQ(hand->CardAt(14)->GetX(), 108);  // a row of two, 100 wide: (316 - 100) / 2
    ASSERT_EQ(hand->CardAt(15)->GetX(), 126);
    ASSERT_EQ(hand->CardAt(15)->GetY(), 40);  // raised from 60

    // Without a layout the cards stay where they stood and the view keeps its size.
    const auto first = Cards({1});
    hand->RemovePlayed(first.data(), 1, false);
    EXPECT_EQ(hand->GetCardCount(), 15u);
    EXPECT_EQ(hand->CardAt(0)->GetX(), 18);
    EXPECT_EQ(hand->CardAt(0)->GetY(), 0);
    EXPECT_EQ(hand->GetHeight(), 166);

    // The layout closes the gap: 14 + 1, the lone card centred at (316 - 82) / 2.
    hand->Layout();
    EXPECT_EQ(hand->CardAt(0)->GetX(), 0);
    EXPECT_EQ(hand->CardAt(0)->GetY(), 0);  // still raised
    EXPECT_EQ(hand->CardAt(14)->GetX(), 117);
    EXPECT_EQ(hand->CardAt(14)->GetY(), 40);  // raised in the second row

    // Playing the two raised cards leaves one row of 13, none raised.
    const auto raised = Cards({16, 2});
    hand->RemovePlayed(raised.data(), 2, true);
    EXPECT_EQ(Ids(), (std::vector<CardId>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(hand->GetWidth(), 12 * 18 + kFaceW);
    EXPECT_EQ(hand->GetHeight(), 126);
    for (std::uint32_t i = 0; i < 13; ++i) {
        EXPECT_EQ(hand->CardAt(i)->GetX(), static_cast<int>(18 * i));
        EXPECT_EQ(hand->CardAt(i)->GetY(), 20);
    }
    // Down to the last card and then none: one face, then the empty size.
    std::vector<CardRecord> rest;
    for (CardId id = 3; id <= 14; ++id) rest.push_back(Card(id));
    hand->RemoveCards(rest.data(), static_cast<std::uint32_t>(rest.size()), true);
    EXPECT_EQ(Ids(), (std::vector<CardId>{15}));
    EXPECT_EQ(hand->GetWidth(), kFaceW);
    EXPECT_EQ(hand->GetHeight(), kFaceH + 20);
    EXPECT_EQ(hand->CardAt(0)->GetX(), 0);
    const auto last = Cards({15});
    hand->RemovePlayed(last.data(), 1, true);
    EXPECT_EQ(hand->GetCardCount(), 0u);
    EXPECT_EQ(hand->GetWidth(), kFaceW);
    EXPECT_EQ(hand->GetHeight(), kFaceH);
}

TEST_F(HandViewTest, ARearrangedHandKeepsItsRaisedCardsRaisedAtTheirNewPlaces) {
    // Sorting or arranging gives the view its cards again in a new order, flags included.
    Deal({Card(3), Card(9, true), Card(5), Card(12, true)});
    std::vector<CardRecord> sorted = hand->Cards();
    std::swap(sorted[0], sorted[3]);  // 12 first, 3 last
    ASSERT_EQ(hand->SetCards(sorted.data(), 4, true), 4u);
    EXPECT_EQ(Ids(), (std::vector<CardId>{12, 9, 5, 3}));
    EXPECT_EQ(Selected(), (std::vector<CardId>{12, 9}));
    const int y[] = {0, 0, 20, 20};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(hand->CardAt(i)->GetX(), static_cast<int>(18 * i));
        EXPECT_EQ(hand->CardAt(i)->GetY(), y[i]);
    }
    EXPECT_TRUE(sink->Take(NotifyHandSelChanged).empty());
    // A press after the rearrangement takes the card now shown there.
    PressCard(3);
    Release(1, On(3).x, On(3).y);
    EXPECT_EQ(Selected(), (std::vector<CardId>{12, 9, 3}));
    EXPECT_EQ(hand->CardAt(3)->GetY(), 0);
}

TEST_F(HandViewTest, SelectCardsRaisesOneCardPerRecord) {
    const struct {
        const char* name;
        std::vector<CardRecord> hand;
        std::vector<CardRecord> select;
        std::vector<int> raised;  // indexes
    } cases[] = {
        // Two decks: two equal cards are picked one after the other.
        {"both of two equal cards", Cards({5, 7, 5}), Cards({5, 5}), {0, 2}},
        {"one of two equal cards", Cards({5, 7, 5}), Cards({5}), {0}},
        {"more records than cards", Cards({5, 7}), Cards({5, 5, 5}), {0}},
        {"a card not held", Cards({5, 7}), Cards({9}), {}},
        {"earlier selection dropped", {Card(5, true), Card(7)}, Cards({7}), {1}},
        {"face-down cards", Cards({55, 55, 55}), Cards({55, 55}), {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Deal(c.hand);
        EXPECT_TRUE(
            hand->SelectCards(c.select.data(), static_cast<std::uint32_t>(c.select.size())));
        std::vector<int> raised;
        for (std::uint32_t i = 0; i < hand->GetCardCount(); ++i) {
            const bool on = hand->CardAt(i)->Card().selected != 0;
            if (on) raised.push_back(static_cast<int>(i));
            EXPECT_EQ(hand->CardAt(i)->GetY(), on ? 0 : 20);
        }
        EXPECT_EQ(raised, c.raised);
    }
}

TEST_F(HandViewTest, NotificationsTheViewActsOnAndThoseItIgnores) {
    const struct {
        const char* name;
        bool fromCard;  // else a null sender
        int code;
        ui::NotifyParam p1;
        std::vector<int> reports;  // the codes the view sends on
        std::vector<CardId> selected;
    } cases[] = {
        {"left press", true, ui::NotifyLButton, ui::kMouseDown, {NotifyHandSelChanged}, {2}},
        {"left release", true, ui::NotifyLButton, ui::kMouseUp, {}, {}},
        {"left click", true, ui::NotifyLButton, ui::kMouseClick, {}, {}},
        {"double click with no press", true, ui::NotifyLButton, ui::kMouseDoubleClick, {}, {}},
        {"right press", true, ui::NotifyRButton, ui::kMouseDown, {NotifyHandPlayRequest}, {}},
        {"right release", true, ui::NotifyRButton, ui::kMouseUp, {}, {}},
        {"wheel while wheel select is off", true, NotifyCardWheel, 1, {}, {}},
        {"null sender, left press", false, ui::NotifyLButton, ui::kMouseDown, {}, {}},
        {"null sender, right press", false, ui::NotifyRButton, ui::kMouseDown, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Deal(Cards({1, 2, 3}));
        ui::GUI* sender = c.fromCard ? hand->CardAt(1) : nullptr;
        EXPECT_EQ(hand->OnNotify(sender, c.code, c.p1, 0), 0);
        std::vector<int> codes;
        for (const auto& r : sink->Take()) codes.push_back(r.code);
        EXPECT_EQ(codes, c.reports);
        EXPECT_EQ(Selected(), c.selected);
    }
}

TEST_F(HandViewTest, ADoubleClickOnACardThatHasLeftTheViewDoesNothing) {
    Deal(Cards({5, 18, 31, 9}));
    CardSprite* second = hand->CardAt(1);
    hand->OnNotify(second, ui::NotifyLButton, ui::kMouseDown, 0);
    ASSERT_EQ(Selected(), (std::vector<CardId>{18}));
    const auto played = Cards({18});
    hand->RemovePlayed(played.data(), 1, true);
    sink->Take();
    hand->OnNotify(hand->CardAt(0), ui::NotifyLButton, ui::kMouseDoubleClick, 0);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(sink->Take().empty());
    EXPECT_EQ(Ids(), (std::vector<CardId>{5, 31, 9}));
}

TEST_F(HandViewTest, ASpriteStandsForTheCardItIsGiven) {
    const CardRecord joker = Card(53);
    const CardRecord five = Card(18);
    CardSprite* sprite = CreateCardSprite(hand, joker, &five);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Card().id, 53);
    EXPECT_EQ(sprite->Represented().id, 18);
    EXPECT_EQ(sprite->Represented().point, 5);
    EXPECT_EQ(sprite->GetAnimation()->GetCurrentIndex(), 52);
    // Without a represented card it stands for itself; the selected flag is copied too.
    ASSERT_TRUE(sprite->SetCard(Card(55, true), nullptr));
    EXPECT_EQ(sprite->Represented().id, 55);
    EXPECT_EQ(sprite->Card().selected, 1);
    EXPECT_EQ(sprite->GetAnimation()->GetCurrentIndex(), 54);
    EXPECT_STREQ(sprite->GetName(), "牌背");
    // A refused represented card changes nothing.
    CardRecord bad = Card(1);
    bad.id = 0;
    EXPECT_FALSE(sprite->SetCard(Card(1), &bad));
    bad.id = 255;
    EXPECT_FALSE(sprite->SetCard(Card(1), &bad));
    EXPECT_EQ(sprite->Card().id, 55);
    EXPECT_EQ(sprite->Represented().id, 55);
    EXPECT_STREQ(sprite->GetName(), "牌背");
    ReturnCardSprite(sprite);
}

TEST(CardNames, EachCardHasAReadableName) {
    const struct {
        CardRecord card;
        const char* name;
    } cases[] = {
        {Card(36), "红桃10"},  // ten of colour 3
        {Card(1), "方块A"},
        {Card(24), "梅花J"},
        {Card(52), "黑桃K"},
        {Card(53), "QUEEN"},
        {Card(54), "KING"},
        {Card(55), "牌背"},
        {CardRecord{0, 0, 0, 0}, "未知纸牌 Color=0.Point=0"},
        {CardRecord{7, 16, 2, 0}, "未知纸牌 Color=2.Point=16"},
        {CardRecord{7, 0, 1, 0}, "未知纸牌 Color=1.Point=0"},
        {CardRecord{255, 255, 255, 1}, "未知纸牌 Color=255.Point=255"},
        // A joker's point names it before the back's id would.
        {CardRecord{55, 15, 0, 0}, "KING"},
        {CardRecord{55, 0, 9, 0}, "牌背"},
    };
    for (const auto& c : cases) EXPECT_STREQ(GetCardName(c.card), c.name);
}

}  // namespace
