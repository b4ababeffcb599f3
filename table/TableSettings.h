// The table's four user settings in section "GAME" of "Config.ini": sound, window on top,
// window flashing on the own turn, start maximised. The file is shared with the frame:
// saving keeps every other section and key.
#pragma once

#include <string>

namespace table {

struct TableSettings {
    long sound = 1;
    long windowTop = 0;
    long windowFlash = 1;
    long startMaximized = 0;

    // Reads the four keys; a missing key reads 0. A file that cannot be loaded turns sound
    // and start-maximised on and leaves the others as they are.
    void Load(const std::string& path);
    // Writes the four keys once each over the file's own content (an empty document when
    // the file is missing). A file that cannot be written stays as it was.
    bool Save(const std::string& path) const;

    // The settings dialog's switches as bits: 1 sound, 2 window top, 4 window flash.
    int DialogBits() const;
    void ApplyDialogBits(int bits);
};

// The settings of one table and the two moments they reach the file: the window closed with
// no game running, or the exit prompt confirmed. Leaving on any other path stores nothing.
class TableConfig {
public:
    // Reads the settings from the file at path.
    explicit TableConfig(std::string path);

    TableSettings& Settings() { return settings_; }
    const TableSettings& Settings() const { return settings_; }

    // The user closes the window. A player (own mode 1 or 2) in a running game is asked
    // first: false keeps the window open for the exit prompt. Otherwise the settings are
    // saved, start-maximised taken from the window's state now, and the window may close.
    bool QueryExit(int ownMode, bool gameRunning, bool maximized);
    // The exit prompt's answer: OK (1) saves as above and answers true, the caller then
    // switches the own seat to auto-play and quits; any other answer changes nothing.
    bool OnExitPrompt(int answer, bool maximized);

private:
    void Save(bool maximized);

    std::string path_;
    TableSettings settings_;
};

inline constexpr const char* kConfigFileName = "Config.ini";
inline constexpr const char* kGameSection = "GAME";

}  // namespace table
