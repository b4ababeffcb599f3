// uiListCtrl: a multi-column list. A strip of column headers (any elements, children of the
// list) above rows of cells holding a text or an image. The list keeps a selection, per-row
// and per-cell colours and a scroll offset set by its owner, and reports every change to its
// notify target as NotifyListEvent (p1 a ListEvent). It draws its own picture, the rows that
// meet its rectangle and its headers; scroll bars, sorting and the meaning of rows belong to
// the owner.
//
// Rows are addressed by their records' addresses, which stay valid until the list is
// destroyed: a deleted row's record goes to a pool and is reused by a later AddRow, so a
// pointer to a deleted row may name a new row later. Every row operation checks that its row
// is in the list. Deleting the selected row, or clearing the list, gives up the selection
// first (RowDeselected), so a reused record never comes back selected.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/gfx/Texture.h"
#include "engine/ui/GUI.h"
#include "platform/win/Sync.h"

namespace ui {

// The first parameter of NotifyListEvent; the second is given with each.
enum ListEvent : int {
    RowPressed = 1,       // a left press selected a row; the row
    RowRightPressed = 2,  // a right press selected a row; the row
    ListDoubleClick = 3,  // a left double click; the current selection (may be null)
    RowSelected = 4,      // a row became the selection; the row
    RowDeselected = 5,    // the previous selection was given up (always before 4); that row
    ColumnClicked = 6,    // a header was clicked; the address of a ListColumnClick
    ContentChanged = 7,   // columns laid out or the content height recomputed; null
};

struct ListHeaderItem {
    std::int32_t value = 0;      // the caller's; not read by the list
    GUI* header = nullptr;       // a child of the list, owned by the element tree
    std::int32_t sortState = 0;  // 0 none, 1 or 2
};

inline constexpr int kListCellTextSize = 260;  // the terminating zero included

struct ListCell {
    std::int32_t type = 0;  // 0 text, 1 image
    std::uint32_t colour = 0xFFFFFFFF;
    char text[kListCellTextSize] = {};  // code page 936
    std::int32_t image = 0;             // index into the image list, for type 1
};

struct ListRow {
    void* data = nullptr;
    std::int32_t value = 0;
    std::uint32_t backColour = 0;  // alpha 0: no fill
    std::vector<ListCell> cells;   // one per column
};

// The caller's pair of a row.
struct ListRowData {
    void* data = nullptr;
    std::int32_t value = 0;
};

// Passed by address with ColumnClicked.
struct ListColumnClick {
    std::int32_t column;
    std::int32_t sortState;
};

class uiListCtrl : public GUI {
public:
    uiListCtrl();
    ~uiListCtrl() override;

    bool OnCreate(int width, int height) override;
    bool OnDraw(int x, int y, int width, int height) override;
    void OnMove(int x, int y) override;
    void OnSize(int width, int height) override;
    void OnLButton(int x, int y, GuiMouseKind kind) override;
    void OnRButton(int x, int y, GuiMouseKind kind) override;
    void OnChildDrag(GUI* child, POINT* position) override;
    void OnChildDragEnd(GUI* child) override;
    std::int32_t OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam p2) override;
    // Draws one cell inside its screen rectangle. The selected row's cells come as copies in
    // the selection text colour.
    virtual void DrawCell(const RECT* rect, ListCell* cell);

    // Columns. AddColumn refuses (-1) while the list has rows and for a header it cannot
    // attach (which stays its owner's); a null record or header gets a plain 45 x 18 element
    // "LISTHEADITEM". The list becomes the header's parent.
    int AddColumn(const ListHeaderItem* item);
    int GetColumnCount() const { return static_cast<int>(columns_.size()); }
    int SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    int SetMinColumnWidth(int width);
    int GetMinColumnWidth() const { return minColumnWidth_; }
    int GetHeaderHeight() const { return headerHeight_; }
    int GetSortState(int column) const;

    // Rows.
    ListRow* AddRow(const char* text, bool atFront);
    int DeleteRow(ListRow* row);
    int DeleteAllRows();
    int GetRowCount() const { return static_cast<int>(rows_.size()); }
    bool ContainsRow(const ListRow* row) const { return index_.count(row) != 0; }
    ListRow* FindRow(const ListRow* row) const;
    bool MoveRowToEnd(ListRow* row) { return MoveRow(row, false); }
    bool MoveRowToFront(ListRow* row) { return MoveRow(row, true); }
    // Null gives the first (last) row; past the end gives null.
    ListRow* GetNextRow(const ListRow* row) const;
    ListRow* GetPrevRow(const ListRow* row) const;
    ListRowData SetRowData(ListRow* row, void* data, std::int32_t value);
    ListRowData GetRowData(const ListRow* row) const;
    std::uint32_t SetRowTextColor(ListRow* row, std::uint32_t argb);
    std::uint32_t SetRowBackColor(ListRow* row, std::uint32_t argb);
    std::uint32_t GetRowBackColor(const ListRow* row) const;
    ListRow* GetSelectedRow() const { return selected_; }

