// HtmlView: pages rendered into the view's pixels, writing into the open document,
// scrolling, application links, navigation to local and served pages, the registry and
// HtmlWindow.
#include "engine/media/HtmlView.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/gfx/ImageCodecs.h"
#include "engine/media/HtmlFonts.h"
#include "platform/module/Module.h"
#include "platform/win/WindowSurface.h"
#include "tests/platform/html/HtmlFixture.h"
#include "tests/platform/html/LoopbackServer.h"

using namespace gfx;
using namespace media;

using htmltest::CountColour;
using htmltest::HostMessages;
using htmltest::LinesOfColour;
using htmltest::LoopbackServer;
using htmltest::PumpUntil;
using htmltest::RowsWithColour;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kGreen = 0xFF00FF00u;

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Every listener call as one line.
class Recorder : public HtmlViewEvents {
public:
    void OnBeforeNavigate(const char* url, int flags, const char*, const void*, int, const char*,
                          int* cancel) override {
        calls.push_back("before " + std::string(url ? url : "(null)") + " " +
                        std::to_string(flags));
        if (cancelAll) *cancel = 1;
    }
    void OnDownloadBegin() override { calls.push_back("begin"); }
    void OnDownloadComplete() override { calls.push_back("complete"); }
    void OnNavigateComplete(const char* url) override {
        calls.push_back("navigated " + std::string(url ? url : ""));
    }
    std::vector<std::string> calls;
    bool cancelAll = false;
};

class HtmlViewTest : public htmltest::HtmlTest {
protected:
    void SetUp() override {
        HtmlTest::SetUp();
        view = CreateHtmlView();
        ASSERT_TRUE(view->Create(host, &events));
    }
    void TearDown() override {
        delete view;
        HtmlTest::TearDown();
    }
    html::Surface Render() {
        view->GetBrowser()->Update();
        return view->GetBrowser()->Pixels();
    }
    std::vector<std::uint32_t> AppNumbers() const {
        std::vector<std::uint32_t> out;
        for (const auto& m : HostMessages())
            if (m.message == WM_APP) out.push_back(static_cast<std::uint32_t>(m.wParam));
        return out;
    }
    // A page with one line per entry, each in its own colour.
    static std::string Lines(int count, std::uint32_t last) {
        std::string page = "<html><body>";
        for (int i = 0; i < count; ++i) {
            char line[96];
            std::snprintf(line, sizeof line, "<FONT COLOR=\"#%06x\">line %d</FONT><BR>",
                          (i + 1 == count ? last : kBlue) & 0xFFFFFFu, i);
            page += line;
        }
        return page;
    }
    Recorder events;
    HtmlView* view = nullptr;
};

TEST_F(HtmlViewTest, LoadHtmlDrawsEachFontInItsColourOnItsOwnLine) {
    ASSERT_TRUE(
        view->LoadHtml("<html><body><FONT COLOR=\"#ff0000\">hello world</FONT><BR>"
                       "<FONT COLOR=\"#0000ff\">second line</FONT></body></html>"));
    const html::Surface s = Render();
    EXPECT_GT(CountColour(s, kRed), 40);
    EXPECT_GT(CountColour(s, kBlue), 40);
    EXPECT_EQ(LinesOfColour(s, kRed), 1);
    EXPECT_EQ(LinesOfColour(s, kBlue), 1);
    // The break puts the blue line below the red one.
    EXPECT_LT(RowsWithColour(s, kRed).back(), RowsWithColour(s, kBlue).front());
}

TEST_F(HtmlViewTest, BackgroundsAndBordersAreFilledTranslucentOnesBlended) {
    ASSERT_TRUE(view->LoadHtml(
        "<html><body style=\"margin:0\"><div style=\"width:10px; height:10px; "
        "background-color:rgba(255,0,0,0.5)\"></div><div style=\"width:20px; height:6px; "
        "border:2px solid #0000ff; background-color:#00ff00\"></div></body></html>"));
    const html::Surface s = Render();
    EXPECT_EQ(CountColour(s, 0xFFFF8080u), 100);  // half red over the white page
    EXPECT_EQ(CountColour(s, kGreen), 20 * 6);
    EXPECT_EQ(CountColour(s, kBlue), 24 * 10 - 20 * 6);
}

TEST_F(HtmlViewTest, WritesContinueTheOpenDocumentAndReplaceAClosedOne) {
    ASSERT_TRUE(view->LoadHtml(""));
    ASSERT_TRUE(view->Write("<html><body><FONT COLOR=\"#ff0000\">one</FONT>", false));
    ASSERT_TRUE(view->Write("<BR><FONT COLOR=\"#0000ff\">two</FONT>", false));
    html::Surface s = Render();
    EXPECT_EQ(LinesOfColour(s, kRed), 1);
    EXPECT_EQ(LinesOfColour(s, kBlue), 1);
    // Closed: the next write starts a new document.
    ASSERT_TRUE(view->Write("<BR>", true));
    ASSERT_TRUE(view->Write("<FONT COLOR=\"#00ff00\">three</FONT>", false));
    s = Render();
    EXPECT_EQ(CountColour(s, kRed), 0);
    EXPECT_EQ(CountColour(s, kBlue), 0);
    EXPECT_GT(CountColour(s, kGreen), 20);
    // Clear leaves an empty page.
    EXPECT_TRUE(view->Clear());
    s = Render();
    EXPECT_EQ(CountColour(s, kGreen), 0);
    EXPECT_EQ(view->GetBrowser()->Source(), "");
}

