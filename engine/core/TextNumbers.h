// Integers read from text as a 32-bit long's atol reads them: leading white space, an
// optional sign and decimal digits, anything else ends the number (no digits: 0). A value
// beyond the 32-bit range gives the nearest end of the range, never its low bits.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace core {

inline std::int32_t ParseInt32(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace core
