// Classification, beating order and play check compared, on random plays, with a slow literal
// model written step by step from the rules: exchange sort, the tests by card count in their
// order, every assignment of points to the jokers, the ladder rule by rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

namespace {

using namespace rulestest;
using T = PlayType;

// Ranks the ace (114) above the king (113) and leaves a gap before the two (116), so a two never
// continues a run. Id 18 leaves remainder 5 and becomes 17 % 13 + 101 = 105, a five. An empty slot
// ranks 0, below every card.
int Rank(CardId id) {
    if (id == 0) return 0;
    if (id <= 52) return id % 13 == 1 ? 114 : id % 13 == 2 ? 116 : (id - 1) % 13 + 101;
    return id == SJ ? 118 : id == BJ ? 120 : id == 55 ? 103 : 200;
}
bool Joker(CardId id) {
    return id == SJ || id == BJ;
}
int Colour(CardId id) {
    // Ids run in blocks of 13 per colour: 13 gives 12 / 13 + 1 = 1, and 14 gives 2. Jokers have
    // colour 0.
    return id >= 1 && id <= 52 ? (id - 1) / 13 + 1 : 0;
}

void ExchangeSort(CardId* c, int n) {
    for (int p = 0; p + 1 < n; ++p)
        for (int i = p + 1; i < n; ++i) {
            // A zero is never swapped: it is skipped here, and as c[p] its rank 0 is below that of
            // any card. Empty slots keep their index while the cards sort around them, and Expand
            // needs this to find the slots of its jokers.
            if (c[i] == 0) continue;
            // Equal ranks are ordered by id, which makes the sorted order unique; the tests
            // compare it card by card.
            if (Rank(c[p]) > Rank(c[i]) || (Rank(c[p]) == Rank(c[i]) && c[p] > c[i]))
                std::swap(c[p], c[i]);
        }
}

// Needs sorted input, where jokers follow the naturals: the last natural sets the rank the other
// naturals must share. Jokers alone, or an empty slot in that place, fail and leave d untouched.
bool SameRank(CardId& d, const CardId* c, int n) {
    if (n > 27) return false;
    int last = n - 1;
    while (last >= 0 && Joker(c[last])) --last;
    if (last < 0 || c[last] == 0) return false;
    for (int i = 0; i < n; ++i)
        if (!Joker(c[i]) && Rank(c[i]) != Rank(c[last])) return false;
    d = c[last];
    return true;
}

bool Bomb(CardId& d, const CardId* c, int n) {
    return n >= 4 && n <= 12 && SameRank(d, c, n);
}

// Accepts at most one joker, so at least two naturals remain and naturals[0] exists below. The
// colour is written only on success.
bool FiveTenKing(int& colour, const CardId* c, int n) {
    if (n != 3) return false;
    int jokers = 0, fives = 0, tens = 0, kings = 0;
    std::vector<CardId> naturals;
    for (int i = 0; i < 3; ++i) {
        if (Joker(c[i])) {
            ++jokers;
            continue;
        }
        naturals.push_back(c[i]);
        fives += Rank(c[i]) == 105;
        tens += Rank(c[i]) == 110;
        kings += Rank(c[i]) == 113;
    }
    if (jokers >= 2 || fives >= 2 || tens >= 2 || kings >= 2) return false;
    // Rejects any natural that is not a five, ten or king: 5, 10, 9 gives a sum of 2 against 3
    // naturals.
    if (fives + tens + kings != static_cast<int>(naturals.size())) return false;
    const bool one = std::all_of(naturals.begin(), naturals.end(),
                                 [&](CardId x) { return Colour(x) == Colour(naturals[0]); });
    // The joker has no say in the colour: a five and a ten of colour 2 with a joker still give 2,
    // while mixed colours give 0.
    colour = one ? Colour(naturals[0]) : 0;
    return true;
}

// Jokers do not stand in here, since their rank differs from any natural's. Six eights and a joker
// fail this test and become a Bomb in Classify.
bool OfAKind(const CardId* c, int n, int want) {
    return n == want && std::all_of(c, c + n, [&](CardId x) { return Rank(x) == Rank(c[0]); });
}

// Counts of the straight ranks 3..A (rank values 103..114); false when a card lies outside.
bool StraightCounts(const CardId* c, int n, std::array<int, 12>& counts) {
    counts.fill(0);
    for (int i = 0; i < n; ++i) {
        const int r = Rank(c[i]);
        // Twos and jokers rank above 114 and empty slots below 103, so one of them rules out a
        // run.
        if (r < 103 || r > 114) return false;
        ++counts[r - 103];
    }
    return true;
}

// Accepts n cards that form consecutive ranks of exactly width cards each, without reading jokers
// as wild.
bool Straight(const CardId* c, int n, int width, int lo, int hi, int maxGroups) {
    if (n < lo || n > hi || n % width != 0) return false;
    std::array<int, 12> counts;
    if (!StraightCounts(c, n, counts)) return false;
    int first = -1, last = -1, groups = 0, held = 0;
    for (int r = 0; r < 12; ++r) {
        if (counts[r] != width) continue;
        if (first < 0) first = r;
        last = r;
        ++groups;
        held += width;
    }
    // held == n fails if some rank has another count than width. The last test finds gaps: for 33
    // 44 66 first is 0, groups 3 and last 3, and 0 + 3 - 1 is not 3.
    return held == n && groups <= maxGroups && first + groups - 1 == last;
}

bool BombRun(CardId& d, int& largest, const CardId* c, int n) {
    if (n < 8 || n > 27) return false;
    std::array<int, 12> counts;
    if (!StraightCounts(c, n, counts)) return false;
    int first = -1, last = -1, groups = 0, held = 0, top = -1;
    // A failed call can leave largest above zero, but only when some rank has four or more cards.
    // No run of pairs or triples fits such a hand, so the number never reaches the value of
    // another type.
    largest = 0;
    for (int r = 0; r < 12; ++r) {
        if (counts[r] < 4) continue;
        if (first < 0) first = r;
        last = r;
        ++groups;
        held += counts[r];
        // The >= gives a tie to the higher rank: in 33333 44444 both groups have five cards and a
        // four becomes the deciding card.
        if (counts[r] >= largest) largest = counts[r], top = r;
    }
    if (held != n || first + groups - 1 != last) return false;
    for (int i = 0; i < n; ++i)
        if (Rank(c[i]) == top + 103) d = c[i];
    return true;
}

// Tries 13 to the power k assignments, keeps those that form a run, then picks one reading. Cards
// must arrive sorted, with the k jokers in the last slots below n.
JokerReading Expand(const CardId* cards, int n, int k, const JokerSubstitution& jokers, T hint) {
    std::array<CardId, 27> naturals{};
    for (int i = 0; i < n; ++i) naturals[i] = Joker(cards[i]) ? 0 : cards[i];
    ExchangeSort(naturals.data(), 27);
    std::vector<JokerReading> readings;
    std::array<int, 4> pts{};
    const int total = k == 1 ? 13 : k == 2 ? 169 : k == 3 ? 2197 : 28561;
    for (int a = 0; a < total; ++a) {
        // Reads a as a number in base 13, one digit per joker. With k = 2, a = 15 gives 15 / 13 +
        // 1 = 2 and 15 % 13 + 1 = 3.
        for (int m = 0, x = a; m < k; ++m) {
            int div = 1;
            for (int q = m + 1; q < k; ++q) div *= 13;
            pts[m] = (x / div) % 13 + 1;  // the first joker's point changes slowest
        }
        std::array<CardId, 27> trial = naturals;
        // A point from 1 to 13 is also a card id of colour 1, so it can be sorted and ranked as a
        // card.
        for (int m = 0; m < k; ++m) trial[n - k + m] = static_cast<CardId>(pts[m]);
        ExchangeSort(trial.data(), 27);
        T type = T::Invalid;
        if (Straight(trial.data(), n, 2, 4, 24, 12))
            type = T::PairStraight;
        else if (Straight(trial.data(), n, 3, 6, 27, 9))
            type = T::TripleStraight;
        if (type == T::Invalid) continue;
        JokerReading r;
        for (int m = 0; m < k; ++m)
            r.substitution.pairs[m] = {jokers.pairs[m].joker, static_cast<std::uint8_t>(pts[m])};
        r.type = type;
        r.count = n;
        // After the sort this is the highest card of the run, possibly one that a joker stands
        // for.
        r.value = trial[n - 1];
        readings.push_back(r);
    }
    if (readings.empty()) return JokerReading{{}, T::Invalid, n, 0};
    // The hint counts only if some assignment yields it. 3, 3, 4, 4 and two jokers can be 33 44 55
    // or 333 444, and the hint settles which; without a match it is ignored.
    const bool hinted =
        (hint == T::PairStraight || hint == T::TripleStraight) &&
        std::any_of(readings.begin(), readings.end(), [&](auto& r) { return r.type == hint; });
    const JokerReading* chosen = nullptr;
    // Both comparisons are strict, so the earliest of equal readings stays. For 333 444 the points
    // (3, 4) come at a = 29 and (4, 3) at a = 41, so the first joker becomes the three.
    for (const auto& r : readings) {
        if (hinted && r.type != hint) continue;
        if (!chosen) {
            chosen = &r;
        } else if (r.type > chosen->type ||
                   (r.type == chosen->type && Rank(r.value & 0xFF) > Rank(chosen->value & 0xFF))) {
            chosen = &r;
        }
    }
    return *chosen;
}

PlayInfo Classify(CardId* c, int n, T hint, JokerSubstitution* subst) {
    // Sorts the caller's array in place; the tests below rely on this and compare the order too.
    ExchangeSort(c, n);
    int count = 0, jokers = 0;
    for (int i = 0; i < n && i < 27; ++i) count += c[i] >= 1 && c[i] <= 55, jokers += Joker(c[i]);
    CardId d = n > 0 ? c[n - 1] : 0;
    int colour = 0, group = 0;
    T type = T::Invalid;
    // Writes subst on success and clears it on failure. Plays settled without this call leave the
    // caller's substitution as it was.
    auto expand = [&] {
        JokerSubstitution found{};
        int k = 0;
        for (int i = 0; i < n && k < 4; ++i)
            if (Joker(c[i])) found.pairs[k++].joker = c[i];
        JokerReading r = Expand(c, n, k, found, hint);
        if (subst) *subst = r.type == T::Invalid ? JokerSubstitution{} : r.substitution;
        d = static_cast<CardId>(r.value & 0xFF);
        return r.type;
    };
    // Five cards and more: a joker reading, else a run of pairs or of triples.
    auto expandOrStraight = [&] {
        if (jokers > 0) return expand();
        if (Straight(c, n, 2, 4, 24, 12)) return T::PairStraight;
        if (Straight(c, n, 3, 6, 27, 9)) return T::TripleStraight;
        return T::Invalid;
    };
    CardId x = 0;
    if (count == 0) return PlayInfo{T::Empty, 0, 0};
    if (count == 1) {
        type = T::Single;
        // A lone joker takes the value of a three, the lowest rank, so a single four beats it.
        if (Joker(c[0])) d = 3;
    } else if (count == 2) {
        // Sorting puts jokers last, so a joker in c[0] implies one in c[1], and a mixed pair has
        // its natural in c[0].
        if (Joker(c[0]) && Joker(c[1]))
            type = T::Pair, d = 3;
        else if (Joker(c[1]))
            type = T::Pair, d = c[0];
        else
            type = Rank(c[0]) == Rank(c[1]) ? T::Pair : T::Invalid;
    } else if (count == 3) {
        if (FiveTenKing(colour, c, n))
            type = T::FiveTenKing;
        else if (jokers == 0)
            type = Rank(c[0]) == Rank(c[1]) && Rank(c[1]) == Rank(c[2]) ? T::Triple : T::Invalid;
        else if (jokers == 3)
            type = T::Triple, d = 3;
        else if (SameRank(x, c, n))
            type = T::Triple, d = x;
        colour = type == T::FiveTenKing ? colour : 0;
    } else if (count == 4) {
        if (n == 4 && std::all_of(c, c + 4, Joker))
            type = T::FourJokers;
        else if (Bomb(x, c, n))
            type = T::Bomb, d = x;
        else if (Straight(c, n, 2, 4, 24, 12))
            type = T::PairStraight;
        else if (jokers > 0)
            type = expand();
    } else if (count <= 7) {
        // Must come before Bomb, which would accept seven equal cards as well. The deciding card
        // stays the last one.
        if (OfAKind(c, n, 7))
            type = T::SevenOfAKind;
        else if (Bomb(x, c, n))
            type = T::Bomb, d = x;
        else
            type = expandOrStraight();
    } else {
        if (OfAKind(c, n, 8))
            type = T::EightOfAKind;
        else if (Bomb(x, c, n))
            type = T::Bomb, d = x;
        else if (BombRun(x, group, c, n))
            type = T::BombStraight, d = x;
        else
            type = expandOrStraight();
    }
    if (type == T::Invalid) return PlayInfo{T::Invalid, count, 0};
    return PlayInfo{
        type, count,
        MakePlayValue(d, static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(group))};
}

bool CanBeat(T pt, int pc, std::uint32_t pv, T nt, int nc, std::uint32_t nv) {
    const bool higher = Rank(nv & 0xFF) > Rank(pv & 0xFF);
    // The value packs the deciding card in the low byte, the colour in the next and the largest
    // group in the third.
    const int pg = (pv >> 16) & 0xFF, ng = (nv >> 16) & 0xFF;
    auto in = [](T t, std::initializer_list<T> set) {
        return std::find(set.begin(), set.end(), t) != set.end();
    };
    // The order of these two lines matters: four jokers on the table are unbeatable, even by four
    // jokers, and otherwise a new set wins before the Invalid test is reached.
    if (pt == T::FourJokers) return false;
    if (nt == T::FourJokers) return true;
    if (pt == T::Invalid || nt == T::Invalid || nt == T::Empty) return false;
    if (pt == T::Empty) return static_cast<int>(nt) >= 1 && static_cast<int>(nt) <= 10;
    if (pt == T::Bomb) {
        if (in(nt, {T::BombStraight, T::SevenOfAKind, T::EightOfAKind})) return true;
        if (nt != T::Bomb) return false;
        // Size comes before rank: five threes beat four aces.
        return nc > pc || (nc == pc && higher);
    }
    if (pt == T::FiveTenKing) {
        if (in(nt, {T::Bomb, T::BombStraight, T::SevenOfAKind, T::EightOfAKind})) return true;
        // Only the colour decides, and strictly: a mixed set (0) loses to a coloured one, and
        // equal colours do not beat each other.
        return nt == T::FiveTenKing && ((nv >> 8) & 0xFF) > ((pv >> 8) & 0xFF);
    }
    if (pt == T::BombStraight) {
        if (nt == T::EightOfAKind) return true;
        if (nt != T::BombStraight) return false;
        if (nc != pc) return nc > pc;
        if (ng != pg) return ng > pg;
        return higher;
    }
    // Seven of a kind loses to a run of bombs but does not beat one, which places it between Bomb
    // and BombStraight.
    if (pt == T::SevenOfAKind)
        return in(nt, {T::EightOfAKind, T::BombStraight}) || (nt == T::SevenOfAKind && higher);
    if (pt == T::EightOfAKind) return nt == T::EightOfAKind && higher;
    if (in(nt, {T::FiveTenKing, T::Bomb, T::BombStraight, T::SevenOfAKind, T::EightOfAKind}))
        return true;
    return nt == pt && nc == pc && higher;
}

// Random plays: shaped ones (groups, runs, bombs, five-ten-kings) with jokers mixed in, and
// random handfuls of cards.
std::vector<CardId> RandomPlay(std::mt19937& rng, int maxJokers) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto card = [&](int point) { return C(point, pick(1, 4)); };
    auto straightPoint = [](int index) { return index == 11 ? 1 : index + 3; };
    std::vector<CardId> play;
    switch (pick(0, 5)) {
        case 0:
            for (int n = pick(1, 12); n > 0; --n) play.push_back(static_cast<CardId>(pick(1, 54)));
            break;
        case 1:
            for (int n = pick(1, 12), p = pick(1, 13); n > 0; --n) play.push_back(card(p));
            break;
        case 2:
        case 3: {
            // The inner loop draws its limit afresh at each step, so a group loses its last card
            // one time in four. The start keeps the run within index 11, the ace.
            const int width = pick(2, 5), len = pick(1, 4), start = pick(0, 12 - len);
            for (int i = 0; i < len; ++i)
                for (int j = 0; j < width - pick(0, 1) * pick(0, 1); ++j)
                    play.push_back(card(straightPoint(start + i)));
            break;
        }
        case 4:
            play = {card(5), card(10), card(13)};
            break;
        default:
            for (int n = pick(1, 6); n > 0; --n)
                play.push_back(card(pick(1, 3) == 1 ? 2 : straightPoint(pick(0, 11))));
            break;
    }
    // Half of the jokers replace a card, which keeps the size of a shaped play, and the others are
    // added to it.
    for (int j = pick(0, maxJokers); j > 0; --j) {
        if (!play.empty() && pick(0, 1))
            play.erase(play.begin() + pick(0, static_cast<int>(play.size()) - 1));
        play.push_back(pick(0, 1) ? SJ : BJ);
    }
    if (play.size() > 27) play.resize(27);
    std::shuffle(play.begin(), play.end(), rng);
    return play;
}

