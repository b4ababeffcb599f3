/*
 * Decides whether one play may follow another. CanPlayWith classifies the cards on both sides and
 * passes their counts and values to CanBeat, which ranks first by type and then by the measures
 * that type uses. Above the ordinary plays the order rises from FiveTenKing through Bomb,
 * SevenOfAKind and BombStraight to EightOfAKind, with FourJokers on top.
 */
#include "rules/CardRules.h"

namespace {

// Bombs and the plays above them beat everything ordinary.
bool IsBombLike(PlayType t) {
    return t == PlayType::FiveTenKing || t == PlayType::Bomb || t == PlayType::BombStraight ||
           t == PlayType::SevenOfAKind || t == PlayType::EightOfAKind;
}

}  // namespace

bool CardRules::CanBeat(PlayType prevType, std::int32_t prevCount, std::uint32_t prevValue,
                        PlayType newType, std::int32_t newCount, std::uint32_t newValue) {
    using enum PlayType;
    const PlayInfo prev{prevType, prevCount, prevValue};
    const PlayInfo next{newType, newCount, newValue};
    // The comparison is strict and by rank alone, so an equal card in another colour does not win.
    const bool higher = CardRankValue(next.DecidingCard()) > CardRankValue(prev.DecidingCard());
    // Testing the previous play first means that four jokers cannot be beaten even by four jokers.
    if (prevType == FourJokers) return false;
    if (newType == FourJokers) return true;
    if (prevType == Invalid || newType == Invalid || newType == Empty) return false;
    switch (prevType) {
        case Empty:
            return newType >= Single && newType <= EightOfAKind;
        case Bomb:
            if (newType == BombStraight || newType == SevenOfAKind || newType == EightOfAKind) {
                return true;
            }
            if (newType != Bomb) return false;
            // Size goes before rank: five threes beat four aces.
            if (newCount != prevCount) return newCount > prevCount;
            return higher;
        case FiveTenKing:
            if (newType == Bomb || newType == BombStraight || newType == SevenOfAKind ||
                newType == EightOfAKind) {
                return true;
            }
            return newType == FiveTenKing && next.Color() > prev.Color();
        case BombStraight:
            if (newType == EightOfAKind) return true;
            if (newType != BombStraight) return false;
            if (newCount != prevCount) return newCount > prevCount;
            // At equal card count the larger group wins before rank is looked at: 6 + 6 beats 4 +
            // 4 + 4, whatever the ranks.
            if (next.GroupSize() != prev.GroupSize()) return next.GroupSize() > prev.GroupSize();
            return higher;
        case SevenOfAKind:
            if (newType == EightOfAKind || newType == BombStraight) return true;
            return newType == SevenOfAKind && higher;
        case EightOfAKind:
            return newType == EightOfAKind && higher;
        default:
            if (IsBombLike(newType)) return true;
            // Ordinary plays must match in type and length, so a run of three pairs cannot answer
            // a run of two.
            return newType == prevType && newCount == prevCount && higher;
    }
}

bool CardRules::CanPlay(CardId* lastCards, CardId* selCards, PlayType lastType, PlayType& outType,
                        bool freeLead, JokerSubstitution* subst) {
    return CanPlayWith(&CardRules::ExpandJokers, lastCards, selCards, lastType, outType, freeLead,
                       subst);
}

// Cards must fill each array from the front, because only as many leading slots as there are cards
// get classified. Arrays that are classified are also sorted in place.
bool CardRules::CanPlayWith(JokerExpander expand, CardId* lastCards, CardId* selCards,
                            PlayType lastType, PlayType& outType, bool freeLead,
                            JokerSubstitution* subst) {
    PlayInfo last{PlayType::Empty, 0, 0};
    if (!freeLead && lastCards) {
        last = ClassifyWith(expand, lastCards, CountCards(lastCards, kCardSlots), PlayType::Empty,
                            nullptr);
    }
    PlayInfo sel{PlayType::Empty, 0, 0};
    if (selCards) {
        // lastType serves as the hint, so jokers are read as the type to be beaten where possible:
        // 3 3 4 4 joker joker becomes 3 3 4 4 5 5 against a pair run, but 3 3 3 4 4 4 without that
        // hint.
        sel = ClassifyWith(expand, selCards, CountCards(selCards, kCardSlots), lastType, subst);
    }
    outType = PlayType::Empty;
    if (freeLead) {
        if (sel.type == PlayType::Invalid || sel.type == PlayType::Empty) return false;
        outType = sel.type;
        return true;
    }
    // The type to beat is the caller's lastType, while count and value come from the cards, so the
    // two must describe the same play.
    if (!CanBeat(lastType, last.count, last.value, sel.type, sel.count, sel.value)) return false;
    outType = sel.type;
    return true;
}
