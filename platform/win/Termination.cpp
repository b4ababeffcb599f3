#include "platform/win/Termination.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<int> g_requests{0};
std::atomic<int> g_taken{0};
std::atomic<int> g_signal{SIGTERM};  // the signal the process ends by

void RestoreDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// The default action of the signal that asked: the process ends as if it had not been
// caught. It runs in the alarm's handler, which may have stopped the thread anywhere, so
// nothing here is a call that never returns: before one, a sanitizer build unpoisons the
// stack, which allocates (the crash handler ends the same way).
void EndBySignal() {
    const int signal = g_signal.load();
    RestoreDefault(signal);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    syscall(SYS_exit_group, 128 + signal);
}

// Every request reaches the window loop (a second one quits it at once); only the first
// starts the clock. A Ctrl-C reaches the program twice, from the terminal and through the
// launcher, so a second request must not be taken as "end now".
void OnRequest(int signal) {
    if (g_requests.fetch_add(1) > 0) return;
    g_signal = signal;
    alarm(kTerminationGrace);
}

void OnGraceOver(int) {
    EndBySignal();
}

}  // namespace

void CatchTermination() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnRequest;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = OnGraceOver;
    sigaction(SIGALRM, &action, nullptr);
}

void EndTerminationGrace() {
    alarm(0);
    RestoreDefault(SIGTERM);
    RestoreDefault(SIGINT);
}

namespace {
bool g_windowsAskedToClose = false;  // the window loop's thread only
}  // namespace

void MarkWindowsAskedToClose() {
    g_windowsAskedToClose = true;
}

bool WindowsAskedToClose() {
    return g_windowsAskedToClose;
}

bool TakeTerminationRequest() {
    const int requests = g_requests.load();
    return requests > g_taken.exchange(requests);
}

}  // namespace platform
