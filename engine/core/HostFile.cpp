/*
 * Turns the program's Windows path strings into host paths and opens or queries files through
 * them. ToHostPath is the one gate: the directory and file tests, HostFile::OpenRead and
 * OpenHostStream all convert with it before touching the disk. It returns at once when the
 * converted path exists as spelled, and otherwise walks the components, asking FindNoCase to
 * search the directory resolved so far. Nothing is cached, so each call sees the disk as it is
 * then.
 */
#include "engine/core/HostFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/AsciiCase.h"

namespace core {

namespace fs = std::filesystem;

namespace {

// The error_code overload keeps a failed lookup from throwing; it counts as not existing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

// The entry of directory dir whose name equals name without regard to case; of several,
// the smallest in byte order, so the choice does not depend on the directory's order.
std::optional<std::string> FindNoCase(const std::string& dir, std::string_view name) {
    std::error_code ec;
    // An empty dir means the first component of a relative path, so the current directory is
    // listed.
    fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec) return std::nullopt;
    std::optional<std::string> best;
    for (const fs::directory_entry& entry : it) {
        std::string candidate = entry.path().filename().string();
        if (EqualsNoCaseAscii(candidate, name) && (!best || candidate < *best)) best = candidate;
    }
    return best;
}

}  // namespace

std::string ToHostPath(std::string_view windowsPath) {
    std::string path(windowsPath);
    // The slash keeps the result rooted: "C:\\Data" gives "/Data", "C:Data" gives "/Data" too, and
    // "C:" alone gives "/".
    if (path.size() >= 2 && path[1] == ':') {
        path.erase(0, 2);
        if (path.empty() || (path[0] != '\\' && path[0] != '/')) path.insert(0, "/");
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || Exists(path)) return path;

    // Rebuild the path component by component, correcting the case where needed.
    std::string result = path[0] == '/' ? "/" : "";
    std::size_t pos = path[0] == '/' ? 1 : 0;
    bool matching = true;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string_view part(path.data() + pos, end - pos);
        const bool last = end == path.size();
        if (!part.empty()) {
            std::string next = result + std::string(part);
            // "." and ".." are left out because a directory listing does not contain them. Once a
            // component matches nothing, matching stays false and the later ones are copied
            // without searching.
            if (matching && part != "." && part != ".." && !Exists(next)) {
                if (auto found = FindNoCase(result, part))
                    next = result + *found;
                else
                    matching = false;
            }
            result = std::move(next);
            // Only a component with another after it gets a separator, and empty parts add
            // nothing, so a rebuilt "a//b" comes out as "a/b".
            if (!last) result += '/';
        } else if (!last && !result.empty() && result.back() != '/') {
            result += '/';
        }
        pos = end + 1;
    }
    return result;
}

bool IsHostDirectory(std::string_view windowsPath) {
    std::error_code ec;
    return fs::is_directory(fs::path(ToHostPath(windowsPath)), ec);
}

bool IsHostFile(std::string_view windowsPath) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(ToHostPath(windowsPath)), ec);
}

std::optional<HostFile> HostFile::OpenRead(std::string_view windowsPath) {
    const std::string host = ToHostPath(windowsPath);
    std::error_code ec;
    // Tested before fopen, which on POSIX systems can open a directory for reading.
    if (host.empty() || !fs::is_regular_file(fs::path(host), ec)) return std::nullopt;
    std::FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return std::nullopt;
    const std::uintmax_t size = fs::file_size(fs::path(host), ec);
    // No HostFile owns the stream yet, so this path has to close it by hand.
    if (ec) {
        std::fclose(f);
        return std::nullopt;
    }
    return HostFile(f, size);
}

std::size_t HostFile::Read(std::span<std::byte> out) {
    return std::fread(out.data(), 1, out.size(), file_.get());
}

// With a writing mode, a file that exists in another case is the one opened, so no second file
// differing only in case appears. The caller closes the stream.
std::FILE* OpenHostStream(std::string_view windowsPath, const char* mode) {
    const std::string host = ToHostPath(windowsPath);
    if (host.empty()) return nullptr;
    return std::fopen(host.c_str(), mode);
}

}  // namespace core
