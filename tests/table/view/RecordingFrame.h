// A frame for the table's tests that records the services the table uses.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/GUI.h"
#include "frame/view/IGameFrame.h"

namespace tabletest {

// A player's record at a seat index (state 5: an onlooker).
inline SeatRecord SeatAt(int seat, const char* name, int sex = 1, int state = 0) {
    // Value-initialisation zeroes the whole record, so fields not set below read as 0 and the
    // nickname already ends in a NUL.
    SeatRecord r{};
    // Copies at most size - 1 characters; a longer name is cut, and the untouched last byte still
    // terminates it.
    std::strncpy(r.nickname, name, sizeof r.nickname - 1);
    r.seat = static_cast<std::uint8_t>(seat);
    r.sex = sex;
    r.state = state;
    return r;
}

// The frame's services as the table uses them, recorded.
class RecordingFrame : public IGameFrame {
public:
    // Id and seconds of each SetTimer call in order, so a restart adds an entry instead of
    // replacing one. Nothing here ever fires a timer.
    std::vector<std::pair<int, int>> timers;
    int readies = 0;
    int clientVersion = 0;
    int reservedFlag = 0;
    int maximised = 0;
    int startMaximized = -1;  // -1 until the table sets it
    // Set by the test, which must keep it equal to the seat it gives the table; no override writes
    // it.
    int ownSeat = -1;
    int gameRunning = 0;
    int quits = 0;
    int exitCountdown = 0;
    int exits = 0;  // ExitGame calls
    // Message id and a copy of the payload, in sending order.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> sent;
    std::vector<std::pair<std::string, int>> chats;  // text and kind
    // Each logo asked for, with how many children `logoWatch` had at that moment.
    struct LogoRequest {
        std::string texture;
        int x, y, w, h;
        int childrenBefore;
        // Compares every field, childrenBefore included, so an expected request must also match in
        // when it was made.
        bool operator==(const LogoRequest&) const = default;
        // GoogleTest finds this by argument-dependent lookup and prints readable fields when a
        // comparison fails.
        friend void PrintTo(const LogoRequest& r, std::ostream* os) {
            *os << r.texture << " (" << r.x << ", " << r.y << ", " << r.w << ", " << r.h
                << ") after " << r.childrenBefore << " children";
        }
    };
    std::vector<LogoRequest> logos;
    // Not owned: it must stay alive for as long as CreateLogo may be called.
    const ui::GUI* logoWatch = nullptr;

    SeatRecord* GetSeatRecordByView(std::uint8_t) override { return nullptr; }
    SeatRecord* GetSeatRecord(std::uint8_t) override { return nullptr; }
    void OnPlayerRecord() override {}
    void SendReady() override { ++readies; }
    int IsGameRunning() override { return gameRunning; }
    void SetGameRunning(int on) override { gameRunning = on; }
    int SetTimer(int id, int seconds) override {
        timers.emplace_back(id, seconds);
        return 1;
    }
    void SetSeatCount(std::uint8_t) override {}
    void SetReservedValue(int) override {}
    int GetSeatCount() override { return 4; }
    int GetPlayerCount() override { return 4; }
    // Seat index to view for ownSeat 0-3; every seat is view 0 while ownSeat is unset.
    std::uint8_t SeatToView(std::uint8_t seat) override {
        if (ownSeat < 0) return 0;
        // The mask wraps negative differences: with ownSeat 1, seat 0 gives -1 & 3 = 3 and seat 3
        // gives 2. A seat index past 3 gives 4, which is outside views 0-3.
        return seat < 4 ? static_cast<std::uint8_t>((seat - ownSeat) & 3) : 4;
    }
    // Not the inverse of SeatToView: the answer is seat 0 for any view.
    std::uint8_t ViewToSeat(std::uint8_t) override { return 0; }
    int AddChatText(const char* text, int kind) override {
        // A null text is recorded as empty, because building a std::string from null is undefined.
        chats.emplace_back(text ? text : "", kind);
        return 1;
    }
    void ExitGame() override { ++exits; }
    void Quit() override { ++quits; }
    void ExitAfterCountdown(int seconds) override { exitCountdown = seconds; }
    // Answers with what the test put in maximised; SetStartMaximized records separately and does
    // not change it.
    int IsMaximized() override { return maximised; }
    bool Send(std::uint16_t id, const void* data, std::uint16_t length) override {
        const auto* b = static_cast<const std::uint8_t*>(data);
        // The bytes are copied because the caller's buffer may be gone when the test looks; a
        // length of 0 records an empty payload.
        sent.emplace_back(id, std::vector<std::uint8_t>(b, b + length));
        return true;
    }
    void SetStartMaximized(int on) override { startMaximized = on; }
    void SetClientVersion(int version) override { clientVersion = version; }
    void SetSizeLocked(int) override {}
    void SetReservedFlag(int flag) override { reservedFlag = flag; }
    void SetRoomNameColor(std::uint32_t) override {}
    void ReservedOperation(int) override {}
    ui::uiButton* GetFrameButton(int) override { return nullptr; }
    ui::uiEditCtrl* FindEditCtrl(int) override { return nullptr; }
    ui::GUI* FindChatInputFrame(int) override { return nullptr; }
    ui::uiEditCtrl* GetEditCtrl() override { return nullptr; }
    void CreateLogo(const char* texture, int x, int y, int w, int h) override {
        // Counted now, since children added later would hide the order. -1 means no watch was set,
        // as distinct from 0 children.
        const int children = logoWatch ? static_cast<int>(logoWatch->GetChildCount()) : -1;
        logos.push_back({texture ? texture : "", x, y, w, h, children});
    }
    void SetRoomName(const char*) override {}
    void MoveRoomName(int, int) override {}
    void SetUserListOffset(int, int) override {}
    void SetUserListSizeDelta(int, int) override {}
    void SetUserListHScrollOffset(int, int) override {}
    void SetUserListHScrollSizeDelta(int, int) override {}
    void SetUserListVScrollOffset(int, int) override {}
    void SetUserListVScrollSizeDelta(int, int) override {}
    void SetAdViewOffset(int, int) override {}
    void SetAdViewSizeDelta(int, int) override {}
    void SetEditCtrlOffset(int, int) override {}
    void SetEditCtrlSizeDelta(int, int) override {}
};

}  // namespace tabletest
