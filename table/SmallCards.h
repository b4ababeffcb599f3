// Small card pictures for another player's cards in little space: SmallCard is one picture
// (frame = id - 1), SmallCardRow lays a list of ids out in rows of a set length. Small cards
// are recycled through one process-wide cache.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/ui/GUI.h"
#include "rules/CardRules.h"

class SmallCard : public ui::GUI {
public:
    // The first cached small card, or a new one; null when it cannot be made.
    static SmallCard* Create();
    // Deletes the cached small cards.
    static void ClearCache();
    static std::size_t CacheSize();
    // Detaches the card from its row and puts it at the back of the cache.
    static void Return(SmallCard* card);
};

class SmallCardRow : public ui::GUI {
public:
    // 0 counts as 1.
    void SetPerRow(std::uint32_t count) { perRow_ = count ? count : 1; }
    std::uint32_t GetPerRow() const { return perRow_; }
    // Face-down and invalid ids (outside 1-54) are skipped and leave no gap.
    void SetCards(const CardId* ids, std::uint8_t count);

private:
    std::uint32_t perRow_ = 5;
};
