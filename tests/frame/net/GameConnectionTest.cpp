// GameConnection over a scripted socket: the bytes of every message it sends, the framing
// of received bytes, the deferred queue and the connection events.
#include "frame/net/GameConnection.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <future>

#include "config/BuildSettings.h"
#include "tests/frame/net/FakeSocket.h"
#include "tests/frame/net/NetHarness.h"
#include "tools/tableserver/TableServer.h"
#include "tools/tableserver/Wire.h"

namespace {

using nettest::FakeSocket;
using nettest::Hex;
using Bytes = std::vector<std::uint8_t>;

// Resident memory of this process.
std::size_t ResidentBytes() {
    // The statm line counts in pages, with total size first and resident size second, so the
    // second number is the one multiplied by the page size. If the file could not be read, both
    // stay 0 and the result is 0.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

Bytes DefaultKey() {
    return Bytes(build_settings::kCipherDefaultKey, build_settings::kCipherDefaultKey + 32);
}

// Server bytes of one packet, enciphered by the table server's own code.
Bytes ServerPacket(std::uint16_t id, const Bytes& plain, const Bytes& key = DefaultKey()) {
    // The default argument makes packets readable by a connection that has just opened. A test
    // that changes the key passes its own key here instead.
    return tableserver::EncodePacket(key, {id, plain});
}

// Each test gets a fresh fixture: one fake socket, one window for the notifications and one
// connection that obtains the fake through MakeFakeSocket. The test plays the network library
// itself by calling the sink's events or Arrive. The members are destroyed in reverse order, so
// the socket and the window outlive the connection that refers to them.
class GameConnectionTest : public ::testing::Test {
protected:
    // The factory reads this global when it is called, so it has to be set before a test calls
    // Connect. Otherwise the factory would hand out a null socket.
    void SetUp() override {
        nettest::g_fakeSocket = &socket;
        ASSERT_NE(window.Handle(), nullptr);
    }
    // The connection goes first, while the socket it may still hold is in place. Clearing the
    // global afterwards keeps the next test from reaching a fake that no longer exists.
    void TearDown() override {
        connection.reset();
        nettest::g_fakeSocket = nullptr;
    }
    // Connects and reports success, as the library would.
    void ConnectAndOpen() {
        // A failed ASSERT in this helper leaves only the helper, not the test that called it.
        ASSERT_TRUE(connection->Connect(window.Handle(), "127.0.0.1", "6000"));
        socket.sink->OnConnect(&socket, 0);
        // The connect event is posted rather than delivered directly, so it arrives only when the
        // window is pumped. The recording is then cleared, so that tests can count their own
        // messages from zero.
        ASSERT_TRUE(window.PumpUntil([&] { return window.Count(WM_NET_CONNECT) == 1; }));
        window.received.clear();
    }
    // Packets in what the fake received, deciphered by the table server's code.
    std::vector<tableserver::Packet> SentPackets(const Bytes& key = DefaultKey()) {
        // All the bytes taken by the fake since the last clear are split and deciphered again on
        // each call, since socket.sent is left untouched. The check on Buffered fails if the
        // connection sent a cut packet or stray bytes after the last one.
        tableserver::PacketSplitter splitter;
        splitter.Feed(socket.sent.data(), socket.sent.size());
        std::vector<tableserver::Packet> out;
        while (auto p = splitter.Next(key)) out.push_back(*p);
        EXPECT_EQ(splitter.Buffered(), 0u);
        return out;
    }

    FakeSocket socket;
    nettest::NotifyWindow window;
    std::unique_ptr<GameConnection> connection =
        std::make_unique<GameConnection>(&nettest::MakeFakeSocket);
};

// One message and its expected bytes. The callable performs the send on the connection it is
// given, so a single loop can check messages with different arguments.
struct SenderCase {
    const char* name;
    std::function<bool(GameConnection&)> send;
    const char* wire;  // header and plain payload
};

// The expected bytes start with a plain four-byte header: payload length, then id, both 16 bits
// with the low byte first. In the login row, 2C 00 is 44 payload bytes: 32 for the account padded
// with zeros, then the high user id, the low user id and the login word at 4 bytes each. The
// version 120081117 is 0x07284ADD, hence DD 4A 28 07.
TEST_F(GameConnectionTest, EverySenderWritesItsExactBytes) {
    LoginRecord login{};
    login.loginWord = 0x0A0B0C0D;
    login.userIdHigh = 0x00000001;
    login.userIdLow = 0xF0000002;
    // Seven bytes are copied without a terminator. The record was zeroed by its initializer, so
    // the rest of the account field goes out as zeros, which the expected bytes spell out.
    std::memcpy(login.account, "alice\xD5\xC5", 7);
    RelayRecord relay{};
    // The id 1025 is 0x0401 and travels as 01 04. With the 2-byte id, the 2-byte length and 3 data
    // bytes, the payload is 7 bytes, as the header of the relay row says.
    relay.id = 1025;
    relay.length = 3;
    std::memcpy(relay.data, "abc", 3);
    RelayRecord empty{};
    empty.id = 8;

    const SenderCase cases[] = {
        {"hello", [](GameConnection& c) { return c.SendIntMessage(1); }, "04 00 01 00 01 00 00 00"},
        {"ack", [](GameConnection& c) { return c.SendAck(); }, "00 00 0B 00"},
        {"version", [](GameConnection& c) { return c.SendClientVersion(120081117); },
         "04 00 71 00 DD 4A 28 07"},
        {"version 0", [](GameConnection& c) { return c.SendClientVersion(0); },
         "04 00 71 00 00 00 00 00"},
        {"keep-alive", [](GameConnection& c) { return c.SendKeepAlive(1); }, "02 00 02 00 01 00"},
        {"leave", [](GameConnection& c) { return c.SendLeave(); }, "00 00 5D 2B"},
        {"login", [&](GameConnection& c) { return c.SendLogin(login); },
         "2C 00 5C 2B 61 6C 69 63 65 D5 C5 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         "00 00 00 00 00 00 00 01 00 00 00 02 00 00 F0 0D 0C 0B 0A"},
        {"relay", [&](GameConnection& c) { return c.SendRelay(relay); },
         "07 00 C1 2B 01 04 03 00 61 62 63"},
        {"relay without data", [&](GameConnection& c) { return c.SendRelay(empty); },
         "04 00 C1 2B 08 00 00 00"},
    };
    ConnectAndOpen();
    for (const SenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        socket.sent.clear();
        ASSERT_TRUE(c.send(*connection));
        const auto packets = SentPackets();
        ASSERT_EQ(packets.size(), 1u);
        const Bytes expected = Hex(c.wire);
        // The header is taken from the raw bytes because it is not enciphered, while the payload
        // comes from the deciphered packet. Joined, they can be compared with the plain bytes of
        // the table.
        Bytes plain = {socket.sent[0], socket.sent[1], socket.sent[2], socket.sent[3]};
        plain.insert(plain.end(), packets[0].payload.begin(), packets[0].payload.end());
        EXPECT_EQ(plain, expected);
        // The payload travels enciphered; the same packet always gives the same bytes.
        if (expected.size() > 4) {
            EXPECT_NE(Bytes(socket.sent.begin() + 4, socket.sent.end()),
                      Bytes(expected.begin() + 4, expected.end()));
            // Sending the same message twice must give identical bytes, so no cipher state may
            // carry over from one packet to the next. A receiver can then decipher each packet by
            // itself.
            const Bytes first = socket.sent;
            socket.sent.clear();
            c.send(*connection);
            EXPECT_EQ(socket.sent, first);
        }
    }
}

// The largest relay fills the buffer exactly: 4 header bytes, 2 for the id, 2 for the length and
// 2040 of data make 2048. One data byte more would make 2049.
TEST_F(GameConnectionTest, RelayDataIsBoundedByTheSendBuffer) {
    ConnectAndOpen();
    RelayRecord relay{};
    relay.id = 1030;
    relay.length = 2040;
    std::memset(relay.data, 0x6E, sizeof relay.data);
    ASSERT_TRUE(connection->SendRelay(relay));
    EXPECT_EQ(socket.sent.size(), 2048u);
    const auto packets = SentPackets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].payload.size(), 2044u);
    EXPECT_EQ(packets[0].payload.back(), 0x6E);

    // The lengths start just past the limit. A refused relay must leave the stream untouched,
    // because a header sent without its whole payload would make the receiver misread whatever
    // follows.
    for (std::uint16_t length : {2041, 3072, 3073}) {
        SCOPED_TRACE(length);
        socket.sent.clear();
        relay.length = length;
        EXPECT_FALSE(connection->SendRelay(relay));
        EXPECT_TRUE(socket.sent.empty());
    }
}

// Connect alone does not allow sending; the successful OnConnect does, and Disconnect takes it
// away again. Of all the attempts only one ack goes out, and as it has no payload, the fake ends
// up with just its 4 header bytes.
TEST_F(GameConnectionTest, NothingIsSentWithoutAnOpenConnection) {
    EXPECT_FALSE(connection->SendAck());
    EXPECT_EQ(connection->SendHello(), 0);
    ASSERT_TRUE(connection->Connect(window.Handle(), "h", "1"));
    EXPECT_FALSE(connection->SendAck());  // not connected yet
    socket.sink->OnConnect(&socket, 0);
    EXPECT_TRUE(connection->SendAck());
    connection->Disconnect();
    EXPECT_EQ(socket.destroyed, 1);
    EXPECT_EQ(connection->GetSocket(), nullptr);
    EXPECT_FALSE(connection->SendLeave());
    EXPECT_EQ(socket.sent.size(), 4u);
}

// The login is 4 header bytes plus 44 of payload, so at 3 bytes per call the connection has to
// call Send 16 times, each time from where the last call stopped. The call count is not reset
// after opening, so the exact 16 also shows that opening the connection sent nothing.
TEST_F(GameConnectionTest, APartlyAcceptedPacketIsCompletedInOrder) {
    ConnectAndOpen();
    socket.maxPerCall = 3;
    LoginRecord login{};
    std::memcpy(login.account, "bob", 3);
    login.userIdLow = 77;
    ASSERT_TRUE(connection->SendLogin(login));
    EXPECT_EQ(socket.sendCalls, 16);  // 48 bytes, 3 at a time
    const auto packets = SentPackets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(tableserver::ParseLogin(packets[0].payload).userIdLow, 77u);

    // A library that stops taking bytes: the send fails.
    socket.sent.clear();
    // A keep-alive is 6 bytes. With the limit of 3 per call still set, the fake takes 3, then 2,
    // and then returns 0. The connection must treat that 0 as a failure instead of trying forever.
    socket.budget = 5;
    EXPECT_FALSE(connection->SendKeepAlive(1));
    socket.budget = -1;
    // Here the first call already returns -1, so the error path is checked separately from the
    // path where no progress is made.
    socket.refuse = true;
    EXPECT_FALSE(connection->SendKeepAlive(1));
}

// The port text is read as far as its leading digits go: "80x" gives 80, and text without leading
// digits gives 0. Connect still succeeds for those, so a bad port is not caught at this point.
TEST_F(GameConnectionTest, ConnectUsesTheRecordsHostAndPort) {
    const std::pair<const char*, int> ports[] = {{"6123", 6123}, {"abc", 0}, {"", 0}, {"80x", 80}};
    for (const auto& [text, port] : ports) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(connection->Connect(window.Handle(), "game.example", text));
        EXPECT_EQ(socket.port, port);
        EXPECT_EQ(socket.host, "game.example");
        EXPECT_EQ(socket.sink, connection.get());
    }
    // Each new Connect destroyed the socket before it.
    EXPECT_EQ(socket.destroyed, 3);

