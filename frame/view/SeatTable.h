// The frame's seats and onlookers: the seat table filled from player records and emptied
// by leaves, the own user's mode, seat and name, and the mapping between seats and the
// views on screen counted from the own seat. It keeps the state only; the frame hands the
// results on to the table view and the player list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/view/PlayerInfo.h"

enum OwnMode : int { kOwnModeNone = 0, kOwnModePlayer = 1, kOwnModeOnlooker = 3 };

class SeatTable {
public:
    static constexpr std::int16_t kOnlookerState = 5;
    static constexpr std::int32_t kReadyState = 2;

    SeatTable(int playerCount, std::uint64_t ownUserId);

    // Every seat empty: nickname, id and fields zero, seat = its index.
    void ResetSeats();

    // 0 or more than the registered player count gives the player count.
    void SetSeatCount(std::uint8_t count);
    int SeatCount() const { return seatCount_; }
    int SeatedPlayers() const { return seatedPlayers_; }

    SeatRecord* GetSeatRecord(std::uint8_t seat);
    SeatRecord* GetSeatRecordByView(std::uint8_t view) { return GetSeatRecord(ViewToSeat(view)); }
    std::uint8_t SeatToView(std::uint8_t seat) const;
    std::uint8_t ViewToSeat(std::uint8_t view) const;

    int FindSeatByUserId(std::uint64_t id) const;
    int FindOnlooker(std::uint64_t id) const;
    void AddOnlooker(const SeatRecord& record) { onlookers_.push_back(record); }
    void RemoveOnlooker(std::uint64_t id);
    const std::vector<SeatRecord>& Onlookers() const { return onlookers_; }

    // What a player record changed.
    struct Entry {
        enum Kind { kNone, kEntered, kUpdated } kind = kNone;
        bool isOwn = false;
        SeatRecord record{};  // the seat's or the onlooker's new record
    };
    Entry ApplyPlayerInfo(const PlayerInfo& info);

    struct Leave {
        bool seated = false;  // the id sat on a seat
        bool isOwn = false;
        bool watchedPlayerLeft = false;  // the onlooker's close countdown starts
        SeatRecord record{};             // the seat's record before it was emptied
    };
    // The own leave also empties every seat.
    Leave ApplyLeave(std::uint64_t id);

    // The seat the id sits on, now in the ready state; -1 when it sits nowhere.
    int ApplyReady(std::uint64_t id);

    OwnMode ownMode() const { return ownMode_; }
    std::uint8_t ownSeat() const { return ownSeat_; }
    const std::string& ownName() const { return ownName_; }
    std::uint64_t ownUserId() const { return ownUserId_; }
    // The launch record's id, known once the session has started.
    void SetOwnUserId(std::uint64_t id) { ownUserId_ = id; }
    std::uint8_t ownSex() const { return ownSex_; }

private:
    int playerCount_;
    int seatCount_;
    std::vector<SeatRecord> seats_;
    std::vector<SeatRecord> onlookers_;
    int seatedPlayers_ = 0;
    std::uint64_t ownUserId_;
    OwnMode ownMode_ = kOwnModeNone;
    std::uint8_t ownSeat_ = 0;
    std::uint8_t ownSex_ = 0;
    std::string ownName_;
};
