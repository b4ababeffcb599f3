// The game's registration: its descriptor, filled during static initialisation and handed
// to the frame before start-up. Linked straight into the client, so that it is never
// dropped as an unreferenced object.
#include <cstring>

#include "frame/app/GameDescriptor.h"
#include "table/GameTable.h"
#include "table/LoadingDialog.h"

namespace {

GameDescriptor MakeDescriptor() {
    GameDescriptor d{};
    std::strcpy(d.resourceFile, "resource.xml");
    std::strcpy(d.gameName, "Qanfo");
    d.titleBarHeight = 25;
    d.rightPanelWidth = 219;
    d.windowWidth = 1024;
    d.windowHeight = 768;
    d.adHeight = 250;
    d.soundOn = 1;
    d.noLog = 0;
    d.playerCount = 4;
    d.createLoadingDialog = CreateLoadingDialog;
    d.destroyLoadingDialog = DestroyLoadingDialog;
    return d;
}

const GameCreator kCreator{CreateGameTable};

struct Registration {
    Registration() { RegisterGame(MakeDescriptor(), &kCreator); }
} const kRegistration;

}  // namespace
