// Waiting for SDL's native input without polling, woken at once from other threads. On X11
// the pump blocks in poll() on the display connection together with an eventfd that other
// threads signal, so a wake needs no trip through the display server; other video drivers
// use SDL_WaitEventTimeout, woken by an event of their own.
#pragma once

#include <SDL.h>

#include <atomic>

namespace platform {

class SdlWait {
public:
    SdlWait();
    ~SdlWait();
    SdlWait(const SdlWait&) = delete;
    SdlWait& operator=(const SdlWait&) = delete;

    // After video is up, with `window` one of its windows (the display connection is
    // taken from it).
    void Attach(SDL_Window* window);
    void Detach();

    // On the video thread: blocks for up to timeoutMs (-1: no limit) until an event waits in
    // SDL's queue or from the display (Woken), or Wake is called while the display stays
    // quiet (Called). Unsupported when it cannot wait (not attached).
    enum class Result { Unsupported, TimedOut, Woken, Called };
    Result Wait(int timeoutMs);
    // Any thread.
    void Wake();

private:
    int wakeFd_ = -1;
    void* display_ = nullptr;           // the X11 Display, or null
    std::atomic<int> displayFd_{-1};    // the X11 connection, or -1
    std::atomic<Uint32> wakeEvent_{0};  // for the SDL_WaitEventTimeout path; 0: none
    bool attached_ = false;
    // The display's request count at the last flush: while no request has gone out since,
    // there is nothing to flush and no reply has been read (with events beside it).
    unsigned long flushedRequests_ = 0;
};

}  // namespace platform
