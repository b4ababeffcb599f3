// The frame on the headless backend with the real network library, logged in at the table
// server: each scripted scene's inner messages as the frame shows them (player list rows,
// chat lines with their colours, the seats and records handed to the table view, the
// countdown lines), the keep-alive on its schedule (on a clock of the test's own), one queued
// record taken per frame, and the leave message on exactly the paths that send it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ui/uiButton.h"
#include "engine/ui/uiEditCtrl.h"
#include "engine/ui/uiListCtrl.h"
#include "engine/ui/uiRichView.h"
#include "engine/ui/uiTextCtrl.h"
#include "frame/net/NetLibrary.h"
#include "frame/net/SharedData.h"
#include "frame/view/InnerMessages.h"
#include "platform/win/Clock.h"
#include "platform/win/Message.h"
#include "tests/frame/view/AtTableFixture.h"
#include "tests/frame/view/FrameAtTableTexts.h"
#include "tools/tableserver/Messages.h"
#include "tools/tableserver/Scenes.h"
#include "tools/tableserver/ServerTexts.h"
#include "tools/tableserver/TableServer.h"

using namespace ui;

namespace frametest {
namespace {

class FrameAtTable : public AtTableTest {
protected:
    // Until the table view was told `call`.
    bool RunUntilCall(const std::string& call, std::chrono::milliseconds timeout = 10s) {
        return RunUntil([&] { return Calls().size() > CallIndex(call); }, timeout);
    }
    std::size_t CallIndex(const std::string& call) const {
        const auto& c = Calls();
        return static_cast<std::size_t>(std::find(c.begin(), c.end(), call) - c.begin());
    }

    RecordingView* View() const { return static_cast<RecordingView*>(frame->GameView()); }
    const std::vector<std::string>& Calls() const { return View()->calls; }
    std::size_t PacketsOf(std::uint16_t id) const {
        std::size_t n = 0;
        for (const auto& p : View()->packets) n += p.id == id;
        return n;
    }
};

// A computer player's row: wealth 1000 takes the title whose threshold 10000 is the first
// above it, score 0 the first level, no games played.
std::string ComputerRow(int seat) {
    return std::string("|") + ts::texts::ComputerName(seat) + "|1000|" + atable::kTitle1000 + "|" +
           atable::kLevel0 + "|0|0|0|0|0|0|0.0%";
}
std::string OwnRow() {
    return std::string("|tester|0|") + atable::kTitle0 + "|" + atable::kLevel0 +
           "|0|0|0|0|0|0|0.0%";
}
std::string Said(const std::string& name, const std::string& text) {
    return name + atable::kSaid + text;
}

TEST_F(FrameAtTable, JoinLeaveSceneFillsAndEmptiesTheSeatsAndRows) {
    StartScene(ts::Scene::JoinLeave);
    const std::string last = std::string("left 1 ") + ts::texts::ComputerName(1) + " own=0";
    ASSERT_TRUE(RunUntilCall(last)) << Log();
    const std::string b = ts::texts::ComputerName(1), c = ts::texts::ComputerName(2),
                      d = ts::texts::ComputerName(3), o = ts::texts::kOnlooker;
    const std::vector<std::string> expected = {
        "entered 0 tester own=1",
        "entered 1 " + b + " own=0",
        "entered 2 " + c + " own=0",
        "entered 3 " + d + " own=0",
        "entered 1 " + o + " own=0",  // the onlooker's record: state 5, no seat filled
        "left 2 " + c + " own=0",
        "entered 2 " + c + " own=0",  // the seat was empty again: entered, not updated
        "status 1 " + b,              // the ready message of id 9001
        "left 1 " + b + " own=0",
    };
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(View()->records[4].state, 5);
    EXPECT_EQ(View()->records[7].state, 2);
    // The onlooker's leave found no seat and removed the onlooker alone.
    EXPECT_TRUE(frame->Seats().Onlookers().empty());
    EXPECT_EQ(SeatName(0), "tester");
    EXPECT_EQ(SeatName(1), "");
    EXPECT_EQ(SeatName(2), c);
    EXPECT_EQ(SeatName(3), d);
    EXPECT_EQ(frame->GetPlayerCount(), 3);  // 1 + 3 joins + 1 rejoin - 2 leaves
    // Newest rows at the top; the leaves removed theirs.
    EXPECT_EQ(Rows(), (std::vector<std::string>{ComputerRow(2), ComputerRow(3), OwnRow()}));
    EXPECT_EQ(static_cast<uiTextCtrl*>(frame->FindPart(atable::kRoomLabelPart))->GetText(),
              atable::RoomLabel("Room 1", 7));
    // The see-cards request went on to the table view.
    RunFor(100ms);
    EXPECT_EQ(PacketsOf(ts::kSeeCards), 1u);
    EXPECT_EQ(server->CountOf(ts::kLeave), 0);
}

TEST_F(FrameAtTable, ChatSceneShowsEachLineInTheColourOfItsKind) {
    StartScene(ts::Scene::Chat);
    ASSERT_TRUE(RunUntil([&] { return PacketsOf(ts::kChatRelay) == 3; }, 10s)) << Log();
    RunFor(200ms);  // the relay from seat 7 comes last and must change nothing
    const std::string b = ts::texts::ComputerName(1), c = ts::texts::ComputerName(2);
    const PhraseRecord phrase = frame->Emotes()->GetPhrase(2, 2);
    ASSERT_NE(phrase.say[0], 0);
    const std::vector<std::string> said = {
        Line(kSystem, std::string(ts::texts::kWelcome) + "\n"),   // kind 1
        Line(kPlain, Said(b, ts::texts::kHello)),                 // kind 2, flag 0
        Line(kRed, Said(c, ts::texts::kHurry)),                   // kind 2, flag 1
        Line(kPlain, std::string(ts::texts::kPlainLine) + "\n"),  // kind 0
        Line(kPlain, Said(b, ts::texts::kRelayText)),             // typed text from seat 1
        Line(kPlain, Said(c, phrase.say)),                        // phrase 3 of voice kind 2
    };
    const auto lines = Lines();
    ASSERT_GE(lines.size(), said.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - said.size(), lines.end()), said);
    // Code 5000 is shown by nobody but still queued; seat 7 is neither shown nor queued.
    EXPECT_EQ(PacketsOf(ts::kChatRelay), 3u);

