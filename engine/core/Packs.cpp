#include "engine/core/Packs.h"

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "config/BuildSettings.h"
#include "engine/core/Files.h"
#include "engine/core/HostFile.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace core {

namespace {

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

// One attached pack.
struct PackRecord {
    std::string name;      // the archive's path as ResolvePath gave it
    std::string password;  // empty: attached without one
    std::unordered_map<std::string, zip_uint64_t> entries;  // entry key -> entry index
    std::unique_ptr<zip_t, ZipCloser> archive;
    std::uint64_t archiveSize = 0;
    std::unique_ptr<PackRecord> next;  // the pack attached before this one
};

std::unique_ptr<PackRecord> g_packs;

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return MakeEntryKey(a) == MakeEntryKey(b);
}

// The index of the entry with that key, walking the archive from its start and noting
// every name passed that is not mapped yet.
std::optional<zip_uint64_t> FindEntry(PackRecord& pack, const std::string& key) {
    if (auto it = pack.entries.find(key); it != pack.entries.end()) return it->second;
    const zip_int64_t count = zip_get_num_entries(pack.archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* entryName = zip_get_name(pack.archive.get(), index, ZIP_FL_ENC_RAW);
        if (!entryName) continue;
        std::string entryKey = MakeEntryKey(entryName);
        const bool found = entryKey == key;
        pack.entries.try_emplace(std::move(entryKey), index);
        if (found) return index;
    }
    return std::nullopt;
}

// Whether an entry's sizes can be true: stored or deflated (the methods packs use), its
// data inside the archive, and no larger than that data can expand to, so a damaged
// directory never makes us allocate what the entry cannot hold.
bool IsPlausible(const zip_stat_t& stat, std::uint64_t archiveSize) {
    constexpr zip_uint64_t kMaxDeflateRatio = 1032;  // deflate's largest expansion
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    if ((stat.valid & needed) != needed || stat.comp_size > archiveSize) return false;
    if (stat.comp_method == ZIP_CM_STORE) return stat.size <= stat.comp_size;
    if (stat.comp_method == ZIP_CM_DEFLATE) return stat.size / kMaxDeflateRatio <= stat.comp_size;
    return false;
}

// The whole entry, or none when it cannot be delivered complete and intact. Its size is
// checked against the limit before anything is allocated or inflated.
BYTE* ReadEntry(PackRecord& pack, zip_uint64_t index, const std::string& key, DWORD* size) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(pack.archive.get(), index, 0, &stat) != 0 ||
        !IsPlausible(stat, pack.archiveSize))
        return nullptr;
    if (stat.size > build_settings::kMaxFileSize) {
        LogFileTooLarge(key.c_str(), stat.size);
        return nullptr;
    }
    const bool encrypted =
        (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    // An entry under an encryption the library cannot read (a damaged or foreign directory
    // says so) is refused here: the library's own refusal loses memory.
    if (encrypted && !zip_encryption_method_supported(stat.encryption_method, 0)) return nullptr;
    const char* password = encrypted && !pack.password.empty() ? pack.password.c_str() : nullptr;
    std::unique_ptr<zip_file_t, EntryCloser> entry(
        zip_fopen_index_encrypted(pack.archive.get(), index, 0, password));
    if (!entry) return nullptr;

    const auto n = static_cast<std::size_t>(stat.size);
    auto* buffer = static_cast<BYTE*>(std::malloc(n > 0 ? n : 1));
    if (!buffer) return nullptr;
    std::size_t got = 0;
    while (got < n) {
        const zip_int64_t r = zip_fread(entry.get(), buffer + got, n - got);
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    // Reading on to the end makes the library compare the entry's CRC.
    BYTE probe;
    const bool complete = got == n && zip_fread(entry.get(), &probe, 1) == 0;
    const bool closed = zip_fclose(entry.release()) == 0;
    if (!complete || !closed) {
        std::free(buffer);
        return nullptr;
    }
    if (size) *size = static_cast<DWORD>(n);
    return buffer;
}

}  // namespace

std::string MakeEntryKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c == '/')
            c = '\\';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    return key;
}

bool AttachPack(const char* path, const char* password) {
    const std::string name = ResolvePath(path ? path : "");
    if (name.empty()) return false;
    for (PackRecord* p = g_packs.get(); p; p = p->next.get())
        if (EqualsNoCase(p->name, name)) return false;
    const std::string host = core::ToHostPath(name);
    std::error_code ec;
    const std::uintmax_t archiveSize = std::filesystem::file_size(host, ec);
    if (ec) return false;
    int error = 0;
    zip_t* archive = zip_open(host.c_str(), ZIP_RDONLY, &error);
    if (!archive) return false;
    auto pack = std::make_unique<PackRecord>();
    pack->name = name;
    pack->password = password ? password : "";
    pack->archive.reset(archive);
    pack->archiveSize = archiveSize;
    pack->next = std::move(g_packs);
    g_packs = std::move(pack);
    return true;
}

void DetachAllPacks() {
    // Unlink one by one, so a long list does not recurse through the destructors.
    while (g_packs) g_packs = std::move(g_packs->next);
}

int CountAttachedPacks() {
    int n = 0;
    for (PackRecord* p = g_packs.get(); p; p = p->next.get()) ++n;
    return n;
}

BYTE* LoadFileFromPacks(const char* name, DWORD* size) {
    const std::string key = MakeEntryKey(name ? name : "");
    for (PackRecord* pack = g_packs.get(); pack; pack = pack->next.get()) {
        const auto index = FindEntry(*pack, key);
        if (!index) continue;
        if (BYTE* buffer = ReadEntry(*pack, *index, key, size)) return buffer;
        LogPrintf(0, "Can't load '%s' from packs '%s'.", key.c_str(), pack->name.c_str());
        return nullptr;
    }
    LogPrintf(0, "Can't find '%s' from all packs.", key.c_str());
    return nullptr;
}

}  // namespace core
