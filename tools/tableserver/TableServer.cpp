/*
 * Listens on loopback and answers each client from one Scenario. The accept thread creates a
 * Connection per client, whose own thread reads, splits, records and dispatches packets, while
 * script, flood and table session may write to the same socket. Writers share the connection's
 * sendMutex; mutex_ guards the connection list, the received packets and the closed count, and
 * changed_ wakes the waiting callers. Connections stay in the list until the server object goes,
 * so pointers to them outlive the lock. SetLog belongs before Start, because the threads read the
 * log function without a lock.
 */
#include "tools/tableserver/TableServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "config/BuildSettings.h"

namespace tableserver {

// The order of the builder calls is the wire layout, so fields cannot be regrouped here without
// changing the format.
Bytes NoticePayload(const Notice& n) {
    PayloadBuilder b;
    b.U8(n.kind).String(n.title).String(n.text).U32(n.valueA).U8(n.valueB).U32(n.valueC);
    b.String(n.extra).U8(n.flag);
    return b.Take();
}

Bytes LoginResultPayload(std::uint8_t result, std::uint32_t serverVersion, const Notice& notice) {
    PayloadBuilder b;
    b.U8(result).U32(serverVersion);
    // Only results 1 to 3 carry a notice; for any other result the payload ends after the version.
    if (result >= 1 && result <= 3) {
        const Bytes noticeBytes = NoticePayload(notice);
        b.Raw(noticeBytes.data(), noticeBytes.size());
    }
    return b.Take();
}

Bytes ServerTextPayload(std::uint8_t kind, std::string_view text, bool escapedPrefix) {
    PayloadBuilder b;
    b.U8(kind).U32(0).U32(0).U32(0);
    if (escapedPrefix) {
        b.EscapedString(text);
    } else {
        b.String(text);
    }
    return b.Take();
}

Bytes RelayPayload(std::uint16_t innerId, const Bytes& data) {
    PayloadBuilder b;
    // The length field has 16 bits, so data must not exceed 65535 bytes. One data byte gives a
    // payload of five bytes: id, length 1, then the byte.
    b.U16(innerId).U16(static_cast<std::uint16_t>(data.size())).Raw(data.data(), data.size());
    return b.Take();
}

Bytes KeyPayload(const Bytes& key) {
    PayloadBuilder b;
    // The length goes out as a single byte, which limits a key to 255 bytes.
    b.U8(static_cast<std::uint8_t>(key.size())).Raw(key.data(), key.size());
    return b.Take();
}

Login ParseLogin(const Bytes& payload) {
    PayloadParser p(payload);
    Login login;
    // The reads must follow the wire order: 32 bytes of account and three 32-bit words, 44 bytes
    // in all.
    login.account = p.Fixed(32);
    login.userIdHigh = p.U32();
    login.userIdLow = p.U32();
    login.loginWord = p.U32();
    return login;
}

// State of one client, used by its own thread, the script and flood threads and the threads of
// outside callers. The descriptor is closed only in Stop, after those threads are joined; until
// then a connection is ended with shutdown, so no thread can hit a descriptor number that has been
// reused.
struct TableServer::Connection {
    int number = 0;
    int fd = -1;
    std::thread thread;
    std::mutex sendMutex;  // guards key and the writes
    Bytes key;
    PacketSplitter splitter;
    // Guarded by sendMutex like the key. Once false, WriteAll refuses without touching the socket.
    bool open = true;
    // -1 means no rounds are running; otherwise the number of answers so far. Only the
    // connection's own thread touches it, so it needs no lock.
    int greetingsAnswered = -1;  // counting while the greeting rounds run
    std::mutex floodMutex;       // guards flood: started and joined from different threads
    std::thread flood;           // writes the relay flood
    std::unique_ptr<TableSession> session;
    std::thread scriptThread;
    std::mutex scriptMutex;  // guards ended for the script's waits
    std::condition_variable scriptWake;
    bool ended = false;
    Login login;
};

TableServer::TableServer(Scenario scenario) : scenario_(std::move(scenario)) {}

TableServer::~TableServer() {
    Stop();
}

void TableServer::Log(const std::string& line) {
    if (log_) log_(line);
}

std::uint16_t TableServer::Start(std::uint16_t port) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Both the accept loop and every connection thread poll this descriptor, so one write to it
    // wakes them all.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (listenFd_ < 0 || wakeFd_ < 0) throw WireError("socket: " + std::string(strerror(errno)));
    const int on = 1;
    // Lets a fixed port be bound again while connections of an earlier run still linger in
    // TIME_WAIT.
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 8) != 0)
        throw WireError("bind: " + std::string(strerror(errno)));
    socklen_t len = sizeof addr;
    // With port 0 the kernel picks the port, so the real number has to be read back from the
    // socket.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptThread_ = std::thread(&TableServer::AcceptLoop, this);
    return port_;
}

