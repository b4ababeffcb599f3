// The game the frame's suites register: a 1024 x 768 window of four players.
#pragma once

#include <cstring>

#include "frame/app/GameDescriptor.h"

inline GameDescriptor FourPlayerDescriptor(const char* gameName) {
    GameDescriptor d{};
    std::strcpy(d.resourceFile, "resource.xml");
    std::strcpy(d.gameName, gameName);
    d.titleBarHeight = 25;
    d.rightPanelWidth = 219;
    d.windowWidth = 1024;
    d.windowHeight = 768;
    d.adHeight = 250;
    d.playerCount = 4;
    return d;
}
