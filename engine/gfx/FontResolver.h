// Which installed font file stands for a face name the code asks for. The program names
// Windows faces ("宋体" first) that a Linux system does not have; an alias table maps them,
// in code page 936, to families fontconfig can find, and the first match that covers Chinese
// text wins. Further covering faces are kept as fallbacks for characters the first lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Text.h"

namespace gfx {

struct FontFile {
    std::string path;
    int index = 0;  // face index inside a collection
    std::string family;
};

// The files for a CP936 face name, best first; empty when fontconfig finds nothing at all.
// Results are cached per name.
std::vector<FontFile> ResolveFontFace(const char* faceCp936);

// The Unicode character of a code page 936 character code (the window layer's conversion).
using platform::Cp936CodeToUnicode;

// Lead bytes of double-byte characters in code page 936.
constexpr bool IsCp936LeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

// Bytes that can follow a lead byte as the second of a double-byte character.
constexpr bool IsCp936TrailByte(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// The length of the longest prefix of at most `limit` bytes that ends on a character
// boundary of code page 936 text; a lead byte that ends the text is half a character.
constexpr std::size_t Cp936Prefix(std::string_view text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t width = IsCp936LeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        if (end + width > limit || end + width > text.size()) break;
        end += width;
    }
    return end;
}

}  // namespace gfx
