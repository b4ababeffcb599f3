// The client's side of the platform protocol: what each server message makes it show,
// send and queue, the key exchange, the login and the keep-alive.
#include "frame/net/PlatformSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/net/NetTexts.h"
#include "platform/win/Text.h"
#include "tests/frame/net/FakeSocket.h"
#include "tests/frame/net/Oracle.h"

namespace {

using review::Bytes;
using review::Concat;
using review::Hex;
using review::Repeat;
using ScriptedSocket = nettest::FakeSocket;
using review::Text;

std::string Gbk(const char* utf8) {
    return platform::Utf8ToCp936(utf8);
}

// A chat line with its kind: the connection's own lines are expected with kind 2, those caused by
// server messages with kind 1. The defaulted comparison lets whole vectors of lines be checked at
// once.
struct Line {
    std::string text;
    int kind;
    bool operator==(const Line&) const = default;
};
// GoogleTest finds this function by argument lookup when it prints a failed comparison. Converting
// back to UTF-8 keeps the Chinese text readable in the test output.
void PrintTo(const Line& l, std::ostream* os) {
    *os << l.kind << ":" << platform::Cp936ToUtf8(l.text);
}

// Stands in for the game's window and records every call in order without reacting to it.
// HasTableView returns a plain field, so a test can choose the answer before the message arrives.
class Frame : public PlatformSessionHost {
public:
    void AddChatText(const char* text, int kind) override { lines.push_back({text, kind}); }
    bool HasTableView() override { return tableView; }
    void ShowServerNotice(const char* title, const char* text) override {
        notices.push_back(std::string(title) + "|" + text);
    }
    void SetOwnUserId(std::uint64_t id) override { ownIds.push_back(id); }
    void StartCloseCountdown() override { ++countdowns; }

    bool tableView = true;
    std::vector<Line> lines;
    std::vector<std::string> notices;
    std::vector<std::uint64_t> ownIds;
    int countdowns = 0;
};

// One client on a scripted socket, connected, with the launch record of "carol".
struct Client {
    Client() {
        // The global holds a single socket, so only one Client may be alive at a time. That is why
        // the tests below create theirs inside a block or a loop body.
        nettest::g_fakeSocket = &socket;
        window.next = [this](UINT m, WPARAM w, LPARAM l) {
            session.HandleNetMessage(m, w, l, nullptr);
        };
        LaunchRecord record{};
        // Copies the five letters without a terminator; the zero-initialized record supplies the
        // 27 zero bytes behind them.
        std::memcpy(record.account, "carol", 5);
        record.loginWord = 0xCAFEF00D;
        // The own id becomes (3 << 32) + 0xFFFFFFFE = 17179869182. With its top bit set, the low
        // word would show a sign extension or swapped halves.
        record.userIdHigh = 3;
        record.userIdLow = 0xFFFFFFFE;
        session.SetLaunchRecord(record);
        session.SetClientVersion(120081117);
    }
    ~Client() { nettest::g_fakeSocket = nullptr; }
    // Connects and lets the window handle the result. The greeting and the connected line stay
    // recorded, so a test that looks only at later effects must clear socket.sent and frame.lines
    // itself.
    void Open() {
        connection.Connect(window.Handle(), "10.0.0.7", "6000");
        socket.sink->OnConnect(&socket, 0);
        window.Drain();
    }
    void Arrive(std::uint16_t id, const Bytes& plain, const Bytes& key = review::DefaultKey()) {
        socket.Arrive(review::Packet(id, plain, key));
    }
    // Returns the packets sent since the last call and forgets them. They are all deciphered with
    // the one given key; for a mixture of keys there is ExpectSent.
    std::vector<review::Unpacked> Sent(const Bytes& key = review::DefaultKey()) {
        auto out = review::Unpack(socket.sent, key);
        socket.sent.clear();
        return out;
    }

