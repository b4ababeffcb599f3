#include "table/GameTable.h"

#include <memory>
#include <new>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiTextCtrl.h"
#include "table/SeatWidgets.h"

namespace {

constexpr char kStartButtonAnimation[] = "game.buttonstart";
constexpr char kPortraitAnimation[] = "game.sex";
constexpr char kReadySignAnimation[] = "game.startsign";
constexpr int kPortraitWidth = 114;
constexpr int kPortraitHeight = 104;
constexpr int kPortraitX = 6;  // inside the video frame
constexpr int kPortraitY = 7;
constexpr int kSeatNumberHeight = 24;  // the seat strip below each video frame
// The y of the own hand's row while it holds no cards (an empty hand is 1 pixel high).
constexpr int OwnHandY(int H) {
    return H - 1 - 60;
}

// Attaches a made element to the parent at (0, 0) and hands it over; null (and the element
// deleted) when either step fails.
template <class T>
T* Attach(GUI* parent, std::unique_ptr<T> element, bool made) {
    if (!made || !parent->AddChild(element.get(), 0, 0)) return nullptr;
    return element.release();
}

}  // namespace

GameTable::GameTable(IGameFrame* frame) : frame_(frame) {
    state_.ResetRoundState();
}

GameTable::~GameTable() = default;

bool GameTable::OnCreate(int, int) {
    state_.names = {};
    state_.previousNames = {};

    auto start = std::make_unique<uiButton>();
    const bool startMade = start->Create("开始按钮", kStartButtonAnimation, this);
    startButton_ = Attach(this, std::move(start), startMade);
    if (!startButton_) return false;
    startButton_->Show(false);

    for (int v = 0; v < kSeatCount; ++v) {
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
        portrait_[v] = Attach(this, std::move(portrait), portraitMade);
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
    }

    auto clock = std::make_unique<ClockView>();
    const bool clockMade =
        clock->CreateFromAnimation("时钟", res_names::kGameClockBox, 59, 60, this, nullptr);
    clock_ = Attach(this, std::move(clock), clockMade);
    if (!clock_) return false;
    clock_->EnableInput(false);
    clock_->SetSeat(0);
    clock_->Show(false);

    // From here on the server is told the table's version rather than 0.
    if (IGameFrame* f = Frame()) {
        f->SetClientVersion(kClientVersion);
        f->SetReservedFlag(1);
    }
    return true;
}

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

void GameTable::LayoutSeat(int W, int H, std::uint8_t view) {
    if (!IsView(view) || !nameText_[view]) return;
    const RECT vf = VideoFrameRect(W, H, view);
    const int vfw = vf.right - vf.left, vfh = vf.bottom - vf.top;

    // The name: centred on the frame across, at its vertical centre moved down by h/2 - 12.
    uiTextCtrl* name = nameText_[view];
    name->MoveTo(vf.left + (vfw - name->GetWidth()) / 2,
                 vf.top + (vfh - name->GetHeight()) / 2 + vfh / 2 - 12);
    portrait_[view]->MoveTo(vf.left + kPortraitX, vf.top + kPortraitY);

    // The ready sign stands where the seat's cards lie: beside the hand for the own seat,
    // beside the frame for the others.
    GUI* ready = readySign_[view];
    const int rw = ready->GetWidth(), rh = ready->GetHeight();
    switch (view) {
        case 0:
            ready->MoveTo((W - rw) / 2, OwnHandY(H));
            break;
        case 1:
            ready->MoveTo(W - vfw - rw - 10, (H - rh) / 2 - 80);
            break;
        case 2:
            ready->MoveTo((W - rw) / 2, vf.bottom + kSeatNumberHeight + 10);
            break;
        case 3:
            ready->MoveTo(vf.right + 5, (H - rh) / 2 - 80);
            break;
    }
}

void GameTable::OnSize(int W, int H) {
    for (std::uint8_t v = 0; v < kSeatCount; ++v) LayoutSeat(W, H, v);
    if (startButton_) {
        startButton_->MoveTo((W - startButton_->GetWidth()) / 2, OwnHandY(H) - 40);
    }
    if (clock_) clock_->CenterIn(this, 0, 0);
}

std::int32_t GameTable::OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) {
    if (code == NotifyButtonClick && sender && sender == startButton_) {
        OnStartButton();
        return 1;
    }
    return GameViewBase::OnNotify(sender, code, p1, p2);
}

bool GameTable::OnPacket(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) {
    return DispatchGameMessage(id, data, length, *this);
}

bool GameTable::OnMsgTimerStart(const MsgTimerStart& m) {
    if (m.start != 0) {
        LogPrintf(0, "OnMsgTimerStart true");
        SetStartCountdown(0, m.seconds);
    }
    return true;
}

void GameTable::SetStartCountdown(std::uint8_t view, int seconds) {
    if (!state_.ClaimStartCountdown(view)) return;
    if (IGameFrame* f = Frame()) f->SetTimer(kStartCountdownTimer, seconds);
}

std::uint8_t GameTable::ViewOf(const SeatRecord& record) const {
    return SeatIndexToView(record.seat, GetOwnSeat());
}

void GameTable::RefreshSeat(std::uint8_t view) {
    if (!IsView(view) || !nameText_[view]) return;
    nameText_[view]->SetText(state_.names[view].data());
}

void GameTable::OnPlayerEntered(SeatRecord record, int isOwn) {
    if (isOwn) LogPrintf(0, "OnPlayerEntered");
    const std::uint8_t v = state_.EnterPlayer(record.seat, GetOwnSeat(), record.nickname,
                                              isOwn != 0, record.state, record.sex);
    if (v == kNoView) return;
    RefreshSeat(v);
    LayoutSeat(GetWidth(), GetHeight(), v);
    if (record.state != kOnlookerState && portrait_[v]) {
        portraitFrame_[v] = state_.sexFlags[v] ? RandomInt(0, 3) : RandomInt(4, 7);
        portrait_[v]->SetFrame(portraitFrame_[v], true, false);
        portrait_[v]->Show(true);
    }
}

void GameTable::OnPlayerLeft(SeatRecord record, int) {
    const std::uint8_t v = ViewOf(record);
    if (v == kNoView) return;
    state_.LeavePlayer(v);
    RefreshSeat(v);
    if (readySign_[v]) readySign_[v]->Show(false);
    if (portrait_[v]) portrait_[v]->Show(false);
}

void GameTable::OnPlayerAllLeave() {
    LogPrintf(0, "OnPlayerAllLeave");
    state_.LeaveAll();
    for (std::uint8_t v = 0; v < kSeatCount; ++v) {
        RefreshSeat(v);
        if (readySign_[v]) readySign_[v]->Show(false);
        if (portrait_[v]) portrait_[v]->Show(false);
    }
}

void GameTable::OnPlayerUpdate(SeatRecord) {}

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

void GameTable::ShowStartButton(int show) {
    if (show && startButton_) startButton_->Show(true);
}

void GameTable::OnStartButton() {
    PlaySound(res_names::kGameSoundSelect, 100, 0, 1.0f, false);
    state_.ResetRoundState();
    if (clock_) clock_->Show(false);
    state_.countdownOwner = kNoView;
    if (IGameFrame* f = Frame()) f->SendReady();
    if (startButton_) startButton_->Show(false);
}

GameViewBase* CreateGameTable() {
    return new (std::nothrow) GameTable;
}
