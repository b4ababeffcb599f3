// The game flow's logic: card records, display orders, the play check, the own turn with its
// automatic pass and hints, the payloads of the user's actions and the end-of-game settlement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiTextCtrl.h"
#include "table/GameFlow.h"
#include "table/HandView.h"
#include "table/SeatWidgets.h"
#include "table/SettlePanel.h"
#include "tests/table/widgets/WidgetFixture.h"

using namespace res;

namespace {

std::vector<CardId> Arranged(std::vector<CardId> cards) {
    ArrangeByGroups(cards.data(), static_cast<int>(cards.size()));
    return cards;
}

// ---- Card records ----

TEST(DecodeCardTest, EveryIdGivesItsPointAndColour) {
    struct Case {
        int id, point, colour;
    } cases[] = {
        {1, 1, 1},   {9, 9, 1},   {13, 13, 1}, {14, 1, 2},  {25, 12, 2},
        {26, 13, 2}, {27, 1, 3},  {38, 12, 3}, {39, 13, 3}, {40, 1, 4},
        {51, 12, 4}, {52, 13, 4}, {53, 14, 0}, {54, 15, 0}, {55, 0, 0},
    };
    for (const Case& c : cases) {
        const CardRecord r = DecodeCard(static_cast<CardId>(c.id));
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.point, c.point) << c.id;
        EXPECT_EQ(r.colour, c.colour) << c.id;
        EXPECT_EQ(r.selected, 0);
    }
    // Every colour holds ace to king once.
    for (int colour = 1; colour <= 4; ++colour)
        for (int point = 1; point <= 13; ++point) {
            const CardRecord r = DecodeCard(static_cast<CardId>((colour - 1) * 13 + point));
            EXPECT_EQ(r.point, point);
            EXPECT_EQ(r.colour, colour);
        }
}

TEST(DecodeCardTest, NoCardAndBytesAboveTheBackGiveAZeroRecord) {
    for (int id : {0, 56, 57, 100, 200, 255}) {
        const CardRecord r = DecodeCard(static_cast<CardId>(id));
        EXPECT_EQ(r.id | r.point | r.colour | r.selected, 0) << id;
    }
    for (int id = 56; id <= 255; ++id) EXPECT_EQ(DecodeCard(static_cast<CardId>(id)).id, 0) << id;
}

TEST(DecodeCardTest, RecordsAreBuiltInReverseAndAtMostAHand) {
    const CardId cards[3] = {5, 18, 53};
    CardRecord out[kCardSlots];
    ASSERT_EQ(DecodeCardsReversed(cards, 3, out), 3u);
    EXPECT_EQ(out[0].id, 53);
    EXPECT_EQ(out[1].id, 18);
    EXPECT_EQ(out[2].id, 5);

    CardId many[40];
    for (int i = 0; i < 40; ++i) many[i] = static_cast<CardId>(i + 1);
    CardRecord full[kCardSlots];
    ASSERT_EQ(DecodeCardsReversed(many, 40, full), 27u);
    EXPECT_EQ(full[0].id, 27);
    EXPECT_EQ(full[26].id, 1);
}

// ---- Ordering for display ----

TEST(SortPlayForDisplayTest, AJokerStandsWhereItsPointWould) {
    struct Case {
        std::vector<CardId> play;
        JokerSubstitution subst;
        std::vector<CardId> expected;
    } cases[] = {
        // 5 5 6 7 7 and a joker read as 6: the joker beside the six.
        {{5, 18, 19, 7, 20, 53}, {{{{53, 6}}}}, {5, 18, 53, 19, 7, 20}},
        // Two jokers, each read as a point of its own, received in any order.
        {{54, 53, 5, 16, 4, 3}, {{{{53, 4}, {54, 5}}}}, {3, 16, 4, 53, 5, 54}},
        // No pair names a joker: as received.
        {{5, 18, 19, 7, 20, 53}, {}, {5, 18, 19, 7, 20, 53}},
        // The play holds two jokers, the substitution names one: as received.
        {{5, 18, 53, 7, 20, 54}, {{{{53, 6}}}}, {5, 18, 53, 7, 20, 54}},
        // Fewer than four cards: as received.
        {{6, 53, 5}, {{{{53, 4}}}}, {6, 53, 5}},
        // 3 3 4 with two small jokers and a big one read as 3 3 3 4 4 4: each pair takes the
        // first joker still keyed by its id; a natural card keeps its place before a joker of
        // its point (equal keys are not exchanged).
        {{3, 16, 4, 53, 53, 54}, {{{{53, 3}, {53, 4}, {54, 4}}}}, {3, 53, 16, 4, 53, 54}},
    };
    for (auto& c : cases) {
        SortPlayForDisplay(c.play.data(), static_cast<int>(c.play.size()), c.subst);
        EXPECT_EQ(c.play, c.expected);
    }
}

