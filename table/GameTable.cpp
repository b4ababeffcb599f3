/*
 * Builds the card table's window, lays it out for the current size, and carries player events and
 * a few messages between the frame, the stored game state and the screen. Seats are translated
 * into views 0 to 3 as seen from the own seat, and the per-seat element arrays are indexed by
 * view, not by seat. OnCreate makes the elements once; OnSize then positions them and returns
 * early while the first hand view does not exist. What must outlive a resize, such as the banker,
 * partner and finishing seats, is kept in state_, and the placing methods read it back from there.
 */
#include "table/GameTable.h"
#include "table/GameFlow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/media/HtmlView.h"
#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiEditCtrl.h"
#include "engine/ui/uiRichView.h"
#include "engine/ui/uiRoot.h"
#include "engine/ui/uiTextCtrl.h"
#include "frame/video/MediaWindow.h"
#include "table/CardSprite.h"
#include "table/HandView.h"
#include "table/HistoryPanels.h"
#include "table/SeatVideo.h"
#include "table/SeatWidgets.h"
#include "table/SettlePanel.h"
#include "table/SmallCards.h"
#include "table/TableDialogs.h"
#include "table/TableWindow.h"

using namespace core;
using namespace res;
using namespace ui;

namespace {

// One texture shared by the logo, the signs, the seat strips and the dialogs; the number groups
// passed along with it select the part to use.
constexpr char kButtonsTexture[] = "game.buttons";
constexpr char kPortraitAnimation[] = "game.sex";
constexpr char kReadySignAnimation[] = "game.startsign";
constexpr int kPortraitWidth = 114;
constexpr int kPortraitHeight = 104;
constexpr int kPortraitX = 6;  // inside the video frame
constexpr int kPortraitY = 7;
constexpr int kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2;

// Attaches a made element to the parent at (0, 0) and hands it over; null (and the element
// deleted) when either step fails.
template <class T>
T* Attach(GUI* parent, std::unique_ptr<T> element, bool made) {
    // Ownership is released only after AddChild has succeeded, so on either failure the unique_ptr
    // still deletes the element. Callers run the create call in a statement of its own and pass
    // its result as made: argument evaluation order is unspecified, so creating inside the same
    // call that moves the pointer could use it after the move.
    if (!made || !parent->AddChild(element.get(), 0, 0)) return nullptr;
    return element.release();
}

}  // namespace

GameTable::GameTable(IGameFrame* frame, const VideoSdkApi* videoSdk)
    : frame_(frame), config_(MakeAppPath(table::kConfigFileName)), videoSdk_(videoSdk) {
    // The info panel, made before the seats, already writes in the 12-pixel font.
    MakeFonts();
    // Puts the round's state at its starting values before any element exists, so nothing made
    // later reads an unset one.
    state_.ResetRoundState();
}

