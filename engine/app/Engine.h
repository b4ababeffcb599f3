// Engine start and release. EngineInit checks the version, sets the module and work
// directories, opens the log, creates the handle pools, starts the sound module, loads
// the Flash module and installs its show host (the show pool's factory and the painter's
// show drawer), and seeds the random generator; EngineShutdown undoes it. Only the
// application base calls them.
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"

namespace app {

// 2.6.1016 as major << 24 | minor << 16 | build.
inline constexpr DWORD EngineVersion = (2u << 24) | (6u << 16) | 1016u;

struct EngineInitParams {
    std::int32_t noLog = 0;                 // non-zero: no log file, LogPrintf does nothing
    std::int32_t reserved = 0;              // not used
    std::int32_t soundOn = 0;               // load the sound module
    std::int32_t flashOn = 0;               // load the Flash module
    const char* logName = nullptr;          // none: the program's name
    const char* soundModulePath = nullptr;  // none or "": "BASS.DLL"
    const char* flashModulePath = nullptr;  // none: "flash.ocx"

    void Clear() { *this = EngineInitParams{}; }
};

// Output frequency the sound module is started with.
inline constexpr DWORD kEngineSoundFrequency = 44100;

// False for another version (nothing logged), a log file that cannot be created, pools
// that cannot be created or a sound module that cannot be started. A failed start leaves
// what it opened to EngineShutdown. Params none counts as all zero; instance none means the
// program's own module (GetModuleHandleA(nullptr)).
bool EngineInit(DWORD version, HINSTANCE instance, const EngineInitParams* params,
                const char* banner);
// Logs the text (when given), detaches the packs, removes the show host, frees the Flash and
// sound modules and closes the log. Returns 1.
int EngineShutdown(const char* text);

}  // namespace app
