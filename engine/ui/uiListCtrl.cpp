// uiListCtrl: columns, rows and their pool, cells, selection, layout, input and drawing.
#include "engine/ui/uiListCtrl.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/gfx/FontResolver.h"
#include "engine/ui/PainterApi.h"

using namespace gfx;

namespace ui {

namespace {

// The width of a header made here and the lowest limit SetMinColumnWidth accepts. SetColumnWidth
// does not apply it.
constexpr int kMinColumnWidth = 45;
constexpr int kMinRowHeight = 18;
// Much larger than a cell; StoreText cuts the formatted text to the cell size afterwards.
constexpr int kFormatBufferSize = 8192;

// Copies at most 259 bytes of text, stepping back rather than cutting a double-byte
// character in two; returns the stored length.
int StoreText(char (&out)[kListCellTextSize], const char* text) {
    const std::size_t n = text ? std::strlen(text) : 0;
    std::size_t kept = 0;
    while (kept < n) {
        const bool pair =
            gfx::IsCp936LeadByte(static_cast<unsigned char>(text[kept])) && kept + 1 < n;
        const std::size_t step = pair ? 2 : 1;
        // With 258 bytes kept and a double-byte character next, 260 would exceed 259, so the text
        // ends at 258.
        if (kept + step > kListCellTextSize - 1) break;
        kept += step;
    }
    // A null text leaves kept at 0, so memcpy is not given the null pointer.
    if (kept) std::memcpy(out, text, kept);
    out[kept] = '\0';
    return static_cast<int>(kept);
}

}  // namespace

uiListCtrl::uiListCtrl() = default;
uiListCtrl::~uiListCtrl() = default;

bool uiListCtrl::OnCreate(int, int) {
    return true;
}

// --- Notifications and layout ------------------------------------------------------------

void uiListCtrl::NotifyListEvent(int event, NotifyParam p2) {
    // The test relies on the event values running without other meanings from RowPressed to
    // ContentChanged; a new event must lie between them to be sent.
    if (event < RowPressed || event > ContentChanged) return;
    Notify(GuiNotify::NotifyListEvent, event, p2);
}

void uiListCtrl::LayoutColumns() {
    // scrollX_ is 0 or negative and shifts all headers. At -30 with widths 100 and 80 they go to
    // -30 and 70, and x ends at 150. Taking scrollX_ off again gives a content width of 180.
    int x = scrollX_;
    for (const ListHeaderItem& column : columns_) {
        column.header->MoveTo(x, 0);
        x += column.header->GetWidth();
    }
    contentWidth_ = x - scrollX_;
    Invalidate(nullptr, false);
    NotifyListEvent(ContentChanged, 0);
}

void uiListCtrl::UpdateContentHeight() {
    // Rows only, without the header: 20 rows of 18 make 360. GetScrollRange takes the header off
    // the visible height instead.
    contentHeight_ = static_cast<std::int32_t>(rows_.size()) * rowHeight_;
    Invalidate(nullptr, false);
    NotifyListEvent(ContentChanged, 0);
}

void uiListCtrl::OnMove(int, int) {
    Invalidate(nullptr, false);
}

void uiListCtrl::OnSize(int, int) {
    LayoutColumns();
    UpdateContentHeight();
}

// --- Columns -----------------------------------------------------------------------------

int uiListCtrl::AddColumn(const ListHeaderItem* item) {
    // Columns must be complete before the first row, because AddRow gives a row one cell per
    // column and Cell and DrawRows index the cells by column.
    if (!rows_.empty()) return -1;
    GUI* header = item ? item->header : nullptr;
    std::unique_ptr<GUI> made;
    if (!header) {
        made = std::make_unique<GUI>();
        if (!made->Create("LISTHEADITEM", kMinColumnWidth, 18, nullptr, nullptr)) return -1;
        header = made.get();
    }
    // A header that cannot be attached stays its owner's (or is dropped when made here).
    if (!AddChild(header, 0, 0)) return -1;
    // Once attached, the header no longer belongs to this pointer. On the failure path above it
    // still does, and is deleted on return. For a caller's header the pointer is empty and this
    // does nothing.
    made.release();
    // The tallest header sets where the rows begin.
    headerHeight_ = std::max(headerHeight_, header->GetHeight());
    header->SetDraggable(true);
    // Sort state 0 means that the column has not been clicked yet.
    columns_.push_back({item ? item->value : 0, header, 0});
    LayoutColumns();
    return GetColumnCount() - 1;
}

int uiListCtrl::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= GetColumnCount()) return 0;
    GUI* header = columns_[static_cast<std::size_t>(column)].header;
    const int previous = header->GetWidth();
    header->SetSize(width, header->GetHeight());
    LayoutColumns();
    return previous;
}

