/*
 * Starts the engine's services one after another and releases them again, with the log opened
 * early so that later steps can report. EngineInit stops at the first required step that fails and
 * leaves the rest to EngineShutdown, which checks nothing about how far the start came.
 */
#include "engine/app/Engine.h"

#include <chrono>
#include <optional>

#include "engine/core/EnginePools.h"
#include "engine/core/Log.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/media/FlashModule.h"
#include "engine/media/FlashShowHost.h"
#include "engine/media/Sound.h"
#include "platform/win/DisplayLoss.h"
#include "platform/win/Window.h"

using namespace core;
using namespace media;

namespace app {

namespace {

// Milliseconds of a monotonic clock, as a 32-bit tick count.
std::uint32_t TickCount() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; it only feeds the
    // random seed.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// While the engine runs, the show pool makes its shows with the Flash module and the painter
// draws them through it.
std::optional<FlashShowHost>& FlashShows() {
    // The optional lets EngineInit and EngineShutdown decide when the host lives, instead of
    // leaving its end to program exit.
    static std::optional<FlashShowHost> host;
    return host;
}

}  // namespace

bool EngineInit(DWORD version, HINSTANCE instance, const EngineInitParams* params,
                const char* banner) {
    if (version != EngineVersion) return false;
    const EngineInitParams none;
    const EngineInitParams& p = params ? *params : none;

    SetModuleInstance(instance ? instance : GetModuleHandleA(nullptr));
    SetWorkDirectory(nullptr);

    if (!p.noLog) {
        if (!CreateLogger(p.logName, false, false)) return false;
    }
    platform::SetDisplayLostHandler(
        [] { LogPrintf(0, "Lost the connection to the display, the program ends!"); });
    if (banner) LogPrintf(0, "%s", banner);
    // The packed value 0x020603F8 splits into 2, 6 and 1016.
    LogPrintf(0, "Version: %d.%d.%d", static_cast<int>(EngineVersion >> 24),
              static_cast<int>((EngineVersion >> 16) & 0xFF),
              static_cast<int>(EngineVersion & 0xFFFF));

    if (!InitEnginePools()) return false;

    if (p.soundOn && !InitSound(p.soundModulePath, kEngineSoundFrequency)) return false;
    // The result is not checked, so the engine starts without Flash, while requested sound that
    // fails stops the start.
    if (p.flashOn) LoadFlashModule(p.flashModulePath);
    FlashShows().emplace();

    SetRandomSeed(TickCount());
    return true;
}

int EngineShutdown(const char* text) {
    if (text) LogPrintf(0, "%s", text);
    DetachAllPacks();
    FlashShows().reset();  // before the module its shows come from
    FreeFlashModule();
    ShutdownSound();
    // Closed last, so the releases above can still log.
    DestroyLogger();
    return 1;
}

}  // namespace app
