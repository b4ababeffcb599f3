// The score history: a sheet with the four players' names, totals and last results, and the
// fixed box that clips it and slides it down into view (open) or back up out of view (close).
#pragma once

#include <cstdint>

#include "engine/ui/GUI.h"

class TextLabel;
namespace ui {
class uiTextCtrl;
}  // namespace ui

class ScoreHistoryPanel : public ui::GUI {
public:
    static constexpr int kRows = 4;

    bool OnCreate(int width, int height) override;
    // Players with an empty name are skipped; the others fill the rows from the top.
    void Fill(const char (&names)[4][64], const std::int32_t (&last)[4],
              const std::int32_t (&totals)[4]);

    TextLabel* NameLabel(int row) const { return names_[row]; }
    TextLabel* TotalLabel(int row) const { return totals_[row]; }
    TextLabel* LastLabel(int row) const { return last_[row]; }

private:
    ui::uiTextCtrl* heads_[3] = {};
    TextLabel* names_[kRows] = {};
    TextLabel* totals_[kRows] = {};
    TextLabel* last_[kRows] = {};
};

class HistoryBox : public ui::GUI {
public:
    static constexpr int kSheetHeight = 108;
    static constexpr int kClosedY = -100;
    static constexpr int kSlideFrames = 20;

    bool OnCreate(int width, int height) override;
    bool OnDraw(int x, int y, int width, int height) override;
    void OnSize(int width, int height) override;
    std::int32_t OnNotify(ui::GUI* sender, int code, ui::NotifyParam p1,
                          ui::NotifyParam p2) override;

    void Fill(const char (&names)[4][64], const std::int32_t (&last)[4],
              const std::int32_t (&totals)[4]);
    void Slide(bool open);
    bool IsSliding() const { return sliding_ != 0; }
    bool IsOpen() const { return open_ != 0; }
    ScoreHistoryPanel* Sheet() const { return panel_; }

private:
    ScoreHistoryPanel* panel_ = nullptr;
    std::int32_t sliding_ = 0;
    std::int32_t open_ = 0;
};
