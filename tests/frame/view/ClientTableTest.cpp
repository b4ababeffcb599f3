// The real client at a table of the table server: the server's inner messages, sent in
// relays right after the login, reach the frame's seats and its log, the onlooker's close
// countdown ends the program without a leave message, and closing the window sends one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "frame/view/InnerMessages.h"
#include "tests/frame/app/ClientPlace.h"
#include "tests/frame/view/Records.h"
#include "tests/platform/win/WindowCloser.h"
#include "tools/tableserver/Scenes.h"
#include "tools/tableserver/TableServer.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using viewtest::Put;
using viewtest::Record;

// The own user: id 2 * 2^32 + 1.
constexpr std::uint32_t kOwnHigh = 2, kOwnLow = 1;

tableserver::Packet Relay(std::uint16_t id, const Record& data) {
    return {tableserver::kRelayIn,
            tableserver::RelayPayload(id, tableserver::Bytes(data.begin(), data.end()))};
}

tableserver::Packet PlayerRecord(const viewtest::Player& p) {
    const PlayerInfo info = viewtest::MakePlayer(p);
    return Relay(FWXY_PLAYERINFO, Record(info.bytes, info.bytes + PlayerInfo::kSize));
}

tableserver::Packet Leave(std::uint32_t high, std::uint32_t low) {
    Record r(72);
    Put(r, 0, high);
    Put(r, 4, low);
    return Relay(FWXY_PLAYERLEAVE, r);
}

tableserver::Packet TableNumber(std::uint16_t number) {
    Record r(16);
    Put(r, 8, number);
    return Relay(FWXY_TABLEDATA, r);
}

class ClientTable : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/client-table-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir_ = std::string(pattern) + "/";
        for (const char* name :
             {"client", "Corvane.so", "Mossel.so", "bass.so", "flash.ocx", "crashnotice",
              "resource.dat", "GameLevel.xml", "Emote.xml", "ChatView.html", "imm32.so"}) {
            std::error_code error;
            if (fs::exists(RuntimeDir() + name))
                fs::copy_file(RuntimeDir() + name, dir_ + name, error);
            ASSERT_FALSE(error) << name << ": " << error.message();
        }
        std::error_code error;
        fs::copy(RuntimeDir() + "Data", dir_ + "Data", fs::copy_options::recursive, error);
        if (!fs::exists(dir_ + "resource.dat")) GTEST_SKIP() << "needs the built resource pack";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> Launch(std::uint16_t port) const {
        return LaunchArgs(dir_, port, testing::UnitTest::GetInstance()->current_test_info()->name(),
                          "8589934593");
    }
    static std::vector<std::string> Env(std::vector<std::string> extra = {}) {
        return ClientEnv(std::move(extra));
    }
    std::string Log() const { return ReadWholeFile(dir_ + "client~0.log"); }

    std::string dir_;
};

TEST_F(ClientTable, WatchedPlayerLeavingEndsAnOnlookerAfterThreeSeconds) {
    tableserver::Scenario scene;
    scene.afterLogin = {
        TableNumber(21),
        PlayerRecord({kOwnHigh, kOwnLow, "me", 5, 1}),  // the own user watches seat 1
        PlayerRecord({0, 9, "watched", 0, 1}),
        PlayerRecord({0, 10, "other", 0, 2}),
        Leave(0, 10),  // someone else: nothing ends
        Leave(0, 9),
    };
    tableserver::TableServer server(scene);
    const std::uint16_t port = server.Start();
    // Timed from the login, after which the server sends the records at once: the start-up
    // before it takes seconds of its own under the sanitizers.
    std::chrono::steady_clock::time_point loggedIn{};
    std::thread stamp([&] {
        if (server.WaitFor(tableserver::kLogin, 30s)) loggedIn = std::chrono::steady_clock::now();
    });
    const ChildResult run = RunChild(Launch(port), Env({"SDL_VIDEODRIVER=dummy"}), 30s);
    const auto end = std::chrono::steady_clock::now();
    stamp.join();
    ASSERT_NE(loggedIn, std::chrono::steady_clock::time_point{});
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(end - loggedIn);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err << Log();
    EXPECT_GE(seconds.count(), 2);
    EXPECT_LT(seconds.count(), 10);
    ASSERT_TRUE(server.WaitFor(tableserver::kLogin, 1s));
    EXPECT_EQ(server.CountOf(tableserver::kLeave), 0);  // the countdown's path sends none
    const std::string log = Log();
    const std::size_t table = log.find("] FWXY_TABLEDATA: 21");
    const std::size_t other = log.find("] FWXY_PLAYERLEAVE: 10");
    const std::size_t watched = log.find("] FWXY_PLAYERLEAVE: 9");
    ASSERT_NE(table, std::string::npos) << log;
    ASSERT_NE(other, std::string::npos) << log;
    ASSERT_NE(watched, std::string::npos) << log;
    EXPECT_LT(table, other);
    EXPECT_LT(other, watched);
}

