// The table's countdowns on an injected clock, and what each tick does.
#include "table/TableCountdowns.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Reports = std::vector<std::pair<int, int>>;

// The clock is a plain member that tests set by hand, and reports are gathered as (id, remaining)
// pairs, so times and order can be checked to the millisecond without waiting.
struct CountdownsFixture : ::testing::Test {
    std::int64_t now = 5000;
    Reports reports;
    // Both lambdas hold the fixture's address and read its members, so this member stays below the
    // clock and the list: they are built before it and destroyed after it.
    table::Countdowns countdowns{[this] { return now; },
                                 [this](int id, int r) { reports.emplace_back(id, r); }};

    // Moves the clock and polls once. A jump over several due ticks is still a single Poll, which
    // has to deliver all the missed reports: going from 6000 to 9000 below yields three.
    void AdvanceTo(std::int64_t t) {
        now = t;
        countdowns.Poll();
    }
};

TEST_F(CountdownsFixture, ReportsEachSecondThenZeroOnceMore) {
    // Set at 5000, the three seconds fall due at 6000, 7000 and 8000 with 2, 1 and 0 left. The
    // repeated 0 comes at 9000, and after it the countdown no longer runs.
    EXPECT_EQ(countdowns.Set(table::kTurnClockTimer, 3), 1);
    AdvanceTo(5999);
    EXPECT_TRUE(reports.empty());
    AdvanceTo(6000);
    EXPECT_EQ(reports, (Reports{{1, 2}}));
    AdvanceTo(9000);
    EXPECT_EQ(reports, (Reports{{1, 2}, {1, 1}, {1, 0}, {1, 0}}));
    EXPECT_FALSE(countdowns.Running(table::kTurnClockTimer));
    AdvanceTo(20000);
    EXPECT_EQ(reports.size(), 4u);
}

TEST_F(CountdownsFixture, ZeroSecondsStopsAndRestartBeginsAgain) {
    countdowns.Set(table::kSettleTimer, 20);
    AdvanceTo(7000);
    EXPECT_EQ(reports, (Reports{{1002, 19}, {1002, 18}}));
    // Setting 0 seconds returns 1 here, where a countdown was running, and 0 below for id 7, which
    // was never started.
    EXPECT_EQ(countdowns.Set(table::kSettleTimer, 0), 1);
    AdvanceTo(30000);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(countdowns.Set(7, 0), 0);

    reports.clear();
    // The clock stands at 30000, so reports are due at 31000 and 32000. The restart at 32500 drops
    // the old tick of 33000 and moves the next one to 33500, again with 9 left.
    countdowns.Set(table::kSeeCardsTimer, 10);
    AdvanceTo(32500);
    countdowns.Set(table::kSeeCardsTimer, 10);  // restarted half a second before a tick
    AdvanceTo(33000);
    EXPECT_EQ(reports, (Reports{{1003, 9}, {1003, 8}}));
    AdvanceTo(33499);
    EXPECT_EQ(reports.size(), 2u);
    AdvanceTo(33500);
    EXPECT_EQ(reports.back(), (std::pair{1003, 9}));
}

TEST_F(CountdownsFixture, SeveralIdsReportInTimeOrder) {
    countdowns.Set(table::kLastTrickTimer, 2);
    // The clock is moved without a poll, so the second countdown starts 400 ms after the first and
    // nothing is reported yet. Its ticks fall at 6400, 7400 and 8400, between those of 1001 at
    // 6000, 7000 and 8000.
    now = 5400;
    countdowns.Set(table::kStartCountdownTimer, 2);
    AdvanceTo(8000);  // both late: reports in the order they fell due
    EXPECT_EQ(reports, (Reports{{1001, 1}, {1004, 1}, {1001, 0}, {1004, 0}, {1001, 0}}));
    AdvanceTo(8400);
    EXPECT_EQ(reports.back(), (std::pair{1004, 0}));
}