// Creates the elements in sequence and returns false at the first one that fails. Later steps use
// earlier ones without checking them again, so the order matters when something is added.
bool GameTable::OnCreate(int, int) {
    state_.names = {};
    state_.previousNames = {};
    // The frame pointer is tested at each use in these methods, because the table may run without
    // a frame.
    if (IGameFrame* f = Frame()) f->CreateLogo(kButtonsTexture, 267, 375, 75, 21);

    auto settings = std::make_unique<SettingsDialog>();
    const bool settingsMade = settings->CreateFromTexture("设置对话框", kButtonsTexture, 267, 397,
                                                          259, 150, this, nullptr);
    settings_ = Attach(this, std::move(settings), settingsMade);
    if (!settings_) return false;
    settings_->Show(false);

    using B = TableButton;
    // The || chain stops at the first failure. The last two arguments are the initial shown and
    // enabled flags: Arrange and Sort start visible but disabled, while Start and Play start
    // hidden and enabled. The info panel is made in the middle of the chain, between NoShout and
    // Arrange.
    if (!MakeButton(B::Start, "开始按钮", "game.buttonstart", false, true) ||
        !MakeButton(B::Play, "出牌按钮", "game.buttonout", false, true) ||
        !MakeButton(B::Hint, "提示按钮", "game.buttonhint", false, true) ||
        !MakeButton(B::Pass, "放弃按钮", "game.buttonpass", false, true) ||
        !MakeButton(B::Shout, "吼牌按钮", "game.buttonhou", false, true) ||
        !MakeButton(B::NoShout, "放弃吼牌按钮", "game.buttonhou2", false, true) ||
        !MakeInfoPanel() || !MakeButton(B::Arrange, "理牌按钮", "game.buttontrim", true, false) ||
        !MakeButton(B::Sort, "排序按钮", "game.buttonsort", true, false) ||
        !MakeButton(B::SeeCards, "申请看牌按钮", "game.buttonsee", true, true) ||
        !MakeButton(B::AutoPlayOn, "托管按钮", "game.buttontg", true, true) ||
        !MakeButton(B::AutoPlayOff, "解除托管按钮", "game.buttontg2", false, true) ||
        !MakeButton(B::LastHand, "上一手按钮", "game.buttonlast", true, true)) {
        return false;
    }

    // The four hand views of a seat: cards per row and last-row alignment by view.
    constexpr int kPerRow[4] = {27, 14, 27, 14};
    // View 1 sits at the right edge and aligns left, view 3 at the left edge and aligns right, so
    // a short last row lies towards the middle of the table on both sides.
    constexpr int kAlign[4] = {kAlignCentre, kAlignLeft, kAlignCentre, kAlignRight};
    for (int v = 0; v < kSeatCount; ++v) {
        if (!MakeSeatVideo(v)) return false;
        auto strip = std::make_unique<SeatNumber>();
        const bool stripMade =
            strip->CreateFromTexture("信息", kButtonsTexture, 255, 326, 176, 24, this, nullptr);
        seatNumber_[v] = Attach(this, std::move(strip), stripMade);
        if (!seatNumber_[v]) return false;
        seatNumber_[v]->EnableInput(false);

        auto name = std::make_unique<uiTextCtrl>();
        const bool nameMade = name->Create("玩家名字", 120, 20, this, nullptr);
        nameText_[v] = Attach(this, std::move(name), nameMade);
        if (!nameText_[v]) return false;
        nameText_[v]->EnableInput(false);
        nameText_[v]->SetTextColor(0xFF000000);
        nameText_[v]->SetText("");

        auto portrait = std::make_unique<GUI>();
        const bool portraitMade = portrait->CreateFromAnimation(
            "视频秀", kPortraitAnimation, kPortraitWidth, kPortraitHeight, this, nullptr);
        // The portrait becomes a child of the seat's video frame, not of the table. The frame must
        // therefore exist by now, and the portrait's position is measured from the frame's corner.
        portrait_[v] = Attach<GUI>(videoFrame_[v], std::move(portrait), portraitMade);
        if (!portrait_[v]) return false;
        portrait_[v]->EnableInput(false);
        portrait_[v]->Show(false);

        auto ready = std::make_unique<GUI>();
        const bool readyMade =
            ready->CreateFromAnimation("开始标志", kReadySignAnimation, 0, 0, this, nullptr);
        readySign_[v] = Attach(this, std::move(ready), readyMade);
        if (!readySign_[v]) return false;
        readySign_[v]->EnableInput(false);
        readySign_[v]->Show(false);
        if (!MakeShoutSign(v)) return false;

        // Four card areas per seat: the hand, the cards left over, the current play and the play
        // of the last trick. Of these, only the own seat's remaining area is created with input
        // on; the own hand starts with input off.
        hand_[v] = MakeHand("玩家%d手牌区", v, kPerRow[v], kAlign[v], false);
        remaining_[v] = MakeHand("玩家%d剩余牌区", v, kPerRow[v], kAlign[v], v == 0);
        played_[v] = MakeHand("玩家%d出牌区", v, kPerRow[v], kAlign[v], false);
        lastTrick_[v] = MakeHand("玩家%d出牌区", v, kPerRow[v], kAlign[v], false);
        if (!hand_[v] || !remaining_[v] || !played_[v] || !lastTrick_[v]) return false;
        // Two signs cut from the same picture: one belongs to the current trick and the other to
        // the last trick. LayoutSeat puts them at the same spot.
        passSign_[v] = MakeSign("放弃标志", 1, 550, 65, 25);
        lastTrickPassSign_[v] = MakeSign("放弃标志", 1, 550, 65, 25);
        autoPlaySign_[v] = MakeSign("托管标志", 304, 91, 85, 26);
        if (!passSign_[v] || !lastTrickPassSign_[v] || !autoPlaySign_[v]) return false;
        if (!effects_.CreateWarningLight(*this, static_cast<std::uint8_t>(v))) return false;
        if (!MakeSeatVideoButtons(v)) return false;
    }
    if (!MakeHintBoxes()) return false;
    // The own seat is built first, so the elements of the other seats were attached after it.
    // Raising these three once the loop is done puts the own cards above them again.
    hand_[0]->BringToFront();
    played_[0]->BringToFront();
    lastTrick_[0]->BringToFront();

    // Three rows for four seats: the own view has none, so row 0 serves view 1 and row 2 serves
    // view 3. The loop variable is a reference to the pointer, so assigning it fills the member
    // array.
    for (SmallCardRow*& row : smallCardRows_) {
        auto made = std::make_unique<SmallCardRow>();
        const bool ok = made->Create("玩家小牌区", 1, 1, this, nullptr);
        row = Attach(this, std::move(made), ok);
        if (!row) return false;
        row->EnableInput(false);
        row->Show(false);
    }
    auto single = std::make_unique<CardSprite>();
    const bool singleMade =
        single->CreateFromAnimation("牌", res_names::kGameCardFace, 82, 106, this, nullptr);
    singleCard_ = Attach(this, std::move(single), singleMade);
    if (!singleCard_) return false;
    singleCard_->EnableInput(false);
    singleCard_->Show(false);
    // Each sign is assigned inside the condition and tested at once, so a failed one ends creation
    // before the next is made.
    if (!(bankerSign_ = MakeSign("庄家标志", 395, 58, 28, 29)) ||
        !(partnerSign_ = MakeSign("明鸡标志", 429, 32, 41, 53)) ||
        !(firstOutSign_ = MakeSign("1游标志", 313, 626, 49, 42)) ||
        !(secondOutSign_ = MakeSign("2游标志", 373, 626, 49, 42))) {
        return false;
    }

    auto clock = std::make_unique<ClockView>();
    const bool clockMade =
        clock->CreateFromAnimation("时钟", res_names::kGameClockBox, 59, 60, this, nullptr);
    clock_ = Attach(this, std::move(clock), clockMade);
    if (!clock_) return false;
    clock_->EnableInput(false);
    clock_->SetSeat(0);
    clock_->Show(false);
    auto history = std::make_unique<HistoryBox>();
    const bool historyMade = history->Create("历史记录框", 242, 108, this, nullptr);
    history_ = Attach(this, std::move(history), historyMade);
    if (!history_) return false;
    history_->EnableInput(false);
    if (!MakeButton(TableButton::HistoryOpen, "打开历史按钮", "game.buttonhistoryopen", true,
                    true) ||
        !MakeButton(TableButton::HistoryClose, "关闭历史按钮", "game.buttonhistoryclose", false,
                    true)) {
        return false;
    }
    if (!CreateEffects()) return false;

    auto prompt = std::make_unique<PromptDialog>();
    const bool promptMade =
        prompt->CreateFromTexture("退出对话框", kButtonsTexture, 267, 397, 259, 150, this, nullptr);
    exitPrompt_ = Attach(this, std::move(prompt), promptMade);
    if (!exitPrompt_) return false;
    exitPrompt_->Show(false);
    auto confirm = std::make_unique<ConfirmDialog>();
    const bool confirmMade = confirm->CreateFromTexture("申请看牌对话框", kButtonsTexture, 267, 397,
                                                        259, 150, this, nullptr);
    seeCardsDialog_ = Attach(this, std::move(confirm), confirmMade);
    if (!seeCardsDialog_) return false;
    seeCardsDialog_->Show(false);
    auto settle = std::make_unique<SettlePanel>();
    const bool settleMade =
        settle->CreateFromAnimation("结算框", res_names::kGameEndPanel, 0, 0, this, nullptr);
    settlement_ = Attach(this, std::move(settle), settleMade);
    if (!settlement_) return false;
    settlement_->Show(false);
    settlement_->SetDraggable(true);
    if (!MakeVideoWindow()) return false;
    // Unlike the steps before it, the web view has no say in whether creation succeeds.
    MakeWebView();
    TakeFrameParts();

    ApplyStartSettings();
    // From here on the server is told the table's version rather than 0.
    if (IGameFrame* f = Frame()) {
        f->SetClientVersion(kClientVersion);
        f->SetReservedFlag(1);
        if (uiEditCtrl* edit = f->GetEditCtrl()) edit->SetSize(150, 12);
    }
    return true;
}

