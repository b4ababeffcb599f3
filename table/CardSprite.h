// CardSprite: one full-size card, a frame of the card-face strip (frame = id - 1, the back
// last). Sprites made by CreateCardSprite are recycled through one process-wide pool: a hand
// view returns the sprites it removes, CreateCardSprite takes them back before making new ones.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/ui/GUI.h"
#include "table/CardRecord.h"

class HandView;

class CardSprite : public ui::GUI {
public:
    void OnMoveDone() override;                         // NotifyCardMoveDone (0, 0)
    void OnMouseWheel(int x, int y, bool up) override;  // NotifyCardWheel (up, 0)

    // Shows the card; false (nothing changes) for a card or a given represented card whose id
    // is outside 1-55. Without a represented card the card stands for itself.
    bool SetCard(const CardRecord& card, const CardRecord* represented);
    void SetMode(std::uint8_t mode) { mode_ = mode; }
    std::uint8_t GetMode() const { return mode_; }
    const CardRecord& Card() const { return card_; }
    CardRecord& Card() { return card_; }
    const CardRecord& Represented() const { return represented_; }

private:
    std::uint8_t mode_ = 4;  // seat view an animated deal sends the card to; 4 none
    CardRecord card_{};
    CardRecord represented_{};
};

// A sprite for the owner (its notify target), from the pool or new; null for a refused card
// or a sprite that cannot be made. The sprite is not attached.
CardSprite* CreateCardSprite(HandView* owner, const CardRecord& card,
                             const CardRecord* represented);
// Detaches the sprite from its parent and puts it at the back of the pool.
void ReturnCardSprite(CardSprite* sprite);
// Sprites waiting in the pool.
std::size_t CardSpritePoolSize();
// Deletes the pooled sprites (when the table goes, or at the end of a test).
void ClearCardSpritePool();

// A readable name of the card ("红桃10", "KING", "牌背"); the text lives in one buffer that
// the next call overwrites.
const char* GetCardName(const CardRecord& card);