TEST_F(HtmlViewTest, FragmentsWrittenAfterThePageWasLaidOutShowLikeAWholeParse) {
    ASSERT_TRUE(view->LoadHtml(""));
    ASSERT_TRUE(view->Write("<html><body style=\"font-size:16px\"><div>", false));
    Render();  // laid out: later fragments are added to the page
    ASSERT_TRUE(view->Write("<FONT COLOR=\"#ff0000\">one</FONT><BR>", false));
    ASSERT_TRUE(view->Write("<B><FONT COLOR=\"#0000ff\">two</FONT></B><BR>", false));
    const html::Surface s = Render();
    EXPECT_EQ(LinesOfColour(s, kRed), 1);
    EXPECT_EQ(LinesOfColour(s, kBlue), 1);
    std::vector<std::uint32_t> added(s.pixels, s.pixels + s.width * s.height);
    // The same page parsed whole draws the same pixels.
    const std::string whole = view->GetBrowser()->Source();
    ASSERT_TRUE(view->LoadHtml(whole.c_str()));
    const html::Surface t = Render();
    EXPECT_TRUE(std::equal(added.begin(), added.end(), t.pixels));
    // An unbalanced fragment takes the whole parse.
    ASSERT_TRUE(view->Write("</div><div><FONT COLOR=\"#00ff00\">three", false));
    EXPECT_EQ(LinesOfColour(Render(), kGreen), 1);
}

TEST_F(HtmlViewTest, APageNestedDeeperThanAnyRealOneShowsEmptyInsteadOfCrashing) {
    std::string page = "<html><body><font color=\"#ff0000\">deep</font>";
    for (int i = 0; i < html::Browser::kMaxNesting - 2; ++i) page += "<div>";
    // Paragraphs and list items left open end at the next one: they do not nest.
    for (int i = 0; i < 3000; ++i) page += "<p>a<li>b";
    ASSERT_TRUE(view->LoadHtml(page.c_str()));
    EXPECT_GT(CountColour(Render(), kRed), 10);  // deep, but as deep as pages get
    for (int i = 0; i < 100000; ++i) page += "<div>";
    ASSERT_TRUE(view->LoadHtml(page.c_str()));
    EXPECT_EQ(CountColour(Render(), kRed), 0);
    // Written a piece at a time, the same.
    ASSERT_TRUE(view->LoadHtml("<font color=\"#ff0000\">x</font>"));
    Render();
    for (int i = 0; i < 2000; ++i) view->Write("<span>", false);
    EXPECT_EQ(CountColour(Render(), kRed), 0);
}

// Markup the parser nests although it looks closed, or that hides its tags from a plain
// scan, is counted as the parser reads it: deep pages show empty, whole or written in
// pieces; shallow ones written in the same ways still show.
TEST_F(HtmlViewTest, NestingHiddenFromAPlainScanStillCounts) {
    struct Case {
        const char* head;
        const char* repeated;
        const char* tail;
        bool deep;
    };
    for (const Case& c : {
             Case{"", "<<div>", "", true},              // a '<' before a tag is text
             Case{"", "<div></span>", "", true},        // an end tag with nothing to end
             Case{"", "<div/>", "", true},              // "/>" does not close a div
             Case{"", "<form><div></form>", "", true},  // a form's end leaves the div open
             Case{"<body>", "<div></body>", "", true},
             Case{"<!-->", "<div>", "-->", true},                // "<!-->" is a whole comment
             Case{"<i title='x><!--'>", "<div>", "-->", true},   // '>' inside a value
             Case{"<style><!--</style>", "<div>", "-->", true},  // no comment in a style
             Case{"", "<b><i></b></i>", "", false},              // ends out of order close both
             Case{"", "<div><span></div>", "", false},
             Case{"", "<table><tr><td><div></td></tr></table>", "", false},
             Case{"", "<!-- <div> -->", "", false},
             Case{"", "<span title='<div>'></span>", "", false},
             Case{"", "<script><div></script>", "", false},
         }) {
        std::string page = std::string("<html><body><font color=\"#ff0000\">deep</font>") + c.head;
        for (int i = 0; i < 2000; ++i) page += c.repeated;
        page += c.tail;
        ASSERT_TRUE(view->LoadHtml(page.c_str()));
        EXPECT_EQ(CountColour(Render(), kRed) == 0, c.deep) << c.repeated;
        // The same markup written into a laid-out page as one fragment.
        ASSERT_TRUE(view->LoadHtml(""));
        ASSERT_TRUE(view->Write("<font color=\"#ff0000\">x</font>", false));
        Render();
        const std::string fragment = page.substr(page.find("</font>") + 7);
        ASSERT_TRUE(view->Write(fragment.c_str(), false));
        EXPECT_EQ(CountColour(Render(), kRed) == 0, c.deep) << c.repeated << " written";
    }
}

