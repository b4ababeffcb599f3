// The whole login over real TCP through the network module: a scripted peer on 127.0.0.1
// compares every byte the client sends with packets framed and enciphered by hand. Then the
// same client against peers that fail: closes and resets at each step of the login, packets
// cut into single bytes, lengths that can never fit, a peer that stops reading, connects
// that cannot be made, and leaving while a connect or a read is pending.
#include <arpa/inet.h>
#include <dirent.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "frame/net/GameConnection.h"
#include "frame/net/NetLibrary.h"
#include "frame/net/PlatformSession.h"
#include "platform/win/Text.h"
#include "tests/frame/net/Oracle.h"

namespace {

using namespace std::chrono_literals;
using review::Bytes;
using review::Concat;
using review::Hex;
using review::Packet;
using review::Repeat;

struct Step {
    bool fromClient;  // expect these bytes from the client, or send them to it
    Bytes bytes;
    const char* what;
    bool bytewise = false;  // sent one byte per write
};

// How the peer ends once its steps are played.
enum class End {
    Close,     // close (a FIN, or a reset when client bytes are still unread)
    Reset,     // abortive close: a reset
    AwaitEof,  // read and discard until the client closes its side, then close
    Hold,      // neither read nor close until Release
};

// Accepts one connection and plays the steps in order; a mismatch ends the script.
class ScriptedPeer {
public:
    explicit ScriptedPeer(std::vector<Step> steps, End end = End::Close, int receiveBuffer = 0)
        : steps_(std::move(steps)), end_(end) {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 1);
        socklen_t len = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Play(); });
    }
    ~ScriptedPeer() {
        Release();
        thread_.join();
        close(listen_);
    }
    int Port() const { return port_; }
    bool Done() const { return done_; }
    std::string Failure() const { return failure_; }
    int StepsPlayed() const { return played_; }
    // End::AwaitEof: the client closed its side.
    bool SawEof() const { return sawEof_; }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    bool ReadExactly(int fd, std::uint8_t* out, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) return false;
            const ssize_t r = recv(fd, out + got, n - got, 0);
            if (r <= 0) return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }
    void Play() {
        pollfd p{listen_, POLLIN, 0};
        const int fd = poll(&p, 1, 5000) > 0 ? accept(listen_, nullptr, nullptr) : -1;
        if (fd < 0) {
            failure_ = "no connection";
        } else {
            for (const Step& s : steps_) {
                if (s.fromClient) {
                    Bytes got(s.bytes.size());
                    if (!ReadExactly(fd, got.data(), got.size()) || got != s.bytes) {
                        failure_ = std::string("client bytes differ at: ") + s.what;
                        break;
                    }
                } else if (!SendAll(fd, s)) {
                    failure_ = std::string("cannot send ") + s.what;
                    break;
                }
                ++played_;
            }
            Finish(fd);
        }
        done_ = true;
    }
    static bool SendAll(int fd, const Step& s) {
        if (!s.bytewise)
            return send(fd, s.bytes.data(), s.bytes.size(), MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(s.bytes.size());
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        for (std::uint8_t b : s.bytes)
            if (send(fd, &b, 1, MSG_NOSIGNAL) != 1) return false;
        return true;
    }
    void Finish(int fd) {
        switch (end_) {
            case End::Close:
                break;
            case End::Reset: {
                // A reset throws away what is not yet sent: wait until the client's side
                // has acknowledged every byte, so that it is the reset alone that is tested.
                const auto until = std::chrono::steady_clock::now() + 5s;
                int unacked = 0;
                while (ioctl(fd, SIOCOUTQ, &unacked) == 0 && unacked > 0 &&
                       std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(1ms);
                const linger abort{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                break;
            }
            case End::AwaitEof:
                for (;;) {
                    pollfd p{fd, POLLIN, 0};
                    if (poll(&p, 1, 10000) <= 0) break;
                    std::uint8_t sink[4096];
                    const ssize_t r = recv(fd, sink, sizeof sink, 0);
                    if (r == 0) sawEof_ = true;
                    if (r <= 0) break;
                }
                break;
            case End::Hold: {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return released_; });
                break;
            }
        }
        close(fd);
    }

    std::vector<Step> steps_;
    End end_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    std::atomic<bool> sawEof_{false};
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<int> played_{0};
    std::string failure_;
};

