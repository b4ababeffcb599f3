#pragma once
// Card notation for the rules tests, in two forms.
// Text: "3d 10c Ks SJ BJ": points A 2..10 J Q K with colours d (1) c (2) h (3) s (4); SJ and
// BJ are the jokers, "X" a face-down card, "0" an empty byte, "#n" the raw byte n. A point
// without a colour ("K K K") takes the colours d, c, h, s, d, ... in turn, so repeated points
// give the distinct cards a real hand would hold.
// Ids: C(point, colour), SJ, BJ, Group and Cat, written out so that every expected value in
// the hand-computed tables can be read off by hand.

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rules/CardRules.h"

namespace rulestest {

// A 27-byte card record.
using CardRecord = std::array<CardId, kCardSlots>;

inline constexpr std::string_view kColours = "dchs";

// The id of a point (1 ace .. 13 king) in a colour (1 to 4).
constexpr CardId C(int point, int colour) {
    return static_cast<CardId>((colour - 1) * 13 + point);
}

inline constexpr CardId SJ = kSmallJoker;
inline constexpr CardId BJ = kBigJoker;

inline int PointOf(std::string_view text) {
    if (text == "A") return 1;
    if (text == "J") return 11;
    if (text == "Q") return 12;
    if (text == "K") return 13;
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        throw std::invalid_argument("bad point " + std::string(text));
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
        } else if (t == "X") {
            ids.push_back(kFaceDownCard);
        } else if (t == "0") {
            ids.push_back(0);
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
            ids.push_back(C(point, colour));
        }
    }
    return ids;
}

// One card of the text form.
inline CardId ParseCard(std::string_view text) {
    const std::vector<CardId> ids = Cards(text);
    if (ids.size() != 1) throw std::invalid_argument("bad card " + std::string(text));
    return ids[0];
}

// A record holding the given cards first and zeros behind them.
inline CardRecord MakeRecord(const std::vector<CardId>& cards) {
    if (cards.size() > kCardSlots) throw std::invalid_argument("more than 27 cards");
    CardRecord r{};
    std::copy(cards.begin(), cards.end(), r.begin());
    return r;
}
inline CardRecord MakeRecord(std::initializer_list<CardId> cards) {
    return MakeRecord(std::vector<CardId>(cards));
}
inline CardRecord Record(std::string_view text) {
    return MakeRecord(Cards(text));
}

// n cards of one point, colours 1, 2, 3, 4, 1, 2, 3, 4 in turn.
inline std::vector<CardId> Group(int point, int n) {
    std::vector<CardId> v;
    for (int i = 0; i < n; ++i) v.push_back(C(point, i % 4 + 1));
    return v;
}

// Concatenation of card lists.
inline std::vector<CardId> Cat(std::initializer_list<std::vector<CardId>> parts) {
    std::vector<CardId> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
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

inline const char* TypeName(PlayType t) {
    switch (t) {
        case PlayType::Invalid:
            return "Invalid";
        case PlayType::Empty:
            return "Empty";
        case PlayType::Single:
            return "Single";
        case PlayType::Pair:
            return "Pair";
        case PlayType::Triple:
            return "Triple";
        case PlayType::PairStraight:
            return "PairStraight";
        case PlayType::TripleStraight:
            return "TripleStraight";
        case PlayType::FiveTenKing:
            return "FiveTenKing";
        case PlayType::Bomb:
            return "Bomb";
        case PlayType::BombStraight:
            return "BombStraight";
        case PlayType::SevenOfAKind:
            return "SevenOfAKind";
        case PlayType::EightOfAKind:
            return "EightOfAKind";
        case PlayType::FourJokers:
            return "FourJokers";
    }
    return "?";
}

}  // namespace rulestest

// Printers for the rules' types (beside the types, where the test framework finds them).
inline std::ostream& operator<<(std::ostream& os, PlayType t) {
    return os << rulestest::TypeName(t);
}
inline std::ostream& operator<<(std::ostream& os, const PlayInfo& p) {
    return os << "{" << p.type << ", count " << p.count << ", card " << int(p.DecidingCard())
              << ", colour " << int(p.Color()) << ", group " << int(p.GroupSize()) << "}";
}
inline std::ostream& operator<<(std::ostream& os, const JokerSubstitution& s) {
    os << "{";
    for (const auto& p : s.pairs) os << " " << int(p.joker) << "->" << int(p.point);
    return os << " }";
}
inline std::ostream& operator<<(std::ostream& os, const JokerReading& r) {
    return os << "{" << r.substitution << ", " << r.type << ", count " << r.count << ", value "
              << r.value << "}";
}
