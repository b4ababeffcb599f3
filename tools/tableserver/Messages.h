// The table server's own codec of the records that travel inside relays: the frame's inner
// messages (seats, ready, table data, rules, flags, start and end, texts, chat, version, web
// addresses) and the card game's messages. Written apart from the client's code so that a
// fault in one is not copied into the other. Every encoder gives the exact record length;
// every decoder takes only a record of its exact length.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/tableserver/Wire.h"

namespace tableserver {

enum InnerId : std::uint16_t {
    kSystemText = 1,
    kTableData = 2,
    kPlayerInfo = 4,
    kPlayerLeave = 7,
    kPlayerReady = 8,
    kGameStart = 10,
    kGameEnd = 11,
    kServerVersion = 15,
    kChatLine = 16,
    kTableRules = 17,
    kTableFlags = 18,
    kChatRelay = 1025,
    kGameRule = 1026,
    kWebUrl = 1027,
    kDeal = 1028,
    kSeeCards = 1029,
    kWatchedHand = 1031,
    kAutoPlay = 1032,
    kTimerStart = 1033,
    kStartGame = 1034,
    kTurn = 1035,
    kPlay = 1036,
    kShout = 1037,
    kShoutEnd = 1038,
    kReconnect = 1039,
    kNewTrick = 1040,
    kSmallCards = 1041,
    kSeatScores = 1042,
    kCardCounts = 1043,
    kInfoValue = 1044,
    kFinishOrder = 1045,
    kEndGame = 1046,
    kPartnerRevealed = 1051,
    kEventVoice = 1052,
    kVideoUserId = 1056,
    kVideoUserIds = 1057,
    kDealEcho = 1058,
    kOutOfCards = 1059,
};

// The exact length of a record; 0 for a record of any length (the chat line) or an unknown id.
std::size_t RecordLength(std::uint16_t id);

// 27 card bytes: the cards first, zeros after them.
using CardBytes = std::array<std::uint8_t, 27>;
CardBytes ToCardBytes(std::span<const std::uint8_t> cards);  // at most 27 are taken
int CountOf(const CardBytes& cards);                         // bytes before the first zero

// ---- Frame inner messages ----

struct PlayerRecord {
    std::uint32_t idHigh = 0;
    std::uint32_t idLow = 0;
    std::string nickname;  // at most 63 bytes are sent
    std::uint8_t sex = 1;  // 1 male, 0 female
    std::uint8_t member = 0;
    std::int32_t statusA = 0;
    std::int64_t wealth = 0;
    std::int64_t score = 0;
    std::int32_t statusB = 0;
    std::int32_t statusC = 0;
    std::int32_t wins = 0;
    std::int32_t losses = 0;
    std::int32_t draws = 0;
    std::int32_t escapes = 0;
    std::int16_t state = 0;  // 5 onlooker
    std::int16_t seat = 0;
};
inline constexpr std::int16_t kOnlookerState = 5;

Bytes EncodePlayerInfo(const PlayerRecord& player);                  // 322
Bytes EncodePlayerLeave(std::uint32_t idHigh, std::uint32_t idLow);  // 72
Bytes EncodePlayerReady(std::uint32_t idHigh, std::uint32_t idLow);  // 12
Bytes EncodeTableData(std::uint16_t tableNumber);                    // 16
Bytes EncodeTableRules(std::span<const std::uint8_t> body = {});     // 166, zero-padded
Bytes EncodeTableFlags(std::int32_t flagsA, std::int32_t flagsB);    // 16
Bytes EncodeGameStart();                                             // 4
Bytes EncodeGameEnd();                                               // 4
Bytes EncodeServerVersion(std::uint32_t version);                    // 4
Bytes EncodeSystemText(std::uint32_t argb, std::string_view prefix,
                       std::string_view text);                     // 331
Bytes EncodeWebUrl(std::uint32_t kind, std::string_view address);  // 260
// A chat line: u8 kind, u8-prefixed name and second name, i16-prefixed text, u8 flag.
Bytes EncodeChatLine(std::uint8_t kind, std::string_view name, std::string_view secondName,
                     std::string_view text, std::uint8_t flag);

struct ChatRelay {
    std::uint32_t voiceKind = 0;
    std::int32_t code = 10001;  // phrase index + 1, or 10001 for typed text
    std::uint8_t seat = 0;
    std::string text;  // at most 254 bytes are sent
};
Bytes EncodeChatRelay(const ChatRelay& relay);  // 273
std::optional<ChatRelay> DecodeChatRelay(const Bytes& data);

struct ReadyRecord {
    std::uint32_t idHigh = 0;
    std::uint32_t idLow = 0;
};
std::optional<ReadyRecord> DecodePlayerReady(const Bytes& data);

// ---- Game messages ----

struct GameRule {
    std::uint8_t kind = 0;
    std::uint8_t prizeFeature = 0;
    std::int32_t baseValue = 0;
    std::string prizeAddress;  // at most 63 bytes
    std::string phone;         // at most 31 bytes
};
Bytes EncodeGameRule(const GameRule& rule);  // 116

Bytes EncodeDeal(std::uint8_t kind, std::uint8_t seat, std::span<const std::uint8_t> cards);
Bytes EncodeWatchedHand(std::span<const std::uint8_t> cards);                    // 28
Bytes EncodeSmallCards(std::uint8_t seat, std::span<const std::uint8_t> cards);  // 29
Bytes EncodeTimerStart(std::uint8_t flag, std::int32_t seconds);                 // 5
Bytes EncodeStartGame(std::uint8_t bankerNumber);                                // 2
Bytes EncodeTurn(std::uint8_t seatNumber, std::int32_t seconds, std::int32_t phase);
Bytes EncodeShoutEnd(std::uint8_t shouterNumber, std::uint8_t bankerNumber, std::uint8_t card);
Bytes EncodeNewTrick(std::uint8_t leaderNumber);                           // 1
Bytes EncodeSeatScores(const std::array<std::uint8_t, 4>& scores);         // 4
Bytes EncodeCardCounts(const std::array<std::int32_t, 4>& counts);         // 16
Bytes EncodeInfoValue(std::int32_t value);                                 // 4
Bytes EncodeFinishOrder(const std::array<std::int32_t, 4>& places);        // 16
Bytes EncodePartnerRevealed(std::uint8_t kind, std::uint8_t partnerSeat);  // 3
Bytes EncodeEventVoice(std::uint8_t event, std::uint8_t seat);             // 2
Bytes EncodeVideoUserIds(const std::array<std::int32_t, 4>& ids);          // 16

struct TwoBytes {
    std::uint8_t seat = 0;
    std::uint8_t value = 0;
};
// Auto-play {seat, 1 on / 2 off} and shout {seat, 1 shout / 0 decline}: both directions.
Bytes EncodeAutoPlay(const TwoBytes& m);
Bytes EncodeShout(const TwoBytes& m);
std::optional<TwoBytes> DecodeAutoPlay(const Bytes& data);
std::optional<TwoBytes> DecodeShout(const Bytes& data);
// Out of cards {0, seat}: the seat is `seat`, the first byte `value`.
std::optional<TwoBytes> DecodeOutOfCards(const Bytes& data);

struct SeeCards {
    std::uint8_t type = 0;  // 1 busy, 2 request, 3 agreed, 4 refused
    std::uint32_t idLow = 0;
    std::uint32_t idHigh = 0;
    std::string nickname;  // at most 31 bytes
};
Bytes EncodeSeeCards(const SeeCards& m);  // 41
std::optional<SeeCards> DecodeSeeCards(const Bytes& data);

struct PlayRecord {
    std::uint8_t seat = 0;
    std::uint8_t count = 0;  // 0 a pass
    std::uint8_t noVoice = 0;
    std::int32_t type = 0;
    CardBytes cards{};
    std::array<std::uint8_t, 8> substitution{};  // {joker, point} x 4
};
Bytes EncodePlay(const PlayRecord& m);  // 42
std::optional<PlayRecord> DecodePlay(const Bytes& data);

struct VideoUserId {
    std::uint8_t type = 0;
    std::int32_t id = 0;
    std::uint8_t seat = 0;
};
Bytes EncodeVideoUserId(const VideoUserId& m);  // 6
std::optional<VideoUserId> DecodeVideoUserId(const Bytes& data);

struct DealEcho {
    std::uint32_t seat = 0;
    std::uint8_t kind = 0;
    std::uint8_t count = 0;
    CardBytes cards{};
};
std::optional<DealEcho> DecodeDealEcho(const Bytes& data);

struct ReconnectState {
    std::int32_t phase = 0;
    std::uint8_t bankerNumber = 0;
    std::uint8_t secondsLeft = 0;
    std::uint8_t turnNumber = 0;
    std::uint8_t lastPlayNumber = 0;
    std::uint8_t calledCard = 0;
    std::uint8_t shouterNumber = 0;
    std::uint8_t partnerNumber = 0;
    std::array<std::uint8_t, 4> disconnected{};
    std::array<std::uint8_t, 4> autoPlay{};
    std::array<CardBytes, 4> previousTrick{};
    std::array<CardBytes, 4> currentTrick{};
    std::array<std::uint8_t, 4> declined{};
    std::array<std::int32_t, 4> lastResults{};
    std::array<std::int32_t, 4> totals{};
    std::int32_t infoValue = 0;
    std::int32_t lastPlayType = 0;
};
Bytes EncodeReconnect(const ReconnectState& m);  // 296

struct EndGameRecord {
    std::uint8_t resultClass = 0;
    std::uint8_t bound = 0;
    std::uint8_t clean = 0;
    std::uint8_t bald = 0;
    std::uint8_t fourJokerNumber = 0;
    std::int32_t multiple = 0;
    std::array<CardBytes, 4> remaining{};
    std::array<std::uint8_t, 4> won{};
    std::array<std::uint8_t, 4> sevens{};
    std::array<std::uint8_t, 4> eights{};
    std::array<std::int32_t, 4> results{};
};
Bytes EncodeEndGame(const EndGameRecord& m);  // 161
std::optional<EndGameRecord> DecodeEndGame(const Bytes& data);

}  // namespace tableserver
