// Classification and play check on worst-case plays (four jokers read as runs) and on
// ordinary plays, with the production joker expansion and with the exhaustive one.

#include <benchmark/benchmark.h>

#include <array>

#include "rules/CardRules.h"
#include "rules/ReferenceRules.h"
#include "tests/rules/CardNotation.h"

using rulestest::Record;

namespace {

// Runs fixed card texts through two rule sets that share the same function signatures, so one
// benchmark body serves both by taking the function as a parameter. The texts are parsed into
// records before the timing starts, and each pass works on new copies of them. Hands full of
// jokers run on both sets to show what the joker expansion costs; the ordinary hands run on the
// fast set alone.
const char* const kFourJokers4 = "3d 4d 5d 6d SJ SJ BJ BJ";
const char* const kFourJokers8 = "3d 3c 4d 4c 5d 5c 6d 6c SJ SJ BJ BJ";
// The number in these three names counts the cards that are not jokers: here six pairs, 3 to 8,
// make 12, and the four jokers bring the play to 16.
const char* const kFourJokers12 = "3d 3c 4d 4c 5d 5c 6d 6c 7d 7c 8d 8c SJ SJ BJ BJ";
const char* const kSingle = "Ad";
const char* const kPair = "9d SJ";
const char* const kBomb = "8d 8c 8h 8s 8d SJ";
const char* const kTripleRun27 =
    "3d 3c 3h 4d 4c 4h 5d 5c 5h 6d 6c 6h 7d 7c 7h 8d 8c 8h 9d 9c 9h 10d 10c 10h Jd Jc Jh";
const char* const kBombRun = "3d 3c 3h 3s 4d 4c 4h 4s 5d 5c 5h 5s";
// Seven different ranks with gaps and no joker to fill them.
const char* const kInvalid = "3d 5d 7d 9d Jd Kd 2d";

using ClassifyFn = PlayInfo (*)(CardId*, int, PlayType, JokerSubstitution*);
using CanPlayFn = bool (*)(CardId*, CardId*, PlayType, PlayType&, bool, JokerSubstitution*);

void BM_Classify(benchmark::State& state, ClassifyFn classify, const char* text) {
    const auto record = Record(text);
    const int n = CardRules::CountCards(record.data(), kCardSlots);
    for (auto _ : state) {
        // The function takes a pointer it may write through, so each pass starts from a new copy;
        // the time of copying is part of the result.
        auto cards = record;
        JokerSubstitution subst;
        benchmark::DoNotOptimize(classify(cards.data(), n, PlayType::PairStraight, &subst));
        benchmark::DoNotOptimize(subst);
    }
}

void BM_CanPlay(benchmark::State& state, CanPlayFn canPlay, const char* last,
                const char* selected) {
    const auto lastRecord = Record(last), selRecord = Record(selected);
    for (auto _ : state) {
        // Both plays are copied for the same reason as in BM_Classify.
        auto l = lastRecord, s = selRecord;
        PlayType out;
        JokerSubstitution subst;
        benchmark::DoNotOptimize(
            canPlay(l.data(), s.data(), PlayType::PairStraight, out, false, &subst));
        benchmark::DoNotOptimize(out);
    }
}

// Typed constants hold both rule sets to one signature: if either function changes its parameters,
// the build stops here.
const ClassifyFn Fast = &CardRules::Classify;
const ClassifyFn Exhaustive = &ReferenceRules::Classify;
const CanPlayFn FastPlay = &CardRules::CanPlay;
const CanPlayFn ExhaustivePlay = &ReferenceRules::CanPlay;

BENCHMARK_CAPTURE(BM_Classify, fast_four_jokers_4_naturals, Fast, kFourJokers4);
BENCHMARK_CAPTURE(BM_Classify, fast_four_jokers_8_naturals, Fast, kFourJokers8);
BENCHMARK_CAPTURE(BM_Classify, fast_four_jokers_12_naturals, Fast, kFourJokers12);
BENCHMARK_CAPTURE(BM_Classify, fast_single, Fast, kSingle);
BENCHMARK_CAPTURE(BM_Classify, fast_pair_with_joker, Fast, kPair);
BENCHMARK_CAPTURE(BM_Classify, fast_bomb_with_joker, Fast, kBomb);
BENCHMARK_CAPTURE(BM_Classify, fast_triple_run_27, Fast, kTripleRun27);
BENCHMARK_CAPTURE(BM_Classify, fast_bomb_run_12, Fast, kBombRun);
BENCHMARK_CAPTURE(BM_Classify, fast_invalid_7, Fast, kInvalid);

// Shown in milliseconds, unlike the fast runs, so check the unit before comparing the two.
BENCHMARK_CAPTURE(BM_Classify, exhaustive_four_jokers_4_naturals, Exhaustive, kFourJokers4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Classify, exhaustive_four_jokers_8_naturals, Exhaustive, kFourJokers8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Classify, exhaustive_four_jokers_12_naturals, Exhaustive, kFourJokers12)
    ->Unit(benchmark::kMillisecond);

// The play to beat comes first and the selected one second: here pairs from 4 to 9 lie on the
// table and pairs from 3 to 8 are selected, each with four jokers.
BENCHMARK_CAPTURE(BM_CanPlay, fast_four_jokers_12_naturals, FastPlay,
                  "4d 4c 5d 5c 6d 6c 7d 7c 8d 8c 9d 9c SJ SJ BJ BJ", kFourJokers12);
BENCHMARK_CAPTURE(BM_CanPlay, fast_four_jokers_4_naturals, FastPlay, kFourJokers4,
                  "4d 5d 6d 7d SJ SJ BJ BJ");
BENCHMARK_CAPTURE(BM_CanPlay, fast_pair_over_pair, FastPlay, "9d 9c", "10d SJ");
// Must keep the same two plays as the fast run with twelve naturals, since the pair is meant for
// comparison.
BENCHMARK_CAPTURE(BM_CanPlay, exhaustive_four_jokers_12_naturals, ExhaustivePlay,
                  "4d 4c 5d 5c 6d 6c 7d 7c 8d 8c 9d 9c SJ SJ BJ BJ", kFourJokers12)
    ->Unit(benchmark::kMillisecond);

}  // namespace
