/*
 * Translates between raw message records and typed values, at fixed byte offsets for all but the
 * chat line. Each fixed-size reader compares the record's size with ExpectedLength first and
 * returns nothing on a mismatch, which is what makes its unchecked offset reads valid.
 * ReadChatLine has variable fields and checks each one as it advances. The writers fill zeroed
 * arrays, so bytes they do not set go out as zero.
 */
#include "frame/view/InnerMessages.h"

#include <cstring>

namespace inner {
namespace {

// Copies because offsets such as 7 are not aligned for the type. Bytes are taken in the machine's
// own order, and the caller must have checked that the value lies inside the record.
template <class T>
T At(Bytes record, std::size_t offset) {
    T value;
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

template <class T>
void Put(std::uint8_t* out, std::size_t offset, T value) {
    std::memcpy(out + offset, &value, sizeof value);
}

// A fixed text field: the bytes up to the first zero or the field's end.
std::string Field(Bytes record, std::size_t offset, std::size_t size) {
    // A field filled to its end needs no terminator: 64 non-zero bytes give a 64-character string.
    const char* begin = reinterpret_cast<const char*>(record.data() + offset);
    return std::string(begin, strnlen(begin, size));
}

bool Exact(std::uint16_t id, Bytes record) {
    // Compared as int so that the -1 for an unknown id matches no record size.
    return static_cast<int>(record.size()) == ExpectedLength(id);
}

}  // namespace

// The chat line has no entry because its length varies, so Exact would refuse it; ReadChatLine
// does its own checking.
int ExpectedLength(std::uint16_t id) {
    switch (id) {
        case FWXY_SYSTEMTEXT:
            return 331;
        case FWXY_TABLEDATA:
            return 16;
        case FWXY_PLAYERINFO:
            return PlayerInfo::kSize;
        case FWXY_PLAYERLEAVE:
            return 72;
        case FWXY_PLAYERREADY:
            return kPlayerReadySize;
        case FWXY_GAMESTART:
        case FWXY_GAMEEND:
        case FWXY_SERVERVERSION:
            return 4;
        case FWXY_TABLERULES:
            return 166;
        case FWXY_TABLEFLAGS:
            return 16;
        case FWXY_CHATRELAY:
            return kChatRelaySize;
        case FWXY_WEBURL:
            return 260;
        default:
            return -1;
    }
}

std::optional<SystemText> ReadSystemText(Bytes record) {
    if (!Exact(FWXY_SYSTEMTEXT, record)) return std::nullopt;
    // The two text fields lie end to end and are joined into one string: 11 + 64 = 75 and 75 + 256
    // = 331, the whole record. The first seven bytes are not read.
    return SystemText{At<std::uint32_t>(record, 7), Field(record, 11, 64) + Field(record, 75, 256)};
}

std::optional<TableData> ReadTableData(Bytes record) {
    if (!Exact(FWXY_TABLEDATA, record)) return std::nullopt;
    TableData data;
    // The number is read out of the same 16 bytes that are also kept whole for the view.
    data.tableNumber = At<std::uint16_t>(record, 8);
    std::memcpy(data.bytes.data(), record.data(), data.bytes.size());
    return data;
}

std::optional<PlayerInfo> ReadPlayerInfo(Bytes record) {
    if (!Exact(FWXY_PLAYERINFO, record)) return std::nullopt;
    PlayerInfo info;
    std::memcpy(info.bytes, record.data(), PlayerInfo::kSize);
    return info;
}

std::optional<std::uint64_t> ReadPlayerLeave(Bytes record) {
    if (!Exact(FWXY_PLAYERLEAVE, record)) return std::nullopt;
    return UserId(At<std::uint32_t>(record, 0), At<std::uint32_t>(record, 4));
}

std::optional<std::uint64_t> ReadPlayerReady(Bytes record) {
    if (!Exact(FWXY_PLAYERREADY, record)) return std::nullopt;
    return UserId(At<std::uint32_t>(record, 0), At<std::uint32_t>(record, 4));
}

bool IsGameStart(Bytes record) {
    return Exact(FWXY_GAMESTART, record);
}
bool IsGameEnd(Bytes record) {
    return Exact(FWXY_GAMEEND, record);
}

std::optional<std::uint32_t> ReadServerVersion(Bytes record) {
    if (!Exact(FWXY_SERVERVERSION, record)) return std::nullopt;
    return At<std::uint32_t>(record, 0);
}

std::optional<TableFlags> ReadTableFlags(Bytes record) {
    if (!Exact(FWXY_TABLEFLAGS, record)) return std::nullopt;
    return TableFlags{At<std::int32_t>(record, 8), At<std::int32_t>(record, 12)};
}

std::optional<WebUrl> ReadWebUrl(Bytes record) {
    if (!Exact(FWXY_WEBURL, record)) return std::nullopt;
    return WebUrl{At<std::uint32_t>(record, 0), Field(record, 4, 256)};
}

std::optional<ChatRelay> ReadChatRelay(Bytes record) {
    if (!Exact(FWXY_CHATRELAY, record)) return std::nullopt;
    // The text field covers bytes 17 to 272; bytes 9 to 16 are not read.
    return ChatRelay{At<std::uint32_t>(record, 0), At<std::int32_t>(record, 4), record[8],
                     Field(record, 17, 256)};
}

std::array<std::uint8_t, kChatRelaySize> WriteChatRelay(const ChatRelay& relay) {
    std::array<std::uint8_t, kChatRelaySize> out{};
    Put(out.data(), 0, relay.voiceKind);
    Put(out.data(), 4, relay.code);
    out[8] = relay.seat;
    // A longer text is cut by bytes here, regardless of characters. SendChat has already cut to
    // the same limit at a character boundary, so its text passes unchanged.
    std::memcpy(out.data() + 17, relay.text.data(),
                std::min<std::size_t>(relay.text.size(), kChatRelayMaxText));
    return out;
}

// The high half goes first: id 0x0000000100000002 is written as 1 at offset 0 and 2 at offset 4.
std::array<std::uint8_t, kPlayerReadySize> WritePlayerReady(std::uint64_t ownUserId) {
    std::array<std::uint8_t, kPlayerReadySize> out{};
    Put(out.data(), 0, static_cast<std::uint32_t>(ownUserId >> 32));
    Put(out.data(), 4, static_cast<std::uint32_t>(ownUserId));
    return out;
}

// Reads kind, name length and name, second length and name, a two-byte text length, the text and a
// flag. The shortest record is 6 bytes; the name AB with the text hi and no second name takes 10.
// Bytes after the flag are ignored.
std::optional<ChatLine> ReadChatLine(Bytes record) {
    std::size_t pos = 0;
    // pos moves only over bytes already checked, so it never passes the record's end and the
    // unsigned subtraction cannot wrap.
    auto has = [&](std::size_t n) { return record.size() - pos >= n; };
    auto bytes = [&](std::size_t n) {
        std::string s(reinterpret_cast<const char*>(record.data() + pos), n);
        pos += n;
        return s;
    };
    ChatLine line;
    if (!has(2)) return std::nullopt;
    line.kind = record[pos++];
    std::size_t nameLength = record[pos++];
    if (nameLength > 50 || !has(nameLength)) return std::nullopt;
    line.name = bytes(nameLength);
    if (!has(1)) return std::nullopt;
    std::size_t secondLength = record[pos++];
    if (secondLength > 50 || !has(secondLength)) return std::nullopt;
    line.secondName = bytes(secondLength);
    if (!has(2)) return std::nullopt;
    std::int16_t textLength = At<std::int16_t>(record, pos);
    pos += 2;
    // Negative lengths are refused before the cast, which would make them huge. The extra 1
    // reserves the flag byte that follows the text.
    if (textLength < 0 || textLength > 1023 || !has(static_cast<std::size_t>(textLength) + 1))
        return std::nullopt;
    line.text = bytes(static_cast<std::size_t>(textLength));
    line.flag = record[pos];
    // Each field is held zero-terminated: a zero inside ends it.
    for (std::string* s : {&line.name, &line.secondName, &line.text})
        s->resize(strnlen(s->c_str(), s->size()));
    return line;
}

// Flattens a player's packed record into a seat record. The state comes from the caller, and
// fields not set here stay zero.
SeatRecord MakeSeatRecord(const PlayerInfo& info, std::int32_t state) {
    SeatRecord r{};
    info.Nickname(r.nickname);
    r.userId = info.UserId();
    // Only the low byte of the seat is kept, so 258 would become 2.
    r.seat = static_cast<std::uint8_t>(info.Seat() & 0xFF);
    r.memberFlag = info.MemberFlag();
    r.sex = static_cast<std::int8_t>(info.Sex());
    r.statusA = info.StatusA();
    r.statusC = info.StatusC();
    r.score = static_cast<std::int32_t>(info.Score());
    r.wealth = static_cast<std::int32_t>(info.Wealth());
    r.statusB = info.StatusB();
    r.wins = info.Wins();
    r.losses = info.Losses();
    r.draws = info.Draws();
    r.escapes = info.Escapes();
    r.state = state;
    return r;
}

}  // namespace inner
