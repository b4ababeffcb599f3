// The frame's countdowns on its window's one-second timers: the close countdown (timer 10),
// the onlooker's close countdown (timer 12) and the table view's countdowns (timer 100 + n).
// The counters are never set back: a countdown started again goes on where it stands.
#pragma once

#include <map>

class FrameCountdowns {
public:
    // What the countdowns drive: the window's timers, chat lines, the quit message and the
    // table view's countdown reports.
    class Host {
    public:
        virtual ~Host() = default;
        virtual void StartWindowTimer(int id, int periodMs) = 0;
        virtual void StopWindowTimer(int id) = 0;
        virtual void AddCountdownLine(int secondsLeft) = 0;
        virtual void PostQuit() = 0;
        virtual void OnViewTimer(int id, int remaining) = 0;
    };

    static constexpr int kCloseTimer = 10;
    static constexpr int kOnlookerTimer = 12;
    static constexpr int kViewTimerBase = 100;
    static constexpr int kCloseSeconds = 10;
    static constexpr int kOnlookerSeconds = 3;
    static constexpr int kPeriodMs = 1000;

    explicit FrameCountdowns(Host& host) : host_(host) {}

    // The close countdown from where its counter stands (a failed or lost connection).
    void StartClose();
    // The close countdown with `seconds` left (the table view leaves).
    void StartClose(int seconds);
    // The onlooker's close countdown: the watched player has left.
    void StartOnlooker();
    // The close counter is below its start: a close countdown runs.
    bool IsCountdownRunning() const { return closeCounter_ < kCloseSeconds; }

    // A countdown of the table view: `seconds` ticks, or 0 to stop it. Returns 0 only when
    // stopping a countdown that was never started.
    int SetTimer(int id, int seconds);

    // Every tick of the window's timers.
    void OnTimer(int id);

    int CloseCounter() const { return closeCounter_; }
    int OnlookerCounter() const { return onlookerCounter_; }

private:
    void Tick(int id, int& counter);

    Host& host_;
    int closeCounter_ = kCloseSeconds;
    int onlookerCounter_ = kOnlookerSeconds;
    std::map<int, int> entries_;  // window timer id -> seconds left
};