TEST(Countdowns, AReportMayRestartItsOwnCountdown) {
    std::int64_t now = 5000;
    Reports reports;
    // The report handler reaches the countdowns through this pointer, so it must be filled in
    // before the first Poll can produce a report.
    table::Countdowns* self = nullptr;
    bool restarted = false;
    table::Countdowns countdowns{[&] { return now; },
                                 [&](int id, int r) {
                                     reports.emplace_back(id, r);
                                     // The flag limits the restart to the first report. Without it
                                     // each report would start the countdown afresh and it would
                                     // never run out.
                                     if (!restarted) self->Set(id, 1);
                                     restarted = true;
                                 }};
    self = &countdowns;
    countdowns.Set(1, 1);
    now = 9000;  // late: the tick of 6000 restarts the countdown from now
    countdowns.Poll();
    // One report, although the old countdown's second 0 was due at 7000: the restart discards it.
    // The new run counts from 9000, so its two zeros come at 10000 and 11000, and 12000 adds
    // nothing.
    EXPECT_EQ(reports, (Reports{{1, 0}}));
    now = 10000;
    countdowns.Poll();
    now = 11000;
    countdowns.Poll();
    now = 12000;
    countdowns.Poll();
    EXPECT_EQ(reports, (Reports{{1, 0}, {1, 0}, {1, 0}}));
}

// One row of the tick table: a report, the table's state when it arrives, and the complete set of
// actions it should give.
struct TickCase {
    const char* name;
    int id;
    int remaining;
    table::CountdownState state;
    table::CountdownActions expected;
};

// These builders set just the fields a row is about and leave the rest at their defaults, so a row
// shows what its result depends on.
table::CountdownState Clock(bool visible, bool autoPlay) {
    table::CountdownState s;
    s.clockVisible = visible;
    s.turnSeatAutoPlay = autoPlay;
    return s;
}

// Owner 0 is the table's own view and 4 means the countdown has been released; the rows use 2 for
// another seat.
table::CountdownState Owner(int owner) {
    table::CountdownState s;
    s.startOwner = owner;
    return s;
}

table::CountdownState SeeCards(bool visible) {
    table::CountdownState s;
    s.seeCardsDialogVisible = visible;
    return s;
}

table::CountdownState Settle(bool visible) {
    table::CountdownState s;
    s.settlePanelVisible = visible;
    return s;
}

// The expected result of a turn clock tick. A null sound means the tick is silent, while the value
// is given even when the clock is hidden.
table::CountdownActions Shows(int value, const char* sound, bool hide) {
    table::CountdownActions a;
    a.clockValue = value;
    a.sound = sound;
    a.hideClock = hide;
    return a;
}

// Default actions, used where a tick must have no effect. Since the clock value is compared too,
// such a row also demands that it keeps its default.
table::CountdownActions Nothing() {
    return {};
}

// Takes a pointer to member so that a row can name the one flag it expects to be set, with all
// others left at their defaults.
table::CountdownActions With(bool table::CountdownActions::*flag) {
    table::CountdownActions a;
    a.*flag = true;
    return a;
}

