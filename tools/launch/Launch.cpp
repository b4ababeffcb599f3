/*
 * Turns command-line arguments into a launch record, shares that record under a key, and runs a
 * program that gets the key as its first argument. ParseArguments fills an Options, which Run
 * passes to BuildRecord, writes out with its own process id added, and then holds in place until
 * the child ends. That process id lets RemoveStaleRecords, in a later run, tell records whose
 * launcher is gone from those still in use. Failures come back as an empty optional or an exit
 * code of 1, with the reason in the error string. While the child runs, its id sits in a global so
 * that a signal handler can reach it.
 */
#include "tools/launch/Launch.h"

#include <dirent.h>
#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <random>

#include "frame/net/SharedData.h"
#include "platform/module/Module.h"
#include "platform/shared/SharedStore.h"
#include "platform/shared/ShmNames.h"
#include "platform/win/Text.h"

extern char** environ;

namespace launch {

namespace {

// Zero means no child. The type is one that a signal handler may read while the main flow writes
// it.
volatile sig_atomic_t g_child = 0;

void ForwardSignal(int signal) {
    // The test matters because kill with process id 0 would signal the launcher's whole process
    // group.
    if (g_child > 0) kill(static_cast<pid_t>(g_child), signal);
}

// Accepts values up to and including max, and leaves out untouched on failure.
bool ParseUnsigned(const std::string& text, std::uint64_t max, std::uint64_t& out) {
    // Decimal, or hexadecimal after "0x". strtoull's own prefixes would read a leading zero
    // as octal ("010" is 8), and it skips white space and takes a sign (wrapping a negative
    // number), so every byte must be a digit of the base.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // A bare "0x" is too short to count as hexadecimal, so it stays whole here and its 'x' fails
    // the digit check below.
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty()) return false;
    for (const char c : digits) {
        const bool decimal = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!decimal && !(hex && letter)) return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(digits.c_str(), &end, hex ? 16 : 10);
    // errno catches numbers beyond 64 bits: strtoull then returns the largest value, which a max
    // of UINT64_MAX would let through.
    if (errno != 0 || *end != '\0' || v > max) return false;
    out = v;
    return true;
}

// N is deduced from the field, so each caller gets the limit of its own array. Name only serves to
// word the error.
template <std::size_t N>
bool Put(char (&field)[N], const std::string& utf8, const char* name, std::string& error) {
    // Exact: a substitute would silently change an account or a host.
    const auto converted = platform::Utf8ToCp936Exact(utf8);
    if (!converted) {
        error = std::string(name) + " has a character that code page 936 lacks, or is not UTF-8";
        return false;
    }
    const std::string& text = *converted;
    // The length is that of the converted text, not of the UTF-8: a Chinese character takes three
    // bytes there and two in code page 936. Equality is refused too, as one byte must remain for
    // the terminator; a field of 16 holds at most 15.
    if (text.size() >= N) {
        error = std::string(name) + " is longer than " + std::to_string(N - 1) + " bytes";
        return false;
    }
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
    return true;
}

// The launcher of the record in a shared-data block's object (named as ShmNames.h says): 0
// when the object is no launch record of this user, or names none. Read straight from the
// object, so that a sweep over many blocks maps none of them into this process.
std::uint32_t RecordOwner(int directory, const char* file) {
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from hanging on a FIFO.
    // The checks then use the open descriptor, so they describe the same object that is read.
    const int fd = openat(directory, file, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 0;
    struct stat st {};
    std::uint32_t head[2] = {};
    // Mode 0600 passes and 0640 does not, since any group or other bit disqualifies the object.
    // The size must match exactly, and a short read counts as no record.
    const bool record = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                        (st.st_mode & 077) == 0 && st.st_size == LaunchRecord::kSize &&
                        pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head);
    close(fd);
    // Ties head[1] to the field in which Run stores the launcher's process id.
    static_assert(offsetof(LaunchRecord, reserved0) == sizeof head[0]);
    return record ? head[1] : 0;
}

}  // namespace

