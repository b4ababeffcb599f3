// Flash shows by handle (HSHOW). The show itself is the Flash host's; it plugs in through
// a ShowFactory, so the core needs nothing of it but its name.
#pragma once

#include "engine/core/EnginePools.h"

namespace media {
class FlashShow;
}  // namespace media

namespace core {

class ShowFactory {
public:
    virtual ~ShowFactory() = default;
    // Whether the Flash module was loaded (shows supported).
    virtual bool ShowsSupported() = 0;
    // A new show, not created yet; none when out of memory.
    virtual media::FlashShow* NewShow() = 0;
    // FlashShow::Create with the Flash module's handle.
    virtual bool CreateShow(media::FlashShow* show) = 0;
    // FlashShow::Release, then delete.
    virtual void DeleteShow(media::FlashShow* show) = 0;
};

// Installs the factory (none removes it); returns the previous one.
ShowFactory* SetShowFactory(ShowFactory* factory);

// A new, created show in the show pool, or 0: "Can't support show!" without shows
// support (or without a factory), "Can't create or init show!" when it cannot be made;
// a full pool gives 0 without a log line.
HSHOW CreateShow();
// Removes a valid handle from the pool, releases and deletes its show; others are ignored.
void FreeShow(HSHOW show);
media::FlashShow* GetShow(HSHOW show);

inline PoolView<media::FlashShow> ShowPool() {
    return PoolView<media::FlashShow>(EnginePools::Shows());
}

}  // namespace core