class Frame : public PlatformSessionHost {
public:
    void AddChatText(const char* text, int kind) override {
        lines.push_back(std::to_string(kind) + ":" + platform::Cp936ToUtf8(text));
    }
    bool HasTableView() override { return true; }
    void ShowServerNotice(const char*, const char*) override {}
    void SetOwnUserId(std::uint64_t id) override { ownId = id; }
    void StartCloseCountdown() override { ++countdowns; }
    std::vector<std::string> lines;
    std::uint64_t ownId = 0;
    int countdowns = 0;
};

TEST(TcpReview, LoginSequenceByteForByte) {
    NetLibrary library;
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    ASSERT_TRUE(library.Load((std::string(dir ? dir : ".") + "/Corvane.so").c_str()));

    const Bytes key = Hex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    const Bytes login =
        Concat({review::Text("erin"), Repeat(0, 28), Hex("00 00 00 01 2A 00 00 00 78 56 34 12")});
    const Bytes relay = Concat({Hex("04 00 0A 00"), Repeat(0x61, 10)});
    ScriptedPeer peer({
        {true, Packet(1, Hex("01 00 00 00")), "hello"},
        {false, Packet(1, Hex("00 00 00 00")), "the server's hello"},
        {true, Packet(11, {}), "ack"},
        {false, Packet(12, Concat({Hex("10"), key})), "key"},
        {true, Packet(113, Hex("DD 4A 28 07"), key), "version under the new key"},
        {false, Packet(114, Hex("00 01 00 00 00"), key), "login result 0"},
        {true, Packet(11100, login, key), "login"},
        {false, Packet(11200, relay, key), "relay"},
        {true, Packet(2, Hex("01 00"), key), "keep-alive"},
        {true, Packet(11101, {}, key), "leave"},
    });

    review::Recorder window;
    Frame frame;
    GameConnection connection;
    PlatformSession session(connection, frame);
    window.next = [&](UINT m, WPARAM w, LPARAM l) { session.HandleNetMessage(m, w, l, nullptr); };
    LaunchRecord record{};
    std::memcpy(record.account, "erin", 4);
    record.userIdHigh = 0x01000000;
    record.userIdLow = 42;
    record.loginWord = 0x12345678;
    session.SetLaunchRecord(record);
    session.SetClientVersion(120081117);

    ASSERT_TRUE(
        connection.Connect(window.Handle(), "127.0.0.1", std::to_string(peer.Port()).c_str()));
    auto pumpUntil = [&](auto pred) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!pred() && std::chrono::steady_clock::now() < end) {
            window.Drain();
            std::this_thread::sleep_for(1ms);
        }
        window.Drain();
        return pred();
    };
    std::uint16_t id = 0, length = 0;
    ASSERT_TRUE(pumpUntil([&] { return connection.PeekPacket(&id, &length) || peer.Done(); }))
        << peer.Failure();
    ASSERT_EQ(peer.Failure(), "");
    EXPECT_EQ(id, 4);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(frame.ownId, (std::uint64_t{0x01000000} << 32) + 42);
    session.EnableKeepAlive();
    session.UpdateKeepAlive(1000);
    EXPECT_TRUE(connection.SendLeave());
    ASSERT_TRUE(pumpUntil([&] { return peer.Done(); }));
    EXPECT_EQ(peer.Failure(), "");
    // The peer closed after the last step.
    ASSERT_TRUE(pumpUntil([&] { return frame.countdowns == 1; }));
    EXPECT_EQ(frame.lines,
              (std::vector<std::string>{"2:网络连接成功!", "2:[系统提示]网络连接断开!"}));
}

// Entries of a /proc directory of this process: its descriptors or its threads.
int CountEntries(const char* dir) {
    DIR* d = opendir(dir);
    if (!d) return -1;
    int n = 0;
    while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    return n;
}
// The entries of dir once they are no more than `expected`; a thread that has been joined
// may still be listed for a moment while the kernel finishes its exit.
int SettledCount(const char* dir, int expected) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    int n = CountEntries(dir);
    while (n > expected && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
        n = CountEntries(dir);
    }
    return n;
}
// What the open descriptors point to, for a failure message.
std::string ListFds() {
    std::string out;
    DIR* d = opendir("/proc/self/fd");
    while (const dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        char link[256] = {};
        readlink((std::string("/proc/self/fd/") + e->d_name).c_str(), link, sizeof link - 1);
        out += std::string(e->d_name) + "->" + link + " ";
    }
    closedir(d);
    return out;
}

