// The running client at rest and under load, measured on the real program: started through
// the launcher against the table server on 127.0.0.1, under the display (run it under
// Xvfb), each run in a program directory of its own.
//
//   BM_IdleCpu           CPU of the logged-in client over 10 s while nothing changes
//   BM_IdleTableCpu      the same, seated at a table that waits for the client's ready
//   BM_AnsweredPackets   greetings answered one after another (each waits for its answer)
//   BM_RelayFlood        100,000 one-byte relays: resident memory before and after, and the
//                        relays taken per second until the queue's bound ends the connection
//   BM_StartToFirstFrame start to first frame of the client (through the launcher) beside a
//                        bare SDL program that opens a window (bench/anchors), medians of 5,
//                        the frame seen on the display; also to their exit, each closed
//                        through the display once its first frame shows
//   BM_TableIdle         the client seated at a table with its dealt hand, waiting for its own
//                        call (the clock ticking): start to the dealt hand, CPU over 10 s, the
//                        frames it presents (the display's damage reports) and CPU per frame,
//                        beside a bare SDL program that presents its whole window 60 times a
//                        second (bench/anchors); resident memory
//   BM_TableBusy         the client watching four computer players play (a play every 200 ms):
//                        the same over 8 s of the game, and the peak resident memory
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_runtime   (CLIENT_RUNTIME_DIR: where the
//                        client and its modules lie; default ../../bin beside this)
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frame/net/GameConnection.h"
#include "tests/platform/win/WindowCloser.h"
#include "tools/tableserver/TableServer.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kProgramFiles[] = {"client",    "Corvane.so",  "Mossel.so",   "bass.so",
                                     "flash.ocx", "crashnotice", "resource.dat"};

fs::path SelfDir() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return fs::path(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0)).parent_path();
}

std::string RuntimeDir() {
    if (const char* dir = std::getenv("CLIENT_RUNTIME_DIR")) return std::string(dir) + "/";
    return (SelfDir() / "../../bin/").lexically_normal().string();
}

// Fields of /proc/<pid>/stat after the command name.
std::vector<std::string> StatFields(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) return fields;
    std::istringstream rest(line.substr(close + 2));
    for (std::string f; rest >> f;) fields.push_back(f);
    return fields;
}

// CPU seconds used so far by the process's live threads (the scheduler's nanosecond
// count, finer than the clock ticks of /proc/<pid>/stat).
double CpuSeconds(pid_t pid) {
    double total = 0;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        double ns = 0;
        if (in >> ns) total += ns * 1e-9;
    }
    return total;
}

// The peak resident memory of the process so far (VmHWM of /proc/<pid>/status).
double PeakResidentMiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double ResidentMiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    double pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The child of `parent` (the client started by the launcher); 0 when there is none yet.
pid_t ChildOf(pid_t parent) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto f = StatFields(static_cast<pid_t>(std::stol(name)));
        if (f.size() > 1 && std::stol(f[1]) == parent) return static_cast<pid_t>(std::stol(name));
    }
    return 0;
}

