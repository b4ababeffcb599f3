// The network library module over real loopback TCP.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/module/Module.h"
#include "platform/net/NetSocket.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A listening socket on 127.0.0.1 with blocking accepted connections.
class Listener {
public:
    // The buffer size is set before listen so that accepted connections inherit it. A small one
    // makes the sender run into a full peer early; 0 keeps the system's default.
    explicit Listener(int receiveBuffer = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        // The port stays 0, which lets the system choose a free one; getsockname then reads it
        // back. Tests can therefore run side by side without agreeing on ports.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // From here the system completes connections by itself, so a client can be connected
        // before Accept is called. The tests rely on this, as they connect and accept on one
        // thread.
        listen(fd_, 4);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~Listener() {
        if (peer_ >= 0) close(peer_);
        close(fd_);
    }
    int Port() const { return port_; }
    // Waits at most five seconds and returns -1 when no client comes. The descriptor stays owned
    // by the listener, so tests use it but do not close it.
    int Accept() {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) return -1;
        peer_ = accept(fd_, nullptr, nullptr);
        return peer_;
    }
    void ClosePeer() {
        close(peer_);
        // Keeps the destructor from closing the same number again, which might belong to another
        // descriptor by then.
        peer_ = -1;
    }
    // Blocks until n bytes have come. When the connection ends or fails first it returns the
    // shorter part, which makes the caller's comparison fail.
    Bytes ReadExactly(std::size_t n) {
        Bytes out(n);
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = recv(peer_, out.data() + got, n - got, 0);
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        out.resize(got);
        return out;
    }

private:
    int fd_ = -1;
    int peer_ = -1;
    int port_ = 0;
};

// Collects the events that the socket reports from its own thread. Each handler works under the
// mutex and wakes Wait, except an OnReceive that takes no data, so a test cannot wait for that
// one.
class RecordingSink : public SocketSink {
public:
    void OnReceive(NetSocket* socket) override {
        std::lock_guard lock(mutex_);
        ++receiveEvents;
        eventThread = std::this_thread::get_id();
        if (!takeData) return;
        std::uint8_t buffer[1000];
        // One read of at most 1000 bytes per event. If more is waiting, the socket has to report
        // again, or the data would stay incomplete.
        const int n = socket->Recv(buffer, sizeof buffer, 0);
        if (n > 0) data.insert(data.end(), buffer, buffer + n);
        changed_.notify_all();
    }
    void OnConnect(NetSocket* socket, int error) override {
        std::lock_guard lock(mutex_);
        connectError = error;
        ++connects;
        changed_.notify_all();
    }
    void OnClose(NetSocket* socket, int error) override {
        std::lock_guard lock(mutex_);
        closeError = error;
        ++closes;
        // The socket pointer is not used after this. The lines that follow touch only the sink,
        // which therefore has to outlive the event.
        if (destroyOnClose) socket->Destroy();
        changed_.notify_all();
    }
    // Checks the predicate under the mutex, so it may read the fields directly. Returns false if
    // it still does not hold after the timeout. The caller must not hold the mutex already.
    template <class Pred>
    bool Wait(Pred pred, std::chrono::milliseconds timeout = 5000ms) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, pred);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int connects = 0, closes = 0, receiveEvents = 0;
    // -1 means that no event has come yet, since 0 is the value for success.
    int connectError = -1, closeError = -1;
    bool takeData = true;
    bool destroyOnClose = false;
    Bytes data;
    std::thread::id eventThread;
};

class CorvaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
        ASSERT_TRUE(module_.Open(std::string(dir ? dir : ".") + "/Corvane.so"))
            << module_.LastError();
        startup_ = module_.Entry<QVZStartupProc>("QVZStartup");
        create_ = module_.Entry<QVZInterfaceProc>("QVZInterface");
        cleanup_ = module_.Entry<QVZCleanupProc>("QVZCleanup");
        ASSERT_TRUE(startup_ && create_ && cleanup_);
    }
    void TearDown() override {
        // The socket goes before the library clean-up. A test that destroys its socket itself has
        // to set socket_ to null, or it would be destroyed a second time here.
        if (socket_) socket_->Destroy();
        // TearDown also runs after a failed SetUp. started_ is false then, so the null entry
        // pointer is not called.
        if (started_) cleanup_();
    }
    NetSocket* Start(RecordingSink& sink) {
        // One start-up per test, matched by the one clean-up in TearDown.
        if (!started_) startup_();
        started_ = true;
        socket_ = create_(kNetInterfaceVersion, 0);
        // The sink is set before the test can call Connect, so the connect event cannot be missed.
        if (socket_) socket_->SetSink(&sink);
        return socket_;
    }

    platform::Module module_;
    QVZStartupProc startup_ = nullptr;
    QVZInterfaceProc create_ = nullptr;
    QVZCleanupProc cleanup_ = nullptr;
    // Declared before the socket's users: it outlives the socket, which TearDown destroys.
    RecordingSink sink;
    NetSocket* socket_ = nullptr;
    bool started_ = false;
};

