#include "frame/view/SeatTable.h"

#include <algorithm>

#include "frame/view/InnerMessages.h"

SeatTable::SeatTable(int playerCount, std::uint64_t ownUserId)
    : playerCount_(playerCount),
      seatCount_(playerCount),
      seats_(playerCount),
      ownUserId_(ownUserId) {
    ResetSeats();
}

void SeatTable::ResetSeats() {
    for (int i = 0; i < seatCount_; ++i) {
        seats_[i] = SeatRecord{};
        seats_[i].seat = static_cast<std::uint8_t>(i);
    }
}

void SeatTable::SetSeatCount(std::uint8_t count) {
    seatCount_ = count == 0 || count > playerCount_ ? playerCount_ : count;
}

SeatRecord* SeatTable::GetSeatRecord(std::uint8_t seat) {
    return seat < seatCount_ ? &seats_[seat] : nullptr;
}

std::uint8_t SeatTable::SeatToView(std::uint8_t seat) const {
    if (seat >= seatCount_) return 0;
    int view = seat - ownSeat_;
    if (view < 0) view += seatCount_;
    return static_cast<std::uint8_t>(view);
}

std::uint8_t SeatTable::ViewToSeat(std::uint8_t view) const {
    if (view >= seatCount_) return 0;
    return static_cast<std::uint8_t>((ownSeat_ + (seatCount_ + view) % seatCount_) % seatCount_);
}

int SeatTable::FindSeatByUserId(std::uint64_t id) const {
    // Empty seats hold id 0: a record naming id 0 sits on none of them.
    if (id == 0) return -1;
    for (int i = 0; i < seatCount_; ++i)
        if (seats_[i].userId == id) return i;
    return -1;
}

int SeatTable::FindOnlooker(std::uint64_t id) const {
    auto it = std::find_if(onlookers_.begin(), onlookers_.end(),
                           [id](const SeatRecord& r) { return r.userId == id; });
    return it == onlookers_.end() ? -1 : static_cast<int>(it - onlookers_.begin());
}

void SeatTable::RemoveOnlooker(std::uint64_t id) {
    int index = FindOnlooker(id);
    if (index >= 0) onlookers_.erase(onlookers_.begin() + index);
}

SeatTable::Entry SeatTable::ApplyPlayerInfo(const PlayerInfo& info) {
    Entry entry;
    entry.isOwn = info.UserId() == ownUserId_;
    const bool onlooker = info.State() == kOnlookerState;
    if (entry.isOwn) {
        ownMode_ = onlooker ? kOwnModeOnlooker : kOwnModePlayer;
        ownSeat_ = static_cast<std::uint8_t>(info.Seat() & 0xFF);
        char name[64];
        info.Nickname(name);
        ownName_ = name;
        ownSex_ = info.Sex();
    }
    if (onlooker) {
        entry.record = inner::MakeSeatRecord(info, kOnlookerState);
        // A new record of someone already watching replaces theirs: appended, the old one
        // would outlive their leave (which removes one entry) and the list would grow with
        // every record the server sends again.
        if (const int index = FindOnlooker(entry.record.userId); index >= 0)
            onlookers_[static_cast<std::size_t>(index)] = entry.record;
        else
            AddOnlooker(entry.record);
        entry.kind = Entry::kEntered;
        return entry;
    }
    ++seatedPlayers_;
    const int seat = info.Seat();
    if (seat < 0 || seat >= seatCount_) return entry;
    const bool occupied = seats_[seat].userId != 0;
    seats_[seat] = inner::MakeSeatRecord(info, seats_[seat].state);
    entry.record = seats_[seat];
    entry.kind = occupied ? Entry::kUpdated : Entry::kEntered;
    return entry;
}

SeatTable::Leave SeatTable::ApplyLeave(std::uint64_t id) {
    Leave leave;
    leave.isOwn = id == ownUserId_;
    const int seat = FindSeatByUserId(id);
    if (seat >= 0) {
        leave.seated = true;
        --seatedPlayers_;
        leave.record = seats_[seat];
        seats_[seat] = SeatRecord{};
        leave.watchedPlayerLeft = seat == ownSeat_ && ownMode_ == kOwnModeOnlooker;
    }
    // Whoever leaves watches no longer either: a user who watched and then took a seat
    // leaves through the seat, and an onlooker's record left behind would outlive them.
    RemoveOnlooker(id);
    if (leave.isOwn) ResetSeats();
    return leave;
}

int SeatTable::ApplyReady(std::uint64_t id) {
    const int seat = FindSeatByUserId(id);
    if (seat >= 0) seats_[seat].state = kReadyState;
    return seat;
}
