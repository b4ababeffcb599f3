/*
 * Builds the score sheet and moves it within a box that clips it. The box owns the slide state:
 * Slide records the wanted end and starts the move, and the move-done notice from the sheet ends
 * it and hides a closed sheet. Filling goes through the box to the sheet and is ignored until the
 * sheet exists. Drawing narrows the painter's clip to the box, so the part of the sheet above it
 * stays unseen.
 */
#include "table/HistoryPanels.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/res/ReferencedResources.h"
#include "engine/ui/PainterApi.h"
#include "engine/ui/uiTextCtrl.h"
#include "table/SeatWidgets.h"

using namespace gfx;
using namespace res;
using namespace ui;

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

// Returns null on failure, with the label deleted unless it was already added. The colour is set
// after AddChild because the label's inner text does not exist before then.
TextLabel* MakeLabel(GUI* parent, const char* name, int width, int x, int y) {
    auto label = std::make_unique<TextLabel>(0);
    if (!label->Create(name, width, 12, parent, nullptr)) return nullptr;
    label->EnableInput(false);
    if (!parent->AddChild(label.get(), x, y)) return nullptr;  // makes the label's text
    label->Text()->SetTextColor(kBlack);
    return label.release();
}

}  // namespace

bool ScoreHistoryPanel::OnCreate(int, int) {
    static const struct {
        int x;
        const char* text;
    } kHeads[] = {{35, "玩家昵称"}, {125, "总输赢"}, {180, "上局输赢"}};
    for (int i = 0; i < 3; ++i) {
        auto head = std::make_unique<uiTextCtrl>();
        if (!head->Create("文本层", 1, 1, this, nullptr)) return false;
        head->SetTextColor(kBlack);
        head->EnableInput(false);
        if (!AddChild(head.get(), kHeads[i].x, 12)) return false;
        heads_[i] = head.release();
        heads_[i]->SetText(kHeads[i].text);  // measured in the painter's font once attached
    }
    // Rows stand 20 pixels apart, at y 30, 50, 70 and 90. The three label columns use the same
    // steps, so index r is one line across the sheet.
    for (int r = 0; r < kRows; ++r)
        if (!(names_[r] = MakeLabel(this, "名字", 100, 10, 30 + 20 * r))) return false;
    for (int r = 0; r < kRows; ++r)
        if (!(totals_[r] = MakeLabel(this, "总得分", 60, 113, 30 + 20 * r))) return false;
    for (int r = 0; r < kRows; ++r)
        if (!(last_[r] = MakeLabel(this, "上一局得分", 40, 185, 30 + 20 * r))) return false;
    return true;
}

void ScoreHistoryPanel::Fill(const char (&names)[4][64], const std::int32_t (&last)[4],
                             const std::int32_t (&totals)[4]) {
    // This label is the last one OnCreate makes, so when it is set all the others are too.
    if (!last_[kRows - 1]) return;  // not created
    for (int r = 0; r < kRows; ++r) {
        names_[r]->SetText("");
        totals_[r]->SetText("");
        last_[r]->SetText("");
    }
    // The row advances only for a named player, while p keeps indexing the scores. With names in
    // places 0 and 2, player 2 lands in row 1 with last[2] and totals[2].
    int row = 0;
    for (int p = 0; p < 4; ++p) {
        const std::size_t length = strnlen(names[p], sizeof names[p]);
        if (length == 0) continue;
        // A name may fill all 64 bytes without a terminator; the zeroed 65th byte ends the copy.
        char name[65] = {};
        std::memcpy(name, names[p], length);
        char text[16];
        names_[row]->SetText(name);
        std::snprintf(text, sizeof text, "%d", last[p]);
        last_[row]->SetText(text);
        std::snprintf(text, sizeof text, "%d", totals[p]);
        totals_[row]->SetText(text);
        ++row;
    }
}

bool HistoryBox::OnCreate(int, int) {
    auto sheet = std::make_unique<ScoreHistoryPanel>();
    if (!sheet->CreateFromTexture("历史框", res_names::kGameButtonsTexture, 296, 129, 242, 108,
                                  this, nullptr))
        return false;
    if (!AddChild(sheet.get(), 0, -kSheetHeight)) return false;
    panel_ = sheet.release();
    return true;
}

void HistoryBox::OnSize(int, int) {}

void HistoryBox::Fill(const char (&names)[4][64], const std::int32_t (&last)[4],
                      const std::int32_t (&totals)[4]) {
    if (panel_) panel_->Fill(names, last, totals);
}

void HistoryBox::Slide(bool open) {
    if (!panel_) return;
    if (open) {
        panel_->Show(true);
        panel_->MoveToInFrames(0, 0, kSlideFrames, false);
    } else {
        // At -100 the 108-pixel sheet still reaches 8 pixels into the box; OnNotify hides it on
        // arrival.
        panel_->MoveToInFrames(0, kClosedY, kSlideFrames, false);
    }
    // OnNotify reads this on arrival, so the latest call decides whether the sheet is hidden.
    open_ = open ? 1 : 0;
    sliding_ = 1;
}

std::int32_t HistoryBox::OnNotify(GUI* sender, int code, NotifyParam, NotifyParam) {
    if (code == NotifyMoveDone && sender && sender == panel_) {
        if (Painter* painter = GetPainter()) {
            RECT r;
            GetScreenRect(&r);
            painter->Invalidate(&r);
        }
        sliding_ = 0;
        if (!open_) panel_->Show(false);
    }
    return 0;
}

bool HistoryBox::OnDraw(int x, int y, int width, int height) {
    Painter* painter = GetPainter();
    if (!painter) return false;
    RECT saved;
    painter->GetClip(&saved);
    SetClip(GetScreenX(), GetScreenY(), GetWidth(), GetHeight());
    GUI::OnDraw(x, y, width, height);
    DrawChildren();
    // The saved clip holds edges but SetClip takes a size, hence the subtractions. Without this,
    // later drawing would stay cut to the box.
    painter->SetClip(saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top);
    return false;
}
