// Code page 936 <-> UTF-8 at the OS boundary. Inside the program every text stays CP936.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Invalid input bytes become '?'; never throws.
std::string Cp936ToUtf8(std::string_view cp936);
std::string Utf8ToCp936(std::string_view utf8);

}  // namespace platform