TEST_F(ClientTable, ClosingTheWindowAtTheTableSendsTheLeaveMessage) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test script runs Xvfb)";
    tableserver::Scenario scene;
    scene.afterLogin = {TableNumber(3), PlayerRecord({kOwnHigh, kOwnLow, "me", 0, 0})};
    tableserver::TableServer server(scene);
    const std::uint16_t port = server.Start();
    const std::string caption = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::thread closer([&] {
        // The window is closed once the player record has been handled.
        server.WaitFor(tableserver::kLogin, 30s);
        std::this_thread::sleep_for(1s);
        EXPECT_TRUE(CloseWindowNamed(caption.c_str(), std::chrono::seconds(30)));
    });
    const ChildResult run = RunChild(Launch(port), Env(), 60s);
    closer.join();
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err << Log();
    EXPECT_TRUE(server.WaitFor(tableserver::kLeave, 5s));
    EXPECT_EQ(server.CountOf(tableserver::kLeave), 1);
    EXPECT_NE(Log().find("] FWXY_TABLEDATA: 3"), std::string::npos) << Log();
}

TEST_F(ClientTable, ALostConnectionAtTheTableCountsDownTenSecondsWithoutLeaving) {
    tableserver::Scenario scene;
    scene.afterLogin = {PlayerRecord({kOwnHigh, kOwnLow, "me", 0, 2}), Leave(kOwnHigh, kOwnLow)};
    tableserver::TableServer server(scene);
    const std::uint16_t port = server.Start();
    std::thread dropper([&] {
        if (server.WaitFor(tableserver::kLogin, 30s)) {
            std::this_thread::sleep_for(500ms);
            server.CloseConnection();
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const ChildResult run = RunChild(Launch(port), Env({"SDL_VIDEODRIVER=dummy"}), 40s);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    dropper.join();
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err << Log();
    EXPECT_GE(seconds.count(), 10);
    EXPECT_LT(seconds.count(), 20);
    EXPECT_EQ(server.CountOf(tableserver::kLeave), 0);
    // The own leave emptied the table and did not end the program.
    EXPECT_NE(Log().find("] FWXY_PLAYERLEAVE: 1"), std::string::npos) << Log();
}

// A dealt game that the server drops after six plays: the close countdown ends the client
// with exit code 0, having freed everything that the game made (a leak checker's run of the
// client fails otherwise).
TEST_F(ClientTable, ADroppedGameEndsTheClientByItsCountdown) {
    tableserver::Scenario scene;
    tableserver::ApplyScene(tableserver::Scene::Drop, scene, 100ms);
    // The server moves for the client when its clock runs out: short clocks, quick players.
    scene.table.callSeconds = 1;
    scene.table.turnSeconds = 1;
    scene.table.botDelay = 50ms;
    tableserver::TableServer server(scene);
    const std::uint16_t port = server.Start();
    const ChildResult run = RunChild(Launch(port), Env({"SDL_VIDEODRIVER=dummy"}), 60s);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err << Log();
    EXPECT_EQ(server.CountOf(tableserver::kLeave), 0);
}

// Each of the table server's scenes with the whole client: how the program ends, the leave
// message on exactly the paths that send one, the frame's log lines in order and the
// keep-alive that the first player record starts.
struct SceneCase {
    const char* name;
    tableserver::Scene scene;
    enum End { kEndsByItself, kClosed, kClosedAndAsks } end;
    int leaves;                     // leave messages the server receives
    std::vector<const char*> logs;  // frame log lines, in this order
};

void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}

class ClientAtScene : public ClientTable, public testing::WithParamInterface<SceneCase> {};

TEST_P(ClientAtScene, EndsLeavesAndLogsAsTheSceneWants) {
    const SceneCase& c = GetParam();
    if (c.end != SceneCase::kEndsByItself && !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (the test script runs Xvfb)";
    tableserver::Scenario scene;
    tableserver::ApplyScene(c.scene, scene, 100ms);
    scene.closeOnLeave = false;
    tableserver::TableServer server(scene);
    const std::uint16_t port = server.Start();
    const std::string caption = testing::UnitTest::GetInstance()->current_test_info()->name();
    const auto start = std::chrono::steady_clock::now();
    const Child child = StartChild(Launch(port), Env());
    bool stayedAfterClose = false;
    if (c.end != SceneCase::kEndsByItself) {
        // The scripts take under two seconds; the games are dealt by then.
        ASSERT_TRUE(server.WaitFor(tableserver::kLogin, 30s));
        std::this_thread::sleep_for(3s);
        EXPECT_TRUE(CloseWindowNamed(caption.c_str(), std::chrono::seconds(10)));
        if (c.end == SceneCase::kClosedAndAsks) {
            // The exit prompt holds the window: the client runs on, without leaving.
            std::this_thread::sleep_for(2s);
            const pid_t client = FindProcess(dir_ + "client", std::chrono::seconds(1));
            stayedAfterClose = client > 0;
            EXPECT_EQ(server.CountOf(tableserver::kLeave), 0);
            if (client > 0) kill(client, SIGTERM);
        }
    }
    const ChildResult run = WaitChild(child, 40s);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    if (c.end == SceneCase::kClosedAndAsks) {
        EXPECT_TRUE(stayedAfterClose) << Log();
    } else {
        ASSERT_TRUE(run.exited) << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.err << Log();
        EXPECT_LT(seconds.count(), 30);
    }
    EXPECT_EQ(server.CountOf(tableserver::kLeave), c.leaves);
    const std::string log = Log();
    std::size_t at = 0;
    for (const char* line : c.logs) {
        const std::size_t found = log.find(std::string("] ") + line, at);
        ASSERT_NE(found, std::string::npos) << line << " after " << at << ":\n" << log;
        at = found;
    }
    // Every scene sends player records: the first one starts the keep-alive at once.
    const auto login = server.WaitFor(tableserver::kLogin, 1s);
    const auto keepAlive = server.WaitFor(tableserver::kKeepAlive, 1s);
    ASSERT_TRUE(login && keepAlive);
    EXPECT_LT(keepAlive->at - login->at, 5s);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ClientAtScene,
    testing::Values(
        SceneCase{"join_leave",
                  tableserver::Scene::JoinLeave,
                  SceneCase::kClosed,
                  1,
                  {"FWXY_TABLEDATA: 7", "FWXY_PLAYERLEAVE: 9002", "FWXY_PLAYERLEAVE: 9100",
                   "FWXY_PLAYERLEAVE: 9001"}},
        SceneCase{"chat", tableserver::Scene::Chat, SceneCase::kClosed, 1, {"FWXY_TABLEDATA: 7"}},
        SceneCase{"system_texts",
                  tableserver::Scene::SystemTexts,
                  SceneCase::kClosed,
                  1,
                  {"FWXY_TABLEDATA: 7"}},
        SceneCase{"table_state",
                  tableserver::Scene::TableState,
                  SceneCase::kClosed,
                  1,
                  {"FWXY_TABLEDATA: 7", "FWXY_PLAYERLEAVE: 9002", "FWXY_PLAYERLEAVE: 1"}},
        // The broken header drops the connection: the close countdown ends the program.
        SceneCase{"malformed",
                  tableserver::Scene::Malformed,
                  SceneCase::kEndsByItself,
                  0,
                  {"FWXY_TABLEDATA: 7"}},
        SceneCase{"watched_gone",
                  tableserver::Scene::WatchedPlayerGone,
                  SceneCase::kEndsByItself,
                  0,
                  {"FWXY_TABLEDATA: 7", "FWXY_PLAYERLEAVE: 9001", "FWXY_PLAYERLEAVE: 9002"}},
        // An onlooker's close request is not asked about, even while the game runs.
        SceneCase{
            "onlooker", tableserver::Scene::Onlooker, SceneCase::kClosed, 1, {"FWXY_TABLEDATA: 7"}},
        SceneCase{"game_not_started",
                  tableserver::Scene::Game,
                  SceneCase::kClosed,
                  1,
                  {"FWXY_TABLEDATA: 7"}},
        SceneCase{"practice",
                  tableserver::Scene::Practice,
                  SceneCase::kClosedAndAsks,
                  0,
                  {"FWXY_TABLEDATA: 7"}},
        SceneCase{"rejoin",
                  tableserver::Scene::Rejoin,
                  SceneCase::kClosedAndAsks,
                  0,
                  {"FWXY_TABLEDATA: 7"}}),
    [](const testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

}  // namespace