// The real connection, session and network module against a peer that fails on purpose.
// Every case ends with the descriptors and threads of the process as they were before it.
class TcpFault : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
        ASSERT_TRUE(library.Load((std::string(dir ? dir : ".") + "/Corvane.so").c_str()));
        window.next = [this](UINT m, WPARAM w, LPARAM l) {
            if (session) session->HandleNetMessage(m, w, l, nullptr);
        };
        window.Drain();
        fds = CountEntries("/proc/self/fd");
        threads = CountEntries("/proc/self/task");
    }
    void TearDown() override {
        session.reset();
        connection.reset();
        EXPECT_LE(SettledCount("/proc/self/fd", fds), fds) << "descriptors left open" << ListFds();
        EXPECT_LE(SettledCount("/proc/self/task", threads), threads) << "threads left running";
    }
    void Open() {
        frame = {};
        window.seen.clear();
        session.reset();
        connection = std::make_unique<GameConnection>();
        session = std::make_unique<PlatformSession>(*connection, frame);
        session->SetClientVersion(120081117);
        LaunchRecord record{};
        std::memcpy(record.account, "erin", 4);
        record.userIdHigh = 0x01000000;
        record.userIdLow = 42;
        record.loginWord = 0x12345678;
        session->SetLaunchRecord(record);
    }
    bool Connect(const char* host, const std::string& port) {
        Open();
        return connection->Connect(window.Handle(), host, port.c_str());
    }
    template <class Pred>
    bool PumpUntil(Pred pred, std::chrono::milliseconds limit = 10000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!pred() && std::chrono::steady_clock::now() < end) {
            window.Drain();
            std::this_thread::sleep_for(1ms);
        }
        window.Drain();
        return pred();
    }
    bool HasLine(const std::string& line) const {
        for (const std::string& l : frame.lines)
            if (l == line) return true;
        return false;
    }
    std::vector<WPARAM> Params(UINT message) const {
        std::vector<WPARAM> out;
        for (const review::Delivered& d : window.seen)
            if (d.message == message) out.push_back(d.wParam);
        return out;
    }

    static constexpr const char* kConnected = "2:网络连接成功!";
    static constexpr const char* kLost = "2:[系统提示]网络连接断开!";
    static constexpr const char* kFailed = "2:网络连接失败!";

    NetLibrary library;
    review::Recorder window;
    Frame frame;
    std::unique_ptr<GameConnection> connection;
    std::unique_ptr<PlatformSession> session;
    int fds = 0;
    int threads = 0;
};

const Bytes kKey = Hex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");

// The login of the session above, both directions, as the server sees it.
std::vector<Step> LoginSteps(bool bytewise = false) {
    const Bytes login =
        Concat({review::Text("erin"), Repeat(0, 28), Hex("00 00 00 01 2A 00 00 00 78 56 34 12")});
    return {
        {true, Packet(1, Hex("01 00 00 00")), "hello"},
        // The server's greeting is not read: an empty one is answered all the same.
        {false, Packet(1, {}), "the server's empty hello", bytewise},
        {true, Packet(11, {}), "ack"},
        {false, Packet(12, Concat({Hex("10"), kKey})), "key", bytewise},
        {true, Packet(113, Hex("DD 4A 28 07"), kKey), "version under the new key"},
        {false, Packet(114, Hex("00 01 00 00 00"), kKey), "login result 0", bytewise},
        {true, Packet(11100, login, kKey), "login"},
    };
}

struct CutCase {
    const char* what;
    std::size_t steps;  // login steps played before the cut
    std::size_t part;   // then this many bytes of the next (server) packet
    End end;
    int packets;     // packets the client handles
    int closeParam;  // WM_NET_CLOSE's wParam; -1 when the close may race a reset
};

