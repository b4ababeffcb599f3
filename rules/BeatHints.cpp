// The search for the plays of the hand that beat the last play, and the generators of
// singles, pairs, triples, five-ten-kings and bombs.

#include <array>
#include <cstdint>

#include "rules/CardRules.h"

namespace {

// The main of a record may be a point from 1 to 13 or a card id, since a point is also the id of
// that rank's card in the first colour. Equal ranks fail: an ace (114) passes over a king (113)
// but not over another ace.
bool RanksAbove(int main, CardId above) {
    return CardRules::CardRankValue(static_cast<CardId>(main)) > CardRules::CardRankValue(above);
}

// Copies the cards (bytes 1-55) of a 27-byte record to the front of out; returns their number.
int CompactCards(std::span<const CardId, kCardSlots> record, std::array<CardId, kCardSlots>& out) {
    // The caller hands in an uninitialised array, so the tail after the last card has to be zeroed
    // here. Gaps in the record close up, and n cannot pass the 27 slots because the record has no
    // more bytes.
    out.fill(kNoCard);
    int n = 0;
    for (CardId id : record) {
        if (id >= 1 && id <= kFaceDownCard) out[n++] = id;
    }
    return n;
}

// Group records are offered as they are: {point, group size, all the group's cards}.
void AppendWholeGroups(const CardComboList& records, CardComboList& out) {
    out.insert(out.end(), records.begin(), records.end());
}

}  // namespace

// Smaller groups come first, so a lone card is offered before one that would break up a pair, a
// triple or a bomb. Each group gives one candidate, its first card.
void CardRules::FindSingles(CardId above, CardComboList& out) const {
    out.clear();
    for (int size = 1; size <= 8; ++size) {
        for (const CardCombo& record : GroupsOfSize(size)) {
            if (RanksAbove(record.main, above)) {
                out.push_back({record.main, 0, 1, 0, {record.ids[0]}});
            }
        }
    }
}

void CardRules::FindPairs(CardId above, CardComboList& out) const {
    out.clear();
    auto offer = [&](CardId first, CardId second) {
        if (RanksAbove(first, above)) out.push_back({first, 0, 2, 0, {first, second}});
    };
    for (int size = 2; size <= 8; ++size) {
        for (const CardCombo& record : GroupsOfSize(size)) offer(record.ids[0], record.ids[1]);
    }
    // Only lone cards are paired with a joker, as larger groups already gave a natural pair. Small
    // jokers are stored first, so a big one is used last.
    if (m_jokers.empty()) return;
    const CardId j0 = m_jokers[0].ids[0];
    for (const CardCombo& single : m_singles) offer(single.ids[0], j0);
}

void CardRules::FindTriples(CardId above, CardComboList& out) const {
    out.clear();
    auto offer = [&](CardId a, CardId b, CardId c) {
        if (RanksAbove(a, above)) out.push_back({a, 0, 3, 0, {a, b, c}});
    };
    for (int size = 3; size <= 8; ++size) {
        for (const CardCombo& record : GroupsOfSize(size)) {
            offer(record.ids[0], record.ids[1], record.ids[2]);
        }
    }
    // Natural triples come first, then a pair with one joker, then a lone card with two, so the
    // cost in jokers rises down the list.
    if (m_jokers.empty()) return;
    const CardId j0 = m_jokers[0].ids[0];
    for (const CardCombo& pair : m_pairs) offer(pair.ids[0], pair.ids[1], j0);
    if (m_jokers.size() < 2) return;
    const CardId j1 = m_jokers[1].ids[0];
    for (const CardCombo& single : m_singles) offer(single.ids[0], j0, j1);
}

