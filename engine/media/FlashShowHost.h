// Shows made real: while a FlashShowHost lives, the show pool makes its FlashShows with the
// loaded Flash module and the painter draws them through it. The program makes one at start.
#pragma once

#include "engine/core/ShowHandles.h"
#include "engine/gfx/ShowDrawer.h"

namespace media {

class FlashShowHost final : public core::ShowFactory, public gfx::ShowDrawer {
public:
    // Installs itself as the show factory and the show drawer.
    FlashShowHost();
    // Puts back what was installed before.
    ~FlashShowHost() override;
    FlashShowHost(const FlashShowHost&) = delete;
    FlashShowHost& operator=(const FlashShowHost&) = delete;

    bool ShowsSupported() override;
    FlashShow* NewShow() override;
    bool CreateShow(FlashShow* show) override;
    void DeleteShow(FlashShow* show) override;
    // The current frame at its movie size with its top-left corner at (x, y).
    void DrawShow(FlashShow& show, gfx::Texture& target, int x, int y) override;

private:
    core::ShowFactory* previousFactory_;
    gfx::ShowDrawer* previousDrawer_;
};

}  // namespace media