// Stores the button under its enum value only once it is attached, so a failed one leaves its slot
// in buttons_ untouched. The slot is a plain pointer that Button() users rely on after OnCreate.
bool GameTable::MakeButton(TableButton which, const char* name, const char* animation, bool shown,
                           bool enabled) {
    auto button = std::make_unique<uiButton>();
    const bool made = button->Create(name, animation, this);
    uiButton* b = Attach(this, std::move(button), made);
    if (!b) return false;
    b->Show(shown);
    b->Enable(enabled);
    buttons_[static_cast<int>(which)] = b;
    return true;
}

// The view starts at 1 by 1 and the layout code reads its size again whenever it places it. The
// format must take exactly one int, and snprintf cuts a name that would not fit in 64 bytes.
HandView* GameTable::MakeHand(const char* format, int view, int perRow, int align, bool input) {
    char name[64];
    std::snprintf(name, sizeof name, format, view);
    auto hand = std::make_unique<HandView>();
    const bool made = hand->Create(name, 1, 1, this, nullptr);
    HandView* h = Attach(this, std::move(hand), made);
    if (!h) return nullptr;
    h->SetPerRow(static_cast<std::uint32_t>(perRow));
    h->SetAlign(align);
    h->EnableInput(input);
    return h;
}

// Signs are decoration: they take no input and start hidden, and the placing methods or the game's
// events show them.
GUI* GameTable::MakeSign(const char* name, int x, int y, int w, int h) {
    auto sign = std::make_unique<GUI>();
    const bool made = sign->CreateFromTexture(name, kButtonsTexture, x, y, w, h, this, nullptr);
    GUI* g = Attach(this, std::move(sign), made);
    if (!g) return nullptr;
    g->EnableInput(false);
    g->Show(false);
    return g;
}