// Pages as large as a fetched page may be whose markup makes a naive nesting count go over
// the text again for every tag: end tags that end nothing under a deep stack, comments that
// end the other way. They show (or show empty, when deep) in one pass.
TEST_F(HtmlViewTest, LargePagesOfUnmatchedEndsOrOddCommentsAreCountedInOnePass) {
    struct Case {
        const char* opened;
        const char* repeated;
        int count;
        bool deep;
    };
    for (const Case& c : {
             Case{"<b>", "</i>", 120000, true},     // 120000 open, then 120000 ends of nothing
             Case{"", "<!--x--!>", 110000, false},  // no "-->" anywhere in the page
             Case{"", "<!--x-->", 120000, false},   // nor any "--!>"
         }) {
        std::string page = "<html><body><font color=\"#ff0000\">shown</font>";
        for (int i = 0; i < c.count && *c.opened; ++i) page += c.opened;
        for (int i = 0; i < c.count; ++i) page += c.repeated;
        ASSERT_LE(page.size(), html::Browser::kMaxPageBytes);
        ASSERT_TRUE(view->LoadHtml(page.c_str()));
        EXPECT_EQ(CountColour(Render(), kRed) == 0, c.deep) << c.repeated;
    }
}

// Every table lays its cells out several times, so tables inside tables cost that factor per
// level: a few hundred bytes nested sixteen deep would take minutes. Such pages show empty,
// whether the tables come from tags or from styles, whole or written into a laid-out page;
// tables nested as deep as real pages nest them still show.
TEST_F(HtmlViewTest, TablesNestedTooDeepToLayOutShowEmpty) {
    const std::string red = "<font color=\"#ff0000\">deep</font>";
    struct Case {
        std::string page;
        bool shown;
    };
    for (const Case& c : {
             Case{Repeat("<table><tr><td>", 6) + red, true},
             Case{Repeat("<table><tr><td>", 16) + red, false},
             Case{red + Repeat("<div style=\"display:table-cell\">", 16), false},
             Case{Repeat("<span style=\"display:inline-table\">", 16), false},
             Case{Repeat("<div style=\"display:table\">x", 5) + red, true},
         }) {
        ASSERT_TRUE(view->LoadHtml(("<html><body>" + red + c.page).c_str()));
        EXPECT_EQ(CountColour(Render(), kRed) > 0, c.shown) << c.page;
        // Written as one fragment into a page laid out already.
        ASSERT_TRUE(view->LoadHtml(""));
        ASSERT_TRUE(view->Write(("<html><body>" + red).c_str(), false));
        Render();
        std::string closed = c.page;
        for (std::size_t at = 0; (at = closed.find("<span", at)) != std::string::npos; at += 5)
            closed += "</span>";
        ASSERT_TRUE(view->Write(closed.c_str(), false));
        EXPECT_EQ(CountColour(Render(), kRed) > 0, c.shown) << c.page << " written";
    }
}

// A table's grid has an entry for every place its cells cover: a span of two billion
// columns ran the client out of memory, and a thousand rows under a row of a thousand cells
// ask for a million entries without any span. Such pages show empty, whether the table comes
// from tags or from styles, whole or written into an open page; ordinary spans still show.
TEST_F(HtmlViewTest, TablesWithHugeGridsShowEmpty) {
    const std::string red = "<font color=\"#ff0000\">x</font>";
    const std::string styled = "<div style=\"display:table\"><div style=\"display:table-row\">";
    struct Case {
        std::string table;
        bool shown;
    };
    for (const Case& c : {
             Case{"<table><tr><td colspan=\"2000000000\">a</td></tr></table>", false},
             Case{"<table><tr><td rowspan=\"3\" colspan=\"2000000000\">a</td></tr></table>", false},
             Case{styled + "<span style=\"display:table-cell\" colspan=\"2000000000\">a</span>" +
                      "</div></div>",
                  false},
             Case{"<table><tr>" + Repeat("<td>a</td>", 1000) + "</tr>" +
                      Repeat("<tr><td>b</td></tr>", 1000) + "</table>",
                  false},
             Case{"<table><tr><td colspan=\"3\">a</td></tr>" +
                      Repeat("<tr><td>b</td><td colspan=\"300\">c</td></tr>", 10) + "</table>",
                  true},
             Case{styled + Repeat("<span style=\"display:table-cell\" colspan=\"40\">a</span>", 5) +
                      "</div></div>",
                  true},
         }) {
        ASSERT_TRUE(view->LoadHtml(("<html><body>" + red + c.table).c_str()));
        EXPECT_EQ(CountColour(Render(), kRed) > 0, c.shown) << c.table.substr(0, 120);
        ASSERT_TRUE(view->LoadHtml(""));
        ASSERT_TRUE(view->Write(("<html><body>" + red).c_str(), false));
        Render();
        ASSERT_TRUE(view->Write(c.table.c_str(), false));
        EXPECT_EQ(CountColour(Render(), kRed) > 0, c.shown) << c.table.substr(0, 120) << " written";
    }
}

