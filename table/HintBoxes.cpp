/*
 * Runs a hint box from one timer value, where zero means idle. Presenting a text starts the timer
 * and slides the box in; each update adds the elapsed time, and passing kHideAfter clears the
 * timer and starts the slide out. Text calls before a successful creation do nothing.
 */
#include "table/HintBoxes.h"

#include <memory>

#include "engine/ui/uiTextCtrl.h"

using namespace core;
using namespace ui;

bool HintBox::OnCreate(int, int) {
    auto background = std::make_unique<GUI>();
    if (!background->CreateFromAnimation("提示", backgroundName_, 0, 0, nullptr, nullptr))
        return false;
    // The pointer is released only after AddChild succeeds, so a failed step still deletes the
    // element here.
    if (!AddChild(background.get(), 0, 0)) return false;
    background_ = background.release();
    background_->Show(true);
    auto text = std::make_unique<uiTextCtrl>();
    if (!text->Create("提示语", 1, 1, this, nullptr)) return false;
    text->EnableInput(false);
    if (!AddChild(text.get(), 0, 0)) return false;
    text_ = text.release();
    text_->Show(true);
    SetSize(background_->GetWidth(), background_->GetHeight());
    SetStoredSize(GetWidth(), GetHeight());
    timer_ = 0.0f;
    RefreshUpdateWork();
    return true;
}

void HintBox::SetTextStyle(HXFONT font, std::uint32_t argb) {
    if (!text_) return;
    text_->SetFont(font);
    text_->SetTextColor(argb);
}

void HintBox::Present(const char* text, bool centreText, int dx, int dy) {
    if (!text_) return;
    text_->SetText(text);
    if (centreText)
        text_->CenterIn(this, 0, 0);
    else
        text_->MoveTo(15, 10);
    // Starting at 1 keeps a running timer distinct from idle 0; the hide limit of 5 is then 4
    // seconds away. RefreshUpdateWork follows because HasUpdateWork reads this value.
    timer_ = 1.0f;
    RefreshUpdateWork();
    CenterIn(GetParent(), dx, dy);
    // A box on its way out counts as hidden, so that the new text slides in again rather
    // than vanishing with the old run.
    const bool leaving = IsRunning() && GetShowFlag() == 0;
    if (!IsVisible() || leaving) Animate(1, 1, 1, 0, GetX() + 20, GetY(), 10);
}

void HintBox::ShowText(const char* text) {
    Present(text, true, 10, GetHeight());
}

void PrizeHintBox::ShowText(const char* text) {
    Present(text, false, 10, -(GetHeight() / 2));
}

bool HintBox::OnUpdate(float dt) {
    if (timer_ > 0.0f) {
        timer_ += dt;
        if (timer_ > kHideAfter) {
            // Cleared first, so the slide out starts only once per text.
            timer_ = 0.0f;
            RefreshUpdateWork();
            Animate(0, 1, 1, 0, GetX() + 20, GetY(), 10);
        }
    }
    return AnimatedPanel::OnUpdate(dt);
}
