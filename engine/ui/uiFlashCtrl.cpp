/*
 * Plays a movie in an element that stays hidden until Play loads a file, sets the end tick and
 * shows it. OnUpdate then advances the show, hands over its commands and sets endTick_ to 0 when
 * the time is up. OnDraw does the actual stopping and hiding when it finds that 0. The show is
 * made by the first Play, reused by later ones and freed with the element.
 */
#include "engine/ui/uiFlashCtrl.h"

#include <string>

#include "engine/core/ShowHandles.h"
#include "engine/gfx/Painter.h"
#include "engine/media/FlashShow.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/Clock.h"

using namespace core;
using namespace gfx;
using namespace media;

namespace ui {

const RuntimeClass uiFlashCtrl::classuiFlashCtrl = {"uiFlashCtrl", sizeof(uiFlashCtrl),
                                                    &GUI::classGUI};

const RuntimeClass* uiFlashCtrl::GetRuntimeClass() const {
    return &classuiFlashCtrl;
}

uiFlashCtrl::~uiFlashCtrl() {
    if (show_) FreeShow(show_);
}

bool uiFlashCtrl::OnCreate(int, int) {
    endTick_ = 0;
    SetActive(false);
    Show(false);
    return true;
}

bool uiFlashCtrl::Play(const char* file, std::uint8_t quality, bool rewind, bool loop) {
    if (!show_) {
        show_ = CreateShow();
        if (!show_) return false;
        SetProcess(true);  // the show advances every update
    }
    FlashShow* show = ::GetShow(show_);
    if (!show) return false;
    const int q = quality <= 1 ? quality : 2;
    show->Load(file, GetWidth(), GetHeight(), nullptr, 0, 0);  // an unplayable movie draws nothing
    show->SetQuality(q);
    show->SetLoop(loop);
    if (rewind) show->Rewind();
    // The sum may wrap: 4294960000 + 10000 gives 2704. OnUpdate compares by signed difference,
    // which copes with this as long as the duration is below 2^31 milliseconds.
    endTick_ = GetTickCount() + static_cast<std::uint32_t>(duration_) * 1000u;
    if (endTick_ == 0) endTick_ = 1;  // 0 would mean that nothing plays
    SetActive(true);
    Show(true);
    return true;
}

void uiFlashCtrl::OnFlashCommand(const char*, const char*) {
    endTick_ = 0;
}

bool uiFlashCtrl::OnUpdate(float) {
    FlashShow* show = ::GetShow(show_);
    if (!show) return false;
    show->Update();
    RECT dirty;
    show->GetDirtyRect(&dirty);
    std::string command, args;
    // At most one command is taken per update, and both strings last only for the call, so a
    // handler must copy what it keeps.
    if (show->PopCommand(command, args)) OnFlashCommand(command.c_str(), args.c_str());
    // The tick count wraps; the end has come once it is no longer ahead.
    if (endTick_ != 0 && static_cast<std::int32_t>(GetTickCount() - endTick_) >= 0) endTick_ = 0;
    // The movie draws every frame, and its end is taken by the walk.
    if (uiRoot* root = GetRoot()) root->RedrawAt(0);
    return true;
}

bool uiFlashCtrl::OnDraw(int x, int y, int width, int height) {
    FlashShow* show = ::GetShow(show_);
    if (!show) return false;
    Painter* painter = GetPainter();
    if (!painter) return true;
    const RECT now{x, y, x + width, y + height};
    // The whole area is invalidated even on the last draw, so that what lies beneath is repainted
    // once the movie is hidden.
    painter->Invalidate(&now);
    if (now.left != drawn_.left || now.top != drawn_.top || now.right != drawn_.right ||
        now.bottom != drawn_.bottom) {
        painter->Invalidate(&drawn_);
        drawn_ = now;
    }
    if (endTick_ == 0) {
        show->Stop();
        SetActive(false);
        Show(false);
        return true;
    }
    painter->DrawShow(nullptr, x, y, 0, 0, 0, show_);
    return true;
}

}  // namespace ui