// A style sheet whose selectors would take hours to match against the page (descendant
// combinators over a deep page, or one selector of very many parts, which is also parsed a
// part at a time) is not used: the text keeps its own colour. Ordinary sheets of the same
// pages, declarations with commas and spaces included, still apply.
TEST_F(HtmlViewTest, StyleSheetsTooCostlyToMatchAreLeftOut) {
    struct Case {
        std::string sheet;
        int depth;
        int siblings;
        bool applied;
    };
    for (const Case& c : {
             Case{"font{color:#0000ff} a " + Repeat("div ", 12) + "{color:#00ff00}", 40, 20, false},
             Case{"font{color:#0000ff} a " + Repeat("~ div ", 12) + "{color:#00ff00}", 2, 80,
                  false},
             Case{"font{color:#0000ff} " + Repeat("div ", 100000) + "{color:#00ff00}", 2, 20,
                  false},
             Case{"div font{color:#0000ff}", 40, 20, true},
             Case{"@media screen { div div div font{color:#0000ff} }", 40, 20, true},
             Case{"/* a b c d e f g h i j k l m n o p q r s t u v w x y z */ font{color:#0000ff}",
                  400, 20, true},
             Case{"font{font-family: a b c d, e f g h, i j k l; color:#0000ff}", 400, 20, true},
         }) {
        const std::string page =
            "<html><head><style>" + c.sheet + "</style></head><body>" + Repeat("<div>", c.depth) +
            "<font color=\"#ff0000\">colour</font>" + Repeat("<div>x</div>", c.siblings);
        ASSERT_TRUE(view->LoadHtml(page.c_str()));
        const html::Surface s = Render();
        EXPECT_EQ(CountColour(s, kBlue) > 0, c.applied) << c.sheet.substr(0, 60);
        EXPECT_EQ(CountColour(s, kRed) > 0, !c.applied) << c.sheet.substr(0, 60);
    }
}

