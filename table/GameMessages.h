// The card game's own messages between the table and the game server: their ids, exact
// lengths and field layouts. Integers are little-endian and fields follow each other with no
// gaps, so every message is read and written field by field, never as a struct image.
//
// A received message is decoded only at its exact length; every other length is refused and
// leaves the output untouched. Messages the client sends are built from a value-initialised
// record, so every byte the record does not set goes out as 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "rules/CardRules.h"

enum class GameMsgId : std::uint16_t {
    GameRule = 1026,
    Deal = 1028,
    SeeCards = 1029,
    WatchedHand = 1031,
    AutoPlay = 1032,
    TimerStart = 1033,
    StartGame = 1034,
    Turn = 1035,
    Play = 1036,
    Shout = 1037,
    ShoutEnd = 1038,
    Reconnect = 1039,
    NewTrick = 1040,
    SmallCards = 1041,
    SeatScores = 1042,
    CardCounts = 1043,
    InfoValue = 1044,
    FinishOrder = 1045,
    EndGame = 1046,
    Ignored1049 = 1049,
    Ignored1050 = 1050,
    PartnerRevealed = 1051,
    EventVoice = 1052,
    Ignored1054 = 1054,
    Ignored1055 = 1055,
    VideoUserId = 1056,
    VideoUserIds = 1057,
    DealEcho = 1058,
    OutOfCards = 1059,
};

using CardArray = std::array<CardId, kCardSlots>;
using Nickname32 = std::array<char, 32>;

// How the table takes a received id.
enum class GameMsgRule {
    NotHandled,  // not a message the table handles: ignored
    AnyLength,   // accepted at any length, with no effect
    Exact,       // accepted only at its exact length
};
struct GameMsgAcceptance {
    GameMsgRule rule = GameMsgRule::NotHandled;
    std::uint16_t length = 0;  // the exact length of an Exact message
};
GameMsgAcceptance IncomingRule(std::uint16_t id);
// True when a received message passes the length rule: a handled id with a payload of its
// exact length (any payload for the ids accepted at any length).
bool IsAcceptedLength(std::uint16_t id, const std::uint8_t* data, std::size_t length);

struct MsgGameRule {
    static constexpr GameMsgId kId = GameMsgId::GameRule;
    static constexpr std::size_t kLength = 116;
    std::uint8_t ruleKind = 0;
    std::uint8_t prizeFeature = 0;
    std::int32_t baseValue = 0;
    std::int32_t value8 = 0;
    std::int32_t value12 = 0;
    std::int32_t value16 = 0;
    std::array<char, 64> prizeAddress{};  // not necessarily NUL-terminated
    std::array<char, 32> telephone{};     // not necessarily NUL-terminated

    bool operator==(const MsgGameRule&) const = default;
};

struct MsgDeal {
    static constexpr GameMsgId kId = GameMsgId::Deal;
    static constexpr std::size_t kLength = 30;
    std::uint8_t kind = 0;  // 0 animated, 1 remove, 2 new game, 3 set
    std::uint8_t seat = 0;  // seat index; 4 and above: lay the table out only
    std::uint8_t count = 0;
    CardArray cards{};

    bool operator==(const MsgDeal&) const = default;
};

struct MsgDealEcho {
    static constexpr GameMsgId kId = GameMsgId::DealEcho;
    static constexpr std::size_t kLength = 33;
    std::int32_t seat = 0;
    std::uint8_t kind = 0;
    std::uint8_t count = 0;
    CardArray cards{};

    bool operator==(const MsgDealEcho&) const = default;
};
// The echo of a deal: its seat zero-extended, kind, count and the cards as received.
MsgDealEcho MakeDealEcho(const MsgDeal& deal);

struct MsgSeeCards {
    static constexpr GameMsgId kId = GameMsgId::SeeCards;
    static constexpr std::size_t kLength = 41;
    std::uint8_t type = 0;  // 1 busy, 2 request, 3 agreed, 4 refused
    std::uint32_t askerLow = 0;
    std::uint32_t askerHigh = 0;
    Nickname32 nickname{};

    bool operator==(const MsgSeeCards&) const = default;
};
// Copies at most 31 bytes of name into the field, always leaving a terminating NUL.
void SetNickname(Nickname32& field, const char* name);

struct MsgWatchedHand {
    static constexpr GameMsgId kId = GameMsgId::WatchedHand;
    static constexpr std::size_t kLength = 28;
    std::uint8_t count = 0;
    CardArray cards{};

    bool operator==(const MsgWatchedHand&) const = default;
};

struct MsgAutoPlay {
    static constexpr GameMsgId kId = GameMsgId::AutoPlay;
    static constexpr std::size_t kLength = 2;
    std::uint8_t seat = 0;
    std::uint8_t state = 0;  // 1 on, 2 off

    bool operator==(const MsgAutoPlay&) const = default;
};