    // The session is built from the connection and the frame, so it stands last and is destroyed
    // first.
    ScriptedSocket socket;
    review::Recorder window;
    Frame frame;
    GameConnection connection{&nettest::MakeFakeSocket};
    PlatformSession session{connection, frame};
};

TEST(SessionReview, ConnectionMessagesShowTheirLines) {
    {
        Client c;
        c.Open();
        EXPECT_EQ(c.frame.lines, (std::vector<Line>{{Gbk("网络连接成功!"), 2}}));
        const auto sent = c.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, 1);
        EXPECT_EQ(sent[0].plain, Hex("01 00 00 00"));
        EXPECT_EQ(c.frame.countdowns, 0);
    }
    {
        Client c;
        c.connection.Connect(c.window.Handle(), "10.0.0.7", "6000");
        // Any nonzero error would do as a failed connect. The client then shows the failure line,
        // starts the countdown and sends no greeting.
        c.socket.sink->OnConnect(&c.socket, 111);
        c.window.Drain();
        EXPECT_EQ(c.frame.lines, (std::vector<Line>{{Gbk("网络连接失败!"), 2}}));
        EXPECT_EQ(c.frame.countdowns, 1);
        EXPECT_TRUE(c.socket.sent.empty());
    }
    // A close with an error and one without must look the same to the player. Only the table view
    // makes a difference: without it the line is still shown, but no countdown starts.
    for (int error : {0, 104}) {
        for (bool tableView : {true, false}) {
            SCOPED_TRACE(testing::Message() << error << " " << tableView);
            Client c;
            c.frame.tableView = tableView;
            c.Open();
            c.frame.lines.clear();
            c.socket.sink->OnClose(&c.socket, error);
            c.window.Drain();
            EXPECT_EQ(c.frame.lines, (std::vector<Line>{{Gbk("[系统提示]网络连接断开!"), 2}}));
            EXPECT_EQ(c.frame.countdowns, tableView ? 1 : 0);
        }
    }
}

// Lays out a notice: one leading byte, the title and the text each behind a one-byte length, and
// 11 closing bytes. The casts keep only eight bits of a length, so neither string may be longer
// than 255.
Bytes Notice(const std::string& title, const std::string& text) {
    Bytes b = Hex("01");
    b.push_back(static_cast<std::uint8_t>(title.size()));
    b = Concat({b, Text(title)});
    b.push_back(static_cast<std::uint8_t>(text.size()));
    b = Concat({b, Text(text), Hex("00 00 00 00 00 00 00 00 00 00 00")});
    return b;
}

