/*
 * Checks how a hand record is split into groups by rank, five-ten-king cards and jokers, and which
 * single play is suggested from that split when leading. AnalyseHand stores its lists in the rules
 * object, and LeadHints reads them, so a hand must be analysed before hints are asked for. The
 * first table compares the lists as text, the second the suggested play. Between them a test makes
 * sure that a second analysis starts from nothing.
 */
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

using namespace rulestest;

namespace {

// The non-empty lists of the analysis, each record as "main/colour/count: ids".
std::map<std::string, std::vector<std::string>> Analysis(const CardRules& rules) {
    std::map<std::string, std::vector<std::string>> lists;
    auto add = [&](const char* name, const CardComboList& list) {
        // The map key is created only inside this loop, so an empty list leaves no key and a row
        // names just the lists it expects to be filled.
        for (const CardCombo& r : list) {
            lists[name].push_back(std::to_string(r.main) + "/" + std::to_string(r.color) + "/" +
                                  std::to_string(r.count) + ": " + Describe(r.ids));
        }
    };
    static const char* const kGroupNames[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    for (int size = 1; size <= 8; ++size) add(kGroupNames[size - 1], rules.GroupsOfSize(size));
    add("510K", rules.FiveTenKingCards());
    add("jokers", rules.JokerCards());
    return lists;
}

struct AnalysisCase {
    const char* name;
    const char* hand;
    std::map<std::string, std::vector<std::string>> expected;
};

void PrintTo(const AnalysisCase& c, std::ostream* os) {
    *os << c.name;
}

class AnalyseHandTest : public testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalyseHandTest, GroupsTheHand) {
    CardRules rules;
    rules.AnalyseHand(Record(GetParam().hand));
    EXPECT_EQ(Analysis(rules), GetParam().expected);
}

// Fives, tens and kings are recorded twice: in the group of their rank with colour 0, and one by
// one in the 510K list with their own colour. So Kd Kh Ks is 13/0/3 in list 3 and also 13/1/1,
// 13/3/1 and 13/4/1. Groups follow rank with ace and two last, and cards inside a group keep hand
// order. Jokers have points 14 and 15 and form no groups, even when equal.
INSTANTIATE_TEST_SUITE_P(
    Hands, AnalyseHandTest,
    testing::Values(
        AnalysisCase{"RankOrderAndHandOrder",
                     "2d Ah 3s 3d Kc 6h 10d 3c",
                     {{"1", {"6/0/1: 6h", "10/0/1: 10d", "13/0/1: Kc", "1/0/1: Ah", "2/0/1: 2d"}},
                      {"3", {"3/0/3: 3s 3d 3c"}},
                      {"510K", {"10/1/1: 10d", "13/2/1: Kc"}}}},
        AnalysisCase{
            "FivesThenTensThenKings",
            "Kd Kh 10c Ks 5c",
            {{"1", {"5/0/1: 5c", "10/0/1: 10c"}},
             {"3", {"13/0/3: Kd Kh Ks"}},
             {"510K", {"5/2/1: 5c", "10/2/1: 10c", "13/1/1: Kd", "13/3/1: Kh", "13/4/1: Ks"}}}},
        AnalysisCase{"SmallJokersFirst",
                     "BJ 4d SJ BJ SJ",
                     {{"1", {"4/0/1: 4d"}},
                      {"jokers", {"14/0/1: SJ", "14/0/1: SJ", "15/0/1: BJ", "15/0/1: BJ"}}}},
        AnalysisCase{"EveryGroupSize",
                     "3 4 4 5 5 5 6 6 6 6 7 7 7 7 7 8 8 8 8 8 8 9 9 9 9 9 9",
                     {{"1", {"3/0/1: 3d"}},
                      {"2", {"4/0/2: 4d 4c"}},
                      {"3", {"5/0/3: 5d 5c 5h"}},
                      {"4", {"6/0/4: 6d 6c 6h 6s"}},
                      {"5", {"7/0/5: 7d 7c 7h 7s 7d"}},
                      {"6", {"8/0/6: 8d 8c 8h 8s 8d 8c", "9/0/6: 9d 9c 9h 9s 9d 9c"}},
                      {"510K", {"5/1/1: 5d", "5/2/1: 5c", "5/3/1: 5h"}}}},
        AnalysisCase{
            "SevensAndEights",
            "A A A A A A A 2 2 2 2 2 2 2 2",
            {{"7", {"1/0/7: Ad Ac Ah As Ad Ac Ah"}}, {"8", {"2/0/8: 2d 2c 2h 2s 2d 2c 2h 2s"}}}},
        // Empty bytes, face-down cards and bytes above 55 take part in nothing.
        AnalysisCase{"NonCardsIgnored", "#0 #55 #56 #255 Qs #55", {{"1", {"12/0/1: Qs"}}}},
        // More cards of one point than two decks hold: the rank joins no group.
        AnalysisCase{"MalformedRank",
                     "3d 3d 3d 3d 3d 3d 3d 3d 3d Kd",
                     {{"1", {"13/0/1: Kd"}}, {"510K", {"13/1/1: Kd"}}}},
        AnalysisCase{"EmptyHand", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnalyseHandTest, ReplacesThePreviousAnalysis) {
    CardRules rules;
    rules.AnalyseHand(Record("5 5 SJ Kd"));
    // Nothing of the first hand, neither its pair of fives nor its joker or king, may remain after
    // this call.
    rules.AnalyseHand(Record("7d"));
    EXPECT_EQ(Analysis(rules),
              (std::map<std::string, std::vector<std::string>>{{"1", {"7/0/1: 7d"}}}));
}

struct LeadCase {
    const char* name;
    const char* hand;
    const char* expected;  // nullptr: no suggestion
    int count;
};

void PrintTo(const LeadCase& c, std::ostream* os) {
    *os << c.name;
}

class LeadHintsTest : public testing::TestWithParam<LeadCase> {};

TEST_P(LeadHintsTest, SuggestsOnePlay) {
    CardRules rules;
    rules.AnalyseHand(Record(GetParam().hand));
    CardComboList out{CardCombo{}};  // a stale entry must go
    const bool found = rules.LeadHints(out);
    // No suggestion means both a false result and an empty list, so the stale entry has to be
    // cleared on this path too.
    if (!GetParam().expected) {
        EXPECT_FALSE(found);
        EXPECT_TRUE(out.empty());
        return;
    }
    ASSERT_TRUE(found);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Describe(out[0].ids), GetParam().expected);
    EXPECT_EQ(out[0].count, GetParam().count);
}

// The lowest rank among singles, pairs and triples goes first, as 4d does before three nines and
// two kings. Without those, bomb size counts before rank, so four sevens go before five fours, and
// rank decides between bombs of one size. Jokers come last, the small one before the big one, and
// as one card: two big jokers still give a single BJ.
INSTANTIATE_TEST_SUITE_P(
    Hands, LeadHintsTest,
    testing::Values(
        LeadCase{"SingleBeforeBomb", "3 3 3 3 K", "Kd", 1},
        LeadCase{"AceBelowTwo", "2d A A", "Ad Ac", 2},
        LeadCase{"LowestOfSinglesPairsTriples", "9 9 9 K K 4 A", "4d", 1},
        LeadCase{"TripleWhenLowest", "K K 9 9 9 SJ", "9d 9c 9h", 3},
        LeadCase{"SmallestBombSizeFirst", "4 4 4 4 4 7 7 7 7", "7d 7c 7h 7s", 4},
        LeadCase{"LowestGroupOfThatSize", "Q Q Q Q Q 6 6 6 6 6 SJ", "6d 6c 6h 6s 6d", 5},
        LeadCase{"SevensBeforeEights", "5 5 5 5 5 5 5 3 3 3 3 3 3 3 3", "5d 5c 5h 5s 5d 5c 5h", 7},
        LeadCase{"BombBeforeJoker", "2 2 2 2 SJ BJ", "2d 2c 2h 2s", 4},
        LeadCase{"SmallJokerFirst", "BJ SJ", "SJ", 1}, LeadCase{"BigJokerAlone", "BJ BJ", "BJ", 1},
        LeadCase{"EmptyHand", "", nullptr, 0},
        LeadCase{"OnlyNonCards", "#55 #56 #200", nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
