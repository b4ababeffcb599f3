// The phrase panel, the player list, the table view's packet queue and the two data files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ui/uiButton.h"
#include "engine/ui/uiListCtrl.h"
#include "engine/ui/uiScrollBar.h"
#include "frame/view/EmoteUI.h"
#include "frame/view/GameViewBase.h"
#include "frame/view/uiUserList.h"
#include "platform/win/Shell.h"
#include "tests/frame/view/FrameFixture.h"

using namespace ui;

namespace frametest {
namespace {

// The process id in the path keeps two test runs on one machine apart, but the same name within
// one run gives the same path, so a later call overwrites the earlier file. The unnamed stream is
// destroyed at the end of its statement, which flushes and closes the file before the path is
// handed out. Binary mode keeps the bytes as given. Removing the file is left to the caller.
std::string TempFile(const std::string& name, const std::string& text) {
    const std::string path = "/tmp/" + name + "-" + std::to_string(getpid());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// --- Phrase panel ---------------------------------------------------------------------------

class EmotePanel : public FrameTest {
protected:
    // The base fixture has to run first because root comes from it. The panel is both created with
    // owner and added to it, so its notices land in owner's call log. The log is cleared last, so
    // that a test does not find the calls made during creation in it. If an assertion fails here,
    // the test body is not run.
    void SetUp() override {
        FrameTest::SetUp();
        EnsureResources();
        owner = uitest::Make("owner", 400, 300);
        root->AddChild(owner, 0, 0);
        panel = new EmoteUI;
        ASSERT_TRUE(
            panel->CreateFromAnimation("表情背景", "frame.emoteback", 180, 200, owner, nullptr));
        ASSERT_TRUE(owner->AddChild(panel, 0, 0));
        uitest::ClearCalls();
    }
    // Each text spells out its own voice and number, such as "k2 p9", so a wrong page or a wrong
    // voice shows up in the compared string. Records beyond the count keep what an earlier Fill
    // wrote, so the count alone decides where a set ends. Nothing is redrawn: a test must still
    // call SetVoiceKind and RefreshPage.
    void Fill(int kind, int count) {
        for (int i = 0; i < count; ++i)
            std::snprintf(panel->Phrases(kind)[i].say, 256, "k%d p%d", kind, i);
        *panel->Count(kind) = count;
    }
    // Counts visibility, not text, so a phrase with an empty text still counts as a shown row.
    int ShownRows() const {
        int n = 0;
        for (int r = 0; r < EmoteUI::kRows; ++r) n += panel->Row(r)->IsVisible();
        return n;
    }
    // The panel's parent; its logged calls are read back with the prefix "owner:".
    uitest::RecordingElement* owner = nullptr;
    EmoteUI* panel = nullptr;
};

// A page starts at phrase page * 9. With 100 phrases, page 11 starts at 99 and holds a single row,
// "k2 p99", and page 10 starts at 90 and is full. The down button is enabled as long as a phrase
// follows the page, so 9 phrases leave it disabled and 10 enable it.
TEST_F(EmotePanel, PagesOfNinePhrases) {
    struct Case {
        int count, page;
        int shown;
        bool up, down;
        const char* first;
    };
    const Case cases[] = {
        {9, 0, 9, false, false, "k2 p0"},   {10, 0, 9, false, true, "k2 p0"},
        {10, 1, 1, true, false, "k2 p9"},   {100, 11, 1, true, false, "k2 p99"},
        {100, 10, 9, true, true, "k2 p90"}, {0, 0, 0, false, false, ""},
    };
    // The cases share one panel and follow each other on it. A case starts from page 0 again
    // because SetVoiceKind followed by RefreshPage goes back to the first page, even when the
    // voice is the same as before; without that the presses below would add to the last case's
    // page.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " phrases, page " << c.page);
        Fill(2, c.count);
        panel->SetVoiceKind(2);
        panel->RefreshPage();
        for (int p = 0; p < c.page; ++p)
            panel->OnNotify(panel->DownButton(), NotifyButtonClick, 0, 0);
        EXPECT_EQ(panel->GetPage(), c.page);
        EXPECT_EQ(ShownRows(), c.shown);
        EXPECT_EQ(panel->UpButton()->IsEnabled(), c.up);
        EXPECT_EQ(panel->DownButton()->IsEnabled(), c.down);
        EXPECT_STREQ(panel->Row(0)->ShownText(), c.first);
    }
}

// Two presses lead to page 2, so row 2 stands for phrase 2 * 9 + 2 = 20. The last two values of
// the notice are the voice and this number within the whole set, not the row on the page.
TEST_F(EmotePanel, APickReportsTheVoiceAndThePhraseNumber) {
    Fill(3, 30);
    panel->SetVoiceKind(3);
    panel->RefreshPage();
    panel->OnNotify(panel->DownButton(), NotifyButtonClick, 0, 0);
    panel->OnNotify(panel->DownButton(), NotifyButtonClick, 0, 0);
    // The presses above may have left calls in the log, and the comparison below takes the whole
    // list.
    uitest::ClearCalls();
    panel->OnNotify(panel->Row(2), NotifyLButton, kMouseDown, 0);
    EXPECT_EQ(uitest::CallsOf("owner:"), (std::vector<std::string>{"Notify(表情背景,16,3,20)"}));
}

// After a change of voice the panel shows, and a pick sends, phrases of the new voice.
TEST_F(EmotePanel, AVoiceChangeShowsAndSendsTheNewVoicesPhrases) {
    // Voice 0 reaches page 2, which starts at phrase 18. Voice 2 has five phrases, so a page kept
    // across the change would begin past its end and show nothing.
    Fill(0, 30);
    Fill(2, 5);
    panel->SetVoiceKind(0);
    panel->RefreshPage();
    panel->OnNotify(panel->DownButton(), NotifyButtonClick, 0, 0);
    panel->OnNotify(panel->DownButton(), NotifyButtonClick, 0, 0);
    ASSERT_EQ(panel->GetPage(), 2);
    panel->SetVoiceKind(2);
    panel->RefreshPage();
    EXPECT_EQ(panel->GetPage(), 0);
    EXPECT_EQ(ShownRows(), 5);
    EXPECT_STREQ(panel->Row(1)->ShownText(), "k2 p1");
    EXPECT_FALSE(panel->DownButton()->IsEnabled());
    uitest::ClearCalls();
    panel->OnNotify(panel->Row(1), NotifyLButton, kMouseDown, 0);
    EXPECT_EQ(uitest::CallsOf("owner:"), (std::vector<std::string>{"Notify(表情背景,16,2,1)"}));
    // Looks up the phrase by the voice and number just sent, as a receiver of the notice would,
    // and compares it with the text the user saw in that row.
    const PhraseRecord sent = panel->GetPhrase(2, 1);
    EXPECT_STREQ(sent.say, panel->Row(1)->ShownText());
}

// With three phrases, rows 0 to 2 have text. Entering an empty row neither takes the highlight nor
// clears it from the old row; entering another row with text moves it, so at most one of these
// rows is lit.
TEST_F(EmotePanel, TheHighlightFollowsRowsWithText) {
    Fill(2, 3);
    panel->SetVoiceKind(2);
    panel->RefreshPage();
    panel->OnNotify(panel->Row(1), NotifyMouseEnter, 0, 0);
    EXPECT_TRUE(panel->Row(1)->IsHighlighted());
    panel->OnNotify(panel->Row(5), NotifyMouseEnter, 0, 0);  // an empty row
    EXPECT_TRUE(panel->Row(1)->IsHighlighted());
    EXPECT_FALSE(panel->Row(5)->IsHighlighted());
    panel->OnNotify(panel->Row(2), NotifyMouseEnter, 0, 0);
    EXPECT_FALSE(panel->Row(1)->IsHighlighted());
    EXPECT_TRUE(panel->Row(2)->IsHighlighted());
}

// Two kinds of "nothing" are told apart here. GetAnimRes gives a null pointer both for a phrase
// without an animation and for one outside the sets, so its result must be tested before use.
// GetPhrase returns a record by value and gives empty texts instead.
TEST_F(EmotePanel, PhrasesOutsideTheSetsAreEmpty) {
    Fill(1, 2);
    std::strcpy(panel->Phrases(1)[1].ani_res, "flash\\a.swf");
    EXPECT_STREQ(panel->GetAnimRes(1, 1), "flash\\a.swf");
    EXPECT_EQ(panel->GetAnimRes(1, 0), nullptr);
    EXPECT_EQ(panel->GetAnimRes(4, 0), nullptr);
    EXPECT_EQ(panel->GetAnimRes(1, 100), nullptr);
    EXPECT_STREQ(panel->GetPhrase(-1, 0).say, "");
    EXPECT_STREQ(panel->GetPhrase(1, 100).say, "");
    // A kind outside 0 to 3 is not stored; the panel reads back kind 0, so the value can still be
    // used to choose a set.
    panel->SetVoiceKind(7);
    EXPECT_EQ(panel->GetVoiceKind(), 0);
}

TEST(EmoteItemText, LongPhrasesAreShortenedOnWholeCharacters) {
    const std::string han = "好";  // two bytes in code page 936
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // The limit works on bytes but does not split a two-byte character. Twenty-five single bytes
    // stay whole, and so do 13 double ones, which make 26. With "a" in front, 13 double characters
    // make 27 bytes, so the text is cut after "a" and 12 of them, at byte 25, and the dots follow.
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        {repeat("a", 30), repeat("a", 25) + "..."},
        {repeat("a", 25), repeat("a", 25)},
        {repeat(han, 13), repeat(han, 13)},
        {repeat(han, 14), repeat(han, 13) + "..."},
        {"a" + repeat(han, 13), "a" + repeat(han, 12) + "..."},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The four bytes past the limit leave room for the three dots and the terminator.
        char out[EmoteItem::kShortenLimit + 4];
        EmoteItem::ShortenText(out, c.text.c_str(), EmoteItem::kShortenLimit);
        EXPECT_EQ(std::string(out), c.shown) << c.text.size();
    }
}

// A set takes at most 100 phrases, so of 120 the last one kept is "s99". Reading starts at the
// first "words" element and then takes the elements after it whatever their name: in normal_woman
// "other" is passed over, while "words" and the following "x" make two phrases.
TEST(EmoteFile, SetsAreReadByVoiceUpToAHundredPhrases) {
    std::string xml = "<normal_man>";
    for (int i = 0; i < 120; ++i)
        xml += "<words say=\"s" + std::to_string(i) + "\" ogg_res=\"o\" ani_res=\"a.swf\"/>";
    xml +=
        "</normal_man><normal_woman><other say=\"first is not words\"/>"
        "<words say=\"w\"/><x say=\"sibling\"/></normal_woman>";
    const std::string path = TempFile("emote.xml", xml);
    // The same array serves one load after another, so what an earlier set left in it would show
    // if a later load failed to overwrite a field.
    static PhraseRecord phrases[kMaxPhrases];
    int count = -1;
    EXPECT_EQ(LoadEmoteSet(path.c_str(), phrases, &count, kVoiceNormalMale), 100);
    EXPECT_STREQ(phrases[99].say, "s99");
    EXPECT_STREQ(phrases[0].ogg_res, "o");
    // The file has no element for this voice. That is not treated as another voice's set: the
    // count is 0.
    EXPECT_EQ(LoadEmoteSet(path.c_str(), phrases, &count, kVoiceDialectMale), 0);
    EXPECT_EQ(LoadEmoteSet(path.c_str(), phrases, &count, kVoiceNormalFemale), 2);
    EXPECT_STREQ(phrases[0].say, "w");
    EXPECT_STREQ(phrases[1].say, "sibling");
    // Entry 0 held "a.swf" after the first load, so the loader has to empty a field whose
    // attribute is missing rather than skip it.
    EXPECT_STREQ(phrases[0].ani_res, "");                            // a missing attribute is empty
    EXPECT_EQ(LoadEmoteSet(path.c_str(), phrases, &count, 9), 100);  // reads normal_man
    // A file that can't be opened gives 0 phrases and also writes 0 to the count, so the count of
    // the previous load does not survive.
    EXPECT_EQ(LoadEmoteSet("/nonexistent/Emote.xml", phrases, &count, 0), 0);
    EXPECT_EQ(count, 0);
    std::remove(path.c_str());
}

TEST_F(EmotePanel, RowsAndButtonsSitWhereTheLayoutPutsThem) {
    // Rows are 20 pixels apart and 14 high: row 8 starts at 4 + 20 * 8 = 164 and ends at 178. They
    // exist from creation on but stay hidden until a refresh finds phrases for them.
    for (int i = 0; i < EmoteUI::kRows; ++i) {
        SCOPED_TRACE(i);
        EmoteItem* row = panel->Row(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(std::string(row->GetName()), "俏皮话" + std::to_string(i));
        EXPECT_EQ(row->GetParent(), panel);
        EXPECT_EQ(row->GetX(), 4);
        EXPECT_EQ(row->GetY(), 4 + 20 * i);
        EXPECT_EQ(row->GetWidth(), 180);
        EXPECT_EQ(row->GetHeight(), 14);
        EXPECT_FALSE(row->IsVisible());
    }
    // The buttons are placed again at each change of size: both two pixels above the bottom edge,
    // the up button 10 pixels from the left and the down button 10 pixels from the right. At 240 x
    // 120 the down button starts at 230 minus its width. Their own sizes are read back, not
    // written down here.
    const struct { int width, height; } sizes[] = {{180, 200}, {240, 120}, {60, 40}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        panel->SetSize(s.width, s.height);
        uiButton* up = panel->UpButton();
        uiButton* down = panel->DownButton();
        // Both buttons carry the same name, so a search by name can't tell them apart; UpButton
        // and DownButton can.
        EXPECT_STREQ(up->GetName(), "普通话按钮");
        EXPECT_STREQ(down->GetName(), "普通话按钮");
        EXPECT_EQ(up->GetX(), 10);
        EXPECT_EQ(up->GetY(), s.height - 2 - up->GetHeight());
        EXPECT_EQ(down->GetX(), s.width - 10 - down->GetWidth());
        EXPECT_EQ(down->GetY(), s.height - 2 - down->GetHeight());
    }
}

// A shown phrase keeps the row's width (no font measures nothing); the highlight back is
// eight pixels narrower than the row.
TEST_F(EmotePanel, AHighlightedRowShowsItsBackNarrowerThanTheRow) {
    Fill(0, 2);
    panel->SetVoiceKind(0);
    panel->RefreshPage();
    EmoteItem* row = panel->Row(1);
    EXPECT_EQ(row->GetWidth(), 180);
    EXPECT_EQ(row->GetHeight(), 14);
    // Child 0 of a row is the highlight back. It is there from the start and merely shown or
    // hidden, with a width of 180 - 8 = 172.
    GUI* back = row->GetChild(0);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetName(), "文本背景");
    EXPECT_FALSE(back->IsVisible());
    panel->OnNotify(row, NotifyMouseEnter, 0, 0);
    EXPECT_TRUE(back->IsVisible());
    EXPECT_EQ(back->GetWidth(), 172);
    EXPECT_EQ(back->GetHeight(), 14);
    // Leaving the row keeps the highlight.
    panel->OnNotify(row, NotifyMouseLeave, 0, 0);
    EXPECT_TRUE(row->IsHighlighted());
    // After a leave the highlight goes away through an explicit clear, which also hides the back,
    // or when another row with text takes it.
    panel->ClearHighlight();
    EXPECT_FALSE(row->IsHighlighted());
    EXPECT_FALSE(back->IsVisible());
}

// Only a left-button Down on a row is a pick; every row reports its own number on the page.
TEST_F(EmotePanel, OnlyADownOnARowIsAPick) {
    // Twenty-five phrases fill two pages and seven rows of a third, so row 6 of page 2 is 2 * 9 +
    // 6 = 24, the last phrase there is. The other mouse kinds must send nothing, or one click on a
    // row would be reported more than once.
    Fill(1, 25);
    const struct {
        int downs;  // presses of the down button first
        int row;
        int kind;  // mouse kind
        std::vector<std::string> sent;
    } cases[] = {
        {0, 0, kMouseDown, {"Notify(表情背景,16,1,0)"}},
        {0, 8, kMouseDown, {"Notify(表情背景,16,1,8)"}},
        {1, 0, kMouseDown, {"Notify(表情背景,16,1,9)"}},
        {2, 6, kMouseDown, {"Notify(表情背景,16,1,24)"}},
        {0, 3, kMouseUp, {}},
        {0, 3, kMouseClick, {}},
        {0, 3, kMouseDoubleClick, {}},
        {0, 3, kMouseCancel, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "page " << c.downs << " row " << c.row << " kind " << c.kind);
        panel->SetVoiceKind(1);
        panel->RefreshPage();
        for (int d = 0; d < c.downs; ++d)
            panel->OnNotify(panel->DownButton(), NotifyButtonClick, 0, 0);
        // The expected phrase numbers hold for this page only, so a wrong page ends the test here
        // instead of giving misleading mismatches below.
        ASSERT_EQ(panel->GetPage(), c.downs);
        uitest::ClearCalls();
        panel->OnNotify(panel->Row(c.row), NotifyLButton, c.kind, 0);
        EXPECT_EQ(uitest::CallsOf("owner:"), c.sent);
    }
    // A Down from anything that is not a row sends nothing.
    uitest::ClearCalls();
    // The panel decides by the sender: neither itself nor one of its buttons is a row, so no
    // phrase number can be formed.
    panel->OnNotify(panel, NotifyLButton, kMouseDown, 0);
    panel->OnNotify(panel->UpButton(), NotifyLButton, kMouseDown, 0);
    EXPECT_TRUE(uitest::CallsOf("owner:").empty());
}

// Paging down and back up shows each page's phrases again, with the buttons following.
TEST_F(EmotePanel, PagingBackUpShowsTheEarlierPageAgain) {
    Fill(0, 20);
    panel->SetVoiceKind(0);
    panel->RefreshPage();
    // The steps depend on their order, as each one starts from the page the step before it left.
    // Twenty phrases make pages of 9, 9 and 2; page 2 starts at phrase 18 and ends at 19.
    const struct {
        bool down;  // else up
        int page, shown;
        const char *first, *last;
        bool up, downEnabled;
    } steps[] = {
        {true, 1, 9, "k0 p9", "k0 p17", true, true},
        {true, 2, 2, "k0 p18", "k0 p19", true, false},
        {false, 1, 9, "k0 p9", "k0 p17", true, true},
        {false, 0, 9, "k0 p0", "k0 p8", false, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "to page " << s.page);
        panel->OnNotify(s.down ? panel->DownButton() : panel->UpButton(), NotifyButtonClick, 0, 0);
        EXPECT_EQ(panel->GetPage(), s.page);
        EXPECT_EQ(ShownRows(), s.shown);
        EXPECT_STREQ(panel->Row(0)->ShownText(), s.first);
        EXPECT_STREQ(panel->Row(s.shown - 1)->ShownText(), s.last);
        // The shown rows must be the first ones without gaps. Coming from the page with two rows
        // back to a full one, the hidden seven have to appear again.
        for (int r = 0; r < EmoteUI::kRows; ++r) EXPECT_EQ(panel->Row(r)->IsVisible(), r < s.shown);
        EXPECT_EQ(panel->UpButton()->IsEnabled(), s.up);
        EXPECT_EQ(panel->DownButton()->IsEnabled(), s.downEnabled);
    }
}

// The red note of a row is emptied and hidden when the mouse leaves the row.
TEST_F(EmotePanel, LeavingARowEmptiesItsNote) {
    Fill(2, 1);
    panel->SetVoiceKind(2);
    panel->RefreshPage();
    EmoteItem* row = panel->Row(0);
    // The cast below is unchecked and relies on the order in which the row adds its children: the
    // back is at 0 and the red note at 2. The count is asserted first so that index 2 exists.
    ASSERT_EQ(row->GetChildCount(), 3u);
    auto* note = static_cast<uiTextCtrl*>(row->GetChild(2));
    EXPECT_EQ(note->GetX(), 50);
    EXPECT_EQ(note->GetY(), 5);
    EXPECT_EQ(note->GetTextColor(), 0xFFFF0000u);
    // The note is filled and shown by hand, to give the leave something to undo.
    note->SetText("x");
    note->Show(true);
    // Called on the row itself, not through the panel's notice of a leaving mouse: the note
    // belongs to the row, while the highlight is the panel's and stays on a leave. The phrase text
    // must come through untouched.
    row->OnMouseLeave();
    EXPECT_STREQ(note->GetText(), "");
    EXPECT_FALSE(note->IsVisible());
    EXPECT_STREQ(row->ShownText(), "k2 p0");
}

TEST_F(EmotePanel, APhraseIsCopiedWholeByKindAndNumber) {
    // A full set, so that number 99 is the last valid one and 100 the first outside.
    Fill(3, 100);
    std::strcpy(panel->Phrases(3)[99].ogg_res, "sound\\99.ogg");
    std::strcpy(panel->Phrases(3)[99].ani_res, "flash\\99.swf");
    const PhraseRecord last = panel->GetPhrase(3, 99);
    EXPECT_STREQ(last.say, "k3 p99");
    EXPECT_STREQ(last.ogg_res, "sound\\99.ogg");
    EXPECT_STREQ(last.ani_res, "flash\\99.swf");
    EXPECT_STREQ(panel->GetAnimRes(3, 99), "flash\\99.swf");
    // Outside the sets every byte of the record is zero.
    const PhraseRecord outside[] = {panel->GetPhrase(4, 0), panel->GetPhrase(3, 100),
                                    panel->GetPhrase(3, 255), panel->GetPhrase(-1, 99)};
    const PhraseRecord zero{};
    // Comparing the raw bytes covers what a string comparison would miss: an empty text may still
    // have old bytes behind its terminator.
    for (const PhraseRecord& p : outside) EXPECT_EQ(std::memcmp(&p, &zero, sizeof p), 0);
    EXPECT_EQ(panel->GetAnimRes(3, 255), nullptr);
    EXPECT_EQ(panel->GetAnimRes(-1, 99), nullptr);
}

// The frame hands the panel its voice again (or another) whenever the own record arrives,
// without a refresh: the rows still show the page they showed, and a pick sends what its row
// shows.
TEST_F(EmotePanel, APickSendsTheRowsPhraseWhenTheVoiceIsSetWithoutARefresh) {
    Fill(2, 18);
    Fill(3, 18);
    // Clears the log before the press, so the returned list holds the notices of this one pick.
    const auto pick = [&](int r) {
        uitest::ClearCalls();
        panel->OnNotify(panel->Row(r), NotifyLButton, kMouseDown, 0);
        return uitest::CallsOf("owner:");
    };
    panel->SetVoiceKind(2);
    panel->RefreshPage();
    panel->OnNotify(panel->DownButton(), NotifyButtonClick, 0, 0);
    ASSERT_STREQ(panel->Row(0)->ShownText(), "k2 p9");
    panel->SetVoiceKind(2);  // the same voice again
    EXPECT_EQ(pick(0), (std::vector<std::string>{"Notify(表情背景,16,2,9)"}));
    EXPECT_EQ(pick(8), (std::vector<std::string>{"Notify(表情背景,16,2,17)"}));
    // Setting voice 3 does not touch the rows, which still show "k2 p9". The pick therefore has to
    // use the voice and page that were last drawn, not the voice just set; using the new voice
    // would send a phrase the user did not see. The refresh below makes the two agree again.
    panel->SetVoiceKind(3);  // another voice
    EXPECT_EQ(pick(0), (std::vector<std::string>{"Notify(表情背景,16,2,9)"}));
    panel->RefreshPage();
    EXPECT_STREQ(panel->Row(0)->ShownText(), "k3 p0");
    EXPECT_EQ(pick(0), (std::vector<std::string>{"Notify(表情背景,16,3,0)"}));
}

// A file of odd rows: an empty row is shown empty, takes no highlight and is still picked by
// its number; long rows are cut on whole characters; of 3005 rows the first 100 are kept.
TEST_F(EmotePanel, OddRowsOfAFileAreShownAndPicked) {
    // Thirteen two-byte characters are 26 bytes, the longest text shown uncut. One "x" in front
    // makes 27 bytes, and the cut leaves "x" and 12 characters, hence the substr of 24 bytes. A
    // fourteenth character is dropped as a whole.
    std::string say13;
    for (int i = 0; i < 13; ++i) say13 += "好";
    std::string xml = "<normal_woman><words say=\"a\"/><words/><words say=\"" + say13 +
                      "\"/><words say=\"x" + say13 + "\"/><words say=\"" + say13 + "好\"/>";
    for (int i = 0; i < 3000; ++i) xml += "<words say=\"r" + std::to_string(i) + "\"/>";
    xml += "</normal_woman>";
    const std::string path = TempFile("emote-odd.xml", xml);
    // Loads straight into the panel's own storage and count, and so needs a SetVoiceKind and a
    // refresh before anything shows.
    EXPECT_EQ(LoadEmoteSet(path.c_str(), panel->Phrases(3), panel->Count(3), 3), 100);
    std::remove(path.c_str());
    panel->SetVoiceKind(3);
    panel->RefreshPage();
    // Visibility follows the count and the highlight follows the text, so an empty phrase within
    // the count gives a visible row that cannot be lit but can be picked.
    EXPECT_TRUE(panel->Row(1)->IsVisible());
    EXPECT_STREQ(panel->Row(1)->ShownText(), "");
    EXPECT_EQ(panel->Row(2)->ShownText(), say13);
    EXPECT_EQ(panel->Row(3)->ShownText(), "x" + say13.substr(0, 24) + "...");
    EXPECT_EQ(panel->Row(4)->ShownText(), say13 + "...");
    panel->OnNotify(panel->Row(1), NotifyMouseEnter, 0, 0);
    EXPECT_FALSE(panel->Row(1)->IsHighlighted());
    uitest::ClearCalls();
    panel->OnNotify(panel->Row(1), NotifyLButton, kMouseDown, 0);
    EXPECT_EQ(uitest::CallsOf("owner:"), (std::vector<std::string>{"Notify(表情背景,16,3,1)"}));
    // Page 11 starts at phrase 99. Five odd rows come before "r0", so phrase 99 is "r94", the last
    // one kept.
    for (int p = 0; p < 11; ++p) panel->OnNotify(panel->DownButton(), NotifyButtonClick, 0, 0);
    EXPECT_EQ(panel->GetPage(), 11);
    EXPECT_STREQ(panel->Row(0)->ShownText(), "r94");
    uitest::ClearCalls();
    panel->OnNotify(panel->Row(0), NotifyLButton, kMouseDown, 0);
    EXPECT_EQ(uitest::CallsOf("owner:"), (std::vector<std::string>{"Notify(表情背景,16,3,99)"}));
}

TEST(EmoteItemText, TheLimitCountsBytesOfWholeCharacters) {
    const std::string han = "好";
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // A single byte is taken up to byte 25, but a double character that starts at byte 24 may fill
    // bytes 24 and 25 and end at 26. So 24 letters and one double character stay whole, while 26
    // letters are cut to 25. A lead byte with nothing after it counts as a single byte and is kept
    // or cut like one.
    const struct {
        const char* what;
        std::string text, shown;
    } cases[] = {
        {"26 single bytes", repeat("a", 26), repeat("a", 25) + "..."},
        {"24 single bytes and a double one fill 26", repeat("a", 24) + han, repeat("a", 24) + han},
        {"25 single bytes leave no room for a double one", repeat("a", 25) + han,
         repeat("a", 25) + "..."},
        {"12 double bytes and two single ones", repeat(han, 12) + "ab", repeat(han, 12) + "a..."},
        {"13 double bytes and one single", repeat(han, 13) + "a", repeat(han, 13) + "..."},
        {"0x80 and 0xFF are single bytes", "\x80\xFF" + repeat("a", 24),
         "\x80\xFF" + repeat("a", 23) + "..."},
        {"a lead byte at the end", "ab\xB0", "ab\xB0"},
        {"a lead byte past the limit", repeat("a", 25) + "\xB0", repeat("a", 25) + "..."},
        {"short", "hi 你好", "hi 你好"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char out[EmoteItem::kShortenLimit + 4];
        // Filling the buffer first makes a missing terminator visible: the string read back would
        // then run on into the Z characters.
        std::memset(out, 'Z', sizeof out);
        EmoteItem::ShortenText(out, c.text.c_str(), EmoteItem::kShortenLimit);
        EXPECT_EQ(std::string(out), c.shown);
    }
}

TEST(EmoteFile, MalformedAndOddFilesGiveWhatTheyHold) {
    const std::string longSay(300, 'x');
    const std::string gbk = "<?xml version=\"1.0\" encoding=\"gb2312\"?>";
    // What the cases fix: a set must be a top-level element, phrases are its direct children, and
    // the first of two equal sets wins. A broken or empty file gives no phrases rather than those
    // before the break. A text of 300 bytes keeps 255, and texts declared as gb2312 are handed on
    // byte for byte, without conversion.
    const struct {
        const char* what;
        std::string xml;
        int kind, count;
        std::vector<std::string> says;
    } cases[] = {
        {"not XML", "<fangyan_man><words say=\"a\"", 0, 0, {}},
        {"an empty file", "", 2, 0, {}},
        {"the set below the top",
         "<emote><normal_man><words say=\"a\"/></normal_man></emote>",
         2,
         0,
         {}},
        {"a set without words", "<normal_man><x say=\"a\"/><y say=\"b\"/></normal_man>", 2, 0, {}},
        {"a comment between phrases",
         "<fangyan_woman><words say=\"a\"/><!-- c --><words say=\"b\"/></fangyan_woman>",
         1,
         2,
         {"a", "b"}},
        {"words inside words are not phrases",
         "<normal_woman><words say=\"a\"><words say=\"in\"/></words></normal_woman>",
         3,
         1,
         {"a"}},
        {"the first of two sets of a kind",
         "<normal_man><words say=\"1\"/></normal_man><normal_man><words say=\"2\"/>"
         "<words say=\"3\"/></normal_man>",
         2,
         1,
         {"1"}},
        {"a long text is cut at 255 bytes",
         "<fangyan_man><words say=\"" + longSay + "\"/></fangyan_man>",
         0,
         1,
         {longSay.substr(0, 255)}},
        {"code page 936 texts stay as they are",
         gbk + "<fangyan_man><words say=\"你好，朋友\"/><words say=\"快点吧\"/></fangyan_man>",
         0,
         2,
         {"你好，朋友", "快点吧"}},
    };
    static PhraseRecord phrases[kMaxPhrases];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempFile("emote2.xml", c.xml);
        // A starting value that none of the cases expects, so a loader that leaves the count
        // unwritten is noticed.
        int count = 77;
        EXPECT_EQ(LoadEmoteSet(path.c_str(), phrases, &count, c.kind), c.count);
        EXPECT_EQ(count, c.count);
        // The array is shared by all cases and still holds older texts past the count, so the loop
        // stops at the count as well as at the expected list.
        for (std::size_t i = 0; i < c.says.size() && static_cast<int>(i) < count; ++i)
            EXPECT_EQ(std::string(phrases[i].say), c.says[i]) << i;
        std::remove(path.c_str());
    }
}

// --- Player list ----------------------------------------------------------------------------

class PlayerList : public FrameTest {
protected:
    // The list is created without a parent and added to root afterwards. The layout and scrolling
    // tests build on the size 204 x 137 given here.
    void SetUp() override {
        FrameTest::SetUp();
        EnsureResources();
        list = new uiUserList;
        ASSERT_TRUE(list->Create("玩家列表", 204, 137, nullptr, nullptr));
        ASSERT_TRUE(root->AddChild(list, 0, 0));
    }
    // Builds a record by byte offset: the high half of the id at 0, the low half at 4, the
    // nickname in 64 bytes from 8 on, and the four counts from 211 on. These offsets are not
    // multiples of four, so the fields can't be reached through an aligned pointer. Everything
    // else is zero, so a test sets membership (137), wealth (183) and score (191) itself when it
    // needs them.
    static PlayerInfo Player(std::uint64_t id, int wins, int losses, int draws, int escapes) {
        PlayerInfo p{};
        p.Set<std::uint32_t>(0, static_cast<std::uint32_t>(id >> 32));
        p.Set<std::uint32_t>(4, static_cast<std::uint32_t>(id));
        std::snprintf(reinterpret_cast<char*>(p.bytes + 8), 64, "p%llu",
                      static_cast<unsigned long long>(id));
        p.Set<std::int32_t>(211, wins);
        p.Set<std::int32_t>(215, losses);
        p.Set<std::int32_t>(219, draws);
        p.Set<std::int32_t>(223, escapes);
        return p;
    }
    // With false, AddUser is a plain lookup and gives null for an unknown id. The result is used
    // without a check, so the user must already be in the list.
    std::string Cell(std::uint64_t id, int column) {
        char out[260];
        list->List()->GetCellText(list->AddUser(id, false)->row, column, out);
        return out;
    }
    // Works for a newcomer and for a known user alike: AddUser with true finds or creates the
    // record, SetPlayerInfo replaces its data, and RefreshUser writes the data into the cells. The
    // refresh must come last, or the row would show the old record. A failed assertion leaves this
    // helper but does not stop the calling test.
    void Add(const PlayerInfo& p) {
        PlayerRow* row = list->AddUser(p.UserId(), true);
        ASSERT_NE(row, nullptr);
        row->SetPlayerInfo(p);
        ASSERT_TRUE(list->RefreshUser(p.UserId()));
    }
    uiUserList* list = nullptr;
};

TEST_F(PlayerList, RowsShowTheRecordsCells) {
    // A value takes the first threshold above it. The score 150 lies below 200 and gives "B"; the
    // wealth of 5000000000 is past all thresholds and gives the last entry, "C". Three wins and
    // one loss are four games, hence 75.0%; the two escapes are not counted.
    LevelEntry levels[3] = {{100, "A"}, {200, "B"}, {300, "C"}};
    list->SetLevelTable(levels, 3);
    list->SetTitleTable(levels, 3);
    PlayerInfo p = Player(7, 3, 1, 0, 2);
    p.Set<std::int64_t>(183, 5000000000);  // wealth beyond 32 bits
    p.Set<std::int64_t>(191, 150);
    p.Set<std::int32_t>(137, 1);  // member
    Add(p);
    Add(Player(8, 0, 0, 0, 0));
    EXPECT_EQ(Cell(7, 0), "会员");
    EXPECT_EQ(Cell(7, 1), "p7");
    EXPECT_EQ(Cell(7, 2), "5000000000");
    EXPECT_EQ(Cell(7, 3), "C");
    EXPECT_EQ(Cell(7, 4), "B");
    EXPECT_EQ(Cell(7, 5), "150");
    EXPECT_EQ(Cell(7, 10), "4");
    EXPECT_EQ(Cell(7, 11), "75.0%");
    EXPECT_EQ(Cell(8, 0), "");
    EXPECT_EQ(Cell(8, 11), "0.0%");
    EXPECT_EQ(Cell(8, 4), "A");
}

// The colour is chosen when a row is made, and SetOwnUserId repaints nothing. Player 5 was added
// before its id was set and stays black. Player 9 turns red after being removed and added again
// with the own id in place. The member cell in column 0 is red on other users' rows too, so column
// 1 is the one to look at.
TEST_F(PlayerList, TheOwnRowIsRedOnlyWhenTheIdWasKnownFirst) {
    Add(Player(5, 0, 0, 0, 0));
    list->SetOwnUserId(5);
    Add(Player(6, 0, 0, 0, 0));
    list->SetOwnUserId(6);
    Add(Player(9, 0, 0, 0, 0));
    list->SetOwnUserId(9);
    PlayerRow* early = list->AddUser(5, false);
    EXPECT_EQ(list->List()->GetCellTextColor(early->row, 1), 0xFF000000u);
    list->RemoveUser(9);
    Add(Player(9, 0, 0, 0, 0));
    EXPECT_EQ(list->List()->GetCellTextColor(list->AddUser(9, false)->row, 1), 0xFFFF0000u);
    EXPECT_EQ(list->List()->GetCellTextColor(early->row, 0), 0xFFFF0000u);
}

TEST_F(PlayerList, RowsAreKeptOncePerIdAndReused) {
    Add(Player(1, 0, 0, 0, 0));
    Add(Player(1, 2, 0, 0, 0));
    EXPECT_EQ(list->UserCount(), 1u);
    EXPECT_EQ(list->List()->GetRowCount(), 1);
    EXPECT_EQ(Cell(1, 6), "2");
    PlayerRow* first = list->AddUser(1, false);
    EXPECT_TRUE(list->RemoveUser(1));
    EXPECT_FALSE(list->RemoveUser(1));
    EXPECT_FALSE(list->RefreshUser(1));
    EXPECT_EQ(list->AddUser(1, false), nullptr);
    // A removed record goes to a pool and is handed out for the next new user. A pointer kept
    // across RemoveUser may therefore come to describe someone else.
    EXPECT_EQ(list->AddUser(2, true), first);  // the pooled record
    Add(Player(3, 0, 0, 0, 0));
    EXPECT_EQ(list->FindUserByName("p3"), list->AddUser(3, false));
    EXPECT_EQ(list->FindUserByName("nobody"), nullptr);
    list->Clear();
    EXPECT_EQ(list->UserCount(), 0u);
    EXPECT_EQ(list->List()->GetRowCount(), 0);
}

TEST_F(PlayerList, LookupsTakeTheFirstThresholdAboveTheValue) {
    LevelEntry levels[3] = {{100, "A"}, {200, "B"}, {300, "C"}};
    list->SetLevelTable(levels, 3);
    // The comparison is strict: 100 is not below the threshold 100 and moves on to "B". From 300
    // on no threshold is higher, and the last entry is used. Negative values fall under the first
    // threshold like small ones.
    const std::pair<std::int64_t, const char*> cases[] = {
        {-1, "A"}, {0, "A"}, {50, "A"}, {100, "B"}, {299, "C"}, {300, "C"}, {1000000, "C"}};
    for (const auto& [value, name] : cases) EXPECT_STREQ(list->GetLevelName(value), name) << value;
    EXPECT_STREQ(list->GetTitleName(50), "");  // an empty table
}

// A full table of a hundred entries keeps its last one.
TEST_F(PlayerList, AHundredLevelsAreAllUsed) {
    static LevelEntry levels[kMaxLevels];
    // Thresholds run from 10 to 1000. The value 995 lies below the last threshold alone and needs
    // entry 99 to be present, while 2000 is above them all and falls back to it.
    for (int i = 0; i < kMaxLevels; ++i) {
        levels[i].threshold = (i + 1) * 10;
        std::snprintf(levels[i].name, sizeof levels[i].name, "L%d", i);
    }
    list->SetLevelTable(levels, kMaxLevels);
    EXPECT_EQ(list->GetLevelCount(), 100);
    EXPECT_STREQ(list->GetLevelName(995), "L99");
    EXPECT_STREQ(list->GetLevelName(2000), "L99");
    // A count above the capacity is reduced to 100. The source array has 100 entries too, so
    // taking the number at its word would read past its end.
    list->SetLevelTable(levels, 150);
    EXPECT_EQ(list->GetLevelCount(), 100);
}

// With false the wheel goes down. The content's offset is the bar's position with the sign turned,
// so the two have to move together. The second turn upwards starts at 0 and must not go negative,
// and a hundred turns down cover far more than twenty rows need, so the bar ends exactly at its
// range.
TEST_F(PlayerList, TheWheelScrollsTenPixelsAndStopsAtTheEnds) {
    for (std::uint64_t id = 1; id <= 20; ++id) Add(Player(id, 0, 0, 0, 0));
    uiScrollBar* bar = list->VerticalBar();
    ASSERT_GT(bar->GetRange(), 20);
    list->OnMouseWheel(0, 0, false);
    EXPECT_EQ(bar->GetPosition(), 10);
    EXPECT_EQ(list->List()->GetScrollOffset().y, -10);
    list->OnMouseWheel(0, 0, true);
    list->OnMouseWheel(0, 0, true);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_EQ(list->List()->GetScrollOffset().y, 0);
    for (int i = 0; i < 100; ++i) list->OnMouseWheel(0, 0, false);
    EXPECT_EQ(bar->GetPosition(), bar->GetRange());
}

TEST_F(PlayerList, TheLayoutFollowsItsAdjustments) {
    // The bar sizes are read from the created bars, and the expected places are worked out from
    // them.
    const int vw = list->VerticalBar()->GetWidth(), hh = list->HorizontalBar()->GetHeight();
    EXPECT_EQ(list->List()->GetWidth(), 204 - vw);
    EXPECT_EQ(list->List()->GetHeight(), 137 - hh - 5);
    EXPECT_EQ(list->VerticalBar()->GetX(), 204 - vw + 4);
    EXPECT_EQ(list->HorizontalBar()->GetY(), 137 - hh - 2);
    // Offsets and size changes are added to the default layout and do not replace it. The list's
    // height goes from 137 - hh - 5 to 137 - hh - 25 with -20, and the vertical bar's x from +4 to
    // +5 with 1. The two values of 99 would change a bar's thickness; they appear in none of the
    // expected numbers.
    list->SetListOffset(3, 4);
    list->SetListSizeDelta(-10, -20);
    list->SetVScrollOffset(1, 2);
    list->SetVScrollSizeDelta(99, -6);
    list->SetHScrollOffset(5, 6);
    list->SetHScrollSizeDelta(-7, 99);
    EXPECT_EQ(list->List()->GetX(), 3);
    EXPECT_EQ(list->List()->GetY(), 4);
    EXPECT_EQ(list->List()->GetWidth(), 204 - vw - 10);
    EXPECT_EQ(list->List()->GetHeight(), 137 - hh - 25);
    EXPECT_EQ(list->VerticalBar()->GetX(), 204 - vw + 5);
    EXPECT_EQ(list->VerticalBar()->GetY(), 2);
    EXPECT_EQ(list->VerticalBar()->GetHeight(), 137 - hh - 13);
    EXPECT_EQ(list->HorizontalBar()->GetX(), 6);
    EXPECT_EQ(list->HorizontalBar()->GetY(), 137 - hh + 4);
    EXPECT_EQ(list->HorizontalBar()->GetWidth(), 204 - vw - 13);
}

// The twelve columns: titles, widths and their places side by side.
TEST_F(PlayerList, TwelveColumnsOfTheirWidthsSideBySide) {
    // Each x is the sum of the widths before it: 60 plus five columns of 80 gives 460, where the
    // columns of 50 start, and six of those end at 760. The horizontal range is the part of this
    // width that the list can't show.
    const struct {
        const char* header;
        int width, x;
    } columns[] = {
        {"会员", 60, 0},   {"昵称", 80, 60},  {"财富", 80, 140}, {"职位", 80, 220},
        {"等级", 80, 300}, {"积分", 80, 380}, {"胜利", 50, 460}, {"失败", 50, 510},
        {"平局", 50, 560}, {"逃跑", 50, 610}, {"盘数", 50, 660}, {"胜率", 50, 710},
    };
    uiListCtrl* l = list->List();
    ASSERT_EQ(l->GetColumnCount(), 12);
    for (int c = 0; c < 12; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(l->GetColumnWidth(c), columns[c].width);
        EXPECT_STREQ(l->GetChild(c)->GetName(), columns[c].header);
        EXPECT_EQ(l->GetChild(c)->GetX(), columns[c].x);
    }
    EXPECT_EQ(l->GetContentSize().cx, 760);
    SIZE range{};
    l->GetScrollRange(&range);
    EXPECT_EQ(list->HorizontalBar()->GetRange(), range.cx);
    EXPECT_EQ(range.cx, 760 - l->GetWidth());
}

// Wins, losses, draws and escapes against the games and win-rate cells; the member cell reads
// its flag as a 32-bit value; values print in full with their signs.
TEST_F(PlayerList, StatisticsCellsFromTheRecord) {
    // Games are wins, losses and draws, and the rate is wins by games, with 0.0% when there are
    // none, so no division by zero takes place. A member flag of 257 shows nothing although its
    // low byte is 1, because the whole 32-bit value is compared. In the last case 2147483647 + 1
    // wraps to -2147483648, and the rate of nearly -1 is rounded to -100.0%.
    const struct {
        int wins, losses, draws, escapes, member;
        std::int64_t wealth, score;
        const char *games, *rate, *memberText, *wealthText, *scoreText;
    } cases[] = {
        {3, 1, 0, 2, 1, 0, 0, "4", "75.0%", "会员", "0", "0"},
        {0, 0, 0, 9, 0, 1, -1, "0", "0.0%", "", "1", "-1"},  // escapes are no games
        {2, 1, 0, 0, 257, -5, 7, "3", "66.7%", "", "-5", "7"},
        {1, 2, 0, 0, 2, 0, 0, "3", "33.3%", "", "0", "0"},
        {1, 0, 1, 0, 1, INT64_MAX, INT64_MIN, "2", "50.0%", "会员", "9223372036854775807",
         "-9223372036854775808"},
        {7, 0, 0, 0, 0, 0, 0, "7", "100.0%", "", "0", "0"},
        {0, 3, 3, 0, 0, 0, 0, "6", "0.0%", "", "0", "0"},
        // Counts at the end of the range: the games wrap in 32 bits as "%d" prints them.
        {INT32_MAX, 1, 0, 0, 0, 0, 0, "-2147483648", "-100.0%", "", "0", "0"},
    };
    std::uint64_t id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(id);
        PlayerInfo p = Player(id, c.wins, c.losses, c.draws, c.escapes);
        p.Set<std::int32_t>(137, c.member);
        p.Set<std::int64_t>(183, c.wealth);
        p.Set<std::int64_t>(191, c.score);
        Add(p);
        EXPECT_EQ(Cell(id, 0), c.memberText);
        EXPECT_EQ(Cell(id, 2), c.wealthText);
        EXPECT_EQ(Cell(id, 5), c.scoreText);
        EXPECT_EQ(Cell(id, 6), std::to_string(c.wins));
        EXPECT_EQ(Cell(id, 7), std::to_string(c.losses));
        EXPECT_EQ(Cell(id, 8), std::to_string(c.draws));
        EXPECT_EQ(Cell(id, 9), std::to_string(c.escapes));
        EXPECT_EQ(Cell(id, 10), c.games);
        EXPECT_EQ(Cell(id, 11), c.rate);
        EXPECT_EQ(Cell(id, 3), "") << "no titles";
        EXPECT_EQ(Cell(id, 4), "") << "no levels";
        ++id;
    }
    // A nickname filling all 64 bytes shows its first 63.
    PlayerInfo p = Player(200, 0, 0, 0, 0);
    // The 64 bytes leave no room for a terminator in the record, so the list must bound the copy
    // itself; it gives up the last byte for the end of the string.
    std::memset(p.bytes + 8, 'n', 64);
    Add(p);
    EXPECT_EQ(Cell(200, 1), std::string(63, 'n'));
}

