// The player's own actions at the table: the buttons, the hand's selection and play requests,
// the hints, sorting and arranging, the last trick, auto-play and the see-cards exchange.
#include <algorithm>

#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiRoot.h"
#include "table/GameFlow.h"
#include "table/GameTable.h"
#include "table/HandView.h"
#include "table/HistoryPanels.h"
#include "table/PrizeDialog.h"
#include "table/TableDialogs.h"
#include "table/TableWindow.h"

using namespace res;
using namespace ui;

namespace {

constexpr int kHandXStep = 18, kHandYStep = 40;

}  // namespace

// The checks run from the most specific sender to the most general. A branch that takes the
// notification returns 1 and ends the search, and what no branch takes goes to the base view.
std::int32_t GameTable::OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) {
    using B = TableButton;
    if (code == NotifyButtonClick && sender) {
        // The video buttons come in pairs per view, so they are matched before the action table.
        // View 0 has one handler for both of its buttons. For another view the flag is true when
        // the sender is its off button: a click on videoOffButton_[2] calls SeatVideoButton(2,
        // true).
        for (std::uint8_t v = 0; v < kSeatCount; ++v) {
            if (sender != videoButton_[v] && sender != videoOffButton_[v]) continue;
            if (v == 0) {
                OnOwnVideoButton();
            } else {
                SeatVideoButton(v, sender == videoOffButton_[v]);
            }
            return 1;
        }
        struct Action {
            B button;
            void (GameTable::*act)();
        };
        // One row for each TableButton value. A button added to the enum needs a row here, or its
        // click runs past this table to the checks below.
        static constexpr Action kActions[] = {
            {B::Start, &GameTable::OnStartButton},
            {B::Play, &GameTable::OnPlayButton},
            {B::Hint, &GameTable::OnHintButton},
            {B::Pass, &GameTable::OnPassButton},
            {B::Shout, &GameTable::OnShoutButton},
            {B::NoShout, &GameTable::OnNoShoutButton},
            {B::HistoryOpen, &GameTable::OpenHistory},
            {B::HistoryClose, &GameTable::CloseHistory},
            {B::Arrange, &GameTable::OnArrangeButton},
            {B::AutoPlayOn, &GameTable::OnAutoPlayOnButton},
            {B::AutoPlayOff, &GameTable::OnAutoPlayOffButton},
            {B::LastHand, &GameTable::OnLastHandButton},
            {B::Sort, &GameTable::OnSortButton},
            {B::SeeCards, &GameTable::OnSeeCardsButton},
        };
        // The sender is not null here, so a button that was not made, and is still null, cannot
        // match.
        for (const Action& a : kActions) {
            if (sender == Button(a.button)) {
                (this->*a.act)();
                return 1;
            }
        }
    }
    // The null test matters: without it a notification with no sender would match a hand that has
    // not been made.
    if (sender && sender == hand_[0]) {
        if (code == NotifyHandSelChanged) {
            SelectionChanged();
            return 1;
        }
        if (code == NotifyHandPlayRequest) {
            PlayRequest();
            return 1;
        }
    }
    // The effects may decline the notification, and then it goes on to the checks below instead of
    // ending here.
    if ((code == NotifyAnimationDone || code == NotifyMoveDone) && effects_.OnNotify(sender, code))
        return 1;
    if (code == NotifyLButton && sender && sender == prizeCertificate_ && p2 == 1) {
        OpenPrizeLink();
        return 1;
    }
    if (code == NotifyDialogResult && sender) {
        OnDialogResult(sender, p1, p2);
        return 1;
    }
    return GameViewBase::OnNotify(sender, code, p1, p2);
}

// With no own hand the result is a default SelectionCheck. The leading :: picks the free function
// of the same name; without it the call would name this member.
SelectionCheck GameTable::CanPlaySelection() {
    if (!hand_[0]) return {};
    TrickState trick = Trick();
    return ::CanPlaySelection(*hand_[0], trick);
}

// Sets up the buttons for the own turn from one plan. hints_ is handed over here and used again by
// OnHintButton, so both work on the same list.
void GameTable::PrepareOwnTurn() {
    if (!hand_[0]) return;
    TrickState trick = Trick();
    const OwnTurnPlan plan = ::PrepareOwnTurn(*hand_[0], state_.cardRules, trick, hints_);
    // An automatic pass goes straight to SendPlay and leaves before any button is changed.
    if (plan.autoPass) {
        Sound(res_names::kGameSoundSelect);
        SendPlay(nullptr, 0, PlayType::Empty, JokerSubstitution{});
        return;
    }
    if (uiButton* pass = Button(TableButton::Pass)) pass->Enable(plan.passEnabled);
    UpdateAutoPlayButtons(state_.ownAutoPlay != 0);
    if (uiButton* play = Button(TableButton::Play)) play->Enable(plan.playEnabled);
}

