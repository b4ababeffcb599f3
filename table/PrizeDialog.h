// The prize certificate: a background with the prize's play pattern, the winner's name, a
// clickable prize address, a phone line and a date, slid and faded in when filled. Releasing
// the mouse button over the address reports NotifyLButton (0, 1) to the notify target.
// LinkButton is that address: a button without a picture whose caption is a text element.
#pragma once

#include <cstdint>

#include "engine/core/EnginePools.h"
#include "engine/ui/uiButton.h"
#include "table/AnimatedPanel.h"

class TextLabel;
namespace ui {
class uiTextCtrl;
}  // namespace ui

class LinkButton : public ui::uiButton {
public:
    bool OnCreate(int width, int height) override;
    ui::uiTextCtrl* Caption() const { return caption_; }

private:
    ui::uiTextCtrl* caption_ = nullptr;
};

class PrizeDialog : public AnimatedPanel {
public:
    static constexpr std::uint32_t kRed = 0xFFFF0000u;

    // font16: the table's 16-point font for the pattern and the name.
    explicit PrizeDialog(core::HXFONT font16);
    ~PrizeDialog() override;

    bool OnCreate(int width, int height) override;
    bool OnUpdate(float dt) override;
    std::int32_t OnNotify(ui::GUI* sender, int code, ui::NotifyParam p1,
                          ui::NotifyParam p2) override;
    void Fill(const char* name, const char* pattern, const char* address, const char* phone,
              const char* date);

    ui::GUI* Background() const { return background_; }
    TextLabel* Pattern() const { return pattern_; }
    ui::uiTextCtrl* Name() const { return name_; }
    ui::uiTextCtrl* AddressLabel() const { return addressLabel_; }
    LinkButton* Link() const { return link_; }
    ui::uiTextCtrl* Phone() const { return phone_; }
    ui::uiTextCtrl* Date() const { return date_; }
    static core::HXFONT DialogFont();

private:
    core::HXFONT font16_;
    ui::GUI* background_ = nullptr;
    TextLabel* pattern_ = nullptr;
    ui::uiTextCtrl* name_ = nullptr;
    ui::uiTextCtrl* addressLabel_ = nullptr;
    LinkButton* link_ = nullptr;
    ui::uiTextCtrl* phone_ = nullptr;
    ui::uiTextCtrl* date_ = nullptr;
    float timer_ = 0.0f;
};