int uiListCtrl::GetColumnWidth(int column) const {
    if (column < 0 || column >= GetColumnCount()) return 0;
    return columns_[static_cast<std::size_t>(column)].header->GetWidth();
}

int uiListCtrl::GetSortState(int column) const {
    if (column < 0 || column >= GetColumnCount()) return 0;
    return columns_[static_cast<std::size_t>(column)].sortState;
}

int uiListCtrl::SetMinColumnWidth(int width) {
    const int previous = minColumnWidth_;
    minColumnWidth_ = std::max(width, kMinColumnWidth);
    return previous;
}

int uiListCtrl::ColumnOf(const GUI* header) const {
    // A linear search by address; a child that is no column header gives -1, by which the drag and
    // notification handlers ignore it.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].header == header) return static_cast<int>(i);
    return -1;
}

// --- Rows --------------------------------------------------------------------------------

ListRow* uiListCtrl::AddRow(const char* text, bool atFront) {
    std::lock_guard lock(lock_);
    // The text goes into cell 0, so at least one column must exist.
    if (columns_.empty()) return nullptr;
    const auto where = atFront ? rows_.begin() : rows_.end();
    RowList::iterator it;
    if (pool_.empty()) {
        it = rows_.insert(where, std::make_unique<ListRow>());
    } else {
        it = pool_.begin();
        // Splicing moves the list node itself: the row keeps its address, and the iterator stays
        // valid and now belongs to rows_.
        rows_.splice(where, pool_, it);
    }
    ListRow* row = it->get();
    // A row from the pool still has the contents of its last use, so every field is set again,
    // with fresh cells for the current columns.
    row->data = nullptr;
    row->value = 0;
    row->backColour = 0;
    row->cells.assign(columns_.size(), ListCell{});
    StoreText(row->cells[0].text, text);
    // The index maps a row's address to its place in the list, which saves a search on lookup,
    // removal and moving.
    index_[row] = it;
    UpdateContentHeight();
    return row;
}

void uiListCtrl::ReleaseRow(ListRow* row) {
    if (selected_ == row) {
        // Cleared before the notification, so the handler sees no selection, and deleting the same
        // row from inside it does not notify again.
        selected_ = nullptr;
        NotifyListEvent(RowDeselected, reinterpret_cast<NotifyParam>(row));
    }
    // The handler may have deleted the row itself.
    const auto found = index_.find(row);
    if (found == index_.end()) return;
    // The row is kept for reuse, not destroyed, and the front of the pool is reused first. A
    // pointer kept after deletion may therefore name a new row later.
    pool_.splice(pool_.begin(), rows_, found->second);
    index_.erase(found);
}

int uiListCtrl::DeleteRow(ListRow* row) {
    std::lock_guard lock(lock_);
    // A null or unknown row is ignored; the current row count is returned either way.
    if (ContainsRow(row)) ReleaseRow(row);
    UpdateContentHeight();
    return GetRowCount();
}

int uiListCtrl::DeleteAllRows() {
    {
        std::lock_guard lock(lock_);
        // The selected row goes first, so its deselection is reported while the other rows are
        // still in the list.
        if (selected_) ReleaseRow(selected_);
        while (!rows_.empty()) ReleaseRow(rows_.front().get());
    }
    // The content height is updated once, after the lock is released, rather than for each row.
    UpdateContentHeight();
    return 0;
}

ListRow* uiListCtrl::FindRow(const ListRow* row) const {
    // Only the address is compared and row is not dereferenced, so a pointer to a deleted row can
    // be passed. It gives null unless the row has been reused.
    const auto found = index_.find(row);
    return found == index_.end() ? nullptr : found->second->get();
}

