// The table server over loopback, driven by a test client built on the server's own packet
// code: the platform handshake, then the table's relays. The client plays its seat with legal
// moves from the card rules, tries illegal and out-of-turn moves, lets its clock run out,
// switches auto-play, watches as an onlooker, and follows the scripted scenes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/BuildSettings.h"
#include "tests/tools/tableserver/GameChecker.h"
#include "tools/tableserver/Scenes.h"
#include "tools/tableserver/TableServer.h"

namespace {

using namespace std::chrono_literals;
using namespace tableserver;
using tstest::GameChecker;

// Runs a real table server and talks to it through a socket. Bytes go from TestClient's socket
// into a packet splitter, and NextRelay unwraps the table messages from the packets. Follow notes
// each id, feeds the GameChecker, echoes deals and then calls the test's handler, which may answer
// through PlayLegally. This order matters, because LegalMove picks its cards from the state the
// checker has just updated. Server log lines are collected under a mutex and serve as the second
// witness, mostly for refusals, which send nothing back.
constexpr std::uint32_t kIdHigh = 0x10, kIdLow = 0x20;

// A table message without the four-byte header (id and length) that precedes it inside the packet.
struct Relay {
    std::uint16_t id = 0;
    Bytes data;
};

// Owns its socket and closes it on destruction. It reads only while a test calls Next or
// NextRelay, which the flooding tests use to stall the server.
class TestClient {
public:
    ~TestClient() {
        if (fd_ >= 0) close(fd_);
    }
    // Call it once per client, as it stores a new socket in fd_. After a failed connect the
    // destructor still closes that socket.
    bool Connect(std::uint16_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        return connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    void Send(std::uint16_t id, const Bytes& payload) {
        // Encrypted with the key in force at this moment, so a packet sent before Handshake has
        // switched keys uses the default one.
        const Bytes wire = EncodePacket(key_, {id, payload});
        // MSG_NOSIGNAL makes a write to a closed connection return an error; otherwise SIGPIPE
        // could end the whole test program.
        ASSERT_EQ(send(fd_, wire.data(), wire.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(wire.size()));
    }
    void SendRelay(std::uint16_t id, const Bytes& data) { Send(kRelayOut, RelayPayload(id, data)); }
    // The next packet; nullopt on timeout or when the server closed the connection.
    std::optional<Packet> Next(std::chrono::milliseconds timeout) {
        // A fixed point in time, so data that trickles in without completing a packet does not
        // extend the wait.
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // Looks for a finished packet before touching the socket, because one read can bring
            // several. It also comes before the test of closed_, so packets received ahead of the
            // close are still delivered.
            if (auto p = splitter_.Next(key_)) return p;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (closed_ || left.count() <= 0) return std::nullopt;
            pollfd pfd{fd_, POLLIN, 0};
            // On a timeout or an interrupted wait the loop starts again, and the deadline check
            // above ends it.
            if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
            std::uint8_t buffer[4096];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            // 0 means that the peer closed the connection and a negative value that reading
            // failed; both count as closed.
            if (n <= 0) {
                closed_ = true;
                continue;
            }
            // May end in the middle of a packet; the splitter keeps the part until the rest
            // arrives.
            splitter_.Feed(buffer, static_cast<std::size_t>(n));
        }
    }
    std::optional<Relay> NextRelay(std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            const auto p = Next(std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now()));
            if (!p) return std::nullopt;
            // Packets that carry no table message are skipped but still use up the time limit.
            if (p->id != kRelayIn || p->payload.size() < 4) continue;
            // Low byte first: 2A 00 is 42. The length is compared with the bytes really carried,
            // so a wrong header fails the test even if the contents are right.
            const std::size_t length = p->payload[2] | (p->payload[3] << 8);
            Relay r{static_cast<std::uint16_t>(p->payload[0] | (p->payload[1] << 8)),
                    Bytes(p->payload.begin() + 4, p->payload.end())};
            EXPECT_EQ(r.data.size(), length);
            return r;
        }
        return std::nullopt;
    }
    // The steps depend on each other: the server's first answer must be read before the ack, and
    // the key must be in place before the version is sent. A failed ASSERT ends only this method,
    // so the calling test goes on and fails at its next expectation.
    void Handshake() {
        Send(kHello, PayloadBuilder().U32(1).Take());
        ASSERT_TRUE(Next(2s));
        Send(kAck, {});
        const auto key = Next(2s);
        ASSERT_TRUE(key && key->id == kKey);
        // This packet was itself read with the old key. Its first byte is not part of the key; the
        // rest replaces the default and is used from the next Send on.
        key_.assign(key->payload.begin() + 1, key->payload.end());
        Send(kVersion, PayloadBuilder().U32(120081117).Take());
        const auto result = Next(2s);
        ASSERT_TRUE(result && result->id == kLoginResult);
        // The same user id is looked for later in the client's own player record and is used in
        // the ready message.
        Send(kLogin, PayloadBuilder().Fixed("tester", 32).U32(kIdHigh).U32(kIdLow).U32(7).Take());
    }
    bool Closed() const { return closed_; }

private:
    int fd_ = -1;
    // Two pointers in braces select the range constructor, so this copies 32 bytes of the default
    // key.
    Bytes key_{build_settings::kCipherDefaultKey, build_settings::kCipherDefaultKey + 32};
    PacketSplitter splitter_;
    // Set by a read, so Closed() reports the end of the connection only after Next has reached it.
    bool closed_ = false;
};

