#include <algorithm>
#include <array>

#include "rules/CardRules.h"
#include "rules/StraightRanks.h"

// The jokers of a play can only complete a consecutive run of pairs or triples, and a run is
// fixed by its width and its lowest rank. So instead of trying every assignment of points to
// the jokers, each run that holds all naturals is checked once; the points it needs, in
// ascending order, are the first assignment that an exhaustive search would find for it.

namespace {

struct Candidate {
    PlayType type = PlayType::Invalid;
    int topRank = -1;  // straight index of the highest rank
    CardId topId = 0;
    int lowest = 0;
    int width = 0;
};

// Without a hint: a triple run over a pair run, then the higher top. With a hint of a run
// type: the best run of that type if there is one.
bool Better(const Candidate& a, const Candidate& b, PlayType hint) {
    if (b.type == PlayType::Invalid) return true;
    if (a.type != b.type) {
        if (hint == a.type) return true;
        if (hint == b.type) return false;
        return a.type > b.type;
    }
    return a.topRank > b.topRank;
}

}  // namespace

JokerReading CardRules::ExpandJokers(const CardId* cards, int n, int jokerCount,
                                     const JokerSubstitution& jokers, PlayType hint) {
    JokerReading reading;
    reading.count = std::clamp(n, 0, kCardSlots);
    if (n < 1 || n > kCardSlots || jokerCount < 1 || jokerCount > 4 || jokerCount > n) {
        return reading;
    }

    // The naturals as the exhaustive search sees them: jokers blanked, sorted, and the last
    // jokerCount of the first n positions left for the jokers' points.
    std::array<CardId, kCardSlots> naturals{};
    for (int i = 0; i < n; ++i) naturals[i] = IsJoker(cards[i]) ? 0 : cards[i];
    SortCards(naturals.data(), kCardSlots);
    StraightHistogram h;
    if (!h.Add(naturals.data(), n - jokerCount)) return reading;

    Candidate best;
    for (int width : {2, 3}) {
        const PlayType type = width == 2 ? PlayType::PairStraight : PlayType::TripleStraight;
        const bool fits = width == 2 ? (n >= 4 && n <= 24 && n % 2 == 0) : (n >= 6 && n % 3 == 0);
        if (!fits) continue;
        const int length = n / width;
        if (length > kStraightRanks) continue;
        // Every natural must lie in the run and no rank may hold more than `width`.
        if (std::any_of(h.count.begin(), h.count.end(), [width](int c) { return c > width; })) {
            continue;
        }
        for (int lowest = 0; lowest + length <= kStraightRanks; ++lowest) {
            const int top = lowest + length - 1;
            if (h.highest >= 0 && (h.lowest < lowest || h.highest > top)) continue;
            Candidate c{type, top, h.count[top] > 0 ? h.topId[top] : StraightRankId(top), lowest,
                        width};
            if (Better(c, best, hint)) best = c;
        }
    }
    if (best.type == PlayType::Invalid) return reading;

    std::array<std::uint8_t, 4> points{};
    int k = 0;
    for (int r = best.lowest; r < best.lowest + n / best.width; ++r) {
        for (int missing = best.width - h.count[r]; missing > 0 && k < 4; --missing) {
            // Keep the points ascending (the ace, point 1, comes first).
            const std::uint8_t p = StraightRankId(r);
            int j = k++;
            for (; j > 0 && points[j - 1] > p; --j) points[j] = points[j - 1];
            points[j] = p;
        }
    }
    for (int m = 0; m < k; ++m) reading.substitution.pairs[m] = {jokers.pairs[m].joker, points[m]};
    reading.type = best.type;
    reading.value = best.topId;
    return reading;
}
