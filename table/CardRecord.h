// The card value the table's widgets pass around, and the notify codes by which they report
// to the table.
#pragma once

#include <cstdint>

#include "engine/ui/GuiTypes.h"
#include "rules/CardRules.h"

// One card as a widget shows it: copied as a whole, 4 bytes.
struct CardRecord {
    CardId id = 0;              // 1-54, 55 face down
    std::uint8_t point = 0;     // 1 ace .. 13 king, 14 small joker, 15 big joker, 0 face down
    std::uint8_t colour = 0;    // CardColor: 1-4, 0 for jokers and the back
    std::uint8_t selected = 0;  // 1 while the card is raised in its hand view
};
static_assert(sizeof(CardRecord) == 4);

inline bool IsShownCardId(CardId id) {
    return id >= 1 && id <= kFaceDownCard;
}

// The notify codes of the table's widgets; their dialogs answer by NotifyDialogResult.
enum TableNotify : int {
    NotifyCardWheel = 1034,
    NotifyHandSelChanged = 1524,
    NotifyHandPlayRequest = 1525,
    NotifyCardMoveDone = 1530,
    NotifyPanelAnimDone = 1533,
};
