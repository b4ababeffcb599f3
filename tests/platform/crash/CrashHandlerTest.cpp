/*
 * Crashes child processes on purpose and checks what the crash handler leaves behind: a minidump
 * beside the test program, a notice on stderr and the way the process ended. Most tests run the
 * victim program with a crash mode and a dump name, then pass the file to ReadDump, which checks
 * its layout and returns the values that depend on the case. Other tests cover a dump that cannot
 * be written, a second signal during the write, and opening the dump in lldb. The dumps have fixed
 * names in one directory, so each test uses its own name and removes its file.
 */
#include "platform/crash/CrashHandler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/platform/crash/ChildProcess.h"
#include "tests/platform/crash/MinidumpReader.h"

namespace {

// The victims run with a video driver that has no screen, so the crash notice they start
// writes its line to stderr instead of showing a box.
constexpr char kNoScreen[] = "SDL_VIDEODRIVER=dummy";

constexpr std::uint32_t kThreadList = 3, kModuleList = 4, kMemoryList = 5, kException = 6,
                        kSystemInfo = 7, kMiscInfo = 15, kLinuxMaps = 0x47670009;
// Must lie in no mapping of the process: the nested test writes to it to raise SIGSEGV, and dumps
// of such crashes must report exactly this address.
constexpr std::uint64_t kFaultAddress = 0x1234560;
// Offsets in the AMD64 register context.
constexpr std::size_t kContextRsp = 152, kContextRip = 248;

std::string Victim() {
    return TestDirectory() + "crash_victim";
}

// Each dot becomes '-' and each space '_', one for one, so "..  x" gives "--__x". The name is cut
// to 259 characters before the extension is added, which makes 263 for the longest.
TEST(DumpFileName, ReplacesDotsAndSpacesAndAppendsExtension) {
    const struct {
        std::string name, file;
    } cases[] = {
        {"_crash", "_crash.dmp"},
        {"a.b c", "a-b_c.dmp"},
        {"..  x", "--__x.dmp"},
        {"", ".dmp"},
        {std::string(300, 'n'), std::string(259, 'n') + ".dmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::crash::DumpFileName(c.name), c.file) << c.name;
}

// What ReadDump takes from a dump for the tests to compare; checks that hold for each dump are
// made while reading.
struct Dump {
    std::uint32_t signal = 0;
    std::uint64_t address = 0;
    std::uint32_t exceptionThread = 0;
    std::uint32_t listedThread = 0;
    std::uint64_t rsp = 0, rip = 0;
    std::uint64_t stackStart = 0, stackSize = 0;
    std::string firstModule;
    bool ripInModule = false;
    bool ripInFirstModule = false;
    bool stackInMemoryList = false;
    std::string maps;
    std::size_t end = 0;  // the end of the last region written
};

// Reads every stream the handler writes and cross-checks their references.
Dump ReadDump(const std::string& path) {
    MinidumpReader r(path);
    Dump d;
    // Only the low 16 bits are the fixed format version; the high half is left to the writer.
    EXPECT_EQ(r.Version() & 0xFFFF, 0xA793u);
    for (std::uint32_t type :
         {kSystemInfo, kMiscInfo, kException, kThreadList, kModuleList, kMemoryList, kLinuxMaps})
        EXPECT_TRUE(r.Find(type)) << "stream " << type;

    const auto system = *r.Find(kSystemInfo);
    EXPECT_EQ(r.U16(system.rva), 9u);            // AMD64
    EXPECT_EQ(r.U32(system.rva + 20), 0x8201u);  // Linux
    EXPECT_EQ(r.String(r.U32(system.rva + 24)).rfind("Linux ", 0), 0u);

    const auto misc = *r.Find(kMiscInfo);
    EXPECT_EQ(r.U32(misc.rva), 24u);

    // The thread id and its padding take 8 bytes, then the exception record follows: the code at
    // 8, the address at 24, and fifteen 8-byte parameters from 40 on. These end at 40 + 120 = 160,
    // where the size and file offset of the register context stand.
    const auto exception = *r.Find(kException);
    d.exceptionThread = r.U32(exception.rva);
    d.signal = r.U32(exception.rva + 8);
    d.address = r.U64(exception.rva + 24);
    const std::uint32_t contextSize = r.U32(exception.rva + 160);
    const std::uint32_t contextRva = r.U32(exception.rva + 164);
    // 1232 is the size of the AMD64 context structure. The flag checked below marks the registers
    // as belonging to that processor.
    EXPECT_EQ(contextSize, 1232u);
    r.Check(contextRva, contextSize);
    EXPECT_EQ(r.U32(contextRva + 48) & 0x00100000u, 0x00100000u);
    d.rsp = r.U64(contextRva + kContextRsp);
    d.rip = r.U64(contextRva + kContextRip);

    // The list is a count followed by 48-byte entries, so each offset starts with 4 for the count.
    // Only one thread is listed, even for a program with several, and it shares the register
    // context of the exception instead of holding a second copy.
    const auto threads = *r.Find(kThreadList);
    EXPECT_EQ(r.U32(threads.rva), 1u);
    d.listedThread = r.U32(threads.rva + 4);
    d.stackStart = r.U64(threads.rva + 4 + 24);
    d.stackSize = r.U32(threads.rva + 4 + 32);
    const std::uint32_t stackRva = r.U32(threads.rva + 4 + 36);
    EXPECT_EQ(r.U32(threads.rva + 4 + 44), contextRva);
    r.Check(stackRva, d.stackSize);
    // The stack bytes are the last region in the file, so their end must be the file size, as
    // checked at the bottom.
    d.end = stackRva + d.stackSize;

    const auto modules = *r.Find(kModuleList);
    const std::uint32_t moduleCount = r.U32(modules.rva);
    EXPECT_GT(moduleCount, 1u);
    // A 4-byte count, then 108 bytes for each module: two modules make 220. Within an entry the
    // name offset is at 20, and the size and offset of the build id record are at 76 and 80.
    EXPECT_EQ(modules.size, 4 + 108 * moduleCount);
    for (std::uint32_t i = 0; i < moduleCount; ++i) {
        const std::size_t at = modules.rva + 4 + 108 * i;
        const std::uint64_t base = r.U64(at);
        const std::uint32_t size = r.U32(at + 8);
        const std::string name = r.String(r.U32(at + 20));
        if (i == 0) d.firstModule = name;
        const std::uint32_t cvSize = r.U32(at + 76);
        // A module without a build id has size 0 here, and its offset must then not be followed.
        if (cvSize > 0) {
            EXPECT_EQ(r.U32(r.U32(at + 80)), 0x4270454Cu) << name;  // build id record
        }
        // The end of the range is exclusive, so an address at the start of the next module is not
        // counted for this one.
        if (d.rip >= base && d.rip < base + size) {
            d.ripInModule = true;
            d.ripInFirstModule = i == 0;
        }
    }

    const auto memory = *r.Find(kMemoryList);
    for (std::uint32_t i = 0; i < r.U32(memory.rva); ++i) {
        // Entries are 16 bytes: start address, size and file offset. All three must equal those of
        // the thread's stack, which shows that both lists refer to the same bytes in the file.
        const std::size_t at = memory.rva + 4 + 16 * i;
        if (r.U64(at) == d.stackStart && r.U32(at + 8) == d.stackSize && r.U32(at + 12) == stackRva)
            d.stackInMemoryList = true;
    }

    const auto maps = *r.Find(kLinuxMaps);
    d.maps = r.Bytes(maps.rva, maps.size);
    // Bytes past the last region would mean that a longer, earlier dump was not truncated.
    EXPECT_EQ(r.Size(), d.end);
    return d;
}

// The flags turn on checks: with knownAddress or ripInProgram false, the value is simply not
// compared.
struct CrashCase {
    const char* mode;
    int signal;
    bool knownAddress;  // the exception record holds kFaultAddress
    bool ripInProgram;  // the crash happened in the program's own code
    bool overflow;      // the stack pointer has run off its stack
};

// GoogleTest finds this by argument type and prints the mode in messages instead of the raw bytes
// of the structure.
void PrintTo(const CrashCase& c, std::ostream* out) {
    *out << c.mode;
}

class CrashModes : public testing::TestWithParam<CrashCase> {};

TEST_P(CrashModes, WritesDumpShowsNoticeAndExitsWithSignalStatus) {
    const CrashCase& c = GetParam();
    const std::string name = std::string("victim_") + c.mode;
    const std::string dumpPath = TestDirectory() + name + ".dmp";
    // Without this, a dump left by an earlier run could pass for one that the handler failed to
    // write.
    std::remove(dumpPath.c_str());

    const ChildResult run = RunChild({Victim(), c.mode, name}, {kNoScreen});
    ASSERT_TRUE(run.exited) << "killed by signal " << run.signal << "\n" << run.err;
    // The handler ends the process with an ordinary exit whose status follows the shell
    // convention: SIGSEGV, 11, gives 139. That is why run.exited must be true even after a crash.
    EXPECT_EQ(run.exitCode, 128 + c.signal);
    EXPECT_NE(
        run.err.find("[异常警告] 程序遇到未知问题即将被关闭, 对此给您带来的不便我们深感抱歉! #["),
        std::string::npos)
        << run.err;

    const Dump d = ReadDump(dumpPath);
    EXPECT_EQ(d.signal, static_cast<std::uint32_t>(c.signal));
    if (c.knownAddress) {
        EXPECT_EQ(d.address, kFaultAddress);
    }
    EXPECT_EQ(d.exceptionThread, d.listedThread);
    EXPECT_NE(d.listedThread, 0u);
    EXPECT_GT(d.stackSize, 0u);
    if (c.overflow) {  // the stack recorded is the one just above the pointer
        // The pointer lies below the recorded stack by less than 64 KiB. The subtraction is
        // unsigned, so a pointer above stackStart would wrap to a huge number and fail as well.
        EXPECT_LT(d.stackStart - d.rsp, 65536u);
    } else {
        EXPECT_GE(d.rsp, d.stackStart);
        EXPECT_LT(d.rsp, d.stackStart + d.stackSize);
    }
    EXPECT_TRUE(d.stackInMemoryList);
    // The program itself must come first in the module list; ripInFirstModule relies on that order
    // to mean the program's own code.
    EXPECT_EQ(d.firstModule, Victim());
    EXPECT_TRUE(d.ripInModule);
    if (c.ripInProgram) {
        EXPECT_TRUE(d.ripInFirstModule);
    }
    EXPECT_NE(d.maps.find(Victim()), std::string::npos);
    std::remove(dumpPath.c_str());
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashModes,
                         testing::Values(CrashCase{"write", SIGSEGV, true, true, false},
                                         CrashCase{"abort", SIGABRT, false, false, false},
                                         CrashCase{"throw", SIGABRT, false, false, false},
                                         CrashCase{"overflow", SIGSEGV, false, true, true},
                                         CrashCase{"threads", SIGSEGV, true, true, false},
                                         CrashCase{"replaced", SIGSEGV, true, true, false},
                                         CrashCase{"thread-overflow", SIGSEGV, false, true, true}),
                         [](const testing::TestParamInfo<CrashCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "thread-overflow" becomes "thread_overflow".
                             std::string n = info.param.mode;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

TEST(CrashHandler, ReassertRestoresReplacedHandlers) {
    const ChildResult run = RunChild({Victim(), "replaced", "victim_reassert"}, {kNoScreen});
    EXPECT_EQ(run.out, "2\n");  // SIGSEGV and SIGBUS were replaced
    EXPECT_EQ(run.exitCode, 128 + SIGSEGV);
    std::remove((TestDirectory() + "victim_reassert.dmp").c_str());
}

// "victim run.v2" must end up as "victim_run-v2.dmp". The 4 MiB of filler put there first would
// show up as extra bytes at the end if the handler wrote over the old file without truncating it.
TEST(CrashHandler, DumpNameIsSanitisedAndEarlierDumpReplaced) {
    const std::string dumpPath = TestDirectory() + "victim_run-v2.dmp";
    {
        std::ofstream old(dumpPath, std::ios::binary);
        old << std::string(4 << 20, '\xFF');
    }
    const ChildResult run = RunChild({Victim(), "write", "victim run.v2"}, {kNoScreen});
    EXPECT_EQ(run.exitCode, 128 + SIGSEGV);
    const Dump d = ReadDump(dumpPath);  // also checks that nothing of the old file is left
    EXPECT_EQ(d.address, kFaultAddress);
    std::remove(dumpPath.c_str());
}

// The directory does not exist, so no dump can be created. The process must then die by the signal
// itself, not exit with 139, and show no notice.
TEST(CrashHandler, UnwritableDumpFallsBackToTheDefaultActionSilently) {
    const ChildResult run = RunChild({Victim(), "write", "no-such-dir/victim"}, {kNoScreen});
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.signal, SIGSEGV);
    EXPECT_EQ(run.err.find("异常警告"), std::string::npos) << run.err;
}

// A fatal signal that arrives while the handler writes the dump: the process ends by that
// signal's default action, with no second dump and no notice. The dump path is a pipe whose
// reader stops after the first bytes, which holds the handler in its write.
TEST(CrashHandler, AFatalSignalWhileTheDumpIsWrittenEndsTheProcessByIt) {
    const std::string name = "victim_nested";
    const std::string dumpPath = TestDirectory() + name + ".dmp";
    std::remove(dumpPath.c_str());
    ASSERT_EQ(mkfifo(dumpPath.c_str(), 0600), 0);
    // Opening without blocking returns at once although nobody writes yet, and with a reader
    // present the handler's own open for writing need not wait.
    const int reader = open(dumpPath.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // One page is less than a dump, so the handler's write blocks as soon as the pipe is full.
    ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    // The child is a fork of this test, not the victim program, so it installs the handler and
    // causes the fault itself.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(err[1], STDERR_FILENO);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // Status 3 means that the handler was not installed, 4 that the write raised no signal.
        // _exit keeps the child from running the exit handlers and flushing the buffers copied
        // from the test.
        if (!platform::crash::InstallCrashHandler(name, false)) _exit(3);
        *reinterpret_cast<volatile int*>(kFaultAddress) = 1;
        _exit(4);
    }
    // As long as the parent held this end open, reading the child's stderr below would never come
    // to an end.
    close(err[1]);
    // The handler is in its write once the dump's first bytes arrive.
    char magic[4];
    std::size_t got = 0;
    while (got < sizeof magic) {
        pollfd p{reader, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, -1), 1);
        // A read may return fewer than four bytes, so the loop goes on where the last one stopped.
        const ssize_t n = read(reader, magic + got, sizeof magic - got);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(std::string(magic, 4), "MDMP");
    // SIGBUS differs from the SIGSEGV of the fault, so the final status tells which of the two
    // ended the process.
    kill(child, SIGBUS);
    // From here on reads block until data or the end comes. Emptying the pipe also lets a handler
    // that wrongly carried on finish, so the test fails instead of hanging.
    fcntl(reader, F_SETFL, 0);
    char buffer[4096];
    while (read(reader, buffer, sizeof buffer) > 0) {
    }
    close(reader);
    std::string output;
    // Read up to the end before waitpid, so that the child cannot get stuck on a full stderr pipe.
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::remove(dumpPath.c_str());
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGBUS);
    EXPECT_EQ(output.find("异常警告"), std::string::npos) << output;
}

// The first executable of that name on PATH, or "".
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    // An empty element stands for the current directory, and "<=" lets the one after a trailing
    // colon count too. "/a::/b" tries "/a", "." and "/b"; then start is 7, past the size 6, and
    // the loop ends.
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate =
            (end > start ? dirs.substr(start, end - start) : std::string(".")) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// Has an independent reader confirm the dump: lldb must name the signal, the victim's function
// CrashByWrite in the backtrace, and the victim's path.
TEST(CrashHandler, LldbOpensTheDumpAndNamesTheCrashingFunction) {
    const std::string debugger = FindOnPath("lldb");
    if (debugger.empty()) GTEST_SKIP() << "lldb is not installed";
    const std::string dumpPath = TestDirectory() + "victim_lldb.dmp";
    const ChildResult crash = RunChild({Victim(), "write", "victim_lldb"}, {kNoScreen});
    ASSERT_EQ(crash.exitCode, 128 + SIGSEGV);
    // The user's own lldb settings are left out so that they cannot change the output, and batch
    // mode makes lldb quit after the commands.
    const ChildResult lldb = RunChild({debugger, "--no-lldbinit", "--batch", "-c", dumpPath, "-o",
                                       "thread list", "-o", "bt", "-o", "image list"});
    EXPECT_NE(lldb.out.find("SIGSEGV"), std::string::npos) << lldb.out << lldb.err;
    EXPECT_NE(lldb.out.find("CrashByWrite"), std::string::npos) << lldb.out << lldb.err;
    EXPECT_NE(lldb.out.find(Victim()), std::string::npos) << lldb.out;
    std::remove(dumpPath.c_str());
}

}  // namespace
