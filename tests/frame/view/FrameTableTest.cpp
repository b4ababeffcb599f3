// The frame with the card table as its table view, logged in at the table server's game
// scenes: a close request during a game asks through the table's exit prompt (no leaves and
// stays; yes switches to auto-play, saves the settings and quits without the leave message), a
// close request with no game running leaves, the start button's ready message on the wire, a
// rejoined game counts as running, and a dropped game's countdown closes at once without a prompt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/ui/uiButton.h"
#include "frame/view/EmoteUI.h"
#include "table/CardSprite.h"
#include "table/GameTable.h"
#include "table/SmallCards.h"
#include "table/TableDialogs.h"
#include "tests/frame/view/AtTableFixture.h"
#include "tests/frame/view/FrameAtTableTexts.h"
#include "tools/tableserver/Messages.h"

using namespace ui;

namespace frametest {
namespace {

namespace fs = std::filesystem;

class FrameWithTable : public AtTableTest {
protected:
    void SetUp() override {
        AtTableTest::SetUp();
        if (HasFatalFailure()) return;
        settings_ =
            (fs::temp_directory_path() / ("frame-table-" + std::to_string(getpid()) + ".ini"))
                .string();
        g_viewKind = ViewKind::kCustom;
        g_customView = [this]() -> GameViewBase* {
            auto* table = new GameTable;
            table->SetConfigPath(settings_);
            return table;
        };
    }
    void TearDown() override {
        AtTableTest::TearDown();
        std::remove(settings_.c_str());
    }

    GameTable* Table() const { return static_cast<GameTable*>(frame->GameView()); }
    // A press and release at the element's centre; the quit message it may post is noted
    // by the next step.
    void ClickOn(const GUI* element) {
        const int x = element->GetScreenX() + element->GetWidth() / 2;
        const int y = element->GetScreenY() + element->GetHeight() / 2;
        backend->Press(hwnd, 1, x, y);
        backend->Release(hwnd, 1, x, y);
        Step();
    }
    // The inner records of one id that the client sent in relays.
    std::vector<ts::Bytes> SentRelays(std::uint16_t id) const {
        std::vector<ts::Bytes> out;
        for (const ts::Received& r : server->ReceivedPackets()) {
            const ts::Bytes& p = r.packet.payload;
            if (r.packet.id != ts::kRelayOut || p.size() < 4) continue;
            if ((p[0] | (p[1] << 8)) == id) out.emplace_back(p.begin() + 4, p.end());
        }
        return out;
    }
    bool RunUntilRunning() {
        return RunUntil([&] { return frame->IsGameRunning() != 0; }, 15s);
    }
    // The scene with short clocks and quick players, until its game runs.
    void StartQuickScene(ts::Scene scene) {
        ts::Scenario scenario;
        ts::ApplyScene(scene, scenario);
        scenario.table.callSeconds = 1;
        scenario.table.turnSeconds = 1;
        scenario.table.botDelay = 50ms;
        Start(std::move(scenario));
        ASSERT_TRUE(RunUntilRunning()) << Log();
    }

