// The client executable: enters WinMain with the process's command line.
#include <string>

#include "frame/app/WinMain.h"
#include "platform/win/Termination.h"
#include "platform/win/Window.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 0; i < argc; ++i) commandLine += (i ? " " : "") + std::string(argv[i]);
    const int status =
        WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
    platform::EndTerminationGrace();
    return status;
}
