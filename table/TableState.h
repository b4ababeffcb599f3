// The game state that the card table keeps besides its widgets: the settings, the per-game
// state its messages change and the players at the seats. Every per-seat array is indexed by
// view (see SeatView.h). Pure data and rules: the table view applies the results to its
// widgets and to the frame.
#pragma once

#include <array>
#include <cstdint>

#include "rules/CardRules.h"
#include "table/SeatView.h"

using Name64 = std::array<char, 64>;
using PlayRecord = std::array<CardId, kCardSlots>;

enum class GamePhase : std::int32_t { Idle = 0, Calling = 1, Playing = 2 };

// A player record's state that marks an onlooker rather than a seated player.
inline constexpr std::int32_t kOnlookerState = 5;
inline constexpr std::int32_t kReadyState = 2;

struct TableState {
    // The four settings of the settings file, as they stand before it is read.
    std::int32_t soundSetting = 1;
    std::int32_t windowTopSetting = 0;
    std::int32_t windowFlashSetting = 1;
    std::int32_t startMaximisedSetting = 0;

    std::int32_t ownVideoUserId = 0;
    std::uint8_t countdownOwner = kNoView;  // view whose start countdown runs
    std::uint8_t hintIndex = 0;
    CardRules cardRules;

    GamePhase phase = GamePhase::Idle;
    std::int32_t seeCardsAnswered = 0;
    std::int32_t ruleMode = 0;
    std::array<char, 64> prizeAddress{};
    std::array<char, 32> telephoneLine{};
    std::array<char, 32> date{};
    std::uint8_t prizeFeature = 0;
    std::uint8_t turnSeat = 0;              // seat number; 0 none
    std::uint8_t lastPlayerView = kNoView;  // kNoView while the trick is open
    std::uint8_t bankerSeat = 0;            // seat number; 0 none
    std::int32_t partnerSeat = -1;          // seat number; -1 none
    std::uint8_t smallCardView = 0;
    std::int32_t ownAutoPlay = 0;
    std::uint32_t askerIdLow = 0;
    std::uint32_t askerIdHigh = 0;
    std::array<Name64, 4> names{};
    std::array<Name64, 4> previousNames{};  // the names before the latest departure
    std::array<std::int32_t, 4> lastResults{};
    std::array<std::int32_t, 4> totals{};
    std::array<PlayRecord, 4> currentPlays{};
    std::array<PlayRecord, 4> lastTrickPlays{};
    PlayRecord smallCards{};
    std::array<std::uint8_t, 4> sexFlags{};  // 1 male voice, 0 female voice
    std::uint8_t firstOutSeat = 0;           // seat numbers; 0 none
    std::uint8_t secondOutSeat = 0;
    std::array<std::int32_t, 4> videoUserIds{};
    std::int32_t lastPlayType = 0;
    CardId calledCard = 0;
    std::uint8_t handArranged = 0;
    std::int32_t baseValue = 0;

    // Clears the state of one game: the trick opens, no banker, partner, turn or called
    // card, nobody out, phase idle, no auto-play, every play record and the small cards zero.
    void ResetRoundState();

    // ---- Players at the seats ----
    // A player or onlooker record for a seat index. Returns the record's view, or kNoView for
    // a seat outside 0-3 (nothing changes then). The own record resets the per-game state;
    // the own record and a seated player's record set the view's name and previous name; a
    // seated player's record (own or not) sets the view's voice; another onlooker's record
    // changes nothing.
    std::uint8_t EnterPlayer(int seatIndex, int ownSeat, const char* nickname, bool isOwn,
                             std::int32_t recordState, std::int32_t sex);
    // A seated player left: the previous names keep all four names, then the view's name and
    // voice are cleared; its scores stay. Nothing for a view outside 0-3.
    void LeavePlayer(std::uint8_t view);
    // The own user left: the previous names keep the names, every seat is emptied.
    void LeaveAll();
    // The view becomes the owner of the start countdown. False (nothing to start) when it
    // already owns it or is no view.
    bool ClaimStartCountdown(std::uint8_t view);
    // A state change of the view's player: true when it owned the start countdown, which is
    // then released (the caller stops the timer and hides the clock).
    bool ReleaseStartCountdown(std::uint8_t view);
};
