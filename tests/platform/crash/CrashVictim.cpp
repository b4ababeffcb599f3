// Installs the crash handler and then crashes the way the first argument asks:
//   crash_victim <mode> <dump name>
// Modes: write (store to an unmapped address), abort, throw (uncaught exception),
// overflow (runaway recursion), threads (two threads crash at once), replaced (another
// handler is set and the crash handler reasserted before the crash), thread-overflow
// (runaway recursion on a thread with its own crash stack).
#include <signal.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/crash/CrashHandler.h"

namespace {

constexpr std::uintptr_t kFaultAddress = 0x1234560;

__attribute__((noinline)) void CrashByWrite() {
    *reinterpret_cast<volatile int*>(kFaultAddress) = 1;
}

// Recurses until the stack runs out; the stop condition never holds.
__attribute__((noinline)) int Recurse(int depth, const int* stop) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == *stop) return frame[0];
    return Recurse(depth + 1, stop) + frame[0];
}
const int kNever = -1;

void CrashTogether() {
    std::atomic<int> ready{0};
    auto crasher = [&ready] {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        CrashByWrite();
    };
    std::thread a(crasher);
    std::thread b(crasher);
    a.join();
    b.join();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string mode = argv[1];
    if (!platform::crash::InstallCrashHandler(argv[2], false)) return 3;
    if (mode == "write") CrashByWrite();
    if (mode == "abort") std::abort();
    if (mode == "throw") throw std::runtime_error("unhandled");
    if (mode == "overflow") return Recurse(0, &kNever);
    if (mode == "threads") CrashTogether();
    if (mode == "replaced") {
        signal(SIGSEGV, SIG_DFL);
        signal(SIGBUS, SIG_IGN);
        std::printf("%d\n", platform::crash::ReassertCrashHandler());
        std::fflush(stdout);
        CrashByWrite();
    }
    if (mode == "thread-overflow") {
        std::thread t([] {
            platform::crash::ThreadCrashStack stack;
            Recurse(0, &kNever);
        });
        t.join();
    }
    return 4;
}
