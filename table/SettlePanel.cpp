/*
 * Fills the settlement table from one game's results and arranges the information panel of a
 * running game by mode. Both panels create all their elements once in OnCreate; later calls change
 * only texts, frames, places and visibility. SettlePanel::Show places the columns for the layout,
 * writes the summary and the four rows, and makes the panel visible at the end; the OK button
 * reports the result and hides it. In GameInfoPanel, SetMode stores the mode, stacks the strips
 * and sets the size, upon which OnSize reads the stored mode to place numbers and card.
 */
#include "table/SettlePanel.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiTextCtrl.h"
#include "table/CardRecord.h"
#include "table/SeatWidgets.h"

using namespace core;
using namespace res;
using namespace ui;

namespace {

// Hands the element over to the parent. When AddChild refuses it, e still owns it and deletes it
// on return, so callers have only a null to check.
template <class Element>
Element* Attach(GUI* parent, int x, int y, std::unique_ptr<Element> e) {
    if (!parent->AddChild(e.get(), x, y)) return nullptr;
    return e.release();
}

TextLabel* MakeLabel(GUI* parent, int width, int height, int x, int y, HXFONT font = 0) {
    auto label = std::make_unique<TextLabel>(font);
    if (!label->Create("文本层", width, height, parent, nullptr)) return nullptr;
    label->EnableInput(false);
    return Attach(parent, x, y, std::move(label));
}

// With autoSize the given width and height are just a starting size; the element then follows its
// text.
uiTextCtrl* MakeText(GUI* parent, int width, int height, int x, int y, HXFONT font = 0,
                     bool autoSize = false) {
    auto text = std::make_unique<uiTextCtrl>();
    if (!text->Create("文本层", width, height, parent, nullptr)) return nullptr;
    text->SetAutoSize(autoSize);
    if (font) text->SetFont(font);
    text->EnableInput(false);
    return Attach(parent, x, y, std::move(text));
}

// Copies the first four bytes in the machine's byte order. memcpy is used because a byte array
// need not be aligned for a 32-bit read. On Windows, 2C 01 00 00 gives 300 and four FF bytes give
// -1.
std::int32_t Low32(const SettleEntry& e) {
    std::int32_t v;
    std::memcpy(&v, e.bytes, sizeof v);
    return v;
}

}  // namespace