// A legal move for the seat from its hand and the trick: the lead suggestion, else the first
// beating hint the card rules accept, else a pass.
PlayRecord LegalMove(const GameChecker& c, int seat) {
    // A default record has count 0, which is a pass; it is returned as it stands when no hint
    // beats the trick.
    PlayRecord m;
    m.seat = static_cast<std::uint8_t>(seat);
    const CardBytes hand = ToCardBytes(c.hands[static_cast<size_t>(seat)]);
    CardRules rules;
    rules.AnalyseHand(hand);
    CardComboList candidates;
    const bool free = c.lastSeat < 0;
    if (free)
        rules.LeadHints(candidates);
    else
        rules.BeatHints(c.lastCards, c.lastType, candidates);
    // Each hint is put through CanPlay again, which not only confirms it but also supplies the
    // type and the joker substitution the play record must carry.
    for (const CardCombo& combo : candidates) {
        CardBytes sel = ToCardBytes(combo.ids), last = c.lastCards;
        PlayType type;
        JokerSubstitution subst{};
        if (combo.ids.empty() ||
            !CardRules::CanPlay(free ? nullptr : last.data(), sel.data(),
                                free ? PlayType::Empty : c.lastType, type, free, &subst))
            continue;
        m.count = static_cast<std::uint8_t>(combo.ids.size());
        m.type = static_cast<std::int32_t>(type);
        m.cards = ToCardBytes(combo.ids);
        // Flattens four pairs into eight bytes, pair i going to 2 * i and 2 * i + 1. A first pair
        // of joker 53 and point 5 becomes 53, 5.
        for (std::size_t i = 0; i < 4; ++i) {
            m.substitution[2 * i] = subst.pairs[i].joker;
            m.substitution[2 * i + 1] = subst.pairs[i].point;
        }
        return m;
    }
    // Reached when no lead hint was accepted. A pass would be refused on a free lead, so the first
    // card is played; a seat on turn holds at least one.
    if (free) {  // a single always leads
        m.count = 1;
        m.type = 1;
        m.cards = ToCardBytes(std::vector<CardId>{hand[0]});
    }
    return m;
}