TEST(ReviewLiteralClassify, AgreesWithTheLiteralModel) {
    std::mt19937 rng(5310);
    const T hints[] = {T::Empty, T::PairStraight, T::TripleStraight, T::Bomb};
    std::array<int, 13> seen{};  // by type code + 1
    for (int round = 0; round < 6000; ++round) {
        // Four jokers cost 28561 trials in Expand against 169 for two, so large joker counts are
        // kept to few rounds.
        const std::vector<CardId> play = RandomPlay(rng, round % 200 == 0 ? 4
                                                         : round % 8 == 0 ? 3
                                                                          : 2);
        const T hint = hints[round % 4];
        std::vector<CardId> mine = play, theirs = play;
        // Starts from 7s so that a substitution left untouched can be told from one that was
        // cleared.
        JokerSubstitution mySubst{{{{7, 7}, {7, 7}, {7, 7}, {7, 7}}}}, theirSubst = mySubst;
        const int n = static_cast<int>(play.size());
        const PlayInfo want = Classify(mine.data(), n, hint, &mySubst);
        const PlayInfo got = CardRules::Classify(theirs.data(), n, hint, &theirSubst);
        ++seen[static_cast<int>(want.type) + 1];
        ASSERT_EQ(theirs, mine) << "round " << round;
        ASSERT_EQ(got.type, want.type) << "round " << round;
        ASSERT_EQ(got.count, want.count) << "round " << round;
        ASSERT_EQ(theirSubst, mySubst) << "round " << round;
        if (want.type == T::BombStraight) {
            // Some card of the deciding group: its rank counts.
            ASSERT_EQ(Rank(got.DecidingCard()), Rank(want.DecidingCard()));
            // The shift drops the card byte, which may name another card of the same rank, and
            // compares colour and group size.
            ASSERT_EQ(got.value >> 8, want.value >> 8);
        } else {
            ASSERT_EQ(got.value, want.value) << "round " << round;
        }
    }
    // Every type but the empty play and the four jokers came up often enough to mean something.
    for (int t = 0; t < 12; ++t) EXPECT_GE(seen[t], t == 1 ? 0 : 10) << "type " << t - 1;
}