struct MsgTimerStart {
    static constexpr GameMsgId kId = GameMsgId::TimerStart;
    static constexpr std::size_t kLength = 5;
    std::uint8_t start = 0;
    std::int32_t seconds = 0;

    bool operator==(const MsgTimerStart&) const = default;
};

struct MsgStartGame {
    static constexpr GameMsgId kId = GameMsgId::StartGame;
    static constexpr std::size_t kLength = 2;
    std::uint8_t unused = 0;
    std::uint8_t bankerSeatNumber = 0;

    bool operator==(const MsgStartGame&) const = default;
};

struct MsgTurn {
    static constexpr GameMsgId kId = GameMsgId::Turn;
    static constexpr std::size_t kLength = 9;
    std::uint8_t seatNumber = 0;
    std::int32_t seconds = 0;
    std::int32_t phase = 0;

    bool operator==(const MsgTurn&) const = default;
};

struct MsgPlay {
    static constexpr GameMsgId kId = GameMsgId::Play;
    static constexpr std::size_t kLength = 42;
    std::uint8_t seat = 0;
    std::uint8_t count = 0;  // 0 is a pass
    std::uint8_t noVoice = 0;
    std::int32_t type = 0;  // PlayType
    CardArray cards{};
    JokerSubstitution jokers{};

    bool operator==(const MsgPlay&) const = default;
};

struct MsgShout {
    static constexpr GameMsgId kId = GameMsgId::Shout;
    static constexpr std::size_t kLength = 2;
    std::uint8_t seat = 0;
    std::uint8_t shouts = 0;  // 1 calls, 0 declines

    bool operator==(const MsgShout&) const = default;
};

struct MsgShoutEnd {
    static constexpr GameMsgId kId = GameMsgId::ShoutEnd;
    static constexpr std::size_t kLength = 3;
    std::uint8_t shouterSeatNumber = 0;
    std::uint8_t bankerSeatNumber = 0;
    CardId calledCard = 0;

    bool operator==(const MsgShoutEnd&) const = default;
};

struct MsgReconnect {
    static constexpr GameMsgId kId = GameMsgId::Reconnect;
    static constexpr std::size_t kLength = 296;
    std::int32_t phase = 0;
    std::uint8_t bankerSeatNumber = 0;
    std::uint8_t clockSeconds = 0;
    std::uint8_t turnSeatNumber = 0;
    std::uint8_t lastPlayerSeatNumber = 0;  // 0: the trick is open
    CardId calledCard = 0;
    std::uint8_t shouterSeatNumber = 0;
    std::uint8_t partnerSeatNumber = 0;
    std::array<std::uint8_t, 4> disconnected{};  // per seat index
    std::array<std::uint8_t, 4> autoPlay{};
    std::array<CardArray, 4> lastTrick{};
    std::array<CardArray, 4> currentTrick{};
    std::array<std::uint8_t, 4> declined{};
    std::array<std::int32_t, 4> lastResults{};
    std::array<std::int32_t, 4> totals{};
    std::int32_t infoValue = 0;
    std::int32_t lastPlayType = 0;

    bool operator==(const MsgReconnect&) const = default;
};

struct MsgNewTrick {
    static constexpr GameMsgId kId = GameMsgId::NewTrick;
    static constexpr std::size_t kLength = 1;
    std::uint8_t leaderSeatNumber = 0;

    bool operator==(const MsgNewTrick&) const = default;
};

struct MsgSmallCards {
    static constexpr GameMsgId kId = GameMsgId::SmallCards;
    static constexpr std::size_t kLength = 29;
    std::uint8_t seat = 0;
    std::uint8_t count = 0;
    CardArray cards{};

    bool operator==(const MsgSmallCards&) const = default;
};

struct MsgSeatScores {
    static constexpr GameMsgId kId = GameMsgId::SeatScores;
    static constexpr std::size_t kLength = 4;
    std::array<std::uint8_t, 4> scores{};

    bool operator==(const MsgSeatScores&) const = default;
};

struct MsgCardCounts {
    static constexpr GameMsgId kId = GameMsgId::CardCounts;
    static constexpr std::size_t kLength = 16;
    std::array<std::int32_t, 4> counts{};

    bool operator==(const MsgCardCounts&) const = default;
};

struct MsgInfoValue {
    static constexpr GameMsgId kId = GameMsgId::InfoValue;
    static constexpr std::size_t kLength = 4;
    std::int32_t value = 0;

    bool operator==(const MsgInfoValue&) const = default;
};

struct MsgFinishOrder {
    static constexpr GameMsgId kId = GameMsgId::FinishOrder;
    static constexpr std::size_t kLength = 16;
    std::array<std::int32_t, 4> order{};  // 1 out first, 2 out second

    bool operator==(const MsgFinishOrder&) const = default;
};

