/*
 * Implements a push button that shows its state by switching between four consecutive animation
 * frames. Mouse events and Enable choose a state, SetState turns it into a frame index, and clicks
 * leave through Notify. Where the mouse matters, the state is worked out from the current press
 * target and cursor owner. The mouse handlers also pass their events to GUI, even when the button
 * is disabled.
 */
#include "engine/ui/uiButton.h"

#include "engine/res/AnimationData.h"
#include "engine/res/ResourceManager.h"
#include "platform/win/Clock.h"

using namespace res;

namespace ui {

const RuntimeClass uiButton::classuiButton = {"uiButton", sizeof(uiButton), &GUI::classGUI};

uiButton::uiButton() = default;
uiButton::~uiButton() = default;

const RuntimeClass* uiButton::GetRuntimeClass() const {
    return &classuiButton;
}

bool uiButton::Create(const char* name, const char* animation, GUI* notifyTarget) {
    return CreateFromFrame(name, animation, 0, notifyTarget);
}

bool uiButton::CreateFromFrame(const char* name, const char* animation, int firstFrame,
                               GUI* notifyTarget) {
    return AnimationHasFrames(animation, firstFrame, 4) &&
           CreateFromAnimationRange(name, animation, firstFrame, 4, 0, 0, notifyTarget, nullptr);
}

bool AnimationHasFrames(const char* animation, int firstFrame, int count) {
    // Building a range from frame 0 takes fewer frames when the animation has fewer; a
    // control whose states index its frames needs them all.
    const AnimationData* data = animation ? GetAnimationData(animation) : nullptr;
    // The sign is tested before the casts, since a negative number would become a huge unsigned
    // one. With 6 frames, a start at 3 and a count of 4 needs 7 and fails.
    return data && firstFrame >= 0 &&
           data->GetFrameCount() >=
               static_cast<std::uint32_t>(firstFrame) + static_cast<std::uint32_t>(count);
}

int uiButton::MouseState() const {
    // A held press wins over hovering, so the button counts as pressed even with the mouse
    // elsewhere.
    if (GetLButtonTarget() == this) return kStatePressed;
    return GetCursorOwner() == this ? kStateHover : kStateNormal;
}

void uiButton::Enable(bool on) {
    enabled = on;
    SetState(on ? MouseState() : kStateDisabled, true);
}

void uiButton::OnClick() {
    Notify(NotifyButtonClick, enabled, 0);
}

void uiButton::SetState(int state, bool silent) {
    // States outside the range are ignored and the current frame stays.
    if (state >= kStateNormal && state <= kStateDisabled) SetFrame(state, silent, false);
}

void uiButton::OnLButton(int x, int y, GuiMouseKind kind) {
    if (enabled) {
        switch (kind) {
            case kMouseClick:
                OnClick();
                break;
            case kMouseDown:
                // Pressing, like entering with no press held, passes the mute setting; the other
                // changes here are always silent.
                SetState(kStatePressed, IsSoundMuted());
                // Starts the delay that OnUpdate measures for repeated clicks.
                pressTick = GetTickCount();
                break;
            case kMouseUp:
                SetState(kStateHover, true);
                break;
            case kMouseCancel:
                SetState(kStateNormal, true);
                break;
            case kMouseDoubleClick:
                // The mouse may be elsewhere by now, so the cursor owner decides between the two
                // states.
                SetState(GetCursorOwner() == this ? kStateHover : kStateNormal, true);
                break;
        }
    }
    GUI::OnLButton(x, y, kind);
}

void uiButton::OnMouseEnter() {
    if (enabled) {
        // Coming back while the press is still held shows the pressed frame again, not the hover
        // one.
        if (GetLButtonTarget() == this)
            SetState(kStatePressed, true);
        else
            SetState(kStateHover, IsSoundMuted());
    }
    GUI::OnMouseEnter();
}

void uiButton::OnMouseLeave() {
    GUI::OnMouseLeave();
    if (enabled) SetState(GetLButtonTarget() == this ? kStatePressed : kStateNormal, true);
}

// Repeating pauses when the mouse leaves a held button and resumes at once on return if the delay
// is over.
bool uiButton::OnUpdate(float dt) {
    // The press time is not renewed: once the delay has passed, every frame clicks while the
    // button is held with the mouse on it.
    if (enabled && autoRepeat && GetLButtonTarget() == this && GetCursorOwner() == this &&
        GetTickCount() - pressTick > kRepeatDelayMs)
        OnClick();
    return GUI::OnUpdate(dt);
}

}  // namespace ui