// The anchor of the whole layout: view 0 is at the bottom left, 1 at the right, 2 at the top
// centre and 3 at the left. For views 1 and 3 the edge gap is 10, so in a window 1024 wide the
// frame of view 1 ends at x = 1014. Any other view gives an empty rectangle.
RECT GameTable::VideoFrameRect(int W, int H, std::uint8_t view) {
    constexpr int w = kVideoFrameWidth, h = kVideoFrameHeight;
    int x = 0, y = 0;
    switch (view) {
        case 0:
            x = 10, y = H - h - 50;
            break;
        case 1:
            x = W - w - 10, y = (H - h) / 2 - 80;
            break;
        case 2:
            x = (W - w) / 2, y = 10;
            break;
        case 3:
            x = 10, y = (H - h) / 2 - 80;
            break;
        default:
            return RECT{0, 0, 0, 0};
    }
    return RECT{x, y, x + w, y + h};
}

// Places everything that belongs to one seat, using the sizes the elements have at that moment.
// Rows and texts must therefore be set before the call, and a later change of size needs another
// call. A view out of range, or one whose name text is not made yet, is ignored.
void GameTable::LayoutSeat(int W, int H, std::uint8_t view) {
    if (!IsView(view) || !nameText_[view]) return;
    const RECT r = VideoFrameRect(W, H, view);
    const int vx = r.left, vy = r.top, vw = r.right - r.left, vh = r.bottom - r.top;
    SeatNumber* sn = seatNumber_[view];
    const int snw = sn->GetWidth(), snh = sn->GetHeight();
    HandView* hand = hand_[view];
    HandView* rest = remaining_[view];
    HandView* played = played_[view];
    HandView* last = lastTrick_[view];
    GUI* ready = readySign_[view];
    const int hw = hand->GetWidth(), hh = hand->GetHeight();
    const int rw = rest->GetWidth(), rh = rest->GetHeight();
    const int pw = played->GetWidth(), ph = played->GetHeight();
    const int lw = last->GetWidth(), lh = last->GetHeight();
    const int sw = ready->GetWidth(), sh = ready->GetHeight();

    switch (view) {
        case 0:
            sn->MoveTo(vx, vy + vh);
            // The hand has to move before the played cards, the last trick and the ready sign,
            // which take their height from its new position. With H = 768 and both card areas 100
            // high, the hand lands at 608, the played cards at 608 - 100 - 40 = 468 and the last
            // trick at 508.
            hand->MoveTo((W - hw) / 2 + 30, H - hh - 60);
            rest->MoveTo((W - rw) / 2 + 30, H - rh - 40);
            played->MoveTo((W - pw) / 2, hand->GetY() - ph - 40);
            last->MoveTo((W - lw) / 2, hand->GetY() - lh);
            ready->MoveTo((W - sw) / 2, hand->GetY());
            break;
        case 1:
            sn->MoveTo(W - snw - 10, vy + vh);
            // Right-hand seats are placed from the right edge by their own width, so a wider hand
            // grows to the left, away from the video frame.
            hand->MoveTo(W - hw - vw - 10, (H - hh) / 2 + 10);
            rest->MoveTo(W - rw - vw - 10, (H - rh) / 2 + 10);
            played->MoveTo(W - pw - vw - 60, hand->GetY() - 10);
            last->MoveTo(W - lw - vw - 15, hand->GetY() - 10);
            ready->MoveTo(W - vw - sw - 10, (H - sh) / 2 - 80);
            break;
        case 2:
            sn->MoveTo((W - snw) / 2, vy + vh);
            hand->MoveTo((W - hw) / 2, vy + vh + snh - 20);
            rest->MoveTo((W - rw) / 2, vy + vh + snh - 20);
            played->MoveTo((W - pw) / 2, vy + vh + snh + 12);
            // For the top seat the last trick takes the corner of the played cards, so the played
            // cards must be moved first.
            last->MoveTo(played->GetX(), played->GetY());
            ready->MoveTo((W - sw) / 2, vy + vh + snh + 10);
            break;
        default:
            sn->MoveTo(vx, vy + vh);
            hand->MoveTo(vx + vw, (H - hh) / 2 + 10);
            rest->MoveTo(vx + vw, (H - rh) / 2 + 10);
            played->MoveTo(vx + vw + 50, hand->GetY() - 10);
            last->MoveTo(vx + vw, hand->GetY() - 10);
            ready->MoveTo(vx + vw + 5, (H - sh) / 2 - 80);
            break;
    }

    // The pass sign comes after the switch above because for views 0 and 2 it hangs from the new
    // position of the played cards. For the side views it stands beside the video frame instead,
    // 40 or 60 pixels away from it.
    GUI* pass = passSign_[view];
    const int qw = pass->GetWidth(), qh = pass->GetHeight();
    switch (view) {
        case 0:
            pass->MoveTo((W - qw) / 2, played->GetY() + 50);
            break;
        case 1:
            pass->MoveTo(vx - qw - 40, (H - qh) / 2 - 80);
            break;
        case 2:
            pass->MoveTo((W - qw) / 2, played->GetY() + 20);
            break;
        default:
            pass->MoveTo(vx + vw + 60, (H - qh) / 2 - 80);
            break;
    }
    lastTrickPassSign_[view]->MoveTo(pass->GetX(), pass->GetY());
    GUI* autoSign = autoPlaySign_[view];
    autoSign->MoveTo(vx + (vw - autoSign->GetWidth()) / 2, vy + (vh - autoSign->GetHeight()) / 2);

    // The name: centred on the frame across, at its vertical centre moved down by h/2 - 12.
    uiTextCtrl* name = nameText_[view];
    // This puts the name near the frame's lower edge. In a frame 120 high, a text 20 high starts
    // 50 + 60 - 12 = 98 pixels below the top and ends 2 pixels above the bottom. The text's width
    // decides x, so a new name needs a new layout to stay centred.
    name->MoveTo(vx + (vw - name->GetWidth()) / 2, vy + (vh - name->GetHeight()) / 2 + vh / 2 - 12);
    portrait_[view]->MoveTo(kPortraitX, kPortraitY);  // inside the seat's video frame
    LayoutSeatVideo(W, H, view);
}

