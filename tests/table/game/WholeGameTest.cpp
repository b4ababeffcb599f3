// Whole games of the client against the table server: the frame and the card table in this
// process on the headless window backend, the server on a loopback port, the own seat played
// by clicks on the hand and the buttons. What the client sent, what the server answered and
// what the table showed are compared move by move and at the settlement.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EnginePools.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiTextCtrl.h"
#include "frame/app/GameDescriptor.h"
#include "frame/net/SharedData.h"
#include "platform/win/MessageBox.h"
#include "platform/win/SdlBackend.h"
#include "platform/win/Window.h"
#include "table/CardSprite.h"
#include "table/GameTable.h"
#include "table/HandView.h"
#include "table/SeatWidgets.h"
#include "table/SettlePanel.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/frame/app/FourPlayerDescriptor.h"
#include "tests/frame/net/LaunchRecords.h"
#include "tests/platform/win/WindowCloser.h"
#include "tests/table/game/ClientFrame.h"
#include "tests/table/game/TablePlayer.h"
#include "tests/table/widgets/WidgetFixture.h"
#include "tools/tableserver/TableServer.h"

using namespace core;
using namespace ui;

extern "C" int QVZStartup();

namespace {

using namespace std::chrono_literals;
using gametest::TablePlayer;
namespace ts = tableserver;

constexpr int kOwnSeat = 1;
constexpr std::uint32_t kOwnHigh = 0, kOwnLow = 77;
constexpr char kCaption[] = "Whole game";

const GameCreator kCreator{CreateGameTable};

std::string RuntimeDir() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return dir ? dir : ".";
}

