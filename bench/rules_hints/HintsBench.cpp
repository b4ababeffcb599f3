// Hand analysis plus the beat-hint search on full 27-card hands holding all four jokers,
// against a low play of every type (low plays leave the most candidates), and the lead
// suggestion.

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "rules/CardRules.h"
#include "tests/rules/CardNotation.h"

using rulestest::TypeName;

namespace {

using Record = std::array<CardId, kCardSlots>;

// Builds a record from points (1-13), colours cycling, and appends the four jokers.
Record HandOf(std::vector<int> points) {
    Record hand{};
    std::array<int, 14> seen{};
    int n = 0;
    for (int point : points) hand[n++] = static_cast<CardId>((seen[point]++ % 4) * 13 + point);
    for (CardId joker : {kSmallJoker, kSmallJoker, kBigJoker, kBigJoker}) hand[n++] = joker;
    return hand;
}

std::vector<int> Repeat(std::initializer_list<std::pair<int, int>> groups) {
    std::vector<int> points;
    for (auto [point, count] : groups) points.insert(points.end(), count, point);
    return points;
}

struct HandKind {
    const char* name;
    Record hand;
};

std::vector<HandKind> Hands() {
    std::vector<HandKind> hands;
    // Eight kings, eight tens, seven fives: the most five-ten-kings a hand can hold.
    hands.push_back({"FiveTenKings", HandOf(Repeat({{13, 8}, {10, 8}, {5, 7}}))});
    // A pair of every straight rank but the ace: the longest runs of pairs and triples.
    hands.push_back({"Pairs", HandOf(Repeat({{3, 2},
                                             {4, 2},
                                             {5, 2},
                                             {6, 2},
                                             {7, 2},
                                             {8, 2},
                                             {9, 2},
                                             {10, 2},
                                             {11, 2},
                                             {12, 2},
                                             {13, 2},
                                             {1, 1}}))});
    // Five consecutive fours and three eights: many consecutive bombs and joker bombs.
    hands.push_back({"Bombs", HandOf(Repeat({{3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 3}}))});
    // Singles and pairs with gaps: many joker-completed windows.
    hands.push_back({"Gaps", HandOf(Repeat({{3, 1},
                                            {4, 2},
                                            {6, 1},
                                            {7, 2},
                                            {9, 1},
                                            {10, 2},
                                            {11, 1},
                                            {12, 2},
                                            {13, 1},
                                            {1, 2},
                                            {2, 8}}))});
    std::mt19937 rng(1);
    std::vector<int> deck;
    for (int point = 1; point <= 13; ++point) deck.insert(deck.end(), 8, point);
    std::shuffle(deck.begin(), deck.end(), rng);
    hands.push_back({"Random", HandOf({deck.begin(), deck.begin() + 23})});
    return hands;
}

struct LastPlay {
    PlayType type;
    std::vector<CardId> cards;
};

// The lowest play of each type, from the deck's second copy of the cards.
std::vector<LastPlay> LastPlays() {
    auto points = [](std::initializer_list<std::pair<int, int>> groups) {
        std::vector<CardId> cards;
        for (int point : Repeat(groups)) cards.push_back(static_cast<CardId>(point));
        return cards;
    };
    return {
        {PlayType::Single, points({{3, 1}})},
        {PlayType::Pair, points({{3, 2}})},
        {PlayType::Triple, points({{3, 3}})},
        {PlayType::PairStraight, points({{3, 2}, {4, 2}})},
        {PlayType::TripleStraight, points({{3, 3}, {4, 3}})},
        {PlayType::FiveTenKing, {5, 23, 13}},  // mixed colours
        {PlayType::Bomb, points({{3, 4}})},
        {PlayType::BombStraight, points({{3, 4}, {4, 4}})},
        {PlayType::SevenOfAKind, points({{3, 7}})},
        {PlayType::EightOfAKind, points({{3, 8}})},
    };
}

void AnalyseAndBeat(benchmark::State& state, Record hand, LastPlay play) {
    Record last{};
    std::copy(play.cards.begin(), play.cards.end(), last.begin());
    CardRules rules;
    CardComboList hints;
    for (auto _ : state) {
        rules.AnalyseHand(hand);
        rules.BeatHints(last, play.type, hints);
        benchmark::DoNotOptimize(hints.data());
    }
    state.counters["hints"] = static_cast<double>(hints.size());
}

void AnalyseAndLead(benchmark::State& state, Record hand) {
    CardRules rules;
    CardComboList lead;
    for (auto _ : state) {
        rules.AnalyseHand(hand);
        rules.LeadHints(lead);
        benchmark::DoNotOptimize(lead.data());
    }
}

const bool kRegistered = [] {
    for (const HandKind& kind : Hands()) {
        for (const LastPlay& play : LastPlays()) {
            benchmark::RegisterBenchmark(
                (std::string("BeatHints/") + kind.name + "/" + TypeName(play.type)).c_str(),
                AnalyseAndBeat, kind.hand, play);
        }
        benchmark::RegisterBenchmark((std::string("LeadHints/") + kind.name).c_str(),
                                     AnalyseAndLead, kind.hand);
    }
    return true;
}();

}  // namespace
