// An independent brute-force model of the card rules, written from the rules as stated and not
// from the production code, compared with the production code over exhaustive small plays,
// many random plays, random beat checks and random hint searches (fixed seeds).
//
// The model works on rank counts: a play with jokers is read as consecutive pairs or triples by
// trying every run of straight ranks of the right length and letting the jokers fill what the
// naturals leave open, instead of trying every assignment of points to the jokers.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

using namespace rulestest;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the tests run a smaller workload: Scaled cuts the random rounds to a
// fifth and the exhaustive test stops at four cards instead of five. GCC defines a macro for this,
// while Clang answers through __has_feature, so both are asked.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// 200000 rounds become 40000 in a sanitized build. The seeds are fixed and each case draws from
// the same generator in turn, so with the same standard library the short run is the beginning of
// the long one.
constexpr int Scaled(int release) {
    return kSanitized ? release / 5 : release;
}

// ---------------------------------------------------------------------------------------------
// The model.
namespace model {

// Ids 1 to 52 run through the thirteen points colour by colour, so id 16 gives (16 - 1) % 13 + 1 =
// 3 and rank 103, and id 40 gives point 1 and rank 114. The 2 sits at 116, not 115, so it is not a
// neighbour of the ace. Id 55 ranks as a 3, id 0 ranks below every card and ids above 55 rank
// above every card.
int Rank(int id) {
    if (id <= 0) return 0;
    if (id <= 52) {
        const int point = (id - 1) % 13 + 1;
        if (point == 1) return 114;
        if (point == 2) return 116;
        return 100 + point;
    }
    if (id == 53) return 118;
    if (id == 54) return 120;
    if (id == 55) return 103;
    return 200;
}

bool Joker(int id) {
    return id == 53 || id == 54;
}
// Meaningful for non-jokers only: ids 53 and 54 would come out as points 1 and 2. Callers
// therefore sort out the jokers first.
int Point(int id) {
    return (id - 1) % 13 + 1;
}
// Four colours, 1 to 4, of thirteen ids each; id 40 gives 39 / 13 + 1 = 4. A joker would give 5,
// so the colour tests look at naturals only.
int Colour(int id) {
    return (id - 1) / 13 + 1;
}
// Straight index 0..11 for the ranks 3 .. A, -1 otherwise.
int StraightIndex(int id) {
    // Id 55 ranks as a 3 and so gets index 0. The 2 has rank 116 and gets -1, which keeps it out
    // of every run.
    const int r = Rank(id);
    return r >= 103 && r <= 114 && !Joker(id) ? r - 103 : -1;
}
// Inverse of StraightIndex, with the ace at the top as index 11. The point returned is also a
// valid card id, the colour 1 card of that point, so callers may pass it straight to Rank or
// Above.
int StraightPoint(int index) {
    return index == 11 ? 1 : index + 3;
}

// Jokers end up behind all naturals of ids 1 to 52, and within a rank the highest id comes last.
// Classify relies on both when it takes the last card as the deciding one, and CompareClassify
// uses this order to check the sort done by production.
void Sort(std::vector<CardId>& cards) {
    std::stable_sort(cards.begin(), cards.end(), [](CardId a, CardId b) {
        if (Rank(a) != Rank(b)) return Rank(a) < Rank(b);
        return a < b;
    });
}

struct Classified {
    PlayInfo info;
    // Stays true when the joker reading finds nothing. CompareClassify then expects a default
    // substitution, whereas with false it expects the caller's substitution to be left as it was.
    bool expanded = false;  // the joker reading was attempted (a caller's substitution is set)
    JokerSubstitution subst;
};

// An invalid play gets the value 0 whatever was passed in. Otherwise the value packs the deciding
// card, the colour and the largest group, which CanBeat takes apart again as the three low bytes.
PlayInfo Make(PlayType t, int n, int deciding, int colour = 0, int group = 0) {
    if (t == PlayType::Invalid) return PlayInfo{t, n, 0};
    return PlayInfo{t, n,
                    MakePlayValue(static_cast<CardId>(deciding), static_cast<std::uint8_t>(colour),
                                  static_cast<std::uint8_t>(group))};
}

// The order of the checks is part of the rules. Plays of up to three cards are settled by size,
// then come four jokers, seven or eight of a kind, bombs and consecutive bombs, and only what is
// left is tried as a run. The cards are taken by value because they are sorted here.
Classified Classify(std::vector<CardId> cards, PlayType hint) {
    Sort(cards);
    Classified out;
    const int n = static_cast<int>(cards.size());
    std::vector<CardId> nat, jok;
    for (CardId c : cards) (Joker(c) ? jok : nat).push_back(c);
    const int k = static_cast<int>(jok.size());
    // Once sorted, this is a joker whenever the play holds one beside ordinary cards, so branches
    // that need a natural deciding card use nat instead.
    const int last = n ? cards.back() : 0;
    // False when there are no naturals, so a play of nothing but jokers does not pass as a bomb or
    // as a natural group.
    const bool sameRank = !nat.empty() && std::all_of(nat.begin(), nat.end(), [&](CardId c) {
        return Rank(c) == Rank(nat[0]);
    });
    std::array<int, 12> counts{};
    bool allStraight = true;
    for (CardId c : nat) {
        const int s = StraightIndex(c);
        if (s < 0) {
            allStraight = false;
        } else {
            ++counts[s];
        }
    }
    // Naturals alone as a run of equal groups of exactly `width` cards (0: at least 4).
    auto naturalRun = [&](int width) {
        // Jokers rule this out altogether. Consecutive bombs can therefore be made of naturals
        // only, and runs with jokers are left to the readings further down.
        if (k || !allStraight) return false;
        int lo = -1, hi = -1;
        for (int s = 0; s < 12; ++s) {
            if (!counts[s]) continue;
            if (width ? counts[s] != width : counts[s] < 4) return false;
            if (lo < 0) lo = s;
            if (hi >= 0 && s != hi + 1) return false;
            hi = s;
        }
        // At least two neighbouring ranks are needed; one group alone is not a run.
        return lo >= 0 && hi > lo;
    };

    if (n == 0) {
        out.info = Make(PlayType::Empty, 0, 0);
        out.info.value = 0;
        return out;
    }
    if (n == 1) {
        // A lone joker counts as a 3, the lowest rank, so it beats no other single.
        out.info = Make(PlayType::Single, 1, k ? 3 : last);
        return out;
    }
    if (n == 2) {
        // Two jokers count as a pair of 3s. One joker takes the rank of the natural beside it, so
        // a king and a joker make a pair of kings.
        if (k == 2) {
            out.info = Make(PlayType::Pair, 2, 3);
        } else if (k == 1) {
            out.info = Make(PlayType::Pair, 2, nat[0]);
        } else {
            out.info = Make(sameRank ? PlayType::Pair : PlayType::Invalid, 2, last);
        }
        return out;
    }
    if (n == 3) {
        int fives = 0, tens = 0, kings = 0;
        for (CardId c : nat) {
            fives += Rank(c) == 105;
            tens += Rank(c) == 110;
            kings += Rank(c) == 113;
        }
        const bool sameColour = std::all_of(nat.begin(), nat.end(),
                                            [&](CardId c) { return Colour(c) == Colour(nat[0]); });
        // Each of the three ranks may appear once at most and the naturals must all be of these
        // ranks: 5, 10 and a joker give 1 + 1 + 0 == 3 - 1. 5, 5 and a joker fail on fives and
        // become a triple. Two jokers with a king also go on to be a triple, of kings.
        if (k <= 1 && fives <= 1 && tens <= 1 && kings <= 1 && fives + tens + kings == 3 - k) {
            // The colour is that of the naturals, so a joker adopts it; mixed colours give 0,
            // which loses to each of the four real colours. CanBeat compares two such plays by
            // colour alone, so a joker as the deciding card does no harm.
            out.info = Make(PlayType::FiveTenKing, 3, last, sameColour ? Colour(nat[0]) : 0);
        } else if (k == 3) {
            out.info = Make(PlayType::Triple, 3, 3);
        } else {
            out.info =
                Make(sameRank ? PlayType::Triple : PlayType::Invalid, 3, sameRank ? nat.back() : 0);
        }
        return out;
    }
    if (n == 4 && k == 4) {
        out.info = Make(PlayType::FourJokers, 4, last);
        return out;
    }
    // Only naturals qualify. Six cards of one rank with a joker are a bomb of seven, which a
    // natural seven of a kind still beats.
    if (k == 0 && sameRank && (n == 7 || n == 8)) {
        out.info = Make(n == 7 ? PlayType::SevenOfAKind : PlayType::EightOfAKind, n, last);
        return out;
    }
    // Smaller plays have already returned, so n is at least 4. The limit of 12 fits eight cards of
    // one rank plus four jokers.
    if (n <= 12 && sameRank) {
        out.info = Make(PlayType::Bomb, n, nat.back());
        return out;
    }
    if (n >= 8 && naturalRun(0)) {
        int largest = 0, top = -1;
        for (int s = 0; s < 12; ++s) {
            // The >= lets the higher rank win a tie. With five 3s, five 4s and four 5s the largest
            // group is 5 and the deciding rank is 4, not 5.
            if (counts[s] >= largest && counts[s]) {
                largest = counts[s];
                top = s;
            }
        }
        int deciding = 0;
        for (CardId c : nat) {
            // nat is sorted, so the last match is the card of that rank with the highest id.
            if (StraightIndex(c) == top) deciding = c;
        }
        out.info = Make(PlayType::BombStraight, n, deciding, 0, largest);
        return out;
    }
    if (k > 0) {
        out.expanded = true;
        struct Reading {
            PlayType type;
            int hi;
            int top;
            std::vector<int> points;
        };
        std::vector<Reading> readings;
        if (allStraight) {
            // Both widths are tried because six cards can be three pairs or two triples. Take 4,
            // 4, 5 and three jokers: as pairs they fit 3-4-5 and 4-5-6, as triples 4-5. Which one
            // is returned depends on the choice below.
            for (int width : {2, 3}) {
                if (n % width) continue;
                const int len = n / width;
                if (len < 2 || len > 12 || (width == 2 && n > 24) || (width == 3 && len > 9))
                    continue;
                for (int lo = 0; lo + len <= 12; ++lo) {
                    bool ok = true;
                    std::vector<int> points;
                    for (int s = 0; s < 12 && ok; ++s) {
                        const bool in = s >= lo && s < lo + len;
                        // Every natural must lie inside the window, and no rank may hold more
                        // cards than the width. A window that passes both tests has width * len -
                        // naturals open places, which is n minus the naturals and so exactly k.
                        if (!in && counts[s]) ok = false;
                        if (in && counts[s] > width) ok = false;
                        if (in && ok) {
                            for (int m = counts[s]; m < width; ++m)
                                points.push_back(StraightPoint(s));
                        }
                    }
                    if (!ok || static_cast<int>(points.size()) != k) continue;
                    std::sort(points.begin(), points.end());  // the first assignment tried
                    const int hi = lo + len - 1;
                    int top = StraightPoint(hi);
                    for (CardId c : nat) {
                        // When only jokers fill the top rank, its bare point stays as the deciding
                        // card. Otherwise the highest natural id of that rank takes over.
                        if (StraightIndex(c) == hi) top = std::max<int>(top, c);
                    }
                    readings.push_back(
                        {width == 2 ? PlayType::PairStraight : PlayType::TripleStraight, hi, top,
                         points});
                }
            }
        }
        const Reading* best = nullptr;
        const bool hinted = hint == PlayType::PairStraight || hint == PlayType::TripleStraight;
        // The hint counts only if some reading has that type; a hint that cannot be met is ignored
        // and does not make the play invalid.
        const bool hintedExists =
            hinted && std::any_of(readings.begin(), readings.end(),
                                  [&](const Reading& r) { return r.type == hint; });
        for (const Reading& r : readings) {
            if (hintedExists && r.type != hint) continue;
            // The higher type code wins, then the higher top rank. For 4, 4, 5 and three jokers
            // under a pair hint, only the pair readings count and 4-5-6 beats 3-4-5, so the jokers
            // stand for 5, 6 and 6.
            if (!best || r.type > best->type || (r.type == best->type && r.hi > best->hi)) {
                best = &r;
            }
        }
        if (!best) {
            out.info = Make(PlayType::Invalid, n, 0);
            return out;
        }
        for (int m = 0; m < k; ++m) {
            // The jokers are in id order and the points in number order, so the smallest joker
            // gets the smallest point. An ace is point 1 here and is handed out before a king,
            // although it ranks higher.
            out.subst.pairs[m] = {jok[m], static_cast<std::uint8_t>(best->points[m])};
        }
        out.info = Make(best->type, n, best->top);
        return out;
    }
    if (n >= 4 && n <= 24 && n % 2 == 0 && naturalRun(2)) {
        out.info = Make(PlayType::PairStraight, n, last);
    } else if (n >= 6 && n % 3 == 0 && naturalRun(3)) {
        out.info = Make(PlayType::TripleStraight, n, last);
    } else {
        out.info = Make(PlayType::Invalid, n, 0);
    }
    return out;
}

// Both values are compared by rank, not by id, so equal ranks in different colours tie. A tie
// means no, because each comparison below is strict.
bool CanBeat(PlayType pt, int pc, std::uint32_t pv, PlayType nt, int nc, std::uint32_t nv) {
    using T = PlayType;
    const int pr = Rank(static_cast<int>(pv & 0xFF)), nr = Rank(static_cast<int>(nv & 0xFF));
    const unsigned pcol = (pv >> 8) & 0xFF, ncol = (nv >> 8) & 0xFF;
    const unsigned pg = (pv >> 16) & 0xFF, ng = (nv >> 16) & 0xFF;
    auto isAny = [&](std::initializer_list<T> ts) {
        return std::find(ts.begin(), ts.end(), nt) != ts.end();
    };
    // This has to come before the next line: four jokers beat everything, even an invalid previous
    // play, except another four jokers.
    if (pt == T::FourJokers) return false;
    if (nt == T::FourJokers) return true;
    if (pt == T::Invalid || nt == T::Invalid || nt == T::Empty) return false;
    // With nothing to beat, any type code from 1 to 10 may be played.
    if (pt == T::Empty) {
        return static_cast<int>(nt) >= 1 && static_cast<int>(nt) <= 10;
    }
    switch (pt) {
        case T::Bomb:
            if (isAny({T::BombStraight, T::SevenOfAKind, T::EightOfAKind})) return true;
            // Size decides before rank: five 4s beat four aces, and between bombs of equal size
            // the higher rank wins.
            if (nt == T::Bomb) return nc != pc ? nc > pc : nr > pr;
            return false;
        case T::FiveTenKing:
            if (isAny({T::Bomb, T::BombStraight, T::SevenOfAKind, T::EightOfAKind})) return true;
            // Only a strictly higher colour wins. A mixed play has colour 0, so any one-colour
            // play beats it and it beats no other five-ten-king.
            if (nt == T::FiveTenKing) return ncol > pcol;
            return false;
        case T::BombStraight:
            if (nt == T::EightOfAKind) return true;
            if (nt == T::BombStraight) {
                // Total cards first, then the largest group, then the rank of that group. Ten
                // cards beat nine even if the nine reach a higher rank.
                if (nc != pc) return nc > pc;
                if (ng != pg) return ng > pg;
                return nr > pr;
            }
            return false;
        case T::SevenOfAKind:
            // Consecutive bombs beat seven of a kind but not the other way round: the BombStraight
            // case accepts only eight of a kind or a better run of bombs.
            if (isAny({T::EightOfAKind, T::BombStraight})) return true;
            return nt == T::SevenOfAKind && nr > pr;
        case T::EightOfAKind:
            return nt == T::EightOfAKind && nr > pr;
        // Ordinary plays and unknown codes. Bomb-like plays beat them whatever their size;
        // anything else must match both type and card count and be higher in rank.
        default:
            if (isAny({T::FiveTenKing, T::Bomb, T::BombStraight, T::SevenOfAKind, T::EightOfAKind}))
                return true;
            return nt == pt && nc == pc && nr > pr;
    }
}

// Empty slots may lie anywhere in the record; zeros and ids above 55 are skipped and the order of
// the rest is kept.
std::vector<CardId> CardsOf(const CardId* record) {
    std::vector<CardId> v;
    for (int i = 0; i < kCardSlots; ++i) {
        if (record[i] >= 1 && record[i] <= 55) v.push_back(record[i]);
    }
    return v;
}

// outType stays Empty on every refusal, so a caller cannot learn from it that the selection was
// invalid. On a free lead last is not read and may be null.
bool CanPlay(const CardRecord* last, const CardRecord& sel, PlayType lastType, PlayType& outType,
             bool freeLead) {
    outType = PlayType::Empty;
    // The type to be beaten serves as the hint, so jokers that could form pairs or triples are
    // read as the kind that can answer.
    const PlayInfo s = Classify(CardsOf(sel.data()), lastType).info;
    if (freeLead) {
        if (s.type == PlayType::Invalid || s.type == PlayType::Empty) return false;
        outType = s.type;
        return true;
    }
    const PlayInfo p = Classify(CardsOf(last->data()), PlayType::Empty).info;
    // The last play's cards give only the count and the value; its type is the one the caller
    // passed, even if the cards say otherwise.
    if (!CanBeat(lastType, p.count, p.value, s.type, s.count, s.value)) return false;
    outType = s.type;
    return true;
}

// The hand analysis: for every point its cards in hand order, and the hand's jokers.
struct Hand {
    // The order within a point is the order of the hand, not id order. Hints take cards from the
    // front of these groups and the tests compare ids exactly, so sorting here would change the
    // expected lists. Slot 0 is unused.
    std::array<std::vector<CardId>, 14> byPoint;  // 1..13
    std::vector<CardId> jokers;                   // small ones first
    std::vector<CardId> cards;

