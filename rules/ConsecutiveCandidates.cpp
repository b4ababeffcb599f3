// Consecutive pair and triple candidates: one entry per straight rank (natural cards, natural
// cards completed by jokers, or jokers alone), a window of the last play's length slid over
// them. Which windows may use how many jokers, and which joker goes where, keeps every joker
// card to one place in a candidate.

#include <algorithm>
#include <array>

#include "rules/CardRules.h"
#include "rules/StraightRanks.h"

namespace {

struct RunEntry {
    int jokers = 0;   // 0 natural; else the number of jokers completing it (the entry's kind)
    CardId main = 0;  // its first card, or the colour-1 id of the point jokers alone stand for
    std::array<CardId, 3> cards{};
};

class RunSearch {
public:
    RunSearch(const CardRules& rules, int width) : m_width(width) {
        const CardComboList& jokers = rules.JokerCards();
        m_jokerCount = static_cast<int>(std::min<std::size_t>(jokers.size(), 4));
        for (int j = 0; j < m_jokerCount; ++j) m_joker[j] = jokers[j].ids[0];
        BuildEntries(rules);
    }

    int JokerCount() const { return m_jokerCount; }

    // Appends the candidates of w consecutive entries topped above `above`, in window order.
    void Find(int w, CardId above, CardComboList& out) {
        if (w < 2 || m_entryCount < w) return;
        for (int s = 0; s + w <= m_entryCount; ++s) {
            RunEntry* window = &m_entries[s];
            const RunEntry& last = window[w - 1];
            if (CardRules::CardRankValue(window[0].main) + w - 1 !=
                CardRules::CardRankValue(last.main)) {
                continue;
            }
            if (!Accept(window, w)) continue;
            if (CardRules::CardRankValue(last.main) <= CardRules::CardRankValue(above)) continue;
            CardCombo candidate{last.main, 0, static_cast<std::uint8_t>(w * m_width), 0, {}};
            for (int e = 0; e < w; ++e) {
                candidate.ids.insert(candidate.ids.end(), window[e].cards.begin(),
                                     window[e].cards.begin() + m_width);
            }
            out.push_back(std::move(candidate));
        }
    }

private:
    // One entry per straight rank, ascending. A rank of n natural cards gives its first
    // `width` cards, or, short of that, its cards completed by width - n jokers when the hand
    // holds them. Twos never take part.
    void BuildEntries(const CardRules& rules) {
        std::array<const CardCombo*, kStraightRanks> byRank{};
        for (int size = 1; size <= 8; ++size) {
            for (const CardCombo& record : rules.GroupsOfSize(size)) {
                const int index = StraightIndex(record.main);
                if (index >= 0) byRank[index] = &record;
            }
        }
        for (int index = 0; index < kStraightRanks; ++index) {
            const CardCombo* record = byRank[index];
            const int natural = record ? std::min<int>(record->count, m_width) : 0;
            const int missing = m_width - natural;
            if (missing > m_jokerCount) continue;
            RunEntry& entry = m_entries[m_entryCount++];
            entry.jokers = missing;
            entry.main = natural > 0 ? record->ids[0] : StraightRankId(index);
            for (int c = 0; c < natural; ++c) entry.cards[c] = record->ids[c];
            for (int j = 0; j < missing; ++j) entry.cards[natural + j] = m_joker[j];
        }
    }

    // Whether a window of consecutive entries may be laid with the hand's jokers; when it may,
    // hands out the jokers that its entries then hold.
    bool Accept(RunEntry* window, int w) {
        std::array<RunEntry*, 4> one{}, two{}, three{};  // entries of each kind, in order
        int a = 0, b = 0, d = 0;
        for (int e = 0; e < w; ++e) {
            switch (window[e].jokers) {
                case 0:
                    break;
                case 1:
                    if (a < 4) one[a] = &window[e];
                    ++a;
                    break;
                case 2:
                    if (b < 4) two[b] = &window[e];
                    ++b;
                    break;
                default:
                    if (d < 4) three[d] = &window[e];
                    ++d;
                    break;
            }
        }
        return m_width == 2 ? AcceptPairs(a, b, one, two) : AcceptTriples(a, b, d, one, two, three);
    }