std::vector<CardId> Sorted(std::vector<CardId> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The count a seat strip shows, read from its digit pictures.
int ShownCount(const SeatNumber& strip) {
    const auto digit = [](const GUI* d) {
        return d->GetAnimation() ? static_cast<int>(d->GetAnimation()->GetCurrentIndex()) : -1;
    };
    const int ones = digit(strip.CardDigit(0));
    return strip.CardDigit(1)->IsVisible() ? digit(strip.CardDigit(1)) * 10 + ones : ones;
}

class WholeGame : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(InitEnginePools());
        ASSERT_TRUE(uitest::FakeSound::Load());
        tabletest::LoadBuiltPack();
        RegisterGame(FourPlayerDescriptor("Whole game"), &kCreator);
        QVZStartup();
    }

    void SetUp() override {
        if (OnScreen()) {
            if (!std::getenv("DISPLAY") || !clicker_.Ready())
                GTEST_SKIP() << "needs a display with the XTest extension";
            platform::InstallBackend(platform::CreateSdlBackend());
            root = new uiRoot(nullptr, uitest::FakePainters());
            hwnd = root->Create(kCaption, 400, 300, 0x161, nullptr);
            ASSERT_NE(hwnd, nullptr);
            uitest::CurrentPainter()->root = root;
            ShowWindow(hwnd, SW_SHOW);
        } else {
            root = uitest::MakeHeadlessRoot(backend, hwnd, uitest::FakePainters(),
                                            [](uiRoot* r) { uitest::CurrentPainter()->root = r; });
            ASSERT_NE(hwnd, nullptr);
            backend->SetScreen(RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 984});
        }
        const std::string logName = "whole_game_test-" + std::to_string(getpid());
        ASSERT_TRUE(CreateLogger(logName.c_str(), false, false));
        SetMessageBoxHook([this](HWND, const char* text, const char* caption, UINT) {
            boxes_.push_back(std::string(caption) + ": " + text);
            return IDOK;
        });
        ASSERT_TRUE(SetWorkDirectory(RuntimeDir().c_str()));
    }

    void TearDown() override {
        if (root) root->Destroy();
        root = nullptr;
        uitest::PumpMessages();
        ClearCardSpritePool();  // the sprites the hands gave back, kept for the next game
        if (server_) server_->Stop();
        std::string path;
        if (Logger* logger = GetLogger()) path = logger->Directory() + logger->FileName();
        DestroyLogger();
        if (!path.empty()) std::remove(path.c_str());
        SetMessageBoxHook({});
        SetWorkDirectory("");
        if (!key_.empty()) nettest::RemoveLaunchRecord(RuntimeDir() + "/Mossel.so", key_);
    }

    // The headless backend, or the SDL backend on the test's own X server with clicks made
    // by the X server.
    virtual bool OnScreen() const { return false; }

    void Pump() { uitest::PumpMessages(); }
    void Frame() { uitest::RunFrame(root, uitest::CurrentPainter()); }
    void Click(int button, int x, int y) {
        if (OnScreen()) {
            clicker_.Click(button, x, y);
            // The click has reached the window once the loop has run a little while.
            const auto end = std::chrono::steady_clock::now() + 40ms;
            while (std::chrono::steady_clock::now() < end) {
                Pump();
                std::this_thread::sleep_for(1ms);
            }
            return;
        }
        backend->Press(hwnd, button, x, y);
        Pump();
        backend->Release(hwnd, button, x, y);
        Pump();
    }

    // Starts the server with the table and the frame that logs in to it.
    void Sit(const ts::TableSetup& setup) {
        ts::Scenario scene;
        scene.table = setup;
        server_ = std::make_unique<ts::TableServer>(scene);
        server_->SetLog([this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            serverLog_.push_back(line);
        });
        const std::uint16_t port = server_->Start();
        key_ = "whole-game-" + std::to_string(getpid());
        ASSERT_TRUE(
            nettest::WriteLaunchRecord(RuntimeDir() + "/Mossel.so", key_,
                                       nettest::LoopbackRecord(port, kCaption, kOwnHigh, kOwnLow)));
        GameViewBase* view = nullptr;
        frame_ = gametest::AttachClientFrame(*root, key_, view);
        ASSERT_NE(frame_, nullptr);
        table_ = dynamic_cast<GameTable*>(view);
        ASSERT_NE(table_, nullptr);
        if (OnScreen()) {
            ASSERT_TRUE(clicker_.Find(kCaption, 10s));
        }
        player_ = std::make_unique<TablePlayer>(
            *table_, [this](int button, int x, int y) { Click(button, x, y); }, setup.seed);
    }

    // One turn of the frame loop.
    void Step() {
        Frame();
        Pump();
        std::this_thread::sleep_for(1ms);
    }
    // Runs the loop, the player acting, until done() or the timeout.
    template <class Done>
    bool PlayUntil(Done done, std::chrono::seconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            Step();
            Observe();
            if (done()) return true;
            if (player_->Faults().size() > 3 || testing::Test::HasFatalFailure()) return false;
            WhileAutoPlay();
            // While auto-play is asked for, the server moves for the seat.
            const bool serverMoves = autoPlayOn_ && !autoPlayOff_;
            if (BeforeAct() && !serverMoves) player_->Act();
        }
        return false;
    }

    // What the table and the server were at, for a failure's message.
    std::string Situation() {
        std::string out = "moves " + std::to_string(player_->Moves().size()) + ", phase " +
                          std::to_string(static_cast<int>(table_->State().phase)) + ", turn " +
                          std::to_string(table_->State().turnSeat) + ", buttons";
        for (int b = 0; b < static_cast<int>(TableButton::Count); ++b) {
            const uiButton* button = table_->Button(static_cast<TableButton>(b));
            if (button && button->IsVisible())
                out += " " + std::to_string(b) + (button->IsEnabled() ? "+" : "-");
        }
        out += "\nfaults:";
        for (const std::string& f : player_->Faults()) out += "\n  " + f;
        out += "\nserver:";
        const std::vector<std::string> log = ServerLog();
        for (std::size_t i = log.size() > 30 ? log.size() - 30 : 0; i < log.size(); ++i)
            out += "\n  " + log[i];
        return out;
    }

    std::vector<std::string> ServerLog() {
        std::lock_guard lock(logMutex_);
        return serverLog_;
    }
    // The client's moves as the server received them, in order.
    std::vector<ts::PlayRecord> SentPlays() const {
        std::vector<ts::PlayRecord> plays;
        for (const ts::Received& r : server_->ReceivedPackets()) {
            const ts::Bytes& p = r.packet.payload;
            if (r.packet.id != ts::kRelayOut || p.size() < 4) continue;
            if ((p[0] | (p[1] << 8)) != ts::kPlay) continue;
            if (auto play = ts::DecodePlay(ts::Bytes(p.begin() + 4, p.end())))
                plays.push_back(*play);
        }
        return plays;
    }
    int SentCount(std::uint16_t inner) const {
        int n = 0;
        for (const ts::Received& r : server_->ReceivedPackets()) {
            const ts::Bytes& p = r.packet.payload;
            if (r.packet.id == ts::kRelayOut && p.size() >= 4 && (p[0] | (p[1] << 8)) == inner) ++n;
        }
        return n;
    }

    // Follows what the table shows, frame by frame: each new play in a seat's played cards,
    // the own hand at the deal, the settlement when it opens.
    void Observe() {
        const HandView& hand = *table_->Hand(0);
        if (hand.GetCardCount() == 27 && handCount_ != 27) {  // a new game's deal
            dealt_ = TablePlayer::Ids(hand);
            playedBy_ = {};
            ownPlayed_.clear();
            ++games_;
        }
        handCount_ = hand.GetCardCount();
        for (std::uint8_t v = 0; v < 4; ++v) {
            const std::vector<CardId> now = TablePlayer::Ids(*table_->Played(v));
            if (!now.empty() && shownPlay_[v].empty()) {
                playedBy_[v] += static_cast<int>(now.size());
                if (v == 0) ownPlayed_.insert(ownPlayed_.end(), now.begin(), now.end());
                if (table_->State().ownAutoPlay && v == 0) ++autoPlays_;
            }
            shownPlay_[v] = now;
        }
        const bool settled = table_->Settlement()->IsVisible();
        if (settled && !settled_) {
            Shown s;
            for (int r = 0; r < 4; ++r)
                s.scores[r] = table_->Settlement()->ScoreLabel(r)->Text()->GetText();
            s.multiple = table_->Settlement()->TotalLabel()->Text()->GetText();
            s.line = table_->Settlement()->MultiplierLine()->GetText();
            for (std::uint8_t v = 0; v < 4; ++v) {
                s.remaining[v] = TablePlayer::Ids(*table_->Remaining(v));
                s.totals[v] = table_->State().totals[v];
            }
            settlements_.push_back(s);
        }
        settled_ = settled;
    }
    // At an own turn everything before it has been shown: the own hand is the deal less
    // every own play, the other seats' counts are 27 less their plays.
    void CheckCounts() {
        std::vector<CardId> left = dealt_;
        for (CardId id : ownPlayed_) {
            const auto at = std::find(left.begin(), left.end(), id);
            if (at == left.end()) {
                ADD_FAILURE() << "played card " << int{id} << " was never dealt";
                return;
            }
            left.erase(at);
        }
        EXPECT_EQ(player_->HandIds(), Sorted(left));
        for (std::uint8_t v = 1; v < 4; ++v)
            EXPECT_EQ(ShownCount(*table_->SeatStrip(v)), 27 - playedBy_[v]) << "view " << int{v};
        ++countChecks_;
    }

    // The last-trick button shows every seat's play of the previous trick (or its pass sign)
    // instead of the current trick, which returns two seconds later.
    void CheckLastTrick() {
        const TableState& state = table_->State();
        const auto before = shownPlay_;
        player_->ClickButton(TableButton::LastHand);
        for (std::uint8_t v = 0; v < 4; ++v) {
            std::vector<CardId> expected;
            for (CardId id : state.lastTrickPlays[v])
                if (id >= 1 && id <= 54) expected.push_back(id);
            EXPECT_EQ(TablePlayer::Ids(*table_->LastTrick(v)), Sorted(expected)) << int{v};
            EXPECT_EQ(table_->LastTrickPassSign(v)->IsVisible(), expected.empty()) << int{v};
            EXPECT_FALSE(table_->Played(v)->IsVisible());
        }
        const auto end = std::chrono::steady_clock::now() + 4s;
        while (!table_->Played(0)->IsVisible() && std::chrono::steady_clock::now() < end) Step();
        for (std::uint8_t v = 0; v < 4; ++v) {
            EXPECT_TRUE(table_->Played(v)->IsVisible()) << int{v};
            EXPECT_EQ(TablePlayer::Ids(*table_->Played(v)), before[v]) << int{v};
            EXPECT_TRUE(table_->LastTrick(v)->GetCardCount() == 0 ||
                        !table_->LastTrick(v)->IsVisible());
        }
        lastTrickShown_ = true;
    }

    // Before the player's move: the checks of an own turn and the extra actions of the test.
    // False when the test made this turn's move itself.
    bool BeforeAct() {
        const bool ownTurn = table_->State().phase == GamePhase::Playing &&
                             table_->Button(TableButton::Play)->IsVisible() && !player_->Awaiting();
        if (!ownTurn) return true;
        CheckCounts();
        bool previousTrick = false;
        for (const auto& p : table_->State().lastTrickPlays) previousTrick |= p[0] != 0;
        if (!lastTrickShown_ && previousTrick) CheckLastTrick();
        if (autoPlayAtGame_ == games_ && !autoPlayOn_ && table_->Hand(0)->GetCardCount() < 24) {
            // The server moves for the seat from now on.
            player_->ClickButton(TableButton::AutoPlayOn);
            autoPlayOn_ = true;
            autoPlaysAtOn_ = autoPlays_;
            return false;
        }
        return true;
    }
    void WhileAutoPlay() {
        if (!autoPlayOn_ || autoPlayOff_) return;
        if (table_->State().ownAutoPlay && table_->Button(TableButton::AutoPlayOff)->IsVisible() &&
            autoPlays_ >= autoPlaysAtOn_ + 2) {
            EXPECT_FALSE(table_->Button(TableButton::AutoPlayOn)->IsVisible());
            EXPECT_FALSE(table_->Button(TableButton::Play)->IsVisible());
            player_->ClickButton(TableButton::AutoPlayOff);
            autoPlayOff_ = true;
        }
    }

    // Checks every move the client sent against the player's moves and the card rules.
    void CheckSentMoves() {
        const std::vector<ts::PlayRecord> sent = SentPlays();
        const std::vector<gametest::Move>& moves = player_->Moves();
        ASSERT_EQ(sent.size(), moves.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const ts::PlayRecord& s = sent[i];
            const gametest::Move& m = moves[i];
            EXPECT_EQ(s.seat, kOwnSeat);
            ASSERT_EQ(s.count == 0, m.pass) << "move " << i;
            if (m.pass) {
                EXPECT_FALSE(m.freeLead) << "a pass on a free lead, move " << i;
                continue;
            }
            std::vector<CardId> cards(s.cards.begin(), s.cards.begin() + s.count);
            EXPECT_EQ(Sorted(cards), m.cards) << "move " << i;
            ts::CardBytes selection{}, trick{};
            std::copy(m.cards.begin(), m.cards.end(), selection.begin());
            std::copy(m.trick.begin(), m.trick.end(), trick.begin());
            PlayType type = PlayType::Empty;
            JokerSubstitution subst{};
            EXPECT_TRUE(CardRules::CanPlay(m.freeLead ? nullptr : trick.data(), selection.data(),
                                           static_cast<PlayType>(m.trickType), type, m.freeLead,
                                           &subst))
                << "move " << i;
            EXPECT_EQ(s.type, static_cast<std::int32_t>(type)) << "move " << i;
        }
    }
    // The settlements shown, against the server's results.
    void CheckSettlements() {
        const std::vector<ts::EndGameRecord> results = server_->TableResults();
        ASSERT_EQ(settlements_.size(), results.size());
        for (std::size_t g = 0; g < results.size(); ++g) {
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(settlements_[g].scores[r],
                          std::to_string(results[g].results[(r + kOwnSeat) & 3]))
                    << "game " << g << " row " << r;
            EXPECT_EQ(settlements_[g].multiple, std::to_string(results[g].multiple));
            const char* klass = results[g].resultClass == 1 ? "\xd5\xd2" : "\xd3\xb2";
            // Every seat's remaining cards lie on the table; the history adds up the results.
            for (int v = 0; v < 4; ++v) {
                const int seat = (v + kOwnSeat) & 3;
                std::vector<CardId> left;
                for (CardId id : results[g].remaining[seat])
                    if (id >= 1 && id <= 54) left.push_back(id);
                EXPECT_EQ(settlements_[g].remaining[v], Sorted(left))
                    << "game " << g << " view " << v;
                std::int32_t total = 0;
                for (std::size_t k = 0; k <= g; ++k) total += results[k].results[seat];
                EXPECT_EQ(settlements_[g].totals[v], total) << "game " << g << " view " << v;
            }
            const std::string& line = settlements_[g].line;
            EXPECT_EQ(line.rfind(klass, 0), 0u) << line;
            // The multipliers' texts (code page 936): bound, clean, bald.
            EXPECT_EQ(line.find("\xb0\xf3\xa1\xc1"
                                "2") != std::string::npos,
                      results[g].bound != 0);
            EXPECT_EQ(line.find("\xc7\xe5\xa1\xc1"
                                "2") != std::string::npos,
                      results[g].clean != 0);
            EXPECT_EQ(line.find("\xb9\xe2\xcd\xb7\xa1\xc1"
                                "4") != std::string::npos,
                      results[g].bald != 0);
        }
    }
    void CheckServerLog() {
        const std::vector<std::string> log = ServerLog();
        for (std::size_t i = 0; i < log.size(); ++i) {
            const std::string& line = log[i];
            std::string before;
            for (std::size_t k = i > 8 ? i - 8 : 0; k < i; ++k) before += "\n  " + log[k];
            EXPECT_EQ(line.find("refused"), std::string::npos) << line << " after" << before;
            EXPECT_EQ(line.find("timed out"), std::string::npos) << line;
            EXPECT_EQ(line.find("differs"), std::string::npos) << line;
            EXPECT_EQ(line.find("but holds cards"), std::string::npos) << line;
        }
    }

    // Plays until the server has finished `games` games and the last settlement is shown,
    // then checks the whole run: the player's observations, the server's log, every move
    // sent and every settlement.
    void PlayGames(int games, std::chrono::seconds timeout) {
        ASSERT_TRUE(
            PlayUntil([&] { return server_->WaitForGames(games, 0ms) && settled_; }, timeout))
            << Situation();
        for (const std::string& f : player_->Faults()) ADD_FAILURE() << f;
        CheckServerLog();
        CheckSentMoves();
        CheckSettlements();
    }

    struct Shown {
        std::string scores[4];
        std::string multiple;
        std::string line;
        std::array<std::vector<CardId>, 4> remaining;  // per view
        std::array<std::int32_t, 4> totals{};          // the score history's running totals
    };
    std::uint32_t handCount_ = 0;
    std::vector<CardId> dealt_;
    std::vector<CardId> ownPlayed_;
    std::array<int, 4> playedBy_{};
    std::array<std::vector<CardId>, 4> shownPlay_{};
    std::vector<Shown> settlements_;
    bool settled_ = false;
    int games_ = 0;
    int countChecks_ = 0;
    bool lastTrickShown_ = false;
    int autoPlayAtGame_ = 0;  // the game (counted from 1) in which the player uses auto-play
    bool autoPlayOn_ = false, autoPlayOff_ = false;
    int autoPlays_ = 0, autoPlaysAtOn_ = 0;

    platform::HeadlessBackend* backend = nullptr;
    uiRoot* root = nullptr;
    HWND hwnd = nullptr;
    WindowClicker clicker_;
    std::unique_ptr<ts::TableServer> server_;
    std::string key_;  // the launch record the frame logs in with
    std::mutex logMutex_;
    std::vector<std::string> serverLog_;
    std::vector<std::string> boxes_;
    GUI* frame_ = nullptr;
    GameTable* table_ = nullptr;
    std::unique_ptr<TablePlayer> player_;
};

