/*
 * Puts the public namespace in front of resource names without a dot, checks one part of a name,
 * and maps type numbers to fixed words. The functions share no state.
 */
#include "engine/res/ResourceName.h"

namespace res {

std::string QualifyResourceName(std::string_view name) {
    if (name.find('.') != std::string_view::npos) return std::string(name);
    std::string qualified = kPublicNamespace;
    qualified += '.';
    qualified += name;
    return qualified;
}

bool IsValidResourceName(std::string_view part) {
    if (part.empty()) return false;
    for (size_t i = 0; i < part.size(); ++i) {
        const auto c = static_cast<unsigned char>(part[i]);
        // A lead byte counts only when another byte follows; a lone one at the end is accepted as
        // an ordinary byte. In the pair 0x95 0x5C the second byte equals '\\' but is skipped, so
        // the name stays valid.
        if (c >= 0x81 && c <= 0xFE && i + 1 < part.size()) {
            ++i;  // a double-byte character: its second byte is not a separator
            continue;
        }
        if (c == '\\' || c == '/' || c == '.') return false;
    }
    return true;
}

const char* ResourceTypeName(int type) {
    static const char* const kNames[kResourceTypeCount] = {"unknown", "texture", "animation",
                                                           "effect", "stream"};
    return type >= 0 && type < kResourceTypeCount ? kNames[type] : "invalid";
}

const char* ResourceElementName(int type) {
    static const char* const kNames[kResourceTypeCount] = {"resource", "texture", "animation",
                                                           "effect", "stream"};
    return type >= 0 && type < kResourceTypeCount ? kNames[type] : nullptr;
}

}  // namespace res
