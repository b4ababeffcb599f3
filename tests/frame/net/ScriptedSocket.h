// A socket object whose receive side is a script of chunks and whose send side records
// the bytes; its events are raised by the test, on the test's thread.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/net/NetSocket.h"

namespace review {

class ScriptedSocket : public NetSocket {
public:
    void Destroy() override { ++destroyed; }
    void SetSink(SocketSink* s) override { sink = s; }
    bool Connect(int p, const char* h) override {
        port = p;
        host = h ? h : "(null)";
        ++connects;
        return true;
    }
    int Send(const void* buffer, int length, int) override {
        const auto* p = static_cast<const std::uint8_t*>(buffer);
        sent.insert(sent.end(), p, p + length);
        return length;
    }
    int Recv(void* buffer, int length, int) override {
        rooms.push_back(length);
        if (script.empty() || length <= 0) return -1;
        std::vector<std::uint8_t>& chunk = script.front();
        const int n = std::min<int>(length, static_cast<int>(chunk.size()));
        std::copy(chunk.begin(), chunk.begin() + n, static_cast<std::uint8_t*>(buffer));
        chunk.erase(chunk.begin(), chunk.begin() + n);
        if (chunk.empty()) script.pop_front();
        return n;
    }
    // One chunk arrives and the receive event is raised.
    void Arrive(std::vector<std::uint8_t> chunk) {
        script.push_back(std::move(chunk));
        sink->OnReceive(this);
    }

    SocketSink* sink = nullptr;
    int port = -1;
    std::string host;
    int connects = 0;
    int destroyed = 0;
    std::vector<std::uint8_t> sent;
    std::vector<int> rooms;  // the room given to every Recv
    std::deque<std::vector<std::uint8_t>> script;
};

// The socket entry handed to GameConnection: gives out `g_socket` for 65537 and 0 only.
inline ScriptedSocket* g_socket = nullptr;
inline NetSocket* CreateScripted(int version, int flags) {
    return version == 65537 && flags == 0 ? g_socket : nullptr;
}

}  // namespace review
