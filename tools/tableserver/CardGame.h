// One game of the card table as the server runs it: two decks (108 cards, 27 to each of the
// four seats) shuffled from a seed, the calls, the tricks, going out and the settlement.
// Every message the game sends goes to the sink; the game checks every move with the card
// rules and refuses the ones that do not fit (nothing is sent for a refused move).
//
// Calls: from the banker on, each seat in turn may shout. The first to shout plays alone
// against the other three and becomes the banker. When nobody shouts, the banker calls a card:
// the highest-ranked card whose other copies are all in one other player's hand (preferring a
// card the banker does not hold); that player is the banker's hidden partner, revealed when he
// plays the called card.
//
// Play: the banker leads; turns go up the seat indexes, skipping seats that are out. A play
// must beat the trick (the card rules decide); a pass is not allowed on a free lead. When every
// other seat still holding cards has passed since the last play, its player wins the trick and
// leads the next one; when he is out, his partner leads (the next seat holding cards if the
// partner is out as well).
//
// End and scoring, in units of the table's base value B:
// - Partner game (result class 1, multiple 1): it ends when both players of one side are out;
//   that side wins. Each winner gets +B x multiple, each loser -B x multiple.
// - Solo game after a shout (result class 2, multiple 4): it ends when the first player goes
//   out; the soloist wins exactly when he is that player. The soloist gets +-3 x B x multiple,
//   each opponent -+B x multiple.
// - The multiple doubles when the winners went out first and second ("bound", partner games
//   only), doubles when every loser still holds at least 14 cards ("clean"), and is taken four
//   times when a loser has not played a single card ("bald").
// - Bonuses from the dealt hands, independent of the multiple: every seven of a kind collects
//   B from each other player, every eight of a kind and four jokers 2 x B from each other
//   player.
// Every result sums to zero over the four seats.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "rules/CardRules.h"
#include "tools/tableserver/Messages.h"

namespace tableserver {

struct GameSetup {
    std::uint32_t seed = 1;
    int banker = 0;  // the seat asked first; it leads the first trick unless someone shouts
    std::int32_t baseValue = 10;
    std::int32_t callSeconds = 10;  // shown on the clock of a call
    std::int32_t turnSeconds = 15;  // shown on the clock of a play
    int shoutBombs = 5;             // a computer player shouts with this many bombs or more
    std::array<std::uint8_t, 4> seatScores{};  // shown beside the seats: the games won so far
};

enum class GamePhase { Calling = 1, Playing = 2, Over = 3 };

struct GameMessage {
    std::uint16_t id = 0;
    Bytes data;
    int toSeat = -1;  // -1 for everybody at the table, else only that seat's player
};

class CardGame {
public:
    using Sink = std::function<void(const GameMessage&)>;
    CardGame(const GameSetup& setup, Sink sink);

    // Shuffles, deals and sends the start, the deals, the counts and the first call's turn.
    void Start();

    // Moves of the seat on turn. Each returns "" when taken, else why it was refused.
    std::string Shout(int seat, bool shout);
    std::string Play(int seat, std::span<const CardId> cards);
    std::string Pass(int seat);
    // The computer player's move for the seat on turn: leads the lead suggestion, beats with
    // the lowest beating hint, keeps bombs while its known partner wins the trick.
    void ComputerMove();
    // The turn's clock ran out: a call is declined, a trick passed, a free lead gets the lead
    // suggestion.
    void TimeOut();

    GamePhase Phase() const { return phase_; }
    int TurnSeat() const { return phase_ == GamePhase::Over ? -1 : turn_; }
    bool FreeLead() const { return lastSeat_ < 0; }
    int LastPlaySeat() const { return lastSeat_; }
    const CardBytes& LastPlay() const { return lastPlay_; }
    PlayType LastType() const { return lastType_; }
    const std::vector<CardId>& Hand(int seat) const { return hands_[static_cast<size_t>(seat)]; }
    const std::vector<CardId>& Dealt(int seat) const { return dealt_[static_cast<size_t>(seat)]; }
    int Banker() const { return banker_; }
    int Partner() const { return solo_ ? -1 : partner_; }
    bool Solo() const { return solo_; }
    CardId CalledCard() const { return called_; }
    // Per seat: 1 out first, 2 second, ...; 0 while still playing.
    const std::array<int, 4>& Places() const { return places_; }
    // The settlement, filled when the game is over.
    const EndGameRecord& Result() const { return result_; }
    // Whether `seat` knows that `other` plays on its side.
    bool KnownTeammate(int seat, int other) const;

    // Sends the turn message of the seat on turn again (for a client that joins).
    void ResendTurn() { SendTurn(); }
    // The running game for a client that joins it: everything but the scores and the clock.
    ReconnectState Snapshot() const;

    // The play the computer would make for `seat` now: empty for a pass.
    std::vector<CardId> ChoosePlay(int seat) const;

private:
    void Send(std::uint16_t id, Bytes data, int toSeat = -1);
    void SendTurn();
    void SendCounts();
    void BeginPlay();
    void ChooseCalledCard();
    void AfterMove();
    void NewTrick();
    bool CheckOver();
    void Settle();
    int NextActive(int seat) const;
    int Side(int seat) const;  // 0 the banker's side, 1 the others
    std::vector<CardId> LeadSuggestion(int seat) const;
    bool Legal(std::span<const CardId> cards, PlayType& type, JokerSubstitution& subst) const;

    GameSetup setup_;
    Sink sink_;
    std::array<std::vector<CardId>, 4> hands_;
    std::array<std::vector<CardId>, 4> dealt_;
    GamePhase phase_ = GamePhase::Calling;
    int banker_ = 0;
    int partner_ = -1;
    bool solo_ = false;
    bool revealed_ = false;
    CardId called_ = 0;
    int turn_ = 0;
    int declined_ = 0;
    int lastSeat_ = -1;  // -1: the trick is open
    CardBytes lastPlay_{};
    PlayType lastType_ = PlayType::Empty;
    int passes_ = 0;
    std::array<CardBytes, 4> trick_{};      // each seat's play in the current trick
    std::array<CardBytes, 4> lastTrick_{};  // and in the previous one
    std::array<std::uint8_t, 4> declinedBy_{};
    std::array<int, 4> places_{};
    int nextPlace_ = 1;
    EndGameRecord result_{};
};

bool IsBombType(PlayType type);

}  // namespace tableserver
