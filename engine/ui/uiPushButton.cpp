/*
 * Keeps a button's check state and shows it as one of two animation frames. A click and SetCheck
 * share the same paths: a button with a negative group sets its own flag, a grouped one goes
 * through SelectInGroup, which clears its siblings first. Only the click path sends
 * NotifyCheckChange.
 */
#include "engine/ui/uiPushButton.h"

#include <cstring>

#include "engine/ui/uiButton.h"

namespace ui {

const RuntimeClass uiPushButton::classuiPushButton = {"uiPushButton", sizeof(uiPushButton),
                                                      &GUI::classGUI};

uiPushButton::uiPushButton() = default;
uiPushButton::~uiPushButton() = default;

const RuntimeClass* uiPushButton::GetRuntimeClass() const {
    return &classuiPushButton;
}

bool uiPushButton::Create(const char* name, const char* animation, GUI* notifyTarget) {
    return AnimationHasFrames(animation, 0, 2) &&
           CreateFromAnimationRange(name, animation, 0, 2, 0, 0, notifyTarget, nullptr);
}

void uiPushButton::UpdateImage() {
    // Silent while the root is muted, as every other frame sound is.
    SetFrame(checked ? 1 : 0, IsSoundMuted(), false);
}

std::int32_t uiPushButton::SetCheck(bool on) {
    if (group < 0) {
        checked = on;
        UpdateImage();
    } else if (on) {
        SelectInGroup();
    }
    return checked;
}

void uiPushButton::SelectInGroup() {
    if (GUI* parent = GetParent()) {
        // Only elements whose own record is the push button's: a class with a record of its
        // own never belongs to the group.
        for (std::uint32_t i = 0; i < parent->GetChildCount(); ++i) {
            GUI* child = parent->GetChild(i);
            // Class names are compared because dynamic_cast alone would also accept derived
            // classes.
            if (child == this ||
                std::strcmp(child->GetRuntimeClass()->name, classuiPushButton.name) != 0)
                continue;
            auto* other = dynamic_cast<uiPushButton*>(child);
            if (!other || other->group != group) continue;
            other->checked = false;
            other->UpdateImage();
        }
    }
    // Runs without a parent too; the button is then simply checked.
    checked = true;
    UpdateImage();
}

void uiPushButton::OnLButton(int x, int y, GuiMouseKind kind) {
    if (checkable && kind == kMouseClick) {
        if (group < 0)
            SetCheck(!checked);
        else
            SelectInGroup();
        // Sent after the state has changed, and also when the selected button of a group is
        // clicked again.
        Notify(NotifyCheckChange, checked, 0);
    }
    GUI::OnLButton(x, y, kind);
}

}  // namespace ui
