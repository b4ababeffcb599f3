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

#include "tests/e2e/PracticeFixture.h"
#include "tests/platform/win/WindowCloser.h"

namespace {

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
                    LossCase{"malformed_server", "--scene malformed", false, {"缓冲区溢出"}},
                    // The server drops the connection in the middle of a game (short clocks:
                    // the server moves for the client that nobody drives).
                    LossCase{"dropped_mid_game",
                             "--scene drop --call-seconds 1 --turn-seconds 1 --bot-delay-ms 50",
                             false,
                             {}}),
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
