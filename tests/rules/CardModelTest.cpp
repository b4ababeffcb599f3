/*
 * Pins down how single card bytes are read and how runs of them are sorted and counted. Fixed
 * tables cover the edges: empty bytes, face-down cards, jokers and bytes above 55. The sort is
 * also compared with a second implementation on random input. Everything under test is called as a
 * static function on plain buffers or records, so no test depends on another.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "rules/CardRules.h"
#include "rules/ReferenceRules.h"
#include "tests/rules/CardNotation.h"

using namespace rulestest;

namespace {

// Aces and twos rank above the king, at 114 and 116, and the jokers above both. Colour has no
// effect: ids 1, 14, 27 and 40 are the four aces and all give 114. A face-down card, 55, gets the
// 103 of a three, and larger bytes get 200.
TEST(CardModel, RankValues) {
    const struct {
        int id, rank;
    } cases[] = {{0, 0},    {1, 114},  {2, 116},  {3, 103},  {10, 110},  {13, 113}, {14, 114},
                 {15, 116}, {16, 103}, {26, 113}, {27, 114}, {40, 114},  {41, 116}, {52, 113},
                 {53, 118}, {54, 120}, {55, 103}, {56, 200}, {200, 200}, {255, 200}};
    for (const auto& c : cases) {
        EXPECT_EQ(CardRules::CardRankValue(static_cast<CardId>(c.id)), c.rank) << "id " << c.id;
    }
}

// The argument is an int, so values outside a byte can be passed. Cut down to a byte, 300 would
// become 44, the five of spades; it must give the empty card instead.
TEST(CardModel, MakeRuleCard) {
    const struct {
        int id;
        RuleCard card;
    } cases[] = {
        {-5, {0, 0, CardColor::None}},    {0, {0, 0, CardColor::None}},
        {1, {1, 1, CardColor::Diamonds}}, {13, {13, 13, CardColor::Diamonds}},
        {14, {1, 14, CardColor::Clubs}},  {26, {13, 26, CardColor::Clubs}},
        {27, {1, 27, CardColor::Hearts}}, {39, {13, 39, CardColor::Hearts}},
        {40, {1, 40, CardColor::Spades}}, {52, {13, 52, CardColor::Spades}},
        {53, {14, 53, CardColor::None}},  {54, {15, 54, CardColor::None}},
        {55, {0, 0, CardColor::None}},    {300, {0, 0, CardColor::None}},
    };
    for (const auto& c : cases) {
        const RuleCard got = CardRules::MakeRuleCard(c.id);
        EXPECT_EQ(got.point, c.card.point) << "id " << c.id;
        EXPECT_EQ(got.id, c.card.id) << "id " << c.id;
        EXPECT_EQ(got.color, c.card.color) << "id " << c.id;
    }
}

TEST(CardModel, JokerTests) {
    for (int id = 0; id < 256; ++id) {
        EXPECT_EQ(CardRules::IsJoker(static_cast<CardId>(id)), id == 53 || id == 54) << id;
    }
    const CardId jokers[] = {53, 54, 53, 54, 5};
    EXPECT_TRUE(CardRules::AllJokers(jokers, 0));
    // With a count of zero or less there is no card to object to, so the answer is true.
    EXPECT_TRUE(CardRules::AllJokers(jokers, -3));
    EXPECT_TRUE(CardRules::AllJokers(jokers, 4));
    EXPECT_FALSE(CardRules::AllJokers(jokers, 5));
}

TEST(CardModel, SortCards) {
    const struct {
        std::vector<CardId> in, out;
    } cases[] = {
        {{0, 54, 3, 0, 1}, {0, 3, 1, 0, 54}},              // zero bytes keep their places
        {{40, 1, 27, 14}, {1, 14, 27, 40}},                // equal ranks by id
        {{53, 54, 53, 2, 15, 3}, {3, 2, 15, 53, 53, 54}},  // threes, twos, jokers
        {{13, 1, 2, 3, 12}, {3, 12, 13, 1, 2}},            // K < A < 2
        {{56, 55, 3, 0, 16}, {3, 16, 55, 0, 56}},          // face down ranks as a three
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<CardId> got = c.in;
        CardRules::SortCards(got.data(), static_cast<int>(got.size()));
        EXPECT_EQ(got, c.out);
    }
    // Only the first n bytes take part, and never more than 27.
    std::vector<CardId> partial = {9, 8, 7, 6};
    // Only 9 and 8 change places; 7 and 6 would move to the front if the count were ignored.
    CardRules::SortCards(partial.data(), 2);
    EXPECT_EQ(partial, (std::vector<CardId>{8, 9, 7, 6}));
    std::vector<CardId> longer(30, 0);
    // Fills the buffer with 30 down to 1, so the last three places hold 3, 2 and 1. A sort over
    // all 30 would pull the 3 to the front.
    for (int i = 0; i < 30; ++i) longer[i] = static_cast<CardId>(30 - i);
    CardRules::SortCards(longer.data(), 30);
    EXPECT_EQ(longer[27], 3);
    EXPECT_EQ(longer[28], 2);
    EXPECT_EQ(longer[29], 1);
}

TEST(CardModel, SortCardsMatchesExchangeSort) {
    std::mt19937 rng(7);
    // Bytes up to 60 bring in jokers, face-down cards and values that are no card. A quarter of
    // the draws are forced to zero, so gaps between cards occur often.
    std::uniform_int_distribution<int> byte(0, 60), len(0, 27);
    for (int round = 0; round < 20000; ++round) {
        std::array<CardId, kCardSlots> a{};
        const int n = len(rng);
        for (int i = 0; i < n; ++i) a[i] = static_cast<CardId>(rng() % 4 == 0 ? 0 : byte(rng));
        auto b = a;
        CardRules::SortCards(a.data(), n);
        ReferenceRules::SortCards(b.data(), n);
        // Compares whole records, so a write beyond the first n bytes is noticed as well.
        ASSERT_EQ(a, b) << "round " << round;
    }
}

TEST(CardModel, CountCards) {
    std::vector<CardId> buf(30, 5);
    EXPECT_EQ(CardRules::CountCards(buf.data(), 30), 27);  // never past the 27th byte
    EXPECT_EQ(CardRules::CountCards(buf.data(), 0), 0);
    EXPECT_EQ(CardRules::CountCards(buf.data(), -1), 0);
    const CardId mixed[] = {0, 1, 55, 56, 54, 255, 0, 13};
    // Counted are 1, 55, 54 and 13: a face-down card is a card, while zeros and bytes above 55 are
    // not.
    EXPECT_EQ(CardRules::CountCards(mixed, 8), 4);
    EXPECT_EQ(CardRules::CountCards(mixed, 3), 2);
}

TEST(CardModel, HandCounters) {
    const struct {
        const char* hand;
        int sevens, eights;
        bool fourJokers;
    } cases[] = {
        {"5d 5c 5h 5s 5d 5c 5h Kd Kc Kh Ks Kd Kc Kh Ks", 1, 1, false},
        {"5d 5c 5h 5s 5d 5c Kd Kc Kh Ks Kd Kc", 0, 0, false},
        {"Ad Ac Ah As Ad Ac Ah 2d 2c 2h 2s 2d 2c 2h SJ SJ BJ BJ", 2, 0, true},
        {"3d 3c 3h 3s 3d 3c 3h 3s 4d 4c 4h 4s 4d 4c 4h 4s SJ BJ BJ", 0, 2, false},
        {"SJ SJ BJ BJ SJ", 0, 0, false},  // five jokers: not "the four jokers"
        {"", 0, 0, false},
    };
    for (const auto& c : cases) {
        const auto hand = Record(c.hand);
        // Exactly seven is meant: in the fourth row the eight threes and eight fours count as
        // eights and add no sevens.
        EXPECT_EQ(CardRules::CountSevenOfAKind(hand), c.sevens) << c.hand;
        EXPECT_EQ(CardRules::CountEightOfAKind(hand), c.eights) << c.hand;
        EXPECT_EQ(CardRules::HasFourJokers(hand), c.fourJokers) << c.hand;
    }
}

}  // namespace