// Titles follow the wealth and levels the score, each in its own table; a refresh after a new
// record rewrites both.
TEST_F(PlayerList, TitlesByWealthAndLevelsByScore) {
    LevelEntry levels[2] = {{10, "L1"}, {20, "L2"}};
    LevelEntry titles[3] = {{1000, "T1"}, {2000, "T2"}, {3000, "T3"}};
    list->SetLevelTable(levels, 2);
    list->SetTitleTable(titles, 3);
    // The tables have different names and ranges, so a title taken by score or a level taken by
    // wealth would be noticed. Wealth 999 is below 1000 and gives "T1", 1000 is no longer below it
    // and gives "T2"; a score of 15 gives "L2", as 20 is the first threshold above it.
    const struct {
        std::int64_t wealth, score;
        const char *title, *level;
    } cases[] = {
        {0, 0, "T1", "L1"},           {999, 9, "T1", "L1"},         {1000, 10, "T2", "L2"},
        {2999, 19, "T3", "L2"},       {3000, 20, "T3", "L2"},       {-5000, -5, "T1", "L1"},
        {5000000000, 15, "T3", "L2"}, {15, 5000000000, "T1", "L2"},
    };
    // One record with the same id goes through all cases, so each Add is a refresh of the same
    // row. The row count after the loop confirms that.
    PlayerInfo p = Player(4, 0, 0, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.wealth) + "/" + std::to_string(c.score));
        p.Set<std::int64_t>(183, c.wealth);
        p.Set<std::int64_t>(191, c.score);
        Add(p);
        EXPECT_EQ(Cell(4, 3), c.title);
        EXPECT_EQ(Cell(4, 4), c.level);
    }
    EXPECT_EQ(list->List()->GetRowCount(), 1);
}

