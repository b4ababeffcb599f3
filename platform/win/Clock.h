// Tick count, performance counter and sleeping, with one switchable time source so that
// tests can run timers and the frame loop on a clock of their own.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win/WinTypes.h"

struct LARGE_INTEGER {
    std::int64_t QuadPart = 0;
};

// Milliseconds since the time source started, wrapping after 49.7 days.
DWORD GetTickCount();
// The counter runs at 1 GHz (nanoseconds).
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// At least `milliseconds`; 0 only yields to another thread that is ready to run.
void Sleep(DWORD milliseconds);

namespace platform {

class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual std::int64_t NowNanoseconds() = 0;
    virtual void SleepMilliseconds(DWORD ms) = 0;
    // A manual source only moves when told to; blocking waits must not wait for it.
    virtual bool IsManual() const { return false; }
};

// Installs a time source (nullptr restores the system clock); returns the previous one.
// The caller keeps ownership.
TimeSource* SetTimeSource(TimeSource* source);

// Monotonic milliseconds of the current source, 64 bits (no wrap).
std::int64_t NowMilliseconds();
bool TimeSourceIsManual();

// A clock that stands still; Sleep advances it by the time slept.
class ManualClock : public TimeSource {
public:
    std::int64_t NowNanoseconds() override { return now_.load(); }
    void SleepMilliseconds(DWORD ms) override { Advance(std::int64_t{ms} * 1'000'000); }
    bool IsManual() const override { return true; }

    void Advance(std::int64_t nanoseconds) { now_ += nanoseconds; }
    void AdvanceMilliseconds(std::int64_t ms) { Advance(ms * 1'000'000); }

private:
    std::atomic<std::int64_t> now_{1'000'000'000};
};

// Installs a clock for one scope.
class ScopedTimeSource {
public:
    explicit ScopedTimeSource(TimeSource* source) : previous_(SetTimeSource(source)) {}
    ~ScopedTimeSource() { SetTimeSource(previous_); }
    ScopedTimeSource(const ScopedTimeSource&) = delete;
    ScopedTimeSource& operator=(const ScopedTimeSource&) = delete;

private:
    TimeSource* previous_;
};

}  // namespace platform
