/*
 * Runs one card table for one client as a small state machine: a worker thread takes it from
 * Waiting to Playing to Between and back, or to Done, while the client's relays come in through
 * OnRelay. Both sides work under mutex_, and a handled relay wakes the thread so that it looks at
 * the state and its deadlines again. The game reports through OnGameMessage, which notes the times
 * of the turn and passes on what the client may see. The send, close and log callbacks run with
 * mutex_ held, and that mutex is not recursive, so they must not call back into a method that
 * locks it.
 */
#include "tools/tableserver/TableSession.h"

#include <algorithm>

#include "tools/tableserver/ServerTexts.h"

namespace tableserver {

namespace {

constexpr std::uint32_t kComputerIdHigh = 0;
constexpr std::uint32_t kComputerIdLow = 9000;
constexpr std::uint32_t kProtocolVersion = 2012060501;
constexpr std::uint16_t kTableNumber = 7;

std::string Seat(int seat) {
    return "seat " + std::to_string(seat);
}

}  // namespace

// The ids follow from the seat alone, so a record can be rebuilt wherever one is needed and still
// name the same player: seat 2 gives low id 9002 and sex 0 each time.
PlayerRecord TableSession::ComputerPlayer(int seat) {
    PlayerRecord p;
    p.idHigh = kComputerIdHigh;
    p.idLow = kComputerIdLow + static_cast<std::uint32_t>(seat);
    p.nickname = texts::ComputerName(seat);
    p.sex = static_cast<std::uint8_t>(seat % 2);
    p.seat = static_cast<std::int16_t>(seat);
    p.wealth = 1000;
    return p;
}

TableSession::TableSession(const TableSetup& setup, std::uint32_t idHigh, std::uint32_t idLow,
                           std::string account, SendFn send, CloseFn close, LogFn log)
    : setup_(setup),
      idHigh_(idHigh),
      idLow_(idLow),
      account_(std::move(account)),
      send_(std::move(send)),
      close_(std::move(close)),
      log_(std::move(log)) {
    // Keeps the seat within 0 to 3, since it indexes the arrays of four below; 5 becomes 1.
    setup_.ownSeat &= 3;
}

TableSession::~TableSession() {
    Stop();
}

void TableSession::Log(const std::string& line) {
    if (log_) log_(line);
}

// The order of the tests matters: autoPlay_ is read only when the seat equals ownSeat, which is
// within 0 to 3, so a turn seat of -1 counts as a computer's and never becomes an index.
bool TableSession::Computer(int seat) const {
    return setup_.onlooker || seat != setup_.ownSeat || autoPlay_[static_cast<size_t>(seat)];
}

void TableSession::Begin() {
    // Held to the end of Begin, so the thread started on the last line cannot enter its loop
    // before the opening messages are out.
    std::lock_guard lock(mutex_);
    if (setup_.joinAfterPlays > 0) {
        // The missed part of the game is played here in one go, without delays, and the computer
        // moves for the client's seat too. Muting keeps those messages from a client that does not
        // know the table yet, while plays_ still counts them. The loop also ends if the game is
        // over before the wanted number of plays.
        muted_ = true;
        StartGame();
        while (game_->Phase() != GamePhase::Over && plays_ < setup_.joinAfterPlays)
            game_->ComputerMove();
        muted_ = false;
    }
    send_(kServerVersion, EncodeServerVersion(kProtocolVersion));
    send_(kTableData, EncodeTableData(kTableNumber));
    send_(kTableRules, EncodeTableRules());
    PlayerRecord own;
    own.idHigh = idHigh_;
    own.idLow = idLow_;
    own.nickname = account_;
    // For an onlooker this is the watched seat, which gets a computer player's record as well in
    // the loop below.
    own.seat = static_cast<std::int16_t>(setup_.ownSeat);
    own.state = setup_.onlooker ? kOnlookerState : 0;
    send_(kPlayerInfo, EncodePlayerInfo(own));  // the own record first: it fixes the views
    for (int seat = 0; seat < 4; ++seat)
        if (setup_.onlooker || seat != setup_.ownSeat)
            send_(kPlayerInfo, EncodePlayerInfo(ComputerPlayer(seat)));
    send_(kGameRule, EncodeGameRule({0, 0, setup_.baseValue, "", ""}));
    // A game exists at this point only if it was played ahead above, so the client gets a snapshot
    // instead of a start.
    if (game_) {
        JoinRunningGame();
    } else if (setup_.startAtOnce || setup_.onlooker) {
        for (int seat = 0; seat < 4; ++seat) {
            const PlayerRecord p = ComputerPlayer(seat);
            if (Computer(seat)) send_(kPlayerReady, EncodePlayerReady(p.idHigh, p.idLow));
        }
        // Covers only this first game; OfferStart sets the flag anew before each later one.
        clientReady_ = true;
        if (!setup_.onlooker) send_(kPlayerReady, EncodePlayerReady(idHigh_, idLow_));
        StartGame();
    } else {
        OfferStart();
    }
    thread_ = std::thread(&TableSession::Run, this);
}

void TableSession::Stop() {
    // The flag is set before the lock is taken and released. Once the lock has been free, the loop
    // is either waiting, and gets the notification, or has still to test the flag. Without that
    // step the notification could fall between its test and its wait and be lost, and join would
    // hang.
    stop_ = true;
    {
        std::lock_guard lock(mutex_);  // the loop is waiting or will see the flag
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TableSession::OfferStart() {
    state_ = State::Waiting;
    // An onlooker has no start button, so the loop goes straight on to StartGame; a player's flag
    // stays false until the ready relay arrives.
    clientReady_ = setup_.onlooker;
    for (int seat = 0; seat < 4; ++seat) {
        const PlayerRecord p = ComputerPlayer(seat);
        if (seat != setup_.ownSeat || setup_.onlooker)
            send_(kPlayerReady, EncodePlayerReady(p.idHigh, p.idLow));
    }
    if (!setup_.onlooker) {
        send_(kTableFlags, EncodeTableFlags(1, 1));
        // The countdown is only announced to the client. The loop sets no deadline of its own
        // while it is Waiting.
        if (setup_.startSeconds > 0) send_(kTimerStart, EncodeTimerStart(1, setup_.startSeconds));
    }
    Log("start offered");
}

void TableSession::StartGame() {
    GameSetup g;
    // games_ counts finished games, so with seed 5 the first game uses 5 and the second 6, while
    // the log numbers them 1 and 2.
    g.seed = setup_.seed + static_cast<std::uint32_t>(games_);
    g.banker = 0;
    // game_ still holds the previous game here, and the seat that came first in it becomes the
    // banker. This has to happen before game_ is replaced below; the first game has no result and
    // keeps seat 0.
    if (!results_.empty() && game_)
        for (int seat = 0; seat < 4; ++seat)
            if (game_->Places()[static_cast<size_t>(seat)] == 1) g.banker = seat;
    g.baseValue = setup_.baseValue;
    g.callSeconds = setup_.callSeconds;
    g.turnSeconds = setup_.turnSeconds;
    g.shoutBombs = setup_.shoutBombs;
    for (std::size_t i = 0; i < 4; ++i)
        g.seatScores[i] = static_cast<std::uint8_t>(std::min(wins_[i], 255));
    state_ = State::Playing;
    // Auto-play lasts for one game, and the remembered deal must not match an echo of the last
    // game's cards.
    autoPlay_ = {};
    sentDeal_ = {};
    sentKind_ = {};
    if (!muted_) send_(kGameStart, EncodeGameStart());
    game_ = std::make_unique<CardGame>(g, [this](const GameMessage& m) { OnGameMessage(m); });
    Log("game " + std::to_string(games_ + 1) + " starts, seed " + std::to_string(g.seed));
    // Started only after game_ is assigned, because OnGameMessage asks game_ for the phase and the
    // turn seat.
    game_->Start();
}

void TableSession::JoinRunningGame() {
    ReconnectState r = game_->Snapshot();
    // Clamped before the cast: a turn of 300 seconds is sent as 255, where the bare cast would
    // give 44.
    r.secondsLeft = static_cast<std::uint8_t>(std::clamp(setup_.turnSeconds, 0, 255));
    r.infoValue = setup_.baseValue;
    send_(kReconnect, EncodeReconnect(r));
    if (!setup_.onlooker) {
        const auto& hand = game_->Hand(setup_.ownSeat);
        send_(kDeal, EncodeDeal(3, static_cast<std::uint8_t>(setup_.ownSeat), hand));
        // This deal does not pass through OnGameMessage, so it is recorded here for the later
        // check of the client's deal echo.
        sentDeal_[static_cast<size_t>(setup_.ownSeat)] = ToCardBytes(hand);
        sentKind_[static_cast<size_t>(setup_.ownSeat)] = 3;
    }
    std::array<std::int32_t, 4> counts{};
    for (int s = 0; s < 4; ++s)
        counts[static_cast<size_t>(s)] = static_cast<int>(game_->Hand(s).size());
    send_(kCardCounts, EncodeCardCounts(counts));
    Log("client joins the running game after " + std::to_string(plays_) + " plays");
    // Comes last, so that the client already has its hand and the card counts when it learns whose
    // turn it is.
    game_->ResendTurn();
}

// Called back by the game while Begin, the loop or OnRelay drives it. Those hold mutex_ already,
// so this must not lock it. The turn times and the play count are updated before the muted test,
// because both must be right when the client joins.
void TableSession::OnGameMessage(const GameMessage& m) {
    if (m.id == kTurn) {
        const auto now = std::chrono::steady_clock::now();
        turnAt_ = now;
        const bool calling = game_ && game_->Phase() == GamePhase::Calling;
        // Two moments are kept for a turn: turnAt_, from which a computer player's delay runs, and
        // clockEnds_, when the client's time is up. Run picks one of them by who holds the seat at
        // that moment.
        clockEnds_ = now + std::chrono::seconds(calling ? setup_.callSeconds : setup_.turnSeconds);
        // The client's own turns, for whoever drives the client from outside.
        if (game_ && game_->TurnSeat() >= 0 && !Computer(game_->TurnSeat()) && !muted_)
            Log(Seat(game_->TurnSeat()) + (calling             ? " to call"
                                           : game_->FreeLead() ? " to lead"
                                                               : " to beat"));
    }
    if (m.id == kPlay) ++plays_;
    if (muted_) return;
    if (m.toSeat >= 0) {
        // Hands go only to their own player, never to an onlooker.
        if (setup_.onlooker || m.toSeat != setup_.ownSeat) return;
        if (m.id == kDeal) {
            // The deal record has its kind in byte 0 and the 27 card bytes from offset 3.
            sentKind_[static_cast<size_t>(m.toSeat)] = m.data[0];
            sentDeal_[static_cast<size_t>(m.toSeat)] =
                ToCardBytes(std::span(m.data).subspan(3, 27));
        }
    }
    send_(m.id, m.data);
    // plays_ only grows, so equality lets the player leave at most once. It is at least 1 here, so
    // a setting of 0 never matches.
    if (m.id == kPlay && plays_ == setup_.leaveAfterPlays) LeaveSeat();
}

void TableSession::FinishGame() {
    const EndGameRecord& r = game_->Result();
    // Stored before the next StartGame, which takes a non-empty list as the sign that there is a
    // previous winner.
    results_.push_back(r);
    for (std::size_t i = 0; i < 4; ++i) {
        totals_[i] += r.results[i];
        wins_[i] += r.won[i];
    }
    send_(kGameEnd, EncodeGameEnd());
    ++games_;
    Log("game " + std::to_string(games_) + " over, results " + std::to_string(r.results[0]) + " " +
        std::to_string(r.results[1]) + " " + std::to_string(r.results[2]) + " " +
        std::to_string(r.results[3]));
    Log("game " + std::to_string(games_) + " settled as class " + std::to_string(r.resultClass) +
        ", multiple " + std::to_string(r.multiple));
    // With games at 1 the first finished game leads to Done, where the loop just waits to be
    // stopped; with 0 the test never holds and the table goes on.
    if (setup_.games > 0 && games_ >= setup_.games) {
        state_ = State::Done;
    } else {
        state_ = State::Between;
        nextOffer_ = std::chrono::steady_clock::now() + setup_.pause;
    }
}

void TableSession::Run() {
    // Holds the lock except while waiting or yielding. Each round reads the clock and the state
    // afresh, so an early or spurious wake-up does no harm: the loop finds nothing due and waits
    // again.
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const auto now = std::chrono::steady_clock::now();
        if (state_ == State::Playing && game_) {
            if (game_->Phase() == GamePhase::Over) {
                FinishGame();
                continue;
            }
            // A negative setting turns this off, and 0 closes as soon as a game is running. The
            // count runs over the whole session, not over one game.
            if (setup_.dropAfterPlays >= 0 && plays_ >= setup_.dropAfterPlays) {
                Log("dropping the connection after " + std::to_string(plays_) + " plays");
                close_();
                stop_ = true;
                break;
            }
            const int seat = game_->TurnSeat();
            const bool computer = Computer(seat);
            // Chosen anew each round, so auto-play takes effect in the middle of a turn: 3 seconds
            // into a 15 second turn, the due time moves from 12 seconds ahead to turnAt_ plus 400
            // ms, which is already past, and the computer moves at once.
            const auto due = computer ? turnAt_ + setup_.botDelay : clockEnds_;
            if (now >= due) {
                if (computer) {
                    game_->ComputerMove();
                } else {
                    Log(Seat(seat) + " timed out");
                    game_->TimeOut();
                }
                // Let the client's relays in between moves that need no waiting.
                lock.unlock();
                std::this_thread::yield();
                lock.lock();
                continue;
            }
            wake_.wait_until(lock, due);
        } else if (state_ == State::Between) {
            if (now >= nextOffer_) {
                OfferStart();
                continue;
            }
            wake_.wait_until(lock, nextOffer_);
        } else if (state_ == State::Waiting && clientReady_) {
            StartGame();
        } else {
            wake_.wait(lock);
        }
    }
}

// An empty refusal means the move was accepted. The seat and the state are tested before the game
// is asked, so game_ is not used when it is null or its game has ended.
void TableSession::HandlePlay(const Bytes& data) {
    const auto play = DecodePlay(data);
    if (!play) return;
    const int seat = play->seat;
    std::string refusal;
    if (setup_.onlooker || seat != setup_.ownSeat) {
        refusal = "not the client's seat";
    } else if (!game_ || state_ != State::Playing) {
        refusal = "no game running";
    } else if (play->count == 0) {
        refusal = game_->Pass(seat);
    } else if (play->count > 27) {
        // Tested before the span is cut to the count, which comes from the client.
        refusal = "a play of " + std::to_string(play->count) + " cards";
    } else {
        refusal = game_->Play(seat, std::span(play->cards).first(play->count));
    }
    if (!refusal.empty()) {
        Log("refused play from " + Seat(seat) + ": " + refusal);
    } else if (play->count == 0) {
        Log(Seat(seat) + " passes");
    } else {
        std::string cards;
        for (std::uint8_t i = 0; i < play->count; ++i) {
            cards += ' ';
            cards += std::to_string(play->cards[i]);
        }
        Log(Seat(seat) + " plays" + cards);
    }
}

void TableSession::LeaveSeat() {
    const int seat = (setup_.ownSeat + 1) % 4;
    const PlayerRecord p = ComputerPlayer(seat);
    // Only an announcement: no state changes here, and the loop moves for this seat as before.
    // With the client at seat 3 it is seat 0 that leaves.
    send_(kPlayerLeave, EncodePlayerLeave(p.idHigh, p.idLow));
    Log(Seat(seat) + " leaves the table; the server plays on for it");
}

void TableSession::OnRelay(std::uint16_t id, const Bytes& data) {
    std::lock_guard lock(mutex_);
    const std::size_t length = RecordLength(id);
    // Ids with a fixed record length are measured before any decoding, since several cases below
    // use the decoded record without testing it; length 0 means there is no fixed size to compare.
    if (length != 0 && data.size() != length) {
        Log("relay " + std::to_string(id) + " of " + std::to_string(data.size()) +
            " bytes refused");
        return;
    }
    switch (id) {
        case kPlayerReady:
            // A second ready, or one outside Waiting, is dropped without an answer. The game
            // itself is started by the loop after the wake-up below.
            if (state_ == State::Waiting && !clientReady_ && !setup_.onlooker) {
                clientReady_ = true;
                send_(kPlayerReady, EncodePlayerReady(idHigh_, idLow_));
                Log("client ready");
            }
            break;
        case kChatRelay:
            if (auto chat = DecodeChatRelay(data); chat && chat->code == 10001) {
                // The client's text never starts a line of its own in the log.
                for (char& c : chat->text)
                    if (static_cast<unsigned char>(c) < 0x20) c = '?';
                Log("chat from " + Seat(chat->seat) + ": " + chat->text);
            } else if (chat) {
                Log("phrase " + std::to_string(chat->code) + " of voice kind " +
                    std::to_string(chat->voiceKind) + " from " + Seat(chat->seat));
            }
            send_(kChatRelay, data);  // to everybody at the table, the sender included
            break;
        case kPlay:
            HandlePlay(data);
            break;
        case kShout: {
            const TwoBytes m = *DecodeShout(data);
            std::string refusal = "not the client's seat";
            if (!setup_.onlooker && m.seat == setup_.ownSeat)
                refusal = game_ && state_ == State::Playing ? game_->Shout(m.seat, m.value != 0)
                                                            : "no game running";
            if (!refusal.empty()) {
                Log("refused call from " + Seat(m.seat) + ": " + refusal);
            } else {
                Log(Seat(m.seat) + (m.value != 0 ? " shouts" : " does not shout"));
            }
            break;
        }
        case kAutoPlay: {
            const TwoBytes m = *DecodeAutoPlay(data);
            if (setup_.onlooker || m.seat != setup_.ownSeat || (m.value != 1 && m.value != 2) ||
                state_ != State::Playing) {
                Log("refused auto-play from " + Seat(m.seat));
                break;
            }
            // The test above leaves only ownSeat, so the index is in range. A value of 1 turns
            // auto-play on, 2 turns it off.
            autoPlay_[m.seat] = m.value == 1;
            send_(kAutoPlay, EncodeAutoPlay(m));
            Log(Seat(m.seat) + (m.value == 1 ? " auto-play on" : " auto-play off"));
            break;
        }
        case kSeeCards: {
            const SeeCards m = *DecodeSeeCards(data);
            if (m.type == 2 && setup_.onlooker) {
                // The watched computer player agrees and shows its hand.
                SeeCards answer = m;
                answer.type = 3;
                answer.nickname = ComputerPlayer(setup_.ownSeat).nickname;
                send_(kSeeCards, EncodeSeeCards(answer));
                if (game_) send_(kWatchedHand, EncodeWatchedHand(game_->Hand(setup_.ownSeat)));
                Log("see-cards request agreed");
            } else {
                Log("see-cards message of type " + std::to_string(m.type));
            }
            break;
        }
        case kDealEcho: {
            const DealEcho m = *DecodeDealEcho(data);
            // The seat is tested first because it indexes both arrays. Kind, count and cards must
            // all agree with what was last sent.
            const bool matches = m.seat < 4 && m.kind == sentKind_[m.seat] &&
                                 m.count == CountOf(m.cards) && m.cards == sentDeal_[m.seat];
            Log("deal echo for " + Seat(static_cast<int>(m.seat)) +
                (matches ? " matches" : " differs from the deal"));
            break;
        }
        case kOutOfCards: {
            const TwoBytes m = *DecodeOutOfCards(data);
            const bool empty = game_ && m.seat < 4 && game_->Hand(m.seat).empty();
            Log(Seat(m.seat) + " is out of cards" + (empty ? "" : ", but holds cards"));
            break;
        }
        case kVideoUserId: {
            // The client's video login: every seat's video user id goes back to it. The
            // computer players take the ids after the client's, seat by seat from its own, as
            // the chat module's loopback room numbers its guests.
            const std::optional<VideoUserId> m = DecodeVideoUserId(data);
            if (!m || m->type != 1 || setup_.onlooker) {
                Log("video message");
                break;
            }
            std::array<std::int32_t, 4> ids{};
            // The index wraps at the fourth seat: id 500 at seat 2 gives seat 3 id 501, seat 0 id
            // 502 and seat 1 id 503.
            for (int k = 0; k < 4; ++k)
                ids[static_cast<std::size_t>((m->seat + k) & 3)] = m->id + k;
            Log("video user " + std::to_string(m->id) + " at " + Seat(m->seat));
            send_(kVideoUserIds, EncodeVideoUserIds(ids));
            break;
        }
        default:
            Log("relay " + std::to_string(id) + " ignored");
            break;
    }
    // A relay may have made the client ready, moved the turn or switched auto-play, so the loop
    // must work out its deadline again instead of sleeping until the old one.
    wake_.notify_all();
}

int TableSession::GamesFinished() const {
    std::lock_guard lock(mutex_);
    return games_;
}

// Returns a copy made under the lock, since the loop may append to the list at any time.
std::vector<EndGameRecord> TableSession::Results() const {
    std::lock_guard lock(mutex_);
    return results_;
}

std::array<std::int32_t, 4> TableSession::Totals() const {
    std::lock_guard lock(mutex_);
    return totals_;
}

}  // namespace tableserver
