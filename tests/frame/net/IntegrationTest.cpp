// The real connection and network module against the table server on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "frame/net/GameConnection.h"
#include "frame/net/NetLibrary.h"
#include "frame/net/PlatformSession.h"
#include "platform/win/Text.h"
#include "tests/frame/net/NetHarness.h"
#include "tools/tableserver/TableServer.h"

namespace {

using namespace std::chrono_literals;
using nettest::ChatLine;
using nettest::Hex;
using tableserver::Behaviour;
using tableserver::Bytes;
using tableserver::Scenario;
using tableserver::TableServer;

// The expected texts are written in UTF-8, while the lines of the host are in code page 936, so
// they have to be converted before they can be compared.
std::string Gbk(const char* utf8) {
    return platform::Utf8ToCp936(utf8);
}

// The real pieces are joined here: the network thread hands messages to the window, its handler
// passes them to the session, and the session answers through the connection. This moves only
// while a test pumps the window. The library is declared first and so destroyed last, after the
// connection that uses it.
class IntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
        ASSERT_TRUE(library.Load((std::string(dir ? dir : ".") + "/Corvane.so").c_str()));
        window.handler = [this](UINT m, WPARAM w, LPARAM l) {
            session.HandleNetMessage(m, w, l, nullptr);
        };
        LaunchRecord record{};
        std::strcpy(record.account, "dave\xC0\xEE");
        record.userIdHigh = 0x10;
        record.userIdLow = 0x20;
        record.loginWord = 0xABCD;
        session.SetLaunchRecord(record);
        session.SetClientVersion(120081117);
    }
    // The client side disconnects before the server stops. A test that starts no server leaves the
    // pointer null.
    void TearDown() override {
        connection.Disconnect();
        if (server) server->Stop();
    }
    // The server reports the port it listens on, and the connection uses that one. Connect returns
    // before the handshake, which goes on once the test pumps.
    void Start(Scenario scenario) {
        server = std::make_unique<TableServer>(std::move(scenario));
        port = std::to_string(server->Start());
        ASSERT_TRUE(connection.Connect(window.Handle(), "127.0.0.1", port.c_str()));
    }
    bool HasLine(const std::string& text) const {
        for (const ChatLine& l : host.lines)
            if (l.text == text) return true;
        return false;
    }
    bool PumpUntilLine(const char* utf8) {
        const std::string text = Gbk(utf8);
        return window.PumpUntil([&] { return HasLine(text); });
    }
    // Pumps until the server has received the nth packet of that id.
    std::optional<tableserver::Received> Await(std::uint16_t id, int nth = 1) {
        // The server is asked with a wait of 0 ms inside the pump loop. A longer wait would block
        // this thread, and with it the handshake that should produce the packet. If the pumping
        // gives up, the result is empty.
        std::optional<tableserver::Received> got;
        window.PumpUntil([&] { return (got = server->WaitFor(id, 0ms, nth)).has_value(); });
        return got;
    }

    NetLibrary library;
    nettest::NotifyWindow window;
    nettest::RecordingHost host;
    GameConnection connection;
    PlatformSession session{connection, host};
    std::unique_ptr<TableServer> server;
    std::string port;
};

struct LoginCase {
    std::uint8_t result;
    bool logsIn;
    bool noticeLines;
};