// Gives the top-left corner shared by the clock and the finishing signs of a view. The clock's
// size is used for both, so a finishing sign lands where the clock would; without a clock the size
// counts as 0.
POINT GameTable::SignPosition(int W, int H, std::uint8_t view) const {
    const RECT r = VideoFrameRect(W, H, view);
    const int cw = clock_ ? clock_->GetWidth() : 0, ch = clock_ ? clock_->GetHeight() : 0;
    switch (view) {
        case 0:
            // The x here is the frame's width plus 20, not its right edge plus 20. As the frame
            // starts at x = 10, the sign stands 10 pixels to the right of it.
            return POINT{(r.right - r.left) + 20, r.top - cw / 2};
        case 1:
            return POINT{W - 40 - cw, r.top - ch};
        case 2:
            return POINT{r.right + 2, 20};
        case 3:
            return POINT{40, r.top - ch};
        default:
            return POINT{0, 0};
    }
}

// Takes a seat number, not a seat index, and turns it into a view relative to the own seat. A
// number without a view hides the sign, so this can be called at any time, including from OnSize
// before a banker is known.
void GameTable::PlaceBankerSign(int seatNumber) {
    if (!bankerSign_) return;
    const std::uint8_t v = SeatNumberToView(seatNumber, GetOwnSeat());
    if (v == kNoView) {
        bankerSign_->Show(false);
        return;
    }
    const RECT r = VideoFrameRect(GetWidth(), GetHeight(), v);
    bankerSign_->MoveTo(r.left + 2, r.top + 2);
    bankerSign_->Show(true);
}

void GameTable::PlacePartnerSign(int seatNumber) {
    if (!partnerSign_) return;
    const std::uint8_t v = SeatNumberToView(seatNumber, GetOwnSeat());
    // Without a view the sign is left as it is; unlike the banker's, it is not hidden here.
    if (v == kNoView) return;
    const RECT r = VideoFrameRect(GetWidth(), GetHeight(), v);
    const int w = partnerSign_->GetWidth(), h = partnerSign_->GetHeight();
    const int y = r.top + (r.bottom - r.top - h) / 2;
    // View 1 has only 10 pixels to the right of its frame, and view 2 has the clock there, so
    // their sign goes on the left. Views 0 and 3 stand at the left edge and get it on the right.
    partnerSign_->MoveTo(v == 1 || v == 2 ? r.left - w : r.right, y);
    partnerSign_->Show(true);
}

// Common to both finishing signs: a seat number with no view hides the sign, any other moves it to
// that seat's clock position and shows it.
void GameTable::PlaceOutSign(GUI* sign, int seatNumber) {
    if (!sign) return;
    const std::uint8_t v = SeatNumberToView(seatNumber, GetOwnSeat());
    if (v == kNoView) {
        sign->Show(false);
        return;
    }
    const POINT p = SignPosition(GetWidth(), GetHeight(), v);
    sign->MoveTo(p.x, p.y);
    sign->Show(true);
}

void GameTable::PlaceFirstOutSign() {
    PlaceOutSign(firstOutSign_, state_.firstOutSeat);
}

void GameTable::PlaceSecondOutSign() {
    PlaceOutSign(secondOutSign_, state_.secondOutSeat);
}

