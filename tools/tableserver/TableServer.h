// A game server for the client to talk to over loopback: it answers the platform
// handshake (greeting, key exchange, version, login result), takes keep-alives, relays and
// the leave message, and can send server texts, notices and any packet on request. After the
// login it can seat the client at a card table with computer players (TableSession) and play a
// scripted scene (timed relays, packets, raw bytes, a dropped connection). Each connection runs
// on its own thread; everything received is recorded for inspection.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/tableserver/TableSession.h"
#include "tools/tableserver/Wire.h"

namespace tableserver {

enum MsgId : std::uint16_t {
    kHello = 1,
    kKeepAlive = 2,
    kAck = 11,
    kKey = 12,
    kServerText = 107,
    kVersion = 113,
    kLoginResult = 114,
    kLists = 11051,
    kLogin = 11100,
    kLeave = 11101,
    kLoginError = 11103,
    kNotice = 11104,
    kRelayIn = 11200,
    kRelayOut = 11201,
};

struct Notice {
    std::uint8_t kind = 0;
    std::string title;
    std::string text;
    std::uint32_t valueA = 0;
    std::uint8_t valueB = 0;
    std::uint32_t valueC = 0;
    std::string extra;
    std::uint8_t flag = 0;
};

Bytes NoticePayload(const Notice& notice);
Bytes LoginResultPayload(std::uint8_t result, std::uint32_t serverVersion, const Notice& notice);
Bytes ServerTextPayload(std::uint8_t kind, std::string_view text, bool escapedPrefix = false);
Bytes RelayPayload(std::uint16_t innerId, const Bytes& data);
Bytes KeyPayload(const Bytes& key);

struct Login {
    std::string account;
    std::uint32_t userIdHigh = 0;
    std::uint32_t userIdLow = 0;
    std::uint32_t loginWord = 0;
};
// The 44-byte login; throws WireError when it is shorter.
Login ParseLogin(const Bytes& payload);

enum class Behaviour {
    Normal,       // the handshake and login
    CloseAtOnce,  // accepts and closes
    Garbage,      // sends Scenario::garbage at once, then only reads
    Silent,       // reads, never sends
};

// One step of a scripted scene, run after the login on the connection's script thread.
struct ScriptStep {
    enum class Kind {
        Relay,     // a relay record {id, data}
        Packet,    // a whole packet {id, data} under the current key
        Raw,       // data as it is, not enciphered
        Close,     // the server drops the connection
        Own,       // the client's own player record from its login: seat id, state data[0]
        OwnRelay,  // a relay record {id, data} whose first 8 bytes become the login's user id
                   // (high, low): the client's own ready or leave
        Await,     // waits until the client has sent a packet `id` on the connection (at most
                   // the step's delay), so that what follows meets a client that got so far
    };
    std::chrono::milliseconds delay{0};  // after the previous step
    Kind kind = Kind::Relay;
    std::uint16_t id = 0;
    Bytes data;
};

struct Scenario {
    Behaviour behaviour = Behaviour::Normal;
    Bytes key = Bytes(16, 0x5A);  // sent with KEY; installed when of 16, 24 or 32 bytes
    std::uint8_t loginResult = 0;
    std::uint32_t serverVersion = 2012060501;
    // Non-zero: the client version the server takes; another one is logged and answered with
    // login result 1.
    std::uint32_t clientVersion = 0;
    Notice notice{0, "Notice", "Welcome to the table server", 0, 0, 0, "", 0};
    std::vector<Packet> afterLogin;  // sent once the login has arrived
    Bytes garbage;
    bool closeOnLeave = true;
    // After the login: a greeting, and one more for each answer until this many greetings
    // were answered (one round trip each, the way a slow handshake goes).
    int greetingRounds = 0;
    // After the login and the greetings: this many one-byte relays, written at once.
    int relayFlood = 0;
    // A send that waits this long for a peer that does not read drops the connection.
    std::chrono::milliseconds sendTimeout{5000};
    TableSetup table;                // table.enabled seats the client after the login
    std::vector<ScriptStep> script;  // run after the login
};

struct Received {
    int connection = 0;
    Packet packet;
    std::chrono::steady_clock::time_point at;
};

class TableServer {
public:
    explicit TableServer(Scenario scenario = {});
    ~TableServer();
    TableServer(const TableServer&) = delete;
    TableServer& operator=(const TableServer&) = delete;

    // Listens on 127.0.0.1 (port 0: any free port); returns the port. Throws WireError.
    std::uint16_t Start(std::uint16_t port = 0);
    void Stop();
    std::uint16_t Port() const { return port_; }

    // Waits for the `nth` packet (counted from 1) with this id; nullopt on timeout.
    std::optional<Received> WaitFor(std::uint16_t id, std::chrono::milliseconds timeout,
                                    int nth = 1);
    std::vector<Received> ReceivedPackets() const;
    int CountOf(std::uint16_t id) const;
    // Waits until `count` connections have ended.
    bool WaitForClosed(int count, std::chrono::milliseconds timeout);
    int Accepted() const;

    // To the newest open connection, under its current key; false when there is none.
    bool Send(const Packet& packet);
    bool SendRaw(const Bytes& bytes);
    // Writes `count` one-byte relays to the newest connection at once (from a thread of its
    // own); false when there is no connection.
    bool FloodRelays(int count);
    // Closes the newest connection.
    void CloseConnection();

    // The results of the games of the newest connection's table, oldest first.
    std::vector<EndGameRecord> TableResults() const;
    // Waits until the newest connection's table has finished `games` games.
    bool WaitForGames(int games, std::chrono::milliseconds timeout) const;

    // Receives a line per event (the command-line server prints them).
    void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

private:
    struct Connection;
    void AcceptLoop();
    void Serve(Connection& connection);
    void Handle(Connection& connection, const Packet& packet);
    bool SendOn(Connection& connection, const Packet& packet);
    bool SendRaw(Connection& connection, const Bytes& bytes);
    // Writes all of `bytes` with sendMutex held; drops a peer that stops reading.
    bool WriteAll(Connection& connection, const Bytes& bytes);
    void JoinFlood(Connection& connection);
    void SendRelayFlood(Connection& connection, int count);
    Connection* Newest();  // the newest connection, null when there is none
    void Log(const std::string& line);
    void RunScript(Connection& connection);
    void OnLogin(Connection& connection, const Packet& packet);
    void OnRelayOut(Connection& connection, const Packet& packet);

    Scenario scenario_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::uint16_t port_ = 0;
    std::thread acceptThread_;
    bool stopping_ = false;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<Received> received_;
    int closed_ = 0;
    std::function<void(const std::string&)> log_;
};

}  // namespace tableserver