// Holds one server, one client and what was seen of them. ids, log and stop are not reset between
// two Follow calls of a test, while the checker is replaced at each game start by PlayLegally.
class TableWireTest : public ::testing::Test {
protected:
    void Start(Scenario scenario) {
        server = std::make_unique<TableServer>(std::move(scenario));
        // Installed before the server starts, so that its first lines are not missed. The callback
        // takes the mutex because the test reads the log while the server is running.
        server->SetLog([this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        });
        ASSERT_TRUE(client.Connect(server->Start()));
        client.Handshake();
    }
    void TearDown() override {
        // Must happen before the members go. They are destroyed in reverse order, so log and
        // logMutex would vanish before the server that still writes to them. Tests that run a
        // local server leave this pointer null.
        if (server) server->Stop();
    }
    int LogCount(const std::string& line) {
        // Counts whole lines that match exactly, so a longer line containing the text does not
        // count.
        std::lock_guard lock(logMutex);
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
    // Computer seats move without delay to keep tests short, while the clocks of 10 seconds are
    // long enough that a client which answers at once is not timed out.
    static Scenario Table(int games = 1) {
        Scenario s;
        s.table.enabled = true;
        s.table.games = games;
        s.table.botDelay = 0ms;
        s.table.pause = 10ms;
        s.table.shoutBombs = 99;
        s.table.turnSeconds = 10;
        s.table.callSeconds = 10;
        return s;
    }
    // Feeds every relay to the checker, answers deals with their echo; `onTurn` is called on
    // each turn of the own seat. Stops after `stopAt` or when `until` holds.
    void Follow(const std::function<void(const Relay&)>& onRelay, std::uint16_t stopAt,
                std::chrono::milliseconds limit = 20s) {
        // The limit covers the whole call, not a single relay. Running out of time ends Follow
        // silently, so a test has to check afterwards that it got what it waited for.
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            const auto r = client.NextRelay(std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now()));
            if (!r) return;
            ids.push_back(r->id);
            // Before the handler, which therefore sees the turn, trick and hands as they are after
            // this relay.
            checker.On(r->id, r->data);
            if (r->id == kDeal && r->data[1] < 4) {
                PayloadBuilder echo;
                // Reorders the header: a deal starts with kind, seat and count, its echo with the
                // seat as four bytes, then kind and count. 02 01 03 becomes 01 00 00 00 02 03. The
                // 27 card places follow unchanged.
                echo.U32(r->data[1]).U8(r->data[0]).U8(r->data[2]).Raw(r->data.data() + 3, 27);
                client.SendRelay(kDealEcho, echo.Take());
            }
            if (onRelay) onRelay(*r);
            // Tested last, so the relay that ends the loop has been checked and handled too. Tests
            // that pass 0 as stopAt rely on stop, the limit or a closed connection.
            if (r->id == stopAt || stop) return;
        }
    }
    void PlayLegally(const Relay& r) {
        // kGameStart comes ahead of the deal, so the new checker sees the whole of the game's
        // cards; without the reset a second game would be counted on top of the first.
        if (r.id == kGameStart) checker = GameChecker{};
        // The start button is pressed as soon as it shows.
        if (r.id == kTableFlags) client.SendRelay(kPlayerReady, EncodePlayerReady(kIdHigh, kIdLow));
        // Acts for seat 0 alone, which the turn record calls 1. Byte 5 is the phase: 1 asks for a
        // call, which is declined, and otherwise a play is due.
        if (r.id != kTurn || r.data[0] != 1) return;
        if (r.data[5] == 1)
            client.SendRelay(kShout, EncodeShout({0, 0}));
        else
            client.SendRelay(kPlay, EncodePlay(LegalMove(checker, 0)));
    }

    std::unique_ptr<TableServer> server;
    TestClient client;
    GameChecker checker;
    std::vector<std::uint16_t> ids;
    bool stop = false;  // set by a relay handler to end Follow
    std::mutex logMutex;
    std::vector<std::string> log;
};

TEST_F(TableWireTest, TheClientPlaysAWholeGameToItsSettlement) {
    Start(Table());
    Follow([this](const Relay& r) { PlayLegally(r); }, kGameEnd);
    ASSERT_TRUE(checker.ended);
    EXPECT_TRUE(checker.faults.empty()) << checker.faults.front();
    // The table first, then the start offer, the client's ready and the game.
    const std::vector<std::uint16_t> table = {
        kServerVersion, kTableData,   kTableRules,  kPlayerInfo,  kPlayerInfo,  kPlayerInfo,
        kPlayerInfo,    kGameRule,    kPlayerReady, kPlayerReady, kPlayerReady, kTableFlags,
        kTimerStart,    kPlayerReady, kGameStart,   kStartGame,   kDeal,        kCardCounts,
        kSeatScores,    kInfoValue,   kTurn};
    // ASSERT, because the range built below would reach past the end of a shorter list.
    ASSERT_GE(ids.size(), table.size());
    EXPECT_EQ(std::vector<std::uint16_t>(ids.begin(), ids.begin() + table.size()), table);
    EXPECT_EQ(ids.back(), kGameEnd);
    // The settlement comes directly before the message that ends the game.
    EXPECT_EQ(ids[ids.size() - 2], kEndGame);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kDeal), 1) << "only the own hand is dealt";
    EXPECT_EQ(LogCount("deal echo for seat 0 matches"), 1);
    const auto results = server->TableResults();
    ASSERT_EQ(results.size(), 1u);
    // The server's own result is compared with the one that travelled over the wire.
    EXPECT_EQ(results[0].results, checker.end.results);
    EXPECT_GT(checker.plays, 10);
}

