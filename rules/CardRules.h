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
#include "rules/CardCombo.h"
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
    // The object's only state is the analysis of the last hand given to AnalyseHand; the
    // suggestion and the searches read it, so they must follow an analysis of the current hand.
    // Candidate lists come out in the order in which the hint button offers them.

    // Groups the cards of a 27-byte hand: every rank of the hand by its number of cards (in the
    // rank order 3 .. K, A, 2), every 5, 10 and king, every joker (small ones first). Bytes 0,
    // 55 and above take part in nothing.
    void AnalyseHand(std::span<const CardId, kCardSlots> hand);
    // The ranks of which the hand holds exactly size cards (1-8); empty for any other size.
    const CardComboList& GroupsOfSize(int size) const;
    const CardComboList& FiveTenKingCards() const { return m_fiveTenKing; }
    const CardComboList& JokerCards() const { return m_jokers; }

    // One suggestion for a free lead: the lowest single, pair or triple, else the lowest group
    // of the smallest bomb size, else one joker. False for an empty hand (out left empty).
    bool LeadHints(CardComboList& out) const;
    // Every combination of the hand that may be played on the last play (its 27 card bytes,
    // left unchanged, and the play code that came with it): first the plays of that type, then
    // the stronger ones. False when there is none.
    bool BeatHints(std::span<const CardId, kCardSlots> lastPlay, PlayType lastType,
                   CardComboList& out) const;

    // Generators of the search; each empties out first. "above" is the deciding card of the
    // last play: a candidate is offered when its main ranks higher.
    void FindSingles(CardId above, CardComboList& out) const;
    void FindPairs(CardId above, CardComboList& out) const;
    void FindTriples(CardId above, CardComboList& out) const;
    // Five-ten-kings whose colour byte exceeds lowestColor (-1 for all), natural ones first.
    void Find510K(std::int32_t lowestColor, CardComboList& out) const;
    // Bombs of one group with all of the hand's jokers that beat a bomb of lastCount cards.
    void FindJokerBombs(CardId above, int lastCount, CardComboList& out) const;

    // Runs of consecutive pairs (triples) of lastCount cards, jokers filling missing cards,
    // topped above the last play; appended to out.
    void FindConsecutivePairs(CardId above, int lastCount, CardComboList& out) const;
    void FindConsecutiveTriples(CardId above, int lastCount, CardComboList& out) const;
    // Stable reorder by the number of jokers among each candidate's ids, fewest first.
    static void SortByJokerCount(CardComboList& list);

    // Every run of two or more consecutive natural bomb groups (4 to 8 cards, ranks 3 to A).
    void FindConsecutiveBombs(CardComboList& out) const;
    // Largest group size and top point (the point of the highest-ranked group of that size) of
    // a bomb straight; both 0 when the 27 bytes (left unchanged) are no bomb straight.
    static void MeasureConsecutiveBombs(std::span<const CardId, kCardSlots> lastPlay,
                                        int& largestGroup, int& topPoint);

private:
    CardComboList m_singles;      // ranks of exactly 1 card
    CardComboList m_pairs;        // 2
    CardComboList m_triples;      // 3
    CardComboList m_fours;        // 4
    CardComboList m_fives;        // 5
    CardComboList m_sixes;        // 6
    CardComboList m_sevens;       // 7
    CardComboList m_eights;       // 8
    CardComboList m_fiveTenKing;  // every 5, then every 10, then every king
    CardComboList m_jokers;       // every small joker, then every big joker
    // --- end of hand analysis and hints ---
};