// The order is part of the result: cards per row first, then the seats, whose layout reads the
// resulting sizes, then the buttons, which hang from the own hand's y, and last the signs, which
// are placed again from the stored state.
void GameTable::OnSize(int W, int H) {
    if (!hand_[0]) return;  // not created yet
    effects_.Layout(W, H, &GameTable::VideoFrameRect);
    LayoutTableBoxes(W, H);
    const bool maximised = Frame() && Frame()->IsMaximized();
    for (int v = 0; v < kSeatCount; ++v) {
        const bool side = v == 1 || v == 3;
        // Side seats get 9 cards per row, or 14 in a maximised window; the own and the top seat
        // get 14, or 27. The played cards of the side seats are set separately below to 14 or 27,
        // while those of views 0 and 2 keep the 27 they were created with.
        const std::uint32_t hands = side ? (maximised ? 14 : 9) : (maximised ? 27 : 14);
        hand_[v]->SetPerRow(hands);
        remaining_[v]->SetPerRow(hands);
        if (side) {
            played_[v]->SetPerRow(maximised ? 27 : 14);
            lastTrick_[v]->SetPerRow(maximised ? 27 : 14);
        }
        if (v != 0) {
            hand_[v]->SetSteps(18, 30);
            remaining_[v]->SetSteps(18, 30);
        }
    }
    for (std::uint8_t v = 0; v < kSeatCount; ++v) LayoutSeat(W, H, v);

    using B = TableButton;
    const int h0y = hand_[0]->GetY();
    uiButton* start = Button(B::Start);
    start->MoveTo((W - start->GetWidth()) / 2, h0y - 40);
    // Play is centred and must be moved first, since Pass and Hint are set 4 pixels to either side
    // of it. With W = 1024 and a Play button 80 wide, Play is at x = 472 and Hint at 556.
    uiButton* play = Button(B::Play);
    play->MoveTo((W - play->GetWidth()) / 2, h0y - 50);
    Button(B::Pass)->MoveTo(play->GetX() - Button(B::Pass)->GetWidth() - 4, h0y - 50);
    Button(B::Hint)->MoveTo(play->GetX() + play->GetWidth() + 4, h0y - 50);
    // This pair has no middle button, so the two meet at the centre line with 2 pixels on either
    // side of it.
    Button(B::NoShout)->MoveTo(W / 2 - Button(B::NoShout)->GetWidth() - 2, h0y - 50);
    Button(B::Shout)->MoveTo(W / 2 + 2, h0y - 50);

    // Both buttons take the same corner because they replace each other: at creation the open
    // button is shown and the close button hidden.
    for (B b : {B::HistoryOpen, B::HistoryClose}) {
        Button(b)->MoveTo(W - Button(b)->GetWidth() - 5, 5);
    }
    uiButton* open = Button(B::HistoryOpen);
    history_->MoveTo(open->GetX(), open->GetY() + open->GetHeight());

    // The right-hand column, bottom up, each 2 pixels above the one below.
    uiButton* arrange = Button(B::Arrange);
    arrange->MoveTo(W - arrange->GetWidth() - 4, H - arrange->GetHeight() - 24);
    // y walks upwards from the lowest button. With H = 768 and buttons 30 high, Arrange is at 714,
    // Sort at 682 and AutoPlayOn at 650.
    int y = arrange->GetY();
    for (B b : {B::Sort, B::AutoPlayOn, B::LastHand, B::SeeCards}) {
        uiButton* button = Button(b);
        y -= button->GetHeight() + 2;
        button->MoveTo(W - button->GetWidth() - 4, y);
        // The button that ends automatic play occupies the same row as the one that starts it, so
        // it must not use up a step of y.
        if (b == B::AutoPlayOn) {
            uiButton* off = Button(B::AutoPlayOff);
            off->MoveTo(W - off->GetWidth() - 4, y);
        }
    }

    settlement_->MoveTo((W - settlement_->GetWidth()) / 2, (H - settlement_->GetHeight()) / 2 + 50);
    exitPrompt_->CenterIn(this, 0, 0);
    seeCardsDialog_->CenterIn(this, 0, 0);
    singleCard_->CenterIn(this, 0, 0);

    PlaceBankerSign(state_.bankerSeat);
    PlacePartnerSign(state_.partnerSeat);
    if (clock_) {
        // A clock that belongs to a seat follows that seat; one whose seat is not a view is
        // centred on the table.
        if (IsView(clock_->GetSeat())) {
            const POINT p = SignPosition(W, H, clock_->GetSeat());
            clock_->MoveTo(p.x, p.y);
        } else {
            clock_->CenterIn(this, 0, 0);
        }
    }
    // With a stored view outside 1 to 3 this does nothing, so it needs no check here.
    ShowSmallCards(state_.smallCardView);
    PlaceFirstOutSign();
    PlaceSecondOutSign();
    if (IGameFrame* f = Frame()) {
        f->SetUserListHScrollOffset(0, 2);
        f->SetEditCtrlOffset(10, 0);
    }
}

// The clip is set before the base and the children draw, so both stay within the given rectangle.
// It is replaced by the zero rectangle afterwards so that this one does not remain in force for
// later drawing.
bool GameTable::OnDraw(int x, int y, int width, int height) {
    SetClip(x, y, width, height);
    GameViewBase::OnDraw(x, y, width, height);
    DrawChildren();
    SetClip(0, 0, 0, 0);
    return false;
}

// A right click drops the selected cards. With nothing selected there is nothing to play, so a
// Play button that is in use is disabled too. The base class still receives the click.
void GameTable::OnRButton(int x, int y, GuiMouseKind kind) {
    if (hand_[0]) {
        hand_[0]->ClearSelection(true);
        uiButton* play = Button(TableButton::Play);
        if (play && play->IsVisible() && play->IsEnabled()) play->Enable(false);
    }
    GameViewBase::OnRButton(x, y, kind);
}