void GameTable::SelectionChanged() {
    Sound(res_names::kGameSoundSelect);
    PlayButtonFollowsSelection();
}

// Outside the own turn of play, or while the play button is hidden, its enabled state is left as
// it was. Otherwise it is set both ways, so a selection that stops being playable disables it
// again.
void GameTable::PlayButtonFollowsSelection() {
    uiButton* play = Button(TableButton::Play);
    if (play && play->IsVisible() &&
        IsOwnPlayTurn(static_cast<std::int32_t>(state_.phase), OwnTurn(), IsOnlooker())) {
        play->Enable(CanPlaySelection().ok);
    }
}

// The hand's play request is turned into a play, a pass or nothing. The first two go through the
// button handlers, which check phase and turn themselves before sending.
void GameTable::PlayRequest() {
    Sound(res_names::kGameSoundSelect);
    uiButton* play = Button(TableButton::Play);
    if (!play || !hand_[0]) return;
    CardRecord records[kCardSlots];
    CardId ids[kCardSlots];
    // Only the number of selected cards matters here. The two arrays are just the room the call
    // needs, and OnPlayButton reads the selection anew.
    const bool anySelected = hand_[0]->GetSelectedCards(records, ids) > 0;
    switch (DecidePlayRequest(static_cast<std::int32_t>(state_.phase), OwnTurn(), IsOnlooker(),
                              play->IsVisible(), play->IsEnabled(), state_.lastPlayerView,
                              anySelected)) {
        case PlayRequestAction::Play:
            OnPlayButton();
            break;
        case PlayRequestAction::Pass:
            OnPassButton();
            break;
        case PlayRequestAction::None:
            break;
    }
}

void GameTable::OnPlayButton() {
    // Only the own seat's turn of the playing phase may send a play.
    if (!IsOwnPlayTurn(static_cast<std::int32_t>(state_.phase), OwnTurn(), IsOnlooker())) return;
    // The selection is checked again at the moment of sending, not taken from the button's state.
    // A failed check disables the button and sends nothing.
    const SelectionCheck check = CanPlaySelection();
    if (!check.ok) {
        if (uiButton* play = Button(TableButton::Play)) play->Enable(false);
        return;
    }
    // SendPlay treats a count of 0 as a pass, so an empty selection must stop here and not turn a
    // play into a pass.
    if (check.count == 0) return;
    SendPlay(check.ids.data(), static_cast<int>(check.count), check.type, check.substitution);
}

void GameTable::OnPassButton() {
    Sound(res_names::kGameSoundSelect);
    // No pass out of turn. The button itself is disabled on a free lead; a pass asked for there
    // by a right press or the hint button goes out, and the server decides on it.
    if (!IsOwnPlayTurn(static_cast<std::int32_t>(state_.phase), OwnTurn(), IsOnlooker())) return;
    SendPlay(nullptr, 0, PlayType::Empty, JokerSubstitution{});
}

void GameTable::OnHintButton() {
    if (!OwnTurn()) return;
    Sound(res_names::kGameSoundSelect);
    if (!hand_[0]) return;
    uiButton* play = Button(TableButton::Play);
    // state_.hintIndex keeps the place in hints_ between presses. When a hint was selected, the
    // play button is set by the same check as for a selection made by hand.
    if (SelectNextHint(*hand_[0], hints_, state_.hintIndex)) {
        if (play) play->Enable(CanPlaySelection().ok);
        return;
    }
    if (!PassesWithoutHints(play && play->IsVisible(), state_.lastPlayerView)) return;
    // The hand is cleared and the play button disabled before the pass goes out, so that no raised
    // cards are left behind by it.
    hand_[0]->ClearSelection(true);
    if (play && play->IsVisible() && play->IsEnabled()) play->Enable(false);
    OnPassButton();
}

void GameTable::OnShoutButton() {
    Shout(true);
}

void GameTable::OnNoShoutButton() {
    Shout(false);
}

