/*
 * Keeps a table of players on screen: a list control with one row per user id, moved by two scroll
 * bars. AddUser ties an id to a pooled record and a blank list row; once the record holds its
 * player data, RefreshUser writes the cells, taking title and level names from two threshold
 * tables. RemoveUser and Clear drop the row and return the record to the pool, which is freed at
 * destruction. The list reports content changes to OnNotify, which sets the bars' ranges, and the
 * bars' positions in turn set the list's scroll offset.
 */
#include "frame/view/uiUserList.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "engine/core/Log.h"
#include "engine/core/TextNumbers.h"
#include "engine/core/XmlReader.h"
#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiListCtrl.h"
#include "engine/ui/uiListHeaderButton.h"
#include "engine/ui/uiScrollBar.h"

using namespace core;
using namespace res;
using namespace ui;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlack = 0xFF000000;

struct Column {
    const char* header;
    int width;
};
// The order here is the cell order: WriteCells addresses the columns by index, so a column that is
// moved or added has to change there too.
constexpr Column kColumnsTable[uiUserList::kColumns] = {
    {"会员", 60}, {"昵称", 80}, {"财富", 80}, {"职位", 80}, {"等级", 80}, {"积分", 80},
    {"胜利", 50}, {"失败", 50}, {"平局", 50}, {"逃跑", 50}, {"盘数", 50}, {"胜率", 50},
};

// Fills the table in document order and returns the number of entries stored. A missing element
// gives 0, and entries past kMaxLevels are ignored. Nothing is sorted here, while Lookup counts on
// rising thresholds.
int ReadTable(XmlReader& doc, const char* tableName, const char* thresholdName, LevelEntry* table) {
    const XmlHandle top = doc.FirstChild(nullptr, tableName);
    if (!top) return 0;
    int count = 0;
    for (XmlHandle e = doc.FirstChild(top, "lv"); e && count < kMaxLevels;
         e = doc.NextSibling(e, nullptr)) {
        const char* name = doc.GetAttribute(e, "dw", "");
        const char* threshold = doc.GetAttribute(e, thresholdName, "");
        std::strncpy(table[count].name, name ? name : "", sizeof table[count].name - 1);
        // strncpy writes no terminator when the name fills the field, so the last byte is set by
        // hand.
        table[count].name[sizeof table[count].name - 1] = 0;
        // Out-of-range text gives the nearest end of the 32-bit range, not its low bits.
        table[count].threshold = ParseInt32(threshold ? threshold : "");
        ++count;
    }
    return count;
}

}  // namespace

// Both counts are zeroed first, so a null path or a file that does not load leaves two empty
// tables. A loaded file that lacks one of the tables still gives true, with that count at 0. Each
// array needs room for kMaxLevels entries.
bool LoadGameLevels(const char* path, LevelEntry* levels, int* levelCount, LevelEntry* titles,
                    int* titleCount) {
    *levelCount = 0;
    *titleCount = 0;
    std::unique_ptr<XmlReader, void (*)(XmlReader*)> doc(CreateXmlReader(),
                                                         [](XmlReader* r) { r->Release(); });
    if (!path || !doc || !doc->LoadFile(path, 0)) return false;
    *levelCount = ReadTable(*doc, "level", "jf", levels);
    *titleCount = ReadTable(*doc, "zhiwei", "yz", titles);
    return true;
}

uiUserList::~uiUserList() {
    // The root may be half gone: the emptied list's report must not reach the bars.
    hbar_ = nullptr;
    vbar_ = nullptr;
    {
        std::lock_guard guard(lock_);
        // The rows go before the records, because each row carries a pointer to its record as row
        // data.
        if (list_) list_->DeleteAllRows();
        for (auto& [id, row] : rows_) delete row;
        rows_.clear();
    }
    // A record is either in rows_ or in pool_, so none is deleted twice.
    for (PlayerRow* row : pool_) delete row;
}

