// uiRichView: fragments escaped and written whole, chat lines drawn in their colours, one
// line each, the view kept at the end, the template, navigation refused with a box, and
// the view's place over the element.
#include "engine/ui/uiRichView.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/core/EnginePools.h"
#include "engine/core/Paths.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/MessageBox.h"
#include "tests/platform/html/HtmlFixture.h"

using namespace core;
using namespace ui;

using htmltest::CountColour;
using htmltest::LinesOfColour;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr char kTemplate[] =
    "<html><head><style>body { margin: 2px; font-size: 12px; }</style></head><body>";

TEST(EscapeHtmlTest, WritesTheFourSpecialCharactersAsReferences) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"<BR>", "&lt;BR&gt;"}, Case{"a&b\"c>", "a&amp;b&quot;c&gt;"},
                          Case{"&amp;", "&amp;amp;"}, Case{"", ""}, Case{"'plain'", "'plain'"},
                          // Double-byte characters pass as they are (no trail byte is special).
                          Case{"\xC4\xE3\xBA\xC3<", "\xC4\xE3\xBA\xC3&lt;"}})
        EXPECT_EQ(EscapeHtml(c.in), c.out) << c.in;
}

TEST(CutCp936Test, CutsOnlyAtCharacterBoundaries) {
    struct Case {
        const char* in;
        std::size_t max;
        const char* out;
    };
    for (const Case& c :
         {Case{"abcdef", 4, "abcd"}, Case{"ab\xC4\xE3", 3, "ab"},
          Case{"ab\xC4\xE3", 4, "ab\xC4\xE3"}, Case{"\xC4\xE3\xBA\xC3", 3, "\xC4\xE3"},
          Case{"\xC4\xE3", 1, ""}, Case{"abc", 9, "abc"},
          // A lead byte at the very end stands alone.
          Case{"a\xC4", 2, "a\xC4"}})
        EXPECT_EQ(std::string(CutCp936(c.in, c.max)), c.out) << c.in << " " << c.max;
}

class RichViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &platform::HeadlessBackend::Install();
        char pattern[] = "/tmp/richviewXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        oldWork = GetWorkDirectory();
        ASSERT_TRUE(SetWorkDirectory(dir.c_str()));
        WriteTemplate(kTemplate);
        boxes.clear();
        SetMessageBoxHook([this](HWND, const char* text, const char* caption, UINT) {
            boxes.push_back(std::string(caption) + "|" + text);
            return IDOK;
        });
        InitEnginePools();  // the root's painter draws with the engine's fonts and textures
        root = new uiRoot(nullptr);
        hwnd = root->Create("root", 400, 300, 0x161, nullptr);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        htmltest::Pump();
    }
    void TearDown() override {
        if (root) root->Destroy();
        htmltest::Pump();
        SetMessageBoxHook({});
        SetWorkDirectory(oldWork.empty() ? nullptr : oldWork.c_str());
        std::remove((dir + "/ChatView.html").c_str());
        rmdir(dir.c_str());
    }
    void WriteTemplate(const char* text) {
        std::ofstream(dir + "/ChatView.html", std::ios::binary) << text;
    }
    uiRichView* Add(int x = 10, int y = 20, int w = 200, int h = 100) {
        auto* v = new uiRichView;
        v->Create("chat", w, h, nullptr, nullptr);
        EXPECT_TRUE(root->AddChild(v, x, y));
        return v;
    }
    html::Surface Render(uiRichView* v) {
        v->GetView()->GetBrowser()->Update();
        return v->GetView()->GetBrowser()->Pixels();
    }
    static const std::string& Source(uiRichView* v) { return v->GetView()->GetBrowser()->Source(); }
    // The region's rectangle in the game window's client coordinates.
    RECT RegionRect(uiRichView* v) {
        RECT r, top;
        GetWindowRect(v->GetView()->GetBrowser()->GetWindow(), &r);
        GetWindowRect(hwnd, &top);
        return RECT{r.left - top.left, r.top - top.top, r.right - top.left, r.bottom - top.top};
    }
    void ChatLine(uiRichView* v, const char* text, std::uint32_t argb) {
        v->AddText(text, argb);
        v->AddBreak();
        v->ScrollToEnd();
    }

    platform::HeadlessBackend* backend = nullptr;
    std::string dir;
    std::string oldWork;
    std::vector<std::string> boxes;
    uiRoot* root = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(RichViewTest, TheDocumentStartsWithTheTemplateAndFragmentsFollowEscaped) {
    uiRichView* v = Add();
    ASSERT_NE(v->GetView(), nullptr);
    EXPECT_EQ(v->GetTemplate(), kTemplate);
    EXPECT_EQ(Source(v), kTemplate);
    EXPECT_EQ(v->GetView()->GetHostFlags(), DWORD{DOCHOSTUIFLAG_NO3DBORDER});
    ASSERT_TRUE(v->AddText("a<b", 0xFF0000FF));
    ASSERT_TRUE(v->AddText("x", 0x000000FF));  // the alpha byte is dropped
    ASSERT_TRUE(v->AddText("y", 0xFF433D32));
    ASSERT_TRUE(v->AddBreak());
    ASSERT_TRUE(v->AddLink("t&", "app:3\""));
    ASSERT_TRUE(v->AddImage("i.png", "", nullptr));
    ASSERT_TRUE(v->AddImage("i.png", "h", "a<"));
    EXPECT_EQ(Source(v), std::string(kTemplate) +
                             "<FONT COLOR=\"#0000ff\">a&lt;b</FONT>"
                             "<FONT COLOR=\"#0000ff\">x</FONT>"
                             "<FONT COLOR=\"#433d32\">y</FONT><BR>"
                             "<A HREF=\"app:3&quot;\">t&amp;</A>"
                             "<IMG SRC=\"i.png\" ALT=\"\" BORDER=\"0\" />"
                             "<A HREF=\"h\"><IMG SRC=\"i.png\" ALT=\"a&lt;\" BORDER=\"0\" /></A>");
}

TEST_F(RichViewTest, ALongLineOfQuotesIsWrittenWholeAndClosed) {
    uiRichView* v = Add();
    // 1023 quotes grow to 6138 characters: far past any fixed fragment buffer.
    const std::string line(1023, '"');
    ASSERT_TRUE(v->AddText(line.c_str(), kRed));
    std::string expected = std::string(kTemplate) + "<FONT COLOR=\"#ff0000\">";
    for (int i = 0; i < 1023; ++i) expected += "&quot;";
    expected += "</FONT>";
    EXPECT_EQ(Source(v), expected);
}

TEST_F(RichViewTest, ChatLinesShowInTheirColoursOneLineEachAndABreakTagStaysText) {
    uiRichView* v = Add();
    ChatLine(v, "<BR>red<BR>", kRed);
    ChatLine(v, "blue", kBlue);
    const html::Surface s = Render(v);
    EXPECT_EQ(LinesOfColour(s, kRed), 1);  // "<BR>" is shown, not obeyed
    EXPECT_EQ(LinesOfColour(s, kBlue), 1);
    EXPECT_GT(CountColour(s, kRed), CountColour(s, kBlue));  // 11 characters against 4
    EXPECT_LT(htmltest::RowsWithColour(s, kRed).back(), htmltest::RowsWithColour(s, kBlue).front());
}

