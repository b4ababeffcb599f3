/*
 * Builds three dialogs and turns button clicks into answers. OnCreate makes the texts and buttons
 * as children, gives false at the first that cannot be made, and keeps pointers to those needed
 * later. The show methods fill in the text or the check marks and return without waiting. The
 * answer comes later, when OnNotify matches the sender against the kept pointers, notifies the
 * target and hides the dialog.
 */
#include "table/TableDialogs.h"

#include <memory>

#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiPushButton.h"
#include "engine/ui/uiTextCtrl.h"
#include "table/CardRecord.h"

using namespace res;
using namespace ui;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// A white text without input, attached at (x, y); null when it cannot be made.
uiTextCtrl* MakeText(GUI* parent, const char* name, int width, int height, int x, int y,
                     const char* text) {
    // Owned here until the parent has taken it, so a failure in Create or AddChild deletes the
    // text; release comes after both have succeeded.
    auto t = std::make_unique<uiTextCtrl>();
    if (!t->Create(name, width, height, parent, nullptr)) return nullptr;
    t->SetAutoSize(false);
    t->SetTextColor(kWhite);
    t->EnableInput(false);
    if (text) t->SetText(text);
    if (!parent->AddChild(t.get(), x, y)) return nullptr;
    return t.release();
}

// Ownership works as in MakeText. Button needs a Create that takes name, animation and parent, so
// the answer buttons and the settings checks share this code.
template <class Button>
Button* MakeButton(GUI* parent, const char* name, const char* animation, int x, int y) {
    auto b = std::make_unique<Button>();
    if (!b->Create(name, animation, parent)) return nullptr;
    if (!parent->AddChild(b.get(), x, y)) return nullptr;
    return b.release();
}

// The OK and Cancel buttons side by side at height y; the dialog becomes draggable.
bool MakeAnswerButtons(GUI* dialog, int y, uiButton*& ok, uiButton*& cancel) {
    // The references are the dialog's own members, set here so that its OnNotify can recognise the
    // sender.
    ok = MakeButton<uiButton>(dialog, "确认", res_names::kGameButtonOk, 40, y);
    if (!ok) return false;
    cancel = MakeButton<uiButton>(dialog, "取消", res_names::kGameButtonCancel, 150, y);
    if (!cancel) return false;
    dialog->SetDraggable(true);
    return true;
}

void PlaySelect(GUI& element) {
    element.PlaySound(res_names::kGameSoundSelect, 100, 0, 1.0f, false);
}

}  // namespace

bool PromptDialog::OnCreate(int, int) {
    title_ = MakeText(this, "提示", 180, 12, 95, 5, nullptr);
    if (!title_) return false;
    message_ = MakeText(this, "提示", 210, 30, 25, 50, nullptr);
    return message_ && MakeAnswerButtons(this, 90, ok_, cancel_);
}

void PromptDialog::ShowMessage(const char* text) {
    BringToFront();
    GUI::Show(true);
    if (message_) message_->SetText(text);
}

std::int32_t PromptDialog::OnNotify(GUI* sender, int code, NotifyParam, NotifyParam) {
    if (code != NotifyButtonClick || !sender) return 0;
    if (sender == ok_ || sender == cancel_) {
        Notify(NotifyDialogResult, sender == ok_ ? 1 : 0, 0);
        GUI::Show(false);
    }
    return 0;
}

bool ConfirmDialog::OnCreate(int, int) {
    message_ = MakeText(this, "提示", 210, 30, 30, 50, nullptr);
    return message_ && MakeAnswerButtons(this, 90, ok_, cancel_);
}

void ConfirmDialog::Show(const char* text, std::int32_t first, std::int32_t second) {
    // Kept in the dialog because the answer is sent after this call has returned.
    values_[0] = first;
    values_[1] = second;
    BringToFront();
    GUI::Show(true);
    if (message_) message_->SetText(text);
}

std::int32_t ConfirmDialog::OnNotify(GUI* sender, int code, NotifyParam, NotifyParam) {
    if (code != NotifyButtonClick || !sender) return 0;
    if (sender == ok_ || sender == cancel_) {
        // p2 points into this dialog, so the receiver has to read or copy the values before the
        // next Show overwrites them.
        Notify(NotifyDialogResult, sender == ok_ ? 1 : 0, reinterpret_cast<NotifyParam>(values_));
        GUI::Show(false);
    }
    return 0;
}

bool SettingsDialog::OnCreate(int, int) {
    static const struct {
        const char* name;
        int y;
        const char* label;
    } kChecks[] = {
        {"声音", 32, "是否打开声音"}, {"置顶", 55, "是否窗口前置"}, {"提示", 78, "是否窗口提示"}};
    // The index gives a check its meaning: 0 sound, 1 window on top, 2 flash. SetChecks and OnOk
    // rely on the same order, so a change to kChecks has to be made there too.
    for (int i = 0; i < 3; ++i) {
        checks_[i] = MakeButton<uiPushButton>(this, kChecks[i].name, res_names::kGameDlgPushButton,
                                              30, kChecks[i].y);
        if (!checks_[i]) return false;
    }
    if (!MakeAnswerButtons(this, 100, ok_, cancel_)) return false;
    // Each label stands 30 to the right of its check and 1 lower: the first check is at (30, 32),
    // its label at (60, 33).
    for (const auto& c : kChecks)
        if (!MakeText(this, "文本", 80, 12, 60, c.y + 1, c.label)) return false;
    return true;
}

void SettingsDialog::SetChecks(bool sound, bool top, bool flash) {
    const bool on[3] = {sound, top, flash};
    for (int i = 0; i < 3; ++i)
        if (checks_[i]) checks_[i]->SetCheck(on[i]);
    GUI::Show(true);
}

void SettingsDialog::OnOk() {
    PlaySelect(*this);
    // Sound and flash without on-top give 1 | 4 = 5; TableSettings::ApplyDialogBits reads the same
    // bit values.
    int bits = 0;
    if (checks_[0] && checks_[0]->IsChecked()) bits |= kSoundBit;
    if (checks_[1] && checks_[1]->IsChecked()) bits |= kTopBit;
    if (checks_[2] && checks_[2]->IsChecked()) bits |= kFlashBit;
    Notify(NotifyDialogResult, bits, 0);
    GUI::Show(false);
}

std::int32_t SettingsDialog::OnNotify(GUI* sender, int code, NotifyParam, NotifyParam) {
    if (code != NotifyButtonClick || !sender) return 0;
    if (sender == ok_) {
        OnOk();
    } else if (sender == cancel_) {
        PlaySelect(*this);
        GUI::Show(false);
    }
    return 0;
}
