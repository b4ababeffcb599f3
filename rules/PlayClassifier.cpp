/*
 * Turns a set of card ids into a play: its type, its card count and a packed value that CanBeat
 * can compare. ClassifyWith sorts the cards in place, branches on how many there are and tries the
 * tests in a fixed order, since the same cards can pass more than one. Jokers are wild in the
 * same-rank tests; plays of four or more cards with jokers that fail the earlier tests go to the
 * expander passed in, which looks for a run. The tests write their output arguments only when they
 * succeed.
 */
#include <algorithm>
#include <array>

#include "rules/CardRules.h"
#include "rules/StraightRanks.h"

namespace {

constexpr int ClampSlots(int n) {
    return std::clamp(n, 0, kCardSlots);
}

bool IsCard(CardId id) {
    return id >= 1 && id <= 55;
}

// True when the n bytes fill consecutive straight ranks with exactly `width` cards each.
bool IsStraightOfWidth(const CardId* cards, int n, int width) {
    StraightHistogram h;
    if (!h.Add(cards, n)) return false;
    int groups = 0;
    // A rank missing inside the span has a count of 0 and fails here as well, so 3 3 5 5 is
    // refused at the four.
    for (int r = h.lowest; r <= h.highest; ++r) {
        if (h.count[r] != width) return false;
        ++groups;
    }
    return groups * width == n;
}

// True when the n bytes all share the rank of the first; a joker counts as its own rank.
bool IsOfOneRank(const CardId* cards, int n) {
    // Reads the first card unconditionally, so n must be at least 1; both callers have fixed it at
    // 7 or 8 by then.
    const int rank = CardRules::CardRankValue(cards[0]);
    return std::all_of(cards, cards + n,
                       [rank](CardId id) { return CardRules::CardRankValue(id) == rank; });
}

}  // namespace

// Jokers match anything and the last natural card sets the rank: for 7 7 joker joker the scan
// stops at index 1, both sevens agree, and the second seven decides. Jokers alone have no rank to
// give and are refused, so ClassifyWith deals with them separately.
bool CardRules::IsSameRank(CardId& deciding, const CardId* cards, int n) {
    if (n > kCardSlots || n <= 0) return false;
    int last = n - 1;
    while (last >= 0 && IsJoker(cards[last])) --last;
    if (last < 0 || cards[last] == 0) return false;
    const int rank = CardRankValue(cards[last]);
    for (int i = 0; i < n; ++i) {
        if (!IsJoker(cards[i]) && CardRankValue(cards[i]) != rank) return false;
    }
    deciding = cards[last];
    return true;
}

// Twelve cards are the eight of one point in two decks plus four jokers.
bool CardRules::IsBomb(CardId& deciding, const CardId* cards, int n) {
    return n >= 4 && n <= 12 && IsSameRank(deciding, cards, n);
}

bool CardRules::Is510K(CardColor& color, const CardId* cards, int n) {
    if (n != 3) return false;
    int jokers = 0, fives = 0, tens = 0, kings = 0;
    CardColor naturalColor = CardColor::None;
    bool oneColor = true;
    for (int i = 0; i < 3; ++i) {
        if (IsJoker(cards[i])) {
            ++jokers;
            continue;
        }
        switch (CardRankValue(cards[i])) {
            case 105:
                ++fives;
                break;
            case 110:
                ++tens;
                break;
            case 113:
                ++kings;
                break;
            default:
                break;
        }
        CardColor c = MakeRuleCard(cards[i]).color;
        if (naturalColor == CardColor::None)
            naturalColor = c;
        else if (c != naturalColor)
            oneColor = false;
    }
    // One joker may fill one gap: 5 K joker gives 1 + 0 + 1 == 3 - 1 and passes. Two fives and a
    // joker are refused here, and ClassifyWith then reads them as a triple.
    if (jokers >= 2 || fives >= 2 || tens >= 2 || kings >= 2) return false;
    if (fives + tens + kings != 3 - jokers) return false;
    // A joker was skipped before the colours were compared, so it does not spoil a single-coloured
    // play; naturals of mixed colours give None.
    color = oneColor ? naturalColor : CardColor::None;
    return true;
}