// Does nothing before Start or on a second call, so the destructor may follow an explicit Stop.
// stopping_ is not reset, so an object serves for one Start and one Stop.
void TableServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || listenFd_ < 0) return;
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    // Nobody reads the counter back, so the descriptor stays readable and also stops threads that
    // reach their poll later.
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
    // The accept thread goes first: after this no connection can be added, and the list copied
    // below is complete.
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<Connection*> all;
    {
        std::lock_guard lock(mutex_);
        for (auto& c : connections_) all.push_back(c.get());
    }
    // Joined without mutex_, because Serve takes that mutex on its way out and would otherwise
    // deadlock with this loop.
    for (Connection* c : all)
        if (c->thread.joinable()) c->thread.join();
    for (Connection* c : all) JoinFlood(*c);  // a flood asked for after the connection ended
    for (Connection* c : all)
        if (c->fd >= 0) close(c->fd);
    close(listenFd_);
    close(wakeFd_);
    listenFd_ = wakeFd_ = -1;
}

void TableServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        // When poll was interrupted, revents still holds the zeros set above, so the loop simply
        // goes round again.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Many small records follow each other: without this each waits for the peer's ack.
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const auto ms = scenario_.sendTimeout.count();
        // Splits milliseconds into seconds and microseconds: 1500 ms becomes 1 s and 500000 us. A
        // limit of zero would mean no timeout to the socket.
        const timeval limit{static_cast<time_t>(ms / 1000),
                            static_cast<suseconds_t>(ms % 1000 * 1000)};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        std::lock_guard lock(mutex_);
        auto connection = std::make_unique<Connection>();
        // Numbers count from 1 in order of acceptance and are not reused, since ended connections
        // stay in the list.
        connection->number = static_cast<int>(connections_.size()) + 1;
        connection->fd = fd;
        // The connection starts under the built-in 32-byte key; SendOn replaces it once the key
        // packet is out.
        connection->key.assign(build_settings::kCipherDefaultKey,
                               build_settings::kCipherDefaultKey + 32);
        // The reference stays good when the vector grows, because the vector holds pointers and
        // the Connection itself does not move.
        Connection& c = *connection;
        connections_.push_back(std::move(connection));
        c.thread = std::thread(&TableServer::Serve, this, std::ref(c));
        changed_.notify_all();
    }
}