    // Without a socket factory, Connect has to report failure and leave no socket behind.
    GameConnection noLibrary(nullptr);
    EXPECT_FALSE(noLibrary.Connect(window.Handle(), "h", "1"));
    EXPECT_EQ(noLibrary.GetSocket(), nullptr);
}

struct EventCase {
    const char* name;
    bool connectEvent;
    int error;
    UINT message;
    WPARAM wParam;
};

// For both kinds of event the error code is reduced to a flag: error 0 gives wParam 1 and another
// code gives 0. The code itself does not reach the window.
TEST_F(GameConnectionTest, ConnectionEventsArePosted) {
    const EventCase cases[] = {
        {"connected", true, 0, WM_NET_CONNECT, 1},
        {"connect failed", true, 111, WM_NET_CONNECT, 0},
        {"closed by the peer", false, 0, WM_NET_CLOSE, 1},
        {"reset", false, 104, WM_NET_CLOSE, 0},
    };
    ASSERT_TRUE(connection->Connect(window.Handle(), "h", "1"));
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        window.received.clear();
        if (c.connectEvent) {
            socket.sink->OnConnect(&socket, c.error);
        } else {
            socket.sink->OnClose(&socket, c.error);
        }
        ASSERT_TRUE(window.PumpUntil([&] { return !window.received.empty(); }));
        EXPECT_EQ(window.received[0].message, c.message);
        EXPECT_EQ(window.received[0].wParam, c.wParam);
    }
}

