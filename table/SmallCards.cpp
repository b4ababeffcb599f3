/*
 * Hands out card pictures and lays them out in rows. SetCards gives its old children back through
 * Return before it asks Create for new ones, so a row set again can be filled from the cache. The
 * cache owns the cards in it; a card handed out leaves the queue, so ClearCache does not touch
 * cards still in a row.
 */
#include "table/SmallCards.h"

#include <deque>

#include "engine/res/ReferencedResources.h"

using namespace res;

namespace {

std::deque<SmallCard*>& Cache() {
    static std::deque<SmallCard*> cache;
    return cache;
}

}  // namespace

SmallCard* SmallCard::Create() {
    if (!Cache().empty()) {
        SmallCard* card = Cache().front();
        Cache().pop_front();
        return card;
    }
    auto* card = new SmallCard;
    if (!card->CreateFromAnimation("小牌", res_names::kGameSmallCard, 0, 0, nullptr, nullptr)) {
        delete card;
        return nullptr;
    }
    return card;
}

void SmallCard::Return(SmallCard* card) {
    if (!card) return;
    // Detached first, so that no card in the cache is still a row's child.
    card->Detach(false);
    Cache().push_back(card);
}

void SmallCard::ClearCache() {
    for (SmallCard* card : Cache()) delete card;
    Cache().clear();
}

std::size_t SmallCard::CacheSize() {
    return Cache().size();
}

void SmallCardRow::SetCards(const CardId* ids, std::uint8_t count) {
    Invalidate(nullptr, true);
    while (GetChildCount() > 0) SmallCard::Return(static_cast<SmallCard*>(GetChild(0)));
    int x = 0, y = 0, tallest = 0, lastWidth = 0;
    std::uint32_t column = 0, placed = 0;
    for (std::uint8_t i = 0; ids && i < count; ++i) {
        if (ids[i] < 1 || ids[i] > 54) continue;
        SmallCard* card = SmallCard::Create();
        if (!card) continue;
        card->SetFrame(ids[i] - 1, true, false);
        AddChild(card, x, y);
        x += card->GetWidth();
        ++column;
        ++placed;
        lastWidth = card->GetWidth();
        if (card->GetHeight() > tallest) tallest = card->GetHeight();
        if (column == perRow_) {
            y += card->GetHeight();
            x = 0;
            column = 0;
        }
    }
    // x starts again at 0 after a full row, so the width then comes from perRow_: seven cards 20
    // wide with perRow_ 5 leave x at 40, yet the width is 100.
    const int width = placed >= perRow_ ? static_cast<int>(perRow_) * lastWidth : x;
    SetSize(width, y + tallest);
    Invalidate(nullptr, true);
}
