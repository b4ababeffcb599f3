// The table's three small dialogs. Each has a background the table gives it, white texts and
// OK and Cancel buttons, is draggable, and reports the answer to its notify target with
// NotifyDialogResult before it hides: the yes/no prompt (p1 1 or 0), the confirm dialog (p1 1
// or 0, p2 a pointer to the two values it was shown with) and the settings dialog (p1 the
// bits 1 sound, 2 window on top, 4 window flash; its Cancel sends nothing).
#pragma once

#include <cstdint>

#include "engine/ui/GUI.h"

class uiButton;
class uiPushButton;
class uiTextCtrl;

class PromptDialog : public GUI {
public:
    bool OnCreate(int width, int height) override;
    std::int32_t OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) override;
    void ShowMessage(const char* text);

    uiTextCtrl* Title() const { return title_; }
    uiTextCtrl* Message() const { return message_; }
    uiButton* Ok() const { return ok_; }
    uiButton* Cancel() const { return cancel_; }

private:
    uiTextCtrl* title_ = nullptr;
    uiTextCtrl* message_ = nullptr;
    uiButton* ok_ = nullptr;
    uiButton* cancel_ = nullptr;
};

class ConfirmDialog : public GUI {
public:
    bool OnCreate(int width, int height) override;
    std::int32_t OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) override;
    void Show(const char* text, std::int32_t first, std::int32_t second);
    using GUI::Show;

    uiTextCtrl* Message() const { return message_; }
    uiButton* Ok() const { return ok_; }
    uiButton* Cancel() const { return cancel_; }

private:
    uiTextCtrl* message_ = nullptr;
    uiButton* ok_ = nullptr;
    uiButton* cancel_ = nullptr;
    std::int32_t values_[2] = {0, 0};
};

class SettingsDialog : public GUI {
public:
    static constexpr int kSoundBit = 1;
    static constexpr int kTopBit = 2;
    static constexpr int kFlashBit = 4;

    bool OnCreate(int width, int height) override;
    std::int32_t OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) override;
    void SetChecks(bool sound, bool top, bool flash);
    virtual void OnOk();

    uiPushButton* SoundCheck() const { return checks_[0]; }
    uiPushButton* TopCheck() const { return checks_[1]; }
    uiPushButton* FlashCheck() const { return checks_[2]; }
    uiButton* Ok() const { return ok_; }
    uiButton* Cancel() const { return cancel_; }

private:
    uiPushButton* checks_[3] = {};
    uiButton* ok_ = nullptr;
    uiButton* cancel_ = nullptr;
};
