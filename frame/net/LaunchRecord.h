// The launch record: a 660-byte block that the platform leaves in the shared-data library
// under the key passed as the client's second command-line token. The offsets are part of
// the format. Texts are zero-terminated code page 936 inside their fields; the accessors
// never read past a field, also when the terminator is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

struct LaunchRecord {
    static constexpr std::uint32_t kSize = 660;

    std::uint32_t recordSize;
    std::uint32_t reserved0;
    char serverHost[32];
    char serverPort[32];  // decimal text
    std::uint32_t loginWord;
    std::uint32_t userIdHigh;
    std::uint32_t userIdLow;
    char account[32];
    std::uint8_t reserved1[288];
    char caption[128];
    char roomName[128];

    std::uint64_t UserId() const { return (std::uint64_t{userIdHigh} << 32) | userIdLow; }

    std::string_view Host() const { return Text(serverHost); }
    std::string_view Port() const { return Text(serverPort); }
    std::string_view Account() const { return Text(account); }
    std::string_view Caption() const { return Text(caption); }
    std::string_view RoomName() const { return Text(roomName); }

    template <std::size_t N>
    static std::string_view Text(const char (&field)[N]) {
        return {field, strnlen(field, N)};
    }
};

static_assert(sizeof(LaunchRecord) == LaunchRecord::kSize);
static_assert(offsetof(LaunchRecord, serverHost) == 8);
static_assert(offsetof(LaunchRecord, serverPort) == 40);
static_assert(offsetof(LaunchRecord, loginWord) == 72);
static_assert(offsetof(LaunchRecord, userIdHigh) == 76);
static_assert(offsetof(LaunchRecord, userIdLow) == 80);
static_assert(offsetof(LaunchRecord, account) == 84);
static_assert(offsetof(LaunchRecord, caption) == 404);
static_assert(offsetof(LaunchRecord, roomName) == 532);