namespace {

struct ColouredCard {
    CardId id;
    std::uint8_t color;
};

std::uint8_t CommonColor(std::uint8_t a, std::uint8_t b) {
    return a == b ? a : 0;
}

// Appends the five-ten-kings of the hand whose colour exceeds lowestColor, natural ones first,
// stopping once `limit` have been appended.
void AppendFiveTenKings(const CardComboList& fiveTenKing, const CardComboList& jokers,
                        std::int32_t lowestColor, std::size_t limit, CardComboList& out) {
    std::vector<ColouredCard> kings, tens, fives;
    for (const CardCombo& record : fiveTenKing) {
        const ColouredCard card{record.ids[0], record.color};
        switch (CardRules::CardRankValue(card.id)) {
            case 113:
                kings.push_back(card);
                break;
            case 110:
                tens.push_back(card);
                break;
            case 105:
                fives.push_back(card);
                break;
            default:
                break;
        }
    }

    std::size_t appended = 0;
    auto offer = [&](std::uint8_t color, CardId a, CardId b, CardId c) {
        // A lowestColor of -1 admits mixed sets (colour 0) too, 0 admits just single-colour ones,
        // and 3 leaves only colour 4. Once the limit is reached the loops run on but add nothing.
        if (appended >= limit || color <= lowestColor) return;
        out.push_back({0, color, 3, 0, {a, b, c}});
        ++appended;
    };
    for (const ColouredCard& k : kings) {
        for (const ColouredCard& t : tens) {
            for (const ColouredCard& f : fives) {
                const std::uint8_t color = k.color == t.color && t.color == f.color ? k.color : 0;
                offer(color, k.id, t.id, f.id);
            }
        }
    }
    // One joker replaces the five, then the ten, then the king, and takes that card's place in the
    // ids. It adopts the colour of the two natural cards, so a king and a ten of colour 2 still
    // make colour 2.
    if (jokers.empty()) return;
    const CardId j0 = jokers[0].ids[0];
    for (const ColouredCard& k : kings) {
        for (const ColouredCard& t : tens) offer(CommonColor(k.color, t.color), k.id, t.id, j0);
    }
    for (const ColouredCard& k : kings) {
        for (const ColouredCard& f : fives) offer(CommonColor(k.color, f.color), k.id, j0, f.id);
    }
    for (const ColouredCard& t : tens) {
        for (const ColouredCard& f : fives) offer(CommonColor(t.color, f.color), j0, t.id, f.id);
    }
}

}  // namespace

void CardRules::Find510K(std::int32_t lowestColor, CardComboList& out) const {
    out.clear();
    AppendFiveTenKings(m_fiveTenKing, m_jokers, lowestColor, SIZE_MAX, out);
}

void CardRules::FindJokerBombs(CardId above, int lastCount, CardComboList& out) const {
    out.clear();
    const int k = static_cast<int>(m_jokers.size());
    if (k == 0 || lastCount < 4) return;
    for (int size = 1; size <= 8; ++size) {
        // All jokers go into the bomb, so the natural group fixes its size. With two jokers
        // against a bomb of five, groups of one or two are too small, three of a rank make five
        // and must rank higher, and four or more win on size alone.
        const int bombSize = size + k;
        if (lastCount > bombSize) continue;
        for (const CardCombo& record : GroupsOfSize(size)) {
            if (lastCount == bombSize && !RanksAbove(record.main, above)) continue;
            CardCombo bomb{record.main, 0, static_cast<std::uint8_t>(bombSize), 0, record.ids};
            for (const CardCombo& joker : m_jokers) bomb.ids.push_back(joker.ids[0]);
            out.push_back(std::move(bomb));
        }
    }
}

