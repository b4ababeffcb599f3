// The settlement shown at the end of a game: the won/lost sign, the line of multipliers that
// applied, the total multiple, one row per player with name, three bonus counts and the score
// and silver results, and an OK button that reports NotifyDialogResult (1, 0) and hides.
#pragma once

#include <cstdint>

#include "engine/core/EnginePools.h"
#include "engine/ui/GUI.h"

class TextLabel;
namespace ui {
class uiButton;
class uiTextCtrl;
}  // namespace ui

// The flag bytes of a settlement: tied, clean sweep, bare head (the fourth is unused).
struct SettleFlags {
    std::uint8_t bytes[4] = {};
};

// One 8-byte result entry; the first 32 bits (signed) are shown.
struct SettleEntry {
    std::uint8_t bytes[8] = {};
};

class SettlePanel : public ui::GUI {
public:
    static constexpr int kRows = 4;
    static constexpr int kBonuses = 3;
    static constexpr int kNameX = 0;  // the name labels until the first settlement places them

    static int RowY(int row) { return 130 + 20 * row; }

    bool OnCreate(int width, int height) override;
    std::int32_t OnNotify(ui::GUI* sender, int code, ui::NotifyParam p1,
                          ui::NotifyParam p2) override;
    // Layout 1: silver only; 2: silver and score; any other: score only. A sign frame other
    // than 0 (lost) and 1 (won) leaves the sign as it was.
    void Show(std::int32_t multiple, std::int32_t resultClass, SettleFlags flags,
              std::int32_t signFrame, const char (&names)[4][64], const SettleEntry (&scores)[4],
              const SettleEntry (&silver)[4], const std::int32_t (&sevens)[4],
              const std::int32_t (&eights)[4], const std::int32_t (&skyBombs)[4],
              std::int32_t layout);
    using ui::GUI::Show;

    TextLabel* NameLabel(int row) const { return names_[row]; }
    TextLabel* ScoreLabel(int row) const { return scores_[row]; }
    TextLabel* SilverLabel(int row) const { return silver_[row]; }
    ui::uiTextCtrl* BonusText(int row, int k) const { return bonusTexts_[row][k]; }
    ui::GUI* BonusIcon(int row, int k) const { return bonusIcons_[row][k]; }
    ui::GUI* ScoreHead() const { return scoreHead_; }
    ui::GUI* SilverHead() const { return silverHead_; }
    TextLabel* TotalLabel() const { return total_; }
    ui::uiTextCtrl* MultiplierLine() const { return multiplier_; }
    ui::uiButton* Ok() const { return ok_; }
    ui::GUI* Sign() const { return sign_; }

private:
    TextLabel* names_[kRows] = {};
    TextLabel* scores_[kRows] = {};
    TextLabel* silver_[kRows] = {};
    ui::uiTextCtrl* bonusTexts_[kRows][kBonuses] = {};
    ui::GUI* bonusIcons_[kRows][kBonuses] = {};
    ui::GUI* scoreHead_ = nullptr;
    ui::GUI* silverHead_ = nullptr;
    TextLabel* total_ = nullptr;
    ui::uiTextCtrl* multiplier_ = nullptr;
    ui::uiButton* ok_ = nullptr;
    ui::GUI* sign_ = nullptr;
};

// The small information panel of a running game: up to three stacked background strips, up
// to three numbers and the small picture of the called card, arranged by one of six modes.
class GameInfoPanel : public ui::GUI {
public:
    explicit GameInfoPanel(core::HXFONT font) : font_(font) {}

    bool OnCreate(int width, int height) override;
    void OnSize(int width, int height) override;
    void SetA(std::int32_t value);
    void SetB(std::int32_t value);
    void SetC(std::int32_t value);
    // Ids 1-54 show that card (its visibility stays as the mode set it); others hide it.
    void SetSmallCard(std::uint8_t id);
    void SetMode(std::int32_t mode);
    std::int32_t GetMode() const { return mode_; }

    ui::uiTextCtrl* NumberA() const { return a_; }
    ui::uiTextCtrl* NumberB() const { return b_; }
    ui::uiTextCtrl* NumberC() const { return c_; }
    ui::GUI* SmallCard() const { return card_; }
    ui::GUI* Background(int i) const { return i == 1 ? back1_ : i == 2 ? back2_ : back3_; }

private:
    core::HXFONT font_;
    ui::uiTextCtrl* a_ = nullptr;
    ui::GUI* card_ = nullptr;
    ui::uiTextCtrl* b_ = nullptr;
    ui::uiTextCtrl* c_ = nullptr;
    ui::GUI* back2_ = nullptr;
    ui::GUI* back1_ = nullptr;
    ui::GUI* back3_ = nullptr;
    std::int32_t mode_ = 0;
};