// Returns how many records were removed; without a remove function or a readable directory that is
// 0.
int RemoveStaleRecords(QWMRemoveProc remove) {
    if (!remove) return 0;
    DIR* dir = opendir("/dev/shm");
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = mossel::BlockName(entry->d_name);
        if (name.empty()) continue;
        const auto owner = static_cast<pid_t>(RecordOwner(dirfd(dir), entry->d_name));
        // Signal 0 only asks whether the process exists. Just ESRCH proves it gone; EPERM means it
        // lives under another user, so the record stays. Owner must be positive because 0 and
        // negative values address process groups.
        if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH && remove(name.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

const char* Usage() {
    return "usage: launch --server HOST:PORT --user-id ID --account NAME --room ROOM\n"
           "              [--caption TEXT] [--login-word N] [--key KEY] [--library PATH]\n"
           "              [--] PROGRAM [ARGS...]\n"
           "       launch --help\n"
           "Writes a launch record and starts PROGRAM with the record's key as its first\n"
           "argument; the record is removed when the program ends.\n";
}

std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& error) {
    // getopt_long returns these values, so they must stay clear of 'h', ':' and '?', which the
    // switch also handles.
    enum Key { kServer = 1, kUserId, kLoginWord, kAccount, kRoom, kCaption, kKey, kLibrary };
    static const option kOptions[] = {{"server", required_argument, nullptr, kServer},
                                      {"user-id", required_argument, nullptr, kUserId},
                                      {"login-word", required_argument, nullptr, kLoginWord},
                                      {"account", required_argument, nullptr, kAccount},
                                      {"room", required_argument, nullptr, kRoom},
                                      {"caption", required_argument, nullptr, kCaption},
                                      {"key", required_argument, nullptr, kKey},
                                      {"library", required_argument, nullptr, kLibrary},
                                      {"help", no_argument, nullptr, 'h'},
                                      {nullptr, 0, nullptr, 0}};
    // getopt_long's argument vector: a program name, then the arguments; it stops at the
    // first one that is not an option (the program to start) or after "--".
    std::vector<std::string> text = {"launch"};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into the strings of text, so text must not grow from here on.
    for (std::string& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(text.size());
    optind = 0;  // a fresh scan
    opterr = 0;

    Options o;
    bool haveServer = false, haveUser = false, haveAccount = false, haveRoom = false;
    // The '+' stops the scan at the program's name, leaving the program's own options alone. The
    // ':' makes a missing value come back as ':' rather than '?'.
    for (int key; (key = getopt_long(argc, argv.data(), "+:h", kOptions, nullptr)) != -1;) {
        const std::string v = optarg ? optarg : "";
        std::uint64_t n = 0;
        switch (key) {
            case 'h':
                // Returns before the check for required options, so help works without them.
                o.help = true;
                return o;
            case ':':
                error = std::string(argv[static_cast<std::size_t>(optind - 1)]) + " needs a value";
                return std::nullopt;
            case '?': {
                // optopt is the letter of an unknown short option, which need not end its
                // argument ("-xh"), so optind need not have passed it; it is 0 for an unknown
                // or ambiguous long option, and 'h' for "--help=value".
                const bool letter = optopt > 0 && optopt != 'h';
                error = "unknown option " +
                        (letter ? std::string{'-', static_cast<char>(optopt)}
                                : std::string(argv[static_cast<std::size_t>(optind - 1)]));
                return std::nullopt;
            }
            case kServer: {
                // The last colon splits the value, so a host may contain colons itself: "::1:80"
                // gives host "::1" and port 80.
                const auto colon = v.rfind(':');
                if (colon == std::string::npos || colon == 0 ||
                    !ParseUnsigned(v.substr(colon + 1), 65535, n) || n == 0) {
                    error = "--server needs HOST:PORT with a port from 1 to 65535";
                    return std::nullopt;
                }
                o.host = v.substr(0, colon);
                // Written back from the number, so the record holds plain decimal: "0x50" and
                // "080" both become "80".
                o.port = std::to_string(n);
                haveServer = true;
                break;
            }
            case kUserId:
                if (!ParseUnsigned(v, UINT64_MAX, n)) {
                    error = "--user-id needs an unsigned 64-bit number";
                    return std::nullopt;
                }
                o.userId = n;
                haveUser = true;
                break;
            case kLoginWord:
                if (!ParseUnsigned(v, UINT32_MAX, n)) {
                    error = "--login-word needs an unsigned 32-bit number";
                    return std::nullopt;
                }
                o.loginWord = static_cast<std::uint32_t>(n);
                break;
            case kAccount:
                o.account = v;
                // An empty account counts as missing, whereas an empty room is accepted below.
                haveAccount = !v.empty();
                break;
            case kRoom:
                o.room = v;
                haveRoom = true;
                break;
            case kCaption:
                o.caption = v;
                break;
            case kKey:
                if (v.empty() || v.find(' ') != std::string::npos || v.size() > 120) {
                    error = "--key needs 1 to 120 bytes without blanks";
                    return std::nullopt;
                }
                o.key = v;
                break;
            case kLibrary:
                o.library = v;
                break;
            default:
                break;
        }
    }
    // argv has "launch" in front, so its indexes are one higher than those of args. For "--room",
    // "r", "prog" optind ends at 3, and i is 2, the place of "prog".
    const std::size_t i = static_cast<std::size_t>(optind - 1);  // into args
    o.command.assign(args.begin() + static_cast<long>(i), args.end());
    if (!haveServer || !haveUser || !haveAccount || !haveRoom) {
        error = "--server, --user-id, --account and --room are required";
        return std::nullopt;
    }
    if (o.command.empty()) {
        error = "no program to start";
        return std::nullopt;
    }
    // Done after the scan so that the order of --caption and --room does not matter.
    if (o.caption.empty()) o.caption = o.room;
    return o;
}

std::optional<LaunchRecord> BuildRecord(const Options& o, std::string& error) {
    LaunchRecord r;
    // Clears the fields that are not set below, and any padding, so no stray stack bytes reach the
    // shared block.
    std::memset(&r, 0, sizeof r);
    r.recordSize = LaunchRecord::kSize;
    r.loginWord = o.loginWord;
    // The 64-bit id is split into two words: 0x100000002 gives 1 here and 2 in the low word.
    r.userIdHigh = static_cast<std::uint32_t>(o.userId >> 32);
    r.userIdLow = static_cast<std::uint32_t>(o.userId);
    if (!Put(r.serverHost, o.host, "the host", error) ||
        !Put(r.serverPort, o.port, "the port", error) ||
        !Put(r.account, o.account, "the account", error) ||
        !Put(r.caption, o.caption, "the caption", error) ||
        !Put(r.roomName, o.room, "the room", error))
        return std::nullopt;
    return r;
}

std::string MakeKey() {
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key = "launch-";
    // Each draw gives one digit from its low four bits, 16 digits or 64 bits in all. The key is 23
    // bytes long, within the limit set for --key.
    for (int i = 0; i < 16; ++i) key += kHex[random() & 15];
    return key;
}

int Run(const Options& options, std::string& error) {
    const auto record = BuildRecord(options, error);
    if (!record) return 1;
    const std::string key = options.key.empty() ? MakeKey() : options.key;

    SharedData shared;
    if (!shared.Load(options.library.c_str())) {
        error = "cannot load the shared-data library " + options.library;
        return 1;
    }
    platform::Module library;
    QWMRemoveProc remove = nullptr;
    // Remove stays null if the library or the entry is not found. The launch still goes on, but
    // then neither the sweep nor removeRecord does anything.
    if (library.Open(options.library)) remove = library.Entry<QWMRemoveProc>("QWMRemove");
    LaunchRecord owned = *record;
    // Marks the record as owned by this process, which keeps it from other launchers' sweeps while
    // this one lives.
    owned.reserved0 = static_cast<std::uint32_t>(getpid());
    shared.SetRecord(reinterpret_cast<const std::uint8_t*>(&owned));
    if (!shared.Write(key.c_str())) {
        RemoveStaleRecords(remove);
        error = "cannot write the launch record under " + key;
        return 1;
    }
    auto removeRecord = [&] {
        if (remove) remove(key.c_str());
    };

    std::vector<std::string> argvText = {options.command[0], key};
    // The key goes between the program and its arguments: "prog -x" with key "k" starts as "prog k
    // -x".
    argvText.insert(argvText.end(), options.command.begin() + 1, options.command.end());
    std::vector<char*> argv;
    for (std::string& s : argvText) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    // Looks the program up in PATH and hands on this process's environment. The result is itself
    // the error number, which is why strerror gets it rather than errno.
    const int spawned = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        RemoveStaleRecords(remove);
        // Needed after the sweep, which skips this record because its launcher is still running.
        removeRecord();
        error = "cannot start " + options.command[0] + ": " + std::strerror(spawned);
        return 1;
    }
    // Set before the handlers go in, so that they find a child to signal from their first call.
    g_child = child;
    struct sigaction forward {
    }, oldInt{}, oldTerm{};
    forward.sa_handler = ForwardSignal;
    sigemptyset(&forward.sa_mask);
    sigaction(SIGINT, &forward, &oldInt);
    sigaction(SIGTERM, &forward, &oldTerm);
    // Once the program runs: it needs nothing of the sweep (its own record's launcher lives).
    RemoveStaleRecords(remove);
    int status = 0;
    // A forwarded signal interrupts the wait, since SA_RESTART is not set. Waiting again keeps the
    // launcher alive until the child has ended and the record can be removed.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    g_child = 0;
    removeRecord();
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Follows the shell's convention: a child ended by SIGTERM, signal 15, gives 143.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

}  // namespace launch