TEST_F(GameConnectionTest, ConnectingRestoresTheDefaultKey) {
    ASSERT_TRUE(connection->Connect(window.Handle(), "h", "1"));
    // The key is replaced after Connect and before OnConnect, so it is the connect event that has
    // to bring the default back. The length going from 24 to 32 makes the change visible.
    const Bytes key(24, 0x24);
    connection->SetKey(key.data(), 24);
    EXPECT_EQ(connection->Cipher().KeyLength(), 24);
    socket.sink->OnConnect(&socket, 0);
    EXPECT_EQ(connection->Cipher().KeyLength(), 32);
    ASSERT_TRUE(connection->SendAck());
    EXPECT_EQ(SentPackets().size(), 1u);  // readable under the default key
}

struct Delivered {
    std::uint16_t id;
    Bytes payload;
};

// One way of cutting a byte stream into receives. Each chunk is raised as its own receive event,
// and the packets are compared only after the last chunk has arrived.
struct FramingCase {
    const char* name;
    std::vector<Bytes> chunks;
    std::vector<Delivered> delivered;
    int bufferedAfter;  // bytes of an incomplete packet still waiting
};

// With their 4-byte headers the packets take 8, 9, 34 and 4 bytes. The first case therefore splits
// 51 bytes at 17 + 10 = 27, which leaves the third packet with its header and 6 of its 30 payload
// bytes until the second chunk comes.
TEST_F(GameConnectionTest, ReceivedBytesAreCutIntoPackets) {
    const Bytes a = ServerPacket(1, {0x01, 0x00, 0x00, 0x00});
    const Bytes b = ServerPacket(107, Hex("01 02 03 04 05"));
    const Bytes c = ServerPacket(11200, Bytes(30, 0x41));
    const Bytes empty = ServerPacket(11051, {});
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The end is clamped to the size of the bytes, so the 99 used in the cases simply means
    // everything that is left.
    auto cut = [](const Bytes& bytes, std::size_t from, std::size_t to) {
        return Bytes(bytes.begin() + static_cast<long>(from),
                     bytes.begin() + static_cast<long>(std::min(to, bytes.size())));
    };
    const Bytes abc = join({a, b, c});
    const std::size_t twoPackets = a.size() + b.size();

    const FramingCase cases[] = {
        {"two whole and a partial",
         {cut(abc, 0, twoPackets + 10), cut(abc, twoPackets + 10, abc.size())},
         {{1, {1, 0, 0, 0}}, {107, Hex("01 02 03 04 05")}, {11200, Bytes(30, 0x41)}},
         0},
        {"header cut after one byte", {cut(a, 0, 1), cut(a, 1, 99)}, {{1, {1, 0, 0, 0}}}, 0},
        {"header cut after three bytes",
         {cut(b, 0, 3), cut(b, 3, 99)},
         {{107, Hex("01 02 03 04 05")}},
         0},
        {"empty payload", {empty}, {{11051, {}}}, 0},
        {"incomplete stays", {cut(c, 0, 20)}, {}, 20},
    };
    for (const FramingCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        // A new connection for each case keeps bytes left in one receive buffer from running into
        // the next case. The fake is shared, so its remaining chunks are cleared as well.
        connection = std::make_unique<GameConnection>(&nettest::MakeFakeSocket);
        socket.chunks.clear();
        ConnectAndOpen();
        for (const Bytes& chunk : fc.chunks) socket.Arrive(chunk);
        std::vector<Delivered> got;
        // No pumping is needed here. Arrive runs on the window's own thread, and the packets are
        // already recorded when it returns.
        for (const auto& m : window.received) {
            ASSERT_EQ(m.message, WM_NET_PACKET);
            EXPECT_TRUE(m.terminated);
            got.push_back({LOWORD(m.wParam), m.payload});
        }
        // This has to be an ASSERT, because the loop below indexes both lists by the same count.
        ASSERT_EQ(got.size(), fc.delivered.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, fc.delivered[i].id);
            EXPECT_EQ(got[i].payload, fc.delivered[i].payload);
        }
        // The room offered by the next receive shows what is still buffered.
        socket.Arrive({});
        // The empty chunk adds no bytes, but its Recv still notes the room it was offered. In the
        // last case 20 of 34 bytes are waiting, so the room must be 20 short of the whole buffer.
        EXPECT_EQ(socket.lastRecvRoom, GameConnection::kRecvBufferSize - fc.bufferedAfter);
    }
}

