/*
 * Serves the tick count, the performance counter and sleeping from one replaceable TimeSource held
 * in an atomic pointer. Each call loads the pointer anew, so a newly installed source takes effect
 * at the next call; the default one counts from its own construction.
 */
#include "platform/win/Clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

class SystemClock : public TimeSource {
public:
    std::int64_t NowNanoseconds() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }
    // 0 only gives the rest of the time slice to a thread that is ready to run.
    void SleepMilliseconds(DWORD ms) override {
        if (ms == 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

SystemClock g_system;
std::atomic<TimeSource*> g_source{&g_system};

}  // namespace

TimeSource* SetTimeSource(TimeSource* source) {
    // The system clock is null both going in and coming out, so passing the returned value back
    // restores what was installed before.
    TimeSource* previous = g_source.exchange(source ? source : &g_system);
    return previous == &g_system ? nullptr : previous;
}

std::int64_t NowMilliseconds() {
    return g_source.load()->NowNanoseconds() / 1'000'000;
}

bool TimeSourceIsManual() {
    return g_source.load()->IsManual();
}

}  // namespace platform

DWORD GetTickCount() {
    // The cast keeps the low 32 bits: 4,294,967,301 ms reads as 5, and unsigned differences stay
    // right across the wrap.
    return static_cast<DWORD>(platform::NowMilliseconds());
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = platform::g_source.load()->NowNanoseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = 1'000'000'000;
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    platform::g_source.load()->SleepMilliseconds(milliseconds);
}
