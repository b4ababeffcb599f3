// The edit control driven through the window layer: typed UTF-8 arriving as code page 936
// characters, keys, the caret over mixed single- and double-byte text, scrolling, the length
// limit, notifications, the blinking caret, the text input and the input-method module.
// Narrow literals are code page 936 (u8 literals are what the user types); the 12-pixel
// default face advances 6 pixels per single-byte character and 12 per double-byte one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "engine/core/EnginePools.h"
#include "engine/gfx/GlyphFont.h"
#include "engine/ui/ImeModule.h"
#include "engine/ui/uiEditCtrl.h"
#include "platform/ime/Imm.h"
#include "platform/module/Module.h"
#include "platform/win/Clock.h"
#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "tests/engine/ui/UiFixture.h"

using namespace core;
using namespace gfx;
using namespace ui;

using namespace uitest;
using Strings = std::vector<std::string>;

namespace {

std::string Utf8(const char8_t* s) {
    return std::string(reinterpret_cast<const char*>(s));
}

// An edit control whose password mask a test sets, counting its text changes.
class TestEdit : public uiEditCtrl {
public:
    void SetMask(char m) {
        mask = m;
        UpdateDisplay();
    }
    void SetMaxLength(int n) { maxLength = n; }
    bool AcceptChar(std::uint16_t character, bool isDouble) override {
        accepted.push_back(character | (isDouble ? 0x10000u : 0u));
        return character != refuse;
    }
    void OnTextChange() override { ++changes; }
    const char* Display() const { return display; }
    std::vector<std::uint32_t> accepted;
    std::uint16_t refuse = 0xFFFF;
    int changes = 0;
};

class EditTest : public uitest::OwnerTest {
public:
    static void SetUpTestSuite() { ASSERT_TRUE(InitEnginePools()); }
    void SetUp() override {
        OwnerTest::SetUp();
        font = CreateXFont("宋体", 12, 0);
        ASSERT_NE(font, 0);
        CurrentPainter()->defaultFont = font;
        edit = new TestEdit;
        edit->Create("edit", 60, 14, nullptr, nullptr);
        owner->AddChild(edit, 20, 30);  // covers (20, 30) to (80, 44)
        ClearCalls();
    }
    void TearDown() override {
        RootTest::TearDown();
        FreeXFont(font);
    }
    // A press on the control gives it the keyboard.
    void Focus() {
        AfterDoubleClickTime();
        Click(30, 35);
    }
    void Type(const char8_t* utf8) {
        backend->Type(hwnd, Utf8(utf8));
        Pump();
    }
    void Compose(const char8_t* utf8) {
        backend->Compose(hwnd, Utf8(utf8));
        Pump();
    }
    void Key(int vk, bool repeat = false) {
        backend->Key(hwnd, vk, true, repeat);
        backend->Key(hwnd, vk, false);
        Pump();
    }
    // The owner's notifications from the control as "code,p1".
    static Strings Notes() {
        Strings out;
        for (const std::string& c : CallsOf("owner:Notify(edit,")) {
            if (c.rfind("25", 0) == 0) continue;  // mouse notices
            out.push_back(c.substr(0, c.find(',', c.find(',') + 1)));
        }
        ClearCalls();
        return out;
    }
    struct Where {
        std::string text;
        std::size_t caret;
        int caretX, offsetX;
    };
    Where Now() const {
        return {edit->GetText(), edit->GetCaret(), edit->GetCaretX(), edit->GetTextOffsetX()};
    }