TEST_F(HtmlViewTest, DocumentOperationsFailBeforeTheFirstNavigation) {
    int w = 0, h = 0;
    EXPECT_FALSE(view->Write("<p>x</p>", false));
    EXPECT_FALSE(view->ScrollTo(0, -1));
    EXPECT_FALSE(view->GetScrollSize(&w, &h));
    EXPECT_TRUE(view->Navigate("about:blank"));
    EXPECT_TRUE(view->Write("<p>x</p>", false));
    EXPECT_TRUE(view->GetScrollSize(&w, &h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);  // never less than the view
}

TEST_F(HtmlViewTest, ScrollingToMinusOneShowsTheEndOfTheDocument) {
    ASSERT_TRUE(view->LoadHtml(Lines(60, kRed).c_str()));
    html::Surface s = Render();
    EXPECT_EQ(CountColour(s, kRed), 0);  // the last line is below the view
    int w = 0, h = 0;
    ASSERT_TRUE(view->GetScrollSize(&w, &h));
    EXPECT_GT(h, 60 * 12);
    ASSERT_TRUE(view->ScrollTo(0, -1));
    s = Render();
    EXPECT_EQ(LinesOfColour(s, kRed), 1);
    int x = -1, y = -1;
    ASSERT_TRUE(view->GetBrowser()->GetScrollPos(x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, h - 200);
    // Back to the top, and past the end is kept inside.
    view->ScrollTo(0, 0);
    s = Render();
    EXPECT_EQ(CountColour(s, kRed), 0);
    view->ScrollTo(0, 1 << 20);
    view->GetBrowser()->GetScrollPos(x, y);
    EXPECT_EQ(y, h - 200);
}

TEST_F(HtmlViewTest, TheWheelOverTheViewScrollsItAndItsScrollBarPages) {
    ASSERT_TRUE(view->LoadHtml(Lines(60, kRed).c_str()));
    Render();
    int x = 0, y = -1;
    backend->Wheel(host, -1, 100, 100);  // one notch towards the user: down
    htmltest::Pump();
    view->GetBrowser()->GetScrollPos(x, y);
    EXPECT_EQ(y, 48);
    backend->Wheel(host, 2, 100, 100);
    htmltest::Pump();
    view->GetBrowser()->GetScrollPos(x, y);
    EXPECT_EQ(y, 0);
    // A press on the track below the thumb goes down a page.
    Render();
    backend->Press(host, 1, 300 - 5, 190);
    backend->Release(host, 1, 300 - 5, 190);
    htmltest::Pump();
    view->GetBrowser()->GetScrollPos(x, y);
    EXPECT_EQ(y, 200);
}

TEST_F(HtmlViewTest, WithoutScrollBarsALongPageHasNoBarAndUsesTheWholeWidth) {
    constexpr std::uint32_t kTrack = 0xFFF0F0F0u;
    const RECT bar{300 - html::Browser::kScrollBarWidth, 0, 300, 200};
    ASSERT_TRUE(view->LoadHtml(Lines(60, kRed).c_str()));
    EXPECT_GT(CountColour(Render(), kTrack, bar), 100);
    view->SetHostFlags(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO);
    EXPECT_EQ(CountColour(Render(), kTrack, bar), 0);
    // A short page needs no bar either way.
    view->SetHostFlags(DOCHOSTUIFLAG_NO3DBORDER);
    ASSERT_TRUE(view->LoadHtml(Lines(2, kRed).c_str()));
    EXPECT_EQ(CountColour(Render(), kTrack, bar), 0);
}

TEST_F(HtmlViewTest, BackAndForwardRetraceTheNavigations) {
    ASSERT_TRUE(view->Navigate("about:blank"));
    view->Write("<p>written</p>", true);
    ASSERT_TRUE(view->Navigate("about:blank#two"));
    ASSERT_TRUE(view->Navigate("about:blank#three"));
    events.calls.clear();
    view->GoBack();
    EXPECT_EQ(view->GetBrowser()->GetUrl(), "about:blank#two");
    view->GoBack();
    EXPECT_EQ(view->GetBrowser()->GetUrl(), "about:blank");
    view->GoBack();  // nothing before the first page
    EXPECT_EQ(view->GetBrowser()->GetUrl(), "about:blank");
    view->GoForward();
    view->GoForward();
    EXPECT_EQ(view->GetBrowser()->GetUrl(), "about:blank#three");
    view->GoForward();
    EXPECT_EQ(view->GetBrowser()->GetUrl(), "about:blank#three");
    EXPECT_EQ(events.calls.front(), "before about:blank#two 0");
    // A new navigation after going back drops the pages ahead.
    view->GoBack();
    ASSERT_TRUE(view->Navigate("about:blank#four"));
    view->GoForward();
    EXPECT_EQ(view->GetBrowser()->GetUrl(), "about:blank#four");
    // A view navigated for as long as the program runs (an advertisement, the chat view's
    // fresh pages) keeps the newest pages only: 250 more, and back ends 100 pages ago.
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(view->Navigate(("about:blank#" + std::to_string(i)).c_str()));
    for (int i = 0; i < 300; ++i) view->GoBack();
    EXPECT_EQ(view->GetBrowser()->GetUrl(), "about:blank#150");
}

TEST_F(HtmlViewTest, FlagsByKindAndHostFlagsOfTheRegistryCalls) {
    for (int kind = 0; kind < 8; ++kind) {
        int on = -1;
        EXPECT_TRUE(view->SetFlag(kind, true)) << kind;
        EXPECT_TRUE(view->GetFlag(kind, &on));
        EXPECT_EQ(on, 1);
    }
    int on = 0;
    EXPECT_FALSE(view->SetFlag(8, true));
    EXPECT_FALSE(view->GetFlag(8, &on));
    EXPECT_FALSE(view->SetFlag(-1, true));

    ASSERT_TRUE(RegisterHtmlView(host, view));
    struct Case {
        bool load, scrollBars, flag;
        DWORD hostFlags;
        int silent;
    };
    for (const Case& c : {Case{false, true, false, 0x14, 1}, Case{false, false, true, 0x1C, 0},
                          Case{true, true, true, 0x4, 0}, Case{true, false, false, 0xC, 1}}) {
        if (c.load)
            EXPECT_TRUE(HtmlViewLoadHtml(host, "<p>x</p>", c.scrollBars, c.flag));
        else
            EXPECT_TRUE(HtmlViewNavigate(host, "about:blank", c.scrollBars, c.flag));
        EXPECT_EQ(view->GetHostFlags(), c.hostFlags);
        view->GetFlag(1, &on);
        EXPECT_EQ(on, c.silent);
    }
    // Removing it from the registry deletes it.
    EXPECT_TRUE(RegisterHtmlView(host, nullptr));
    view = nullptr;
}

TEST_F(HtmlViewTest, ApplicationLinksPostTheirNumberAndTheViewStaysOnItsPage) {
    ASSERT_TRUE(view->LoadHtml("<p>stay</p>"));
    const std::string page = view->GetBrowser()->Source();
    struct Case {
        const char* url;
        std::vector<std::uint32_t> posted;
    };
    for (const Case& c : {Case{"APP:12", {12}}, Case{"app:", {0}}, Case{"app: 7x", {7}},
                          Case{"aPp:\t3", {3}}, Case{"app:4294967295", {4294967295u}}}) {
        HostMessages().clear();
        events.calls.clear();
        EXPECT_TRUE(view->Navigate(c.url));
        htmltest::Pump();
        EXPECT_EQ(AppNumbers(), c.posted) << c.url;
        EXPECT_EQ(view->GetBrowser()->Source(), page) << c.url;
        EXPECT_EQ(events.calls, std::vector<std::string>{"before about:blank 0"}) << c.url;
    }
    // Not application links: the fourth character is no colon, or the address is too short.
    for (const char* url : {"application:5", "ap", "app"}) {
        HostMessages().clear();
        view->Navigate(url);
        htmltest::Pump();
        EXPECT_TRUE(AppNumbers().empty()) << url;
    }
}

TEST_F(HtmlViewTest, ClickingALinkFollowsItAndAnAppLinkPostsToTheHost) {
    ASSERT_TRUE(
        view->LoadHtml("<html><body style=\"margin:0\"><a href=\"app:5\" "
                       "style=\"font-size:16px\">go there now</a></body></html>"));
    Render();
    backend->Press(host, 1, 10, 6);
    backend->Release(host, 1, 10, 6);
    htmltest::Pump();
    htmltest::Pump();
    EXPECT_EQ(AppNumbers(), std::vector<std::uint32_t>{5});
    // A right click asks the host for its menu, at the cursor on the screen.
    backend->Press(host, 2, 30, 25);
    backend->Release(host, 2, 30, 25);
    htmltest::Pump();
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 10 + 30);
    int menus = 0;
    for (const auto& m : HostMessages())
        if (m.message == html::kContextMenuMessage)
            menus += static_cast<LONG>(m.wParam) == cursor.x && m.lParam == cursor.y;
    EXPECT_EQ(menus, 1);
}

TEST_F(HtmlViewTest, NavigationEventsComeInOrderAndACancelKeepsThePage) {
    ASSERT_TRUE(view->Navigate("about:blank"));
    EXPECT_EQ(events.calls,
              (std::vector<std::string>{"before about:blank 0", "begin", "complete",
                                        "navigated about:blank", "navigated about:blank"}));
    view->Write("<p>kept</p>", false);
    events.calls.clear();
    events.cancelAll = true;
    EXPECT_TRUE(view->Navigate("http://127.0.0.1:1/"));
    EXPECT_EQ(events.calls, std::vector<std::string>{"before http://127.0.0.1:1/ 0"});
    EXPECT_EQ(view->GetBrowser()->Source(), "<p>kept</p>");
    EXPECT_EQ(view->GetBrowser()->GetReadyState(), html::kReadyComplete);
}

// Local pages: only files below the program directory.
class LocalPageTest : public HtmlViewTest {
protected:
    void SetUp() override {
        HtmlViewTest::SetUp();
        dir = platform::Module::ProgramDirectory();
        // Each case its own page: the cases share the program directory and may run at once.
        page = std::string("html_test_page_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".html";
        std::ofstream(dir + page)
            << "<html><body><font color=\"#ff0000\">local</font></body></html>";
    }
    void TearDown() override {
        std::remove((dir + page).c_str());
        HtmlViewTest::TearDown();
    }
    std::string dir;
    std::string page;
};

// A 20 x 10 picture in one colour, as PNG bytes.
std::string PngBytes(std::uint32_t argb) {
    std::vector<std::uint32_t> pixels(20 * 10, argb);
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&data, &size);
    const bool ok = WritePNG(f, pixels.data(), 20, 20, 10, true);
    std::fclose(f);
    std::string bytes = ok ? std::string(data, size) : std::string();
    std::free(data);
    return bytes;
}

TEST_F(LocalPageTest, ImagesOfLocalPagesShowAtTheirSizeScaledAndRepeated) {
    std::ofstream(dir + "html_test_img.png", std::ios::binary) << PngBytes(kRed);
    struct Case {
        const char* page;
        int red;
    };
    for (const Case& c :
         {Case{"<img src=\"html_test_img.png\">", 200},
          Case{"<img src=\"html_test_img.png\" width=\"40\" height=\"5\">", 200},
          Case{"<div style=\"width:45px; height:20px; background-image:url(html_test_img.png)\">"
               "</div>",
               900},
          Case{"<div style=\"width:45px; height:20px; background-image:url(html_test_img.png); "
               "background-repeat:no-repeat\"></div>",
               200},
          Case{"<img src=\"missing.png\"><img src=\"../html_test_img.png\">", 0}}) {
        // Relative to the page's own file, and on a written page to the program directory.
        std::ofstream(dir + page) << "<html><body>" << c.page;
        ASSERT_TRUE(view->Navigate(page.c_str()));
        EXPECT_EQ(CountColour(Render(), kRed), c.red) << c.page;
        ASSERT_TRUE(view->LoadHtml((std::string("<html><body>") + c.page).c_str()));
        EXPECT_EQ(CountColour(Render(), kRed), c.red) << c.page;
    }
    std::remove((dir + "html_test_img.png").c_str());
}

TEST_F(LocalPageTest, APageOfTheProgramDirectoryShowsAndEscapesAreRefused) {
    for (const std::string& url : {page, "file://" + dir + page, dir + page}) {
        view->Navigate("about:blank");
        ASSERT_TRUE(view->Navigate(url.c_str()));
        EXPECT_EQ(view->GetBrowser()->GetReadyState(), html::kReadyComplete);
        EXPECT_GT(CountColour(Render(), kRed), 20) << url;
    }
    // The same file reached through "..", and files outside: empty pages.
    const std::string dirName = dir.substr(0, dir.size() - 1);
    const std::string leaf = dirName.substr(dirName.rfind('/') + 1);
    for (const std::string& url : {"../" + leaf + "/" + page, std::string("/etc/passwd"),
                                   std::string("file:///etc/hostname"),
                                   std::string("ftp://127.0.0.1/x"), std::string("javascript:1")}) {
        view->LoadHtml("<font color=\"#ff0000\">before</font>");
        ASSERT_TRUE(view->Navigate(url.c_str()));
        EXPECT_EQ(view->GetBrowser()->Source(), "") << url;
        EXPECT_EQ(CountColour(Render(), kRed), 0) << url;
    }
}

TEST_F(HtmlViewTest, AServedPageLoadsInTheBackgroundInItsCharacterSet) {
    // "红" in code page 936, declared by the page itself.
    const std::string page =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
        "</head><body><font color=\"#ff0000\" style=\"font-size:16px\">\xBA\xEC ok</font>"
        "</body></html>";
    LoopbackServer server([&](const std::string& request) {
        if (request.find("GET /page ") == 0)
            return LoopbackServer::Response("200 OK", "text/html", page);
        return LoopbackServer::Response("404 Not Found", "text/html",
                                        "<font color=\"#ff0000\">missing</font>");
    });
    ASSERT_NE(server.Port(), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(view->Navigate(server.Url("/page").c_str()));
    // Navigate returns at once; the page arrives through the window's messages.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(view->GetBrowser()->GetReadyState(), html::kReadyLoading);
    ASSERT_TRUE(PumpUntil(
        [&] { return view->GetBrowser()->GetReadyState() == html::kReadyComplete; }, 5000));
    EXPECT_NE(view->GetBrowser()->Source().find("\xE7\xBA\xA2 ok"), std::string::npos);
    EXPECT_GT(CountColour(Render(), kRed), 30);
    const std::string url = server.Url("/page");
    EXPECT_EQ(events.calls, (std::vector<std::string>{"before " + url + " 0", "begin", "complete",
                                                      "navigated " + url, "navigated " + url}));
    // A failed answer shows an empty page.
    ASSERT_TRUE(view->Navigate(server.Url("/nothing").c_str()));
    ASSERT_TRUE(PumpUntil(
        [&] { return view->GetBrowser()->GetReadyState() == html::kReadyComplete; }, 5000));
    EXPECT_EQ(view->GetBrowser()->Source(), "");
    EXPECT_EQ(CountColour(Render(), kRed), 0);
}

TEST_F(HtmlViewTest, ImagesOfAServedPageArriveInTheBackground) {
    const std::string png = PngBytes(kBlue);
    LoopbackServer server([&](const std::string& request) {
        if (request.find("GET /pic.png ") == 0)
            return LoopbackServer::Response("200 OK", "image/png", png);
        if (request.find("GET /page ") == 0)
            return LoopbackServer::Response(
                "200 OK", "text/html",
                "<html><body><img src=\"pic.png\"><img src=\"/bad.png\"></body></html>");
        return LoopbackServer::Response("404 Not Found", "text/plain", "no");
    });
    ASSERT_TRUE(view->Navigate(server.Url("/page").c_str()));
    ASSERT_TRUE(PumpUntil([&] { return CountColour(Render(), kBlue) == 200; }, 5000));
    EXPECT_EQ(server.Requests(), 3);
}

TEST_F(HtmlViewTest, AServerThatNeverAnswersEndsInAnEmptyPageAfterTheTimeOut) {
    LoopbackServer server(nullptr, true);
    ASSERT_NE(server.Port(), 0);
    view->SetLoadTimeout(300);
    view->LoadHtml("<font color=\"#ff0000\">old</font>");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(view->Navigate(server.Url("/").c_str()));
    ASSERT_TRUE(PumpUntil(
        [&] { return view->GetBrowser()->GetReadyState() == html::kReadyComplete; }, 5000));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::milliseconds(3000));
    EXPECT_EQ(view->GetBrowser()->Source(), "");
    EXPECT_EQ(CountColour(Render(), kRed), 0);
}

TEST_F(HtmlViewTest, WaitReadyStateGivesUpAfterItsTimeOutAndDestroyingCancelsAtOnce) {
    LoopbackServer server(nullptr, true);
    view->SetLoadTimeout(10000);
    ASSERT_TRUE(view->Navigate(server.Url("/").c_str()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitReadyState(host, READYSTATE_COMPLETE, 300, view), -1);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    // Ending the view while the fetch waits does not wait for it.
    const auto before = std::chrono::steady_clock::now();
    delete view;
    view = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
}

TEST_F(HtmlViewTest, TheRegistryFindsAndDetachesTheFirstViewOfAWindow) {
    HtmlView* second = nullptr;
    ASSERT_TRUE(RegisterHtmlView(host, view));
    ASSERT_TRUE(AttachHtmlView(host, nullptr, &second));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FindHtmlView(host), view);
    view = nullptr;  // deleted by the detach
    EXPECT_TRUE(DetachHtmlView(host));
    EXPECT_EQ(FindHtmlView(host), second);
    EXPECT_TRUE(DetachHtmlView(host));
    EXPECT_EQ(FindHtmlView(host), nullptr);
    EXPECT_FALSE(DetachHtmlView(host));
    // Nothing registered for the window: every call returns 0.
    EXPECT_FALSE(HtmlViewNavigate(host, "about:blank", true, true));
    EXPECT_FALSE(HtmlViewLoadHtml(host, "x", true, true));
    EXPECT_FALSE(HtmlViewMove(host, 0, 0, 1, 1));
    EXPECT_FALSE(HtmlViewGoBack(host));
    EXPECT_FALSE(HtmlViewStop(host));
    // A view cannot be made on something that is no window.
    EXPECT_FALSE(AttachHtmlView(nullptr, nullptr, &second));
}

using HtmlWindowTest = htmltest::HtmlTest;

TEST_F(HtmlWindowTest, ItsPageIsLaidOverTheParentWhereverTheWindowIsMoved) {
    HtmlWindow window;
    EXPECT_TRUE(window.Create("ignored", "ad", 0, nullptr, host, 7));
    HtmlView* view = FindHtmlView(window.GetHwnd());
    ASSERT_NE(view, nullptr);
    // Empty addresses do nothing.
    window.Navigate("");
    window.Navigate(nullptr);
    EXPECT_EQ(view->GetBrowser()->GetReadyState(), html::kReadyUninitialized);
    window.Navigate("about:blank");
    EXPECT_EQ(view->GetHostFlags(), 0x1Cu);
    int silent = 0;
    view->GetFlag(1, &silent);
    EXPECT_EQ(silent, 1);

    window.Move(50, 40, 120, 60, true);
    view->Write(
        "<html><body style=\"margin:0\"><div style=\"height:300px; "
        "background-color:#00ff00\"></div></body></html>",
        false);
    htmltest::Pump();
    EXPECT_EQ(backend->Pixel(host, 50, 40), kGreen);
    EXPECT_EQ(backend->Pixel(host, 169 - 16, 99), kGreen);  // left of the scroll bar
    EXPECT_NE(backend->Pixel(host, 49, 40), kGreen);
    EXPECT_NE(backend->Pixel(host, 60, 100), kGreen);
    window.Move(150, 120, 40, 30, true);
    htmltest::Pump();
    EXPECT_EQ(backend->Pixel(host, 150, 120), kGreen);
    EXPECT_EQ(backend->Pixel(host, 150 + 39 - 16, 149), kGreen);
    // The parent's own drawing does not cover the region.
    platform::WindowSurface surface;
    ASSERT_TRUE(platform::LockWindowSurface(host, surface));
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) surface.pixels[y * (surface.pitch / 4) + x] = kRed;
    const RECT all{0, 0, surface.width, surface.height};
    platform::UpdateWindowSurface(host, &all, 1);
    EXPECT_EQ(backend->Pixel(host, 160, 130), kGreen);
    EXPECT_EQ(backend->Pixel(host, 100, 50), kRed);
}

