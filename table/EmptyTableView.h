// The table view the game registers until the card table exists: a view with nothing on it
// that takes the game's messages and does nothing with them, so the frame starts and runs.
#pragma once

#include "frame/view/GameViewBase.h"

class EmptyTableView : public GameViewBase {
public:
    bool OnPacket(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) override;
};

// The game's creator: a new empty view, or none when it cannot be allocated.
GameViewBase* CreateEmptyTableView();
