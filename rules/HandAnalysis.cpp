// Hand analysis and the suggestion for a free lead.

#include <array>
#include <utility>

#include "rules/CardRules.h"

namespace {

// The rank order of the group lists: 3, 4, ... K, A, 2.
constexpr std::array<std::uint8_t, 13> kPointsByRank = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 2};

constexpr int kMaxGroupSize = 8;  // two decks hold 8 cards of a point

bool IsFiveTenOrKing(int point) {
    return point == 5 || point == 10 || point == 13;
}

}  // namespace

const CardComboList& CardRules::GroupsOfSize(int size) const {
    static const CardComboList kNone;
    switch (size) {
        case 1:
            return m_singles;
        case 2:
            return m_pairs;
        case 3:
            return m_triples;
        case 4:
            return m_fours;
        case 5:
            return m_fives;
        case 6:
            return m_sixes;
        case 7:
            return m_sevens;
        case 8:
            return m_eights;
        default:
            return kNone;
    }
}

void CardRules::AnalyseHand(std::span<const CardId, kCardSlots> hand) {
    CardComboList* const groups[kMaxGroupSize] = {&m_singles, &m_pairs, &m_triples, &m_fours,
                                                  &m_fives,   &m_sixes, &m_sevens,  &m_eights};
    for (CardComboList* list : groups) list->clear();
    m_fiveTenKing.clear();
    m_jokers.clear();

    std::array<RuleCard, kCardSlots> cards;
    for (int i = 0; i < kCardSlots; ++i) cards[i] = MakeRuleCard(hand[i]);

    for (std::uint8_t point : {std::uint8_t{14}, std::uint8_t{15}}) {
        for (const RuleCard& card : cards) {
            if (card.point == point) m_jokers.push_back({point, 0, 1, 0, {card.id}});
        }
    }

    for (std::uint8_t point : kPointsByRank) {
        std::vector<CardId> ids;
        for (const RuleCard& card : cards) {
            if (card.point != point) continue;
            ids.push_back(card.id);
            if (IsFiveTenOrKing(point)) {
                m_fiveTenKing.push_back(
                    {point, static_cast<std::uint8_t>(card.color), 1, 0, {card.id}});
            }
        }
        // A rank held more often than two decks allow is malformed and joins no group.
        const int n = static_cast<int>(ids.size());
        if (n < 1 || n > kMaxGroupSize) continue;
        groups[n - 1]->push_back({point, 0, static_cast<std::uint8_t>(n), 0, std::move(ids)});
    }
}

bool CardRules::LeadHints(CardComboList& out) const {
    out.clear();

    // The lowest-ranked single, pair or triple, with all its cards.
    const CardCombo* lowest = nullptr;
    for (const CardComboList* list : {&m_singles, &m_pairs, &m_triples}) {
        for (const CardCombo& record : *list) {
            if (!lowest || CardRankValue(record.main) < CardRankValue(lowest->main)) {
                lowest = &record;
            }
        }
    }
    // Else the lowest group of the smallest bomb size, else one joker.
    for (const CardComboList* list : {&m_fours, &m_fives, &m_sixes, &m_sevens, &m_eights}) {
        if (lowest) break;
        if (!list->empty()) lowest = &list->front();
    }
    if (!lowest && !m_jokers.empty()) lowest = &m_jokers.front();
    if (!lowest) return false;

    out.push_back(*lowest);
    return true;
}