bool uiListCtrl::MoveRow(ListRow* row, bool toFront) {
    const auto found = index_.find(row);
    if (found == index_.end()) return false;
    // Moving a node within its list keeps its iterator valid, so index_ needs no change.
    rows_.splice(toFront ? rows_.begin() : rows_.end(), rows_, found->second);
    UpdateContentHeight();
    return true;
}

ListRow* uiListCtrl::GetNextRow(const ListRow* row) const {
    // Null starts the walk at the front, and null comes back after the last row. When deleting
    // during a walk, fetch the next row first: a deleted row is not found and ends the walk.
    if (!row) return rows_.empty() ? nullptr : rows_.front().get();
    const auto found = index_.find(row);
    if (found == index_.end()) return nullptr;
    const auto next = std::next(found->second);
    return next == rows_.end() ? nullptr : next->get();
}

ListRow* uiListCtrl::GetPrevRow(const ListRow* row) const {
    // Null starts at the back, so the same kind of loop runs in reverse.
    if (!row) return rows_.empty() ? nullptr : rows_.back().get();
    const auto found = index_.find(row);
    if (found == index_.end() || found->second == rows_.begin()) return nullptr;
    return std::prev(found->second)->get();
}

ListRowData uiListCtrl::SetRowData(ListRow* row, void* data, std::int32_t value) {
    if (!ContainsRow(row)) return {};
    const ListRowData previous{row->data, row->value};
    row->data = data;
    row->value = value;
    return previous;
}

ListRowData uiListCtrl::GetRowData(const ListRow* row) const {
    if (!ContainsRow(row)) return {};
    return {row->data, row->value};
}

std::uint32_t uiListCtrl::SetRowTextColor(ListRow* row, std::uint32_t argb) {
    if (!ContainsRow(row)) return 0;
    // The colour is stored per cell, so this overwrites colours set with SetCellTextColor. The new
    // colour is returned, not the previous one.
    for (ListCell& cell : row->cells) cell.colour = argb;
    UpdateContentHeight();
    return argb;
}

std::uint32_t uiListCtrl::SetRowBackColor(ListRow* row, std::uint32_t argb) {
    if (!ContainsRow(row)) return 0;
    const std::uint32_t previous = row->backColour;
    row->backColour = argb;
    Invalidate(nullptr, false);
    return previous;
}

std::uint32_t uiListCtrl::GetRowBackColor(const ListRow* row) const {
    return ContainsRow(row) ? row->backColour : 0;
}

// --- Cells -------------------------------------------------------------------------------

const ListCell* uiListCtrl::Cell(const ListRow* row, int column) const {
    // The row is looked up before its cells are touched. A valid column is then a valid cell
    // index, since no column can be added while rows exist.
    if (column < 0 || column >= GetColumnCount() || !ContainsRow(row)) return nullptr;
    return &row->cells[static_cast<std::size_t>(column)];
}

ListCell* uiListCtrl::Cell(const ListRow* row, int column) {
    // Only the const added for the shared lookup is cast away; the cell belongs to this list,
    // which is not const here.
    return const_cast<ListCell*>(std::as_const(*this).Cell(row, column));
}

int uiListCtrl::SetCellText(ListRow* row, int column, const char* text) {
    ListCell* cell = Cell(row, column);
    if (!cell) return 0;
    // Turns an image cell back into a text cell; its image index stays stored.
    cell->type = 0;
    const int length = StoreText(cell->text, text);
    Invalidate(nullptr, false);
    return length;
}

int uiListCtrl::SetCellTextF(ListRow* row, int column, const char* format, ...) {
    // Checked before formatting, so a missing cell or format costs no work and returns 0.
    if (!Cell(row, column) || !format) return 0;
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return SetCellText(row, column, buffer);
}

int uiListCtrl::GetCellText(const ListRow* row, int column, char* out) const {
    const ListCell* cell = Cell(row, column);
    if (!cell || !out) return 0;
    // No size is passed, so out must have room for the longest cell text, kListCellTextSize bytes
    // with the terminator.
    const std::size_t length = std::strlen(cell->text);
    std::memcpy(out, cell->text, length + 1);
    return static_cast<int>(length);
}

