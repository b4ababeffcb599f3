// A table of four seats for one logged-in client: the client's seat and three computer players
// (or, for an onlooker, four computer players and the client watching one seat). It sends the
// table (version, table data, rules, the players, the game rule), offers the start (start
// button, start countdown, the computer players' ready), runs games one after another with
// their clocks, plays for computer seats and seats on auto-play, and checks every move the
// client sends. Its own thread drives the clocks; the connection hands it the client's relays.
//
// A refused move (not the client's turn or seat, cards it does not hold, a play that does not
// beat the trick, a pass on a free lead) is logged as "refused play from seat N: why" and not
// echoed: the client sees its cards stay in its hand and its turn go on, and when the turn's
// clock runs out the server moves for it (the lead suggestion on a free lead, else a pass).
#pragma once

#include <array>
#include <atomic>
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

#include "tools/tableserver/CardGame.h"
#include "tools/tableserver/Messages.h"

namespace tableserver {

struct TableSetup {
    bool enabled = false;
    int ownSeat = 0;           // the client's seat, or the seat it watches
    bool onlooker = false;     // four computer players; the client watches
    bool startAtOnce = false;  // the first game starts without the client's ready
    int games = 1;             // games to play; 0 for one after another without end
    std::uint32_t seed = 1;    // game n is dealt from seed + n
    std::int32_t baseValue = 10;
    std::int32_t callSeconds = 10;
    std::int32_t turnSeconds = 15;
    std::int32_t startSeconds = 30;  // the start countdown offered before a game; 0 for none
    std::chrono::milliseconds botDelay{400};  // a computer player's thinking time
    std::chrono::milliseconds pause{3000};    // from a game's end to the next start offer
    int dropAfterPlays = -1;  // closes the connection after this many plays and passes
    int joinAfterPlays = 0;   // > 0: the client joins a game already this many moves old
    int shoutBombs = 5;       // see GameSetup
    // > 0: after this many plays (passes included, counted over the session) the player of the
    // seat after the client's leaves the table; the server goes on playing for that seat.
    int leaveAfterPlays = 0;
};

class TableSession {
public:
    using SendFn = std::function<bool(std::uint16_t id, const Bytes& data)>;
    using CloseFn = std::function<void()>;
    using LogFn = std::function<void(const std::string&)>;

    // idHigh/idLow/account: the client's login.
    TableSession(const TableSetup& setup, std::uint32_t idHigh, std::uint32_t idLow,
                 std::string account, SendFn send, CloseFn close, LogFn log);
    ~TableSession();
    TableSession(const TableSession&) = delete;
    TableSession& operator=(const TableSession&) = delete;

    // Sends the table and starts the session's thread.
    void Begin();
    // A relay record from the client.
    void OnRelay(std::uint16_t id, const Bytes& data);
    void Stop();

    int GamesFinished() const;
    std::vector<EndGameRecord> Results() const;
    std::array<std::int32_t, 4> Totals() const;

    static PlayerRecord ComputerPlayer(int seat);

private:
    enum class State { Waiting, Playing, Between, Done };
    void Run();
    void OfferStart();
    void StartGame();
    void JoinRunningGame();
    void FinishGame();
    void OnGameMessage(const GameMessage& m);
    bool Computer(int seat) const;
    void HandlePlay(const Bytes& data);
    void LeaveSeat();
    void Log(const std::string& line);

    TableSetup setup_;
    std::uint32_t idHigh_, idLow_;
    std::string account_;
    SendFn send_;
    CloseFn close_;
    LogFn log_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    std::atomic<bool> stop_ = false;  // read without the lock: the loop may never wait
    State state_ = State::Waiting;
    bool clientReady_ = false;
    bool muted_ = false;  // game messages are not sent (the client has not joined yet)
    std::unique_ptr<CardGame> game_;
    std::array<bool, 4> autoPlay_{};
    std::array<CardBytes, 4> sentDeal_{};
    std::array<std::uint8_t, 4> sentKind_{};
    std::chrono::steady_clock::time_point turnAt_{};
    std::chrono::steady_clock::time_point clockEnds_{};
    std::chrono::steady_clock::time_point nextOffer_{};
    int plays_ = 0;
    int games_ = 0;
    std::vector<EndGameRecord> results_;
    std::array<std::int32_t, 4> totals_{};
    std::array<int, 4> wins_{};
};

}  // namespace tableserver
