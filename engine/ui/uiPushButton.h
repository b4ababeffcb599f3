// uiPushButton: a two-state picture button (frame 0 off, frame 1 on). Alone it is a check
// box that toggles on each click; push buttons of one parent with the same class record and
// the same group number form a radio group of which clicking selects one.
#pragma once

#include <cstdint>

#include "engine/ui/GUI.h"

namespace ui {

class uiPushButton : public GUI {
public:
    static const RuntimeClass classuiPushButton;

    uiPushButton();
    const RuntimeClass* GetRuntimeClass() const override;
    ~uiPushButton() override;
    void OnLButton(int x, int y, GuiMouseKind kind) override;
    // Shows the frame of the check state, with its sound unless the root is muted.
    virtual void UpdateImage();

    using GUI::Create;
    // Frames 0 and 1 of the animation; the element takes the picture's size.
    bool Create(const char* name, const char* animation, GUI* notifyTarget);

    // Ungrouped: sets the state. Grouped: on selects this button (turning the others of its
    // group off); off does nothing, a grouped button goes off only by selecting another.
    // Returns the check state.
    std::int32_t SetCheck(bool on);
    bool IsChecked() const { return checked; }
    std::int32_t GetGroup() const { return group; }

protected:
    void SelectInGroup();

    bool checkable = true;  // clicks change the check state
    bool checked = false;
    std::int32_t group = -1;  // -1: in no group
};

}  // namespace ui
