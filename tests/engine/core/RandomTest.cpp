/*
 * Checks the seeded generator by its results: the same seed must repeat the same values, and these
 * must lie between the two bounds, both included.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"

using namespace core;

namespace {

// The range 4 to 7 has four values, and both ends occur in the sequence.
TEST(Random, KnownSequenceFromSeed) {
    SetRandomSeed(12345);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) got.push_back(RandomInt(4, 7));
    EXPECT_EQ(got, (std::vector<int>{4, 7, 4, 7, 4, 4}));
}

TEST(Random, StaysInRangeAndRepeatsPerSeed) {
    SetRandomSeed(99);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) {
        const int v = RandomInt(-3, 5);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 5);
        first.push_back(v);
    }
    SetRandomSeed(99);
    for (int v : first) ASSERT_EQ(RandomInt(-3, 5), v);

    SetRandomSeed(7);
    for (int i = 0; i < 1000; ++i) {
        const float f = RandomFloat(2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 3.0f);
    }
}

// Equal bounds leave one possible value. Reversed bounds are only required to return, whatever the
// value.
TEST(Random, DegenerateRangesDoNotTrap) {
    SetRandomSeed(1);
    EXPECT_EQ(RandomInt(5, 5), 5);
    (void)RandomInt(INT32_MIN, INT32_MAX);  // the full range: no division by zero
    (void)RandomInt(9, 2);
}

}  // namespace