// Jokers are not wild here: six equal cards and a joker are a bomb of seven cards instead.
bool CardRules::IsSevenOfAKind(const CardId* cards, int n) {
    return n == 7 && IsOfOneRank(cards, n);
}

bool CardRules::IsEightOfAKind(const CardId* cards, int n) {
    return n == 8 && IsOfOneRank(cards, n);
}

bool CardRules::IsConsecutivePairs(const CardId* cards, int n) {
    return n >= 4 && n <= 24 && n % 2 == 0 && IsStraightOfWidth(cards, n, 2);
}

bool CardRules::IsConsecutiveTriples(const CardId* cards, int n) {
    return n >= 6 && n <= 27 && n % 3 == 0 && IsStraightOfWidth(cards, n, 3);
}

// The loop does not ask for a second rank, so a lone group of eight could pass; ClassifyWith
// therefore tests for eight of a kind and for a bomb first.
bool CardRules::IsConsecutiveBombs(CardId& deciding, std::uint8_t& largestGroup,
                                   const CardId* cards, int n) {
    if (n < 8 || n > kCardSlots) return false;
    StraightHistogram h;
    if (!h.Add(cards, n)) return false;
    int largest = 0, top = -1;
    for (int r = h.lowest; r <= h.highest; ++r) {
        if (h.count[r] < 4) return false;
        // With >= the higher rank wins a tie: groups of 4, 5 and 5 give a largest group of 5 and
        // the third rank as the deciding one.
        if (h.count[r] >= largest) {
            largest = h.count[r];
            top = r;
        }
    }
    deciding = h.topId[top];
    largestGroup = static_cast<std::uint8_t>(largest);
    return true;
}

// Stops at four jokers, the most the expanders accept. With a null subst it just counts; otherwise
// the jokers are stored in card order and their points are left untouched.
int CardRules::CollectJokers(const CardId* cards, int n, JokerSubstitution* subst) {
    n = ClampSlots(n);
    int found = 0;
    for (int i = 0; i < n && found < 4; ++i) {
        if (!IsJoker(cards[i])) continue;
        if (subst) subst->pairs[found].joker = cards[i];
        ++found;
    }
    return found;
}

PlayInfo CardRules::Classify(CardId* cards, int n, PlayType hint, JokerSubstitution* subst) {
    return ClassifyWith(&CardRules::ExpandJokers, cards, n, hint, subst);
}