// New rows come at the top; a refresh or a state change leaves a row where it is; a user who
// comes back is new again.
TEST_F(PlayerList, NewestRowsAtTheTopAndRefreshesKeepTheirPlace) {
    // Walks the rows from the top, starting with a null row, and collects the nicknames. On the
    // way it checks that each row carries a record pointer, since that is how a row leads back to
    // its user.
    auto order = [&] {
        std::vector<std::string> names;
        uiListCtrl* l = list->List();
        for (ListRow* r = l->GetNextRow(nullptr); r; r = l->GetNextRow(r)) {
            char out[260];
            l->GetCellText(r, 1, out);
            names.push_back(out);
            EXPECT_NE(l->GetRowData(r).data, nullptr);
        }
        return names;
    };
    for (std::uint64_t id : {1, 2, 3}) Add(Player(id, 0, 0, 0, 0));
    EXPECT_EQ(order(), (std::vector<std::string>{"p3", "p2", "p1"}));
    Add(Player(1, 5, 0, 0, 0));
    list->UpdateUser(2, 3);
    EXPECT_EQ(order(), (std::vector<std::string>{"p3", "p2", "p1"}));
    EXPECT_EQ(Cell(1, 6), "5");
    list->RemoveUser(2);
    EXPECT_EQ(order(), (std::vector<std::string>{"p3", "p1"}));
    Add(Player(2, 0, 0, 0, 0));
    EXPECT_EQ(order(), (std::vector<std::string>{"p2", "p3", "p1"}));
    // Each row's data names its own record.
    for (std::uint64_t id : {1, 2, 3}) {
        PlayerRow* record = list->AddUser(id, false);
        EXPECT_EQ(list->List()->GetRowData(record->row).data, record);
        EXPECT_EQ(list->List()->GetRowData(record->row).value, 0);
    }
    // Removed records come back first in, first out; the first of equal nicknames by id.
    PlayerRow* one = list->AddUser(1, false);
    PlayerRow* three = list->AddUser(3, false);
    list->RemoveUser(3);
    list->RemoveUser(1);
    EXPECT_EQ(list->AddUser(7, true), three);
    EXPECT_EQ(list->AddUser(5, true), one);
    // Both users get the nickname "twin". Id 7 was added first, yet the search finds id 5, so the
    // order of the ids decides and not the order of joining. The search reads the records, so no
    // refresh is needed before it.
    PlayerInfo same = Player(7, 0, 0, 0, 0);
    std::strcpy(reinterpret_cast<char*>(same.bytes + 8), "twin");
    list->AddUser(7, false)->SetPlayerInfo(same);
    same.Set<std::uint32_t>(4, 5);
    list->AddUser(5, false)->SetPlayerInfo(same);
    EXPECT_EQ(list->FindUserByName("twin"), one);
    list->RemoveUser(5);
    list->RemoveUser(7);
    // Operations on an id without a row report nothing.
    EXPECT_FALSE(list->RefreshUser(9));
    // A state change for an unknown id must not create a user; the count below stays at 1.
    list->UpdateUser(9, 2);
    EXPECT_EQ(list->UserCount(), 1u);
    EXPECT_EQ(order(), (std::vector<std::string>{"p2"}));
}