ts::TableSetup Table(int games, std::uint32_t seed) {
    ts::TableSetup setup;
    setup.enabled = true;
    setup.ownSeat = kOwnSeat;
    setup.games = games;
    setup.seed = seed;
    setup.turnSeconds = 90;
    setup.callSeconds = 90;
    setup.startSeconds = 0;
    setup.botDelay = 5ms;
    setup.pause = 100ms;
    return setup;
}

#ifndef WHOLE_GAME_ON_SCREEN

// Three games, seeds 11 to 13: the hint button cycled and the last trick shown in the first,
// auto-play on and off in the second.
TEST_F(WholeGame, ClientPlaysThreeSeededGamesToTheSettlementByClicks) {
    ts::TableSetup setup = Table(3, 11);
    // On auto-play the server moves for the own seat at the computer players' pace: slow
    // enough that the player sees its moves and turns it off long before the game ends (a
    // game that ends on auto-play leaves the table).
    setup.botDelay = 40ms;
    Sit(setup);
    player_->CycleHintsNextTurn();
    autoPlayAtGame_ = 2;
    ASSERT_NO_FATAL_FAILURE(PlayGames(3, 120s));
    EXPECT_EQ(games_, 3);
    EXPECT_GE(countChecks_, 10);
    EXPECT_EQ(player_->HintCycles(), 1);
    EXPECT_TRUE(lastTrickShown_);
    EXPECT_TRUE(autoPlayOff_);
    EXPECT_GE(autoPlays_, 2);
    EXPECT_EQ(SentCount(ts::kAutoPlay), 2);
    EXPECT_EQ(SentCount(ts::kPlayerReady), 3);  // the start button of every game
    EXPECT_GE(player_->RightClicks(), 1);
}