    HXFONT font = 0;
    TestEdit* edit = nullptr;
};

bool operator==(const EditTest::Where& a, const EditTest::Where& b) {
    return a.text == b.text && a.caret == b.caret && a.caretX == b.caretX && a.offsetX == b.offsetX;
}
void PrintTo(const EditTest::Where& w, std::ostream* os) {
    *os << "{\"" << w.text << "\" caret " << w.caret << " x " << w.caretX << " offset " << w.offsetX
        << "}";
}

TEST_F(EditTest, TypingAndKeysOverMixedText) {
    Focus();
    struct Step {
        const char* what;
        std::function<void(EditTest&)> act;
        Where after;
    };
    const std::vector<Step> steps = {
        {"a", [](EditTest& t) { t.Type(u8"a"); }, {"a", 1, 6, 0}},
        {"b", [](EditTest& t) { t.Type(u8"b"); }, {"ab", 2, 12, 0}},
        {"backspace", [](EditTest& t) { t.Key(VK_BACK); }, {"a", 1, 6, 0}},
        {"中 and b in one event", [](EditTest& t) { t.Type(u8"中b"); }, {"a中b", 4, 24, 0}},
        {"left over b", [](EditTest& t) { t.Key(VK_LEFT); }, {"a中b", 3, 18, 0}},
        {"left over 中 whole", [](EditTest& t) { t.Key(VK_LEFT); }, {"a中b", 1, 6, 0}},
        {"right over 中 whole", [](EditTest& t) { t.Key(VK_RIGHT); }, {"a中b", 3, 18, 0}},
        {"up is left", [](EditTest& t) { t.Key(VK_UP); }, {"a中b", 1, 6, 0}},
        {"delete removes 中 whole", [](EditTest& t) { t.Key(VK_DELETE); }, {"ab", 1, 6, 0}},
        {"文 in the middle", [](EditTest& t) { t.Type(u8"文"); }, {"a文b", 3, 18, 0}},
        {"backspace removes 文 whole", [](EditTest& t) { t.Key(VK_BACK); }, {"ab", 1, 6, 0}},
        {"end", [](EditTest& t) { t.Key(VK_END); }, {"ab", 2, 12, 0}},
        {"delete at the end", [](EditTest& t) { t.Key(VK_DELETE); }, {"ab", 2, 12, 0}},
        {"home", [](EditTest& t) { t.Key(VK_HOME); }, {"ab", 0, 0, 0}},
        {"backspace at the start", [](EditTest& t) { t.Key(VK_BACK); }, {"ab", 0, 0, 0}},
        {"page down is end", [](EditTest& t) { t.Key(VK_NEXT); }, {"ab", 2, 12, 0}},
        {"page up is home", [](EditTest& t) { t.Key(VK_PRIOR); }, {"ab", 0, 0, 0}},
        {"down is right", [](EditTest& t) { t.Key(VK_DOWN); }, {"ab", 1, 6, 0}},
        {"emoji dropped, € a lone byte", [](EditTest& t) { t.Type(u8"😀€"); }, {"ab", 1, 6, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*this);
        EXPECT_EQ(Now(), s.after);
    }
    EXPECT_STREQ(edit->Display(), "ab");
}

TEST_F(EditTest, InputMethodCharactersArriveWhole) {
    Focus();
    // WM_IME_CHAR carries lead * 256 + trail; WM_CHAR halves from 0x80 up insert nothing.
    SendMessageA(hwnd, WM_IME_CHAR, 0xD6D0, 1);
    SendMessageA(hwnd, WM_CHAR, 0xD6, 1);
    SendMessageA(hwnd, WM_CHAR, 0xD0, 1);
    EXPECT_EQ(Now(), (Where{"中", 2, 12, 0}));
    // The lone halves make empty strings, read as character 0.
    EXPECT_EQ(edit->accepted, (std::vector<std::uint32_t>{0x1D6D0, 0, 0}));
    EXPECT_EQ(edit->changes, 1);
    // A refused character is not inserted and changes nothing.
    edit->refuse = 'x';
    Type(u8"xy");
    EXPECT_STREQ(edit->GetText(), "中y");
    EXPECT_EQ(edit->changes, 2);
}

TEST_F(EditTest, EnterTabAndEscapeNotifyAndLeaveTheText) {
    Focus();
    EXPECT_EQ(Notes(), (Strings{"513,1"}));
    Type(u8"a中");
    ClearCalls();
    Key(VK_RETURN);
    const Strings enter = CallsOf("owner:Notify(edit,514,");
    ASSERT_EQ(enter.size(), 1u);
    ClearCalls();
    EXPECT_EQ(enter[0],
              "3," + std::to_string(reinterpret_cast<NotifyParam>(edit->GetText())) + ")");
    Key(VK_TAB);
    Key(VK_ESCAPE);
    EXPECT_EQ(Notes(), (Strings{"515,0", "516,0"}));
    EXPECT_STREQ(edit->GetText(), "a中");
    EXPECT_EQ(edit->changes, 2);
}

TEST_F(EditTest, KeyReleasesAreIgnoredAndRepeatsMove) {
    Focus();
    Type(u8"abcd");
    backend->Key(hwnd, VK_LEFT, false);
    Pump();
    EXPECT_EQ(edit->GetCaret(), 4u);
    backend->Key(hwnd, VK_LEFT, true);
    backend->Key(hwnd, VK_LEFT, true, true);
    backend->Key(hwnd, VK_LEFT, true, true);
    backend->Key(hwnd, VK_LEFT, false);
    Pump();
    EXPECT_EQ(edit->GetCaret(), 1u);
}

TEST_F(EditTest, TheLengthLimitRefusesWholeInsertions) {
    const std::string full(1022, 'x');
    EXPECT_EQ(edit->InsertText(full.c_str()), 1022);
    EXPECT_EQ(edit->InsertText("中"), 0);  // 1024 bytes would not fit with the terminator
    EXPECT_EQ(edit->InsertText("yz"), 0);
    EXPECT_EQ(edit->InsertText("y"), 1);  // 1023 bytes
    EXPECT_EQ(edit->InsertText("z"), 0);
    EXPECT_EQ(std::string(edit->GetText()), full + "y");
    // A smaller limit, and one beyond the buffer, which the buffer bounds.
    edit->Clear();
    edit->SetMaxLength(5);
    EXPECT_EQ(edit->InsertText("ab中"), 3);
    EXPECT_EQ(edit->InsertText("c"), 0);
    edit->Clear();
    edit->SetMaxLength(100000);
    const std::string over(1100, 'x');
    EXPECT_EQ(edit->InsertText(over.c_str()), 0);
    EXPECT_EQ(edit->InsertText(full.c_str()), 1022);
    EXPECT_EQ(edit->InsertText("ab"), 0);
}

TEST_F(EditTest, ACommitNearTheLimitTakesEachCharacterThatStillFits) {
    // The input method's commit arrives one character at a time: a double-byte character
    // that would end on the terminator is refused, a single byte after it may still fit.
    const struct {
        std::size_t before;
        const char8_t* typed;
        std::string added;
    } cases[] = {
        {1021, u8"中文x", "中"},   // 1023 bytes: full
        {1020, u8"中文x", "中x"},  // 1022, 文 refused, x makes 1023
        {1022, u8"中x", "x"},      // 中 refused, x makes 1023
    };
    Focus();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " bytes");
        edit->Clear();
        ASSERT_EQ(edit->InsertText(std::string(c.before, 'a').c_str()), static_cast<int>(c.before));
        Type(c.typed);
        EXPECT_EQ(std::string(edit->GetText()), std::string(c.before, 'a') + c.added);
        EXPECT_EQ(edit->GetCaret(), c.before + c.added.size());
    }
}

