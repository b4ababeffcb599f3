// What the platform frame offers to the game's table view. The frame implements it; the
// view reaches it through GetFrameInterface, directly or through GameViewBase's forwarders.
#pragma once

#include <cstdint>

#include "frame/view/PlayerInfo.h"

namespace ui {
class GUI;
class uiButton;
class uiEditCtrl;
}  // namespace ui

class IGameFrame {
public:
    virtual SeatRecord* GetSeatRecordByView(std::uint8_t view) = 0;
    virtual SeatRecord* GetSeatRecord(std::uint8_t seat) = 0;
    virtual void OnPlayerRecord() = 0;
    virtual void SendReady() = 0;
    virtual int IsGameRunning() = 0;
    virtual void SetGameRunning(int running) = 0;
    virtual int SetTimer(int id, int seconds) = 0;
    virtual void SetSeatCount(std::uint8_t count) = 0;
    virtual void SetReservedValue(int value) = 0;
    virtual int GetSeatCount() = 0;
    virtual int GetPlayerCount() = 0;
    virtual std::uint8_t SeatToView(std::uint8_t seat) = 0;
    virtual std::uint8_t ViewToSeat(std::uint8_t view) = 0;
    virtual int AddChatText(const char* text, int kind) = 0;
    virtual void ExitGame() = 0;
    virtual void Quit() = 0;
    virtual void ExitAfterCountdown(int seconds) = 0;
    virtual int IsMaximized() = 0;
    virtual bool Send(std::uint16_t id, const void* data, std::uint16_t length) = 0;
    virtual void SetStartMaximized(int on) = 0;
    virtual void SetClientVersion(int version) = 0;
    virtual void SetSizeLocked(int locked) = 0;
    virtual void SetReservedFlag(int flag) = 0;
    virtual void SetRoomNameColor(std::uint32_t argb) = 0;
    virtual void ReservedOperation(int value) = 0;
    // 1 to 10: SetUp, Help, Shop, Emote, Pay, Chat, Close, Restore, Max, Min; 11 the say
    // button; otherwise null.
    virtual ui::uiButton* GetFrameButton(int index) = 0;
    virtual ui::uiEditCtrl* FindEditCtrl(int id) = 0;
    virtual ui::GUI* FindChatInputFrame(int id) = 0;
    virtual ui::uiEditCtrl* GetEditCtrl() = 0;
    virtual void CreateLogo(const char* texture, int x, int y, int width, int height) = 0;
    virtual void SetRoomName(const char* name) = 0;
    virtual void MoveRoomName(int x, int y) = 0;
    virtual void SetUserListOffset(int x, int y) = 0;
    virtual void SetUserListSizeDelta(int dw, int dh) = 0;
    virtual void SetUserListHScrollOffset(int dx, int dy) = 0;
    virtual void SetUserListHScrollSizeDelta(int dw, int dh) = 0;
    virtual void SetUserListVScrollOffset(int dx, int dy) = 0;
    virtual void SetUserListVScrollSizeDelta(int dw, int dh) = 0;
    virtual void SetAdViewOffset(int dx, int dy) = 0;
    virtual void SetAdViewSizeDelta(int dw, int dh) = 0;
    virtual void SetEditCtrlOffset(int dx, int dy) = 0;
    virtual void SetEditCtrlSizeDelta(int dw, int dh) = 0;

protected:
    ~IGameFrame() = default;
};

// The frame's services from the frame's construction on; null while no frame exists.
IGameFrame* GetFrameInterface();
