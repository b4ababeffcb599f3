// Crash dumps. Once installed, a fatal signal on any thread (segmentation fault, bus error,
// arithmetic error, illegal instruction, abort, bad system call, trap) writes a minidump
// beside the program, tells the user that the program has to close, and ends the process
// with the status 128 + signal number.
//
// The handler runs on an alternate signal stack, so it also reports stack overflows, and
// uses only async-signal-safe calls: everything it needs (paths, system facts) is prepared
// when it is installed. Only the first crashing thread writes the dump; any other thread
// that crashes meanwhile waits for the process to end. When the dump cannot be written the
// signal's default action follows and nothing is shown.
//
// The notice is shown by the separate program "crashnotice" beside the program (a message
// box needs a working process); without it the notice goes to the standard error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::crash {

// Keeps the dump name (at most 259 characters), computes the dump path from the program's
// directory and installs the handler for the fatal signals. With showErrors a failure to
// install is also shown in a message box captioned with the dump name. Returns whether the
// handler is installed; calling it again replaces the dump name.
bool InstallCrashHandler(std::string_view dumpName, bool showErrors);

// Installs the handler again for every fatal signal whose handler was replaced since
// (libraries loaded later may set their own); returns how many were restored. Does nothing
// before InstallCrashHandler.
int ReassertCrashHandler();

// The file name the dump of a given name gets: every '.' becomes '-', every space '_', then
// ".dmp" follows. "_crash" gives "_crash.dmp".
std::string DumpFileName(std::string_view dumpName);

// Full path of the dump file once installed, else empty.
std::string DumpPath();

// Gives the calling thread its own alternate signal stack for as long as the object lives,
// so that a stack overflow on that thread is reported too. The installing thread has one
// for the life of the process. Threads that have none are still handled, on their own
// stack.
class ThreadCrashStack {
public:
    ThreadCrashStack();
    ~ThreadCrashStack();
    ThreadCrashStack(const ThreadCrashStack&) = delete;
    ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

private:
    void* stack_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace platform::crash