// The own seat shouts at its first call and plays alone against the other three.
TEST_F(WholeGame, AShoutingClientPlaysASoloGameToItsSettlement) {
    Sit(Table(1, 31));
    player_->ShoutNextCall();
    ASSERT_NO_FATAL_FAILURE(PlayGames(1, 60s));
    ASSERT_EQ(server_->TableResults().size(), 1u);
    EXPECT_EQ(server_->TableResults()[0].resultClass, 2);  // a solo game
    EXPECT_EQ(table_->State().bankerSeat, kOwnSeat + 1);
    EXPECT_EQ(SentCount(ts::kShout), 1);
}

#else

class WholeGameOnScreen : public WholeGame {
protected:
    bool OnScreen() const override { return true; }
};

// One game in a real window, every click made by the X server.
TEST_F(WholeGameOnScreen, ClientPlaysAGameToTheSettlementByClicksInItsWindow) {
    Sit(Table(1, 21));
    player_->CycleHintsNextTurn();
    ASSERT_NO_FATAL_FAILURE(PlayGames(1, 240s));
    EXPECT_EQ(games_, 1);
    EXPECT_GE(countChecks_, 5);
    EXPECT_EQ(player_->HintCycles(), 1);
    EXPECT_TRUE(lastTrickShown_);
    EXPECT_EQ(SentCount(ts::kPlayerReady), 1);
}

#endif

}  // namespace
