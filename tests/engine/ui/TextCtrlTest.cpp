// The text label: measuring and sizing, fonts, alignment inside the element, formatting.
// Literals are code page 936; the 12-pixel default face advances 6 pixels per single-byte
// character and 12 per double-byte one, the 16-pixel face 8 and 16.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/EnginePools.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/ui/uiTextCtrl.h"
#include "tests/engine/ui/UiFixture.h"

using namespace core;
using namespace gfx;
using namespace ui;

using uitest::CurrentPainter;

namespace {

// Exercises a text label from measurement to drawing: text or font changes give a measured size,
// auto-size may copy that size to the element, and alignment then places the text in the element's
// rectangle. Labels are usually attached at (10, 20), and tests of drawing run a frame and read
// the position, clip, font and colour that the fake painter recorded. Two fonts with different
// advances make a missed measurement visible. The engine pools are initialised once for the suite,
// before the fixture creates its fonts.
class TextCtrlTest : public uitest::RootTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitEnginePools()); }
    // The base setup comes first because the painter it provides is then given the 12-pixel font
    // as its default; labels without a font of their own are expected to pick that one up.
    void SetUp() override {
        RootTest::SetUp();
        font12 = CreateXFont("宋体", 12, 0);
        font16 = CreateXFont("宋体", 16, 0);
        ASSERT_NE(font12, 0);
        ASSERT_NE(font16, 0);
        CurrentPainter()->defaultFont = font12;
    }
    // The fonts are released after the base teardown, so their handles remain valid for as long as
    // the root and painter may still use them.
    void TearDown() override {
        RootTest::TearDown();
        FreeXFont(font12);
        FreeXFont(font16);
    }
    // A label attached at (10, 20).
    uiTextCtrl* Label(int width = 0, int height = 0) {
        auto* t = new uiTextCtrl;
        EXPECT_TRUE(t->Create("label", width, height, nullptr, nullptr));
        root->AddChild(t, 10, 20);
        return t;
    }
    SIZE Size(const GUI& e) const { return SIZE{e.GetWidth(), e.GetHeight()}; }
    HXFONT font12 = 0;
    HXFONT font16 = 0;
};

// EXPECT_EQ would not find an operator in this unnamed namespace, because SIZE is declared
// elsewhere and GoogleTest's templates look the operator up through the argument's type. Sizes are
// therefore compared inside EXPECT_TRUE.
bool operator==(SIZE a, SIZE b) {
    return a.cx == b.cx && a.cy == b.cy;
}

