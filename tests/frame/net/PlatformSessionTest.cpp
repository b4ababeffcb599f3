// The client's handling of platform messages, over a scripted socket: what each server
// message makes the client show and send, the key exchange and the keep-alive.
#include "frame/net/PlatformSession.h"

#include <gtest/gtest.h>

#include <cstring>

#include "config/BuildSettings.h"
#include "platform/win/Text.h"
#include "tests/frame/net/FakeSocket.h"
#include "tests/frame/net/NetHarness.h"
#include "tools/tableserver/TableServer.h"

namespace {

using nettest::ChatLine;
using nettest::FakeSocket;
using nettest::Hex;
using tableserver::Bytes;
using tableserver::PayloadBuilder;

// Chat lines reach the host as code page 936 bytes, while the literals in this source are UTF-8,
// so an expected text with Chinese characters must pass through here before it is compared.
std::string Gbk(const char* utf8) {
    return platform::Utf8ToCp936(utf8);
}

// The 32-byte key that both directions use until a key message installs another one. Arrive and
// Sent fall back on it.
Bytes DefaultKey() {
    return Bytes(build_settings::kCipherDefaultKey, build_settings::kCipherDefaultKey + 32);
}

class PlatformSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        nettest::g_fakeSocket = &socket;
        // The socket's events come back as window messages, and this handler passes them to the
        // session, so a test has to pump the window before a connect shows any effect.
        window.handler = [this](UINT m, WPARAM w, LPARAM l) {
            session.HandleNetMessage(m, w, l, nullptr);
        };
        LaunchRecord record{};
        std::strcpy(record.account, "carol");
        // The two words form one 64-bit user id with the high word first: (2 << 32) + 5 =
        // 8589934597. The login payload carries them separately.
        record.userIdHigh = 2;
        record.userIdLow = 5;
        record.loginWord = 0x11223344;
        session.SetLaunchRecord(record);
        // In hexadecimal this is 0x07284ADD, which goes out in little-endian order as DD 4A 28 07
        // in the version message.
        session.SetClientVersion(120081117);
    }
    // The global would otherwise keep pointing at this fixture's socket after the fixture is
    // destroyed.
    void TearDown() override { nettest::g_fakeSocket = nullptr; }

    // Brings the session to the connected state and then discards the greeting and the connected
    // line, so that a test sees only what its own messages cause. The wait is for a count of
    // exactly one, which is why the tests that reopen clear window.received first.
    void Open() {
        ASSERT_TRUE(connection.Connect(window.Handle(), "127.0.0.1", "6000"));
        socket.sink->OnConnect(&socket, 0);
        ASSERT_TRUE(window.PumpUntil([&] { return window.Count(WM_NET_CONNECT) == 1; }));
        socket.sent.clear();
        host.lines.clear();
    }
    // Enciphers one packet and delivers it as a single receive. The key must be the one the client
    // has in force at that moment, not the one the packet is about to install.
    void Arrive(std::uint16_t id, const Bytes& plain, const Bytes& key = DefaultKey()) {
        socket.Arrive(tableserver::EncodePacket(key, {id, plain}));
    }
    // Takes everything sent since the last call and empties the record. One key is used for the
    // whole batch, so packets sent under different keys have to be collected by separate calls.
    std::vector<tableserver::Packet> Sent(const Bytes& key = DefaultKey()) {
        tableserver::PacketSplitter splitter;
        splitter.Feed(socket.sent.data(), socket.sent.size());
        std::vector<tableserver::Packet> out;
        while (auto p = splitter.Next(key)) out.push_back(*p);
        socket.sent.clear();
        return out;
    }
    std::vector<std::uint16_t> SentIds() {
        std::vector<std::uint16_t> ids;
        for (const auto& p : Sent()) ids.push_back(p.id);
        return ids;
    }

    // The order of declaration matters: the session is built from the connection and the host, so
    // both must exist before it and are destroyed after it.
    FakeSocket socket;
    nettest::NotifyWindow window;
    nettest::RecordingHost host;
    GameConnection connection{&nettest::MakeFakeSocket};
    PlatformSession session{connection, host};
};

// Connects by hand instead of through Open, because Open throws away the very line and greeting
// that are checked here.
TEST_F(PlatformSessionTest, ConnectingGreetsTheServer) {
    ASSERT_TRUE(connection.Connect(window.Handle(), "127.0.0.1", "6000"));
    socket.sink->OnConnect(&socket, 0);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Count(WM_NET_CONNECT) == 1; }));
    EXPECT_EQ(host.lines, (std::vector<ChatLine>{{Gbk("网络连接成功!"), 2}}));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, PM_HELLO);
    EXPECT_EQ(sent[0].payload, Hex("01 00 00 00"));
    EXPECT_EQ(host.countdowns, 0);
}

