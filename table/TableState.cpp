/*
 * Turns player arrivals and departures into changes of the per-seat arrays. A seat index is first
 * mapped to a view, and kNoView ends the call before anything is written. Names outlive a
 * departure in previousNames, while the start countdown has one owner at a time.
 */
#include "table/TableState.h"

#include <cstring>

namespace {

void CopyName(Name64& to, const char* from) {
    to.fill(0);
    // At most 63 bytes are copied, so the last zero from the fill ends even a longer name; a null
    // name leaves the field empty.
    if (from) std::memcpy(to.data(), from, strnlen(from, to.size() - 1));
}

}  // namespace

void TableState::ResetRoundState() {
    lastPlayerView = kNoView;
    partnerSeat = -1;
    turnSeat = 0;
    bankerSeat = 0;
    calledCard = 0;
    firstOutSeat = 0;
    secondOutSeat = 0;
    smallCardView = 0;
    phase = GamePhase::Idle;
    ownAutoPlay = 0;
    lastPlayType = 0;
    currentPlays = {};
    lastTrickPlays = {};
    smallCards = {};
}

std::uint8_t TableState::EnterPlayer(int seatIndex, int ownSeat, const char* nickname, bool isOwn,
                                     std::int32_t recordState, std::int32_t sex) {
    const std::uint8_t v = SeatIndexToView(seatIndex, ownSeat);
    if (v == kNoView) return kNoView;
    if (isOwn) ResetRoundState();
    const bool seated = recordState != kOnlookerState;
    if (isOwn || seated) {
        CopyName(names[v], nickname);
        previousNames[v] = names[v];
    }
    if (seated) sexFlags[v] = sex != 0 ? 1 : 0;
    return v;
}

void TableState::LeavePlayer(std::uint8_t view) {
    if (!IsView(view)) return;
    // Copied before the clearing below, or the leaver's name would be lost.
    previousNames = names;
    names[view].fill(0);
    sexFlags[view] = 0;
}

void TableState::LeaveAll() {
    previousNames = names;
    names = {};
    sexFlags = {};
}

bool TableState::ClaimStartCountdown(std::uint8_t view) {
    // Another view's claim is taken over without a release.
    if (!IsView(view) || countdownOwner == view) return false;
    countdownOwner = view;
    return true;
}

bool TableState::ReleaseStartCountdown(std::uint8_t view) {
    if (!IsView(view) || countdownOwner != view) return false;
    countdownOwner = kNoView;
    return true;
}