    explicit Hand(const CardRecord& h) {
        for (CardId c : h) {
            if (c >= 1 && c <= 52) byPoint[Point(c)].push_back(c);
            if (c >= 1 && c <= 54) cards.push_back(c);
        }
        for (CardId j : {CardId{53}, CardId{54}}) {
            for (CardId c : h) {
                if (c == j) jokers.push_back(c);
            }
        }
    }
    // Points in rank order 3 .. K, A, 2 holding exactly `size` cards.
    std::vector<int> Groups(int size) const {
        std::vector<int> v;
        for (int p : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 2}) {
            if (static_cast<int>(byPoint[p].size()) == size) v.push_back(p);
        }
        return v;
    }
    int K() const { return static_cast<int>(jokers.size()); }
};

// The count is stored apart from the ids because ConsecutiveRuns writes the size of the last play
// there. With a last play of 7 cards and width 2 it builds three pairs, six cards, but notes 7.
struct Hint {
    std::vector<CardId> ids;
    int count;
};

// Accepts a card id or a bare point, since points 1 to 13 are also ids. A v of 0 has rank 0 and
// lets every card through.
bool Above(int mainId, int v) {
    return Rank(mainId) > Rank(v);
}

std::vector<CardId> First(const std::vector<CardId>& v, int n) {
    return std::vector<CardId>(v.begin(), v.begin() + std::min<int>(n, static_cast<int>(v.size())));
}