TEST_F(EditTest, InsertedTextKeepsOnlyWholePrintableCharacters) {
    const struct {
        const char* in;
        int inserted;
        const char* text;
    } cases[] = {
        {"a\tb\x01", 2, "ab"},
        {"\x01\x02\r\n", 0, ""},
        {"", 0, ""},
        {"ab\r\n中\r\n", 3, "ab中"},  // pasted lines run together
        {"\xD6", 0, ""},              // a lead byte without its trail byte
        {"\xD6 ", 1, " "},            // the same before a space: it must not swallow it
        {"\xD6\x7F", 1, "\x7F"},      // 0x7F is no trail byte
        {"x\x80y", 3, "x\x80y"},      // a single-byte character of the code page
        {"中文", 2, "中文"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        edit->Clear();
        EXPECT_EQ(edit->InsertText(c.in), c.inserted);
        EXPECT_STREQ(edit->GetText(), c.text);
    }
    edit->Clear();
    EXPECT_EQ(edit->InsertText(nullptr), 0);
}

TEST_F(EditTest, AMaskShowsOneByteForEveryByteAndTakesOnlyPrintableAscii) {
    edit->SetMask('*');
    EXPECT_EQ(edit->InsertText("ab中c\x7F"), 3);
    EXPECT_STREQ(edit->GetText(), "abc");
    EXPECT_STREQ(edit->Display(), "***");
    edit->DeleteChar(true);
    EXPECT_STREQ(edit->Display(), "**");
    Frame();
    ASSERT_EQ(CurrentPainter()->texts.size(), 1u);
    EXPECT_EQ(CurrentPainter()->texts[0].text, "**");
}

TEST_F(EditTest, TheCaretStaysInsideTheElementByScrolling) {
    // 60 wide: the caret stays within 0 to 59.
    Focus();
    Type(u8"abcdefghij");  // 60 pixels
    EXPECT_EQ(Now(), (Where{"abcdefghij", 10, 59, -1}));
    Type(u8"kl");
    EXPECT_EQ(Now(), (Where{"abcdefghijkl", 12, 59, -13}));
    Key(VK_HOME);
    EXPECT_EQ(Now(), (Where{"abcdefghijkl", 0, 0, 0}));
    Key(VK_END);
    EXPECT_EQ(Now(), (Where{"abcdefghijkl", 12, 59, -13}));
    // The text is drawn scrolled, cut to the element.
    Frame();
    ASSERT_EQ(CurrentPainter()->texts.size(), 1u);
    EXPECT_EQ(CurrentPainter()->texts[0].x, 20 - 13);
    EXPECT_EQ(CurrentPainter()->texts[0].y, 30);
    EXPECT_EQ(CurrentPainter()->texts[0].clip, (RECT{20, 30, 80, 44}));
    EXPECT_EQ(CurrentPainter()->texts[0].font, font);
    // A backspace at the left edge brings text back into view: the caret at 0 with text before
    // it moves two characters back and forth.
    Key(VK_HOME);
    for (int i = 0; i < 11; ++i) Key(VK_RIGHT);
    EXPECT_EQ(Now(), (Where{"abcdefghijkl", 11, 59, -7}));
    for (int i = 0; i < 9; ++i) Key(VK_LEFT);
    EXPECT_EQ(Now(), (Where{"abcdefghijkl", 2, 5, -7}));
    Key(VK_LEFT);
    EXPECT_EQ(Now(), (Where{"abcdefghijkl", 1, 0, -6}));
    Key(VK_BACK);  // removes a; the caret is at the start
    EXPECT_EQ(Now(), (Where{"bcdefghijkl", 0, 0, 0}));
}

TEST_F(EditTest, DeletingAtAnEdgeBringsTextIntoViewAndKeepsTheCaret) {
    // The caret at an edge after a deletion moves two characters out and back, bringing
    // hidden text into view; with fewer characters on that side it must still end where it
    // was.
    struct Keys {
        int key, times;
    };
    const struct {
        const char* name;
        const char8_t* typed;
        std::vector<Keys> keys;
        Where before;
        int deleteKey;
        Where after;
    } cases[] = {
        {"backspace with two before",
         u8"abcdefghijkl",
         {{VK_LEFT, 10}, {VK_RIGHT, 1}},
         {"abcdefghijkl", 3, 6, -12},
         VK_BACK,
         {"abdefghijkl", 2, 12, 0}},
        {"backspace with one before",
         u8"abcdefghijkl",
         {{VK_LEFT, 11}, {VK_RIGHT, 1}},
         {"abcdefghijkl", 2, 6, -6},
         VK_BACK,
         {"acdefghijkl", 1, 6, 0}},
        {"delete with two after",
         u8"abcdefghijklmn",
         {{VK_HOME, 1}, {VK_RIGHT, 10}},
         {"abcdefghijklmn", 10, 59, -1},
         VK_DELETE,
         {"abcdefghijlmn", 10, 47, -13}},
        {"delete with one after",
         u8"abcdefghijkl",
         {{VK_HOME, 1}, {VK_RIGHT, 10}},
         {"abcdefghijkl", 10, 59, -1},
         VK_DELETE,
         {"abcdefghijl", 10, 53, -7}},
        {"backspace over a double-byte character with one before",
         u8"a中文中文中",
         {{VK_LEFT, 5}, {VK_RIGHT, 1}},
         {"a中文中文中", 3, 12, -6},
         VK_BACK,
         {"a文中文中", 1, 6, 0}},
        {"backspace over a double-byte character with two before",
         u8"ab中文中文中",
         {{VK_LEFT, 5}, {VK_RIGHT, 1}},
         {"ab中文中文中", 4, 12, -12},
         VK_BACK,
         {"ab文中文中", 2, 12, 0}},
        {"delete of a double-byte character with one after",
         u8"中文中文中文中",
         {{VK_HOME, 1}, {VK_RIGHT, 5}},
         {"中文中文中文中", 10, 59, -1},
         VK_DELETE,
         {"中文中文中中", 10, 47, -13}},
        {"delete of the last double-byte character at the edge",
         u8"中文中文中文",
         {{VK_HOME, 1}, {VK_RIGHT, 5}},
         {"中文中文中文", 10, 59, -1},
         VK_DELETE,
         {"中文中文中", 10, 59, -1}},
    };
    Focus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit->Clear();
        Type(c.typed);
        for (const Keys& k : c.keys)
            for (int i = 0; i < k.times; ++i) Key(k.key);
        EXPECT_EQ(Now(), c.before);
        Key(c.deleteKey);
        EXPECT_EQ(Now(), c.after);
    }
}

