#pragma once
// Card rules: the card model, play classification with jokers, the beating order and the
// play check. Pure logic: no screen, files or network.
//
// A hand or a play travels as a record of kCardSlots card bytes: the cards first, every byte
// after the last card 0. No operation ever reads or writes more than kCardSlots bytes of a
// buffer, whatever count it is given.

#include <array>
#include <cstdint>
#include <span>

// --- Hand analysis and hints: types ---
// --- end of hand analysis and hints: types ---

// One byte per card: 0 no card, 1-13 / 14-26 / 27-39 / 40-52 ace..king of colours 1 to 4,
// 53 small joker, 54 big joker, 55 face-down card.
using CardId = std::uint8_t;

inline constexpr int kCardSlots = 27;  // cards per hand; bytes of a hand or play record
inline constexpr CardId kNoCard = 0;
inline constexpr CardId kSmallJoker = 53;
inline constexpr CardId kBigJoker = 54;
inline constexpr CardId kFaceDownCard = 55;

enum class CardColor : std::uint8_t { None = 0, Diamonds = 1, Clubs = 2, Hearts = 3, Spades = 4 };

// A decoded card. point: 1 ace .. 13 king, 14 small joker, 15 big joker, 0 none or face down.
struct RuleCard {
    std::uint8_t point = 0;
    CardId id = 0;
    CardColor color = CardColor::None;

    bool operator==(const RuleCard&) const = default;
};

// The play code sent with every play. Codes from the wire may lie outside the list.
enum class PlayType : std::int32_t {
    Invalid = -1,
    Empty = 0,
    Single = 1,
    Pair = 2,
    Triple = 3,
    PairStraight = 4,    // 2 to 12 pairs of consecutive ranks
    TripleStraight = 5,  // 2 to 9 triples of consecutive ranks
    FiveTenKing = 6,
    Bomb = 7,           // 4 to 12 cards of one rank, jokers wild
    BombStraight = 8,   // two or more consecutive ranks of at least 4 cards each
    SevenOfAKind = 9,   // exactly 7 natural cards of one rank
    EightOfAKind = 10,  // exactly 8 natural cards of one rank
    FourJokers = 11,
};

// The value of a classified play: byte 0 the deciding card, byte 1 the colour of a
// single-colour five-ten-king (0 otherwise), byte 2 the largest group of a bomb straight.
constexpr std::uint32_t MakePlayValue(CardId deciding, std::uint8_t color = 0,
                                      std::uint8_t groupSize = 0) {
    return deciding | (std::uint32_t{color} << 8) | (std::uint32_t{groupSize} << 16);
}

struct PlayInfo {
    PlayType type = PlayType::Invalid;
    std::int32_t count = 0;
    std::uint32_t value = 0;

    CardId DecidingCard() const { return static_cast<CardId>(value & 0xFF); }
    std::uint8_t Color() const { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }
    std::uint8_t GroupSize() const { return static_cast<std::uint8_t>((value >> 16) & 0xFF); }
    bool operator==(const PlayInfo&) const = default;
};

// One joker of a play and the point (1-13) it stands for; {0, 0} when unused.
struct JokerPair {
    CardId joker = 0;
    std::uint8_t point = 0;

    bool operator==(const JokerPair&) const = default;
};

// The last 8 bytes of a play message: pair m belongs to the m-th joker of the sorted play
// (small jokers first). Only consecutive pair and triple readings fill in points.
struct JokerSubstitution {
    std::array<JokerPair, 4> pairs{};

    bool operator==(const JokerSubstitution&) const = default;
};
static_assert(sizeof(JokerSubstitution) == 8, "JokerSubstitution is 8 bytes on the wire");

// One way of reading a play with jokers as consecutive pairs or triples.
struct JokerReading {
    JokerSubstitution substitution;
    PlayType type = PlayType::Invalid;  // PairStraight, TripleStraight or Invalid
    std::int32_t count = 0;             // cards of the play
    std::uint32_t value = 0;            // byte 0: highest card after the substitution

    bool operator==(const JokerReading&) const = default;
};

