// The frame with the real card table on the headless backend, connected through the real
// network module to the table server on 127.0.0.1: the server checks the client version the
// frame sends, seats the client with three computer players, each seat shows its player and
// gets ready, the start button and the start countdown appear, and pressing start begins the
// game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/ui/uiButton.h"
#include "engine/ui/uiTextCtrl.h"
#include "frame/app/GameDescriptor.h"
#include "frame/net/NetLibrary.h"
#include "frame/net/PlatformProtocol.h"
#include "frame/net/SharedData.h"
#include "table/GameTable.h"
#include "tests/frame/view/FrameFixture.h"
#include "tools/tableserver/TableServer.h"
#include "tools/tableserver/Wire.h"

namespace {

using namespace std::chrono_literals;

// The card table, or a view that is no table (and so never sets the client version).
bool g_makeTable = true;
GameViewBase* MakeTable() {
    return g_makeTable ? CreateGameTable() : new frametest::RecordingView;
}
const GameCreator kTableCreator{MakeTable};

class ClientSeats : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(net.Load((frametest::RuntimeDir() + "/Corvane.so").c_str()));
    }
    void TearDown() override {
        FrameTest::TearDown();
        if (server) server->Stop();
    }
    // The launch record names the server; the frame is built with the table the game makes.
    void StartAt(tableserver::Scenario scene, bool withTable) {
        server = std::make_unique<tableserver::TableServer>(std::move(scene));
        server->SetLog([this](const std::string& line) {
            std::lock_guard lock(logMutex);
            serverLog += line + "\n";
        });
        const std::uint16_t port = server->Start();
        SharedData writer;
        ASSERT_TRUE(writer.Load((frametest::RuntimeDir() + "/Mossel.so").c_str()));
        LaunchRecord r{};
        std::strcpy(r.serverHost, "127.0.0.1");
        std::snprintf(r.serverPort, sizeof r.serverPort, "%u", unsigned{port});
        std::strcpy(r.account, "erin");
        r.userIdHigh = 2;
        r.userIdLow = 1;
        std::strcpy(r.roomName, "Room 3");
        writer.SetRecord(reinterpret_cast<const std::uint8_t*>(&r));
        ASSERT_TRUE(writer.Write(key.c_str()));
        frametest::EnsureResources();
        g_makeTable = withTable;
        RegisterGame(frametest::TestDescriptor(), &kTableCreator);
        frame = new GameFrame({"client", key}, net.Interface());
        ASSERT_TRUE(frame->Create(root->GetWidth(), root->GetHeight()));
        ASSERT_TRUE(root->AddChild(frame, 0, 0));
    }
    // Runs frames until the condition holds; false after the time-out.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds timeout = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Pump();
            Frame();
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    std::string ServerLog() {
        std::lock_guard lock(logMutex);
        return serverLog;
    }
    bool ServerSaid(const std::string& line) { return ServerLog().find(line) != std::string::npos; }
    // The version of the first PM_VERSION the server received; -1 without one.
    std::int64_t SentVersion() const {
        for (const tableserver::Received& r : server->ReceivedPackets()) {
            if (r.packet.id == PM_VERSION)
                return tableserver::PayloadParser(r.packet.payload).U32();
        }
        return -1;
    }
    GameTable* Table() const { return dynamic_cast<GameTable*>(frame->GameView()); }

    NetLibrary net;
    std::unique_ptr<tableserver::TableServer> server;
    std::mutex logMutex;
    std::string serverLog;
};

TEST_F(ClientSeats, AViewThatIsNoTableSendsVersionZeroAndIsRefused) {
    tableserver::Scenario scene;
    scene.clientVersion = GameTable::kClientVersion;
    StartAt(scene, false);
    ASSERT_TRUE(RunUntil([&] { return ServerSaid("client version"); })) << ServerLog();
    EXPECT_EQ(SentVersion(), 0);
    EXPECT_TRUE(ServerSaid("client version 0 refused")) << ServerLog();
}

TEST_F(ClientSeats, TheTableServerSeatsThePlayersAndTheStartBeginsTheGame) {
    tableserver::Scenario scene;
    scene.clientVersion = GameTable::kClientVersion;
    scene.table.enabled = true;
    scene.table.ownSeat = 1;
    scene.table.startSeconds = 30;
    scene.table.games = 1;
    scene.table.botDelay = 20ms;
    StartAt(scene, true);
    GameTable* table = Table();
    ASSERT_NE(table, nullptr);
    // The table made, the frame tells the server the table's version, which it takes.
    ASSERT_TRUE(RunUntil([&] { return ServerSaid("client version"); })) << ServerLog();
    EXPECT_EQ(SentVersion(), 120081117);
    EXPECT_FALSE(ServerSaid("refused")) << ServerLog();

    // Everyone seated: the own seat at the bottom, the three computer players around it, each
    // with a name and a portrait; the others are ready, the own start button and countdown up.
    ASSERT_TRUE(RunUntil([&] {
        return table->StartButton()->IsVisible() && table->State().countdownOwner == 0 &&
               table->ReadySign(1)->IsVisible() && table->ReadySign(2)->IsVisible() &&
               table->ReadySign(3)->IsVisible();
    })) << ServerLog();
    EXPECT_EQ(table->GetOwnSeat(), 1);
    EXPECT_STREQ(table->NameText(0)->GetText(), "erin");
    for (std::uint8_t v = 0; v < 4; ++v) {
        EXPECT_STRNE(table->NameText(v)->GetText(), "") << int(v);
        EXPECT_TRUE(table->Portrait(v)->IsVisible()) << int(v);
        EXPECT_TRUE(table->VideoButton(v)->IsVisible()) << int(v);
    }
    EXPECT_FALSE(table->ReadySign(0)->IsVisible());

    // Start: ready sent, countdown defused, the server deals the game.
    table->OnStartButton();
    EXPECT_FALSE(table->StartButton()->IsVisible());
    EXPECT_EQ(table->State().countdownOwner, kNoView);
    ASSERT_TRUE(RunUntil([&] { return ServerSaid("client ready"); })) << ServerLog();
    // The client takes the own deal and echoes it as dealt.
    ASSERT_TRUE(RunUntil([&] { return ServerSaid("deal echo for seat 1 matches"); }))
        << ServerLog();
}

}  // namespace