struct MsgEndGame {
    static constexpr GameMsgId kId = GameMsgId::EndGame;
    static constexpr std::size_t kLength = 161;
    std::uint8_t resultClass = 0;
    std::uint8_t bound = 0;
    std::uint8_t clean = 0;
    std::uint8_t bald = 0;
    std::uint8_t fourJokersSeatNumber = 0;
    std::int32_t multiple = 0;
    std::array<CardArray, 4> remaining{};
    std::array<std::uint8_t, 4> won{};
    std::array<std::uint8_t, 4> sevens{};
    std::array<std::uint8_t, 4> eights{};
    std::array<std::int32_t, 4> results{};

    bool operator==(const MsgEndGame&) const = default;
};

struct MsgPartnerRevealed {
    static constexpr GameMsgId kId = GameMsgId::PartnerRevealed;
    static constexpr std::size_t kLength = 3;
    std::uint8_t kind = 0;  // 2 announces the partner
    std::uint8_t unused = 0;
    std::uint8_t partnerSeat = 0;

    bool operator==(const MsgPartnerRevealed&) const = default;
};

struct MsgEventVoice {
    static constexpr GameMsgId kId = GameMsgId::EventVoice;
    static constexpr std::size_t kLength = 2;
    std::uint8_t event = 0;
    std::uint8_t seat = 0;

    bool operator==(const MsgEventVoice&) const = default;
};

struct MsgVideoUserId {
    static constexpr GameMsgId kId = GameMsgId::VideoUserId;
    static constexpr std::size_t kLength = 6;
    std::uint8_t type = 0;  // 1 logged in, 2 camera opened, 3 camera closed
    std::int32_t videoUserId = 0;
    std::uint8_t seat = 0;

    bool operator==(const MsgVideoUserId&) const = default;
};

struct MsgVideoUserIds {
    static constexpr GameMsgId kId = GameMsgId::VideoUserIds;
    static constexpr std::size_t kLength = 16;
    std::array<std::int32_t, 4> ids{};

    bool operator==(const MsgVideoUserIds&) const = default;
};

struct MsgOutOfCards {
    static constexpr GameMsgId kId = GameMsgId::OutOfCards;
    static constexpr std::size_t kLength = 2;
    std::uint8_t zero = 0;
    std::uint8_t seat = 0;

    bool operator==(const MsgOutOfCards&) const = default;
};

// Decoding: true and out filled only for a payload of exactly the message's length.
bool Decode(std::span<const std::uint8_t> in, MsgGameRule& out);
bool Decode(std::span<const std::uint8_t> in, MsgDeal& out);
bool Decode(std::span<const std::uint8_t> in, MsgSeeCards& out);
bool Decode(std::span<const std::uint8_t> in, MsgWatchedHand& out);
bool Decode(std::span<const std::uint8_t> in, MsgAutoPlay& out);
bool Decode(std::span<const std::uint8_t> in, MsgTimerStart& out);
bool Decode(std::span<const std::uint8_t> in, MsgStartGame& out);
bool Decode(std::span<const std::uint8_t> in, MsgTurn& out);
bool Decode(std::span<const std::uint8_t> in, MsgPlay& out);
bool Decode(std::span<const std::uint8_t> in, MsgShout& out);
bool Decode(std::span<const std::uint8_t> in, MsgShoutEnd& out);
bool Decode(std::span<const std::uint8_t> in, MsgReconnect& out);
bool Decode(std::span<const std::uint8_t> in, MsgNewTrick& out);
bool Decode(std::span<const std::uint8_t> in, MsgSmallCards& out);
bool Decode(std::span<const std::uint8_t> in, MsgSeatScores& out);
bool Decode(std::span<const std::uint8_t> in, MsgCardCounts& out);
bool Decode(std::span<const std::uint8_t> in, MsgInfoValue& out);
bool Decode(std::span<const std::uint8_t> in, MsgFinishOrder& out);
bool Decode(std::span<const std::uint8_t> in, MsgEndGame& out);
bool Decode(std::span<const std::uint8_t> in, MsgPartnerRevealed& out);
bool Decode(std::span<const std::uint8_t> in, MsgEventVoice& out);
bool Decode(std::span<const std::uint8_t> in, MsgVideoUserId& out);
bool Decode(std::span<const std::uint8_t> in, MsgVideoUserIds& out);

// Encoding of the messages the client sends.
template <class Msg>
using Encoded = std::array<std::uint8_t, Msg::kLength>;
Encoded<MsgSeeCards> Encode(const MsgSeeCards& m);
Encoded<MsgAutoPlay> Encode(const MsgAutoPlay& m);
Encoded<MsgPlay> Encode(const MsgPlay& m);
Encoded<MsgShout> Encode(const MsgShout& m);
Encoded<MsgVideoUserId> Encode(const MsgVideoUserId& m);
Encoded<MsgDealEcho> Encode(const MsgDealEcho& m);
Encoded<MsgOutOfCards> Encode(const MsgOutOfCards& m);
