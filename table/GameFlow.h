// The game flow's own logic, apart from the table's widgets tree: turning card bytes into
// records, ordering plays and hands for display, the play check of the own selection, the
// preparation of the own turn with its hint list, the payloads the user's actions send, and
// the settlement computed from the end-of-game message.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "rules/CardRules.h"
#include "table/CardRecord.h"
#include "table/SeatView.h"

class HandView;
class SettlePanel;

// ---- Card records ----

// The record of one card byte, not selected. 0 and 56-255 give a zero record, 55 the back.
CardRecord DecodeCard(CardId id);
// The first n (at most kCardSlots) bytes as records in reverse order: byte i becomes record
// n - 1 - i. Returns the number written.
std::uint32_t DecodeCardsReversed(const CardId* cards, std::uint32_t n, CardRecord* out);

// ---- Ordering for display ----

// Orders a play of n cards so that each joker stands where the point it is read as would
// stand (ascending rank, equal ranks by ascending key). Only when n is 4-27, the
// substitution names at least one joker and the play holds exactly that many jokers.
void SortPlayForDisplay(CardId* cards, int n, const JokerSubstitution& substitution);
// Orders cards by group size (8 down to 1), the highest rank first within a size and the
// highest id first within a group; exactly four jokers lead, fewer follow the groups. Other
// non-zero bytes follow, then zeros. n of 0, 1 or above 27 leaves the cards as they are.
void ArrangeByGroups(CardId* cards, int n);
// The hand view's cards sorted by rank, the highest first. An empty view is left alone.
void SortSeatHand(HandView& hand);
// The hand view's cards ordered by ArrangeByGroups. An empty view is left alone.
void ArrangeOwnHand(HandView& hand);
// The sort button: an arranged hand is sorted by rank, any other arranged by groups; the flag
// follows.
void ToggleSortArrange(HandView& hand, std::uint8_t& arranged);
// The selected cards, then the others, each in display order, none selected.
void MoveSelectionFirst(HandView& hand);

// ---- Trick state and the play check ----

using PlayRecords = std::array<std::array<CardId, kCardSlots>, 4>;

// What the play check and the own turn read of the current trick: the table's own members,
// by reference. The last play type is written: a free lead resets it.
struct TrickState {
    std::uint8_t lastPlayerView;  // kNoView while the trick is open
    std::int32_t& lastPlayType;   // 0 at a free lead
    const PlayRecords& currentPlays;

    bool IsOpen() const { return lastPlayerView >= kNoView; }
    const CardId* LastPlay() const {
        return IsOpen() ? nullptr : currentPlays[lastPlayerView].data();
    }
};

struct SelectionCheck {
    bool ok = false;
    std::array<CardId, kCardSlots> ids{};  // the selected ids in display order
    std::uint32_t count = 0;
    JokerSubstitution substitution;
    PlayType type = PlayType::Empty;
};

// Whether the selected cards of the hand may be played now. On a free lead the trick's last
// play type becomes 0 and the check leads.
SelectionCheck CanPlaySelection(const HandView& hand, TrickState& trick);

// ---- The own turn and hints ----

struct HintEntry {
    std::uint8_t count = 0;
    CardRecord cards[kCardSlots] = {};
};

struct OwnTurnPlan {
    bool autoPass = false;  // pass at once; nothing else happens on this turn
    bool passEnabled = false;
    bool playEnabled = false;
};

// Prepares the own turn of the playing phase: the automatic pass (1 or 2 cards left against
// a play of more cards), else the hint list (the lead suggestion on a free lead, the beat
// hints otherwise) and the state of the pass and play buttons. The hint index is kept.
OwnTurnPlan PrepareOwnTurn(const HandView& hand, CardRules& rules, TrickState& trick,
                           std::vector<HintEntry>& hints);

// Selects the hint at index (wrapping to the first when beyond the list) and moves the index
// on. False with an empty list, which selects nothing.
bool SelectNextHint(HandView& hand, const std::vector<HintEntry>& hints, std::uint8_t& index);

// ---- Which actions act ----

// The own seat may play or pass: the playing phase, its turn, a player and not an onlooker.
bool IsOwnPlayTurn(std::int32_t phase, bool ownTurn, bool onlooker);

enum class PlayRequestAction { None, Play, Pass };
// A right press on the own hand: the play when the play button is enabled; else a pass when
// nothing is selected and the last play is not the own one (a free lead included: the server
// decides on such a pass). Nothing off the own turn or while the play button is hidden.
PlayRequestAction DecidePlayRequest(std::int32_t phase, bool ownTurn, bool onlooker,
                                    bool playVisible, bool playEnabled, std::uint8_t lastPlayerView,
                                    bool anySelected);
// The hint button with no candidate: pass when the play button is shown and the last play is
// not the own one (a free lead included).
bool PassesWithoutHints(bool playVisible, std::uint8_t lastPlayerView);

// Which of the action buttons the auto-play state shows; nothing set means no change.
struct ActionButtonState {
    std::optional<bool> autoPlayOn, autoPlayOff, play, pass, hint, shout, noShout;
};
ActionButtonState AutoPlayButtons(bool onlooker, bool autoPlay, std::int32_t phase, bool ownTurn);