// Each child stays in its unique_ptr until the parent or the list has accepted it, so a failed
// step deletes only that child. Children accepted earlier stay in place after a false return, and
// some of the three member pointers may then still be null.
bool uiUserList::OnCreate(int width, int height) {
    struct Bar {
        const char* name;
        const char* animation;
        int vertical;
        uiScrollBar** member;
    };
    const Bar bars[2] = {{"横向滚动", res_names::kFrameHorzScroll, 0, &hbar_},
                         {"纵向滚动", res_names::kFrameVertScroll, 1, &vbar_}};
    for (const Bar& b : bars) {
        ScrollBarStyle style;
        style.vertical = b.vertical;
        std::strncpy(style.animation, b.animation, sizeof style.animation - 1);
        auto bar = std::unique_ptr<uiScrollBar>(new (std::nothrow) uiScrollBar);
        if (!bar || !bar->Create(b.name, &style, 100, this) || !AddChild(bar.get(), 0, 0)) {
            LogPrintf(0, "创建%s失败", b.animation);
            return false;
        }
        *b.member = bar.release();
    }
    auto list = std::unique_ptr<uiListCtrl>(new (std::nothrow) uiListCtrl);
    if (!list || !list->Create("uiListCtrl", 256, 256, this, nullptr) ||
        !AddChild(list.get(), 0, 0)) {
        LogPrintf(0, "创建uiListCtrl失败");
        return false;
    }
    list_ = list.release();
    list_->SetCellTextOffset(8, 4);
    list_->SetSelectionColor(0xFFFE9400);
    list_->SetSelectionTextColor(0xFF000000);
    for (int c = 0; c < kColumns; ++c) {
        const char* animation = c == 0              ? res_names::kFrameListHeaderL
                                : c == kColumns - 1 ? res_names::kFrameListHeaderR
                                                    : res_names::kFrameListHeaderM;
        auto header = std::unique_ptr<uiListHeaderButton>(new (std::nothrow) uiListHeaderButton);
        if (!header || !header->CreateFromAnimation(kColumnsTable[c].header, animation, 50, 0,
                                                    nullptr, nullptr)) {
            LogPrintf(0, "创建%s失败", animation);
            return false;
        }
        ListHeaderItem item;
        item.header = header.get();
        const int column = list_->AddColumn(&item);
        if (column < 0) {
            LogPrintf(0, "创建%s失败", animation);
            return false;
        }
        header.release();
        list_->SetColumnWidth(column, kColumnsTable[c].width);
    }
    // The list was added last; raising the bars keeps it from covering them.
    vbar_->BringToFront();
    hbar_->BringToFront();
    return true;
}

// Puts the bars along the bottom and right edges and gives the list the rest, adding the setters'
// corrections to fixed margins. With zero corrections, an area of 800 by 600 and bars 20 thick,
// the horizontal bar lands at (1, 578) and is 774 wide, the vertical one lands at (784, 0) and is
// 573 high, and the list gets 780 by 575.
void uiUserList::OnSize(int width, int height) {
    if (!list_ || !hbar_ || !vbar_) return;
    const int vw = vbar_->GetWidth();
    const int hh = hbar_->GetHeight();
    hbar_->MoveTo(hOffset_.a + 1, height - hh + hOffset_.b - 2);
    hbar_->SetSize(width - vw + hDelta_.a - 6, hh);
    vbar_->MoveTo(width - vw + vOffset_.a + 4, vOffset_.b);
    vbar_->SetSize(vw, height - hh + vDelta_.b - 7);
    list_->SetStretch(true);
    list_->MoveTo(listOffset_.a, listOffset_.b);
    list_->SetSize(width - vw + listDelta_.a, height - hh + listDelta_.b - 5);
}

// The list's offset runs opposite to the bars: a vertical position of 30 gives a y offset of -30.
void uiUserList::FollowBars() {
    if (list_ && hbar_ && vbar_)
        list_->SetScrollOffset(-hbar_->GetPosition(), -vbar_->GetPosition());
}

// Wheel up lowers the bar's position. FollowBars is called directly, so the list moves whether or
// not SetPosition sends a notification.
void uiUserList::OnMouseWheel(int, int, bool up) {
    if (!vbar_) return;
    vbar_->SetPosition(vbar_->GetPosition() + (up ? -10 : 10));
    FollowBars();
}

