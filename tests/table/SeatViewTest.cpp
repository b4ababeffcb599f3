/*
 * Checks the conversions between a seat and its screen position relative to the own seat, in both
 * directions, including seats out of range and extreme own seats.
 */
#include "table/SeatView.h"

#include <gtest/gtest.h>
#include "tests/table/ViewTable.h"

namespace {

using tabletest::kViews;

TEST(SeatView, EverySeatFromEveryOwnSeat) {
    for (int own = 0; own < 4; ++own) {
        for (int seat = 0; seat < 4; ++seat) {
            SCOPED_TRACE(testing::Message() << "own " << own << " seat " << seat);
            EXPECT_EQ(SeatIndexToView(seat, own), kViews[own][seat]);
            // Seat numbers run from 1 to 4 and indexes from 0 to 3, so both calls must give the
            // same view.
            EXPECT_EQ(SeatNumberToView(seat + 1, own), kViews[own][seat]);
            EXPECT_EQ(ViewToSeatIndex(kViews[own][seat], own), seat);
        }
    }
}

TEST(SeatView, OutOfRangeSelectsNoSeatNeverTheOwn) {
    for (int own = 0; own < 4; ++own) {
        // Index 4 must be refused, not wrapped round to seat 0.
        for (int index : {-1, 4, 5, 127, 255}) EXPECT_EQ(SeatIndexToView(index, own), kNoView);
        for (int number : {0, 5, 6, 255, -1}) EXPECT_EQ(SeatNumberToView(number, own), kNoView);
        for (int view : {-1, 4, 255}) EXPECT_EQ(ViewToSeatIndex(view, own), -1);
    }
}

// The own seat comes from a 16-bit field; its extremes still give real views, and each seat
// maps back to itself.
TEST(SeatView, AnOwnSeatAtThe16BitExtremesStillGivesRealViews) {
    const struct {
        int own;
        int offset;  // the view of seat 0
    } cases[] = {{-32768, 0}, {32767, 1}, {-1, 1}, {4, 0}, {7, 1}};
    for (const auto& c : cases) {
        for (int seat = 0; seat < 4; ++seat) {
            SCOPED_TRACE(testing::Message() << "own " << c.own << " seat " << seat);
            const std::uint8_t view = SeatIndexToView(seat, c.own);
            // Masking with 3 wraps the sum: own 32767 acts as own seat 3, so seat 0 is at view 1
            // and seat 3 at (3 + 1) & 3 = 0.
            EXPECT_EQ(view, (seat + c.offset) & 3);
            EXPECT_EQ(ViewToSeatIndex(view, c.own), seat);
        }
    }
}

}  // namespace