TEST_F(HtmlWindowTest, BeforeItsWindowExistsEveryOperationDoesNothing) {
    HtmlWindow window;
    EXPECT_EQ(window.GetHwnd(), nullptr);
    window.Navigate("about:blank");
    window.Move(1, 2, 30, 40, true);
    window.Show(false);
    window.ModifyStyle(WS_BORDER, 0, 0);
    EXPECT_EQ(window.GetHwnd(), nullptr);
    EXPECT_EQ(FindHtmlView(nullptr), nullptr);
}

TEST_F(HtmlWindowTest, EndingItDetachesItsViewAndDestroysItsWindow) {
    HWND made = nullptr;
    {
        HtmlWindow window;
        window.Create("ad", 0, nullptr, host, 0);
        made = window.GetHwnd();
        ASSERT_TRUE(IsWindow(made));
        ASSERT_NE(FindHtmlView(made), nullptr);
        // Show and ModifyStyle leave the window as it was made: a visible child.
        window.Show(false);
        window.ModifyStyle(0x800000, 0, 0);
        EXPECT_TRUE(IsWindowVisible(made));
        EXPECT_EQ(GetParent(made), host);
        window.Navigate("about:blank");
        window.Move(5, 6, 70, 80, false);
        RECT r;
        GetClientRect(made, &r);
        EXPECT_EQ(r.right - r.left, 70);
        EXPECT_EQ(r.bottom - r.top, 80);
    }
    EXPECT_FALSE(IsWindow(made));
    EXPECT_EQ(FindHtmlView(made), nullptr);
}