// ---- Prize hints ----

// The hint of a dealt hand holding four jokers, an eight or a seven of a kind (GBK text);
// false, out empty, when it holds none of them.
bool DealPrizeHint(std::span<const CardId, kCardSlots> dealt, char (&out)[128]);

// ---- Tricks ----

// The cards 1-54 of a play record in stored order (the other bytes skipped), at most a hand.
std::vector<CardId> ShownCards(std::span<const CardId, kCardSlots> record);
// A new trick: every current play becomes the view's last trick play and is emptied.
void StartNewTrick(PlayRecords& currentPlays, PlayRecords& lastTrickPlays);
// Whether the own hand holds the called card (1-54).
bool HoldsCard(const HandView& hand, CardId card);

// ---- Seat information ----

enum class WarningLight { Keep, Start, Hide };
// A seat's warning light for its count of cards: started at 1 card when not yet shown (never
// restarted), hidden at 0 cards when shown, kept otherwise.
WarningLight WarningLightFor(std::int32_t count, bool visible);
// The first-out and second-out seat numbers from the finish order, per seat index: a 1 or 2
// names its seat; seats without one keep the numbers given.
void ApplyFinishOrder(std::span<const std::int32_t, 4> order, std::uint8_t& firstOut,
                      std::uint8_t& secondOut);
// A rejoined game shows the turn clock only for another seat's turn with seconds left while
// the game runs.
bool ReconnectShowsClock(std::int32_t seconds, std::uint8_t turnView, bool gameRunning);

// ---- Texts of the table's rules and of the see-cards exchange (GBK) ----

// The prize address (at most 63 bytes) and the telephone line "咨询电话：%s" (at most 31
// bytes, never ending in half a double-byte character).
void GameRuleTexts(std::span<const char, 64> address, std::span<const char, 32> telephone,
                   char (&addressOut)[64], char (&lineOut)[32]);

// An onlooker's answer to its see-cards request.
struct SeeCardsReply {
    bool accepted = false;  // types 0 and 2 are refused
    bool answered = false;  // the request is settled: the button is disabled
    char chat[96] = {};     // the system chat line
};
SeeCardsReply OnlookerSeeCardsReply(std::uint8_t type, std::span<const char, 32> nickname);
// The question shown to a player whose cards an onlooker asks to see.
void SeeCardsQuestion(std::span<const char, 32> nickname, char (&out)[128]);

// ---- Payloads of the user's actions ----

using PlayPayload = std::array<std::uint8_t, 42>;
// A play: seat index, count, no-voice 0, type, the cards, zeros after them, the substitution.
PlayPayload MakePlayPayload(std::uint8_t seat, const SelectionCheck& play);
// A pass: the seat index and 41 zero bytes.
PlayPayload MakePassPayload(std::uint8_t seat);
std::array<std::uint8_t, 2> MakeShoutPayload(std::uint8_t seat, bool shout);
std::array<std::uint8_t, 2> MakeAutoPlayPayload(std::uint8_t seat, bool on);
// type, the asker's id halves (low first) and the sender's nickname, cut to 31 bytes.
std::array<std::uint8_t, 41> MakeSeeCardsPayload(std::uint8_t type, std::uint32_t askerLow,
                                                 std::uint32_t askerHigh, const char* nickname);

// ---- End of game ----

inline constexpr std::size_t kEndGameLength = 161;

// The settlement of one end-of-game message, per view, with what the table keeps of it.
struct EndGameResult {
    std::uint8_t resultClass = 0;  // as received
    bool showSettlement = false;   // classes 1, 2 and 3
    std::int32_t panelClass = 0;   // 1, 2, or 0 for class 3
    std::uint8_t flags[4] = {};    // tied, clean sweep, bare head as 0 or 1; then 0
    std::int32_t multiple = 0;
    bool ownWon = false;            // the sign frame: 1 won, 0 lost
    bool usePreviousNames = false;  // class 3
    std::uint8_t scoreEntries[4][8] = {};
    std::int32_t results[4] = {};
    std::int32_t sevens[4] = {};
    std::int32_t eights[4] = {};
    std::int32_t skyBombs[4] = {};             // 1 for the view of the seat that held four jokers
    CardRecord remaining[4][kCardSlots] = {};  // ordered by groups, zero records after
    bool ownPrize = false;                     // own sky bomb, eight or seven of a kind
};

// Reads a 161-byte end-of-game message for the own seat index; nothing for any other length.
std::optional<EndGameResult> ReadEndGame(std::span<const std::uint8_t> payload,
                                         std::uint8_t ownSeat);
// Adds the game's results to the last-game results and running totals, per view.
void KeepScores(const EndGameResult& end, std::int32_t (&last)[4], std::int32_t (&totals)[4]);
// "【  四个王、八喜、七喜  】" with the parts that apply (GBK text).
void PrizePatternText(bool fourJokers, bool eight, bool seven, char (&out)[64]);
// Shows the settlement panel with the game's figures and the given names.
void ShowSettlement(SettlePanel& panel, const EndGameResult& end, const char (&names)[4][64],
                    std::int32_t ruleMode);