TEST_F(TableWireTest, IllegalAndOutOfTurnPlaysAreRefused) {
    Scenario s = Table();
    s.table.startAtOnce = true;
    // Gives the whole burst of relays below time to arrive before the next seat moves; the last
    // one must still be refused as out of turn.
    s.table.botDelay = 300ms;
    Start(s);
    bool tried = false;
    int ownPlays = 0;
    Follow(
        [&](const Relay& r) {
            // Counts what the server sends back for seat 0, leaving out passes.
            if (r.id == kPlay && r.data[0] == 0 && r.data[1] != 0) ++ownPlays;
            if (r.id != kTurn || r.data[0] != 1) return;
            if (r.data[5] == 1) {
                PlayLegally(r);
                return;
            }
            if (tried) {
                stop = true;  // the trick came back or a new one began
                return;
            }
            tried = true;  // the own free lead as the banker
            std::vector<CardId> hand = checker.hands[0];
            CardRules::SortCards(hand.data(), static_cast<int>(hand.size()));
            // At most 27 different ids are in the hand, so the search ends at 28 or earlier.
            CardId missing = 1;
            while (std::count(hand.begin(), hand.end(), missing)) ++missing;
            // Still a default record, seat 0 with count 0. The following lines change it step by
            // step, so each relay is meant to fail for one particular reason.
            PlayRecord bad;
            client.SendRelay(kPlay, EncodePlay(bad));  // a pass on a free lead
            bad.count = 1;
            bad.type = 1;
            bad.cards = ToCardBytes(std::vector<CardId>{missing});
            client.SendRelay(kPlay, EncodePlay(bad));
            bad.count = 2;
            const auto second = std::find_if(hand.begin(), hand.end(), [&](CardId c) {
                return !CardRules::IsJoker(c) &&
                       CardRules::CardRankValue(c) != CardRules::CardRankValue(hand.front());
            });
            bad.cards = ToCardBytes(std::vector<CardId>{hand.front(), *second});
            client.SendRelay(kPlay, EncodePlay(bad));
            bad.seat = 1;  // another seat's play
            client.SendRelay(kPlay, EncodePlay(bad));
            client.SendRelay(kPlay, Bytes(41, 0));  // one byte short
            // The header announces 42 bytes but one follows, which tests the length check of the
            // relay itself; the line above tests a consistent relay that is too short for its
            // record.
            client.Send(kRelayOut, PayloadBuilder().U16(kPlay).U16(42).U8(0).Take());  // 1 of 42
            client.SendRelay(kOutOfCards, Bytes{0, 0});  // it holds 27
            client.SendRelay(kDealEcho, Bytes(33, 0));   // not the deal
            client.SendRelay(kPlay, EncodePlay(LegalMove(checker, 0)));
            // The checker has not yet seen the echo of the first play, so this builds the same
            // move again. The server has already accepted it once and passed the turn on.
            client.SendRelay(kPlay, EncodePlay(LegalMove(checker, 0)));  // now out of turn
        },
        kNewTrick, 10s);
    ASSERT_TRUE(tried);
    std::this_thread::sleep_for(50ms);  // the refusals of the last relays reach the log
    EXPECT_TRUE(checker.faults.empty()) << checker.faults.front();
    EXPECT_EQ(ownPlays, 1) << "only the legal play is echoed";
    EXPECT_EQ(LogCount("refused play from seat 0: a pass on a free lead"), 1);
    EXPECT_EQ(LogCount("refused play from seat 0: cards that are not in the hand"), 1);
    EXPECT_EQ(LogCount("refused play from seat 0: not a valid play"), 1);
    EXPECT_EQ(LogCount("refused play from seat 1: not the client's seat"), 1);
    EXPECT_EQ(LogCount("refused play from seat 0: not this seat's turn"), 1);
    // The log names relays by number, and 1036 is the play relay sent above with 41 bytes.
    EXPECT_EQ(LogCount("relay 1036 of 41 bytes refused"), 1);
    EXPECT_EQ(LogCount("connection 1 relay 1036 says 42 bytes, carries 1"), 1);
    EXPECT_EQ(LogCount("seat 0 is out of cards, but holds cards"), 1);
    EXPECT_EQ(LogCount("deal echo for seat 0 matches"), 1);
    // Follow had already sent the right echo; the 33 zero bytes sent by hand are the second.
    EXPECT_EQ(LogCount("deal echo for seat 0 differs from the deal"), 1);
}