TEST_F(GameConnectionTest, ALargestPayloadArrivesWholeInPieces) {
    ConnectAndOpen();
    Bytes payload(GameConnection::kMaxPayload);
    // Multiplying by 7 and keeping the low byte runs through 256 different values before
    // repeating, so a piece that is lost, doubled or put in the wrong place changes the comparison
    // below.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
    const Bytes wire = ServerPacket(11200, payload);
    for (std::size_t at = 0; at < wire.size(); at += 1500)
        socket.Arrive(Bytes(wire.begin() + static_cast<long>(at),
                            wire.begin() + static_cast<long>(std::min(at + 1500, wire.size()))));
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].payload, payload);
    EXPECT_EQ(HIWORD(window.received[0].wParam), GameConnection::kMaxPayload);
}

// FD 27 is 0x27FD, or 10237. Only 2 payload bytes follow the header, so the connection has to
// refuse on the announced length alone, without waiting for the rest.
TEST_F(GameConnectionTest, AnOversizedPacketClosesTheConnection) {
    ConnectAndOpen();
    testing::internal::CaptureStdout();
    socket.Arrive(Hex("FD 27 6B 00 00 00"));  // announces 10237 payload bytes
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\xE7\xBC\x93\xE5\x86\xB2\xE5\x8C\xBA\xE6\xBA\xA2\xE5\x87\xBA"),
              std::string::npos);  // the overflow notice, in UTF-8 on the console
    ASSERT_TRUE(window.PumpUntil([&] { return window.Count(WM_NET_CLOSE) == 1; }));
    EXPECT_EQ(window.received.back().wParam, 0u);
    EXPECT_EQ(window.Count(WM_NET_PACKET), 0);
    // Nothing more is taken from the socket.
    socket.lastRecvRoom = -1;
    socket.Arrive(ServerPacket(1, {}));
    EXPECT_EQ(socket.lastRecvRoom, -1);
    EXPECT_EQ(window.Count(WM_NET_PACKET), 0);
}

