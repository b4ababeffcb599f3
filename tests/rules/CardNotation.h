#pragma once
// Card notation for the rules tests: "3d 3c 10h Qs SJ BJ" -> card ids. Points A 2..10 J Q K,
// colours d (1) c (2) h (3) s (4); SJ and BJ are the jokers, "X" a face-down card, "0" an
// empty byte, "#n" the raw byte n.

#include <array>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rules/CardRules.h"

inline CardId ParseCard(std::string_view t) {
    if (t == "SJ") return kSmallJoker;
    if (t == "BJ") return kBigJoker;
    if (t == "X") return kFaceDownCard;
    if (t == "0") return 0;
    if (t.size() > 1 && t[0] == '#')
        return static_cast<CardId>(std::stoi(std::string(t.substr(1))));
    if (t.size() < 2) throw std::invalid_argument("bad card " + std::string(t));
    const std::string_view pt = t.substr(0, t.size() - 1);
    int point = 0;
    if (pt == "A")
        point = 1;
    else if (pt == "J")
        point = 11;
    else if (pt == "Q")
        point = 12;
    else if (pt == "K")
        point = 13;
    else
        point = std::stoi(std::string(pt));
    const int colour = std::string_view("dchs").find(t.back()) + 1;
    if (point < 1 || point > 13 || colour < 1 || colour > 4) {
        throw std::invalid_argument("bad card " + std::string(t));
    }
    return static_cast<CardId>((colour - 1) * 13 + point);
}

inline std::vector<CardId> Cards(std::string_view text) {
    std::vector<CardId> ids;
    std::istringstream in{std::string(text)};
    for (std::string t; in >> t;) ids.push_back(ParseCard(t));
    return ids;
}

// A 27-byte record: the cards first, zeros behind.
inline std::array<CardId, kCardSlots> Record(std::string_view text) {
    std::array<CardId, kCardSlots> r{};
    const auto ids = Cards(text);
    if (ids.size() > r.size()) throw std::invalid_argument("too many cards");
    std::copy(ids.begin(), ids.end(), r.begin());
    return r;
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

inline std::ostream& operator<<(std::ostream& os, PlayType t) {
    return os << TypeName(t);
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