// Goes by group size first and rank second, so loose cards come before cards torn from a pair or a
// bomb. Over a 3, a lone 9 is listed before one of two 4s. Jokers are not offered.
void Singles(const Hand& h, int v, std::vector<Hint>& out) {
    for (int s = 1; s <= 8; ++s) {
        for (int p : h.Groups(s)) {
            if (Above(p, v)) out.push_back({First(h.byPoint[p], 1), 1});
        }
    }
}

void Pairs(const Hand& h, int v, std::vector<Hint>& out) {
    for (int s = 2; s <= 8; ++s) {
        for (int p : h.Groups(s)) {
            if (Above(p, v)) out.push_back({First(h.byPoint[p], 2), 2});
        }
    }
    // Joker pairs follow all natural ones and use only the first, smallest joker with ranks held
    // once.
    if (h.K()) {
        for (int p : h.Groups(1)) {
            if (Above(p, v)) out.push_back({{h.byPoint[p][0], h.jokers[0]}, 2});
        }
    }
}

void Triples(const Hand& h, int v, std::vector<Hint>& out) {
    for (int s = 3; s <= 8; ++s) {
        for (int p : h.Groups(s)) {
            if (Above(p, v)) out.push_back({First(h.byPoint[p], 3), 3});
        }
    }
    // Jokers come last, in order of cost: one joker with a pair, then two jokers with a lone card.
    if (h.K()) {
        for (int p : h.Groups(2)) {
            if (Above(p, v)) out.push_back({{h.byPoint[p][0], h.byPoint[p][1], h.jokers[0]}, 3});
        }
    }
    if (h.K() >= 2) {
        for (int p : h.Groups(1)) {
            if (Above(p, v)) out.push_back({{h.byPoint[p][0], h.jokers[0], h.jokers[1]}, 3});
        }
    }
}

// A result must have a colour above lowest. With -1 mixed colours, which count as 0, are accepted
// too; with 0 only one-colour plays remain. Two copies of the same king yield the same ids twice,
// and both entries stay unless firstOnly is set.
void FiveTenKings(const Hand& h, int lowest, std::vector<Hint>& out, bool firstOnly) {
    auto colourOf = [](std::initializer_list<CardId> ids) {
        const int c = Colour(*ids.begin());
        for (CardId id : ids) {
            if (Colour(id) != c) return 0;
        }
        return c;
    };
    std::vector<Hint> all;
    for (CardId k : h.byPoint[13]) {
        for (CardId t : h.byPoint[10]) {
            for (CardId f : h.byPoint[5]) {
                if (colourOf({k, t, f}) > lowest) all.push_back({{k, t, f}, 3});
            }
        }
    }
    // The joker variants come after all natural ones and put the joker where the missing card
    // would stand, keeping the order king, ten, five. The colour test then looks at the two
    // naturals alone.
    if (h.K()) {
        const CardId j = h.jokers[0];
        for (CardId k : h.byPoint[13]) {
            for (CardId t : h.byPoint[10]) {
                if (colourOf({k, t}) > lowest) all.push_back({{k, t, j}, 3});
            }
        }
        for (CardId k : h.byPoint[13]) {
            for (CardId f : h.byPoint[5]) {
                if (colourOf({k, f}) > lowest) all.push_back({{k, j, f}, 3});
            }
        }
        for (CardId t : h.byPoint[10]) {
            for (CardId f : h.byPoint[5]) {
                if (colourOf({t, f}) > lowest) all.push_back({{j, t, f}, 3});
            }
        }
    }
    if (firstOnly && all.size() > 1) all.resize(1);
    out.insert(out.end(), all.begin(), all.end());
}