TEST_F(EditTest, TheKeyboardFollowsPressesAndTheTextInputFollowsTheKeyboard) {
    EXPECT_FALSE(backend->TextInputOn());
    Focus();
    EXPECT_EQ(root->GetRoleHolder(kRoleKeyboardControl), edit);
    EXPECT_TRUE(backend->TextInputOn());
    EXPECT_EQ(Notes(), (Strings{"513,1"}));
    // A press inside gives the keyboard up and takes it again; the text input stays on all
    // the while (stopping would end a composition under way).
    Focus();
    EXPECT_EQ(Notes(), (Strings{"513,0", "513,1"}));
    clock.AdvanceMilliseconds(10);
    Pump();
    EXPECT_TRUE(backend->TextInputOn());
    EXPECT_EQ(backend->TextInputStops(), 0);
    // A press elsewhere takes the keyboard away; the text input ends once the messages
    // waiting then are handled (the window timer's shortest interval, 10 ms, later).
    Click(200, 150);
    EXPECT_EQ(root->GetRoleHolder(kRoleKeyboardControl), nullptr);
    EXPECT_EQ(Notes(), (Strings{"513,0"}));
    clock.AdvanceMilliseconds(10);
    Pump();
    EXPECT_FALSE(backend->TextInputOn());
    EXPECT_EQ(backend->TextInputStops(), 1);
    // Typing now reaches nobody.
    Type(u8"a");
    EXPECT_STREQ(edit->GetText(), "");
}

TEST_F(EditTest, RemovingTheControlEndsTheTextInput) {
    Focus();
    ASSERT_TRUE(backend->TextInputOn());
    owner->RemoveChild(edit, false);
    delete edit;
    edit = nullptr;
    EXPECT_EQ(root->GetRoleHolder(kRoleKeyboardControl), nullptr);
    clock.AdvanceMilliseconds(10);
    Pump();
    EXPECT_FALSE(backend->TextInputOn());
}

TEST_F(EditTest, TheCaretBlinksWhileTheControlHoldsTheKeyboard) {
    edit->SetCaretColor(0xFF00FF00);
    edit->InsertText("ab");
    const auto caretDrawn = [&] {
        Frame();
        const auto& lines = CurrentPainter()->lines;
        if (lines.empty()) return false;
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_FALSE(lines[0].clipped);
        // From the caret's top down the caret height: the font's 12 - 1.
        EXPECT_EQ((std::vector<int>{lines[0].x0, lines[0].y0, lines[0].x1, lines[0].y1}),
                  (std::vector<int>{32, 30, 32, 41}));
        EXPECT_EQ(lines[0].argb, 0xFF00FF00u);
        return true;
    };
    EXPECT_FALSE(caretDrawn());
    Focus();
    EXPECT_TRUE(caretDrawn());  // shown at once
    clock.AdvanceMilliseconds(499);
    EXPECT_TRUE(caretDrawn());
    clock.AdvanceMilliseconds(1);
    EXPECT_FALSE(caretDrawn());
    clock.AdvanceMilliseconds(500);
    EXPECT_TRUE(caretDrawn());
    Click(200, 150);
    EXPECT_FALSE(caretDrawn());  // hidden in the next frame
    EXPECT_FALSE(edit->IsCaretShown());
}

TEST_F(EditTest, TheCaretShowsAtOnceWhenTheKeyboardComesBackWithinABlink) {
    edit->InsertText("ab");
    const auto shown = [&] {
        Frame();
        return !CurrentPainter()->lines.empty();
    };
    AfterDoubleClickTime();
    // On at 0; away at 100 and back at 200: on at once, for a whole half-second. Away and
    // back in the off half (800, 900) the same. A press inside gives the keyboard up and
    // takes it back: in the on half (2100) the caret keeps its times, in the off half (2650)
    // it shows at once.
    const struct {
        int advance, x, y;
        bool shownAfter;
    } steps[] = {
        {0, 30, 35, true},   {100, 200, 150, false}, {100, 30, 35, true}, {499, 0, 0, true},
        {1, 0, 0, false},    {100, 200, 150, false}, {100, 30, 35, true}, {499, 0, 0, true},
        {1, 0, 0, false},    {500, 0, 0, true},      {200, 30, 35, true}, {300, 0, 0, false},
        {250, 30, 35, true}, {499, 0, 0, true},      {1, 0, 0, false},
    };
    int at = 0;
    for (const auto& s : steps) {
        at += s.advance;
        SCOPED_TRACE(testing::Message() << "at " << at << " press " << s.x);
        clock.AdvanceMilliseconds(s.advance);
        if (s.x) Click(s.x, s.y);
        EXPECT_EQ(shown(), s.shownAfter);
    }
}

