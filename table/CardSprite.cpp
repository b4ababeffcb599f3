/*
 * Makes, recycles and names the card sprites of the hand views. CreateCardSprite takes the sprite
 * that has waited longest, or builds a new one, and then sets its target, card and mode afresh;
 * ReturnCardSprite is the way back into the pool. Pooled sprites belong to the pool until they are
 * handed out again or deleted by ClearCardSpritePool.
 */
#include "table/CardSprite.h"

#include <cstdio>
#include <deque>

#include "engine/res/ReferencedResources.h"
#include "table/HandView.h"

using namespace res;

namespace {

std::deque<CardSprite*>& Pool() {
    static std::deque<CardSprite*> pool;
    return pool;
}

}  // namespace

void CardSprite::OnMoveDone() {
    Notify(NotifyCardMoveDone, 0, 0);
}

void CardSprite::OnMouseWheel(int, int, bool up) {
    Notify(NotifyCardWheel, up ? 1 : 0, 0);
}

// Both ids are checked before the first change, so a refused call leaves picture, cards and name
// alone.
bool CardSprite::SetCard(const CardRecord& card, const CardRecord* represented) {
    if (!IsShownCardId(card.id) || (represented && !IsShownCardId(represented->id))) return false;
    SetFrame(card.id - 1, false, false);
    card_ = card;
    represented_ = represented ? *represented : card;
    SetName(GetCardName(card_));
    return true;
}

CardSprite* CreateCardSprite(HandView* owner, const CardRecord& card,
                             const CardRecord* represented) {
    // Checked before a sprite is taken, so the SetCard below cannot refuse and its result is not
    // read.
    if (!IsShownCardId(card.id) || (represented && !IsShownCardId(represented->id))) return nullptr;
    CardSprite* sprite = nullptr;
    if (!Pool().empty()) {
        sprite = Pool().front();
        Pool().pop_front();
    } else {
        sprite = new CardSprite;
        if (!sprite->CreateFromAnimation("纸牌", res_names::kGameCardFace, 0, 0, owner, nullptr)) {
            delete sprite;
            return nullptr;
        }
    }
    sprite->SetNotifyTarget(owner);
    sprite->SetCard(card, represented);
    sprite->SetMode(4);
    return sprite;
}

void ReturnCardSprite(CardSprite* sprite) {
    if (!sprite) return;
    sprite->Detach(false);
    // A waiting sprite must not report to the hand view it has left.
    sprite->SetNotifyTarget(nullptr);
    Pool().push_back(sprite);
}

std::size_t CardSpritePoolSize() {
    return Pool().size();
}

void ClearCardSpritePool() {
    for (CardSprite* sprite : Pool()) delete sprite;
    Pool().clear();
}

const char* GetCardName(const CardRecord& card) {
    static char buffer[64];
    static const char* const kColours[] = {"方块", "梅花", "红桃", "黑桃"};
    static const char* const kPoints[] = {"A", "2",  "3", "4", "5", "6",     "7",   "8",
                                          "9", "10", "J", "Q", "K", "QUEEN", "KING"};
    // The unknown text is written first and stays unless a case below replaces it. Colour 3 with
    // point 10 gives 红桃10; points 14 and 15 without a colour give QUEEN and KING.
    std::snprintf(buffer, sizeof buffer, "未知纸牌 Color=%d.Point=%d", card.colour, card.point);
    if (card.colour >= 1 && card.colour <= 4 && card.point >= 1 && card.point <= 15)
        std::snprintf(buffer, sizeof buffer, "%s%s", kColours[card.colour - 1],
                      kPoints[card.point - 1]);
    else if (card.colour < 1 || card.colour > 4) {
        if (card.point == 14 || card.point == 15)
            std::snprintf(buffer, sizeof buffer, "%s", kPoints[card.point - 1]);
        else if (card.id == kFaceDownCard)
            std::snprintf(buffer, sizeof buffer, "%s", "牌背");
    }
    return buffer;
}