// The caller holds sendMutex, so the bytes of two writers do not mix. False means that not
// everything was written, though a first part may already have gone out.
bool TableServer::WriteAll(Connection& c, const Bytes& bytes) {
    if (!c.open) return false;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; the default SIGPIPE
        // would end the process.
        const ssize_t n = send(c.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            // The socket is blocking, so EAGAIN here means that the send timeout set in AcceptLoop
            // ran out.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The peer stopped reading: drop it rather than wait for ever.
                Log("connection " + std::to_string(c.number) + " stopped reading");
                c.open = false;
                // The shutdown also wakes the connection thread's poll, and Serve then does the
                // rest of the tidying.
                shutdown(c.fd, SHUT_RDWR);
            }
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Enciphers and writes under one lock, so a packet cannot be encoded with a key that another
// thread replaces before it is written.
bool TableServer::SendOn(Connection& c, const Packet& packet) {
    std::lock_guard lock(c.sendMutex);
    if (!WriteAll(c, EncodePacket(c.key, packet))) return false;
    // The key packet itself has already gone out under the old key. A key of another length is
    // sent but not installed, and a failed write leaves the old key in place.
    if (packet.id == kKey &&
        (scenario_.key.size() == 16 || scenario_.key.size() == 24 || scenario_.key.size() == 32))
        c.key = scenario_.key;  // both directions use the new key from the next packet on
    return true;
}

// Runs on the connection's thread, and only for Behaviour::Normal. A client is taken from greeting
// to key, version, login result and login by its own messages; no step checks that the earlier
// ones took place.
void TableServer::Handle(Connection& c, const Packet& packet) {
    switch (packet.id) {
        case kHello:
            SendOn(c, {kHello, PayloadBuilder().U32(1).Take()});
            break;
        case kAck:
            // The same message has two uses: outside the greeting rounds it is answered with the
            // key, during them it is counted. With three rounds OnLogin sends the first greeting,
            // answers 1 and 2 each bring another, and answer 3 ends the rounds and starts the
            // flood.
            if (c.greetingsAnswered < 0) {
                SendOn(c, {kKey, KeyPayload(scenario_.key)});
            } else if (++c.greetingsAnswered < scenario_.greetingRounds) {
                SendOn(c, {kHello, PayloadBuilder().U32(1).Take()});
            } else {
                c.greetingsAnswered = -1;
                Log("greeting rounds answered: " + std::to_string(scenario_.greetingRounds));
                SendRelayFlood(c, scenario_.relayFlood);
            }
            break;
        case kVersion: {
            std::uint32_t version = 0;
            try {
                // A payload too short for the number leaves version 0, which is refused whenever
                // the scenario demands a version.
                version = PayloadParser(packet.payload).U32();
            } catch (const WireError&) {
            }
            const bool refused = scenario_.clientVersion != 0 && version != scenario_.clientVersion;
            Log("client version " + std::to_string(version) + (refused ? " refused" : ""));
            SendOn(c,
                   {kLoginResult, LoginResultPayload(refused ? 1 : scenario_.loginResult,
                                                     scenario_.serverVersion, scenario_.notice)});
            break;
        }
        case kLogin:
            // These go out before the greeting rounds, the table and the script, and again for
            // each repeated login.
            for (const Packet& p : scenario_.afterLogin) SendOn(c, p);
            OnLogin(c, packet);
            break;
        case kRelayOut:
            OnRelayOut(c, packet);
            break;
        // Other messages, keep-alives among them, get no answer; Serve has already recorded them,
        // and it deals with the leave message itself.
        default:
            break;
    }
}

// Returns as soon as the request is passed on; the log line of the flood thread tells whether all
// of it was written.
bool TableServer::FloodRelays(int count) {
    Connection* c = Newest();
    if (!c || count <= 0) return false;
    SendRelayFlood(*c, count);
    return true;
}

void TableServer::SendRelayFlood(Connection& c, int count) {
    if (count <= 0) return;
    Bytes wire;
    {
        std::lock_guard lock(c.sendMutex);
        const Packet relay{kRelayIn, RelayPayload(1100, {0x7E})};
        // One relay is enciphered once and its bytes are copied, so the whole flood uses the key
        // in force now. sendMutex is held because SendOn may change that key.
        const Bytes one = EncodePacket(c.key, relay);
        wire.reserve(one.size() * static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) wire.insert(wire.end(), one.begin(), one.end());
    }
    // Written from a thread of its own in pieces, so the connection goes on reading and
    // sending meanwhile.
    std::lock_guard lock(c.floodMutex);
    // The thread object stays joinable after it has finished, until JoinFlood takes it. A
    // connection therefore has one flood, and later requests are ignored.
    if (c.flood.joinable()) return;
    c.flood = std::thread([this, &c, count, wire = std::move(wire)] {
        constexpr std::size_t kPiece = 65536;
        bool sent = true;
        // The last piece is cut to what is left: 100000 bytes go as 65536 and 34464. The first
        // failed write ends the loop.
        for (std::size_t at = 0; sent && at < wire.size(); at += kPiece)
            sent = SendRaw(c, Bytes(wire.begin() + static_cast<std::ptrdiff_t>(at),
                                    wire.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min(at + kPiece, wire.size()))));
        Log("relay flood of " + std::to_string(count) + (sent ? " sent" : " cut off"));
    });
}

// Takes the thread out under the lock and joins it outside, so a flood request need not wait for a
// long write. Serve and Stop may both call this; the second finds an empty thread and returns.
void TableServer::JoinFlood(Connection& c) {
    std::thread flood;
    {
        std::lock_guard lock(c.floodMutex);
        flood = std::move(c.flood);
    }
    if (flood.joinable()) flood.join();
}

