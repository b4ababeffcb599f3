// The frame's inner messages: the records the server wraps in relays for the table frame,
// their ids and exact lengths, readers that take a record only at its exact length, and
// the writers of the two records the client sends itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "frame/view/PlayerInfo.h"

enum FrameMsgId : std::uint16_t {
    FWXY_SYSTEMTEXT = 1,
    FWXY_TABLEDATA = 2,
    FWXY_PLAYERINFO = 4,
    FWXY_PLAYERLEAVE = 7,
    FWXY_PLAYERREADY = 8,
    FWXY_GAMESTART = 10,
    FWXY_GAMEEND = 11,
    FWXY_SERVERVERSION = 15,
    FWXY_CHATLINE = 16,
    FWXY_TABLERULES = 17,
    FWXY_TABLEFLAGS = 18,
    FWXY_CHATRELAY = 1025,
    FWXY_WEBURL = 1027,
};

namespace inner {

using Bytes = std::span<const std::uint8_t>;

// The one length at which an id is handled; -1 for the chat line (any length) and for ids
// that are not the frame's.
int ExpectedLength(std::uint16_t id);

// Composes a 64-bit user id from its halves, high half first.
constexpr std::uint64_t UserId(std::uint32_t high, std::uint32_t low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

struct SystemText {
    std::uint32_t color = 0;
    std::string line;  // prefix followed by text
};
std::optional<SystemText> ReadSystemText(Bytes record);

struct TableData {
    std::uint16_t tableNumber = 0;
    std::array<std::uint8_t, 16> bytes{};
};
std::optional<TableData> ReadTableData(Bytes record);

std::optional<PlayerInfo> ReadPlayerInfo(Bytes record);
// The user id of a leave (72 bytes) or ready (12 bytes) record.
std::optional<std::uint64_t> ReadPlayerLeave(Bytes record);
std::optional<std::uint64_t> ReadPlayerReady(Bytes record);
// Game start and end carry 4 bytes that are not read.
bool IsGameStart(Bytes record);
bool IsGameEnd(Bytes record);
std::optional<std::uint32_t> ReadServerVersion(Bytes record);

struct TableFlags {
    std::int32_t flagsA = 0;
    std::int32_t flagsB = 0;
    // The start button is shown when bit 0 of both is set; it is never hidden here.
    bool ShowsStartButton() const { return (flagsA & 1) && (flagsB & 1); }
};
std::optional<TableFlags> ReadTableFlags(Bytes record);

enum WebUrlKind : std::uint32_t { kHelpPage = 0, kPayPage = 1, kShopPage = 2, kAdPage = 3 };
struct WebUrl {
    std::uint32_t kind = 0;
    std::string address;
};
std::optional<WebUrl> ReadWebUrl(Bytes record);

constexpr int kChatRelaySize = 273;
constexpr int kChatRelayMaxText = 254;
constexpr std::int32_t kTypedTextCode = 10001;
struct ChatRelay {
    std::uint32_t voiceKind = 0;
    std::int32_t code = 0;  // phrase index + 1, or kTypedTextCode
    std::uint8_t seat = 0;
    std::string text;
    bool IsPhrase() const { return code < 1000; }
    bool IsTypedText() const { return code >= kTypedTextCode; }
};
std::optional<ChatRelay> ReadChatRelay(Bytes record);
// The record sent for typed text (text cut to 254 bytes) or a phrase (empty text).
std::array<std::uint8_t, kChatRelaySize> WriteChatRelay(const ChatRelay& relay);

constexpr int kPlayerReadySize = 12;
std::array<std::uint8_t, kPlayerReadySize> WritePlayerReady(std::uint64_t ownUserId);

// A server-built chat line: kind, name, a second name, text and a flag.
struct ChatLine {
    std::uint8_t kind = 0;
    std::string name;
    std::string secondName;
    std::string text;
    std::uint8_t flag = 0;
};
// None for a name or second name above 50 bytes, a text length outside 0 to 1023, or
// fields that run past the record.
std::optional<ChatLine> ReadChatLine(Bytes record);

// A seat's record made from a player record, with the given state.
SeatRecord MakeSeatRecord(const PlayerInfo& info, std::int32_t state);

}  // namespace inner
