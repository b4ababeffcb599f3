// Consecutive bomb candidates of the hand, and the measure of a bomb straight on the table.
// Only natural groups of 4 to 8 cards of the ranks 3 to A take part.

#include <algorithm>
#include <array>
#include <vector>

#include "rules/CardRules.h"
#include "rules/StraightRanks.h"

namespace {

int PointRank(int point) {
    return CardRules::CardRankValue(static_cast<CardId>(point));
}

}  // namespace

void CardRules::FindConsecutiveBombs(CardComboList& out) const {
    out.clear();
    std::vector<const CardCombo*> groups;
    for (const CardComboList* list : {&m_fours, &m_fives, &m_sixes, &m_sevens, &m_eights}) {
        for (const CardCombo& record : *list) {
            if (record.main != 2) groups.push_back(&record);
        }
    }
    if (groups.size() < 2) return;
    std::ranges::sort(groups, {}, [](const CardCombo* g) { return PointRank(g->main); });

    auto candidate = [&](std::size_t first, std::size_t n) {
        CardCombo run{static_cast<std::uint8_t>(n), 0, 0, 0, {}};
        for (std::size_t i = first; i < first + n; ++i) {
            const CardCombo& group = *groups[i];
            run.count = static_cast<std::uint8_t>(run.count + group.count);
            // Ascending ranks: the last group of the largest size is the top one.
            if (group.count >= run.color) {
                run.color = group.count;
                run.spare = group.main;
            }
            run.ids.insert(run.ids.end(), group.ids.begin(), group.ids.end());
        }
        out.push_back(std::move(run));
    };

    // Maximal runs of consecutive ranks; every stretch of two or more groups inside a run, by
    // start, longest first.
    for (std::size_t begin = 0; begin < groups.size();) {
        std::size_t end = begin + 1;
        while (end < groups.size() &&
               PointRank(groups[end]->main) == PointRank(groups[end - 1]->main) + 1) {
            ++end;
        }
        for (std::size_t start = begin; start + 1 < end; ++start) {
            for (std::size_t n = end - start; n >= 2; --n) candidate(start, n);
        }
        begin = end;
    }
}

void CardRules::MeasureConsecutiveBombs(std::span<const CardId, kCardSlots> lastPlay,
                                        int& largestGroup, int& topPoint) {
    largestGroup = 0;
    topPoint = 0;
    std::array<CardId, kCardSlots> cards{};
    int n = 0;
    for (CardId id : lastPlay) {
        if (id >= 1 && id <= kFaceDownCard) cards[n++] = id;
    }
    if (n < 8) return;
    if (Classify(cards.data(), n).type != PlayType::BombStraight) return;

    for (int index = 0; index < kStraightRanks; ++index) {
        const int point = StraightRankId(index);
        const int rank = PointRank(point);
        const int count = static_cast<int>(
            std::ranges::count_if(cards.begin(), cards.begin() + n,
                                  [rank](CardId id) { return CardRankValue(id) == rank; }));
        if (count < 4) continue;
        // Points come in ascending rank: an equal count always moves the top up.
        if (count >= largestGroup) {
            largestGroup = count;
            topPoint = point;
        }
    }
}
