// The network library's socket object and the sink through which it reports. The library
// is the module "Corvane" (loaded at run time by name); its entry points:
//   QVZStartup ()                    once at start-up, before any socket is made
//   QVZInterface (65537, 0)          a new socket object, or null (65537 is interface 1.1,
//                                    0 the only flag set defined)
//   QVZCleanup ()                    once at shutdown
// Each socket runs its own I/O thread; every sink event is called on that thread, one at a
// time, never before Connect and never after Destroy has returned.
#pragma once

class NetSocket;

class SocketSink {
public:
    // Data can be received: the sink calls NetSocket::Recv. While it takes nothing (no call
    // with room), no further OnReceive comes until it calls Recv with room again.
    virtual void OnReceive(NetSocket* socket) {}
    // Not raised by this library.
    virtual void OnSendReady(NetSocket* socket) {}
    virtual void OnUrgentData(NetSocket* socket) {}
    // Result of NetSocket::Connect: 0 connected, otherwise an errno value. A failed connect
    // is not followed by OnClose.
    virtual void OnConnect(NetSocket* socket, int error) {}
    // The connection ended: 0 closed by the peer, otherwise an errno value.
    virtual void OnClose(NetSocket* socket, int error) {}

protected:
    ~SocketSink() = default;
};

class NetSocket {
public:
    // Stops the I/O thread (waiting for a running event to return, unless called from that
    // thread), closes the connection and frees the object.
    virtual void Destroy() = 0;
    virtual void SetSink(SocketSink* sink) = 0;
    // Starts connecting; the result arrives as SocketSink::OnConnect. False only when a
    // connect was already started on this object.
    virtual bool Connect(int port, const char* host) = 0;
    // All or nothing: returns `length` when the whole buffer was taken (what the system does
    // not take at once is queued and sent in order by the I/O thread), -1 when nothing was
    // (closed, failed, or the peer stopped reading: the connection is then closed).
    virtual int Send(const void* buffer, int length, int flags) = 0;
    // Bytes received, 0 or -1 when nothing was. Never blocks.
    virtual int Recv(void* buffer, int length, int flags) = 0;

protected:
    ~NetSocket() = default;
};

inline constexpr int kNetInterfaceVersion = 65537;

extern "C" {
using QVZStartupProc = int (*)();
using QVZInterfaceProc = NetSocket* (*)(int version, int flags);
using QVZCleanupProc = void (*)();
}
