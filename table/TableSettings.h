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

inline constexpr const char* kConfigFileName = "Config.ini";
inline constexpr const char* kGameSection = "GAME";

}  // namespace table
