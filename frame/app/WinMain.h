// The program's entry: starts the crash handler, OLE, the network library, the engine and
// the main window in a fixed order, runs the frame loop, and shuts everything down again
// in reverse. The process exit status says which step failed.
#pragma once

#include "platform/win/WinTypes.h"

// Exit status of the client process. A crash ends it with 128 + the signal number.
enum StartupStatus : int {
    kStartupOk = 0,
    kStartupOleFailed = 10,             // OLE could not be initialised
    kStartupNetworkLibraryFailed = 11,  // "Corvane.dll" or its entry points missing
    kStartupEngineFailed = 12,          // engine start: log, pools, sound module, manager
    kStartupResourcesFailed = 13,       // resource description or pre-loaded resources
    kStartupWindowFailed = 14,          // main window or its painter
    kStartupFrameworkFailed = 15,       // the top element or its creation
};

// Window style of the main window: popup, system menu, minimise box, double clicks.
inline constexpr DWORD kMainWindowStyle = 0x161;

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