// The queue needs no open connection. Looking at an empty queue returns null and leaves both
// outputs as they were, which the 99s show.
TEST_F(GameConnectionTest, TheDeferredQueueKeepsOrderAndBounds) {
    std::uint16_t id = 99, length = 99;
    EXPECT_EQ(connection->PeekPacket(&id, &length), nullptr);
    EXPECT_EQ(id, 99);
    EXPECT_EQ(length, 99);

    const Bytes big(2049, 0x42);
    // Lengths 0 and 2049 are dropped without a trace, while 2048 and 1 are kept. The first record
    // seen is therefore 1030, although two calls came before it.
    connection->QueuePacket(5, big.data(), 0);
    connection->QueuePacket(5, big.data(), 2049);
    connection->QueuePacket(1030, big.data(), 2048);
    connection->QueuePacket(4, big.data(), 1);
    ASSERT_NE(connection->PeekPacket(&id, &length), nullptr);
    EXPECT_EQ(id, 1030);
    EXPECT_EQ(length, 2048);
    connection->PopPacket();
    const std::uint8_t* data = connection->PeekPacket(&id, &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(data[0], 0x42);
    EXPECT_EQ(data[1], 0);  // records are zeroed before they are filled
    connection->PopPacket();
    EXPECT_EQ(connection->PeekPacket(&id, &length), nullptr);
    connection->PopPacket();  // on an empty queue: nothing

    // Records are recycled: a short record after a long one carries none of its bytes.
    connection->QueuePacket(7, big.data(), 2);
    data = connection->PeekPacket(&id, &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[2], 0);
}

// Destroy joins the thread, and that thread is itself waiting for the window's thread to take the
// packet. A Disconnect that only joined would leave each waiting for the other, so it has to let
// the hand-over run meanwhile.
TEST_F(GameConnectionTest, DisconnectWhileAHandOverWaitsDoesNotDeadlock) {
    ConnectAndOpen();
    std::promise<void> entered;
    // The "network thread" delivers a packet; the main thread is not pumping.
    socket.ioThread = std::thread([&] {
        entered.set_value();
        socket.Arrive(ServerPacket(1, {1, 0, 0, 0}));
    });
    entered.get_future().wait();
    // The promise shows only that the thread has started. The pause gives it time to reach the
    // hand-over and block there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    connection->Disconnect();  // joins the thread while running its hand-over
    EXPECT_EQ(socket.destroyed, 1);
    EXPECT_EQ(window.Count(WM_NET_PACKET), 1);
}

}  // namespace

