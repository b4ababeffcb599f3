/*
 * Ties handles in the show pool to the installed factory, which makes and destroys the shows. A
 * show passes through allocation, creation and pool entry, and a failure at either later stage
 * hands it back to the factory.
 */
#include "engine/core/ShowHandles.h"

#include "engine/core/Log.h"

namespace core {

namespace {

ShowFactory* g_factory = nullptr;

}  // namespace

ShowFactory* SetShowFactory(ShowFactory* factory) {
    ShowFactory* previous = g_factory;
    g_factory = factory;
    return previous;
}

HSHOW CreateShow() {
    if (!g_factory || !g_factory->ShowsSupported()) {
        LogPrintf(0, "Can't support show!");
        return 0;
    }
    media::FlashShow* show = g_factory->NewShow();
    if (!show || !g_factory->CreateShow(show)) {
        if (show) g_factory->DeleteShow(show);
        LogPrintf(0, "Can't create or init show!");
        return 0;
    }
    const int handle = ShowPool().Add(show);
    if (handle <= 0) {
        g_factory->DeleteShow(show);
        return 0;
    }
    return handle;
}

void FreeShow(HSHOW handle) {
    media::FlashShow* show = ShowPool().Get(handle);
    // Removal comes before deletion, so the pool never offers a deleted show through this handle.
    if (!show || !ShowPool().Remove(handle)) return;
    if (g_factory) g_factory->DeleteShow(show);
}

media::FlashShow* GetShow(HSHOW handle) {
    return ShowPool().Get(handle);
}

}  // namespace core