    // Typed text goes to the server, which relays it back to everybody, the sender too.
    frame->GetEditCtrl()->Clear();
    frame->GetEditCtrl()->InsertText("hello all");
    frame->SendChat();
    EXPECT_STREQ(frame->GetEditCtrl()->GetText(), "");
    ASSERT_TRUE(RunUntil([&] { return PacketsOf(ts::kChatRelay) == 4; }, 5s)) << Log();
    EXPECT_EQ(Lines().back(), Line(kPlain, Said("tester", "hello all")));
    const auto sent = server->WaitFor(ts::kRelayOut, 1s);
    ASSERT_TRUE(sent);
    const auto relay = ts::DecodeChatRelay(
        ts::Bytes(sent->packet.payload.begin() + 4, sent->packet.payload.end()));
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->code, 10001);
    EXPECT_EQ(relay->seat, 0);
    EXPECT_EQ(relay->text, "hello all");
}

TEST_F(FrameAtTable, SystemTextsSceneShowsTextsAndTakesTheAddresses) {
    StartScene(ts::Scene::SystemTexts);
    ASSERT_TRUE(RunUntilCall("web 3 http://127.0.0.1/ad.html")) << Log();
    EXPECT_TRUE(
        HasLine(Line("0000ff", std::string(ts::texts::kNoticePrefix) + ts::texts::kNoticeText)));
    // An empty text is the server's word that the last message held a sensitive word.
    EXPECT_TRUE(HasLine(Line(kRed, atable::kSensitiveName)));
    EXPECT_TRUE(HasLine(Line(kRed, atable::VersionWarning(2012060502))));
    const std::vector<std::string> web(Calls().end() - 4, Calls().end());
    EXPECT_EQ(web, (std::vector<std::string>{
                       "web 0 http://127.0.0.1/help.html", "web 1 https://127.0.0.1/pay.html",
                       "web 2 file:///etc/passwd", "web 3 http://127.0.0.1/ad.html"}));
    EXPECT_EQ(frame->HelpAddress(), "http://127.0.0.1/help.html");
    EXPECT_EQ(frame->PayAddress(), "https://127.0.0.1/pay.html");
    EXPECT_EQ(frame->ShopAddress(), "file:///etc/passwd");
    EXPECT_EQ(frame->AdAddress(), "http://127.0.0.1/ad.html");
    for (int button : {GameFrame::HelpButton, GameFrame::PayButton, GameFrame::ShopButton})
        EXPECT_TRUE(frame->GetFrameButton(button)->IsEnabled()) << button;
    // No web address reaches the table view's packet queue.
    EXPECT_EQ(PacketsOf(ts::kWebUrl), 0u);
}

