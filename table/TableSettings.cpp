#include "table/TableSettings.h"

#include <cstdio>
#include <memory>
#include <utility>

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
    // Written beside the file and moved over it, so that a failed write leaves the old file.
    const std::string temporary = path + ".new";
    if (!ini->Save(temporary.c_str())) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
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