void TableServer::OnLogin(Connection& c, const Packet& packet) {
    if (scenario_.greetingRounds > 0) {
        // The count must be 0 before the greeting's answer is handled, or Handle would take that
        // answer for a request for the key. The flood then waits for the last round.
        c.greetingsAnswered = 0;
        SendOn(c, {kHello, PayloadBuilder().U32(1).Take()});
    } else {
        SendRelayFlood(c, scenario_.relayFlood);
    }
    // A repeated login still gets the greetings above, but it must not replace a session or a
    // running thread.
    if (c.session || c.scriptThread.joinable()) return;  // one table or script per connection
    Login login;
    try {
        login = ParseLogin(packet.payload);
    } catch (const WireError&) {
        Log("connection " + std::to_string(c.number) + " login too short");
        return;
    }
    // Set before the script thread starts, which reads it without a lock; the check above keeps a
    // later login from overwriting it meanwhile.
    c.login = login;
    if (scenario_.table.enabled) {
        // The callbacks keep a reference to the connection, so Serve stops the session before it
        // ends. Both sending and closing go through sendMutex, as the other writers do.
        c.session = std::make_unique<TableSession>(
            scenario_.table, login.userIdHigh, login.userIdLow, login.account,
            [this, &c](std::uint16_t id, const Bytes& data) {
                return SendOn(c, {kRelayIn, RelayPayload(id, data)});
            },
            [&c] {
                std::lock_guard lock(c.sendMutex);
                shutdown(c.fd, SHUT_RDWR);
            },
            [this](const std::string& line) { Log(line); });
        c.session->Begin();
    }
    if (!scenario_.script.empty())
        c.scriptThread = std::thread(&TableServer::RunScript, this, std::ref(c));
}

// Unpacks a relay from the client. One with a wrong length is logged and dropped, and the
// connection goes on.
void TableServer::OnRelayOut(Connection& c, const Packet& packet) {
    if (packet.payload.size() < 4) {
        Log("connection " + std::to_string(c.number) + " relay of " +
            std::to_string(packet.payload.size()) + " bytes");
        return;
    }
    // Both header fields are little-endian: bytes 4C 04 give 0x044C, which is 1100.
    const std::uint16_t id =
        static_cast<std::uint16_t>(packet.payload[0] | (packet.payload[1] << 8));
    const std::size_t length = packet.payload[2] | (packet.payload[3] << 8);
    if (packet.payload.size() != 4 + length) {
        Log("connection " + std::to_string(c.number) + " relay " + std::to_string(id) + " says " +
            std::to_string(length) + " bytes, carries " +
            std::to_string(packet.payload.size() - 4));
        return;
    }
    Bytes data(packet.payload.begin() + 4, packet.payload.end());
    // A table session gets every well-formed relay, chat included. The echo below serves only
    // connections without a table.
    if (c.session) {
        c.session->OnRelay(id, data);
    } else if (id == kChatRelay && data.size() == RecordLength(kChatRelay)) {
        SendOn(c, {kRelayIn, RelayPayload(id, data)});  // chat goes back to its sender too
    }
}

