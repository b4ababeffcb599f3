// The beat-hint search compared, on random deals, with a slow literal model written step by
// step from the rules: entry lists sorted by exchange, every window tried, jokers handed out by
// the window tables, candidates filtered and reordered afterwards. Lists must agree exactly:
// cards, order, main and count of every candidate.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

namespace {

using namespace rulestest;
using T = PlayType;
using List = CardComboList;

// Takes a card id, but points 1 to 13 are passed as well and rank like the ids of the same number.
// A combo's main can therefore be a point or a card.
int Rank(int id) {
    return CardRules::CardRankValue(static_cast<CardId>(id));
}
// Strict, so a candidate of equal rank does not beat v.
bool Above(int main, CardId v) {
    return Rank(main) > Rank(v);
}

CardCombo Make(int main, int colour, int count, std::vector<CardId> ids) {
    return CardCombo{static_cast<std::uint8_t>(main), static_cast<std::uint8_t>(colour),
                     static_cast<std::uint8_t>(count), 0, std::move(ids)};
}

// ---- The analysis ----

struct Analysis {
    // Indexed directly by size, with slot 0 unused. A hand must not hold more than eight cards of
    // one point, which two decks guarantee.
    std::array<List, 9> groups;  // by size 1-8
    List fiveTenKing;
    List jokers;

    explicit Analysis(const CardRecord& hand) {
        // Jokers of point 14 come before those of point 15, which fixes what J(0), J(1) and so on
        // mean in each generator.
        for (int point : {14, 15}) {
            for (CardId id : hand) {
                if (CardRules::MakeRuleCard(id).point == point)
                    jokers.push_back(Make(point, 0, 1, {id}));
            }
        }
        // The points go in rising rank, with ace and two last, so each size list is already
        // sorted. Cards within a group keep the order of the hand.
        for (int point : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 2}) {
            std::vector<CardId> ids;
            for (CardId id : hand) {
                const RuleCard card = CardRules::MakeRuleCard(id);
                if (card.point != point) continue;
                ids.push_back(id);
                if (point == 5 || point == 10 || point == 13) {
                    fiveTenKing.push_back(Make(point, static_cast<int>(card.color), 1, {id}));
                }
            }
            if (!ids.empty())
                groups[ids.size()].push_back(Make(point, 0, static_cast<int>(ids.size()), ids));
        }
    }
    int K() const { return static_cast<int>(jokers.size()); }
    CardId J(int m) const { return jokers[m].ids[0]; }
};

// ---- Generators of the search ----

List Singles(const Analysis& a, CardId v) {
    List out;
    for (int s = 1; s <= 8; ++s)
        for (const auto& r : a.groups[s])
            if (Above(r.main, v)) out.push_back(Make(r.main, 0, 1, {r.ids[0]}));
    return out;
}

// Natural pairs come before single cards completed by the first joker. Here main is a card id
// rather than a point, and two jokers alone are not offered.
List Pairs(const Analysis& a, CardId v) {
    List entries;
    for (int s = 2; s <= 8; ++s)
        for (const auto& r : a.groups[s])
            entries.push_back(Make(r.ids[0], 0, 2, {r.ids[0], r.ids[1]}));
    if (a.K() > 0)
        for (const auto& r : a.groups[1])
            entries.push_back(Make(r.ids[0], 0, 2, {r.ids[0], a.J(0)}));
    List out;
    for (auto& e : entries)
        if (Above(e.main, v)) out.push_back(e);
    return out;
}

// Lists natural triples, then pairs with one joker, then single cards with two. A point belongs to
// one group size, so it appears at most once.
List Triples(const Analysis& a, CardId v) {
    List entries;
    for (int s = 3; s <= 8; ++s)
        for (const auto& r : a.groups[s])
            entries.push_back(Make(r.ids[0], 0, 3, {r.ids[0], r.ids[1], r.ids[2]}));
    if (a.K() >= 1)
        for (const auto& r : a.groups[2])
            entries.push_back(Make(r.ids[0], 0, 3, {r.ids[0], r.ids[1], a.J(0)}));
    if (a.K() >= 2)
        for (const auto& r : a.groups[1])
            entries.push_back(Make(r.ids[0], 0, 3, {r.ids[0], a.J(0), a.J(1)}));
    List out;
    for (auto& e : entries)
        if (Above(e.main, v)) out.push_back(e);
    return out;
}

