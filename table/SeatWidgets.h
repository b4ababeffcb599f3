// The table's small display elements: the turn clock with its two-digit seconds count, the
// seat strip's numbers (cards left, score) drawn with digit pictures, and a one-line text of
// a given font that centres itself in its own rectangle.
#pragma once

#include <cstdint>

#include "engine/core/EnginePools.h"
#include "engine/ui/GUI.h"

namespace ui {
class uiTextCtrl;
}  // namespace ui

class ClockView : public ui::GUI {
public:
    bool OnCreate(int width, int height) override;
    // Shows seconds mod 100; below 5 the clock ticks audibly.
    void SetValue(std::uint32_t seconds);
    void SetSeat(std::uint8_t view) { seat_ = view; }
    std::uint8_t GetSeat() const { return seat_; }
    ui::GUI* LeftDigit() const { return left_; }
    ui::GUI* RightDigit() const { return right_; }

private:
    ui::GUI* left_ = nullptr;   // tens
    ui::GUI* right_ = nullptr;  // ones
    std::uint8_t seat_ = 0;
};

class SeatNumber : public ui::GUI {
public:
    static constexpr int kCardsX = 147;
    static constexpr int kScoreX = 44;
    static constexpr int kDigitY = 5;

    bool OnCreate(int width, int height) override;
    void ShowTwoDigits(std::int32_t cardsLeft);
    void ShowThreeDigits(std::int32_t score);
    // [0] ones, [1] tens (cards); [0] ones, [1] tens, [2] hundreds (score).
    ui::GUI* CardDigit(int i) const { return cards_[i]; }
    ui::GUI* ScoreDigit(int i) const { return score_[i]; }

private:
    int DigitWidth() const;

    ui::GUI* cards_[2] = {};
    ui::GUI* score_[3] = {};
};

class TextLabel : public ui::GUI {
public:
    explicit TextLabel(core::HXFONT font) : font_(font) {}

    bool OnCreate(int width, int height) override;
    void OnSize(int width, int height) override;
    void SetText(const char* text);
    ui::uiTextCtrl* Text() const { return text_; }

private:
    core::HXFONT font_;
    ui::uiTextCtrl* text_ = nullptr;
};