namespace {

TEST_F(GameConnectionTest, AllPacketsOfAReceiveAreHandedOverInOneWake) {
    ConnectAndOpen();
    constexpr int kPackets = 300;
    Bytes wire;
    for (int i = 0; i < kPackets; ++i) {
        // The payload byte wraps after 255, but the ids run from 1000 to 1299 without repeating,
        // so each packet can still be told apart.
        const Bytes p = ServerPacket(static_cast<std::uint16_t>(1000 + i),
                                     {static_cast<std::uint8_t>(i), 0x33});
        wire.insert(wire.end(), p.begin(), p.end());
    }
    std::promise<void> entered;
    socket.ioThread = std::thread([&] {
        entered.set_value();
        socket.Arrive(wire);
    });
    entered.get_future().wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // One pump runs the one hand-over: every packet, in order, each as WM_NET_PACKET.
    MSG msg;
    // PeekMessage also runs messages sent from other threads, even when it removes nothing from
    // the queue. It is called once, so all 300 packets have to come through in that one call.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_EQ(window.Count(WM_NET_PACKET), kPackets);
    for (int i = 0; i < kPackets; ++i) {
        EXPECT_EQ(LOWORD(window.received[i].wParam), 1000 + i);
        EXPECT_EQ(window.received[i].payload, (Bytes{static_cast<std::uint8_t>(i), 0x33}));
        EXPECT_TRUE(window.received[i].terminated);
    }
    // The thread refers to locals of this test, so it must end before they do.
    socket.ioThread.join();
}

// Both packets arrive in one chunk, the second enciphered under the new key. The connection can
// read it only if it hands over each packet before deciphering the next; deciphering the whole
// receive in advance would use the old key.
TEST_F(GameConnectionTest, AKeySetByAPacketDeciphersTheNextPacketOfTheSameReceive) {
    ConnectAndOpen();
    const Bytes key(24, 0x5A);
    window.handler = [&](UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_NET_PACKET && LOWORD(wParam) == 3)
            connection->SetKey(key.data(), static_cast<std::uint16_t>(key.size()));
    };
    Bytes wire = ServerPacket(3, Hex("01 02"));
    const Bytes next = ServerPacket(4, Hex("10 20 30 40 50"), key);
    wire.insert(wire.end(), next.begin(), next.end());
    socket.Arrive(wire);
    ASSERT_EQ(window.Count(WM_NET_PACKET), 2);
    EXPECT_EQ(window.received[0].payload, Hex("01 02"));
    EXPECT_EQ(window.received[1].payload, Hex("10 20 30 40 50"));
}

