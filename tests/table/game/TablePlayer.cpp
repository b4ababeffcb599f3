/*
 * Plays at a card table through mouse clicks and records its moves and whatever looked wrong. Act
 * is meant to be called repeatedly: one call looks at the buttons and makes at most one decision.
 * Play takes a snapshot with Situation, picks cards with the card rules, clicks them and appends a
 * Move, after which awaiting_ holds back further play until the play button is gone. The next Act
 * call then compares the hand with that Move before it looks for a pass the table made itself. Id
 * lists are compared sorted, so their order on screen does not matter.
 */
#include "tests/table/game/TablePlayer.h"

#include <algorithm>
#include <array>

#include "engine/ui/uiButton.h"
#include "engine/ui/uiRoot.h"
#include "table/CardSprite.h"
#include "table/GameFlow.h"
#include "table/HandView.h"

using namespace ui;

namespace gametest {

namespace {

// Unused slots stay zero-initialised, and ids beyond kCardSlots are dropped.
std::array<CardId, kCardSlots> Slots(const std::vector<CardId>& ids) {
    std::array<CardId, kCardSlots> out{};
    std::copy_n(ids.begin(), std::min<std::size_t>(ids.size(), kCardSlots), out.begin());
    return out;
}

std::vector<CardId> Sorted(std::vector<CardId> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Only the first count entries of cards are read; sorting makes the result comparable with
// SelectedIds.
std::vector<CardId> EntryIds(const HintEntry& e) {
    std::vector<CardId> ids;
    for (int i = 0; i < e.count; ++i) ids.push_back(e.cards[i].id);
    return Sorted(ids);
}

bool Shown(const GameTable& table, TableButton b) {
    const uiButton* button = table.Button(b);
    return button && button->IsVisible();
}

}  // namespace

TablePlayer::TablePlayer(GameTable& table, ClickFn click, std::uint32_t seed)
    : table_(table), click_(std::move(click)), random_(seed) {}

std::vector<CardId> TablePlayer::Ids(const HandView& view) {
    std::vector<CardId> ids;
    for (const CardRecord& c : view.Cards()) ids.push_back(c.id);
    return Sorted(ids);
}

std::vector<CardId> TablePlayer::HandIds() const {
    return Ids(*table_.Hand(0));
}

std::vector<CardId> TablePlayer::SelectedIds() const {
    std::vector<CardId> ids;
    for (const CardRecord& c : table_.Hand(0)->Cards())
        if (c.selected) ids.push_back(c.id);
    return Sorted(ids);
}

void TablePlayer::ClickAt(int button, int x, int y) {
    // Two presses this close together would make a double click.
    if (std::abs(x - lastX_) <= 3 && std::abs(y - lastY_) <= 3) x += 5;
    // The shifted position is the one remembered, so repeated requests for x 100 on the same row
    // go to 100, 105, 100.
    lastX_ = x;
    lastY_ = y;
    click_(button, x, y);
}

// Probes points 4 pixels apart, starting 2 across and 8 down, until the root's hit test names this
// very element, so an overlapped card is clicked on its uncovered part. x and y keep their values
// when no point is found.
bool TablePlayer::VisiblePoint(GUI& element, int& x, int& y) {
    uiRoot* root = element.GetRoot();
    for (int dy = 8; dy < element.GetHeight(); dy += 4)
        for (int dx = 2; dx < element.GetWidth(); dx += 4) {
            const POINT p{element.GetScreenX() + dx, element.GetScreenY() + dy};
            if (root && root->HitTestTree(&p) == &element) {
                x = p.x;
                y = p.y;
                return true;
            }
        }
    return false;
}

void TablePlayer::ClickButton(TableButton b) {
    const uiButton* button = table_.Button(b);
    ClickAt(1, button->GetScreenX() + button->GetWidth() / 2,
            button->GetScreenY() + button->GetHeight() / 2);
}

bool TablePlayer::ClickCard(CardId id) {
    const HandView& hand = *table_.Hand(0);
    for (std::uint32_t i = 0; i < hand.GetCardCount(); ++i) {
        CardSprite* card = hand.CardAt(i);
        // If a choice holds the same id twice, the second call passes over the copy already
        // selected and takes the other.
        if (card->Card().id != id || card->Card().selected) continue;
        int x = 0, y = 0;
        if (!VisiblePoint(*card, x, y)) continue;
        ClickAt(1, x, y);
        return true;
    }
    Fault("no unselected card " + std::to_string(id) + " to click");
    return false;
}

bool TablePlayer::RightClickHand() {
    const HandView& hand = *table_.Hand(0);
    int x = 0, y = 0;
    for (std::uint32_t i = 0; i < hand.GetCardCount(); ++i)
        if (VisiblePoint(*hand.CardAt(i), x, y)) {
            ClickAt(2, x, y);
            ++rightClicks_;
            return true;
        }
    return false;
}

bool TablePlayer::Act() {
    const TableState& state = table_.State();
    if (Shown(table_, TableButton::Start) && table_.Button(TableButton::Start)->IsEnabled()) {
        ClickButton(TableButton::Start);
        return true;
    }
    if (Shown(table_, TableButton::Shout) && Shown(table_, TableButton::NoShout)) {
        // The request from ShoutNextCall is used up here, so later calls are declined again.
        ClickButton(shout_ ? TableButton::Shout : TableButton::NoShout);
        shout_ = false;
        return true;
    }
    if (state.phase != GamePhase::Playing || !Shown(table_, TableButton::Play)) {
        // While awaiting_ is set, the last Move is the one just clicked, because automatic passes
        // are appended only after it is cleared.
        if (awaiting_ && !moves_.empty() && !moves_.back().pass) {
            // The server's answer has moved exactly the played cards out of the hand.
            std::vector<CardId> left = moves_.back().handBefore;
            // One copy goes per played id: 3, 5, 5 less a played 5 must leave 3, 5.
            for (CardId id : moves_.back().cards)
                left.erase(std::find(left.begin(), left.end(), id));
            if (HandIds() != left) Fault("the hand did not shrink by the play");
        }
        awaiting_ = false;
        NoteAutomaticPass();
        return false;
    }
    if (awaiting_) return false;  // the move is on its way to the server
    Play();
    return true;
}

bool TablePlayer::CycleHints(std::vector<CardId>& chosen) {
    const std::vector<HintEntry>& hints = table_.Hints();
    const std::size_t n = hints.size();
    std::size_t index = table_.State().hintIndex;
    // Clicks once more than there are candidates to check that the cycle wraps: with n 3 and
    // hintIndex 1 the expected entries are 1, 2, 0, 1. The modulo needs n above 0; Play comes here
    // only with two or more hints.
    for (std::size_t k = 0; k <= n; ++k) {
        if (index >= n) index = 0;
        ClickButton(TableButton::Hint);
        if (SelectedIds() != EntryIds(hints[index]))
            Fault("hint click " + std::to_string(k) + " selected another candidate");
        if (!table_.Button(TableButton::Play)->IsEnabled())
            Fault("a hint's candidate leaves the play button disabled");
        index = (index + 1) % n;
    }
    ++hintCycles_;
    chosen = SelectedIds();
    return true;
}

Move TablePlayer::Situation() const {
    const TableState& state = table_.State();
    Move move;
    move.freeLead = state.lastPlayerView == kNoView;
    // Has to be read before the move is made, since Act later subtracts the played cards from it.
    move.handBefore = HandIds();
    if (!move.freeLead) {
        move.trick = Ids(*table_.Played(state.lastPlayerView));
        move.trickType = state.lastPlayType;
    }
    return move;
}

void TablePlayer::NoteAutomaticPass() {
    const TableState& state = table_.State();
    const bool ownTurn = state.phase == GamePhase::Playing &&
                         state.turnSeat == table_.GetOwnSeat() + 1 && state.ownAutoPlay == 0;
    if (!ownTurn) {
        // Leaving the own turn rearms the flag, so one turn records one automatic pass however
        // often Act looks.
        autoPassSeen_ = false;
        return;
    }
    const std::size_t held = table_.Hand(0)->GetCardCount();
    if (autoPassSeen_ || held == 0 || held > 2 || state.lastPlayerView == kNoView ||
        state.lastPlayerView == 0)
        return;
    Move move = Situation();
    // Holding two cards against a trick of five is recorded as a pass; against a trick of two it
    // is not.
    if (move.trick.size() <= held) return;
    move.pass = move.automatic = true;
    moves_.push_back(std::move(move));
    autoPassSeen_ = true;
}

void TablePlayer::Play() {
    Move move = Situation();
    if (!table_.Button(TableButton::Hint)->IsVisible()) Fault("own turn without the hint button");
    // Equal values are the fault here: a free lead needs pass disabled, a play to beat needs it
    // enabled.
    if (table_.Button(TableButton::Pass)->IsEnabled() == move.freeLead)
        Fault(move.freeLead ? "pass enabled on a free lead" : "pass disabled facing a play");

    // The candidates, from the hand and the trick as the table shows them.
    CardRules rules;
    const auto hand = Slots(move.handBefore);
    rules.AnalyseHand(hand);
    CardComboList candidates;
    const auto trick = Slots(move.trick);
    if (move.freeLead)
        rules.LeadHints(candidates);
    else
        rules.BeatHints(trick, static_cast<PlayType>(move.trickType), candidates);

    // Left empty, this means a pass. About one time in five that happens even though the trick
    // could be beaten; a free lead skips that draw.
    std::vector<CardId> chosen;
    if (cycleHints_ && table_.Hints().size() >= 2) {
        cycleHints_ = false;
        CycleHints(chosen);
    } else if (!candidates.empty() && (move.freeLead || random_() % 5 != 0)) {
        // Mostly the weakest candidate, sometimes another one.
        const std::size_t pick = random_() % 3 == 0 ? random_() % candidates.size() : 0;
        const std::vector<CardId> ids = candidates[pick].ids;
        if (!SelectedIds().empty()) Fault("cards selected before the own choice");
        // A card that cannot be clicked ends the attempt with no Move added and awaiting_ still
        // false, so a later Act call can try again.
        for (CardId id : ids)
            if (!ClickCard(id)) return;
        chosen = Sorted(ids);
        if (SelectedIds() != chosen) Fault("the clicks selected other cards");
    }

    // Now and then the move is asked for with a right click on the hand instead.
    const bool rightClick = random_() % 4 == 0;
    if (chosen.empty()) {
        if (move.freeLead) {
            Fault("nothing to lead");
            return;
        }
        move.pass = true;
        // The button is the fallback when no card offers a point to right-click.
        if (!rightClick || !RightClickHand()) ClickButton(TableButton::Pass);
    } else {
        move.cards = chosen;
        if (!table_.Button(TableButton::Play)->IsEnabled())
            Fault("play button disabled for a legal selection");
        if (!rightClick || !RightClickHand()) ClickButton(TableButton::Play);
    }
    moves_.push_back(std::move(move));
    awaiting_ = true;
}

}  // namespace gametest
