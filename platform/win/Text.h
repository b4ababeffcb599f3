// Code page 936 <-> UTF-8 at the OS boundary. Inside the program every text stays CP936.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Invalid input bytes become '?'; never throws.
std::string Cp936ToUtf8(std::string_view cp936);
std::string Utf8ToCp936(std::string_view utf8);
// The whole text converted, or nullopt when it is not UTF-8 or holds a character that code
// page 936 has no code for (nothing is substituted).
std::optional<std::string> Utf8ToCp936Exact(std::string_view utf8);

// The Unicode character of one CP936 code (a byte below 0x80, or lead << 8 | trail); 0 for
// a code that stands for no character.
char32_t Cp936CodeToUnicode(std::uint32_t code);

}  // namespace platform
