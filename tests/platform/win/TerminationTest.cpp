// SIGTERM's handling in a child process of its own: the first request starts the forced end,
// which the end of the program's own shutdown stops; after that a further signal ends the
// process at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "platform/win/Termination.h"

namespace {

struct Outcome {
    bool signalled = false;
    int code = -1;  // the signal, or the exit status
    std::chrono::steady_clock::duration took{};
};

// A child that is asked to end, then (endGrace) ends its own shutdown, then (again) gets a
// further signal, and otherwise stays a second beyond the grace before it exits with 0.
pid_t StartChild(bool endGrace, bool again) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    platform::CatchTermination();
    raise(SIGTERM);
    if (!platform::TakeTerminationRequest()) _exit(3);
    if (endGrace) platform::EndTerminationGrace();
    if (again) raise(SIGTERM);
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::seconds(platform::kTerminationGrace + 1);
    while (std::chrono::steady_clock::now() < until) usleep(10'000);
    _exit(0);
}

Outcome Wait(pid_t pid, std::chrono::steady_clock::time_point start) {
    int status = 0;
    Outcome out;
    if (waitpid(pid, &status, 0) != pid) return out;
    out.took = std::chrono::steady_clock::now() - start;
    out.signalled = WIFSIGNALED(status);
    out.code = out.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    return out;
}

TEST(Termination, TheShutdownsEndStopsTheForcedEndAndAFurtherSignalEndsAtOnce) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const pid_t forced = StartChild(false, false);
    const pid_t ended = StartChild(true, false);
    const pid_t again = StartChild(true, true);
    ASSERT_TRUE(forced > 0 && ended > 0 && again > 0);
    const Outcome a = Wait(again, start), f = Wait(forced, start), e = Wait(ended, start);
    // Without the end of the shutdown, the grace runs out and the first signal's action ends it.
    EXPECT_TRUE(f.signalled);
    EXPECT_EQ(f.code, SIGTERM);
    EXPECT_GE(f.took, seconds(platform::kTerminationGrace));
    // Once the shutdown is over, nothing cuts the rest short.
    EXPECT_FALSE(e.signalled);
    EXPECT_EQ(e.code, 0);
    // And a further signal ends the process by its default action, long before the grace.
    EXPECT_TRUE(a.signalled);
    EXPECT_EQ(a.code, SIGTERM);
    EXPECT_LT(a.took, seconds(platform::kTerminationGrace));
}

}  // namespace