// One run of the client in a program directory of its own, connected to `port`.
class ClientRun {
public:
    explicit ClientRun(std::uint16_t port) {
        char pattern[] = "/tmp/client-bench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir_ = std::string(pattern) + "/";
        for (const char* name : kProgramFiles) {
            std::error_code error;
            fs::copy_file(RuntimeDir() + name, dir_ + name, error);
            if (error) {
                error_ = std::string(name) + ": " + error.message();
                return;
            }
        }
        launcher_ = fork();
        if (launcher_ == 0) {
            setenv("SDL_AUDIODRIVER", "dummy", 0);
            const std::string launch = RuntimeDir() + "launch";
            const std::string server = "127.0.0.1:" + std::to_string(port);
            const std::string library = dir_ + "Mossel.so";
            const std::string client = dir_ + "client";
            execl(launch.c_str(), launch.c_str(), "--server", server.c_str(), "--user-id",
                  "4294967301", "--account", "bench", "--room", "Bench", "--caption",
                  "Runtime bench", "--library", library.c_str(), "--", client.c_str(), nullptr);
            _exit(127);
        }
        for (int i = 0; i < 500 && client_ == 0; ++i) {
            client_ = ChildOf(launcher_);
            if (client_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (client_ == 0) error_ = "the client did not start";
    }
    ~ClientRun() {
        if (client_ > 0) kill(client_, SIGTERM);
        if (launcher_ > 0) {
            int status = 0;
            for (int i = 0; i < 500; ++i) {
                if (waitpid(launcher_, &status, WNOHANG) == launcher_) break;
                if (i == 300 && client_ > 0) kill(client_, SIGKILL);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    const std::string& Error() const { return error_; }
    pid_t Client() const { return client_; }

private:
    std::string dir_;
    std::string error_;
    pid_t launcher_ = 0;
    pid_t client_ = 0;
};

// A server and a logged-in client; false (with the reason in state) when it fails.
struct Session {
    explicit Session(tableserver::Scenario scenario) : server(std::move(scenario)) {
        // BENCH_SERVER_LOG=1: the server's events on the standard error.
        if (std::getenv("BENCH_SERVER_LOG"))
            server.SetLog(
                [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    }
    bool Open(benchmark::State& state) {
        if (!std::getenv("DISPLAY")) {
            state.SkipWithError("needs a display (run under xvfb-run)");
            return false;
        }
        client = std::make_unique<ClientRun>(server.Start());
        if (!client->Error().empty()) {
            state.SkipWithError(client->Error().c_str());
            return false;
        }
        if (!server.WaitFor(tableserver::kLogin, std::chrono::seconds(20))) {
            state.SkipWithError("the client did not log in");
            return false;
        }
        return true;
    }
    tableserver::TableServer server;
    std::unique_ptr<ClientRun> client;
};

// CPU of the client over 10 s while nothing changes on its screen, after `scenario`'s start
// has settled.
void MeasureIdleCpu(benchmark::State& state, const tableserver::Scenario& scenario) {
    for (auto _ : state) {
        Session session{scenario};
        if (!session.Open(state)) return;
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the start settles
        const pid_t pid = session.client->Client();
        const double cpu = CpuSeconds(pid);
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["idle_cpu_percent"] = 100.0 * (CpuSeconds(pid) - cpu) / seconds;
        state.counters["resident_MiB"] = ResidentMiB(pid);
    }
}

// The frame after the login, without a table.
void BM_IdleCpu(benchmark::State& state) {
    MeasureIdleCpu(state, tableserver::Scenario{});
}

// Seated at a table with three computer players that wait for the client's ready: no
// countdown, nothing moves.
void BM_IdleTableCpu(benchmark::State& state) {
    tableserver::Scenario scenario;
    scenario.table.enabled = true;
    scenario.table.startSeconds = 0;
    MeasureIdleCpu(state, scenario);
}

void BM_AnsweredPackets(benchmark::State& state) {
    constexpr int kRounds = 50000;
    for (auto _ : state) {
        tableserver::Scenario scenario;
        scenario.greetingRounds = kRounds;
        Session session{scenario};
        if (!session.Open(state)) return;
        // The handshake's own answer comes first, then one per round.
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (session.server.CountOf(tableserver::kAck) < kRounds + 1 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<Clock::time_point> answers;
        for (const auto& r : session.server.ReceivedPackets())
            if (r.packet.id == tableserver::kAck) answers.push_back(r.at);
        if (answers.size() < static_cast<std::size_t>(kRounds) + 1) {
            state.SkipWithError("not every greeting was answered");
            return;
        }
        // From the first round's answer to the last.
        const double seconds = std::chrono::duration<double>(answers.back() - answers[1]).count();
        state.SetIterationTime(seconds);
        state.counters["answered_per_s"] = (kRounds - 1) / seconds;
        state.counters["round_trip_us"] = seconds * 1e6 / (kRounds - 1);
    }
}

void BM_RelayFlood(benchmark::State& state) {
    constexpr int kRelays = 100000;
    for (auto _ : state) {
        Session session{tableserver::Scenario{}};
        if (!session.Open(state)) return;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const pid_t pid = session.client->Client();
        state.counters["resident_before_MiB"] = ResidentMiB(pid);
        const auto start = Clock::now();
        if (!session.server.FloodRelays(kRelays)) {
            state.SkipWithError("no connection to flood");
            return;
        }
        // The client takes relays until its queue's bound ends the connection.
        const bool closed = session.server.WaitForClosed(1, std::chrono::seconds(30));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        state.SetIterationTime(seconds);
        state.counters["resident_after_MiB"] = ResidentMiB(pid);
        state.counters["connection_closed"] = closed ? 1 : 0;
        const double taken = closed ? GameConnection::kMaxQueuedRecords + 1.0 : kRelays;
        state.counters["relays_taken_per_s"] = taken / seconds;
    }
}

// The top-level window of that name, or None.
Window FindWindow(Display* display, const std::string& name) {
    Window found = None;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && found == None; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title) {
            if (name == title) found = children[i];
            XFree(title);
        }
    }
    if (children) XFree(children);
    return found;
}

// Watches the display from outside for a program's first frame: its top-level window of
// the given name is mapped and shows the colour the program paints first at its centre (or,
// for a program whose first picture comes from its resources, any colour but the black that
// its window shows before it paints).
// Then it asks the window to close (the window manager's delete request), so the program
// ends the normal way.
class FrameWatch {
public:
    FrameWatch() : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        // Windows come and go while they are looked at; a request on one that has just gone
        // is no reason to end the bench (Xlib's default handler exits).
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~FrameWatch() {
        if (display_) XCloseDisplay(display_);
    }
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;
    bool Ok() const { return display_ != nullptr; }

    // Whether the window `name` shows `colour` (0xRRGGBB; kAnyButBlack: anything else than
    // black) at its centre now; when it does, its close is requested.
    static constexpr std::uint32_t kAnyButBlack = 0xFF000000u;
    bool FirstFrameShown(const std::string& name, std::uint32_t colour) {
        const Window window = Find(name);
        if (window == None) return false;
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, window, &a) || a.map_state != IsViewable) return false;
        XImage* image =
            XGetImage(display_, window, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        const std::uint32_t pixel = XGetPixel(image, 0, 0) & 0xFFFFFFu;
        const bool shown = colour == kAnyButBlack ? pixel != 0 : pixel == colour;
        XDestroyImage(image);
        // The request goes through the window helpers' own connection.
        return shown && CloseWindowNamed(name.c_str(), std::chrono::seconds(1));
    }

    // Waits (up to a second) until no window `name` is left: the display server has taken
    // down what an ended program had, so the next program does not meet its leftovers.
    void WaitGone(const std::string& name) {
        const auto deadline = Clock::now() + std::chrono::seconds(1);
        while (Find(name) != None && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    Window Find(const std::string& name) { return FindWindow(display_, name); }

    Display* display_;
};

// What a timed program shows first: its window's name and the colour at its centre; none
// (empty name) for a program without a window.
struct FirstFrame {
    std::string window;
    std::uint32_t colour = 0;
};

// In a forked child: runs the command (its first element the program's path); 127 when it
// cannot.
[[noreturn]] void Exec(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Milliseconds from the start of the command to its first frame (seen from the display,
// see FrameWatch), or to its exit when `toExit`; negative when it failed.
double TimeProgram(const std::vector<std::string>& command, const FirstFrame& first,
                   FrameWatch& watch, bool toExit) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) Exec(command);
    int status = 0;
    std::optional<Clock::time_point> frame;
    for (;;) {
        if (!frame && !first.window.empty() && watch.FirstFrameShown(first.window, first.colour))
            frame = Clock::now();
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const bool framed = first.window.empty() || frame;
    const auto end = toExit || !frame ? Clock::now() : *frame;
    if (!first.window.empty()) watch.WaitGone(first.window);
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && framed ? ms : -1;
}

// Milliseconds from the start of the launcher until the program it starts runs: the program
// (one that writes to its standard output at once) is seen by its first output byte. The
// launcher's housekeeping after the start is not counted; negative when it failed.
double TimeToProgramStart(const std::vector<std::string>& command) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        Exec(command);
    }
    close(out[1]);
    char byte = 0;
    const bool started = read(out[0], &byte, 1) == 1;
    const auto end = Clock::now();
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// The anchor's run, once more when it fails: started right after another program, Xlib's
// input method set-up in the bare SDL program now and then ends it with an X error
// (BadWindow on a SendEvent) before its window shows; the client is never given a second try.
double TimeAnchor(const std::vector<std::string>& command, const FirstFrame& first,
                  FrameWatch& watch, bool toExit) {
    double ms = -1;
    for (int attempt = 0; attempt < 3 && ms < 0; ++attempt)
        ms = TimeProgram(command, first, watch, toExit);
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_StartToFirstFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    const std::string anchor = (SelfDir() / "bare_window").string();
    char pattern[] = "/tmp/client-bench-XXXXXX";
    if (!mkdtemp(pattern)) return;
    const std::string dir = std::string(pattern) + "/";
    for (const char* name : kProgramFiles) {
        std::error_code error;
        fs::copy_file(RuntimeDir() + name, dir + name, error);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // A server that is not there: the start does not wait for it.
    const std::vector<std::string> client = {RuntimeDir() + "launch",
                                             "--server",
                                             "127.0.0.1:9",
                                             "--user-id",
                                             "1",
                                             "--account",
                                             "bench",
                                             "--room",
                                             "Bench",
                                             "--caption",
                                             "Start bench",
                                             "--library",
                                             dir + "Mossel.so",
                                             "--",
                                             dir + "client"};
    FrameWatch watch;
    if (!watch.Ok()) {
        state.SkipWithError("cannot open the display");
        return;
    }
    // The client's first frame is the frame's background from the resources; the anchor
    // fills its window.
    const FirstFrame kClientFrame{"Start bench", FrameWatch::kAnyButBlack};
    const FirstFrame kAnchorFrame{"Anchor", 0x206020u};
    // The launcher's own part: writing the record and starting a program (one that prints
    // its arguments, the key first).
    std::vector<std::string> launcherOnly = client;
    launcherOnly.back() = "/bin/echo";
    for (auto _ : state) {
        std::vector<double> clientMs, anchorMs, clientExitMs, anchorExitMs, launcherMs;
        for (int i = 0; i < 5; ++i) {
            launcherMs.push_back(TimeToProgramStart(launcherOnly));
            anchorMs.push_back(TimeAnchor({anchor}, kAnchorFrame, watch, false));
            clientMs.push_back(TimeProgram(client, kClientFrame, watch, false));
            anchorExitMs.push_back(TimeAnchor({anchor}, kAnchorFrame, watch, true));
            clientExitMs.push_back(TimeProgram(client, kClientFrame, watch, true));
        }
        const std::pair<const std::vector<double>*, const char*> runs[] = {
            {&clientMs, "the client failed"},
            {&anchorMs, "the anchor failed"},
            {&clientExitMs, "the client failed (to its exit)"},
            {&anchorExitMs, "the anchor failed (to its exit)"},
            {&launcherMs, "the launcher failed"}};
        for (const auto& [v, failure] : runs) {
            if (*std::min_element(v->begin(), v->end()) < 0) {
                state.SkipWithError(failure);
                return;
            }
        }
        state.SetIterationTime(Median(clientMs) / 1000.0);
        state.counters["client_ms"] = Median(clientMs);
        state.counters["anchor_ms"] = Median(anchorMs);
        state.counters["ratio"] = Median(clientMs) / Median(anchorMs);
        // Without the launcher's part, which the platform plays before the client starts.
        state.counters["launcher_ms"] = Median(launcherMs);
        state.counters["ratio_without_launcher"] =
            (Median(clientMs) - Median(launcherMs)) / Median(anchorMs);
        // The same to the programs' exit, shutdown included.
        state.counters["client_exit_ms"] = Median(clientExitMs);
        state.counters["anchor_exit_ms"] = Median(anchorExitMs);
    }
    fs::remove_all(dir);
}

// Counts the frames a window presents, as the display sees them: a damage report of the
// window, taken away at once, for each present (presents closer together than the display
// reports them count once).
class PresentCounter {
public:
    explicit PresentCounter(const std::string& name) : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        int errorBase = 0;
        if (!XDamageQueryExtension(display_, &eventBase_, &errorBase)) return;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        Window window = None;
        while ((window = FindWindow(display_, name)) == None && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (window != None) damage_ = XDamageCreate(display_, window, XDamageReportNonEmpty);
        XSync(display_, False);
    }
    ~PresentCounter() {
        if (damage_) XDamageDestroy(display_, damage_);
        if (display_) XCloseDisplay(display_);
    }
    PresentCounter(const PresentCounter&) = delete;
    PresentCounter& operator=(const PresentCounter&) = delete;
    bool Ok() const { return damage_ != 0; }

    // The presents seen over the next `duration`.
    int Count(std::chrono::milliseconds duration) {
        XDamageSubtract(display_, damage_, None, None);
        XSync(display_, False);
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
        }
        int presents = 0;
        const auto deadline = Clock::now() + duration;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        while (Clock::now() < deadline) {
            if (!XPending(display_)) {
                poll(&fd, 1, 5);
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == eventBase_ + XDamageNotify) {
                ++presents;
                XDamageSubtract(display_, damage_, None, None);
                XFlush(display_);
            }
        }
        return presents;
    }

private:
    Display* display_;
    int eventBase_ = 0;
    Damage damage_ = 0;
};

// CPU and presents of a running program's window over `duration`.
struct FrameLoad {
    double cpuPercent = 0;
    double presentsPerSecond = 0;
    double cpuMsPerPresent = 0;
};

std::optional<FrameLoad> MeasureFrames(pid_t pid, const std::string& window,
                                       std::chrono::milliseconds duration) {
    PresentCounter counter(window);
    if (!counter.Ok()) return std::nullopt;
    const double cpu = CpuSeconds(pid);
    const auto start = Clock::now();
    const int presents = counter.Count(duration);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double used = CpuSeconds(pid) - cpu;
    FrameLoad load;
    load.cpuPercent = 100.0 * used / seconds;
    load.presentsPerSecond = presents / seconds;
    load.cpuMsPerPresent = presents > 0 ? 1000.0 * used / presents : 0;
    return load;
}

// The anchor's frames: the bare SDL program that presents its whole window every 16 ms.
std::optional<FrameLoad> AnchorFrames(std::chrono::milliseconds duration) {
    const std::string anchor = (SelfDir() / "presenting_window").string();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(anchor.c_str(), anchor.c_str(), nullptr);
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::optional<FrameLoad> load = MeasureFrames(pid, "Frame anchor", duration);
    CloseWindowNamed("Frame anchor", std::chrono::seconds(5));
    int status = 0;
    for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) != pid; ++i) {
        if (i == 300) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return load;
}

void ReportFrames(benchmark::State& state, const FrameLoad& client, const FrameLoad& anchor) {
    state.counters["cpu_percent"] = client.cpuPercent;
    state.counters["frames_per_s"] = client.presentsPerSecond;
    state.counters["cpu_ms_per_frame"] = client.cpuMsPerPresent;
    state.counters["anchor_cpu_percent"] = anchor.cpuPercent;
    state.counters["anchor_frames_per_s"] = anchor.presentsPerSecond;
    state.counters["anchor_cpu_ms_per_frame"] = anchor.cpuMsPerPresent;
    if (anchor.cpuMsPerPresent > 0)
        state.counters["frame_cost_ratio"] = client.cpuMsPerPresent / anchor.cpuMsPerPresent;
}

// When the client's echo of its dealt hand reached the server; nullopt before.
std::optional<Clock::time_point> DealTaken(const tableserver::TableServer& server) {
    for (const auto& r : server.ReceivedPackets()) {
        const tableserver::Bytes& p = r.packet.payload;
        if (r.packet.id == tableserver::kRelayOut && p.size() >= 2 &&
            (p[0] | p[1] << 8) == tableserver::kDealEcho)
            return r.at;
    }
    return std::nullopt;
}

void BM_TableIdle(benchmark::State& state) {
    for (auto _ : state) {
        tableserver::Scenario scenario;
        tableserver::TableSetup& t = scenario.table;
        t.enabled = true;
        t.startAtOnce = true;
        t.callSeconds = 600;  // the own call waits: a table at rest with its clock ticking
        t.turnSeconds = 600;
        Session session{scenario};
        const auto start = Clock::now();
        if (!session.Open(state)) return;
        std::optional<Clock::time_point> dealt;
        while (!(dealt = DealTaken(session.server)) &&
               Clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!dealt) {
            state.SkipWithError("the client did not take its deal");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the deal's pictures settle
        const pid_t pid = session.client->Client();
        const auto client = MeasureFrames(pid, "Runtime bench", std::chrono::seconds(10));
        const auto anchor = AnchorFrames(std::chrono::seconds(10));
        if (!client || !anchor) {
            state.SkipWithError("no damage reports from the display");
            return;
        }
        state.SetIterationTime(10);
        state.counters["start_to_dealt_ms"] =
            std::chrono::duration<double, std::milli>(*dealt - start).count();
        ReportFrames(state, *client, *anchor);
        state.counters["resident_MiB"] = ResidentMiB(pid);
    }
}

void BM_TableBusy(benchmark::State& state) {
    for (auto _ : state) {
        tableserver::Scenario scenario;
        tableserver::TableSetup& t = scenario.table;
        t.enabled = true;
        t.onlooker = true;
        t.ownSeat = 2;
        t.botDelay = std::chrono::milliseconds(200);
        Session session{scenario};
        if (!session.Open(state)) return;
        // The game starts with the login (an onlooker needs no start); its first plays.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const pid_t pid = session.client->Client();
        const auto client = MeasureFrames(pid, "Runtime bench", std::chrono::seconds(8));
        const double peak = PeakResidentMiB(pid);
        if (!session.server.TableResults().empty()) {
            state.SkipWithError("the game ended before the measurement did");
            return;
        }
        const auto anchor = AnchorFrames(std::chrono::seconds(8));
        if (!client || !anchor) {
            state.SkipWithError("no damage reports from the display");
            return;
        }
        state.SetIterationTime(8);
        ReportFrames(state, *client, *anchor);
        state.counters["peak_resident_MiB"] = peak;
    }
}

BENCHMARK(BM_IdleCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_IdleTableCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_AnsweredPackets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RelayFlood)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TableIdle)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_TableBusy)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