TEST(SessionReview, EachServerMessageHasItsEffect) {
    // The 44 bytes that the login must carry: 5 letters and 27 zeros for the account, then 3,
    // 0xFFFFFFFE and 0xCAFEF00D, each in little-endian order.
    const Bytes loginPlain =
        Concat({Text("carol"), Repeat(0, 27), Hex("03 00 00 00 FE FF FF FF 0D F0 FE CA")});
    // The format is converted first and filled in afterwards, so the numbers are written into text
    // that is already in code page 936. %d is signed: a server version of FF FF FF FF is shown as
    // -1.
    const std::string versions = Gbk("服务器当前版本:%d，你的游戏当前版本:%d");
    auto versionLine = [&](int server) {
        char line[128];
        std::snprintf(line, sizeof line, versions.c_str(), server, 120081117);
        return Line{line, 1};
    };
    // One server message and everything it may cause. A row that leaves out the last field gets a
    // table view; the empty lists assert that the message had no such effect.
    struct Case {
        const char* name;
        std::uint16_t id;
        Bytes plain;
        std::vector<std::uint16_t> sent;  // ids the client answers with
        std::vector<Line> lines;
        std::vector<std::string> notices;
        std::vector<std::uint64_t> ownIds;
        std::vector<std::uint16_t> queued;  // lengths of queued records
        bool tableView = true;
    };
    const std::uint64_t own = (std::uint64_t{3} << 32) + 0xFFFFFFFEu;
    // Many rows sit on both sides of a limit. A notice title may have 100 bytes but not 101, its
    // text 250 but not 251. A server text of 244 fits behind a one-byte length, while 250 is shown
    // only in the escaped form FF FA 00. In the relays, 19 04 is the id 0x0419 = 1049 and 00 08
    // the length 2048, the longest that is queued.
    const Case cases[] = {
        {"hello", 1, {}, {11}, {}, {}, {}, {}},
        {"hello with a payload", 1, Hex("01 00 00 00"), {11}, {}, {}, {}, {}},
        {"login result 0", 114, Hex("00 01 00 00 00"), {11100}, {}, {}, {own}, {}},
        {"login result 1",
         114,
         Concat({Hex("01 07 00 00 00"), Notice("T", "X")}),
         {11100},
         {{"T:X", 1}, versionLine(7)},
         {},
         {},
         {}},
        {"login result 2",
         114,
         Concat({Hex("02 07 00 00 00"), Notice("Ti", "Tx")}),
         {},
         {{"Ti:Tx", 1}, versionLine(7)},
         {},
         {},
         {}},
        {"login result 3",
         114,
         Concat({Hex("03 FF FF FF FF"), Notice("a", "")}),
         {},
         {{"a:", 1}, versionLine(-1)},
         {},
         {},
         {}},
        {"login result 4", 114, Hex("04 07 00 00 00"), {}, {}, {}, {}, {}},
        {"login result 1, notice title over 100",
         114,
         Concat({Hex("01 07 00 00 00"), Notice(std::string(101, 'n'), "X")}),
         {},
         {},
         {},
         {},
         {}},
        {"login result cut short", 114, Hex("00 01 00 00"), {}, {}, {}, {}, {}},
        {"login error 0", 11103, Hex("00"), {}, {}, {}, {}, {}},
        {"login error 7", 11103, Hex("07"), {}, {{Gbk("登陆错误,代码:7"), 1}}, {}, {}, {}},
        {"login error 200", 11103, Hex("C8"), {}, {{Gbk("登陆错误,代码:200"), 1}}, {}, {}, {}},
        {"login error without its byte", 11103, {}, {}, {}, {}, {}, {}},
        {"notice", 11104, Notice("Head", "Body"), {}, {}, {"Head|Body"}, {}, {}},
        {"notice without a table view", 11104, Notice("Head", "Body"), {}, {}, {}, {}, {}, false},
        {"notice with text of 251",
         11104,
         Notice("Head", std::string(251, 'b')),
         {},
         {},
         {},
         {},
         {}},
        {"server text",
         107,
         Concat({Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 05"), Text("hello")}),
         {},
         {{"hello", 1}},
         {},
         {},
         {}},
        {"server text with TASKMSG inside",
         107,
         Concat({Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 0B"), Text("xxTASKMSGyy")}),
         {},
         {},
         {},
         {},
         {}},
        {"server text, one-byte prefix 250",
         107,
         Concat({Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 FA"), Repeat('w', 250)}),
         {},
         {},
         {},
         {},
         {}},
        {"server text, escaped 250",
         107,
         Concat({Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 FF FA 00"), Repeat('w', 250)}),
         {},
         {{std::string(250, 'w'), 1}},
         {},
         {},
         {}},
        {"lists",
         11051,
         Hex("00 00000000 00000000 00000000 01 05000000 00 00"),
         {},
         {},
         {},
         {},
         {}},
        {"relay of 6", 11200, Hex("19 04 06 00 01 02 03 04 05 06"), {}, {}, {}, {}, {6}},
        {"relay of 0", 11200, Hex("19 04 00 00"), {}, {}, {}, {}, {}},
        {"relay of 2048",
         11200,
         Concat({Hex("19 04 00 08"), Repeat(3, 2048)}),
         {},
         {},
         {},
         {},
         {2048}},
        {"relay of 2049", 11200, Concat({Hex("19 04 01 08"), Repeat(3, 2049)}), {}, {}, {}, {}, {}},
        {"relay of 3073", 11200, Concat({Hex("19 04 01 0C"), Repeat(3, 3073)}), {}, {}, {}, {}, {}},
        {"relay with a negative length", 11200, Hex("19 04 FF FF 01"), {}, {}, {}, {}, {}},
        {"relay shorter than its length", 11200, Hex("19 04 05 00 01 02"), {}, {}, {}, {}, {}},
        {"relay whose length is less than the bytes behind it",
         11200,
         Hex("19 04 02 00 01 02 03 04 05 06"),
         {},
         {},
         {},
         {},
         {2}},
        {"relay of 3072, read but too long to queue",
         11200,
         Concat({Hex("19 04 00 0C"), Repeat(3, 3072)}),
         {},
         {},
         {},
         {},
         {}},
        {"relay length 0x8000 (negative)", 11200, Hex("19 04 00 80 01"), {}, {}, {}, {}, {}},
        {"the client's own relay id from the server",
         11201,
         Hex("19 04 02 00 01 02"),
         {},
         {},
         {},
         {},
         {}},
        {"login result 1, title of 100 and text of 250 reach the line whole",
         114,
         Concat({Hex("01 07 00 00 00"), Notice(std::string(100, 'n'), std::string(250, 'x'))}),
         {11100},
         {{std::string(100, 'n') + ":" + std::string(250, 'x'), 1}, versionLine(7)},
         {},
         {},
         {}},
        {"notice of 100 and 250",
         11104,
         Notice(std::string(100, 'n'), std::string(250, 'x')),
         {},
         {},
         {std::string(100, 'n') + "|" + std::string(250, 'x')},
         {},
         {}},
        {"server text, one-byte prefix 244",
         107,
         Concat({Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 F4"), Repeat('w', 244)}),
         {},
         {{std::string(244, 'w'), 1}},
         {},
         {},
         {}},
        {"server text, escaped 500 shown whole",
         107,
         Concat({Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 FF F4 01"), Repeat('w', 500)}),
         {},
         {{std::string(500, 'w'), 1}},
         {},
         {},
         {}},
        {"server text of 500 ending in TASKMSG",
         107,
         Concat({Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 FF F4 01"), Repeat('w', 493),
                 Text("TASKMSG")}),
         {},
         {},
         {},
         {},
         {}},
        {"server text with TASKMS only",
         107,
         Concat({Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 06"), Text("TASKMS")}),
         {},
         {{"TASKMS", 1}},
         {},
         {},
         {}},
        {"an unknown id", 999, Hex("01 02 03"), {}, {}, {}, {}, {}},
        {"hello id 2 from the server", 2, Hex("01 00"), {}, {}, {}, {}, {}},
    };
    // A new client for each row, so that no key, queued record or line from one message can
    // influence the next.
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        Client c;
        c.frame.tableView = cs.tableView;
        c.Open();
        c.frame.lines.clear();
        c.socket.sent.clear();
        // The bytes go through the whole path: they are enciphered, received, split, deciphered
        // and dispatched, all before this call returns.
        c.Arrive(cs.id, cs.plain);
        std::vector<std::uint16_t> ids;
        for (const auto& p : c.Sent()) {
            ids.push_back(p.id);
            // The list of ids proves only that an answer was sent. The payloads are checked here
            // as well: the login byte for byte, and the acknowledgement for being empty.
            if (p.id == 11100) {
                EXPECT_EQ(p.plain, loginPlain);
            }
            if (p.id == 11) {
                EXPECT_TRUE(p.plain.empty());
            }
        }
        EXPECT_EQ(ids, cs.sent);
        EXPECT_EQ(c.frame.lines, cs.lines);
        EXPECT_EQ(c.frame.notices, cs.notices);
        EXPECT_EQ(c.frame.ownIds, cs.ownIds);
        std::vector<std::uint16_t> queued;
        std::uint16_t id = 0, length = 0;
        // PeekPacket leaves the record at the head of the queue, so the loop ends only because
        // each pass pops the one it has looked at.
        while (const std::uint8_t* data = c.connection.PeekPacket(&id, &length)) {
            EXPECT_EQ(id, 1049);
            // Guards the iterators below. The queued data starts behind the 4 bytes of id and
            // length, so a record of 2 needs at least 6 payload bytes.
            ASSERT_GE(cs.plain.size(), 4u + length);
            EXPECT_EQ(Bytes(data, data + length),
                      Bytes(cs.plain.begin() + 4, cs.plain.begin() + 4 + length));
            queued.push_back(length);
            c.connection.PopPacket();
        }
        EXPECT_EQ(queued, cs.queued);
    }
}

// Several packets can share one receive. If the content of one is refused, the packets before and
// after it must still have their effect, and the refused one must leave no trace.
TEST(SessionReview, ADroppedPacketLeavesTheOthersOfItsReceive) {
    using review::Packet;
    struct Case {
        const char* name;
        Bytes bad;  // one whole packet whose handling is dropped
    };
    // Each of these is framed correctly and only its content is unacceptable, so the client can
    // still tell where the next packet begins. The key of 0x21 = 33 bytes must not be installed
    // either, because the packets behind it are enciphered under the default key.
    const Case cases[] = {
        {"key over 32 bytes", Packet(12, Concat({Hex("21"), Repeat(9, 33)}))},
        {"login result cut short", Packet(114, Hex("00 01 00 00"))},
        {"login result 1 without its notice", Packet(114, Hex("01 07 00 00 00"))},
        {"lists with 11 in the first list", Packet(11051, Hex("00 00000000 00000000 00000000 0B"))},
        {"relay of 3073", Packet(11200, Concat({Hex("19 04 01 0C"), Repeat(3, 3073)}))},
        {"notice title behind prefix 255",
         Packet(11104, Concat({Hex("01 FF 02 00"), Text("ab"), Hex("01 62"), Repeat(0, 11)}))},
        {"server text, four-byte form",
         Packet(107, Concat({Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 FF FE FF 02 00 00 00"),
                             Text("hi")}))},
    };
    // Around the bad packet, in the same receive: a hello, a login error 9 and a relay of 2.
    const Bytes before = Packet(1, {});
    const Bytes after = Concat({Packet(11103, Hex("09")), Packet(11200, Hex("19 04 02 00 5A 5B"))});
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        Client c;
        c.Open();
        c.frame.lines.clear();
        c.socket.sent.clear();
        // One call makes one receive out of all the packets. Separate calls would not show whether
        // the rest of a receive survives a dropped packet.
        c.socket.Arrive(Concat({before, cs.bad, after}));
        const auto sent = c.Sent();
        // The single answer is the acknowledgement of the hello in front. A version or a login
        // here would mean that the bad packet had been acted on.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, 11);
        EXPECT_EQ(c.frame.lines, (std::vector<Line>{{Gbk("登陆错误,代码:9"), 1}}));
        EXPECT_TRUE(c.frame.notices.empty());
        EXPECT_TRUE(c.frame.ownIds.empty());
        std::uint16_t id = 0, length = 0;
        const std::uint8_t* data = c.connection.PeekPacket(&id, &length);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(id, 1049);
        EXPECT_EQ(Bytes(data, data + length), Hex("5A 5B"));
        c.connection.PopPacket();
        // After the relay of 2 bytes the queue must be empty, which shows that the dropped relay
        // of 3073 left no record behind, not even a shortened one.
        EXPECT_EQ(c.connection.PeekPacket(&id, &length), nullptr);
    }
}

TEST(SessionReview, TheLoginCopiesTheRecordsAccountBytesAndIdFromTheLaunchRecord) {
    struct Case {
        const char* name;
        // Must be exactly 32 bytes long in every row, since the copy below reads as many bytes as
        // the record's field has.
        Bytes account;  // the launch record's 32 bytes
        std::uint32_t high, low, word;
        Bytes plain;
        std::uint64_t ownId;
    };
    const Bytes full = Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ543210");
    // A copy that stopped at the first zero would lose the letters "cd", so this row shows that
    // the field is sent as raw bytes and not as a string.
    const Bytes gap = Concat({Text("ab"), Hex("00"), Text("cd"), Repeat(0, 27)});
    const Case cases[] = {
        {"32 bytes, no terminator", full, 0, 1, 0xFFFFFFFF,
         Concat({full, Hex("00 00 00 00 01 00 00 00 FF FF FF FF")}), 1},
        {"bytes behind the terminator go as they are", gap, 0x80000000, 0xFFFFFFFF, 7,
         Concat({gap, Hex("00 00 00 80 FF FF FF FF 07 00 00 00")}),
         (std::uint64_t{0x80000000} << 32) + 0xFFFFFFFF},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        Client c;
        LaunchRecord record{};
        std::memcpy(record.account, cs.account.data(), sizeof record.account);
        record.userIdHigh = cs.high;
        record.userIdLow = cs.low;
        record.loginWord = cs.word;
        // Fills the caption with a recognizable letter. An account of 32 bytes has no terminator,
        // and a copy that ran on past it would bring z bytes into the payload.
        std::memset(record.caption, 'z', sizeof record.caption);  // the field behind
        // Replaces the record that the Client constructor has set. It has to happen before the
        // login result arrives, because the login is sent in answer to that.
        c.session.SetLaunchRecord(record);
        c.Open();
        c.socket.sent.clear();
        c.Arrive(114, Hex("00 01 00 00 00"));
        const auto sent = c.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, 11100);
        EXPECT_EQ(sent[0].plain, cs.plain);
        EXPECT_EQ(c.frame.ownIds, (std::vector<std::uint64_t>{cs.ownId}));
    }
}

TEST(SessionReview, TheServersKeyAppliesToTheVersionAndTheNextPacket) {
    const Bytes key16 = Hex("00112233445566778899aabbccddeeff");
    const Bytes key24 = Hex("00112233445566778899aabbccddeeff0011223344556677");
    const Bytes key32 = Hex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    struct Case {
        Bytes payload;  // of message 12
        // Being answered and being installed are two things. A key of 20 or 0 bytes is read
        // completely and answered with the version, but the old key stays. A key that is over 32
        // bytes or shorter than its length byte says gets no answer at all.
        bool answered;
        Bytes keyAfter;
    };
    const Case cases[] = {
        {Concat({Hex("10"), key16}), true, key16},
        {Concat({Hex("18"), key24}), true, key24},
        {Concat({Hex("20"), key32}), true, key32},
        {Concat({Hex("14"), Repeat(9, 20)}), true, review::DefaultKey()},
        {Hex("00"), true, review::DefaultKey()},
        {Concat({Hex("21"), Repeat(9, 33)}), false, review::DefaultKey()},
        {Concat({Hex("10"), Repeat(9, 15)}), false, review::DefaultKey()},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.payload.size());
        Client c;
        c.Open();
        c.socket.sent.clear();
        c.Arrive(12, cs.payload);
        // Reading the answer with the key expected afterwards shows the order of the steps: the
        // client installs the key first and enciphers its version with it.
        const auto version = c.Sent(cs.keyAfter);
        if (!cs.answered) {
            EXPECT_TRUE(version.empty());
        } else {
            ASSERT_EQ(version.size(), 1u);
            EXPECT_EQ(version[0].id, 113);
            EXPECT_EQ(version[0].plain, Hex("DD 4A 28 07"));
        }
        // The server's next packet is deciphered with the key in force.
        c.frame.lines.clear();
        // Sent under the same key, so this checks the receiving direction. The line for code 5 can
        // appear only if the client deciphers with that key too.
        c.Arrive(11103, Hex("05"), cs.keyAfter);
        EXPECT_EQ(c.frame.lines, (std::vector<Line>{{Gbk("登陆错误,代码:5"), 1}}));
    }
}

// One packet that the client is expected to send: its id, payload and the key under which
// it is enciphered.
struct SentUnder {
    std::uint16_t id;
    Bytes plain;
    Bytes key;
};

// Takes the sent bytes apart packet by packet, each under its own key.
void ExpectSent(const Bytes& wire, const std::vector<SentUnder>& expected) {
    std::size_t at = 0;
    for (const SentUnder& s : expected) {
        SCOPED_TRACE(testing::Message() << "packet " << s.id << " at " << at);
        ASSERT_GE(wire.size(), at + 4);
        // The first two bytes of the 4-byte header give the number of bytes behind it, low byte
        // first. They are readable without a key. With 2C 00, n is 44 and the packet takes 48
        // bytes in all.
        const std::size_t n = wire[at] | (wire[at + 1] << 8);
        ASSERT_GE(wire.size(), at + 4 + n);
        const auto got = review::Unpack(Bytes(wire.begin() + static_cast<long>(at),
                                              wire.begin() + static_cast<long>(at + 4 + n)),
                                        s.key);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].id, s.id);
        EXPECT_EQ(got[0].plain, s.plain);
        at += 4 + n;
    }
    // Bytes left over mean a packet that nobody expected, which the loop alone would not notice.
    EXPECT_EQ(at, wire.size()) << "more was sent";
}

// A server that speaks first: its packets arrive while the connect result is still waiting
// in the window's queue. The client greets first all the same, under the default key, and
// the connected line comes before anything the packets show.
TEST(SessionReview, TheConnectResultIsHandledBeforeTheServersFirstPackets) {
    const Bytes dk = review::DefaultKey();
    const Bytes key16 = Hex("00112233445566778899aabbccddeeff");
    const Bytes keyMsg = review::Packet(12, Concat({Hex("10"), key16}));
    const Bytes serverText = Concat({Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 02"), Text("hi")});
    // The greeting and the acknowledgement are expected under the default key, even when the
    // server's key is already waiting. Only the version, sent once that key is installed, uses the
    // new one.
    const SentUnder hello{1, Hex("01 00 00 00"), dk}, ack{11, {}, dk},
        version{113, Hex("DD 4A 28 07"), key16};
    const Line connected{Gbk("网络连接成功!"), 2};
    struct Case {
        const char* name;
        std::vector<Bytes> receives;  // each one receive, before the connect result is taken
        std::vector<SentUnder> sent;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"hello", {review::Packet(1, {})}, {hello, ack}, {connected}},
        {"key", {keyMsg}, {hello, version}, {connected}},
        {"hello and key in one receive",
         {Concat({review::Packet(1, {}), keyMsg})},
         {hello, ack, version},
         {connected}},
        {"a server text, then a hello in a second receive",
         {review::Packet(107, serverText), review::Packet(1, {})},
         {hello, ack},
         {connected, {"hi", 1}}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        Client c;
        c.connection.Connect(c.window.Handle(), "10.0.0.7", "6000");
        c.socket.sink->OnConnect(&c.socket, 0);  // posted; the window has not taken it yet
        for (const Bytes& r : cs.receives) c.socket.Arrive(r);
        // Only now does the window take the connect result. The expected order has the greeting
        // and its line first, followed by the effects of the packets that had already come in.
        c.window.Drain();
        // Nothing was cleared after connecting, so both the sent bytes and the lines are compared
        // from the very start, greeting included.
        ExpectSent(c.socket.sent, cs.sent);
        EXPECT_EQ(c.frame.lines, cs.lines);
    }
}

// Server packets in an order other than the usual one, each enciphered under the key in
// force when the client handles it: every answer goes out under the key installed last.
TEST(SessionReview, KeysAndLoginInAnyOrderKeepEachPacketUnderItsKey) {
    const Bytes dk = review::DefaultKey();
    const Bytes k16 = Hex("00112233445566778899aabbccddeeff");
    const Bytes k24 = Hex("0f0e0d0c0b0a09080706050403020100f0e0d0c0b0a09080");
    const Bytes k32 = Hex("a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf");
    // Puts the length byte in front of the key, as message 12 carries it: a key of 16 bytes
    // becomes 17 bytes that begin with 10 in hexadecimal.
    auto key = [](const Bytes& k) {
        return Concat({Bytes{static_cast<std::uint8_t>(k.size())}, k});
    };
    const Bytes version = Hex("DD 4A 28 07");
    const Bytes login =
        Concat({Text("carol"), Repeat(0, 27), Hex("03 00 00 00 FE FF FF FF 0D F0 FE CA")});
    const Line error5{Gbk("登陆错误,代码:5"), 1};
    struct Case {
        const char* name;
        std::vector<Bytes> receives;
        std::vector<SentUnder> sent;
        std::vector<Line> lines;
        std::size_t queued;
    };
    // Enciphered under k24 because the client will have installed that key by the time this packet
    // is complete. The case that uses it cuts it after 3 bytes, in the middle of the 4-byte
    // header, so the client has to keep the fragment until the next receive.
    const Bytes lateError = review::Packet(11103, Hex("05"), k24);
    // Each packet is built under the key that the packets before it leave in force. In the first
    // case the 20-byte key arrives under k16 and is not installed, so its version and the
    // following key message still use k16; the third version and the login error then use k32.
    const Case cases[] = {
        {"three keys in one receive, the middle one of 20 bytes",
         {Concat({review::Packet(12, key(k16)), review::Packet(12, key(Repeat(7, 20)), k16),
                  review::Packet(12, key(k32), k16), review::Packet(11103, Hex("05"), k32)})},
         {{113, version, k16}, {113, version, k16}, {113, version, k32}},
         {error5},
         0},
        {"the login result before the key, a relay under the key after it",
         {Concat({review::Packet(114, Hex("00 01 00 00 00")), review::Packet(12, key(k16)),
                  review::Packet(11200, Hex("19 04 01 00 2A"), k16)})},
         {{11100, login, dk}, {113, version, k16}},
         {},
         1},
        {"a key after the login, the next packet split across two receives",
         {Concat({review::Packet(114, Hex("00 01 00 00 00")), review::Packet(12, key(k24)),
                  Bytes(lateError.begin(), lateError.begin() + 3)}),
          Bytes(lateError.begin() + 3, lateError.end())},
         {{11100, login, dk}, {113, version, k24}},
         {error5},
         0},
        {"a key over 32 bytes is dropped and the key stays",
         {Concat({review::Packet(12, key(k16)), review::Packet(12, key(Repeat(1, 33)), k16),
                  review::Packet(11103, Hex("05"), k16)})},
         {{113, version, k16}},
         {error5},
         0},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        Client c;
        c.Open();
        c.frame.lines.clear();
        c.socket.sent.clear();
        // No Drain is needed after this. Once the connect result has been taken, the packets are
        // handled while Arrive runs, and the answers are already in socket.sent.
        for (const Bytes& r : cs.receives) c.socket.Arrive(r);
        ExpectSent(c.socket.sent, cs.sent);
        EXPECT_EQ(c.frame.lines, cs.lines);
        std::size_t queued = 0;
        std::uint16_t id = 0, length = 0;
        while (c.connection.PeekPacket(&id, &length)) {
            ++queued;
            c.connection.PopPacket();
        }
        EXPECT_EQ(queued, cs.queued);
    }
}

// The client never connects, so the messages are handed to the session directly; the fake socket
// has no sink yet through which they could arrive. Both payloads are well formed and would queue a
// relay or show a line on an open connection.
TEST(SessionReview, NothingIsHandledWithoutASocket) {
    Client c;
    const Bytes relay = Hex("19 04 01 00 07");
    c.session.OnServerMessage(11200, relay.data(), static_cast<int>(relay.size()));
    const Bytes text = Concat({Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 02"), Text("hi")});
    c.session.OnServerMessage(107, text.data(), static_cast<int>(text.size()));
    std::uint16_t id, length;
    EXPECT_EQ(c.connection.PeekPacket(&id, &length), nullptr);
    EXPECT_TRUE(c.frame.lines.empty());
}

TEST(SessionReview, KeepAliveFirstInTheFirstUpdateThenPastEachStoredSecond) {
    struct Step {
        std::int64_t ms;
        bool sent;
    };
    // The stored second starts at 0: nothing in the clock's first second, then the first
    // update past it sends; each keep-alive stores its second + 60 and the next goes out once
    // the second is past that.
    const Step steps[] = {{0, false},     {999, false},   {1000, true},   {1001, false},
                          {61999, false}, {62000, true},  {62001, false}, {122999, false},
                          {123000, true}, {400000, true}, {400999, false}};
    Client c;
    c.Open();
    c.socket.sent.clear();
    c.session.UpdateKeepAlive(0);  // not yet enabled: nothing, and nothing stored
    EXPECT_TRUE(c.socket.sent.empty());
    c.session.EnableKeepAlive();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        c.session.UpdateKeepAlive(s.ms);
        const auto sent = c.Sent();
        // Every step is checked for the exact count, so a second keep-alive in the same update
        // fails just as a missing one does.
        ASSERT_EQ(sent.size(), s.sent ? 1u : 0u);
        if (s.sent) {
            EXPECT_EQ(sent[0].id, 2);
            EXPECT_EQ(sent[0].plain, Hex("01 00"));
        }
    }
}

TEST(SessionReview, TheUserTextsAreCodePage936) {
    struct Case {
        const char* constant;
        const char* utf8;
    };
    // The format texts are compared with their %d still in place. The login error takes one number
    // and the version line two, server first, so a change to these texts must keep the count and
    // the order.
    const Case cases[] = {
        {net_text::kTextConnected, "网络连接成功!"},
        {net_text::kTextConnectFailed, "网络连接失败!"},
        {net_text::kTextConnectionLost, "[系统提示]网络连接断开!"},
        {net_text::kTextLoginError, "登陆错误,代码:%d"},
        {net_text::kTextVersions, "服务器当前版本:%d，你的游戏当前版本:%d"},
        {net_text::kTextBufferOverflow, "缓冲区溢出"},
        {net_text::kTextBadCommandLine, "错误 : 命令行数据不完整!"},
        {net_text::kTextNoSharedData, "错误 : 初始化动态数据失败!"},
        {net_text::kTextFrameFailed, "错误 : 初始化游戏框架失败!"},
    };
    // Wrapping the constant in a string compares the bytes and not the pointers. A failure prints
    // the UTF-8 form as well, since the bytes of code page 936 would be hard to recognize in the
    // output.
    for (const Case& c : cases) EXPECT_EQ(std::string(c.constant), Gbk(c.utf8)) << c.utf8;
}

}  // namespace
