// uiListHeaderButton: a list column's header, drawn as a stretchable three-piece button (left
// cap, middle piece repeated across, right cap) with the column's title centred on it. Its
// animation has at least 9 frames: frames 3s, 3s + 1 and 3s + 2 are the pieces of visual
// state s (0 normal, 1 hover, 2 pressed). A header sends no button click: the list takes its
// presses and drags through the element notifications.
#pragma once

#include <cstdint>

#include "engine/ui/uiButton.h"

namespace ui {

class uiTextCtrl;

class uiListHeaderButton : public uiButton {
public:
    static constexpr int kMinFrames = 9;

    uiListHeaderButton();
    ~uiListHeaderButton() override;
    // Makes the caption: the element's name, black, centred, input disabled.
    bool OnCreate(int width, int height) override;
    bool OnDraw(int x, int y, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnClick() override;
    // States 0 to 2 are shown; any other (the disabled state) shows as normal.
    void SetState(int state, bool silent) override;

    int GetVisualState() const { return visualState_; }
    uiTextCtrl* GetCaption() const { return caption_; }

private:
    std::uint8_t visualState_ = 0;
    uiTextCtrl* caption_ = nullptr;
};

}  // namespace ui
