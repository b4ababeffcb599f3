// The table's sliding hint boxes: a text on a background that slides and fades in, stays
// about four seconds and slides and fades out again. HintBox uses one background,
// PrizeHintBox another with its text at a fixed place.
#pragma once

#include <cstdint>

#include "engine/core/EnginePools.h"
#include "engine/res/ReferencedResources.h"
#include "table/AnimatedPanel.h"

namespace ui {
class uiTextCtrl;
}  // namespace ui

class HintBox : public AnimatedPanel {
public:
    static constexpr float kHideAfter = 5.0f;  // timer value (counting from 1) past which it hides

    HintBox() : HintBox(res::res_names::kGameHintBack) {}
    bool OnCreate(int width, int height) override;
    bool OnUpdate(float dt) override;
    void SetTextStyle(core::HXFONT font, std::uint32_t argb);
    virtual void ShowText(const char* text);

    ui::GUI* Background() const { return background_; }
    ui::uiTextCtrl* Text() const { return text_; }
    float Timer() const { return timer_; }

protected:
    explicit HintBox(const char* background) : backgroundName_(background) {}
    // The timer runs from the text's arrival until the box slides out.
    bool HasUpdateWork() const override { return timer_ > 0.0f || AnimatedPanel::HasUpdateWork(); }
    // Sets the text and the timer; slides the box in unless it is already showing. The box is
    // centred in its parent moved by (dx, dy).
    void Present(const char* text, bool centreText, int dx, int dy);

    const char* backgroundName_;
    ui::GUI* background_ = nullptr;
    ui::uiTextCtrl* text_ = nullptr;
    float timer_ = 0.0f;
};

class PrizeHintBox : public HintBox {
public:
    PrizeHintBox() : HintBox(res::res_names::kGameHintBack2) {}
    void ShowText(const char* text) override;
};