// Results 0 and 1 lead to a login, 2 and 3 do not. Results 1 to 3 show the version line and the
// notice, and only 0 yields an own id.
TEST_F(IntegrationTest, LoginSequenceForEachResult) {
    for (const LoginCase c : {LoginCase{0, true, false}, LoginCase{1, true, true},
                              LoginCase{2, false, true}, LoginCase{3, false, true}}) {
        SCOPED_TRACE(int(c.result));
        // The old connection ends before the host is reset, so a late message cannot add lines to
        // the new round, and old lines cannot satisfy its waits.
        connection.Disconnect();
        host = {};
        Scenario s;
        s.loginResult = c.result;
        s.serverVersion = 2012060501;
        s.notice.title = "Note";
        s.notice.text = "Text";
        Start(s);
        ASSERT_TRUE(PumpUntilLine("网络连接成功!"));
        const auto hello = Await(tableserver::kHello);
        ASSERT_TRUE(hello);
        EXPECT_EQ(hello->packet.payload, Hex("01 00 00 00"));
        ASSERT_TRUE(Await(tableserver::kAck));
        const auto version = Await(tableserver::kVersion);
        ASSERT_TRUE(version);
        EXPECT_EQ(version->packet.payload, Hex("DD 4A 28 07"));  // under the server's key
        if (c.logsIn) {
            const auto login = Await(tableserver::kLogin);
            ASSERT_TRUE(login);
            const tableserver::Login l = tableserver::ParseLogin(login->packet.payload);
            EXPECT_EQ(l.account, "dave\xC0\xEE");
            EXPECT_EQ(l.userIdHigh, 0x10u);
            EXPECT_EQ(l.userIdLow, 0x20u);
            EXPECT_EQ(l.loginWord, 0xABCDu);
        }
        if (c.noticeLines) {
            ASSERT_TRUE(PumpUntilLine("服务器当前版本:2012060501，你的游戏当前版本:120081117"));
            EXPECT_TRUE(HasLine("Note:Text"));
        }
        // The extra pumping gives an unwanted login time to arrive; without it a count of 0 would
        // prove little.
        window.PumpFor(100ms);
        EXPECT_EQ(server->CountOf(tableserver::kLogin), c.logsIn ? 1 : 0);
        EXPECT_EQ(host.ownIds.size(), c.result == 0 ? 1u : 0u);
        EXPECT_EQ(host.countdowns, 0);  // the connection stays open either way
        server->Stop();
    }
}

// The version packet shows that the server can read what the client sends under the new key, and
// the text afterwards shows the same for the other direction. The key bytes count up from 0x30, so
// for length 16 they run from 0x30 to 0x3F.
TEST_F(IntegrationTest, KeyExchangeWithEachLength) {
    for (std::size_t length : {16, 24, 32, 20}) {
        SCOPED_TRACE(length);
        connection.Disconnect();
        Scenario s;
        s.key.assign(length, 0);
        for (std::size_t i = 0; i < length; ++i) s.key[i] = static_cast<std::uint8_t>(0x30 + i);
        s.afterLogin = {{tableserver::kServerText, tableserver::ServerTextPayload(1, "keyed")}};
        host = {};
        Start(s);
        const auto version = Await(tableserver::kVersion);
        ASSERT_TRUE(version);
        EXPECT_EQ(version->packet.payload, Hex("DD 4A 28 07"));
        // The server's next packets are read with the same key.
        ASSERT_TRUE(window.PumpUntil([&] { return HasLine("keyed"); }));
        server->Stop();
    }
}

TEST_F(IntegrationTest, ServerTextsNoticesAndRelaysAfterLogin) {
    Scenario s;
    s.afterLogin = {
        {tableserver::kServerText, tableserver::ServerTextPayload(1, Gbk("欢迎"))},
        {tableserver::kServerText, tableserver::ServerTextPayload(1, "TASKMSG:1")},
        {tableserver::kNotice, tableserver::NoticePayload({1, "Title", "Body", 0, 0, 0, "", 0})},
        {tableserver::kRelayIn, tableserver::RelayPayload(1030, Bytes(42, 0x42))},
        {tableserver::kLoginError, {3}},
    };
    Start(s);
    // The login error is the last packet in the list. Once its line is there, the earlier packets
    // have been handled, so the missing TASKMSG line really means it was not shown.
    ASSERT_TRUE(PumpUntilLine("登陆错误,代码:3"));
    EXPECT_TRUE(HasLine(Gbk("欢迎")));
    EXPECT_FALSE(HasLine("TASKMSG:1"));
    EXPECT_EQ(host.notices, (std::vector<std::string>{"Title|Body"}));
    std::uint16_t id = 0, length = 0;
    // The relay is not shown as a line but waits in the connection's deferred queue, with the
    // inner id and length it was sent with.
    ASSERT_NE(connection.PeekPacket(&id, &length), nullptr);
    EXPECT_EQ(id, 1030);
    EXPECT_EQ(length, 42);
}