// In the running loop, with nothing else changing, the frames leave their walks out, but the
// caret still turns at its times: it asks for the walks that turn it.
TEST_F(EditTest, TheCaretBlinksInARunningLoopThatOtherwiseLeavesItsWalksOut) {
    Focus();
    RecordingElement* ticker = Make("ticker");
    owner->AddChild(ticker, 200, 0);
    std::vector<std::pair<std::int64_t, bool>> turns;  // when the caret's state changed
    bool shown = false;
    int frames = 0;
    const std::int64_t start = platform::NowMilliseconds();
    ticker->onUpdate = [&](RecordingElement&, float) {
        if (edit->IsCaretShown() != shown) {
            shown = !shown;
            turns.emplace_back(platform::NowMilliseconds() - start, shown);
        }
        if (++frames == 40) PostQuitMessage(0);  // about 1.3 s
    };
    ASSERT_TRUE(root->Run(0, 0, 30, 1));
    // Shown in the first frame, hidden at 500 ms, shown at 1000 ms: each turn is seen in the
    // first frame's update after the walk that made it.
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_TRUE(turns[0].second);
    EXPECT_FALSE(turns[1].second);
    EXPECT_TRUE(turns[2].second);
    EXPECT_LT(turns[0].first, 100);
    EXPECT_GE(turns[1].first, 500);
    EXPECT_LT(turns[1].first, 600);
    EXPECT_GE(turns[2].first, 1000);
    EXPECT_LT(turns[2].first, 1100);
    // Only the walks around the turns were made.
    EXPECT_GT(root->LeftOutWalks(), 30u);
}

// The caret never stands inside a character: random edits against a model of whole
// characters.
TEST_F(EditTest, RandomEditsKeepTheCaretBetweenWholeCharacters) {
    edit->SetSize(2000, 14);  // no scrolling: caretX is the width of the text before the caret
    std::mt19937 random(7);
    std::vector<std::string> model;
    std::size_t at = 0;
    const char* const pieces[] = {"a", "中", "b文", "\xD6", "z"};
    for (int step = 0; step < 600; ++step) {
        switch (random() % 7) {
            case 0:
            case 1: {
                const std::string piece = pieces[random() % 5];
                std::vector<std::string> chars;
                if (piece == "b文")
                    chars = {"b", "文"};
                else if (piece != "\xD6")
                    chars = {piece};
                if (edit->InsertText(piece.c_str()) > 0) {
                    model.insert(model.begin() + static_cast<long>(at), chars.begin(), chars.end());
                    at += chars.size();
                }
                break;
            }
            case 2:
                edit->CaretLeft(1);
                at = at ? at - 1 : 0;
                break;
            case 3:
                edit->CaretRight(1);
                at = std::min(at + 1, model.size());
                break;
            case 4:
                edit->DeleteChar(true);
                if (at) model.erase(model.begin() + static_cast<long>(--at));
                break;
            case 5:
                edit->DeleteChar(false);
                if (at < model.size()) model.erase(model.begin() + static_cast<long>(at));
                break;
            default:
                edit->CaretLeft(static_cast<int>(random() % 3));
                edit->CaretRight(-1);
                at = model.size();
                break;
        }
        std::string text, before;
        int x = 0;
        for (std::size_t i = 0; i < model.size(); ++i) {
            if (i == at) before = text;
            text += model[i];
        }
        if (at == model.size()) before = text;
        for (std::size_t i = 0; i < at; ++i) x += model[i].size() == 2 ? 12 : 6;
        ASSERT_EQ(edit->GetText(), text) << "step " << step;
        ASSERT_EQ(edit->GetCaret(), before.size()) << "step " << step;
        ASSERT_EQ(edit->GetCaretX(), x) << "step " << step;
    }
}

TEST_F(EditTest, CaretCountsPassWholeCharactersAndStopAtTheEnds) {
    // a 6, 中 12, b 6, 文 12 pixels: 6 bytes, 36 pixels, no scrolling in 60.
    ASSERT_EQ(edit->InsertText("a中b文"), 4);
    const struct {
        const char* what;
        bool left;
        int count;
        std::size_t caret;
        int caretX;
    } steps[] = {
        {"two left: over 文 and b", true, 2, 3, 18},
        {"no count left", true, 0, 3, 18},
        {"no count right", false, 0, 3, 18},
        {"more than there are left", true, 5, 0, 0},
        {"left at the start", true, 1, 0, 0},
        {"three right: a, 中, b", false, 3, 4, 24},
        {"more than there are right", false, 9, 6, 36},
        {"right at the end", false, 1, 6, 36},
        {"-1 left: the start", true, -1, 0, 0},
        {"-1 right: the end", false, -1, 6, 36},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.left)
            edit->CaretLeft(s.count);
        else
            edit->CaretRight(s.count);
        EXPECT_EQ(Now(), (Where{"a中b文", s.caret, s.caretX, 0}));
    }
}