    // Cells; a row not in the list or a column out of range gives 0 and changes nothing.
    // Texts longer than 259 bytes are cut, never inside a double-byte character.
    int SetCellText(ListRow* row, int column, const char* text);
    // Formats into 8192 characters, then SetCellText. 64-bit values take the <cinttypes>
    // macros ("%" PRId64).
    int SetCellTextF(ListRow* row, int column, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // Copies the text with its zero into out (room for 260); 0 for a null out.
    int GetCellText(const ListRow* row, int column, char* out) const;
    std::uint32_t SetCellTextColor(ListRow* row, int column, std::uint32_t argb);
    std::uint32_t GetCellTextColor(const ListRow* row, int column) const;
    int SetCellImage(ListRow* row, int column, int index);
    int GetCellImage(const ListRow* row, int column, int* out) const;

    // Appearance, images and scrolling.
    std::uint32_t SetSelectionColor(std::uint32_t argb);
    std::uint32_t GetSelectionColor() const { return selectionColour_; }
    std::uint32_t SetSelectionTextColor(std::uint32_t argb);
    std::uint32_t GetSelectionTextColor() const { return selectionTextColour_; }
    void SetCellTextOffset(int x, int y);
    void GetCellTextOffset(int* x, int* y) const;
    // At least 18; a new height recomputes the content height.
    int SetRowHeight(int height);
    int GetRowHeight() const { return rowHeight_; }
    // -1 unless the quad names a texture, lies at a non-negative position, has a positive
    // size and a non-zero alpha.
    int AddImage(const gfx::TextureQuad* quad);
    int CheckImageIndex(int index) const;
    // Positive values become 0.
    int SetScrollOffset(int x, int y);
    POINT GetScrollOffset() const { return POINT{scrollX_, scrollY_}; }
    SIZE* GetScrollRange(SIZE* out) const;
    SIZE GetContentSize() const { return SIZE{contentWidth_, contentHeight_}; }
    // The row under a screen point (left and top edges inside, right and bottom outside).
    ListRow* RowAtPoint(const POINT* point) const;
    // Gives up the selection (RowDeselected, also for the same row), then selects the row
    // when it is in the list (RowSelected). Returns the new selection.
    ListRow* SelectRow(ListRow* row);

    // NotifyListEvent to the notify target; nothing for a code outside the ListEvents.
    void NotifyListEvent(int event, NotifyParam p2);
    // Held by AddRow, DeleteRow, DeleteAllRows and the row drawing; recursive, so a
    // ContentChanged handler may call the list again.
    CRITICAL_SECTION& Lock() const { return lock_; }

private:
    using RowList = std::list<std::unique_ptr<ListRow>>;

    void LayoutColumns();
    void UpdateContentHeight();
    bool MoveRow(ListRow* row, bool toFront);
    // The cell of a row of the list, or null.
    ListCell* Cell(const ListRow* row, int column);
    const ListCell* Cell(const ListRow* row, int column) const;
    void DrawRows(int x, int y, int width);
    // Gives up the selection when it is the row (RowDeselected while the row is still in the
    // list), then takes the row out of the list onto the front of the pool.
    void ReleaseRow(ListRow* row);
    int ColumnOf(const GUI* header) const;

    std::int32_t minColumnWidth_ = 45;
    std::int32_t headerHeight_ = 18;
    std::vector<ListHeaderItem> columns_;
    RowList rows_;
    std::unordered_map<const ListRow*, RowList::iterator> index_;  // the rows of rows_
    std::int32_t scrollX_ = 0, scrollY_ = 0;
    std::int32_t rowHeight_ = 18;
    std::int32_t textOffsetX_ = 0, textOffsetY_ = 0;
    ListRow* selected_ = nullptr;
    std::uint32_t selectionColour_ = 0xFFFF00FF;
    std::uint32_t selectionTextColour_ = 0xFF000000;
    std::vector<gfx::TextureQuad> images_;
    std::int32_t contentWidth_ = 45, contentHeight_ = 18;
    mutable CRITICAL_SECTION lock_;
    RowList pool_;  // records of deleted rows, most recent first
    // The header being dragged (null between drags) and where its last step put it before
    // any scrolling.
    const GUI* dragHeader_ = nullptr;
    std::int32_t dragHeaderX_ = 0;
};

}  // namespace ui
