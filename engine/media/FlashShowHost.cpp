/*
 * Connects the show pool and the painter to FlashShow. The constructor installs this object and
 * keeps what the two setters return for the destructor to put back, so nested hosts must be
 * destroyed in reverse order.
 */
#include "engine/media/FlashShowHost.h"

#include <new>

#include "engine/media/FlashModule.h"
#include "engine/media/FlashShow.h"

using namespace core;
using namespace gfx;

namespace media {

FlashShowHost::FlashShowHost()
    : previousFactory_(SetShowFactory(this)), previousDrawer_(SetShowDrawer(this)) {}

FlashShowHost::~FlashShowHost() {
    SetShowFactory(previousFactory_);
    SetShowDrawer(previousDrawer_);
}

bool FlashShowHost::ShowsSupported() {
    return AreShowsSupported();
}

FlashShow* FlashShowHost::NewShow() {
    return new (std::nothrow) FlashShow();
}

bool FlashShowHost::CreateShow(FlashShow* show) {
    // Without a loaded module this is false even while ShowsSupported is true.
    return show->Create(GetFlashModule());
}

void FlashShowHost::DeleteShow(FlashShow* show) {
    show->Release();
    delete show;
}

void FlashShowHost::DrawShow(FlashShow& show, Texture& target, int x, int y) {
    show.Draw(&target, x, y, 0, 0, false);
}

}  // namespace media