// Every cell of the own row is red and stays red through refreshes; others are black with a red
// member cell.
TEST_F(PlayerList, RowColoursSurviveRefreshes) {
    // The own id has 1 in its high half and 2 in its low half. Comparing just the low 32 bits
    // would also paint user 2 red.
    list->SetOwnUserId(0x100000002ull);
    Add(Player(0x100000002ull, 1, 0, 0, 0));
    Add(Player(2, 1, 0, 0, 0));  // the same low half, another user
    Add(Player(0x100000002ull, 2, 0, 0, 0));
    uiListCtrl* l = list->List();
    ListRow* own = list->AddUser(0x100000002ull, false)->row;
    ListRow* other = list->AddUser(2, false)->row;
    for (int c = 0; c < 12; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(l->GetCellTextColor(own, c), 0xFFFF0000u);
        EXPECT_EQ(l->GetCellTextColor(other, c), c == 0 ? 0xFFFF0000u : 0xFF000000u);
    }
}

// The rows shown follow the bars: when the rows or the list's size shrink the range under a
// scrolled bar, the content moves back with the bar, so no row is left out of sight.
TEST_F(PlayerList, AShrinkingRangeTakesTheContentBackWithTheBars) {
    for (std::uint64_t id = 1; id <= 20; ++id) Add(Player(id, 0, 0, 0, 0));
    uiScrollBar* vbar = list->VerticalBar();
    uiScrollBar* hbar = list->HorizontalBar();
    uiListCtrl* l = list->List();
    // A thousand pixels in all, more than the twenty rows need, so the bar stands at its end.
    for (int i = 0; i < 100; ++i) list->OnMouseWheel(0, 0, false);
    const int bottom = vbar->GetRange();
    ASSERT_GT(bottom, 40);
    ASSERT_EQ(l->GetScrollOffset().y, -bottom);
    // Two rows fewer: the range shrinks by 36 and the last row is still at the bottom.
    list->RemoveUser(1);
    list->RemoveUser(2);
    EXPECT_EQ(vbar->GetRange(), bottom - 36);
    EXPECT_EQ(vbar->GetPosition(), bottom - 36);
    EXPECT_EQ(l->GetScrollOffset().y, -(bottom - 36));
    // Down to two rows, which fit: back at the top.
    for (std::uint64_t id = 3; id <= 18; ++id) list->RemoveUser(id);
    EXPECT_EQ(vbar->GetRange(), 0);
    EXPECT_EQ(l->GetScrollOffset().y, 0);
    // A point five pixels into the list and one pixel under the header, in screen coordinates. It
    // hits whichever row is drawn first, which proves that the top row is really in view and not
    // just that the offset reads 0.
    const POINT first{l->GetScreenX() + 5, l->GetScreenY() + l->GetHeaderHeight() + 1};
    EXPECT_EQ(l->RowAtPoint(&first), list->AddUser(20, false)->row) << "the newest row on top";

    // Sideways: scrolled to the right end, then the list is made wider.
    hbar->SetPosition(hbar->GetRange());
    // The position is set by hand, so the notice that the bar moved is sent by hand too; the list
    // shifts its content on that notice.
    list->OnNotify(hbar, NotifyHScroll, hbar->GetPosition(), 0);
    const int right = hbar->GetRange();
    ASSERT_EQ(l->GetScrollOffset().x, -right);
    list->SetListSizeDelta(100, 0);
    EXPECT_EQ(hbar->GetRange(), right - 100);
    EXPECT_EQ(l->GetScrollOffset().x, -(right - 100));
    // The column headers are children of the list and have to move sideways with the rows,
    // otherwise titles and cells would no longer line up.
    EXPECT_EQ(l->GetChild(0)->GetX(), -(right - 100));

    // Clearing brings everything back to the start.
    list->Clear();
    EXPECT_EQ(vbar->GetPosition(), 0);
    EXPECT_EQ(hbar->GetPosition(), 0);
    EXPECT_EQ(l->GetScrollOffset().x, 0);
    EXPECT_EQ(l->GetScrollOffset().y, 0);
    EXPECT_EQ(l->GetChild(0)->GetX(), 0);
}