// Takes exactly the groups of that size and uses them whole, so a group of six is not offered as a
// bomb of four. With the default above of 0 every rank qualifies.
void WholeGroups(const Hand& h, int size, std::vector<Hint>& out, int above = 0) {
    for (int p : h.Groups(size)) {
        if (Above(p, above)) out.push_back({h.byPoint[p], size});
    }
}

// All jokers are spent together: three 9s and two jokers make one bomb of 5, and no bomb of 4 with
// a single joker is listed. More cards than the last play win at any rank; the same number needs a
// higher one.
void JokerBombs(const Hand& h, int v, int lastCount, std::vector<Hint>& out) {
    if (!h.K() || lastCount < 4) return;
    for (int s = 1; s <= 8; ++s) {
        const int size = s + h.K();
        if (lastCount > size) continue;
        for (int p : h.Groups(s)) {
            if (lastCount == size && !Above(p, v)) continue;
            std::vector<CardId> ids = h.byPoint[p];
            ids.insert(ids.end(), h.jokers.begin(), h.jokers.end());
            out.push_back({ids, size});
        }
    }
}

void FourJokers(const Hand& h, std::vector<Hint>& out) {
    if (h.K() == 4) out.push_back({h.jokers, 4});
}

// The answers that beat any ordinary play, in fixed order, with just one five-ten-king.
// Consecutive bombs are not among them: BeatHints looks for those only when the last play was one
// itself.
void Tail(const Hand& h, std::vector<Hint>& out) {
    FiveTenKings(h, -1, out, true);
    for (int s = 4; s <= 6; ++s) WholeGroups(h, s, out);
    JokerBombs(h, 0, 4, out);
    WholeGroups(h, 7, out);
    WholeGroups(h, 8, out);
    FourJokers(h, out);
}

// Consecutive pairs (width 2) or triples (width 3) of p cards topped above v: one entry per
// straight rank, windows of consecutive entries, jokers handed out by the window's mix of entries.
struct Entry {
    int kind;  // jokers the entry holds: 0 natural, 1 .. 3
    int mainId;
    std::vector<CardId> cards;
};

// Works in three steps: build one entry per rank, slide a window of w entries over them, and share
// out the jokers within each window. The joker choices matter because the tests compare the ids
// exactly.
void ConsecutiveRuns(const Hand& h, int width, int v, int p, std::vector<Hint>& out) {
    const int k = h.K();
    std::vector<Entry> entries;
    for (int s = 0; s < 12; ++s) {
        const int point = StraightPoint(s);
        const auto& g = h.byPoint[point];
        const int n = static_cast<int>(g.size());
        // For triples, one 7 in the hand needs two jokers. Ranks that need more jokers than the
        // hand has get no entry, which can leave gaps between neighbouring entries.
        const int jokersNeeded = std::max(0, width - n);
        if (jokersNeeded > k) continue;
        Entry e{jokersNeeded, n ? g[0] : point, {}};
        for (int i = 0; i < std::min(n, width); ++i)
            e.cards.push_back(g[static_cast<std::size_t>(i)]);
        // Every entry starts with the first jokers of the hand, so two entries of one window may
        // claim the same one. The calls to give below resolve that.
        for (int j = 0; j < jokersNeeded; ++j)
            e.cards.push_back(h.jokers[static_cast<std::size_t>(j)]);
        entries.push_back(e);
    }
    // A run has at least two entries; a shorter "run" (a code that does not fit the last play's
    // cards) would only be a pair or triple, which the play check refuses under that code.
    const int w = p / width;
    if (w < 2) return;
    std::vector<Hint> found;
    for (std::size_t s = 0; w > 0 && s + static_cast<std::size_t>(w) <= entries.size(); ++s) {
        const std::size_t e = s + static_cast<std::size_t>(w) - 1;
        // Entries ascend without repeats, so the window has no gap exactly when the last rank is w
        // - 1 above the first. For 3, 4, 6 and w = 3, 103 + 2 is not 106 and the window is
        // skipped.
        if (Rank(entries[s].mainId) + w - 1 != Rank(entries[e].mainId)) continue;
        std::vector<Entry*> ones, twos, threes;
        for (std::size_t i = s; i <= e; ++i) {
            // A reference on purpose of effect: give writes into the shared entry, so a joker
            // handed out here is still there when a later window covers the same entry. Copying
            // entries per window could change the ids listed.
            Entry& en = entries[i];
            if (en.kind == 1) ones.push_back(&en);
            if (en.kind == 2) twos.push_back(&en);
            if (en.kind == 3) threes.push_back(&en);
        }
        const int a = static_cast<int>(ones.size()), b = static_cast<int>(twos.size()),
                  d = static_cast<int>(threes.size());
        const auto J = [&](int m) { return h.jokers[static_cast<std::size_t>(m)]; };
        // The joker card(s) of an entry sit after its natural cards.
        const auto give = [&](Entry* en, std::initializer_list<int> js) {
            std::size_t pos = en->cards.size() - js.size();
            for (int m : js) en->cards[pos++] = J(m);
        };
        // In every case below ok means that the jokers suffice: a + 2 * b + 3 * d <= k. The give
        // calls then make the jokers in the window distinct, and an entry without a call keeps
        // what it holds.
        bool ok = false;
        if (width == 2) {
            switch (k) {
                case 0:
                    ok = a == 0 && b == 0;
                    break;
                case 1:
                    ok = a <= 1 && b == 0;
                    break;
                case 2:
                    ok = (b == 0 && a <= 2) || (b == 1 && a == 0);
                    if (ok && a == 2) give(ones[0], {1});
                    break;
                case 3:
                    ok = (b == 0 && a <= 3) || (b == 1 && a <= 1);
                    // The entry with two jokers keeps J0 and J1, so the one-joker entry has to
                    // move to J2.
                    if (ok && b == 1 && a == 1) give(ones[0], {2});
                    if (ok && b == 0 && a >= 2) give(ones[0], {1});
                    if (ok && b == 0 && a == 3) give(ones[1], {2});
                    break;
                default:
                    ok = (b == 0 && a <= 4) || (b == 1 && a <= 2) || (b == 2 && a == 0);
                    if (ok && b == 1 && a >= 1) give(ones[0], {2});
                    if (ok && b == 1 && a == 2) give(ones[1], {3});
                    // Both entries began with J0 and J1; the lower one moves to J2 and J3.
                    if (ok && b == 2) give(twos[0], {2, 3});
                    if (ok && b == 0) {
                        // All but the last kind-1 entry take J1, J2, J3 in turn.
                        for (int m = 0; m + 1 < a; ++m)
                            give(ones[static_cast<std::size_t>(m)], {m + 1});
                    }
                    break;
            }
        } else {
            switch (k) {
                case 0:
                    ok = a == 0 && b == 0 && d == 0;
                    break;
                case 1:
                    ok = a <= 1 && b == 0 && d == 0;
                    break;
                case 2:
                    ok = d == 0 && ((b == 0 && a <= 2) || (b == 1 && a == 0));
                    if (ok && a == 2) give(ones[0], {1});
                    break;
                case 3:
                    ok = (d == 0 && b == 0 && a <= 3) || (d == 0 && b == 1 && a <= 1) ||
                         (d == 1 && a == 0 && b == 0);
                    // Unlike with pairs, it is the two-joker entry that moves here, to J1 and J2,
                    // while the one-joker entry stays on J0.
                    if (ok && a == 1 && b == 1) give(twos[0], {1, 2});
                    if (ok && a >= 2) give(ones[0], {1});
                    if (ok && a == 3) give(ones[1], {2});
                    break;
                default:
                    ok = (d == 0 && b == 0 && a <= 4) || (d == 0 && b == 1 && a <= 2) ||
                         (d == 0 && b == 2 && a == 0) || (d == 1 && b == 0 && a <= 1);
                    if (ok && a == 1 && b == 1) give(twos[0], {1, 2});
                    if (ok && a == 1 && d == 1) give(threes[0], {1, 2, 3});
                    if (ok && a >= 2) give(ones[0], {1});
                    // Together with the line above, the lower one-joker entry holds J1, the upper
                    // one J0 and the two-joker entry J2 and J3, so all four jokers are used once.
                    if (ok && a == 2 && b == 1) give(twos[0], {2, 3});
                    if (ok && a >= 3) give(ones[1], {2});
                    if (ok && a == 4) give(ones[2], {3});
                    if (ok && a == 0 && b == 2) give(twos[0], {2, 3});
                    break;
            }
        }
        if (!ok) continue;
        Hint c{{}, p};
        for (std::size_t i = s; i <= e; ++i) {
            c.ids.insert(c.ids.end(), entries[i].cards.begin(), entries[i].cards.end());
        }
        // The window's last entry is its highest, so it alone decides whether the run beats v.
        if (Above(entries[e].mainId, v)) found.push_back(c);
    }
    if (k) {
        // Runs that spend fewer jokers come first. The sort must be stable so that runs with
        // equally many jokers stay in ascending rank.
        std::stable_sort(found.begin(), found.end(), [](const Hint& x, const Hint& y) {
            return std::count_if(x.ids.begin(), x.ids.end(), Joker) <
                   std::count_if(y.ids.begin(), y.ids.end(), Joker);
        });
    }
    out.insert(out.end(), found.begin(), found.end());
}

