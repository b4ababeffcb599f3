// Scripted scenes for the client's integration tests and for trying the client by hand: each
// fills a Scenario with a table setup and/or a timed script.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "tools/tableserver/TableServer.h"

namespace tableserver {

enum class Scene {
    Practice,           // the client and three computer players, games one after another
    Game,               // one game after the client's start press
    Onlooker,           // the client watches seat 2 of four computer players for one game
    JoinLeave,          // players join and leave the seats, an onlooker comes, asks to see the
                        // client's cards and goes
    Chat,               // chat lines and chat relays from the other players
    SystemTexts,        // system texts, a version warning, web addresses, a server text
    Drop,               // a game that the server drops after six plays
    Rejoin,             // the client joins a game twelve moves old (the running game's state)
    Malformed,          // records and packets of wrong lengths, then a broken packet header
    TableState,         // the client at seat 1: start-button flags, ready messages, a game's start
                        // and end, a player's new record, a leave, then the client's own leave
    WatchedPlayerGone,  // the client watches seat 2; another player leaves, then the watched one
};

// "practice", "game", "onlooker", "join-leave", "chat", "system-texts", "drop", "rejoin",
// "malformed", "table-state", "watched-gone".
std::optional<Scene> SceneByName(std::string_view name);

// Sets scenario.table and scenario.script for the scene; `step` spaces the script's steps.
void ApplyScene(Scene scene, Scenario& scenario,
                std::chrono::milliseconds step = std::chrono::milliseconds(500));

}  // namespace tableserver