TEST_F(TableWireTest, AShoutMakesTheClientPlayAlone) {
    Scenario s = Table();
    s.table.startAtOnce = true;
    s.table.ownSeat = 1;       // seat 0 calls first
    s.table.botDelay = 300ms;  // and thinks long enough for the early shout to arrive
    Start(s);
    client.SendRelay(kShout, EncodeShout({1, 1}));  // before its turn
    Bytes echo, end;
    Follow(
        [&](const Relay& r) {
            // The turn record counts seats from 1, so 2 is the client's seat 1. The call and its
            // echo count from 0, which is why the next line compares with 1.
            if (r.id == kTurn && r.data[0] == 2 && r.data[5] == 1)
                client.SendRelay(kShout, EncodeShout({1, 1}));
            if (r.id == kShout && r.data[0] == 1) echo = r.data;
            if (r.id == kShoutEnd) end = r.data;
        },
        kShoutEnd, 5s);
    EXPECT_EQ(echo, (Bytes{1, 1}));
    EXPECT_EQ(end, (Bytes{2, 2, 0})) << "the shouter is the banker; no card is called";
    // The early shout is refused without spoiling the proper one, which the echo above confirms.
    EXPECT_EQ(LogCount("refused call from seat 1: not this seat's turn"), 1);
}

// An onlooker's table plays games one after another with no pause; the test client does not
// read, so the socket fills up.
Scenario FloodingTable(std::chrono::milliseconds sendTimeout) {
    Scenario s;
    s.table.enabled = true;
    s.table.onlooker = true;
    s.table.games = 0;
    s.table.botDelay = 0ms;
    s.table.pause = 0ms;
    s.sendTimeout = sendTimeout;
    return s;
}

TEST_F(TableWireTest, StopReturnsWhileTheClientHasStoppedReading) {
    // The send timeout is far longer than the five seconds allowed below, so Stop has to return by
    // itself and cannot be helped by the server dropping the client.
    Start(FloodingTable(60s));
    // A game or more is sent before the socket fills up (slower under the sanitizers).
    ASSERT_TRUE(server->WaitForGames(1, 30s));
    // Time for the socket to fill up, so that Stop meets a blocked send.
    std::this_thread::sleep_for(1s);
    // Runs in its own thread so that the wait can be limited. TearDown calls Stop once more
    // afterwards.
    auto stopped = std::async(std::launch::async, [this] { server->Stop(); });
    EXPECT_EQ(stopped.wait_for(5s), std::future_status::ready);
    EXPECT_GT(server->TableResults().size(), 0u);
}

TEST_F(TableWireTest, AClientThatStopsReadingIsDropped) {
    // Here the short timeout is what is tested: a send blocked for 200 ms has to end the
    // connection.
    Start(FloodingTable(200ms));
    // Filling the socket's buffers takes some games; far longer under the sanitizers.
    EXPECT_TRUE(server->WaitForClosed(1, 60s));
    EXPECT_EQ(LogCount("connection 1 stopped reading"), 1);
}

TEST_F(TableWireTest, ChatComesBackToItsSender) {
    for (const bool table : {true, false}) {
        Scenario s = Table();
        if (!table) ApplyScene(Scene::Chat, s, 1ms);
        // Set after ApplyScene so that this value holds whatever the scene wrote; the loop covers
        // a real table and a scripted scene.
        s.table.enabled = table;
        TableServer server(s);
        TestClient c;
        ASSERT_TRUE(c.Connect(server.Start()));
        c.Handshake();
        const Bytes chat = EncodeChatRelay({0, 10001, 0, "hello"});
        c.SendRelay(kChatRelay, chat);
        bool echoed = false;
        while (const auto r = c.NextRelay(2s))
            if (r->id == kChatRelay && r->data == chat) {
                echoed = true;
                break;
            }
        EXPECT_TRUE(echoed) << table;
        server.Stop();
    }
}

// Typed lines are logged with their text, picked phrases by their code and voice kind.
TEST_F(TableWireTest, TheTableLogsChatLinesAndPickedPhrases) {
    Start(Table());
    // The line break has to come out as a question mark in the log, so one chat message stays one
    // log line.
    client.SendRelay(kChatRelay, EncodeChatRelay({0, 10001, 0, "hi\nall"}));
    client.SendRelay(kChatRelay, EncodeChatRelay({2, 3, 0, ""}));
    int echoes = 0;
    while (const auto r = client.NextRelay(2s))
        if (r->id == kChatRelay && ++echoes == 2) break;
    EXPECT_EQ(echoes, 2);
    EXPECT_EQ(LogCount("chat from seat 0: hi?all"), 1);
    EXPECT_EQ(LogCount("phrase 3 of voice kind 2 from seat 0"), 1);
}