struct BombRun {
    std::vector<CardId> ids;
    int largest;
    int topRank;
};

std::vector<BombRun> ConsecutiveBombs(const Hand& h) {
    std::vector<int> pts;  // straight indices with a group of 4 or more, ascending
    for (int s = 0; s < 12; ++s) {
        if (h.byPoint[StraightPoint(s)].size() >= 4) pts.push_back(s);
    }
    std::vector<BombRun> out;
    for (std::size_t a = 0; a < pts.size();) {
        std::size_t b = a;
        while (b + 1 < pts.size() && pts[b + 1] == pts[b] + 1) ++b;
        // Lists every stretch of two or more neighbouring groups, lowest start first and longest
        // first for each start. Groups at 3, 4 and 5 give 3-4-5, 3-4 and then 4-5. Each group goes
        // in whole, whatever its size.
        for (std::size_t start = a; start < b; ++start) {
            for (std::size_t end = b; end > start; --end) {
                BombRun r{{}, 0, 0};
                for (std::size_t i = start; i <= end; ++i) {
                    const auto& g = h.byPoint[StraightPoint(pts[i])];
                    r.ids.insert(r.ids.end(), g.begin(), g.end());
                    // As in Classify, a tie for the largest group goes to the higher rank, so both
                    // sides of the comparison in BeatHints are measured alike.
                    if (static_cast<int>(g.size()) >= r.largest) {
                        r.largest = static_cast<int>(g.size());
                        r.topRank = 103 + pts[i];
                    }
                }
                out.push_back(r);
            }
        }
        a = b + 1;
    }
    return out;
}

// The expected hint list, in order.
std::vector<Hint> BeatHints(const Hand& h, const CardRecord& last, PlayType type) {
    // The cards are classified without a hint and supply only v and c; the passed type picks the
    // branch. A code that does not fit the cards therefore still gives a definite list.
    const PlayInfo li = Classify(CardsOf(last.data()), PlayType::Empty).info;
    const int v = li.DecidingCard();
    const int c = li.count;
    std::vector<Hint> out;
    switch (type) {
        case PlayType::EightOfAKind:
            WholeGroups(h, 8, out, v);
            FourJokers(h, out);
            break;
        case PlayType::SevenOfAKind:
            WholeGroups(h, 7, out, v);
            WholeGroups(h, 8, out);
            FourJokers(h, out);
            break;
        case PlayType::BombStraight: {
            int largest = 0, topRank = 0;
            // If the cards are not consecutive bombs, both limits stay 0 and a run with as many
            // cards as the last play qualifies.
            if (li.type == PlayType::BombStraight) {
                std::array<int, 12> counts{};
                for (CardId id : CardsOf(last.data())) {
                    if (StraightIndex(id) >= 0) ++counts[StraightIndex(id)];
                }
                for (int s = 0; s < 12; ++s) {
                    if (counts[s] >= 4 && counts[s] >= largest) {
                        largest = counts[s];
                        topRank = 103 + s;
                    }
                }
            }
            for (const BombRun& r : ConsecutiveBombs(h)) {
                const int n = static_cast<int>(r.ids.size());
                // The same order as in CanBeat: total cards, then largest group, then its rank.
                if (n > c || (n == c && r.largest > largest) ||
                    (n == c && r.largest == largest && r.topRank > topRank)) {
                    out.push_back({r.ids, n});
                }
            }
            WholeGroups(h, 8, out);
            FourJokers(h, out);
            break;
        }
        case PlayType::Bomb:
            // Against a bomb of 5, groups of four are left out, groups of five need a higher rank
            // and groups of six are taken at any rank.
            for (int s = 4; s <= 6; ++s) {
                if (s > c) WholeGroups(h, s, out);
                if (s == c) WholeGroups(h, s, out, v);
            }
            JokerBombs(h, v, c, out);
            WholeGroups(h, 7, out);
            WholeGroups(h, 8, out);
            FourJokers(h, out);
            break;
        case PlayType::FiveTenKing:
            FiveTenKings(h, li.Color(), out, false);
            for (int s = 4; s <= 6; ++s) WholeGroups(h, s, out);
            JokerBombs(h, 0, 4, out);
            WholeGroups(h, 7, out);
            WholeGroups(h, 8, out);
            FourJokers(h, out);
            break;
        case PlayType::TripleStraight:
        case PlayType::PairStraight:
            ConsecutiveRuns(h, type == PlayType::PairStraight ? 2 : 3, v, c, out);
            Tail(h, out);
            break;
        case PlayType::Triple:
            Triples(h, v, out);
            Tail(h, out);
            break;
        case PlayType::Pair:
            Pairs(h, v, out);
            Tail(h, out);
            break;
        case PlayType::Single:
            Singles(h, v, out);
            Tail(h, out);
            break;
        // Four jokers cannot be beaten, and for an empty, invalid or unknown type there is nothing
        // to answer, so the list stays empty.
        default:
            break;
    }
    return out;
}

