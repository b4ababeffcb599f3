// Integers read from text as a 32-bit long's atol reads them: leading white space, an
// optional sign and decimal digits, anything else ends the number (no digits: 0). A value
// beyond the 32-bit range gives the nearest end of the range, never its low bits.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "engine/core/IntRange.h"

namespace core {

inline std::int32_t ParseInt32(const char* text) {
    return ClampToInt(std::strtoll(text, nullptr, 10));
}

}  // namespace core
