#include "frame/net/GameConnection.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "config/BuildSettings.h"
#include "engine/core/Log.h"
#include "engine/gfx/LittleEndian.h"
#include "frame/net/NetLibrary.h"
#include "frame/net/NetTexts.h"
#include "platform/win/Message.h"
#include "platform/win/Text.h"

using namespace core;

namespace {

constexpr int kHelloCapacity = 8;
constexpr int kAckCapacity = 5;
constexpr int kVersionCapacity = 8;
constexpr int kLoginCapacity = 48;
constexpr int kKeepAliveCapacity = 6;
constexpr int kLeaveCapacity = 5;
constexpr int kRelayCapacity = 3080;

}  // namespace

GameConnection::GameConnection(QVZInterfaceProc createSocket) : createSocket_(createSocket) {
    std::memset(sendBuffer_, 0, sizeof sendBuffer_);
    std::memset(recvBuffer_, 0, sizeof recvBuffer_);
}

GameConnection::~GameConnection() {
    Disconnect();
}

bool GameConnection::Connect(HWND notify, const char* host, const char* portText) {
    Disconnect();
    QVZInterfaceProc create = createSocket_ ? createSocket_ : GetSocketInterface();
    NetSocket* socket = create ? create(kNetInterfaceVersion, 0) : nullptr;
    if (!socket) {
        LogPrintf(0, "Can't create socket!");
        return false;
    }
    recvFill_ = 0;
    protocolError_ = false;
    queueFault_ = false;
    connected_ = false;
    socket_ = socket;
    notifyWindow_ = notify;
    socket->SetSink(this);
    socket->Connect(portText ? std::atoi(portText) : 0, host ? host : "");
    return true;
}

void GameConnection::Disconnect() {
    NetSocket* socket = socket_;
    if (!socket) return;
    socket_ = nullptr;
    connected_ = false;
    closing_ = true;
    // The network thread may be waiting for this thread to take a packet. The socket is
    // stopped on a helper thread while this one keeps running sent messages, so the two
    // never wait for each other; those packets find no socket and are ignored.
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
    std::thread stopper([&] {
        socket->Destroy();
        std::lock_guard lock(mutex);
        stopped = true;
        changed.notify_all();
    });
    std::unique_lock lock(mutex);
    while (!stopped) {
        lock.unlock();
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        lock.lock();
        changed.wait_for(lock, std::chrono::milliseconds(1), [&] { return stopped; });
    }
    lock.unlock();
    stopper.join();
    closing_ = false;
    // What the old socket posted and the main thread has not taken yet belongs to it alone.
    MSG stale;
    while (notifyWindow_ &&
           PeekMessageA(&stale, notifyWindow_, WM_NET_CONNECT, WM_NET_CLOSE, PM_REMOVE)) {
    }
}

void GameConnection::QueuePacket(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) {
    if (length == 0 || length > PacketRecord::kMaxData || !data) return;
    std::lock_guard lock(queueLock_);
    if (deferredQueue_.size() >= kMaxQueuedRecords) {
        if (!queueFault_.exchange(true)) {
            LogPrintf(0, "Deferred queue full (%zu records): connection closed.",
                      deferredQueue_.size());
            PostMessageA(notifyWindow_, WM_NET_CLOSE, 0, 0);
        }
        return;
    }
    std::unique_ptr<PacketRecord> record;
    if (!freeRecords_.empty()) {
        record = std::move(freeRecords_.front());
        freeRecords_.pop_front();
    } else {
        record = std::make_unique<PacketRecord>();
    }
    std::memset(record.get(), 0, sizeof(PacketRecord));
    record->id = id;
    record->length = length;
    std::memcpy(record->data, data, length);
    deferredQueue_.push_back(std::move(record));
}

const std::uint8_t* GameConnection::PeekPacket(std::uint16_t* id, std::uint16_t* length) {
    std::lock_guard lock(queueLock_);
    if (deferredQueue_.empty()) return nullptr;
    const PacketRecord& record = *deferredQueue_.front();
    if (id) *id = record.id;
    if (length) *length = record.length;
    return record.data;
}

void GameConnection::PopPacket() {
    std::lock_guard lock(queueLock_);
    if (deferredQueue_.empty()) return;
    freeRecords_.splice(freeRecords_.end(), deferredQueue_, deferredQueue_.begin());
}

template <class WritePayload>
bool GameConnection::SendPacket(std::uint16_t id, int capacity, WritePayload&& writePayload) {
    if (!socket_ || !connected_) return false;
    std::memset(sendBuffer_, 0, sizeof sendBuffer_);
    int size = 0;
    try {
        ByteStream out;
        out.InitWrite();
        // A capacity beyond the buffer is bounded by it, so no sender can write past it.
        out.Attach(sendBuffer_, std::min(capacity, kSendBufferSize));
        out.WriteU16(static_cast<std::uint16_t>(capacity));
        out.WriteU16(id);
        writePayload(out);
        size = out.Size();
        out.SeekWrite(0, ByteStream::kBegin);
        out.WriteU16(static_cast<std::uint16_t>(size - 4));
    } catch (const biosexception&) {
        return false;
    }
    if (!cipher_.Encrypt(sendBuffer_ + 4, sendBuffer_ + 4, size - 4, build_settings::kCipherIv, 0))
        return false;
    return SendAll(size);
}

bool GameConnection::SendAll(int size) {
    // A library that takes only part of a packet gets the rest, in order, so no truncated
    // packet is left on the wire while it keeps taking bytes.
    int sent = 0;
    while (sent < size) {
        const int n = socket_->Send(sendBuffer_ + sent, size - sent, 0);
        if (n <= 0) break;
        sent += n;
    }
    return sent == size;
}

