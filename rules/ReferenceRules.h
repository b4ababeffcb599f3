#pragma once
// The card rules' exhaustive forms, kept to check the production code against: the exchange
// sort and the joker expansion that tries every assignment of points to the jokers
// (13 to the power of the number of jokers, with a sort each). Used by tests and benchmarks.

#include "rules/CardRules.h"

struct ReferenceRules {
    // Exchange sort in place over the first n bytes (at most kCardSlots), skipping zero bytes.
    static void SortCards(CardId* cards, int n);

    // Same contract as CardRules::ExpandJokers.
    static JokerReading ExpandJokers(const CardId* cards, int n, int jokerCount,
                                     const JokerSubstitution& jokers, PlayType hint);

    // CardRules::Classify and CardRules::CanPlay with the exhaustive joker expansion.
    static PlayInfo Classify(CardId* cards, int n, PlayType hint = PlayType::Empty,
                             JokerSubstitution* subst = nullptr);
    static bool CanPlay(CardId* lastCards, CardId* selCards, PlayType lastType, PlayType& outType,
                        bool freeLead, JokerSubstitution* subst);
};
