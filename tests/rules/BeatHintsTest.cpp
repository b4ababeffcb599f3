/*
 * Checks which plays the rules offer against a last play, and in what order. A table drives one
 * parameterised test: each row's text becomes card records, AnalyseHand takes in the hand,
 * BeatHints fills a list, and that list is turned back into card names for comparison. Two further
 * tests call the single generators directly and look at the numeric fields that card names can't
 * show. AnalyseHand has to run before the searches, because they are not passed the hand.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

using namespace rulestest;

namespace {

struct BeatCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    const char* hand;
    const char* last;
    PlayType type;
    // One string per candidate, compared in list order, so a right set in the wrong order fails.
    // The card order inside a string counts too: "Kd 10d 5d" is not the same as "5d 10d Kd". An
    // empty list also means that BeatHints must return false.
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BeatCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const BeatCase& c, std::ostream* os) {
    *os << c.name;
}

class BeatHintsTest : public testing::TestWithParam<BeatCase> {};

TEST_P(BeatHintsTest, OffersCandidatesInOrder) {
    const BeatCase& c = GetParam();
    CardRules rules;
    rules.AnalyseHand(Record(c.hand));
    const auto last = Record(c.last);
    CardComboList out{CardCombo{1, 0, 1, 0, {3}}};  // a stale entry must go
    const bool found = rules.BeatHints(last, c.type, out);
    EXPECT_EQ(Describe(out), c.expected);
    // The return value must agree with the list, so a search can't report success with nothing to
    // offer or fail with candidates left in the list.
    EXPECT_EQ(found, !c.expected.empty());
    EXPECT_EQ(last, Record(c.last)) << "the last play is left as it was";
}

const std::vector<std::string> kNone;

// How the bomb rows work out: against four nines, four fives alone are too low, but with both
// jokers they make six cards and win on size. Against five nines, four fives and a joker only tie
// at five cards and lose on rank, while four jacks and the joker win. Against Q Q Q Q K K K K,
// eight cards, the run of fours, fives and sixes wins with twelve, and kings with aces win at
// eight by their higher top. Against seven fives, eight threes win despite their lower rank, but
// seven fours do not.
INSTANTIATE_TEST_SUITE_P(
    Rows, BeatHintsTest,
    testing::Values(
        BeatCase{"SinglesThenBombs",
                 "3 5 5 J J J K K K K",
                 "10d",
                 PlayType::Single,
                 {"Jd", "Kd", "Kd Kc Kh Ks"}},
        BeatCase{"SingleNeverAJoker", "3 4 BJ", "BJ", PlayType::Single, {"4d"}},
        BeatCase{"TailTakesFirstFiveTenKing",
                 "5d 10d Kd 5c 10c Kc 2d 4 4 4 4",
                 "Ad",
                 PlayType::Single,
                 {"2d", "Kd 10d 5d", "4d 4c 4h 4s"}},
        BeatCase{"TailFiveTenKingWithJoker",
                 "Kd 10c SJ",
                 "3d",
                 PlayType::Single,
                 {"10c", "Kd", "Kd 10c SJ"}},
        BeatCase{
            "PairsNaturalThenWithJoker", "K K A SJ", "Qd Qc", PlayType::Pair, {"Kd Kc", "Ad SJ"}},
        BeatCase{"TriplesAndJokerBombs",
                 "3 3 5 5 5 SJ BJ",
                 "4 4 4",
                 PlayType::Triple,
                 {"5d 5c 5h", "3d 3c SJ BJ", "5d 5c 5h SJ BJ"}},
        BeatCase{"PairStraightThenTail",
                 "5 5 6 6 9 9 9 9",
                 "3 3 4 4",
                 PlayType::PairStraight,
                 {"5d 5c 6d 6c", "9d 9c 9h 9s"}},
        BeatCase{"TripleStraightThenTail",
                 "5 5 5 6 6 6 7 7 7 7",
                 "3 3 3 4 4 4",
                 PlayType::TripleStraight,
                 {"5d 5c 5h 6d 6c 6h", "6d 6c 6h 7d 7c 7h", "7d 7c 7h 7s"}},
        BeatCase{"FiveTenKingOverMixed",
                 "5d 10d Kd 5c 10c Kc SJ",
                 "5d 10c Kh",
                 PlayType::FiveTenKing,
                 {"Kd 10d 5d", "Kc 10c 5c", "Kd 10d SJ", "Kc 10c SJ", "Kd SJ 5d", "Kc SJ 5c",
                  "SJ 10d 5d", "SJ 10c 5c"}},
        BeatCase{
            "FiveTenKingOverColour3",
            "5s 10s Ks 5d 10d Kd 4 4 4 4 SJ",
            "5h 10h Kh",
            PlayType::FiveTenKing,
            {"Ks 10s 5s", "Ks 10s SJ", "Ks SJ 5s", "SJ 10s 5s", "4d 4c 4h 4s", "4d 4c 4h 4s SJ"}},
        BeatCase{"BombOfFourNines",
                 "5 5 5 5 J J J J 7 7 7 7 7 7 7 SJ BJ",
                 "9 9 9 9",
                 PlayType::Bomb,
                 {"Jd Jc Jh Js", "5d 5c 5h 5s SJ BJ", "Jd Jc Jh Js SJ BJ",
                  "7d 7c 7h 7s 7d 7c 7h SJ BJ", "7d 7c 7h 7s 7d 7c 7h"}},
        BeatCase{"BombOfFiveNines",
                 "5 5 5 5 J J J J SJ",
                 "9 9 9 9 9",
                 PlayType::Bomb,
                 {"Jd Jc Jh Js SJ"}},
        BeatCase{"BombOfSixNines",
                 "3 3 3 3 3 3 4 4 4 4 4 4 Q Q Q Q Q Q Q 5 5 5 5 5 SJ",
                 "9 9 9 9 9 9",
                 PlayType::Bomb,
                 {"3d 3c 3h 3s 3d 3c SJ", "4d 4c 4h 4s 4d 4c SJ", "Qd Qc Qh Qs Qd Qc Qh SJ",
                  "Qd Qc Qh Qs Qd Qc Qh"}},
        BeatCase{"BombStraightMoreCardsOrHigherTop",
                 "4 4 4 4 5 5 5 5 6 6 6 6 K K K K A A A A",
                 "Q Q Q Q K K K K",
                 PlayType::BombStraight,
                 {"4d 4c 4h 4s 5d 5c 5h 5s 6d 6c 6h 6s", "Kd Kc Kh Ks Ad Ac Ah As"}},
        BeatCase{"BombStraightLargerGroup",
                 "7 7 7 7 8 8 8 8 8",
                 "5 5 5 5 5 6 6 6 6",
                 PlayType::BombStraight,
                 {"7d 7c 7h 7s 8d 8c 8h 8s 8d"}},
        BeatCase{"BombStraightSameGroupHigherTop",
                 "7 7 7 7 7 8 8 8 8 3 3 3 3 4 4 4 4 4",
                 "5 5 5 5 6 6 6 6 6",
                 PlayType::BombStraight,
                 {"7d 7c 7h 7s 7d 8d 8c 8h 8s"}},
        BeatCase{"BombStraightThenEightsAndJokers",
                 "9 9 9 9 9 9 9 9 SJ SJ BJ BJ",
                 "3 3 3 3 4 4 4 4",
                 PlayType::BombStraight,
                 {"9d 9c 9h 9s 9d 9c 9h 9s", "SJ SJ BJ BJ"}},
        BeatCase{"SevenOfAKind",
                 "6 6 6 6 6 6 6 4 4 4 4 4 4 4 3 3 3 3 3 3 3 3 SJ SJ BJ BJ",
                 "5 5 5 5 5 5 5",
                 PlayType::SevenOfAKind,
                 {"6d 6c 6h 6s 6d 6c 6h", "3d 3c 3h 3s 3d 3c 3h 3s", "SJ SJ BJ BJ"}},
        BeatCase{"EightOfAKind",
                 "2 2 2 2 2 2 2 2",
                 "A A A A A A A A",
                 PlayType::EightOfAKind,
                 {"2d 2c 2h 2s 2d 2c 2h 2s"}},
        BeatCase{"EightOfAKindOnlyFourJokers",
                 "K K K K K K K K SJ SJ BJ BJ",
                 "A A A A A A A A",
                 PlayType::EightOfAKind,
                 {"SJ SJ BJ BJ"}},
        // Nothing beats four jokers; nothing is to be beaten on an empty or invalid play.
        BeatCase{"FourJokers", "3 4 4 4 4 SJ", "SJ SJ BJ BJ", PlayType::FourJokers, kNone},
        BeatCase{"Empty", "3 4 4 4 4", "", PlayType::Empty, kNone},
        BeatCase{"Invalid", "3 4 4 4 4", "3d 5d", PlayType::Invalid, kNone},
        BeatCase{"UnknownCode", "3 4 4 4 4", "3d", static_cast<PlayType>(99), kNone},
        BeatCase{"NegativeCode", "3 4 4 4 4", "3d", static_cast<PlayType>(-7), kNone},
        BeatCase{"EmptyHand", "", "5d", PlayType::Single, kNone},
        BeatCase{"HandBytesAbove55", "#56 #200 #55 6d", "5d", PlayType::Single, {"6d"}},
        BeatCase{"LastPlayBytesAbove55", "4d 6d", "#200 #0 5d", PlayType::Single, {"6d"}},
        // The caller's type decides the search; the cards give only the deciding card.
        BeatCase{"TypeNotMatchingCards", "6d 7d", "5d 5c", PlayType::Single, {"6d", "7d"}},
        BeatCase{"PairStraightOfOnePair", "6 6 7 7", "5d 5c", PlayType::PairStraight, kNone},
        BeatCase{"TripleStraightWithoutCards",
                 "6 6 6 7 7 7 4 4 4 4",
                 "",
                 PlayType::TripleStraight,
                 {"4d 4c 4h 4s"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindGeneratorsTest, EmptyTheListFirst) {
    CardRules rules;
    rules.AnalyseHand(Record("9 9 9 K SJ"));
    // Holds a seven, a point absent from the hand, so an entry that survives a call can't be
    // mistaken for a real candidate.
    const CardCombo stale{7, 0, 1, 0, {7}};
    CardComboList out{stale};
    // Here 3 is a card id, the three of diamonds, so both nine and king beat it. The lone king is
    // expected ahead of the nine, which would have to come out of the triple.
    rules.FindSingles(3, out);
    EXPECT_EQ(Describe(out), (std::vector<std::string>{"Kd", "9d"}));
    out = {stale};
    // The natural pair comes before the one completed by a joker.
    rules.FindPairs(3, out);
    EXPECT_EQ(Describe(out), (std::vector<std::string>{"9d 9c", "Kd SJ"}));
    out = {stale};
    rules.FindTriples(3, out);
    EXPECT_EQ(Describe(out), (std::vector<std::string>{"9d 9c 9h"}));
    out = {stale};
    // The hand has a king and one joker but no five or ten, so two places stay open and nothing
    // can be built. The list must be emptied even then.
    rules.Find510K(-1, out);
    EXPECT_TRUE(out.empty());
    out = {stale};
    // Three nines and the joker reach the four cards asked for; the king and the joker make only
    // two.
    rules.FindJokerBombs(0, 4, out);
    EXPECT_EQ(Describe(out), (std::vector<std::string>{"9d 9c 9h SJ"}));
}

// The fields the search keeps beside the ids.
TEST(FindGeneratorsTest, CandidateFields) {
    CardRules rules;
    rules.AnalyseHand(Record("5h 10h Kh Qc Qc SJ BJ"));
    CardComboList out;
    rules.Find510K(0, out);
    // An ASSERT, not an EXPECT, because the next line indexes the list and must not run on an
    // empty one.
    ASSERT_EQ(out.size(), 4u);
    // The ids run king, ten, five: hearts start after 26, giving 26 + 13 = 39, 26 + 10 = 36 and 26
    // + 5 = 31.
    EXPECT_EQ(out[0], (CardCombo{0, 3, 3, 0, {39, 36, 31}}));
    rules.FindJokerBombs(0, 4, out);
    ASSERT_EQ(out.size(), 1u);
    // Both queens are clubs with the same id, 25, and both must be kept. The first field is 12,
    // the queen's point and not her id, whereas the pair below has the king's id, 39, in that
    // place.
    EXPECT_EQ(out[0], (CardCombo{12, 0, 4, 0, {25, 25, kSmallJoker, kBigJoker}}));
    // The bound 12 is the queen of diamonds. The two queens of clubs only equal her in rank, so
    // just the king with a joker remains.
    rules.FindPairs(12, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (CardCombo{39, 0, 2, 0, {39, kSmallJoker}}));
}

}  // namespace