TEST_F(TcpFault, TheServerCutsTheLoginAtEachStep) {
    const Bytes result = Packet(114, Hex("00 01 00 00 00"), kKey);
    for (const CutCase& c : {
             CutCase{"before the greeting", 0, 0, End::Close, 0, -1},
             CutCase{"after the greeting", 1, 0, End::Close, 0, 1},
             CutCase{"after the ack", 3, 0, End::Close, 1, 1},
             CutCase{"after the version", 5, 0, End::Close, 2, 1},
             CutCase{"inside the result's header", 5, 3, End::Close, 2, 1},
             CutCase{"inside the result's payload", 5, 6, End::Close, 2, 1},
             CutCase{"right after the login answer", 6, 0, End::Close, 3, -1},
             CutCase{"after the login", 7, 0, End::Close, 3, 1},
             CutCase{"reset after the greeting", 1, 0, End::Reset, 0, 0},
             CutCase{"reset inside a payload", 5, 6, End::Reset, 2, 0},
             CutCase{"reset right after the login answer", 6, 0, End::Reset, 3, 0},
         }) {
        SCOPED_TRACE(c.what);
        std::vector<Step> steps = LoginSteps();
        steps.resize(c.steps);
        if (c.part)
            steps.push_back({false, Bytes(result.begin(), result.begin() + c.part), "part"});
        {
            ScriptedPeer peer(steps, c.end);
            ASSERT_TRUE(Connect("127.0.0.1", std::to_string(peer.Port())));
            ASSERT_TRUE(PumpUntil([&] { return HasLine(kLost); })) << peer.Failure();
            ASSERT_TRUE(PumpUntil([&] { return peer.Done(); }));
            EXPECT_EQ(peer.Failure(), "");
            // The end is shown once, after everything received before it; the socket is gone.
            window.Drain();
            EXPECT_EQ(frame.lines, (std::vector<std::string>{kConnected, kLost}));
            EXPECT_EQ(frame.countdowns, 1);
            EXPECT_EQ(Params(WM_NET_CONNECT), std::vector<WPARAM>{1});
            const std::vector<WPARAM> closes = Params(WM_NET_CLOSE);
            ASSERT_EQ(closes.size(), 1u);
            if (c.closeParam >= 0) {
                EXPECT_EQ(closes[0], static_cast<WPARAM>(c.closeParam));
            }
            EXPECT_EQ(static_cast<int>(Params(WM_NET_PACKET).size()), c.packets);
            EXPECT_EQ(window.seen.back().message, static_cast<UINT>(WM_NET_CLOSE));
            EXPECT_EQ(frame.ownId, c.packets == 3 ? (std::uint64_t{0x01000000} << 32) + 42 : 0u);
            EXPECT_EQ(connection->GetSocket(), nullptr);
            EXPECT_FALSE(connection->SendLeave());
        }
        connection.reset();
        EXPECT_LE(SettledCount("/proc/self/fd", fds), fds) << ListFds();
        EXPECT_LE(SettledCount("/proc/self/task", threads), threads);
    }
}

TEST_F(TcpFault, ServerPacketsWrittenOneByteAtATime) {
    std::vector<Step> steps = LoginSteps(true);
    steps.push_back(
        {false,
         Packet(107, Concat({Hex("01 00000000 00000000 00000000 05"), review::Text("hello")}),
                kKey),
         "server text", true});
    steps.push_back({true, Packet(11101, {}, kKey), "leave"});
    ScriptedPeer peer(steps, End::AwaitEof);
    ASSERT_TRUE(Connect("127.0.0.1", std::to_string(peer.Port())));
    ASSERT_TRUE(PumpUntil([&] {
        return (HasLine("1:hello") && peer.StepsPlayed() == 8) || peer.Done();
    })) << peer.Failure();
    EXPECT_EQ(peer.Failure(), "");
    EXPECT_EQ(peer.StepsPlayed(), 8);
    // Each packet is handed over once, whole, however its bytes were cut.
    EXPECT_EQ(Params(WM_NET_PACKET).size(), 4u);
    EXPECT_EQ(frame.lines, (std::vector<std::string>{kConnected, "1:hello"}));
    // Leaving at once, as the program does on its way out: the leave still reaches the
    // server, before the close.
    EXPECT_TRUE(connection->SendLeave());
    connection->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return peer.Done(); }));
    EXPECT_EQ(peer.Failure(), "");
    EXPECT_EQ(peer.StepsPlayed(), 9);
    EXPECT_TRUE(peer.SawEof());
    // Leaving by the client shows no lost connection.
    window.Drain();
    EXPECT_EQ(Params(WM_NET_CLOSE).size(), 0u);
    EXPECT_EQ(frame.countdowns, 0);
}

