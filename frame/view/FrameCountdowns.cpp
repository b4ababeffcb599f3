#include "frame/view/FrameCountdowns.h"

void FrameCountdowns::StartClose() {
    host_.StartWindowTimer(kCloseTimer, kPeriodMs);
}

void FrameCountdowns::StartClose(int seconds) {
    closeCounter_ = seconds;
    StartClose();
}

void FrameCountdowns::StartOnlooker() {
    host_.StartWindowTimer(kOnlookerTimer, kPeriodMs);
}

int FrameCountdowns::SetTimer(int id, int seconds) {
    const int timer = id + kViewTimerBase;
    host_.StopWindowTimer(timer);
    if (seconds == 0) return entries_.erase(timer) ? 1 : 0;
    // A countdown started below 0 still reports 0 at its first tick: stored as 0, so that
    // only a tick after that report finds the entry below 0.
    entries_[timer] = seconds < 0 ? 0 : seconds;
    host_.StartWindowTimer(timer, kPeriodMs);
    return 1;
}

void FrameCountdowns::Tick(int id, int& counter) {
    --counter;
    if (counter > 0) {
        host_.AddCountdownLine(counter);
    } else {
        // The quit message is posted once; the loop ends before another tick.
        host_.StopWindowTimer(id);
        host_.PostQuit();
    }
}

void FrameCountdowns::OnTimer(int id) {
    if (id == kCloseTimer) return Tick(id, closeCounter_);
    if (id == kOnlookerTimer) return Tick(id, onlookerCounter_);
    auto it = entries_.find(id);
    if (it == entries_.end()) {
        host_.StopWindowTimer(id);
        return;
    }
    if (it->second < 0) {
        // A tick already queued when the countdown ended: stopped again, not reported.
        host_.StopWindowTimer(id);
        return;
    }
    const int remaining = --it->second;
    if (remaining < 0) host_.StopWindowTimer(id);
    host_.OnViewTimer(id - kViewTimerBase, remaining < 0 ? 0 : remaining);
}
