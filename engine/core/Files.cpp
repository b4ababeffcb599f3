/*
 * Loads whole files into memory and lists directories by wildcard. LoadFile looks on the local
 * disk first and turns to the packs only when no file opens there; LoadDataOrFile puts a choice
 * between memory and file in front of it. EnumFiles keeps its listing in g_search, so the program
 * has one search at a time.
 */
#include "engine/core/Files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "config/BuildSettings.h"
#include "engine/core/AsciiCase.h"
#include "engine/core/HostFile.h"
#include "engine/core/Log.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"

namespace core {

namespace {

// Sizes are 64-bit up to this check; every size that passes it fits the DWORD of the
// file interface.
static_assert(build_settings::kMaxFileSize <= 0xFFFFFFFFu, "file sizes are DWORDs");

// Reads a whole opened file into a new buffer of at least one byte; none on a short read
// or, with a line naming it, for a file over the size limit.
BYTE* ReadWhole(core::HostFile& file, const char* name, DWORD* size) {
    const std::uint64_t fileSize = file.Size();
    if (fileSize > build_settings::kMaxFileSize) {
        LogFileTooLarge(name, fileSize);
        return nullptr;
    }
    const std::size_t n = static_cast<std::size_t>(fileSize);
    // malloc(0) may return null, which would look like a failure; one byte lets an empty file
    // succeed with size 0.
    auto* buffer = static_cast<BYTE*>(std::malloc(n > 0 ? n : 1));
    if (!buffer) return nullptr;
    if (file.Read(std::span(reinterpret_cast<std::byte*>(buffer), n)) != n) {
        std::free(buffer);
        return nullptr;
    }
    if (size) *size = static_cast<DWORD>(n);
    return buffer;
}

// Windows wildcard match without regard to ASCII case.
bool MatchPattern(std::string_view pattern, std::string_view name) {
    // star remembers the last '*' and resume where its match ends in the name. For "*.txt" and
    // "a.b.txt", the first dot matches but 'b' fails against 't', so the star takes in more until
    // the second dot fits.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars may match nothing, so "a*" accepts "a".
    return p == pattern.size();
}

// next is the index of the name to hand out; active tells a search without matches from no search.
struct FileSearch {
    std::vector<std::string> names;
    std::size_t next = 0;
    bool active = false;
};
FileSearch g_search;

}  // namespace

BYTE* ReadFileToMemory(const char* path, DWORD* size) {
    if (!path || !*path) return nullptr;
    auto file = core::HostFile::OpenRead(path);
    if (!file) return nullptr;
    return ReadWhole(*file, path, size);
}

BYTE* LoadFile(const char* name, DWORD* size) {
    if (!name || !*name) return nullptr;
    const std::string path = ResolvePath(name);
    if (!path.empty()) {
        if (auto file = core::HostFile::OpenRead(path)) {
            if (BYTE* buffer = ReadWhole(*file, name, size)) return buffer;
            // A file that opens but cannot be read ends the load; the packs are not tried in its
            // place.
            LogPrintf(0, "Can't load '%s' from local disk.", name);
            return nullptr;
        }
    }
    // Absolute names are never looked up in the packs.
    if (IsAbsolutePath(name)) {
        LogPrintf(0, "Can't load '%s' from local disk.", name);
        return nullptr;
    }
    return LoadFileFromPacks(name, size);
}

void LogFileTooLarge(const char* name, std::uint64_t size) {
    LogPrintf(0, "'%s' holds %llu bytes, more than the %llu bytes a file may have: not read.", name,
              static_cast<unsigned long long>(size),
              static_cast<unsigned long long>(build_settings::kMaxFileSize));
}

void FreeFileBuffer(void* buffer) {
    std::free(buffer);
}

bool LoadDataOrFile(const void*& data, DWORD& size, FileBufferPtr& file) {
    // A non-zero size means data already points to the bytes; with zero, data is taken as a file
    // name.
    if (size != 0) return true;
    file.reset(LoadFile(static_cast<const char*>(data), &size));
    if (!file) return false;
    // The buffer belongs to file, so data is valid only as long as file keeps it.
    data = file.get();
    return true;
}

const char* EnumFiles(const char* pattern) {
    namespace fs = std::filesystem;
    if (pattern) {
        g_search = FileSearch{};
        const std::string resolved = ResolvePath(pattern);
        const std::size_t cut = resolved.find_last_of("\\/");
        const std::string dir =
            cut == std::string::npos ? std::string() : resolved.substr(0, cut + 1);
        std::string mask = resolved.substr(cut == std::string::npos ? 0 : cut + 1);
        // Windows takes "*.*" as every file, while MatchPattern would insist on a dot.
        if (mask == "*.*") mask.assign(1, '*');
        std::error_code ec;
        const std::string host = core::ToHostPath(dir.empty() ? "." : dir);
        for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code kind;
            if (!it->is_regular_file(kind)) continue;
            std::string fileName = it->path().filename().string();
            if (MatchPattern(mask, fileName)) g_search.names.push_back(std::move(fileName));
        }
        // Directory order is unspecified, so sorting makes the sequence repeatable.
        std::sort(g_search.names.begin(), g_search.names.end());
        g_search.active = true;
    }
    if (!g_search.active) return nullptr;
    if (g_search.next >= g_search.names.size()) {
        g_search = FileSearch{};
        return nullptr;
    }
    // The pointer belongs to g_search and dies when a new pattern is given or the end of the list
    // is reported.
    return g_search.names[g_search.next++].c_str();
}

}  // namespace core