TEST_F(EditTest, InsertingInTheMiddleScrollsPastTheRightEdgeAndHomeScrollsBack) {
    struct Step {
        const char* what;
        std::function<void(TestEdit&)> act;
        Where after;
    };
    const std::vector<Step> steps = {
        {"eight letters", [](TestEdit& e) { e.InsertText("abcdefgh"); }, {"abcdefgh", 8, 48, 0}},
        {"six left", [](TestEdit& e) { e.CaretLeft(6); }, {"abcdefgh", 2, 12, 0}},
        {"three double-byte characters after b",
         [](TestEdit& e) { e.InsertText("中文中"); },
         {"ab中文中cdefgh", 8, 48, 0}},
        {"one more reaches 60: one pixel scrolled",
         [](TestEdit& e) { e.InsertText("文"); },
         {"ab中文中文cdefgh", 10, 59, -1}},
        {"end passes 36 more pixels",
         [](TestEdit& e) { e.CaretRight(-1); },
         {"ab中文中文cdefgh", 16, 59, -37}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*edit);
        EXPECT_EQ(Now(), s.after);
    }
    Frame();
    ASSERT_EQ(CurrentPainter()->texts.size(), 1u);
    EXPECT_EQ(CurrentPainter()->texts[0].x, 20 - 37);
    // Home passes all 96 pixels: the caret at 0 and the text back at 0.
    edit->CaretLeft(-1);
    EXPECT_EQ(Now(), (Where{"ab中文中文cdefgh", 0, 0, 0}));
    Frame();
    ASSERT_EQ(CurrentPainter()->texts.size(), 1u);
    EXPECT_EQ(CurrentPainter()->texts[0].x, 20);
}

TEST_F(EditTest, ClearingAScrolledTextStartsAgainAtTheLeft) {
    edit->InsertText("abcdefghijkl");
    ASSERT_EQ(Now(), (Where{"abcdefghijkl", 12, 59, -13}));
    EXPECT_EQ(edit->Clear(), 1);
    EXPECT_EQ(Now(), (Where{"", 0, 0, 0}));
    EXPECT_STREQ(edit->Display(), "");
    edit->InsertText("ab");
    EXPECT_EQ(Now(), (Where{"ab", 2, 12, 0}));
    EXPECT_STREQ(edit->Display(), "ab");
}

TEST_F(EditTest, AFullTextRefusesInsertionsAtTheStartToo) {
    const std::string full(1022, 'x');
    ASSERT_EQ(edit->InsertText(full.c_str()), 1022);
    EXPECT_EQ(Now(), (Where{full, 1022, 59, 59 - 6132}));
    edit->CaretLeft(-1);
    EXPECT_EQ(Now(), (Where{full, 0, 0, 0}));
    EXPECT_EQ(edit->InsertText("中"), 0);
    EXPECT_EQ(Now(), (Where{full, 0, 0, 0}));
    EXPECT_EQ(edit->InsertText("y"), 1);
    EXPECT_EQ(Now(), (Where{"y" + full, 1, 6, 0}));
    EXPECT_EQ(edit->InsertText("z"), 0);
    EXPECT_EQ(Now(), (Where{"y" + full, 1, 6, 0}));
}

TEST_F(EditTest, ReadCharGivesTheCharacterAtThePointer) {
    const struct {
        const char* p;
        std::uint16_t ch;
        std::int32_t isDouble;
    } cases[] = {
        {nullptr, 0, 0},    {"", 0, 0},      {"a", 'a', 0},     {"中", 0xD6D0, 1},
        {"中a", 0xD6D0, 1}, {"a中", 'a', 0}, {"\xD6", 0xD6, 0}, {"\x80", 0x80, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p ? c.p : "null");
        std::int32_t isDouble = 7;
        EXPECT_EQ(uiEditCtrl::ReadChar(c.p, &isDouble), c.ch);
        EXPECT_EQ(isDouble, c.isDouble);
    }
}

TEST_F(EditTest, TypedCharactersAreFilteredThenInserted) {
    // What OnChar makes of each character number: the text, what the filter was asked (the
    // character, 0x10000 for a double-byte one) and whether a text change followed.
    const struct {
        WPARAM ch;
        const char* text;
        std::vector<std::uint32_t> asked;
        int changes;
    } cases[] = {
        {'a', "a", {'a'}, 1},
        {' ', " ", {' '}, 1},
        {0x7F, "\x7F", {0x7F}, 1},     // printable enough without a mask
        {0xD6D0, "中", {0x1D6D0}, 1},  // lead * 256 + trail
        {0xD6, "", {0}, 0},            // half a character: an empty string
        {0x4142, "AB", {'A'}, 1},      // two single bytes from one number
        {0x01, "", {0x01}, 0},         // asked, but the insertion drops it
        {13, "", {}, 0},               // Enter, Tab and Escape are not typed
        {9, "", {}, 0},
        {27, "", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.ch);
        edit->Clear();
        edit->accepted.clear();
        edit->changes = 0;
        edit->OnChar(c.ch, 0);
        EXPECT_STREQ(edit->GetText(), c.text);
        EXPECT_EQ(edit->accepted, c.asked);
        EXPECT_EQ(edit->changes, c.changes);
    }
}

TEST_F(EditTest, TheCaretIsNoTallerThanAShortElement) {
    // The 12-pixel font would make the caret 11 long; an element 8 high takes 7.
    auto* low = new TestEdit;
    low->Create("low", 60, 8, nullptr, nullptr);
    owner->AddChild(low, 100, 100);
    EXPECT_EQ(low->InsertText(""), 0);  // the first insertion takes the font even when empty
    EXPECT_EQ(low->GetFont(), font);
    AfterDoubleClickTime();
    Click(110, 103);
    ASSERT_EQ(root->GetRoleHolder(kRoleKeyboardControl), low);
    Frame();
    const auto& lines = CurrentPainter()->lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ((std::vector<int>{lines[0].x0, lines[0].y0, lines[0].x1, lines[0].y1}),
              (std::vector<int>{100, 100, 100, 107}));
}