// Users come, change and go while the list is scrolled and a row is selected: newcomers go on
// top without moving the view, refreshes and state changes keep a row, its place and the
// selection; a leaving row takes the selection with it; who comes back is a fresh black row at
// the top, the own user a red one; a cleared list starts again from its pooled records.
TEST_F(PlayerList, JoinsLeavesAndChangesWhileScrolledAndSelected) {
    uiListCtrl* l = list->List();
    uiScrollBar* vbar = list->VerticalBar();
    // Gives a user's position from the top, or -1 when the user is not in the list. An unknown id
    // makes wanted null, which matches no row because the loop ends at a null row.
    auto place = [&](std::uint64_t id) {
        int i = 0;
        const ListRow* wanted = list->AddUser(id, false) ? list->AddUser(id, false)->row : nullptr;
        for (ListRow* r = l->GetNextRow(nullptr); r; r = l->GetNextRow(r), ++i)
            if (r == wanted) return i;
        return -1;
    };
    // Looks at column 1, because the member cell in column 0 is red for other users too and would
    // tell nothing.
    auto colour = [&](std::uint64_t id) {
        return l->GetCellTextColor(list->AddUser(id, false)->row, 1);
    };
    list->SetOwnUserId(1);
    // The newest row is at the top, so after twenty joins user n stands at place 20 - n, which is
    // 15 for user 5. The own id is set before that, so row 1 is made red.
    for (std::uint64_t id = 1; id <= 20; ++id) Add(Player(id, 0, 0, 0, 0));
    for (int i = 0; i < 3; ++i) list->OnMouseWheel(0, 0, false);
    const int range = vbar->GetRange();
    ASSERT_GT(range, 30);
    ListRow* five = list->AddUser(5, false)->row;
    ASSERT_EQ(l->SelectRow(five), five);
    ASSERT_EQ(place(5), 15);

    // One more row adds 18 to the range but leaves the bar at 30. Places below the newcomer go up
    // by one while the selection stays with its row, since it is tied to the row and not to a
    // place.
    Add(Player(21, 0, 0, 0, 0));
    EXPECT_EQ(vbar->GetRange(), range + 18);
    EXPECT_EQ(vbar->GetPosition(), 30);
    EXPECT_EQ(l->GetScrollOffset().y, -30);
    EXPECT_EQ(place(21), 0);
    EXPECT_EQ(place(5), 16);
    EXPECT_EQ(l->GetSelectedRow(), five);

    // A refresh of the selected row: 4 wins and 1 loss give 5 games and 80.0%. It must change
    // cells only, not the row pointer, the place or the selection.
    PlayerInfo changed = Player(5, 4, 1, 0, 0);
    changed.Set<std::int64_t>(183, 777);
    changed.Set<std::int64_t>(191, 999);
    Add(changed);
    list->UpdateUser(5, 3);
    list->UpdateUser(5, 5);  // an onlooker's readiness: nothing shown
    EXPECT_EQ(Cell(5, 2), "777");
    EXPECT_EQ(Cell(5, 5), "999");
    EXPECT_EQ(Cell(5, 10), "5");
    EXPECT_EQ(Cell(5, 11), "80.0%");
    EXPECT_EQ(place(5), 16);
    EXPECT_EQ(l->GetSelectedRow(), five);
    EXPECT_EQ(list->UserCount(), 21u);
    EXPECT_EQ(l->GetRowCount(), 21);

    EXPECT_TRUE(list->RemoveUser(5));
    EXPECT_EQ(l->GetSelectedRow(), nullptr);
    EXPECT_EQ(vbar->GetRange(), range);
    EXPECT_EQ(vbar->GetPosition(), 30);
    // User 4 stood at place 17 below the newcomer and user 5, and moves up by one once 5 is gone.
    EXPECT_EQ(place(4), 16);

    // The record may come from the pool, where an earlier user's data was. The checks below make
    // sure that neither the wealth of 777 nor the five games from before show up again.
    Add(Player(5, 0, 0, 0, 0));
    EXPECT_EQ(place(5), 0);
    EXPECT_EQ(l->GetSelectedRow(), nullptr);
    EXPECT_EQ(colour(5), 0xFF000000u);
    EXPECT_EQ(Cell(5, 2), "0");
    EXPECT_EQ(Cell(5, 10), "0");
    EXPECT_EQ(Cell(5, 11), "0.0%");

    EXPECT_EQ(colour(1), 0xFFFF0000u);
    list->RemoveUser(1);
    Add(Player(1, 0, 0, 0, 0));
    EXPECT_EQ(place(1), 0);
    EXPECT_EQ(colour(1), 0xFFFF0000u);
    EXPECT_EQ(l->GetRowCount(), 21);

    // A selected row is about to be deleted by the clear, so the list has to drop its pointer to
    // it as well.
    l->SelectRow(list->AddUser(9, false)->row);
    list->Clear();
    EXPECT_EQ(l->GetSelectedRow(), nullptr);
    EXPECT_EQ(vbar->GetPosition(), 0);
    EXPECT_EQ(l->GetScrollOffset().y, 0);
    EXPECT_EQ(list->AddUser(1, false), nullptr);
    Add(Player(30, 2, 0, 0, 0));
    // The own id survives the clear, and 30 is not that id, so its row is black even if its record
    // once belonged to the own user.
    EXPECT_EQ(colour(30), 0xFF000000u);
    EXPECT_EQ(Cell(30, 1), "p30");
    EXPECT_EQ(Cell(30, 10), "2");
    EXPECT_EQ(l->GetRowCount(), 1);
}