TEST_F(TableWireTest, TheServerMovesForASeatWhoseClockRunsOut) {
    Scenario s = Table();
    s.table.startAtOnce = true;
    s.table.turnSeconds = 1;
    s.table.callSeconds = 1;
    Start(s);
    int ownPlays = 0;
    // The handler answers nothing, so each move of seat 0 has to come from the clock. The first
    // one that plays cards sets stop and ends the loop.
    Follow(
        [&](const Relay& r) {
            if (r.id == kPlay && r.data[0] == 0 && r.data[1] != 0) stop = ++ownPlays == 1;
        },
        0, 8s);
    EXPECT_TRUE(checker.faults.empty()) << checker.faults.front();
    // One time-out declines the call and the second leads, so fewer than two would mean that one
    // of the moves came from elsewhere.
    EXPECT_GE(LogCount("seat 0 timed out"), 2) << "the call and the lead";
    EXPECT_EQ(ownPlays, 1) << "the free lead is played for the seat";
}

TEST_F(TableWireTest, AutoPlayFinishesTheGameForTheClient) {
    Scenario s = Table();
    s.table.startAtOnce = true;
    Start(s);
    bool echoed = false;
    Follow(
        [&](const Relay& r) {
            // Switched on once the calling is over. The handler answers the call itself but sends
            // no play, so the game can reach its end only if the server plays for the seat.
            if (r.id == kShoutEnd) client.SendRelay(kAutoPlay, EncodeAutoPlay({0, 1}));
            if (r.id == kAutoPlay) echoed = r.data == Bytes{0, 1};
            if (r.id == kTurn && r.data[0] == 1 && r.data[5] == 1)
                client.SendRelay(kShout, EncodeShout({0, 0}));
        },
        kGameEnd);
    EXPECT_TRUE(echoed);
    EXPECT_TRUE(checker.ended);
    EXPECT_TRUE(checker.faults.empty()) << checker.faults.front();
    EXPECT_EQ(LogCount("seat 0 auto-play on"), 1);
}

TEST_F(TableWireTest, AnOnlookerWatchesAndMaySeeTheCards) {
    Scenario s = Table();
    ApplyScene(Scene::Onlooker, s);
    s.table.botDelay = 5ms;
    Start(s);
    bool agreed = false, watched = false;
    Follow(
        [&](const Relay& r) {
            // Asks with type 2 as soon as the game has started; an answer of type 3 is taken as
            // consent.
            if (r.id == kStartGame)
                client.SendRelay(kSeeCards, EncodeSeeCards({2, kIdLow, kIdHigh, "tester"}));
            if (r.id == kSeeCards) agreed = DecodeSeeCards(r.data)->type == 3;
            // The first byte is the number of cards shown. Each relay overwrites the flag, so the
            // last one decides.
            if (r.id == kWatchedHand) watched = r.data[0] > 0;
        },
        kGameEnd);
    EXPECT_TRUE(agreed);
    EXPECT_TRUE(watched);
    EXPECT_TRUE(checker.ended);
    EXPECT_TRUE(checker.faults.empty()) << checker.faults.front();
    // Without a deal the checker knows no hand and follows this game by the card counts alone.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kDeal), 0) << "no hands for an onlooker";
    const auto own = std::find(ids.begin(), ids.end(), kPlayerInfo);
    ASSERT_NE(own, ids.end());
}

TEST_F(TableWireTest, PracticeTablePlaysGamesOneAfterAnother) {
    Scenario s;
    ApplyScene(Scene::Practice, s);
    s.table.botDelay = 0ms;
    s.table.pause = 10ms;
    s.table.startSeconds = 0;  // no start countdown
    Start(s);
    Follow([&](const Relay& r) { PlayLegally(r); }, kGameEnd, 20s);
    EXPECT_TRUE(checker.ended);
    Bytes secondScores;
    // Goes on with the same connection and the same ids, so the counts below cover both games. The
    // checker was replaced at the second game start and now speaks for that game.
    Follow(
        [&](const Relay& r) {
            if (r.id == kSeatScores) secondScores = r.data;
            PlayLegally(r);
        },
        kGameEnd, 20s);
    EXPECT_TRUE(checker.ended);
    EXPECT_TRUE(checker.faults.empty()) << checker.faults.front();
    EXPECT_EQ(server->TableResults().size(), 2u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kGameStart), 2);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kTableFlags), 1) << "the second game's start";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kTimerStart), 0);
    // The second game shows the games won by each seat in the first.
    std::array<int, 4> won{};
    for (int seat = 0; seat < 4; ++seat)
        won[static_cast<size_t>(seat)] = server->TableResults()[0].won[static_cast<size_t>(seat)];
    // One byte per seat: if seats 0 and 2 won the first game, the record is 1, 0, 1, 0.
    EXPECT_EQ(secondScores, Bytes(won.begin(), won.end()));
}