TEST_F(IntegrationTest, KeepAliveOnAnInjectedClock) {
    Start({});
    ASSERT_TRUE(Await(tableserver::kLogin));
    // Keep-alive is not enabled yet, so this call must send nothing, even though the same time
    // sends one later.
    session.UpdateKeepAlive(10'000);
    window.PumpFor(50ms);
    EXPECT_EQ(server->CountOf(tableserver::kKeepAlive), 0);
    session.EnableKeepAlive();  // the first player record has arrived
    // Sent when the second is past the stored one: at 10 s, 71 s and 132 s.
    for (std::int64_t ms : {10'000, 20'000, 70'999, 71'000, 100'000, 131'999, 132'000})
        session.UpdateKeepAlive(ms);
    // The clock is compared in whole seconds, with the mark 60 seconds after the last send. After
    // 10 the mark is 70, so 70.999 still counts as 70 and sends nothing, while 71 does. The mark
    // then becomes 131, and 132 sends the third.
    const auto third = Await(tableserver::kKeepAlive, 3);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->packet.payload, Hex("01 00"));
    // Waiting for the third packet would not notice a fourth, so the window is pumped a little
    // longer before counting.
    window.PumpFor(50ms);
    EXPECT_EQ(server->CountOf(tableserver::kKeepAlive), 3);
}

TEST_F(IntegrationTest, LeavingEndsTheConnection) {
    Start({});
    ASSERT_TRUE(Await(tableserver::kLogin));
    EXPECT_TRUE(connection.SendLeave());
    ASSERT_TRUE(Await(tableserver::kLeave));
    // Await has just seen the leave packet, so the list is not empty and its last entry can be
    // read.
    EXPECT_TRUE(server->ReceivedPackets().back().packet.payload.empty());
    ASSERT_TRUE(PumpUntilLine("[系统提示]网络连接断开!"));
    EXPECT_EQ(host.countdowns, 1);
    EXPECT_FALSE(connection.SendKeepAlive(1));
}

TEST_F(IntegrationTest, AServerThatClosesAtOnce) {
    Scenario s;
    s.behaviour = Behaviour::CloseAtOnce;
    Start(s);
    ASSERT_TRUE(PumpUntilLine("[系统提示]网络连接断开!"));
    EXPECT_EQ(host.countdowns, 1);
}

TEST_F(IntegrationTest, AServerThatClosesAfterLogin) {
    Start({});
    ASSERT_TRUE(Await(tableserver::kLogin));
    server->CloseConnection();
    ASSERT_TRUE(PumpUntilLine("[系统提示]网络连接断开!"));
    EXPECT_EQ(window.received.back().message, static_cast<UINT>(WM_NET_CLOSE));
}

// FF FF announces 65535 payload bytes and only 4 follow. The client has to end the connection on
// the header, since the rest will not come.
TEST_F(IntegrationTest, AnOversizedPacketClosesTheConnection) {
    Scenario s;
    s.behaviour = Behaviour::Garbage;
    s.garbage = Hex("FF FF 01 00 DE AD BE EF");
    Start(s);
    ASSERT_TRUE(PumpUntilLine("[系统提示]网络连接断开!"));
    EXPECT_EQ(host.countdowns, 1);
    EXPECT_TRUE(server->WaitForClosed(1, 5s));  // the client closed its side
}

// The three packets have correct lengths of 0, 2 and 3, so the stream stays in step and only their
// contents are unusable. The text sent afterwards can be read only if each of them was consumed
// exactly.
TEST_F(IntegrationTest, MalformedPacketsAreDroppedAndTheConnectionGoesOn) {
    Scenario s;
    s.behaviour = Behaviour::Garbage;
    // A login error without its code, a login result cut short, a key over 32 bytes.
    s.garbage = Hex("00 00 5F 2B  02 00 72 00 AA BB  03 00 0C 00 21 01 02");
    Start(s);
    ASSERT_TRUE(PumpUntilLine("网络连接成功!"));
    window.PumpFor(100ms);
    ASSERT_TRUE(
        server->Send({tableserver::kServerText, tableserver::ServerTextPayload(1, "alive")}));
    ASSERT_TRUE(window.PumpUntil([&] { return HasLine("alive"); }));
    EXPECT_EQ(host.countdowns, 0);
    // No usable key or login result came, so the client must not have gone on to send its version.
    EXPECT_EQ(server->CountOf(tableserver::kVersion), 0);
}

// The client says hello and then waits. Silence neither ends the connection nor makes it send
// more.
TEST_F(IntegrationTest, AServerThatNeverAnswers) {
    Scenario s;
    s.behaviour = Behaviour::Silent;
    Start(s);
    ASSERT_TRUE(Await(tableserver::kHello));
    window.PumpFor(300ms);
    EXPECT_EQ(server->ReceivedPackets().size(), 1u);
    EXPECT_EQ(host.countdowns, 0);
    EXPECT_NE(connection.GetSocket(), nullptr);
}

TEST_F(IntegrationTest, NoServerOnThePort) {
    int freePort;
    {
        // The probe obtains a free port and gives it up at the end of the block, so nothing should
        // be listening there. Connect still returns true, because the failure is reported later as
        // an event.
        TableServer probe;
        freePort = probe.Start();
    }
    ASSERT_TRUE(connection.Connect(window.Handle(), "127.0.0.1", std::to_string(freePort).c_str()));
    ASSERT_TRUE(PumpUntilLine("网络连接失败!"));
    EXPECT_EQ(host.countdowns, 1);
}

TEST_F(IntegrationTest, AReconnectionStartsFromTheDefaultKey) {
    Scenario s;
    s.key.assign(32, 0x77);
    Start(s);
    ASSERT_TRUE(Await(tableserver::kLogin));
    // This connects again without a Disconnect, while the first connection still uses the
    // exchanged key. The server counts packets over both connections, which is why the second
    // hello and the second login are awaited.
    ASSERT_TRUE(connection.Connect(window.Handle(), "127.0.0.1", port.c_str()));
    const auto hello = Await(tableserver::kHello, 2);
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->connection, 2);
    EXPECT_EQ(hello->packet.payload, Hex("01 00 00 00"));  // read with the default key
    ASSERT_TRUE(Await(tableserver::kLogin, 2));
}

// The test does not pump after sending the flood, so Disconnect meets a network thread that is
// waiting for this one. The 2-second limit would reveal a wait that ends only by timeout.
TEST_F(IntegrationTest, DisconnectingWhilePacketsPourInReturnsPromptly) {
    Start({});
    ASSERT_TRUE(Await(tableserver::kLogin));
    for (int i = 0; i < 300; ++i)
        server->Send({tableserver::kServerText, tableserver::ServerTextPayload(1, "flood")});
    // The main thread is busy elsewhere: the network thread waits in a hand-over.
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    connection.Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(connection.GetSocket(), nullptr);
    EXPECT_GE(window.Count(WM_NET_PACKET), 1);  // hand-overs ran during the disconnect ...
    EXPECT_FALSE(HasLine("flood"));             // ... and found no socket
}

// With 300 rounds and the handshake's own greeting, 301 answers are due. The single login shows
// that the further greetings do not start the login again.
TEST_F(IntegrationTest, GreetingRoundsAreAnsweredOneAfterAnother) {
    Scenario s;
    s.greetingRounds = 300;
    Start(s);
    // The handshake's answer, then one per round, each only after its greeting.
    ASSERT_TRUE(Await(tableserver::kAck, s.greetingRounds + 1).has_value());
    EXPECT_EQ(server->CountOf(tableserver::kAck), s.greetingRounds + 1);
    EXPECT_EQ(server->CountOf(tableserver::kLogin), 1);
}

// The flood is larger than the queue's bound, so the connection ends partway through it. The
// records queued up to then stay readable, and draining them shows that exactly the bound was
// kept.
TEST_F(IntegrationTest, ARelayFloodEndsTheConnectionAtTheQueuesBound) {
    Start(Scenario{});
    ASSERT_TRUE(Await(tableserver::kLogin).has_value());
    ASSERT_TRUE(server->FloodRelays(20000));
    ASSERT_TRUE(PumpUntilLine("[系统提示]网络连接断开!"));
    EXPECT_TRUE(server->WaitForClosed(1, 5s));
    // The queue holds its bound of records, the flood's in order; nothing beyond it.
    std::size_t queued = 0;
    std::uint16_t id = 0, length = 0;
    while (const std::uint8_t* data = connection.PeekPacket(&id, &length)) {
        ASSERT_EQ(id, 1100);
        ASSERT_EQ(length, 1);
        ASSERT_EQ(data[0], 0x7E);
        connection.PopPacket();
        ++queued;
    }
    EXPECT_EQ(queued, GameConnection::kMaxQueuedRecords);
}

}  // namespace
