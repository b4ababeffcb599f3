/*
 * Starts and releases the engine's core services, reaching sound and Flash only through the
 * function pointers in g_media. SetEngineMediaHooks therefore has to run before EngineInit when
 * sound is wanted.
 */
#include "engine/core/Engine.h"

#include <chrono>

#include "engine/core/EnginePools.h"
#include "engine/core/Log.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "platform/win/DisplayLoss.h"

namespace {

// EngineShutdown reads the hooks but does not clear them, so a later start uses the same set.
EngineMediaHooks g_media;

// Milliseconds of a monotonic clock, as a 32-bit tick count.
std::uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void SetEngineMediaHooks(const EngineMediaHooks& hooks) {
    // Replaces the whole set; a member left null in the new set removes the earlier hook.
    g_media = hooks;
}

bool EngineInit(DWORD version, HINSTANCE instance, const EngineInitParams* params,
                const char* banner) {
    if (version != EngineVersion) return false;
    const EngineInitParams none;
    // Without params the defaults in none apply, so p can be read below without null checks.
    const EngineInitParams& p = params ? *params : none;

    SetModuleInstance(instance);
    SetWorkDirectory(nullptr);

    if (!p.noLog) {
        if (!CreateLogger(p.logName, false, false)) return false;
    }
    platform::SetDisplayLostHandler(
        [] { LogPrintf(0, "Lost the connection to the display, the program ends!"); });
    if (banner) LogPrintf(0, "%s", banner);
    LogPrintf(0, "Version: %d.%d.%d", static_cast<int>(EngineVersion >> 24),
              static_cast<int>((EngineVersion >> 16) & 0xFF),
              static_cast<int>(EngineVersion & 0xFFFF));

    if (!InitEnginePools()) return false;

    if (p.soundOn) {
        if (!g_media.initSound) {
            // Serves only the log line; the hook below receives the caller's path unchanged.
            const char* path =
                p.soundModulePath && *p.soundModulePath ? p.soundModulePath : "BASS.DLL";
            LogPrintf(0, "Can't load sound module %s!", path);
            return false;
        }
        if (!g_media.initSound(p.soundModulePath, kEngineSoundFrequency)) return false;
    }
    // Flash is optional: a missing hook is passed over silently and a load result is not looked
    // at.
    if (p.flashOn && g_media.loadFlashModule) g_media.loadFlashModule(p.flashModulePath);

    SetRandomSeed(TickCount());
    return true;
}

int EngineShutdown(const char* text) {
    if (text) LogPrintf(0, "%s", text);
    DetachAllPacks();
    // Called whether or not the module was ever started, so both release hooks must cope with
    // that.
    if (g_media.freeFlashModule) g_media.freeFlashModule();
    if (g_media.shutdownSound) g_media.shutdownSound();
    DestroyLogger();
    return 1;
}