class CardRules {
public:
    // ---- Card model ----
    static RuleCard MakeRuleCard(int id);
    static bool IsJoker(CardId id) { return id == kSmallJoker || id == kBigJoker; }
    // True when each of the first n bytes is a joker; true for n <= 0.
    static bool AllJokers(const CardId* cards, int n);
    // Order value: 3..K 103..113, A 114, 2 116, small joker 118, big joker 120,
    // 0 for no card, 103 for a face-down card, 200 for any byte above 55.
    static int CardRankValue(CardId id);
    // Sorts the first n bytes in place by rank, equal ranks by id. Zero bytes keep their places.
    static void SortCards(CardId* cards, int n);
    // The number of bytes from 1 to 55 among the first n.
    static int CountCards(const CardId* cards, int n);
    // Points 1-13 of which the hand holds exactly 7 cards / 8 cards.
    static int CountSevenOfAKind(std::span<const CardId, kCardSlots> hand);
    static int CountEightOfAKind(std::span<const CardId, kCardSlots> hand);
    static bool HasFourJokers(std::span<const CardId, kCardSlots> hand);

    // ---- Play classification ----
    // Sorts the first n bytes in place and classifies them. The hint (the type of the play to
    // beat, 0 for none) decides between consecutive pair and triple readings with jokers.
    // subst, when given, receives the joker reading of a play that needed one; plays that are
    // decided before the joker expansion leave it untouched.
    static PlayInfo Classify(CardId* cards, int n, PlayType hint = PlayType::Empty,
                             JokerSubstitution* subst = nullptr);

    // Recognisers. Out values are meaningful only when the answer is true.
    static bool IsSameRank(CardId& deciding, const CardId* cards, int n);
    static bool IsBomb(CardId& deciding, const CardId* cards, int n);
    static bool Is510K(CardColor& color, const CardId* cards, int n);
    static bool IsSevenOfAKind(const CardId* cards, int n);
    static bool IsEightOfAKind(const CardId* cards, int n);
    static bool IsConsecutivePairs(const CardId* cards, int n);
    static bool IsConsecutiveTriples(const CardId* cards, int n);
    static bool IsConsecutiveBombs(CardId& deciding, std::uint8_t& largestGroup,
                                   const CardId* cards, int n);

    // Writes the jokers among the first n bytes, in order, as the joker ids of subst's pairs
    // (when given); stops after the fourth. Returns the number found.
    static int CollectJokers(const CardId* cards, int n, JokerSubstitution* subst);
    // Reads a sorted play (jokers last) of n cards holding jokerCount jokers (1-4), whose ids
    // are in jokers, as consecutive pairs or triples. Without a usable reading the type is
    // Invalid and the substitution all zero.
    static JokerReading ExpandJokers(const CardId* cards, int n, int jokerCount,
                                     const JokerSubstitution& jokers, PlayType hint);

    // ---- Beating order and play check ----
    static bool CanBeat(PlayType prevType, std::int32_t prevCount, std::uint32_t prevValue,
                        PlayType newType, std::int32_t newCount, std::uint32_t newValue);
    // lastCards and selCards are 27-byte records, sorted in place; lastCards may be null on a
    // free lead. lastType is the play code that came with the last play. outType is the
    // selection's type when the answer is true, else Empty.
    static bool CanPlay(CardId* lastCards, CardId* selCards, PlayType lastType, PlayType& outType,
                        bool freeLead, JokerSubstitution* subst);

    // Classification and play check with a given joker expansion (the tests compare the
    // production expansion with the exhaustive one).
    using JokerExpander = JokerReading (*)(const CardId* cards, int n, int jokerCount,
                                           const JokerSubstitution& jokers, PlayType hint);
    static PlayInfo ClassifyWith(JokerExpander expand, CardId* cards, int n, PlayType hint,
                                 JokerSubstitution* subst);
    static bool CanPlayWith(JokerExpander expand, CardId* lastCards, CardId* selCards,
                            PlayType lastType, PlayType& outType, bool freeLead,
                            JokerSubstitution* subst);

    // --- Hand analysis and hints ---
    // --- end of hand analysis and hints ---
};
