#pragma once
// Card notation for the hint tests. "5d 10c Ks SJ BJ": points A 2..10 J Q K with colours
// d (1) c (2) h (3) s (4), SJ and BJ the jokers, "#n" the raw byte n. A point without a
// colour ("K K K") takes the colours d, c, h, s, d, ... in turn, so repeated points give the
// distinct cards a real hand would hold.

#include <array>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rules/CardRules.h"

namespace hints_test {

inline constexpr std::string_view kColours = "dchs";

inline int PointOf(std::string_view text) {
    if (text == "A") return 1;
    if (text == "J") return 11;
    if (text == "Q") return 12;
    if (text == "K") return 13;
    const int point = std::stoi(std::string(text));
    if (point < 2 || point > 10) throw std::invalid_argument("bad point " + std::string(text));
    return point;
}

inline std::vector<CardId> Cards(std::string_view text) {
    std::vector<CardId> ids;
    std::map<int, int> seen;  // point -> cards given an automatic colour so far
    std::istringstream in{std::string(text)};
    for (std::string t; in >> t;) {
        if (t == "SJ") {
            ids.push_back(kSmallJoker);
        } else if (t == "BJ") {
            ids.push_back(kBigJoker);
        } else if (t[0] == '#') {
            ids.push_back(static_cast<CardId>(std::stoi(t.substr(1))));
        } else {
            int colour = 0;
            if (kColours.find(t.back()) != std::string_view::npos) {
                colour = static_cast<int>(kColours.find(t.back())) + 1;
                t.pop_back();
            }
            const int point = PointOf(t);
            if (colour == 0) colour = seen[point]++ % 4 + 1;
            ids.push_back(static_cast<CardId>((colour - 1) * 13 + point));
        }
    }
    return ids;
}

// A 27-byte record: the cards first, zeros behind.
inline std::array<CardId, kCardSlots> Record(std::string_view text) {
    std::array<CardId, kCardSlots> record{};
    const std::vector<CardId> ids = Cards(text);
    if (ids.size() > record.size()) throw std::invalid_argument("more than 27 cards");
    std::copy(ids.begin(), ids.end(), record.begin());
    return record;
}

inline std::string CardName(CardId id) {
    if (id == kSmallJoker) return "SJ";
    if (id == kBigJoker) return "BJ";
    if (id < 1 || id > 52) return "#" + std::to_string(id);
    static constexpr std::array<const char*, 14> kPoints = {"",  "A", "2", "3",  "4", "5", "6",
                                                            "7", "8", "9", "10", "J", "Q", "K"};
    return std::string(kPoints[(id - 1) % 13 + 1]) + kColours[(id - 1) / 13];
}

inline std::string Describe(const std::vector<CardId>& ids) {
    std::string text;
    for (CardId id : ids) text += (text.empty() ? "" : " ") + CardName(id);
    return text;
}

// Each candidate's ids, in list order.
inline std::vector<std::string> Describe(const CardComboList& list) {
    std::vector<std::string> lines;
    for (const CardCombo& combo : list) lines.push_back(Describe(combo.ids));
    return lines;
}

}  // namespace hints_test