struct EventCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool tableView;
    const char* line;
    int countdowns;
};

TEST_F(PlatformSessionTest, FailuresAndClosesShowALineAndCountDown) {
    const EventCase cases[] = {
        {"connect failed", WM_NET_CONNECT, 0, true, "网络连接失败!", 1},
        {"connect failed before the view", WM_NET_CONNECT, 0, false, "网络连接失败!", 1},
        {"closed", WM_NET_CLOSE, 1, true, "[系统提示]网络连接断开!", 1},
        {"reset", WM_NET_CLOSE, 0, true, "[系统提示]网络连接断开!", 1},
        {"closed before the view", WM_NET_CLOSE, 1, false, "[系统提示]网络连接断开!", 0},
    };
    // Each pass connects again, since a close case leaves the connection without a socket. The
    // session object is shared by all passes, while the host is reset so that its lines and
    // countdowns start from nothing.
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        host.tableView = c.tableView;
        ASSERT_TRUE(connection.Connect(window.Handle(), "h", "1"));
        socket.sent.clear();
        // The message goes straight to the session and not through the window, because the
        // window's handler drops the return value. True means that the session took the message;
        // the timer message below the loop gives false.
        EXPECT_TRUE(session.HandleNetMessage(c.message, c.wParam, 0, nullptr));
        EXPECT_EQ(host.lines, (std::vector<ChatLine>{{Gbk(c.line), 2}}));
        EXPECT_EQ(host.countdowns, c.countdowns);
        EXPECT_TRUE(socket.sent.empty());
        if (c.message == WM_NET_CLOSE) {
            EXPECT_EQ(connection.GetSocket(), nullptr);
        }
    }
    EXPECT_FALSE(session.HandleNetMessage(WM_TIMER, 0, 0, nullptr));
}

Bytes NoticeBytes(const char* title, const char* text) {
    return tableserver::NoticePayload({0, title, text, 1, 2, 3, "x", 0});
}

// What one server message must cause. The lists are compared whole, so an empty list is a check
// too: it says that nothing of that sort happened.
struct ReactionCase {
    const char* name;
    std::uint16_t id;
    Bytes payload;
    bool tableView;
    std::vector<ChatLine> lines;
    std::vector<std::string> notices;
    std::vector<std::uint16_t> sent;
    std::vector<std::uint64_t> ownIds;
};

