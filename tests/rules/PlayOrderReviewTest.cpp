// The beating order and the play check, checked against values worked out by hand.

#include <gtest/gtest.h>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

namespace {

using namespace rulestest;
using T = PlayType;

// One row for CanBeat: the play on the table, the play offered against it, and whether the offer
// should win. The rows hand over type, count and packed value directly, so the ladder is checked
// without any cards being classified first.
struct BeatCase {
    const char* name;
    // Empty as the previous type stands for a lead: the named plays tried there win, while Empty,
    // Invalid and the unknown code 12 are refused. Invalid as the previous type is different,
    // since the row with a single loses to it and the four jokers still win.
    T prevType;
    // Ordinary plays need equal counts, so three pairs (6) do not beat two pairs (4) even with a
    // higher top card. For bombs the count comes before the rank: five threes beat four aces, and
    // four twos lose to five threes.
    int prevCount;
    // Packed by V. Suits do not break ties: the ace of suit 4 on the ace of suit 1 is expected to
    // lose. A lone joker is entered as rank 3, so it ties with a natural three in both directions.
    std::uint32_t prevValue;
    T newType;
    int newCount;
    // What decides depends on the type: rank for ordinary plays, colour for five-ten-kings, and
    // largest group before rank for bomb straights of equal count. With ten cards, group 6 topped
    // by a three beats group 5 topped by a four.
    std::uint32_t newValue;
    // Strictly better is required, so a row that puts equal plays against each other expects
    // false.
    bool beats;
};

// Short form for the packed value in the tables. Colour is given for five-ten-kings, where 0 means
// mixed suits and loses to colour 1. Group is given for bomb straights and holds the size of the
// largest group. Other plays leave both at 0.
constexpr std::uint32_t V(CardId c, std::uint8_t colour = 0, std::uint8_t group = 0) {
    return MakePlayValue(c, colour, group);
}

// Rows run from the edge types through ordinary plays and five-ten-kings up to the bomb families,
// often with the reverse pairing too, so a comparison that is wrong in one direction shows up. The
// row with groups 0x7F and 0x80 needs an unsigned compare: as signed bytes 0x80 would be -128 and
// lose, and its card, a three against a four, cannot win the case either.
const BeatCase kBeatCases[] = {
    {"four jokers after four jokers", T::FourJokers, 4, V(BJ), T::FourJokers, 4, V(BJ), false},
    {"eight after four jokers", T::FourJokers, 4, V(BJ), T::EightOfAKind, 8, V(2), false},
    {"four jokers on eight", T::EightOfAKind, 8, V(2), T::FourJokers, 4, V(BJ), true},
    {"four jokers on invalid", T::Invalid, 0, 0, T::FourJokers, 4, V(BJ), true},
    {"single on invalid", T::Invalid, 0, 0, T::Single, 1, V(2), false},
    {"invalid on single", T::Single, 1, V(3), T::Invalid, 2, 0, false},
    {"empty on single", T::Single, 1, V(3), T::Empty, 0, 0, false},
    {"empty lead with empty", T::Empty, 0, 0, T::Empty, 0, 0, false},
    {"empty lead with invalid", T::Empty, 0, 0, T::Invalid, 2, 0, false},
    {"lead a lone joker", T::Empty, 0, 0, T::Single, 1, V(3), true},
    {"lead an eight", T::Empty, 0, 0, T::EightOfAKind, 8, V(5), true},
    {"lead four jokers", T::Empty, 0, 0, T::FourJokers, 4, V(BJ), true},
    {"lead an unknown code", T::Empty, 0, 0, static_cast<T>(12), 1, V(5), false},
    {"two on ace", T::Single, 1, V(C(1, 4)), T::Single, 1, V(C(2, 1)), true},
    {"ace on king", T::Single, 1, V(C(13, 4)), T::Single, 1, V(C(1, 1)), true},
    {"ace on ace", T::Single, 1, V(C(1, 1)), T::Single, 1, V(C(1, 4)), false},
    {"lone joker on king", T::Single, 1, V(C(13, 1)), T::Single, 1, V(3), false},
    {"three on lone joker", T::Single, 1, V(3), T::Single, 1, V(C(3, 4)), false},
    {"sixes on five and joker", T::Pair, 2, V(C(5, 1)), T::Pair, 2, V(C(6, 1)), true},
    {"natural threes on two jokers", T::Pair, 2, V(3), T::Pair, 2, V(C(3, 2)), false},
    {"two jokers on natural threes", T::Pair, 2, V(C(3, 2)), T::Pair, 2, V(3), false},
    {"fours on two jokers", T::Pair, 2, V(3), T::Pair, 2, V(C(4, 1)), true},
    {"pair on single", T::Single, 1, V(3), T::Pair, 2, V(C(2, 1)), false},
    {"triple straight on triple", T::Triple, 3, V(3), T::TripleStraight, 6, V(C(1, 1)), false},
    {"two pairs on three pairs", T::PairStraight, 6, V(C(5, 1)), T::PairStraight, 4, V(C(1, 1)),
     false},
    {"three pairs on two pairs", T::PairStraight, 4, V(C(4, 1)), T::PairStraight, 6, V(C(1, 1)),
     false},
    {"higher three pairs", T::PairStraight, 6, V(C(5, 1)), T::PairStraight, 6, V(C(6, 1)), true},
    {"five-ten-king on three pairs", T::PairStraight, 6, V(C(5, 1)), T::FiveTenKing, 3, V(C(13, 1)),
     true},
    {"mixed five-ten-king on mixed", T::FiveTenKing, 3, V(C(13, 1)), T::FiveTenKing, 3, V(C(13, 2)),
     false},
    {"colour 1 on mixed", T::FiveTenKing, 3, V(C(13, 2)), T::FiveTenKing, 3, V(C(13, 1), 1), true},
    {"mixed on colour 1", T::FiveTenKing, 3, V(C(13, 1), 1), T::FiveTenKing, 3, V(C(13, 2)), false},
    {"colour 4 on colour 3", T::FiveTenKing, 3, V(C(13, 3), 3), T::FiveTenKing, 3, V(C(13, 4), 4),
     true},
    {"colour 3 on colour 3", T::FiveTenKing, 3, V(C(13, 3), 3), T::FiveTenKing, 3, V(C(13, 3), 3),
     false},
    {"colour 1 on colour 2", T::FiveTenKing, 3, V(C(13, 2), 2), T::FiveTenKing, 3, V(C(13, 1), 1),
     false},
    {"bomb on five-ten-king", T::FiveTenKing, 3, V(C(13, 4), 4), T::Bomb, 4, V(C(3, 1)), true},
    {"bomb straight on five-ten-king", T::FiveTenKing, 3, V(SJ, 4), T::BombStraight, 8,
     V(C(4, 1), 0, 4), true},
    {"seven on five-ten-king", T::FiveTenKing, 3, V(SJ), T::SevenOfAKind, 7, V(C(3, 1)), true},
    {"single on five-ten-king", T::FiveTenKing, 3, V(SJ), T::Single, 1, V(C(2, 1)), false},
    {"five-ten-king on bomb", T::Bomb, 4, V(C(3, 1)), T::FiveTenKing, 3, V(C(13, 4), 4), false},
    {"five threes on four aces", T::Bomb, 4, V(C(1, 1)), T::Bomb, 5, V(C(3, 1)), true},
    {"four aces on four kings", T::Bomb, 4, V(C(13, 1)), T::Bomb, 4, V(C(1, 1)), true},
    {"four aces on four aces", T::Bomb, 4, V(C(1, 1)), T::Bomb, 4, V(C(1, 2)), false},
    {"four twos on five threes", T::Bomb, 5, V(C(3, 1)), T::Bomb, 4, V(C(2, 1)), false},
    {"seven on twelve-card bomb", T::Bomb, 12, V(C(2, 1)), T::SevenOfAKind, 7, V(C(3, 1)), true},
    {"bomb straight on bomb", T::Bomb, 12, V(C(2, 1)), T::BombStraight, 8, V(C(4, 1), 0, 4), true},
    {"eight on bomb", T::Bomb, 12, V(C(2, 1)), T::EightOfAKind, 8, V(C(3, 1)), true},
    {"bomb straight on seven", T::SevenOfAKind, 7, V(C(2, 1)), T::BombStraight, 8, V(C(4, 1), 0, 4),
     true},
    {"higher seven", T::SevenOfAKind, 7, V(C(5, 1)), T::SevenOfAKind, 7, V(C(6, 1)), true},
    {"lower seven", T::SevenOfAKind, 7, V(C(6, 1)), T::SevenOfAKind, 7, V(C(5, 1)), false},
    {"bomb on seven", T::SevenOfAKind, 7, V(C(3, 1)), T::Bomb, 12, V(C(2, 1)), false},
    {"eight on seven", T::SevenOfAKind, 7, V(C(2, 1)), T::EightOfAKind, 8, V(C(3, 1)), true},
    {"six threes four fours on five and five", T::BombStraight, 10, V(C(4, 1), 0, 5),
     T::BombStraight, 10, V(C(3, 1), 0, 6), true},
    {"five and five on six threes four fours", T::BombStraight, 10, V(C(3, 1), 0, 6),
     T::BombStraight, 10, V(C(4, 1), 0, 5), false},
    {"K-A on Q-K", T::BombStraight, 8, V(C(13, 1), 0, 4), T::BombStraight, 8, V(C(1, 1), 0, 4),
     true},
    {"Q-K on K-A", T::BombStraight, 8, V(C(1, 1), 0, 4), T::BombStraight, 8, V(C(13, 1), 0, 4),
     false},
    {"equal bomb straights", T::BombStraight, 8, V(C(1, 1), 0, 4), T::BombStraight, 8,
     V(C(1, 3), 0, 4), false},
    {"more cards in a bomb straight", T::BombStraight, 9, V(C(1, 1), 0, 5), T::BombStraight, 12,
     V(C(4, 1), 0, 4), true},
    {"fewer cards in a bomb straight", T::BombStraight, 12, V(C(4, 1), 0, 4), T::BombStraight, 9,
     V(C(1, 1), 0, 5), false},
    {"group sizes compare unsigned", T::BombStraight, 8, V(C(4, 1), 0, 0x7F), T::BombStraight, 8,
     V(C(3, 1), 0, 0x80), true},
    {"seven on bomb straight", T::BombStraight, 8, V(C(4, 1), 0, 4), T::SevenOfAKind, 7, V(C(2, 1)),
     false},
    {"bomb on bomb straight", T::BombStraight, 8, V(C(4, 1), 0, 4), T::Bomb, 12, V(C(2, 1)), false},
    {"eight on bomb straight", T::BombStraight, 24, V(C(8, 1), 0, 4), T::EightOfAKind, 8,
     V(C(3, 1)), true},
    {"higher eight", T::EightOfAKind, 8, V(C(1, 1)), T::EightOfAKind, 8, V(C(2, 1)), true},
    {"lower eight", T::EightOfAKind, 8, V(C(2, 1)), T::EightOfAKind, 8, V(C(1, 1)), false},
    {"bomb straight on eight", T::EightOfAKind, 8, V(C(3, 1)), T::BombStraight, 24,
     V(C(8, 1), 0, 4), false},
    {"seven on eight", T::EightOfAKind, 8, V(C(3, 1)), T::SevenOfAKind, 7, V(C(2, 1)), false},
    {"unknown code on itself", static_cast<T>(12), 2, V(C(5, 1)), static_cast<T>(12), 2, V(C(6, 1)),
     true},
    {"bomb on unknown code", static_cast<T>(12), 2, V(C(5, 1)), T::Bomb, 4, V(C(3, 1)), true},
    {"only the lowest value byte ranks", T::Single, 1, V(C(6, 1)) | 0xFF000000u, T::Single, 1,
     V(C(7, 1)), true},
};

// Calls CanBeat once for each row. EXPECT_EQ does not stop the loop, so one run lists all wrong
// rows, and the row name in the message tells them apart.
TEST(ReviewCanBeat, Ladder) {
    for (const auto& c : kBeatCases) {
        EXPECT_EQ(CardRules::CanBeat(c.prevType, c.prevCount, c.prevValue, c.newType, c.newCount,
                                     c.newValue),
                  c.beats)
            << c.name;
    }
}

// ---- Play check ----

const JokerSubstitution kUntouched{{{{9, 9}, {9, 9}, {9, 9}, {9, 9}}}};

// One row for CanPlay, which works on real cards: it classifies the selection, compares it with
// the previous play, sorts records in place and reports the type and the joker reading. The fields
// after the inputs state each of these results.
struct PlayCase {
    const char* name;
    // When true the previous play does not matter and any valid play may be led. The rows then
    // expect false only for an empty selection or one that forms no play, such as a five with a
    // six.
    bool freeLead;
    // Given in scrambled order in several rows, because CanPlay has to sort the cards itself
    // before it can recognise them.
    std::vector<CardId> last;
    // The caller's own statement of the previous type. It is needed because cards with jokers can
    // be read in more than one way, and it also steers how the selection is read. On a free lead
    // it does not bind: with Bomb given here, 3-3-4-4 still comes out as PairStraight.
    T lastType;
    std::vector<CardId> selection;
    bool playable;
    // Empty whenever the play is refused, even if the selection is a proper play by itself, such
    // as a pair of fives on a pair of sixes.
    T outType;
    std::vector<CardId> sortedLast;        // empty: not checked
    std::vector<CardId> sortedSelection;   // empty: not checked
    // Rows that leave this out get kUntouched and so demand that CanPlay writes nothing. Among the
    // rows with jokers in the selection, those forming straights fill it in; pairs, bombs and the
    // four jokers leave it alone. Each entry holds a joker and the rank it stands for, with the
    // ace as 1.
    JokerSubstitution subst = kUntouched;  // kUntouched: no joker reading needed
};

// In the twelve-pair row the selection has 20 natural cards and four jokers. The jokers become an
// ace, two threes and an eight, which gives 3-3 up to A-A, the same top rank as the natural play,
// so it ties and is refused. In the nine-triple row 23 naturals and four jokers give 6-6-6 up to
// A-A-A, which beats a run ending at the jack.
const PlayCase kPlayCases[] = {
    {"free lead, invalid", true, {}, T::Empty, {C(5, 1), C(6, 1)}, false, T::Empty, {}, {}},
    {"free lead, nothing", true, {}, T::Empty, {}, false, T::Empty, {}, {}},
    {"free lead, a single", true, {}, T::Empty, {C(5, 1)}, true, T::Single, {}, {}},
    // On a free lead the previous record is neither read nor sorted.
    {"free lead, previous record left alone",
     true,
     {C(6, 2), C(2, 1), C(6, 1)},
     T::Triple,
     {C(5, 1)},
     true,
     T::Single,
     {C(6, 2), C(2, 1), C(6, 1)},
     {}},
    {"free lead, four jokers",
     true,
     {},
     T::Empty,
     {BJ, SJ, SJ, BJ},
     true,
     T::FourJokers,
     {},
     {SJ, SJ, BJ, BJ}},
    {"free lead, the last type is only a hint",
     true,
     {},
     T::Bomb,
     {C(4, 1), C(3, 2), C(4, 2), C(3, 1)},
     true,
     T::PairStraight,
     {},
     {C(3, 1), C(3, 2), C(4, 1), C(4, 2)}},
    // Played as consecutive pairs, measured by its classification without hint: triples
    // topped by a four.
    {"previous type from the caller",
     false,
     {SJ, C(3, 1), BJ, C(4, 1), SJ, C(3, 2)},
     T::PairStraight,
     {C(5, 2), C(4, 2), C(3, 3), C(4, 3), C(3, 4), C(5, 3)},
     true,
     T::PairStraight,
     {C(3, 1), C(3, 2), C(4, 1), SJ, SJ, BJ},
     {C(3, 3), C(3, 4), C(4, 2), C(4, 3), C(5, 2), C(5, 3)}},
    {"natural triples against consecutive pairs",
     false,
     {SJ, C(3, 1), BJ, C(4, 1), SJ, C(3, 2)},
     T::PairStraight,
     {C(6, 1), C(6, 2), C(6, 3), C(7, 1), C(7, 2), C(7, 3)},
     false,
     T::Empty,
     {},
     {}},
    {"lower pair", false, {C(6, 1), C(6, 2)}, T::Pair, {C(5, 1), C(5, 2)}, false, T::Empty, {}, {}},
    {"higher pair with a joker",
     false,
     {C(6, 1), C(6, 2)},
     T::Pair,
     {SJ, C(7, 2)},
     true,
     T::Pair,
     {},
     {C(7, 2), SJ}},
    {"four jokers on a bomb",
     false,
     {C(9, 1), C(9, 2), C(9, 3), C(9, 4)},
     T::Bomb,
     {SJ, BJ, SJ, BJ},
     true,
     T::FourJokers,
     {},
     {}},
    {"single on a pair", false, {C(6, 1), C(6, 2)}, T::Pair, {C(2, 1)}, false, T::Empty, {}, {}},
    // Bombs with jokers rank with natural bombs of their size and rank.
    {"kings with jokers on natural kings",
     false,
     Group(13, 4),
     T::Bomb,
     {C(13, 1), SJ, C(13, 2), BJ},
     false,
     T::Empty,
     {},
     {}},
    {"natural kings on kings with jokers",
     false,
     {C(13, 1), SJ, C(13, 2), BJ},
     T::Bomb,
     Group(13, 4),
     false,
     T::Empty,
     {},
     {}},
    {"natural aces on kings with jokers",
     false,
     {C(13, 1), SJ, C(13, 2), BJ},
     T::Bomb,
     Group(1, 4),
     true,
     T::Bomb,
     {},
     {}},
    {"a three and four jokers on four aces",
     false,
     Group(1, 4),
     T::Bomb,
     {SJ, BJ, SJ, BJ, C(3, 1)},
     true,
     T::Bomb,
     {},
     {C(3, 1), SJ, SJ, BJ, BJ}},
    {"six fives and a joker on seven threes",
     false,
     Group(3, 7),
     T::SevenOfAKind,
     Cat({Group(5, 6), {SJ}}),
     false,
     T::Empty,
     {},
     {}},
    {"twelve-card bomb of twos on seven threes",
     false,
     Group(3, 7),
     T::SevenOfAKind,
     Cat({Group(2, 8), {SJ, BJ, SJ, BJ}}),
     false,
     T::Empty,
     {},
     {}},
    {"seven threes on three threes and four jokers",
     false,
     Cat({Group(3, 3), {SJ, BJ, SJ, BJ}}),
     T::Bomb,
     Group(3, 7),
     true,
     T::SevenOfAKind,
     {},
     {}},
    {"seven threes on seven fives and a joker",
     false,
     Cat({Group(5, 7), {BJ}}),
     T::Bomb,
     Group(3, 7),
     true,
     T::SevenOfAKind,
     {},
     {}},
    {"twelve-card bomb of twos on eight threes",
     false,
     Group(3, 8),
     T::EightOfAKind,
     Cat({Group(2, 8), {SJ, BJ, SJ, BJ}}),
     false,
     T::Empty,
     {},
     {}},
    // Ordinary plays with jokers tie with natural plays of the same top rank.
    {"natural 3-3-4-4 on 3-3-4 and a joker",
     false,
     {C(3, 1), C(3, 2), C(4, 1), SJ},
     T::PairStraight,
     {C(3, 3), C(3, 4), C(4, 2), C(4, 3)},
     false,
     T::Empty,
     {},
     {}},
    {"natural threes on three jokers",
     false,
     {SJ, BJ, SJ},
     T::Triple,
     Group(3, 3),
     false,
     T::Empty,
     {},
     {}},
    {"fours on three jokers", false, {SJ, BJ, SJ}, T::Triple, Group(4, 3), true, T::Triple, {}, {}},
    {"twelve pairs with jokers on natural twelve pairs",
     false,
     Cat({Group(3, 2), Group(4, 2), Group(5, 2), Group(6, 2), Group(7, 2), Group(8, 2), Group(9, 2),
          Group(10, 2), Group(11, 2), Group(12, 2), Group(13, 2), Group(1, 2)}),
     T::PairStraight,
     Cat({Group(4, 2),
          Group(5, 2),
          Group(6, 2),
          Group(7, 2),
          {C(8, 3)},
          Group(9, 2),
          Group(10, 2),
          Group(11, 2),
          Group(12, 2),
          Group(13, 2),
          {C(1, 3)},
          {SJ, BJ, SJ, BJ}}),
     false,
     T::Empty,
     {},
     {},
     {{{{SJ, 1}, {SJ, 3}, {BJ, 3}, {BJ, 8}}}}},
    {"nine triples to the ace with jokers on nine triples to the jack",
     false,
     Cat({Group(3, 3), Group(4, 3), Group(5, 3), Group(6, 3), Group(7, 3), Group(8, 3), Group(9, 3),
          Group(10, 3), Group(11, 3)}),
     T::TripleStraight,
     Cat({Group(6, 3),
          Group(7, 3),
          Group(8, 3),
          Group(9, 2),
          Group(10, 3),
          Group(11, 3),
          Group(12, 3),
          Group(13, 3),
          {SJ, SJ, BJ, BJ}}),
     true,
     T::TripleStraight,
     {},
     {},
     {{{{SJ, 1}, {SJ, 1}, {BJ, 1}, {BJ, 9}}}}},
    // The previous play's type picks the reading of K-K-A-A with both jokers.
    {"K-K-A-A and jokers on 3-3-4-4-5-5",
     false,
     {C(3, 1), C(3, 2), C(4, 1), C(4, 2), C(5, 1), C(5, 2)},
     T::PairStraight,
     {C(13, 1), C(13, 2), C(1, 1), C(1, 2), SJ, BJ},
     true,
     T::PairStraight,
     {},
     {},
     {{{{SJ, 12}, {BJ, 12}, {0, 0}, {0, 0}}}}},
    {"K-K-A-A and jokers on Q-Q-Q-K-K-K",
     false,
     Cat({Group(12, 3), Group(13, 3)}),
     T::TripleStraight,
     {C(13, 1), C(13, 2), C(1, 1), C(1, 2), SJ, BJ},
     true,
     T::TripleStraight,
     {},
     {},
     {{{{SJ, 1}, {BJ, 13}, {0, 0}, {0, 0}}}}},
    {"K-K-A-A and jokers on 3-3-4-4",
     false,
     {C(3, 1), C(3, 2), C(4, 1), C(4, 2)},
     T::PairStraight,
     {C(13, 1), C(13, 2), C(1, 1), C(1, 2), SJ, BJ},
     false,
     T::Empty,
     {},
     {},
     {{{{SJ, 12}, {BJ, 12}, {0, 0}, {0, 0}}}}},
};

// Runs each row through CanPlay and checks the answer, the type, the joker reading and, where
// given, the sorted order of both records.
TEST(ReviewCanPlay, Cases) {
    for (const auto& c : kPlayCases) {
        SCOPED_TRACE(c.name);
        // Both records are built anew for each row because CanPlay may reorder them, and the table
        // itself must stay unchanged.
        CardRecord last = MakeRecord(c.last);
        CardRecord sel = MakeRecord(c.selection);
        // Starts as a type that few rows expect, so a row expecting Empty or another type fails if
        // CanPlay returns without writing it.
        PlayType out = T::SevenOfAKind;
        // Starts filled with nines, which makes two things visible: a write where none is due, and
        // leftovers in unused entries. K-K-A-A with two jokers expects its last two entries to be
        // {0, 0}, so those must be cleared and not just skipped.
        JokerSubstitution subst = kUntouched;
        bool ok = CardRules::CanPlay(last.data(), sel.data(), c.lastType, out, c.freeLead, &subst);
        EXPECT_EQ(ok, c.playable);
        EXPECT_EQ(out, c.outType);
        EXPECT_EQ(subst, c.subst);
        // Compared after the call, since the sorting is a side effect of it. In the free lead row
        // that fills this in, the expected order is the unsorted input, which proves the record
        // was not touched.
        if (!c.sortedLast.empty()) {
            EXPECT_EQ(last, MakeRecord(c.sortedLast));
        }
        // Expected order is by rank, then suit, with jokers last and small ones before big ones,
        // as in 3, SJ, SJ, BJ, BJ.
        if (!c.sortedSelection.empty()) {
            EXPECT_EQ(sel, MakeRecord(c.sortedSelection));
        }
    }
}

// Plays the same six cards, J-J-Q-Q and two jokers, on two different straights and expects a
// different reading each time. It then checks that a refused selection still fills in its joker
// reading.
TEST(ReviewCanPlay, SelectionReadWithThePreviousTypeAsHint) {
    const struct {
        std::vector<CardId> last;
        T lastType;
        T outType;
        // Against pairs both jokers become kings, giving J-J-Q-Q-K-K, the highest run available.
        // Against triples they become a jack and a queen, giving J-J-J-Q-Q-Q.
        JokerSubstitution subst;
    } cases[] = {
        {{C(3, 1), C(3, 2), C(4, 1), C(4, 2), C(5, 1), C(5, 2)},
         T::PairStraight,
         T::PairStraight,
         {{{{SJ, 13}, {BJ, 13}, {0, 0}, {0, 0}}}}},
        {{C(3, 1), C(3, 2), C(3, 3), C(4, 1), C(4, 2), C(4, 3)},
         T::TripleStraight,
         T::TripleStraight,
         {{{{SJ, 11}, {BJ, 12}, {0, 0}, {0, 0}}}}},
    };
    for (const auto& c : cases) {
        CardRecord last = MakeRecord(c.last);
        // Scrambled on purpose, with the big joker first, while the expected reading lists the
        // small joker first. The order must therefore come from the sorted record and not from the
        // order of selection.
        CardRecord sel = MakeRecord({BJ, C(11, 1), C(12, 3), SJ, C(11, 2), C(12, 1)});
        PlayType out = T::Empty;
        JokerSubstitution subst{};
        EXPECT_TRUE(CardRules::CanPlay(last.data(), sel.data(), c.lastType, out, false, &subst));
        EXPECT_EQ(out, c.outType);
        EXPECT_EQ(subst, c.subst);
    }
    // A losing selection still reports its reading.
    CardRecord last = MakeRecord({C(1, 1), C(1, 2), C(1, 3), C(1, 4)});
    // Three, three, four and a joker can only be completed as 3-3-4-4, so the joker stands for a
    // four. As an ordinary play it cannot beat the four aces.
    CardRecord sel = MakeRecord({C(3, 1), C(3, 2), C(4, 1), SJ});
    PlayType out = T::Single;
    JokerSubstitution subst{};
    // The hint is Bomb, which this selection does not match, yet it is still read as a straight.
    // The type is reset to Empty while the reading stays, so a caller must use the return value,
    // not the reading, to tell whether the play is allowed.
    EXPECT_FALSE(CardRules::CanPlay(last.data(), sel.data(), T::Bomb, out, false, &subst));
    EXPECT_EQ(out, T::Empty);
    EXPECT_EQ(subst, (JokerSubstitution{{{{SJ, 4}, {0, 0}, {0, 0}, {0, 0}}}}));
}

// ---- Whole plays against each other ----

struct RankedPlay {
    // Shown in failure messages as "new play on previous play", since one wrong rule can break
    // many pairs at once.
    const char* name;
    std::vector<CardId> cards;
    // Checked against Classify and also passed to CanPlay as the previous type. Jokers raise the
    // count of a bomb but do not make a seven or an eight: three threes and four jokers are seven
    // cards and still a Bomb, which ranks below seven natural threes.
    T type;
};

// Each play beats every play above it in the list and nothing else: one ordinary play, then the
// five-ten-kings by colour, bombs by size then rank, sevens, bomb straights by count, largest
// group and rank, eights, the four jokers.
const RankedPlay kLadder[] = {
    {"single two", {C(2, 1)}, T::Single},
    {"mixed five-ten-king", {C(5, 1), C(10, 2), C(13, 1)}, T::FiveTenKing},
    {"five-king of colour 1 and a joker", {C(5, 1), C(13, 1), SJ}, T::FiveTenKing},
    {"five-ten-king of colour 2", {C(5, 2), C(10, 2), C(13, 2)}, T::FiveTenKing},
    {"five-ten-king of colour 4", {C(5, 4), C(10, 4), C(13, 4)}, T::FiveTenKing},
    {"four threes", Group(3, 4), T::Bomb},
    {"two kings and two jokers", {C(13, 1), C(13, 2), SJ, BJ}, T::Bomb},
    {"four twos", Group(2, 4), T::Bomb},
    {"four threes and a joker", Cat({Group(3, 4), {SJ}}), T::Bomb},
    {"six fours", Group(4, 6), T::Bomb},
    {"three threes and four jokers", Cat({Group(3, 3), {SJ, SJ, BJ, BJ}}), T::Bomb},
    {"seven twos and a joker", Cat({Group(2, 7), {BJ}}), T::Bomb},
    {"eight threes and four jokers", Cat({Group(3, 8), {SJ, SJ, BJ, BJ}}), T::Bomb},
    {"eight twos and four jokers", Cat({Group(2, 8), {SJ, SJ, BJ, BJ}}), T::Bomb},
    {"seven threes", Group(3, 7), T::SevenOfAKind},
    {"seven twos", Group(2, 7), T::SevenOfAKind},
    {"3333 4444", Cat({Group(3, 4), Group(4, 4)}), T::BombStraight},
    {"KKKK AAAA", Cat({Group(13, 4), Group(1, 4)}), T::BombStraight},
    {"33333 4444", Cat({Group(3, 5), Group(4, 4)}), T::BombStraight},
    {"3333 44444", Cat({Group(3, 4), Group(4, 5)}), T::BombStraight},
    {"KKKK AAAAA", Cat({Group(13, 4), Group(1, 5)}), T::BombStraight},
    {"33333 44444", Cat({Group(3, 5), Group(4, 5)}), T::BombStraight},
    {"333333 4444", Cat({Group(3, 6), Group(4, 4)}), T::BombStraight},
    {"3333 4444 5555", Cat({Group(3, 4), Group(4, 4), Group(5, 4)}), T::BombStraight},
    {"27 cards 8-8-7-4", Cat({Group(3, 8), Group(4, 8), Group(5, 7), Group(6, 4)}),
     T::BombStraight},
    {"eight threes", Group(3, 8), T::EightOfAKind},
    {"eight twos", Group(2, 8), T::EightOfAKind},
    {"four jokers", {SJ, SJ, BJ, BJ}, T::FourJokers},
};

// Ordinary plays: a play beats another only in the same group (type and size) and further down
// in it; plays on the same step tie.
struct OrdinaryPlay {
    const char* name;
    std::vector<CardId> cards;
    T type;
    // Number shared by plays that may be compared. Type alone is not enough, as 3-3-4-4 is in
    // group 3 and 3-3-4-4-5-5 in group 4. Size alone is not enough either, as groups 4 and 5 both
    // hold six-card plays.
    int group;
    // Order by top rank inside the group. Equal steps mean a tie: 3-3-4 with a joker and natural
    // 3-3-4-4 are both step 0, so neither beats the other. Steps from different groups have no
    // relation.
    int step;
};

// Groups with several rows hold low and high plays, and where jokers appear they stand beside
// natural cards of the same or a nearby rank. Group 6 has one row, which must neither beat nor
// lose to anything else here.
const OrdinaryPlay kOrdinary[] = {
    {"lone big joker", {BJ}, T::Single, 0, 0},
    {"single three", {C(3, 4)}, T::Single, 0, 0},
    {"single ace", {C(1, 1)}, T::Single, 0, 1},
    {"single two", {C(2, 1)}, T::Single, 0, 2},
    {"two jokers", {SJ, BJ}, T::Pair, 1, 0},
    {"two threes", {C(3, 1), C(3, 2)}, T::Pair, 1, 0},
    {"four and a joker", {C(4, 1), SJ}, T::Pair, 1, 1},
    {"two twos", {C(2, 1), C(2, 3)}, T::Pair, 1, 2},
    {"three jokers", {SJ, BJ, SJ}, T::Triple, 2, 0},
    {"three kings", Group(13, 3), T::Triple, 2, 1},
    {"two twos and a joker", {C(2, 1), C(2, 2), BJ}, T::Triple, 2, 2},
    {"3-3-4 and a joker", {C(3, 1), C(3, 2), C(4, 1), SJ}, T::PairStraight, 3, 0},
    {"3-3-4-4", {C(3, 3), C(3, 4), C(4, 2), C(4, 3)}, T::PairStraight, 3, 0},
    {"K-K-A-A", {C(13, 1), C(13, 2), C(1, 1), C(1, 2)}, T::PairStraight, 3, 1},
    {"3-3-4-4-5-5", Cat({Group(3, 2), Group(4, 2), Group(5, 2)}), T::PairStraight, 4, 0},
    {"Q-Q-K-K-A-A", Cat({Group(12, 2), Group(13, 2), Group(1, 2)}), T::PairStraight, 4, 1},
    {"3-3-3-4-4-4", Cat({Group(3, 3), Group(4, 3)}), T::TripleStraight, 5, 0},
    {"K-K-K-A-A-A", Cat({Group(13, 3), Group(1, 3)}), T::TripleStraight, 5, 1},
    {"3 to 5 in triples", Cat({Group(3, 3), Group(4, 3), Group(5, 3)}), T::TripleStraight, 6, 0},
};

// Tests the whole ladder as a strict order, using every ordered pair of rows. A new row has to go
// in at its exact rank, because its position alone decides the expected results.
TEST(ReviewCanPlay, LadderOfBombs) {
    const int n = static_cast<int>(std::size(kLadder));
    // Classification is checked first, without a hint. If a row is already misread here, its
    // failures in the pair loop below follow from that and not from the comparison.
    for (int i = 0; i < n; ++i) {
        CardRecord cards = MakeRecord(kLadder[i].cards);
        EXPECT_EQ(
            CardRules::Classify(cards.data(), CardRules::CountCards(cards.data(), kCardSlots)).type,
            kLadder[i].type)
            << kLadder[i].name;
    }
    for (int i = 0; i < n; ++i) {
        // Starts at 0 and not at i + 1, so the test also covers weaker plays on stronger ones and
        // each play on itself. All of these must be refused.
        for (int j = 0; j < n; ++j) {
            // Built again for every pair, as CanPlay sorts in place and a reused record would no
            // longer have the order written in the table.
            CardRecord last = MakeRecord(kLadder[i].cards);
            CardRecord sel = MakeRecord(kLadder[j].cards);
            PlayType out = T::Invalid;
            // The joker reading is not wanted here, and a null pointer is accepted for it. The
            // position test gives the answer: at i = 18, 33333 4444 loses to j = 19, 3333 44444,
            // since both have nine cards and a largest group of five, but the five are fours.
            EXPECT_EQ(
                CardRules::CanPlay(last.data(), sel.data(), kLadder[i].type, out, false, nullptr),
                j > i)
                << kLadder[j].name << " on " << kLadder[i].name;
        }
    }
}

// Compares every ordinary play with every other and with itself, which shows that a higher rank
// does not help across types or sizes: two twos do not beat a single three.
TEST(ReviewCanPlay, OrdinaryPlaysOnlyWithinTheirTypeAndSize) {
    for (const auto& prev : kOrdinary) {
        for (const auto& next : kOrdinary) {
            CardRecord last = MakeRecord(prev.cards);
            CardRecord sel = MakeRecord(next.cards);
            PlayType out = T::Invalid;
            // Both conditions matter. K-K-A-A on 3-3-4-4 is group 3, step 1 over 0, and wins; on
            // 3-3-4-4-5-5 the group differs and it is refused despite the higher top card.
            const bool beats = next.group == prev.group && next.step > prev.step;
            EXPECT_EQ(CardRules::CanPlay(last.data(), sel.data(), prev.type, out, false, nullptr),
                      beats)
                << next.name << " on " << prev.name;
            // Since the variable starts as Invalid, this also proves that a refusal writes Empty.
            // On a win the type must be that of the new play.
            EXPECT_EQ(out, beats ? next.type : T::Empty) << next.name << " on " << prev.name;
        }
    }
}

}  // namespace
