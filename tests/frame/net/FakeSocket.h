// A scripted socket object: records what is sent (optionally taking only a few bytes per
// call), hands out scripted chunks on Recv and notes the room each Recv offers, and can
// wait for a thread of its own in Destroy the way the library waits for its I/O thread.
// Its events are raised by the test.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/NetSocket.h"

namespace nettest {

class FakeSocket : public NetSocket {
public:
    void Destroy() override {
        if (ioThread.joinable()) ioThread.join();
        ++destroyed;
    }
    void SetSink(SocketSink* s) override { sink = s; }
    bool Connect(int p, const char* h) override {
        port = p;
        host = h ? h : "(null)";
        ++connects;
        return true;
    }
    int Send(const void* buffer, int length, int) override {
        if (refuse) return -1;
        int n = maxPerCall > 0 && length > maxPerCall ? maxPerCall : length;
        if (budget >= 0) {
            if (budget == 0) return 0;
            if (n > budget) n = budget;
            budget -= n;
        }
        const auto* p = static_cast<const std::uint8_t*>(buffer);
        sent.insert(sent.end(), p, p + n);
        ++sendCalls;
        return n;
    }
    int Recv(void* buffer, int length, int) override {
        lastRecvRoom = length;
        rooms.push_back(length);
        if (chunks.empty() || length <= 0) return -1;
        std::vector<std::uint8_t>& c = chunks.front();
        const int n = static_cast<int>(c.size()) < length ? static_cast<int>(c.size()) : length;
        std::copy(c.begin(), c.begin() + n, static_cast<std::uint8_t*>(buffer));
        c.erase(c.begin(), c.begin() + n);
        if (c.empty()) chunks.pop_front();
        return n;
    }

    // Feeds one chunk and raises the receive event, as the library's thread would.
    void Arrive(std::vector<std::uint8_t> bytes) {
        chunks.push_back(std::move(bytes));
        sink->OnReceive(this);
    }

    SocketSink* sink = nullptr;
    int port = -1;
    std::string host;
    int connects = 0;
    std::vector<std::uint8_t> sent;
    int sendCalls = 0;
    int maxPerCall = 0;  // 0: all at once
    int budget = -1;     // total bytes still taken, -1 unlimited
    bool refuse = false;
    int destroyed = 0;
    int lastRecvRoom = -1;
    std::vector<int> rooms;  // the room given to every Recv
    std::deque<std::vector<std::uint8_t>> chunks;
    std::thread ioThread;
};

// The socket entry for GameConnection, handing out the one fake set here.
inline FakeSocket* g_fakeSocket = nullptr;
inline NetSocket* MakeFakeSocket(int version, int flags) {
    return version == kNetInterfaceVersion && flags == 0 ? g_fakeSocket : nullptr;
}

}  // namespace nettest
