// Fixtures of the resource review tests: a scratch program directory with the engine's log
// open in it, and loaders that make textures ("TEX <w> <h>") and sounds ("SND") from files
// or memory and count what they load and release.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/res/ResourceLoaders.h"

namespace review {

// Points the engine's paths and log at a fresh temporary directory for as long as a Program lives,
// then undoes it in reverse order and removes the directory. The loaders in Objects keep their
// state in one process-wide record. Its handle counter, texture map and load count therefore carry
// on from test to test, so compare differences or reset them.
class Program {
public:
    Program() {
        // mkdtemp fills in the X's in place, so it needs a named, writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "resreview-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        SetProgramFilePath(dir_ + "/Review");
        SetWorkDirectory(dir_.c_str());
        CreateLogger("review", false, false);
    }
    ~Program() {
        DestroyLogger();
        SetWorkDirectory("");
        SetProgramFilePath("");
        std::error_code ec;
        // With an error_code a failed removal is not thrown out of the destructor.
        std::filesystem::remove_all(dir_, ec);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const std::string& Dir() const { return dir_; }
    void Write(const std::string& name, const std::string& bytes) const {
        const auto path = std::filesystem::path(dir_) / name;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before Write returns. A file of the same name is replaced.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string Log() const {
        std::ifstream in(dir_ + "/review~0.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Whether a whole log line holds exactly this text.
    bool LoggedLine(const std::string& text) const { return HasLine(Log(), text); }
    // The text must follow "] " and end at a line break: "Done" matches "] Done\n" but not "] Done
    // twice\n", nor a last line still without its break.
    static bool HasLine(const std::string& log, const std::string& text) {
        const std::string head = "] " + text;
        for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
            const size_t end = at + head.size();
            if (end < log.size() && (log[end] == '\r' || log[end] == '\n')) return true;
        }
        return false;
    }
    bool Logged(const std::string& part) const { return Log().find(part) != std::string::npos; }

private:
    std::string dir_;
};

struct Objects {
    static Objects& Get() {
        static Objects o;
        return o;
    }
    DWORD next = 100;
    std::map<DWORD, std::pair<int, int>> textures;
    int textureLoads = 0;

    // Size 0 means that data is a file path, not bytes. A file that cannot be loaded gives an
    // empty string, which both loaders then refuse.
    static std::string Content(const void* data, DWORD size) {
        if (size) return std::string(static_cast<const char*>(data), size);
        DWORD n = 0;
        FileBufferPtr file(LoadFile(static_cast<const char*>(data), &n));
        return file ? std::string(reinterpret_cast<const char*>(file.get()), n) : std::string();
    }
    static HTEXTURE LoadTexture(const void* data, DWORD size) {
        int w = 0, h = 0;
        // Counted before parsing, so refused loads count too.
        ++Get().textureLoads;
        if (std::sscanf(Content(data, size).c_str(), "TEX %d %d", &w, &h) != 2) return 0;
        const DWORD handle = Get().next++;
        Get().textures[handle] = {w, h};
        return handle;
    }
    static void FreeTexture(HTEXTURE t) { Get().textures.erase(t); }
    // A freed or unknown handle gives -1, which tells it from a loaded texture.
    static int Width(HTEXTURE t) { return Get().textures.count(t) ? Get().textures[t].first : -1; }
    static int Height(HTEXTURE t) {
        return Get().textures.count(t) ? Get().textures[t].second : -1;
    }
    static DWORD LoadSound(const void* data, DWORD size) {
        // Sounds draw on the textures' counter, so no sound shares a texture's handle.
        return Content(data, size).rfind("SND", 0) == 0 ? Get().next++ : 0;
    }
    static void FreeSound(DWORD) {}
    static ResourceLoaders Loaders() {
        return ResourceLoaders{LoadFile, FreeFileBuffer, LoadTexture, FreeTexture, Width,
                               Height,   LoadSound,      FreeSound,   LoadSound,   FreeSound};
    }
};

}  // namespace review
