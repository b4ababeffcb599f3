// Hand analysis, lead suggestion and the beat-hint search, checked against candidate lists
// worked out by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

namespace {

using namespace rulestest;
using T = PlayType;
using IdLists = std::vector<std::vector<CardId>>;

// Drops everything but the card ids, in list order. A comparison through it checks which cards are
// offered and in what order; main, colour, count and spare stay unchecked and need expectations of
// their own.
IdLists IdsOf(const CardComboList& list) {
    IdLists out;
    for (const auto& c : list) out.push_back(c.ids);
    return out;
}

// Takes plain ints and narrows them to the byte fields, so that cases can be written without
// casts. spare stands last here so that it can default to 0, although CardCombo takes it before
// the ids. Where whole entries are compared, a zero colour or spare is therefore an expectation
// too.
CardCombo Combo(int main, int colour, int count, std::vector<CardId> ids, int spare = 0) {
    return CardCombo{static_cast<std::uint8_t>(main), static_cast<std::uint8_t>(colour),
                     static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(spare),
                     std::move(ids)};
}

// ---- Hand analysis ----

TEST(ReviewAnalyseHand, FiveTenKingRecordsAndGroups) {
    CardRules rules;
    // The kings are dealt in the colours 3, 1, 4 with other cards between them. The lists must
    // rise by rank but keep the dealt order inside a rank, so 3, 1, 4 is expected and not 1, 3, 4.
    rules.AnalyseHand(MakeRecord({C(13, 3), C(10, 2), C(13, 1), C(5, 2), C(13, 4)}));
    EXPECT_EQ(rules.FiveTenKingCards(),
              (CardComboList{Combo(5, 2, 1, {C(5, 2)}), Combo(10, 2, 1, {C(10, 2)}),
                             Combo(13, 3, 1, {C(13, 3)}), Combo(13, 1, 1, {C(13, 1)}),
                             Combo(13, 4, 1, {C(13, 4)})}));
    // The same cards are listed a second way: the five-ten-king list has one entry per card with
    // its colour, the groups have one entry per rank with colour 0. The three kings give three
    // entries above but a single one of size 3 below.
    EXPECT_EQ(rules.GroupsOfSize(1),
              (CardComboList{Combo(5, 0, 1, {C(5, 2)}), Combo(10, 0, 1, {C(10, 2)})}));
    EXPECT_EQ(rules.GroupsOfSize(3),
              (CardComboList{Combo(13, 0, 3, {C(13, 3), C(13, 1), C(13, 4)})}));
    // Sizes are exact: three kings do not also count as a pair, just as no king turns up among the
    // single cards above.
    EXPECT_TRUE(rules.GroupsOfSize(2).empty());
    EXPECT_TRUE(rules.JokerCards().empty());
}

TEST(ReviewAnalyseHand, RankOrderJokersAndIgnoredBytes) {
    CardRules rules;
    // Twelve bytes go in and eight cards come out: 55, 56, 0 and 255 must leave no entry in the
    // lists below.
    rules.AnalyseHand(
        MakeRecord({BJ, C(2, 1), SJ, C(1, 3), BJ, C(3, 2), SJ, 55, 56, 0, C(13, 2), 255}));
    // Equal jokers stay separate entries of count 1 instead of forming a pair. Small jokers (main
    // 14) come before big ones (main 15), although a big one was dealt first.
    EXPECT_EQ(rules.JokerCards(), (CardComboList{Combo(14, 0, 1, {SJ}), Combo(14, 0, 1, {SJ}),
                                                 Combo(15, 0, 1, {BJ}), Combo(15, 0, 1, {BJ})}));
    // main holds the plain rank number, so it does not rise along the list: 3, 13, 1, 2. Ace and
    // two are the highest ranks, and code that compared main values directly would put them
    // lowest.
    EXPECT_EQ(rules.GroupsOfSize(1),
              (CardComboList{Combo(3, 0, 1, {C(3, 2)}), Combo(13, 0, 1, {C(13, 2)}),
                             Combo(1, 0, 1, {C(1, 3)}), Combo(2, 0, 1, {C(2, 1)})}));
    EXPECT_EQ(rules.FiveTenKingCards(), (CardComboList{Combo(13, 2, 1, {C(13, 2)})}));
}

TEST(ReviewAnalyseHand, EveryGroupSizeAndReplacement) {
    CardRules rules;
    // Groups of 6, 8, 7 and 5 cards, 26 in all. Each has to be the sole entry under its own size.
    rules.AnalyseHand(MakeRecord(Cat({Group(6, 6), Group(3, 8), Group(4, 7), Group(2, 5)})));
    EXPECT_EQ(rules.GroupsOfSize(8), (CardComboList{Combo(3, 0, 8, Group(3, 8))}));
    EXPECT_EQ(rules.GroupsOfSize(7), (CardComboList{Combo(4, 0, 7, Group(4, 7))}));
    EXPECT_EQ(rules.GroupsOfSize(6), (CardComboList{Combo(6, 0, 6, Group(6, 6))}));
    EXPECT_EQ(rules.GroupsOfSize(5), (CardComboList{Combo(2, 0, 5, Group(2, 5))}));
    // A size just outside 1 to 8 may be asked for and has an empty answer.
    EXPECT_TRUE(rules.GroupsOfSize(0).empty());
    EXPECT_TRUE(rules.GroupsOfSize(9).empty());

    // The second analysis runs on the same object, so whatever the first one stored has to be
    // gone. With an empty hand, a leftover in one of the lists would show.
    rules.AnalyseHand(MakeRecord({}));
    for (int size = 1; size <= 8; ++size) EXPECT_TRUE(rules.GroupsOfSize(size).empty());
    EXPECT_TRUE(rules.FiveTenKingCards().empty());
    EXPECT_TRUE(rules.JokerCards().empty());
    // The list goes in with a made-up entry. LeadHints has to empty it even when it returns false,
    // or a caller reading the list would take the old entry for a hint.
    CardComboList out{Combo(1, 0, 1, {1})};
    EXPECT_FALSE(rules.LeadHints(out));
    EXPECT_TRUE(out.empty());

    // Nine threes (more than two decks hold) form no group: nothing to suggest.
    rules.AnalyseHand(MakeRecord(Group(3, 9)));
    // Filled again because the call before left the list empty, which could no longer show whether
    // this one clears it.
    out = {Combo(1, 0, 1, {1})};
    EXPECT_FALSE(rules.LeadHints(out));
    EXPECT_TRUE(out.empty());
}

// The cases pin down one order of preference. Singles, pairs and triples come first, and the
// lowest rank among them wins whatever its size: a pair of aces goes before a single two. Without
// any of those, the smallest group of four or more is led, so six nines go before eight sixes, and
// the lower rank decides between equal sizes. Jokers come last, the small one before the big one.
TEST(ReviewLeadHints, OneSuggestion) {
    const struct {
        const char* name;
        std::vector<CardId> hand;
        CardCombo expected;
    } cases[] = {
        {"four threes and a king", Cat({Group(3, 4), {C(13, 1)}}), Combo(13, 0, 1, {C(13, 1)})},
        {"a two and a pair of aces",
         {C(2, 3), C(1, 4), C(1, 1)},
         Combo(1, 0, 2, {C(1, 4), C(1, 1)})},
        {"a triple of threes and a king",
         {C(13, 1), C(3, 1), C(3, 2), C(3, 3)},
         Combo(3, 0, 3, {C(3, 1), C(3, 2), C(3, 3)})},
        {"five fours and four sevens", Cat({Group(4, 5), Group(7, 4)}),
         Combo(7, 0, 4, Group(7, 4))},
        {"eight sixes and six nines", Cat({Group(6, 8), Group(9, 6)}), Combo(9, 0, 6, Group(9, 6))},
        {"four eights and a joker", Cat({{SJ}, Group(8, 4)}), Combo(8, 0, 4, Group(8, 4))},
        {"big joker before small joker", {BJ, SJ}, Combo(14, 0, 1, {SJ})},
        {"one card", {C(7, 3)}, Combo(7, 0, 1, {C(7, 3)})},
        {"one small joker", {SJ}, Combo(14, 0, 1, {SJ})},
        {"one big joker", {BJ}, Combo(15, 0, 1, {BJ})},
        {"a two and a three", {C(2, 1), C(3, 2)}, Combo(3, 0, 1, {C(3, 2)})},
        {"the same king from both decks",
         {C(13, 1), C(13, 1)},
         Combo(13, 0, 2, {C(13, 1), C(13, 1)})},
        {"four jokers, big ones first", {BJ, BJ, SJ, SJ}, Combo(14, 0, 1, {SJ})},
        {"a card behind empty bytes", {0, 0, C(9, 1)}, Combo(9, 0, 1, {C(9, 1)})},
        {"an overfull rank joins no group", Cat({Group(3, 9), {C(13, 2)}}),
         Combo(13, 0, 1, {C(13, 2)})},
        // 27 cards: the eights in the rank order 3 .. K, A, 2.
        {"27 cards: eights of twos, aces and kings, three jokers",
         Cat({Group(2, 8), Group(1, 8), Group(13, 8), {SJ, BJ, BJ}}),
         Combo(13, 0, 8, Group(13, 8))},
        {"27 cards: the one four-card group",
         Cat({Group(3, 8), Group(4, 8), Group(5, 7), Group(6, 4)}), Combo(6, 0, 4, Group(6, 4))},
        {"27 cards: a single two among bombs",
         Cat({Group(3, 8), Group(4, 8), Group(5, 6), Group(6, 4), {C(2, 1)}}),
         Combo(2, 0, 1, {C(2, 1)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that no result can lean on the hand before it; replacing
        // a hand is tested separately.
        CardRules rules;
        rules.AnalyseHand(MakeRecord(c.hand));
        // Two old entries, so a call that merely appends, or overwrites just the first entry,
        // fails the size check.
        CardComboList out{Combo(1, 1, 1, {1}), Combo(2, 2, 2, {2})};
        EXPECT_TRUE(rules.LeadHints(out));
        // This has to be an ASSERT because the next line reads out[0]. A failure also leaves the
        // whole test, so the remaining cases do not run.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], c.expected);
    }
}

// ---- Beat hints ----

struct BeatScenario {
    const char* name;
    std::vector<CardId> hand;
    std::vector<CardId> last;
    // Passed to BeatHints beside the cards and not worked out from them. A small and a big joker
    // announced as Pair must be measured as a pair of threes: the hand's own 3 3 is then no
    // answer, while a four with a joker is.
    T lastType;
    // The candidates in exact list order, each with its cards in exact order. An empty list means
    // that BeatHints must return false.
    IdLists expected;
};

// Six cards with the top rank five: the answer in pairs is three neighbouring ranks ending at six
// or higher. With 5 5, 7, 8, 9 9 and two jokers only 7-8-9 works, one joker each for the 7 and the
// 8; 5-6-7 would already need three.
const std::vector<CardId> kThreePairsTo5{C(3, 1), C(3, 2), C(4, 1), C(4, 2), C(5, 1), C(5, 2)};
// Four cards, so a window is two ranks wide and must end at five or higher. The singles 4, 5, 6
// with two jokers give 4-5 and 5-6, and each of these spends both jokers.
const std::vector<CardId> kTwoPairsTo4{C(3, 1), C(3, 2), C(4, 1), C(4, 2)};
// In a run of triples a pair needs one joker and a single needs two. Against this play 5 5 and 6
// therefore take exactly three jokers to become 5-6.
const std::vector<CardId> kTwoTriplesTo4{C(3, 1), C(3, 2), C(3, 3), C(4, 1), C(4, 2), C(4, 3)};

// Answers of the same type come first, those with fewer jokers ahead, and the stronger types
// follow. Against the single ten, the hand 3, 5 5, J J J, K K K K gives a jack, a king and then
// the four kings as a bomb, so a single may be split from a larger group. Smaller groups are used
// up first: 9, 4 4, Q Q Q against a three gives 9, 4, Q.
const BeatScenario kScenarios[] = {
    {"single ten",
     {C(3, 1), C(5, 1), C(5, 2), C(11, 1), C(11, 2), C(11, 3), C(13, 3), C(13, 1), C(13, 2),
      C(13, 4)},
     {C(10, 2)},
     T::Single,
     {{C(11, 1)}, {C(13, 3)}, {C(13, 3), C(13, 1), C(13, 2), C(13, 4)}}},
    {"singles by group size, not by rank",
     {C(9, 1), C(4, 1), C(4, 2), C(12, 1), C(12, 2), C(12, 3)},
     {C(3, 2)},
     T::Single,
     {{C(9, 1)}, {C(4, 1)}, {C(12, 1)}}},
    {"single, tail offers only the first five-ten-king",
     {C(5, 1), C(10, 1), C(13, 1), C(5, 2), C(10, 2), C(13, 2)},
     {C(3, 1)},
     T::Single,
     {{C(5, 1)}, {C(10, 1)}, {C(13, 1)}, {C(13, 1), C(10, 1), C(5, 1)}}},
    {"single, tail joker bomb of a triple",
     {C(3, 1), C(3, 2), C(3, 3), SJ},
     {C(13, 1)},
     T::Single,
     {{C(3, 1), C(3, 2), C(3, 3), SJ}}},
    {"pair of queens",
     {C(13, 1), C(13, 2), C(1, 1), SJ},
     {C(12, 1), C(12, 2)},
     T::Pair,
     {{C(13, 1), C(13, 2)}, {C(1, 1), SJ}}},
    {"pair of threes with a joker",
     {C(4, 1), C(9, 1), C(6, 1), C(6, 2), C(13, 1), C(13, 2), C(13, 3), SJ},
     {C(3, 1), C(3, 2)},
     T::Pair,
     {{C(6, 1), C(6, 2)},
      {C(13, 1), C(13, 2)},
      {C(4, 1), SJ},
      {C(9, 1), SJ},
      {C(13, 1), C(13, 2), C(13, 3), SJ}}},
    {"triple of fours",
     {C(3, 1), C(3, 2), C(5, 1), C(5, 2), C(5, 3), SJ, BJ},
     {C(4, 1), C(4, 2), C(4, 3)},
     T::Triple,
     {{C(5, 1), C(5, 2), C(5, 3)},
      {C(3, 1), C(3, 2), SJ, BJ},
      {C(5, 1), C(5, 2), C(5, 3), SJ, BJ}}},
    {"triple, one joker joins pairs only",
     {C(6, 1), C(6, 2), C(9, 1), C(4, 1), C(4, 2), C(4, 3), SJ},
     {C(3, 1), C(3, 2), C(3, 3)},
     T::Triple,
     {{C(4, 1), C(4, 2), C(4, 3)}, {C(6, 1), C(6, 2), SJ}, {C(4, 1), C(4, 2), C(4, 3), SJ}}},
    {"triple, two jokers join pairs and singles",
     {C(9, 1), C(6, 1), C(6, 2), SJ, BJ},
     {C(3, 1), C(3, 2), C(3, 3)},
     T::Triple,
     {{C(6, 1), C(6, 2), SJ}, {C(9, 1), SJ, BJ}, {C(6, 1), C(6, 2), SJ, BJ}}},
    {"mixed five-ten-king",
     {C(5, 1), C(10, 1), C(13, 1), C(5, 2), C(10, 2), C(13, 2), SJ},
     {C(5, 1), C(10, 2), C(13, 1)},
     T::FiveTenKing,
     {{C(13, 1), C(10, 1), C(5, 1)},
      {C(13, 2), C(10, 2), C(5, 2)},
      {C(13, 1), C(10, 1), SJ},
      {C(13, 2), C(10, 2), SJ},
      {C(13, 1), SJ, C(5, 1)},
      {C(13, 2), SJ, C(5, 2)},
      {SJ, C(10, 1), C(5, 1)},
      {SJ, C(10, 2), C(5, 2)}}},
    {"five-ten-king of colour 2",
     Cat({{C(5, 1), C(10, 1), C(13, 1), C(5, 3), C(10, 3), C(13, 3)}, Group(8, 4), {SJ}}),
     {C(5, 2), C(10, 2), C(13, 2)},
     T::FiveTenKing,
     {{C(13, 3), C(10, 3), C(5, 3)},
      {C(13, 3), C(10, 3), SJ},
      {C(13, 3), SJ, C(5, 3)},
      {SJ, C(10, 3), C(5, 3)},
      Group(8, 4),
      Cat({Group(8, 4), {SJ}})}},
    {"bomb of four nines",
     Cat({Group(5, 4), {BJ}, Group(11, 4), Group(7, 7), {SJ}}),
     Group(9, 4),
     T::Bomb,
     {Group(11, 4), Cat({Group(5, 4), {SJ, BJ}}), Cat({Group(11, 4), {SJ, BJ}}),
      Cat({Group(7, 7), {SJ, BJ}}), Group(7, 7)}},
    {"bomb of five nines",
     Cat({Group(5, 4), Group(11, 4), {SJ}}),
     Group(9, 5),
     T::Bomb,
     {Cat({Group(11, 4), {SJ}})}},
    {"bomb of five nines, natural groups",
     Cat({Group(3, 5), Group(10, 5), Group(4, 6), Group(8, 4)}),
     Group(9, 5),
     T::Bomb,
     {Group(10, 5), Group(4, 6)}},
    {"seven fives",
     Cat({Group(4, 7), Group(6, 7), Group(3, 8), {SJ, BJ, SJ, BJ}}),
     Group(5, 7),
     T::SevenOfAKind,
     {Group(6, 7), Group(3, 8), {SJ, SJ, BJ, BJ}}},
    {"eight aces", Group(2, 8), Group(1, 8), T::EightOfAKind, {Group(2, 8)}},
    {"bomb straight Q-K",
     Cat({Group(4, 4), Group(5, 4), Group(6, 4), Group(13, 4), Group(1, 4)}),
     Cat({Group(12, 4), Group(13, 4)}),
     T::BombStraight,
     {Cat({Group(4, 4), Group(5, 4), Group(6, 4)}), Cat({Group(13, 4), Group(1, 4)})}},
    {"bomb straight of five fives and four sixes",
     Cat({Group(7, 4), Group(8, 5)}),
     Cat({Group(5, 5), Group(6, 4)}),
     T::BombStraight,
     {Cat({Group(7, 4), Group(8, 5)})}},
    {"pairs, one small joker",
     {C(3, 1), C(3, 2), C(4, 1), C(5, 1), C(5, 2), C(6, 1), SJ},
     kTwoPairsTo4,
     T::PairStraight,
     {{C(4, 1), SJ, C(5, 1), C(5, 2)}, {C(5, 1), C(5, 2), C(6, 1), SJ}}},
    {"pairs, two jokers for two singles",
     {C(5, 1), C(5, 2), C(7, 1), C(8, 1), C(9, 1), C(9, 2), SJ, BJ},
     kThreePairsTo5,
     T::PairStraight,
     {{C(7, 1), BJ, C(8, 1), SJ, C(9, 1), C(9, 2)},
      {C(5, 1), C(5, 2), SJ, BJ},
      {C(9, 1), C(9, 2), SJ, BJ}}},
    {"pairs, three singles and two jokers",
     {C(4, 1), C(5, 1), C(6, 1), SJ, BJ},
     kTwoPairsTo4,
     T::PairStraight,
     {{C(4, 1), BJ, C(5, 1), SJ}, {C(5, 1), BJ, C(6, 1), SJ}}},
    {"pairs, twos never enter",
     {C(2, 1), C(2, 2), C(1, 1), C(1, 2), C(13, 1), C(13, 2)},
     {C(11, 1), C(11, 2), C(12, 1), C(12, 2)},
     T::PairStraight,
     {{C(13, 1), C(13, 2), C(1, 1), C(1, 2)}}},
    // An entry keeps the joker a window gave it when a later window has no rule for it.
    {"pairs, three jokers and a joker kept by its entry",
     {C(5, 1), C(6, 1), C(6, 2), SJ, SJ, BJ},
     kTwoPairsTo4,
     T::PairStraight,
     {{C(5, 1), BJ, C(6, 1), C(6, 2)},
      {C(6, 1), C(6, 2), SJ, SJ},
      {SJ, SJ, C(5, 1), BJ},
      {C(5, 1), SJ, SJ, BJ},
      {C(6, 1), C(6, 2), SJ, SJ, BJ}}},
    {"pairs, four jokers and two singles",
     {C(5, 1), C(7, 1), SJ, BJ, SJ, BJ},
     kThreePairsTo5,
     T::PairStraight,
     {{C(5, 1), BJ, SJ, SJ, C(7, 1), BJ},
      {C(5, 1), SJ, SJ, BJ, BJ},
      {C(7, 1), SJ, SJ, BJ, BJ},
      {SJ, SJ, BJ, BJ}}},
    {"pairs, four jokers",
     {C(5, 1), C(5, 2), C(6, 1), C(6, 2), SJ, SJ, BJ, BJ},
     kTwoPairsTo4,
     T::PairStraight,
     {{C(5, 1), C(5, 2), C(6, 1), C(6, 2)},
      {SJ, SJ, C(5, 1), C(5, 2)},
      {C(6, 1), C(6, 2), SJ, SJ},
      {BJ, BJ, SJ, SJ},
      {BJ, BJ, SJ, SJ},
      {BJ, BJ, SJ, SJ},
      {BJ, BJ, SJ, SJ},
      {BJ, BJ, SJ, SJ},
      {BJ, BJ, SJ, SJ},
      {BJ, BJ, SJ, SJ},
      {C(5, 1), C(5, 2), SJ, SJ, BJ, BJ},
      {C(6, 1), C(6, 2), SJ, SJ, BJ, BJ},
      {SJ, SJ, BJ, BJ}}},
    {"pairs, three jokers for three singles",
     {C(4, 1), C(5, 1), C(6, 1), SJ, BJ, BJ},
     kThreePairsTo5,
     T::PairStraight,
     {{C(4, 1), BJ, C(5, 1), BJ, C(6, 1), SJ},
      {C(4, 1), SJ, BJ, BJ},
      {C(5, 1), SJ, BJ, BJ},
      {C(6, 1), SJ, BJ, BJ}}},
    {"pairs, four jokers for four singles",
     {C(4, 1), C(5, 1), C(6, 1), C(7, 1), SJ, SJ, BJ, BJ},
     {C(3, 1), C(3, 2), C(4, 1), C(4, 2), C(5, 1), C(5, 2), C(6, 1), C(6, 2)},
     T::PairStraight,
     {{C(4, 1), SJ, C(5, 1), BJ, C(6, 1), BJ, C(7, 1), SJ},
      {C(4, 1), SJ, SJ, BJ, BJ},
      {C(5, 1), SJ, SJ, BJ, BJ},
      {C(6, 1), SJ, SJ, BJ, BJ},
      {C(7, 1), SJ, SJ, BJ, BJ},
      {SJ, SJ, BJ, BJ}}},
    {"triples, two jokers for two pairs",
     {C(5, 1), C(5, 2), C(6, 1), C(6, 2), SJ, BJ},
     kTwoTriplesTo4,
     T::TripleStraight,
     {{C(5, 1), C(5, 2), BJ, C(6, 1), C(6, 2), SJ},
      {C(5, 1), C(5, 2), SJ, BJ},
      {C(6, 1), C(6, 2), SJ, BJ}}},
    {"triples, three jokers for three pairs",
     {C(5, 1), C(5, 2), C(6, 1), C(6, 2), C(7, 1), C(7, 2), SJ, BJ, BJ},
     {C(3, 1), C(3, 2), C(3, 3), C(4, 1), C(4, 2), C(4, 3), C(5, 1), C(5, 2), C(5, 3)},
     T::TripleStraight,
     {{C(5, 1), C(5, 2), BJ, C(6, 1), C(6, 2), BJ, C(7, 1), C(7, 2), SJ},
      {C(5, 1), C(5, 2), SJ, BJ, BJ},
      {C(6, 1), C(6, 2), SJ, BJ, BJ},
      {C(7, 1), C(7, 2), SJ, BJ, BJ}}},
    {"triples, four jokers for two pairs and a single",
     {C(5, 1), C(5, 2), C(6, 1), C(6, 2), C(7, 1), SJ, SJ, BJ, BJ},
     {C(3, 1), C(3, 2), C(3, 3), C(4, 1), C(4, 2), C(4, 3), C(5, 1), C(5, 2), C(5, 3)},
     T::TripleStraight,
     {{C(5, 1), C(5, 2), SJ, C(6, 1), C(6, 2), SJ, C(7, 1), BJ, BJ},
      {C(7, 1), SJ, SJ, BJ, BJ},
      {C(5, 1), C(5, 2), SJ, SJ, BJ, BJ},
      {C(6, 1), C(6, 2), SJ, SJ, BJ, BJ},
      {SJ, SJ, BJ, BJ}}},
    {"triples, four jokers for two singles",
     {C(5, 1), C(6, 1), SJ, SJ, BJ, BJ},
     kTwoTriplesTo4,
     T::TripleStraight,
     {{C(5, 1), BJ, BJ, C(6, 1), SJ, SJ},
      {C(5, 1), SJ, SJ, BJ, BJ},
      {C(6, 1), SJ, SJ, BJ, BJ},
      {SJ, SJ, BJ, BJ}}},
    {"triples, one joker",
     {C(5, 1), C(5, 2), C(5, 3), C(6, 1), C(6, 2), C(7, 1), C(7, 2), C(7, 3), SJ},
     kTwoTriplesTo4,
     T::TripleStraight,
     {{C(5, 1), C(5, 2), C(5, 3), C(6, 1), C(6, 2), SJ},
      {C(6, 1), C(6, 2), SJ, C(7, 1), C(7, 2), C(7, 3)},
      {C(5, 1), C(5, 2), C(5, 3), SJ},
      {C(7, 1), C(7, 2), C(7, 3), SJ}}},
    {"triples, three jokers",
     {C(5, 1), C(5, 2), C(5, 3), C(7, 1), SJ, SJ, BJ},
     kTwoTriplesTo4,
     T::TripleStraight,
     {{SJ, SJ, BJ, C(5, 1), C(5, 2), C(5, 3)},
      {C(5, 1), C(5, 2), C(5, 3), SJ, SJ, BJ},
      {C(7, 1), SJ, SJ, BJ},
      {C(5, 1), C(5, 2), C(5, 3), SJ, SJ, BJ}}},
    {"triples, three jokers for a pair and a single",
     {C(5, 1), C(5, 2), C(6, 1), SJ, SJ, BJ},
     kTwoTriplesTo4,
     T::TripleStraight,
     {{C(5, 1), C(5, 2), SJ, C(6, 1), SJ, BJ},
      {C(6, 1), SJ, SJ, BJ},
      {C(5, 1), C(5, 2), SJ, SJ, BJ}}},
    {"triples, four jokers with a pair",
     {C(5, 1), C(5, 2), SJ, SJ, BJ, BJ},
     kTwoTriplesTo4,
     T::TripleStraight,
     {{SJ, BJ, BJ, C(5, 1), C(5, 2), SJ},
      {C(5, 1), C(5, 2), SJ, SJ, BJ, BJ},
      {C(5, 1), C(5, 2), SJ, SJ, BJ, BJ},
      {SJ, SJ, BJ, BJ}}},
    // ---- Plays at their extremes ----
    {"single two: only the stronger types",
     {C(2, 3), C(1, 1), C(5, 1), C(10, 1), C(13, 1), SJ, BJ},
     {C(2, 1)},
     T::Single,
     {{C(13, 1), C(10, 1), C(5, 1)}}},
    {"two jokers are a pair of threes",
     {C(3, 1), C(3, 2), C(4, 1), SJ},
     {SJ, BJ},
     T::Pair,
     {{C(4, 1), SJ}}},
    {"three jokers are a triple of threes",
     {C(3, 1), C(3, 2), C(3, 3), C(4, 1), C(4, 2), C(4, 3)},
     {SJ, SJ, BJ},
     T::Triple,
     {{C(4, 1), C(4, 2), C(4, 3)}}},
    {"triple, the small joker is J0 whatever the hand order",
     {BJ, C(9, 1), SJ},
     {C(4, 1), C(4, 2), C(4, 3)},
     T::Triple,
     {{C(9, 1), SJ, BJ}}},
    {"pair of twos: only bombs",
     {C(2, 1), C(2, 2), C(1, 1), SJ, C(9, 1), C(9, 2), C(9, 3), C(9, 4)},
     {C(2, 3), C(2, 4)},
     T::Pair,
     {Group(9, 4), Cat({Group(9, 4), {SJ}})}},
    {"bomb of four twos: only larger bombs",
     Cat({Group(1, 4), Group(2, 4), Group(3, 5), {SJ}}),
     Group(2, 4),
     T::Bomb,
     {Group(3, 5), Cat({Group(1, 4), {SJ}}), Cat({Group(2, 4), {SJ}}), Cat({Group(3, 5), {SJ}})}},
    {"bomb of four nines: an equal one is not offered",
     Cat({Group(9, 4), Group(10, 4), Group(8, 4)}),
     Group(9, 4),
     T::Bomb,
     {Group(10, 4)}},
    {"twelve-card bomb: only sevens and eights",
     Cat({Group(6, 8), Group(7, 7)}),
     Cat({Group(5, 8), {SJ, SJ, BJ, BJ}}),
     T::Bomb,
     {Group(7, 7), Group(6, 8)}},
    {"five-ten-king of spades: only bombs",
     Cat({{C(13, 1), C(10, 1), C(5, 1), C(13, 4), C(10, 4), C(5, 4), SJ}, Group(4, 4)}),
     {C(5, 4), C(10, 4), C(13, 4)},
     T::FiveTenKing,
     {Group(4, 4), Cat({Group(4, 4), {SJ}})}},
    // Every king card gives its own five-ten-kings, also the same king of the other deck.
    {"five-ten-king, the same king from both decks",
     {C(13, 1), C(13, 1), C(10, 1), C(5, 1), C(5, 2)},
     {C(5, 3), C(10, 2), C(13, 1)},
     T::FiveTenKing,
     {{C(13, 1), C(10, 1), C(5, 1)}, {C(13, 1), C(10, 1), C(5, 1)}}},
    {"seven twos: only eights",
     Cat({Group(1, 7), Group(3, 8)}),
     Group(2, 7),
     T::SevenOfAKind,
     {Group(3, 8)}},
    {"eight twos: only the four jokers",
     Cat({Group(1, 8), {BJ, SJ, BJ, SJ}}),
     Group(2, 8),
     T::EightOfAKind,
     {{SJ, SJ, BJ, BJ}}},
    {"bomb straight, equal in cards, group and top: nothing",
     Cat({Group(4, 4), Group(5, 5)}),
     Cat({Group(5, 5), Group(6, 4)}),
     T::BombStraight,
     {}},
    {"bomb straight, more cards beat larger groups",
     Cat({Group(3, 4), Group(4, 4), Group(5, 4)}),
     Cat({Group(9, 6), Group(10, 5)}),
     T::BombStraight,
     {Cat({Group(3, 4), Group(4, 4), Group(5, 4)})}},
    {"bomb straight, as many cards in smaller groups: nothing",
     Cat({Group(3, 4), Group(4, 4), Group(5, 4)}),
     Cat({Group(9, 6), Group(10, 6)}),
     T::BombStraight,
     {}},
    {"bomb straight of 24 cards: only the four jokers",
     Cat({Group(9, 4), Group(10, 4), Group(11, 4), Group(12, 4), {SJ, SJ, BJ, BJ}}),
     Cat({Group(3, 4), Group(4, 4), Group(5, 4), Group(6, 4), Group(7, 4), Group(8, 4)}),
     T::BombStraight,
     {{SJ, SJ, BJ, BJ}}},
    // ---- Runs at the rank boundaries ----
    {"pairs, jokers stand for the kings' neighbours up to the ace",
     {C(13, 1), C(13, 2), SJ, BJ},
     Cat({Group(11, 2), Group(12, 2)}),
     T::PairStraight,
     {{SJ, BJ, C(13, 1), C(13, 2)}, {C(13, 1), C(13, 2), SJ, BJ}, {C(13, 1), C(13, 2), SJ, BJ}}},
    {"triples, three jokers below and above the kings",
     {C(13, 1), C(13, 2), C(13, 3), SJ, SJ, BJ},
     Cat({Group(11, 3), Group(12, 3)}),
     T::TripleStraight,
     {{SJ, SJ, BJ, C(13, 1), C(13, 2), C(13, 3)},
      {C(13, 1), C(13, 2), C(13, 3), SJ, SJ, BJ},
      {C(13, 1), C(13, 2), C(13, 3), SJ, SJ, BJ}}},
    {"twelve pairs up to the ace: only the five-ten-king",
     Cat({Group(3, 2), Group(4, 2), Group(5, 2), Group(6, 2), Group(7, 2), Group(8, 2), Group(9, 2),
          Group(10, 2), Group(11, 2), Group(12, 2), Group(13, 2), Group(1, 2)}),
     {C(3, 3),  C(3, 4),  C(4, 3),  C(4, 4),  C(5, 3),  C(5, 4),  C(6, 3),  C(6, 4),
      C(7, 3),  C(7, 4),  C(8, 3),  C(8, 4),  C(9, 3),  C(9, 4),  C(10, 3), C(10, 4),
      C(11, 3), C(11, 4), C(12, 3), C(12, 4), C(13, 3), C(13, 4), C(1, 3),  C(1, 4)},
     T::PairStraight,
     {{C(13, 1), C(10, 1), C(5, 1)}}},
    {"nine triples, 27 cards each",
     Cat({Group(5, 3), Group(6, 3), Group(7, 3), Group(8, 3), Group(9, 3), Group(10, 3),
          Group(11, 3), Group(12, 3), Group(13, 3)}),
     Cat({Group(4, 3), Group(5, 3), Group(6, 3), Group(7, 3), Group(8, 3), Group(9, 3),
          Group(10, 3), Group(11, 3), Group(12, 3)}),
     T::TripleStraight,
     {Cat({Group(5, 3), Group(6, 3), Group(7, 3), Group(8, 3), Group(9, 3), Group(10, 3),
           Group(11, 3), Group(12, 3), Group(13, 3)}),
      {C(13, 1), C(10, 1), C(5, 1)}}},
};

TEST(ReviewBeatHints, Scenarios) {
    for (const auto& s : kScenarios) {
        SCOPED_TRACE(s.name);
        CardRules rules;
        // BeatHints searches the hand stored by this call, so the analysis has to come first.
        rules.AnalyseHand(MakeRecord(s.hand));
        // An ace is put in beforehand. If BeatHints did not clear the list, the ace would stand as
        // an extra candidate in the comparison of ids.
        CardComboList out{Combo(1, 0, 1, {C(1, 1)})};
        const bool any = rules.BeatHints(MakeRecord(s.last), s.lastType, out);
        // The return value and the list have to agree: true exactly when there is something to
        // offer.
        EXPECT_EQ(any, !s.expected.empty());
        EXPECT_EQ(IdsOf(out), s.expected);
        // count includes the jokers, so four eights with one joker must say 5. Apart from the ids
        // this is the one field checked across the scenarios.
        for (const auto& c : out) EXPECT_EQ(c.count, c.ids.size());
    }
}

TEST(ReviewBeatHints, NothingBeatsSomeTypes) {
    CardRules rules;
    // Eight fives and four jokers hold plenty above the lone three, so the empty answers below
    // come from the announced type and not from a weak hand.
    rules.AnalyseHand(MakeRecord(Cat({Group(5, 8), {SJ, SJ, BJ, BJ}})));
    for (T type : {T::FourJokers, T::Empty, T::Invalid, static_cast<T>(12)}) {
        // Built anew for each type, so that every call has an old entry to clear.
        CardComboList out{Combo(1, 0, 1, {C(1, 1)})};
        EXPECT_FALSE(rules.BeatHints(MakeRecord({C(3, 1)}), type, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(ReviewBeatHints, FieldsOfGroupAndJokerCandidates) {
    CardRules rules;
    rules.AnalyseHand(MakeRecord(Cat({Group(11, 4), Group(7, 7), {SJ, BJ}})));
    CardComboList out;
    ASSERT_TRUE(rules.BeatHints(MakeRecord(Group(9, 4)), T::Bomb, out));
    // Four jacks, the jacks with both jokers, the sevens with both jokers, and last the seven
    // sevens alone. The last has fewer cards than the nine before it, but it belongs to a stronger
    // type, and types are listed in turn.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].main, 11);
    EXPECT_EQ(out[0].count, 4);
    EXPECT_EQ(out[1].main, 11);
    // The two jokers are added to count, 4 + 2 here and 7 + 2 for the sevens, while main stays the
    // rank of the group they join.
    EXPECT_EQ(out[1].count, 6);
    EXPECT_EQ(out[2].main, 7);
    EXPECT_EQ(out[2].count, 9);
    EXPECT_EQ(out[3].main, 7);
    EXPECT_EQ(out[3].count, 7);

    // Object and list are used again on purpose: the new hand replaces the old one, and the four
    // candidates from above must not survive the next call.
    rules.AnalyseHand(MakeRecord({SJ, BJ, BJ, SJ}));
    ASSERT_TRUE(rules.BeatHints(MakeRecord(Group(1, 8)), T::EightOfAKind, out));
    ASSERT_EQ(out.size(), 1u);
    // Jokers alone have no group rank to report. The candidate carries 15, the same main value
    // that a big joker has in JokerCards.
    EXPECT_EQ(out[0].main, 15);
    EXPECT_EQ(out[0].count, 4);
}

TEST(ReviewBeatHints, FiveTenKingCandidateColours) {
    CardRules rules;
    rules.AnalyseHand(MakeRecord({C(5, 1), C(10, 1), C(13, 1), C(5, 2), C(10, 2), C(13, 2), SJ}));
    CardComboList out;
    // The first argument is a floor that a candidate's colour must exceed, and -1 also admits
    // mixed sets, whose colour is 0. Two kings, two tens and two fives give 2 x 2 x 2 = 8 natural
    // sets. The joker in place of the five, the ten or the king adds 2 x 2 = 4 each time, which
    // makes 20.
    rules.Find510K(-1, out);
    std::vector<int> colours;
    for (const auto& c : out) {
        // A joker takes on the colour of the two cards beside it: king and ten of colour 2 with a
        // joker count as colour 2, while king 1 and ten 2 stay mixed and give 0.
        colours.push_back(c.color);
        EXPECT_EQ(c.count, 3);
    }
    // Naturals: king outermost, then ten, then five; then king-ten, king-five, ten-five with
    // the joker.
    EXPECT_EQ(colours,
              (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 2}));
    // Only sets of colour 2 exceed the floor of 1: one natural set and three with the joker. The
    // list still holds the 20 sets from before, so a size of 4 also shows that the search starts
    // it afresh.
    rules.Find510K(1, out);
    EXPECT_EQ(out.size(), 4u);
    // The hand has no colour above 2, and mixed sets do not pass this floor either.
    rules.Find510K(2, out);
    EXPECT_TRUE(out.empty());
}

TEST(ReviewConsecutive, DirectCallsWithAnyTop) {
    CardRules rules;
    CardComboList out;
    rules.AnalyseHand(MakeRecord(Cat({Group(3, 2), Group(4, 2), Group(5, 2), Group(6, 2)})));
    // The arguments are the top card to beat and the length in cards, not in pairs: 6 means
    // windows of three ranks. Both 3-4-5 and 4-5-6 end above four. No real run of three pairs ends
    // at four, yet the search has to cope with such a top.
    rules.FindConsecutivePairs(C(4, 1), 6, out);
    EXPECT_EQ(IdsOf(out), (IdLists{Cat({Group(3, 2), Group(4, 2), Group(5, 2)}),
                                   Cat({Group(4, 2), Group(5, 2), Group(6, 2)})}));
    // For these runs main is the id of the first card of the top pair, unlike a group, where main
    // is the rank.
    EXPECT_EQ(out[0].main, C(5, 1));
    EXPECT_EQ(out[1].main, C(6, 1));
    out.clear();
    // With a five as the top, 3-4-5 ends level and drops out, which leaves 4-5-6.
    rules.FindConsecutivePairs(C(5, 4), 6, out);
    EXPECT_EQ(IdsOf(out), (IdLists{Cat({Group(4, 2), Group(5, 2), Group(6, 2)})}));

    rules.AnalyseHand(MakeRecord({C(5, 1), C(5, 2), C(7, 1), C(7, 2), SJ, BJ}));
    out.clear();
    // The six is missing entirely, so both jokers stand in for it and are placed between the fives
    // and the sevens. The other windows, such as 4-5-6, would need four jokers.
    rules.FindConsecutivePairs(C(4, 1), 6, out);
    EXPECT_EQ(IdsOf(out), (IdLists{{C(5, 1), C(5, 2), SJ, BJ, C(7, 1), C(7, 2)}}));

    // A window that would need more jokers than the hand holds is skipped.
    rules.AnalyseHand(MakeRecord({C(4, 1), C(5, 1), SJ}));
    out.clear();
    // Four and five each lack a second card, which makes two jokers for a hand that has one.
    rules.FindConsecutivePairs(C(3, 1), 4, out);
    EXPECT_TRUE(out.empty());
    rules.AnalyseHand(MakeRecord({C(4, 1), C(4, 2), C(5, 1), C(5, 2), SJ}));
    // The same limit for triples: two pairs need a joker each, and there is just one. The list is
    // still empty from the check before, so it needs no clearing.
    rules.FindConsecutiveTriples(C(3, 1), 6, out);
    EXPECT_TRUE(out.empty());
}

TEST(ReviewConsecutive, SortByJokerCountIsStable) {
    // main serves as a label for the starting position. count does not follow the number of
    // jokers: entries 2 and 3 both have count 1, but only entry 3 is a joker. The sort thus has to
    // look at the ids.
    CardComboList list{
        Combo(1, 0, 2, {SJ, BJ}),  Combo(2, 0, 1, {C(3, 1)}),        Combo(3, 0, 1, {SJ}),
        Combo(4, 0, 1, {C(4, 1)}), Combo(5, 0, 4, {BJ, BJ, SJ, SJ}), Combo(6, 0, 2, {C(5, 1), SJ})};
    // The joker counts of entries 1 to 6 are 2, 0, 1, 0, 4, 1. Ordered by count this gives 2 4, 3
    // 6, 1, 5, and entries with equal counts must keep their order, which an unstable sort would
    // not promise.
    CardRules::SortByJokerCount(list);
    std::vector<int> mains;
    for (const auto& c : list) mains.push_back(c.main);
    EXPECT_EQ(mains, (std::vector<int>{2, 4, 3, 6, 1, 5}));
}

// ---- Consecutive bombs ----

struct BombRun {
    // Number of neighbouring ranks in the run. A candidate carries it in main, where other
    // candidates have a rank or a card.
    int groups;
    // Size of the largest group in the run. It travels in the colour field, which has no colour to
    // hold for a run.
    int largest;
    int count;
    // Rank of the highest group that has the largest size, not simply the end of the run: five
    // nines and four tens give 9. It travels in spare.
    int top;
    std::vector<CardId> ids;
};

// Every stretch of two or more neighbouring groups is its own candidate, ordered by lowest rank
// and then longest first. The ace continues a run after the king, but a two never joins one, so
// four aces and four twos give nothing.
TEST(ReviewConsecutiveBombs, RunsOfTheHand) {
    const struct {
        const char* name;
        std::vector<CardId> hand;
        std::vector<BombRun> runs;
    } cases[] = {
        {"4-5-6 and K-A",
         Cat({Group(13, 4), Group(4, 4), Group(1, 4), Group(6, 4), Group(5, 4)}),
         {{3, 4, 12, 6, Cat({Group(4, 4), Group(5, 4), Group(6, 4)})},
          {2, 4, 8, 5, Cat({Group(4, 4), Group(5, 4)})},
          {2, 4, 8, 6, Cat({Group(5, 4), Group(6, 4)})},
          {2, 4, 8, 1, Cat({Group(13, 4), Group(1, 4)})}}},
        {"mixed sizes",
         Cat({Group(9, 5), Group(10, 4), Group(11, 5)}),
         {{3, 5, 14, 11, Cat({Group(9, 5), Group(10, 4), Group(11, 5)})},
          {2, 5, 9, 9, Cat({Group(9, 5), Group(10, 4)})},
          {2, 5, 9, 11, Cat({Group(10, 4), Group(11, 5)})}}},
        {"a larger group decides the top",
         Cat({Group(12, 6), Group(13, 4), Group(1, 4)}),
         {{3, 6, 14, 12, Cat({Group(12, 6), Group(13, 4), Group(1, 4)})},
          {2, 6, 10, 12, Cat({Group(12, 6), Group(13, 4)})},
          {2, 4, 8, 1, Cat({Group(13, 4), Group(1, 4)})}}},
        {"ace and two", Cat({Group(1, 4), Group(2, 4)}), {}},
        {"apart", Cat({Group(3, 4), Group(5, 4), Group(7, 4)}), {}},
        {"one group", Group(8, 8), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardRules rules;
        rules.AnalyseHand(MakeRecord(c.hand));
        // This entry has to vanish also for the hands without a run, where the expected list is
        // empty.
        CardComboList out{Combo(1, 0, 1, {1})};
        rules.FindConsecutiveBombs(out);
        // Guards the indexing below, since out and c.runs are read with the same i.
        ASSERT_EQ(out.size(), c.runs.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Compares all fields at once, with the run's own meaning of main, colour and spare
            // filled in through Combo.
            EXPECT_EQ(out[i], Combo(c.runs[i].groups, c.runs[i].largest, c.runs[i].count,
                                    c.runs[i].ids, c.runs[i].top))
                << "candidate " << i;
        }
    }
}

TEST(ReviewConsecutiveBombs, SixGroupsGiveFifteenRunsInOrder) {
    CardRules rules;
    rules.AnalyseHand(MakeRecord(
        Cat({Group(3, 4), Group(4, 4), Group(5, 4), Group(6, 4), Group(7, 4), Group(8, 4)})));
    CardComboList out;
    rules.FindConsecutiveBombs(out);
    // Lowest and highest rank of each expected run. Six neighbouring groups allow 5 + 4 + 3 + 2 +
    // 1 = 15 runs, each start going from its longest run down to two groups.
    const int spans[][2] = {{3, 8}, {3, 7}, {3, 6}, {3, 5}, {3, 4}, {4, 8}, {4, 7}, {4, 6},
                            {4, 5}, {5, 8}, {5, 7}, {5, 6}, {6, 8}, {6, 7}, {7, 8}};
    ASSERT_EQ(out.size(), std::size(spans));
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Both ends belong to the run: 3 to 6 is 6 - 3 + 1 = 4 groups and hence 16 cards.
        const int groups = spans[i][1] - spans[i][0] + 1;
        EXPECT_EQ(out[i].main, groups) << i;
        EXPECT_EQ(out[i].count, 4 * groups) << i;
        // All groups have four cards, so the highest rank of the run is also its top.
        EXPECT_EQ(out[i].spare, spans[i][1]) << i;
        EXPECT_EQ(out[i].ids.front(), C(spans[i][0], 1)) << i;
    }
}

// Measures a play that is already on the table. A play that is not a run of bombs gives 0 for both
// values, also when it has eight cards like the eight fives; four nines, five tens and four jacks
// give 5 and 10.
TEST(ReviewConsecutiveBombs, Measure) {
    const struct {
        const char* name;
        std::vector<CardId> play;
        int largest;
        int top;
    } cases[] = {
        {"four jacks and a joker", Cat({Group(11, 4), {SJ}}), 0, 0},
        {"five threes and four fours", Cat({Group(3, 5), Group(4, 4)}), 5, 3},
        {"six threes and six fours", Cat({Group(4, 6), Group(3, 6)}), 6, 4},
        {"four kings and four aces", Cat({Group(1, 4), Group(13, 4)}), 4, 1},
        {"four-five-four", Cat({Group(9, 4), Group(10, 5), Group(11, 4)}), 5, 10},
        {"eight fives", Group(5, 8), 0, 0},
        {"seven cards", Group(5, 7), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CardRecord play = MakeRecord(c.play);
        // Neither starting value is a valid result, so the function has to write both, including
        // the zeros for plays that are no run.
        int largest = -1;
        int top = -1;
        CardRules::MeasureConsecutiveBombs(play, largest, top);
        EXPECT_EQ(largest, c.largest);
        EXPECT_EQ(top, c.top);
    }
}

}  // namespace
