#pragma once
// Random plays for comparing the production rules with the exhaustive ones: either any cards
// of the two decks, or a consecutive run of pairs or triples with some cards turned into
// jokers (and now and then one card spoiled), so that joker readings really occur.

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "rules/CardRules.h"

struct RandomPlay {
    std::array<CardId, kCardSlots> cards{};
    int n = 0;
    int jokers = 0;
    PlayType hint = PlayType::Empty;
};

class RandomPlays {
public:
    explicit RandomPlays(unsigned seed) : rng_(seed) {}

    // A play of 1-27 cards holding exactly `jokers` (0-4) jokers.
    RandomPlay Next(int jokers) {
        RandomPlay p;
        p.jokers = jokers;
        if (Pick(2) == 0) {
            Scattered(p);
        } else {
            Run(p);
        }
        std::shuffle(p.cards.begin(), p.cards.begin() + p.n, rng_);
        static constexpr PlayType kHints[] = {PlayType::Empty, PlayType::PairStraight,
                                              PlayType::TripleStraight, PlayType::Bomb,
                                              PlayType::Single};
        p.hint = kHints[Pick(5)];
        return p;
    }

    int Pick(int bound) { return static_cast<int>(rng_() % static_cast<unsigned>(bound)); }

private:
    static CardId Natural(int point, int colour) {
        return static_cast<CardId>((colour - 1) * 13 + point);
    }

    void AddJokers(RandomPlay& p, int from) {
        static constexpr CardId kJokers[] = {kSmallJoker, kSmallJoker, kBigJoker, kBigJoker};
        std::array<CardId, 4> js;
        std::copy(std::begin(kJokers), std::end(kJokers), js.begin());
        std::shuffle(js.begin(), js.end(), rng_);
        for (int m = 0; m < p.jokers; ++m) p.cards[from + m] = js[m];
    }

    void Scattered(RandomPlay& p) {
        std::vector<CardId> deck;
        for (int copy = 0; copy < 2; ++copy) {
            for (int id = 1; id <= 52; ++id) deck.push_back(static_cast<CardId>(id));
        }
        std::shuffle(deck.begin(), deck.end(), rng_);
        p.n = std::max(p.jokers, 1 + Pick(kCardSlots));
        const int naturals = p.n - p.jokers;
        // Few distinct ranks make bombs and runs likelier than a uniform draw would.
        const bool narrow = Pick(2) == 0;
        const int lowRank = Pick(13);
        int k = 0;
        for (CardId id : deck) {
            if (k == naturals) break;
            const int rank = CardRules::CardRankValue(id);
            if (narrow && (rank < 103 + lowRank % 10 || rank > 106 + lowRank % 10)) continue;
            p.cards[k++] = id;
        }
        p.n = k + p.jokers;
        AddJokers(p, k);
    }

    void Run(RandomPlay& p) {
        const int width = 2 + Pick(2);
        const int maxLength = width == 2 ? 12 : 9;
        int length = 2 + Pick(maxLength - 1);
        while (length * width < p.jokers) ++length;
        const int lowest = Pick(12 - length + 1);
        std::vector<CardId> run;
        for (int r = lowest; r < lowest + length; ++r) {
            const int point = r == 11 ? 1 : r + 3;
            for (int w = 0; w < width; ++w) run.push_back(Natural(point, 1 + Pick(4)));
        }
        std::shuffle(run.begin(), run.end(), rng_);
        p.n = static_cast<int>(run.size());
        run.resize(p.n - p.jokers);
        if (!run.empty() && Pick(4) == 0) run[0] = static_cast<CardId>(1 + Pick(52));
        if (Pick(8) == 0 && p.n < kCardSlots) {  // one card too many
            run.push_back(static_cast<CardId>(1 + Pick(52)));
            ++p.n;
        }
        std::copy(run.begin(), run.end(), p.cards.begin());
        AddJokers(p, static_cast<int>(run.size()));
    }

    std::mt19937 rng_;
};
