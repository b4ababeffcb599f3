// The practice table as a player starts it: scripts/practice with the table server's
// computer players, the launcher and the client, each run in a program directory of its
// own. The client logs in and the table seats it; a server that goes away or sends
// malformed packets ends in the close countdown without a crash; the server never outlives
// the client, and the script ends with the client's status. Every run's log is searched for
// error lines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Text.h"
#include "tests/frame/app/ClientPlace.h"
#include "tests/platform/crash/ChildProcess.h"
#include "tests/platform/win/WindowCloser.h"

namespace fs = std::filesystem;

namespace {

constexpr char kCaption[] = "Qanfo";  // the window caption scripts/practice gives
// The server's lines for the client's login message and for the deal of the first game.
constexpr char kLoggedIn[] = "message 11100";
constexpr char kFirstDeal[] = "game 1 starts";

// The table's line for the cards dealt to the own seat, and how many the first such line lists
// (-1 without one).
constexpr char kOwnDeal[] = "send seat: 0, send poker: ";
int OwnDealCards(const std::string& log) {
    const std::size_t at = log.find(kOwnDeal);
    if (at == std::string::npos) return -1;
    const std::size_t end = log.find(", send type:", at);
    if (end == std::string::npos) return -1;
    const std::string list = log.substr(at + sizeof kOwnDeal - 1, end - at - sizeof kOwnDeal + 1);
    return static_cast<int>(std::count(list.begin(), list.end(), ','));
}

bool LinesInOrder(const std::string& log, const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const std::string& line : lines) {
        at = log.find("] " + line, at);
        if (at == std::string::npos) return false;
    }
    return true;
}

// The log's lines that report an error or a crash, but those listed as expected.
std::vector<std::string> ErrorLines(const std::string& log,
                                    const std::vector<std::string>& expected = {}) {
    static const char* const kMarks[] = {"error", "Error", "failure", "failed", "Can't",
                                         "错误",  "失败",  "异常",    "溢出",   "show!"};
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        start = end + 1;
        bool bad = false;
        for (const char* mark : kMarks) bad = bad || line.find(mark) != std::string::npos;
        for (const std::string& e : expected) bad = bad && line.find(e) == std::string::npos;
        if (bad) found.push_back(line);
    }
    return found;
}

// The process whose executable is the given file, or -1 when there is none now.
pid_t ProcessOf(const std::string& executable) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code error;
        if (fs::read_symlink(entry.path() / "exe", error) == executable)
            return std::stoi(entry.path().filename());
    }
    return -1;
}