TEST_F(EditTest, AMaskedTextEditedInTheMiddleStaysMasked) {
    edit->SetMask('*');
    ASSERT_EQ(edit->InsertText("abc"), 3);
    edit->CaretLeft(1);
    EXPECT_EQ(edit->InsertText("d中"), 1);  // the double-byte character is skipped whole
    EXPECT_EQ(Now(), (Where{"abdc", 3, 18, 0}));
    EXPECT_STREQ(edit->Display(), "****");
    edit->DeleteChar(false);
    EXPECT_EQ(Now(), (Where{"abd", 3, 18, 0}));
    EXPECT_STREQ(edit->Display(), "***");
    edit->DeleteChar(false);  // at the end: nothing
    EXPECT_STREQ(edit->Display(), "***");
    edit->DeleteChar(true);
    EXPECT_EQ(Now(), (Where{"ab", 2, 12, 0}));
    EXPECT_STREQ(edit->Display(), "**");
}

class ImeModuleTest : public EditTest {
protected:
    void TearDown() override {
        FreeImeModule();
        EditTest::TearDown();
    }
    static std::string RuntimeModule() {
        const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
        EXPECT_NE(dir, nullptr) << "CLIENT_RUNTIME_DIR names the program directory";
        return std::string(dir ? dir : ".") + "/imm32.so";
    }
};

TEST_F(ImeModuleTest, LoadsWithItsFourEntryPointsOrNotAtAll) {
    EXPECT_FALSE(LoadImeModule("/nonexistent/imm32.so"));
    EXPECT_FALSE(IsImeModuleLoaded());
    // A module without the entry points stays loaded but is not used.
    EXPECT_FALSE(LoadImeModule((std::filesystem::current_path() / "fakebass.so").c_str()));
    EXPECT_TRUE(IsImeModuleLoaded());
    EXPECT_FALSE(SetImeCompositionWindow(hwnd, 1, 2, nullptr));
    EXPECT_EQ(FreeImeModule(), 1);
    EXPECT_FALSE(IsImeModuleLoaded());
    ASSERT_TRUE(LoadImeModule(RuntimeModule().c_str()));
    EXPECT_TRUE(LoadImeModule(RuntimeModule().c_str()));  // loaded already
    // Without an input context (no window) there is nothing to place.
    EXPECT_TRUE(SetImeCompositionWindow(nullptr, 1, 2, nullptr));
    EXPECT_FALSE(backend->TextInputOn());
    EXPECT_TRUE(SetImeCompositionWindow(hwnd, 7, 9, GetXFontLogFont(font)));
    EXPECT_TRUE(backend->TextInputOn());
    EXPECT_EQ(backend->TextInputRect(), (RECT{7, 9, 8, 21}));
}

TEST_F(ImeModuleTest, TheModulesEntryPointsCheckWhatTheyAreGiven) {
    platform::Module module;
    ASSERT_TRUE(module.Open(RuntimeModule()));
    const auto bind = module.Entry<decltype(&ImmBindWindowLayer)>("ImmBindWindowLayer");
    const auto get = module.Entry<decltype(&ImmGetContext)>("ImmGetContext");
    const auto release = module.Entry<decltype(&ImmReleaseContext)>("ImmReleaseContext");
    const auto font = module.Entry<decltype(&ImmSetCompositionFontA)>("ImmSetCompositionFontA");
    const auto place = module.Entry<decltype(&ImmSetCompositionWindow)>("ImmSetCompositionWindow");
    ASSERT_TRUE(bind && get && release && font && place);
    static std::vector<RECT> placed;
    placed.clear();
    imm::WindowLayer layer;
    layer.isWindow = [](HWND h) -> BOOL { return h != nullptr; };
    layer.placeCaret = [](HWND, const RECT* r) { placed.push_back(*r); };
    imm::WindowLayer other = layer;
    other.version = imm::kWindowLayerVersion + 1;
    EXPECT_FALSE(bind(&other));
    EXPECT_FALSE(bind(nullptr));
    ASSERT_TRUE(bind(&layer));
    EXPECT_EQ(get(nullptr), nullptr);
    HIMC context = get(hwnd);
    ASSERT_NE(context, nullptr);
    COMPOSITIONFORM form;
    form.ptCurrentPos = POINT{5, 6};
    EXPECT_TRUE(place(context, &form));  // CFS_DEFAULT: left where it is
    EXPECT_TRUE(placed.empty());
    form.dwStyle = CFS_POINT;
    EXPECT_TRUE(place(context, &form));  // no font yet: 12 pixels high
    LOGFONTA big;
    big.lfHeight = -16;
    EXPECT_TRUE(font(context, &big));
    EXPECT_FALSE(font(context, nullptr));
    form.dwStyle = CFS_RECT;
    EXPECT_TRUE(place(context, &form));
    EXPECT_EQ(placed, (std::vector<RECT>{{5, 6, 6, 18}, {5, 6, 6, 22}}));
    EXPECT_FALSE(place(context, nullptr));
    EXPECT_FALSE(release(nullptr, context));  // not the context's window
    EXPECT_TRUE(release(hwnd, context));
}