struct OversizeCase {
    std::uint16_t length;
    End end;  // the server waits for the client's close, or ends at once itself
};

TEST_F(TcpFault, AHeaderThatCanNeverFitEndsTheConnectionOnce) {
    // 10236 payload bytes still fit the receive buffer; one more, or a length with its top
    // bit set, never can.
    for (const OversizeCase c :
         {OversizeCase{0x27FD, End::AwaitEof}, OversizeCase{0x8000, End::Reset},
          OversizeCase{0xFFFF, End::Close}, OversizeCase{0xFFFF, End::AwaitEof}}) {
        const std::uint16_t length = c.length;
        SCOPED_TRACE(length);
        Bytes largest = Concat({Hex("FC 27 34 12"), Repeat(0x5A, 10236)});
        Bytes bad = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                     0x6B, 0x00};
        bad.resize(bad.size() + 64, 0x01);
        {
            ScriptedPeer peer(
                {
                    {true, Packet(1, Hex("01 00 00 00")), "hello"},
                    {false, largest, "largest packet"},
                    {false, Concat({bad, Packet(107, Hex("01 00000000 00000000 00000000 01 41"))}),
                     "oversized header, then a text"},
                },
                c.end);
            testing::internal::CaptureStdout();
            ASSERT_TRUE(Connect("127.0.0.1", std::to_string(peer.Port())));
            const bool lost = PumpUntil([&] { return HasLine(kLost); });
            const std::string out = testing::internal::GetCapturedStdout();
            ASSERT_TRUE(lost) << peer.Failure();
            EXPECT_EQ(out, "缓冲区溢出\n");
            // The client closed its side; nothing after the bad header was handled, and the
            // server's own close, when it races the client's, is not shown a second time.
            ASSERT_TRUE(PumpUntil([&] { return peer.Done(); }));
            if (c.end == End::AwaitEof) {
                EXPECT_TRUE(peer.SawEof());
            }
            window.Drain();
            const std::vector<WPARAM> packets = Params(WM_NET_PACKET);
            ASSERT_EQ(packets.size(), 1u);
            EXPECT_EQ(packets[0], (WPARAM{10236} << 16) | 0x1234);
            EXPECT_EQ(frame.lines, (std::vector<std::string>{kConnected, kLost}));
            EXPECT_EQ(Params(WM_NET_CLOSE), std::vector<WPARAM>{0});
            EXPECT_EQ(frame.countdowns, 1);
        }
        connection.reset();
    }
}

TEST_F(TcpFault, APeerThatStopsReadingEndsTheConnectionWithoutBlockingTheSender) {
    ScriptedPeer peer({}, End::Hold, 4096);
    ASSERT_TRUE(Connect("127.0.0.1", std::to_string(peer.Port())));
    ASSERT_TRUE(PumpUntil([&] { return HasLine(kConnected); }));
    RelayRecord relay{};
    relay.id = 1100;
    relay.length = GameConnection::kMaxRelayData;
    // Far more than the library holds back (1 MiB) and the socket buffers together: every
    // send returns at once, and one of them is refused.
    int accepted = 0;
    while (accepted < 16000 && connection->SendRelay(relay)) ++accepted;
    EXPECT_LT(accepted, 16000);
    EXPECT_GT(accepted, (1 << 20) / 2048);
    ASSERT_TRUE(PumpUntil([&] { return HasLine(kLost); }));
    EXPECT_EQ(frame.lines, (std::vector<std::string>{kConnected, kLost}));
    EXPECT_EQ(Params(WM_NET_CLOSE), std::vector<WPARAM>{0});
    EXPECT_EQ(frame.countdowns, 1);
    EXPECT_FALSE(connection->SendRelay(relay));
    peer.Release();
}

struct FailedConnect {
    const char* host;
    const char* port;  // "open": a listening port; "closed": a port nobody listens on
};