TEST(CountdownTick, EachIdAndMoment) {
    using A = table::CountdownActions;
    table::CountdownActions leave;
    leave.hideClock = true;
    leave.releaseStartCountdown = true;
    leave.leaveTable = true;
    // At 0 the own countdown and another seat's both hide the clock and release the countdown;
    // they differ in leaving the table alone.
    table::CountdownActions release = leave;
    release.leaveTable = false;
    // Rows come in near pairs that differ in one input, to pin down where behaviour changes: 6 is
    // silent and 5 is spoken, 10 warns and 9 does not, the panel hides at 1 but not at 0.
    const TickCase cases[] = {
        {"turn clock at 6", 1, 6, Clock(true, false), Shows(6, nullptr, false)},
        {"turn clock at 5", 1, 5, Clock(true, false), Shows(5, "game.snd_5", false)},
        {"turn clock at 5 on auto-play", 1, 5, Clock(true, true), Shows(5, nullptr, false)},
        {"turn clock at 3 hidden", 1, 3, Clock(false, false), Shows(3, nullptr, false)},
        {"turn clock at 1", 1, 1, Clock(true, false), Shows(1, "game.snd_1", false)},
        {"turn clock at 0", 1, 0, Clock(true, false), Shows(0, "game.snd_0", true)},
        {"turn clock at 0 on auto-play", 1, 0, Clock(true, true), Shows(0, nullptr, true)},
        {"last trick at 1", 1001, 1, {}, Nothing()},
        {"last trick at 0", 1001, 0, {}, With(&A::clearLastTrick)},
        {"settlement at 2", 1002, 2, Settle(true), Nothing()},
        {"settlement at 1", 1002, 1, Settle(true), With(&A::hideSettlePanel)},
        {"settlement at 1, already hidden", 1002, 1, Settle(false), Nothing()},
        {"settlement at 0", 1002, 0, Settle(true), Nothing()},
        {"see-cards at 1", 1003, 1, SeeCards(true), Nothing()},
        {"see-cards at 0", 1003, 0, SeeCards(true), With(&A::refuseSeeCards)},
        {"see-cards at 0, answered", 1003, 0, SeeCards(false), Nothing()},
        {"own start countdown at 10", 1004, 10, Owner(0), With(&A::startWarning)},
        {"onlooker's start countdown at 10", 1004, 10, Owner(2), Nothing()},
        {"own start countdown at 9", 1004, 9, Owner(0), Nothing()},
        {"own start countdown at 0", 1004, 0, Owner(0), leave},
        {"other seat's start countdown at 0", 1004, 0, Owner(2), release},
        {"released start countdown at 0", 1004, 0, Owner(4), Nothing()},
        {"unknown id", 1005, 0, Clock(true, false), Nothing()},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const table::CountdownActions a = table::OnCountdownTick(c.id, c.remaining, c.state);
        EXPECT_EQ(a.clockValue, c.expected.clockValue);
        // Sounds are compared by their text, since equal literals need not share an address. A row
        // without a sound requires a null pointer, not an empty string.
        if (c.expected.sound)
            EXPECT_STREQ(a.sound, c.expected.sound);
        else
            EXPECT_EQ(a.sound, nullptr);
        // All flags are compared in each row, so an action that is set but not expected fails just
        // as a missing one does.
        EXPECT_EQ(a.hideClock, c.expected.hideClock);
        EXPECT_EQ(a.clearLastTrick, c.expected.clearLastTrick);
        EXPECT_EQ(a.hideSettlePanel, c.expected.hideSettlePanel);
        EXPECT_EQ(a.refuseSeeCards, c.expected.refuseSeeCards);
        EXPECT_EQ(a.startWarning, c.expected.startWarning);
        EXPECT_EQ(a.releaseStartCountdown, c.expected.releaseStartCountdown);
        EXPECT_EQ(a.leaveTable, c.expected.leaveTable);
    }
}

// A whole countdown run through the ticks with the table's state carried from one tick to
// the next, as the table carries it: the clock hides at the first 0, the start countdown's
// owner becomes 4.
struct TableRun : CountdownsFixture {
    table::CountdownState state;
    // Entry i answers reports[i], and the size marks how far the reports have been handled. A test
    // that clears one list must clear the other, or later reports would be skipped.
    std::vector<table::CountdownActions> actions;

    // The last report comes one second after the seconds run out, so three extra seconds leave a
    // margin: 7 seconds from 5000 end at 13000 and the clock goes to 15000. The clock is not set
    // back, so a second run in the same test starts from there.
    void RunOut(int id, int seconds) {
        countdowns.Set(id, seconds);
        AdvanceTo(now + 1000 * (seconds + 3));
        Process();
    }
    // Acts on the reports not acted on yet.
    void Process() {
        for (std::size_t i = actions.size(); i < reports.size(); ++i) {
            const auto& [reportedId, r] = reports[i];
            // The action is decided on the state as it was before this report, and the changes
            // below are seen from the next one on. That is why the first 0 is spoken and the
            // repeated 0 is silent.
            const table::CountdownActions a = table::OnCountdownTick(reportedId, r, state);
            if (a.hideClock) state.clockVisible = false;
            if (a.releaseStartCountdown) state.startOwner = 4;
            if (a.hideSettlePanel) state.settlePanelVisible = false;
            if (a.refuseSeeCards) state.seeCardsDialogVisible = false;
            actions.push_back(a);
        }
    }
    int Count(bool table::CountdownActions::*flag) const {
        int n = 0;
        // A bool adds as 0 or 1, so the sum is the number of reports that set the flag.
        for (const auto& a : actions) n += a.*flag;
        return n;
    }
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (const auto& a : actions)
            if (a.sound) out.emplace_back(a.sound);
        return out;
    }
};

