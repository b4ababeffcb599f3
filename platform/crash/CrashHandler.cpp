/*
 * Catches fatal signals with one handler, which has WriteMinidump fill the dump file, starts a
 * child for the user's notice and then ends the process. InstallCrashHandler must run first: under
 * the mutex it turns paths and texts into plain char arrays, collects the system facts, gives its
 * own thread an alternate stack and then registers the handler. The handler reads those globals
 * without the lock, because the crashing thread may have been stopped anywhere, even while holding
 * it. ReassertCrashHandler and DumpPath take the same mutex.
 */
#include "platform/crash/CrashHandler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/crash/MinidumpWriter.h"
#include "platform/module/Module.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Text.h"

extern char** environ;

namespace platform::crash {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr std::size_t kMaxDumpName = 259;
// WriteMinidump keeps an 8 KB writer buffer here, and ReadBuildId up to 256 program headers, about
// 14 KB on a 64-bit build.
constexpr std::size_t kAltStackSize = 128 * 1024;
constexpr char kNoticeProgram[] = "crashnotice";
// Ends in an open bracket: ShowNotice appends the number and the closing one, so 2 shows as
// "#[2]".
constexpr char kNoticeText[] = "程序遇到未知问题即将被关闭, 对此给您带来的不便我们深感抱歉! #[";
constexpr char kNoticeCaption[] = "异常警告";

// Everything the handler reads is prepared here at installation.
std::mutex g_installMutex;
std::atomic<bool> g_installed{false};
char g_dumpPath[4096];
char g_noticePath[4096];
char g_noticeCaptionUtf8[64];
char g_noticeTextUtf8[256];
SystemFacts g_facts;
// Kernel id of the thread that handles the crash, 0 before any crash.
std::atomic<pid_t> g_owner{0};

void OnFatalSignal(int signal, siginfo_t* info, void* context);

bool InstallFor(int signal) {
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // The empty mask lets a different fatal signal in while the handler runs, so a second fault
    // reaches the owner check in OnFatalSignal.
    sigemptyset(&action.sa_mask);
    return sigaction(signal, &action, nullptr) == 0;
}

// Refuses a text that does not fit instead of cutting it; 64 bytes take at most 63 characters and
// the terminator.
bool CopyText(char* out, std::size_t capacity, const std::string& text) {
    if (text.size() >= capacity) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

void* AllocateStack(std::size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool GiveThreadStack(void* stack, std::size_t size) {
    stack_t alt{};
    alt.ss_sp = stack;
    alt.ss_size = size;
    return sigaltstack(&alt, nullptr) == 0;
}

// Decimal text of a number into buffer (no terminator); returns the length.
std::size_t FormatInt(long value, char* out) {
    char digits[24];
    std::size_t n = 0;
    const bool negative = value < 0;
    // Subtracting in unsigned arithmetic gives the magnitude even of the smallest long, whose
    // negation would overflow.
    unsigned long v =
        negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    // Collects digits from the right, at least one, so 0 gives "0"; for -45 it stores '5', '4',
    // and the loop below turns them round.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    std::size_t length = 0;
    if (negative) out[length++] = '-';
    while (n > 0) out[length++] = digits[--n];
    return length;
}

// Ends the whole process at once. Not through _exit: before a call that never returns, a
// sanitizer build unpoisons the thread's stack, which allocates, and the crashed thread may
// have stopped holding the allocator's lock.
void EndProcess(int status) {
    syscall(SYS_exit_group, status);
}

void WriteAll(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

// The user's notice: the notice program shows it in a box; without it, a line on stderr.
void ShowNotice(int lastError) {
    char number[24];
    const std::size_t numberLength = FormatInt(lastError, number);
    char text[sizeof kNoticeText + 32];
    std::size_t length = sizeof kNoticeText - 1;
    std::memcpy(text, kNoticeText, length);
    std::memcpy(text + length, number, numberLength);
    length += numberLength;
    text[length++] = ']';
    text[length] = '\0';

    // A plain fork: no atfork handlers run in a crashing process.
    const pid_t parent = getpid();
    // With SIGCHLD as the one flag and no new stack this acts like fork: the child goes on here
    // with a copy of memory and of this thread alone.
    const long child = syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
    if (child == 0) {
        // The notice goes with the crashed process when that is ended while it is up.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would come; the changed
        // parent id reveals that.
        if (getppid() != parent) EndProcess(0);
        char* const argv[] = {g_noticePath, text, nullptr};
        // execve returns only on failure, so what follows is the fallback. The program gets the
        // code page 936 text, stderr the UTF-8 one.
        if (g_noticePath[0] != '\0') execve(g_noticePath, argv, environ);
        char line[sizeof g_noticeCaptionUtf8 + sizeof g_noticeTextUtf8 + 40];
        std::size_t n = 0;
        auto append = [&](const char* s, std::size_t len) {
            std::memcpy(line + n, s, len);
            n += len;
        };
        append("[", 1);
        append(g_noticeCaptionUtf8, std::strlen(g_noticeCaptionUtf8));
        append("] ", 2);
        append(g_noticeTextUtf8, std::strlen(g_noticeTextUtf8));
        append(number, numberLength);
        append("]\n", 2);
        WriteAll(STDERR_FILENO, line, n);
        EndProcess(0);
    }
    if (child > 0) {
        int status = 0;
        // Keeps the crashed process alive until the notice is closed; an interrupted wait is
        // repeated.
        while (waitpid(static_cast<pid_t>(child), &status, 0) < 0 && errno == EINTR) {
        }
    }
}

// The signal's default action: taken once the handler returns (the signal stays blocked
// until then), or at once for a fault that repeats.
void FallBackToDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // Must precede raise, or the pending signal would enter OnFatalSignal again.
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    pid_t expected = 0;
    // The first thread swaps 0 for its id. On failure expected receives the owner's id: with owner
    // 100, thread 100 is faulting again, while thread 101 has to wait.
    if (!g_owner.compare_exchange_strong(expected, self)) {
        if (expected == self) {  // a fault while handling one: give up on the dump
            FallBackToDefault(signal);
            return;
        }
        for (;;) pause();  // another thread writes the dump and ends the process
    }

    bool written = false;
    const int fd = open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        CrashState state;
        state.signal = signal;
        state.info = info;
        state.context = static_cast<const ucontext_t*>(context);
        state.threadId = self;
        written = WriteMinidump(fd, state, g_facts);
        // close stands first so that it runs even after a failed write; its own error also makes
        // the dump count as not written.
        written = close(fd) == 0 && written;
    }
    if (!written) {
        FallBackToDefault(signal);
        return;
    }
    ShowNotice(errno);
    EndProcess(128 + signal);
}

}  // namespace

std::string DumpFileName(std::string_view dumpName) {
    std::string name(dumpName.substr(0, kMaxDumpName));
    for (char& c : name) {
        if (c == '.') c = '-';
        if (c == ' ') c = '_';
    }
    return name + ".dmp";
}

std::string DumpPath() {
    std::lock_guard lock(g_installMutex);
    return g_installed ? std::string(g_dumpPath) : std::string();
}

bool InstallCrashHandler(std::string_view dumpName, bool showErrors) {
    std::lock_guard lock(g_installMutex);
    const std::string directory = platform::Module::ProgramDirectory();
    // The names are appended directly, so the directory has to end in a separator. The chain stops
    // at the first text that does not fit.
    bool ok =
        CopyText(g_dumpPath, sizeof g_dumpPath, directory + DumpFileName(dumpName)) &&
        CopyText(g_noticePath, sizeof g_noticePath, directory + kNoticeProgram) &&
        CopyText(g_noticeCaptionUtf8, sizeof g_noticeCaptionUtf8,
                 platform::Cp936ToUtf8(kNoticeCaption)) &&
        CopyText(g_noticeTextUtf8, sizeof g_noticeTextUtf8, platform::Cp936ToUtf8(kNoticeText));
    // A repeated call replaces the texts above but keeps the facts and the stack of the first
    // installation.
    if (ok && !g_installed) {
        g_facts = CollectSystemFacts();
        static void* mainStack = AllocateStack(kAltStackSize);
        ok = mainStack && GiveThreadStack(mainStack, kAltStackSize);
    }
    for (int signal : kFatalSignals) ok = ok && InstallFor(signal);
    if (ok) {
        g_installed = true;
    } else if (showErrors) {
        const std::string caption(dumpName.substr(0, kMaxDumpName));
        MessageBoxA(nullptr, "Can't install the crash handler.", caption.c_str(), MB_ICONERROR);
    }
    return ok;
}

int ReassertCrashHandler() {
    std::lock_guard lock(g_installMutex);
    if (!g_installed) return 0;
    int restored = 0;
    for (int signal : kFatalSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0) continue;
        // The flag is tested first because the two kinds of handler pointer may share storage.
        const bool ours =
            (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == OnFatalSignal;
        if (!ours && InstallFor(signal)) ++restored;
    }
    return restored;
}

ThreadCrashStack::ThreadCrashStack() {
    void* stack = AllocateStack(kAltStackSize);
    if (stack && GiveThreadStack(stack, kAltStackSize)) {
        stack_ = stack;
        size_ = kAltStackSize;
    } else if (stack) {
        munmap(stack, kAltStackSize);
    }
}

// Has to run on the thread that built the object, since sigaltstack affects the calling thread.
// The stack is switched off before it is unmapped, or the next signal would be delivered onto
// unmapped memory.
ThreadCrashStack::~ThreadCrashStack() {
    if (!stack_) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(stack_, size_);
}

}  // namespace platform::crash
