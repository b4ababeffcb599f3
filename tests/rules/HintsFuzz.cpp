// Any hand bytes, last-play bytes and play code: the analysis and both searches must not fail,
// and every card they suggest must be a card of the hand.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rules/CardRules.h"

namespace {

void RequireFromHand(const CardComboList& list, std::vector<CardId> hand) {
    std::ranges::sort(hand);
    for (const CardCombo& combo : list) {
        std::vector<CardId> ids = combo.ids;
        std::ranges::sort(ids);
        if (ids.empty() || !std::ranges::includes(hand, ids)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<CardId, kCardSlots> hand{};
    std::array<CardId, kCardSlots> last{};
    std::size_t at = 0;
    for (CardId& b : hand) b = at < size ? data[at++] : 0;
    for (CardId& b : last) b = at < size ? data[at++] : 0;
    const auto type = static_cast<PlayType>(at < size ? static_cast<int>(data[at]) % 15 - 2 : 1);

    CardRules rules;
    rules.AnalyseHand(hand);
    const std::vector<CardId> held(hand.begin(), hand.end());
    CardComboList out;
    rules.LeadHints(out);
    RequireFromHand(out, held);
    const auto before = last;
    const bool found = rules.BeatHints(last, type, out);
    if (found == out.empty() || last != before) std::abort();
    RequireFromHand(out, held);
    return 0;
}