// Works on the groups left by AnalyseHand. The play is copied because Classify sorts in place. The
// branch follows the type that came with the play, while the deciding card and colour come from
// classifying the copy.
bool CardRules::BeatHints(std::span<const CardId, kCardSlots> lastPlay, PlayType lastType,
                          CardComboList& out) const {
    out.clear();
    std::array<CardId, kCardSlots> cards;
    const int lastCount = CompactCards(lastPlay, cards);
    const PlayInfo last = Classify(cards.data(), lastCount);
    const CardId above = last.DecidingCard();

    CardComboList found;
    // Moving leaves hollow entries in found, which relies on the next generator emptying it first.
    // The consecutive pair and triple searches append instead, so each must be the first to use
    // found in its case.
    auto append = [&out](CardComboList& from) {
        for (CardCombo& combo : from) out.push_back(std::move(combo));
    };
    auto fourJokers = [&] {
        if (m_jokers.size() != 4) return;
        CardCombo all{15, 0, 4, 0, {}};
        for (const CardCombo& joker : m_jokers) all.ids.push_back(joker.ids[0]);
        out.push_back(std::move(all));
    };
    // Every bomb from the natural groups and the jokers, up to the four jokers.
    auto bombTail = [&] {
        for (const CardComboList* list : {&m_fours, &m_fives, &m_sixes}) {
            AppendWholeGroups(*list, out);
        }
        // An above of 0 ranks below every card and 4 is the smallest bomb, so these arguments rule
        // out no joker bomb of the hand.
        FindJokerBombs(0, 4, found);
        append(found);
        AppendWholeGroups(m_sevens, out);
        AppendWholeGroups(m_eights, out);
        fourJokers();
    };
    // The first five-ten-king of any colour, then every bomb.
    auto commonTail = [&] {
        // One five-ten-king is enough, as its colour does not matter against these plays. A joker
        // is spent on it only when no natural set exists.
        AppendFiveTenKings(m_fiveTenKing, m_jokers, -1, 1, out);
        bombTail();
    };

    switch (lastType) {
        case PlayType::EightOfAKind:
            for (const CardCombo& record : m_eights) {
                if (RanksAbove(record.main, above)) out.push_back(record);
            }
            fourJokers();
            break;
        case PlayType::SevenOfAKind:
            for (const CardCombo& record : m_sevens) {
                if (RanksAbove(record.main, above)) out.push_back(record);
            }
            AppendWholeGroups(m_eights, out);
            fourJokers();
            break;
        case PlayType::BombStraight: {
            int largest = 0;
            int top = 0;
            MeasureConsecutiveBombs(lastPlay, largest, top);
            FindConsecutiveBombs(found);
            for (CardCombo& run : found) {
                // In these runs color is the largest group size and spare the top point. Total
                // cards decide first, then the largest group, then the top rank: against 5+5, a
                // run of 4+6 ties at ten cards and wins with 6 over 5.
                const bool beats =
                    run.count > lastCount ||
                    (run.count == lastCount &&
                     (run.color > largest ||
                      (run.color == largest && RanksAbove(run.spare, static_cast<CardId>(top)))));
                // Until here main held the number of groups; the top point replaces it, so main is
                // the deciding point as in the other bomb candidates.
                if (beats) out.push_back({run.spare, 0, run.count, 0, std::move(run.ids)});
            }
            AppendWholeGroups(m_eights, out);
            fourJokers();
            break;
        }
        case PlayType::Bomb:
            for (const CardComboList* list : {&m_fours, &m_fives, &m_sixes}) {
                for (const CardCombo& record : *list) {
                    if (record.count > lastCount ||
                        (record.count == lastCount && RanksAbove(record.main, above))) {
                        out.push_back(record);
                    }
                }
            }
            FindJokerBombs(above, lastCount, found);
            append(found);
            // Sevens and eights are offered whatever lastCount is, even against the twelve cards
            // that a bomb with jokers can reach.
            AppendWholeGroups(m_sevens, out);
            AppendWholeGroups(m_eights, out);
            fourJokers();
            break;
        case PlayType::FiveTenKing:
            // The colour of a mixed last play is 0, so another mixed set is not offered against
            // it, while any single-colour one is.
            AppendFiveTenKings(m_fiveTenKing, m_jokers, last.Color(), SIZE_MAX, out);
            bombTail();
            break;
        case PlayType::TripleStraight:
            FindConsecutiveTriples(above, lastCount, found);
            append(found);
            commonTail();
            break;
        case PlayType::PairStraight:
            FindConsecutivePairs(above, lastCount, found);
            append(found);
            commonTail();
            break;
        case PlayType::Triple:
            FindTriples(above, found);
            append(found);
            commonTail();
            break;
        case PlayType::Pair:
            FindPairs(above, found);
            append(found);
            commonTail();
            break;
        case PlayType::Single:
            FindSingles(above, found);
            append(found);
            commonTail();
            break;
        default:
            break;  // Invalid, Empty, FourJokers and unknown codes: nothing beats
    }
    return !out.empty();
}