bool ProcessGone(const std::string& executable, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ProcessOf(executable) > 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class PracticeTable : public testing::Test {
public:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (Xvfb, OwnDisplay.sh)";
        std::string error;
        dir_ = MakeProgramPlace("practice-test", error);
        ASSERT_FALSE(dir_.empty()) << error;
        // Beside the shared program files: the launcher, the server and what the frame and
        // the table read at start.
        for (const char* name : {"launch", "tableserver", "resource.dat", "ChatView.html",
                                 "GameLevel.xml", "Emote.xml", "BRAnyChatCore.so"}) {
            std::error_code copy;
            if (fs::exists(RuntimeDir() + name))
                fs::copy_file(RuntimeDir() + name, dir_ + name, copy);
            ASSERT_FALSE(copy) << name << ": " << copy.message();
        }
        for (const char* name : {"Data", "flash"}) {
            std::error_code copy;
            if (fs::exists(RuntimeDir() + name))
                fs::copy(RuntimeDir() + name, dir_ + name, fs::copy_options::recursive, copy);
            ASSERT_FALSE(copy) << name << ": " << copy.message();
        }
        if (!fs::exists(dir_ + "resource.dat")) GTEST_SKIP() << "needs the built resource pack";
    }
    // A test that stopped half-way leaves no client, launcher, script or server behind.
    void TearDown() override {
        if (script_.pid > 0 && waitpid(script_.pid, nullptr, WNOHANG) == 0) {
            const pid_t client = ProcessOf(dir_ + "client");
            if (client > 0) kill(client, SIGKILL);
            WaitChild(script_, std::chrono::seconds(30));
        }
        const pid_t server = ProcessOf(dir_ + "tableserver");
        if (server > 0) kill(server, SIGKILL);
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    Child Start(const std::string& serverArgs = "--practice") {
        return script_ = StartChild(
                   {SOURCE_DIR "/scripts/practice"},
                   {"CLIENT_BIN=" + dir_, "TABLESERVER_ARGS=" + serverArgs,
                    "PRACTICE_SERVER_LOG=" + dir_ + "server.log", "SDL_AUDIODRIVER=dummy",
                    "LSAN_OPTIONS=suppressions=" SOURCE_DIR "/tests/lsan.supp"});
    }
    std::string Log() const { return platform::Cp936ToUtf8(ReadWholeFile(dir_ + "client~0.log")); }
    // What the script, the server and the client have said so far.
    std::string Diagnosis(const Child& script) const {
        return "script: " + ReadWholeFile(script.errPath) + "\nserver: " + ServerLog() +
               "\nclient: " + Log();
    }
    std::string ServerLog() const { return ReadWholeFile(dir_ + "server.log"); }
    // Waits for a line of the server's.
    bool ServerSaid(const std::string& text, std::chrono::seconds timeout) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (ServerLog().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The window once the table has taken the first deal and the frame has drawn (the window
    // is not one colour); none when that does not happen in time.
    WindowPixels WindowAfterTheFirstDeal() const {
        return CaptureWindowNamed(
            kCaption, std::chrono::seconds(30), [this](const WindowPixels& p) {
                bool drawn = false;
                for (const std::uint32_t rgb : p.rgb) drawn = drawn || rgb != p.rgb[0];
                return drawn && ServerLog().find(kFirstDeal) != std::string::npos &&
                       Log().find(kOwnDeal) != std::string::npos;
            });
    }
    // After every run: no crash, no server left, the script's temporary place removed.
    void ExpectCleanEnd(const ChildResult& run) {
        EXPECT_FALSE(fs::exists(dir_ + "_crash.dmp"));
        EXPECT_TRUE(ProcessGone(dir_ + "tableserver", std::chrono::seconds(5)));
        EXPECT_TRUE(ProcessGone(dir_ + "client", std::chrono::seconds(5)));
        EXPECT_EQ(run.err.find("practice:"), std::string::npos) << run.err;
    }

    std::string dir_;
    Child script_;
};

TEST_F(PracticeTable, TheClientLogsInIsSeatedAndTheServerStopsWithIt) {
    const Child script = Start();
    const WindowPixels shot = WindowAfterTheFirstDeal();
    ASSERT_GT(shot.width, 0) << Diagnosis(script);
    // Without a settings file the frame starts maximised: the work area of the 1280x1024
    // screen.
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 1024);
    // Closing the window in a running game asks inside the window whether to leave; a player
    // who ends the client instead ends the script with the client's status.
    const pid_t client = FindProcess(dir_ + "client", std::chrono::seconds(5));
    ASSERT_GT(client, 0);
    kill(client, SIGTERM);
    const ChildResult run = WaitChild(script, std::chrono::seconds(60));
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, 128 + SIGTERM) << run.err;
    const std::string log = Log();
    EXPECT_TRUE(LinesInOrder(log, {"CommandLine:", kOwnDeal})) << log;
    EXPECT_EQ(OwnDealCards(log), 27) << log;
    EXPECT_EQ(ErrorLines(log), std::vector<std::string>{}) << log;
    // The server took the login and seated the client at a table that has begun its game.
    const std::string server = ServerLog();
    EXPECT_TRUE(server.find(kLoggedIn) < server.find(kFirstDeal)) << server;
    ExpectCleanEnd(run);
}

// The server killed at the table, or one whose table packets are cut short, too long or lie
// about their length before it goes away in the middle of a packet: the client starts its
// ten-second close countdown for the lost connection and ends by itself without a crash.
struct LossCase {
    const char* name;
    const char* serverArgs;
    bool killServer;
    std::vector<std::string> expectedErrors;  // error lines this server is meant to cause
};

void PrintTo(const LossCase& c, std::ostream* out) {
    *out << c.name;
}

class LostTable : public PracticeTable, public testing::WithParamInterface<LossCase> {};

TEST_P(LostTable, TheClientReportsTheLossAndEndsNormally) {
    const LossCase& c = GetParam();
    const Child script = Start(c.serverArgs);
    ASSERT_TRUE(ServerSaid(kLoggedIn, std::chrono::seconds(30))) << Diagnosis(script);
    if (c.killServer) {
        ASSERT_TRUE(ServerSaid(kFirstDeal, std::chrono::seconds(30))) << ServerLog();
        const pid_t server = FindProcess(dir_ + "tableserver", std::chrono::seconds(5));
        ASSERT_GT(server, 0);
        kill(server, SIGKILL);
    }
    const auto lost = std::chrono::steady_clock::now();
    // The window stays open: the countdown, not the player, ends the client.
    const ChildResult run = WaitChild(script, std::chrono::seconds(60));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - lost);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GE(took.count(), 9500) << "ended before the countdown";
    EXPECT_LT(took.count(), 30000);
    const std::string log = Log();
    EXPECT_TRUE(LinesInOrder(log, {"CommandLine:", "Successful release."})) << log << ServerLog();
    EXPECT_EQ(ErrorLines(log, c.expectedErrors), std::vector<std::string>{}) << log;
    ExpectCleanEnd(run);
}

