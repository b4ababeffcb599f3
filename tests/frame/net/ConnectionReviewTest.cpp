// The server connection on a scripted socket: the exact bytes of every sender, the cutting
// of received bytes into packets and their hand-over (wParam, lParam, the zero after the
// payload), the connection events and the deferred queue.
#include "frame/net/GameConnection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "frame/net/PlatformProtocol.h"
#include "platform/win/Text.h"
#include "tests/frame/net/FakeSocket.h"
#include "tests/frame/net/Oracle.h"

namespace {

using review::Bytes;
using review::Concat;
using review::Hex;
using review::Packet;
using review::Repeat;
using ScriptedSocket = nettest::FakeSocket;

class ConnectionReview : public ::testing::Test {
protected:
    // The connection gets its socket from MakeFakeSocket, which takes no fixture pointer, so the
    // scripted socket is passed through this global. It has to be set before a test calls Connect.
    void SetUp() override { nettest::g_fakeSocket = &socket; }
    void TearDown() override { nettest::g_fakeSocket = nullptr; }

    // Brings the connection up as a successful connect would, then drains and clears the window so
    // that a test sees only what it causes later. A failed ASSERT_TRUE here leaves only this
    // helper; the calling test goes on.
    void Open() {
        ASSERT_TRUE(connection.Connect(window.Handle(), "10.0.0.7", "6000"));
        socket.sink->OnConnect(&socket, 0);
        window.Drain();
        window.seen.clear();
    }
    // Filters what the window has already seen and does not drain it. Posted messages such as the
    // close event need a Drain first.
    std::vector<review::Delivered> Packets() {
        std::vector<review::Delivered> out;
        for (const auto& d : window.seen)
            if (d.message == WM_NET_PACKET) out.push_back(d);
        return out;
    }

    ScriptedSocket socket;
    review::Recorder window;
    // Declared last and therefore destroyed first, while the socket and window it was connected to
    // still exist.
    GameConnection connection{&nettest::MakeFakeSocket};
};

TEST_F(ConnectionReview, EverySenderWritesItsHeaderAndPayload) {
    struct Case {
        const char* name;
        std::function<bool(GameConnection&)> send;
        // Compared as raw bytes: payload length, then message id, both 16 bits with the low byte
        // first. 2C 00 5C 2B is a payload of 44 bytes and id 11100.
        Bytes header;
        // The payload after Unpack has decoded it with the default key. Only the header is checked
        // in the form in which it is sent.
        Bytes plain;
    };
    LoginRecord login{};
    login.loginWord = 0x11223344;
    login.userIdHigh = 0x00000002;
    login.userIdLow = 0x80000005;
    // Copies five letters without a terminator. The other 27 bytes of the account are zero because
    // the record was value-initialized, and the expected payload counts on that.
    std::memcpy(login.account, "carol", 5);
    const Case cases[] = {
        {"hello", [](GameConnection& c) { return c.SendIntMessage(1); }, Hex("04 00 01 00"),
         Hex("01 00 00 00")},
        {"hello through SendHello", [](GameConnection& c) { return c.SendHello() == 0; },
         Hex("04 00 01 00"), Hex("01 00 00 00")},
        {"keep-alive", [](GameConnection& c) { return c.SendKeepAlive(1); }, Hex("02 00 02 00"),
         Hex("01 00")},
        {"ack", [](GameConnection& c) { return c.SendAck(); }, Hex("00 00 0B 00"), {}},
        {"version", [](GameConnection& c) { return c.SendClientVersion(120081117); },
         Hex("04 00 71 00"), Hex("DD 4A 28 07")},
        {"login", [&](GameConnection& c) { return c.SendLogin(login); }, Hex("2C 00 5C 2B"),
         Concat({review::Text("carol"), Repeat(0, 27), Hex("02 00 00 00 05 00 00 80"),
                 Hex("44 33 22 11")})},
        {"leave", [](GameConnection& c) { return c.SendLeave(); }, Hex("00 00 5D 2B"), {}},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has to start with no sent bytes, because the header is read from the front and
        // exactly one packet is expected.
        socket.sent.clear();
        EXPECT_TRUE(c.send(connection));
        // Has to stop the test when fewer than four bytes were sent, as the next line would
        // otherwise read past the end.
        ASSERT_GE(socket.sent.size(), 4u);
        EXPECT_EQ(Bytes(socket.sent.begin(), socket.sent.begin() + 4), c.header);
        const auto packets = review::Unpack(socket.sent);
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].plain, c.plain);
    }
}