// Chat text is shown, never obeyed: markup, comments, references, control characters and a
// lone lead byte at the end all stay inside the line's own colour, on one line, and leave
// the next line alone. Each text is tried on a fresh page (written whole) and after the page
// was laid out (appended as a fragment).
TEST_F(RichViewTest, HostileChatTextStaysOnItsLineInItsColour) {
    uiRichView* v = Add(10, 20, 380, 200);
    const char* const texts[] = {
        "</FONT><FONT COLOR=\"#0000ff\">blue?",
        "<FONT COLOR=\"#0000ff\">blue?",
        "<!-- hidden",
        "<![CDATA[ x",
        "<script>x</script>y",
        "<table><tr><td>cell",
        "<p>para",
        "a<BR>b&lt;BR&gt;c",
        "a\r\nb\tc\x01\x02\x1f\x7f d",
        "abc\x81",
        "\x81\"x\x81>y\x81<z",
        "<A HREF=\"app:1\">link</A>",
    };
    for (const char* text : texts) {
        for (const bool laidOut : {false, true}) {
            v->Clear();
            if (laidOut) Render(v);
            ChatLine(v, text, kRed);
            if (laidOut) Render(v);
            ChatLine(v, "after", kBlue);
            const html::Surface s = Render(v);
            EXPECT_EQ(LinesOfColour(s, kRed), 1) << text << " " << laidOut;
            ASSERT_EQ(LinesOfColour(s, kBlue), 1) << text << " " << laidOut;
            const std::vector<int> red = htmltest::RowsWithColour(s, kRed);
            ASSERT_FALSE(red.empty()) << text;
            EXPECT_LT(red.back(), htmltest::RowsWithColour(s, kBlue).front())
                << text << " " << laidOut;
            EXPECT_EQ(v->LineCount(), 2u) << text;
        }
    }
}

// A reference in the text is shown as its characters: "&lt;" is four characters wide, not
// the one of "<".
// A line far longer than the view, with and without places to break, arrives whole: the
// page wraps it at its spaces and the next line still follows below it.
TEST_F(RichViewTest, AVeryLongLineIsWrappedByThePageAndNothingIsLost) {
    uiRichView* v = Add(10, 20, 380, 200);
    std::string words;
    for (int i = 0; i < 100; ++i) words += "word ";
    struct Case {
        std::string text;
        bool wraps;
    };
    for (const Case& c : {Case{words, true}, Case{std::string(3000, 'W'), false}}) {
        v->Clear();
        ChatLine(v, c.text.c_str(), kRed);
        ChatLine(v, "after", kBlue);
        EXPECT_NE(Source(v).find(c.text), std::string::npos);
        v->ScrollToTop();
        const html::Surface s = Render(v);
        if (c.wraps) {
            EXPECT_GT(LinesOfColour(s, kRed), 1);
        } else {
            EXPECT_EQ(LinesOfColour(s, kRed), 1);
        }
        int w = 0, h = 0;
        ASSERT_TRUE(v->GetView()->GetScrollSize(&w, &h));
        if (!c.wraps) {
            EXPECT_GT(w, 378);  // the word is wider than the view
        }
        v->ScrollToEnd();
        EXPECT_EQ(LinesOfColour(Render(v), kBlue), 1) << c.wraps;
    }
}

TEST_F(RichViewTest, AReferenceInTheTextShowsAsWritten) {
    uiRichView* v = Add(10, 20, 380, 200);
    for (const bool laidOut : {false, true}) {
        v->Clear();
        if (laidOut) Render(v);
        ChatLine(v, "&lt;&lt;&lt;", kRed);
        ChatLine(v, "<<<", kBlue);
        const html::Surface s = Render(v);
        EXPECT_GT(CountColour(s, kRed), 2 * CountColour(s, kBlue)) << laidOut;
        EXPECT_GT(CountColour(s, kBlue), 0) << laidOut;
    }
}

TEST_F(RichViewTest, AfterManyLinesTheViewShowsTheLastOne) {
    uiRichView* v = Add();
    for (int i = 0; i < 199; ++i) ChatLine(v, ("line " + std::to_string(i)).c_str(), kBlue);
    ChatLine(v, "the last line", kRed);
    const html::Surface s = Render(v);
    EXPECT_EQ(LinesOfColour(s, kRed), 1);
    // The red line is the bottom one on view.
    EXPECT_GT(htmltest::RowsWithColour(s, kRed).front(), htmltest::RowsWithColour(s, kBlue).back());
    int w = 0, h = 0, x = 0, y = 0;
    ASSERT_TRUE(v->GetView()->GetScrollSize(&w, &h));
    ASSERT_TRUE(v->GetView()->GetBrowser()->GetScrollPos(x, y));
    EXPECT_EQ(y, h - 98);  // the view is two pixels shorter than the element
    EXPECT_TRUE(v->ScrollToTop());
    EXPECT_EQ(CountColour(Render(v), kRed), 0);
}