// A turn clock of 7 seconds replaced by the next seat's of 3 half a second after its third
// report (6, 5, 4): that seat's 2, 1, 0 and 0 once more follow, a second apart from the
// restart; spoken only while that seat is not on auto-play.
TEST_F(TableRun, ATurnClockReplacedByTheNextSeatsClock) {
    for (bool nextOnAutoPlay : {false, true}) {
        SCOPED_TRACE(nextOnAutoPlay);
        reports.clear();
        actions.clear();
        // The clock can go back to 5000 for the second pass because the countdown of the first
        // pass ended at 12500.
        now = 5000;
        state = {};
        state.clockVisible = true;
        countdowns.Set(table::kTurnClockTimer, 7);
        AdvanceTo(8500);
        // The first seat's reports must be handled before the auto-play flag changes; otherwise
        // its 5 and 4 would be judged by the next seat's setting and fall silent.
        Process();
        state.turnSeatAutoPlay = nextOnAutoPlay;
        countdowns.Set(table::kTurnClockTimer, 3);
        // The replacement starts at 8500, so its first tick is due at 9500. One millisecond
        // earlier there are still three reports, which shows that the old tick of 9000 is gone.
        AdvanceTo(9499);
        EXPECT_EQ(reports.size(), 3u);
        AdvanceTo(20000);
        Process();
        EXPECT_EQ(reports, (Reports{{1, 6}, {1, 5}, {1, 4}, {1, 2}, {1, 1}, {1, 0}, {1, 0}}));
        const std::vector<std::string> spoken =
            nextOnAutoPlay ? std::vector<std::string>{"game.snd_5", "game.snd_4"}
                           : std::vector<std::string>{"game.snd_5", "game.snd_4", "game.snd_2",
                                                      "game.snd_1", "game.snd_0"};
        EXPECT_EQ(Sounds(), spoken);
        // Both zeros ask for the clock to be hidden, whether or not it still shows. Index 5 is the
        // first of them, after 6, 5, 4, 2 and 1.
        EXPECT_EQ(Count(&table::CountdownActions::hideClock), 2);
        EXPECT_TRUE(actions[5].hideClock);
    }
}

// Stopped from its own report: at its first 0 no second 0 follows; at 1 no 0 at all. A
// countdown stopped and started again in one report starts a full run from that moment.
TEST(Countdowns, StoppedOrRestartedFromItsOwnReport) {
    struct Case {
        const char* name;
        int stopAt;  // the report at which the countdown is set again
        int setTo;   // to this many seconds (0 stops)
        Reports expected;
    } const cases[] = {
        {"stopped at the first 0", 0, 0, {{1004, 2}, {1004, 1}, {1004, 0}}},
        {"stopped at 1", 1, 0, {{1004, 2}, {1004, 1}}},
        {"restarted at 1", 1, 2, {{1004, 2}, {1004, 1}, {1004, 1}, {1004, 0}, {1004, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t now = 0;
        Reports reports;
        table::Countdowns* self = nullptr;
        bool done = false;
        table::Countdowns countdowns{[&] { return now; },
                                     [&](int id, int r) {
                                         reports.emplace_back(id, r);
                                         // Acts on the first matching report alone. In the last
                                         // case the restarted run reports 1 again, and without the
                                         // flag it would restart there without end.
                                         if (r == c.stopAt && !done) self->Set(id, c.setTo);
                                         done = done || r == c.stopAt;
                                     }};
        self = &countdowns;
        countdowns.Set(table::kStartCountdownTimer, 3);
        // The loop variable is the clock itself, polled once a second so that a restart counts
        // from the tick that caused it. The restarted case goes from 2000 to its last report at
        // 5000, well inside the loop.
        for (now = 1000; now <= 10000; now += 1000) countdowns.Poll();
        EXPECT_EQ(reports, c.expected);
        EXPECT_FALSE(countdowns.Running(table::kStartCountdownTimer));
    }
}

// Seven seconds: 6, 5, ... 0 and 0 once more; the last five seconds and 0 are spoken once
// each, the repeated 0 finds the clock hidden.
TEST_F(TableRun, TurnClockOfSevenSeconds) {
    state.clockVisible = true;
    RunOut(table::kTurnClockTimer, 7);
    std::vector<int> shown;
    for (const auto& a : actions) shown.push_back(a.clockValue);
    EXPECT_EQ(shown, (std::vector<int>{6, 5, 4, 3, 2, 1, 0, 0}));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"game.snd_5", "game.snd_4", "game.snd_3",
                                                  "game.snd_2", "game.snd_1", "game.snd_0"}));
    EXPECT_EQ(Count(&table::CountdownActions::hideClock), 2);
    // Report i shows 6 - i down to the first 0, so index 6 is that 0 and index 5 is the 1 before
    // it.
    EXPECT_TRUE(actions[6].hideClock);
    EXPECT_FALSE(actions[5].hideClock);
}

