#include "platform/win/SdlWait.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

SdlWait::SdlWait() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SdlWait::~SdlWait() {
    if (wakeFd_ >= 0) close(wakeFd_);
}

void SdlWait::Attach(SDL_Window* window) {
    if (attached_ || !window) return;
    attached_ = true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
#if defined(SDL_VIDEO_DRIVER_X11)
    if (wakeFd_ >= 0 && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display) {
        display_ = info.info.x11.display;
        displayFd_ = ConnectionNumber(info.info.x11.display);
        return;
    }
#endif
    const Uint32 type = SDL_RegisterEvents(1);
    wakeEvent_ = type == static_cast<Uint32>(-1) ? 0 : type;
}

void SdlWait::Detach() {
    attached_ = false;
    display_ = nullptr;
    displayFd_ = -1;
    wakeEvent_ = 0;
}

SdlWait::Result SdlWait::Wait(int timeoutMs) {
    const int display = displayFd_;
    if (display >= 0) {
#if defined(SDL_VIDEO_DRIVER_X11)
        // Events that the display library has read already, or that SDL holds, are taken
        // by the next pump; poll() sees only what arrives later. Checking needs no read.
        // A flush also reads the connection (twice: for events and for replies), which an
        // idle frame need not pay: without a request since the last flush there is nothing
        // to send, and no reply was awaited that could have read events in beside it.
        auto* x = static_cast<Display*>(display_);
        if (NextRequest(x) != flushedRequests_) {
            XFlush(x);
            flushedRequests_ = NextRequest(x);
        }
        if (XEventsQueued(x, QueuedAlready) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            return Result::Woken;
#endif
        pollfd fds[2] = {{display, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int n = poll(fds, 2, timeoutMs);
        if (fds[1].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t r = read(wakeFd_, &count, sizeof count);
        }
        if (n == 0) return Result::TimedOut;
        // A signal (n < 0) counts as woken: the pump turns it into SDL's quit event.
        if (n < 0 || fds[0].revents != 0) return Result::Woken;
        return Result::Called;
    }
    const Uint32 type = wakeEvent_;
    if (!attached_ || type == 0) return Result::Unsupported;
    const int got = SDL_WaitEventTimeout(nullptr, timeoutMs);
    SDL_FlushEvent(type);
    return got ? Result::Woken : Result::TimedOut;
}

void SdlWait::Wake() {
    if (displayFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
        return;
    }
    if (const Uint32 type = wakeEvent_) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
}

}  // namespace platform
