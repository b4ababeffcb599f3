// The table following a game from the server's messages: the rules, the start, the deal, the
// calls, the turns, the plays, the tricks and the information beside the seats.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/core/Log.h"
#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiRoot.h"
#include "table/GameFlow.h"
#include "table/GameTable.h"
#include "table/HandView.h"
#include "table/PlayFlourish.h"
#include "table/PrizeDialog.h"
#include "table/SeatWidgets.h"
#include "table/SettlePanel.h"
#include "table/SmallCards.h"
#include "table/TableWindow.h"

using namespace core;
using namespace res;
using namespace ui;

namespace {

// Follows a game as the server reports it: handlers decode a message, update state_ and then bring
// the widgets into line with it. Messages name a seat either by index from 0 or by number from 1,
// and both are turned into a view, where 0 is the own place at the table, before a per-view array
// is used. A usual round runs from start and deal through calling to turns, plays and new tricks,
// while OnMsgReconnect rebuilds that state in one go. Onlookers get the display but skip the steps
// for the own hand and buttons.
constexpr int kHandXStep = 18, kHandYStep = 40;
constexpr std::uint8_t kOnlookerMode = 3;

}  // namespace

bool GameTable::IsOnlooker() const {
    return GetOwnMode() == kOnlookerMode;
}

bool GameTable::OwnTurn() const {
    // turnSeat counts from 1 and the own seat from 0, so turnSeat 3 is the own turn for seat 2.
    // The range check makes a turnSeat of 0 give false.
    return IsSeatNumber(state_.turnSeat) && state_.turnSeat - 1 == GetOwnSeat();
}

TrickState GameTable::Trick() {
    return TrickState{state_.lastPlayerView, state_.lastPlayType, state_.currentPlays};
}

void GameTable::ShowButton(TableButton b, bool shown) {
    if (uiButton* button = Button(b)) button->Show(shown);
}

void GameTable::EnableSortButtons() {
    for (TableButton b : {TableButton::Sort, TableButton::Arrange}) {
        uiButton* button = Button(b);
        if (button && !button->IsEnabled()) button->Enable(true);
    }
}

void GameTable::Sound(const char* name) {
    PlaySound(name, 100, 0, 1.0f, false);
    // Keeps the names of the last 64 sounds; the oldest one is dropped before the 65th is added.
    if (playedSounds_.size() >= 64) playedSounds_.erase(playedSounds_.begin());
    playedSounds_.emplace_back(name);
}

void GameTable::ResetSeats() {
    state_.currentPlays = {};
    // kNoView means that nobody has played in this trick yet, which OnMsgPlay takes as the sign of
    // a lead.
    state_.lastPlayerView = kNoView;
    for (GUI* sign : readySign_) {
        if (sign) sign->Show(false);
    }
    if (infoPanel_) infoPanel_->SetMode(state_.ruleMode);
}

void GameTable::ResetRoundState() {
    state_.ResetRoundState();
}

void GameTable::HideTableSigns() {
    using B = TableButton;
    for (B b : {B::Play, B::Pass, B::Hint, B::Shout, B::NoShout}) ShowButton(b, false);
    if (bankerSign_) bankerSign_->Show(false);
    if (partnerSign_) partnerSign_->Show(false);
    if (clock_) clock_->Show(false);
    if (infoPanel_) {
        infoPanel_->SetB(0);
        infoPanel_->SetC(0);
    }
    for (SmallCardRow* row : smallCardRows_) {
        if (row) row->Show(false);
    }
    // Reads the own auto-play flag, so a caller that also resets the round state has to do that
    // first, as OnMsgStartGame does.
    UpdateAutoPlayButtons(state_.ownAutoPlay != 0);
    for (std::uint8_t v = 0; v < kSeatCount; ++v) {
        if (seatNumber_[v]) {
            seatNumber_[v]->ShowThreeDigits(0);
            seatNumber_[v]->ShowTwoDigits(0);
        }
        for (HandView* h : {hand_[v], remaining_[v], played_[v], lastTrick_[v]}) {
            if (h) h->RemoveAll(true);
        }
        for (GUI* sign : {passSign_[v], lastTrickPassSign_[v], autoPlaySign_[v], shoutSign_[v]}) {
            if (sign) sign->Show(false);
        }
    }
    if (prizeCertificate_ && prizeCertificate_->IsVisible()) {
        prizeCertificate_->Animate(0, 1, 1, 0, GetX() + 20, GetY(), 10);
    }
}