TEST_F(TcpFault, AConnectThatCannotBeMadeIsReportedOnceAsAFailure) {
    // A port that is bound but not listening refuses, and no other test can take it meanwhile.
    const int bound = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(bound, reinterpret_cast<sockaddr*>(&addr), &len);
    const int closedPort = ntohs(addr.sin_port);
    ScriptedPeer listening({}, End::Close);
    const std::string open = std::to_string(listening.Port());
    const std::string closed = std::to_string(closedPort);
    for (const FailedConnect& c : {
             FailedConnect{"no.such.host.invalid", "open"},
             FailedConnect{"127.0.0.1", "closed"},
             FailedConnect{"127.0.0.1", "0"},
             FailedConnect{"127.0.0.1", "port"},
             FailedConnect{"127.0.0.1", "65536"},
             FailedConnect{"", "open"},
         }) {
        SCOPED_TRACE(std::string(c.host) + ":" + c.port);
        const std::string port = std::string(c.port) == "open"     ? open
                                 : std::string(c.port) == "closed" ? closed
                                                                   : c.port;
        ASSERT_TRUE(Connect(c.host, port));
        ASSERT_TRUE(PumpUntil([&] { return HasLine(kFailed); }));
        EXPECT_EQ(frame.lines, std::vector<std::string>{kFailed});
        EXPECT_EQ(frame.countdowns, 1);
        EXPECT_EQ(Params(WM_NET_CONNECT), std::vector<WPARAM>{0});
        EXPECT_FALSE(connection->SendLeave());
        connection->Disconnect();
        window.Drain();
        EXPECT_EQ(Params(WM_NET_CLOSE).size(), 0u);
        EXPECT_EQ(Params(WM_NET_PACKET).size(), 0u);
    }
    // The listening peer was never reached by the failures above; it ends with this one.
    ASSERT_TRUE(Connect("127.0.0.1", open));
    ASSERT_TRUE(PumpUntil([&] { return listening.Done(); }));
    connection.reset();
    close(bound);
}

enum class Ending { Disconnect, Destroy };

TEST_F(TcpFault, LeavingWhileAConnectOrAReadIsPendingReturnsAndLeavesNothing) {
    // A listener with a backlog of 0 that holds one connection nobody accepts: the kernel
    // drops the next handshake, so that connect stays pending.
    const int full = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(full, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(full, 0);
    socklen_t len = sizeof addr;
    getsockname(full, reinterpret_cast<sockaddr*>(&addr), &len);
    const int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string fullPort = std::to_string(ntohs(addr.sin_port));

    for (const Ending ending : {Ending::Disconnect, Ending::Destroy}) {
        SCOPED_TRACE(ending == Ending::Disconnect ? "disconnect" : "destroy");
        // Connecting.
        ASSERT_TRUE(Connect("127.0.0.1", fullPort));
        auto start = std::chrono::steady_clock::now();
        if (ending == Ending::Disconnect) {
            connection->Disconnect();
        } else {
            session.reset();
            connection.reset();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);  // the connect waits 20 s
        window.Drain();
        EXPECT_EQ(window.seen.size(), 0u);
        EXPECT_EQ(frame.lines.size(), 0u);

        // Connected, waiting for a server that never speaks.
        ScriptedPeer silent({{true, Packet(1, Hex("01 00 00 00")), "hello"}}, End::AwaitEof);
        ASSERT_TRUE(Connect("127.0.0.1", std::to_string(silent.Port())));
        ASSERT_TRUE(PumpUntil([&] { return silent.StepsPlayed() == 1; })) << silent.Failure();
        start = std::chrono::steady_clock::now();
        if (ending == Ending::Disconnect) {
            connection->Disconnect();
        } else {
            session.reset();
            connection.reset();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        ASSERT_TRUE(PumpUntil([&] { return silent.Done(); }));
        EXPECT_TRUE(silent.SawEof());
        window.Drain();
        EXPECT_EQ(frame.lines, std::vector<std::string>{kConnected});
        EXPECT_EQ(Params(WM_NET_CLOSE).size(), 0u);
        EXPECT_EQ(frame.countdowns, 0);
    }
    close(filler);
    close(full);
}

}  // namespace
