// The multi-column list: rows and their pool, the selection and its events, hit tests,
// scroll ranges, header drags and clicks, and drawing within the control.
#include <gtest/gtest.h>

#include <cinttypes>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "engine/ui/uiListCtrl.h"
#include "tests/engine/ui/UiFixture.h"

using namespace gfx;
using namespace ui;

using uitest::CurrentPainter;
using Strings = std::vector<std::string>;

namespace {

std::string Numbered(int i) {
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'r');
    return name;
}

// The list's owner: every list event as a line, rows named by the test.
class Owner : public GUI {
public:
    std::int32_t OnNotify(GUI*, int code, NotifyParam p1, NotifyParam p2) override {
        if (code != NotifyListEvent) return 0;
        if (onEvent) onEvent(p1, p2);
        if (p1 == ContentChanged) {
            ++contentChanges;
            if (onContentChanged) onContentChanged();
            if (!recordContent) return 0;
        }
        events.push_back(Describe(p1, p2));
        return 0;
    }
    std::string Row(NotifyParam p) const {
        if (!p) return "null";
        const auto found = names.find(reinterpret_cast<const ListRow*>(p));
        return found == names.end() ? "?" : found->second;
    }
    std::string Describe(NotifyParam event, NotifyParam p2) const {
        switch (event) {
            case RowPressed:
                return "Pressed(" + Row(p2) + ")";
            case RowRightPressed:
                return "RightPressed(" + Row(p2) + ")";
            case ListDoubleClick:
                return "DoubleClick(" + Row(p2) + ")";
            case RowSelected:
                return "Selected(" + Row(p2) + ")";
            case RowDeselected:
                return "Deselected(" + Row(p2) + ")";
            case ColumnClicked: {
                const auto* click = reinterpret_cast<const ListColumnClick*>(p2);
                return "Column(" + std::to_string(click->column) + "," +
                       std::to_string(click->sortState) + ")";
            }
            case ContentChanged:
                return "Content";
        }
        return "event " + std::to_string(event);
    }
    Strings Take() {
        Strings out;
        out.swap(events);
        return out;
    }

    std::map<const ListRow*, std::string> names;
    Strings events;
    int contentChanges = 0;
    bool recordContent = false;
    std::function<void()> onContentChanged;
    std::function<void(NotifyParam, NotifyParam)> onEvent;
};

// A header that marks where it is drawn among the rows' texts.
class MarkedHeader : public GUI {
public:
    bool OnDraw(int x, int y, int, int) override {
        GetPainter()->DrawText(nullptr, x, y, 0, 0, 0xFF00FF00, "header");
        return true;
    }
};

class ListTest : public uitest::RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        owner = new Owner;
        owner->Create("owner", 400, 300, nullptr, nullptr);
        root->AddChild(owner, 0, 0);
        list = new uiListCtrl;
        list->Create("uiListCtrl", 200, 100, nullptr, nullptr);
        ASSERT_TRUE(owner->AddChild(list, 10, 20));
    }
    // Columns of the given widths with default headers.
    void Columns(std::initializer_list<int> widths) {
        for (int w : widths) {
            const int index = list->AddColumn(nullptr);
            list->SetColumnWidth(index, w);
        }
    }
    ListRow* Row(const std::string& name, bool atFront = false) {
        ListRow* row = list->AddRow(name.c_str(), atFront);
        if (row) owner->names[row] = name;
        return row;
    }
    Strings Order() const {
        Strings out;
        for (ListRow* r = list->GetNextRow(nullptr); r; r = list->GetNextRow(r))
            out.push_back(owner->Row(reinterpret_cast<NotifyParam>(r)));
        return out;
    }
    // One scene of the whole tree with everything dirty.
    void DrawAll() {
        root->Invalidate(nullptr, true);
        Frame();
    }
    Strings Texts() const {
        Strings out;
        for (const auto& t : CurrentPainter()->texts) out.push_back(t.text);
        return out;
    }

    Owner* owner = nullptr;
    uiListCtrl* list = nullptr;
};

