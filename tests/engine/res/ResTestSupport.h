// Shared fixtures of the resource tests: a scratch program directory with the engine's log
// open in it, and recording loaders that stand in for textures and sounds.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/res/ResourceLoaders.h"

namespace restest {

class ScratchProgram {
public:
    ScratchProgram() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "res-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        core::SetProgramFilePath(dir_ + "/Game");
        core::SetWorkDirectory(dir_.c_str());
        core::CreateLogger("res", false, false);
    }
    ~ScratchProgram() {
        core::DestroyLogger();
        core::SetWorkDirectory("");
        core::SetProgramFilePath("");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchProgram(const ScratchProgram&) = delete;
    ScratchProgram& operator=(const ScratchProgram&) = delete;

    const std::string& Dir() const { return dir_; }
    // Writes a file below the directory; returns its name.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const auto path = std::filesystem::path(dir_) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return name;
    }
    std::string Log() const {
        std::ifstream in(dir_ + "/res~0.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    // Whether a whole log line holds exactly this text.
    bool LoggedLine(const std::string& text) const { return HasLine(Log(), text); }
    static bool HasLine(const std::string& log, const std::string& text) {
        const std::string head = "] " + text;
        for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
            const size_t end = at + head.size();
            if (end < log.size() && (log[end] == '\r' || log[end] == '\n')) return true;
        }
        return false;
    }

private:
    std::string dir_;
};

// Loaders over files of the form "TEX <w> <h>" (textures) and "SND" (effects and streams);
// every object gets a new number, and the counters show what was loaded and released.
struct FakeObjects {
    static FakeObjects& Get() {
        static FakeObjects f;
        return f;
    }
    int next = 1;
    std::map<int, std::pair<int, int>> textures;  // live handle -> size
    int textureLoads = 0;                         // every attempt, also one that fails
    int texturesLoaded = 0, texturesFreed = 0, soundsFreed = 0;

    static std::string Content(const void* data, DWORD size) {
        if (size) return std::string(static_cast<const char*>(data), size);
        DWORD n = 0;
        core::FileBufferPtr file(core::LoadFile(static_cast<const char*>(data), &n));
        return file ? std::string(reinterpret_cast<const char*>(file.get()), n) : std::string();
    }
    static core::HTEXTURE LoadTexture(const void* data, DWORD size) {
        int w = 0, h = 0;
        ++Get().textureLoads;
        const std::string c = Content(data, size);
        if (std::sscanf(c.c_str(), "TEX %d %d", &w, &h) != 2) return 0;
        FakeObjects& f = Get();
        ++f.texturesLoaded;
        f.textures[f.next] = {w, h};
        return f.next++;
    }
    static void FreeTexture(core::HTEXTURE t) {
        Get().textures.erase(t);
        ++Get().texturesFreed;
    }
    static int Width(core::HTEXTURE t) {
        return Get().textures.count(t) ? Get().textures[t].first : 0;
    }
    static int Height(core::HTEXTURE t) {
        return Get().textures.count(t) ? Get().textures[t].second : 0;
    }
    static DWORD LoadSound(const void* data, DWORD size) {
        return Content(data, size).rfind("SND", 0) == 0 ? static_cast<DWORD>(Get().next++) : 0;
    }
    static void FreeSound(DWORD) { ++Get().soundsFreed; }

    static res::ResourceLoaders Loaders() {
        return res::ResourceLoaders{core::LoadFile, core::FreeFileBuffer,
                                    LoadTexture,    FreeTexture,
                                    Width,          Height,
                                    LoadSound,      FreeSound,
                                    LoadSound,      FreeSound};
    }
};

}  // namespace restest