TEST_F(CorvaneTest, SocketsNeedStartupAndTheKnownInterface) {
    // Before start-up even the right version gives no socket.
    EXPECT_EQ(create_(kNetInterfaceVersion, 0), nullptr);
    startup_();
    started_ = true;
    EXPECT_EQ(create_(65536, 0), nullptr);
    EXPECT_EQ(create_(kNetInterfaceVersion, 1), nullptr);
    NetSocket* s = create_(kNetInterfaceVersion, 0);
    ASSERT_NE(s, nullptr);
    s->Destroy();
}

TEST_F(CorvaneTest, FailedConnectReportsAnErrorAndNoClose) {
    int closedPort;
    {
        // Takes a free port and releases it at the end of the block, so that nothing should be
        // listening there when the connect is tried.
        Listener l;
        closedPort = l.Port();
    }
    // A refused port, port 0 and a number beyond 16 bits all have to fail in the same way.
    for (int port : {closedPort, 0, 70000}) {
        SCOPED_TRACE(port);
        // Hides the fixture's sink and lives for one round only, which is why the socket is
        // destroyed before the round ends.
        RecordingSink sink;
        NetSocket* s = Start(sink);
        ASSERT_NE(s, nullptr);
        // True means only that the attempt was started, even for port 70000. The failure arrives
        // through OnConnect.
        EXPECT_TRUE(s->Connect(port, "127.0.0.1"));
        EXPECT_FALSE(s->Connect(port, "127.0.0.1"));  // one connect per object
        ASSERT_TRUE(sink.Wait([&] { return sink.connects == 1; }));
        EXPECT_NE(sink.connectError, 0);
        EXPECT_EQ(s->Send("x", 1, 0), -1);
        // Leaves time for a close event that should not come, as there is nothing to wait for.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(sink.closes, 0);
        s->Destroy();
        socket_ = nullptr;
    }
}

