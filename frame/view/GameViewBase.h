// The base of a game's table view: the one element a game gives the frame. The frame feeds
// game messages into its packet queue and lets it handle one a frame; the view reaches the
// frame through IGameFrame, for which it offers thin forwarders.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "engine/ui/GUI.h"
#include "frame/net/GameConnection.h"
#include "frame/view/IGameFrame.h"
#include "frame/view/PlayerInfo.h"
#include "frame/view/VideoEventSink.h"
#include "platform/win/Sync.h"

class GameViewBase : public ui::GUI, public VideoEventSink {
public:
    static constexpr int kTableDataSize = 16;
    static constexpr int kTableRulesSize = 166;

    GameViewBase();
    ~GameViewBase() override;

    virtual bool OnPacket(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) = 0;
    using ui::GUI::Create;
    virtual bool Create(const char* name, int width, int height);
    virtual void SetStartCountdown(std::uint8_t view, int seconds) {}
    virtual void OnTimer(int id, int remaining) {}
    virtual bool InitGame() { return true; }
    virtual bool QueryExit() { return true; }
    virtual void ShowSettings() {}
    virtual void OpenUrl(const char* url) {}
    virtual void ResetSeats() {}
    virtual void ClearSeatTexts() {}
    virtual void OnPlayerEntered(SeatRecord record, int isOwn) {}
    virtual void OnPlayerLeft(SeatRecord record, int isOwn) {}
    virtual void OnPlayerUpdate(SeatRecord record) {}
    virtual void OnPlayerStatus(SeatRecord record) {}
    virtual void GetEmoteRect(SeatRecord record, RECT* out);
    // A message box owned by the main window; once closed, the frame's ExitGame.
    virtual void ShowMessage(const char* caption, const char* text);
    virtual void ShowWebPage(std::string url, int kind) {}
    virtual void ShowStartButton(int show) {}
    virtual void OnPlayerAllLeave() {}

    // VideoEventSink: nothing by default.
    void OnVideoConnect(int) override {}
    void OnVideoLinkClose() override {}
    void OnVideoLogin(int, int) override {}
    void OnVideoUserState(int, int) override {}
    void OnVideoUserEnter(int, int) override {}
    void OnVideoUserLeave(int, int) override {}
    void OnVideoFirstFrame(int, int) override {}

    // Queue: false (nothing queued) for length 0, a record that cannot be allocated, or more
    // data than a record holds.
    bool QueuePacket(std::uint16_t id, const void* data, std::uint16_t length);
    // Hands the oldest queued message to OnPacket and recycles its record. Always true.
    bool DispatchOnePacket();
    std::size_t PendingCount() const { return pending_.size(); }
    std::size_t FreeCount() const { return free_.size(); }

    void SetOwnMode(std::uint8_t mode) { ownMode_ = mode; }
    std::uint8_t GetOwnMode() const { return ownMode_; }
    void SetOwnSeat(std::uint8_t seat) { ownSeat_ = seat; }
    std::uint8_t GetOwnSeat() const { return ownSeat_; }
    void SetOwnName(const char* name);
    const char* GetOwnName() const { return ownName_; }
    void SetOwnUserId(std::uint32_t low, std::uint32_t high) {
        ownUserIdLow_ = low;
        ownUserIdHigh_ = high;
    }
    std::uint64_t GetOwnUserId() const {
        return (static_cast<std::uint64_t>(ownUserIdHigh_) << 32) | ownUserIdLow_;
    }
    void SetSexFlag(std::uint8_t sex) { ownSex_ = sex; }
    std::uint8_t GetSexFlag() const { return ownSex_; }
    struct TableData {
        std::uint8_t bytes[kTableDataSize];
    };
    struct TableRules {
        std::uint8_t bytes[kTableRulesSize];
    };
    void SetTableData(TableData data) { tableData_ = data; }
    void SetTableRules(TableRules rules) { tableRules_ = rules; }
    const TableData& GetTableData() const { return tableData_; }
    const TableRules& GetTableRules() const { return tableRules_; }
    CRITICAL_SECTION& ViewLock() { return viewLock_; }

    // Forwarders to the frame's services (nothing, or null, while no frame exists).
    int AddChatText(const char* text, int kind);
    void SetStartMaximized(int on);
    void SetClientVersion(int version);
    void SetSizeLocked(int locked);
    void SetReservedFlag(int flag);
    void SetRoomNameColor(std::uint32_t argb);
    void CallFrameReserved(int value);
    ui::uiButton* GetFrameButton(int index);
    ui::uiEditCtrl* FindEditCtrl(int id);
    ui::GUI* FindChatInputFrame(int id);
    ui::uiEditCtrl* GetEditCtrl();
    void CreateLogo(const char* texture, int x, int y, int width, int height);
    void SetRoomName(const char* name);
    void MoveRoomName(int x, int y);
    void SetUserListOffset(int x, int y);
    void SetUserListSizeDelta(int dw, int dh);
    void SetUserListHScrollOffset(int dx, int dy);
    void SetUserListHScrollSizeDelta(int dw, int dh);
    void SetUserListVScrollOffset(int dx, int dy);
    void SetUserListVScrollSizeDelta(int dw, int dh);
    void SetAdViewOffset(int dx, int dy);
    void SetAdViewSizeDelta(int dw, int dh);
    void SetEditCtrlOffset(int dx, int dy);
    void SetEditCtrlSizeDelta(int dw, int dh);

private:
    mutable CRITICAL_SECTION viewLock_;
    std::list<std::unique_ptr<PacketRecord>> pending_;
    std::list<std::unique_ptr<PacketRecord>> free_;
    std::uint8_t ownMode_ = 0;
    std::uint8_t ownSeat_ = 0;
    char ownName_[256] = {};
    std::uint32_t ownUserIdLow_ = 0;
    std::uint32_t ownUserIdHigh_ = 0;
    std::uint8_t ownSex_ = 0;
    TableData tableData_{};
    TableRules tableRules_{};
};