TEST_F(PlatformSessionTest, EachServerMessageHasItsEffect) {
    // Builds a login result: the result byte, the server's version 7 as 32 bits and, if wanted, a
    // notice. The two NoticeBytes temporaries hold equal bytes and both live until the end of the
    // statement, so the pointer of one may go with the size of the other.
    auto result = [](std::uint8_t r, bool withNotice = true) {
        PayloadBuilder b;
        b.U8(r).U32(7);
        if (withNotice) b.Raw(NoticeBytes("T", "X").data(), NoticeBytes("T", "X").size());
        return b.Take();
    };
    // The 7 comes from the login result and 120081117 from SetClientVersion. Title and text of the
    // notice are joined with a colon into one line, and the versions follow as a second.
    const std::vector<ChatLine> noticeLines = {
        {"T:X", 1}, {Gbk("服务器当前版本:7，你的游戏当前版本:120081117"), 1}};
    const std::uint64_t ownId = (std::uint64_t{2} << 32) + 5;
    // A title whose length byte is 255, followed by a 16-bit length of 3. Server texts accept this
    // escaped form, but a notice title does not, so the row expects no notice.
    const Bytes longTitle = [] {
        PayloadBuilder b;
        b.U8(0).U8(255).U16(3).Raw("abc");
        return b.Take();
    }();

    const ReactionCase cases[] = {
        {"hello", PM_HELLO, {}, true, {}, {}, {PM_ACK}, {}},
        {"login 0", PM_LOGINRESULT, result(0, false), true, {}, {}, {PM_LOGIN}, {ownId}},
        {"login 1", PM_LOGINRESULT, result(1), true, noticeLines, {}, {PM_LOGIN}, {}},
        {"login 2", PM_LOGINRESULT, result(2), true, noticeLines, {}, {}, {}},
        {"login 3", PM_LOGINRESULT, result(3), true, noticeLines, {}, {}, {}},
        {"login 4", PM_LOGINRESULT, result(4), true, {}, {}, {}, {}},
        {"login 1 without its notice", PM_LOGINRESULT, result(1, false), true, {}, {}, {}, {}},
        {"login error 0", PM_LOGINERROR, {0}, true, {}, {}, {}, {}},
        {"login error 5", PM_LOGINERROR, {5}, true, {{Gbk("登陆错误,代码:5"), 1}}, {}, {}, {}},
        {"login error empty", PM_LOGINERROR, {}, true, {}, {}, {}, {}},
        {"notice", PM_NOTICE, NoticeBytes("Hi", "There"), true, {}, {"Hi|There"}, {}, {}},
        {"notice without a view", PM_NOTICE, NoticeBytes("Hi", "There"), false, {}, {}, {}, {}},
        {"notice title with prefix 255", PM_NOTICE, longTitle, true, {}, {}, {}, {}},
        {"server text",
         PM_SERVERTEXT,
         tableserver::ServerTextPayload(3, "news"),
         true,
         {{"news", 1}},
         {},
         {},
         {}},
        {"server text for tasks",
         PM_SERVERTEXT,
         tableserver::ServerTextPayload(1, "x TASKMSG y"),
         true,
         {},
         {},
         {},
         {}},
        {"server text of 250 behind one byte",
         PM_SERVERTEXT,
         tableserver::ServerTextPayload(1, std::string(250, 'w')),
         true,
         {},
         {},
         {},
         {}},
        {"server text of 250 escaped",
         PM_SERVERTEXT,
         tableserver::ServerTextPayload(1, std::string(250, 'w'), true),
         true,
         {{std::string(250, 'w'), 1}},
         {},
         {},
         {}},
        {"server text of 501 escaped",
         PM_SERVERTEXT,
         tableserver::ServerTextPayload(1, std::string(501, 'w'), true),
         true,
         {},
         {},
         {},
         {}},
        {"lists",
         PM_LISTS,
         Hex("01 00000000 00000000 00000000 01 05000000 00 00"),
         true,
         {},
         {},
         {},
         {}},
        {"unknown id", 999, {1, 2, 3}, true, {}, {}, {}, {}},
    };
    for (const ReactionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a fresh value clears what the last case left but keeps the object's address,
        // so g_fakeSocket stays valid.
        socket = FakeSocket{};
        connection.Disconnect();
        host = {};
        window.received.clear();
        Open();
        // This has to come after the host is reset, which would put the flag back to its default.
        host.tableView = c.tableView;
        Arrive(c.id, c.payload);
        EXPECT_EQ(host.lines, c.lines);
        EXPECT_EQ(host.notices, c.notices);
        EXPECT_EQ(SentIds(), c.sent);
        EXPECT_EQ(host.ownIds, c.ownIds);
    }
}