// Corrects the proposed position in place before the base class sees it, for the settlement and
// settings panels only. The top is kept at 30 or lower, and the bottom may go 30 pixels past the
// edge: in a table 768 high, a panel 300 high can reach y = 498.
void GameTable::OnChildDrag(GUI* child, POINT* position) {
    if (position && child && (child == settlement_ || child == settings_)) {
        const int maxX = GetWidth() - child->GetWidth();
        const int maxY = GetHeight() - child->GetHeight() + 30;
        // Upper bound first, then lower bound: a child larger than the table stays at 0, 30.
        if (position->x > maxX) position->x = maxX;
        if (position->x < 0) position->x = 0;
        if (position->y > maxY) position->y = maxY;
        if (position->y < 30) position->y = 30;
    }
    GameViewBase::OnChildDrag(child, position);
}

// Maps views 1 to 3 to rows 0 to 2. The own view and kNoView give null, which ShowSmallCards takes
// as nothing to show.
SmallCardRow* GameTable::SmallCards(std::uint8_t view) const {
    return view >= 1 && view <= 3 ? smallCardRows_[view - 1] : nullptr;
}

void GameTable::ShowSmallCards(std::uint8_t view) {
    SmallCardRow* row = SmallCards(view);
    const SeatNumber* strip = row ? seatNumber_[view] : nullptr;
    if (!strip) return;
    row->SetPerRow(view == 2 ? 27 : 7);
    // The whole slot array is handed over, not a count of used slots. The cards are set before the
    // width is read below, because the x of views 1 and 2 depends on it.
    row->SetCards(state_.smallCards.data(), static_cast<std::uint8_t>(kCardSlots));
    const int W = GetWidth(), w = row->GetWidth();
    const int x = view == 1 ? W - w - 10 : view == 2 ? (W - w) / 2 : 10;
    row->MoveTo(x, strip->GetY() + strip->GetHeight() + 2);
    row->Show(true);
}

void GameTable::SendSeeCards(std::uint8_t type, std::uint32_t askerLow, std::uint32_t askerHigh) {
    MsgSeeCards m;
    m.type = type;
    m.askerLow = askerLow;
    m.askerHigh = askerHigh;
    // The field keeps 31 bytes and its terminator; a double-byte character that does not fit
    // is left out whole.
    const char* own = GetOwnName();
    // At most 32 bytes of the own name are read, and a null name becomes an empty one. With 30
    // single-byte characters followed by a double-byte one, the limit of 31 would split the last,
    // so 30 bytes are sent. The std::string then gives SetNickname a NUL-terminated copy of the
    // cut text.
    const std::string_view name(own ? own : "", own ? strnlen(own, m.nickname.size()) : 0);
    SetNickname(m.nickname, std::string(CutCp936(name, m.nickname.size() - 1)).c_str());
    SendMessage(m);
}

void GameTable::SendAutoPlay(std::uint8_t state) {
    SendMessage(MsgAutoPlay{GetOwnSeat(), state});
}

// A null card pointer or a count of 0 or less sends a pass: type and jokers are then ignored, and
// those fields stay 0 with the cards. A larger count is cut to kCardSlots, so 30 cards would go
// out as the first 27.
void GameTable::SendPlay(const CardId* cards, int count, PlayType type,
                         const JokerSubstitution& jokers) {
    MsgPlay m;
    m.seat = GetOwnSeat();
    if (cards && count > 0) {
        const int n = count < kCardSlots ? count : kCardSlots;
        m.count = static_cast<std::uint8_t>(n);
        m.type = static_cast<std::int32_t>(type);
        std::copy(cards, cards + n, m.cards.begin());
        m.jokers = jokers;
    }
    SendMessage(m);
}

void GameTable::SendOutOfCards() {
    SendMessage(MsgOutOfCards{0, GetOwnSeat()});
}

bool GameTable::OnPacket(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) {
    // packet_ gives the message handlers a view of the raw bytes while the dispatch runs. The
    // bytes belong to the caller, so the view is cleared before returning and must not be kept by
    // a handler. Null data becomes an empty view whatever the length says.
    packet_ = data ? std::span<const std::uint8_t>(data, length) : std::span<const std::uint8_t>();
    const bool accepted = DispatchGameMessage(id, data, length, *this);
    packet_ = {};
    return accepted;
}

// A start value of 0 changes nothing but still counts as handled. Otherwise the countdown is
// claimed for view 0, the own seat.
bool GameTable::OnMsgTimerStart(const MsgTimerStart& m) {
    if (m.start != 0) {
        LogPrintf(0, "OnMsgTimerStart true");
        SetStartCountdown(0, m.seconds);
    }
    return true;
}

void GameTable::SetStartCountdown(std::uint8_t view, int seconds) {
    // The timer is set only when the state grants the claim, so a refused request leaves a running
    // countdown alone. OnPlayerStatus is the counterpart that releases the claim and sets the
    // timer to 0.
    if (!state_.ClaimStartCountdown(view)) return;
    if (IGameFrame* f = Frame()) f->SetTimer(kStartCountdownTimer, seconds);
}

