/*
 * Keeps the module and work directories as process-wide strings and builds paths against them.
 * SetModuleInstance derives the module directory from the program file path, and
 * SetWorkDirectory(nullptr) copies it, so the first must run before the second. The string form of
 * CombinePath resolves components; its buffer form and MakeAppPath add fixed-size storage around
 * it. ResolvePath only joins, so "." and ".." stay in its result.
 */
#include "engine/core/Paths.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/HostFile.h"
#include "platform/module/Module.h"

namespace core {

namespace {

std::string g_programFile;  // override of the program file path; empty: the real one
HINSTANCE g_instance = nullptr;
std::string g_moduleDir;
std::string g_workDir;
// The results handed out in shared buffers, one set per thread: the thread that reads
// pictures ahead resolves its file names while the main thread resolves its own.
thread_local char g_appPath[kMaxPath];
thread_local char g_combined[kMaxPath];
thread_local char g_resolved[kMaxPath];

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// At most 259 characters fit beside the zero. A longer text leaves an empty string instead of a
// cut path, which could name a different file.
bool StoreInBuffer(std::string_view text, char* out) {
    if (text.size() >= kMaxPath) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return true;
}

}  // namespace

std::string GetProgramFilePath(HINSTANCE) {
    if (!g_programFile.empty()) return g_programFile;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return platform::Module::ProgramDirectory();
    return exe.string();
}

void SetProgramFilePath(std::string_view path) {
    g_programFile.assign(path);
}

void SetModuleInstance(HINSTANCE module) {
    g_instance = module;
    const std::string file = GetProgramFilePath(module);
    const std::size_t cut = file.find_last_of("\\/");
    // Keeping the separator lets names be appended directly: "/opt/game/run" gives "/opt/game/".
    g_moduleDir = cut == std::string::npos ? std::string() : file.substr(0, cut + 1);
}

HINSTANCE GetModuleInstance() {
    return g_instance;
}

const char* GetModuleDirectory() {
    return g_moduleDir.c_str();
}

const char* GetWorkDirectory() {
    return g_workDir.c_str();
}

bool SetWorkDirectory(const char* path) {
    if (!path) {
        g_workDir = g_moduleDir;
        return true;
    }
    std::string dir(path);
    if (dir.empty()) {
        g_workDir.clear();
        return true;
    }
    const bool drive = dir.size() >= 2 && dir[1] == ':';
    if (!drive && !IsSeparator(dir[0])) return false;
    while (!dir.empty() && IsSeparator(dir.back())) dir.pop_back();
    // A path made only of separators is empty by now and is refused. The added 1 counts the
    // separator appended below, so 258 characters is the longest accepted.
    if (dir.empty() || dir.size() + 1 >= kMaxPath) return false;
    if (!core::IsHostDirectory(dir)) return false;
    std::replace(dir.begin(), dir.end(), '/', '\\');
    g_workDir = dir + '\\';
    return true;
}

// Leading components of relative are consumed one by one while b, the base without its drive,
// shrinks or grows and keeps its trailing separator. For "..\a\b.txt" on "C:\x\y", b starts as
// "\x\y\", ".." cuts it to "\x\", "a" makes it "\x\a\", and the rest gives "C:\x\a\b.txt".
std::string CombinePath(std::string_view relative, std::string_view base) {
    if (relative.size() >= 2 && relative[1] == ':') return std::string(relative);
    const bool back =
        relative.find('\\') != std::string_view::npos || base.find('\\') != std::string_view::npos;
    const char sep = back ? '\\' : '/';

    std::string drive;
    std::string b(base);
    if (b.size() >= 2 && b[1] == ':') {
        drive = b.substr(0, 2);
        b.erase(0, 2);
    }
    if (!b.empty() && !IsSeparator(b.back())) b += sep;

    std::string_view a = relative;
    // Once a relative base is used up, further ".." components stay in the result: "../../f" on
    // "x" gives "../f".
    while (!b.empty()) {
        const std::size_t at = a.find_first_of("\\/");
        // The last component has no separator after it and is appended as written.
        if (at == std::string_view::npos) break;
        const std::string_view part = a.substr(0, at);
        a.remove_prefix(at + 1);
        if (part.empty()) {
            b += sep;
            break;
        }
        if (part == "..") {
            // b ends with a separator; its last component lies before that one.
            const std::size_t end = b.size() - 1;
            // With b only a separator, end - 1 would wrap around and search the whole string.
            const std::size_t prev = end == 0 ? std::string::npos : b.find_last_of("\\/", end - 1);
            const std::size_t start = prev == std::string::npos ? 0 : prev + 1;
            const std::string_view last(b.data() + start, end - start);
            // A base that already ends in ".." has no name to cancel, so another ".." is added.
            if (last == "..") {
                b += "..";
                b += sep;
            } else if (last.empty() && start == 0) {
                // ".." at the root stays at the root.
            } else {
                b.erase(start);
            }
            continue;
        }
        if (part == ".") continue;
        b.append(part);
        b += sep;
        // The first ordinary name ends the resolving; whatever follows it is appended untouched.
        break;
    }
    std::string result = drive + b + std::string(a);
    const char other = back ? '/' : '\\';
    std::replace(result.begin(), result.end(), other, sep);
    return result;
}

const char* CombinePath(const char* relative, const char* base, char* out) {
    if (!relative) relative = "";
    if (!base) base = "";
    if (std::strlen(relative) >= 2 && relative[1] == ':') return relative;
    char* target = out ? out : g_combined;
    StoreInBuffer(CombinePath(std::string_view(relative), std::string_view(base)), target);
    return target;
}

// Has its own buffer, so a CombinePath call without out does not overwrite the result. A name with
// a drive comes back as the caller's own pointer, which may be out itself; the comparison avoids
// copying a buffer onto itself.
const char* MakeAppPath(const char* name, char* out) {
    const char* result = CombinePath(name, g_workDir.c_str(), g_appPath);
    if (out && result != out) StoreInBuffer(result, out);
    return result;
}

bool IsAbsolutePath(std::string_view name) {
    return (!name.empty() && IsSeparator(name[0])) || (name.size() >= 2 && name[1] == ':');
}

// The path is built in a separate string first, so name may point into the shared buffer. An empty
// name gives the work directory.
const char* ResolvePath(const char* name) {
    const std::string_view n = name ? name : "";
    std::string path = IsAbsolutePath(n) ? std::string(n) : g_workDir + std::string(n);
    std::replace(path.begin(), path.end(), '/', '\\');
    StoreInBuffer(path, g_resolved);
    return g_resolved;
}

}  // namespace core
