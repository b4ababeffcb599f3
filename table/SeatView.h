// Where a seat sits on screen. A view is (seat index - own seat) mod 4: 0 the own seat at the
// bottom, 1 right, 2 top, 3 left; kNoView selects no seat. Seat indexes are 0-3; seat numbers
// are index + 1, 0 meaning no seat. A value outside its range maps to kNoView, never to a
// real seat: an invalid turn or seat field must not be taken for the own seat.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kSeatCount = 4;
inline constexpr std::uint8_t kNoView = 4;

constexpr bool IsSeatIndex(int index) {
    return index >= 0 && index < kSeatCount;
}
constexpr bool IsSeatNumber(int number) {
    return number >= 1 && number <= kSeatCount;
}
constexpr bool IsView(int view) {
    return view >= 0 && view < kSeatCount;
}

// ownSeat is taken modulo 4 so that an unset or stray own seat still gives a real view.
constexpr std::uint8_t SeatIndexToView(int index, int ownSeat) {
    if (!IsSeatIndex(index)) return kNoView;
    return static_cast<std::uint8_t>((index - ownSeat) & 3);
}

constexpr std::uint8_t SeatNumberToView(int number, int ownSeat) {
    return IsSeatNumber(number) ? SeatIndexToView(number - 1, ownSeat) : kNoView;
}

// The seat index shown at a view; -1 for a view outside 0-3.
constexpr int ViewToSeatIndex(int view, int ownSeat) {
    return IsView(view) ? (view + ownSeat) & 3 : -1;
}