// Plays the steps in order on the script thread and gives up as soon as the connection has ended,
// so that Serve can join it without waiting out the delays.
void TableServer::RunScript(Connection& c) {
    for (const ScriptStep& step : scenario_.script) {
        if (step.kind == ScriptStep::Kind::Await) {
            // For this kind the delay is an upper limit and not a pause. When it runs out, the
            // script goes on with the next step all the same.
            const auto deadline = std::chrono::steady_clock::now() + step.delay;
            // Searches everything recorded for this connection, so a packet that came before the
            // step began satisfies it at once.
            const auto sent = [&] {
                std::lock_guard lock(mutex_);
                for (const Received& r : received_)
                    if (r.connection == c.number && r.packet.id == step.id) return true;
                return false;
            };
            while (!sent() && std::chrono::steady_clock::now() < deadline) {
                std::unique_lock lock(c.scriptMutex);
                // Nothing signals the arrival of a packet here, so this wait is the 5 ms pause
                // between two looks; the wake-up comes only when the connection ends.
                if (c.scriptWake.wait_for(lock, std::chrono::milliseconds(5),
                                          [&c] { return c.ended; }))
                    return;
            }
            continue;
        }
        {
            std::unique_lock lock(c.scriptMutex);
            // The predicate also catches an end that was set before the wait began.
            if (c.scriptWake.wait_for(lock, step.delay, [&c] { return c.ended; })) return;
        }
        switch (step.kind) {
            case ScriptStep::Kind::Relay:
                SendOn(c, {kRelayIn, RelayPayload(step.id, step.data)});
                break;
            case ScriptStep::Kind::Packet:
                SendOn(c, {step.id, step.data});
                break;
            case ScriptStep::Kind::Raw:
                SendRaw(c, step.data);
                break;
            case ScriptStep::Kind::Own: {
                PlayerRecord own;
                own.idHigh = c.login.userIdHigh;
                own.idLow = c.login.userIdLow;
                own.nickname = c.login.account;
                // For this kind the step's id holds the seat and the first data byte the state;
                // without data the state is 0.
                own.seat = static_cast<std::int16_t>(step.id);
                own.state = step.data.empty() ? 0 : step.data[0];
                SendOn(c, {kRelayIn, RelayPayload(kPlayerInfo, EncodePlayerInfo(own))});
                break;
            }
            case ScriptStep::Kind::OwnRelay: {
                Bytes data = step.data;
                // Overwrites the first eight bytes with the user id, high word first and each word
                // little-endian: 0x01020304 becomes 04 03 02 01. Shorter data is sent unchanged.
                if (data.size() >= 8) {
                    for (int i = 0; i < 4; ++i) {
                        data[i] = static_cast<std::uint8_t>(c.login.userIdHigh >> (8 * i));
                        data[4 + i] = static_cast<std::uint8_t>(c.login.userIdLow >> (8 * i));
                    }
                }
                SendOn(c, {kRelayIn, RelayPayload(step.id, data)});
                break;
            }
            case ScriptStep::Kind::Await:
                break;
            case ScriptStep::Kind::Close: {
                Log("connection " + std::to_string(c.number) + " dropped by the script");
                std::lock_guard lock(c.sendMutex);
                // Only shuts the socket down; the connection thread notices and finishes. The
                // steps after this one are not run.
                shutdown(c.fd, SHUT_RDWR);
                return;
            }
        }
    }
}