TEST_F(ConnectionReview, TheLoginWritesAccountIdHalvesAndWordInWireOrder) {
    struct Case {
        const char* name;
        // Has to be 32 bytes long in every row, because the copy below reads as many bytes as the
        // account field holds.
        Bytes account;  // the record's 32 bytes
        std::uint32_t high, low, word;
        Bytes plain;
    };
    // 26 letters and 6 digits fill the field completely. The sender has to copy by field size,
    // since a string copy would look for a terminator that is not there.
    const Bytes full = review::Text("abcdefghijklmnopqrstuvwxyz012345");
    const Case cases[] = {
        {"an account of 32 bytes and no terminator", full, 0xFFFFFFFF, 0, 0,
         Concat({full, Hex("FF FF FF FF 00 00 00 00 00 00 00 00")})},
        {"an empty account", Repeat(0, 32), 0, 0xFFFFFFFF, 0x80000001,
         Concat({Repeat(0, 32), Hex("00 00 00 00 FF FF FF FF 01 00 00 80")})},
        {"halves and word keep their byte order", Concat({review::Text("x"), Repeat(0, 31)}),
         0x01020304, 0x05060708, 0x090A0B0C,
         Concat({review::Text("x"), Repeat(0, 31), Hex("04 03 02 01 08 07 06 05 0C 0B 0A 09")})},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginRecord login{};
        login.loginWord = c.word;
        login.userIdHigh = c.high;
        login.userIdLow = c.low;
        std::memcpy(login.account, c.account.data(), sizeof login.account);
        socket.sent.clear();
        EXPECT_TRUE(connection.SendLogin(login));
        // 4 header bytes, 32 of account and three 4-byte numbers: the high half, the low half and
        // the login word.
        ASSERT_EQ(socket.sent.size(), 48u);
        EXPECT_EQ(Bytes(socket.sent.begin(), socket.sent.begin() + 4), Hex("2C 00 5C 2B"));
        const auto packets = review::Unpack(socket.sent);
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].plain, c.plain);
    }
}

TEST_F(ConnectionReview, RelayOutCarriesIdLengthAndData) {
    struct Case {
        // Data bytes only. The payload also carries a 2-byte id and a 2-byte length, so the header
        // announces length + 4: 42 gives 46, or 2E 00. With the header itself, 2040 makes exactly
        // 2048, and 2041 is the first length refused.
        int length;
        bool sent;
        Bytes header;
    };
    const Case cases[] = {
        {0, true, Hex("04 00 C1 2B")},
        {42, true, Hex("2E 00 C1 2B")},
        {2040, true, Hex("FC 07 C1 2B")},  // 2048 bytes in all: the send buffer
        {2041, false, {}},
        {3072, false, {}},
    };
    Open();
    auto relay = std::make_unique<RelayRecord>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        socket.sent.clear();
        relay->id = 1049;
        relay->length = static_cast<std::uint16_t>(c.length);
        // Fills the whole array, not just the first c.length bytes. As 13 is odd, 256 neighbouring
        // bytes all differ, so a shifted or missing byte shows in the comparison.
        for (int i = 0; i < RelayRecord::kMaxData; ++i)
            relay->data[i] = static_cast<std::uint8_t>(i * 13 + 1);
        EXPECT_EQ(connection.SendRelay(*relay), c.sent);
        // A record that is too long must leave nothing on the socket, not even a header, or the
        // receiver would wait for a payload that never comes.
        if (!c.sent) {
            EXPECT_TRUE(socket.sent.empty());
            continue;
        }
        EXPECT_EQ(socket.sent.size(), 8u + c.length);
        EXPECT_EQ(Bytes(socket.sent.begin(), socket.sent.begin() + 4), c.header);
        const auto packets = review::Unpack(socket.sent);
        ASSERT_EQ(packets.size(), 1u);
        // The id 1049 is 0x0419 and goes out as 19 04. The data length follows in the same byte
        // order, without the 4 bytes that the packet header counts in addition.
        const Bytes head = {0x19, 0x04, static_cast<std::uint8_t>(c.length),
                            static_cast<std::uint8_t>(c.length >> 8)};
        EXPECT_EQ(packets[0].plain, Concat({head, Bytes(relay->data, relay->data + c.length)}));
    }
}

