// The table's countdowns, the seats' voices and the effects of remarkable plays, and the
// user's settings with the window behaviour they control.
#include <cstdlib>
#include <utility>

#include "engine/core/Paths.h"
#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiRoot.h"
#include "table/GameFlow.h"
#include "table/GameTable.h"
#include "table/HandView.h"
#include "table/PlayFlourish.h"
#include "table/SeatWidgets.h"
#include "table/SettlePanel.h"
#include "table/TableDialogs.h"
#include "table/TableWindow.h"

using namespace ui;

namespace {

// Turns game events and timer ticks into sounds, effects and clock changes, and applies the user's
// settings to sound and to the main window. Seats from messages are mapped to views relative to
// the own seat, and the view then indexes the sex flags, signs and lights. For a timer tick the
// table takes a snapshot of what is visible, lets OnCountdownTick decide and carries out the
// returned actions. Dialog answers arrive later through OnDialogResult, which tells the dialogs
// apart by pointer.
constexpr std::uint8_t kOnlookerMode = 3;

HWND MainWindowOf(const GUI& element) {
    uiRoot* root = element.GetRoot();
    return root ? root->GetWindow() : nullptr;
}

}  // namespace

// The sound name is built from the absolute seat index, but the sex flag is looked up by view, so
// the two numberings must not be swapped.
void GameTable::PlaySeatVoice(const char* suffix, int seatIndex) {
    const std::uint8_t v = SeatIndexToView(seatIndex, GetOwnSeat());
    if (!IsView(v)) return;
    const std::string voice = table::SeatVoice(suffix, seatIndex, state_.sexFlags[v] != 0);
    Sound(voice.c_str());
}

void GameTable::PlayFlourishOf(const MsgPlay& m, const CardId* ordered, bool leads) {
    CardId cards[kCardSlots] = {};
    std::copy_n(ordered, std::min<int>(m.count, kCardSlots), cards);
    // The local classification is combined with the type sent by the server, and this one result
    // picks both the effect and the voice.
    const PlayInfo info =
        table::PlayForFlourish(CardRules::Classify(cards, std::min<int>(m.count, kCardSlots)),
                               static_cast<PlayType>(m.type));
    // The effect first, with its own sound, then the seat's voice.
    effects_.Play(table::PlayEffectOf(info));
    const std::uint8_t v = SeatIndexToView(m.seat, GetOwnSeat());
    // The message's noVoice flag silences the seat's voice only; the effect has already been
    // started by then.
    if (!m.noVoice && IsView(v)) {
        const std::string voice = table::PatternVoiceSound(info, m.seat, state_.sexFlags[v] != 0,
                                                           leads, [] { return std::rand(); });
        if (!voice.empty()) Sound(voice.c_str());
    }
}

bool GameTable::CreateEffects() {
    // Effect sounds go through the table's own Sound, so they are also recorded in playedSounds_.
    // The callback holds this table's pointer and must not outlive it.
    return effects_.Create(*this, [this](const char* name) { Sound(name); });
}

void GameTable::ApplyStartSettings() {
    const table::TableSettings& s = config_.Settings();
    if (IGameFrame* f = Frame()) f->SetStartMaximized(static_cast<int>(s.startMaximized));
    EnableSound(s.sound != 0);
    table::SetTopmost(MainWindowOf(*this), s.windowTop);
}

bool GameTable::OnMsgEventVoice(const MsgEventVoice& m) {
    const table::EventVoice voice = table::EventVoiceOf(m.event);
    if (voice.suffix) PlaySeatVoice(voice.suffix, m.seat);
    // A seat index outside 0-3 names no seat: its light stays as it is.
    const std::uint8_t v = SeatIndexToView(m.seat, GetOwnSeat());
    if (voice.extra == table::EventExtra::Jiefeng) effects_.PlayJiefeng();
    if (voice.extra == table::EventExtra::WarningLight && IsView(v)) effects_.StartWarningLight(v);
    return true;
}

