#pragma once
// Card ids for the review tests, written out by point and colour so that every expected
// value in the tables can be read off by hand.

#include <array>
#include <initializer_list>
#include <vector>

#include "rules/CardRules.h"

namespace review {

// The id of a point (1 ace .. 13 king) in a colour (1 to 4).
constexpr CardId C(int point, int colour) {
    return static_cast<CardId>((colour - 1) * 13 + point);
}

inline constexpr CardId SJ = kSmallJoker;
inline constexpr CardId BJ = kBigJoker;

using Record = std::array<CardId, kCardSlots>;

// A 27-byte record holding the given cards first and zeros behind them.
inline Record MakeRecord(std::initializer_list<CardId> cards) {
    Record r{};
    int i = 0;
    for (CardId c : cards) r[i++] = c;
    return r;
}

// n cards of one point, colours 1, 2, 3, 4, 1, 2, 3, 4 in turn.
inline std::vector<CardId> Group(int point, int n) {
    std::vector<CardId> v;
    for (int i = 0; i < n; ++i) v.push_back(C(point, i % 4 + 1));
    return v;
}

inline Record MakeRecord(const std::vector<CardId>& cards) {
    Record r{};
    for (std::size_t i = 0; i < cards.size() && i < r.size(); ++i) r[i] = cards[i];
    return r;
}

// Concatenation of card lists.
inline std::vector<CardId> Cat(std::initializer_list<std::vector<CardId>> parts) {
    std::vector<CardId> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

}  // namespace review
