/*
 * Turns card bytes into points, colours and order values, and sorts and counts hands with them.
 * The order values are worked out at compile time into a table with an entry for each possible
 * byte, so a lookup needs no range check. Sorting and the counts per point both read that table.
 * Functions that take a pointer and a count first clamp the count to the 27 slots of a record.
 */
#include <algorithm>
#include <array>

#include "rules/CardRules.h"

namespace {

constexpr int ClampSlots(int n) {
    return std::clamp(n, 0, kCardSlots);
}

// A three gives (3 - 1) % 13 + 101 = 103 and a king 113. The value 115 stays unused, so a two
// never counts as the rank right after an ace.
constexpr int RankOf(int id) {
    if (id == 0) return 0;
    if (id <= 52) {
        if (id % 13 == 1) return 114;  // ace
        if (id % 13 == 2) return 116;  // two
        return (id - 1) % 13 + 101;
    }
    if (id == kSmallJoker) return 118;
    if (id == kBigJoker) return 120;
    if (id == kFaceDownCard) return 103;
    return 200;
}

constexpr std::array<std::uint8_t, 256> kRankTable = [] {
    std::array<std::uint8_t, 256> t{};
    for (int id = 0; id < 256; ++id) t[id] = static_cast<std::uint8_t>(RankOf(id));
    return t;
}();

// Sort key: rank first, id second. Distinct bytes have distinct keys.
inline unsigned SortKey(CardId id) {
    return unsigned{kRankTable[id]} << 8 | id;
}

// Counts per point 1-13 of the bytes whose rank equals that point's rank.
std::array<int, 14> CountByPoint(std::span<const CardId, kCardSlots> hand) {
    std::array<int, 121> byRank{};
    for (CardId id : hand) {
        int rank = kRankTable[id];
        // Bytes above 55 have rank 200, past the end of byRank, so they must be skipped.
        if (rank <= 120) ++byRank[rank];
    }
    std::array<int, 14> byPoint{};
    for (int p = 1; p <= 13; ++p) byPoint[p] = byRank[kRankTable[p]];
    return byPoint;
}

}  // namespace

RuleCard CardRules::MakeRuleCard(int id) {
    RuleCard card;
    if (id <= 0) return card;
    if (id < 55) card.id = static_cast<CardId>(id);
    if (id <= 52) {
        card.point = static_cast<std::uint8_t>((id - 1) % 13 + 1);
        // For id 27, 26 / 13 + 1 gives colour 3, and the remainder 0 gives point 1, an ace.
        card.color = static_cast<CardColor>((id - 1) / 13 + 1);
    } else if (id == kSmallJoker) {
        card.point = 14;
    } else if (id == kBigJoker) {
        card.point = 15;
    }
    return card;
}

bool CardRules::AllJokers(const CardId* cards, int n) {
    n = ClampSlots(n);
    return std::all_of(cards, cards + n, IsJoker);
}

int CardRules::CardRankValue(CardId id) {
    return kRankTable[id];
}

void CardRules::SortCards(CardId* cards, int n) {
    n = ClampSlots(n);
    // Insertion sort of the non-zero bytes over the non-zero positions: the same order as an
    // exchange sort that skips zero bytes, without its quadratic number of exchanges.
    std::array<std::uint8_t, kCardSlots> slot;
    std::array<unsigned, kCardSlots> held;
    int count = 0;
    // The slot array collects the non-zero positions in ascending order while held keeps the keys
    // sorted. For {16, 0, 3}, both cards are threes, so the ids decide: the slots are 0 and 2, and
    // the result is {3, 0, 16}.
    for (int i = 0; i < n; ++i) {
        const CardId id = cards[i];
        if (id == 0) continue;
        const unsigned key = SortKey(id);
        int j = count;
        for (; j > 0 && held[j - 1] > key; --j) held[j] = held[j - 1];
        held[j] = key;
        slot[count++] = static_cast<std::uint8_t>(i);
    }
    // The low byte of a key is the card id, so the key alone restores the card.
    for (int j = 0; j < count; ++j) cards[slot[j]] = static_cast<CardId>(held[j] & 0xFF);
}

int CardRules::CountCards(const CardId* cards, int n) {
    n = ClampSlots(n);
    return static_cast<int>(
        std::count_if(cards, cards + n, [](CardId id) { return id >= 1 && id <= 55; }));
}

int CardRules::CountSevenOfAKind(std::span<const CardId, kCardSlots> hand) {
    auto byPoint = CountByPoint(hand);
    return static_cast<int>(std::count(byPoint.begin() + 1, byPoint.end(), 7));
}

int CardRules::CountEightOfAKind(std::span<const CardId, kCardSlots> hand) {
    auto byPoint = CountByPoint(hand);
    return static_cast<int>(
        std::count_if(byPoint.begin() + 1, byPoint.end(), [](int c) { return c >= 8; }));
}

bool CardRules::HasFourJokers(std::span<const CardId, kCardSlots> hand) {
    return std::count_if(hand.begin(), hand.end(), IsJoker) == 4;
}
