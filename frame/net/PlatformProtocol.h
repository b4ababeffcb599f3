// The platform messages between client and game server: their ids, the records they carry
// and the readers that parse them from a payload. Readers throw biosexception when a
// payload runs short and agproexception 2 when a field exceeds its limit; bytes after the
// last field are ignored. Texts are code page 936. A 64-bit user id travels as the u32
// high half followed by the u32 low half.
#pragma once

#include <cstdint>

#include "frame/net/ByteStream.h"

enum PlatformMsgId : std::uint16_t {
    PM_HELLO = 1,           // C->S u32 1; S->C not read
    PM_KEEPALIVE = 2,       // C->S u16 1
    PM_ACK = 11,            // C->S empty
    PM_KEY = 12,            // S->C short string, the new cipher key
    PM_SERVERTEXT = 107,    // S->C ServerTextRecord
    PM_VERSION = 113,       // C->S u32 client version
    PM_LOGINRESULT = 114,   // S->C LoginResult
    PM_LISTS = 11051,       // S->C ServerListsRecord, read and discarded
    PM_LOGIN = 11100,       // C->S the 44-byte login
    PM_LEAVE = 11101,       // C->S empty
    PM_LOGINERROR = 11103,  // S->C u8 error code
    PM_NOTICE = 11104,      // S->C NoticeRecord
    PM_RELAY_IN = 11200,    // S->C RelayRecord
    PM_RELAY_OUT = 11201,   // C->S RelayRecord
};

// What the client logs in with; on the wire the account comes first (char[32]), then the
// id's high and low halves and the login word.
struct LoginRecord {
    std::uint32_t loginWord;
    std::uint32_t userIdHigh;
    std::uint32_t userIdLow;
    char account[32];
};

struct NoticeRecord {
    std::uint8_t kind;
    char title[101];  // up to 100 bytes
    char text[254];   // up to 250 bytes
    std::uint32_t valueA;
    std::uint8_t valueB;
    std::uint32_t valueC;
    char extra[101];  // up to 100 bytes
    std::uint8_t flag;
};

struct LoginResult {
    std::uint8_t result;  // 0 log in; 1 notice and log in; 2, 3 notice only; others nothing
    std::uint32_t serverVersion;
    NoticeRecord notice;  // read only for results 1 to 3
};

struct ServerTextRecord {
    std::uint8_t kind;
    std::uint32_t valueA, valueB, valueC;
    char text[504];  // 244 bytes behind a one-byte prefix, 500 behind the escaped one
};

struct ServerListsRecord {
    std::uint8_t kind;
    std::uint32_t values[3];
    std::uint8_t count1;
    std::uint32_t list1[10];
    std::uint8_t count2;
    std::uint32_t list2[99][2];
    std::uint8_t count3;
    std::uint32_t list3[10][2];
};

struct RelayRecord {
    static constexpr int kMaxData = 3072;
    std::uint16_t id;
    std::uint16_t length;
    std::uint8_t data[kMaxData];
};

// Limits of the string fields.
inline constexpr int kNoticeTitleLimit = 100;
inline constexpr int kNoticeTextLimit = 250;
inline constexpr int kNoticeExtraLimit = 100;
inline constexpr int kServerTextShortLimit = 244;
inline constexpr int kServerTextEscapedLimit = 500;

void ReadNoticeRecord(ByteStream& in, NoticeRecord& out);
void ReadLoginResult(ByteStream& in, LoginResult& out);
void ReadServerTextRecord(ByteStream& in, ServerTextRecord& out);
void ReadServerListsRecord(ByteStream& in, ServerListsRecord& out);
// A length below 0 or above 3072 (read as signed 16 bits) throws agproexception 2.
void ReadRelayRecord(ByteStream& in, RelayRecord& out);
