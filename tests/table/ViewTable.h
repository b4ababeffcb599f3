// The seat-to-view table the table's tests check against, worked out by hand:
// kViews[own seat][seat index] is the seat's place on screen (0 bottom, 1 right, 2 top, 3 left).
#pragma once

namespace tabletest {

inline constexpr int kViews[4][4] = {
    {0, 1, 2, 3},
    {3, 0, 1, 2},
    {2, 3, 0, 1},
    {1, 2, 3, 0},
};

}  // namespace tabletest
