// Writes a minidump of the running process from inside a signal handler: header and stream
// directory, system information, the exception record, the crashing thread with its
// register context and stack memory, the memory list, the module list (with the build ids
// of the mapped ELF files) and the process's mappings as text. Debuggers that read
// minidumps (lldb) open it.
//
// WriteMinidump is async-signal-safe: it works in static storage and calls only
// open/read/write/close-level system calls. It is not reentrant; the crash handler lets one
// thread in.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <ucontext.h>

#include <cstdint>

namespace platform::crash {

// Facts about the machine that cannot be gathered safely in a signal handler; collected
// once when the handler is installed.
struct SystemFacts {
    std::uint16_t processorLevel = 0;
    std::uint16_t processorRevision = 0;
    std::uint8_t processorCount = 0;
    std::uint32_t majorVersion = 0;  // kernel release, e.g. 6.1.0
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t vendorId[3] = {};  // CPU vendor words, x86 only
    std::uint32_t versionInformation = 0;
    std::uint32_t featureInformation = 0;
    char description[256] = {};   // "Linux <release> <version> <machine>", UTF-8
    char programPath[4096] = {};  // the executable, to list it first among the modules
};

SystemFacts CollectSystemFacts();

struct CrashState {
    int signal = 0;
    const siginfo_t* info = nullptr;
    const ucontext_t* context = nullptr;
    pid_t threadId = 0;
};

// Writes the whole dump to fd, which must be open for writing at offset 0. Returns false
// when a write fails.
bool WriteMinidump(int fd, const CrashState& state, const SystemFacts& facts);

}  // namespace platform::crash