// Offers the lowest whole group of one to three cards, even if a bomb lies lower: 3, 3, 3, 3, 4, 4
// leads with the 4s. Only then comes the smallest bomb, then a single joker; an empty hand gives
// no suggestion.
std::vector<Hint> LeadHint(const Hand& h) {
    for (int p : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 2}) {
        const int n = static_cast<int>(h.byPoint[p].size());
        if (n >= 1 && n <= 3) return {{h.byPoint[p], n}};
    }
    for (int s = 4; s <= 8; ++s) {
        const auto g = h.Groups(s);
        if (!g.empty()) return {{h.byPoint[g[0]], s}};
    }
    if (h.K()) return {{{h.jokers[0]}, 1}};
    return {};
}

}  // namespace model

// ---------------------------------------------------------------------------------------------
// Random plays from a physical two-deck pool with its four jokers.

class Pool {
public:
    // The generator is held by reference and moves on with every draw, so successive pools differ
    // while the whole test stays repeatable. It must outlive the pool.
    explicit Pool(std::mt19937& rng) : m_rng(rng) {
        for (int copy = 0; copy < 2; ++copy) {
            for (int id = 1; id <= 54; ++id) m_cards.push_back(static_cast<CardId>(id));
        }
        std::shuffle(m_cards.begin(), m_cards.end(), m_rng);
    }
    // Returns 0 to bound - 1; bound must be positive.
    int Pick(int bound) { return static_cast<int>(m_rng() % static_cast<unsigned>(bound)); }
    // Takes a card of the point (1-13; 14 any joker); false when none is left.
    bool Take(int point, std::vector<CardId>& to) {
        for (std::size_t i = 0; i < m_cards.size(); ++i) {
            const CardId c = m_cards[i];
            if ((point == 14 && model::Joker(c)) ||
                (!model::Joker(c) && model::Point(c) == point)) {
                to.push_back(c);
                m_cards.erase(m_cards.begin() + static_cast<long>(i));
                return true;
            }
        }
        return false;
    }
    void TakeAny(int n, std::vector<CardId>& to) {
        for (int i = 0; i < n && !m_cards.empty(); ++i) {
            to.push_back(m_cards.back());
            m_cards.pop_back();
        }
    }
    void TakeJokers(int n, std::vector<CardId>& to) {
        // A request beyond the four jokers is not an error: Take returns false and fewer are
        // added.
        for (int i = 0; i < n; ++i) Take(14, to);
    }

    // A play of 1 to maxCards cards of a random shape.
    std::vector<CardId> Play(int maxCards) {
        std::vector<CardId> v;
        const int jokers = Pick(3) == 0 ? 0 : Pick(5);
        switch (Pick(6)) {
            case 0:  // anything
                TakeAny(1 + Pick(maxCards), v);
                break;
            case 1: {  // one rank with jokers
                const int point = 1 + Pick(13);
                const int n = 1 + Pick(8);
                for (int i = 0; i < n; ++i) Take(point, v);
                TakeJokers(jokers, v);
                break;
            }
            case 2:
            case 3: {  // a run of pairs, triples or bombs, some cards turned into jokers
                const int width = 2 + Pick(4);
                const int len = 2 + Pick(width == 2 ? 6 : 3);
                // The start is limited so that the run ends at the ace at the latest: for len 7,
                // lo is at most 5 and 5 + 7 = 12.
                const int lo = Pick(13 - len);
                for (int s = lo; s < lo + len; ++s) {
                    const int w = width >= 4 ? 4 + Pick(3) : width;
                    for (int i = 0; i < w; ++i) Take(model::StraightPoint(s), v);
                }
                std::shuffle(v.begin(), v.end(), m_rng);
                const int drop = std::min<int>(jokers, static_cast<int>(v.size()));
                // The cards were just shuffled, so cutting the tail removes random ones. As many
                // jokers take their place, which keeps the count and mostly leaves a play that can
                // be completed to a run.
                v.resize(v.size() - static_cast<std::size_t>(drop));
                TakeJokers(drop, v);
                if (Pick(6) == 0) TakeAny(1, v);
                break;
            }
            case 4:  // five-ten-king
                for (int p : {5, 10, 13}) Take(p, v);
                if (Pick(2) && !v.empty()) {
                    v.erase(v.begin() + Pick(static_cast<int>(v.size())));
                    TakeJokers(1, v);
                }
                break;
            default:  // jokers and a few cards
                TakeJokers(1 + Pick(4), v);
                TakeAny(Pick(3), v);
                break;
        }
        if (static_cast<int>(v.size()) > maxCards) v.resize(static_cast<std::size_t>(maxCards));
        // Callers rely on getting at least one card.
        if (v.empty()) TakeAny(1, v);
        std::shuffle(v.begin(), v.end(), m_rng);
        return v;
    }

private:
    std::mt19937& m_rng;
    std::vector<CardId> m_cards;
};

// Single and Bomb are included because Classify should treat them like no hint at all; only the
// two run types steer the joker reading.
constexpr PlayType kHints[] = {PlayType::Empty, PlayType::PairStraight, PlayType::TripleStraight,
                               PlayType::Single, PlayType::Bomb};

std::string Text(const std::vector<CardId>& v) {
    return Describe(v);
}

// Compares one classification; returns an empty string when production and model agree.
std::string CompareClassify(const std::vector<CardId>& cards, PlayType hint) {
    CardRecord buf{};
    std::copy(cards.begin(), cards.end(), buf.begin());
    JokerSubstitution sub;
    // 99 is no card point, so any write by production shows up. When the model did not try a joker
    // reading, these marks must still be there afterwards.
    for (auto& p : sub.pairs) p = {99, 99};
    const JokerSubstitution untouched = sub;
    const PlayInfo got =
        CardRules::Classify(buf.data(), static_cast<int>(cards.size()), hint, &sub);
    const model::Classified want = model::Classify(cards, hint);
    std::vector<CardId> sorted = cards;
    model::Sort(sorted);
    // Production sorts the caller's buffer in place, and that order is checked along with the
    // result.
    const bool sortOk = std::equal(sorted.begin(), sorted.end(), buf.begin());
    const JokerSubstitution wantSub = want.expanded ? want.subst : untouched;
    if (got == want.info && sub == wantSub && sortOk) return {};
    std::ostringstream os;
    os << Text(cards) << " hint " << hint << ": production " << got << " " << sub << ", model "
       << want.info << " " << wantSub << (sortOk ? "" : " (sort differs)");
    return os.str();
}

// How many cases of each play type a test met, to show that the random cases reach every type.
struct TypeTally {
    std::array<long, 13> n{};
    // Codes start at -1, so they are shifted by one: -1 goes to slot 0 and 11 to slot 12. Codes
    // outside that range have no slot.
    void Add(PlayType t) { ++n[static_cast<std::size_t>(static_cast<int>(t) + 1)]; }
    std::string Text() const {
        std::string r;
        for (int t = -1; t <= 11; ++t) {
            r += " " + std::to_string(t) + ":" + std::to_string(n[static_cast<std::size_t>(t + 1)]);
        }
        return r;
    }
};

struct Mismatches {
    int count = 0;
    std::vector<std::string> shown;
    void Add(const std::string& s) {
        if (s.empty()) return;
        ++count;
        // All mismatches are counted, but only the first twelve are kept, so a broad failure does
        // not flood the output.
        if (shown.size() < 12) shown.push_back(s);
    }
    std::string Report() const {
        std::string r;
        for (const auto& s : shown) r += s + "\n";
        return r;
    }
};

// ---------------------------------------------------------------------------------------------