    std::string settings_;
};

TEST_F(FrameWithTable, ClosingDuringAGameAsksNoStaysYesAutoPlaysAndQuitsWithoutLeaving) {
    StartScene(ts::Scene::Practice);
    ASSERT_TRUE(RunUntilRunning()) << Log();
    PromptDialog* prompt = Table()->ExitPrompt();
    ASSERT_NE(prompt, nullptr);

    EXPECT_FALSE(frame->QueryClose());
    EXPECT_TRUE(prompt->IsVisible());
    ClickOn(prompt->Cancel());
    RunFor(300ms);
    EXPECT_FALSE(prompt->IsVisible());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(SentRelays(ts::kAutoPlay).empty());
    EXPECT_FALSE(fs::exists(settings_));  // neither the question nor "no" saved the settings

    EXPECT_FALSE(frame->QueryClose());
    EXPECT_TRUE(prompt->IsVisible());
    ClickOn(prompt->Ok());
    ASSERT_TRUE(RunUntil([&] { return quits > 0; }, 2s));
    RunFor(300ms);
    const auto autoPlay = SentRelays(ts::kAutoPlay);
    ASSERT_EQ(autoPlay.size(), 1u);
    EXPECT_EQ(autoPlay[0], (ts::Bytes{0, 1}));  // the own seat 0, auto-play on
    EXPECT_TRUE(fs::exists(settings_));         // saved before quitting
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(server->CountOf(ts::kLeave), 0);  // every close request so far asked; none left
}

// The card sprites and small cards that a played game gave back go with the table.
TEST_F(FrameWithTable, ThePooledCardsGoWithTheTable) {
    // Plays come soon, and each gives its cards back.
    ASSERT_NO_FATAL_FAILURE(StartQuickScene(ts::Scene::Practice));
    ASSERT_TRUE(RunUntil([&] { return CardSpritePoolSize() > 0; }, 20s)) << Log();
    delete root->RemoveChild(frame, false);
    frame = nullptr;
    EXPECT_EQ(CardSpritePoolSize(), 0u);
    EXPECT_EQ(SmallCard::CacheSize(), 0u);
}

TEST_F(FrameWithTable, ClosingWithNoGameRunningLeavesOnce) {
    StartScene(ts::Scene::Game);
    // The table waits for the start press: the start button is offered, no game runs.
    ASSERT_TRUE(RunUntil([&] { return Table()->StartButton()->IsVisible(); }, 10s)) << Log();
    EXPECT_EQ(frame->IsGameRunning(), 0);
    EXPECT_TRUE(frame->QueryClose());
    EXPECT_FALSE(Table()->ExitPrompt()->IsVisible());
    ASSERT_TRUE(server->WaitFor(ts::kLeave, 2s));
    RunFor(200ms);
    EXPECT_EQ(server->CountOf(ts::kLeave), 1);
    EXPECT_EQ(quits, 0);  // the window closes; the frame posts nothing itself
}

TEST_F(FrameWithTable, TheStartButtonSendsTheOwnReadyAndTheGameStarts) {
    StartScene(ts::Scene::Game);
    ASSERT_TRUE(RunUntil([&] { return Table()->StartButton()->IsVisible(); }, 10s)) << Log();
    // The table's start countdown runs as the frame's window timer 1104.
    ClickOn(Table()->StartButton());
    ASSERT_TRUE(RunUntilRunning()) << Log();
    const auto ready = SentRelays(ts::kPlayerReady);
    ASSERT_EQ(ready.size(), 1u);
    // {own id high 2, own id low 1, 0}
    EXPECT_EQ(ready[0], (ts::Bytes{2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(frame->GetPlayerCount(), 4);
    EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(FrameWithTable, ARejoinedGameRunsSoClosingAsks) {
    StartScene(ts::Scene::Rejoin);
    // No game start message: the running game's state makes the table set the flag.
    ASSERT_TRUE(RunUntilRunning()) << Log();
    EXPECT_FALSE(frame->QueryClose());
    EXPECT_TRUE(Table()->ExitPrompt()->IsVisible());
    RunFor(200ms);
    EXPECT_EQ(server->CountOf(ts::kLeave), 0);
}

TEST_F(FrameWithTable, ADroppedGamesCountdownClosesAtOnceWithoutAsking) {
    // The server moves for the client when its clock runs out.
    ASSERT_NO_FATAL_FAILURE(StartQuickScene(ts::Scene::Drop));
    ASSERT_TRUE(RunUntil([&] { return HasLine(Line(kSystem, atable::CountdownLine(9))); }, 30s))
        << Log();
    EXPECT_TRUE(HasLine(Line(kRed, atable::kConnectionLost)));
    EXPECT_EQ(frame->IsGameRunning(), 1);
    EXPECT_TRUE(frame->QueryClose());
    EXPECT_FALSE(Table()->ExitPrompt()->IsVisible());
    EXPECT_EQ(server->CountOf(ts::kLeave), 0);
}

}  // namespace
}  // namespace frametest
