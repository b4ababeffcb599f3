/*
 * Checks how CardRules names a play from a buffer of card bytes and which card each joker then
 * stands for. A table drives Classify, which sorts the bytes in place, returns type, count and
 * packed value, and may fill a substitution record. Further tests fix the sorted buffer, the limit
 * of 27 bytes and independence from input order. The last ones call the static helpers directly at
 * the edges of their counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

using namespace rulestest;

namespace {

using enum PlayType;

// "53>4 54>5": the expected substitution pairs; "-" means the caller's record stays untouched.
JokerSubstitution ParseSubstitution(std::string_view text) {
    // Each token is split at '>' into joker id and point, so 53>4 gives {53, 4}. Slots past the
    // last token keep their defaults; text without tokens gives a wholly default record, which is
    // not the untouched one. The text must not name more pairs than the record has slots.
    JokerSubstitution s;
    std::istringstream in{std::string(text)};
    int m = 0;
    for (std::string t; in >> t; ++m) {
        const auto gt = t.find('>');
        s.pairs[m] = {static_cast<CardId>(std::stoi(t.substr(0, gt))),
                      static_cast<std::uint8_t>(std::stoi(t.substr(gt + 1)))};
    }
    return s;
}

// 0xAA is 170, above every card id the table uses, so a slot that was written can be told from one
// left alone.
const JokerSubstitution kUntouched = [] {
    JokerSubstitution s;
    for (auto& p : s.pairs) p = {0xAA, 0xAA};
    return s;
}();

// One row of the table. With hint Empty the caller has no preferred reading. color is the shared
// colour of a five-ten-king, 0 when its colours differ; group is the size of the largest group in
// a bomb straight. Both are 0 for other types.
struct ClassifyCase {
    const char* cards;
    PlayType hint;
    PlayType type;
    int count;
    // With colours d, c, h, s as 1 to 4, an id is (colour - 1) * 13 + point, so 7h is 2 * 13 + 7 =
    // 33. When a joker fills the top rank of a run, the bare point stands here.
    int card;  // deciding card
    int color;
    int group;
    const char* subst;
};

// The hint matters when a play has two readings. J J Q Q with two jokers can be two triples or the
// three pairs J to K: triples win unless the hint asks for pairs, and a hint of Bomb changes
// nothing. Q Q K K with four jokers is eight cards, which three does not divide, so even a triple
// hint gives pairs J to A. In a bomb straight the largest group decides: five threes and four
// fours give group 5 and card 42, the 3s.
const ClassifyCase kCases[] = {
    // Short plays, jokers as the lowest single, pair and triple.
    {"", Empty, Empty, 0, 0, 0, 0, "-"},
    {"7h", Empty, Single, 1, 33, 0, 0, "-"},
    {"SJ", Empty, Single, 1, 3, 0, 0, "-"},
    {"BJ", Empty, Single, 1, 3, 0, 0, "-"},
    {"SJ BJ", Empty, Pair, 2, 3, 0, 0, "-"},
    {"5d SJ", Empty, Pair, 2, 5, 0, 0, "-"},
    {"5d 5s", Empty, Pair, 2, 44, 0, 0, "-"},
    {"5d 6d", Empty, Invalid, 2, 0, 0, 0, "-"},
    {"SJ SJ BJ", Empty, Triple, 3, 3, 0, 0, "-"},
    {"Kd SJ BJ", Empty, Triple, 3, 13, 0, 0, "-"},
    {"9d 9c SJ", Empty, Triple, 3, 22, 0, 0, "-"},
    {"9d 9c 9s", Empty, Triple, 3, 48, 0, 0, "-"},
    {"9d 8c SJ", Empty, Invalid, 3, 0, 0, 0, "-"},
    {"3d 4d 5d", Empty, Invalid, 3, 0, 0, 0, "-"},
    // Five-ten-king.
    {"5d 10d Kd", Empty, FiveTenKing, 3, 13, 1, 0, "-"},
    {"5s Ks 10s", Empty, FiveTenKing, 3, 52, 4, 0, "-"},
    {"5d Kd 10c", Empty, FiveTenKing, 3, 13, 0, 0, "-"},
    {"5d Kd SJ", Empty, FiveTenKing, 3, 53, 1, 0, "-"},
    {"5d Kc BJ", Empty, FiveTenKing, 3, 54, 0, 0, "-"},
    {"5d 5c Kd", Empty, Invalid, 3, 0, 0, 0, "-"},
    {"5d 5c SJ", Empty, Triple, 3, 18, 0, 0, "-"},
    // Four cards.
    {"SJ SJ BJ BJ", Empty, FourJokers, 4, 54, 0, 0, "-"},
    {"5d SJ SJ BJ", Empty, Bomb, 4, 5, 0, 0, "-"},
    {"Kd Kc SJ BJ", Empty, Bomb, 4, 26, 0, 0, "-"},
    {"8d 8c 8h 8s", Empty, Bomb, 4, 47, 0, 0, "-"},
    {"3d 3c 4d 4c", Empty, PairStraight, 4, 17, 0, 0, "-"},
    {"Kd Kc Ad Ac", Empty, PairStraight, 4, 14, 0, 0, "-"},
    {"Ad Ac 2d 2c", Empty, Invalid, 4, 0, 0, 0, "-"},
    {"3d 3c 4d SJ", Empty, PairStraight, 4, 4, 0, 0, "53>4"},
    {"Qd Kd SJ BJ", Empty, PairStraight, 4, 13, 0, 0, "53>12 54>13"},
    {"Qd Kd SJ BJ", TripleStraight, PairStraight, 4, 13, 0, 0, "53>12 54>13"},
    {"Kd Ad SJ BJ", Empty, PairStraight, 4, 1, 0, 0, "53>1 54>13"},  // the ace is point 1
    {"Ad 2d SJ BJ", Empty, Invalid, 4, 0, 0, 0, ""},                 // a two never runs
    {"3d 5d 7d SJ", Empty, Invalid, 4, 0, 0, 0, ""},
    // Readings chosen with and without a hint.
    {"Jd Jc Qd Qc SJ BJ", Empty, TripleStraight, 6, 25, 0, 0, "53>11 54>12"},
    {"Jd Jc Qd Qc SJ BJ", PairStraight, PairStraight, 6, 13, 0, 0, "53>13 54>13"},
    {"Jd Jc Qd Qc SJ BJ", Bomb, TripleStraight, 6, 25, 0, 0, "53>11 54>12"},
    {"3d 3c 4d SJ SJ BJ", Empty, TripleStraight, 6, 4, 0, 0, "53>3 53>4 54>4"},
    {"3d 3c 4d SJ SJ BJ", PairStraight, PairStraight, 6, 5, 0, 0, "53>4 53>5 54>5"},
    {"3d 3c 4d SJ SJ BJ", TripleStraight, TripleStraight, 6, 4, 0, 0, "53>3 53>4 54>4"},
    {"3d 4d 5d 6d SJ SJ BJ BJ", Empty, PairStraight, 8, 6, 0, 0, "53>3 53>4 54>5 54>6"},
    {"9d 9c 9h Jd SJ SJ BJ BJ", Empty, Invalid, 8, 0, 0, 0, ""},
    {"Qd Qc Kd Kc SJ SJ BJ BJ", Empty, PairStraight, 8, 1, 0, 0, "53>1 53>1 54>11 54>11"},
    {"Qd Qc Kd Kc SJ SJ BJ BJ", TripleStraight, PairStraight, 8, 1, 0, 0, "53>1 53>1 54>11 54>11"},
    {"Qd Qc Kd Kc Ad SJ SJ BJ BJ", Empty, TripleStraight, 9, 1, 0, 0, "53>1 53>1 54>12 54>13"},
    // Seven and eight of a kind; jokers are not wild there.
    {"5d 5c 5h 5s 5d 5c 5h", Empty, SevenOfAKind, 7, 44, 0, 0, "-"},
    {"5d 5c 5h 5s 5d 5c SJ", Empty, Bomb, 7, 44, 0, 0, "-"},
    {"5d 5c 5h 5s 5d 5c 5h SJ", Empty, Bomb, 8, 44, 0, 0, "-"},
    {"5d 5c 5h 5s 5d 5c 5h 5s", Empty, EightOfAKind, 8, 44, 0, 0, "-"},
    {"5d 5c 5h 5s 5d 5c 5h 5s SJ SJ BJ BJ", Empty, Bomb, 12, 44, 0, 0, "-"},
    // Bomb straights.
    {"3d 3c 3h 3s 4d 4c 4h 4s", Empty, BombStraight, 8, 43, 0, 4, "-"},
    {"Kd Kc Kh Ks Ad Ac Ah As", Empty, BombStraight, 8, 40, 0, 4, "-"},
    {"3d 3c 3h 3s 3d 4d 4c 4h 4s", Empty, BombStraight, 9, 42, 0, 5, "-"},
    {"3d 3c 3h 3s 3d 3c 4d 4c 4h 4s 4d 4c", Empty, BombStraight, 12, 43, 0, 6, "-"},
    {"3d 3c 3h 3s 3d 3c 4d 4c 4h 4s 5d 5c 5h 5s", Empty, BombStraight, 14, 42, 0, 6, "-"},
    {"3d 3c 3h 3s 4d 4c 4h 4s SJ", Empty, Invalid, 9, 0, 0, 0, ""},
    {"3d 3c 3h 3s 5d 5c 5h 5s", Empty, Invalid, 8, 0, 0, 0, "-"},
    {"Ad Ac Ah As 2d 2c 2h 2s", Empty, Invalid, 8, 0, 0, 0, "-"},
    // Natural runs.
    {"3d 3c 3h 4d 4c 4h", Empty, TripleStraight, 6, 30, 0, 0, "-"},
    {"3d 3c 4d 4c 5d 5c", Empty, PairStraight, 6, 18, 0, 0, "-"},
    {"3d 3c 4d 4c 4h 5d 5c", Empty, Invalid, 7, 0, 0, 0, "-"},
    {"3d 3c 4d 4c 5d 5c 6d 6c 7d 7c 8d 8c 9d 9c 10d 10c Jd Jc Qd Qc Kd Kc Ad Ac", Empty,
     PairStraight, 24, 14, 0, 0, "-"},
    {"3d 3c 3h 4d 4c 4h 5d 5c 5h 6d 6c 6h 7d 7c 7h 8d 8c 8h 9d 9c 9h 10d 10c 10h Jd Jc Jh", Empty,
     TripleStraight, 27, 37, 0, 0, "-"},
    // Bytes that are not cards of a play.
    {"X X", Empty, Pair, 2, 55, 0, 0, "-"},  // face down ranks as a three
    {"#60 5d", Empty, Single, 1, 60, 0, 0, "-"},
    {"5d 0 5c", Empty, Pair, 2, 18, 0, 0, "-"},
    {"0 0", Empty, Empty, 0, 0, 0, 0, "-"},
};

// googletest finds this overload by argument-dependent lookup and prints cards and hint for a
// failing row instead of raw bytes.
void PrintTo(const ClassifyCase& c, std::ostream* os) {
    *os << "\"" << c.cards << "\" hint " << c.hint;
}

class ClassifyTable : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyTable, TypeValueAndSubstitution) {
    const ClassifyCase& c = GetParam();
    std::vector<CardId> cards = Cards(c.cards);
    // Starting from the sentinel shows whether a play without expanded jokers leaves the record
    // alone.
    JokerSubstitution subst = kUntouched;
    const PlayInfo got =
        CardRules::Classify(cards.data(), static_cast<int>(cards.size()), c.hint, &subst);
    const PlayInfo want{c.type, c.count,
                        MakePlayValue(CardId(c.card), uint8_t(c.color), uint8_t(c.group))};
    EXPECT_EQ(got, want) << c.cards;
    const JokerSubstitution wantSubst =
        std::string_view(c.subst) == "-" ? kUntouched : ParseSubstitution(c.subst);
    EXPECT_EQ(subst, wantSubst) << c.cards;
    // Without a record to fill the answer is the same.
    std::vector<CardId> again = Cards(c.cards);
    // The notation is parsed anew because the first call has already sorted its buffer.
    EXPECT_EQ(CardRules::Classify(again.data(), static_cast<int>(again.size()), c.hint), want);
}

INSTANTIATE_TEST_SUITE_P(Plays, ClassifyTable, testing::ValuesIn(kCases));

// Ace and two sort after the 4, and equal ranks go by colour: 3c arrives before 3d but ends behind
// it. The zero byte is not dropped; it stays in the buffer between the small and the big joker.
TEST(Classify, LeavesTheSortedPlayInTheBuffer) {
    std::vector<CardId> cards = Cards("BJ 4d 3c SJ 3d 2s 0 Ah");
    CardRules::Classify(cards.data(), static_cast<int>(cards.size()));
    EXPECT_EQ(cards, Cards("3d 3c 4d Ah 2s SJ 0 BJ"));
}

// The first 27 bytes are nine triples, 3 to J, while the call claims 30. Cutting the count to 27
// leaves a whole triple straight, which 2d and the joker would spoil. A negative count is taken as
// an empty play.
TEST(Classify, NeverLooksPastTwentySevenBytes) {
    std::vector<CardId> cards = Cards(
        "3d 3c 3h 4d 4c 4h 5d 5c 5h 6d 6c 6h 7d 7c 7h 8d 8c 8h 9d 9c 9h 10d 10c 10h Jd Jc Jh "
        "2d SJ 0");
    const PlayInfo got = CardRules::Classify(cards.data(), 30);
    EXPECT_EQ(got.type, TripleStraight);
    EXPECT_EQ(got.count, 27);
    EXPECT_EQ(cards[27], 2);
    EXPECT_EQ(cards[28], 53);
    EXPECT_EQ(CardRules::Classify(cards.data(), -4).type, Empty);
}

// The classification of a play does not depend on the order its cards come in.
TEST(Classify, IndependentOfInputOrder) {
    std::vector<CardId> deck;
    for (int copy = 0; copy < 2; ++copy) {
        for (int id = 1; id <= 54; ++id) deck.push_back(static_cast<CardId>(id));
    }
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        std::shuffle(deck.begin(), deck.end(), rng);
        const int n = 1 + static_cast<int>(rng() % 10);
        std::vector<CardId> a(deck.begin(), deck.begin() + n);
        std::vector<CardId> b = a;
        // Reversal swaps the relative order of every two cards, so a sort that left equal ranks in
        // input order would make a and b differ.
        std::reverse(b.begin(), b.end());
        JokerSubstitution sa, sb;
        const PlayInfo pa = CardRules::Classify(a.data(), n, PlayType::PairStraight, &sa);
        const PlayInfo pb = CardRules::Classify(b.data(), n, PlayType::PairStraight, &sb);
        ASSERT_EQ(pa, pb);
        ASSERT_EQ(sa, sb);
        ASSERT_EQ(a, b);
    }
}

// The recognisers answer false to a count outside their range. The calls with 28 pass shorter
// vectors, so the count has to be checked before any byte is read.
TEST(Recognisers, EdgesOfTheirRanges) {
    CardId d = 0;
    std::uint8_t g = 0;
    CardColor col = CardColor::None;
    const auto five = Cards("5d 5c 5h 5s 5d 5c 5h 5s SJ SJ BJ BJ SJ");
    // Eight fives and four jokers make the largest bomb, 8 + 4 = 12. A fifth joker is one too
    // many, and three cards are too few.
    EXPECT_TRUE(CardRules::IsBomb(d, five.data(), 12));
    EXPECT_FALSE(CardRules::IsBomb(d, five.data(), 13));
    EXPECT_FALSE(CardRules::IsBomb(d, five.data(), 3));
    EXPECT_FALSE(CardRules::IsSameRank(d, five.data(), 28));
    const auto jokersOnly = Cards("SJ BJ");
    EXPECT_FALSE(CardRules::IsSameRank(d, jokersOnly.data(), 2));
    const auto trailingZero = Cards("5d 0 SJ");
    // A zero inside the counted bytes is not skipped here, unlike in Classify, where 5d 0 5c is a
    // pair.
    EXPECT_FALSE(CardRules::IsSameRank(d, trailingZero.data(), 3));
    const auto fiveTenKing = Cards("5d 10d Kd");
    EXPECT_FALSE(CardRules::Is510K(col, fiveTenKing.data(), 2));
    const auto pairs = Cards(
        "3d 3c 4d 4c 5d 5c 6d 6c 7d 7c 8d 8c 9d 9c 10d 10c Jd Jc Qd Qc Kd Kc "
        "Ad Ac 3h 3s");
    // The twelve ranks from 3 to A allow at most 24 cards; 26 is over that, and 2 is one pair, not
    // a run.
    EXPECT_TRUE(CardRules::IsConsecutivePairs(pairs.data(), 24));
    EXPECT_FALSE(CardRules::IsConsecutivePairs(pairs.data(), 26));
    EXPECT_FALSE(CardRules::IsConsecutivePairs(pairs.data(), 2));
    const auto bombs = Cards("3d 3c 3h 3s 4d 4c 4h 4s");
    EXPECT_FALSE(CardRules::IsConsecutiveBombs(d, g, bombs.data(), 7));
    EXPECT_FALSE(CardRules::IsConsecutiveBombs(d, g, bombs.data(), 28));
    const auto eight = Cards("9d 9c 9h 9s 9d 9c 9h 9s");
    EXPECT_TRUE(CardRules::IsConsecutiveBombs(d, g, eight.data(), 8));  // one group passes
    EXPECT_EQ(g, 8);
}

TEST(CollectJokers, FillsJokerIdsInOrderUpToFour) {
    const auto cards = Cards("3d SJ 4d BJ SJ BJ SJ");
    JokerSubstitution s = kUntouched;
    // The bytes hold five jokers, but counting stops at 4. Only the joker half of a pair is
    // filled; the 0xAA in the other half shows that no card is chosen at this stage.
    EXPECT_EQ(CardRules::CollectJokers(cards.data(), 7, &s), 4);
    EXPECT_EQ(s.pairs[0], (JokerPair{53, 0xAA}));
    EXPECT_EQ(s.pairs[1], (JokerPair{54, 0xAA}));
    EXPECT_EQ(s.pairs[2], (JokerPair{53, 0xAA}));
    EXPECT_EQ(s.pairs[3], (JokerPair{54, 0xAA}));
    EXPECT_EQ(CardRules::CollectJokers(cards.data(), 3, nullptr), 1);
    EXPECT_EQ(CardRules::CollectJokers(cards.data(), 0, nullptr), 0);
}

TEST(ExpandJokers, RefusesCountsOutOfRange) {
    const auto cards = Cards("3d 3c 4d SJ");
    JokerSubstitution j;
    j.pairs[0].joker = 53;
    // In turn: no joker, more than four jokers, no cards, more than 27 cards, and more jokers than
    // cards.
    for (auto [n, k] : {std::pair{4, 0}, {4, 5}, {0, 1}, {28, 1}, {2, 3}}) {
        const JokerReading r = CardRules::ExpandJokers(cards.data(), n, k, j, Empty);
        EXPECT_EQ(r.type, Invalid) << n << " " << k;
        // A refused call returns a default substitution, without the joker id set in j.
        EXPECT_EQ(r.substitution, JokerSubstitution{});
    }
    EXPECT_EQ(CardRules::ExpandJokers(cards.data(), 4, 1, j, Empty).type, PairStraight);
}

}  // namespace