TEST_F(TableWireTest, AClientJoinsARunningGameAndPlaysItToTheEnd) {
    Scenario s = Table();
    ApplyScene(Scene::Rejoin, s);
    Start(s);
    int dealKind = -1;
    Follow(
        [&](const Relay& r) {
            // Remembers the kind of the latest deal, which is its first byte.
            if (r.id == kDeal) dealKind = r.data[0];
            PlayLegally(r);
        },
        kGameEnd);
    EXPECT_EQ(dealKind, 3) << "the hand is set, not dealt";
    // The reconnect record has to precede the card counts, because it tells the checker to adopt
    // the next counts instead of comparing them with 27 each.
    const std::vector<std::uint16_t> join = {kServerVersion, kTableData,  kTableRules, kPlayerInfo,
                                             kPlayerInfo,    kPlayerInfo, kPlayerInfo, kGameRule,
                                             kReconnect,     kDeal,       kCardCounts, kTurn};
    ASSERT_GE(ids.size(), join.size());
    EXPECT_EQ(std::vector<std::uint16_t>(ids.begin(), ids.begin() + join.size()), join);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kGameStart), 0);
    EXPECT_TRUE(checker.joined);
    EXPECT_TRUE(checker.ended);
    EXPECT_TRUE(checker.faults.empty()) << checker.faults.front();
    EXPECT_EQ(LogCount("client joins the running game after 12 plays"), 1);
    EXPECT_EQ(LogCount("deal echo for seat 0 matches"), 1);
}

// The log tells whoever drives the client from outside when it is on turn and which of its
// moves the table took; a player who leaves mid-game leaves the game to the server's moves.
TEST_F(TableWireTest, TheLogTellsTheOwnTurnsAndMovesAndAPlayerWhoLeaves) {
    Scenario s = Table();
    s.table.leaveAfterPlays = 5;
    Start(s);
    std::vector<std::string> expected;  // the own turns and moves, as the relays show them
    int plays = 0, leftAfter = -1;
    std::vector<std::uint16_t> leaves;
    Follow(
        [&](const Relay& r) {
            // The checker has already processed this relay, so lastSeat below 0 means that the
            // trick is open and the seat leads.
            if (r.id == kTurn && r.data[0] == 1)
                expected.push_back(r.data[5] == 1         ? "seat 0 to call"
                                   : checker.lastSeat < 0 ? "seat 0 to lead"
                                                          : "seat 0 to beat");
            if (r.id == kShout && r.data[0] == 0) expected.push_back("seat 0 does not shout");
            if (r.id == kPlay && r.data[0] == 0) {
                std::string line = r.data[1] == 0 ? "seat 0 passes" : "seat 0 plays";
                // The count is byte 1 and the cards start at byte 7: a count of 2 with cards 5 and
                // 18 gives "seat 0 plays 5 18".
                for (int i = 0; i < r.data[1]; ++i) {
                    line += ' ';
                    line += std::to_string(r.data[7 + i]);
                }
                expected.push_back(line);
            }
            if (r.id == kPlay) ++plays;
            if (r.id == kPlayerLeave) {
                // plays includes passes, and it must stand at 5 when the leave arrives, as the
                // scenario asked.
                leftAfter = plays;
                leaves.push_back(r.id);
                EXPECT_EQ(r.data, EncodePlayerLeave(0, 9001));  // seat 1's computer player
            }
            PlayLegally(r);
        },
        kGameEnd);
    ASSERT_TRUE(checker.ended);
    EXPECT_TRUE(checker.faults.empty()) << checker.faults.front();
    std::vector<std::string> own;
    {
        // The server is still running and may add lines, so the copy is made under the lock.
        std::lock_guard lock(logMutex);
        for (const std::string& line : log)
            if (line.rfind("seat 0 ", 0) == 0 && line.find("deal echo") == std::string::npos)
                own.push_back(line);
    }
    EXPECT_EQ(own, expected);
    // Guards against two short lists that agree because hardly anything happened.
    EXPECT_GT(std::count_if(expected.begin(), expected.end(),
                            [](const std::string& l) { return l.rfind("seat 0 plays", 0) == 0; }),
              2);
    EXPECT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leftAfter, 5);
    EXPECT_EQ(LogCount("seat 1 leaves the table; the server plays on for it"), 1);
}