TEST(ReviewLiteralClassify, LadderAgreesWithTheLiteralModel) {
    std::mt19937 rng(77);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 200000; ++round) {
        const T pt = static_cast<T>(pick(-1, 12)), nt = static_cast<T>(pick(-1, 12));
        // Half of the rounds use equal counts, without which the rank and group comparisons would
        // rarely decide.
        const int pc = pick(0, 3) ? pick(1, 12) : pick(-2, 27), nc = pick(0, 1) ? pc : pick(1, 12);
        auto value = [&] {
            return static_cast<std::uint32_t>(pick(0, 56)) |
                   static_cast<std::uint32_t>(pick(0, 4)) << 8 |
                   static_cast<std::uint32_t>(pick(0, 2) ? pick(4, 8) : pick(0, 255)) << 16;
        };
        const std::uint32_t pv = value(), nv = value();
        ASSERT_EQ(CardRules::CanBeat(pt, pc, pv, nt, nc, nv), CanBeat(pt, pc, pv, nt, nc, nv))
            << static_cast<int>(pt) << " " << pc << " " << pv << " / " << static_cast<int>(nt)
            << " " << nc << " " << nv;
    }
}

TEST(ReviewLiteralClassify, PlayCheckAgreesWithTheLiteralModel) {
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; ++round) {
        const bool lead = round % 5 == 0;
        const CardRecord last = MakeRecord(lead ? std::vector<CardId>{} : RandomPlay(rng, 2));
        const CardRecord sel = MakeRecord(RandomPlay(rng, round % 150 == 0 ? 4
                                                          : round % 8 == 0 ? 3
                                                                           : 2));
        CardRecord lastCopy = last;
        const PlayInfo lastInfo =
            Classify(lastCopy.data(), CardRules::CountCards(last.data(), 27), T::Empty, nullptr);
        // Every third round forces a type code from -1 to 11 whatever the cards are, since the
        // check takes the type from its caller.
        const T lastType = round % 3 == 0 ? static_cast<T>(round % 13 - 1) : lastInfo.type;

        CardRecord myLast = last, mySel = sel, theirLast = last, theirSel = sel;
        JokerSubstitution mySubst{}, theirSubst{};
        const PlayInfo prev =
            lead ? PlayInfo{T::Empty, 0, 0}
                 : Classify(myLast.data(), CardRules::CountCards(myLast.data(), 27), T::Empty,
                            nullptr);
        const PlayInfo now =
            Classify(mySel.data(), CardRules::CountCards(mySel.data(), 27), lastType, &mySubst);
        bool want;
        if (lead)
            want = now.type != T::Invalid && now.type != T::Empty;
        else
            want = CanBeat(lastType, prev.count, prev.value, now.type, now.count, now.value);

        // Starts as Bomb, so a refused play passes only if CanPlay resets it to Empty.
        T outType = T::Bomb;
        const bool got = CardRules::CanPlay(lead ? nullptr : theirLast.data(), theirSel.data(),
                                            lastType, outType, lead, &theirSubst);
        ASSERT_EQ(got, want) << "round " << round;
        EXPECT_EQ(outType, want ? now.type : T::Empty);
        EXPECT_EQ(theirSubst, mySubst);
        EXPECT_EQ(theirSel, mySel);
        if (!lead) {
            EXPECT_EQ(theirLast, myLast);
        }
    }
}

}  // namespace