TEST_F(RichViewTest, BeyondItsLineLimitThePageKeepsTheNewestLines) {
    uiRichView* v = Add();
    for (std::size_t i = 0; i < uiRichView::kMaxLines; ++i)
        ChatLine(v, ("line " + std::to_string(i) + ".").c_str(), kBlue);
    EXPECT_EQ(v->LineCount(), uiRichView::kMaxLines);
    ChatLine(v, "the newest", kRed);
    EXPECT_EQ(v->LineCount(), uiRichView::kKeptLines);
    const std::string& page = Source(v);
    const std::size_t firstKept = uiRichView::kMaxLines + 1 - uiRichView::kKeptLines;
    EXPECT_EQ(page.find(">line " + std::to_string(firstKept - 1) + ".<"), std::string::npos);
    EXPECT_NE(page.find(">line " + std::to_string(firstKept) + ".<"), std::string::npos);
    EXPECT_EQ(page.compare(0, std::strlen(kTemplate), kTemplate), 0);
    std::size_t breaks = 0;
    for (std::size_t at = page.find("<BR>"); at != std::string::npos;
         at = page.find("<BR>", at + 1))
        ++breaks;
    EXPECT_EQ(breaks, uiRichView::kKeptLines);
    // The view is still at the end, with the newest line on show.
    EXPECT_EQ(LinesOfColour(Render(v), kRed), 1);
}

// The page holds at most 600 lines; the 601st starts it again with the newest 500, and it
// then grows to 600 again before the next cut.
TEST_F(RichViewTest, TheLineLimitCutsAgainEachTimeThePageIsFull) {
    struct Case {
        std::size_t total;  // lines written since the page was cleared
        std::size_t kept;
    };
    for (const Case& c : {Case{1, 1}, Case{600, 600}, Case{601, 500}, Case{700, 599},
                          Case{701, 600}, Case{702, 500}, Case{1203, 597}, Case{1207, 500}}) {
        uiRichView* v = Add();
        for (std::size_t i = 0; i < c.total; ++i)
            ChatLine(v, ("n" + std::to_string(i) + ".").c_str(), kBlue);
        EXPECT_EQ(v->LineCount(), c.kept) << c.total;
        const std::string& page = Source(v);
        std::size_t breaks = 0;
        for (std::size_t at = page.find("<BR>"); at != std::string::npos;
             at = page.find("<BR>", at + 1))
            ++breaks;
        EXPECT_EQ(breaks, c.kept) << c.total;
        const std::size_t first = c.total - c.kept;  // the oldest line still on the page
        EXPECT_EQ(page.compare(0, std::strlen(kTemplate), kTemplate), 0) << c.total;
        EXPECT_EQ(page.find(">n" + std::to_string(first) + ".<"), std::strlen(kTemplate) + 21)
            << c.total;
        if (first > 0) {
            EXPECT_EQ(page.find(">n" + std::to_string(first - 1) + ".<"), std::string::npos)
                << c.total;
        }
        EXPECT_NE(page.find(">n" + std::to_string(c.total - 1) + ".<"), std::string::npos);
        root->RemoveChild(v, false);
        delete v;
    }
}