void GameTable::OnTimer(int id, int remaining) {
    table::CountdownState s;
    // A widget that was not created counts as not visible in the snapshot.
    s.clockVisible = clock_ && clock_->IsVisible();
    const std::uint8_t turnView = SeatNumberToView(state_.turnSeat, GetOwnSeat());
    s.turnSeatAutoPlay =
        IsView(turnView) && autoPlaySign_[turnView] && autoPlaySign_[turnView]->IsVisible();
    s.startOwner = state_.countdownOwner;
    s.seeCardsDialogVisible = seeCardsDialog_ && seeCardsDialog_->IsVisible();
    s.settlePanelVisible = settlement_ && settlement_->IsVisible();
    const table::CountdownActions a = table::OnCountdownTick(id, remaining, s);
    IGameFrame* f = Frame();
    // A negative clock value means that the clock is left alone, while 0 is still shown.
    if (a.clockValue >= 0 && clock_) {
        clock_->SetValue(static_cast<std::uint32_t>(a.clockValue));
        clock_->PlayAnimation(-1, 1, false);  // the clock's picture runs on every tick
    }
    if (a.sound) Sound(a.sound);
    // Hiding follows the value and the animation, so a tick that asks for both ends with the clock
    // hidden.
    if (a.hideClock && clock_) clock_->Show(false);
    if (a.clearLastTrick) ReturnCurrentTrick();
    if (a.hideSettlePanel && settlement_) settlement_->Show(false);
    // When the time to answer runs out, the same answer 4 is sent as for a refusal in the dialog,
    // with the asker's id taken from the state.
    if (a.refuseSeeCards) {
        if (seeCardsDialog_) seeCardsDialog_->Show(false);
        SendSeeCards(4, state_.askerIdLow, state_.askerIdHigh);
    }
    if (a.startWarning) ChatLine(table::kStartWarningText);
    if (a.releaseStartCountdown) state_.countdownOwner = kNoView;
    if (a.leaveTable && f) f->ExitGame();
}

void GameTable::SetConfigPath(std::string path) {
    // Replaces the whole configuration object, so call this before settings are read or changed
    // through config_.
    config_ = table::TableConfig(std::move(path));
}

bool GameTable::QueryExit() {
    IGameFrame* f = Frame();
    const bool running = f && f->IsGameRunning() != 0;
    const bool maximised = f && f->IsMaximized() != 0;
    // True lets the exit go ahead at once. Otherwise the exit is held back, and the user's answer
    // to the prompt reaches OnDialogResult.
    if (config_.QueryExit(GetOwnMode(), running, maximised)) return true;
    if (exitPrompt_) {
        // Centres the prompt: a table 1000 wide and a prompt 300 wide give x = 350.
        exitPrompt_->MoveTo((GetWidth() - exitPrompt_->GetWidth()) / 2,
                            (GetHeight() - exitPrompt_->GetHeight()) / 2);
        exitPrompt_->ShowMessage("游戏还没有结束,现在退出\n将会被托管到结束?");
        exitPrompt_->BringToFront();
    }
    return false;
}

void GameTable::ShowSettings() {
    if (GetOwnMode() == kOnlookerMode || !settings_) return;
    const table::TableSettings& s = config_.Settings();
    settings_->CenterIn(this, 0, 0);
    settings_->BringToFront();
    settings_->SetChecks(s.sound != 0, s.windowTop != 0, s.windowFlash != 0);
    settings_->Show(true);
}

void GameTable::OnDialogResult(GUI* dialog, NotifyParam p1, NotifyParam p2) {
    IGameFrame* f = Frame();
    if (dialog == settings_) {
        // Here p1 carries the check boxes as bits. They are applied first, because sound and
        // topmost are read back from the settings below.
        config_.Settings().ApplyDialogBits(static_cast<int>(p1));
        EnableSound(config_.Settings().sound != 0);
        if (GetOwnMode() != kOnlookerMode) {
            table::SetTopmost(MainWindowOf(*this), config_.Settings().windowTop);
        }
    } else if (dialog == exitPrompt_) {
        if (p1 != 1) return;
        // Auto-play is requested before Quit, so the request is made while the table is still in
        // the game.
        SendAutoPlay(1);
        config_.OnExitPrompt(1, f && f->IsMaximized() != 0);
        if (f) f->Quit();
    } else if (dialog == seeCardsDialog_ && p2) {
        // p2 is a pointer passed as a number: it must point to two 32-bit values, low then high,
        // that stay valid during this call.
        const auto* values = reinterpret_cast<const std::int32_t*>(p2);
        const auto low = static_cast<std::uint32_t>(values[0]);
        const auto high = static_cast<std::uint32_t>(values[1]);
        if (p1 == 1) {
            if (low || high) SendSeeCards(3, low, high);
        } else {
            SendSeeCards(4, low, high);
        }
    }
}