bool GameConnection::SendIntMessage(std::uint32_t value) {
    return SendPacket(PM_HELLO, kHelloCapacity, [&](ByteStream& out) { out.WriteU32(value); });
}

int GameConnection::SendHello() {
    if (socket_) SendIntMessage(1);
    return 0;
}

bool GameConnection::SendAck() {
    return SendPacket(PM_ACK, kAckCapacity, [](ByteStream&) {});
}

bool GameConnection::SendClientVersion(std::uint32_t version) {
    return SendPacket(PM_VERSION, kVersionCapacity,
                      [&](ByteStream& out) { out.WriteU32(version); });
}

bool GameConnection::SendLogin(const LoginRecord& login) {
    return SendPacket(PM_LOGIN, kLoginCapacity, [&](ByteStream& out) {
        out.WriteBytes(login.account, sizeof login.account);
        out.WriteU32(login.userIdHigh);
        out.WriteU32(login.userIdLow);
        out.WriteU32(login.loginWord);
    });
}

bool GameConnection::SendKeepAlive(std::uint16_t value) {
    return SendPacket(PM_KEEPALIVE, kKeepAliveCapacity,
                      [&](ByteStream& out) { out.WriteU16(value); });
}

bool GameConnection::SendLeave() {
    return SendPacket(PM_LEAVE, kLeaveCapacity, [](ByteStream&) {});
}

bool GameConnection::SendRelay(const RelayRecord& relay) {
    // A record longer than the packet can carry is refused as a whole, never sent with a
    // length that its data does not have.
    if (relay.length > kMaxRelayData) return false;
    return SendPacket(PM_RELAY_OUT, kRelayCapacity, [&](ByteStream& out) {
        out.WriteU16(relay.id);
        out.WriteU16(relay.length);
        out.WriteBytes(relay.data, relay.length);
    });
}

void GameConnection::OnReceive(NetSocket* socket) {
    // After a protocol error nothing more is taken; the socket is closed from the main thread.
    if (protocolError_ || closing_ || queueFault_ || !socket) return;
    const int n = socket->Recv(recvBuffer_ + recvFill_, kRecvBufferSize - recvFill_, 0);
    if (n <= 0) return;
    recvFill_ += n;
    int pos = 0;
    batch_.clear();
    while (recvFill_ - pos >= 4) {
        const std::uint16_t length = gfx::Le16(recvBuffer_ + pos);
        const std::uint16_t id = gfx::Le16(recvBuffer_ + pos + 2);
        if (length > kMaxPayload) {
            // The packet can never fit the buffer: the stream cannot be followed any further.
            protocolError_ = true;
            break;
        }
        if (pos + 4 + length > recvFill_) break;
        batch_.push_back({id, length, pos + 4});
        pos += 4 + length;
    }
    // One hand-over for all of them: the main thread is woken once, not once per packet.
    if (!batch_.empty() && !closing_)
        platform::RunOnWindowThread(notifyWindow_, [this] { DeliverBatch(); });
    if (pos > 0) {
        std::memmove(recvBuffer_, recvBuffer_ + pos, static_cast<std::size_t>(recvFill_ - pos));
        recvFill_ -= pos;
    }
    if (protocolError_) ReportOverflow();
}

void GameConnection::ReportOverflow() {
    const std::string text = platform::Cp936ToUtf8(net_text::kTextBufferOverflow);
    std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
    LogPrintf(0, "%s", net_text::kTextBufferOverflow);
    PostMessageA(notifyWindow_, WM_NET_CLOSE, 0, 0);
}

void GameConnection::DeliverBatch() {
    // Each payload is deciphered only after the packets before it were handled: one of them
    // may have changed the key. Packets handed over before a disconnect still reach the
    // window and find no socket; after a queue fault none is handled.
    for (const Cut& cut : batch_) {
        if (queueFault_) break;
        Deliver(cut.id, recvBuffer_ + cut.offset, cut.length);
    }
}

void GameConnection::Deliver(std::uint16_t id, std::uint8_t* payload, std::uint16_t length) {
    cipher_.Decrypt(payload, payload, length, build_settings::kCipherIv, 0);
    // A text payload is terminated while it is handled; the byte is put back afterwards.
    const std::uint8_t following = payload[length];
    payload[length] = 0;
    SendMessageA(notifyWindow_, WM_NET_PACKET, (static_cast<WPARAM>(length) << 16) | id,
                 reinterpret_cast<LPARAM>(payload));
    payload[length] = following;
}

void GameConnection::OnConnect(NetSocket* socket, int error) {
    if (error == 0) {
        // The default key is in force before the main thread can send on this connection.
        cipher_.SetDefaultKey();
        connected_ = true;
        // Handed over like the packets, not posted: a posted result is taken only after
        // every hand-over waiting then, so a server that speaks at once would be answered
        // before the client's own greeting, perhaps under a key it had just sent. A result
        // that reaches the window during a disconnect finds no socket and is dropped.
        platform::RunOnWindowThread(notifyWindow_, [this] {
            if (socket_) SendMessageA(notifyWindow_, WM_NET_CONNECT, 1, 0);
        });
    } else {
        PostMessageA(notifyWindow_, WM_NET_CONNECT, 0, 0);
    }
}

void GameConnection::OnClose(NetSocket* socket, int error) {
    PostMessageA(notifyWindow_, WM_NET_CLOSE, error == 0 ? 1 : 0, 0);
}