// The payload is 44 bytes: the account filled up with zeros to 32, then the high id word, the low
// id word and the login word, each little-endian. 0x11223344 therefore appears as 44 33 22 11.
TEST_F(PlatformSessionTest, TheLoginCarriesTheLaunchRecord) {
    Open();
    Arrive(PM_LOGINRESULT, Hex("00 07 00 00 00"));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload,
              Hex("63 61 72 6F 6C 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                  "00 00 00 00 00 00 02 00 00 00 05 00 00 00 44 33 22 11"));
}

struct RelayCase {
    const char* name;
    Bytes payload;
    int queuedLength;  // -1: nothing queued
};

TEST_F(PlatformSessionTest, RelaysAreQueuedWithinTheirBounds) {
    // Declared length and real byte count are separate so that they can disagree. A declared -1 is
    // written as FF FF, which the client has to read back as a negative length.
    auto relay = [](int declared, std::size_t actual) {
        PayloadBuilder b;
        b.U16(1030).U16(static_cast<std::uint16_t>(declared));
        b.Raw(Bytes(actual, 0x99).data(), actual);
        return b.Take();
    };
    const RelayCase cases[] = {
        {"2048 queued whole", relay(2048, 2048), 2048},
        {"one byte", relay(1, 1), 1},
        {"2049 read, not queued", relay(2049, 2049), -1},
        {"3072 read, not queued", relay(3072, 3072), -1},
        {"3073 dropped", relay(3073, 3073), -1},
        {"negative dropped", relay(-1, 10), -1},
        {"empty not queued", relay(0, 0), -1},
        {"data runs short", relay(100, 99), -1},
        {"trailing bytes ignored", relay(2, 5), 2},
    };
    Open();
    for (const RelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        while (connection.PeekPacket(nullptr, nullptr)) connection.PopPacket();
        // All cases share one connection, so the queue is emptied before each of them; a record
        // left over from an earlier case would otherwise be taken for this one.
        Arrive(PM_RELAY_IN, c.payload);
        std::uint16_t id = 0, length = 0;
        const std::uint8_t* data = connection.PeekPacket(&id, &length);
        if (c.queuedLength < 0) {
            EXPECT_EQ(data, nullptr);
        } else {
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(id, 1030);
            EXPECT_EQ(length, c.queuedLength);
            EXPECT_EQ(data[length - 1], 0x99);
        }
    }
}

TEST_F(PlatformSessionTest, TheServersKeyAppliesFromTheVersionOn) {
    struct KeyCase {
        std::size_t length;
        bool installed;
    };
    for (const KeyCase k : {KeyCase{16, true}, KeyCase{24, true}, KeyCase{32, true},
                            KeyCase{20, false}, KeyCase{0, false}}) {
        SCOPED_TRACE(k.length);
        socket = FakeSocket{};
        connection.Disconnect();
        window.received.clear();
        Open();
        Bytes key(k.length);
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i + 1);
        Arrive(PM_KEY, tableserver::KeyPayload(key));
        // A key of 20 or 0 bytes is not installed, yet the client still answers with its version,
        // enciphered under the default key that stays in force.
        const Bytes inForce = k.installed ? key : DefaultKey();
        const auto sent = Sent(inForce);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, PM_VERSION);
        EXPECT_EQ(sent[0].payload, Hex("DD 4A 28 07"));
        // The next server packet is read with the same key.
        Arrive(PM_SERVERTEXT, tableserver::ServerTextPayload(1, "after"), inForce);
        // Stops the test here if no line was shown, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(host.lines.empty());
        EXPECT_EQ(host.lines.back().text, "after");
    }
    // A key over 32 bytes drops the packet: no version is sent.
    Arrive(PM_KEY, tableserver::KeyPayload(Bytes(33, 7)));
    // The last pass used a key of length 0, so the default key is still in force and fits this
    // packet. Sent had also emptied the record, so any byte here would be an answer to the
    // oversized key.
    EXPECT_TRUE(socket.sent.empty());
}

TEST_F(PlatformSessionTest, KeyChangesDoNotOutliveTheConnection) {
    Open();
    Arrive(PM_KEY, tableserver::KeyPayload(Bytes(16, 0x61)));
    EXPECT_EQ(connection.Cipher().KeyLength(), 16);
    // A new connection starts with the default key.
    socket = FakeSocket{};
    window.received.clear();
    // No Disconnect comes first, so connecting anew must by itself bring back the 32-byte default
    // key in place of the 16-byte one.
    Open();
    EXPECT_EQ(connection.Cipher().KeyLength(), 32);
    Arrive(PM_HELLO, {});
    EXPECT_EQ(SentIds(), (std::vector<std::uint16_t>{PM_ACK}));
}

TEST_F(PlatformSessionTest, MessagesWithoutASocketAreIgnored) {
    const Bytes hello;
    session.OnServerMessage(PM_HELLO, hello.data(), 0);
    session.OnServerMessage(PM_SERVERTEXT, tableserver::ServerTextPayload(1, "x").data(), 18);
    EXPECT_TRUE(host.lines.empty());
    EXPECT_TRUE(socket.sent.empty());
}

TEST_F(PlatformSessionTest, KeepAliveFollowsTheFirstPlayerRecordEverySixtySeconds) {
    Open();
    session.UpdateKeepAlive(5'000);
    EXPECT_TRUE(socket.sent.empty());  // not before the first player record
    session.EnableKeepAlive();
    struct Step {
        std::int64_t ms;
        bool sent;
    };
    // The times are compared in whole seconds. The send at second 5 sets the mark to 65, so 65'999
    // is still quiet and 66'000 sends; that sets 126, and 127'000 sends. After the long gap up to
    // 400'000 a single keep-alive goes out, with none made up for the time missed.
    const Step steps[] = {{5'000, true},   {5'999, false},  {60'000, false},  {65'999, false},
                          {66'000, true},  {66'500, false}, {126'999, false}, {127'000, true},
                          {400'000, true}, {400'001, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        session.UpdateKeepAlive(s.ms);
        const auto sent = Sent();
        if (s.sent) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].id, PM_KEEPALIVE);
            EXPECT_EQ(sent[0].payload, Hex("01 00"));
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}

}  // namespace