TEST_F(FrameAtTable, TableStateSceneStartButtonReadyGameStartAndEnd) {
    StartScene(ts::Scene::TableState);
    ASSERT_TRUE(RunUntilCall("all-leave")) << Log();
    const std::string a = ts::texts::ComputerName(0), c = ts::texts::ComputerName(2),
                      d = ts::texts::ComputerName(3);
    const std::vector<std::string> expected = {
        "entered 1 tester own=1",
        "entered 0 " + a + " own=0",
        "entered 2 " + c + " own=0",
        "entered 3 " + d + " own=0",
        "start-button 1",  // only flags A and B both with bit 0
        "status 0 " + a,
        "status 1 tester",  // the own ready, found by the own id
        "status 3 " + d,
        "reset-seats",  // the game's start
        "update 3 " + d,
        "left 2 " + c + " own=0",
        "left 1 tester own=1",  // the own leave: the own seat, then everybody
        "all-leave",
    };
    EXPECT_EQ(Calls(), expected);
    // After the own leave the list, the seats and the game flag are empty.
    EXPECT_TRUE(Rows().empty());
    for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(SeatName(seat), "") << seat;
    EXPECT_EQ(frame->IsGameRunning(), 0);
    EXPECT_EQ(server->CountOf(ts::kLeave), 0);
}

TEST_F(FrameAtTable, TableStateSceneRowsAndViewsFromTheOwnSeat) {
    StartScene(ts::Scene::TableState);
    const std::string d = ts::texts::ComputerName(3);
    ASSERT_TRUE(RunUntilCall("update 3 " + d)) << Log();
    EXPECT_EQ(frame->IsGameRunning(), 1);
    // Seat 3's second record: member, wealth 123456 (the title whose threshold 1000000 is the
    // first above it), score 2500 (the level of threshold 4000), 3 won, 1 lost, 2 escapes:
    // 4 games, 75.0 %.
    EXPECT_EQ(Rows().front(), std::string(atable::kMember) + "|" + d + "|123456|" +
                                  atable::kTitle123456 + "|" + atable::kLevel2500 +
                                  "|2500|3|1|0|2|4|75.0%");
    EXPECT_EQ(Rows().size(), 4u);
    // Own seat 1: view 0 is seat 1, view 1 seat 2, view 2 seat 3, view 3 seat 0.
    EXPECT_STREQ(frame->GetSeatRecordByView(0)->nickname, "tester");
    EXPECT_EQ(frame->GetSeatRecordByView(1)->nickname, std::string(ts::texts::ComputerName(2)));
    EXPECT_EQ(frame->GetSeatRecordByView(2)->nickname, d);
    EXPECT_EQ(frame->GetSeatRecordByView(3)->nickname, std::string(ts::texts::ComputerName(0)));
    EXPECT_EQ(frame->SeatToView(0), 3);
    EXPECT_EQ(View()->GetOwnSeat(), 1);
    EXPECT_EQ(View()->GetOwnMode(), 1);
    EXPECT_EQ(View()->GetOwnUserId(), kOwnId);
    // The table data and the last rules reached the view whole.
    const auto& data = View()->GetTableData().bytes;
    EXPECT_EQ(ts::Bytes(data, data + sizeof data), ts::EncodeTableData(7));
    const auto& rules = View()->GetTableRules().bytes;
    const std::uint8_t body[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(ts::Bytes(rules, rules + sizeof rules), ts::EncodeTableRules(body));
}

TEST_F(FrameAtTable, MalformedSceneChangesNothingThenTheLostConnectionCountsDown) {
    StartScene(ts::Scene::Malformed);
    ASSERT_TRUE(RunUntil([&] { return HasLine(Line(kRed, atable::kConnectionLost)); }, 10s))
        << Log();
    const std::string b = ts::texts::ComputerName(1);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"entered 0 tester own=1", "entered 1 " + b + " own=0"}));
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Lines().end()[-1], Line(kRed, atable::kConnectionLost));
    // Game messages of wrong lengths are the table view's to refuse: the frame passes them on.
    RunFor(100ms);
    EXPECT_EQ(PacketsOf(ts::kPlay), 1u);
    EXPECT_EQ(PacketsOf(ts::kEndGame), 1u);
    EXPECT_EQ(PacketsOf(ts::kTurn), 1u);
    // The close countdown: a close request now closes at once without asking or leaving.
    ASSERT_TRUE(RunUntil([&] { return HasLine(Line(kSystem, atable::CountdownLine(9))); }, 3s));
    EXPECT_TRUE(frame->IsCountdownRunning());
    View()->exitAnswer = false;
    EXPECT_TRUE(frame->QueryClose());
    EXPECT_EQ(server->CountOf(ts::kLeave), 0);
}