TEST_F(TableRun, TurnClockOfAPlayerOnAutoPlayIsSilent) {
    state.clockVisible = true;
    state.turnSeatAutoPlay = true;
    RunOut(table::kTurnClockTimer, 3);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(actions.size(), 4u);
    // Auto-play silences the clock but does not keep it on screen: the reports are 2, 1, 0 and 0,
    // and the first 0 still hides it.
    EXPECT_TRUE(actions[2].hideClock);
}

// The own start countdown of 12 seconds: the warning at 10 (the second report), the table
// left at the first 0 (the twelfth report) and never again.
TEST_F(TableRun, OwnStartCountdownWarnsOnceAndLeavesOnce) {
    state.startOwner = 0;
    state.clockVisible = true;
    RunOut(table::kStartCountdownTimer, 12);
    // Twelve seconds give 11 down to 0 and one more 0. The size is asserted because the checks
    // below index into the list. The thirteenth report finds owner 4 and therefore does nothing.
    ASSERT_EQ(actions.size(), 13u);
    EXPECT_EQ(Count(&table::CountdownActions::startWarning), 1);
    EXPECT_TRUE(actions[1].startWarning);
    EXPECT_EQ(Count(&table::CountdownActions::leaveTable), 1);
    EXPECT_TRUE(actions[11].leaveTable);
    EXPECT_EQ(state.startOwner, 4);
    EXPECT_FALSE(state.clockVisible);
}

// A start countdown shorter than ten seconds never warns; one of another view is released
// at 0 without leaving.
TEST_F(TableRun, StartCountdownsThatNeverWarnOrLeave) {
    state.startOwner = 0;
    RunOut(table::kStartCountdownTimer, 10);  // first report 9
    EXPECT_EQ(Count(&table::CountdownActions::startWarning), 0);
    EXPECT_EQ(Count(&table::CountdownActions::leaveTable), 1);

    reports.clear();
    actions.clear();
    // The first run left the owner at 4, so it has to be set again. Eleven seconds make the first
    // report a 10, which would warn for owner 0; the count of none thus depends on the owner.
    state.startOwner = 1;
    RunOut(table::kStartCountdownTimer, 11);
    EXPECT_EQ(Count(&table::CountdownActions::startWarning), 0);
    EXPECT_EQ(Count(&table::CountdownActions::leaveTable), 0);
    EXPECT_EQ(Count(&table::CountdownActions::releaseStartCountdown), 1);
    EXPECT_EQ(state.startOwner, 4);
}

// The settlement panel hides at 1, nineteen seconds after the end of the game; the see-cards
// dialog is refused once at the tenth second.
TEST_F(TableRun, SettlementAndSeeCardsRunOut) {
    state.settlePanelVisible = true;
    RunOut(table::kSettleTimer, table::kSettleSeconds);
    // Twenty seconds give 21 reports with the repeated 0. Report i has 19 - i left, so the 1 that
    // hides the panel is at index 18.
    ASSERT_EQ(reports.size(), 21u);
    EXPECT_EQ(Count(&table::CountdownActions::hideSettlePanel), 1);
    EXPECT_TRUE(actions[18].hideSettlePanel);
    EXPECT_EQ(reports[18], (std::pair{1002, 1}));

    reports.clear();
    actions.clear();
    state.seeCardsDialogVisible = true;
    RunOut(table::kSeeCardsTimer, table::kSeeCardsSeconds);
    ASSERT_EQ(reports.size(), 11u);
    EXPECT_EQ(reports[9], (std::pair{1003, 0}));
    // Both zeros reach the tick function, but the first refusal closes the dialog in the carried
    // state, so the second finds nothing to refuse.
    EXPECT_EQ(Count(&table::CountdownActions::refuseSeeCards), 1);
    EXPECT_TRUE(actions[9].refuseSeeCards);

    reports.clear();
    actions.clear();
    RunOut(table::kLastTrickTimer, table::kLastTrickSeconds);
    EXPECT_EQ(reports, (Reports{{1001, 1}, {1001, 0}, {1001, 0}}));
    // The trick stays for the first of its two seconds and is cleared at the first 0, index 1.
    EXPECT_FALSE(actions[0].clearLastTrick);
    EXPECT_TRUE(actions[1].clearLastTrick);
}

}  // namespace