bool SettlePanel::OnCreate(int, int) {
    // The rows lie at y = 130, 150, 170 and 190.
    for (int r = 0; r < kRows; ++r)
        if (!(names_[r] = MakeLabel(this, 150, 12, kNameX, RowY(r)))) return false;
    for (int r = 0; r < kRows; ++r)
        if (!(scores_[r] = MakeLabel(this, 40, 12, 365, RowY(r)))) return false;
    for (int r = 0; r < kRows; ++r)
        if (!(silver_[r] = MakeLabel(this, 80, 12, 350, RowY(r)))) return false;
    for (int r = 0; r < kRows; ++r)
        for (int k = 0; k < kBonuses; ++k)
            // Sized to the text: "7喜×12" needs more than 30 pixels, and 45 are free up to
            // the next icon.
            if (!(bonusTexts_[r][k] = MakeText(this, 30, 12, 160 + 65 * k, RowY(r), 0, true)))
                return false;
    for (int r = 0; r < kRows; ++r)
        for (int k = 0; k < kBonuses; ++k) {
            auto icon = std::make_unique<GUI>();
            if (!icon->CreateFromAnimation("标志", res_names::kGameCheckButton, 0, 0, nullptr,
                                           nullptr))
                return false;
            icon->EnableInput(false);
            // The three icons of a row stand at x = 140, 205 and 270, each 20 pixels left of its
            // text.
            if (!(bonusIcons_[r][k] = Attach(this, 140 + 65 * k, RowY(r) - 3, std::move(icon))))
                return false;
        }
    const struct {
        GUI** out;
        const char* name;
        int x;
    } heads[] = {{&scoreHead_, "得分", 571}, {&silverHead_, "银两", 531}};
    // Both headings are cut from the same texture and start hidden at the same spot; Show moves
    // them apart when both columns are wanted.
    for (const auto& h : heads) {
        auto head = std::make_unique<GUI>();
        if (!head->CreateFromTexture(h.name, res_names::kGameEndPanelTexture, h.x, 221, 39, 22,
                                     nullptr, nullptr))
            return false;
        head->EnableInput(false);
        head->Show(false);
        if (!(*h.out = Attach(this, 370, 101, std::move(head)))) return false;
    }
    if (!(total_ = MakeLabel(this, 60, 12, 400, 75))) return false;
    if (!(multiplier_ = MakeText(this, 60, 12, 100, 47, 0, true))) return false;
    auto ok = std::make_unique<uiButton>();
    if (!ok->Create("确认", res_names::kGameButtonOk, this)) return false;
    // The button's size comes from its picture, so the position can be worked out only after
    // Create.
    const int okX = (GetWidth() - ok->GetWidth()) / 2, okY = GetHeight() - 10 - ok->GetHeight();
    if (!(ok_ = Attach(this, okX, okY, std::move(ok)))) return false;
    auto sign = std::make_unique<GUI>();
    if (!sign->CreateFromAnimation("结束标志", res_names::kGameEndSign, 0, 0, nullptr, nullptr))
        return false;
    sign->EnableInput(false);
    // Half of the sign stands above the panel's top edge: a height of 60 gives y = -30.
    const int signX = (GetWidth() - sign->GetWidth()) / 2, signY = -sign->GetHeight() / 2;
    // Attached last, so a non-null sign_ means that everything Show uses exists.
    if (!(sign_ = Attach(this, signX, signY, std::move(sign)))) return false;
    return true;
}

std::int32_t SettlePanel::OnNotify(GUI* sender, int code, NotifyParam, NotifyParam) {
    // The check for a null sender keeps it from matching an ok_ that is still null.
    if (code == NotifyButtonClick && sender && sender == ok_) {
        PlaySound(res_names::kGameSoundSelect, 100, 0, 1.0f, false);
        // The target is told while the panel is still visible; hiding comes after.
        Notify(NotifyDialogResult, 1, 0);
        GUI::Show(false);
    }
    return 0;
}