std::uint32_t uiListCtrl::SetCellTextColor(ListRow* row, int column, std::uint32_t argb) {
    ListCell* cell = Cell(row, column);
    if (!cell) return 0;
    const std::uint32_t previous = cell->colour;
    cell->colour = argb;
    Invalidate(nullptr, false);
    return previous;
}

std::uint32_t uiListCtrl::GetCellTextColor(const ListRow* row, int column) const {
    const ListCell* cell = Cell(row, column);
    return cell ? cell->colour : 0;
}

int uiListCtrl::SetCellImage(ListRow* row, int column, int index) {
    ListCell* cell = Cell(row, column);
    if (!cell) return 0;
    // The stored text stays, and GetCellText still returns it. The index is not checked until
    // DrawCell, so the image may be added later.
    cell->type = 1;
    cell->image = index;
    Invalidate(nullptr, false);
    return 1;
}

int uiListCtrl::GetCellImage(const ListRow* row, int column, int* out) const {
    const ListCell* cell = Cell(row, column);
    if (!cell || !out) return 0;
    *out = cell->image;
    return 1;
}

// --- Appearance, images and scrolling ------------------------------------------------------

std::uint32_t uiListCtrl::SetSelectionColor(std::uint32_t argb) {
    const std::uint32_t previous = selectionColour_;
    selectionColour_ = argb;
    Invalidate(nullptr, false);
    return previous;
}

std::uint32_t uiListCtrl::SetSelectionTextColor(std::uint32_t argb) {
    const std::uint32_t previous = selectionTextColour_;
    selectionTextColour_ = argb;
    Invalidate(nullptr, false);
    return previous;
}

void uiListCtrl::SetCellTextOffset(int x, int y) {
    textOffsetX_ = x;
    textOffsetY_ = y;
    Invalidate(nullptr, false);
}

void uiListCtrl::GetCellTextOffset(int* x, int* y) const {
    if (x) *x = textOffsetX_;
    if (y) *y = textOffsetY_;
}

int uiListCtrl::SetRowHeight(int height) {
    const int previous = rowHeight_;
    rowHeight_ = std::max(height, kMinRowHeight);
    // The scroll range follows the new height.
    if (rowHeight_ != previous) UpdateContentHeight();
    return previous;
}

int uiListCtrl::AddImage(const TextureQuad* quad) {
    // Refuses a quad that could show nothing: no texture, an empty size, a negative origin or zero
    // alpha. An accepted quad is copied into images_, and its position there is the index for
    // SetCellImage.
    if (!quad || !quad->texture || quad->x < 0 || quad->y < 0 || quad->width <= 0 ||
        quad->height <= 0 || !quad->alpha)
        return -1;
    images_.push_back(*quad);
    return static_cast<int>(images_.size()) - 1;
}

int uiListCtrl::CheckImageIndex(int index) const {
    return index >= 0 && index < static_cast<int>(images_.size()) ? index : -1;
}

int uiListCtrl::SetScrollOffset(int x, int y) {
    // Offsets are 0 or negative, and positive ones become 0. There is no lower limit here; the
    // caller takes it from GetScrollRange.
    scrollX_ = std::min(x, 0);
    scrollY_ = std::min(y, 0);
    LayoutColumns();
    UpdateContentHeight();
    return 1;
}

SIZE* uiListCtrl::GetScrollRange(SIZE* out) const {
    if (!out) return out;
    out->cx = std::max(contentWidth_ - GetWidth(), 0);
    // With 360 of rows in an element 200 high under an 18 high header, 182 is visible and the
    // range is 178, so -178 is the offset that shows the last row at the bottom.
    out->cy = std::max(contentHeight_ - (GetHeight() - headerHeight_), 0);
    return out;
}

// --- Hit test, selection and input ---------------------------------------------------------

ListRow* uiListCtrl::RowAtPoint(const POINT* point) const {
    if (!point) return nullptr;
    RECT r;
    GetScreenRect(&r);
    // The same starting height as in DrawRows; the two must agree, or a click would pick a
    // different row from the one drawn there.
    int y = GetScreenY() + scrollY_ + headerHeight_;
    for (const auto& row : rows_) {
        if (y > r.bottom) return nullptr;
        // The lower edge is exclusive, so a point on the border of two rows belongs to the lower
        // one.
        if (y + rowHeight_ > r.top && point->x >= r.left && point->x < r.right && point->y >= y &&
            point->y < y + rowHeight_)
            return row.get();
        y += rowHeight_;
    }
    return nullptr;
}