TEST(LevelFile, TablesAreReadInFileOrderAsAtoiReadsThresholds) {
    // Thresholds are read up to the first character that is not part of a number, with leading
    // blanks and a plus sign allowed: " 12abc" and "\t+0012x" both give 12, and a missing one
    // gives 0. The "x" element counts because it comes after the first "lv". Cutting 3000000000 to
    // 32 bits would give -1294967296; the expected value is the upper end of the range.
    std::string xml =
        "<level><lv dw=\"一\" jf=\" 12abc\"/><lv dw=\"二\"/>"
        "<x dw=\"三\" jf=\"-5\"/><lv jf=\"3000000000\"/><lv jf=\"-3000000000\"/>"
        "<lv jf=\"99999999999\"/><lv jf=\"\t+0012x\"/></level><zhiwei>";
    for (int i = 0; i < 150; ++i) xml += "<lv dw=\"t\" yz=\"" + std::to_string(i) + "\"/>";
    xml += "</zhiwei>";
    const std::string path = TempFile("levels.xml", xml);
    static LevelEntry levels[kMaxLevels], titles[kMaxLevels];
    int levelCount = -1, titleCount = -1;
    EXPECT_TRUE(LoadGameLevels(path.c_str(), levels, &levelCount, titles, &titleCount));
    ASSERT_EQ(levelCount, 7);
    // Beyond the 32-bit range a threshold is the nearest end of it, never its low bits.
    const std::int64_t thresholds[7] = {12, 0, -5, INT32_MAX, INT32_MIN, INT32_MAX, 12};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(levels[i].threshold, thresholds[i]) << i;
    EXPECT_STREQ(levels[2].name, "三");
    EXPECT_STREQ(levels[3].name, "");
    // Of 150 titles the first 100 are kept, in file order, so the last threshold is 99. The titles
    // take theirs from "yz", the levels from "jf".
    EXPECT_EQ(titleCount, 100);
    EXPECT_EQ(titles[99].threshold, 99);
    std::remove(path.c_str());
    // The file is gone by now. The call fails, and both counts go to 0, so a caller that ignores
    // the result does not go on with the old tables.
    EXPECT_FALSE(LoadGameLevels(path.c_str(), levels, &levelCount, titles, &titleCount));
    EXPECT_EQ(levelCount, 0);
    EXPECT_EQ(titleCount, 0);
}