TEST_F(ConnectionReview, NothingIsSentWithoutASocket) {
    EXPECT_FALSE(connection.SendAck());
    // SendHello gives 0 here and also after a successful send, so its result does not tell the two
    // apart. The empty socket.sent below does.
    EXPECT_EQ(connection.SendHello(), 0);
    EXPECT_FALSE(connection.SendLeave());
    EXPECT_TRUE(socket.sent.empty());
}

TEST_F(ConnectionReview, ConnectPassesHostAndDecimalPort) {
    struct Case {
        const char* port;
        int value;
    };
    // Leading digits count and the rest is dropped, so "12x" is 12. Text without digits gives port
    // 0, and Connect still returns true for it.
    const Case cases[] = {{"6000", 6000}, {"abc", 0}, {"", 0}, {"12x", 12}, {"65535", 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        // Overwrites the port of the row before, so that a Connect that passed no port could not
        // succeed on the old value.
        socket.port = -1;
        ASSERT_TRUE(connection.Connect(window.Handle(), "game.example", c.port));
        EXPECT_EQ(socket.port, c.value);
        EXPECT_EQ(socket.host, "game.example");
        EXPECT_EQ(socket.sink, &connection);
    }
    // A second Connect destroyed the socket before (the scripted one is reused).
    EXPECT_EQ(socket.destroyed, 4);
    // From here the factory has no socket to give. Connect has to fail and leave GetSocket null
    // instead of keeping the one from the last row.
    nettest::g_fakeSocket = nullptr;
    EXPECT_FALSE(connection.Connect(window.Handle(), "game.example", "6000"));
    EXPECT_EQ(connection.GetSocket(), nullptr);
}

TEST_F(ConnectionReview, ConnectionEventsArePostedWithTheirParameters) {
    struct Case {
        const char* name;
        std::function<void(SocketSink*, NetSocket*)> event;
        UINT message;
        // 1 for error 0 and 0 for any other error used here. The error number itself is not passed
        // on: 111 and 104 both arrive as 0.
        WPARAM wParam;
    };
    const Case cases[] = {
        {"connected", [](SocketSink* s, NetSocket* n) { s->OnConnect(n, 0); }, WM_NET_CONNECT, 1},
        {"refused", [](SocketSink* s, NetSocket* n) { s->OnConnect(n, 111); }, WM_NET_CONNECT, 0},
        {"closed", [](SocketSink* s, NetSocket* n) { s->OnClose(n, 0); }, WM_NET_CLOSE, 1},
        {"reset", [](SocketSink* s, NetSocket* n) { s->OnClose(n, 104); }, WM_NET_CLOSE, 0},
    };
    // Open is not used, because the connect event is itself one of the rows. The rows share this
    // connection and run in order, and each event has to give exactly one message, even a second
    // OnClose.
    ASSERT_TRUE(connection.Connect(window.Handle(), "10.0.0.7", "6000"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.seen.clear();
        c.event(socket.sink, &socket);
        // The events are posted, so they reach the window only when it is drained.
        window.Drain();
        ASSERT_EQ(window.seen.size(), 1u);
        EXPECT_EQ(window.seen[0].message, c.message);
        EXPECT_EQ(window.seen[0].wParam, c.wParam);
        EXPECT_EQ(window.seen[0].lParam, 0);
    }
}

TEST_F(ConnectionReview, TheConnectResultReachesTheWindowBeforeTheFirstPacket) {
    ASSERT_TRUE(connection.Connect(window.Handle(), "10.0.0.7", "6000"));
    // Not drained afterwards on purpose: the connect message is still waiting when the packets
    // arrive, and it has to stay ahead of them.
    socket.sink->OnConnect(&socket, 0);
    // The server's first bytes come before the window has pumped once.
    socket.Arrive(Concat({Packet(1, {}), Packet(11103, Hex("07"))}));
    window.Drain();
    ASSERT_EQ(window.seen.size(), 3u);
    EXPECT_EQ(window.seen[0].message, WM_NET_CONNECT);
    EXPECT_EQ(window.seen[0].wParam, 1u);
    EXPECT_EQ(window.seen[1].wParam, 1u);  // id 1, length 0
    // The high word is the payload length and the low word the id: 65536 + 11103 = 76639.
    EXPECT_EQ(window.seen[2].wParam, (1u << 16) + 11103);
}

TEST_F(ConnectionReview, ConnectingPutsTheDefaultKeyBack) {
    Open();
    const Bytes key = Hex("000102030405060708090a0b0c0d0e0f");
    connection.SetKey(key.data(), 16);
    socket.sent.clear();
    // The ack has no payload and goes first, so the keep-alive is packet 1. It has to decode with
    // the new key after an empty packet too.
    connection.SendAck();
    connection.SendKeepAlive(1);
    EXPECT_EQ(review::Unpack(socket.sent, key)[1].plain, Hex("01 00"));
    // A new connect event on the same socket is enough to drop the key that was set. The next
    // packet is therefore unpacked with the default one.
    socket.sink->OnConnect(&socket, 0);
    socket.sent.clear();
    connection.SendKeepAlive(1);
    EXPECT_EQ(review::Unpack(socket.sent)[0].plain, Hex("01 00"));
}

// ---- receiving ----

struct Expected {
    std::uint16_t id;
    Bytes plain;
};

TEST_F(ConnectionReview, ReceivedBytesAreCutIntoPacketsAndHandedOver) {
    const Bytes a = Packet(114, Hex("00 01 02 03 04"));
    const Bytes b = Packet(11200, Hex("19 04 02 00 AA BB"));
    const Bytes c = Packet(107, Repeat('c', 40));
    const Bytes empty = Packet(1, {});
    // With its 4-byte header this makes 10240 bytes, the full receive buffer, so it is the largest
    // packet that can be received.
    const Bytes big = Packet(11051, Repeat(0x42, 10236));
    // Cuts out the bytes from `from` up to but not including `to`. An end beyond the packet is
    // clamped, while `from` has to lie within it.
    auto part = [](const Bytes& p, std::size_t from, std::size_t to) {
        return Bytes(p.begin() + static_cast<long>(from),
                     p.begin() + static_cast<long>(std::min(to, p.size())));
    };
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        // A running total with one entry for each chunk. In the first row chunk one holds 9 + 10 +
        // 7 bytes, which completes two packets; the other 37 bytes of c make it three.
        std::vector<std::size_t> deliveredAfter;  // packets handed over after each chunk
        std::vector<Expected> packets;
    };
    // The rows near the buffer limit depend on exact sizes. 10232 + 4 leaves room for just the
    // 4-byte empty packet. With a in front, the first 10240 bytes hold its 9 bytes and 10231 of
    // big; the last 9 fit only once the space of a has been freed.
    const Case cases[] = {
        {"two whole and a part, then the rest",
         {Concat({a, b, part(c, 0, 7)}), part(c, 7, c.size())},
         {2, 3},
         {{114, Hex("00 01 02 03 04")}, {11200, Hex("19 04 02 00 AA BB")}, {107, Repeat('c', 40)}}},
        {"header split 1 + 3",
         {part(a, 0, 1), part(a, 1, a.size())},
         {0, 1},
         {{114, Hex("00 01 02 03 04")}}},
        {"header split 2 + 2",
         {part(a, 0, 2), part(a, 2, a.size())},
         {0, 1},
         {{114, Hex("00 01 02 03 04")}}},
        {"header split 3 + 1",
         {part(a, 0, 3), part(a, 3, a.size())},
         {0, 1},
         {{114, Hex("00 01 02 03 04")}}},
        {"a header and no payload yet",
         {part(b, 0, 4), part(b, 4, b.size())},
         {0, 1},
         {{11200, Hex("19 04 02 00 AA BB")}}},
        {"empty payload between two",
         {Concat({a, empty, a})},
         {3},
         {{114, Hex("00 01 02 03 04")}, {1, {}}, {114, Hex("00 01 02 03 04")}}},
        {"largest payload in pieces",
         {part(big, 0, 4000), part(big, 4000, 8000), part(big, 8000, big.size())},
         {0, 0, 1},
         {{11051, Repeat(0x42, 10236)}}},
        {"an empty packet in the buffer's last four bytes",
         {Concat({Packet(11051, Repeat(0x42, 10232)), empty})},
         {2},
         {{11051, Repeat(0x42, 10232)}, {1, {}}}},
        {"a small packet, then the largest one across the full buffer",
         {part(Concat({a, big}), 0, 10240), part(Concat({a, big}), 10240, a.size() + big.size())},
         {1, 2},
         {{114, Hex("00 01 02 03 04")}, {11051, Repeat(0x42, 10236)}}},
        {"largest payload and a packet behind it",
         {part(big, 0, 10240), Concat({part(big, 10240, big.size()), a})},
         {1, 2},
         {{11051, Repeat(0x42, 10236)}, {114, Hex("00 01 02 03 04")}}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        socket.chunks.clear();
        // The rows share one connection, socket and window. Opening again clears what the window
        // has seen, so the totals start from zero in each row.
        Open();
        for (std::size_t i = 0; i < cs.chunks.size(); ++i) {
            socket.Arrive(cs.chunks[i]);
            // Counted without draining the window, so a packet has to be handed over while its
            // last bytes are being received and cannot wait in the message queue.
            EXPECT_EQ(Packets().size(), cs.deliveredAfter[i]) << "after chunk " << i;
        }
        const auto got = Packets();
        ASSERT_EQ(got.size(), cs.packets.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            const std::size_t n = cs.packets[i].plain.size();
            // For 5 bytes and id 114 this is 5 * 65536 + 114 = 327794.
            EXPECT_EQ(got[i].wParam, (n << 16) + cs.packets[i].id) << i;
            EXPECT_EQ(got[i].payload, cs.packets[i].plain) << i;
            // Has to hold even when another packet follows directly. In the received bytes that
            // position is the first byte of the next header, which must still be read correctly
            // afterwards.
            EXPECT_TRUE(got[i].zeroAfter) << i;
            // Holds for the empty packet as well: a length of 0 does not mean a null lParam.
            EXPECT_NE(got[i].lParam, 0) << i;
        }
    }
}

TEST_F(ConnectionReview, ReceivesIntoWhatIsLeftOfTheBuffer) {
    Open();
    const Bytes a = Packet(114, Hex("00 01 02 03 04"));  // 9 bytes
    // Drops what was recorded while opening, so that index 0 belongs to the first Arrive below.
    socket.rooms.clear();
    socket.Arrive(Bytes(a.begin(), a.begin() + 6));
    socket.Arrive(Bytes(a.begin() + 6, a.end()));
    socket.Arrive(Bytes(a.begin(), a.begin() + 3));
    ASSERT_GE(socket.rooms.size(), 3u);
    // The room offered is the buffer size less the bytes of an unfinished packet. Six bytes of a
    // leave 10234; once a is complete and handed over, the full 10240 are free again.
    EXPECT_EQ(socket.rooms[0], 10240);
    EXPECT_EQ(socket.rooms[1], 10240 - 6);
    EXPECT_EQ(socket.rooms[2], 10240);
}

TEST_F(ConnectionReview, APacketTooLargeForTheBufferEndsTheConnection) {
    Open();
    const Bytes a = Packet(114, Hex("00"));
    testing::internal::CaptureStdout();
    // With its header the packet would need 10241 bytes, one more than the buffer, and could never
    // be completed. Only 100 payload bytes follow, so the announced length alone has to end the
    // connection. The packet in front of it is still delivered.
    socket.Arrive(Concat({a, Hex("FD 27 0B 00"), Repeat(0, 100)}));  // announces 10237 bytes
    const std::string out = testing::internal::GetCapturedStdout();
    window.Drain();
    // The search compares bytes, so the printed text and this literal have to be in the same
    // encoding.
    EXPECT_NE(out.find("缓冲区溢出"), std::string::npos) << out;
    ASSERT_EQ(Packets().size(), 1u);
    EXPECT_EQ(Packets()[0].wParam, (1u << 16) + 114);
    ASSERT_FALSE(window.seen.empty());
    // The closure comes after the packet that was still good and is reported like one with an
    // error, with wParam 0.
    EXPECT_EQ(window.seen.back().message, WM_NET_CLOSE);
    EXPECT_EQ(window.seen.back().wParam, 0);
    // Nothing more is taken from this connection.
    socket.Arrive(a);
    EXPECT_EQ(Packets().size(), 1u);
}

TEST_F(ConnectionReview, BytesOfAnEndedConnectionNeverPrefixTheNextOne) {
    const Bytes a = Packet(114, Hex("00 01 02 03 04"));  // 9 bytes
    const Bytes b = Packet(11103, Hex("07"));
    struct Case {
        const char* name;
        // Stays below the 9 bytes of `a`, so no row completes a packet before the closure.
        std::size_t leftover;  // bytes of `a` that came before the end
        int error;             // of the closure
    };
    const Case cases[] = {
        {"one header byte", 1, 0},       {"three header bytes", 3, 104},
        {"the whole header", 4, 0},      {"the header and part of the payload", 7, 104},
        {"all but the last byte", 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        socket.chunks.clear();
        Open();
        socket.Arrive(Bytes(a.begin(), a.begin() + static_cast<long>(c.leftover)));
        socket.sink->OnClose(&socket, c.error);
        window.Drain();
        EXPECT_TRUE(Packets().empty());
        // Open has cleared the connect message, so the closure is the only one left. The partial
        // packet is dropped without a message.
        ASSERT_EQ(window.seen.size(), 1u);
        EXPECT_EQ(window.seen[0].message, WM_NET_CLOSE);
        EXPECT_EQ(window.seen[0].wParam, c.error == 0 ? 1u : 0u);
        // The next connection starts with an empty buffer: its first packet is read from
        // its own first byte.
        Open();
        // A leftover byte would shift the header. With the 05 of `a` in front, 01 00 5F 2B would
        // read as length 0x0105, and the connection would wait for 261 payload bytes instead of
        // delivering one.
        socket.Arrive(b);
        const auto got = Packets();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].wParam, (1u << 16) + 11103);
        EXPECT_EQ(got[0].payload, Hex("07"));
    }
}

// ---- deferred queue ----

TEST_F(ConnectionReview, TheDeferredQueueTakesOneTo2048Bytes) {
    struct Case {
        std::uint16_t length;
        bool queued;
    };
    const Case cases[] = {{0, false},   {1, true},     {2047, true},
                          {2048, true}, {2049, false}, {3072, false}};
    std::vector<std::uint8_t> data(3072);
    // Setting the lowest bit keeps each byte different from zero, so a byte that was not copied
    // cannot pass for a zeroed one.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i | 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        connection.QueuePacket(1027, data.data(), c.length);
        // Marker values: when PeekPacket returns null it has to leave both outputs as they were,
        // so callers must test the pointer before they use them.
        std::uint16_t id = 7, length = 9;
        const std::uint8_t* got = connection.PeekPacket(&id, &length);
        if (!c.queued) {
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(id, 7);
            EXPECT_EQ(length, 9);
            continue;
        }
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(id, 1027);
        EXPECT_EQ(length, c.length);
        // Compared before PopPacket, because the record may be reused once it has been popped.
        EXPECT_EQ(Bytes(got, got + c.length), Bytes(data.begin(), data.begin() + c.length));
        // PeekPacket does not remove the record. Without this call the next row would look at the
        // old packet.
        connection.PopPacket();
        EXPECT_EQ(connection.PeekPacket(&id, &length), nullptr);
    }
}

TEST_F(ConnectionReview, QueuedRecordsKeepOrderAndComeBackZeroed) {
    // Fills the first record with 0xFF from end to end, so that any byte surviving its reuse would
    // show below.
    const Bytes full = Repeat(0xFF, 2048);
    connection.QueuePacket(1025, full.data(), 2048);
    connection.PopPacket();  // the record goes back for reuse
    const Bytes one = Hex("11"), two = Hex("22 23");
    connection.QueuePacket(1030, one.data(), 1);
    connection.QueuePacket(1031, two.data(), 2);
    std::uint16_t id = 0, length = 0;
    const std::uint8_t* data = connection.PeekPacket(&id, &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(id, 1030);
    // Reads all 2048 bytes although the length is 1. The space behind the data is part of what a
    // reader may see, and it has to be zero.
    EXPECT_EQ(Bytes(data, data + 2048), Concat({one, Repeat(0, 2047)}));
    connection.PopPacket();
    data = connection.PeekPacket(&id, &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(id, 1031);
    EXPECT_EQ(length, 2);
    connection.PopPacket();
    connection.PopPacket();  // on an empty queue: nothing
    EXPECT_EQ(connection.PeekPacket(&id, &length), nullptr);
}

}  // namespace
