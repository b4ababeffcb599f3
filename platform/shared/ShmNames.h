// How the store names its blocks in the system's shared memory: a block named N is the
// object "/mossel-" followed by the hexadecimal bytes of N (in /dev/shm, the file
// "mossel-..."), so any name (it comes from a command line) is one safe path component.
// The store and the launcher's sweep, which reads the objects without the store, share it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mossel {

inline constexpr std::size_t kMaxNameLength = 120;
inline constexpr std::string_view kObjectPrefix = "mossel-";

// The object name for a block's name, or "" when the name is empty or too long.
inline std::string ObjectName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string object = "/" + std::string(kObjectPrefix);
    for (unsigned char c : name) {
        object += kHex[c >> 4];
        object += kHex[c & 15];
    }
    return object;
}

// The block's name from its object's file name in /dev/shm; "" when the file is no block's.
inline std::string BlockName(std::string_view file) {
    if (file.substr(0, kObjectPrefix.size()) != kObjectPrefix ||
        (file.size() - kObjectPrefix.size()) % 2 != 0)
        return {};
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string name;
    for (std::size_t i = kObjectPrefix.size(); i < file.size(); i += 2) {
        const int high = digit(file[i]), low = digit(file[i + 1]);
        if (high < 0 || low < 0) return {};
        name += static_cast<char>(high << 4 | low);
    }
    return name;
}

}  // namespace mossel