ListRow* uiListCtrl::SelectRow(ListRow* row) {
    if (ListRow* old = selected_) {
        // Cleared before the handler runs, so a nested SelectRow or DeleteRow does not report the
        // old row twice. Selecting the row already selected still sends both events.
        selected_ = nullptr;
        NotifyListEvent(RowDeselected, reinterpret_cast<NotifyParam>(old));
    }
    // Checked after the notification: its handler may have deleted the row.
    if (ContainsRow(row)) {
        selected_ = row;
        NotifyListEvent(RowSelected, reinterpret_cast<NotifyParam>(row));
    }
    Invalidate(nullptr, false);
    // Returns what is selected now, which may differ from row if a handler changed the selection.
    // It is null when row was null or no longer in the list.
    return selected_;
}

void uiListCtrl::OnLButton(int x, int y, GuiMouseKind kind) {
    if (kind == kMouseDown) {
        const POINT point{x + GetScreenX(), y + GetScreenY()};
        // A press on empty space passes null, which clears the selection and sends no RowPressed.
        if (ListRow* row = SelectRow(RowAtPoint(&point)))
            NotifyListEvent(RowPressed, reinterpret_cast<NotifyParam>(row));
    } else if (kind == kMouseDoubleClick) {
        // Carries the current selection without a new hit test; it is null when nothing is
        // selected.
        NotifyListEvent(ListDoubleClick, reinterpret_cast<NotifyParam>(selected_));
    }
}

void uiListCtrl::OnRButton(int x, int y, GuiMouseKind kind) {
    if (kind != kMouseDown) return;
    const POINT point{x + GetScreenX(), y + GetScreenY()};
    // A right press selects too, so the handler finds the row under the mouse already selected.
    if (ListRow* row = SelectRow(RowAtPoint(&point)))
        NotifyListEvent(RowRightPressed, reinterpret_cast<NotifyParam>(row));
}

void uiListCtrl::OnChildDrag(GUI* child, POINT* position) {
    const int column = ColumnOf(child);
    if (column < 0 || !position) return;
    // Headers move only sideways; the first stays; dragging one resizes the column left of it.
    position->y = child->GetScreenY();
    if (column == 0) {
        position->x = child->GetScreenX();
    } else {
        GUI* left = columns_[static_cast<std::size_t>(column) - 1].header;
        // The owner may scroll on a new content width (a shrinking range pulls its bar back),
        // moving the headers under the mouse. Later steps of the same drag measure against
        // where the left header was before that, so the column changes by the mouse's way
        // alone and not again while the mouse rests.
        const bool continuing = child == dragHeader_;
        // Say the left header is at 100 and the drag went to 200, then a scroll moved both by 10,
        // to 110 and 210. 110 - (210 - 200) gives 100 again, and a resting mouse at 200 keeps the
        // width at 100.
        const int leftX =
            left->GetScreenX() - (continuing ? child->GetScreenX() - dragHeaderX_ : 0);
        // The left column cannot become narrower than the minimum: with leftX 100 and a minimum of
        // 45, the header stops at 145.
        position->x = std::max(position->x, leftX + minColumnWidth_);
        left->SetSize(position->x - leftX, left->GetHeight());
        dragHeader_ = child;
        // Recorded before LayoutColumns, whose notification may scroll the headers; the next step
        // needs the position from before that.
        dragHeaderX_ = position->x;
    }
    LayoutColumns();
    // The header goes where the layout put it, after its left neighbour.
    position->x = child->GetScreenX();
    position->y = child->GetScreenY();
}

void uiListCtrl::OnChildDragEnd(GUI* child) {
    // The next drag starts from where the header is then, whatever scrolled meanwhile.
    if (child == dragHeader_) dragHeader_ = nullptr;
}

