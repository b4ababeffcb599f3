// A player at the card table for whole-game tests: it looks at what the table shows (the
// buttons, the own hand's cards and where they stand on screen, the played cards of the
// trick), chooses a legal move with the card rules and makes it with mouse clicks, as a
// person would. The clicks go through whatever input path the test gives it. Every move it
// made is kept, so that the test can compare it with what the table sent and the server did.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "rules/CardRules.h"
#include "table/GameTable.h"

namespace gametest {

// One click of a mouse button (1 left, 2 right) at the window's client coordinates.
using ClickFn = std::function<void(int button, int x, int y)>;

struct Move {
    bool pass = false;
    bool automatic = false;     // the table passed by itself (one or two cards, a longer play)
    std::vector<CardId> cards;  // sorted
    bool freeLead = false;
    std::vector<CardId> trick;  // the play to beat, sorted; empty on a free lead
    std::int32_t trickType = 0;
    std::vector<CardId> handBefore;  // sorted
};

class TablePlayer {
public:
    TablePlayer(GameTable& table, ClickFn click, std::uint32_t seed);

    // Looks at the table once and makes the move it waits for, if any: the start button, a
    // call, a play or a pass. True when it clicked.
    bool Act();

    // Cycles the hint button through all candidates on the next own turn with two or more and
    // checks each selection; then plays the last one shown.
    void CycleHintsNextTurn() { cycleHints_ = true; }
    // Shouts at the next call instead of declining.
    void ShoutNextCall() { shout_ = true; }
    // Clicks a button and the middle of an element.
    void ClickButton(TableButton b);

    bool Awaiting() const { return awaiting_; }
    const std::vector<Move>& Moves() const { return moves_; }
    int HintCycles() const { return hintCycles_; }
    int RightClicks() const { return rightClicks_; }
    // Whatever the player saw that should not be: an illegal hint, a selection that the
    // clicks did not make, a play button that does not fit the selection.
    const std::vector<std::string>& Faults() const { return faults_; }
    void Fault(std::string what) { faults_.push_back(std::move(what)); }

    // The own hand's ids, sorted; a view's played cards, sorted.
    std::vector<CardId> HandIds() const;
    std::vector<CardId> SelectedIds() const;
    static std::vector<CardId> Ids(const HandView& view);

private:
    void Play();
    void NoteAutomaticPass();
    Move Situation() const;
    // A right click on a card of the own hand: the table plays the selection or passes.
    bool RightClickHand();
    // Left-clicks the own card with this id that is not selected yet.
    bool ClickCard(CardId id);
    // A point of the element that no later sibling covers.
    static bool VisiblePoint(ui::GUI& element, int& x, int& y);
    void ClickAt(int button, int x, int y);
    bool CycleHints(std::vector<CardId>& chosen);

    GameTable& table_;
    ClickFn click_;
    std::mt19937 random_;
    std::vector<Move> moves_;
    std::vector<std::string> faults_;
    bool cycleHints_ = false;
    bool shout_ = false;
    int hintCycles_ = 0;
    int rightClicks_ = 0;
    bool awaiting_ = false;      // a move was sent; the server's answer hides the buttons
    bool autoPassSeen_ = false;  // this turn's automatic pass is recorded
    int lastX_ = -100, lastY_ = -100;
};

}  // namespace gametest