// Width is that of the widest line and height is the sum of the lines: "a\nbc" gives max(6, 12) =
// 12 by 2 * 12 = 24. The returned length counts bytes, not characters, so a double-byte character
// adds 2.
TEST_F(TextCtrlTest, TheElementTakesTheSizeOfItsText) {
    const struct {
        const char* text;
        SIZE size;
    } cases[] = {{"ab", {12, 12}}, {"中文", {24, 12}}, {"a中", {18, 12}}, {"a\nbc", {12, 24}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        uiTextCtrl* t = Label();
        EXPECT_EQ(t->SetText(c.text), std::string(c.text).size());
        EXPECT_STREQ(t->GetText(), c.text);
        EXPECT_EQ(t->GetFont(), font12);  // the painter's default, taken at the measurement
        EXPECT_TRUE(Size(*t) == c.size);
        EXPECT_TRUE(t->GetTextSize() == c.size);
    }
}

// Null and "" both clear the text and return 0, but the last measurement stays: 6 + 6 + 12 = 24
// wide. Code that reads the size of an empty label must not expect zero.
TEST_F(TextCtrlTest, AnEmptyTextKeepsTheSizes) {
    uiTextCtrl* t = Label();
    t->SetText("ab中");
    EXPECT_EQ(t->SetText(nullptr), 0u);
    EXPECT_STREQ(t->GetText(), "");
    EXPECT_TRUE(Size(*t) == (SIZE{24, 12}));
    EXPECT_TRUE(t->GetTextSize() == (SIZE{24, 12}));
    EXPECT_EQ(t->SetText(""), 0u);
    EXPECT_TRUE(Size(*t) == (SIZE{24, 12}));
}

// With no painter to supply a default font, the text is stored but cannot be measured, and the
// element stays at 1 x 1. Setting a font triggers the delayed measurement: two characters of 8
// pixels make 16.
TEST_F(TextCtrlTest, ATextSetBeforeAttachingIsMeasuredOnceAFontExists) {
    uiTextCtrl t;
    t.Create("label", 0, 0, nullptr, nullptr);
    EXPECT_EQ(t.SetText("ab"), 2u);
    EXPECT_EQ(t.GetFont(), 0);  // no painter yet
    EXPECT_TRUE(Size(t) == (SIZE{1, 1}));
    t.SetFont(font16);
    EXPECT_TRUE(Size(t) == (SIZE{16, 16}));
}

// SetFont returns the font it replaces. With auto-size off, the text size and the element size
// drift apart; turning it on again applies the latest measurement at once, without new text.
TEST_F(TextCtrlTest, ANewFontMeasuresAgainAndResizesOnlyWithAutoSize) {
    uiTextCtrl* t = Label();
    t->SetText("ab");
    EXPECT_EQ(t->SetFont(font16), font12);
    EXPECT_TRUE(Size(*t) == (SIZE{16, 16}));
    t->SetAutoSize(false);
    EXPECT_EQ(t->SetFont(font12), font16);
    EXPECT_TRUE(t->GetTextSize() == (SIZE{12, 12}));
    EXPECT_TRUE(Size(*t) == (SIZE{16, 16}));
    t->SetAutoSize(true);
    EXPECT_TRUE(Size(*t) == (SIZE{12, 12}));
}

// Centring adds half of the spare space: 7 / 2 = 3 gives x 13, and 5 / 2 = 2 gives y 22. Alignment
// 5 and -7 lie outside -1 to 1 and behave as left and top. The clip is expected to be the
// element's rectangle, even when the text starts outside it.
TEST_F(TextCtrlTest, AlignmentPlacesTheTextInsideTheElement) {
    // "a" is 6 x 12; the element at (10, 20) is 13 x 17 (7 and 5 pixels to spare) or, for
    // the last two, 4 x 6 (text larger than the element: it moves left and up).
    const struct {
        int width, height, hAlign, vAlign;
        int x, y;
        const char* text;
    } cases[] = {
        {13, 17, -1, -1, 10, 20, "a"},
        {13, 17, 0, 0, 13, 22, "a"},
        {13, 17, 1, 1, 17, 25, "a"},
        {13, 17, 0, 1, 13, 25, "a"},
        {13, 17, 5, -7, 10, 20, "a"},
        {4, 6, 0, 0, 6, 17, "ab"},
        {4, 6, 1, 1, 2, 14, "ab"},
        {5, 7, 0, 0, 7, 18, "ab"},  // -7 / 2 and -5 / 2 truncate
                                    // toward zero: -3 and -2
        // Two lines, 12 x 24: aligned as one block.
        {20, 30, 0, 0, 14, 23, "a\nbc"},
        {20, 30, 1, 1, 18, 26, "a\nbc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hAlign << "," << c.vAlign << " " << c.width);
        uiTextCtrl* t = Label(c.width, c.height);
        // Must precede SetText; otherwise the element would shrink or grow to the text and leave
        // no space to align in.
        t->SetAutoSize(false);
        t->SetText(c.text);
        t->SetAlign(c.hAlign, c.vAlign);
        t->SetTextColor(0xFF102030);
        Frame();
        const auto& texts = CurrentPainter()->texts;
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].x, c.x);
        EXPECT_EQ(texts[0].y, c.y);
        EXPECT_EQ(texts[0].clip, (RECT{10, 20, 10 + c.width, 20 + c.height}));
        EXPECT_EQ(texts[0].argb, 0xFF102030u);
        EXPECT_EQ(texts[0].text, c.text);
        root->RemoveChild(t, false);
        delete t;
    }
}

