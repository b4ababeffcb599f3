// uiButton: a four-state picture button. Its picture is four consecutive frames of an
// animation (normal, hover, pressed, disabled); it follows the mouse through them, playing
// the hover and pressed frames' sounds unless the root is muted, and reports a click to its
// notify target. An auto-repeat button clicks once per frame while it is held on it for more
// than half a second.
#pragma once

#include <cstdint>

#include "engine/ui/GUI.h"

namespace ui {

// Whether the animation resource has the frames firstFrame to firstFrame + count - 1.
bool AnimationHasFrames(const char* animation, int firstFrame, int count);

class uiButton : public GUI {
public:
    static const RuntimeClass classuiButton;

    enum State : int {
        kStateNormal = 0,
        kStateHover = 1,
        kStatePressed = 2,
        kStateDisabled = 3,
    };
    // How long a press is held before an auto-repeat button starts repeating.
    static constexpr DWORD kRepeatDelayMs = 500;

    uiButton();
    const RuntimeClass* GetRuntimeClass() const override;
    ~uiButton() override;
    bool OnUpdate(float dt) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLButton(int x, int y, GuiMouseKind kind) override;
    // NotifyButtonClick to the notify target.
    virtual void OnClick();
    // Shows frame `state` (0 to 3) of the picture; other values are ignored.
    virtual void SetState(int state, bool silent);

    using GUI::Create;
    // The picture is frames 0 to 3 (or firstFrame to firstFrame + 3) of the animation, and
    // the element takes its size. False when the animation is missing or too short.
    bool Create(const char* name, const char* animation, GUI* notifyTarget);
    bool CreateFromFrame(const char* name, const char* animation, int firstFrame,
                         GUI* notifyTarget);

    // Disabled shows frame 3; enabled takes the state the mouse gives. Always silent.
    void Enable(bool on);
    bool IsEnabled() const { return enabled; }
    void SetAutoRepeat(bool on) { autoRepeat = on; }
    bool IsAutoRepeat() const { return autoRepeat; }

protected:
    // The state the mouse gives an enabled button: pressed while it is the root's left-button
    // target, hover while it owns the cursor, else normal.
    int MouseState() const;

    DWORD pressTick = 0;  // GetTickCount at the last left press
    bool enabled = true;
    bool autoRepeat = false;
};

}  // namespace ui
