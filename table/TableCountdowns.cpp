/*
 * Keeps countdowns by id and turns their ticks into actions for the table. Set starts, restarts or
 * stops an entry; no tick comes by itself, the owner has to call Poll, which reports the due ones
 * through m_report. OnCountdownTick keeps no state: from an id, the remaining seconds and a
 * snapshot of the table it works out actions that the caller carries out.
 */
#include "table/TableCountdowns.h"

#include <utility>

namespace table {

const char* const kStartWarningText = "【系统提示】如果10秒钟内没点击开始按钮，将自动退出。";

Countdowns::Countdowns(Clock clock, Report report)
    : m_clock(std::move(clock)), m_report(std::move(report)) {}

int Countdowns::Set(int id, int seconds) {
    if (seconds <= 0) {
        const auto it = m_entries.find(id);
        if (it == m_entries.end()) return 0;
        // A countdown that ran out keeps its entry, so stopping it afterwards still gives 1.
        m_entries.erase(it);
        return 1;
    }
    m_entries[id] = {seconds, m_clock() + 1000, true};
    return 1;
}

bool Countdowns::Running(int id) const {
    const auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.running;
}

void Countdowns::Poll() {
    // Read once, so a countdown restarted from a report is due later than this moment and the loop
    // ends.
    const std::int64_t now = m_clock();
    for (;;) {
        // The earliest due tick first, so that reports keep their time order across ids.
        auto due = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second.running && it->second.nextTick <= now &&
                (due == m_entries.end() || it->second.nextTick < due->second.nextTick))
                due = it;
        if (due == m_entries.end()) return;
        Entry& e = due->second;
        const int id = due->first;
        --e.seconds;
        // Counted from the due time and not from now, so a late Poll catches up: 3 seconds after
        // its start a countdown of 5 reports 4, 3 and 2 in one call.
        e.nextTick += 1000;
        if (e.seconds < 0) e.running = false;
        const int remaining = e.seconds < 0 ? 0 : e.seconds;
        // The report may restart or stop this or another id: look entries up afresh.
        m_report(id, remaining);
    }
}

CountdownActions OnCountdownTick(int id, int r, const CountdownState& state) {
    static const char* const kSpoken[] = {"game.snd_0", "game.snd_1", "game.snd_2",
                                          "game.snd_3", "game.snd_4", "game.snd_5"};
    CountdownActions a;
    switch (id) {
        case kTurnClockTimer:
            a.clockValue = r;
            // The range test also keeps r inside the six entries of kSpoken.
            if (state.clockVisible && !state.turnSeatAutoPlay && r >= 0 && r <= 5)
                a.sound = kSpoken[r];
            a.hideClock = r == 0;
            break;
        case kLastTrickTimer:
            a.clearLastTrick = r == 0;
            break;
        case kSettleTimer:
            // With kSettleSeconds at 20 this is the nineteenth tick, one second before the first
            // report of 0.
            a.hideSettlePanel = r == 1 && state.settlePanelVisible;
            break;
        case kSeeCardsTimer:
            a.refuseSeeCards = r == 0 && state.seeCardsDialogVisible;
            break;
        case kStartCountdownTimer:
            // A countdown released in the meantime (game started, ready) runs out unseen.
            if (state.startOwner == 4) break;
            if (r == 10 && state.startOwner == 0) a.startWarning = true;
            // 0 is reported twice; once the caller has set startOwner to 4 after the first, the
            // second ends at the test above.
            if (r == 0) {
                a.hideClock = true;
                a.releaseStartCountdown = true;
                a.leaveTable = state.startOwner == 0;
            }
            break;
        default:
            break;
    }
    return a;
}

}  // namespace table
