#include "frame/app/WinMain.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/gfx/FontResolver.h"
#include "frame/app/EngineHost.h"
#include "frame/app/GameApp.h"
#include "frame/app/GameDescriptor.h"
#include "frame/net/NetLibrary.h"
#include "platform/crash/CrashHandler.h"
#include "platform/module/Module.h"
#include "platform/win/ProcessArguments.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

using namespace core;
using namespace app;

namespace {

// OLE: nothing to initialise on this platform; the calls keep the start's order.
constexpr LONG kOleOk = 0;
LONG OleInitialize(void*) {
    return kOleOk;
}
void OleUninitialize() {}

constexpr char kDumpName[] = "_crash";
constexpr char kSoundModule[] = "bass.dll";
// The face of the loading dialog's text, which the frame uses as well.
constexpr char kDialogFace[] = "宋体";

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand) {
    platform::crash::InstallCrashHandler(kDumpName, false);
    // A file that may not grow any further (the process's file-size limit) fails its write
    // as a full disk does, instead of ending the process by the limit's signal: the log and
    // the settings lose what does not fit, and the program goes on and shuts down in order.
    std::signal(SIGXFSZ, SIG_IGN);
    // The font library's first lookup reads its whole configuration and font cache; done
    // here beside the engine's start, the loading dialog finds the face resolved already.
    const std::jthread fontLookup([] { gfx::ResolveFontFace(kDialogFace); });
    if (OleInitialize(nullptr) != kOleOk) return kStartupOleFailed;

    // By bare name: the module search begins in the program's own directory. The log is
    // not open yet, so the line also goes to the standard error.
    NetLibrary network;
    const char* networkName = MakeAppPath(NetLibrary::kModuleName);
    if (!network.Load(networkName)) {
        LogPrintf(0, "LoadLibrary %s error", networkName);
        std::fprintf(stderr, "LoadLibrary %s error\n", networkName);
        OleUninitialize();
        return kStartupNetworkLibraryFailed;
    }
    platform::crash::ReassertCrashHandler();

    int status = kStartupOk;
    {
        // The top element reads the command line itself, as the process was started.
        EngineHost services(platform::ProcessArguments());
        GameApp app(services);
        const GameDescriptor& descriptor = GetGameDescriptor();
        EngineInitParams params;
        params.Clear();
        params.noLog = descriptor.noLog;
        params.soundOn = descriptor.soundOn;
        params.flashOn = 1;
        char soundModule[kMaxPath];
        params.soundModulePath = MakeAppPath(kSoundModule, soundModule);
        // The sound module and the libraries it brings take a while to map: they are mapped
        // on a thread while the engine opens its log, so that the engine's own load of the
        // module finds them in place. Only the mapping moves; the engine's start still
        // reports a missing or unusable module itself, in its place.
        platform::Module soundPreload;
        std::jthread soundMapping;
        if (params.soundOn)
            soundMapping = std::jthread([&] { soundPreload.Open(params.soundModulePath); });

        if (app.Init(instance, &params, nullptr)) {
            platform::crash::ReassertCrashHandler();
            HWND window = app.CreateFramework(descriptor.gameName, descriptor.windowWidth,
                                              descriptor.windowHeight, kMainWindowStyle, nullptr);
            if (!window)
                status = kStartupWindowFailed;
            else if (!app.Run(window, 0, 0, 30, 1))
                status = kStartupFrameworkFailed;
            app.CloseFramework(window);
        } else {
            status = app.LastFailure() == GameApp::Failure::kResources ? kStartupResourcesFailed
                                                                       : kStartupEngineFailed;
        }
        app.ReleaseLoadingDialog();
        // The failing step's line also goes to the terminal, in UTF-8.
        if (status != kStartupOk) {
            const std::string line = platform::Cp936ToUtf8(LastLogLine());
            if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
        }
        app.Exit(nullptr);
    }
    network.Unload();
    OleUninitialize();
    return status;
}