// Chat text is code page 936; the page holds it as Unicode, converted once, also when the
// line limit writes the kept lines again.
TEST_F(RichViewTest, DoubleByteTextReachesThePageConvertedOnce) {
    uiRichView* v = Add();
    const std::string gbk = "\xC4\xE3\xBA\xC3<\xCA\xC0";  // 你好<世
    const std::string utf8 = "\xE4\xBD\xA0\xE5\xA5\xBD&lt;\xE4\xB8\x96";
    ChatLine(v, gbk.c_str(), kRed);
    EXPECT_EQ(Source(v),
              std::string(kTemplate) + "<FONT COLOR=\"#ff0000\">" + utf8 + "</FONT><BR>");
    EXPECT_EQ(LinesOfColour(Render(v), kRed), 1);
    for (std::size_t i = 0; i < uiRichView::kMaxLines; ++i) ChatLine(v, gbk.c_str(), kBlue);
    ASSERT_EQ(v->LineCount(), uiRichView::kKeptLines);
    const std::string& page = Source(v);
    std::size_t count = 0;
    for (std::size_t at = page.find(utf8); at != std::string::npos; at = page.find(utf8, at + 1))
        ++count;
    EXPECT_EQ(count, uiRichView::kKeptLines);
    EXPECT_EQ(page.find("\xC4\xE3"), std::string::npos);  // no code page 936 bytes left
}

TEST_F(RichViewTest, ClearLeavesOnlyTheTemplate) {
    uiRichView* v = Add();
    ChatLine(v, "gone", kRed);
    EXPECT_TRUE(v->Clear());
    EXPECT_EQ(Source(v), kTemplate);
    EXPECT_EQ(CountColour(Render(v), kRed), 0);
    ChatLine(v, "new", kRed);
    EXPECT_EQ(LinesOfColour(Render(v), kRed), 1);
}

TEST_F(RichViewTest, WithoutATemplateLinesGoIntoABareDocument) {
    std::remove((dir + "/ChatView.html").c_str());
    uiRichView* v = Add();
    EXPECT_EQ(v->GetTemplate(), "");
    ChatLine(v, "bare", kRed);
    EXPECT_EQ(Source(v), "<FONT COLOR=\"#ff0000\">bare</FONT><BR>");
    EXPECT_EQ(LinesOfColour(Render(v), kRed), 1);
}

TEST_F(RichViewTest, WithoutAViewEveryFragmentFails) {
    uiRichView v;  // never added: no view
    EXPECT_FALSE(v.AddText("x", kRed));
    EXPECT_FALSE(v.AddBreak());
    EXPECT_FALSE(v.ScrollToEnd());
    EXPECT_TRUE(v.Clear());
}

TEST_F(RichViewTest, ThePageNeverLeavesItselfAndOtherAddressesShowABox) {
    uiRichView* v = Add();
    ChatLine(v, "kept", kRed);
    const std::string page = Source(v);
    struct Case {
        const char* url;
        const char* box;
    };
    for (const Case& c : {Case{"http://a.b/c", "http|//a.b/c"}, Case{"mailto:x@y z", "mailto|x@y"},
                          Case{"news:  item 2", "news|item"}, Case{"noscheme", "noscheme|"},
                          Case{"about:blank#x", "about|blank#x"}}) {
        boxes.clear();
        EXPECT_TRUE(v->GetView()->Navigate(c.url));
        EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.url;
        EXPECT_EQ(Source(v), page) << c.url;
    }
    // Long schemes and rests are cut to 31 and 259 bytes, never inside a character.
    boxes.clear();
    std::string scheme(30, 's');
    scheme += "\xC4\xE3";
    std::string rest(258, 'r');
    rest += "\xBA\xC3";
    int cancel = 0;
    v->OnBeforeNavigate((scheme + ":" + rest).c_str(), 0, nullptr, nullptr, 0, nullptr, &cancel);
    EXPECT_EQ(cancel, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], std::string(30, 's') + "|" + std::string(258, 'r'));
    // The blank page and a missing address pass without a box.
    boxes.clear();
    for (const char* url : {"about:blank", static_cast<const char*>(nullptr)}) {
        cancel = 1;
        v->OnBeforeNavigate(url, 0, nullptr, nullptr, 0, nullptr, &cancel);
        EXPECT_EQ(cancel, 0);
    }
    EXPECT_TRUE(boxes.empty());
}

