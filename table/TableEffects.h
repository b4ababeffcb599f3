// The table's effect elements and the seats' warning lights: the pictures that fly across,
// drop or burst over the table for remarkable plays, the Flash of consecutive pairs, and the
// light that blinks at a seat with one card left. Every element is a hidden child of the
// table that reports its move and animation ends to the table, which hands them back here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/win/WinTypes.h"
#include "table/PlayFlourish.h"

namespace ui {
class GUI;
class uiFlashCtrl;
}  // namespace ui

namespace table {

enum class EffectElement {
    Airplane,
    Rocket,
    Jiefeng,
    SwingingBomb,
    FallingBomb,
    Chick,
    FiveTenKing,
    Dao,
    Hema,
    Bomb,
    BombFollowUp,
    Count,
};

class TableEffects {
public:
    // Plays a sound resource of the table.
    using SoundPlayer = std::function<void(const char*)>;
    // The rectangle of a view's video frame for a table of W x H.
    using VideoFrameOf = RECT (*)(int width, int height, std::uint8_t view);

    // Makes the view's warning light as a hidden child of the table; the table makes them with
    // each seat's elements, below the seat's video buttons.
    bool CreateWarningLight(ui::GUI& table, std::uint8_t view);
    // Makes the effect elements and the dao player as hidden children of the table that
    // notify it, once the four warning lights are made; false at the first one that cannot be
    // made (those made stay in the table's tree, and nothing plays).
    bool Create(ui::GUI& table, SoundPlayer sound);
    // Places the dao player, the bomb, the hema and the warning lights for W x H.
    void Layout(int width, int height, VideoFrameOf videoFrame);

    // A play's effect: its sound, then its element placed, shown and set going. An effect
    // started again while it still moves starts from its start position.
    void Play(PlayEffect effect);
    void PlayJiefeng();
    void PlayChick();

    // The view's warning light shown and blinking until hidden.
    void StartWarningLight(std::uint8_t view);
    // A seat's card count: 1 starts a hidden light, 0 hides a visible one.
    void OnCardCount(std::uint8_t view, int count);
    void HideWarningLights();

    // An animation or move end reported to the table: the follow-up of the element that
    // sent it. True when handled: every animation end hides its sender; the move ends of
    // the flying elements and the falling bomb have follow-ups, other move ends are not ours.
    bool OnNotify(ui::GUI* sender, int code);

    ui::GUI* Element(EffectElement e) const { return elements_[static_cast<int>(e)]; }
    ui::uiFlashCtrl* DaoPlayer() const { return daoPlayer_; }
    ui::GUI* WarningLight(std::uint8_t view) const { return warningLights_[view & 3]; }

private:
    void Fly(EffectElement e, EffectMotion (*motion)(int, int, int, int));
    void PlayOnce(ui::GUI* element, bool centred);
    void PlayDaoFlash();

    ui::GUI* table_ = nullptr;
    SoundPlayer sound_;
    std::array<ui::GUI*, static_cast<int>(EffectElement::Count)> elements_{};
    ui::uiFlashCtrl* daoPlayer_ = nullptr;
    std::array<ui::GUI*, 4> warningLights_{};
};

}  // namespace table