TEST_F(FrameAtTable, OnlookerSceneWatchesSeatTwo) {
    StartScene(ts::Scene::Onlooker);
    ASSERT_TRUE(RunUntilCall("reset-seats")) << Log();
    const std::string a = ts::texts::ComputerName(0), b = ts::texts::ComputerName(1),
                      c = ts::texts::ComputerName(2), d = ts::texts::ComputerName(3);
    const std::vector<std::string> expected = {
        "entered 2 tester own=1",  // the own onlooker record fills no seat
        "entered 0 " + a + " own=0",
        "entered 1 " + b + " own=0",
        "entered 2 " + c + " own=0",
        "entered 3 " + d + " own=0",
        "status 0 " + a,
        "status 1 " + b,
        "status 2 " + c,
        "status 3 " + d,
        "reset-seats",
    };
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(View()->GetOwnMode(), 3);
    EXPECT_EQ(View()->GetOwnSeat(), 2);
    ASSERT_EQ(frame->Seats().Onlookers().size(), 1u);
    EXPECT_EQ(frame->Seats().Onlookers()[0].state, 5);
    EXPECT_EQ(frame->GetSeatRecordByView(0)->nickname, c);  // the watched seat at the bottom
    EXPECT_FALSE(frame->GetFrameButton(GameFrame::EmoteButton)->IsEnabled());
    EXPECT_FALSE(frame->GetFrameButton(GameFrame::kSayButtonIndex)->IsVisible());
    EXPECT_EQ(Rows().size(), 5u);
    EXPECT_EQ(frame->IsGameRunning(), 1);
}

// The watched player leaves: 2 and 1 seconds are counted, the third tick quits, no leave.
TEST_F(FrameAtTable, WatchedPlayerGoneCountsDownThreeSecondsWithoutLeaving) {
    ts::Scenario scenario;
    ts::ApplyScene(ts::Scene::WatchedPlayerGone, scenario, 30ms);
    Start(std::move(scenario));
    ASSERT_TRUE(RunUntilCall(std::string("left 2 ") + ts::texts::ComputerName(2) + " own=0"))
        << Log();
    const auto left = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunUntil([&] { return quits > 0; }, 6s)) << Log();
    const auto took = std::chrono::steady_clock::now() - left;
    EXPECT_GE(took, 2500ms);
    std::vector<std::string> countdown;
    for (const std::string& line : Lines())
        if (line.find(atable::kCountdownStart) != std::string::npos) countdown.push_back(line);
    EXPECT_EQ(countdown, (std::vector<std::string>{Line(kSystem, atable::CountdownLine(2)),
                                                   Line(kSystem, atable::CountdownLine(1))}));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(server->CountOf(ts::kLeave), 0);
}

