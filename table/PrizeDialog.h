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
class uiTextCtrl;

class LinkButton : public uiButton {
public:
    bool OnCreate(int width, int height) override;
    uiTextCtrl* Caption() const { return caption_; }

private:
    uiTextCtrl* caption_ = nullptr;
};

class PrizeDialog : public AnimatedPanel {
public:
    static constexpr std::uint32_t kRed = 0xFFFF0000u;

    // font16: the table's 16-point font for the pattern and the name.
    explicit PrizeDialog(HXFONT font16);
    ~PrizeDialog() override;

    bool OnCreate(int width, int height) override;
    bool OnUpdate(float dt) override;
    std::int32_t OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) override;
    void Fill(const char* name, const char* pattern, const char* address, const char* phone,
              const char* date);

    GUI* Background() const { return background_; }
    TextLabel* Pattern() const { return pattern_; }
    uiTextCtrl* Name() const { return name_; }
    uiTextCtrl* AddressLabel() const { return addressLabel_; }
    LinkButton* Link() const { return link_; }
    uiTextCtrl* Phone() const { return phone_; }
    uiTextCtrl* Date() const { return date_; }
    static HXFONT DialogFont();

private:
    HXFONT font16_;
    GUI* background_ = nullptr;
    TextLabel* pattern_ = nullptr;
    uiTextCtrl* name_ = nullptr;
    uiTextCtrl* addressLabel_ = nullptr;
    LinkButton* link_ = nullptr;
    uiTextCtrl* phone_ = nullptr;
    uiTextCtrl* date_ = nullptr;
    float timer_ = 0.0f;
};