TEST_F(TableWireTest, ServerDropsTheConnectionMidGame) {
    Scenario s;
    ApplyScene(Scene::Drop, s);
    s.table.botDelay = 0ms;
    Start(s);
    // There is no relay to stop at: Follow returns when the server closes the connection, or after
    // 10 seconds if it does not.
    Follow([&](const Relay& r) { PlayLegally(r); }, 0, 10s);
    EXPECT_TRUE(client.Closed());
    EXPECT_FALSE(checker.ended);
    // Passes arrive as kPlay too and are part of the six.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kPlay), 6);
}

TEST_F(TableWireTest, ScriptedScenesSendTheirRecords) {
    struct SceneCase {
        Scene scene;
        std::vector<std::uint16_t> expected;
        bool closes;
    };
    // Each list is the exact order in which relays must arrive. closes marks the scene after which
    // the server itself ends the connection.
    const SceneCase cases[] = {
        {Scene::JoinLeave,
         {kServerVersion, kTableData, kTableRules, kPlayerInfo, kPlayerInfo, kPlayerInfo,
          kPlayerInfo, kPlayerInfo, kSeeCards, kPlayerLeave, kPlayerLeave, kPlayerInfo,
          kPlayerReady, kPlayerLeave},
         false},
        {Scene::Chat,
         {kServerVersion, kTableData, kTableRules, kPlayerInfo, kPlayerInfo, kPlayerInfo,
          kPlayerInfo, kChatLine, kChatLine, kChatLine, kChatLine, kChatRelay, kChatRelay,
          kChatRelay, kChatRelay},
         false},
        {Scene::SystemTexts,
         {kServerVersion, kTableData, kTableRules, kPlayerInfo, kSystemText, kSystemText,
          kServerVersion, kWebUrl, kWebUrl, kWebUrl, kWebUrl},
         false},
        {Scene::Malformed,
         {kServerVersion, kTableData, kTableRules, kPlayerInfo, kPlayerInfo, kPlayerInfo,
          kPlayerLeave, kSystemText, kChatLine, kPlay, kEndGame, kTurn},
         true},
    };
    for (const SceneCase& c : cases) {
        Scenario s;
        ApplyScene(c.scene, s, 5ms);
        TableServer server(s);
        TestClient client;
        ASSERT_TRUE(client.Connect(server.Start()));
        client.Handshake();
        std::vector<std::uint16_t> got;
        std::vector<Bytes> data;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // A missing relay ends the reading, and the comparison below then shows how far the
            // scene got.
            const auto r = client.NextRelay(2s);
            if (!r) break;
            got.push_back(r->id);
            data.push_back(r->data);
            // The broken part of the malformed scene waits for the client's keep-alive,
            // which a client sends once it has the first player records.
            if (c.scene == Scene::Malformed && i == 4)
                client.Send(kKeepAlive, PayloadBuilder().U32(1).Take());
        }
        EXPECT_EQ(got, c.expected) << static_cast<int>(c.scene);
        // The fixed indexes used from here on need the full number of records.
        ASSERT_EQ(data.size(), c.expected.size());
        // The own record carries the login's user id.
        EXPECT_EQ(Bytes(data[3].begin(), data[3].begin() + 8),
                  PayloadBuilder().U32(kIdHigh).U32(kIdLow).Take());
        if (c.scene == Scene::Malformed) {
            // Each of these records is one byte off its proper length: player info 321 instead of
            // 322, leave 73 instead of 72, play 41 instead of 42, end game 160 instead of 161 and
            // turn 10 instead of 9.
            EXPECT_EQ(data[5].size(), 321u);
            EXPECT_EQ(data[6].size(), 73u);
            EXPECT_EQ(data[9].size(), 41u);
            EXPECT_EQ(data[10].size(), 160u);
            EXPECT_EQ(data[11].size(), 10u);
        }
        if (c.closes) {
            // Reads whatever is left, since the close is noticed only by a read that reaches it.
            while (client.Next(2s)) {
            }
            EXPECT_TRUE(client.Closed());
        }
        server.Stop();
    }
}

}  // namespace
