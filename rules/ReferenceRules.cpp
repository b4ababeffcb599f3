/*
 * Reads jokers by exhaustive search: every assignment of points 1 to 13 is tried, the valid runs
 * are collected and the best one is picked. Classify and CanPlay pass this search to the shared
 * CardRules code, so their results can differ from the CardRules versions only through the joker
 * reading.
 */
#include "rules/ReferenceRules.h"

#include <algorithm>
#include <array>
#include <vector>

void ReferenceRules::SortCards(CardId* cards, int n) {
    n = std::clamp(n, 0, kCardSlots);
    for (int p = 0; p + 1 < n; ++p) {
        for (int i = p + 1; i < n; ++i) {
            // An empty slot is not pulled forward. Each pass leaves in slot p the lowest of its
            // own card and the later cards, by rank and then by id.
            if (cards[i] == 0) continue;
            const int rp = CardRules::CardRankValue(cards[p]);
            const int ri = CardRules::CardRankValue(cards[i]);
            if (rp > ri || (rp == ri && cards[p] > cards[i])) std::swap(cards[p], cards[i]);
        }
    }
}

JokerReading ReferenceRules::ExpandJokers(const CardId* cards, int n, int jokerCount,
                                          const JokerSubstitution& jokers, PlayType hint) {
    JokerReading none;
    none.count = std::clamp(n, 0, kCardSlots);
    // The limit of four jokers also keeps the indexes into points within its four elements.
    if (n < 1 || n > kCardSlots || jokerCount < 1 || jokerCount > 4 || jokerCount > n) {
        return none;
    }
    const int k = jokerCount;

    std::array<CardId, kCardSlots> naturals{};
    for (int i = 0; i < n; ++i) naturals[i] = CardRules::IsJoker(cards[i]) ? 0 : cards[i];
    CardRules::SortCards(naturals.data(), kCardSlots);

    std::vector<JokerReading> readings;
    std::array<int, 4> points{1, 1, 1, 1};
    for (;;) {
        std::array<CardId, kCardSlots> trial = naturals;
        // A point from 1 to 13 doubles as the id of a card of that point. The jokers' points take
        // the last k of the first n positions: with n = 4 and k = 1 that is index 3. Sorting then
        // scatters them, so each round starts from a fresh copy of naturals.
        for (int m = 0; m < k; ++m) trial[n - k + m] = static_cast<CardId>(points[m]);
        CardRules::SortCards(trial.data(), kCardSlots);
        PlayType type = PlayType::Invalid;
        if (CardRules::IsConsecutivePairs(trial.data(), n)) {
            type = PlayType::PairStraight;
        } else if (CardRules::IsConsecutiveTriples(trial.data(), n)) {
            type = PlayType::TripleStraight;
        }
        if (type != PlayType::Invalid) {
            JokerReading r;
            for (int m = 0; m < k; ++m) {
                r.substitution.pairs[m] = {jokers.pairs[m].joker,
                                           static_cast<std::uint8_t>(points[m])};
            }
            r.type = type;
            r.count = n;
            // After sorting, the last of the n cards is the top of the run.
            r.value = trial[n - 1];
            readings.push_back(r);
        }
        // Next assignment: the first joker's point changes slowest.
        int m = k - 1;
        while (m >= 0 && points[m] == 13) points[m--] = 1;
        // The search ends once every point has wrapped from 13 to 1, after 13 to the power k
        // rounds, which is 28561 for four jokers.
        if (m < 0) break;
        ++points[m];
    }
    if (readings.empty()) return none;

    auto rank = [](const JokerReading& r) {
        return CardRules::CardRankValue(static_cast<CardId>(r.value & 0xFF));
    };
    const bool runHint = hint == PlayType::PairStraight || hint == PlayType::TripleStraight;
    // A hint counts only if some reading has that type; otherwise the choice falls back to the
    // higher type and then the higher top rank.
    const bool hinted = runHint && std::any_of(readings.begin(), readings.end(),
                                               [hint](const auto& r) { return r.type == hint; });
    const JokerReading* chosen = nullptr;
    for (const JokerReading& r : readings) {
        if (hinted) {
            if (r.type != hint) continue;
            // Strict comparison keeps the earliest of equal readings. For 3 3 4 4 joker joker the
            // points (3, 4) come before (4, 3) and win, which is the ascending order that
            // CardRules::ExpandJokers builds directly.
            if (!chosen || rank(r) > rank(*chosen)) chosen = &r;
        } else if (!chosen || r.type > chosen->type ||
                   (r.type == chosen->type && rank(r) > rank(*chosen))) {
            chosen = &r;
        }
    }
    // chosen is set by now: readings is not empty, and hinted guarantees at least one match.
    return *chosen;
}

PlayInfo ReferenceRules::Classify(CardId* cards, int n, PlayType hint, JokerSubstitution* subst) {
    return CardRules::ClassifyWith(&ReferenceRules::ExpandJokers, cards, n, hint, subst);
}

bool ReferenceRules::CanPlay(CardId* lastCards, CardId* selCards, PlayType lastType,
                             PlayType& outType, bool freeLead, JokerSubstitution* subst) {
    return CardRules::CanPlayWith(&ReferenceRules::ExpandJokers, lastCards, selCards, lastType,
                                  outType, freeLead, subst);
}
