/*
 * Keeps one process-wide module and a support flag in a function-local static made on first use.
 * LoadFlashModule sets the flag before it opens anything, so shows can count as supported while
 * GetFlashModule still returns null.
 */
#include "engine/media/FlashModule.h"

#include "platform/flash/FlashModule.h"
#include "platform/module/Module.h"

namespace media {

namespace {

struct FlashState {
    platform::Module module;
    bool showsSupported = false;
};

FlashState& State() {
    static FlashState state;
    return state;
}

}  // namespace

int LoadFlashModule(const char* path) {
    FlashState& s = State();
    s.showsSupported = true;
    // The default name's own result is ignored.
    if (!(path && *path && s.module.Open(path))) s.module.Open(flash::kModuleName);
    return 1;
}

int FreeFlashModule() {
    FlashState& s = State();
    s.module.Close();
    s.showsSupported = false;
    return 1;
}

bool AreShowsSupported() {
    return State().showsSupported;
}

const platform::Module* GetFlashModule() {
    const FlashState& s = State();
    return s.module.IsOpen() ? &s.module : nullptr;
}

}  // namespace media