List FiveTenKings(const Analysis& a, int lowest) {
    std::vector<CardCombo> kings, tens, fives;
    for (const auto& r : a.fiveTenKing) {
        if (Rank(r.ids[0]) == 113) kings.push_back(r);
        if (Rank(r.ids[0]) == 110) tens.push_back(r);
        if (Rank(r.ids[0]) == 105) fives.push_back(r);
    }
    // With a joker in the set the two naturals alone decide the colour; differing colours give 0.
    auto common = [](int x, int y) { return x == y ? x : 0; };
    List all;
    for (auto& k : kings)
        for (auto& t : tens)
            for (auto& f : fives)
                all.push_back(Make(0, (k.color == t.color && t.color == f.color) ? k.color : 0, 3,
                                   {k.ids[0], t.ids[0], f.ids[0]}));
    // Just the first joker is used, once for each missing rank, and it sits in the place of the
    // card it replaces.
    if (a.K() > 0) {
        const CardId j0 = a.J(0);
        for (auto& k : kings)
            for (auto& t : tens)
                all.push_back(Make(0, common(k.color, t.color), 3, {k.ids[0], t.ids[0], j0}));
        for (auto& k : kings)
            for (auto& f : fives)
                all.push_back(Make(0, common(k.color, f.color), 3, {k.ids[0], j0, f.ids[0]}));
        for (auto& t : tens)
            for (auto& f : fives)
                all.push_back(Make(0, common(t.color, f.color), 3, {j0, t.ids[0], f.ids[0]}));
    }
    // The colour byte is compared as an int, so lowest = -1 also lets mixed sets of colour 0
    // through, while 0 demands a single colour.
    List out;
    for (auto& c : all)
        if (c.color > lowest) out.push_back(c);
    return out;
}

// Puts the whole set of jokers on each group. With two jokers and p = 5, singles and pairs are too
// small, triples must outrank v, and groups of four or more pass at any rank.
List JokerBombs(const Analysis& a, CardId v, int p) {
    List out;
    const int k = a.K();
    if (k == 0 || p < 4) return out;
    for (int s = 1; s <= 8; ++s) {
        if (p > s + k) continue;
        for (const auto& r : a.groups[s]) {
            if (p == s + k && !Above(r.main, v)) continue;
            CardCombo b = Make(r.main, 0, s + k, r.ids);
            for (const auto& j : a.jokers) b.ids.push_back(j.ids[0]);
            out.push_back(b);
        }
    }
    return out;
}

// ---- Consecutive pairs and triples ----

struct Entry {
    int kind;
    CardId main;
    std::vector<CardId> cards;
};

// An exchange sort can reorder equal ranks, but Runs builds at most one entry per rank, so the
// result is unique.
void ExchangeSortByRank(std::vector<Entry>& e) {
    for (std::size_t p = 0; p + 1 < e.size(); ++p)
        for (std::size_t i = p + 1; i < e.size(); ++i)
            if (Rank(e[p].main) > Rank(e[i].main)) std::swap(e[p], e[i]);
}

int JokersIn(const CardCombo& c) {
    return static_cast<int>(std::count_if(c.ids.begin(), c.ids.end(), CardRules::IsJoker));
}

