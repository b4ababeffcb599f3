#include "table/TableSettings.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "engine/core/HostFile.h"
#include "engine/core/IniFile.h"

using namespace core;

namespace table {

namespace {

struct IniRelease {
    void operator()(IniFile* ini) const { ini->Release(); }
};
using IniPtr = std::unique_ptr<IniFile, IniRelease>;

constexpr const char* kSound = "SND";
constexpr const char* kWindowTop = "WNDTOP";
constexpr const char* kWindowFlash = "WNDFLASH";
constexpr const char* kStartMaximized = "MAXWND";

}  // namespace

void TableSettings::Load(const std::string& path) {
    const IniPtr ini(CreateIniFile());
    if (!ini) return;
    if (!ini->LoadFile(path.c_str(), 0)) {
        sound = 1;
        startMaximized = 1;
        return;
    }
    sound = ini->GetLong(kGameSection, kSound, 0);
    windowTop = ini->GetLong(kGameSection, kWindowTop, 0);
    windowFlash = ini->GetLong(kGameSection, kWindowFlash, 0);
    startMaximized = ini->GetLong(kGameSection, kStartMaximized, 0);
}

bool TableSettings::Save(const std::string& path) const {
    const IniPtr ini(CreateIniFile());
    if (!ini) return false;
    ini->LoadFile(path.c_str(), 0);
    const auto set = [&](const char* key, long value) {
        return ini->SetLong(kGameSection, key, static_cast<LONG>(value)) != FALSE;
    };
    if (!set(kSound, sound) || !set(kWindowTop, windowTop) || !set(kWindowFlash, windowFlash) ||
        !set(kStartMaximized, startMaximized))
        return false;
    // The file as the system names it (the program's paths are in Windows form); a link is
    // followed, so that the file it names takes the new content.
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target = ToHostPath(path);
    const bool exists = fs::exists(target, error);
    fs::perms permissions = fs::perms::unknown;
    if (exists) {
        if (fs::path real = fs::canonical(target, error); !error) target = std::move(real);
        permissions = fs::status(target, error).permissions();
        // A file that this user may not write stays as it is.
        std::FILE* writable = std::fopen(target.c_str(), "r+");
        if (!writable) return false;
        std::fclose(writable);
    }
    // Written beside the file and moved over it, so that a failed write leaves the old file;
    // the new file keeps the old one's permissions. Its name is this process's own: another
    // program saving the shared file at the same moment writes a file of its own, and neither
    // writes into nor moves the other's half-written one.
    static std::atomic<unsigned> saves{0};
    const fs::path temporary = target.string() + ".new." + std::to_string(::getpid()) + "." +
                               std::to_string(saves.fetch_add(1));
    if (!ini->Save(temporary.c_str())) {
        fs::remove(temporary, error);
        return false;
    }
    if (permissions != fs::perms::unknown) fs::permissions(temporary, permissions, error);
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

int TableSettings::DialogBits() const {
    return (sound ? 1 : 0) | (windowTop ? 2 : 0) | (windowFlash ? 4 : 0);
}

void TableSettings::ApplyDialogBits(int bits) {
    sound = (bits & 1) ? 1 : 0;
    windowTop = (bits & 2) ? 1 : 0;
    windowFlash = (bits & 4) ? 1 : 0;
}

TableConfig::TableConfig(std::string path) : path_(std::move(path)) {
    settings_.Load(path_);
}

bool TableConfig::QueryExit(int ownMode, bool gameRunning, bool maximized) {
    if ((ownMode == 1 || ownMode == 2) && gameRunning) return false;
    Save(maximized);
    return true;
}

bool TableConfig::OnExitPrompt(int answer, bool maximized) {
    if (answer != 1) return false;
    Save(maximized);
    return true;
}

void TableConfig::Save(bool maximized) {
    settings_.startMaximized = maximized ? 1 : 0;
    settings_.Save(path_);  // a file that cannot be written stays as it was
}

}  // namespace table