// Every play of 1 to 5 cards from a compact deck (the thirteen points in colours 1 and 4, each
// card twice, and both jokers twice), with each of three hints.
TEST(RulesOracleTest, ClassifyMatchesModelOnEverySmallPlay) {
    std::vector<CardId> kinds;
    for (int p = 1; p <= 13; ++p) {
        kinds.push_back(static_cast<CardId>(p));
        kinds.push_back(static_cast<CardId>(39 + p));
    }
    kinds.push_back(53);
    kinds.push_back(54);
    const int maxCards = kSanitized ? 4 : 5;
    Mismatches bad;
    long compared = 0;
    std::vector<CardId> play;
    // The lambda receives itself as self because it cannot refer to its own name while being
    // defined.
    auto recurse = [&](auto& self, std::size_t from) -> void {
        if (!play.empty()) {
            for (PlayType hint :
                 {PlayType::Empty, PlayType::PairStraight, PlayType::TripleStraight}) {
                // The production code sorts; feed the cards reversed so that the sort does work.
                std::vector<CardId> reversed(play.rbegin(), play.rend());
                bad.Add(CompareClassify(reversed, hint));
                ++compared;
            }
        }
        if (static_cast<int>(play.size()) == maxCards) return;
        // Starting at from, not at 0, visits each set of cards once instead of in every order.
        // Passing i rather than i + 1 lets the same card be taken again, up to its two copies.
        for (std::size_t i = from; i < kinds.size(); ++i) {
            const auto copies = std::count(play.begin(), play.end(), kinds[i]);
            if (copies >= 2) continue;
            play.push_back(kinds[i]);
            self(self, i);
            play.pop_back();
        }
    };
    recurse(recurse, 0);
    std::printf("[oracle] exhaustive small plays: %ld classifications compared, %d differ\n",
                compared, bad.count);
    EXPECT_EQ(bad.count, 0) << bad.Report();
}

TEST(RulesOracleTest, ClassifyMatchesModelOnRandomPlays) {
    std::mt19937 rng(20261220);
    const int rounds = Scaled(200000);
    Mismatches bad;
    TypeTally types;
    int withJokers = 0;
    for (int i = 0; i < rounds; ++i) {
        Pool pool(rng);
        const std::vector<CardId> play = pool.Play(12);
        const PlayType hint = kHints[pool.Pick(5)];
        const model::Classified want = model::Classify(play, hint);
        types.Add(want.info.type);
        // Counts plays where the joker reading succeeded, so the printed line shows that this path
        // was really exercised.
        withJokers += want.expanded && want.info.type != PlayType::Invalid;
        bad.Add(CompareClassify(play, hint));
    }
    std::printf(
        "[oracle] random plays: %d classifications compared (%d joker runs), %d differ;"
        " types%s\n",
        rounds, withJokers, bad.count, types.Text().c_str());
    EXPECT_EQ(bad.count, 0) << bad.Report();
}

// The beating order on arbitrary values, including codes outside the list.
TEST(RulesOracleTest, CanBeatMatchesModelOnRandomValues) {
    std::mt19937 rng(77);
    auto pick = [&](int bound) { return static_cast<int>(rng() % static_cast<unsigned>(bound)); };
    static constexpr int kCounts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 24, -1};
    // Several ids share a rank, such as 3, 16 and 55, or 1 and 40, so ties across different ids
    // occur. The ends, 0 and 56, lie outside the real cards.
    static constexpr CardId kDeciding[] = {0, 3, 16, 4, 13, 1, 40, 2, 15, 53, 54, 55, 56};
    auto value = [&] {
        return MakePlayValue(kDeciding[pick(13)], static_cast<std::uint8_t>(pick(6)),
                             static_cast<std::uint8_t>(pick(4) == 0 ? 0 : 4 + pick(5)));
    };
    const int rounds = Scaled(400000);
    Mismatches bad;
    for (int i = 0; i < rounds; ++i) {
        // Codes run from -2 to 12, beyond the type codes -1 to 11 that TypeTally covers, so
        // unknown codes are compared as well.
        const auto pt = static_cast<PlayType>(pick(15) - 2);
        const auto nt = static_cast<PlayType>(pick(15) - 2);
        // Same type and count half of the time, so that the values decide.
        const int pc = kCounts[pick(14)];
        const int nc = pick(2) ? pc : kCounts[pick(14)];
        const std::uint32_t pv = value(), nv = value();
        const PlayType t2 = pick(3) ? nt : pt;
        const bool g2 = CardRules::CanBeat(pt, pc, pv, t2, nc, nv);
        const bool w2 = model::CanBeat(pt, pc, pv, t2, nc, nv);
        if (g2 != w2) {
            std::ostringstream os;
            os << pt << "/" << pc << "/" << std::hex << pv << " vs " << t2 << "/" << std::dec << nc
               << "/" << std::hex << nv << ": production " << g2;
            bad.Add(os.str());
        }
    }
    std::printf("[oracle] beat checks on values: %d compared, %d differ\n", rounds, bad.count);
    EXPECT_EQ(bad.count, 0) << bad.Report();
}

// The play check between random plays: the last play's code is its model classification, now and
// then a different one (the caller's code is what counts).
TEST(RulesOracleTest, CanPlayMatchesModelOnRandomPairs) {
    std::mt19937 rng(4242);
    const int rounds = Scaled(150000);
    Mismatches bad;
    int allowed = 0;
    for (int i = 0; i < rounds; ++i) {
        Pool pool(rng);
        const std::vector<CardId> last = pool.Play(12);
        std::vector<CardId> sel = pool.Play(12);
        // Most plays can only be beaten by one of equal size, so some selections are cut to the
        // length of the last play to get more cases where the rank decides.
        if (pool.Pick(3) == 0 && last.size() <= sel.size()) sel.resize(last.size());
        CardRecord lastRec{}, selRec{};
        std::copy(last.begin(), last.end(), lastRec.begin());
        std::copy(sel.begin(), sel.end(), selRec.begin());
        PlayType lastType = model::Classify(last, PlayType::Empty).info.type;
        if (pool.Pick(8) == 0) lastType = static_cast<PlayType>(pool.Pick(14) - 1);
        const bool freeLead = pool.Pick(10) == 0;
        PlayType wantType{};
        const bool want = model::CanPlay(&lastRec, selRec, lastType, wantType, freeLead);
        JokerSubstitution sub;
        PlayType gotType{};
        // Production works on copies, so whatever it does to its arrays cannot change the records
        // used by the model.
        CardRecord l2 = lastRec, s2 = selRec;
        // A free lead passes null as the last play, which production must cope with.
        const bool got = CardRules::CanPlay(freeLead ? nullptr : l2.data(), s2.data(), lastType,
                                            gotType, freeLead, &sub);
        allowed += want;
        if (got != want || gotType != wantType) {
            std::ostringstream os;
            os << Text(last) << " (" << lastType << ") then " << Text(sel)
               << (freeLead ? " free" : "") << ": production " << got << " " << gotType
               << ", model " << want << " " << wantType;
            bad.Add(os.str());
        }
    }
    std::printf("[oracle] play checks: %d compared (%d allowed), %d differ\n", rounds, allowed,
                bad.count);
    EXPECT_EQ(bad.count, 0) << bad.Report();
}