void SettlePanel::Show(std::int32_t multiple, std::int32_t resultClass, SettleFlags flags,
                       std::int32_t signFrame, const char (&names)[4][64],
                       const SettleEntry (&scores)[4], const SettleEntry (&silver)[4],
                       const std::int32_t (&sevens)[4], const std::int32_t (&eights)[4],
                       const std::int32_t (&skyBombs)[4], std::int32_t layout) {
    if (!ok_ || !sign_) return;  // not created
    // Layout 2 has silver at the left and score to its right at 445; a column shown alone takes
    // the left place. All places are set again on each call, because the previous settlement may
    // have used another layout.
    const bool showScore = layout != 1, showSilver = layout == 1 || layout == 2;
    silverHead_->MoveTo(370, 101);
    scoreHead_->MoveTo(layout == 2 ? 445 : 370, 101);
    silverHead_->Show(showSilver);
    scoreHead_->Show(showScore);
    for (int r = 0; r < kRows; ++r) {
        silver_[r]->MoveTo(350, RowY(r));
        scores_[r]->MoveTo(layout == 2 ? 440 : 365, RowY(r));
        silver_[r]->Show(showSilver);
        scores_[r]->Show(showScore);
    }
    if (signFrame == 0 || signFrame == 1) sign_->SetFrame(signFrame, true, false);

    const char* classText = resultClass == 1   ? "找朋友×1    "
                            : resultClass == 2 ? "硬牌×4    "
                                               : "";
    // A part that does not apply adds an empty string, so the rest closes up. Class 2 with only
    // the first flag set reads "硬牌×4    绑×2    ". Any non-zero byte counts as set.
    multiplier_->SetTextF("%s%s%s%s", classText, flags.bytes[0] ? "绑×2    " : "",
                          flags.bytes[1] ? "清×2    " : "", flags.bytes[2] ? "光头×4" : "");
    char text[64];
    std::snprintf(text, sizeof text, "%d", multiple);
    total_->SetText(text);

    // One bonus column: its text format, what a single bonus is worth, and the counts by row.
    struct Bonus {
        const char* format;
        int factor;
        const std::int32_t* counts;
    };
    // The text shows the count times the factor, not the count: two in the second column read
    // "8喜×12". A count of 0 or less shows 0 with the icon's frame 0.
    const Bonus bonuses[kBonuses] = {
        {"7喜×%lld", 3, sevens}, {"8喜×%lld", 6, eights}, {"天炸×%lld", 3, skyBombs}};
    for (int r = 0; r < kRows; ++r) {
        // A name fills its field without a terminator at most. The label centres its text and
        // stands further right the longer the name is: x = its length in bytes - 20.
        char name[65] = {};
        // strnlen stops at 64 bytes, and name has 65 zeroed ones, so a completely filled field
        // still ends in a terminator.
        const std::size_t length = strnlen(names[r], sizeof names[r]);
        std::memcpy(name, names[r], length);
        names_[r]->SetText(name);
        // A 6-byte name gives x = -14, one of 20 bytes gives 0 and one of 64 gives 44.
        names_[r]->MoveTo(static_cast<int>(length) - 20, RowY(r));
        for (int k = 0; k < kBonuses; ++k) {
            const std::int32_t count = bonuses[k].counts[r];
            bonusIcons_[r][k]->SetFrame(count > 0 ? 1 : 0, true, false);
            // In 64 bits: the product of a large count does not fit 32.
            const long long shown =
                count > 0 ? static_cast<long long>(count) * bonuses[k].factor : 0;
            bonusTexts_[r][k]->SetTextF(bonuses[k].format, shown);
        }
        std::snprintf(text, sizeof text, "%d", Low32(scores[r]));
        scores_[r]->SetText(text);
        std::snprintf(text, sizeof text, "%d", Low32(silver[r]));
        silver_[r]->SetText(text);
    }
    // Done last, so that the panel appears with its new contents already in place.
    GUI::Show(true);
}

// --- GameInfoPanel -----------------------------------------------------------------------

bool GameInfoPanel::OnCreate(int width, int height) {
    // Makes one number at (0, 0), hidden; SetMode decides whether it shows and OnSize where. The
    // result is false as soon as a step fails, and out is then null or untouched.
    const auto number = [&](uiTextCtrl*& out) {
        auto t = std::make_unique<uiTextCtrl>();
        if (!t->Create("文本层", width, height, this, nullptr)) return false;
        t->SetFont(font_);
        t->SetAutoSize(true);
        t->EnableInput(false);
        t->Show(false);
        return (out = Attach(this, 0, 0, std::move(t))) != nullptr;
    };
    // The same for a picture, with the frame that tells apart the three strips sharing one
    // animation.
    const auto picture = [&](GUI*& out, const char* name, const char* animation, int frame) {
        auto g = std::make_unique<GUI>();
        if (!g->CreateFromAnimation(name, animation, 0, 0, this, nullptr)) return false;
        g->SetFrame(frame, true, false);
        g->EnableInput(false);
        g->Show(false);
        return (out = Attach(this, 0, 0, std::move(g))) != nullptr;
    };
    // The strips go in first so that they lie under the numbers and the card.
    if (!picture(back2_, "背景2", res_names::kGameGameInfo, 1)) return false;
    if (!picture(back1_, "背景1", res_names::kGameGameInfo, 0)) return false;
    if (!picture(back3_, "背景3", res_names::kGameGameInfo, 2)) return false;
    if (!number(a_)) return false;
    if (!picture(card_, "小牌", res_names::kGameSmallCard, 0)) return false;
    card_->SetSize(23, 31);
    return number(b_) && number(c_);
}