TEST_F(HtmlWindowTest, ItIsMadeOverItsRectangleAsAVisibleChild) {
    struct Case {
        RECT rect;
        bool given;
    };
    for (const Case& c :
         {Case{{10, 20, 110, 70}, true}, Case{{0, 0, 0, 0}, false}, Case{{5, 6, 5, 6}, true}}) {
        HtmlWindow window;
        window.Create("ignored", "ad", WS_BORDER, c.given ? &c.rect : nullptr, host, 9);
        const HWND w = window.GetHwnd();
        ASSERT_TRUE(IsWindow(w));
        EXPECT_TRUE(IsWindowVisible(w));
        EXPECT_EQ(GetParent(w), host);
        RECT r, top;
        GetWindowRect(w, &r);
        GetWindowRect(host, &top);
        EXPECT_EQ(r.left - top.left, c.rect.left);
        EXPECT_EQ(r.top - top.top, c.rect.top);
        EXPECT_EQ(r.right - r.left, c.rect.right - c.rect.left);
        EXPECT_EQ(r.bottom - r.top, c.rect.bottom - c.rect.top);
        EXPECT_NE(FindHtmlView(w), nullptr);
    }
}

// The page fonts keep their glyphs for the next page, and a page of many characters in
// many sizes could add them for good: past the bound every font starts afresh, and a
// character drawn again after that looks as it did.
TEST_F(HtmlViewTest, PageFontsKeepTheirGlyphsWithinTheBound) {
    constexpr std::size_t kBound = 256 * 1024;
    HtmlFonts fonts(kBound);
    html::FontMetrics metrics;
    const html::FontBackend::Font big = fonts.CreateFont("serif", 96, 400, false, false, metrics);
    ASSERT_NE(big, 0u);
    auto utf8 = [](char32_t c) {
        return std::string{static_cast<char>(0xE0 | c >> 12),
                           static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                           static_cast<char>(0x80 | (c & 0x3F))};
    };
    std::vector<std::uint32_t> pixels(128 * 128);
    html::Surface surface{pixels.data(), 128, 128, 128};
    const RECT clip{0, 0, 128, 128};
    auto draw = [&](char32_t c) {
        std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
        fonts.DrawText(surface, big, utf8(c), 0xFF000000u, 0, 0, clip);
        return pixels;
    };
    const std::vector<std::uint32_t> first = draw(char32_t{0x4E2D});
    ASSERT_NE(std::count(first.begin(), first.end(), 0xFF000000u), 0);
    std::size_t most = 0;
    for (char32_t c = 0x4E00; c < 0x4E00 + 60; ++c) {
        draw(c);
        most = std::max(most, fonts.GlyphBytes());
    }
    // One 96-pixel glyph takes about 37 KB: sixty of them would pass the bound eight times.
    EXPECT_GT(most, kBound / 2);
    EXPECT_LE(most, kBound + 64 * 1024);
    EXPECT_EQ(draw(char32_t{0x4E2D}), first);
}

}  // namespace