// A random hand: any cards of the two decks, a few ranks in quantity, or neighbouring ranks in
// quantity with many jokers (runs, joker runs and consecutive bombs).
CardRecord RandomHand(Pool& pool) {
    std::vector<CardId> v;
    const int size = pool.Pick(3) == 0 ? 1 + pool.Pick(27) : 27;
    switch (pool.Pick(3)) {
        case 0:
            pool.TakeAny(size, v);
            break;
        case 1:
            pool.TakeJokers(pool.Pick(5), v);
            // Ranks that have run out add nothing, so the loop may take several turns without
            // growth. It ends when the hand is full or by a one in twelve chance per turn.
            while (static_cast<int>(v.size()) < size) {
                const int point = 1 + pool.Pick(13);
                const int n = 1 + pool.Pick(8);
                for (int i = 0; i < n && static_cast<int>(v.size()) < size; ++i)
                    pool.Take(point, v);
                if (pool.Pick(12) == 0) break;
            }
            break;
        default: {
            pool.TakeJokers(2 + pool.Pick(3), v);
            const bool bombs = pool.Pick(2) == 0;
            for (int s = pool.Pick(10); s < 12 && static_cast<int>(v.size()) < size; ++s) {
                const int n = bombs ? 4 + pool.Pick(3) : pool.Pick(4);
                for (int i = 0; i < n && static_cast<int>(v.size()) < size; ++i) {
                    pool.Take(model::StraightPoint(s), v);
                }
            }
            break;
        }
    }
    // Without this the jokers and groups would lie in the order they were drawn, and the hand
    // order decides which cards a hint uses.
    std::shuffle(v.begin(), v.end(), std::mt19937(static_cast<unsigned>(pool.Pick(1 << 20))));
    CardRecord h{};
    std::copy(v.begin(), v.begin() + std::min<std::size_t>(v.size(), 27), h.begin());
    return h;
}

// Compares counts rather than mere presence, so a hint that uses a card twice needs both copies in
// the hand.
bool HeldBy(const std::vector<CardId>& ids, const std::vector<CardId>& hand) {
    for (CardId id : ids) {
        if (std::count(ids.begin(), ids.end(), id) > std::count(hand.begin(), hand.end(), id))
            return false;
    }
    return true;
}

// Every hint is cards of the hand that the model's play check allows on the last play, and the
// list equals the model's list, in order.
TEST(RulesOracleTest, HintsMatchModel) {
    std::mt19937 rng(9001);
    const int rounds = Scaled(60000);
    Mismatches bad;
    long hints = 0;
    TypeTally rows;
    for (int i = 0; i < rounds; ++i) {
        Pool pool(rng);
        const CardRecord hand = RandomHand(pool);
        // A fresh set of decks, so the last play may hold cards that are also in the hand. That
        // does not matter to the search, which only compares ranks, counts and colours.
        Pool other(rng);
        std::vector<CardId> last;
        if (other.Pick(3) == 0) {  // a low run of pairs, triples or bombs, which long runs beat
            const int width = 2 + other.Pick(3);
            const int from = other.Pick(5);
            // Bombs get exactly two groups here, pairs and triples two to four; starting low
            // leaves room above for the hand to beat them.
            for (int s = from, len = 2 + other.Pick(width == 4 ? 1 : 3); s < from + len; ++s) {
                const int cards = width == 4 ? 4 + other.Pick(2) : width;
                for (int i = 0; i < cards; ++i) other.Take(model::StraightPoint(s), last);
            }
        } else {
            last = other.Play(12);
        }
        CardRecord lastRec{};
        std::copy(last.begin(), last.end(), lastRec.begin());
        const PlayType classified = model::Classify(last, PlayType::Empty).info.type;
        // Now and then a code that does not fit the cards: the list still follows the code.
        const bool coherent = other.Pick(20) != 0;
        const PlayType lastType = coherent ? classified : static_cast<PlayType>(other.Pick(14) - 1);

        CardRules rules;
        // The hand has to be analysed before BeatHints is called, since that call gets only the
        // last play and the list.
        rules.AnalyseHand(hand);
        CardComboList got;
        const CardRecord lastCopy = lastRec;
        const bool any = rules.BeatHints(lastRec, lastType, got);
        model::Hand mh(hand);
        const std::vector<model::Hint> want = model::BeatHints(mh, lastRec, lastType);
        std::ostringstream os;
        os << "hand " << Text(mh.cards) << ", last " << Text(last) << " (" << lastType << "): ";
        auto fail = [&](const std::string& what) { bad.Add(os.str() + what); };
        if (any != !got.empty()) fail("result flag disagrees with the list");
        // The search must leave the caller's last play as it was, including the order of its
        // cards.
        if (lastRec != lastCopy) fail("last play changed");
        hints += static_cast<long>(got.size());
        if (!got.empty()) rows.Add(lastType);
        for (const CardCombo& c : got) {
            CardRecord sel{};
            std::copy(c.ids.begin(), c.ids.begin() + std::min<std::size_t>(c.ids.size(), 27),
                      sel.begin());
            PlayType t{};
            if (!HeldBy(c.ids, mh.cards) || c.ids.size() != c.count ||
                (coherent && !model::CanPlay(&lastRec, sel, lastType, t, false))) {
                fail("hint " + Text(c.ids) + " is not a legal beat from the hand");
            }
        }
        if (got.size() != want.size()) {
            std::string w;
            for (const auto& h : want) w += "[" + Text(h.ids) + "] ";
            std::string g;
            for (const auto& h : got) g += "[" + Text(h.ids) + "] ";
            fail("production " + g + "model " + w);
            // With different lengths, comparing entry by entry would only repeat the failure and
            // could read past the shorter list.
            continue;
        }
        for (std::size_t m = 0; m < want.size(); ++m) {
            const CardCombo& g = got[m];
            // A code that does not fit the cards may leave a run's count apart from its cards.
            if (g.ids != want[m].ids || (coherent && g.count != want[m].count)) {
                fail("hint " + std::to_string(m) + " production " + Text(g.ids) + " model " +
                     Text(want[m].ids));
                break;
            }
        }
    }
    std::printf(
        "[oracle] hint searches: %d compared, %ld hints checked, %d differ;"
        " searches with hints by type%s\n",
        rounds, hints, bad.count, rows.Text().c_str());
    EXPECT_EQ(bad.count, 0) << bad.Report();
}

TEST(RulesOracleTest, LeadHintMatchesModel) {
    std::mt19937 rng(31337);
    const int rounds = Scaled(50000);
    Mismatches bad;
    for (int i = 0; i < rounds; ++i) {
        Pool pool(rng);
        CardRecord hand = RandomHand(pool);
        // RandomHand deals at least one card, so the empty hand is put in by hand; it must give
        // false and an empty list.
        if (pool.Pick(50) == 0) hand = CardRecord{};
        CardRules rules;
        rules.AnalyseHand(hand);
        CardComboList got;
        const bool any = rules.LeadHints(got);
        const model::Hand mh(hand);
        const std::vector<model::Hint> want = model::LeadHint(mh);
        bool same = any == !want.empty() && got.size() == want.size();
        // The sizes were compared first, so indexing got is valid for every m reached here.
        for (std::size_t m = 0; same && m < want.size(); ++m) {
            same = got[m].ids == want[m].ids && got[m].count == want[m].count;
        }
        if (!same) {
            bad.Add("hand " + Text(mh.cards) + ": production " +
                    (got.empty() ? std::string("none") : Text(got[0].ids)) + ", model " +
                    (want.empty() ? std::string("none") : Text(want[0].ids)));
        }
    }
    std::printf("[oracle] lead suggestions: %d compared, %d differ\n", rounds, bad.count);
    EXPECT_EQ(bad.count, 0) << bad.Report();
}

}  // namespace
