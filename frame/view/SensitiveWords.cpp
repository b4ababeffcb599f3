#include "frame/view/SensitiveWords.h"

#include <cstring>

#include "engine/core/Files.h"
#include "engine/gfx/FontResolver.h"
#include "frame/view/ChatText.h"

using namespace core;

namespace {

// The width of the character at `i` when searching: two bytes for a lead byte followed by a
// byte that can trail it, else one. A byte below 0x40 (a digit, a space, punctuation) never
// belongs to the character before it, so a stray lead byte cannot hide a word behind it.
std::size_t CharWidth(std::string_view text, std::size_t i) {
    if (!IsCp936LeadByte(static_cast<unsigned char>(text[i])) || i + 1 >= text.size()) return 1;
    return gfx::IsCp936TrailByte(static_cast<unsigned char>(text[i + 1])) ? 2 : 1;
}

}  // namespace

std::vector<std::string> ParseSensitiveWords(std::string_view fileBytes) {
    std::string text(fileBytes.substr(0, fileBytes.find('\0')));
    std::string flat;
    flat.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') flat += c;
    // Full-width commas count only as whole characters, never as the trail byte of one
    // character and the lead byte of the next.
    std::string commas;
    commas.reserve(flat.size());
    for (std::size_t i = 0; i < flat.size(); ++i) {
        if (IsCp936LeadByte(static_cast<unsigned char>(flat[i])) && i + 1 < flat.size()) {
            if (static_cast<unsigned char>(flat[i]) == 0xA3 &&
                static_cast<unsigned char>(flat[i + 1]) == 0xAC)
                commas += ',';
            else
                commas.append(flat, i, 2);
            ++i;
        } else {
            commas += flat[i];
        }
    }
    std::vector<std::string> words;
    std::string_view rest(commas);
    for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos;
         rest.remove_prefix(comma + 1))
        words.emplace_back(rest.substr(0, comma));
    return words;
}

std::vector<std::string> LoadSensitiveWords(const char* name) {
    DWORD size = 0;
    FileBufferPtr data(LoadFile(name, &size));
    if (!data || size == 0) return {};
    return ParseSensitiveWords(std::string_view(reinterpret_cast<const char*>(data.get()), size));
}

const std::string* FindSensitiveWord(std::string_view text, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (word.empty()) continue;
        for (std::size_t i = 0; i + word.size() <= text.size();) {
            if (text.compare(i, word.size(), word) == 0) return &word;
            i += CharWidth(text, i);
        }
    }
    return nullptr;
}