// Builds one entry per usable rank, slides a window of w ranks over them and keeps the windows
// that the jokers can pay for. Twos are left out at each step.
List Runs(const Analysis& a, int width, CardId v, int p) {
    const int k = a.K();
    std::vector<Entry> e;
    auto hasRank = [&](int point) {
        return std::any_of(e.begin(), e.end(),
                           [&](const Entry& x) { return Rank(x.main) == Rank(point); });
    };
    std::vector<CardId> js;
    for (int m = 0; m < k; ++m) js.push_back(a.J(m));
    for (int s = width; s <= 8; ++s)
        for (const auto& r : a.groups[s])
            if (Rank(r.ids[0]) != 116)
                e.push_back(
                    {0, r.ids[0], std::vector<CardId>(r.ids.begin(), r.ids.begin() + width)});
    // js[0] is a first choice for each of these entries. When a window needs several jokers, give
    // replaces it so that no joker is used twice.
    if (k >= 1)
        for (const auto& r : a.groups[width - 1])
            if (Rank(r.ids[0]) != 116) {
                auto cards = r.ids;
                cards.push_back(js[0]);
                e.push_back({1, r.ids[0], cards});
            }
    if (width == 3 && k >= 2)
        for (const auto& r : a.groups[1])
            if (Rank(r.ids[0]) != 116) e.push_back({2, r.ids[0], {r.ids[0], js[0], js[1]}});
    const int fullKind = width;  // jokers only: 2 for pairs, 3 for triples
    // Ranks absent from the hand can be filled by jokers alone. This must follow the entries
    // above, because hasRank looks at what they added.
    if (k >= fullKind)
        for (int point : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
            if (!hasRank(point)) {
                std::vector<CardId> cards(js.begin(), js.begin() + fullKind);
                e.push_back({fullKind, static_cast<CardId>(point), cards});
            }
    ExchangeSortByRank(e);

    const int w = p / width;
    List found;
    if (static_cast<int>(e.size()) < w || w < 1) return found;
    // Joker j of entry x becomes J(first + j).
    auto give = [&](Entry* x, int first) {
        // The entries are changed in place and windows overlap, so a joker given in one window
        // stays for the next. With three jokers, an entry given J(2) beside a jokers-only pair
        // keeps J(2) when the next window has no such pair. Resetting entries between windows
        // would change the listed cards.
        const int natural = width - x->kind;
        for (int j = 0; j < x->kind; ++j) x->cards[natural + j] = js[first + j];
    };
    for (std::size_t s = 0; s + w <= e.size(); ++s) {
        Entry* win = &e[s];
        // The ranks are sorted and distinct, so a distance of w - 1 between the ends proves that
        // there is no gap.
        if (Rank(win[0].main) + w - 1 != Rank(win[w - 1].main)) continue;
        std::vector<Entry*> one, two, three;
        for (int i = 0; i < w; ++i) {
            if (win[i].kind == 1) one.push_back(&win[i]);
            if (win[i].kind == 2) two.push_back(&win[i]);
            if (win[i].kind == 3) three.push_back(&win[i]);
        }
        // For pairs the jokers-only entries are kind 2 and count as b.
        const int A = static_cast<int>(one.size()), B = static_cast<int>(two.size()),
                  D = static_cast<int>(three.size());
        bool ok = false;
        // In each case ok amounts to A + 2B not exceeding the jokers held. Three jokers allow one
        // jokers-only pair and one mixed pair (2 + 1), but not two mixed pairs beside it.
        if (width == 2) {
            switch (std::min(k, 4)) {
                case 0:
                    ok = A == 0 && B == 0;
                    break;
                case 1:
                    ok = A <= 1 && B == 0;
                    break;
                case 2:
                    ok = (B == 0 && A <= 2) || (B == 1 && A == 0);
                    // The first mixed pair moves to J(1), and the second keeps what it holds, J(0)
                    // from the start.
                    if (ok && A == 2) give(one[0], 1);
                    break;
                case 3:
                    ok = (B == 0 && A <= 3) || (B == 1 && A <= 1);
                    // The jokers-only pair already uses J(0) and J(1), so the mixed pair takes
                    // J(2).
                    if (ok && B == 1 && A == 1) give(one[0], 2);
                    if (ok && B == 0 && A == 2) give(one[0], 1);
                    if (ok && B == 0 && A == 3) give(one[0], 1), give(one[1], 2);
                    break;
                default:
                    ok = (B == 0 && A <= 4) || (B == 1 && A <= 2) || (B == 2 && A == 0);
                    if (!ok) break;
                    if (B == 1) {
                        if (A >= 1) give(one[0], 2);
                        if (A == 2) give(one[1], 3);
                    }
                    // The first jokers-only pair takes J(2) and J(3), leaving J(0) and J(1) to the
                    // second.
                    if (B == 2) give(two[0], 2);
                    if (B == 0 && A >= 2) give(one[0], 1);
                    if (B == 0 && A >= 3) give(one[1], 2);
                    if (B == 0 && A == 4) give(one[2], 3);
                    break;
            }
        } else {
            switch (std::min(k, 4)) {
                case 0:
                    ok = A == 0 && B == 0 && D == 0;
                    break;
                case 1:
                    ok = A <= 1 && B == 0 && D == 0;
                    break;
                case 2:
                    ok = D == 0 && ((B == 0 && A <= 2) || (B == 1 && A == 0));
                    if (ok && A == 2) give(one[0], 1);
                    break;
                case 3:
                    // For triples the bound is A + 2B + 3D. With three jokers that permits one
                    // jokers-only triple, or one entry of two jokers with one of a single joker.
                    ok = (D == 0 && B == 0 && A <= 3) || (D == 0 && B == 1 && A <= 1) ||
                         (D == 1 && A == 0 && B == 0);
                    if (!ok) break;
                    // Unlike in the pairs, the entry with one joker keeps its own here and the
                    // entry with two moves to J(1) and J(2).
                    if (A == 1 && B == 1) give(two[0], 1);
                    if (A == 2) give(one[0], 1);
                    if (A == 3) give(one[0], 1), give(one[1], 2);
                    break;
                default:
                    ok = (D == 0 && B == 0 && A <= 4) || (D == 0 && B == 1 && A <= 2) ||
                         (D == 0 && B == 2 && A == 0) || (D == 1 && B == 0 && A <= 1);
                    if (!ok) break;
                    if (A == 1 && B == 1) give(two[0], 1);
                    if (A == 1 && D == 1) give(three[0], 1);
                    // Two single-joker entries use J(1) and J(0), so a two-joker entry beside them
                    // gets J(2) and J(3), four different jokers in total.
                    if (A == 2) {
                        give(one[0], 1);
                        if (B == 1) give(two[0], 2);
                    }
                    if (A >= 3) give(one[0], 1), give(one[1], 2);
                    if (A == 4) give(one[2], 3);
                    if (A == 0 && B == 2) give(two[0], 2);
                    break;
            }
        }
        if (!ok) continue;
        CardCombo c = Make(win[w - 1].main, 0, p, {});
        for (int i = 0; i < w; ++i)
            c.ids.insert(c.ids.end(), win[i].cards.begin(), win[i].cards.end());
        found.push_back(c);
    }
    // Windows too low to beat v are dropped only now, after they took part in the dealing, because
    // their jokers can carry over into later windows.
    List out;
    for (auto& c : found)
        if (Above(c.main, v)) out.push_back(c);
    // Runs with fewer jokers come first. The stable sort keeps rising rank among runs that use the
    // same number.
    if (k > 0)
        std::stable_sort(out.begin(), out.end(),
                         [](auto& x, auto& y) { return JokersIn(x) < JokersIn(y); });
    return out;
}

// ---- Consecutive bombs ----

List BombRuns(const Analysis& a) {
    std::vector<CardCombo> items;
    for (int s = 4; s <= 8; ++s)
        for (const auto& r : a.groups[s])
            if (r.main != 2) items.push_back(r);
    List out;
    if (items.size() < 2) return out;
    for (std::size_t p = 0; p + 1 < items.size(); ++p)
        for (std::size_t i = p + 1; i < items.size(); ++i)
            if (Rank(items[p].main) > Rank(items[i].main)) std::swap(items[p], items[i]);
    std::size_t begin = 0;
    while (begin < items.size()) {
        std::size_t end = begin + 1;
        while (end < items.size() && Rank(items[end].main) == Rank(items[end - 1].main) + 1) ++end;
        // Takes each start in a stretch of neighbours with the longest length first: bombs of 5, 6
        // and 7 give 5-7, 5-6, then 6-7.
        for (std::size_t start = begin; start + 1 < end; ++start) {
            for (std::size_t len = end - start; len >= 2; --len) {
                // The fields carry working data here: main is the number of bombs, color the size
                // of the largest and spare its point.
                CardCombo c = Make(static_cast<int>(len), 0, 0, {});
                for (std::size_t i = start; i < start + len; ++i) {
                    c.count = static_cast<std::uint8_t>(c.count + items[i].count);
                    // Equal sizes go to the higher rank, which is the tie that Search compares
                    // through spare.
                    if (items[i].count > c.color ||
                        (items[i].count == c.color && Rank(items[i].main) > Rank(c.spare))) {
                        c.color = items[i].count;
                        c.spare = items[i].main;
                    }
                    c.ids.insert(c.ids.end(), items[i].ids.begin(), items[i].ids.end());
                }
                out.push_back(c);
            }
        }
        begin = end;
    }
    return out;
}

// ---- The lead suggestion ----

List Lead(const Analysis& a) {
    List work;
    for (int s = 1; s <= 3; ++s) work.insert(work.end(), a.groups[s].begin(), a.groups[s].end());
    for (std::size_t p = 0; p + 1 < work.size(); ++p)
        for (std::size_t i = p + 1; i < work.size(); ++i)
            if (Rank(work[p].main) > Rank(work[i].main)) std::swap(work[p], work[i]);
    if (!work.empty()) return {work[0]};
    for (int s = 4; s <= 8; ++s)
        if (!a.groups[s].empty()) return {a.groups[s][0]};
    if (!a.jokers.empty()) return {a.jokers[0]};
    return {};
}

// ---- The search ----

List Search(const Analysis& a, const CardRecord& lastPlay, T type) {
    CardRecord last = lastPlay;
    const int c = CardRules::CountCards(last.data(), kCardSlots);
    // Classified without a hint, so the count and deciding card come from the default reading even
    // when the caller passes the other kind of run as type.
    const PlayInfo info = CardRules::Classify(last.data(), c);
    const CardId v = info.DecidingCard();
    List out;
    auto add = [&out](const List& l) { out.insert(out.end(), l.begin(), l.end()); };
    auto every = [&](std::initializer_list<int> sizes) {
        for (int s : sizes) add(a.groups[s]);
    };
    auto fourJokers = [&] {
        if (a.K() == 4) out.push_back(Make(15, 0, 4, {a.J(0), a.J(1), a.J(2), a.J(3)}));
    };
    // What may follow the ordinary types: one five-ten-king of any colour, then bombs in rising
    // strength up to the four jokers. The order is part of the result.
    auto tail = [&] {
        List f = FiveTenKings(a, -1);
        if (!f.empty()) out.push_back(f[0]);
        every({4, 5, 6});
        add(JokerBombs(a, 0, 4));
        every({7, 8});
        fourJokers();
    };
    switch (type) {
        case T::EightOfAKind:
            for (auto& r : a.groups[8])
                if (Above(r.main, v)) out.push_back(r);
            fourJokers();
            break;
        case T::SevenOfAKind:
            for (auto& r : a.groups[7])
                if (Above(r.main, v)) out.push_back(r);
            every({8});
            fourJokers();
            break;
        case T::BombStraight: {
            int largest = 0, top = 0;
            // Measures the last play for the size and rank of its largest bomb, which the
            // comparison below uses once the card counts are equal.
            CardRules::MeasureConsecutiveBombs(lastPlay, largest, top);
            for (auto& r : BombRuns(a)) {
                if (r.count > c || (r.count == c && r.color > largest) ||
                    (r.count == c && r.color == largest &&
                     Above(r.spare, static_cast<CardId>(top)))) {
                    // Rebuilds the combo so that main is the deciding point, and the working
                    // colour and spare do not reach the result.
                    out.push_back(Make(r.spare, 0, r.count, r.ids));
                }
            }
            every({8});
            fourJokers();
            break;
        }
        // A larger bomb passes at any rank and an equal one must outrank v. Runs of bombs are not
        // offered here; they appear just against another run of bombs.
        case T::Bomb:
            for (int s : {4, 5, 6})
                for (auto& r : a.groups[s])
                    if (s > c || (s == c && Above(r.main, v))) out.push_back(r);
            add(JokerBombs(a, v, c));
            every({7, 8});
            fourJokers();
            break;
        case T::FiveTenKing:
            // Passing the colour of the last set keeps strictly higher colours, and unlike the
            // tail it lists each such set.
            add(FiveTenKings(a, info.Color()));
            every({4, 5, 6});
            add(JokerBombs(a, 0, 4));
            every({7, 8});
            fourJokers();
            break;
        case T::TripleStraight:
            add(Runs(a, 3, v, c));
            tail();
            break;
        case T::PairStraight:
            add(Runs(a, 2, v, c));
            tail();
            break;
        case T::Triple:
            add(Triples(a, v));
            tail();
            break;
        case T::Pair:
            add(Pairs(a, v));
            tail();
            break;
        case T::Single:
            add(Singles(a, v));
            tail();
            break;
        // Nothing is suggested against four jokers, or for an empty or invalid type.
        default:
            break;
    }
    return out;
}

// ---- Random deals ----

class Dealer {
public:
    explicit Dealer(unsigned seed) : m_rng(seed) {}
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // Full deals, or hands crowded with groups and jokers so that runs and bombs abound; never
    // more of one card than two decks hold.
    std::vector<CardId> Hand() {
        std::vector<CardId> deck;
        for (int copy = 0; copy < 2; ++copy)
            for (int id = 1; id <= 54; ++id) deck.push_back(static_cast<CardId>(id));
        std::shuffle(deck.begin(), deck.end(), m_rng);
        if (Pick(0, 2) == 0) return {deck.begin(), deck.begin() + Pick(1, kCardSlots)};
        // Keep the jokers and the cards of six neighbouring points, then take some of them.
        const int lowest = Pick(1, 13);
        std::vector<CardId> pool;
        for (CardId id : deck) {
            const int point = CardRules::MakeRuleCard(id).point;
            // The distance wraps around 13: with lowest = 11 the kept points are 11, 12, 13, 1, 2
            // and 3. Points from 14 up are jokers and always stay.
            if (point >= 14 || (point - lowest + 13) % 13 < 6) pool.push_back(id);
        }
        // The pool keeps the shuffled order of the deck, so cutting its end removes random cards.
        pool.resize(std::min<std::size_t>(pool.size(), Pick(6, kCardSlots)));
        return pool;
    }

    // A last play of some type, jokers included where they may stand in.
    std::vector<CardId> Play(int kind) {
        auto natural = [&](int point, int n) {
            std::vector<CardId> v;
            for (int i = 0; i < n; ++i) v.push_back(C(point, Pick(1, 4)));
            return v;
        };
        auto straightPoint = [](int index) { return index == 11 ? 1 : index + 3; };
        std::vector<CardId> play;
        const int per = kind == 3 ? 2 : kind == 4 ? 3 : 4;
        switch (kind) {
            case 0:
                play = {static_cast<CardId>(Pick(1, 54))};
                break;
            case 1:
                play = natural(Pick(1, 13), Pick(1, 2));
                break;
            case 2:
                play = natural(Pick(1, 13), Pick(1, 3));
                break;
            case 3:
            case 4:
            case 7: {
                const int len = Pick(2, kind == 3 ? 6 : kind == 4 ? 4 : 3);
                // The start leaves room for the whole run, whose last index is at most 11, the
                // ace.
                const int start = Pick(0, 12 - len);
                for (int i = 0; i < len; ++i) {
                    auto g = natural(straightPoint(start + i), kind == 7 ? Pick(4, 5) : per);
                    play.insert(play.end(), g.begin(), g.end());
                }
                break;
            }
            case 5:
                play = {C(5, Pick(1, 4)), C(10, Pick(1, 4)), C(13, Pick(1, 4))};
                break;
            case 6:
                play = natural(Pick(1, 13), Pick(2, 8));
                break;
            case 8:
                play = natural(Pick(1, 13), 7);
                break;
            default:
                play = natural(Pick(1, 13), 8);
                break;
        }
        // Jokers replace some cards of the plays that allow them.
        if (kind != 0 && kind != 7 && kind < 8)
            for (auto& c : play)
                if (Pick(0, 5) == 0) c = Pick(0, 1) ? SJ : BJ;
        return play;
    }

private:
    std::mt19937 m_rng;
};

// Gives a readable text for failure messages. It leaves out color and spare, so the test also
// compares the lists themselves.
std::string Show(const List& l) {
    std::string s;
    for (const auto& c : l) {
        s += "[" + std::to_string(c.main) + "/" + std::to_string(c.count) + ":";
        for (CardId id : c.ids) s += " " + std::to_string(id);
        s += "] ";
    }
    return s;
}

TEST(ReviewLiteralHints, SearchAgreesWithTheLiteralModel) {
    Dealer dealer(1117);
    CardRules rules;
    int compared = 0;
    int runsWithJokers = 0;
    for (int round = 0; round < 1500; ++round) {
        const CardRecord hand = MakeRecord(dealer.Hand());
        // The searches take no hand as argument, so the hand must be analysed before them; model
        // is built from the same record.
        rules.AnalyseHand(hand);
        const Analysis model(hand);
        for (int kind = 0; kind < 10; ++kind) {
            const CardRecord last = MakeRecord(dealer.Play(kind));
            CardRecord probe = last;
            const PlayInfo info =
                CardRules::Classify(probe.data(), CardRules::CountCards(probe.data(), kCardSlots));
            // The type as the caller holds it: mostly the classification, sometimes a
            // consecutive reading the other way round.
            T type = info.type;
            const int c = info.count;
            // Six cards, for example, can be three pairs or two triples. Switching the type where
            // the count divides makes the search look for runs of the other width.
            if (type == T::TripleStraight && c % 2 == 0 && dealer.Pick(0, 2) == 0) {
                type = T::PairStraight;
            } else if (type == T::PairStraight && c % 3 == 0 && dealer.Pick(0, 2) == 0) {
                type = T::TripleStraight;
            }
            List got;
            rules.BeatHints(last, type, got);
            const List want = Search(model, last, type);
            ASSERT_EQ(Show(got), Show(want)) << "round " << round << " kind " << kind;
            EXPECT_EQ(got, want);
            compared += static_cast<int>(want.size());
            if (type == T::PairStraight || type == T::TripleStraight) {
                for (const auto& cand : want)
                    runsWithJokers += JokersIn(cand) >= 2 && cand.count > 4;
            }
        }
        List lead;
        // Asked after ten searches on the same hand, so those must have left the analysis intact.
        EXPECT_EQ(rules.LeadHints(lead), !Lead(model).empty());
        EXPECT_EQ(lead, Lead(model));
    }
    // The two totals make the test fail if the deals yield too few candidates for the agreement to
    // mean much.
    EXPECT_GT(compared, 20000);
    EXPECT_GT(runsWithJokers, 1000);
}

TEST(ReviewLiteralHints, GeneratorsAgreeWithTheLiteralModel) {
    Dealer dealer(4242);
    CardRules rules;
    for (int round = 0; round < 1500; ++round) {
        const CardRecord hand = MakeRecord(dealer.Hand());
        rules.AnalyseHand(hand);
        const Analysis model(hand);
        const CardId v = static_cast<CardId>(dealer.Pick(1, 54));
        List got;
        for (int width : {2, 3}) {
            // Keeps p a multiple of the width, 4 to 16 cards for pairs and 6 to 15 for triples.
            const int p = width * dealer.Pick(2, width == 2 ? 8 : 5);
            got.clear();
            if (width == 2)
                rules.FindConsecutivePairs(v, p, got);
            else
                rules.FindConsecutiveTriples(v, p, got);
            ASSERT_EQ(Show(got), Show(Runs(model, width, v, p))) << "round " << round;
        }
        // From here on got still holds the previous result, so the comparisons also require each
        // call to replace the list instead of adding to it.
        rules.FindConsecutiveBombs(got);
        ASSERT_EQ(got, BombRuns(model)) << "round " << round;
        // Includes sizes below four, for which the model returns an empty list.
        const int p = dealer.Pick(1, 12);
        rules.FindJokerBombs(v, p, got);
        ASSERT_EQ(got, JokerBombs(model, v, p)) << "round " << round;
        // -1 admits mixed sets, and 4 leaves no higher colour, so both ends of the filter are
        // reached.
        const int colour = dealer.Pick(-1, 4);
        rules.Find510K(colour, got);
        ASSERT_EQ(got, FiveTenKings(model, colour)) << "round " << round;
        rules.FindSingles(v, got);
        ASSERT_EQ(got, Singles(model, v));
        rules.FindPairs(v, got);
        ASSERT_EQ(got, Pairs(model, v));
        rules.FindTriples(v, got);
        ASSERT_EQ(got, Triples(model, v));
    }
}

}  // namespace