// Both answers share this path. The two buttons are hidden before the phase and turn are tested,
// so they go away even when nothing is sent.
void GameTable::Shout(bool shouts) {
    Sound(res_names::kGameSoundSelect);
    ShowButton(TableButton::Shout, false);
    ShowButton(TableButton::NoShout, false);
    if (state_.phase != GamePhase::Calling || !OwnTurn() || IsOnlooker()) return;
    SendMessage(MsgShout{GetOwnSeat(), static_cast<std::uint8_t>(shouts ? 1 : 0)});
}

void GameTable::OnArrangeButton() {
    Sound(res_names::kGameSoundSelect);
    if (!hand_[0]) return;
    MoveSelectionFirst(*hand_[0]);
    // The steps are set before LayoutSeat, which then places view 0 for the table's present size.
    hand_[0]->SetSteps(kHandXStep, kHandYStep);
    LayoutSeat(GetWidth(), GetHeight(), 0);
    // Nothing is raised any more: the play button follows the selection, so that a right
    // press with nothing raised passes instead of trying a stale play.
    PlayButtonFollowsSelection();
}

void GameTable::OnSortButton() {
    Sound(res_names::kGameSoundSelect);
    if (!hand_[0]) return;
    // state_.handArranged tells which of the two orders the hand is in, so each press can switch
    // to the other.
    ToggleSortArrange(*hand_[0], state_.handArranged);
    // The hand is shown again with nothing raised: the play button follows, as after arranging.
    PlayButtonFollowsSelection();
}

// This only sends the request, 1 for on. The sign, the own flag and the buttons change in
// OnMsgAutoPlay when the server's message arrives.
void GameTable::OnAutoPlayOnButton() {
    Sound(res_names::kGameSoundSelect);
    if (IsOnlooker() || state_.phase == GamePhase::Idle) return;
    SendAutoPlay(1);
}

void GameTable::OnAutoPlayOffButton() {
    Sound(res_names::kGameSoundSelect);
    if (IsOnlooker() || state_.phase == GamePhase::Idle) return;
    SendAutoPlay(2);
}

// States other than 1 and 2, and seats that give no view, are accepted and change nothing. State 2
// gives on = false, which hides the sign and, for the own player, clears the flag.
bool GameTable::OnMsgAutoPlay(const MsgAutoPlay& m) {
    const std::uint8_t v = SeatIndexToView(m.seat, GetOwnSeat());
    if (!IsView(v) || (m.state != 1 && m.state != 2)) return true;
    const bool on = m.state == 1;
    if (autoPlaySign_[v]) autoPlaySign_[v]->Show(on);
    // An onlooker's view 0 is the watched player: the sign shows, but the own auto-play flag
    // (which makes the client leave at the game's end) is a player's only, as on a rejoin.
    if (v == 0 && !IsOnlooker()) {
        state_.ownAutoPlay = on ? 1 : 0;
        UpdateAutoPlayButtons(on);
    }
    return true;
}

void GameTable::UpdateAutoPlayButtons(bool on) {
    if (IsOnlooker()) return;
    using B = TableButton;
    const ActionButtonState s =
        AutoPlayButtons(false, on, static_cast<std::int32_t>(state_.phase), OwnTurn());
    // Each entry has three cases: true shows the button, false hides it, and an empty optional
    // leaves it as it stands.
    const std::pair<B, std::optional<bool>> changes[] = {
        {B::AutoPlayOn, s.autoPlayOn},
        {B::AutoPlayOff, s.autoPlayOff},
        {B::Play, s.play},
        {B::Pass, s.pass},
        {B::Hint, s.hint},
        {B::Shout, s.shout},
        {B::NoShout, s.noShout},
    };
    for (const auto& [button, shown] : changes) {
        if (shown) ShowButton(button, *shown);
    }
}

// Mode 3 is the onlooker. He gets the see-cards button in place of arrange, sort and auto-play,
// while the last-hand button is shown in both modes.
void GameTable::UpdateModeButtons(std::uint8_t ownMode) {
    using B = TableButton;
    const bool player = ownMode != 3;
    for (B b : {B::Arrange, B::Sort, B::AutoPlayOn}) ShowButton(b, player);
    ShowButton(B::AutoPlayOff, false);
    ShowButton(B::LastHand, true);
    ShowButton(B::SeeCards, !player);
}

