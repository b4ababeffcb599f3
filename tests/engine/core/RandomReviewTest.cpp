#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Random.h"

using namespace core;

namespace {

struct SequenceCase {
    std::uint32_t seed;
    int lo;
    int hi;
    std::vector<int> values;
    std::uint32_t seedAfter;
};

class RandomIntSequences : public ::testing::TestWithParam<SequenceCase> {};

// Values worked out from seed = seed * 214013 + 2531011, v = seed ^ (seed >> 15),
// lo + v mod (hi - lo + 1) in unsigned 32-bit arithmetic.
TEST_P(RandomIntSequences, FollowTheGenerator) {
    const SequenceCase& c = GetParam();
    SetRandomSeed(c.seed);
    std::vector<int> got;
    for (std::size_t i = 0; i < c.values.size(); ++i) got.push_back(RandomInt(c.lo, c.hi));
    EXPECT_EQ(got, c.values);
    EXPECT_EQ(GetRandomSeed(), c.seedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RandomIntSequences,
    ::testing::Values(SequenceCase{12345, 4, 7, {4, 7, 4, 7, 4, 4}, 3681394607u},
                      SequenceCase{0, 0, 99, {58, 5, 61, 94, 85}, 2727824503u},
                      SequenceCase{1, -3, 3, {3, 1, 3, 2, -1, -1}, 1030492215u},
                      SequenceCase{
                          0xFFFFFFFFu, 0, 1000000, {316926, 25930, 678892, 170526}, 730189939u}));

TEST(RandomFloat, UsesTheHighSixteenBitsOfTheSameStep) {
    // Seeds after each step from 12345: high halves 40352, 19164, 58563.
    SetRandomSeed(12345);
    const float expected[] = {40352.0f, 19164.0f, 58563.0f};
    for (float high : expected)
        EXPECT_FLOAT_EQ(RandomFloat(0.0f, 10.0f), 10.0f * high * (1.0f / 65535.0f));
    SetRandomSeed(12345);
    EXPECT_FLOAT_EQ(RandomFloat(-1.0f, 1.0f), -1.0f + 2.0f * 40352.0f * (1.0f / 65535.0f));
    // RandomFloat advances the same seed as RandomInt.
    EXPECT_EQ(RandomInt(4, 7), 7);
}

}  // namespace