// The steps build on one another, so their order matters: "abcdef" is measured in the 16-pixel
// font chosen one step earlier, giving 48, and (40 - 48) / 2 = -4 puts it at x 6. The position has
// to be worked out afresh after a change of text or font, although the element's size stays fixed
// until the last step.
TEST_F(TextCtrlTest, ACentredLabelOfFixedSizeFollowsItsTextAndFont) {
    // 40 x 20 at (10, 20), centred both ways; each change redraws the element.
    uiTextCtrl* t = Label(40, 20);
    t->SetAutoSize(false);
    t->SetAlign(0, 0);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool drawn;
        int x, y;
        SIZE size;  // the element's
    };
    const std::vector<Step> steps = {
        {"ab in 12: 12 x 12", [&] { t->SetText("ab"); }, true, 24, 24, {40, 20}},
        {"the 16 font: 16 x 16", [&] { t->SetFont(font16); }, true, 22, 22, {40, 20}},
        {"a longer text: 48 wide, 4 out on each side",
         [&] { t->SetText("abcdef"); },
         true,
         6,
         22,
         {40, 20}},
        {"no text: nothing drawn", [&] { t->SetText(nullptr); }, false, 0, 0, {40, 20}},
        {"中 in 16", [&] { t->SetText("中"); }, true, 22, 22, {40, 20}},
        {"back to 12", [&] { t->SetFont(font12); }, true, 24, 24, {40, 20}},
        {"sized to the text again", [&] { t->SetAutoSize(true); }, true, 10, 20, {12, 12}},
    };
    // Draws once and discards the dirty rectangles from attaching and setting up, so that the
    // first step is judged by its own redraw.
    Frame();
    CurrentPainter()->TakeDirty();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        Frame();
        const auto& texts = CurrentPainter()->texts;
        ASSERT_EQ(texts.size(), s.drawn ? 1u : 0u);
        if (s.drawn) {
            EXPECT_EQ(texts[0].x, s.x);
            EXPECT_EQ(texts[0].y, s.y);
            EXPECT_EQ(texts[0].clip, (RECT{10, 20, 10 + s.size.cx, 20 + s.size.cy}));
        }
        EXPECT_TRUE(Size(*t) == s.size);
        // The old picture is covered: the whole 40 x 20 every time.
        RECT all{};
        // Joins the dirty rectangles into one. The first replaces the empty start value, since
        // taking the minimum with its zeros would pull the left and top edges to 0. In the last
        // step the element shrinks to 12 x 12, yet the union must still reach (50, 40), or remains
        // of the old text would stay on screen.
        for (const RECT& r : CurrentPainter()->TakeDirty())
            all = all.right > all.left
                      ? RECT{std::min(all.left, r.left), std::min(all.top, r.top),
                             std::max(all.right, r.right), std::max(all.bottom, r.bottom)}
                      : r;
        EXPECT_EQ(all, (RECT{10, 20, 50, 40}));
    }
}

