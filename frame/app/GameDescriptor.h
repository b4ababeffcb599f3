// The record with which a game registers itself before start-up, and the function that
// makes its table view. One registration object per program fills the descriptor during
// static initialisation and hands it to RegisterGame, which copies it; the copy is
// read-only afterwards.
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"

class GameViewBase;

struct GameDescriptor {
    char resourceFile[260];  // resource description, "resource.xml"
    char gameName[260];      // caption of the main window (CP936)
    std::int32_t titleBarHeight;
    std::int32_t rightPanelWidth;
    std::int32_t windowWidth;  // client size of the main window
    std::int32_t windowHeight;
    std::int32_t adHeight;     // advertisement view in the right-hand panel
    std::int32_t soundOn;      // non-zero: the engine loads the sound module
    std::int32_t noLog;        // non-zero: the engine opens no log file
    std::int32_t playerCount;  // seats at a table
    // The loading dialog. Windows cannot exist before the window layer is up, so the
    // registration gives the functions that make it (hidden) and destroy it; start-up
    // calls each once.
    HWND (*createLoadingDialog)();
    void (*destroyLoadingDialog)();
};

struct GameCreator {
    // A newly allocated table view, or none when it cannot be allocated.
    GameViewBase* (*createView)();
};

// Copies the descriptor and keeps the creator (which must live for the process).
void RegisterGame(const GameDescriptor& descriptor, const GameCreator* creator);
// The registered descriptor (all zero before the registration) and creator (or none).
const GameDescriptor& GetGameDescriptor();
const GameCreator* GetGameCreator();
