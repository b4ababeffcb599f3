// The beating order and the play check, checked against values worked out by hand.

#include <gtest/gtest.h>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

namespace {

using namespace rulestest;
using T = PlayType;

struct BeatCase {
    const char* name;
    T prevType;
    int prevCount;
    std::uint32_t prevValue;
    T newType;
    int newCount;
    std::uint32_t newValue;
    bool beats;
};

constexpr std::uint32_t V(CardId c, std::uint8_t colour = 0, std::uint8_t group = 0) {
    return MakePlayValue(c, colour, group);
}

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

TEST(ReviewCanBeat, Ladder) {
    for (const auto& c : kBeatCases) {
        EXPECT_EQ(CardRules::CanBeat(c.prevType, c.prevCount, c.prevValue, c.newType, c.newCount,
                                     c.newValue),
                  c.beats)
            << c.name;
    }
}

// ---- Play check ----

struct PlayCase {
    const char* name;
    bool freeLead;
    std::vector<CardId> last;
    T lastType;
    std::vector<CardId> selection;
    bool playable;
    T outType;
    std::vector<CardId> sortedLast;       // empty: not checked
    std::vector<CardId> sortedSelection;  // empty: not checked
};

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
};

TEST(ReviewCanPlay, Cases) {
    for (const auto& c : kPlayCases) {
        SCOPED_TRACE(c.name);
        CardRecord last = MakeRecord(c.last);
        CardRecord sel = MakeRecord(c.selection);
        PlayType out = T::SevenOfAKind;
        JokerSubstitution subst{{{{9, 9}, {9, 9}, {9, 9}, {9, 9}}}};
        const JokerSubstitution before = subst;
        bool ok = CardRules::CanPlay(last.data(), sel.data(), c.lastType, out, c.freeLead, &subst);
        EXPECT_EQ(ok, c.playable);
        EXPECT_EQ(out, c.outType);
        // None of these selections needs a joker reading.
        EXPECT_EQ(subst, before);
        if (!c.sortedLast.empty()) {
            EXPECT_EQ(last, MakeRecord(c.sortedLast));
        }
        if (!c.sortedSelection.empty()) {
            EXPECT_EQ(sel, MakeRecord(c.sortedSelection));
        }
    }
}

TEST(ReviewCanPlay, SelectionReadWithThePreviousTypeAsHint) {
    const struct {
        std::vector<CardId> last;
        T lastType;
        T outType;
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
        CardRecord sel = MakeRecord({BJ, C(11, 1), C(12, 3), SJ, C(11, 2), C(12, 1)});
        PlayType out = T::Empty;
        JokerSubstitution subst{};
        EXPECT_TRUE(CardRules::CanPlay(last.data(), sel.data(), c.lastType, out, false, &subst));
        EXPECT_EQ(out, c.outType);
        EXPECT_EQ(subst, c.subst);
    }
    // A losing selection still reports its reading.
    CardRecord last = MakeRecord({C(1, 1), C(1, 2), C(1, 3), C(1, 4)});
    CardRecord sel = MakeRecord({C(3, 1), C(3, 2), C(4, 1), SJ});
    PlayType out = T::Single;
    JokerSubstitution subst{};
    EXPECT_FALSE(CardRules::CanPlay(last.data(), sel.data(), T::Bomb, out, false, &subst));
    EXPECT_EQ(out, T::Empty);
    EXPECT_EQ(subst, (JokerSubstitution{{{{SJ, 4}, {0, 0}, {0, 0}, {0, 0}}}}));
}

}  // namespace