// The expander is the one step that differs between callers. subst is written only when it runs,
// so a pair completed by a joker leaves the caller's value as it was.
PlayInfo CardRules::ClassifyWith(JokerExpander expand, CardId* cards, int n, PlayType hint,
                                 JokerSubstitution* subst) {
    n = ClampSlots(n);
    SortCards(cards, n);
    PlayInfo info;
    info.count = CountCards(cards, n);
    const int c = info.count;
    // The last card after sorting decides by default, which is what the plain runs rely on;
    // branches where another card decides replace it before they call result.
    CardId deciding = n > 0 ? cards[n - 1] : 0;
    CardColor color = CardColor::None;
    std::uint8_t group = 0;

    // The cards proper among the n bytes, in sorted order, for the short plays.
    std::array<CardId, 3> held{};
    int jokers = 0;
    for (int i = 0, k = 0; i < n; ++i) {
        if (IsJoker(cards[i])) ++jokers;
        if (IsCard(cards[i]) && k < 3) held[k++] = cards[i];
    }

    auto result = [&](PlayType type) {
        info.type = type;
        info.value = type == PlayType::Invalid ? 0 : MakePlayValue(deciding, uint8_t(color), group);
        return info;
    };
    auto expandJokers = [&] {
        JokerSubstitution found;
        int k = CollectJokers(cards, n, &found);
        JokerReading reading = expand(cards, n, k, found, hint);
        // A failed expansion clears subst, so the caller does not keep an assignment from an
        // earlier call.
        if (subst)
            *subst = reading.type == PlayType::Invalid ? JokerSubstitution{} : reading.substitution;
        deciding = static_cast<CardId>(reading.value & 0xFF);
        return result(reading.type);
    };
    auto sameRank = [&](auto test) {
        CardId d = 0;
        if (!test(d, cards, n)) return false;
        deciding = d;
        return true;
    };

    if (c == 0) {
        info.type = PlayType::Empty;
        info.value = 0;
        return info;
    }
    if (c == 1) {
        // Id 3 is a three, the lowest rank, so a joker laid alone cannot beat another single.
        // Pairs and triples made of jokers alone get the same value.
        if (IsJoker(held[0])) deciding = 3;
        return result(PlayType::Single);
    }
    if (c == 2) {
        const bool j0 = IsJoker(held[0]), j1 = IsJoker(held[1]);
        if (j0 && j1) {
            deciding = 3;
            return result(PlayType::Pair);
        }
        if (j0 || j1) {
            deciding = j0 ? held[1] : held[0];
            return result(PlayType::Pair);
        }
        return result(CardRankValue(held[0]) == CardRankValue(held[1]) ? PlayType::Pair
                                                                       : PlayType::Invalid);
    }
    if (c == 3) {
        if (Is510K(color, cards, n)) return result(PlayType::FiveTenKing);
        color = CardColor::None;
        const int heldJokers = int(IsJoker(held[0])) + IsJoker(held[1]) + IsJoker(held[2]);
        if (heldJokers == 0) {
            const int r = CardRankValue(held[0]);
            const bool same = CardRankValue(held[1]) == r && CardRankValue(held[2]) == r;
            return result(same ? PlayType::Triple : PlayType::Invalid);
        }
        if (heldJokers == 3) {
            deciding = 3;
            return result(PlayType::Triple);
        }
        return result(sameRank(IsSameRank) ? PlayType::Triple : PlayType::Invalid);
    }
    if (c == 4) {
        if (n == 4 && AllJokers(cards, 4)) return result(PlayType::FourJokers);
        // This comes before the run tests, so 3 3 joker joker is a bomb of threes although the
        // jokers could also complete 3 3 4 4.
        if (sameRank(IsBomb)) return result(PlayType::Bomb);
        if (IsConsecutivePairs(cards, n)) return result(PlayType::PairStraight);
        if (jokers > 0) return expandJokers();
        return result(PlayType::Invalid);
    }
    if (c <= 7) {
        // IsBomb accepts seven equal cards too, so the stronger type has to be tried first.
        if (IsSevenOfAKind(cards, n)) return result(PlayType::SevenOfAKind);
        if (sameRank(IsBomb)) return result(PlayType::Bomb);
        // This returns whether or not a run is found, so the plain run tests below see hands
        // without jokers.
        if (jokers > 0) return expandJokers();
        if (IsConsecutivePairs(cards, n)) return result(PlayType::PairStraight);
        if (IsConsecutiveTriples(cards, n)) return result(PlayType::TripleStraight);
        return result(PlayType::Invalid);
    }
    if (IsEightOfAKind(cards, n)) return result(PlayType::EightOfAKind);
    if (sameRank(IsBomb)) return result(PlayType::Bomb);
    {
        CardId d = 0;
        std::uint8_t g = 0;
        if (IsConsecutiveBombs(d, g, cards, n)) {
            deciding = d;
            // The group size stays 0 for the other types; CanBeat uses it to compare bomb
            // straights of equal card count.
            group = g;
            return result(PlayType::BombStraight);
        }
    }
    if (jokers > 0) return expandJokers();
    if (IsConsecutivePairs(cards, n)) return result(PlayType::PairStraight);
    if (IsConsecutiveTriples(cards, n)) return result(PlayType::TripleStraight);
    return result(PlayType::Invalid);
}
