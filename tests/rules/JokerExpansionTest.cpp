/*
 * Runs CardRules and the exhaustive ReferenceRules on equal copies of the same play and demands
 * equal results. Plays come from a seeded generator, from buffers of mixed bytes and from a few
 * fixed hands. The first two pass through ExpectSameAsExhaustive, which compares classification,
 * joker substitution, the buffers afterwards and, on every fourth round with jokers, the expansion
 * itself. The random plays are also chained, each one checked as an answer to the play before it.
 */
#include <gtest/gtest.h>

#include "rules/CardRules.h"
#include "rules/ReferenceRules.h"
#include "tests/rules/CardNotation.h"
#include "tests/rules/RandomPlays.h"

using namespace rulestest;

namespace {

// The exhaustive search costs 13^k sorts per play, so the plays with many jokers are fewer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kScale = 4;
#else
constexpr int kScale = 1;
#endif
// Indexed by the number of jokers in the play. Under the address sanitizer each count is a
// quarter, so four jokers get 75 rounds instead of 300.
constexpr int kPlaysByJokers[5] = {60000 / kScale, 150000 / kScale, 40000 / kScale, 3000 / kScale,
                                   300 / kScale};

void ExpectSameAsExhaustive(const RandomPlay& p, int round) {
    auto fast = p.cards, slow = p.cards;
    JokerSubstitution fastSubst, slowSubst;
    // Both sides start with the same leftover in the last slot, so a difference in whether it gets
    // cleared shows up when the substitutions are compared.
    fastSubst.pairs[3] = slowSubst.pairs[3] = {0x77, 0x77};
    const PlayInfo a = CardRules::Classify(fast.data(), p.n, p.hint, &fastSubst);
    const PlayInfo b = ReferenceRules::Classify(slow.data(), p.n, p.hint, &slowSubst);
    ASSERT_EQ(a, b) << "round " << round << " hint " << p.hint;
    ASSERT_EQ(fastSubst, slowSubst) << "round " << round;
    ASSERT_EQ(fast, slow);
    // The expansion itself, also for plays the classification decides before it.
    if (p.jokers > 0 && round % 4 == 0) {
        JokerSubstitution ids;
        const int k = CardRules::CollectJokers(fast.data(), p.n, &ids);
        const JokerReading ra = CardRules::ExpandJokers(fast.data(), p.n, k, ids, p.hint);
        const JokerReading rb = ReferenceRules::ExpandJokers(fast.data(), p.n, k, ids, p.hint);
        ASSERT_EQ(ra, rb) << "round " << round;
    }
}

class FastEqualsExhaustive : public testing::TestWithParam<int> {};

TEST_P(FastEqualsExhaustive, OnRandomPlays) {
    const int jokers = GetParam();
    RandomPlays plays(1000 + jokers);
    int readings = 0;
    std::array<CardId, kCardSlots> previous{};
    PlayType previousType = PlayType::Empty;
    for (int round = 0; round < kPlaysByJokers[jokers]; ++round) {
        const RandomPlay p = plays.Next(jokers);
        // An ASSERT inside the helper only returns from the helper. This wrapper stops the loop at
        // the first differing play.
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsExhaustive(p, round));
        auto copy = p.cards;
        const PlayType t = CardRules::Classify(copy.data(), p.n, p.hint).type;
        // The play check on this play over the one before, under that one's own type.
        if (round % 4 == 0) {
            auto la = previous, lb = previous, sa = p.cards, sb = p.cards;
            PlayType oa = PlayType::Invalid, ob = PlayType::Invalid;
            JokerSubstitution ja, jb;
            // Sits inside the every-fourth-round branch, so one in four of these checks is a free
            // lead.
            const bool freeLead = round % 16 == 0;
            ASSERT_EQ(
                CardRules::CanPlay(la.data(), sa.data(), previousType, oa, freeLead, &ja),
                ReferenceRules::CanPlay(lb.data(), sb.data(), previousType, ob, freeLead, &jb));
            ASSERT_EQ(oa, ob);
            ASSERT_EQ(ja, jb);
        }
        previous = p.cards;
        previousType = t;
        readings += jokers > 0 && (t == PlayType::PairStraight || t == PlayType::TripleStraight);
    }
    // The generator must really produce joker readings, or the comparison proves little.
    if (jokers > 0) {
        // With one joker and full scale, more than 15000 of the 150000 plays must read as a run of
        // pairs or triples.
        EXPECT_GT(readings, kPlaysByJokers[jokers] / 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Jokers, FastEqualsExhaustive, testing::Range(0, 5));

TEST(FastEqualsExhaustive, OnMalformedBuffers) {
    RandomPlays plays(99);
    for (int round = 0; round < 20000 / kScale; ++round) {
        RandomPlay p;
        p.n = plays.Pick(kCardSlots + 1);
        for (int i = 0; i < p.n; ++i) {
            const int kind = plays.Pick(10);
            // Out of ten draws, on average one is an empty byte, one a face-down card, one a value
            // from 56 to 255, two are 53 or 54, and five are 3 to 6, a range narrow enough to
            // repeat cards often.
            p.cards[i] = kind == 0   ? 0
                         : kind == 1 ? kFaceDownCard
                         : kind == 2 ? static_cast<CardId>(56 + plays.Pick(200))
                         : kind <= 4 ? static_cast<CardId>(53 + plays.Pick(2))
                                     : static_cast<CardId>(3 + plays.Pick(4));
            p.jokers += CardRules::IsJoker(p.cards[i]);
        }
        if (p.jokers > 3) continue;  // keep the exhaustive search affordable
        p.hint = plays.Pick(2) ? PlayType::PairStraight : PlayType::Empty;
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsExhaustive(p, round));
    }
}

// A known worst case: four jokers with naturals that leave several runs open.
TEST(FastEqualsExhaustive, FourJokersWithManyReadings) {
    for (const char* text : {"8d 9d SJ SJ BJ BJ", "8d 8c 9d SJ SJ BJ BJ 10c", "SJ SJ BJ BJ Ad Kd",
                             "3d 3c 4d 4c 5d 5c 6d 6c SJ SJ BJ BJ"}) {
        for (PlayType hint : {PlayType::Empty, PlayType::PairStraight, PlayType::TripleStraight}) {
            auto a = Cards(text), b = a;
            JokerSubstitution sa, sb;
            const int n = static_cast<int>(a.size());
            EXPECT_EQ(CardRules::Classify(a.data(), n, hint, &sa),
                      ReferenceRules::Classify(b.data(), n, hint, &sb))
                << text;
            EXPECT_EQ(sa, sb) << text << " hint " << hint;
        }
    }
}

}  // namespace
