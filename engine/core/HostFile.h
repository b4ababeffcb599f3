// Files named by Windows path strings. The program keeps its paths in the Windows form
// ('\\' or '/' separators, an optional drive "X:"); the conversion to a host path happens
// here, at the OS call: the drive is dropped (it names the root of the one file system),
// '\\' becomes '/', and a component that does not exist with the exact case is looked up
// again without regard to ASCII case, so "Data\\minganci.txt" finds data/MINGANCI.TXT.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace core {

// The host path of a Windows path string. Components are matched case-insensitively
// where the exact name does not exist; the first component that matches nothing and
// everything after it are kept as given (so a file about to be created keeps its name).
std::string ToHostPath(std::string_view windowsPath);

// Whether the path names an existing directory (resp. regular file).
bool IsHostDirectory(std::string_view windowsPath);
bool IsHostFile(std::string_view windowsPath);

// A file opened for reading. Only regular files count as opened: a directory of the
// same name fails the open.
class HostFile {
public:
    static std::optional<HostFile> OpenRead(std::string_view windowsPath);

    std::uint64_t Size() const { return size_; }
    // Reads up to out.size() bytes from the current position; returns the count read.
    std::size_t Read(std::span<std::byte> out);

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    HostFile(std::FILE* f, std::uint64_t size) : file_(f), size_(size) {}

    std::unique_ptr<std::FILE, Closer> file_;
    std::uint64_t size_ = 0;
};

// fopen on the host path of a Windows path string.
std::FILE* OpenHostStream(std::string_view windowsPath, const char* mode);

}  // namespace core