// Which elements become entries: from the first "lv" on, every element after it; comments,
// elements before it and a table nested below the top level are not read; names are cut at 103
// bytes.
TEST(LevelFile, EntriesStartAtTheFirstLvAndNamesAreCut) {
    const std::string longName(200, 'n');
    // In these cases the loader returns true even when it finds no table, so success means that
    // the file could be read; the counts tell whether there is anything in it.
    const struct {
        const char* what;
        std::string xml;
        int levels, titles;
        std::vector<std::string> names;
    } cases[] = {
        {"elements before the first lv",
         "<level><x dw=\"s\" jf=\"1\"/><lv dw=\"a\" jf=\"2\"/><y dw=\"b\"/></level>",
         2,
         0,
         {"a", "b"}},
        {"a comment between",
         "<level><lv dw=\"a\"/><!-- c --><lv dw=\"b\"/></level><zhiwei/>",
         2,
         0,
         {"a", "b"}},
        {"no lv at all", "<level><x dw=\"s\"/></level><zhiwei><lv dw=\"t\"/></zhiwei>", 0, 1, {}},
        {"nested below the top", "<root><level><lv dw=\"a\"/></level></root>", 0, 0, {}},
        {"a long name",
         "<level><lv dw=\"" + longName + "\" jf=\"3\"/></level>",
         1,
         0,
         {longName.substr(0, 103)}},
        {"names and thresholds missing", "<level><lv/></level>", 1, 0, {""}},
    };
    static LevelEntry levels[kMaxLevels], titles[kMaxLevels];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempFile("levels2.xml", c.xml);
        int levelCount = -1, titleCount = -1;
        EXPECT_TRUE(LoadGameLevels(path.c_str(), levels, &levelCount, titles, &titleCount));
        EXPECT_EQ(levelCount, c.levels);
        EXPECT_EQ(titleCount, c.titles);
        for (std::size_t i = 0; i < c.names.size() && static_cast<int>(i) < levelCount; ++i)
            EXPECT_EQ(std::string(levels[i].name), c.names[i]);
        std::remove(path.c_str());
    }
}

// --- The table view's queue -----------------------------------------------------------------

TEST(ViewQueue, MessagesAreHandledOneAtATimeInOrderFromRecycledRecords) {
    // A message without data is refused before a record is made for it, so both counts stay at 0.
    // Records are created as messages need them, not in advance.
    RecordingView view;
    const std::uint8_t longer[5] = {1, 2, 3, 4, 5}, shorter[2] = {8, 9};
    EXPECT_FALSE(view.QueuePacket(1, longer, 0));
    EXPECT_EQ(view.PendingCount(), 0u);
    EXPECT_EQ(view.FreeCount(), 0u);
    EXPECT_TRUE(view.QueuePacket(1025, longer, 5));
    EXPECT_TRUE(view.QueuePacket(2000, shorter, 2));
    EXPECT_TRUE(view.DispatchOnePacket());
    ASSERT_EQ(view.packets.size(), 1u);
    EXPECT_EQ(view.packets[0].id, 1025);
    EXPECT_TRUE(view.DispatchOnePacket());
    ASSERT_EQ(view.packets.size(), 2u);
    EXPECT_EQ(view.packets[1].data, (std::vector<std::uint8_t>{8, 9}));
    // An empty queue is not an error: the call returns true and handles nothing, so the result
    // does not say whether a message was handled.
    EXPECT_TRUE(view.DispatchOnePacket());  // nothing waiting
    EXPECT_EQ(view.packets.size(), 2u);
    EXPECT_EQ(view.FreeCount(), 2u);
    // A reused record holds nothing of the longer message it held before.
    EXPECT_TRUE(view.QueuePacket(3000, shorter, 1));
    EXPECT_EQ(view.FreeCount(), 1u);
    view.DispatchOnePacket();
    // The first record held five bytes before. The handler is given the new length of 1, so none
    // of the older bytes reach it.
    EXPECT_EQ(view.packets[2].data, (std::vector<std::uint8_t>{8}));
    // More than a record holds is refused.
    std::vector<std::uint8_t> big(PacketRecord::kMaxData + 1, 1);
    EXPECT_FALSE(view.QueuePacket(1, big.data(), static_cast<std::uint16_t>(big.size())));
    EXPECT_TRUE(view.QueuePacket(1, big.data(), PacketRecord::kMaxData));
}