TEST_F(GameConnectionTest, AFloodOfRelaysKeepsTheQueueBoundedAndEndsTheConnection) {
    ConnectAndOpen();
    // The frame's relay handling: every packet's byte is queued as an inner record.
    int handled = 0;
    window.handler = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_NET_PACKET) return;
        ++handled;
        connection->QueuePacket(LOWORD(wParam), reinterpret_cast<const std::uint8_t*>(lParam),
                                HIWORD(wParam));
    };
    // The space for the recording is reserved before the first memory reading, so that its growth
    // is not counted as growth of the queue.
    window.received.reserve(GameConnection::kMaxQueuedRecords + 8);
    const Bytes one = ServerPacket(1100, {0x7E});
    const std::size_t before = ResidentBytes();
    constexpr int kRelays = 100000;
    // A relay with one payload byte is 5 bytes on the wire, so this is how many whole packets fit
    // into one receive buffer.
    constexpr int kPerReceive = GameConnection::kRecvBufferSize / 5;
    Bytes chunk;
    for (int sent = 0; sent < kRelays; sent += kPerReceive) {
        chunk.clear();
        for (int i = 0; i < kPerReceive && sent + i < kRelays; ++i)
            chunk.insert(chunk.end(), one.begin(), one.end());
        socket.Arrive(chunk);
        window.received.clear();  // the recording is not what is measured
    }
    const std::size_t grown = ResidentBytes() - std::min(before, ResidentBytes());
    // The queue holds its cap (about 8 MiB of records) and no more; the record that found
    // it full ends the connection, and nothing after it is handled.
    EXPECT_EQ(handled, static_cast<int>(GameConnection::kMaxQueuedRecords) + 1);
    EXPECT_LT(grown, std::size_t{16} << 20);
    std::size_t queued = 0;
    std::uint16_t id = 0, length = 0;
    // The records queued before the connection ended are still there and in a usable state. Each
    // look returns the oldest one and leaves it in place, so the loop must pop to move on.
    while (const std::uint8_t* data = connection->PeekPacket(&id, &length)) {
        EXPECT_EQ(id, 1100);
        EXPECT_EQ(length, 1);
        EXPECT_EQ(data[0], 0x7E);
        connection->PopPacket();
        ++queued;
    }
    EXPECT_EQ(queued, GameConnection::kMaxQueuedRecords);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Count(WM_NET_CLOSE) == 1; }));
    EXPECT_EQ(window.received.back().wParam, 0u);
    socket.lastRecvRoom = -1;
    socket.Arrive(one);
    EXPECT_EQ(socket.lastRecvRoom, -1);  // nothing more is taken from the socket
    // A new connection starts with an empty queue that takes records again.
    socket.chunks.clear();
    // The chunks that arrived after the end were not read and would be the first thing a new
    // connection receives, which is why they are cleared before opening it.
    ConnectAndOpen();
    connection->QueuePacket(1101, one.data(), 1);
    EXPECT_NE(connection->PeekPacket(&id, &length), nullptr);
    EXPECT_EQ(id, 1101);
}

}  // namespace