std::int32_t uiListCtrl::OnNotify(GUI* sender, int code, NotifyParam p1, NotifyParam) {
    if (code != NotifyLButton || p1 != kMouseClick) return 0;
    const int column = ColumnOf(sender);
    if (column < 0) return 0;
    std::int32_t& state = columns_[static_cast<std::size_t>(column)].sortState;
    // The first click gives 1, and further clicks alternate between 2 and 1. The other columns
    // keep their states.
    state = state == 1 ? 2 : 1;
    // The struct lives on the stack, so the handler must not keep the pointer. The rows are not
    // reordered here; that is left to the receiver.
    ListColumnClick click{column, state};
    NotifyListEvent(ColumnClicked, reinterpret_cast<NotifyParam>(&click));
    return 0;
}

// --- Drawing -------------------------------------------------------------------------------

bool uiListCtrl::OnDraw(int x, int y, int width, int height) {
    SetClip(x, y, width, height);
    GUI::OnDraw(x, y, width, height);
    // Rows come before the headers, so a row scrolled up under the header line is covered by it.
    // The clip stays set until both are drawn.
    DrawRows(x, y, width);
    DrawChildren();
    SetClip(0, 0, 0, 0);
    return false;  // the headers are drawn
}

void uiListCtrl::DrawRows(int x, int y, int width) {
    Painter* painter = GetPainter();
    if (!painter) return;
    // Keeps AddRow and the deleting methods on other threads from changing the list during the
    // loop.
    std::lock_guard lock(lock_);
    RECT r;
    GetScreenRect(&r);
    int top = y + scrollY_ + headerHeight_;
    for (const auto& owned : rows_) {
        // Rows run downwards, so once one starts below the element the rest do too.
        if (top > r.bottom) break;
        ListRow& row = *owned;
        const int bottom = top + rowHeight_;
        if (bottom > r.top) {
            // The top byte is the alpha: 0x00FFFFFF gives 0 and paints nothing, 0x80FF0000 gives
            // 0x80 and is painted.
            if (row.backColour >> 24)
                painter->FillRect(nullptr, x, top, width, rowHeight_, row.backColour);
            const bool selected = &row == selected_;
            // Painted over the row's own colour, which still shows through if the selection colour
            // is translucent.
            if (selected) painter->FillRect(nullptr, x, top, width, rowHeight_, selectionColour_);
            for (std::size_t c = 0; c < columns_.size(); ++c) {
                const GUI* header = columns_[c].header;
                const RECT cell{header->GetScreenX(), top,
                                header->GetScreenX() + header->GetWidth(), bottom};
                // Columns are laid out from left to right, so the first one beyond the right edge
                // ends the row. One hidden on the left is only skipped, as later ones may be
                // visible.
                if (cell.left > r.right) break;
                if (cell.right < r.left) continue;
                if (selected) {
                    // Recolours a copy, so the cell's own colour is still there when the row is
                    // deselected.
                    ListCell shown = row.cells[c];
                    shown.colour = selectionTextColour_;
                    DrawCell(&cell, &shown);
                } else {
                    DrawCell(&cell, &row.cells[c]);
                }
            }
        }
        top = bottom;
    }
}

void uiListCtrl::DrawCell(const RECT* rect, ListCell* cell) {
    Painter* painter = GetPainter();
    if (!painter || !rect || !cell) return;
    // A cell type other than 0 or 1 draws nothing.
    if (cell->type == 0) {
        if (cell->text[0])
            painter->DrawText(rect, rect->left + textOffsetX_, rect->top + textOffsetY_, 0, 0,
                              cell->colour, cell->text);
    } else if (cell->type == 1) {
        // An index that names no image draws nothing.
        const int index = CheckImageIndex(cell->image);
        if (index < 0) return;
        const TextureQuad& quad = images_[static_cast<std::size_t>(index)];
        // Centres the image: one 16 wide in a cell 100 wide starts 42 from its left edge. An image
        // larger than the cell gets a negative offset and extends past both sides.
        const int left = rect->left + (rect->right - rect->left - quad.width) / 2;
        const int top = rect->top + (rect->bottom - rect->top - quad.height) / 2;
        painter->DrawTexture(rect, left, top, 0, 0, 0, &quad);
    }
}

}  // namespace ui
