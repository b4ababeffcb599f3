// The frame's player list: a twelve-column list with two scroll bars, one row per user at
// the table keyed by the 64-bit user id; the own row in red. Titles (by wealth) and levels
// (by score) come from two lookup tables read from "GameLevel.xml".
#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "engine/ui/GUI.h"
#include "frame/view/PlayerInfo.h"
#include "platform/win/Sync.h"

namespace ui {
class uiListCtrl;
class uiScrollBar;
struct ListRow;
}  // namespace ui

struct LevelEntry {
    std::int64_t threshold;
    char name[104];
};
inline constexpr int kMaxLevels = 100;

// Reads the level ("level", thresholds "jf") and title ("zhiwei", thresholds "yz") tables;
// a missing file or element gives an empty table. False when the file cannot be read.
bool LoadGameLevels(const char* path, LevelEntry* levels, int* levelCount, LevelEntry* titles,
                    int* titleCount);

// One row's record: the player record, copied whole, and the list row showing it.
class PlayerRow {
public:
    void SetPlayerInfo(const PlayerInfo& info) { info_ = info; }
    const PlayerInfo& Info() const { return info_; }
    ui::ListRow* row = nullptr;

    // The sum wraps in 32 bits, as the cell prints it, for counts near the end of the range.
    int Games() const {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(info_.Wins()) +
                                         static_cast<std::uint32_t>(info_.Losses()) +
                                         static_cast<std::uint32_t>(info_.Draws()));
    }
    double WinRate() const {
        const int games = Games();
        return games ? static_cast<double>(info_.Wins()) / games * 100.0 : 0.0;
    }

private:
    PlayerInfo info_{};
};

class uiUserList : public ui::GUI {
public:
    static constexpr int kColumns = 12;

    ~uiUserList() override;
    bool OnCreate(int width, int height) override;
    void OnSize(int width, int height) override;
    void OnMouseWheel(int x, int y, bool up) override;
    std::int32_t OnNotify(ui::GUI* sender, int code, ui::NotifyParam p1,
                          ui::NotifyParam p2) override;

    bool SetOwnUserId(std::uint64_t id) {
        ownUserId_ = id;
        return true;
    }
    PlayerRow* AddUser(std::uint64_t id, bool create);
    bool RefreshUser(std::uint64_t id);
    void UpdateUser(std::uint64_t id, std::int16_t state);
    bool RemoveUser(std::uint64_t id);
    void Clear();
    PlayerRow* FindUserByName(const char* nickname);
    std::size_t UserCount() const { return rows_.size(); }

    // Every entry of the table is used, up to 100.
    void SetLevelTable(const LevelEntry* entries, int count);
    void SetTitleTable(const LevelEntry* entries, int count);
    int GetLevelCount() const { return levelCount_; }
    int GetTitleCount() const { return titleCount_; }
    const char* GetLevelName(std::int64_t score) const;
    const char* GetTitleName(std::int64_t wealth) const;

    void SetListOffset(int x, int y);
    void SetListSizeDelta(int dw, int dh);
    void SetHScrollOffset(int x, int y);
    void SetHScrollSizeDelta(int dw, int dh);
    void SetVScrollOffset(int x, int y);
    void SetVScrollSizeDelta(int dw, int dh);

    ui::uiListCtrl* List() const { return list_; }
    ui::uiScrollBar* HorizontalBar() const { return hbar_; }
    ui::uiScrollBar* VerticalBar() const { return vbar_; }

private:
    struct Pair {
        int a = 0, b = 0;
    };
    PlayerRow* TakeRow();
    void GiveBackRow(PlayerRow* row);
    void WriteCells(PlayerRow* row);
    void FollowBars();
    void Relayout() { OnSize(GetWidth(), GetHeight()); }
    static const char* Lookup(const LevelEntry* table, int count, std::int64_t value);
    static int CopyTable(LevelEntry* table, const LevelEntry* entries, int count);

    std::list<PlayerRow*> pool_;
    std::map<std::uint64_t, PlayerRow*> rows_;
    CRITICAL_SECTION lock_;
    LevelEntry levels_[kMaxLevels] = {};
    int levelCount_ = 0;
    LevelEntry titles_[kMaxLevels] = {};
    int titleCount_ = 0;
    Pair listOffset_, listDelta_, hOffset_, hDelta_, vOffset_, vDelta_;
    ui::uiListCtrl* list_ = nullptr;
    ui::uiScrollBar* hbar_ = nullptr;
    ui::uiScrollBar* vbar_ = nullptr;
    std::uint64_t ownUserId_ = 0;
};
