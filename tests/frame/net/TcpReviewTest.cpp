// The whole login over real TCP through the network module: a scripted peer on 127.0.0.1
// compares every byte the client sends with packets framed and enciphered by hand.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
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
};

// Accepts one connection and plays the steps in order; a mismatch ends the script.
class ScriptedPeer {
public:
    explicit ScriptedPeer(std::vector<Step> steps) : steps_(std::move(steps)) {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
        thread_.join();
        close(listen_);
    }
    int Port() const { return port_; }
    bool Done() const { return done_; }
    std::string Failure() const { return failure_; }
    int StepsPlayed() const { return played_; }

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
                } else if (send(fd, s.bytes.data(), s.bytes.size(), MSG_NOSIGNAL) !=
                           static_cast<ssize_t>(s.bytes.size())) {
                    failure_ = std::string("cannot send ") + s.what;
                    break;
                }
                ++played_;
            }
            close(fd);
        }
        done_ = true;
    }

    std::vector<Step> steps_;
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

}  // namespace