// Body of a connection's thread: reads until the peer, the server or a broken packet ends the
// connection, then winds down the helper threads. With CloseAtOnce the loop is skipped and only
// the winding down runs.
void TableServer::Serve(Connection& c) {
    Log("connection " + std::to_string(c.number) + " accepted");
    bool active = scenario_.behaviour != Behaviour::CloseAtOnce;
    if (scenario_.behaviour == Behaviour::Garbage) SendRaw(c, scenario_.garbage);
    bool received = false;
    while (active) {
        pollfd fds[2] = {{c.fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // An answer usually follows within microseconds: look briefly before sleeping, so
        // round trips measure the client rather than this thread's wake-up.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        // Spins only once the client has sent something, and for about 50 us per turn, so an idle
        // new connection goes straight to the blocking poll.
        while (received && poll(fds, 2, 0) == 0 && std::chrono::steady_clock::now() < until) {
        }
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Checked before the read, so Stop takes effect even while the client keeps sending.
        if (fds[1].revents) break;
        std::uint8_t buffer[4096];
        const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
        // Zero also results when another thread has shut the socket down, which is how a close
        // from the script or a caller ends this loop.
        if (n <= 0) break;
        received = true;
        c.splitter.Feed(buffer, static_cast<std::size_t>(n));
        // One read may hold several packets or part of one; the splitter keeps the remainder for
        // the next read.
        for (;;) {
            std::optional<Packet> packet;
            {
                std::lock_guard lock(c.sendMutex);
                try {
                    // The key is looked up anew for each packet, because handling the previous one
                    // may have installed another.
                    packet = c.splitter.Next(c.key);
                } catch (const WireError&) {
                    // A malformed packet leaves the optional empty, so both loops end and the
                    // connection is closed.
                    active = false;
                }
            }
            if (!packet) break;
            Log("connection " + std::to_string(c.number) + " message " +
                std::to_string(packet->id) + ", " + std::to_string(packet->payload.size()) +
                " bytes");
            {
                std::lock_guard lock(mutex_);
                // Recorded before it is handled, so WaitFor may return before the answer to the
                // packet has been sent.
                received_.push_back({c.number, *packet, std::chrono::steady_clock::now()});
                changed_.notify_all();
            }
            if (scenario_.behaviour == Behaviour::Normal) Handle(c, *packet);
            // Applies under every behaviour. Packets already in the splitter are still taken out
            // before the outer loop ends.
            if (packet->id == kLeave && scenario_.closeOnLeave) active = false;
        }
    }
    // First the socket, outside the lock: a send blocked on a peer that stopped reading holds
    // the lock and returns only when the socket shuts down.
    shutdown(c.fd, SHUT_RDWR);
    {
        std::lock_guard lock(c.sendMutex);
        c.open = false;
    }
    {
        std::lock_guard lock(c.scriptMutex);
        // Set under the mutex, so the script cannot check the flag, miss the notification and then
        // sleep through its delay.
        c.ended = true;
    }
    c.scriptWake.notify_all();
    if (c.scriptThread.joinable()) c.scriptThread.join();
    JoinFlood(c);
    if (c.session) c.session->Stop();
    Log("connection " + std::to_string(c.number) + " closed");
    std::lock_guard lock(mutex_);
    // Counted last, so WaitForClosed returns only after the script and flood are joined and the
    // session is stopped.
    ++closed_;
    changed_.notify_all();
}

// Counts over all connections and from the server's start, so a packet that has already arrived is
// found at once. With nth 2 the first match is passed over and the second copied out.
std::optional<Received> TableServer::WaitFor(std::uint16_t id, std::chrono::milliseconds timeout,
                                             int nth) {
    std::unique_lock lock(mutex_);
    std::optional<Received> found;
    changed_.wait_for(lock, timeout, [&] {
        int seen = 0;
        for (const Received& r : received_)
            if (r.packet.id == id && ++seen == nth) {
                found = r;
                return true;
            }
        return false;
    });
    return found;
}

std::vector<Received> TableServer::ReceivedPackets() const {
    std::lock_guard lock(mutex_);
    return received_;
}

int TableServer::CountOf(std::uint16_t id) const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const Received& r : received_) count += r.packet.id == id;
    return count;
}

// The count is a total since the start, so a caller waiting for a second connection to end passes
// 2.
bool TableServer::WaitForClosed(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return closed_ >= count; });
}

// Includes connections that have already ended.
int TableServer::Accepted() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(connections_.size());
}

// May return a connection that has ended; a send on it then gives false, because its open flag is
// cleared.
TableServer::Connection* TableServer::Newest() {
    std::lock_guard lock(mutex_);
    return connections_.empty() ? nullptr : connections_.back().get();
}

bool TableServer::Send(const Packet& packet) {
    Connection* c = Newest();
    return c && SendOn(*c, packet);
}

std::vector<EndGameRecord> TableServer::TableResults() const {
    const TableSession* session = nullptr;
    {
        std::lock_guard lock(mutex_);  // not held while the session is asked
        if (!connections_.empty()) session = connections_.back()->session.get();
    }
    // Without a connection or a table the result is empty, the same as for a table that has not
    // finished a game.
    return session ? session->Results() : std::vector<EndGameRecord>{};
}

// Asks every 10 ms, as a finished game does not signal changed_. The check after the loop catches
// a game that ends during the last pause, and makes a timeout of zero a single look.
bool TableServer::WaitForGames(int games, std::chrono::milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (static_cast<int>(TableResults().size()) >= games) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return static_cast<int>(TableResults().size()) >= games;
}

bool TableServer::SendRaw(const Bytes& bytes) {
    Connection* c = Newest();
    return c && SendRaw(*c, bytes);
}

// Skips EncodePacket, so the bytes reach the client exactly as given, yet still in turn with other
// writers.
bool TableServer::SendRaw(Connection& c, const Bytes& bytes) {
    std::lock_guard lock(c.sendMutex);
    return WriteAll(c, bytes);
}

void TableServer::CloseConnection() {
    Connection* c = Newest();
    if (!c) return;
    std::lock_guard lock(c->sendMutex);
    // Returns before the connection has wound down; WaitForClosed tells when its thread is
    // through.
    shutdown(c->fd, SHUT_RDWR);
}

}  // namespace tableserver
