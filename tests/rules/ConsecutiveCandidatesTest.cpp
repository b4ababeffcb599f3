/*
 * Checks which pair and triple straights a hand offers against a last play, with jokers filling
 * the gaps. AnalyseHand prepares the hand, then the row's width picks one of two searches, which
 * gets the deciding card and the card count of the last play. Candidates are compared in order,
 * fewest jokers first, including which joker goes into which gap. The last test checks that
 * ordering on its own through SortByJokerCount.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

using namespace rulestest;

namespace {

struct RunCase {
    const char* name;
    const char* hand;
    int width;      // 2 pairs, 3 triples
    // The top rank of a window must be above this card. Against 4d and four cards, 3 3 4 with a
    // joker is left out, while 4 with a joker and 5 5 is offered.
    CardId above;   // deciding card of the last play
    // Divided by width this gives the ranks in a window: 6 cards are three pairs or two triples.
    int lastCount;  // its cards
    std::vector<std::string> expected;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsecutiveRunsTest : public testing::TestWithParam<RunCase> {};

TEST_P(ConsecutiveRunsTest, FindsWindowsAndPlacesJokers) {
    const RunCase& c = GetParam();
    CardRules rules;
    rules.AnalyseHand(Record(c.hand));
    CardComboList out;
    if (c.width == 2) {
        rules.FindConsecutivePairs(c.above, c.lastCount, out);
    } else {
        // Any width other than 2 is searched as triples.
        rules.FindConsecutiveTriples(c.above, c.lastCount, out);
    }
    EXPECT_EQ(Describe(out), c.expected);
    for (const CardCombo& candidate : out) {
        // An answer has exactly as many cards as the last play, so a longer run in the hand shows
        // up as several windows of that length.
        EXPECT_EQ(candidate.count, c.lastCount);
        EXPECT_EQ(candidate.ids.size(), static_cast<std::size_t>(c.lastCount));
    }
}

// These ids are of the first colour, where id and point are equal: 12 is Qd.
constexpr CardId k4 = 4, k5 = 5, kQueen = 12, k3 = 3;

// With 5 5 6 6, four jokers and a 4 to beat, windows of two ranks can end at any rank from 5 to A,
// ten in all. One needs no joker, two need two jokers, and seven consist of four jokers; those
// seven equal entries are kept, not merged. The twelve ranks from 3 to A hold 24 cards as pairs,
// so 26 has no answer.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ConsecutiveRunsTest,
    testing::Values(
        RunCase{"Natural", "3 3 4 4 5 5 6 6", 2, k4, 6, {"3d 3c 4d 4c 5d 5c", "4d 4c 5d 5c 6d 6c"}},
        RunCase{"OneJokerTopMustBeat", "3 3 4 5 5 6 SJ", 2, k4, 4, {"4d SJ 5d 5c", "5d 5c 6d SJ"}},
        RunCase{"FirstOfTwoSinglesTakesSecondJoker",
                "5 5 7 8 9 9 SJ BJ",
                2,
                k5,
                6,
                {"7d BJ 8d SJ 9d 9c"}},
        RunCase{"JokersForAMissingRank", "5 5 7 7 SJ BJ", 2, k4, 6, {"5d 5c SJ BJ 7d 7c"}},
        RunCase{"ThreeSinglesTwoJokers", "4 5 6 SJ BJ", 2, k4, 4, {"4d BJ 5d SJ", "5d BJ 6d SJ"}},
        RunCase{"TwosNeverEnter", "2 2 A A K K", 2, kQueen, 4, {"Kd Kc Ad Ac"}},
        RunCase{"FourJokersNaturalFirst",
                "5 5 6 6 SJ SJ BJ BJ",
                2,
                k4,
                4,
                {"5d 5c 6d 6c", "SJ SJ 5d 5c", "6d 6c SJ SJ", "BJ BJ SJ SJ", "BJ BJ SJ SJ",
                 "BJ BJ SJ SJ", "BJ BJ SJ SJ", "BJ BJ SJ SJ", "BJ BJ SJ SJ", "BJ BJ SJ SJ"}},
        RunCase{
            "ThreeJokersSingleAndMissingRank", "5 7 7 SJ SJ BJ", 2, k3, 6, {"5d BJ SJ SJ 7d 7c"}},
        RunCase{"ThreeJokersThreeSingles", "5 6 7 SJ SJ BJ", 2, k3, 6, {"5d SJ 6d BJ 7d SJ"}},
        // A joker given to an entry stays with it in later windows that have no rule for it.
        RunCase{
            "AssignedJokerStaysWithEntry",
            "3 3 5 6 6 7 7 SJ SJ BJ",
            2,
            k3,
            6,
            {"5d BJ 6d 6c 7d 7c", "6d 6c 7d 7c SJ SJ", "3d 3c SJ SJ 5d BJ", "SJ SJ 5d BJ 6d 6c"}},
        RunCase{"FourJokersTwoSinglesAndMissingRank",
                "5 7 SJ SJ BJ BJ",
                2,
                k3,
                6,
                {"5d BJ SJ SJ 7d BJ"}},
        RunCase{"FourJokersTwoMissingRanks",
                "5 5 SJ SJ BJ BJ",
                2,
                k3,
                6,
                {"BJ BJ SJ SJ 5d 5c", "BJ BJ 5d 5c SJ SJ", "5d 5c BJ BJ SJ SJ"}},
        RunCase{
            "FourJokersFourSingles", "5 6 7 8 SJ SJ BJ BJ", 2, k3, 8, {"5d SJ 6d BJ 7d BJ 8d SJ"}},
        RunCase{"TooFewEntries", "5 5 6 6", 2, k3, 6, {}},
        RunCase{"LongerThanAnyRun",
                "3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 J J Q Q K K A A",
                2,
                k3,
                26,
                {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Jokers used count before rank: 5 5 6 with four jokers lists the window 5-6 first, at 1 + 2 = 3
// jokers, and 4-5 after it, at 3 + 1 = 4. A group of more than three gives only its first three
// cards.
INSTANTIATE_TEST_SUITE_P(
    Triples, ConsecutiveRunsTest,
    testing::Values(
        RunCase{
            "OneJoker", "5 5 5 6 6 7 7 7 SJ", 3, k4, 6, {"5d 5c 5h 6d 6c SJ", "6d 6c SJ 7d 7c 7h"}},
        RunCase{"JokersOnlyEntryNotWithAnotherJokerEntry",
                "5 5 5 7 SJ SJ BJ",
                3,
                k4,
                6,
                {"SJ SJ BJ 5d 5c 5h", "5d 5c 5h SJ SJ BJ"}},
        RunCase{"ThreeJokersPairAndSingle", "5 5 6 SJ SJ BJ", 3, k3, 6, {"5d 5c SJ 6d SJ BJ"}},
        RunCase{"ThreeJokersThreePairs",
                "5 5 6 6 7 7 SJ SJ BJ",
                3,
                k3,
                9,
                {"5d 5c SJ 6d 6c BJ 7d 7c SJ"}},
        RunCase{"FourJokersPairAndJokersOnly",
                "5 5 SJ SJ BJ BJ",
                3,
                k3,
                6,
                {"SJ BJ BJ 5d 5c SJ", "5d 5c SJ SJ BJ BJ"}},
        RunCase{"FourJokersTwoPairsAndSingle",
                "5 5 6 7 7 SJ SJ BJ BJ",
                3,
                k3,
                9,
                {"5d 5c SJ 6d BJ BJ 7d 7c SJ"}},
        RunCase{"FourJokersTwoSingles", "5 6 SJ SJ BJ BJ", 3, k3, 6, {"5d BJ BJ 6d SJ SJ"}},
        RunCase{"FourJokersFewestJokersFirst",
                "5 5 6 SJ SJ BJ BJ",
                3,
                k3,
                6,
                {"5d 5c SJ 6d SJ BJ", "SJ BJ BJ 5d 5c SJ"}},
        RunCase{"FoursGiveTheirFirstThree",
                "9 9 9 9 10 10 10 10 10",
                3,
                k3,
                6,
                {"9d 9c 9h 10d 10c 10h"}},
        RunCase{"NoJokersNoGaps", "5 5 5 7 7 7", 3, k3, 6, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SortByJokerCountTest, StableByNumberOfJokers) {
    // main serves as a label here. The entries hold 2, 0, 1, 0 and 1 jokers, so a stable sort
    // gives 2, 4, 3, 5, 1; small and big jokers weigh the same.
    CardComboList list = {
        {1, 0, 2, 0, {kSmallJoker, kBigJoker}}, {2, 0, 2, 0, {3, 4}},
        {3, 0, 2, 0, {5, kBigJoker}},           {4, 0, 2, 0, {6, 7}},
        {5, 0, 2, 0, {kSmallJoker, 8}},
    };
    CardRules::SortByJokerCount(list);
    std::vector<int> order;
    for (const CardCombo& c : list) order.push_back(c.main);
    EXPECT_EQ(order, (std::vector<int>{2, 4, 3, 5, 1}));
}

}  // namespace
