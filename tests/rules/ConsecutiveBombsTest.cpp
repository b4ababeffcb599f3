/*
 * Checks the search for bomb straights in a hand and the measuring of one already played. The
 * search works on the groups that AnalyseHand leaves in the rules object, so that call has to come
 * first; the candidates are then compared as short texts of their measures. Measuring is a static
 * call on the last play's record and needs no analysed hand. Both describe a run by its largest
 * group and that group's rank, which need not be the highest rank in the run.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

using namespace rulestest;

namespace {

// "groups/largest/cards/top" of each candidate.
std::vector<std::string> Measures(const CardComboList& list) {
    // The search puts its measures into general fields: main is the number of groups, color the
    // largest group size and spare the rank of that group. So 2/5/9/8 is two groups with nine
    // cards, the larger one being five eights.
    std::vector<std::string> lines;
    for (const CardCombo& c : list) {
        lines.push_back(std::to_string(c.main) + "/" + std::to_string(c.color) + "/" +
                        std::to_string(c.count) + "/" + std::to_string(c.spare));
    }
    return lines;
}

struct RunsCase {
    // Also used as the suffix of the test name, so it must be alphanumeric and unique within its
    // instantiation.
    const char* name;
    const char* hand;
    std::vector<std::string> expected;
};

void PrintTo(const RunsCase& c, std::ostream* os) {
    *os << c.name;
}

class FindConsecutiveBombsTest : public testing::TestWithParam<RunsCase> {};

TEST_P(FindConsecutiveBombsTest, ListsEveryRun) {
    CardRules rules;
    rules.AnalyseHand(Record(GetParam().hand));
    // The default entry must be gone afterwards, since the search replaces the list and does not
    // add to it.
    CardComboList out{CardCombo{}};
    rules.FindConsecutiveBombs(out);
    EXPECT_EQ(Measures(out), GetParam().expected);
    for (const CardCombo& c : out) EXPECT_EQ(c.ids.size(), c.count);
}

// Candidates are ordered by their lowest rank, and from each start the longest run comes first:
// six fours in a row give 5 + 4 + 3 + 2 + 1 = 15. A run needs two groups and ends at the ace.
INSTANTIATE_TEST_SUITE_P(
    Hands, FindConsecutiveBombsTest,
    testing::Values(RunsCase{"TwoRuns",
                             "4 4 4 4 5 5 5 5 6 6 6 6 K K K K A A A A",
                             {"3/4/12/6", "2/4/8/5", "2/4/8/6", "2/4/8/1"}},
                    RunsCase{"SixFours",
                             "3 3 3 3 4 4 4 4 5 5 5 5 6 6 6 6 7 7 7 7 8 8 8 8",
                             {"6/4/24/8", "5/4/20/7", "4/4/16/6", "3/4/12/5", "2/4/8/4",  // from 3
                              "5/4/20/8", "4/4/16/7", "3/4/12/6", "2/4/8/5",              // from 4
                              "4/4/16/8", "3/4/12/7", "2/4/8/6",                          // from 5
                              "3/4/12/8", "2/4/8/7",                                      // from 6
                              "2/4/8/8"}},
                    RunsCase{"LargestGroupGivesTheTop",
                             "7 7 7 7 8 8 8 8 8 9 9 9 9",
                             {"3/5/13/8", "2/5/9/8", "2/5/9/8"}},
                    RunsCase{"EqualSizesHigherTop", "5 5 5 5 5 5 6 6 6 6 6 6", {"2/6/12/6"}},
                    RunsCase{
                        "SevensAndEightsTakePart", "3 3 3 3 3 3 3 3 4 4 4 4 4 4 4", {"2/8/15/3"}},
                    RunsCase{"AceAfterKingNotTwo", "K K K K A A A A 2 2 2 2", {"2/4/8/1"}},
                    RunsCase{"NotAdjacent", "3 3 3 3 5 5 5 5 7 7 7 7", {}},
                    RunsCase{"OnlyTwosAndAces", "A A A A 2 2 2 2 SJ SJ", {}},
                    RunsCase{"JokersTakeNoPart", "5 5 5 5 6 6 6 SJ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindConsecutiveBombsTest, GroupsInAscendingRankWithAllTheirCards) {
    CardRules rules;
    rules.AnalyseHand(Record("Ah Ad Kd Ac Kc Kh As Ks Ad"));
    CardComboList out;
    rules.FindConsecutiveBombs(out);
    ASSERT_EQ(out.size(), 1u);
    // Kings come before aces, cards inside a group keep their hand order, and the fifth ace is
    // included.
    EXPECT_EQ(Describe(out[0].ids), "Kd Kc Kh Ks Ah Ad Ac As Ad");
}

struct MeasureCase {
    const char* name;
    const char* last;
    int largest;
    int top;
};

void PrintTo(const MeasureCase& c, std::ostream* os) {
    *os << c.name;
}

class MeasureConsecutiveBombsTest : public testing::TestWithParam<MeasureCase> {};

TEST_P(MeasureConsecutiveBombsTest, MeasuresTheLastPlay) {
    const auto last = Record(GetParam().last);
    // -1 is no possible result, so the zeros expected for a play that is no bomb straight must
    // really be written.
    int largest = -1;
    int top = -1;
    CardRules::MeasureConsecutiveBombs(last, largest, top);
    EXPECT_EQ(largest, GetParam().largest);
    EXPECT_EQ(top, GetParam().top);
    EXPECT_EQ(last, Record(GetParam().last)) << "the play is left as it was";
}

// Between groups of equal size the higher rank is the top, with the ace above the king. Eight of a
// kind gives 0 and 0, since one group is no run here, although IsConsecutiveBombs accepts it.
INSTANTIATE_TEST_SUITE_P(
    Plays, MeasureConsecutiveBombsTest,
    testing::Values(MeasureCase{"Fours", "Q Q Q Q K K K K", 4, 13},
                    MeasureCase{"AceIsTheTop", "A A A A K K K K", 4, 1},
                    MeasureCase{"LargerLowerGroup", "5 5 5 5 5 6 6 6 6", 5, 5},
                    MeasureCase{"EqualGroupsHigherRank", "3 3 3 3 3 3 4 4 4 4 4 4", 6, 4},
                    MeasureCase{"ThreeGroups", "8 8 8 8 9 9 9 9 9 9 9 10 10 10 10", 7, 9},
                    MeasureCase{"BombWithJoker", "J J J J SJ", 0, 0},
                    MeasureCase{"JokerInAStraight", "3 3 3 3 4 4 4 SJ", 0, 0},
                    MeasureCase{"FewerThanEight", "3 3 3 3 4 4 4", 0, 0},
                    MeasureCase{"EightOfAKind", "6 6 6 6 6 6 6 6", 0, 0},
                    MeasureCase{"Empty", "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