TEST(SortPlayForDisplayTest, TiesBetweenAJokerAndNaturalCardsOfItsPoint) {
    struct Case {
        const char* what;
        std::vector<CardId> play;
        JokerSubstitution subst;
        std::vector<CardId> expected;
    } cases[] = {
        // The joker keyed 3 is lower than the spade three's id: it moves before it.
        {"big joker as 3 beside the spade three", {42, 54, 4, 5}, {{{{54, 3}}}}, {54, 42, 4, 5}},
        // Keyed 2 like the diamond two: equal keys stay as received.
        {"small joker as 2 first", {53, 2, 15, 28}, {{{{53, 2}}}}, {53, 2, 15, 28}},
        {"small joker as ace last", {13, 26, 1, 53}, {{{{53, 1}}}}, {13, 26, 1, 53}},
        // The clubs five is exchanged past the joker keyed 5.
        {"joker as 5 between two fives", {5, 18, 53, 6}, {{{{53, 5}}}}, {5, 53, 18, 6}},
        // The pair naming the joker need not be the first.
        {"pair in second place",
         {5, 18, 19, 7, 20, 53},
         {{{{0, 0}, {53, 6}}}},
         {5, 18, 53, 19, 7, 20}},
        // The substitution names the small joker, the play holds the big one: the counts
        // agree, so the cards are ordered by their own ids, the joker last.
        {"named joker not in the play", {54, 31, 5, 18}, {{{{53, 5}}}}, {5, 18, 31, 54}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        SortPlayForDisplay(c.play.data(), static_cast<int>(c.play.size()), c.subst);
        EXPECT_EQ(c.play, c.expected);
    }
}

TEST(SortPlayForDisplayTest, OnlyPlaysOfFourToTwentySevenCards) {
    // 27 cards with one joker read as 4: ordered, the joker beside the four.
    std::vector<CardId> full;
    for (CardId id = 5; id <= 13; ++id) full.push_back(id);   // 5 .. K of diamonds
    for (CardId id = 18; id <= 26; ++id) full.push_back(id);  // 5 .. K of clubs
    for (CardId id = 31; id <= 38; ++id) full.push_back(id);  // 5 .. Q of hearts
    full.push_back(53);
    ASSERT_EQ(full.size(), 27u);
    std::reverse(full.begin(), full.end());
    std::vector<CardId> play = full;
    SortPlayForDisplay(play.data(), 27, {{{{53, 4}}}});
    EXPECT_EQ(play[0], 53);
    EXPECT_EQ((std::vector<CardId>(play.begin() + 1, play.begin() + 4)),
              (std::vector<CardId>{5, 18, 31}));
    EXPECT_EQ(play[26], 26);  // the king of clubs, the highest key of the highest rank

    // One card more is not a play: as received.
    std::vector<CardId> tooMany = full;
    tooMany.push_back(3);
    const std::vector<CardId> before = tooMany;
    SortPlayForDisplay(tooMany.data(), 28, {{{{53, 4}}}});
    EXPECT_EQ(tooMany, before);
}

TEST(ArrangeByGroupsTest, RankOrderAndSizesOfATwoDeckHand) {
    struct Case {
        const char* what;
        std::vector<CardId> cards;
        std::vector<CardId> expected;
    } cases[] = {
        {"singles: 2, then ace, then king", {13, 1, 2}, {2, 1, 13}},
        {"pairs: the twos before the threes", {3, 16, 2, 15}, {15, 2, 16, 3}},
        {"a joker follows an ace and a two", {53, 1, 2}, {2, 1, 53}},
        {"eight twos first", {2, 15, 28, 41, 2, 15, 28, 41, 3}, {41, 41, 28, 28, 15, 15, 2, 2, 3}},
        {"eight fours before seven aces",
         {1, 14, 27, 40, 1, 14, 27, 4, 17, 30, 43, 4, 17, 30, 43},
         {43, 43, 30, 30, 17, 17, 4, 4, 40, 27, 27, 14, 14, 1, 1}},
        {"four jokers alone", {54, 53, 54, 53}, {53, 53, 54, 54}},
        {"two cards: a three and a joker", {54, 3}, {3, 54}},
        {"two jokers", {54, 53}, {53, 54}},
    };
    for (const Case& c : cases) EXPECT_EQ(Arranged(c.cards), c.expected) << c.what;

    // A full hand of 27 cards is arranged too: the jokers, eight fives, seven nines, four
    // kings, a pair of fours, then the two and the three.
    const std::vector<CardId> hand = {3,  5,  18, 31, 44, 5,  18, 31, 44, 9,  22, 35, 48, 9,
                                      22, 35, 53, 53, 54, 54, 4,  17, 13, 26, 39, 52, 2};
    ASSERT_EQ(hand.size(), 27u);
    EXPECT_EQ(Arranged(hand),
              (std::vector<CardId>{53, 53, 54, 54, 44, 44, 31, 31, 18, 18, 5, 5, 48, 35,
                                   35, 22, 22, 9,  9,  52, 39, 26, 13, 17, 4, 2, 3}));
}

TEST(ArrangeByGroupsTest, GroupsBySizeThenRankThenId) {
    // 3 3 3 5 5 K A 2 2 and a small joker, scrambled.
    EXPECT_EQ(Arranged({13, 5, 53, 16, 2, 1, 29, 44, 3, 15}),
              (std::vector<CardId>{29, 16, 3, 15, 2, 44, 5, 1, 13, 53}));
    // Eight fours before a pair of nines; within the eight the higher ids first.
    EXPECT_EQ(Arranged({9, 4, 17, 30, 43, 4, 17, 22, 30, 43}),
              (std::vector<CardId>{43, 43, 30, 30, 17, 17, 4, 4, 22, 9}));
}

TEST(ArrangeByGroupsTest, ExactlyFourJokersLeadFewerFollow) {
    EXPECT_EQ(Arranged({3, 54, 53, 7, 54, 16, 53}),
              (std::vector<CardId>{53, 53, 54, 54, 16, 3, 7}));
    EXPECT_EQ(Arranged({3, 54, 53, 7, 16, 53}), (std::vector<CardId>{16, 3, 7, 53, 53, 54}));
    // Seven fives, four jokers, two kings and a two: the jokers, the seven (ids descending),
    // the pair, the single.
    EXPECT_EQ(Arranged({2, 53, 5, 18, 13, 31, 54, 44, 5, 26, 53, 18, 31, 54}),
              (std::vector<CardId>{53, 53, 54, 54, 44, 31, 31, 18, 18, 5, 5, 26, 13, 2}));
}

TEST(ArrangeByGroupsTest, EdgesKeepEveryCard) {
    EXPECT_EQ(Arranged({54}), (std::vector<CardId>{54}));
    std::vector<CardId> tooMany(28, 5);
    tooMany[0] = 3;
    EXPECT_EQ(Arranged(tooMany), tooMany);
    // A hand record with zeros after its cards keeps the zeros at the end.
    std::vector<CardId> record(kCardSlots, 0);
    record[0] = 1;
    record[1] = 3;
    record[2] = 14;
    const std::vector<CardId> arranged = Arranged(record);
    EXPECT_EQ(std::vector<CardId>(arranged.begin(), arranged.begin() + 4),
              (std::vector<CardId>{14, 1, 3, 0}));
    EXPECT_EQ(std::count(arranged.begin(), arranged.end(), CardId{0}), kCardSlots - 3);
    // A face-down card is not dropped.
    EXPECT_EQ(Arranged({55, 3, 16}), (std::vector<CardId>{16, 3, 55}));
}

// ---- Payloads ----

TEST(ActionPayloadTest, PlayPassShoutAutoPlayAndSeeCardsBytes) {
    SelectionCheck play;
    play.ok = true;
    play.count = 3;
    play.ids[0] = 53;
    play.ids[1] = 5;
    play.ids[2] = 18;
    play.type = PlayType::Triple;
    play.substitution.pairs[0] = {53, 5};
    const PlayPayload p = MakePlayPayload(2, play);
    PlayPayload expected{};
    expected[0] = 2;
    expected[1] = 3;
    expected[3] = 3;  // the type, little-endian
    expected[7] = 53;
    expected[8] = 5;
    expected[9] = 18;
    expected[34] = 53;
    expected[35] = 5;
    EXPECT_EQ(p, expected);

    PlayPayload pass{};
    pass[0] = 3;
    EXPECT_EQ(MakePassPayload(3), pass);
    EXPECT_EQ(MakeShoutPayload(1, true), (std::array<std::uint8_t, 2>{1, 1}));
    EXPECT_EQ(MakeShoutPayload(1, false), (std::array<std::uint8_t, 2>{1, 0}));
    EXPECT_EQ(MakeAutoPlayPayload(0, true), (std::array<std::uint8_t, 2>{0, 1}));
    EXPECT_EQ(MakeAutoPlayPayload(0, false), (std::array<std::uint8_t, 2>{0, 2}));

    const auto see = MakeSeeCardsPayload(2, 0x11223344u, 0xAABBCCDDu, "abc");
    const std::uint8_t head[12] = {2,    0x44, 0x33, 0x22, 0x11, 0xDD,
                                   0xCC, 0xBB, 0xAA, 'a',  'b',  'c'};
    EXPECT_EQ(std::memcmp(see.data(), head, sizeof head), 0);
    for (std::size_t i = 12; i < see.size(); ++i) EXPECT_EQ(see[i], 0) << i;
    const std::string longName(40, 'n');
    const auto cut = MakeSeeCardsPayload(3, 1, 0, longName.c_str());
    EXPECT_EQ(cut[9 + 30], 'n');
    EXPECT_EQ(cut[40], 0);  // 31 bytes of name and its terminator
}

TEST(ActionPayloadTest, AFullPlayFillsItsFieldsAndNoMore) {
    struct Case {
        const char* what;
        std::uint32_t count;
        PlayType type;
        std::uint8_t typeBytes[4];
        std::uint8_t sentCount;
    } cases[] = {
        {"27 cards, consecutive bombs", 27, PlayType::BombStraight, {8, 0, 0, 0}, 27},
        {"more than a hand is cut to 27", 40, PlayType::Bomb, {7, 0, 0, 0}, 27},
        {"an invalid type goes as it is", 1, PlayType::Invalid, {0xFF, 0xFF, 0xFF, 0xFF}, 1},
        {"four jokers", 4, PlayType::FourJokers, {11, 0, 0, 0}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionCheck play;
        play.ok = true;
        play.count = c.count;
        play.type = c.type;
        for (int k = 0; k < kCardSlots; ++k) play.ids[k] = static_cast<CardId>(k + 1);
        play.substitution.pairs[0] = {53, 4};
        play.substitution.pairs[3] = {54, 13};
        const PlayPayload p = MakePlayPayload(1, play);
        EXPECT_EQ(p[0], 1);
        EXPECT_EQ(p[1], c.sentCount);
        EXPECT_EQ(p[2], 0);  // no-voice, never set by the client
        EXPECT_EQ(std::vector<std::uint8_t>(p.begin() + 3, p.begin() + 7),
                  std::vector<std::uint8_t>(c.typeBytes, c.typeBytes + 4));
        for (int k = 0; k < kCardSlots; ++k) EXPECT_EQ(p[7 + k], k < c.sentCount ? k + 1 : 0) << k;
        EXPECT_EQ(std::vector<std::uint8_t>(p.begin() + 34, p.end()),
                  (std::vector<std::uint8_t>{53, 4, 0, 0, 0, 0, 54, 13}));
    }
}

// ---- Which actions act ----

TEST(ActionRulesTest, APlayRequestPlaysPassesOrDoesNothing) {
    using A = PlayRequestAction;
    struct Case {
        std::int32_t phase;
        bool ownTurn, onlooker, visible, enabled;
        std::uint8_t lastView;
        bool selected;
        A action;
    } cases[] = {
        {2, true, false, true, true, 1, true, A::Play},
        {2, true, false, true, false, 1, false, A::Pass},
        {2, true, false, true, false, 1, true, A::None},   // a refused selection stays
        {2, true, false, true, false, 0, false, A::None},  // the own play leads the trick
        {2, true, false, true, false, 4, false, A::Pass},  // a free lead too: the server decides
        {2, true, false, true, false, 4, true, A::None},   // a refused lead stays
        {2, false, false, true, true, 1, true, A::None},   // not the own turn
        {1, true, false, true, true, 1, true, A::None},    // the calling phase
        {2, true, true, true, true, 1, true, A::None},     // an onlooker
        {2, true, false, false, true, 1, true, A::None},   // the play button hidden
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecidePlayRequest(c.phase, c.ownTurn, c.onlooker, c.visible, c.enabled,
                                    c.lastView, c.selected),
                  c.action)
            << c.phase << c.ownTurn << c.onlooker << c.visible << c.enabled << int(c.lastView);
    EXPECT_TRUE(PassesWithoutHints(true, 2));
    EXPECT_FALSE(PassesWithoutHints(true, 0));
    EXPECT_TRUE(PassesWithoutHints(true, kNoView));
    EXPECT_FALSE(PassesWithoutHints(false, 2));
    EXPECT_TRUE(IsOwnPlayTurn(2, true, false));
    EXPECT_FALSE(IsOwnPlayTurn(2, false, false));
    EXPECT_FALSE(IsOwnPlayTurn(0, true, false));
    EXPECT_FALSE(IsOwnPlayTurn(2, true, true));
}

TEST(ActionRulesTest, AutoPlayStateShowsItsButtons) {
    const auto shown = [](const ActionButtonState& b) {
        std::string s;
        for (const std::optional<bool>& o :
             {b.autoPlayOn, b.autoPlayOff, b.play, b.pass, b.hint, b.shout, b.noShout})
            s += o ? (*o ? '1' : '0') : '-';
        return s;
    };
    struct Case {
        bool onlooker, on;
        std::int32_t phase;
        bool ownTurn;
        const char* buttons;  // on, off, play, pass, hint, shout, no-shout
    } cases[] = {
        {false, true, 2, true, "0100000"},  {false, true, 0, false, "0100000"},
        {false, false, 1, true, "1000011"}, {false, false, 1, false, "1000000"},
        {false, false, 2, true, "1011100"}, {false, false, 2, false, "1000000"},
        {false, false, 0, true, "-------"}, {true, true, 2, true, "-------"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(AutoPlayButtons(c.onlooker, c.on, c.phase, c.ownTurn)), c.buttons)
            << c.onlooker << c.on << c.phase << c.ownTurn;
}

TEST(ActionRulesTest, ADealtHandNamesItsPrize) {
    std::array<CardId, kCardSlots> dealt{};
    const CardId cards[] = {5, 5, 18, 18, 31, 31, 44, 53, 53, 54, 54, 7};
    std::copy(std::begin(cards), std::end(cards), dealt.begin());
    char text[128];
    ASSERT_TRUE(DealPrizeHint(dealt, text));
    EXPECT_STREQ(text, "恭喜你摸到了\n【  四个王、七喜  】\n请在牌局结算后按提示领取\n奖品!");
    dealt[10] = 6;  // three jokers and six fives
    dealt[6] = 8;
    EXPECT_FALSE(DealPrizeHint(dealt, text));
    EXPECT_STREQ(text, "");
}

// ---- Tricks and texts ----

TEST(TrickTest, ShownCardsAndANewTrick) {
    std::array<CardId, kCardSlots> record{};
    const CardId bytes[] = {3, 55, 54, 200, 0, 17};
    std::copy(std::begin(bytes), std::end(bytes), record.begin());
    EXPECT_EQ(ShownCards(record), (std::vector<CardId>{3, 54, 17}));

    PlayRecords current{}, last{};
    current[1][0] = 9;
    current[3][0] = 22;
    last[2][0] = 40;  // an earlier trick: replaced
    StartNewTrick(current, last);
    EXPECT_EQ(last[1][0], 9);
    EXPECT_EQ(last[3][0], 22);
    EXPECT_EQ(last[2][0], 0);
    EXPECT_EQ(current, PlayRecords{});
}

TEST(SeatInfoTest, WarningLightsFinishOrderAndTheRejoinedClock) {
    using W = WarningLight;
    struct Case {
        std::int32_t count;
        bool visible;
        W light;
    } lights[] = {
        {1, false, W::Start}, {1, true, W::Keep}, {0, true, W::Hide},
        {0, false, W::Keep},  {2, true, W::Keep}, {5, false, W::Keep},
    };
    for (const Case& c : lights) EXPECT_EQ(WarningLightFor(c.count, c.visible), c.light);

    std::uint8_t first = 0, second = 0;
    const std::int32_t order[4] = {0, 2, 1, 7};
    ApplyFinishOrder(order, first, second);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 2);
    const std::int32_t later[4] = {0, 0, 0, 0};  // nobody named: the seats stay
    ApplyFinishOrder(later, first, second);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 2);

    EXPECT_TRUE(ReconnectShowsClock(15, 2, true));
    EXPECT_FALSE(ReconnectShowsClock(15, 0, true));  // the own turn: no clock
    EXPECT_FALSE(ReconnectShowsClock(0, 2, true));
    EXPECT_FALSE(ReconnectShowsClock(15, 2, false));
    EXPECT_FALSE(ReconnectShowsClock(15, kNoView, true));
}

TEST(TextsTest, RuleTextsStayInTheirFields) {
    std::array<char, 64> address;
    address.fill('a');  // no terminator
    std::array<char, 32> phone{};
    std::memcpy(phone.data(), "12345", 5);
    char addressOut[64], line[32];
    GameRuleTexts(address, phone, addressOut, line);
    EXPECT_EQ(std::strlen(addressOut), 63u);
    EXPECT_STREQ(line, "咨询电话：12345");

    phone.fill('1');  // 32 digits, no terminator: cut to 31 bytes of line
    GameRuleTexts(address, phone, addressOut, line);
    EXPECT_EQ(std::strlen(line), 31u);
    EXPECT_EQ(std::string(line), std::string("咨询电话：") + std::string(21, '1'));

    phone = {};
    std::memcpy(phone.data(), "11111111111111111111中", 22);  // 20 digits and a character
    GameRuleTexts(address, phone, addressOut, line);
    EXPECT_EQ(std::string(line), std::string("咨询电话：") + std::string(20, '1'));  // not half
}

TEST(TextsTest, SeeCardsAnswersOfAnOnlooker) {
    std::array<char, 32> bob{};
    std::memcpy(bob.data(), "bob", 3);
    struct Case {
        std::uint8_t type;
        bool accepted, answered;
        const char* chat;
    } cases[] = {
        {0, false, false, ""},
        {1, true, false, "对方正在处理申请要求，请稍后申请。"},
        {2, false, false, ""},
        {3, true, true, "bob同意了你申请看牌的要求。"},
        {4, true, true, "对方拒绝了你申请看牌的要求。"},
        {9, true, true, "对方拒绝了你申请看牌的要求。"},
    };
    for (const Case& c : cases) {
        const SeeCardsReply r = OnlookerSeeCardsReply(c.type, bob);
        EXPECT_EQ(r.accepted, c.accepted) << int(c.type);
        EXPECT_EQ(r.answered, c.answered) << int(c.type);
        EXPECT_STREQ(r.chat, c.chat);
    }
    char question[128];
    SeeCardsQuestion(bob, question);
    EXPECT_STREQ(question, "bob申请看你的牌，你同意吗？\n同意点确定，拒绝点取消。");
    std::array<char, 32> full;
    full.fill('z');  // no terminator: at most 31 bytes of it
    SeeCardsQuestion(full, question);
    EXPECT_EQ(std::string(question).find("申请"), 31u);
}

// ---- End of game ----

struct EndGameBytes {
    std::uint8_t b[kEndGameLength] = {};
    void Result(int seat, std::int32_t v) { std::memcpy(&b[129 + 8 * seat], &v, 4); }
    void Left(int seat, std::initializer_list<CardId> cards) {
        int k = 0;
        for (CardId c : cards) b[9 + 27 * seat + k++] = c;
    }
    std::span<const std::uint8_t> Span() const { return {b, sizeof b}; }
};

EndGameBytes SampleEnd() {
    EndGameBytes m;
    m.b[0] = 3;  // settlement with the names before the last departure
    m.b[1] = 5;  // tied, reduced to 1
    m.b[3] = 1;  // bare head
    m.b[4] = 3;  // the seat number of the four jokers: seat index 2
    const std::int32_t multiple = 8;
    std::memcpy(&m.b[5], &multiple, 4);
    m.Left(0, {3, 54, 16, 29, 56, 55});
    m.b[117 + 1] = 1;  // seat 1 won
    m.b[121 + 1] = 2;  // seat 1: two sevens of a kind
    m.b[125 + 3] = 1;  // seat 3: one eight of a kind
    m.Result(0, 30);
    m.Result(1, -10);
    m.Result(2, 5);
    m.Result(3, -25);
    return m;
}

TEST(EndGameTest, FiguresGoToTheViewsOfTheirSeats) {
    // Own seat 1: seat 0 is view 3, seat 1 view 0, seat 2 view 1, seat 3 view 2.
    const auto end = ReadEndGame(SampleEnd().Span(), 1);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->showSettlement);
    EXPECT_EQ(end->panelClass, 0);
    EXPECT_TRUE(end->usePreviousNames);
    EXPECT_EQ((std::vector<int>(end->flags, end->flags + 4)), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(end->multiple, 8);
    EXPECT_TRUE(end->ownWon);
    EXPECT_EQ((std::vector<int>(end->results, end->results + 4)),
              (std::vector<int>{-10, 5, -25, 30}));
    EXPECT_EQ((std::vector<int>(end->skyBombs, end->skyBombs + 4)), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ((std::vector<int>(end->sevens, end->sevens + 4)), (std::vector<int>{2, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>(end->eights, end->eights + 4)), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_TRUE(end->ownPrize);
    // Seat 0's cards by groups, the back and the byte above it as zero records after them.
    const CardId expected[] = {29, 16, 3, 54, 0, 0, 0};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(end->remaining[3][k].id, expected[k]) << k;
    EXPECT_EQ(end->remaining[3][0].point, 3);
    EXPECT_EQ(end->remaining[0][0].id, 0);
}

TEST(EndGameTest, ClassesSkyBombsAndLengths) {
    EndGameBytes m = SampleEnd();
    struct Case {
        std::uint8_t resultClass, jokerSeat;
        bool show;
        int panelClass;
        std::vector<int> sky;
    } cases[] = {
        {1, 0, true, 1, {0, 0, 0, 0}},
        {2, 4, true, 2, {0, 0, 1, 0}},
        {4, 5, false, 0, {0, 0, 0, 0}},
        {0, 1, false, 0, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        m.b[0] = c.resultClass;
        m.b[4] = c.jokerSeat;
        const auto end = ReadEndGame(m.Span(), 1);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->showSettlement, c.show);
        EXPECT_EQ(end->panelClass, c.panelClass);
        EXPECT_FALSE(end->usePreviousNames);
        EXPECT_EQ((std::vector<int>(end->skyBombs, end->skyBombs + 4)), c.sky);
    }
    EXPECT_FALSE(ReadEndGame(m.Span().first(160), 1));
    std::vector<std::uint8_t> longer(m.b, m.b + kEndGameLength);
    longer.push_back(0);
    EXPECT_FALSE(ReadEndGame(longer, 1));
}

TEST(EndGameTest, ScoresKeepTheLastResultAndTheRunningTotal) {
    std::int32_t last[4] = {}, totals[4] = {};
    EndGameBytes m;
    m.Result(0, 30);
    KeepScores(*ReadEndGame(m.Span(), 0), last, totals);
    m.Result(0, -10);
    KeepScores(*ReadEndGame(m.Span(), 0), last, totals);
    EXPECT_EQ(last[0], -10);
    EXPECT_EQ(totals[0], 20);
    EXPECT_EQ(totals[1], 0);
}

TEST(EndGameTest, OnlyAWinFlagOfOneOnTheOwnSeatWins) {
    struct Case {
        std::uint8_t ownSeat;
        std::uint8_t won[4];
        bool ownWon;
    } cases[] = {
        {0, {1, 0, 1, 0}, true},       {0, {0, 1, 0, 1}, false},  // the other side won
        {2, {0, 0, 1, 0}, true},       {3, {1, 1, 1, 0}, false},
        {1, {0, 2, 0, 0}, false},      {1, {0, 255, 0, 0}, false},  // only 1 counts as won
        {3, {255, 255, 255, 1}, true},
    };
    for (const Case& c : cases) {
        EndGameBytes m;
        m.b[0] = 1;
        std::memcpy(&m.b[117], c.won, 4);
        const auto end = ReadEndGame(m.Span(), c.ownSeat);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->ownWon, c.ownWon) << int(c.ownSeat) << " " << int(c.won[c.ownSeat]);
    }
}

TEST(EndGameTest, EachSeatsFiguresTurnWithTheOwnSeat) {
    // Seat i: result 100 * (i + 1) - 250, i + 1 sevens, 10 * (i + 1) eights; the four jokers
    // with seat index 0 (seat number 1).
    EndGameBytes m;
    m.b[0] = 2;
    m.b[4] = 1;
    for (int i = 0; i < 4; ++i) {
        m.Result(i, 100 * (i + 1) - 250);
        m.b[121 + i] = static_cast<std::uint8_t>(i + 1);
        m.b[125 + i] = static_cast<std::uint8_t>(10 * (i + 1));
    }
    struct Case {
        std::uint8_t ownSeat;
        std::vector<int> results, sevens, eights, sky;
        bool prize;
    } cases[] = {
        {0, {-150, -50, 50, 150}, {1, 2, 3, 4}, {10, 20, 30, 40}, {1, 0, 0, 0}, true},
        {1, {-50, 50, 150, -150}, {2, 3, 4, 1}, {20, 30, 40, 10}, {0, 0, 0, 1}, true},
        {2, {50, 150, -150, -50}, {3, 4, 1, 2}, {30, 40, 10, 20}, {0, 0, 1, 0}, true},
        {3, {150, -150, -50, 50}, {4, 1, 2, 3}, {40, 10, 20, 30}, {0, 1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.ownSeat));
        const auto end = ReadEndGame(m.Span(), c.ownSeat);
        ASSERT_TRUE(end);
        EXPECT_EQ((std::vector<int>(end->results, end->results + 4)), c.results);
        EXPECT_EQ((std::vector<int>(end->sevens, end->sevens + 4)), c.sevens);
        EXPECT_EQ((std::vector<int>(end->eights, end->eights + 4)), c.eights);
        EXPECT_EQ((std::vector<int>(end->skyBombs, end->skyBombs + 4)), c.sky);
        EXPECT_EQ(end->ownPrize, c.prize);
        for (int v = 0; v < 4; ++v) {
            std::int32_t low;
            std::memcpy(&low, end->scoreEntries[v], 4);
            EXPECT_EQ(low, c.results[v]) << v;
        }
    }
    EXPECT_FALSE(ReadEndGame(m.Span(), 4));  // no seat of the own
}

TEST(EndGameTest, WideBytesKeepTheirValues) {
    EndGameBytes m;
    m.b[0] = 1;
    m.b[1] = 0x80;  // every non-zero flag byte counts as 1
    m.b[2] = 255;
    m.b[3] = 0;
    const std::uint8_t multiple[4] = {0x04, 0x03, 0x02, 0x81};  // at the odd offset 5
    std::memcpy(&m.b[5], multiple, 4);
    m.b[121 + 2] = 200;  // bonus counts are unsigned bytes
    m.b[125 + 3] = 255;
    const std::uint8_t entry[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78};
    std::memcpy(&m.b[129 + 8 * 1], entry, 8);
    m.Result(2, INT32_MIN);
    m.Result(3, INT32_MAX);
    const auto end = ReadEndGame(m.Span(), 0);
    ASSERT_TRUE(end);
    EXPECT_EQ((std::vector<int>(end->flags, end->flags + 4)), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(end->multiple, static_cast<std::int32_t>(0x81020304u));
    EXPECT_EQ(end->sevens[2], 200);
    EXPECT_EQ(end->eights[3], 255);
    EXPECT_FALSE(end->ownPrize);
    EXPECT_EQ((std::vector<int>(end->results, end->results + 4)),
              (std::vector<int>{0, -1, INT32_MIN, INT32_MAX}));
    // The whole entry stays for the panel; only its first half is the result.
    EXPECT_EQ(std::memcmp(end->scoreEntries[1], entry, 8), 0);
}

TEST(EndGameTest, TheRemainingCardsOfAFullHandByGroups) {
    // Seat 2 ends with 27 bytes: four jokers, three 5s, a pair of kings, a single 3 of
    // spades, the back, a nothing byte in the middle and stray bytes above the back.
    EndGameBytes m;
    m.Left(2, {5, 53, 18, 0, 13, 54, 31, 26, 53, 55, 42, 54, 200, 56});
    const auto end = ReadEndGame(m.Span(), 2);  // seat 2 is the own view
    ASSERT_TRUE(end);
    // Four jokers first, then the triple of 5s, the pair of kings, the single 3, then the
    // back and the stray bytes as zero records, then empty slots.
    const CardId expected[] = {53, 53, 54, 54, 31, 18, 5, 26, 13, 42, 0, 0, 0, 0, 0};
    for (int k = 0; k < 15; ++k) EXPECT_EQ(end->remaining[0][k].id, expected[k]) << k;
    EXPECT_EQ(end->remaining[0][4].point, 5);
    EXPECT_EQ(end->remaining[0][7].point, 13);
    EXPECT_EQ(end->remaining[0][9].point, 3);
    EXPECT_EQ(end->remaining[0][9].colour, 4);
    EXPECT_EQ(end->remaining[0][0].point, 14);
    for (int k = 10; k < kCardSlots; ++k) EXPECT_EQ(end->remaining[0][k].point, 0) << k;
    // 27 cards of one seat: every one stays.
    EndGameBytes full;
    std::vector<CardId> all;
    for (int k = 0; k < kCardSlots; ++k) all.push_back(static_cast<CardId>(k + 1));
    std::copy(all.begin(), all.end(), &full.b[9 + 27 * 3]);
    const auto ended = ReadEndGame(full.Span(), 0);
    ASSERT_TRUE(ended);
    std::vector<CardId> shown;
    for (const CardRecord& r : ended->remaining[3]) shown.push_back(r.id);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, all);
}

TEST(EndGameTest, RunningTotalsOverSeveralGames) {
    struct Game {
        std::int32_t results[4];
        std::vector<int> last, totals;
    } games[] = {
        {{30, -30, 30, -30}, {30, -30, 30, -30}, {30, -30, 30, -30}},
        {{-10, 10, -10, 10}, {-10, 10, -10, 10}, {20, -20, 20, -20}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {20, -20, 20, -20}},  // a zero result is a result
        {{-2000000, 7, 0, 1}, {-2000000, 7, 0, 1}, {-1999980, -13, 20, -19}},
    };
    std::int32_t last[4] = {}, totals[4] = {};
    for (const Game& g : games) {
        EndGameBytes m;
        m.b[0] = 4;  // no settlement: the scores are kept all the same
        for (int i = 0; i < 4; ++i) m.Result(i, g.results[i]);
        const auto end = ReadEndGame(m.Span(), 0);
        ASSERT_TRUE(end);
        KeepScores(*end, last, totals);
        EXPECT_EQ((std::vector<int>(last, last + 4)), g.last);
        EXPECT_EQ((std::vector<int>(totals, totals + 4)), g.totals);
    }
    // From seat 3's place the same game lands one view on.
    std::int32_t turnedLast[4] = {}, turnedTotals[4] = {5, 5, 5, 5};
    EndGameBytes m;
    for (int i = 0; i < 4; ++i) m.Result(i, i + 1);
    KeepScores(*ReadEndGame(m.Span(), 3), turnedLast, turnedTotals);
    EXPECT_EQ((std::vector<int>(turnedLast, turnedLast + 4)), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ((std::vector<int>(turnedTotals, turnedTotals + 4)), (std::vector<int>{9, 6, 7, 8}));
}

TEST(EndGameTest, PrizePatternNamesWhatTheHandHeld) {
    struct Case {
        bool jokers, eight, seven;
        const char* text;
    } cases[] = {
        {true, true, false, "【  四个王、八喜  】"},
        {true, false, true, "【  四个王、七喜  】"},
        {false, true, true, "【  八喜、七喜  】"},
        {false, false, true, "【  七喜  】"},
        {true, true, true, "【  四个王、八喜、七喜  】"},
    };
    for (const Case& c : cases) {
        char text[64];
        PrizePatternText(c.jokers, c.eight, c.seven, text);
        EXPECT_STREQ(text, c.text);
    }
}

// ---- On the widgets ----

class FlowWidgetTest : public tabletest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        hand = new HandView;
        ASSERT_TRUE(hand->Create("hand", 1, 1, sink, nullptr));
        sink->AddChild(hand, 100, 300);
    }
    void Deal(std::initializer_list<CardId> ids, std::initializer_list<CardId> selected = {}) {
        Deal(std::vector<CardId>(ids), std::vector<CardId>(selected));
    }
    void Deal(const std::vector<CardId>& ids, const std::vector<CardId>& selected) {
        std::vector<CardRecord> cards;
        for (CardId id : ids) {
            CardRecord r = DecodeCard(id);
            for (CardId s : selected) r.selected |= s == id ? 1 : 0;
            cards.push_back(r);
        }
        ASSERT_EQ(hand->SetCards(cards.data(), static_cast<std::uint32_t>(cards.size()), true),
                  cards.size());
    }
    std::vector<CardId> Ids() const {
        std::vector<CardId> ids;
        for (const CardRecord& c : hand->Cards()) ids.push_back(c.id);
        return ids;
    }
    std::vector<CardId> Selected() const {
        std::vector<CardId> ids;
        for (const CardRecord& c : hand->Cards())
            if (c.selected) ids.push_back(c.id);
        return ids;
    }
    // The trick with one play of view 1 to beat.
    TrickState Facing(std::initializer_list<CardId> play, PlayType type, std::uint8_t view = 1) {
        plays = {};
        lastType = static_cast<std::int32_t>(type);
        std::copy(play.begin(), play.end(), plays[view].begin());
        return {view, lastType, plays};
    }
    TrickState Open() {
        plays = {};
        return {kNoView, lastType, plays};
    }

    HandView* hand = nullptr;
    PlayRecords plays{};
    std::int32_t lastType = 0;
    CardRules rules;
    std::vector<HintEntry> hints;
};

TEST_F(FlowWidgetTest, TheHandHoldsTheCalledCard) {
    Deal({5, 18, 55});
    EXPECT_TRUE(HoldsCard(*hand, 18));
    EXPECT_FALSE(HoldsCard(*hand, 31));
    EXPECT_FALSE(HoldsCard(*hand, 0));
    EXPECT_FALSE(HoldsCard(*hand, 55));  // the back is no called card
}

TEST_F(FlowWidgetTest, SortAndArrangeTheHand) {
    Deal({13, 1, 3, 40});
    SortSeatHand(*hand);
    EXPECT_EQ(Ids(), (std::vector<CardId>{40, 1, 13, 3}));  // highest first, equal ranks by id
    Deal({3, 16, 13, 5, 29});
    ArrangeOwnHand(*hand);
    EXPECT_EQ(Ids(), (std::vector<CardId>{29, 16, 3, 13, 5}));
    Deal({3, 16, 13, 5, 29}, {13, 29});
    MoveSelectionFirst(*hand);
    EXPECT_EQ(Ids(), (std::vector<CardId>{13, 29, 3, 16, 5}));
    EXPECT_TRUE(Selected().empty());
    hand->RemoveAll(true);
    SortSeatHand(*hand);
    ArrangeOwnHand(*hand);
    EXPECT_EQ(hand->GetCardCount(), 0u);
}

TEST_F(FlowWidgetTest, TheSortButtonAlternatesGroupsAndRanks) {
    // As dealt: sorted by rank, highest first, not arranged.
    Deal({3, 16, 9, 22, 35, 13});
    SortSeatHand(*hand);
    EXPECT_EQ(Ids(), (std::vector<CardId>{13, 35, 22, 9, 16, 3}));
    std::uint8_t arranged = 0;
    ToggleSortArrange(*hand, arranged);
    EXPECT_EQ(arranged, 1);
    EXPECT_EQ(Ids(), (std::vector<CardId>{35, 22, 9, 16, 3, 13}));  // the nines, the threes, K
    ToggleSortArrange(*hand, arranged);
    EXPECT_EQ(arranged, 0);
    EXPECT_EQ(Ids(), (std::vector<CardId>{13, 35, 22, 9, 16, 3}));
}

TEST_F(FlowWidgetTest, ThePlayCheckLeadsOnAnOpenTrickAndBeatsOtherwise) {
    // A free lead: a stale last play type is dropped and a pair may lead.
    lastType = static_cast<std::int32_t>(PlayType::Bomb);
    TrickState open = Open();
    Deal({3, 16, 5}, {3, 16});
    SelectionCheck c = CanPlaySelection(*hand, open);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.type, PlayType::Pair);
    EXPECT_EQ(lastType, 0);
    EXPECT_EQ(c.count, 2u);
    EXPECT_EQ(c.ids[0], 3);
    EXPECT_EQ(c.ids[1], 16);

    TrickState single = Facing({4}, PlayType::Single);
    Deal({3, 16, 5}, {3});
    EXPECT_FALSE(CanPlaySelection(*hand, single).ok);  // a three does not beat a four
    Deal({3, 16, 5}, {5});
    c = CanPlaySelection(*hand, single);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.type, PlayType::Single);
    Deal({3, 16, 5});
    EXPECT_FALSE(CanPlaySelection(*hand, single).ok);  // nothing selected
}

