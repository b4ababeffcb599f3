// The library's socket object: non-blocking TCP with one I/O thread that polls the socket
// and a wake-up descriptor, calls the sink's events and flushes what Send queued.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/NetSocket.h"

namespace corvane {

class TcpSocket final : public NetSocket {
public:
    // Bytes that Send may hold back while the peer does not read; a send beyond it closes
    // the connection.
    static constexpr std::size_t kMaxPending = 1 << 20;
    static constexpr int kConnectTimeoutMs = 20000;

    TcpSocket();

    void Destroy() override;
    void SetSink(SocketSink* sink) override;
    bool Connect(int port, const char* host) override;
    int Send(const void* buffer, int length, int flags) override;
    int Recv(void* buffer, int length, int flags) override;

private:
    ~TcpSocket();

    void Run(int port, std::string host);
    int ConnectTo(int port, const std::string& host);  // errno value, 0 on success
    void Loop();
    bool FlushLocked();  // false on a send error (error_ is set)
    // The end of Destroy, on the caller's thread or, when called from an event, on the I/O
    // thread as it leaves: what is still queued is tried once more, then the object is freed.
    void FlushAndDelete();
    void Wake();
    SocketSink* Sink();

    std::mutex mutex_;  // guards everything below but the thread and the atomics
    SocketSink* sink_ = nullptr;
    int fd_ = -1;
    int wakeFd_ = -1;
    std::vector<std::uint8_t> pending_;
    std::size_t pendingOffset_ = 0;
    bool eof_ = false;
    int error_ = 0;
    bool closed_ = false;
    bool connectStarted_ = false;
    bool readPaused_ = false;
    bool tookData_ = false;  // set by a Recv with room during OnReceive

    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> selfDelete_{false};
};

}  // namespace corvane
