/*
 * Builds the certificate's elements as children of the dialog, fills them with one prize's texts
 * and turns mouse events on the address into cursor changes and a notification. The constructor
 * takes a share in the common font, OnCreate then makes the elements, and Fill can be called
 * repeatedly afterwards to set and place the texts. Fill starts the entrance only if the dialog is
 * hidden at that moment. A new element is held by a unique_ptr until AddChild accepts it, so a
 * failed step frees the element it was working on.
 */
#include "table/PrizeDialog.h"

#include <memory>

#include "engine/gfx/GlyphFont.h"
#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiTextCtrl.h"
#include "platform/win/Window.h"
#include "table/SeatWidgets.h"

using namespace core;
using namespace gfx;
using namespace res;
using namespace ui;

namespace {

// The dialog's 12-point font, shared by all dialogs alive.
HXFONT g_dialogFont = 0;
// Counts dialogs from constructor to destructor: going from 0 to 1 creates the font, going back to
// 0 frees it.
int g_dialogFontUsers = 0;

// Returns null when creating or attaching fails, which OnCreate passes on as its own failure. A
// font of 0 leaves the element's own font in place.
uiTextCtrl* MakeText(GUI* parent, const char* name, int width, int height, HXFONT font,
                     std::uint32_t argb, bool autoSize) {
    auto t = std::make_unique<uiTextCtrl>();
    if (!t->Create(name, width, height, parent, nullptr)) return nullptr;
    t->SetAutoSize(autoSize);
    if (font) t->SetFont(font);
    t->SetTextColor(argb);
    t->EnableInput(false);
    if (!parent->AddChild(t.get(), 0, 0)) return nullptr;
    return t.release();
}

}  // namespace

bool LinkButton::OnCreate(int width, int) {
    auto caption = std::make_unique<uiTextCtrl>();
    if (!caption->Create("caption", width, 12, this, nullptr)) return false;
    if (!AddChild(caption.get(), 0, 0)) return false;
    caption_ = caption.release();
    caption_->CenterIn(this, 0, 0);
    // The caption takes no input, so that the button is the sender OnNotify compares with link_.
    caption_->EnableInput(false);
    return true;
}

PrizeDialog::PrizeDialog(HXFONT font16) : font16_(font16) {
    if (g_dialogFontUsers++ == 0) g_dialogFont = CreateXFont("宋体", 12, 0);
}

PrizeDialog::~PrizeDialog() {
    if (--g_dialogFontUsers == 0) {
        FreeXFont(g_dialogFont);
        g_dialogFont = 0;
    }
}

HXFONT PrizeDialog::DialogFont() {
    return g_dialogFont;
}

bool PrizeDialog::OnCreate(int, int) {
    auto background = std::make_unique<GUI>();
    if (!background->CreateFromAnimation("奖状背景", res_names::kGameGiftBack, 0, 0, this,
                                         nullptr) ||
        !AddChild(background.get(), 0, 0))
        return false;
    background_ = background.release();
    background_->EnableInput(false);
    auto pattern = std::make_unique<TextLabel>(font16_);
    if (!pattern->Create("牌型", 280, 16, this, nullptr) || !AddChild(pattern.get(), 0, 0))
        return false;
    pattern_ = pattern.release();
    pattern_->Text()->SetTextColor(kRed);
    pattern_->EnableInput(false);
    if (!(name_ = MakeText(this, "名字", 1, 1, font16_, kRed, true))) return false;
    if (!(addressLabel_ = MakeText(this, "网址", 1, 1, g_dialogFont, kRed, true))) return false;
    addressLabel_->SetText("领奖网址：");
    auto link = std::make_unique<LinkButton>();
    // The caption is used right after this call, so Create has to have run LinkButton::OnCreate by
    // then.
    if (!link->GUI::Create("网址按钮", 200, 18, this, nullptr) || !AddChild(link.get(), 0, 0))
        return false;
    link_ = link.release();
    if (g_dialogFont) link_->Caption()->SetFont(g_dialogFont);
    link_->Caption()->SetTextColor(kRed);
    if (!(phone_ = MakeText(this, "电话", 200, 18, g_dialogFont, kRed, false))) return false;
    // Made last, so that a non-null date_ tells Fill that all the other elements exist.
    if (!(date_ = MakeText(this, "日期", 1, 1, 0, 0xFF000000u, true))) return false;
    SetSize(background_->GetWidth(), background_->GetHeight());
    timer_ = 0.0f;
    return true;
}

void PrizeDialog::Fill(const char* name, const char* pattern, const char* address,
                       const char* phone, const char* date) {
    if (!date_) return;  // not created
    name_->SetText(name);
    name_->MoveTo(55, 91);
    pattern_->SetText(pattern);
    pattern_->MoveTo(15, 148);
    link_->Caption()->SetText(address);
    link_->Caption()->CenterIn(link_, 0, 0);
    link_->MoveTo(110, 200);
    addressLabel_->MoveTo(45, 204);
    phone_->SetText(phone);
    phone_->MoveTo(45, 225);
    date_->SetText(date);
    date_->MoveTo(GetWidth() - 100, GetHeight() - 40);
    timer_ = 1.0f;
    SetStoredSize(background_->GetWidth(), background_->GetHeight());
    if (!IsVisible()) {
        // Starts 20 pixels left of the final place. The target is read from GetX() after centring,
        // so the two calls cannot be swapped.
        CenterIn(GetParent(), -20, 47 - GetHeight());
        Animate(1, 1, 1, 0, GetX() + 20, GetY(), 10);
    }
}

bool PrizeDialog::OnUpdate(float dt) {
    return AnimatedPanel::OnUpdate(dt);
}

std::int32_t PrizeDialog::OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam) {
    if (!sender || !link_) return 0;
    switch (code) {
        case NotifyMouseEnter:
            if (sender == link_) link_->SetCursor(LoadCursorA(nullptr, IDC_HAND));
            break;
        case NotifyMouseLeave:
            // Unlike the hand on entering, the arrow is set whichever child was left. Both are
            // shared system cursors and need no freeing.
            link_->SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            break;
        case NotifyLButton:
            // The press is ignored; the release alone counts as a click.
            if (sender == link_ && p1 == kMouseUp) Notify(NotifyLButton, 0, 1);
            break;
        default:
            break;
    }
    return 0;
}
