// The client executable: binds start-up to the engine and enters WinMain.
#include <string>
#include <vector>

#include "engine/core/BaseAppHost.h"
#include "engine/core/Engine.h"
#include "engine/media/FlashModule.h"
#include "engine/media/FlashShowHost.h"
#include "engine/media/Sound.h"
#include "frame/app/EngineHost.h"
#include "frame/app/WinMain.h"
#include "platform/win/Window.h"

int main(int argc, char** argv) {
    std::vector<std::string> tokens(argv, argv + argc);
    EngineHost host(tokens);
    SetBaseAppHost(&host);
    SetStartupServices(&host);
    SetEngineMediaHooks({InitSound, ShutdownSound, LoadFlashModule, FreeFlashModule});
    FlashShowHost flashShows;  // shows from the Flash module, drawn by the painter
    std::string commandLine;
    for (const std::string& token : tokens) commandLine += (commandLine.empty() ? "" : " ") + token;
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