void GameTable::SortSeatHand(std::uint8_t view) {
    // The leading :: picks the free function. Without it the name would find this member, which
    // takes a view and not a HandView.
    if (HandView* h = Hand(view)) ::SortSeatHand(*h);
}

bool GameTable::OnMsgGameRule(const MsgGameRule& m) {
    LogPrintf(0, m.ruleKind == 1 ? "OnMsgGameRule1: %d" : "OnMsgGameRule2: %d", m.baseValue);
    state_.ruleMode = m.ruleKind == 1 ? 1 : 0;
    state_.baseValue = m.baseValue;
    char address[64], line[32];
    GameRuleTexts(m.prizeAddress, m.telephone, address, line);
    // Both copies take the full size of the local buffers, so the arrays in state_ must hold at
    // least 64 and 32 bytes.
    std::memcpy(state_.prizeAddress.data(), address, sizeof address);
    std::memcpy(state_.telephoneLine.data(), line, sizeof line);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so a year field of 100 prints as 2000 and a
    // month field of 0 as 1, without leading zeros.
    std::snprintf(state_.date.data(), state_.date.size(), "%d-%d-%d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday);
    state_.prizeFeature = m.prizeFeature;
    return true;
}

bool GameTable::OnMsgStartGame(const MsgStartGame& m) {
    ShowButton(TableButton::Start, false);
    state_.countdownOwner = kNoView;
    ResetRoundState();
    HideTableSigns();
    // HideTableSigns has just set both values to 0, so the base value must be filled in after it.
    if (infoPanel_) {
        infoPanel_->SetC(state_.baseValue);
        infoPanel_->SetB(state_.baseValue);
    }
    ChatLine("[系统提示]游戏开始");
    LogPrintf(0, "OnMsgStartGame");
    if (IsOnlooker() && settlement_) settlement_->Show(false);
    for (GUI* sign : autoPlaySign_) {
        if (sign) sign->Show(false);
    }
    state_.bankerSeat = m.bankerSeatNumber;
    // Has to follow HideTableSigns, which hides the banker's sign.
    PlaceBankerSign(state_.bankerSeat);
    Sound(res_names::kGameSoundStart);
    return true;
}

bool GameTable::OnMsgDeal(const MsgDeal& m) {
    IGameFrame* f = Frame();
    // With a seat index above 3 or no frame, neither the echo nor the hand is touched, yet the
    // message still counts as handled.
    if (m.seat < kSeatCount && f) {
        // The mask keeps the view within 0-3, the range of the per-view arrays.
        const std::uint8_t v = f->SeatToView(m.seat) & 3;
        const std::uint32_t n = std::min<std::uint32_t>(m.count, kCardSlots);
        CardRecord records[kCardSlots] = {};
        DecodeCardsReversed(m.cards.data(), n, records);
        // Four characters a card leave room for the comma and three digits, and one more for the
        // end. Cards 7 and 52 give ",7,52" and leave at on 5.
        char list[kCardSlots * 4 + 1] = {};
        for (std::uint32_t i = 0, at = 0; i < n; ++i) {
            at += static_cast<std::uint32_t>(
                std::snprintf(list + at, sizeof list - at, ",%u", unsigned{m.cards[i]}));
        }
        // The echo goes out before the table changes anything.
        SendMessage(MakeDealEcho(m));
        LogPrintf(0, "send seat: %d, send poker: %s, send type: %d", v, list, m.kind);
        HandView* hand = hand_[v];
        if (hand) {
            // Kind 1 takes the given cards out of the hand; kinds 0, 2 and 3 replace the whole
            // hand with them.
            switch (m.kind) {
                case 1:
                    hand->RemoveCards(records, n, true);
                    break;
                case 0:  // an animated deal shows the same cards at once
                case 2:
                case 3:
                    if (m.kind == 2) ChatLine("[系统提示]开始发牌");
                    hand->SetCards(records, n, true);
                    if (v == 0) {
                        SortSeatHand(0);
                        // The own hand is new and freshly sorted, so an arrangement made on the
                        // former cards no longer applies.
                        state_.handArranged = 0;
                        if (m.kind == 2) ShowDealPrizeHint(m.cards);
                    }
                    break;
                default:
                    break;
            }
            hand->SetSteps(kHandXStep, kHandYStep);
            LayoutSeat(GetWidth(), GetHeight(), v);
            if (hand_[0]) hand_[0]->EnableInput(!IsOnlooker());
        }
    }
    SetSize(0, 0);
    return true;
}

bool GameTable::OnMsgWatchedHand(const MsgWatchedHand& m) {
    // False reports the message as not handled, since a player's own hand comes through OnMsgDeal.
    if (!IsOnlooker()) return false;
    HandView* hand = hand_[0];
    if (!hand) return true;
    CardRecord records[kCardSlots] = {};
    const std::uint32_t n = DecodeCardsReversed(m.cards.data(), m.count, records);
    hand->SetCards(records, n, true);
    hand->EnableInput(false);
    SortSeatHand(0);
    hand->SetSteps(kHandXStep, kHandYStep);
    LayoutSeat(GetWidth(), GetHeight(), 0);
    return true;
}

bool GameTable::OnMsgSmallCards(const MsgSmallCards& m) {
    if (IsOnlooker()) return true;
    const std::uint8_t v = SeatIndexToView(m.seat, GetOwnSeat());
    state_.smallCardView = v == kNoView ? 0 : v;
    const std::uint32_t n = std::min<std::uint32_t>(m.count, kCardSlots);
    // Cleared first, because a shorter set would otherwise leave old cards behind: 3 cards after 5
    // would keep the old ones in slots 3 and 4.
    state_.smallCards = {};
    std::copy_n(m.cards.begin(), n, state_.smallCards.begin());
    ArrangeByGroups(state_.smallCards.data(), static_cast<int>(n));
    ShowSmallCards(v);
    return true;
}

void GameTable::ShowClockAt(std::uint8_t view, int seconds) {
    if (!clock_) return;
    const POINT p = SignPosition(GetWidth(), GetHeight(), view);
    clock_->MoveToInFrames(p.x, p.y, 1, true);
    clock_->Show(true);
    clock_->SetSeat(view);
    // Negative seconds become 0 before the cast; as an unsigned number, -1 would read 4294967295.
    clock_->SetValue(static_cast<std::uint32_t>(std::max(seconds, 0)));
}

bool GameTable::OnMsgTurn(const MsgTurn& m) {
    IGameFrame* f = Frame();
    // A seat number outside 1-4 names no seat: nothing of a seat changes.
    const std::uint8_t v = IsSeatNumber(m.seatNumber) && f
                               ? static_cast<std::uint8_t>(f->SeatToView(m.seatNumber - 1) & 3)
                               : kNoView;
    state_.turnSeat = m.seatNumber;
    if (IsView(v)) {
        if (played_[v]) played_[v]->RemoveAll(true);
        if (passSign_[v]) passSign_[v]->Show(false);
        ShowClockAt(v, m.seconds);
    }
    if (f) f->SetTimer(table::kTurnClockTimer, m.seconds);
    // Onlookers stop here, after the clock and timer are set: what follows concerns the own hand
    // and buttons. The phase in state_ is not updated for them either.
    if (IsOnlooker()) return true;
    // An empty own hand that is not yet noted as first or second out is reported to the server.
    // The out seats are stored as numbers from 1, hence the + 1 on the own seat.
    if (hand_[0] && hand_[0]->GetCardCount() == 0 && state_.firstOutSeat != GetOwnSeat() + 1 &&
        state_.secondOutSeat != GetOwnSeat() + 1) {
        SendOutOfCards();
    }
    if (v == 0)
        table::AttractOnOwnTurn(GetRoot() ? GetRoot()->GetWindow() : nullptr, config_.Settings());
    if (m.phase == 1) {
        state_.phase = GamePhase::Calling;
        if (v == 0) {
            UpdateAutoPlayButtons(state_.ownAutoPlay != 0);
        } else {
            // The own call may have run out unanswered: its buttons go with the turn.
            ShowButton(TableButton::Shout, false);
            ShowButton(TableButton::NoShout, false);
        }
        EnableSortButtons();
    } else if (m.phase == 2) {
        EnableSortButtons();
        // The phase is set before PrepareOwnTurn, so the own turn is prepared with the table
        // already in play.
        state_.phase = GamePhase::Playing;
        if (v == 0) {
            PrepareOwnTurn();
        } else {
            using B = TableButton;
            for (B b : {B::Pass, B::Shout, B::Play, B::Hint}) ShowButton(b, false);
        }
    }
    return true;
}

bool GameTable::OnMsgShout(const MsgShout& m) {
    const std::uint8_t v = SeatIndexToView(m.seat, GetOwnSeat());
    if (!IsView(v)) return true;
    // Sign 0 stands for a call and 1 for declining, the same values OnMsgReconnect uses.
    ShowShoutSign(v, m.shouts ? 0 : 1);
    PlaySeatVoice(m.shouts ? "hou" : "nohou", m.seat);
    return true;
}

bool GameTable::OnMsgShoutEnd(const MsgShoutEnd& m) {
    EnableSortButtons();
    ShowButton(TableButton::Shout, false);
    ShowButton(TableButton::NoShout, false);
    state_.bankerSeat = m.bankerSeatNumber;
    // The called card is taken over only when the shouter's number names no seat; otherwise the
    // stored one stays.
    if (!IsSeatNumber(m.shouterSeatNumber)) state_.calledCard = m.calledCard;
    ShowCallResult(m.shouterSeatNumber);
    PlaceBankerSign(state_.bankerSeat);
    return true;
}

bool GameTable::OnMsgPlay(const MsgPlay& m) {
    const std::uint8_t v = SeatIndexToView(m.seat, GetOwnSeat());
    if (!IsView(v)) return false;
    using B = TableButton;
    for (B b : {B::Play, B::Pass, B::Hint, B::Shout}) ShowButton(b, false);
    if (clock_) clock_->Show(false);
    // A count of 0 is a pass. It leaves lastPlayerView and lastPlayType alone, so after view 1
    // plays and view 2 passes, the trick still stands at view 1's play.
    if (m.count == 0) {
        state_.currentPlays[v] = {};
        if (passSign_[v]) passSign_[v]->Show(true);
        PlaySeatVoice("pass", m.seat);
        return true;
    }
    // Must be read before lastPlayerView is set at the end of this method, or no play would count
    // as a lead.
    const bool leads = state_.lastPlayerView == kNoView;
    state_.lastPlayType = m.type;
    if (passSign_[v]) passSign_[v]->Show(false);
    const std::uint32_t n = std::min<std::uint32_t>(m.count, kCardSlots);
    state_.currentPlays[v] = {};
    std::copy_n(m.cards.begin(), n, state_.currentPlays[v].begin());
    // The state keeps the cards in the server's order, while this copy is sorted for display and
    // also feeds the flourish.
    CardId ordered[kCardSlots] = {};
    std::copy_n(m.cards.begin(), n, ordered);
    SortPlayForDisplay(ordered, static_cast<int>(n), m.jokers);
    CardRecord records[kCardSlots] = {};
    DecodeCardsReversed(ordered, n, records);
    if (hand_[v]) {
        hand_[v]->RemovePlayed(records, n, true);
        hand_[v]->ClearSelection(true);
    }
    if (played_[v]) played_[v]->SetCards(records, n, true);
    LayoutSeat(GetWidth(), GetHeight(), v);
    PlayFlourishOf(m, ordered, leads);
    state_.lastPlayerView = v;
    return true;
}

bool GameTable::OnMsgNewTrick(const MsgNewTrick& m) {
    state_.turnSeat = m.leaderSeatNumber;
    state_.lastPlayerView = kNoView;
    for (std::uint8_t v = 0; v < kSeatCount; ++v) {
        if (passSign_[v]) passSign_[v]->Show(false);
        if (played_[v]) played_[v]->RemoveAll(true);
    }
    // The loop above emptied only the widgets, so currentPlays still holds the finished trick when
    // it is handed over together with lastTrickPlays.
    StartNewTrick(state_.currentPlays, state_.lastTrickPlays);
    state_.lastPlayType = 0;
    return true;
}

bool GameTable::OnMsgCardCounts(const MsgCardCounts& m) {
    for (int i = 0; i < kSeatCount; ++i) {
        // Counts arrive in seat order and are shown by view, so the index i must not be used on
        // the widgets directly.
        const std::uint8_t v = SeatIndexToView(i, GetOwnSeat());
        if (seatNumber_[v]) seatNumber_[v]->ShowTwoDigits(m.counts[i]);
        effects_.OnCardCount(v, m.counts[i]);
    }
    return true;
}

bool GameTable::OnMsgSeatScores(const MsgSeatScores& m) {
    for (int i = 0; i < kSeatCount; ++i) {
        const std::uint8_t v = SeatIndexToView(i, GetOwnSeat());
        if (seatNumber_[v]) seatNumber_[v]->ShowThreeDigits(m.scores[i]);
    }
    return true;
}

bool GameTable::OnMsgFinishOrder(const MsgFinishOrder& m) {
    // Fills in both out seats by reference. OnMsgTurn later compares them with the own seat to
    // decide whether to report an empty hand.
    ApplyFinishOrder(m.order, state_.firstOutSeat, state_.secondOutSeat);
    PlaceFirstOutSign();
    PlaceSecondOutSign();
    return true;
}

bool GameTable::OnMsgPartnerRevealed(const MsgPartnerRevealed& m) {
    if (m.kind != 2) return true;
    // The message gives an index from 0 and the state keeps a number from 1: index 2 is stored as
    // 3.
    state_.partnerSeat = m.partnerSeat + 1;
    PlacePartnerSign(state_.partnerSeat);
    effects_.PlayChick();
    return true;
}

bool GameTable::OnMsgReconnect(const MsgReconnect& m) {
    IGameFrame* f = Frame();
    // Set before the clock is dealt with, because the test for showing it asks the frame whether
    // the game is running.
    if (f) f->SetGameRunning(1);
    state_.phase = m.phase == 1   ? GamePhase::Calling
                   : m.phase == 2 ? GamePhase::Playing
                                  : GamePhase::Idle;
    state_.turnSeat = m.turnSeatNumber;
    state_.lastPlayerView =
        IsSeatNumber(m.lastPlayerSeatNumber) && f
            ? static_cast<std::uint8_t>(f->SeatToView(m.lastPlayerSeatNumber - 1) & 3)
            : kNoView;
    state_.partnerSeat = m.partnerSeatNumber;
    state_.bankerSeat = m.bankerSeatNumber;
    state_.lastPlayType = m.lastPlayType;
    const std::uint8_t tv = SeatNumberToView(m.turnSeatNumber, GetOwnSeat());
    if (ReconnectShowsClock(m.clockSeconds, tv, f && f->IsGameRunning() != 0)) {
        ShowClockAt(tv, m.clockSeconds);
        f->SetTimer(table::kTurnClockTimer, m.clockSeconds);
    }
    PlacePartnerSign(state_.partnerSeat);
    PlaceBankerSign(state_.bankerSeat);
    state_.calledCard = m.calledCard;
    if (infoPanel_) {
        infoPanel_->SetSmallCard(m.calledCard);
        infoPanel_->SetA(m.infoValue);
    }
    ReportDisconnected(m);
    for (int i = 0; i < kSeatCount; ++i) {
        const std::uint8_t v = SeatIndexToView(i, GetOwnSeat());
        state_.lastResults[v] = m.lastResults[i];
        state_.totals[v] = m.totals[i];
        state_.lastTrickPlays[v] = m.lastTrick[i];
        // A declined call is marked only in the calling phase; in other phases each view gets -1
        // here, whatever declined says.
        ShowShoutSign(v, m.phase == 1 && m.declined[i] ? 1 : -1);
        if (m.autoPlay[i]) {
            if (autoPlaySign_[v]) autoPlaySign_[v]->Show(true);
            // For an onlooker view 0 shows a watched hand, so that seat's auto-play must not be
            // taken for the user's own.
            if (v == 0 && !IsOnlooker()) {
                state_.ownAutoPlay = 1;
                UpdateAutoPlayButtons(true);
            }
        }
    }
    // Must follow the loop, which sets the sign of each view and would overwrite the shouter's.
    if (m.shouterSeatNumber != 0) {
        ShowShoutSign(SeatNumberToView(m.shouterSeatNumber, GetOwnSeat()), 0);
    }
    if (infoPanel_) {
        // Without a shouter the panel's mode is shifted by 3: rule modes 0 and 1 become 3 and 4.
        infoPanel_->SetMode(m.shouterSeatNumber != 0 ? state_.ruleMode : state_.ruleMode + 3);
    }
    if (m.phase == 1 || m.phase == 2) EnableSortButtons();
    // In the playing phase the running trick is rebuilt in both the state and the played piles.
    // Each view's slots are zeroed before the copy, so a seat with no shown cards is left with
    // empty slots.
    if (m.phase == 2) {
        for (int i = 0; i < kSeatCount; ++i) {
            const std::uint8_t v = SeatIndexToView(i, GetOwnSeat());
            const std::vector<CardId> shown = ShownCards(m.currentTrick[i]);
            state_.currentPlays[v] = {};
            std::copy(shown.begin(), shown.end(), state_.currentPlays[v].begin());
            CardRecord records[kCardSlots] = {};
            for (std::size_t k = 0; k < shown.size(); ++k) records[k] = DecodeCard(shown[k]);
            if (played_[v]) {
                played_[v]->SetCards(records, static_cast<std::uint32_t>(shown.size()), true);
            }
            LayoutSeat(GetWidth(), GetHeight(), v);
        }
    }
    return true;
}
