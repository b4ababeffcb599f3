/*
 * Plays short pictures over the table for remarkable plays and blinks lights at the seats. The
 * calls go in order: CreateWarningLight for views 0 to 3, then Create, then Layout. Create sets
 * table_ at its very end, and Play, PlayJiefeng and PlayChick do nothing while it is null. A play
 * shows its element and starts a move or an animation; the end comes back through OnNotify, which
 * hides the element and may start a second stage. Elements are made once and reused, so a repeated
 * play first resets the position or frame.
 */
#include "table/TableEffects.h"

#include <memory>
#include <utility>

#include "engine/core/Paths.h"
#include "engine/res/ReferencedResources.h"
#include "engine/ui/GUI.h"
#include "engine/ui/GuiTypes.h"
#include "engine/ui/uiFlashCtrl.h"

using namespace core;
using namespace res;
using namespace ui;

namespace table {

namespace {

// Where each element's picture comes from: a texture rectangle, or a whole animation when
// the rectangle is empty.
struct ElementSource {
    EffectElement element;
    const char* name;
    const char* picture;
    int x, y, w, h;
};

// In the order they are made: later ones are drawn above earlier ones.
constexpr ElementSource kSources[] = {
    {EffectElement::Airplane, "三连对动画", res_names::kGameAirplaneTexture, 0, 0, 491, 121},
    {EffectElement::Rocket, "火箭动画", res_names::kGameRocketTexture, 0, 44, 135, 506},
    {EffectElement::Jiefeng, "接风动画", res_names::kGameJiefengTexture, 31, 0, 455, 100},
    {EffectElement::SwingingBomb, "摇摆动画", res_names::kGameSwingingBomb, 0, 0, 0, 0},
    {EffectElement::FallingBomb, "摇摆动画", res_names::kGameFallingBombTexture, 0, 0, 420, 294},
    {EffectElement::Chick, "明鸡动画", res_names::kGameChick, 0, 0, 0, 0},
    {EffectElement::FiveTenKing, "510k动画", res_names::kGame510K, 0, 0, 0, 0},
    {EffectElement::Dao, "滚刀动画", res_names::kGameDao, 0, 0, 0, 0},
};
// Made after the dao player.
constexpr ElementSource kLaterSources[] = {
    {EffectElement::Hema, "河马动画", res_names::kGameHema, 0, 0, 0, 0},
    {EffectElement::Bomb, "炸弹动画", res_names::kGameBomb, 0, 0, 0, 0},
    {EffectElement::BombFollowUp, "炸弹动画", res_names::kGameBombFollowUp, 0, 0, 0, 0},
};

constexpr int kWarningLightWidth = 78, kWarningLightHeight = 55;
constexpr int kDaoPlayerWidth = 500, kDaoPlayerHeight = 400;

// Attaches a made element hidden and without input; null (the element deleted) on failure.
template <class T>
T* AttachHidden(GUI& table, std::unique_ptr<T> element, bool made) {
    if (!made || !table.AddChild(element.get(), 0, 0)) return nullptr;
    element->EnableInput(false);
    element->Show(false);
    return element.release();
}

GUI* Make(GUI& table, const ElementSource& s) {
    auto e = std::make_unique<GUI>();
    const bool made =
        s.w > 0 ? e->CreateFromTexture(s.name, s.picture, s.x, s.y, s.w, s.h, &table, nullptr)
                : e->CreateFromAnimation(s.name, s.picture, 0, 0, &table, nullptr);
    return AttachHidden(table, std::move(e), made);
}

}  // namespace

bool TableEffects::CreateWarningLight(GUI& table, std::uint8_t view) {
    auto e = std::make_unique<GUI>();
    const bool made = e->CreateFromAnimation("警告灯", res_names::kGameAlarm, kWarningLightWidth,
                                             kWarningLightHeight, &table, nullptr);
    // The mask keeps the index within the four slots: view 6 becomes 2.
    warningLights_[view & 3] = AttachHidden(table, std::move(e), made);
    return warningLights_[view & 3] != nullptr;
}

bool TableEffects::Create(GUI& table, SoundPlayer sound) {
    sound_ = std::move(sound);
    // A missing light ends creation here, since Layout uses all four without testing them.
    for (const GUI* light : warningLights_) {
        if (!light) return false;
    }
    for (const ElementSource& s : kSources) {
        // The enum value is the slot, so the order of kSources decides the stacking but not the
        // index.
        GUI*& slot = elements_[static_cast<int>(s.element)];
        slot = Make(table, s);
        if (!slot) return false;
    }
    // Made between the two lists because children are stacked in the order they are added: above
    // the elements of kSources, below those of kLaterSources.
    auto player = std::make_unique<uiFlashCtrl>();
    const bool made =
        player->Create("滚刀动画", kDaoPlayerWidth, kDaoPlayerHeight, &table, nullptr);
    daoPlayer_ = AttachHidden(table, std::move(player), made);
    if (!daoPlayer_) return false;
    for (const ElementSource& s : kLaterSources) {
        GUI*& slot = elements_[static_cast<int>(s.element)];
        slot = Make(table, s);
        if (!slot) return false;
    }
    table_ = &table;  // only a complete set plays
    return true;
}

void TableEffects::Layout(int W, int H, VideoFrameOf videoFrame) {
    if (!table_) return;
    // Leaves 200 free at the right: with W 1000, H 700 and a player of 500 x 400 it goes to (300,
    // 150).
    daoPlayer_->MoveTo(W - 200 - daoPlayer_->GetWidth(), (H - daoPlayer_->GetHeight()) / 2);
    // The bomb and the hema are centred here and not at each play, so Layout has to run again when
    // the table changes size.
    Element(EffectElement::Bomb)->CenterIn(table_, 0, 0);
    Element(EffectElement::Hema)->CenterIn(table_, 0, 0);
    for (std::uint8_t v = 0; v < 4; ++v) {
        GUI* light = warningLights_[v];
        const RECT f = videoFrame(W, H, v);
        // Views 0 and 3 have the light to the right of the frame, overlapping it by 10; views 1
        // and 2 to the left, overlapping it by 5. With f.left 600 and a light 78 wide, x is 527
        // and the light's right edge 605.
        const int x = v == 0 || v == 3 ? f.right - 10 : f.left - light->GetWidth() + 5;
        light->MoveTo(x, f.top + 100);
    }
}

void TableEffects::Fly(EffectElement e, EffectMotion (*motion)(int, int, int, int)) {
    GUI* element = Element(e);
    if (!element) return;
    // Worked out from the current sizes at each play, so the flying elements need no part in
    // Layout.
    const EffectMotion m =
        motion(table_->GetWidth(), table_->GetHeight(), element->GetWidth(), element->GetHeight());
    // Moved to the start before it is shown, so that it does not appear where the last flight
    // ended.
    element->MoveTo(m.fromX, m.fromY);
    element->Show(true);
    if (m.accelerated) {
        element->MoveToInFramesAccelerated(m.toX, m.toY, m.frames, false);
    } else {
        element->MoveToInFrames(m.toX, m.toY, m.frames, false);
    }
}

void TableEffects::PlayOnce(GUI* element, bool centred) {
    // Callers pass false for elements that already have their place: the hema and the bomb from
    // Layout, the swinging bomb from OnNotify.
    if (centred) element->CenterIn(table_, 0, 0);
    element->SetFrame(0, true, true);  // a play started again begins at its first frame
    element->Show(true);
    element->PlayAnimation(1, 1, false);
}

void TableEffects::Play(PlayEffect effect) {
    if (!table_) return;
    // The sound is optional: a null name skips it and the picture still plays.
    if (const char* sound = PlayEffectSound(effect)) sound_(sound);
    switch (effect) {
        case PlayEffect::Plane:
            Fly(EffectElement::Airplane, PlaneMotion);
            break;
        case PlayEffect::Rocket:
            Fly(EffectElement::Rocket, RocketMotion);
            break;
        case PlayEffect::Lianzha:
            // The swinging bomb is the second stage and may still show from an earlier play;
            // OnNotify brings it back when the fall ends.
            Element(EffectElement::SwingingBomb)->Show(false);
            Fly(EffectElement::FallingBomb, FallingBombMotion);
            break;
        case PlayEffect::Hema:
            PlayOnce(Element(EffectElement::Hema), false);
            break;
        case PlayEffect::FiveTenKing:
            PlayOnce(Element(EffectElement::FiveTenKing), true);
            break;
        case PlayEffect::Bomb:
            // Hides the second stage of an earlier bomb, so that it does not show together with
            // the first; OnNotify starts it again when this animation is done.
            Element(EffectElement::BombFollowUp)->Show(false);
            PlayOnce(Element(EffectElement::Bomb), false);
            break;
        case PlayEffect::DaoFlash:
            PlayDaoFlash();
            break;
        case PlayEffect::None:
            break;
    }
}

void TableEffects::PlayJiefeng() {
    if (!table_) return;
    sound_(res_names::kGameSoundJiefeng);
    Fly(EffectElement::Jiefeng, JiefengMotion);
}

void TableEffects::PlayChick() {
    if (!table_) return;
    sound_(res_names::kGameSoundChick);
    PlayOnce(Element(EffectElement::Chick), true);
}

void TableEffects::PlayDaoFlash() {
    // Without a Flash player the show cannot start, and an element that plays nothing stays
    // hidden rather than waiting for an end that never comes.
    if (daoPlayer_ && daoPlayer_->Play(MakeAppPath(kDaoFlashFile), 1, true, false)) {
        daoPlayer_->Show(true);
    }
}

void TableEffects::StartWarningLight(std::uint8_t view) {
    // Masked before the range test, so that a view above 3 cannot read past the array; the test
    // then turns it away. table_ is not needed here: a light works once CreateWarningLight has
    // made it.
    GUI* light = warningLights_[view & 3];
    if (view > 3 || !light) return;
    light->Show(true);
    light->PlayAnimation(-1, 1, false);
}

void TableEffects::OnCardCount(std::uint8_t view, int count) {
    GUI* light = warningLights_[view & 3];
    if (view > 3 || !light) return;
    // The visibility test keeps a repeated count of 1 from restarting the blinking. Counts above 1
    // change nothing, even while the light shows.
    if (count == 1 && !light->IsVisible()) StartWarningLight(view);
    if (count == 0 && light->IsVisible()) light->Show(false);
}

void TableEffects::HideWarningLights() {
    for (GUI* light : warningLights_) {
        if (light) light->Show(false);
    }
}

bool TableEffects::OnNotify(GUI* sender, int code) {
    if (!sender || sender == table_ || !table_) return false;
    if (code == NotifyAnimationDone) {
        sender->Show(false);
        // The bomb is the one element whose animation end starts another; the follow-up is centred
        // at this moment, as Layout does not place it.
        if (sender == Element(EffectElement::Bomb))
            PlayOnce(Element(EffectElement::BombFollowUp), true);
        return true;
    }
    if (code != NotifyMoveDone) return false;
    if (sender == Element(EffectElement::FallingBomb)) {
        sender->Show(false);
        GUI* swing = Element(EffectElement::SwingingBomb);
        int x = 0, y = 0;
        // Worked out when the fall ends, so the place fits the table's size at that moment.
        SwingingBombPlace(table_->GetWidth(), table_->GetHeight(), swing->GetWidth(),
                          swing->GetHeight(), x, y);
        swing->MoveTo(x, y);
        PlayOnce(swing, false);
        return true;
    }
    // These three have no second stage and vanish where their flight ends.
    for (EffectElement e :
         {EffectElement::Airplane, EffectElement::Rocket, EffectElement::Jiefeng}) {
        if (sender == Element(e)) {
            sender->Show(false);
            return true;
        }
    }
    return false;
}

}  // namespace table