std::int32_t uiUserList::OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam) {
    if (code == NotifyListEvent && sender == list_ && p1 == ContentChanged) {
        SIZE range{};
        list_->GetScrollRange(&range);
        if (hbar_) hbar_->SetRange(range.cx, 10, 1);
        if (vbar_) vbar_->SetRange(range.cy, 10, 1);
        // A smaller range pulls the bars back without telling; the content goes with them,
        // or rows would stay out of sight behind a bar that can no longer reach them.
        if (hbar_ && vbar_) {
            // For example, a bar pulled back from 300 to 120 leaves the offset at -300, which
            // differs from -120, so FollowBars runs. When both axes agree, the list is left alone.
            const POINT offset = list_->GetScrollOffset();
            if (offset.x != -hbar_->GetPosition() || offset.y != -vbar_->GetPosition())
                FollowBars();
        }
    } else if ((code == NotifyHScroll && sender == hbar_) ||
               (code == NotifyVScroll && sender == vbar_)) {
        FollowBars();
    }
    return 0;
}

// A pooled record still holds its last player's data, as GiveBackRow clears only the row pointer,
// so it has to be filled anew before its cells are written. Null means no memory was left.
PlayerRow* uiUserList::TakeRow() {
    if (!pool_.empty()) {
        PlayerRow* row = pool_.front();
        pool_.pop_front();
        return row;
    }
    return new (std::nothrow) PlayerRow;
}

void uiUserList::GiveBackRow(PlayerRow* row) {
    row->row = nullptr;
    pool_.push_back(row);
}

// Null means that the id is unknown and create is false, that the list does not exist yet, or that
// the record or its row could not be made. A record without a row goes back to the pool and never
// enters rows_. The caller must not delete the result, and after RemoveUser the same record may
// serve another user.
PlayerRow* uiUserList::AddUser(std::uint64_t id, bool create) {
    if (auto it = rows_.find(id); it != rows_.end()) return it->second;
    if (!create || !list_) return nullptr;
    PlayerRow* record = TakeRow();
    if (!record) return nullptr;
    record->row = list_->AddRow("", true);
    if (!record->row) {
        GiveBackRow(record);
        return nullptr;
    }
    // The own user is recognised at this moment, so ownUserId_ has to be set before that user is
    // added.
    list_->SetRowTextColor(record->row, id == ownUserId_ ? kRed : kBlack);
    list_->SetCellTextColor(record->row, 0, kRed);
    list_->SetRowData(record->row, record, 0);
    rows_[id] = record;
    return record;
}

void uiUserList::WriteCells(PlayerRow* record) {
    const PlayerInfo& p = record->Info();
    ListRow* row = record->row;
    char nickname[64];
    p.Nickname(nickname);
    // This tests the 32-bit value that starts at the member flag's byte, so the three bytes after
    // the flag must be zero as well.
    list_->SetCellTextF(row, 0, "%s", p.At<std::int32_t>(137) == 1 ? "会员" : "");
    list_->SetCellTextF(row, 1, "%s", nickname);
    list_->SetCellTextF(row, 2, "%" PRId64, p.Wealth());
    list_->SetCellTextF(row, 3, "%s", GetTitleName(p.Wealth()));
    list_->SetCellTextF(row, 4, "%s", GetLevelName(p.Score()));
    list_->SetCellTextF(row, 5, "%" PRId64, p.Score());
    list_->SetCellTextF(row, 6, "%d", p.Wins());
    list_->SetCellTextF(row, 7, "%d", p.Losses());
    list_->SetCellTextF(row, 8, "%d", p.Draws());
    list_->SetCellTextF(row, 9, "%d", p.Escapes());
    list_->SetCellTextF(row, 10, "%d", record->Games());
    list_->SetCellTextF(row, 11, "%.1f%%", record->WinRate());
}

bool uiUserList::RefreshUser(std::uint64_t id) {
    std::lock_guard guard(lock_);
    auto it = rows_.find(id);
    if (it == rows_.end() || !list_) return false;
    WriteCells(it->second);
    return true;
}