// A message queued while one is handled waits behind the messages queued before it.
TEST(ViewQueue, AMessageQueuedWhileOneIsHandledWaitsItsTurn) {
    // Queues message 3 from within the handling of message 1, before the base class stores message
    // 1. This puts the queue to use while one of its records is still being read.
    struct View : RecordingView {
        bool OnPacket(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) override {
            if (id == 1) {
                const std::uint8_t more[3] = {7, 7, 7};
                QueuePacket(3, more, 3);
            }
            return RecordingView::OnPacket(id, data, length);
        }
    } view;
    const std::uint8_t a[2] = {1, 1}, b[1] = {2};
    view.QueuePacket(1, a, 2);
    view.DispatchOnePacket();
    // Message 3 went into the queue during the dispatch above, so it is ahead of message 2, and
    // the order handled is 1, 3, 2.
    view.QueuePacket(2, b, 1);
    view.DispatchOnePacket();
    view.DispatchOnePacket();
    ASSERT_EQ(view.packets.size(), 3u);
    // Had the record of message 1 been freed before its handler ran, the nested QueuePacket could
    // have taken it and written sevens over the data. The bytes 1, 1 show that it is given back
    // after the handler returns.
    EXPECT_EQ(view.packets[0].data, (std::vector<std::uint8_t>{1, 1}));
    EXPECT_EQ(view.packets[1].id, 3);
    EXPECT_EQ(view.packets[2].id, 2);
}

TEST(ViewQueue, DefaultsAndOwnUser) {
    RecordingView view;
    EXPECT_TRUE(view.QueryExit());
    EXPECT_TRUE(view.InitGame());
    RECT r{1, 2, 3, 4};
    // The rectangle starts with other values, so the default has to write zeros and not merely
    // leave it alone.
    view.GetEmoteRect(SeatRecord{}, &r);
    EXPECT_EQ(r, (RECT{0, 0, 0, 0}));
    EXPECT_EQ(view.GetOwnUserId(), 0u);
    // The low half comes first in the call: 2 and 1 make 0x100000002.
    view.SetOwnUserId(2, 1);
    EXPECT_EQ(view.GetOwnUserId(), (1ull << 32) | 2);
    std::string name(300, 'x');
    view.SetOwnName(name.c_str());
    // The stored name is cut at 255 bytes, with the terminator after them.
    EXPECT_EQ(std::strlen(view.GetOwnName()), 255u);
    // No frame: the forwarders do nothing and give nothing.
    EXPECT_EQ(view.GetFrameButton(1), nullptr);
    EXPECT_EQ(view.AddChatText("x", 1), 0);
}

// Records are taken back from the front of the free list, in the order they were freed.
TEST(ViewQueue, FreedRecordsAreReusedOldestFirst) {
    // Keeps the address of each message's data. The data lies in the queue's record, so equal
    // addresses mean the same record was used again. The pointers are compared and not read, since
    // the bytes behind them change with each reuse.
    struct PointerView : RecordingView {
        bool OnPacket(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) override {
            seen.push_back(data);
            return RecordingView::OnPacket(id, data, length);
        }
        std::vector<const std::uint8_t*> seen;
    } view;
    const std::uint8_t bytes[3] = {1, 2, 3};
    for (std::uint16_t id = 1; id <= 3; ++id) EXPECT_TRUE(view.QueuePacket(id, bytes, 3));
    for (int i = 0; i < 3; ++i) view.DispatchOnePacket();
    ASSERT_EQ(view.seen.size(), 3u);
    for (std::uint16_t id = 4; id <= 6; ++id) EXPECT_TRUE(view.QueuePacket(id, bytes, 1));
    // Three new messages take the three freed records and no others. They must come back in the
    // order they were freed for the addresses to match pair by pair.
    EXPECT_EQ(view.FreeCount(), 0u);
    EXPECT_EQ(view.PendingCount(), 3u);
    for (int i = 0; i < 3; ++i) view.DispatchOnePacket();
    ASSERT_EQ(view.seen.size(), 6u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view.seen[3 + i], view.seen[i]) << i;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(view.packets[i].id, i + 1);
    EXPECT_EQ(view.packets[5].data, (std::vector<std::uint8_t>{1}));
}

TEST(ViewQueue, TheOwnUserStartsEmpty) {
    RecordingView view;
    EXPECT_EQ(view.GetOwnMode(), 0);
    EXPECT_EQ(view.GetOwnSeat(), 0);
    EXPECT_EQ(view.GetSexFlag(), 0);
    EXPECT_STREQ(view.GetOwnName(), "");
    const GameViewBase::TableData noData{};
    const GameViewBase::TableRules noRules{};
    // Compares the raw bytes with a zeroed value, so any field left unset by the constructor would
    // be found wherever it lies.
    EXPECT_EQ(std::memcmp(&view.GetTableData(), &noData, sizeof noData), 0);
    EXPECT_EQ(std::memcmp(&view.GetTableRules(), &noRules, sizeof noRules), 0);
    // The halves are joined as unsigned values. A low half of 0xFFFFFFFF must not spill into the
    // high one by sign extension, and the last case shows that neither half is shifted or swapped.
    const struct {
        std::uint32_t low, high;
        std::uint64_t id;
    } ids[] = {{0xFFFFFFFFu, 0, 0xFFFFFFFFull},
               {0, 0xFFFFFFFFu, 0xFFFFFFFF00000000ull},
               {0x89ABCDEFu, 0x01234567u, 0x0123456789ABCDEFull}};
    for (const auto& c : ids) {
        view.SetOwnUserId(c.low, c.high);
        EXPECT_EQ(view.GetOwnUserId(), c.id);
    }
    view.SetOwnName("张三");
    EXPECT_STREQ(view.GetOwnName(), "张三");
    // A null name is allowed and empties the stored one.
    view.SetOwnName(nullptr);
    EXPECT_STREQ(view.GetOwnName(), "");
    GameViewBase::TableRules rules{};
    // Setting the first and the last byte shows that the whole block is copied and not just its
    // beginning.
    rules.bytes[0] = 7;
    rules.bytes[GameViewBase::kTableRulesSize - 1] = 9;
    view.SetTableRules(rules);
    EXPECT_EQ(view.GetTableRules().bytes[0], 7);
    EXPECT_EQ(view.GetTableRules().bytes[GameViewBase::kTableRulesSize - 1], 9);
    view.SetOwnMode(3);
    view.SetOwnSeat(2);
    view.SetSexFlag(1);
    EXPECT_EQ(view.GetOwnMode(), 3);
    EXPECT_EQ(view.GetOwnSeat(), 2);
    EXPECT_EQ(view.GetSexFlag(), 1);
}

// The default notice is a message box with the caption and the text as given.
TEST_F(FrameTest, TheDefaultNoticeIsAMessageBox) {
    // This view has no frame, so the default notice must work without one. The fixture collects
    // message boxes as "caption: text".
    RecordingView view;
    view.ShowMessage("公告", "今晚维护");
    EXPECT_EQ(boxes, (std::vector<std::string>{"公告: 今晚维护"}));
}

// With a frame, the forwarders give what the frame gives for the same arguments.
TEST_F(FrameTest, TheViewsForwardersGiveTheFramesAnswers) {
    ASSERT_TRUE(StartFrame()) << Log();
    GameViewBase* view = frame->GameView();
    ASSERT_NE(view, nullptr);
    // The range runs past both ends of the valid numbers, so answers for unknown buttons are
    // compared as well.
    for (int i = -1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view->GetFrameButton(i), frame->GetFrameButton(i));
    }
    // Without this, the loop would also pass if both sides gave null for each number. The checks
    // on control 2 and chat frame 14 further down do the same for their loops.
    EXPECT_NE(view->GetFrameButton(1), nullptr);
    for (int id = 0; id <= 16; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(view->FindEditCtrl(id), frame->FindEditCtrl(id));
        EXPECT_EQ(view->FindChatInputFrame(id), frame->FindChatInputFrame(id));
    }
    EXPECT_NE(view->FindEditCtrl(2), nullptr);
    EXPECT_NE(view->FindChatInputFrame(14), nullptr);
    EXPECT_EQ(view->GetEditCtrl(), frame->GetEditCtrl());
    EXPECT_NE(view->GetEditCtrl(), nullptr);
    EXPECT_EQ(view->AddChatText("hello", 1), frame->AddChatText("hello", 1));
}

}  // namespace
}  // namespace frametest

namespace frametest {
namespace {

// Addresses from the server are opened only as web pages.
TEST(WebAddress, OnlyWebPagesAreOpened) {
    const std::pair<const char*, bool> cases[] = {
        {"http://pay.example/", true},  {"HTTPS://shop.example/x?y=1", true},
        {"file:///etc/passwd", false},  {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false}, {"http://a b", false},
        {"http://a\nb", false},         {"", false},
        {"-http://x", false},           {nullptr, false},
    };
    for (const auto& [address, web] : cases)
        EXPECT_EQ(platform::IsWebAddress(address), web) << (address ? address : "(null)");
    // Opening makes the same check itself and returns false without starting anything, so a caller
    // need not ask IsWebAddress first.
    EXPECT_FALSE(platform::OpenWebAddress("file:///etc/passwd"));
}

}  // namespace
}  // namespace frametest
