// The client's one connection to the game server. It drives a socket object of the network
// library, cuts the received bytes into packets in a fixed buffer, deciphers each payload
// and hands it synchronously to the main thread as WM_NET_PACKET (the network thread waits
// until it has been handled), hands a successful WM_NET_CONNECT over the same way (so that no
// packet overtakes it), posts a failed one and WM_NET_CLOSE, builds, enciphers and sends
// every outgoing packet, and keeps the deferred queue of inner records.
//
// Packet: u16 payload length, u16 message id (both little-endian, never enciphered), then
// the payload, enciphered with PacketCipher from the fixed initial vector.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "frame/net/PacketCipher.h"
#include "frame/net/PlatformProtocol.h"
#include "platform/net/NetSocket.h"
#include "platform/win/Sync.h"
#include "platform/win/WinTypes.h"

// An inner message waiting in a queue.
struct PacketRecord {
    static constexpr int kMaxData = 2048;
    std::uint16_t id;
    std::uint16_t length;
    std::uint8_t data[kMaxData];
};

class GameConnection : public SocketSink {
public:
    static constexpr int kRecvBufferSize = 10240;
    static constexpr int kMaxPayload = kRecvBufferSize - 4;
    static constexpr int kSendBufferSize = 2048;
    // Room for relay data: the send buffer less the header and the relay's id and length.
    static constexpr int kMaxRelayData = kSendBufferSize - 8;
    // Records the deferred queue holds at most (about 8 MiB): the frame takes one record per
    // frame, so a server that sends faster than that for minutes is not following the
    // protocol. A record beyond them ends the connection as a protocol fault rather than
    // dropping a record that the table's state depends on.
    static constexpr std::size_t kMaxQueuedRecords = 4096;

    // `createSocket` makes the socket objects; null takes the registered library entry
    // (GetSocketInterface) at each Connect.
    explicit GameConnection(QVZInterfaceProc createSocket = nullptr);
    virtual ~GameConnection();
    GameConnection(const GameConnection&) = delete;
    GameConnection& operator=(const GameConnection&) = delete;

    // Replaces any socket by a new one (created with 65537 and 0) that starts connecting to
    // host and the decimal port (a text that is no number gives 0); the result arrives as
    // WM_NET_CONNECT at `notify`. False, with "Can't create socket!" in the log, when no
    // socket object can be made.
    bool Connect(HWND notify, const char* host, const char* portText);
    // Destroys the socket without sending anything. Sent hand-overs that the network thread
    // is waiting on meanwhile are run on this (the main) thread and find no socket.
    void Disconnect();

    void SetKey(const std::uint8_t* bytes, std::uint16_t length) { cipher_.SetKey(bytes, length); }
    NetSocket* GetSocket() const { return socket_; }
    const PacketCipher& Cipher() const { return cipher_; }

    // Deferred queue of inner records (main thread). Records of length 0 or above 2048 are
    // not queued; a record that finds the queue full is not queued either, and the
    // connection then takes no more packets and reports its end (WM_NET_CLOSE 0). Peek gives the
    // first record's data (valid until Pop) or null, leaving id and length as they were.
    void QueuePacket(std::uint16_t id, const std::uint8_t* data, std::uint16_t length);
    const std::uint8_t* PeekPacket(std::uint16_t* id, std::uint16_t* length);
    void PopPacket();

    // Senders: true when the network library took every byte of the packet; nothing is
    // sent while there is no socket or it is not connected.
    bool SendIntMessage(std::uint32_t value);
    int SendHello();
    bool SendAck();
    bool SendClientVersion(std::uint32_t version);
    bool SendLogin(const LoginRecord& login);
    bool SendKeepAlive(std::uint16_t value);
    bool SendLeave();
    // Relay data beyond the send buffer's room (kMaxRelayData) is refused.
    bool SendRelay(const RelayRecord& relay);

    // Network thread events.
    void OnReceive(NetSocket* socket) override;
    void OnConnect(NetSocket* socket, int error) override;
    void OnClose(NetSocket* socket, int error) override;

private:
    template <class WritePayload>
    bool SendPacket(std::uint16_t id, int capacity, WritePayload&& writePayload);
    bool SendAll(int size);
    // Main thread: deciphers and handles each packet of the batch in order.
    void DeliverBatch();
    void Deliver(std::uint16_t id, std::uint8_t* payload, std::uint16_t length);
    void ReportOverflow();

    QVZInterfaceProc createSocket_;
    PacketCipher cipher_;
    std::uint8_t sendBuffer_[kSendBufferSize];
    NetSocket* socket_ = nullptr;
    HWND notifyWindow_ = nullptr;
    std::atomic<bool> connected_{false};
    std::atomic<bool> closing_{false};
    std::atomic<bool> queueFault_{false};  // the deferred queue overflowed

    // Network thread only; the main thread uses them during a hand-over, while the network
    // thread waits for it.
    std::uint8_t recvBuffer_[kRecvBufferSize + 1];  // + the zero written after a payload
    int recvFill_ = 0;
    bool protocolError_ = false;
    struct Cut {
        std::uint16_t id;
        std::uint16_t length;
        int offset;  // of the payload in recvBuffer_
    };
    std::vector<Cut> batch_;  // the complete packets of the current receive

    CRITICAL_SECTION queueLock_;
    std::list<std::unique_ptr<PacketRecord>> deferredQueue_;
    std::list<std::unique_ptr<PacketRecord>> freeRecords_;
};