// The paths out of the table and the leave message each sends.
TEST_F(FrameAtTable, LeaveMessageOnExactlyThePathsThatSendIt) {
    struct Case {
        const char* path;
        std::function<bool(GameFrame&, RecordingView&)> act;  // the close request's answer
        int leaves;
        int quitsAfter;  // quit messages once the path has run
    } const cases[] = {
        {"close, the view agrees", [](GameFrame& f, RecordingView&) { return f.QueryClose(); }, 1,
         0},
        {"close, the view refuses",
         [](GameFrame& f, RecordingView& v) {
             v.exitAnswer = false;
             return !f.QueryClose();
         },
         0, 0},
        {"exit game",
         [](GameFrame& f, RecordingView&) {
             f.ExitGame();
             return true;
         },
         1, 1},
        {"quit",
         [](GameFrame& f, RecordingView&) {
             f.Quit();
             return true;
         },
         0, 1},
        // 5 seconds are below 10: the close countdown runs, the window closes without asking.
        {"exit after 5 seconds, then close",
         [](GameFrame& f, RecordingView& v) {
             f.ExitAfterCountdown(5);
             v.exitAnswer = false;
             return f.QueryClose();
         },
         1, 0},
        // 12 seconds are not below 10 before two ticks: the view is asked as usual.
        {"exit after 12 seconds, then close, the view refuses",
         [](GameFrame& f, RecordingView& v) {
             f.ExitAfterCountdown(12);
             v.exitAnswer = false;
             return !f.QueryClose();
         },
         1, 0},
        {"exit after 12 seconds, then close, the view agrees",
         [](GameFrame& f, RecordingView&) {
             f.ExitAfterCountdown(12);
             return f.QueryClose();
         },
         2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ts::Scenario scenario;
        scenario.closeOnLeave = false;
        ts::ApplyScene(ts::Scene::TableState, scenario, 0ms);
        quits = 0;
        Start(std::move(scenario));
        ASSERT_TRUE(RunUntilCall("start-button 1")) << Log();
        EXPECT_TRUE(c.act(*frame, *View()));
        RunFor(300ms);
        EXPECT_EQ(server->CountOf(ts::kLeave), c.leaves);
        EXPECT_EQ(quits, c.quitsAfter);
        // A fresh frame and server for the next path.
        delete root->RemoveChild(frame, false);
        frame = nullptr;
        Step();
        server->Stop();
        server.reset();
    }
}

// The table view's leave after a countdown: the leave at once, then 1 second counted and the
// quit at the second tick.
TEST_F(FrameAtTable, ExitAfterCountdownLeavesAtOnceAndQuitsWhenItEnds) {
    ts::Scenario scenario;
    scenario.closeOnLeave = false;
    ts::ApplyScene(ts::Scene::TableState, scenario, 0ms);
    Start(std::move(scenario));
    ASSERT_TRUE(RunUntilCall("all-leave")) << Log();
    frame->ExitAfterCountdown(2);
    ASSERT_TRUE(server->WaitFor(ts::kLeave, 2s));
    EXPECT_TRUE(frame->IsCountdownRunning());
    ASSERT_TRUE(RunUntil([&] { return quits > 0; }, 5s)) << Log();
    EXPECT_EQ(Lines().back(), Line(kSystem, atable::CountdownLine(1)));
    EXPECT_EQ(server->CountOf(ts::kLeave), 1);
}

// The ready message carries the launch record's user id (2 * 2^32 + 1), high half first, and
// a zero, whether the login went through plainly or after the version notice.
TEST_F(FrameAtTable, ReadyMessageCarriesTheOwnUserIdAfterEitherLogin) {
    const ts::Bytes expected = {8, 0, 12, 0,              // relay id 8, 12 data bytes
                                2, 0, 0,  0, 1, 0, 0, 0,  // own user id high, low
                                0, 0, 0,  0};
    for (const std::uint8_t loginResult : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(loginResult));
        ts::Scenario scenario;
        scenario.loginResult = loginResult;
        Start(std::move(scenario));
        frame->SendReady();
        const auto relay = server->WaitFor(ts::kRelayOut, 2s);
        ASSERT_TRUE(relay) << Log();
        EXPECT_EQ(relay->packet.payload, expected);
        EXPECT_EQ(server->CountOf(ts::kRelayOut), 1);
        delete root->RemoveChild(frame, false);
        frame = nullptr;
        Step();
        server->Stop();
        server.reset();
    }
}

