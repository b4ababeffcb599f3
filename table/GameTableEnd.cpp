// The end of a game: every seat's remaining cards, the scores kept, the settlement panel, the
// win or loss voice, the score history and the leaving of a seat that played on auto-play.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/uiButton.h"
#include "table/GameFlow.h"
#include "table/GameTable.h"
#include "table/HandView.h"
#include "table/HistoryPanels.h"
#include "table/SeatWidgets.h"
#include "table/SettlePanel.h"

using namespace core;
using namespace ui;

// Closes a finished game: it clears the marks of the round, takes over the scores, shows the cards
// left in the hands, and then fills the settlement and the history. The data come from packet_
// through ReadEndGame, not from the message argument, and a packet that cannot be read returns
// false before anything has changed. Scores and cards are kept by view, and the settle timer
// started near the end goes on through OnTimer.
bool GameTable::OnMsgEndGame(const MsgEndGame&) {
    const std::optional<EndGameResult> end = ReadEndGame(packet_, GetOwnSeat());
    if (!end) return false;
    ChatLine("[系统提示]游戏结束");
    LogPrintf(0, "msg end game");
    using B = TableButton;
    for (B b : {B::Play, B::Pass, B::Hint}) ShowButton(b, false);
    state_.calledCard = 0;
    if (infoPanel_) infoPanel_->SetSmallCard(0);
    if (firstOutSign_) firstOutSign_->Show(false);
    if (secondOutSign_) secondOutSign_->Show(false);
    state_.seeCardsAnswered = 0;
    if (uiButton* b = Button(B::SeeCards)) b->Enable(true);
    state_.firstOutSeat = 0;
    state_.secondOutSeat = 0;
    effects_.HideWarningLights();

    // The stored scores are copied out, passed through KeepScores and copied back. The history
    // below is filled from the same two arrays, so it has to come after this step.
    std::int32_t last[4], totals[4];
    std::copy(state_.lastResults.begin(), state_.lastResults.end(), last);
    std::copy(state_.totals.begin(), state_.totals.end(), totals);
    KeepScores(*end, last, totals);
    std::copy(last, last + 4, state_.lastResults.begin());
    std::copy(totals, totals + 4, state_.totals.begin());
    for (std::uint8_t v = 0; v < kSeatCount; ++v) {
        skyBombs_[v] = end->skyBombs[v];
        for (HandView* h : {hand_[v], played_[v], remaining_[v]}) {
            if (h) h->RemoveAll(true);
        }
        // The remaining cards are set after the loop above has emptied this view's piles, or they
        // would be removed again.
        if (remaining_[v]) remaining_[v]->SetCards(end->remaining[v], kCardSlots, true);
    }
    SetSize(GetWidth(), GetHeight());

    char names[4][64] = {};
    const auto& source = end->usePreviousNames ? state_.previousNames : state_.names;
    for (int v = 0; v < kSeatCount; ++v) {
        // The source's last element is left out and the target starts zeroed, so a name that fills
        // its array still ends with a zero.
        std::copy(source[v].begin(), source[v].end() - 1, names[v]);
    }
    if (end->showSettlement) {
        if (end->ownWon) {
            PlaySeatVoice("win", GetOwnSeat());
        } else {
            Sound("game.snd_lost");
        }
        if (settlement_) ShowSettlement(*settlement_, *end, names, state_.ruleMode);
    }
    if (IGameFrame* f = Frame()) f->SetTimer(table::kSettleTimer, table::kSettleSeconds);
    ShowEndPrize();
    if (history_) {
        char current[4][64] = {};
        for (int v = 0; v < kSeatCount; ++v) {
            std::copy(state_.names[v].begin(), state_.names[v].end() - 1, current[v]);
        }
        history_->Fill(current, last, totals);
    }
    if (clock_) clock_->Show(false);
    if (state_.ownAutoPlay) {
        if (IGameFrame* f = Frame()) f->ExitAfterCountdown(5);
    }
    return true;
}
