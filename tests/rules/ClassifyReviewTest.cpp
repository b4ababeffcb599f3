// Card model and play classification, checked against values worked out by hand.

#include <gtest/gtest.h>

#include <vector>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

namespace {

using namespace rulestest;

// ---- Card model ----

TEST(ReviewCardModel, RankValues) {
    // Points 3 to 13 rank at 100 plus the point, in any colour. The ace moves up to 114 and the
    // two to 116, and the gap at 115 keeps them from being neighbours in a run. For example 16 is
    // 13 + 3, a three of the second colour, so 103. The jokers follow at 118 and 120. Zero ranks
    // below every card, 55 ranks as a three, and 56 and 255 rank above both jokers.
    const struct {
        int id;
        int rank;
    } cases[] = {
        {0, 0},    {1, 114},  {2, 116},  {3, 103},  {10, 110}, {11, 111}, {12, 112}, {13, 113},
        {14, 114}, {15, 116}, {16, 103}, {26, 113}, {27, 114}, {28, 116}, {39, 113}, {40, 114},
        {41, 116}, {42, 103}, {52, 113}, {53, 118}, {54, 120}, {55, 103}, {56, 200}, {255, 200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CardRules::CardRankValue(static_cast<CardId>(c.id)), c.rank) << "id " << c.id;
}

// For ids 1 to 52 the colour comes from (id - 1) / 13 and the point from (id - 1) % 13 + 1. For 39
// that is 38 / 13 = 2, the third colour, and 38 % 13 + 1 = 13, a king. The jokers take points 14
// and 15 and have no colour. Id 55 decodes to the empty card here although the rank table treats
// it as a three, so the two functions must not be derived from each other.
TEST(ReviewCardModel, DecodesPointIdAndColour) {
    const struct {
        // An int and not a CardId, because the table also feeds in -7 and 300, which must reach
        // the function unchanged to give the empty card.
        int id;
        RuleCard card;
    } cases[] = {
        {1, {1, 1, CardColor::Diamonds}}, {13, {13, 13, CardColor::Diamonds}},
        {14, {1, 14, CardColor::Clubs}},  {26, {13, 26, CardColor::Clubs}},
        {27, {1, 27, CardColor::Hearts}}, {39, {13, 39, CardColor::Hearts}},
        {40, {1, 40, CardColor::Spades}}, {52, {13, 52, CardColor::Spades}},
        {53, {14, 53, CardColor::None}},  {54, {15, 54, CardColor::None}},
        {55, {0, 0, CardColor::None}},    {0, {0, 0, CardColor::None}},
        {-7, {0, 0, CardColor::None}},    {300, {0, 0, CardColor::None}},
    };
    for (const auto& c : cases) EXPECT_EQ(CardRules::MakeRuleCard(c.id), c.card) << "id " << c.id;
}

// Sorting is by rank first and by id within a rank. Zero bytes do not take part: in the first case
// places 0 and 3 stay empty while 3, 1 and 54 (ranks 103, 114 and 120) fill the others. The four
// aces 40, 1, 27, 14 share rank 114, so only their ids order them.
TEST(ReviewCardModel, SortKeepsZerosAndOrdersByRankThenId) {
    const struct {
        std::vector<CardId> in;
        // Kept apart from the size of the input, so that a case can sort just a prefix or pass a
        // count of zero or less, which must leave the bytes as they are.
        int n;
        std::vector<CardId> out;
    } cases[] = {
        {{0, 54, 3, 0, 1}, 5, {0, 3, 1, 0, 54}},
        {{40, 1, 27, 14}, 4, {1, 14, 27, 40}},
        {{53, 54, 53, 2, 15, 3}, 6, {3, 2, 15, 53, 53, 54}},
        // A face-down card ranks as a three and sorts after the real threes by id.
        {{55, 29, 3, 16}, 4, {3, 16, 29, 55}},
        // Bytes above 55 rank above everything.
        {{56, 54, 0, 1}, 4, {1, 54, 0, 56}},
        // Only the first n bytes move.
        {{5, 4, 3}, 2, {4, 5, 3}},
        {{13, 1, 26}, 0, {13, 1, 26}},
        {{13, 1, 26}, -1, {13, 1, 26}},
    };
    // The sort works in place, so each case runs on a copy and the whole vector is compared,
    // including the bytes behind the first n.
    for (const auto& c : cases) {
        std::vector<CardId> v = c.in;
        CardRules::SortCards(v.data(), c.n);
        EXPECT_EQ(v, c.out);
    }
}

TEST(ReviewCardModel, SortFillsThePlacesAroundZeroBytes) {
    // Zero bytes in the middle: the cards fill the other places in order.
    std::vector<CardId> v{C(2, 1), 0, C(3, 4), C(1, 2), 0, C(13, 1)};
    // The count covers places and not cards: six places hold four cards. With the zeros fixed at
    // indexes 1 and 4, the three, king, ace and two (ranks 103, 113, 114 and 116) go to indexes 0,
    // 2, 3 and 5.
    CardRules::SortCards(v.data(), 6);
    EXPECT_EQ(v, (std::vector<CardId>{C(3, 4), 0, C(13, 1), C(1, 2), 0, C(2, 1)}));
}

// The count stops at the 27 places of a record even when the caller passes 30. Of the mixed bytes
// 55, 1 and 54 count as cards, while 0, 56 and 255 do not. A count of zero or less gives 0.
TEST(ReviewCardModel, CountCardsLooksAtTwentySevenBytesOnly) {
    std::vector<CardId> thirty(30, C(5, 1));
    EXPECT_EQ(CardRules::CountCards(thirty.data(), 30), 27);
    const CardId mixed[] = {55, 56, 0, 1, 54, 255};
    EXPECT_EQ(CardRules::CountCards(mixed, 6), 3);
    EXPECT_EQ(CardRules::CountCards(mixed, 0), 0);
    EXPECT_EQ(CardRules::CountCards(mixed, -4), 0);
}

// With no bytes to look at the answer is true, also for a negative count, so a caller that needs
// at least one joker has to test the count itself. A zero byte is not a joker and is not skipped:
// the mixed pair fails with two bytes and passes with one.
TEST(ReviewCardModel, AllJokers) {
    const CardId jokers[] = {SJ, BJ, BJ, SJ};
    const CardId mixed[] = {SJ, 0};
    EXPECT_TRUE(CardRules::AllJokers(jokers, 4));
    EXPECT_TRUE(CardRules::AllJokers(jokers, 0));
    EXPECT_TRUE(CardRules::AllJokers(jokers, -2));
    EXPECT_FALSE(CardRules::AllJokers(mixed, 2));
    EXPECT_TRUE(CardRules::AllJokers(mixed, 1));
    EXPECT_TRUE(CardRules::IsJoker(SJ));
    EXPECT_TRUE(CardRules::IsJoker(BJ));
    EXPECT_FALSE(CardRules::IsJoker(55));
    EXPECT_FALSE(CardRules::IsJoker(0));
}

// The counters give the number of ranks held exactly seven or exactly eight times. In the first
// hand the eight kings add to the eights and not to the sevens, and in the third the six twos add
// to neither. Three jokers are not enough for the last flag.
TEST(ReviewCardModel, DealCounters) {
    const struct {
        std::vector<CardId> hand;
        int sevens;
        int eights;
        bool fourJokers;
    } cases[] = {
        {Cat({Group(5, 7), Group(13, 8), {SJ, BJ, SJ, BJ}}), 1, 1, true},
        {Cat({Group(3, 7), Group(4, 7), {SJ, BJ, SJ}}), 2, 0, false},
        {Cat({Group(1, 8), Group(2, 6)}), 0, 1, false},
        // Colours do not matter: the seven aces are counted by rank.
        {{C(1, 1), C(1, 2), C(1, 3), C(1, 4), C(1, 4), C(1, 1), C(1, 2), BJ, BJ, BJ, BJ},
         1,
         0,
         true},
        {{}, 0, 0, false},
    };
    for (const auto& c : cases) {
        // The record is longer than the hands, and its empty places must not form a group. The
        // first hand has 7 + 8 + 4 = 19 cards, which leaves eight zero bytes in 27 places, yet it
        // expects just one eight, the kings.
        const CardRecord hand = MakeRecord(c.hand);
        EXPECT_EQ(CardRules::CountSevenOfAKind(hand), c.sevens);
        EXPECT_EQ(CardRules::CountEightOfAKind(hand), c.eights);
        EXPECT_EQ(CardRules::HasFourJokers(hand), c.fourJokers);
    }
}

// ---- Classification ----

const JokerSubstitution kSentinel{{{{9, 9}, {9, 9}, {9, 9}, {9, 9}}}};
// Expected where the joker search ran and found no straight, as for 3-5 with both jokers: the
// record is cleared. The sentinel is expected where the play was settled without that search, as
// for natural cards, plays of fewer than four cards and jokers that complete a group of one rank.
// The difference shows which path Classify took.
const JokerSubstitution kZero{};

// Each pair holds a joker and the point it stands for. Places not given stay zero, and this
// matters because the tests compare whole records. In the table small jokers come before big ones
// and the points ascend, with the ace as point 1: for J-J-Q-Q and four jokers the two small ones
// are aces and the two big ones kings.
JokerSubstitution Subst(std::initializer_list<JokerPair> pairs) {
    JokerSubstitution s{};
    int i = 0;
    for (auto p : pairs) s.pairs[i++] = p;
    return s;
}

// One hand with everything Classify should report for it. The cards are often listed out of order,
// since Classify has to sort them itself, and the expected values must hold for the reversed order
// too.
struct ClassifyCase {
    const char* name;
    std::vector<CardId> cards;
    // A preference between readings that the jokers leave open, not a demand. J-J-Q-Q with both
    // jokers is a triple straight by default and J-J-Q-Q-K-K under the pair hint. A hint that fits
    // no reading changes nothing: the bomb hint still gives the triple straight, and Q-K with both
    // jokers stays a pair straight under the triple hint.
    PlayType hint;
    PlayType type;
    // The number of real cards, not of bytes: a lone 56 or 0 gives 0. An invalid play keeps its
    // count, so five and six expect 2.
    std::int32_t count;
    // For most plays simply the id of the deciding card, which is the highest one after the jokers
    // have taken their points. A joker in a straight counts as the colour-1 card, so a natural
    // card of a higher colour wins: in 3-3-4 of clubs the natural four is 17 and the joker's four
    // is 4. One to three jokers alone give 3, the id of the colour-1 three. A five-ten-king also
    // packs its colour, or 0 when mixed. Invalid plays give 0.
    std::uint32_t value;
    JokerSubstitution subst;     // kSentinel: the caller's record stays untouched
    std::vector<CardId> sorted;  // empty: not checked
};

// Groups of one rank are settled before straights. Jokers make them bombs, never sevens or eights:
// six fives and a joker are seven cards but a bomb. For straights the search takes the highest
// run, so 5-5-6-6 with four jokers grows to 7 and 8 and not down to 3 and 4. K-K-A-A under the
// pair hint cannot pass the ace and takes queens below. Twelve pairs are the limit, as only twelve
// ranks run from three to ace, which is why two more jokers make the play invalid.
const ClassifyCase kClassifyCases[] = {
    {"nothing", {}, PlayType::Empty, PlayType::Empty, 0, 0, kSentinel, {}},
    {"lone small joker", {SJ}, PlayType::Empty, PlayType::Single, 1, 3, kSentinel, {}},
    {"lone big joker", {BJ}, PlayType::Empty, PlayType::Single, 1, 3, kSentinel, {}},
    {"single king", {C(13, 3)}, PlayType::Empty, PlayType::Single, 1, C(13, 3), kSentinel, {}},
    {"two jokers", {BJ, SJ}, PlayType::Empty, PlayType::Pair, 2, 3, kSentinel, {SJ, BJ}},
    {"five and joker",
     {SJ, C(5, 2)},
     PlayType::Empty,
     PlayType::Pair,
     2,
     C(5, 2),
     kSentinel,
     {C(5, 2), SJ}},
    {"natural pair",
     {C(5, 3), C(5, 1)},
     PlayType::Empty,
     PlayType::Pair,
     2,
     C(5, 3),
     kSentinel,
     {C(5, 1), C(5, 3)}},
    {"five and six", {C(5, 1), C(6, 1)}, PlayType::Empty, PlayType::Invalid, 2, 0, kSentinel, {}},
    {"ace and two", {C(2, 1), C(1, 1)}, PlayType::Empty, PlayType::Invalid, 2, 0, kSentinel, {}},
    {"five ten king of one colour",
     {C(13, 1), C(5, 1), C(10, 1)},
     PlayType::Empty,
     PlayType::FiveTenKing,
     3,
     MakePlayValue(C(13, 1), 1),
     kSentinel,
     {C(5, 1), C(10, 1), C(13, 1)}},
    {"five ten king of spades",
     {C(10, 4), C(13, 4), C(5, 4)},
     PlayType::Empty,
     PlayType::FiveTenKing,
     3,
     MakePlayValue(C(13, 4), 4),
     kSentinel,
     {}},
    {"mixed five ten king",
     {C(5, 1), C(13, 1), C(10, 2)},
     PlayType::Empty,
     PlayType::FiveTenKing,
     3,
     MakePlayValue(C(13, 1), 0),
     kSentinel,
     {C(5, 1), C(10, 2), C(13, 1)}},
    {"five king and joker",
     {SJ, C(13, 1), C(5, 1)},
     PlayType::Empty,
     PlayType::FiveTenKing,
     3,
     MakePlayValue(SJ, 1),
     kSentinel,
     {C(5, 1), C(13, 1), SJ}},
    {"mixed five king and joker",
     {C(5, 1), C(13, 2), BJ},
     PlayType::Empty,
     PlayType::FiveTenKing,
     3,
     MakePlayValue(BJ, 0),
     kSentinel,
     {}},
    {"ten king and joker",
     {C(13, 3), SJ, C(10, 3)},
     PlayType::Empty,
     PlayType::FiveTenKing,
     3,
     MakePlayValue(SJ, 3),
     kSentinel,
     {}},
    {"two fives and a king",
     {C(5, 1), C(5, 2), C(13, 1)},
     PlayType::Empty,
     PlayType::Invalid,
     3,
     0,
     kSentinel,
     {}},
    {"five and two tens",
     {C(5, 1), C(10, 1), C(10, 2)},
     PlayType::Empty,
     PlayType::Invalid,
     3,
     0,
     kSentinel,
     {}},
    {"king and two jokers",
     {SJ, C(13, 1), BJ},
     PlayType::Empty,
     PlayType::Triple,
     3,
     C(13, 1),
     kSentinel,
     {C(13, 1), SJ, BJ}},
    {"two fives and a joker",
     {C(5, 1), C(5, 2), SJ},
     PlayType::Empty,
     PlayType::Triple,
     3,
     C(5, 2),
     kSentinel,
     {}},
    {"three jokers", {SJ, BJ, SJ}, PlayType::Empty, PlayType::Triple, 3, 3, kSentinel, {}},
    {"natural triple",
     {C(7, 3), C(7, 1), C(7, 2)},
     PlayType::Empty,
     PlayType::Triple,
     3,
     C(7, 3),
     kSentinel,
     {C(7, 1), C(7, 2), C(7, 3)}},
    {"seven eight joker",
     {C(7, 1), C(8, 1), SJ},
     PlayType::Empty,
     PlayType::Invalid,
     3,
     0,
     kSentinel,
     {}},
    {"four jokers",
     {BJ, SJ, BJ, SJ},
     PlayType::Empty,
     PlayType::FourJokers,
     4,
     BJ,
     kSentinel,
     {SJ, SJ, BJ, BJ}},
    {"three jokers and a five",
     {SJ, C(5, 2), BJ, SJ},
     PlayType::Empty,
     PlayType::Bomb,
     4,
     C(5, 2),
     kSentinel,
     {}},
    {"two kings and two jokers",
     {SJ, C(13, 1), BJ, C(13, 2)},
     PlayType::Empty,
     PlayType::Bomb,
     4,
     C(13, 2),
     kSentinel,
     {C(13, 1), C(13, 2), SJ, BJ}},
    {"four nines",
     {C(9, 4), C(9, 1), C(9, 3), C(9, 2)},
     PlayType::Empty,
     PlayType::Bomb,
     4,
     C(9, 4),
     kSentinel,
     {}},
    {"3-3-4-4",
     {C(4, 2), C(3, 1), C(4, 1), C(3, 2)},
     PlayType::Empty,
     PlayType::PairStraight,
     4,
     C(4, 2),
     kSentinel,
     {C(3, 1), C(3, 2), C(4, 1), C(4, 2)}},
    {"K-K-A-A",
     {C(1, 1), C(13, 1), C(1, 2), C(13, 2)},
     PlayType::Empty,
     PlayType::PairStraight,
     4,
     C(1, 2),
     kSentinel,
     {C(13, 1), C(13, 2), C(1, 1), C(1, 2)}},
    {"A-A-2-2",
     {C(1, 1), C(1, 2), C(2, 1), C(2, 2)},
     PlayType::Empty,
     PlayType::Invalid,
     4,
     0,
     kSentinel,
     {}},
    {"3-3-4 and a small joker",
     {C(3, 1), C(3, 2), C(4, 1), SJ},
     PlayType::Empty,
     PlayType::PairStraight,
     4,
     C(4, 1),
     Subst({{SJ, 4}}),
     {}},
    // The joker stands for the colour-1 four; the natural four of colour 2 sorts after it.
    {"3-3-4 of clubs and a small joker",
     {SJ, C(3, 1), C(4, 2), C(3, 2)},
     PlayType::Empty,
     PlayType::PairStraight,
     4,
     C(4, 2),
     Subst({{SJ, 4}}),
     {C(3, 1), C(3, 2), C(4, 2), SJ}},
    {"Q-K and both jokers",
     {BJ, C(12, 1), SJ, C(13, 1)},
     PlayType::Empty,
     PlayType::PairStraight,
     4,
     C(13, 1),
     Subst({{SJ, 12}, {BJ, 13}}),
     {C(12, 1), C(13, 1), SJ, BJ}},
    {"Q-K and both jokers, triple hint",
     {BJ, C(12, 1), SJ, C(13, 1)},
     PlayType::TripleStraight,
     PlayType::PairStraight,
     4,
     C(13, 1),
     Subst({{SJ, 12}, {BJ, 13}}),
     {}},
    {"3-5 and both jokers",
     {C(3, 1), C(5, 1), SJ, BJ},
     PlayType::Empty,
     PlayType::Invalid,
     4,
     0,
     kZero,
     {}},
    {"J-J-Q-Q and both jokers",
     {C(11, 1), C(11, 2), C(12, 1), C(12, 3), SJ, BJ},
     PlayType::Empty,
     PlayType::TripleStraight,
     6,
     C(12, 3),
     Subst({{SJ, 11}, {BJ, 12}}),
     {}},
    {"J-J-Q-Q and both jokers, pair hint",
     {C(11, 1), C(11, 2), C(12, 1), C(12, 3), SJ, BJ},
     PlayType::PairStraight,
     PlayType::PairStraight,
     6,
     C(13, 1),
     Subst({{SJ, 13}, {BJ, 13}}),
     {}},
    {"J-J-Q-Q and both jokers, bomb hint",
     {C(11, 1), C(11, 2), C(12, 1), C(12, 3), SJ, BJ},
     PlayType::Bomb,
     PlayType::TripleStraight,
     6,
     C(12, 3),
     Subst({{SJ, 11}, {BJ, 12}}),
     {}},
    {"3-3-4 and three jokers",
     {SJ, C(3, 1), BJ, C(3, 2), SJ, C(4, 1)},
     PlayType::Empty,
     PlayType::TripleStraight,
     6,
     C(4, 1),
     Subst({{SJ, 3}, {SJ, 4}, {BJ, 4}}),
     {C(3, 1), C(3, 2), C(4, 1), SJ, SJ, BJ}},
    {"3-3-4 and three jokers, pair hint",
     {SJ, C(3, 1), BJ, C(3, 2), SJ, C(4, 1)},
     PlayType::PairStraight,
     PlayType::PairStraight,
     6,
     C(5, 1),
     Subst({{SJ, 4}, {SJ, 5}, {BJ, 5}}),
     {}},
    {"3-3-4-4-5 and a joker",
     {C(3, 1), C(3, 2), C(4, 1), C(4, 2), C(5, 3), SJ},
     PlayType::Empty,
     PlayType::PairStraight,
     6,
     C(5, 3),
     Subst({{SJ, 5}}),
     {}},
    {"3-3-4-4 and a joker",
     {C(3, 1), C(3, 2), C(4, 1), C(4, 2), SJ},
     PlayType::Empty,
     PlayType::Invalid,
     5,
     0,
     kZero,
     {}},
    {"3-3-4-4-4",
     {C(3, 1), C(3, 2), C(4, 1), C(4, 2), C(4, 3)},
     PlayType::Empty,
     PlayType::Invalid,
     5,
     0,
     kSentinel,
     {}},
    {"seven fives",
     Group(5, 7),
     PlayType::Empty,
     PlayType::SevenOfAKind,
     7,
     C(5, 4),
     kSentinel,
     {}},
    {"six fives and a joker",
     Cat({Group(5, 6), {SJ}}),
     PlayType::Empty,
     PlayType::Bomb,
     7,
     C(5, 4),
     kSentinel,
     {}},
    {"seven fives and a joker",
     Cat({Group(5, 7), {BJ}}),
     PlayType::Empty,
     PlayType::Bomb,
     8,
     C(5, 4),
     kSentinel,
     {}},
    {"six fives and two jokers",
     Cat({Group(5, 6), {BJ, SJ}}),
     PlayType::Empty,
     PlayType::Bomb,
     8,
     C(5, 4),
     kSentinel,
     {}},
    {"eight fives",
     Group(5, 8),
     PlayType::Empty,
     PlayType::EightOfAKind,
     8,
     C(5, 4),
     kSentinel,
     {}},
    {"eight fives and four jokers",
     Cat({Group(5, 8), {SJ, BJ, SJ, BJ}}),
     PlayType::Empty,
     PlayType::Bomb,
     12,
     C(5, 4),
     kSentinel,
     {}},
    {"3-3-4-4-5-5",
     {C(5, 2), C(3, 1), C(4, 2), C(3, 2), C(4, 1), C(5, 1)},
     PlayType::Empty,
     PlayType::PairStraight,
     6,
     C(5, 2),
     kSentinel,
     {}},
    {"3-3-3-4-4-4",
     {C(3, 1), C(3, 2), C(3, 3), C(4, 1), C(4, 2), C(4, 3)},
     PlayType::Empty,
     PlayType::TripleStraight,
     6,
     C(4, 3),
     kSentinel,
     {}},
    {"Q-Q-K-K-A-A",
     {C(12, 1), C(12, 2), C(13, 1), C(13, 2), C(1, 1), C(1, 2)},
     PlayType::Empty,
     PlayType::PairStraight,
     6,
     C(1, 2),
     kSentinel,
     {}},
    {"K-K-A-A-2-2",
     {C(13, 1), C(13, 2), C(1, 1), C(1, 2), C(2, 1), C(2, 2)},
     PlayType::Empty,
     PlayType::Invalid,
     6,
     0,
     kSentinel,
     {}},
    {"3-3-4-4-6-6",
     {C(3, 1), C(3, 2), C(4, 1), C(4, 2), C(6, 1), C(6, 2)},
     PlayType::Empty,
     PlayType::Invalid,
     6,
     0,
     kSentinel,
     {}},
    {"twelve pairs 3 to A",
     Cat({Group(3, 2), Group(4, 2), Group(5, 2), Group(6, 2), Group(7, 2), Group(8, 2), Group(9, 2),
          Group(10, 2), Group(11, 2), Group(12, 2), Group(13, 2), Group(1, 2)}),
     PlayType::Empty,
     PlayType::PairStraight,
     24,
     C(1, 2),
     kSentinel,
     {}},
    {"nine triples 3 to J",
     Cat({Group(3, 3), Group(4, 3), Group(5, 3), Group(6, 3), Group(7, 3), Group(8, 3), Group(9, 3),
          Group(10, 3), Group(11, 3)}),
     PlayType::Empty,
     PlayType::TripleStraight,
     27,
     C(11, 3),
     kSentinel,
     {}},
    {"four threes, three fours and a joker",
     Cat({Group(3, 4), Group(4, 3), {SJ}}),
     PlayType::Empty,
     PlayType::Invalid,
     8,
     0,
     kZero,
     {}},
    {"bomb straight with a joker",
     Cat({Group(3, 4), Group(4, 4), {SJ}}),
     PlayType::Empty,
     PlayType::Invalid,
     9,
     0,
     kZero,
     {}},
    // Bombs with jokers up to the largest, sevens and eights of aces and twos.
    {"four jokers and a three",
     {SJ, BJ, C(3, 1), SJ, BJ},
     PlayType::Empty,
     PlayType::Bomb,
     5,
     C(3, 1),
     kSentinel,
     {C(3, 1), SJ, SJ, BJ, BJ}},
    {"three threes and four jokers",
     Cat({Group(3, 3), {SJ, BJ, SJ, BJ}}),
     PlayType::Empty,
     PlayType::Bomb,
     7,
     C(3, 3),
     kSentinel,
     {}},
    {"four threes and four jokers",
     Cat({Group(3, 4), {SJ, BJ, SJ, BJ}}),
     PlayType::Empty,
     PlayType::Bomb,
     8,
     C(3, 4),
     kSentinel,
     {}},
    {"eight twos and four jokers",
     Cat({{SJ, BJ}, Group(2, 8), {SJ, BJ}}),
     PlayType::Empty,
     PlayType::Bomb,
     12,
     C(2, 4),
     kSentinel,
     {C(2, 1), C(2, 1), C(2, 2), C(2, 2), C(2, 3), C(2, 3), C(2, 4), C(2, 4), SJ, SJ, BJ, BJ}},
    {"seven twos", Group(2, 7), PlayType::Empty, PlayType::SevenOfAKind, 7, C(2, 4), kSentinel, {}},
    {"eight aces", Group(1, 8), PlayType::Empty, PlayType::EightOfAKind, 8, C(1, 4), kSentinel, {}},
    {"eight twos", Group(2, 8), PlayType::Empty, PlayType::EightOfAKind, 8, C(2, 4), kSentinel, {}},
    // Straights end at the ace: no wrap to the three, no two, not even through a joker.
    {"A-A-3-3",
     {C(1, 1), C(1, 2), C(3, 1), C(3, 2)},
     PlayType::Empty,
     PlayType::Invalid,
     4,
     0,
     kSentinel,
     {}},
    {"2-2-3-3",
     {C(2, 1), C(2, 2), C(3, 1), C(3, 2)},
     PlayType::Empty,
     PlayType::Invalid,
     4,
     0,
     kSentinel,
     {}},
    {"A-A-2 and a joker",
     {C(1, 1), SJ, C(1, 2), C(2, 1)},
     PlayType::Empty,
     PlayType::Invalid,
     4,
     0,
     kZero,
     {}},
    {"K-K-K-A-A-A-2-2-2",
     Cat({Group(13, 3), Group(1, 3), Group(2, 3)}),
     PlayType::Empty,
     PlayType::Invalid,
     9,
     0,
     kSentinel,
     {}},
    {"thirteen pairs with the twos",
     Cat({Group(3, 2), Group(4, 2), Group(5, 2), Group(6, 2), Group(7, 2), Group(8, 2), Group(9, 2),
          Group(10, 2), Group(11, 2), Group(12, 2), Group(13, 2), Group(1, 2), Group(2, 2)}),
     PlayType::Empty,
     PlayType::Invalid,
     26,
     0,
     kSentinel,
     {}},
    {"twelve pairs and two jokers",
     Cat({Group(3, 2),
          Group(4, 2),
          Group(5, 2),
          Group(6, 2),
          Group(7, 2),
          Group(8, 2),
          Group(9, 2),
          Group(10, 2),
          Group(11, 2),
          Group(12, 2),
          Group(13, 2),
          Group(1, 2),
          {SJ, BJ}}),
     PlayType::Empty,
     PlayType::Invalid,
     26,
     0,
     kZero,
     {}},
    {"nine triples 6 to A",
     Cat({Group(6, 3), Group(7, 3), Group(8, 3), Group(9, 3), Group(10, 3), Group(11, 3),
          Group(12, 3), Group(13, 3), Group(1, 3)}),
     PlayType::Empty,
     PlayType::TripleStraight,
     27,
     C(1, 3),
     kSentinel,
     {}},
    // Jokers for the ace: the natural ace of spades sorts after the joker's colour-1 ace and
    // decides; the ace is point 1 and comes first among the points.
    {"K-K-A and a joker",
     {BJ, C(1, 4), C(13, 2), C(13, 1)},
     PlayType::Empty,
     PlayType::PairStraight,
     4,
     C(1, 4),
     Subst({{BJ, 1}}),
     {C(13, 1), C(13, 2), C(1, 4), BJ}},
    {"K-K-A-A and both jokers",
     {C(13, 1), C(13, 2), C(1, 1), C(1, 2), SJ, BJ},
     PlayType::Empty,
     PlayType::TripleStraight,
     6,
     C(1, 2),
     Subst({{SJ, 1}, {BJ, 13}}),
     {}},
    {"K-K-A-A and both jokers, pair hint",
     {C(13, 1), C(13, 2), C(1, 1), C(1, 2), SJ, BJ},
     PlayType::PairStraight,
     PlayType::PairStraight,
     6,
     C(1, 2),
     Subst({{SJ, 12}, {BJ, 12}}),
     {}},
    {"J-J-Q-Q and four jokers",
     {C(11, 1), C(11, 2), C(12, 1), C(12, 2), SJ, BJ, SJ, BJ},
     PlayType::Empty,
     PlayType::PairStraight,
     8,
     C(1, 1),
     Subst({{SJ, 1}, {SJ, 1}, {BJ, 13}, {BJ, 13}}),
     {}},
    // Jokers for a rank in the middle, and for two ranks above the naturals (the highest run).
    {"3-3-5-5 and both jokers",
     {C(5, 2), BJ, C(3, 1), SJ, C(5, 1), C(3, 2)},
     PlayType::Empty,
     PlayType::PairStraight,
     6,
     C(5, 2),
     Subst({{SJ, 4}, {BJ, 4}}),
     {C(3, 1), C(3, 2), C(5, 1), C(5, 2), SJ, BJ}},
    {"5-5-6-6 and four jokers",
     {C(5, 1), C(5, 2), C(6, 1), C(6, 2), SJ, SJ, BJ, BJ},
     PlayType::Empty,
     PlayType::PairStraight,
     8,
     C(8, 1),
     Subst({{SJ, 7}, {SJ, 7}, {BJ, 8}, {BJ, 8}}),
     {}},
    // The longest runs with four jokers: twelve pairs (both threes, an eight and an ace
    // missing) and nine triples reaching the ace (a nine and all aces missing).
    {"twelve pairs with four jokers",
     Cat({Group(4, 2),
          Group(5, 2),
          Group(6, 2),
          Group(7, 2),
          {C(8, 1)},
          Group(9, 2),
          Group(10, 2),
          Group(11, 2),
          Group(12, 2),
          Group(13, 2),
          {C(1, 2)},
          {SJ, BJ, SJ, BJ}}),
     PlayType::Empty,
     PlayType::PairStraight,
     24,
     C(1, 2),
     Subst({{SJ, 1}, {SJ, 3}, {BJ, 3}, {BJ, 8}}),
     {}},
    {"nine triples with four jokers",
     Cat({Group(6, 3),
          Group(7, 3),
          Group(8, 3),
          Group(9, 2),
          Group(10, 3),
          Group(11, 3),
          Group(12, 3),
          Group(13, 3),
          {SJ, SJ, BJ, BJ}}),
     PlayType::Empty,
     PlayType::TripleStraight,
     27,
     C(1, 1),
     Subst({{SJ, 1}, {SJ, 1}, {BJ, 1}, {BJ, 9}}),
     {}},
    // Not a play.
    {"3 to 7 as singles",
     {C(3, 1), C(4, 1), C(5, 1), C(6, 1), C(7, 1)},
     PlayType::Empty,
     PlayType::Invalid,
     5,
     0,
     kSentinel,
     {}},
    {"five ten king and a joker",
     {C(5, 1), C(10, 1), C(13, 1), SJ},
     PlayType::Empty,
     PlayType::Invalid,
     4,
     0,
     kZero,
     {}},
    // The same card from both decks, twos with jokers, bytes that are no card.
    {"the same five twice",
     {C(5, 1), C(5, 1)},
     PlayType::Empty,
     PlayType::Pair,
     2,
     C(5, 1),
     kSentinel,
     {}},
    {"both aces of spades and a joker",
     {C(1, 4), SJ, C(1, 4)},
     PlayType::Empty,
     PlayType::Triple,
     3,
     C(1, 4),
     kSentinel,
     {C(1, 4), C(1, 4), SJ}},
    {"a two and both jokers",
     {BJ, C(2, 3), SJ},
     PlayType::Empty,
     PlayType::Triple,
     3,
     C(2, 3),
     kSentinel,
     {}},
    {"a byte above 55 alone", {56}, PlayType::Empty, PlayType::Empty, 0, 0, kSentinel, {}},
    {"an empty byte alone", {0}, PlayType::Empty, PlayType::Empty, 0, 0, kSentinel, {}},
};

// Each hand is classified three times: with a substitution record, with a null one and with the
// cards reversed. All three must give the same type, count and value.
TEST(ReviewClassify, WorkedCases) {
    for (const auto& c : kClassifyCases) {
        SCOPED_TRACE(c.name);
        // Classify sorts the cards it is given, so each call gets a copy of its own and the table
        // stays as written.
        std::vector<CardId> cards = c.cards;
        // Starting from the sentinel makes a write visible. Starting from zeros, a cleared record
        // and an untouched one would look alike.
        JokerSubstitution subst = kSentinel;
        PlayInfo info =
            CardRules::Classify(cards.data(), static_cast<int>(cards.size()), c.hint, &subst);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.count, c.count);
        EXPECT_EQ(info.value, c.value);
        EXPECT_EQ(subst, c.subst);
        // The jokers are still jokers in the sorted cards and stand last. What they stand for
        // appears only in the substitution record.
        if (!c.sorted.empty()) {
            EXPECT_EQ(cards, c.sorted);
        }
        // Without a substitution record the answer is the same.
        std::vector<CardId> again = c.cards;
        EXPECT_EQ(
            CardRules::Classify(again.data(), static_cast<int>(again.size()), c.hint, nullptr),
            info);
        // The answer does not depend on the order the cards come in.
        std::vector<CardId> reversed(c.cards.rbegin(), c.cards.rend());
        EXPECT_EQ(CardRules::Classify(reversed.data(), static_cast<int>(reversed.size()), c.hint,
                                      nullptr),
                  info);
    }
}

// A bomb straight is made of neighbouring ranks with at least four cards each, and the groups may
// differ in size. The last valid rank is the ace. A stray five behind four threes and four fours
// spoils the play.
TEST(ReviewClassify, BombStraights) {
    // The deciding card is some card of the highest group among the largest ones: its rank
    // is what counts.
    const struct {
        const char* name;
        std::vector<CardId> cards;
        PlayType type;
        // Written as a rank, 100 plus the point and 114 for the ace. The largest group decides
        // before the highest one: five threes and four fours give 103, not 104. Between groups of
        // equal size the higher rank wins, as in 8-8-7-4, where the fours beat the threes. Invalid
        // rows hold 0, and their rank is not looked up.
        int decidingRank;
        // The size of the largest group, not the number of groups: 4-5-4 gives 5. It travels
        // inside the play value next to the deciding card, so two bomb straights of equal length
        // can still differ in it.
        int groupSize;
    } cases[] = {
        {"four threes, four fours", Cat({Group(3, 4), Group(4, 4)}), PlayType::BombStraight, 104,
         4},
        {"four kings, four aces", Cat({Group(13, 4), Group(1, 4)}), PlayType::BombStraight, 114, 4},
        {"five threes, four fours", Cat({Group(3, 5), Group(4, 4)}), PlayType::BombStraight, 103,
         5},
        {"six threes, six fours", Cat({Group(3, 6), Group(4, 6)}), PlayType::BombStraight, 104, 6},
        {"4-5-4 groups of 3, 4, 5", Cat({Group(3, 4), Group(4, 5), Group(5, 4)}),
         PlayType::BombStraight, 104, 5},
        {"5-4-5 groups of 3, 4, 5", Cat({Group(3, 5), Group(4, 4), Group(5, 5)}),
         PlayType::BombStraight, 105, 5},
        // 27 cards: of the two groups of eight the fours rank higher.
        {"8-8-7-4 from the three", Cat({Group(3, 8), Group(4, 8), Group(5, 7), Group(6, 4)}),
         PlayType::BombStraight, 104, 8},
        {"six groups 3 to 8",
         Cat({Group(3, 4), Group(4, 4), Group(5, 4), Group(6, 4), Group(7, 4), Group(8, 7)}),
         PlayType::BombStraight, 108, 7},
        {"eight kings, four aces", Cat({Group(13, 8), Group(1, 4)}), PlayType::BombStraight, 113,
         8},
        {"kings, aces, twos", Cat({Group(13, 4), Group(1, 4), Group(2, 4)}), PlayType::Invalid, 0,
         0},
        {"four aces, four threes", Cat({Group(1, 4), Group(3, 4)}), PlayType::Invalid, 0, 0},
        {"four aces, four twos", Cat({Group(1, 4), Group(2, 4)}), PlayType::Invalid, 0, 0},
        {"four threes, four fives", Cat({Group(3, 4), Group(5, 4)}), PlayType::Invalid, 0, 0},
        {"four threes, four fours, one five", Cat({Group(3, 4), Group(4, 4), Group(5, 1)}),
         PlayType::Invalid, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CardId> cards = c.cards;
        // Called without hint or substitution record, so the defaults of both parameters are in
        // use here.
        PlayInfo info = CardRules::Classify(cards.data(), static_cast<int>(cards.size()));
        EXPECT_EQ(info.type, c.type);
        // The count is the number of cards in the whole play, also for the invalid rows.
        EXPECT_EQ(info.count, static_cast<int>(c.cards.size()));
        // The colour part of the value stays 0 for bomb straights. In the table above it is set
        // just for a five-ten-king of one colour.
        EXPECT_EQ(info.Color(), 0);
        EXPECT_EQ(info.GroupSize(), c.groupSize);
        // The deciding card, colour and group size must fit in the lower 24 bits, leaving the top
        // byte zero.
        EXPECT_EQ(info.value >> 24, 0u);
        // Only the rank of the deciding card is compared, so any colour from the right group
        // passes. For an invalid play the whole value must be zero, which covers the card as well
        // as its colour and group size.
        if (c.type == PlayType::BombStraight)
            EXPECT_EQ(CardRules::CardRankValue(info.DecidingCard()), c.decidingRank);
        else
            EXPECT_EQ(info.value, 0u);
    }
}

TEST(ReviewClassify, NeverLooksPastTwentySevenBytes) {
    // Nine triples from three to jack fill the 27 places of a record, indexes 0 to 26. Three more
    // cards follow at indexes 27 to 29.
    std::vector<CardId> cards = Cat({Group(3, 3),
                                     Group(4, 3),
                                     Group(5, 3),
                                     Group(6, 3),
                                     Group(7, 3),
                                     Group(8, 3),
                                     Group(9, 3),
                                     Group(10, 3),
                                     Group(11, 3),
                                     {C(1, 1), C(2, 1), SJ}});
    // The count passed is 30, more than a record holds, so Classify has to limit it itself.
    PlayInfo info = CardRules::Classify(cards.data(), static_cast<int>(cards.size()));
    EXPECT_EQ(cards[27], C(1, 1));
    EXPECT_EQ(cards[28], C(2, 1));
    EXPECT_EQ(cards[29], SJ);
    (void)info;
}

// ---- Recognisers on their own ----

TEST(ReviewRecognisers, SameRankAndBombLimits) {
    // An output shared by the calls below. It is read only after a call that returned true.
    CardId deciding = 0;
    const CardId twoJokers[] = {SJ, BJ};
    // Jokers alone have no natural card to take a rank from, so this recogniser refuses them.
    // Classify still reports two jokers as a pair, so it cannot rely on this check for hands made
    // only of jokers.
    EXPECT_FALSE(CardRules::IsSameRank(deciding, twoJokers, 2));
    const CardId trailingZero[] = {C(5, 1), 0};
    // A zero byte is neither a joker nor a match for the five, whether it stands behind the card
    // or in front of it. The caller must pass the number of cards without empty places.
    EXPECT_FALSE(CardRules::IsSameRank(deciding, trailingZero, 2));
    const CardId leadingZero[] = {0, C(5, 1)};
    EXPECT_FALSE(CardRules::IsSameRank(deciding, leadingZero, 2));
    const CardId fives[] = {C(5, 1), SJ, C(5, 3), BJ};
    // Jokers are passed over wherever they stand, so the cards need not be sorted with the jokers
    // last. The deciding card is a natural one, here the five with id 2 * 13 + 5 = 31, although a
    // joker follows it.
    EXPECT_TRUE(CardRules::IsSameRank(deciding, fives, 4));
    EXPECT_EQ(deciding, C(5, 3));

    // All 28 bytes are the same six, so it is the count alone that fails: it is one more than a
    // record holds.
    std::vector<CardId> many(28, C(6, 1));
    EXPECT_FALSE(CardRules::IsSameRank(deciding, many.data(), 28));

    // Eight cards of one point, two of each colour, and four jokers make the largest bomb, twelve
    // cards. A thirteenth card is refused even though it is another joker.
    std::vector<CardId> bomb = Cat({Group(5, 8), {SJ, SJ, BJ, BJ}});
    EXPECT_TRUE(CardRules::IsBomb(deciding, bomb.data(), 12));
    EXPECT_EQ(deciding, C(5, 4));
    bomb.push_back(SJ);
    EXPECT_FALSE(CardRules::IsBomb(deciding, bomb.data(), 13));
    // The first three entries are two fives and a joker. They share a rank, but a bomb needs at
    // least four cards.
    EXPECT_FALSE(CardRules::IsBomb(deciding, fives, 3));
}

// Checks the smallest and the exact sizes. One pair or one triple is not yet a run, which takes at
// least two ranks, and the seven and eight recognisers accept just their own count: eight sevens
// do not pass as seven of a kind.
TEST(ReviewRecognisers, CountLimitsOfTheStraights) {
    const CardId pair[] = {C(3, 1), C(3, 2)};
    EXPECT_FALSE(CardRules::IsConsecutivePairs(pair, 2));
    const CardId triple[] = {C(3, 1), C(3, 2), C(3, 3)};
    EXPECT_FALSE(CardRules::IsConsecutiveTriples(triple, 3));
    std::vector<CardId> sevens = Group(7, 7);
    EXPECT_TRUE(CardRules::IsSevenOfAKind(sevens.data(), 7));
    EXPECT_FALSE(CardRules::IsEightOfAKind(sevens.data(), 7));
    std::vector<CardId> eights = Group(7, 8);
    EXPECT_FALSE(CardRules::IsSevenOfAKind(eights.data(), 8));
    EXPECT_TRUE(CardRules::IsEightOfAKind(eights.data(), 8));
    // Despite the name it holds four threes and three fours. The ranks are neighbours, but the
    // second group is one card short of a bomb, so the run is refused.
    std::vector<CardId> fourAndFour = Cat({Group(3, 4), Group(4, 3)});
    CardId deciding = 0;
    std::uint8_t largest = 0;
    EXPECT_FALSE(CardRules::IsConsecutiveBombs(deciding, largest, fourAndFour.data(), 7));
    const CardId fiveTenKing[] = {C(5, 1), C(10, 1), C(13, 1), C(13, 2)};
    // Starts as a colour that the cards do not have, so the Diamonds expected at the end can only
    // come from the recogniser.
    CardColor colour = CardColor::Hearts;
    // The same array serves both calls. With four cards the extra king makes it fail, and with
    // three only the five, ten and king of colour 1 are read.
    EXPECT_FALSE(CardRules::Is510K(colour, fiveTenKing, 4));
    EXPECT_TRUE(CardRules::Is510K(colour, fiveTenKing, 3));
    EXPECT_EQ(colour, CardColor::Diamonds);
}

// The array holds five jokers among a three and an empty byte. Collecting passes over the other
// bytes and ends at the fourth joker, so the last small one is neither counted nor stored.
TEST(ReviewRecognisers, CollectJokersStopsAtTheFourth) {
    const CardId cards[] = {SJ, C(3, 1), BJ, SJ, 0, BJ, SJ};
    JokerSubstitution subst{};
    EXPECT_EQ(CardRules::CollectJokers(cards, 7, &subst), 4);
    // The jokers are stored in the order they are met, not sorted, and their points are still 0,
    // because collecting does not yet decide what they stand for. In the Classify table the small
    // jokers come first, as the cards are sorted there.
    EXPECT_EQ(subst, Subst({{SJ, 0}, {BJ, 0}, {SJ, 0}, {BJ, 0}}));
    // A null record is allowed when only the number is wanted, and the limit of four still holds.
    EXPECT_EQ(CardRules::CollectJokers(cards, 7, nullptr), 4);
    // The first three bytes hold a small joker, a three and a big joker, so a shorter count gives
    // 2.
    EXPECT_EQ(CardRules::CollectJokers(cards, 3, nullptr), 2);
}

}  // namespace
