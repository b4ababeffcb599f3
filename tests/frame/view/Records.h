// Builders of the frame's inner records for the tests, written at their wire offsets.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/view/PlayerInfo.h"

namespace viewtest {

using Record = std::vector<std::uint8_t>;

// The type of `value` sets how many bytes are written, so pass the field's exact width: an int16_t
// fills two, a bare int literal four.
template <class T>
void Put(Record& r, std::size_t offset, T value) {
    // Copying bytes allows odd offsets such as 227, where a typed store would be misaligned.
    std::memcpy(r.data() + offset, &value, sizeof value);
}

// Writes no terminator; a nickname at 8 must stay under 128 bytes to keep a zero before offset
// 136.
inline void PutText(Record& r, std::size_t offset, const std::string& text) {
    std::memcpy(r.data() + offset, text.data(), text.size());
}

struct Player {
    std::uint32_t high = 0, low = 0;
    std::string nickname;
    std::int16_t state = 0, seat = 0;
    std::uint8_t sex = 1;
};

inline PlayerInfo MakePlayer(const Player& p) {
    Record r(PlayerInfo::kSize);
    Put(r, 0, p.high);
    Put(r, 4, p.low);
    PutText(r, 8, p.nickname);
    r[136] = p.sex;
    Put(r, 227, p.state);
    Put(r, 229, p.seat);
    PlayerInfo info;
    std::memcpy(info.bytes, r.data(), r.size());
    return info;
}

}  // namespace viewtest
