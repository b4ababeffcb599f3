/*
 * Splits numbers into decimal digits and shows each as a frame of a digit animation, where the
 * frame index is the digit itself. OnCreate makes and attaches the digit elements once; the later
 * calls only change their frames, places and visibility. SeatNumber shifts its digits so that a
 * shorter number stays centred in the space of the longest one. TextLabel instead wraps one text
 * element and keeps it as large as the label.
 */
#include "table/SeatWidgets.h"

#include <memory>

#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiTextCtrl.h"
#include "table/WidgetSupport.h"

using namespace res;
using namespace ui;

namespace {

// A digit element of the animation, attached to the parent at (x, y); null when it cannot
// be made.
GUI* MakeDigit(GUI* parent, const char* name, const char* animation, int x, int y) {
    auto digit = std::make_unique<GUI>();
    if (!digit->CreateFromAnimation(name, animation, 0, 0, parent, nullptr)) return nullptr;
    if (!parent->AddChild(digit.get(), x, y)) return nullptr;
    return digit.release();
}

}  // namespace

bool ClockView::OnCreate(int, int) {
    const int w = AnimationSize(res_names::kGameClockNumber).cx;
    // Without a digit width the second digit could not be placed beside the first, so creation
    // fails here.
    if (w <= 0) return false;
    left_ = MakeDigit(this, "数字左", res_names::kGameClockNumber, 10, 16);
    if (!left_) return false;
    right_ = MakeDigit(this, "数字右", res_names::kGameClockNumber, w + 10, 16);
    return right_ != nullptr;
}

void ClockView::SetValue(std::uint32_t seconds) {
    // 137 shows as 37: frame 3 on the left, 7 on the right. The left digit stays visible for
    // values below 10, so 7 reads 07.
    const std::uint32_t v = seconds % 100;
    if (left_) left_->SetFrame(static_cast<int>(v / 10), true, false);
    if (right_) right_->SetFrame(static_cast<int>(v % 10), true, false);
    // Tested after the modulo and on each call, so 103 ticks as 3 does, and setting the same low
    // value twice plays the sound twice.
    if (v < 5) PlaySound(res_names::kGameSoundClock, 100, 0, 1.0f, false);
    Invalidate(nullptr, true);
}

int SeatNumber::DigitWidth() const {
    return AnimationSize(res_names::kGameGameNumber).cx;
}

bool SeatNumber::OnCreate(int, int) {
    const int w = DigitWidth();
    for (int i = 0; i < 2; ++i) {
        cards_[i] = MakeDigit(this, "剩余牌", res_names::kGameGameNumber, kCardsX + i * w, kDigitY);
        if (!cards_[i]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        score_[i] = MakeDigit(this, "分数", res_names::kGameGameNumber, kScoreX + i * w, kDigitY);
        if (!score_[i]) return false;
    }
    // The digits stay hidden until the first number is set; the two groups are then shown
    // independently of each other.
    for (GUI* d : {cards_[0], cards_[1], score_[0], score_[1], score_[2]}) {
        d->EnableInput(false);
        d->Show(false);
    }
    return true;
}

void SeatNumber::ShowTwoDigits(std::int32_t cardsLeft) {
    if (!cards_[0] || !cards_[1]) return;
    // Counts are never negative; a negative one shows as 0 rather than as no picture.
    const int v = cardsLeft > 0 ? cardsLeft % 100 : 0;
    const int w = DigitWidth();
    cards_[0]->SetFrame(v % 10, true, false);
    cards_[1]->SetFrame(v / 10, true, false);
    // 42 puts the 4 at kCardsX and the 2 one digit width further right. 7 hides the tens and puts
    // the ones half a width in, the middle of the two-digit space.
    if (v / 10 > 0) {
        cards_[1]->MoveTo(kCardsX, kDigitY);
        cards_[0]->MoveTo(kCardsX + w, kDigitY);
        cards_[1]->Show(true);
    } else {
        cards_[0]->MoveTo(kCardsX + w / 2, kDigitY);
        cards_[1]->Show(false);
    }
    cards_[0]->Show(true);
    Invalidate(nullptr, true);
}

void SeatNumber::ShowThreeDigits(std::int32_t score) {
    if (!score_[0] || !score_[1] || !score_[2]) return;
    const int v = score > 0 ? score % 1000 : 0;
    const int hundreds = v / 100, tens = (v % 100) / 10, ones = v % 10;
    const int w = DigitWidth();
    score_[2]->SetFrame(hundreds, true, false);
    score_[1]->SetFrame(tens, true, false);
    score_[0]->SetFrame(ones, true, false);
    if (hundreds > 0) {
        score_[2]->MoveTo(kScoreX, kDigitY);
        score_[1]->MoveTo(kScoreX + w, kDigitY);
        score_[0]->MoveTo(kScoreX + 2 * w, kDigitY);
    } else if (tens > 0) {
        // 42 takes two digit widths out of three, so it starts half a width in: tens at kScoreX +
        // w/2, ones one width after that. The hidden hundreds digit is moved too, without visible
        // effect.
        score_[2]->MoveTo(kScoreX, kDigitY);
        score_[1]->MoveTo(kScoreX + w / 2, kDigitY);
        score_[0]->MoveTo(kScoreX + w / 2 + w, kDigitY);
    } else {
        score_[2]->MoveTo(kScoreX, kDigitY);
        score_[1]->MoveTo(kScoreX + w / 2, kDigitY);
        score_[0]->MoveTo(kScoreX + w, kDigitY);
    }
    score_[2]->Show(hundreds > 0);
    // A zero in the tens must show behind hundreds: 305 shows all three digits, while 5 shows the
    // ones alone.
    score_[1]->Show(hundreds > 0 || tens > 0);
    score_[0]->Show(true);
    Invalidate(nullptr, true);
}

bool TextLabel::OnCreate(int width, int height) {
    auto text = std::make_unique<uiTextCtrl>();
    if (!text->Create("文本层", width, height, this, nullptr)) return false;
    if (!AddChild(text.get(), 0, 0)) return false;
    text_ = text.release();
    text_->SetAutoSize(false);
    text_->SetFont(font_);
    text_->SetText("");
    text_->SetAlign(0, 0);
    text_->EnableInput(false);
    return true;
}

void TextLabel::OnSize(int width, int height) {
    // A size change can arrive before OnCreate has made the text element.
    if (!text_) return;
    text_->SetAutoSize(false);
    text_->SetSize(width, height);
    text_->SetAlign(0, 0);
}

void TextLabel::SetText(const char* text) {
    if (!text_) return;
    text_->SetText(text);
    SetSize(0, 0);
}