void GameTable::OnLastHandButton() {
    Sound(res_names::kGameSoundSelect);
    if (state_.phase != GamePhase::Playing) return;
    // The cards of all four views are collected before anything is hidden. If no view has a card
    // to show, the current trick stays on the table and no timer starts.
    std::array<std::vector<CardId>, 4> shown;
    bool any = false;
    for (std::uint8_t v = 0; v < kSeatCount; ++v) {
        shown[v] = ShownCards(state_.lastTrickPlays[v]);
        any = any || !shown[v].empty();
    }
    if (!any) return;
    for (std::uint8_t v = 0; v < kSeatCount; ++v) {
        // The current trick is only hidden, not emptied, so ReturnCurrentTrick can bring it back
        // with a plain Show. A view without last-trick cards shows its pass sign instead.
        if (played_[v]) played_[v]->Show(false);
        if (!shown[v].empty() && lastTrick_[v]) {
            CardRecord records[kCardSlots] = {};
            for (std::size_t k = 0; k < shown[v].size(); ++k) records[k] = DecodeCard(shown[v][k]);
            lastTrick_[v]->SetCards(records, static_cast<std::uint32_t>(shown[v].size()), true);
            lastTrick_[v]->Show(true);
            lastTrick_[v]->BringToFront();
        } else if (lastTrickPassSign_[v]) {
            lastTrickPassSign_[v]->Show(true);
        }
        LayoutSeat(GetWidth(), GetHeight(), v);
    }
    if (IGameFrame* f = Frame()) f->SetTimer(table::kLastTrickTimer, table::kLastTrickSeconds);
}

void GameTable::ReturnCurrentTrick() {
    for (std::uint8_t v = 0; v < kSeatCount; ++v) {
        if (lastTrick_[v]) lastTrick_[v]->RemoveAll(true);
        if (lastTrickPassSign_[v]) lastTrickPassSign_[v]->Show(false);
        if (played_[v]) played_[v]->Show(true);
    }
}

void GameTable::OpenHistory() {
    Sound(res_names::kGameSoundSelect);
    // A press during a slide plays the sound and does nothing more, so the open and close buttons
    // are not swapped halfway. The history is filled before it slides in.
    if (!history_ || history_->IsSliding()) return;
    FillHistory();
    history_->Slide(true);
    ShowButton(TableButton::HistoryOpen, false);
    ShowButton(TableButton::HistoryClose, true);
}

void GameTable::CloseHistory() {
    Sound(res_names::kGameSoundSelect);
    if (!history_ || history_->IsSliding()) return;
    history_->Slide(false);
    ShowButton(TableButton::HistoryClose, false);
    ShowButton(TableButton::HistoryOpen, true);
}

void GameTable::OnSeeCardsButton() {
    Sound(res_names::kGameSoundSelect);
    if (!IsOnlooker() || state_.seeCardsAnswered) return;
    const std::uint64_t id = GetOwnUserId();
    // The 64-bit user id travels as two halves: 0x0000000500000007 is sent as low 7 and high 5.
    SendSeeCards(2, static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(id >> 32));
}

// The same message has two meanings. An onlooker gets a reply to his request, while a player gets
// the question, which must be of type 2. Returning false refuses the message.
bool GameTable::OnMsgSeeCards(const MsgSeeCards& m) {
    if (IsOnlooker()) {
        const SeeCardsReply reply = OnlookerSeeCardsReply(m.type, m.nickname);
        if (!reply.accepted) return false;
        // A reply can be accepted without being an answer, and then only the chat line appears.
        // Once answered, the flag also stops OnSeeCardsButton from sending again.
        if (reply.answered) {
            state_.seeCardsAnswered = 1;
            if (uiButton* b = Button(TableButton::SeeCards)) b->Enable(false);
        }
        ChatLine(reply.chat);
        return true;
    }
    if (m.type != 2) return false;
    // The asker's id is kept in the state as well as given to the dialog. The casts keep the bits:
    // a half of 0xFFFFFFFF reaches the dialog as -1.
    state_.askerIdLow = m.askerLow;
    state_.askerIdHigh = m.askerHigh;
    char question[128];
    SeeCardsQuestion(m.nickname, question);
    if (seeCardsDialog_) {
        seeCardsDialog_->Show(question, static_cast<std::int32_t>(m.askerLow),
                              static_cast<std::int32_t>(m.askerHigh));
    }
    if (IGameFrame* f = Frame()) f->SetTimer(table::kSeeCardsTimer, table::kSeeCardsSeconds);
    return true;
}
