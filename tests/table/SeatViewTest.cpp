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
            EXPECT_EQ(SeatNumberToView(seat + 1, own), kViews[own][seat]);
            EXPECT_EQ(ViewToSeatIndex(kViews[own][seat], own), seat);
        }
    }
}

TEST(SeatView, OutOfRangeSelectsNoSeatNeverTheOwn) {
    for (int own = 0; own < 4; ++own) {
        for (int index : {-1, 4, 5, 127, 255}) EXPECT_EQ(SeatIndexToView(index, own), kNoView);
        for (int number : {0, 5, 6, 255, -1}) EXPECT_EQ(SeatNumberToView(number, own), kNoView);
        for (int view : {-1, 4, 255}) EXPECT_EQ(ViewToSeatIndex(view, own), -1);
    }
}

}  // namespace
