// The table's countdowns: one-second countdowns by id, and what each tick of each of the
// table's ids does. The clock is injected, so ticks follow the caller's time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace table {

enum GameTimerId : int {
    kTurnClockTimer = 1,
    kLastTrickTimer = 1001,
    kSettleTimer = 1002,
    kSeeCardsTimer = 1003,
    kStartCountdownTimer = 1004,
};

inline constexpr int kLastTrickSeconds = 2;
inline constexpr int kSettleSeconds = 20;
inline constexpr int kSeeCardsSeconds = 10;

// Countdowns of whole seconds. A countdown of N seconds reports N - 1, N - 2, ... 0 and then
// 0 once more, one report a second; starting an id again restarts it, 0 seconds stops it.
class Countdowns {
public:
    using Clock = std::function<std::int64_t()>;  // milliseconds, never decreasing
    using Report = std::function<void(int id, int remaining)>;

    Countdowns(Clock clock, Report report);

    // 1 when a countdown was started or stopped, 0 for stopping an id that never ran.
    int Set(int id, int seconds);
    bool Running(int id) const;
    // Delivers every report that is due by now, in time order.
    void Poll();

private:
    struct Entry {
        int seconds = 0;
        std::int64_t nextTick = 0;
        bool running = false;
    };
    Clock m_clock;
    Report m_report;
    std::map<int, Entry> m_entries;
};

// What the table shows around one tick of a countdown.
struct CountdownState {
    bool clockVisible = false;
    bool turnSeatAutoPlay = false;  // the auto-play sign of the turn seat's view shows
    int startOwner = 4;             // view owning the start countdown, 4 none
    bool seeCardsDialogVisible = false;
    bool settlePanelVisible = false;
};

// What one tick makes the table do.
struct CountdownActions {
    int clockValue = -1;          // the turn clock shows this value (and restarts its picture)
    const char* sound = nullptr;  // the spoken second, "game.snd_5" .. "game.snd_0"
    bool hideClock = false;
    bool clearLastTrick = false;  // last-trick views emptied, played views shown again
    bool hideSettlePanel = false;
    bool refuseSeeCards = false;         // dialog hidden, refusal sent in the user's place
    bool startWarning = false;           // the chat line that the table is about to be left
    bool releaseStartCountdown = false;  // the countdown owner becomes 4
    bool leaveTable = false;
};

CountdownActions OnCountdownTick(int id, int remaining, const CountdownState& state);

// The chat line shown ten seconds before an unstarted own seat leaves the table (CP936).
extern const char* const kStartWarningText;

}  // namespace table
