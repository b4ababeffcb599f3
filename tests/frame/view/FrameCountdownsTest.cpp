#include "frame/view/FrameCountdowns.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Window timers on an injected clock: Advance moves the clock and delivers every tick that
// falls due, in time order, the way the window's timers would.
class ClockHost : public FrameCountdowns::Host {
public:
    void StartWindowTimer(int id, int periodMs) override {
        timers[id] = {periodMs, now + periodMs};
    }
    void StopWindowTimer(int id) override { timers.erase(id); }
    void AddCountdownLine(int secondsLeft) override {
        events.push_back("line " + std::to_string(secondsLeft));
    }
    void PostQuit() override { events.push_back("quit"); }
    void OnViewTimer(int id, int remaining) override {
        events.push_back("view " + std::to_string(id) + " " + std::to_string(remaining));
    }

    void Advance(FrameCountdowns& countdowns, int ms) {
        const long end = now + ms;
        for (;;) {
            auto next = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (it->second.due <= end &&
                    (next == timers.end() || it->second.due < next->second.due))
                    next = it;
            if (next == timers.end()) break;
            now = next->second.due;
            next->second.due += next->second.period;
            countdowns.OnTimer(next->first);
        }
        now = end;
    }

    struct Timer {
        int period;
        long due;
    };
    long now = 0;
    std::map<int, Timer> timers;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST(FrameCountdowns, CloseCountdownShowsNineToOneAndQuitsAtTheTenthTick) {
    ClockHost host;
    FrameCountdowns countdowns(host);
    EXPECT_FALSE(countdowns.IsCountdownRunning());
    countdowns.StartClose();
    EXPECT_EQ(host.timers.at(10).period, 1000);
    host.Advance(countdowns, 999);
    EXPECT_TRUE(host.events.empty());
    EXPECT_FALSE(countdowns.IsCountdownRunning());
    host.Advance(countdowns, 1);
    EXPECT_TRUE(countdowns.IsCountdownRunning());
    host.Advance(countdowns, 20000);
    EXPECT_EQ(host.events, (Events{"line 9", "line 8", "line 7", "line 6", "line 5", "line 4",
                                   "line 3", "line 2", "line 1", "quit"}));
    EXPECT_TRUE(host.timers.empty());
}

TEST(FrameCountdowns, OnlookerCountdownShowsTwoAndOne) {
    ClockHost host;
    FrameCountdowns countdowns(host);
    countdowns.StartOnlooker();
    host.Advance(countdowns, 5000);
    EXPECT_EQ(host.events, (Events{"line 2", "line 1", "quit"}));
    // The onlooker's countdown is not the close countdown.
    EXPECT_FALSE(countdowns.IsCountdownRunning());
}

TEST(FrameCountdowns, ExitAfterFiveSecondsAndCloseRequests) {
    ClockHost host;
    FrameCountdowns countdowns(host);
    countdowns.StartClose(5);
    EXPECT_TRUE(countdowns.IsCountdownRunning());  // 5 before the first tick
    host.Advance(countdowns, 1000);
    EXPECT_EQ(countdowns.CloseCounter(), 4);
    host.Advance(countdowns, 4000);
    EXPECT_EQ(host.events, (Events{"line 4", "line 3", "line 2", "line 1", "quit"}));
}

TEST(FrameCountdowns, LongCountdownIsNotRunningUntilBelowTen) {
    ClockHost host;
    FrameCountdowns countdowns(host);
    countdowns.StartClose(12);
    EXPECT_FALSE(countdowns.IsCountdownRunning());
    host.Advance(countdowns, 1000);
    EXPECT_FALSE(countdowns.IsCountdownRunning());  // 11
    host.Advance(countdowns, 1000);
    EXPECT_FALSE(countdowns.IsCountdownRunning());  // 10
    host.Advance(countdowns, 1000);
    EXPECT_TRUE(countdowns.IsCountdownRunning());  // 9
}

TEST(FrameCountdowns, CounterIsNeverSetBack) {
    ClockHost host;
    FrameCountdowns countdowns(host);
    countdowns.StartClose();
    host.Advance(countdowns, 3000);
    countdowns.StartClose();  // started again: goes on from 7
    host.Advance(countdowns, 1000);
    EXPECT_EQ(host.events.back(), "line 6");
}

TEST(FrameCountdowns, ViewCountdownReportsDownToZeroThenZeroAgain) {
    ClockHost host;
    FrameCountdowns countdowns(host);
    EXPECT_EQ(countdowns.SetTimer(1, 3), 1);
    EXPECT_TRUE(host.timers.count(101));
    host.Advance(countdowns, 10000);
    EXPECT_EQ(host.events, (Events{"view 1 2", "view 1 1", "view 1 0", "view 1 0"}));
    EXPECT_TRUE(host.timers.empty());
    // A tick that was already queued when the countdown ended reports nothing more.
    countdowns.OnTimer(101);
    EXPECT_EQ(host.events.size(), 4u);
    // The entry stays, so stopping it afterwards still reports a stop.
    EXPECT_EQ(countdowns.SetTimer(1, 0), 1);
}

TEST(FrameCountdowns, StoppingAndRestartingViewCountdowns) {
    ClockHost host;
    FrameCountdowns countdowns(host);
    EXPECT_EQ(countdowns.SetTimer(7, 0), 0);
    countdowns.SetTimer(1004, 5);
    host.Advance(countdowns, 2000);
    EXPECT_EQ(countdowns.SetTimer(1004, 0), 1);
    host.Advance(countdowns, 5000);
    EXPECT_EQ(host.events, (Events{"view 1004 4", "view 1004 3"}));
    // Restarting replaces the seconds left and restarts the period.
    host.events.clear();
    countdowns.SetTimer(1, 5);
    host.Advance(countdowns, 1500);
    countdowns.SetTimer(1, 2);
    host.Advance(countdowns, 999);
    EXPECT_EQ(host.events, (Events{"view 1 4"}));
    host.Advance(countdowns, 1);
    EXPECT_EQ(host.events.back(), "view 1 1");
}

// Every countdown of N seconds reports N - 1 down to 0 and then 0 once more; one that starts
// at or below 0 reports 0 at its first tick and stops there.
TEST(FrameCountdowns, ViewCountdownReportsForEachLength) {
    struct Case {
        int seconds;
        Events reports;
    } const cases[] = {
        {1, {"view 3 0", "view 3 0"}},
        {2, {"view 3 1", "view 3 0", "view 3 0"}},
        {4, {"view 3 3", "view 3 2", "view 3 1", "view 3 0", "view 3 0"}},
        {-1, {"view 3 0"}},
        {-7, {"view 3 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ClockHost host;
        FrameCountdowns countdowns(host);
        EXPECT_EQ(countdowns.SetTimer(3, c.seconds), 1);
        EXPECT_EQ(host.timers.at(103).period, 1000);
        host.Advance(countdowns, 20000);
        EXPECT_EQ(host.events, c.reports);
        EXPECT_TRUE(host.timers.empty());
        // The entry outlives its end: stopping it reports a stop.
        EXPECT_EQ(countdowns.SetTimer(3, 0), 1);
        EXPECT_EQ(countdowns.SetTimer(3, 0), 0);
    }
}

// The table view's leave after N seconds: lines N - 1 down to 1, the quit at the Nth tick,
// and a close request closes at once only while the counter is below 10.
TEST(FrameCountdowns, ExitAfterCountdownForEachLength) {
    struct Case {
        int seconds;
        Events events;
        std::vector<bool> runningAfterTick;  // before the first tick, then after each
    } const cases[] = {
        {1, {"quit"}, {true, true}},
        {2, {"line 1", "quit"}, {true, true, true}},
        {9,
         {"line 8", "line 7", "line 6", "line 5", "line 4", "line 3", "line 2", "line 1", "quit"},
         {true, true, true, true, true, true, true, true, true, true}},
        {10,
         {"line 9", "line 8", "line 7", "line 6", "line 5", "line 4", "line 3", "line 2", "line 1",
          "quit"},
         {false, true, true, true, true, true, true, true, true, true, true}},
        {11,
         {"line 10", "line 9", "line 8", "line 7", "line 6", "line 5", "line 4", "line 3", "line 2",
          "line 1", "quit"},
         {false, false, true, true, true, true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ClockHost host;
        FrameCountdowns countdowns(host);
        countdowns.StartClose(c.seconds);
        std::vector<bool> running{countdowns.IsCountdownRunning()};
        for (int tick = 0; tick < c.seconds; ++tick) {
            host.Advance(countdowns, 1000);
            running.push_back(countdowns.IsCountdownRunning());
        }
        EXPECT_EQ(host.events, c.events);
        EXPECT_EQ(running, c.runningAfterTick);
        // The quit ends the countdown: no further tick, line or quit.
        EXPECT_TRUE(host.timers.empty());
        host.Advance(countdowns, 5000);
        EXPECT_EQ(host.events, c.events);
    }
}

// The two close countdowns run side by side, each on its own counter.
TEST(FrameCountdowns, OnlookerAndCloseCountdownsTogether) {
    ClockHost host;
    FrameCountdowns countdowns(host);
    countdowns.StartClose();
    host.Advance(countdowns, 500);
    countdowns.StartOnlooker();
    host.Advance(countdowns, 3000);
    // Close ticks at 1000, 2000, 3000; onlooker ticks at 1500, 2500, 3500.
    EXPECT_EQ(host.events, (Events{"line 9", "line 2", "line 8", "line 1", "line 7", "quit"}));
    EXPECT_EQ(countdowns.CloseCounter(), 7);
    EXPECT_EQ(countdowns.OnlookerCounter(), 0);
    EXPECT_TRUE(host.timers.count(10));
    EXPECT_FALSE(host.timers.count(12));
}

TEST(FrameCountdowns, UnknownTimerIsStopped) {
    ClockHost host;
    FrameCountdowns countdowns(host);
    host.StartWindowTimer(150, 1000);
    host.Advance(countdowns, 1000);
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(host.events.empty());
}

}  // namespace