TEST_F(ListTest, RowsComeInOrderAndTheirRecordsAreReusedMostRecentFirst) {
    EXPECT_EQ(list->AddRow("x", false), nullptr) << "no columns yet";
    Columns({60, 70, 80});
    ListRow* b = Row("b");
    ListRow* c = Row("c");
    ListRow* a = Row("a", true);
    EXPECT_EQ(Order(), (Strings{"a", "b", "c"}));
    EXPECT_EQ(list->GetPrevRow(nullptr), c);
    EXPECT_EQ(list->GetPrevRow(a), nullptr);
    EXPECT_TRUE(list->MoveRowToEnd(a));
    EXPECT_TRUE(list->MoveRowToFront(c));
    EXPECT_EQ(Order(), (Strings{"c", "b", "a"}));
    EXPECT_EQ(list->AddColumn(nullptr), -1) << "columns only while empty";

    int stored = 7;
    list->SetRowData(b, &stored, 42);
    list->SetRowBackColor(b, 0x80112233);
    list->SetCellText(b, 2, "cell");
    list->SetCellTextColor(b, 1, 0xFF0000FF);
    EXPECT_EQ(list->FindRow(b), b);
    EXPECT_FALSE(list->ContainsRow(nullptr));
    EXPECT_EQ(list->DeleteRow(b), 2);
    EXPECT_EQ(list->FindRow(b), nullptr);
    EXPECT_EQ(list->GetNextRow(b), nullptr) << "a deleted row has no neighbours";
    EXPECT_EQ(list->DeleteRow(a), 1);
    EXPECT_EQ(list->DeleteRow(a), 1) << "a deleted row is not in the list";
    const int changes = owner->contentChanges;
    EXPECT_EQ(list->SetRowTextColor(a, 0xFF00FF00), 0u);
    EXPECT_EQ(owner->contentChanges, changes) << "nothing sent for a row not in the list";
    EXPECT_EQ(list->SetRowTextColor(c, 0xFF00FF00), 0xFF00FF00u);
    EXPECT_EQ(owner->contentChanges, changes + 1);
    EXPECT_EQ(list->GetCellTextColor(c, 2), 0xFF00FF00u);

    // The most recently deleted record first, reset to a fresh row.
    ListRow* again = list->AddRow("new", false);
    EXPECT_EQ(again, a);
    EXPECT_EQ(list->AddRow(nullptr, false), b);
    EXPECT_EQ(list->GetRowData(b).data, nullptr);
    EXPECT_EQ(list->GetRowData(b).value, 0);
    EXPECT_EQ(list->GetRowBackColor(b), 0u);
    char text[kListCellTextSize] = "junk";
    EXPECT_EQ(list->GetCellText(b, 0, text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(list->GetCellText(b, 2, text), 0);
    EXPECT_EQ(list->GetCellTextColor(b, 1), 0xFFFFFFFFu);
    EXPECT_EQ(list->GetCellText(a, 0, text), 3);
    EXPECT_STREQ(text, "new");
    EXPECT_NE(list->AddRow("fresh", false), nullptr);  // pool empty: a new record
    EXPECT_EQ(list->GetRowCount(), 4);

    EXPECT_EQ(list->DeleteAllRows(), 0);
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_EQ(list->GetNextRow(nullptr), nullptr);
    EXPECT_EQ(list->AddColumn(nullptr), 3) << "columns again once the list is empty";
}

TEST_F(ListTest, SelectionEventsComeInOrderAndDieWithTheirRow) {
    Columns({60, 70});
    ListRow* a = Row("a");
    ListRow* b = Row("b");
    ListRow* c = Row("c");
    owner->Take();

    EXPECT_EQ(list->SelectRow(a), a);
    EXPECT_EQ(list->SelectRow(a), a);
    EXPECT_EQ(owner->Take(), (Strings{"Selected(a)", "Deselected(a)", "Selected(a)"}));

    // Deleting the selected row gives up the selection while the row is still readable; the
    // record that comes back for the next row is not selected.
    owner->recordContent = true;
    list->DeleteRow(a);
    EXPECT_EQ(list->GetSelectedRow(), nullptr);
    EXPECT_EQ(owner->Take(), (Strings{"Deselected(a)", "Content"}));
    ListRow* d = list->AddRow("d", true);
    ASSERT_EQ(d, a) << "the pool hands the record back";
    owner->names[d] = "d";
    EXPECT_EQ(list->GetSelectedRow(), nullptr);
    DrawAll();
    EXPECT_TRUE(CurrentPainter()->fills.empty()) << "no row drawn selected";

    // Deleting another row leaves the selection alone.
    list->SelectRow(c);
    owner->Take();
    list->DeleteRow(b);
    EXPECT_EQ(list->GetSelectedRow(), c);
    EXPECT_EQ(owner->Take(), (Strings{"Content"}));

    // Clearing gives up the selection first and reports the content once, after the lock.
    list->DeleteAllRows();
    EXPECT_EQ(list->GetSelectedRow(), nullptr);
    EXPECT_EQ(owner->Take(), (Strings{"Deselected(c)", "Content"}));

    // A row not in the list deselects and selects nothing.
    ListRow* e = Row("e");
    list->SelectRow(e);
    owner->Take();
    EXPECT_EQ(list->SelectRow(b), nullptr);
    EXPECT_EQ(owner->Take(), (Strings{"Deselected(e)"}));
    list->NotifyListEvent(8, 0);
    list->NotifyListEvent(0, 0);
    EXPECT_TRUE(owner->Take().empty());
}

TEST_F(ListTest, AHandlerThatDeletesTheRowItIsToldAboutLeavesThePoolSound) {
    Columns({60});
    ListRow* a = Row("a");
    ListRow* b = Row("b");
    // The deselection handler deletes the row itself, inside the deletion's lock.
    owner->onEvent = [&](NotifyParam event, NotifyParam row) {
        if (event == RowDeselected) list->DeleteRow(reinterpret_cast<ListRow*>(row));
    };
    list->SelectRow(a);
    EXPECT_EQ(list->DeleteRow(a), 1);
    list->SelectRow(b);
    list->DeleteAllRows();
    EXPECT_EQ(list->GetRowCount(), 0);
    // Each record went to the pool once: three additions give three different rows.
    owner->onEvent = nullptr;
    ListRow* x = list->AddRow("x", false);
    ListRow* y = list->AddRow("y", false);
    ListRow* z = list->AddRow("z", false);
    EXPECT_EQ(x, b);
    EXPECT_EQ(y, a);
    EXPECT_NE(z, a);
    EXPECT_NE(z, b);
    EXPECT_EQ(Order(), (Strings{"b", "a", "?"}));

    // Selecting a row that the deselection handler deletes selects nothing.
    list->SelectRow(x);
    owner->onEvent = [&](NotifyParam event, NotifyParam) {
        if (event == RowDeselected) list->DeleteRow(y);
    };
    EXPECT_EQ(list->SelectRow(y), nullptr);
    EXPECT_EQ(list->GetSelectedRow(), nullptr);
}

TEST_F(ListTest, MousePressesSelectAndReportInOrder) {
    Columns({60, 70, 80});
    ListRow* a = Row("a");
    Row("b");
    owner->Take();
    // The list is at (10, 20); rows start under the 18-pixel header strip at y 38.
    Click(15, 40);
    EXPECT_EQ(owner->Take(), (Strings{"Selected(a)", "Pressed(a)"}));
    Click(15, 40);  // the second press at the same place is a double click, and no press
    EXPECT_EQ(owner->Take(), (Strings{"DoubleClick(a)"}));
    Click(40, 42);  // pressing the selected row again
    EXPECT_EQ(owner->Take(), (Strings{"Deselected(a)", "Selected(a)", "Pressed(a)"}));
    Press(2, 15, 57);
    Release(2, 15, 57);
    EXPECT_EQ(owner->Take(), (Strings{"Deselected(a)", "Selected(b)", "RightPressed(b)"}));
    Click(100, 100);  // below the last row
    EXPECT_EQ(owner->Take(), (Strings{"Deselected(b)"}));
    EXPECT_EQ(list->GetSelectedRow(), nullptr);
    Click(100, 100);
    EXPECT_EQ(owner->Take(), (Strings{"DoubleClick(null)"}));
    (void)a;
}

TEST_F(ListTest, HitTestsAtRowEdges) {
    Columns({60, 70, 80});
    list->SetSize(200, 108);  // the list covers x 10..210, y 20..128
    for (int i = 0; i < 8; ++i) Row(Numbered(i));
    const struct {
        int scrollY, x, y;
        const char* row;
    } cases[] = {
        {0, 10, 38, "r0"},     // the top and left edges belong to the row
        {0, 10, 55, "r0"},     // the last pixel
        {0, 10, 56, "r1"},     // the bottom edge is the next row's top
        {0, 209, 40, "r0"},    // the last column of pixels
        {0, 210, 40, "null"},  // the right edge is outside
        {0, 9, 40, "null"},
        {0, 10, 37, "null"},   // the header strip
        {0, 10, 128, "r5"},    // a row starting on the list's bottom edge still counts
        {0, 10, 146, "null"},  // below the list: the scan stops
        {-9, 10, 29, "r0"},    // scrolled under the header strip
        {-9, 10, 47, "r1"},
        {-36, 10, 20, "r1"},    // r0 ends on the list's top: the top pixel is r1's
        {-54, 10, 19, "null"},  // a row that ends on the list's top is never hit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scrollY) + " (" + std::to_string(c.x) + "," +
                     std::to_string(c.y) + ")");
        list->SetScrollOffset(0, c.scrollY);
        const POINT point{c.x, c.y};
        EXPECT_EQ(owner->Row(reinterpret_cast<NotifyParam>(list->RowAtPoint(&point))), c.row);
    }
    // Through the mouse: the bottom edge of the list reaches the row that starts there.
    list->SetScrollOffset(0, 0);
    owner->Take();
    Click(20, 128);
    EXPECT_EQ(owner->Take(), (Strings{"Selected(r5)", "Pressed(r5)"}));
}

TEST_F(ListTest, ScrollRangesAndOffsetsFollowTheSize) {
    Columns({60, 70, 80});
    for (int i = 0; i < 10; ++i) Row(Numbered(i));
    SIZE range;
    const struct {
        int w, h, cx, cy;
    } cases[] = {
        {200, 100, 10, 98},  // 210 wide content, 180 high under an 18-pixel strip
        {300, 300, 0, 0},    // everything fits: never negative
        {150, 50, 60, 148}, {210, 198, 0, 0}, {209, 197, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const int before = owner->contentChanges;
        list->SetSize(c.w, c.h);
        EXPECT_GT(owner->contentChanges, before);
        list->GetScrollRange(&range);
        EXPECT_EQ(range.cx, c.cx);
        EXPECT_EQ(range.cy, c.cy);
    }
    // The owner's reaction to the range: the negated bar positions.
    SIZE before;
    list->GetScrollRange(&before);
    list->SetScrollOffset(5, -20);
    EXPECT_EQ(list->GetScrollOffset().x, 0);
    EXPECT_EQ(list->GetScrollOffset().y, -20);
    list->SetScrollOffset(-30, 0);
    EXPECT_EQ(list->GetChild(0)->GetX(), -30);
    EXPECT_EQ(list->GetChild(1)->GetX(), 30);
    EXPECT_EQ(list->GetChild(2)->GetX(), 100);
    list->GetScrollRange(&range);
    EXPECT_EQ(range.cx, before.cx) << "the range does not change with the offset";
    EXPECT_EQ(range.cy, before.cy);

    // More rows, a taller row, a taller header: each changes the range.
    list->SetSize(200, 100);
    Row("r10");
    list->GetScrollRange(&range);
    EXPECT_EQ(range.cy, 11 * 18 - 82);
    EXPECT_EQ(list->SetRowHeight(5), 18) << "at least 18";
    EXPECT_EQ(list->SetRowHeight(20), 18);
    list->GetScrollRange(&range);
    EXPECT_EQ(range.cy, 11 * 20 - 82);
}

TEST_F(ListTest, ColumnsTakeTheirHeadersAndWidths) {
    auto* tall = new GUI;
    tall->Create("tall", 50, 24, nullptr, nullptr);
    const ListHeaderItem item{5, tall, 2};
    EXPECT_EQ(list->AddColumn(nullptr), 0);
    EXPECT_EQ(list->AddColumn(&item), 1);
    EXPECT_EQ(list->GetHeaderHeight(), 24);
    EXPECT_EQ(list->GetSortState(1), 0) << "a new column starts unsorted";
    EXPECT_EQ(tall->GetParent(), list);
    EXPECT_EQ(list->AddColumn(&item), -1) << "a header can head one column";
    EXPECT_EQ(list->GetColumnCount(), 2);
    EXPECT_STREQ(list->GetChild(0)->GetName(), "LISTHEADITEM");
    EXPECT_EQ(list->GetColumnWidth(0), 45);
    EXPECT_EQ(list->GetChild(0)->GetHeight(), 18);
    EXPECT_EQ(list->SetColumnWidth(0, 30), 45) << "no minimum here";
    EXPECT_EQ(tall->GetX(), 30);
    EXPECT_EQ(list->GetContentSize().cx, 80);
    // A width of 0 or less keeps the header's width, as any element's size does; a column wider
    // than the list widens the content.
    EXPECT_EQ(list->SetColumnWidth(0, 0), 30);
    EXPECT_EQ(list->SetColumnWidth(0, -8), 30);
    EXPECT_EQ(list->GetColumnWidth(0), 30);
    EXPECT_EQ(tall->GetX(), 30);
    EXPECT_EQ(list->SetColumnWidth(1, 500), 50);
    EXPECT_EQ(list->GetContentSize().cx, 530);
    SIZE range;
    EXPECT_EQ(list->GetScrollRange(&range)->cx, 330);
    list->SetColumnWidth(1, 50);
    EXPECT_EQ(list->SetColumnWidth(2, 30), 0);
    EXPECT_EQ(list->SetColumnWidth(-1, 30), 0);
    EXPECT_EQ(list->GetColumnWidth(5), 0);
    EXPECT_EQ(list->SetMinColumnWidth(10), 45);
    EXPECT_EQ(list->GetMinColumnWidth(), 45);

    // A header that cannot be attached is refused and stays its owner's.
    GUI uncreated;
    const ListHeaderItem bad{0, &uncreated, 0};
    EXPECT_EQ(list->AddColumn(&bad), -1);
    EXPECT_EQ(list->GetColumnCount(), 2);

    // Rows start under the taller strip: row 0 covers screen y 44 to 61.
    ListRow* first = list->AddRow("x", false);
    const struct {
        int y;
        ListRow* row;
    } hits[] = {{43, nullptr}, {44, first}, {61, first}, {62, nullptr}};
    for (const auto& h : hits) {
        const POINT point{15, h.y};
        EXPECT_EQ(list->RowAtPoint(&point), h.row) << h.y;
    }
}

TEST_F(ListTest, DraggingAHeaderResizesTheColumnToItsLeft) {
    Columns({60, 70, 80});
    Frame();
    owner->Take();
    // Header 1 is at screen x 70; pressed 5 pixels in.
    Press(1, 75, 25);
    Move(40, 25);
    Frame();
    EXPECT_EQ(list->GetColumnWidth(0), 45) << "stops at the minimum width";
    EXPECT_EQ(list->GetChild(1)->GetScreenX(), 55);
    EXPECT_EQ(list->GetChild(1)->GetScreenY(), 20) << "headers move only sideways";
    Move(120, 40);
    Frame();
    EXPECT_EQ(list->GetColumnWidth(0), 105);
    EXPECT_EQ(list->GetChild(1)->GetScreenX(), 115);
    EXPECT_EQ(list->GetChild(1)->GetScreenY(), 20);
    EXPECT_EQ(list->GetChild(2)->GetScreenX(), 185) << "the columns right of it follow";
    EXPECT_EQ(list->GetColumnWidth(1), 70);
    Release(1, 120, 40);
    EXPECT_TRUE(owner->Take().empty()) << "a drag is no click";

    // The first header stays where it is; its drag steps lay the columns out all the same.
    list->SetMinColumnWidth(60);
    Press(1, 15, 25);
    const int changes = owner->contentChanges;
    Move(60, 30);
    Frame();
    EXPECT_GT(owner->contentChanges, changes);
    EXPECT_EQ(list->GetChild(0)->GetScreenX(), 10);
    EXPECT_EQ(list->GetChild(0)->GetScreenY(), 20);
    EXPECT_EQ(list->GetColumnWidth(0), 105);
    Release(1, 60, 30);
    // The minimum is the one in force at the drag.
    Press(1, 120, 25);
    Move(20, 25);
    Frame();
    EXPECT_EQ(list->GetColumnWidth(0), 60);
    Release(1, 20, 25);
}

TEST_F(ListTest, HeaderClicksReportSortStates) {
    Columns({60, 70});
    ListRow* b = Row("b");
    Row("10");
    Row("a");
    Row("9");
    list->SetCellText(b, 1, "0");
    owner->Take();
    // Apart by more than a double click's distance: three single clicks.
    for (int x : {75, 95, 115}) Click(x, 25);
    Click(20, 25);
    EXPECT_EQ(owner->Take(), (Strings{"Column(1,1)", "Column(1,2)", "Column(1,1)", "Column(0,1)"}));
    EXPECT_EQ(list->GetSortState(1), 1);
    EXPECT_EQ(Order(), (Strings{"b", "10", "a", "9"})) << "the list sorts nothing itself";
}

TEST_F(ListTest, CellTextsAreCutWholeAndFormattedPortably) {
    Columns({60, 70});
    ListRow* r = Row("r");
    char text[kListCellTextSize];
    const std::string ascii(300, 'a');
    EXPECT_EQ(list->SetCellText(r, 1, ascii.c_str()), 259);
    EXPECT_EQ(list->GetCellText(r, 1, text), 259);
    EXPECT_EQ(std::string(text), ascii.substr(0, 259));
    // A double-byte character that would end past byte 259 is left out whole.
    const std::string pair = "\xB1\xEA";
    EXPECT_EQ(list->SetCellText(r, 1, (std::string(258, 'a') + pair).c_str()), 258);
    EXPECT_EQ(list->SetCellText(r, 1, (std::string(257, 'a') + pair + "b").c_str()), 259);
    list->GetCellText(r, 1, text);
    EXPECT_EQ(std::string(text).substr(257), pair);
    EXPECT_EQ(list->SetCellText(r, 1, nullptr), 0);
    EXPECT_EQ(list->GetCellText(r, 1, nullptr), 0);

    const std::int64_t wealth = 9876543210123;
    EXPECT_EQ(list->SetCellTextF(r, 0, "%" PRId64, wealth), 13);
    list->GetCellText(r, 0, text);
    EXPECT_STREQ(text, "9876543210123");
    list->SetCellTextF(r, 0, "%" PRId64 "/%" PRIu64, INT64_MIN, UINT64_MAX);
    list->GetCellText(r, 0, text);
    EXPECT_STREQ(text, "-9223372036854775808/18446744073709551615");
    EXPECT_EQ(list->SetCellTextF(r, 0, "%9000d|", 1), 259) << "a long result is cut";

    // Rows and columns outside the list change nothing.
    EXPECT_EQ(list->SetCellText(r, 2, "x"), 0);
    EXPECT_EQ(list->SetCellText(r, -1, "x"), 0);
    EXPECT_EQ(list->SetCellTextF(r, 2, "%d", 1), 0);
    list->DeleteRow(r);
    EXPECT_EQ(list->SetCellText(r, 0, "x"), 0);
    EXPECT_EQ(list->SetCellImage(r, 0, 0), 0);
}

TEST_F(ListTest, AHundredsOfRowsListDrawsOnlyWhatIsVisible) {
    Columns({60, 70, 80});
    list->SetSize(120, 100);  // x 10..130: the third column (from 140) is outside
    for (int i = 0; i < 300; ++i) {
        ListRow* r = Row(Numbered(i));
        list->SetCellText(r, 1, "c1");
        list->SetCellText(r, 2, "c2");
    }
    DrawAll();
    // Rows at y 38 + 18 i up to the list's bottom (120): rows 0 to 4, two columns each.
    EXPECT_EQ(Texts(), (Strings{"r0", "c1", "r1", "c1", "r2", "c1", "r3", "c1", "r4", "c1"}));
    const auto& first = CurrentPainter()->texts[0];
    EXPECT_EQ(first.clip, (RECT{10, 38, 70, 56})) << "a text is cut to its cell";
    EXPECT_EQ(first.painterClip, (RECT{10, 20, 130, 120})) << "and drawn within the list";
    EXPECT_EQ(CurrentPainter()->clip, RECT{}) << "the clip is removed after the list";

    // Scrolled by 100 rows: row 99 lies under the header strip (20..38), row 104 ends at 128.
    list->SetScrollOffset(0, -1800);
    DrawAll();
    EXPECT_EQ(Texts(), (Strings{"r99", "c1", "r100", "c1", "r101", "c1", "r102", "c1", "r103", "c1",
                                "r104", "c1"}));
    list->SetScrollOffset(0, -9);  // a row half under the header strip, one more below
    DrawAll();
    EXPECT_EQ(Texts().size(), 12u);
    list->SetScrollOffset(-70, 0);  // columns 1 and 2 visible
    DrawAll();
    EXPECT_EQ(Texts()[0], "c1");
    EXPECT_EQ(Texts()[1], "c2");
    EXPECT_EQ(Texts().size(), 10u);
}

TEST_F(ListTest, OnlyAChangedListIsRepainted) {
    Columns({60, 70});
    ListRow* r = Row("r");
    Frame();
    CurrentPainter()->TakeDirty();
    Frame();
    EXPECT_TRUE(CurrentPainter()->TakeDirty().empty()) << "an unchanged list reports nothing";
    using Change = std::function<void()>;
    const std::pair<const char*, Change> changes[] = {
        {"text", [&] { list->SetCellText(r, 1, "x"); }},
        {"colour", [&] { list->SetCellTextColor(r, 0, 0xFF00FF00); }},
        {"back colour", [&] { list->SetRowBackColor(r, 0xFF102030); }},
        {"selection", [&] { list->SelectRow(r); }},
        {"new row", [&] { Row("s"); }},
        {"scroll", [&] { list->SetScrollOffset(0, -4); }},
        {"move", [&] { list->MoveTo(12, 20); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        Frame();
        const std::vector<RECT> dirty = CurrentPainter()->TakeDirty();
        ASSERT_FALSE(dirty.empty());
        RECT r2;
        list->GetScreenRect(&r2);
        EXPECT_EQ(dirty.back(), r2) << "the list's own area";
        Frame();
        EXPECT_TRUE(CurrentPainter()->TakeDirty().empty());
    }
}

TEST_F(ListTest, RowsAreFilledAndColouredAndHeadersDrawnOnceOverThem) {
    auto* header = new MarkedHeader;
    header->Create("h", 60, 18, nullptr, nullptr);
    const ListHeaderItem item{0, header, 0};
    list->AddColumn(&item);
    list->SetCellTextOffset(8, 4);
    list->SetSelectionColor(0xFFFE9400);
    list->SetSelectionTextColor(0xFF000000);
    ListRow* a = Row("a");
    ListRow* b = Row("b");
    Row("c");
    list->SetRowBackColor(a, 0x00FFFFFF);  // alpha 0: no fill
    list->SetRowBackColor(b, 0x80102030);
    list->SetRowTextColor(b, 0xFFFF0000);
    list->SelectRow(b);
    DrawAll();
    const auto& fills = CurrentPainter()->fills;
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].argb, 0x80102030u);
    EXPECT_EQ(fills[1].argb, 0xFFFE9400u) << "the selection over the back colour";
    EXPECT_EQ((std::vector<int>{fills[1].x, fills[1].y, fills[1].w, fills[1].h}),
              (std::vector<int>{10, 56, 200, 18}));
    EXPECT_EQ(Texts(), (Strings{"a", "b", "c", "header"})) << "headers last, once";
    const auto& texts = CurrentPainter()->texts;
    EXPECT_EQ(texts[0].argb, 0xFFFFFFFFu);
    EXPECT_EQ(texts[1].argb, 0xFF000000u) << "the selected row in the selection text colour";
    EXPECT_EQ(texts[1].x, 18);
    EXPECT_EQ(texts[1].y, 60);
    EXPECT_EQ(list->GetCellTextColor(b, 0), 0xFFFF0000u) << "the cell keeps its own colour";
}

TEST_F(ListTest, ImageCellsAreCentredAndAnUnknownIndexDrawsNothing) {
    Columns({60, 70});
    const struct {
        TextureQuad quad;
        int index;
    } images[] = {
        {{0, 0, 0, 20, 10, 255}, -1},  // no texture
        {{1, 0, 0, 0, 10, 255}, -1},   // no width
        {{1, 0, 0, 20, 0, 255}, -1},   // no height
        {{1, 0, 0, 20, 10, 0}, -1},    // no alpha
        {{1, -1, 0, 20, 10, 255}, -1},
        {{1, 0, 0, 21, 11, 255}, 0},  // the texture's corner is a place like any other
        {{1, 4, 5, 20, 10, 255}, 1},
    };
    for (const auto& image : images) EXPECT_EQ(list->AddImage(&image.quad), image.index);
    EXPECT_EQ(list->AddImage(nullptr), -1);
    EXPECT_EQ(list->CheckImageIndex(2), -1);
    EXPECT_EQ(list->CheckImageIndex(1), 1);
    ListRow* r = Row("r");
    EXPECT_EQ(list->SetCellImage(r, 0, 0), 1);
    EXPECT_EQ(list->SetCellImage(r, 1, 7), 1) << "any index is accepted";
    int index = 0;
    EXPECT_EQ(list->GetCellImage(r, 1, &index), 1);
    EXPECT_EQ(index, 7);
    DrawAll();
    const auto& blits = CurrentPainter()->blits;
    ASSERT_EQ(blits.size(), 1u) << "index 7 names no image";
    // Cell {10, 38, 70, 56}: (60 - 21) / 2 = 19, (18 - 11) / 2 = 3.
    EXPECT_EQ(blits[0].x, 29);
    EXPECT_EQ(blits[0].y, 41);
    EXPECT_EQ(blits[0].clip, (RECT{10, 38, 70, 56}));
    EXPECT_TRUE(Texts().empty()) << "an image cell draws no text";
}

// Rows and cells outside the list: every operation reports 0 or null and changes nothing, and
// the list goes on as before.
TEST_F(ListTest, RowsAndCellsOutsideTheListChangeNothing) {
    Columns({60, 70});
    ListRow* a = Row("a");
    ListRow* gone = Row("gone");
    int stored = 1;
    list->SetRowData(a, &stored, 3);
    list->SetRowBackColor(a, 0xFF102030);
    list->SetCellTextColor(a, 1, 0xFF00FF00);
    list->SetRowData(gone, &stored, 9);
    list->SetRowBackColor(gone, 0xFF405060);
    list->DeleteRow(gone);
    owner->Take();
    owner->recordContent = true;
    char text[kListCellTextSize] = "junk";
    int image = 99;
    const struct {
        const char* what;
        std::int64_t got, expected;
    } cases[] = {
        {"data of a deleted row",
         reinterpret_cast<std::intptr_t>(list->SetRowData(gone, &stored, 5).data), 0},
        {"get data", reinterpret_cast<std::intptr_t>(list->GetRowData(gone).data), 0},
        {"get value", list->GetRowData(gone).value, 0},
        {"row colour", list->SetRowTextColor(gone, 0xFF00FF00), 0},
        {"back colour", list->SetRowBackColor(gone, 0xFF00FF00), 0},
        {"get back colour", list->GetRowBackColor(gone), 0},
        {"text", list->SetCellText(gone, 0, "x"), 0},
        {"formatted text", list->SetCellTextF(gone, 0, "%d", 5), 0},
        {"get text", list->GetCellText(gone, 0, text), 0},
        {"cell colour", list->SetCellTextColor(gone, 0, 1), 0},
        {"image", list->SetCellImage(gone, 0, 1), 0},
        {"get image", list->GetCellImage(gone, 0, &image), 0},
        {"column 2", list->SetCellText(a, 2, "x"), 0},
        {"column -1", list->SetCellTextColor(a, -1, 1), 0},
        {"get column 2", list->GetCellText(a, 2, text), 0},
        {"get colour column 2", list->GetCellTextColor(a, 2), 0},
        {"image column 2", list->SetCellImage(a, 2, 0), 0},
        {"get image column -1", list->GetCellImage(a, -1, &image), 0},
        {"move to front", list->MoveRowToFront(gone), 0},
        {"move to end", list->MoveRowToEnd(gone), 0},
        {"next", reinterpret_cast<std::intptr_t>(list->GetNextRow(gone)), 0},
        {"previous", reinterpret_cast<std::intptr_t>(list->GetPrevRow(gone)), 0},
        {"find", reinterpret_cast<std::intptr_t>(list->FindRow(gone)), 0},
        {"null row", list->SetCellText(nullptr, 0, "x"), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_STREQ(text, "junk");
    EXPECT_EQ(image, 99);
    EXPECT_TRUE(owner->Take().empty()) << "no content change for a row outside the list";
    EXPECT_EQ(list->GetRowData(a).data, &stored);
    EXPECT_EQ(list->GetRowData(a).value, 3);
    EXPECT_EQ(list->GetRowBackColor(a), 0xFF102030u);
    EXPECT_EQ(list->GetCellTextColor(a, 1), 0xFF00FF00u);
    EXPECT_EQ(list->GetCellTextColor(a, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Order(), (Strings{"a"}));
    // Deleting what is not in the list still recomputes the content.
    EXPECT_EQ(list->DeleteRow(gone), 1);
    EXPECT_EQ(list->DeleteRow(nullptr), 1);
    EXPECT_EQ(owner->Take(), (Strings{"Content", "Content"}));
    EXPECT_EQ(list->GetContentSize().cy, 18);
}

// Texts are cut at 259 bytes on whole characters, counting double-byte characters from the
// start of the text.
TEST_F(ListTest, LongTextsAreCutOnWholeDoubleByteCharacters) {
    Columns({60});
    ListRow* r = Row("r");
    const std::string pair = "\xB1\xEA";  // the trail byte is in the lead-byte range too
    auto pairs = [&](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += pair;
        return out;
    };
    const struct {
        std::string text;
        int stored;
    } cases[] = {
        {"", 0},
        {pairs(129), 258},
        {pairs(130), 258},        // the 130th would end at byte 260
        {"a" + pairs(129), 259},  // exactly 259
        {"a" + pairs(130), 259},
        {"ab" + pairs(129), 258},  // 2 + 256, the next pair does not fit
        {std::string(259, 'x'), 259},
        {std::string(260, 'x'), 259},
        {pairs(1) + std::string(300, 'y'), 259},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(list->SetCellText(r, 0, c.text.c_str()), c.stored);
        char text[kListCellTextSize];
        EXPECT_EQ(list->GetCellText(r, 0, text), c.stored);
        EXPECT_EQ(std::string(text), c.text.substr(0, static_cast<std::size_t>(c.stored)));
    }
    // The first cell's text given to AddRow is cut the same way.
    ListRow* s = list->AddRow(pairs(200).c_str(), false);
    char text[kListCellTextSize];
    EXPECT_EQ(list->GetCellText(s, 0, text), 258);
}

// Images larger than their cells are centred too, the offsets rounded towards zero; a text set
// on an image cell makes it a text cell again.
TEST_F(ListTest, ImagesAreCentredInTheirCellsEvenWhenLarger) {
    Columns({60, 70});
    const TextureQuad quads[] = {
        {1, 0, 0, 75, 31, 255},  // 15 wider and 13 higher than a cell of column 0
        {1, 0, 0, 70, 18, 255},  // exactly a cell of column 1
        {1, 0, 0, 1, 1, 255},
    };
    for (const auto& q : quads) ASSERT_GE(list->AddImage(&q), 0);
    ListRow* a = Row("a");
    ListRow* b = Row("b");
    list->SetCellImage(a, 0, 0);
    list->SetCellImage(a, 1, 1);
    list->SetCellImage(b, 0, 2);
    list->SetCellImage(b, 1, 0);
    DrawAll();
    const struct {
        int x, y;
        RECT clip;
    } expected[] = {
        {10 - 7, 38 - 6, {10, 38, 70, 56}},  // (60 - 75) / 2, (18 - 31) / 2
        {70, 38, {70, 38, 140, 56}},
        {10 + 29, 56 + 8, {10, 56, 70, 74}},  // 59 / 2, 17 / 2
        {70 - 2, 56 - 6, {70, 56, 140, 74}},  // (70 - 75) / 2
    };
    const auto& blits = CurrentPainter()->blits;
    ASSERT_EQ(blits.size(), std::size(expected));
    for (std::size_t i = 0; i < blits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blits[i].x, expected[i].x);
        EXPECT_EQ(blits[i].y, expected[i].y);
        EXPECT_EQ(blits[i].clip, expected[i].clip);
    }
    EXPECT_EQ(Texts(), (Strings{})) << "image cells draw no text";
    EXPECT_EQ(list->SetCellText(b, 1, "t"), 1);
    DrawAll();
    EXPECT_EQ(CurrentPainter()->blits.size(), 3u);
    EXPECT_EQ(Texts(), (Strings{"t"}));
}

// An owner that keeps the content in reach (as a scroll bar whose range shrinks does) may move
// the columns while a header is dragged: the dragged header still ends where the layout put it.
TEST_F(ListTest, AHeaderDraggedWhileTheOwnerScrollsBackStaysInItsColumn) {
    Columns({60, 70, 80});  // 210 wide in 200: 10 to scroll
    owner->onContentChanged = [&] {
        SIZE range;
        list->GetScrollRange(&range);
        if (list->GetScrollOffset().x < -range.cx) list->SetScrollOffset(-range.cx, 0);
    };
    ListRow* r = Row("c0");
    list->SetCellText(r, 1, "c1");
    list->SetScrollOffset(-10, 0);  // header 1 at screen x 60
    Frame();
    // Pressed 5 pixels into header 1 and dragged 10 left: column 0 becomes 50 wide, the
    // content 200, and the owner scrolls back to 0.
    Press(1, 65, 25);
    Move(55, 25);
    Frame();
    Release(1, 55, 25);
    EXPECT_EQ(list->GetScrollOffset().x, 0);
    EXPECT_EQ(list->GetColumnWidth(0), 50);
    const int expected[] = {10, 60, 130};
    for (int c = 0; c < 3; ++c) EXPECT_EQ(list->GetChild(c)->GetScreenX(), expected[c]) << c;
    DrawAll();
    const auto& texts = CurrentPainter()->texts;
    ASSERT_EQ(Texts(), (Strings{"c0", "c1"}));
    EXPECT_EQ(texts[1].clip, (RECT{60, 38, 130, 56})) << "column 1's cells under its header";

    // Narrower, scrolled to the right end (60): each step the owner scrolls back by what the
    // column lost. The column changes by the mouse's way alone, and not while the mouse rests.
    list->SetSize(150, 100);
    list->SetColumnWidth(0, 60);
    list->SetScrollOffset(-60, 0);  // header 0 at screen x -50, header 1 at 10
    Frame();
    const struct {
        int mouseX, width0, scrollX, header1X;
    } steps[] = {
        {5, 50, -50, 10},    // 10 pixels left: 50 wide, the owner scrolls back by 10
        {5, 50, -50, 10},    // the mouse rests
        {0, 45, -45, 10},    // 5 more: the minimum
        {-20, 45, -45, 10},  // no narrower
        {0, 45, -45, 10},    // back to where the minimum was reached
        {25, 70, -45, 35},   // 25 right of it: the content is wide enough again
    };
    Press(1, 15, 25);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mouseX);
        Move(step.mouseX, 25);
        Frame();
        Frame();
        EXPECT_EQ(list->GetColumnWidth(0), step.width0);
        EXPECT_EQ(list->GetScrollOffset().x, step.scrollX);
        EXPECT_EQ(list->GetChild(1)->GetScreenX(), step.header1X);
        EXPECT_EQ(list->GetChild(2)->GetScreenX(), step.header1X + 70);
    }
    Release(1, 25, 25);

    // A new drag after the list was scrolled sideways between drags starts from where the
    // header is then: 5 pixels right make column 0 exactly 5 wider.
    list->SetScrollOffset(-20, 0);  // header 1 at screen x 10 + 70 - 20 = 60
    Frame();
    ASSERT_EQ(list->GetChild(1)->GetScreenX(), 60);
    Press(1, 62, 25);
    Move(67, 25);
    Frame();
    Release(1, 67, 25);
    EXPECT_EQ(list->GetColumnWidth(0), 75);
    EXPECT_EQ(list->GetChild(1)->GetScreenX(), 65);
}

// Scrolled sideways, cells are drawn where their headers are, partly outside the list, and a
// drag still resizes the column left of the header by its place on the screen.
TEST_F(ListTest, ScrolledSidewaysCellsAndDragsFollowTheHeaders) {
    Columns({60, 70, 80});
    list->SetCellTextOffset(8, 4);
    ListRow* r = Row("c0");
    list->SetCellText(r, 1, "c1");
    list->SetCellText(r, 2, "c2");
    list->SetScrollOffset(-20, 0);
    DrawAll();
    const auto& texts = CurrentPainter()->texts;
    ASSERT_EQ(Texts(), (Strings{"c0", "c1", "c2"}));
    EXPECT_EQ(texts[0].clip, (RECT{-10, 38, 50, 56})) << "column 0 from screen x 10 - 20";
    EXPECT_EQ(texts[0].x, -2);
    EXPECT_EQ(texts[1].clip, (RECT{50, 38, 120, 56}));
    EXPECT_EQ(texts[2].clip, (RECT{120, 38, 200, 56}));
    EXPECT_EQ(texts[2].x, 128);

    // Header 1 is at screen x 50; pressed 5 pixels in and dragged 10 pixels left.
    Frame();
    Press(1, 55, 25);
    Move(45, 25);
    Frame();
    Release(1, 45, 25);
    EXPECT_EQ(list->GetColumnWidth(0), 50);
    EXPECT_EQ(list->GetChild(1)->GetScreenX(), 40);
    EXPECT_EQ(list->GetChild(2)->GetScreenX(), 110);
    EXPECT_EQ(list->GetContentSize().cx, 200);
    EXPECT_EQ(list->GetChild(0)->GetX(), -20) << "the scroll offset stays";
}

// The selection belongs to its row wherever the row moves; rows keep the height they are given.
TEST_F(ListTest, TheSelectionMovesWithItsRowAndRowsTakeTheirHeight) {
    Columns({60, 70});
    ListRow* a = Row("a");
    Row("b");
    ListRow* c = Row("c");
    list->SelectRow(a);
    list->MoveRowToEnd(a);
    EXPECT_EQ(list->GetSelectedRow(), a);
    DrawAll();
    ASSERT_EQ(CurrentPainter()->fills.size(), 1u);
    EXPECT_EQ(CurrentPainter()->fills[0].y, 38 + 2 * 18) << "a is the third row now";
    EXPECT_EQ(Texts(), (Strings{"b", "c", "a"}));
    EXPECT_EQ(CurrentPainter()->texts[2].argb, 0xFF000000u);

    list->SetRowHeight(25);
    const struct {
        int y;
        const char* row;
    } hits[] = {{38, "b"}, {62, "b"}, {63, "c"}, {87, "c"}, {88, "a"}, {112, "a"}, {113, "null"}};
    for (const auto& h : hits) {
        const POINT point{100, h.y};
        EXPECT_EQ(owner->Row(reinterpret_cast<NotifyParam>(list->RowAtPoint(&point))), h.row)
            << h.y;
    }
    EXPECT_EQ(list->GetContentSize().cy, 75);
    owner->Take();
    Click(100, 70);
    EXPECT_EQ(owner->Take(), (Strings{"Deselected(a)", "Selected(c)", "Pressed(c)"}));
    (void)c;
}

// Scroll offsets: positive values become 0, each coordinate alone.
TEST_F(ListTest, ScrollOffsetsAreNeverPositive) {
    Columns({60});
    const struct {
        int x, y, storedX, storedY;
    } cases[] = {{5, -20, 0, -20}, {-3, 7, -3, 0}, {1, 1, 0, 0}, {-1, -1, -1, -1}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(list->SetScrollOffset(c.x, c.y), 1);
        EXPECT_EQ(list->GetScrollOffset().x, c.storedX);
        EXPECT_EQ(list->GetScrollOffset().y, c.storedY);
        EXPECT_EQ(list->GetChild(0)->GetX(), c.storedX);
    }
}

TEST_F(ListTest, ContentChangesArriveInsideTheRecursiveLock) {
    Columns({60});
    // Whether another thread could take the lock while the owner hears of the change.
    auto heldElsewhere = [&] {
        bool held = false;
        std::thread([&] {
            held = !list->Lock().try_lock();
            if (!held) list->Lock().unlock();
        }).join();
        return held;
    };
    std::vector<bool> held;
    SIZE range{};
    owner->onContentChanged = [&] {
        held.push_back(heldElsewhere());
        list->GetScrollRange(&range);
    };
    ListRow* a = Row("a");
    EXPECT_EQ(held, (std::vector<bool>{true}));
    list->DeleteRow(a);
    list->DeleteAllRows();
    EXPECT_EQ(held, (std::vector<bool>{true, true, false}));

    // The handler may change the rows again from inside the lock.
    Row("b");
    int depth = 0;
    owner->onContentChanged = [&] {
        if (depth++ == 0) list->AddRow("nested", false);
    };
    Row("c");
    EXPECT_EQ(list->GetRowCount(), 3);
}

}  // namespace