// Only the blank page itself passes; the box splits at the first colon and shows the rest up
// to its first white space.
TEST_F(RichViewTest, EveryOtherAddressIsSplitAtItsFirstColonAndCancelled) {
    uiRichView* v = Add();
    struct Case {
        const char* url;
        const char* box;
    };
    for (const Case& c :
         {Case{"ABOUT:BLANK", "ABOUT|BLANK"}, Case{"about:blank ", "about|blank"},
          Case{"about:", "about|"}, Case{"a:b:c", "a|b:c"}, Case{"ftp: \tx y", "ftp|x"},
          Case{"javascript:alert(1)", "javascript|alert(1)"},
          Case{"file:///etc/passwd", "file|///etc/passwd"}, Case{"ChatView.html", "ChatView.html|"},
          Case{"", "|"}}) {
        boxes.clear();
        int cancel = 0;
        v->OnBeforeNavigate(c.url, 0, nullptr, nullptr, 0, nullptr, &cancel);
        EXPECT_EQ(cancel, 1) << c.url;
        EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.url;
    }
    // A link of the page to a script or a file is refused and the chat stays.
    ChatLine(v, "kept", kRed);
    const std::string page = Source(v);
    for (const char* url : {"javascript:void(0)", "file:///etc/passwd", "ChatView.html"}) {
        boxes.clear();
        v->GetView()->Navigate(url);
        EXPECT_EQ(boxes.size(), 1u) << url;
        EXPECT_EQ(Source(v), page) << url;
    }
    EXPECT_EQ(LinesOfColour(Render(v), kRed), 1);
}

TEST_F(RichViewTest, TheViewLiesOnePixelInsideTheElementAndAMoveShortensIt) {
    uiRichView* v = Add(10, 20, 200, 100);
    v->SetSize(180, 90);
    RECT r = RegionRect(v);
    EXPECT_EQ(r.left, 11);
    EXPECT_EQ(r.top, 21);
    EXPECT_EQ(r.right - r.left, 178);
    EXPECT_EQ(r.bottom - r.top, 88);
    v->MoveTo(30, 40);
    r = RegionRect(v);
    EXPECT_EQ(r.left, 31);
    EXPECT_EQ(r.top, 41);
    EXPECT_EQ(r.right - r.left, 178);
    EXPECT_EQ(r.bottom - r.top, 68);  // 20 more than the two pixels of the border
}

// An element too small for the border (or, after a move, for the 20 pixels) leaves an empty
// view, never a negative one, and lines still go in and show once it grows.
TEST_F(RichViewTest, AnElementTooSmallForTheBorderLeavesAnEmptyView) {
    uiRichView* v = Add(10, 20, 200, 100);
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{2, 2}, Case{1, 1}, Case{0, 0}, Case{3, 21}, Case{100, 10}}) {
        v->SetSize(c.w, c.h);
        RECT r = RegionRect(v);
        EXPECT_EQ(r.right - r.left, std::max(c.w - 2, 0)) << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom - r.top, std::max(c.h - 2, 0)) << c.w << "x" << c.h;
        v->MoveTo(30, 40);
        r = RegionRect(v);
        EXPECT_EQ(r.left, 31);
        EXPECT_EQ(r.right - r.left, std::max(c.w - 2, 0)) << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom - r.top, std::max(c.h - 22, 0)) << c.w << "x" << c.h;
        EXPECT_TRUE(v->AddText("tiny", kRed));
        EXPECT_TRUE(v->AddBreak());
        EXPECT_TRUE(v->ScrollToEnd());
        Render(v);
        v->MoveTo(10, 20);
    }
    v->SetSize(200, 100);
    EXPECT_EQ(LinesOfColour(Render(v), kRed), 5);
}

TEST_F(RichViewTest, DetachingDeletesTheViewAndItsRegion) {
    uiRichView* v = Add();
    const HWND region = v->GetView()->GetBrowser()->GetWindow();
    ASSERT_TRUE(IsWindow(region));
    root->RemoveChild(v, false);
    EXPECT_EQ(v->GetView(), nullptr);
    EXPECT_FALSE(IsWindow(region));
    delete v;
}

}  // namespace
