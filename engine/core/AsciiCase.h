// Case folding of names. Names are compared without regard to case only for A-Z, as
// stricmp does: the bytes of code page 936 text are never folded.
#pragma once

#include <string_view>

namespace core {

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

constexpr bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// The same over C strings; two nulls are equal, a null and a string are not.
constexpr bool EqualsNoCaseAscii(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return EqualsNoCaseAscii(std::string_view(a), std::string_view(b));
}

}  // namespace core