// Every record that the connection queued is taken by the frame, one a frame.
TEST_F(FrameAtTable, OneQueuedRecordIsTakenEachFrame) {
    ts::Scenario scenario;
    scenario.relayFlood = 40;
    Start(std::move(scenario));
    // Only the window's messages: the connection queues every relay, the frame takes none.
    const auto end = std::chrono::steady_clock::now() + 500ms;
    while (std::chrono::steady_clock::now() < end) {
        Pump();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(PacketsOf(1100), 0u);
    for (std::size_t frames = 1; frames <= 40; ++frames) {
        Frame();
        ASSERT_EQ(PacketsOf(1100), frames);
    }
    Frame();
    EXPECT_EQ(PacketsOf(1100), 40u);
    std::uint16_t id = 0, length = 0;
    EXPECT_EQ(frame->PeekPacket(&id, &length), nullptr);  // the queue is empty
}

// The keep-alive on a clock of the test's own: none before the first player record, one in
// the frame after it, then one in the first frame whose second is past the stored one.
TEST_F(FrameAtTable, KeepAliveStartsWithTheFirstPlayerRecordAndFollowsItsSchedule) {
    platform::ManualClock clock;
    platform::ScopedTimeSource source(&clock);
    ts::Scenario scenario;
    scenario.script.push_back({0ms, ts::ScriptStep::Kind::Relay, ts::kServerVersion,
                               ts::EncodeServerVersion(2012060501)});
    scenario.script.push_back({400ms, ts::ScriptStep::Kind::Own, 0, {0}});
    Start(std::move(scenario));
    // Frames three seconds apart until the player record is handled: no keep-alive before.
    while (frame->Seats().ownName().empty()) {
        ASSERT_EQ(server->CountOf(ts::kKeepAlive), 0);
        ASSERT_LT(clock.NowNanoseconds(), 3600LL * 1'000'000'000) << "no player record";
        Pump();
        clock.AdvanceMilliseconds(3000);
        Frame();
        std::this_thread::sleep_for(1ms);
    }
    // The frame that handled the record sent the first one.
    const std::int64_t first = platform::NowMilliseconds() / 1000;
    ASSERT_TRUE(server->WaitFor(ts::kKeepAlive, 2s));
    // Seconds first + 1 .. first + 60 are not past first + 60: nothing more.
    for (int s = 1; s <= 60; ++s) {
        clock.AdvanceMilliseconds(1000);
        Frame();
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server->CountOf(ts::kKeepAlive), 1);
    clock.AdvanceMilliseconds(1000);  // first + 61
    Frame();
    Frame();
    ASSERT_TRUE(server->WaitFor(ts::kKeepAlive, 2s, 2));
    EXPECT_EQ(server->CountOf(ts::kKeepAlive), 2);
    // The payload is the value 1.
    const auto keepAlive = server->WaitFor(ts::kKeepAlive, 0s, 2);
    ASSERT_TRUE(keepAlive);
    EXPECT_EQ(keepAlive->packet.payload, (ts::Bytes{1, 0}));
    EXPECT_EQ(first + 61, platform::NowMilliseconds() / 1000);
}

// The stored second starts at 0: a first player record in the clock's first second sends
// nothing until that second has passed.
TEST_F(FrameAtTable, KeepAliveWaitsForTheClocksFirstSecondToPass) {
    platform::ManualClock clock;
    platform::ScopedTimeSource source(&clock);
    clock.AdvanceMilliseconds(-platform::NowMilliseconds());  // millisecond 0
    ts::Scenario scenario;
    scenario.script.push_back({0ms, ts::ScriptStep::Kind::Own, 0, {0}});
    Start(std::move(scenario));
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (frame->Seats().ownName().empty() && std::chrono::steady_clock::now() < end) {
        Pump();
        Frame();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(frame->Seats().ownName().empty()) << Log();
    clock.AdvanceMilliseconds(999);
    Frame();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server->CountOf(ts::kKeepAlive), 0);
    clock.AdvanceMilliseconds(1);  // second 1, past the stored 0
    Frame();
    ASSERT_TRUE(server->WaitFor(ts::kKeepAlive, 2s));
    Frame();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server->CountOf(ts::kKeepAlive), 1);
}

}  // namespace
}  // namespace frametest