TEST_F(FlowWidgetTest, ThePlayCheckAgainstAPlayWithAJoker) {
    // 5 5 6 7 7 and a small joker read as a six: three pairs topped by the seven.
    const auto facing = [&] { return Facing({53, 20, 7, 6, 18, 5}, PlayType::PairStraight); };
    struct Case {
        const char* what;
        std::vector<CardId> selected;
        bool ok;
        PlayType type;
        std::vector<JokerPair> substitution;  // the pairs naming a joker
    } cases[] = {
        {"8 8 9 9 10 10", {8, 21, 9, 22, 10, 23}, true, PlayType::PairStraight, {}},
        {"4 4 5 5 6 6 is lower", {4, 17, 5, 18, 6, 19}, false, PlayType::Empty, {}},
        {"9 9 10 J J and the big joker as 10",
         {9, 22, 10, 54, 11, 24},
         true,
         PlayType::PairStraight,
         {{54, 10}}},
        // Both jokers could make J J J Q Q Q; the previous play's type asks for pairs, the
        // highest reading of which is J J Q Q K K.
        {"J J Q Q and both jokers as kings",
         {11, 24, 12, 25, 53, 54},
         true,
         PlayType::PairStraight,
         {{53, 13}, {54, 13}}},
        {"two pairs only", {8, 21, 9, 22}, false, PlayType::Empty, {}},
        {"four queens bomb it", {12, 25, 38, 51}, true, PlayType::Bomb, {}},
        {"two triples are another type", {8, 21, 34, 9, 22, 35}, false, PlayType::Empty, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CardRecord> cards;
        for (CardId id : c.selected) {
            CardRecord r = DecodeCard(id);
            r.selected = 1;
            cards.push_back(r);
        }
        ASSERT_EQ(hand->SetCards(cards.data(), static_cast<std::uint32_t>(cards.size()), true),
                  cards.size());
        TrickState t = facing();
        const SelectionCheck check = CanPlaySelection(*hand, t);
        EXPECT_EQ(check.ok, c.ok);
        EXPECT_EQ(check.type, c.type);
        std::vector<JokerPair> named;
        for (const JokerPair& p : check.substitution.pairs)
            if (p.joker) named.push_back(p);
        ASSERT_EQ(named.size(), c.substitution.size());
        for (std::size_t k = 0; k < named.size(); ++k) {
            EXPECT_EQ(named[k].joker, c.substitution[k].joker) << k;
            EXPECT_EQ(named[k].point, c.substitution[k].point) << k;
        }
        EXPECT_EQ(lastType, static_cast<std::int32_t>(PlayType::PairStraight));
    }
}

TEST_F(FlowWidgetTest, AutomaticPassOnlyWithOneOrTwoCardsAgainstALargerPlay) {
    struct Case {
        std::vector<CardId> hand;
        bool open;
        std::vector<CardId> last;
        PlayType type;
        bool autoPass;
    } cases[] = {
        {{5}, false, {4, 17}, PlayType::Pair, true},
        {{5, 18}, false, {4, 17, 30}, PlayType::Triple, true},
        {{5, 18}, false, {4}, PlayType::Single, false},
        {{5, 18}, false, {4, 17}, PlayType::Pair, false},
        {{5}, true, {}, PlayType::Empty, false},
        {{5, 18, 31}, false, {3, 16, 29, 42, 4}, PlayType::Bomb, false},
    };
    for (const Case& c : cases) {
        std::vector<CardRecord> records;
        for (CardId id : c.hand) records.push_back(DecodeCard(id));
        hand->SetCards(records.data(), static_cast<std::uint32_t>(records.size()), true);
        plays = {};
        std::copy(c.last.begin(), c.last.end(), plays[2].begin());
        lastType = static_cast<std::int32_t>(c.type);
        TrickState t{c.open ? kNoView : std::uint8_t{2}, lastType, plays};
        hints.clear();
        const OwnTurnPlan plan = PrepareOwnTurn(*hand, rules, t, hints);
        EXPECT_EQ(plan.autoPass, c.autoPass) << c.hand.size() << " against " << c.last.size();
        if (plan.autoPass) {
            EXPECT_TRUE(hints.empty());
        }
    }
    // Two cards facing a single: the hints are built normally.
    Deal({5, 18});
    TrickState t = Facing({4}, PlayType::Single);
    const OwnTurnPlan plan = PrepareOwnTurn(*hand, rules, t, hints);
    EXPECT_FALSE(plan.autoPass);
    EXPECT_FALSE(hints.empty());
    EXPECT_TRUE(plan.passEnabled);
    EXPECT_FALSE(plan.playEnabled);
}

TEST_F(FlowWidgetTest, HintsCycleThroughTheBeatingCandidates) {
    Deal({13, 9, 3});
    TrickState t = Facing({4}, PlayType::Single);
    std::uint8_t index = 3;  // left over from an earlier turn with more candidates
    const OwnTurnPlan plan = PrepareOwnTurn(*hand, rules, t, hints);
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(index, 3);  // the preparation keeps the index
    EXPECT_TRUE(plan.passEnabled);
    const std::vector<std::vector<CardId>> expected = {{9}, {13}, {9}};
    for (const auto& e : expected) {
        ASSERT_TRUE(SelectNextHint(*hand, hints, index));
        EXPECT_EQ(Selected(), e);
        EXPECT_TRUE(CanPlaySelection(*hand, t).ok);
    }
    std::vector<HintEntry> none;
    EXPECT_FALSE(SelectNextHint(*hand, none, index));
}

TEST_F(FlowWidgetTest, AFreeLeadOffersTheLeadSuggestionAndNoPass) {
    Deal({13, 9, 3, 16});
    TrickState open = Open();
    const OwnTurnPlan plan = PrepareOwnTurn(*hand, rules, open, hints);
    EXPECT_FALSE(plan.autoPass);
    EXPECT_FALSE(plan.passEnabled);
    EXPECT_FALSE(plan.playEnabled);
    ASSERT_FALSE(hints.empty());
    std::uint8_t index = 0;
    ASSERT_TRUE(SelectNextHint(*hand, hints, index));
    EXPECT_TRUE(CanPlaySelection(*hand, open).ok);
    // The selected suggestion goes out as a play of the own seat.
    const SelectionCheck c = CanPlaySelection(*hand, open);
    const PlayPayload p = MakePlayPayload(0, c);
    EXPECT_EQ(p[1], c.count);
    EXPECT_EQ(std::vector<CardId>(p.begin() + 7, p.begin() + 7 + c.count), Selected());
}

TEST_F(FlowWidgetTest, AutomaticPassAgainstTheLastPlayWhoeverMadeIt) {
    struct Case {
        const char* what;
        std::vector<CardId> hand;
        std::uint8_t lastView;
        std::vector<CardId> last;
        PlayType type;
        bool autoPass;
    } cases[] = {
        // The own play still stands (the others passed): the trick is not open.
        {"one card against the own pair", {5}, 0, {4, 17}, PlayType::Pair, true},
        {"two cards against four jokers", {5, 18}, 3, {53, 53, 54, 54}, PlayType::FourJokers, true},
        {"two cards against a five-ten-king", {5, 18}, 2, {5, 10, 13}, PlayType::FiveTenKing, true},
        {"one card against a single", {5}, 1, {4}, PlayType::Single, false},
        {"an empty hand", {}, 1, {4, 17}, PlayType::Pair, false},
        {"three cards against five", {5, 18, 31}, 1, {3, 16, 29, 42, 4}, PlayType::Bomb, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hand->RemoveAll(true);
        std::vector<CardRecord> records;
        for (CardId id : c.hand) records.push_back(DecodeCard(id));
        hand->SetCards(records.data(), static_cast<std::uint32_t>(records.size()), true);
        plays = {};
        std::copy(c.last.begin(), c.last.end(), plays[c.lastView].begin());
        lastType = static_cast<std::int32_t>(c.type);
        TrickState t{c.lastView, lastType, plays};
        hints.clear();
        const OwnTurnPlan plan = PrepareOwnTurn(*hand, rules, t, hints);
        EXPECT_EQ(plan.autoPass, c.autoPass);
        if (plan.autoPass) {
            EXPECT_FALSE(plan.passEnabled);
            EXPECT_FALSE(plan.playEnabled);
        } else {
            EXPECT_TRUE(plan.passEnabled);  // facing a play, the pass is offered
        }
    }
}

TEST_F(FlowWidgetTest, TheOwnTurnEnablesPassAndPlayByTheTrickAndTheSelection) {
    struct Case {
        const char* what;
        std::vector<CardId> hand, selected;
        bool open;
        std::vector<CardId> last;
        PlayType type;
        bool pass, play;
    } cases[] = {
        {"a pair already selected on a free lead",
         {3, 16, 5},
         {3, 16},
         true,
         {},
         PlayType::Bomb,
         false,
         true},
        {"nothing selected on a free lead",
         {3, 16, 5},
         {},
         true,
         {},
         PlayType::Empty,
         false,
         false},
        {"a five selected against a four",
         {3, 16, 5},
         {5},
         false,
         {4},
         PlayType::Single,
         true,
         true},
        {"a three selected against a four",
         {3, 16, 5},
         {3},
         false,
         {4},
         PlayType::Single,
         true,
         false},
        {"a pair of threes against a pair of fours",
         {3, 16, 5},
         {3, 16},
         false,
         {4, 17},
         PlayType::Pair,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deal(c.hand, c.selected);
        plays = {};
        std::copy(c.last.begin(), c.last.end(), plays[2].begin());
        lastType = static_cast<std::int32_t>(c.type);
        TrickState t{c.open ? kNoView : std::uint8_t{2}, lastType, plays};
        const OwnTurnPlan plan = PrepareOwnTurn(*hand, rules, t, hints);
        EXPECT_FALSE(plan.autoPass);
        EXPECT_EQ(plan.passEnabled, c.pass);
        EXPECT_EQ(plan.playEnabled, c.play);
        if (c.open)
            EXPECT_EQ(lastType, 0);  // a free lead drops the last play type
        else
            EXPECT_EQ(lastType, static_cast<std::int32_t>(c.type));
        EXPECT_EQ(Selected().size(), c.selected.size());  // the preparation selects nothing
    }
}

TEST_F(FlowWidgetTest, TheHintIndexWrapsAndMovesOn) {
    Deal({3, 9, 13});
    std::vector<HintEntry> three(3);
    const CardId ids[3] = {3, 9, 13};
    for (int k = 0; k < 3; ++k) {
        three[k].count = 1;
        three[k].cards[0] = DecodeCard(ids[k]);
    }
    const std::vector<HintEntry> one(three.begin() + 1, three.begin() + 2);
    struct Case {
        const std::vector<HintEntry>* list;
        std::uint8_t index;
        CardId selected;
        std::uint8_t next;
    } cases[] = {
        {&three, 0, 3, 1},   {&three, 1, 9, 2}, {&three, 2, 13, 0}, {&three, 3, 3, 1},
        {&three, 255, 3, 1}, {&one, 0, 9, 0},   {&one, 4, 9, 0},
    };
    for (const Case& c : cases) {
        std::uint8_t index = c.index;
        ASSERT_TRUE(SelectNextHint(*hand, *c.list, index));
        EXPECT_EQ(Selected(), (std::vector<CardId>{c.selected})) << int(c.index);
        EXPECT_EQ(index, c.next) << int(c.index);
    }
}

TEST_F(FlowWidgetTest, TheSettlementShowsTheServersResults) {
    auto* panel = new SettlePanel;
    ASSERT_TRUE(
        panel->CreateFromAnimation("结算框", res_names::kGameEndPanel, 0, 0, sink, nullptr));
    sink->AddChild(panel, 200, 200);
    panel->GUI::Show(false);
    EndGameBytes m = SampleEnd();
    m.b[0] = 2;
    const auto end = ReadEndGame(m.Span(), 1);
    ASSERT_TRUE(end);
    char names[4][64] = {"own", "right", "top", "left"};
    ShowSettlement(*panel, *end, names, 0);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_STREQ(panel->TotalLabel()->Text()->GetText(), "8");
    EXPECT_STREQ(panel->MultiplierLine()->GetText(), "硬牌×4    绑×2    光头×4");
    EXPECT_STREQ(panel->NameLabel(0)->Text()->GetText(), "own");
    EXPECT_STREQ(panel->ScoreLabel(0)->Text()->GetText(), "-10");
    EXPECT_STREQ(panel->ScoreLabel(3)->Text()->GetText(), "30");
    EXPECT_STREQ(panel->BonusText(0, 0)->GetText(), "7喜×6");
    EXPECT_STREQ(panel->BonusText(2, 1)->GetText(), "8喜×6");
    EXPECT_STREQ(panel->BonusText(1, 2)->GetText(), "天炸×3");
    EXPECT_STREQ(panel->BonusText(0, 2)->GetText(), "天炸×0");
}

TEST_F(FlowWidgetTest, TheSettlementColumnsAndSignFollowTheRuleModeAndTheOwnWin) {
    auto* panel = new SettlePanel;
    ASSERT_TRUE(
        panel->CreateFromAnimation("结算框", res_names::kGameEndPanel, 0, 0, sink, nullptr));
    sink->AddChild(panel, 200, 200);
    panel->GUI::Show(false);
    char names[4][64] = {"own", "right", "top", "left"};
    // Own seat 2: seat 2 is row 0, seat 3 row 1, seat 0 row 2, seat 1 row 3.
    EndGameBytes m;
    m.b[0] = 1;
    m.b[2] = 1;  // clean sweep
    const std::int32_t multiple = 2;
    std::memcpy(&m.b[5], &multiple, 4);
    const std::int32_t results[4] = {-64, 64, 0, -2147483647 - 1};
    for (int i = 0; i < 4; ++i) m.Result(i, results[i]);
    const char* rows[4] = {"0", "-2147483648", "-64", "64"};
    const struct {
        std::int32_t ruleMode;
        std::uint8_t ownWin;
        bool score, silver;
        int frame;
    } cases[] = {
        {0, 1, true, false, 1},
        {1, 0, false, true, 0},
        {2, 1, true, true, 1},
        {2, 2, true, true, 0},  // a win flag other than 1 is a loss
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ruleMode);
        m.b[117 + 2] = c.ownWin;
        const auto end = ReadEndGame(m.Span(), 2);
        ASSERT_TRUE(end);
        ShowSettlement(*panel, *end, names, c.ruleMode);
        EXPECT_EQ(panel->Sign()->GetAnimation()->GetCurrentIndex(), c.frame);
        EXPECT_STREQ(panel->MultiplierLine()->GetText(), "找朋友×1    清×2    ");
        EXPECT_STREQ(panel->TotalLabel()->Text()->GetText(), "2");
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(panel->ScoreLabel(r)->IsVisible(), c.score) << r;
            EXPECT_EQ(panel->SilverLabel(r)->IsVisible(), c.silver) << r;
            // The same entry stands in both columns.
            EXPECT_STREQ(panel->ScoreLabel(r)->Text()->GetText(), rows[r]) << r;
            EXPECT_STREQ(panel->SilverLabel(r)->Text()->GetText(), rows[r]) << r;
            EXPECT_STREQ(panel->NameLabel(r)->Text()->GetText(), names[r]) << r;
        }
    }
}

}  // namespace
