/*
 * Turns a face name into at most three font files through fontconfig, best first. ResolveFontFace
 * looks the name up in a cache behind a mutex and calls Match only for a name not seen before.
 * Match builds a pattern of preferred families, has fontconfig sort the installed fonts by it, and
 * copies path, index and family out of the result before freeing it.
 */
#include "engine/gfx/FontResolver.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

#include "platform/win/Text.h"

namespace gfx {
namespace {

// Families tried for the Song-style faces, then for the Hei-style ones. Faces installed under
// their own names come first; the free CJK faces follow.
const char* const kSongFamilies[] = {
    "SimSun",
    "NSimSun",
    "AR PL SungtiL GB",
    "AR PL UMing CN",
    "Noto Serif CJK SC",
    "WenQuanYi Zen Hei Mono",
    "WenQuanYi Zen Hei",
    "Noto Sans CJK SC",
};
const char* const kHeiFamilies[] = {
    "SimHei", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "WenQuanYi Zen Hei Mono", "AR PL UMing CN",
};

struct Alias {
    const char* face;  // as the code names it, code page 936
    bool hei;
};

const Alias kAliases[] = {
    {"宋体", false},    {"新宋体", false}, {"SimSun", false},
    {"NSimSun", false}, {"黑体", true},    {"SimHei", true},
};

// A face counts as Chinese only when its character set has both U+4E2D and U+6587; a font without
// a character set does not count. The set still belongs to the font pattern, so it is not freed
// here.
bool CoversChinese(FcPattern* font) {
    FcCharSet* set = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &set) == FcResultMatch &&
           FcCharSetHasChar(set, 0x4E2D) && FcCharSetHasChar(set, 0x6587);
}

std::vector<FontFile> Match(const char* faceCp936) {
    std::vector<FontFile> files;
    if (!FcInit()) return files;
    FcPattern* pattern = FcPatternCreate();
    const Alias* alias = nullptr;
    // The comparison is byte for byte, so a name in other letter case is no alias and takes the
    // else branch below.
    for (const Alias& a : kAliases)
        if (std::strcmp(a.face, faceCp936) == 0) alias = &a;
    if (alias) {
        const std::span<const char* const> families =
            alias->hei ? std::span<const char* const>(kHeiFamilies) : kSongFamilies;
        for (const char* family : families)
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    } else {
        // Fontconfig takes UTF-8. The requested family goes in first and the Song families after
        // it, because the order of adding is the order of preference.
        const std::string utf8 = platform::Cp936ToUtf8(faceCp936);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
        for (const char* family : kSongFamilies)
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    }
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcCharSet* coverage = nullptr;
    // FcTrue leaves out fonts that add no characters to those sorted before them.
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, &coverage, &result);
    if (coverage) FcCharSetDestroy(coverage);
    FcPatternDestroy(pattern);
    if (!sorted) return files;
    // Covering faces first, in fontconfig's order; a face without Chinese only when there is
    // no other, so that Latin text still draws.
    for (int pass = 0; pass < 2 && files.empty(); ++pass) {
        for (int i = 0; i < sorted->nfont && files.size() < 3; ++i) {
            FcPattern* font = sorted->fonts[i];
            if (pass == 0 && !CoversChinese(font)) continue;
            FcChar8* file = nullptr;
            int index = 0;
            FcChar8* family = nullptr;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FcPatternGetString(font, FC_FAMILY, 0, &family);
            FontFile f{reinterpret_cast<const char*>(file), index,
                       family ? reinterpret_cast<const char*>(family) : ""};
            bool seen = false;
            for (const FontFile& g : files) seen |= g.path == f.path && g.index == f.index;
            if (!seen) files.push_back(std::move(f));
        }
    }
    FcFontSetDestroy(sorted);
    return files;
}

}  // namespace

std::vector<FontFile> ResolveFontFace(const char* faceCp936) {
    static std::mutex lock;
    static std::map<std::string, std::vector<FontFile>> cache;
    std::lock_guard<std::mutex> guard(lock);
    const std::string key = faceCp936 ? faceCp936 : "";
    auto it = cache.find(key);
    // An empty result is stored too, so a name that found nothing is not searched again. Match
    // runs under the lock, so other callers wait for it.
    if (it == cache.end()) it = cache.emplace(key, Match(key.c_str())).first;
    return it->second;
}

}  // namespace gfx