// The clip handed to the painter is the overlap of the element, x 10 to 30, with the painter's own
// clip: ending at 25 gives 10 to 25, and ending at 5 leaves no overlap. The position and the
// string stay whole; cutting is done by the rectangle, not by dropping characters.
TEST_F(TextCtrlTest, TheTextIsCutToThePartOfTheElementThatIsVisible) {
    // "abcd" is 24 wide in an element of 20 at (10, 20); the painter's clip ends at x 25.
    uiTextCtrl* t = Label(20, 12);
    t->SetAutoSize(false);
    t->SetText("abcd");
    const struct {
        int clipWidth;
        bool drawn;
        RECT clip;
    } cases[] = {
        {25, true, {10, 20, 25, 32}},
        {0, true, {10, 20, 30, 32}},  // no clip: the element's rectangle
        {5, false, {}},               // wholly outside: nothing drawn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipWidth);
        CurrentPainter()->SetClip(0, 0, c.clipWidth, c.clipWidth ? 100 : 0);
        // Changing the painter's clip does not alter the label, so a redraw is requested
        // explicitly.
        t->Invalidate(nullptr, false);
        Frame();
        const auto& texts = CurrentPainter()->texts;
        ASSERT_EQ(texts.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        EXPECT_EQ(texts[0].clip, c.clip);
        EXPECT_EQ(texts[0].x, 10);
        EXPECT_EQ(texts[0].text, "abcd");
    }
    CurrentPainter()->SetClip(0, 0, 0, 0);
}

// Three double-byte characters are 6 bytes and 36 pixels. Right alignment in 30 pixels gives an
// offset of -6, so the text starts left of the element, at x 4.
TEST_F(TextCtrlTest, WithoutAutoSizeTheTextIsMeasuredButTheElementKeepsItsSize) {
    uiTextCtrl* t = Label(30, 20);
    t->SetAutoSize(false);
    EXPECT_EQ(t->SetText("中文中"), 6u);
    EXPECT_TRUE(t->GetTextSize() == (SIZE{36, 12}));
    EXPECT_TRUE(Size(*t) == (SIZE{30, 20}));
    t->SetAlign(1, 0);
    Frame();
    ASSERT_EQ(CurrentPainter()->texts.size(), 1u);
    EXPECT_EQ(CurrentPainter()->texts[0].x, 10 + 30 - 36);
    EXPECT_EQ(CurrentPainter()->texts[0].y, 20 + 4);
}

// The label draws with the 16-pixel font, but the painter must have its 12-pixel font back
// afterwards, or whatever is drawn next without choosing a font would inherit the label's.
TEST_F(TextCtrlTest, TheTextIsDrawnInItsFontAndThePaintersFontIsRestored) {
    uiTextCtrl* t = Label();
    t->SetText("ab");
    t->SetFont(font16);
    Frame();
    ASSERT_EQ(CurrentPainter()->texts.size(), 1u);
    EXPECT_EQ(CurrentPainter()->texts[0].font, font16);
    EXPECT_EQ(CurrentPainter()->GetFont(), font12);
    // An empty label draws nothing.
    t->SetText(nullptr);
    t->Invalidate(nullptr, false);
    Frame();
    EXPECT_TRUE(CurrentPainter()->texts.empty());
}

// The argument comes from the label's own GetText, so the new text has to be complete before the
// old storage is overwritten or released. The same holds for formatting, where the old text is
// read through %s. The final width is 6 + 12 + 6 + 6 = 30.
TEST_F(TextCtrlTest, ALabelCanBeGivenItsOwnText) {
    uiTextCtrl* t = Label();
    t->SetText("a中b");
    EXPECT_EQ(t->SetText(t->GetText()), 4u);
    EXPECT_STREQ(t->GetText(), "a中b");
    EXPECT_EQ(t->SetTextF("%s%s", t->GetText(), "c"), 5u);
    EXPECT_STREQ(t->GetText(), "a中bc");
    EXPECT_TRUE(Size(*t) == (SIZE{30, 12}));
}

// The result is the number of bytes kept, not the length the full text would have had: 9000
// characters are cut to the first 8191, and 8191 is returned.
TEST_F(TextCtrlTest, FormattedTextIsCutToTheBuffer) {
    uiTextCtrl* t = Label();
    EXPECT_EQ(t->SetTextF("%d-%s", 7, "ab"), 4u);
    EXPECT_STREQ(t->GetText(), "7-ab");
    const std::string big(9000, 'x');
    EXPECT_EQ(t->SetTextF("%s", big.c_str()), 8191u);
    EXPECT_EQ(std::string(t->GetText()), big.substr(0, 8191));
}

}  // namespace