// Seat records carry a seat index, whereas the banker, partner and finishing seats are seat
// numbers and go through SeatNumberToView; the two conversions must not be swapped.
std::uint8_t GameTable::ViewOf(const SeatRecord& record) const {
    return SeatIndexToView(record.seat, GetOwnSeat());
}

void GameTable::RefreshSeat(std::uint8_t view) {
    if (!IsView(view) || !nameText_[view]) return;
    nameText_[view]->SetText(state_.names[view].data());
}

void GameTable::FillHistory() {
    if (!history_) return;
    char names[4][64] = {};
    for (int v = 0; v < kSeatCount; ++v) {
        // The buffer starts zeroed and the last byte of the stored name is left out, so the copy
        // is terminated even if the name fills its array.
        std::copy(state_.names[v].begin(), state_.names[v].end() - 1, names[v]);
    }
    std::int32_t last[4], totals[4];
    std::copy(state_.lastResults.begin(), state_.lastResults.end(), last);
    std::copy(state_.totals.begin(), state_.totals.end(), totals);
    history_->Fill(names, last, totals);
}

// For the own entry the old round is cleared first, so that the player recorded afterwards is not
// affected by the reset. The name is then written before the layout runs, because the layout
// centres it by its width.
void GameTable::OnPlayerEntered(SeatRecord record, int isOwn) {
    if (isOwn) {
        // The own entry starts from a clear table: no signs, buttons or cards of a game.
        ResetRoundState();
        HideTableSigns();
        LogPrintf(0, "OnPlayerEntered");
        UpdateModeButtons(GetOwnMode());
        ConnectVideo();
    }
    const std::uint8_t v = state_.EnterPlayer(record.seat, GetOwnSeat(), record.nickname,
                                              isOwn != 0, record.state, record.sex);
    if (v == kNoView) return;
    RefreshSeat(v);
    FillHistory();
    LayoutSeat(GetWidth(), GetHeight(), v);
    // Onlookers get no portrait and no video button. For players the seat's sex flag selects one
    // of two ranges of portrait frames, and the drawn frame is kept in portraitFrame_.
    if (record.state != kOnlookerState && portrait_[v]) {
        portraitFrame_[v] = state_.sexFlags[v] ? RandomInt(0, 3) : RandomInt(4, 7);
        portrait_[v]->SetFrame(portraitFrame_[v], true, false);
        portrait_[v]->Show(true);
        if (videoButton_[v]) videoButton_[v]->Show(true);
        if (videoOffButton_[v]) videoOffButton_[v]->Show(false);
    }
}

void GameTable::OnPlayerLeft(SeatRecord record, int) {
    const std::uint8_t v = ViewOf(record);
    if (v == kNoView) return;
    // The state is cleared first, since the history and the name text are both refilled from it.
    state_.LeavePlayer(v);
    FillHistory();
    RefreshSeat(v);
    if (readySign_[v]) readySign_[v]->Show(false);
    if (portrait_[v]) portrait_[v]->Show(false);
}

void GameTable::OnPlayerAllLeave() {
    LogPrintf(0, "OnPlayerAllLeave");
    // Must come before the loop, as RefreshSeat writes whatever name the state holds.
    state_.LeaveAll();
    for (std::uint8_t v = 0; v < kSeatCount; ++v) {
        RefreshSeat(v);
        if (readySign_[v]) readySign_[v]->Show(false);
        if (portrait_[v]) portrait_[v]->Show(false);
    }
}

void GameTable::OnPlayerUpdate(SeatRecord) {}

// The ready sign is only switched on here, and only for the ready state. The countdown is released
// on any status of the view that holds it, which also stops the timer and hides the clock.
void GameTable::OnPlayerStatus(SeatRecord record) {
    const std::uint8_t v = ViewOf(record);
    if (v == kNoView) return;
    if (record.state == kReadyState && readySign_[v]) readySign_[v]->Show(true);
    if (state_.ReleaseStartCountdown(v)) {
        if (IGameFrame* f = Frame()) f->SetTimer(kStartCountdownTimer, 0);
        if (clock_) clock_->Show(false);
    }
}

void GameTable::ClearSeatTexts() {
    for (uiTextCtrl* text : nameText_) {
        if (text) text->SetText("");
    }
}

// A zero argument leaves the button as it is; it is hidden again when it is pressed.
void GameTable::ShowStartButton(int show) {
    if (show && StartButton()) StartButton()->Show(true);
}

void GameTable::OnStartButton() {
    PlaySound(res_names::kGameSoundSelect, 100, 0, 1.0f, false);
    // The last game's settlement and remaining cards go: the new game needs the table.
    if (settlement_ && settlement_->IsVisible()) settlement_->Show(false);
    ResetRoundState();
    HideTableSigns();
    state_.countdownOwner = kNoView;
    // Ready is sent after the table has been cleared, so whatever the new game brings is not wiped
    // by the reset above.
    if (IGameFrame* f = Frame()) f->SendReady();
    if (StartButton()) StartButton()->Show(false);
}

GameViewBase* CreateGameTable() {
    // Returns null instead of throwing when memory for the table runs out, so the caller has to
    // check the result.
    return new (std::nothrow) GameTable;
}
