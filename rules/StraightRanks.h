#pragma once
// Internal helpers of the card rules for the ranks that may form a straight: 3 up to ace.

#include <array>
#include <cstdint>

#include "rules/CardRules.h"

inline constexpr int kStraightRanks = 12;  // 3, 4, ... K, A

// Index 0-11 of a card's straight rank, -1 for no card, a two, a joker or an unknown byte.
inline int StraightIndex(CardId id) {
    int rank = CardRules::CardRankValue(id);
    return rank >= 103 && rank <= 114 ? rank - 103 : -1;
}

// The id that stands for a straight rank: the card of that point in colour 1.
inline CardId StraightRankId(int index) {
    return static_cast<CardId>(index == kStraightRanks - 1 ? 1 : index + 3);
}

// Cards per straight rank, with the highest id seen at each rank.
struct StraightHistogram {
    std::array<std::uint8_t, kStraightRanks> count{};
    std::array<CardId, kStraightRanks> topId{};
    int lowest = kStraightRanks;
    int highest = -1;

    // Adds n bytes; false as soon as one is not a card of a straight rank.
    bool Add(const CardId* cards, int n) {
        for (int i = 0; i < n; ++i) {
            int r = StraightIndex(cards[i]);
            if (r < 0) return false;
            ++count[r];
            if (cards[i] > topId[r]) topId[r] = cards[i];
            if (r < lowest) lowest = r;
            if (r > highest) highest = r;
        }
        return true;
    }
};