TEST_F(CorvaneTest, ReceivesOnItsOwnThreadAndReportsThePeersClose) {
    Listener l;
    NetSocket* s = Start(sink);
    ASSERT_TRUE(s->Connect(l.Port(), "localhost"));
    const int peer = l.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(sink.Wait([&] { return sink.connects == 1; }));
    EXPECT_EQ(sink.connectError, 0);

    Bytes sent;
    for (int i = 0; i < 3000; ++i) sent.push_back(static_cast<std::uint8_t>(i * 13));
    // Four pieces of 700 bytes and one of 200. The short pauses make it likely that they arrive as
    // several receive events.
    for (std::size_t at = 0; at < sent.size(); at += 700) {
        ASSERT_GT(send(peer, sent.data() + at, std::min<std::size_t>(700, sent.size() - at), 0), 0);
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(sink.Wait([&] { return sink.data.size() == sent.size(); }));
    EXPECT_EQ(sink.data, sent);
    EXPECT_NE(sink.eventThread, std::this_thread::get_id());

    // The client has sent nothing, so the peer closes with no unread data and the connection ends
    // in order. Unread data could turn the close into a reset and give an error.
    l.ClosePeer();
    ASSERT_TRUE(sink.Wait([&] { return sink.closes == 1; }));
    EXPECT_EQ(sink.closeError, 0);
    EXPECT_EQ(s->Send("x", 1, 0), -1);
}

TEST_F(CorvaneTest, SendsAreAllOrNothingAndKeepTheirOrder) {
    // A small receive buffer fills early, so most of the data has to wait on the sending side.
    Listener l(4096);
    NetSocket* s = Start(sink);
    ASSERT_TRUE(s->Connect(l.Port(), "127.0.0.1"));
    ASSERT_GE(l.Accept(), 0);
    ASSERT_TRUE(sink.Wait([&] { return sink.connects == 1; }));

    // The peer reads nothing yet: far more than the socket buffers hold is accepted whole.
    Bytes expected;
    const int chunk = 2000;
    for (int i = 0; i < 300; ++i) {
        Bytes packet(chunk);
        // Each packet starts one value higher than the one before, so neighbouring packets in the
        // wrong order would be noticed.
        for (int k = 0; k < chunk; ++k) packet[k] = static_cast<std::uint8_t>(i + k);
        // 300 packets make 600000 bytes. Each call has to take its whole packet at once, although
        // nobody is reading yet.
        ASSERT_EQ(s->Send(packet.data(), chunk, 0), chunk) << "packet " << i;
        expected.insert(expected.end(), packet.begin(), packet.end());
    }
    EXPECT_EQ(l.ReadExactly(expected.size()), expected);
}

TEST_F(CorvaneTest, APeerThatStopsReadingEndsTheConnection) {
    Listener l(4096);
    NetSocket* s = Start(sink);
    ASSERT_TRUE(s->Connect(l.Port(), "127.0.0.1"));
    ASSERT_GE(l.Accept(), 0);
    ASSERT_TRUE(sink.Wait([&] { return sink.connects == 1; }));
    Bytes block(64 * 1024, 0x5A);
    int result = 0;
    // What may wait unsent has to have a limit. The test before gets 600000 bytes accepted; here
    // up to 6553600 are offered, and the loop ends at the first refusal.
    for (int i = 0; i < 100 && result >= 0; ++i) result = s->Send(block.data(), 65536, 0);
    EXPECT_EQ(result, -1);
    ASSERT_TRUE(sink.Wait([&] { return sink.closes == 1; }));
    EXPECT_NE(sink.closeError, 0);
}

TEST_F(CorvaneTest, ASinkThatTakesNothingIsNotCalledInALoop) {
    Listener l;
    sink.takeData = false;
    NetSocket* s = Start(sink);
    ASSERT_TRUE(s->Connect(l.Port(), "127.0.0.1"));
    const int peer = l.Accept();
    ASSERT_TRUE(sink.Wait([&] { return sink.connects == 1; }));
    ASSERT_EQ(send(peer, "abcdef", 6, 0), 6);
    // Long enough for many events if the unread bytes were reported over and over.
    std::this_thread::sleep_for(200ms);
    {
        std::lock_guard lock(sink.mutex_);
        EXPECT_EQ(sink.receiveEvents, 1);
        // Set before the Recv below, because events start again with that call and the next one
        // should take its data.
        sink.takeData = true;
    }
    // Asking with room resumes the events.
    std::uint8_t buffer[3];
    // Takes "abc" on the test's thread and leaves "def", so the sink has to end up with five bytes
    // once "gh" has arrived.
    EXPECT_EQ(s->Recv(buffer, 3, 0), 3);
    ASSERT_EQ(send(peer, "gh", 2, 0), 2);
    ASSERT_TRUE(sink.Wait([&] { return sink.data.size() == 5; }));
    EXPECT_EQ(std::string(sink.data.begin(), sink.data.end()), "defgh");
}

TEST_F(CorvaneTest, DestroyFromItsOwnEvent) {
    Listener l;
    // Makes OnClose call Destroy on the socket's own thread, where waiting for that thread to end
    // would never finish.
    sink.destroyOnClose = true;
    NetSocket* s = Start(sink);
    ASSERT_TRUE(s->Connect(l.Port(), "127.0.0.1"));
    ASSERT_GE(l.Accept(), 0);
    ASSERT_TRUE(sink.Wait([&] { return sink.connects == 1; }));
    l.ClosePeer();
    ASSERT_TRUE(sink.Wait([&] { return sink.closes == 1; }));
    socket_ = nullptr;  // freed by its own thread
    // Gives that thread time to finish before TearDown calls the library clean-up.
    std::this_thread::sleep_for(50ms);
}

TEST_F(CorvaneTest, DestroyWhileConnectingReturnsPromptly) {
    NetSocket* s = Start(sink);
    // A non-routable address keeps the connect pending.
    ASSERT_TRUE(s->Connect(9, "10.255.255.1"));
    const auto start = std::chrono::steady_clock::now();
    s->Destroy();
    socket_ = nullptr;
    // Destroy has to break off the pending connect instead of waiting for the system's own
    // timeout, which can be far longer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

}  // namespace