    bool AcceptPairs(int a, int b, const std::array<RunEntry*, 4>& one,
                     const std::array<RunEntry*, 4>& two) {
        switch (m_jokerCount) {
            case 0:
                return a == 0 && b == 0;
            case 1:
                return a <= 1 && b == 0;
            case 2:
                if (!((b == 0 && a <= 2) || (b == 1 && a == 0))) return false;
                if (a == 2) Give(*one[0], 1);
                return true;
            case 3:
                if (!((b == 0 && a <= 3) || (b == 1 && a <= 1))) return false;
                if (b == 1 && a == 1) Give(*one[0], 2);
                if (b == 0) GiveInTurn(one, a);
                return true;
            default:
                if (!((b == 0 && a <= 4) || (b == 1 && a <= 2) || (b == 2 && a == 0))) return false;
                if (b == 1) {
                    if (a >= 1) Give(*one[0], 2);
                    if (a == 2) Give(*one[1], 3);
                } else if (b == 2) {
                    Give(*two[0], 2);
                } else {
                    GiveInTurn(one, a);
                }
                return true;
        }
    }

    bool AcceptTriples(int a, int b, int d, const std::array<RunEntry*, 4>& one,
                       const std::array<RunEntry*, 4>& two, const std::array<RunEntry*, 4>& three) {
        switch (m_jokerCount) {
            case 0:
                return a == 0 && b == 0 && d == 0;
            case 1:
                return a <= 1 && b == 0 && d == 0;
            case 2:
                if (d != 0 || !((b == 0 && a <= 2) || (b == 1 && a == 0))) return false;
                if (a == 2) Give(*one[0], 1);
                return true;
            case 3:
                if (!((d == 0 && b == 0 && a <= 3) || (d == 0 && b == 1 && a <= 1) ||
                      (d == 1 && a == 0 && b == 0))) {
                    return false;
                }
                if (a == 1 && b == 1) Give(*two[0], 1);
                if (a >= 2) GiveInTurn(one, a);
                return true;
            default:
                if (!((d == 0 && b == 0 && a <= 4) || (d == 0 && b == 1 && a <= 2) ||
                      (d == 0 && b == 2 && a == 0) || (d == 1 && b == 0 && a <= 1))) {
                    return false;
                }
                if (a == 1) {
                    if (b == 1) Give(*two[0], 1);
                    if (d == 1) Give(*three[0], 1);
                } else if (a == 2) {
                    Give(*one[0], 1);
                    if (b == 1) Give(*two[0], 2);
                } else if (a >= 3) {
                    GiveInTurn(one, a);
                } else if (b == 2) {
                    Give(*two[0], 2);
                }
                return true;
        }
    }

    // The entry's jokers become J(first), J(first + 1), ...; they stay with the entry for the
    // later windows that hold it.
    void Give(RunEntry& entry, int first) {
        const int natural = m_width - entry.jokers;
        for (int j = 0; j < entry.jokers; ++j) entry.cards[natural + j] = m_joker[first + j];
    }

    // All but the last of the a single-joker entries take J1, J2, J3 in turn; the last keeps
    // its joker.
    void GiveInTurn(const std::array<RunEntry*, 4>& one, int a) {
        for (int i = 0; i + 1 < a; ++i) Give(*one[i], i + 1);
    }

    int m_width;
    int m_jokerCount = 0;
    std::array<CardId, 4> m_joker{};
    std::array<RunEntry, kStraightRanks> m_entries{};
    int m_entryCount = 0;
};

int JokersAmong(const CardCombo& combo) {
    return static_cast<int>(std::ranges::count_if(combo.ids, CardRules::IsJoker));
}

void FindRuns(const CardRules& rules, int width, CardId above, int lastCount, CardComboList& out) {
    RunSearch search(rules, width);
    search.Find(lastCount / width, above, out);
    if (search.JokerCount() > 0) CardRules::SortByJokerCount(out);
}

}  // namespace

void CardRules::SortByJokerCount(CardComboList& list) {
    std::ranges::stable_sort(list, {}, JokersAmong);
}

void CardRules::FindConsecutivePairs(CardId above, int lastCount, CardComboList& out) const {
    FindRuns(*this, 2, above, lastCount, out);
}

void CardRules::FindConsecutiveTriples(CardId above, int lastCount, CardComboList& out) const {
    FindRuns(*this, 3, above, lastCount, out);
}