// Rewrites the whole row from the record; the second argument has no effect, and an unknown id is
// ignored.
void uiUserList::UpdateUser(std::uint64_t id, std::int16_t) {
    if (rows_.count(id)) RefreshUser(id);
}

bool uiUserList::RemoveUser(std::uint64_t id) {
    std::lock_guard guard(lock_);
    auto it = rows_.find(id);
    if (it == rows_.end()) return false;
    // The list row is deleted first, since GiveBackRow clears the pointer that names it.
    if (list_) list_->DeleteRow(it->second->row);
    GiveBackRow(it->second);
    rows_.erase(it);
    if (list_) list_->Invalidate(nullptr, false);
    return true;
}

void uiUserList::Clear() {
    std::lock_guard guard(lock_);
    for (auto& [id, row] : rows_) GiveBackRow(row);
    rows_.clear();
    if (list_) list_->DeleteAllRows();
    if (hbar_) hbar_->SetPosition(0);
    if (vbar_) vbar_->SetPosition(0);
    if (list_) list_->SetScrollOffset(0, 0);
}

// Compares against the name as PlayerInfo::Nickname returns it, at most 63 bytes, so a longer
// argument never matches. Null finds nothing, and among equal names the first one met in rows_
// wins.
PlayerRow* uiUserList::FindUserByName(const char* nickname) {
    std::lock_guard guard(lock_);
    for (auto& [id, row] : rows_) {
        char name[64];
        row->Info().Nickname(name);
        if (nickname && std::strcmp(name, nickname) == 0) return row;
    }
    return nullptr;
}

// Null entries or a count of 0 or less give 0, which makes Lookup treat the table as empty.
int uiUserList::CopyTable(LevelEntry* table, const LevelEntry* entries, int count) {
    if (!entries || count <= 0) return 0;
    if (count > kMaxLevels) count = kMaxLevels;
    std::memcpy(table, entries, sizeof(LevelEntry) * static_cast<std::size_t>(count));
    return count;
}

void uiUserList::SetLevelTable(const LevelEntry* entries, int count) {
    levelCount_ = CopyTable(levels_, entries, count);
}

void uiUserList::SetTitleTable(const LevelEntry* entries, int count) {
    titleCount_ = CopyTable(titles_, entries, count);
}

// A threshold is the first value that no longer belongs to its entry, and the first threshold
// above the value decides. With thresholds 100, 500 and 1000, a value of 99 gives the first name,
// 100 the second, and 1000 or more the last. The result points into the table, so setting a new
// table changes the text behind it.
const char* uiUserList::Lookup(const LevelEntry* table, int count, std::int64_t value) {
    if (count <= 0) return "";
    if (value <= 0) return table[0].name;
    for (int i = 0; i < count; ++i)
        if (table[i].threshold > value) return table[i].name;
    return table[count - 1].name;
}

const char* uiUserList::GetLevelName(std::int64_t score) const {
    return Lookup(levels_, levelCount_, score);
}

const char* uiUserList::GetTitleName(std::int64_t wealth) const {
    return Lookup(titles_, titleCount_, wealth);
}

void uiUserList::SetListOffset(int x, int y) {
    listOffset_ = {x, y};
    Relayout();
}
void uiUserList::SetListSizeDelta(int dw, int dh) {
    listDelta_ = {dw, dh};
    Relayout();
}
void uiUserList::SetHScrollOffset(int x, int y) {
    hOffset_ = {x, y};
    Relayout();
}
// Only dw affects the layout, because OnSize keeps the bar's own height.
void uiUserList::SetHScrollSizeDelta(int dw, int dh) {
    hDelta_ = {dw, dh};
    Relayout();
}
void uiUserList::SetVScrollOffset(int x, int y) {
    vOffset_ = {x, y};
    Relayout();
}
// Only dh affects the layout, because OnSize keeps the bar's own width.
void uiUserList::SetVScrollSizeDelta(int dw, int dh) {
    vDelta_ = {dw, dh};
    Relayout();
}