TEST_F(ImeModuleTest, TheCompositionWindowFollowsTheCaret) {
    ASSERT_TRUE(LoadImeModule(RuntimeModule().c_str()));
    Focus();
    EXPECT_EQ(backend->TextInputRect(), (RECT{20, 30, 21, 42}));
    Type(u8"a中");
    EXPECT_EQ(backend->TextInputRect(), (RECT{38, 30, 39, 42}));
    Key(VK_LEFT);
    EXPECT_EQ(backend->TextInputRect(), (RECT{26, 30, 27, 42}));
    // A composition under way asks for the place again; the composition text itself is the
    // input method's and inserts nothing.
    Key(VK_END);
    backend->Compose(hwnd, Utf8(u8"zhong"));
    Pump();
    EXPECT_EQ(backend->TextInputRect(), (RECT{38, 30, 39, 42}));
    EXPECT_STREQ(edit->GetText(), "a中");
    Type(u8"国");
    EXPECT_STREQ(edit->GetText(), "a中国");
}

TEST_F(ImeModuleTest, ACompositionStartedUpdatedCancelledAndCommittedInsertsOnlyTheCommit) {
    ASSERT_TRUE(LoadImeModule(RuntimeModule().c_str()));
    Focus();
    Type(u8"ab");
    Key(VK_LEFT);
    ClearCalls();
    struct Step {
        const char* what;
        std::function<void(ImeModuleTest&)> act;
        Where after;
        RECT place;  // the composition window's place in the window
    };
    const std::vector<Step> steps = {
        {"started: it asks for the place at the caret",
         [h = hwnd](ImeModuleTest& t) {
             SetImeCompositionWindow(h, 0, 0, nullptr);
             t.Compose(u8"z");
         },
         {"ab", 1, 6, 0},
         {26, 30, 27, 42}},
        {"updated",
         [](ImeModuleTest& t) { t.Compose(u8"zhong"); },
         {"ab", 1, 6, 0},
         {26, 30, 27, 42}},
        {"cancelled", [](ImeModuleTest& t) { t.Compose(u8""); }, {"ab", 1, 6, 0}, {26, 30, 27, 42}},
        {"committed at the caret",
         [](ImeModuleTest& t) { t.Type(u8"中"); },
         {"a中b", 3, 18, 0},
         {38, 30, 39, 42}},
        {"a second composition",
         [](ImeModuleTest& t) { t.Compose(u8"wen"); },
         {"a中b", 3, 18, 0},
         {38, 30, 39, 42}},
        {"committed as two characters",
         [](ImeModuleTest& t) { t.Type(u8"文x"); },
         {"a中文xb", 6, 36, 0},
         {56, 30, 57, 42}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*this);
        EXPECT_EQ(Now(), s.after);
        EXPECT_EQ(backend->TextInputRect(), s.place);
    }
    // Only the committed characters were typed: 中, 文 and x, one text change each.
    EXPECT_EQ(edit->changes, 5);  // a and b before
    EXPECT_EQ(Notes(), Strings{});
}

TEST_F(ImeModuleTest, AFocusLostDuringACompositionEndsItAndALateCommitReachesNobody) {
    ASSERT_TRUE(LoadImeModule(RuntimeModule().c_str()));
    Focus();
    Type(u8"a");
    Compose(u8"zhong");
    Click(200, 150);  // elsewhere
    EXPECT_EQ(root->GetRoleHolder(kRoleKeyboardControl), nullptr);
    clock.AdvanceMilliseconds(10);
    Pump();
    EXPECT_FALSE(backend->TextInputOn());
    // A commit the input method still sends is for nobody; the text and caret stay.
    Type(u8"中");
    SendMessageA(hwnd, WM_IME_CHAR, 0xCEC4, 1);
    SendMessageA(hwnd, WM_IME_COMPOSITION, 0, 0);
    EXPECT_EQ(Now(), (Where{"a", 1, 6, 0}));
    Frame();
    EXPECT_TRUE(CurrentPainter()->lines.empty());
    // Back in the control the caret is where it was and the composition window with it.
    Focus();
    EXPECT_TRUE(backend->TextInputOn());
    EXPECT_EQ(backend->TextInputRect(), (RECT{26, 30, 27, 42}));
    Compose(u8"guo");
    Type(u8"国");
    EXPECT_EQ(Now(), (Where{"a国", 3, 18, 0}));
}

TEST_F(ImeModuleTest, ACompositionFollowsThePressToAnotherEditControl) {
    ASSERT_TRUE(LoadImeModule(RuntimeModule().c_str()));
    auto* other = new TestEdit;
    other->Create("other", 60, 14, nullptr, nullptr);
    owner->AddChild(other, 20, 60);
    ASSERT_EQ(other->InsertText("xy"), 2);
    Focus();
    Type(u8"a");
    Compose(u8"zhong");
    AfterDoubleClickTime();
    Click(30, 65);
    EXPECT_EQ(root->GetRoleHolder(kRoleKeyboardControl), other);
    clock.AdvanceMilliseconds(10);
    Pump();
    // The text input never stopped, and the composition window is at the other caret.
    EXPECT_TRUE(backend->TextInputOn());
    EXPECT_EQ(backend->TextInputStops(), 0);
    EXPECT_EQ(backend->TextInputRect(), (RECT{32, 60, 33, 72}));
    Compose(u8"zhongwen");
    Type(u8"中");
    EXPECT_STREQ(edit->GetText(), "a");
    EXPECT_STREQ(other->GetText(), "xy中");
    EXPECT_EQ(other->GetCaretX(), 24);
    EXPECT_EQ(backend->TextInputRect(), (RECT{44, 60, 45, 72}));
}

}  // namespace