// The setters change only the text, so a number that the mode hides can be kept up to date and
// shows its latest value when a mode brings it back.
void GameInfoPanel::SetA(std::int32_t value) {
    if (a_) a_->SetTextF("%d", value);
}
void GameInfoPanel::SetB(std::int32_t value) {
    if (b_) b_->SetTextF("%d", value);
}
void GameInfoPanel::SetC(std::int32_t value) {
    if (c_) c_->SetTextF("%d", value);
}

void GameInfoPanel::SetSmallCard(std::uint8_t id) {
    if (!card_) return;
    // Card 1 is frame 0 and card 54 is frame 53. After another id has hidden the card, a valid one
    // changes only the frame; it takes SetMode with a card mode to show it again.
    if (id >= 1 && id <= 54)
        card_->SetFrame(id - 1, true, false);
    else
        card_->Show(false);
}

namespace {

// One mode's arrangement. Strip numbers are those Background() takes, and numberY[i] belongs to
// numbers[i].
struct ModeLayout {
    int strips[3];    // 1-3 from the top, 0 ends the list
    char numbers[3];  // 'A'-'C' from the top, 0 ends the list
    int numberY[3];
    int cardY;  // 0: hidden
};

// Indexed by the mode. Mode 3, for example, stacks strips 1 and 3, with B at y = 7, A at 30 and
// the card at 52.
constexpr ModeLayout kModes[6] = {
    {{1, 0, 0}, {'B', 0, 0}, {7, 0, 0}, 0},     {{2, 0, 0}, {'C', 0, 0}, {7, 0, 0}, 0},
    {{2, 1, 0}, {'C', 'B', 0}, {7, 32, 0}, 0},  {{1, 3, 0}, {'B', 'A', 0}, {7, 30, 0}, 52},
    {{2, 3, 0}, {'C', 'A', 0}, {7, 30, 0}, 52}, {{2, 1, 3}, {'C', 'B', 'A'}, {7, 32, 55}, 77},
};

constexpr int kNumberX = 120;

}  // namespace

void GameInfoPanel::SetMode(std::int32_t mode) {
    GUI::Show(true);
    // Stored before SetSize, since OnSize looks the layout up by mode_. A mode outside 0-5 is
    // stored as well: the panel becomes visible, but its elements stay as they were.
    mode_ = mode;
    if (mode < 0 || mode > 5 || !back1_) return;
    const ModeLayout& m = kModes[mode];
    // Everything is hidden first, so that nothing of the previous mode remains; the steps below
    // show only what this mode uses.
    for (GUI* g : {static_cast<GUI*>(a_), static_cast<GUI*>(b_), static_cast<GUI*>(c_), card_,
                   back1_, back2_, back3_})
        g->Show(false);
    int y = 0, width = 0;
    for (int strip : m.strips) {
        if (!strip) break;
        GUI* back = Background(strip);
        if (y > 0) ++y;  // one pixel between strips
        back->MoveTo(0, y);
        back->Show(true);
        if (width == 0) width = back->GetWidth();
        // y ends as the panel's height. Two strips of 24 pixels lie at 0 and 25 and give 49. The
        // width is that of the first strip.
        y += back->GetHeight();
    }
    for (char n : m.numbers)
        if (n) (n == 'A' ? a_ : n == 'B' ? b_ : c_)->Show(true);
    card_->Show(m.cardY != 0);
    SetSize(width, y);  // places the numbers and the card for the mode
}

void GameInfoPanel::OnSize(int, int) {
    // Before the first SetMode, mode_ is 0 and its layout applies. The places come from the table
    // alone, whatever the new size is.
    if (mode_ < 0 || mode_ > 5 || !a_) return;
    const ModeLayout& m = kModes[mode_];
    for (int i = 0; i < 3; ++i) {
        if (!m.numbers[i]) break;
        uiTextCtrl* n = m.numbers[i] == 'A' ? a_ : m.numbers[i] == 'B' ? b_ : c_;
        n->MoveTo(kNumberX, m.numberY[i]);
    }
    if (m.cardY) card_->MoveTo(kNumberX, m.cardY);
}
