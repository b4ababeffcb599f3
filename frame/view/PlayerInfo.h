// The server's player record and the frame's seat record made from it.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/gfx/FontResolver.h"

// The 322-byte player record, kept as it arrived; fields are read at their offsets.
struct PlayerInfo {
    static constexpr int kSize = 322;
    std::uint8_t bytes[kSize];

    template <class T>
    T At(int offset) const {
        T value;
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    }
    std::uint32_t UserIdHigh() const { return At<std::uint32_t>(0); }
    std::uint32_t UserIdLow() const { return At<std::uint32_t>(4); }
    std::uint64_t UserId() const {
        return (static_cast<std::uint64_t>(UserIdHigh()) << 32) | UserIdLow();
    }
    // Nickname, at most 63 bytes before the terminator the copy adds. The name is code page
    // 936 text: a lead byte left without its trail byte (the cut of a full field falls inside
    // a character) is dropped, or it would pair with the first byte of any text that follows
    // the name on screen.
    void Nickname(char out[64]) const {
        std::memcpy(out, bytes + 8, 64);
        out[63] = 0;
        out[gfx::Cp936Prefix(out, 63)] = 0;
    }
    std::uint8_t Sex() const { return bytes[136]; }
    std::uint8_t MemberFlag() const { return bytes[137]; }
    std::int32_t StatusA() const { return At<std::int32_t>(165); }
    std::int64_t Wealth() const { return At<std::int64_t>(183); }
    std::int64_t Score() const { return At<std::int64_t>(191); }
    std::int32_t StatusB() const { return At<std::int32_t>(199); }
    std::int32_t StatusC() const { return At<std::int32_t>(207); }
    std::int32_t Wins() const { return At<std::int32_t>(211); }
    std::int32_t Losses() const { return At<std::int32_t>(215); }
    std::int32_t Draws() const { return At<std::int32_t>(219); }
    std::int32_t Escapes() const { return At<std::int32_t>(223); }
    std::int16_t State() const { return At<std::int16_t>(227); }
    std::int16_t Seat() const { return At<std::int16_t>(229); }

    template <class T>
    void Set(int offset, T value) {
        std::memcpy(bytes + offset, &value, sizeof value);
    }
};
static_assert(sizeof(PlayerInfo) == PlayerInfo::kSize);

// One seat of the frame's seat table, or one onlooker; handed to the table view by value.
struct SeatRecord {
    char nickname[64];
    std::uint64_t userId;
    std::uint8_t seat;
    std::uint8_t memberFlag;
    std::int32_t sex;
    std::int32_t statusA;
    std::int32_t statusC;
    std::int32_t score;
    std::int32_t wealth;
    std::int32_t statusB;
    std::int32_t reserved1;
    std::int32_t reserved2;
    std::int32_t wins, losses, draws, escapes;
    std::int32_t state;  // 0 after a reset, 2 ready, 5 onlooker
};
