// The table's three small dialogs. Each has a background the table gives it, white texts and
// OK and Cancel buttons, is draggable, and reports the answer to its notify target with
// NotifyDialogResult before it hides: the yes/no prompt (p1 1 or 0), the confirm dialog (p1 1
// or 0, p2 a pointer to the two values it was shown with) and the settings dialog (p1 the
// bits 1 sound, 2 window on top, 4 window flash; its Cancel sends nothing).
#pragma once

#include <cstdint>

#include "engine/ui/GUI.h"

namespace ui {
class uiButton;
class uiPushButton;
class uiTextCtrl;
}  // namespace ui

class PromptDialog : public ui::GUI {
public:
    bool OnCreate(int width, int height) override;
    std::int32_t OnNotify(ui::GUI* sender, int code, ui::NotifyParam p1,
                          ui::NotifyParam p2) override;
    void ShowMessage(const char* text);

    ui::uiTextCtrl* Title() const { return title_; }
    ui::uiTextCtrl* Message() const { return message_; }
    ui::uiButton* Ok() const { return ok_; }
    ui::uiButton* Cancel() const { return cancel_; }

private:
    ui::uiTextCtrl* title_ = nullptr;
    ui::uiTextCtrl* message_ = nullptr;
    ui::uiButton* ok_ = nullptr;
    ui::uiButton* cancel_ = nullptr;
};

class ConfirmDialog : public ui::GUI {
public:
    bool OnCreate(int width, int height) override;
    std::int32_t OnNotify(ui::GUI* sender, int code, ui::NotifyParam p1,
                          ui::NotifyParam p2) override;
    void Show(const char* text, std::int32_t first, std::int32_t second);
    using ui::GUI::Show;

    ui::uiTextCtrl* Message() const { return message_; }
    ui::uiButton* Ok() const { return ok_; }
    ui::uiButton* Cancel() const { return cancel_; }

private:
    ui::uiTextCtrl* message_ = nullptr;
    ui::uiButton* ok_ = nullptr;
    ui::uiButton* cancel_ = nullptr;
    std::int32_t values_[2] = {0, 0};
};

class SettingsDialog : public ui::GUI {
public:
    static constexpr int kSoundBit = 1;
    static constexpr int kTopBit = 2;
    static constexpr int kFlashBit = 4;

    bool OnCreate(int width, int height) override;
    std::int32_t OnNotify(ui::GUI* sender, int code, ui::NotifyParam p1,
                          ui::NotifyParam p2) override;
    void SetChecks(bool sound, bool top, bool flash);
    virtual void OnOk();

    ui::uiPushButton* SoundCheck() const { return checks_[0]; }
    ui::uiPushButton* TopCheck() const { return checks_[1]; }
    ui::uiPushButton* FlashCheck() const { return checks_[2]; }
    ui::uiButton* Ok() const { return ok_; }
    ui::uiButton* Cancel() const { return cancel_; }

private:
    ui::uiPushButton* checks_[3] = {};
    ui::uiButton* ok_ = nullptr;
    ui::uiButton* cancel_ = nullptr;
};