INSTANTIATE_TEST_SUITE_P(
    Practice, LostTable,
    testing::Values(LossCase{"server_killed", "--practice", true, {}},
                    // The packet that promises more than the receive buffer holds.
                    LossCase{"malformed_server", "--scene malformed", false, {"缓冲区溢出"}}),
    [](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

// A settings file that says the window was last in its normal size: the frame starts at
// 1024x768 on the larger screen.
TEST_F(PracticeTable, ASavedNormalSizeStartsTheFrameInItsOwnSize) {
    WriteNormalSizeSettings(dir_);
    const Child script = Start();
    const WindowPixels shot = WindowAfterTheFirstDeal();
    ASSERT_GT(shot.width, 0) << Diagnosis(script);
    EXPECT_EQ(shot.width, 1024);
    EXPECT_EQ(shot.height, 768);
    const pid_t client = FindProcess(dir_ + "client", std::chrono::seconds(5));
    ASSERT_GT(client, 0);
    kill(client, SIGTERM);
    const ChildResult run = WaitChild(script, std::chrono::seconds(60));
    ASSERT_TRUE(run.exited) << run.err;
    ExpectCleanEnd(run);
}

// A client that crashes: the script ends with the status the launcher reports for it, and
// the server goes with it.
TEST_F(PracticeTable, TheScriptEndsWithTheClientsStatus) {
    const Child script = Start();
    ASSERT_TRUE(ServerSaid(kFirstDeal, std::chrono::seconds(30))) << Diagnosis(script);
    const pid_t client = FindProcess(dir_ + "client", std::chrono::seconds(5));
    ASSERT_GT(client, 0);
    kill(client, SIGSEGV);
    std::thread closer([] {
        // The crash notice waits for its button; closing it lets the launcher go on.
        CloseWindowNamed("异常警告", std::chrono::seconds(30));
    });
    const ChildResult run = WaitChild(script, std::chrono::seconds(60));
    closer.join();
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, 128 + SIGSEGV) << run.err;
    EXPECT_TRUE(ProcessGone(dir_ + "tableserver", std::chrono::seconds(5)));
}

}  // namespace
