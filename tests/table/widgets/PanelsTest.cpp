// The settlement and game-info panels, the score history and the small-card rows.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "engine/gfx/GlyphFont.h"
#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiButton.h"
#include "engine/ui/uiTextCtrl.h"
#include "table/HistoryPanels.h"
#include "table/SeatWidgets.h"
#include "table/SettlePanel.h"
#include "table/SmallCards.h"
#include "tests/table/widgets/WidgetFixture.h"

using namespace res;
using namespace ui;

namespace {

int FrameOf(const GUI* g) {
    return g->GetAnimation()->GetCurrentIndex();
}

struct Settlement {
    std::int32_t multiple = 8;
    std::int32_t resultClass = 1;
    SettleFlags flags{};
    std::int32_t sign = 1;
    char names[4][64] = {};
    SettleEntry scores[4] = {};
    SettleEntry silver[4] = {};
    std::int32_t sevens[4] = {};
    std::int32_t eights[4] = {};
    std::int32_t sky[4] = {};
    std::int32_t layout = 0;

    Settlement() {
        std::strcpy(names[0], "east");
        std::strcpy(names[1], "a player with a long name");
        std::memset(names[2], 'x', sizeof names[2]);  // fills the field: no terminator
        std::strcpy(names[3], "north");
    }
    static SettleEntry Entry(std::int64_t v) {
        SettleEntry e;
        std::memcpy(e.bytes, &v, sizeof v);
        return e;
    }
    void ShowOn(SettlePanel& p) const {
        p.Show(multiple, resultClass, flags, sign, names, scores, silver, sevens, eights, sky,
               layout);
    }
};

class PanelsTest : public tabletest::WidgetTest {
protected:
    SettlePanel* MakeSettle() {
        auto* p = new SettlePanel;
        EXPECT_TRUE(
            p->CreateFromAnimation("结算框", res_names::kGameEndPanel, 0, 0, sink, nullptr));
        sink->AddChild(p, 200, 200);
        p->GUI::Show(false);
        return p;
    }
};

TEST_F(PanelsTest, SettlementColumnsFollowTheLayout) {
    SettlePanel* p = MakeSettle();
    EXPECT_FALSE(p->ScoreHead()->IsVisible());
    EXPECT_EQ(p->ScoreHead()->GetWidth(), 39);
    const struct {
        int layout;
        bool score, silver;
        int scoreHeadX, scoreX;
    } cases[] = {{0, true, false, 370, 365},
                 {1, false, true, 370, 365},
                 {2, true, true, 445, 440},
                 {7, true, false, 370, 365},
                 {-1, true, false, 370, 365}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        Settlement s;
        s.layout = c.layout;
        s.ShowOn(*p);
        EXPECT_TRUE(p->IsVisible());
        EXPECT_EQ(p->ScoreHead()->IsVisible(), c.score);
        EXPECT_EQ(p->SilverHead()->IsVisible(), c.silver);
        EXPECT_EQ(p->ScoreHead()->GetX(), c.scoreHeadX);
        EXPECT_EQ(p->ScoreHead()->GetY(), 101);
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(p->ScoreLabel(r)->IsVisible(), c.score);
            EXPECT_EQ(p->SilverLabel(r)->IsVisible(), c.silver);
            EXPECT_EQ(p->ScoreLabel(r)->GetX(), c.scoreX);
            EXPECT_EQ(p->SilverLabel(r)->GetX(), 350);
            EXPECT_EQ(p->ScoreLabel(r)->GetY(), 130 + 20 * r);
        }
    }
}

TEST_F(PanelsTest, TheMultiplierLineKeepsItsBlanks) {
    SettlePanel* p = MakeSettle();
    const struct {
        int resultClass;
        SettleFlags flags;
        const char* line;
    } cases[] = {
        {1, {}, "找朋友×1    "},
        {2, {{1, 0, 0, 0}}, "硬牌×4    绑×2    "},
        {3, {}, ""},
        {0, {{0, 7, 1, 0}}, "清×2    光头×4"},
        {1, {{1, 1, 1, 1}}, "找朋友×1    绑×2    清×2    光头×4"},
        {2, {{0, 0, 1, 0}}, "硬牌×4    光头×4"},
        {-1, {{0, 1, 0, 0}}, "清×2    "},
        {0, {{0, 0, 0, 9}}, ""},  // the fourth flag byte names no multiplier
    };
    for (const auto& c : cases) {
        Settlement s;
        s.resultClass = c.resultClass;
        s.flags = c.flags;
        s.ShowOn(*p);
        EXPECT_STREQ(p->MultiplierLine()->GetText(), c.line);
    }
}

TEST_F(PanelsTest, RowsShowNamesBonusesAndTheLow32BitsOfEachResult) {
    SettlePanel* p = MakeSettle();
    Settlement s;
    s.multiple = -16;
    s.sevens[0] = 2;
    s.eights[1] = 1;
    s.sky[2] = 1;
    s.scores[0] = Settlement::Entry(-40);
    s.scores[1] = Settlement::Entry((std::int64_t{5} << 32) | 30);  // high half not shown
    s.silver[3] = Settlement::Entry(1234567);
    s.layout = 2;
    s.ShowOn(*p);
    EXPECT_STREQ(p->TotalLabel()->Text()->GetText(), "-16");
    EXPECT_STREQ(p->BonusText(0, 0)->GetText(), "7喜×6");
    EXPECT_EQ(FrameOf(p->BonusIcon(0, 0)), 1);
    EXPECT_STREQ(p->BonusText(0, 1)->GetText(), "8喜×0");
    EXPECT_EQ(FrameOf(p->BonusIcon(0, 1)), 0);
    EXPECT_STREQ(p->BonusText(1, 1)->GetText(), "8喜×6");
    EXPECT_STREQ(p->BonusText(2, 2)->GetText(), "天炸×3");
    EXPECT_EQ(p->BonusIcon(2, 2)->GetX(), 140 + 130);
    EXPECT_EQ(p->BonusIcon(2, 2)->GetY(), 130 + 40 - 3);
    EXPECT_EQ(p->BonusText(2, 2)->GetX(), 160 + 130);
    EXPECT_STREQ(p->ScoreLabel(0)->Text()->GetText(), "-40");
    EXPECT_STREQ(p->ScoreLabel(1)->Text()->GetText(), "30");
    EXPECT_STREQ(p->SilverLabel(3)->Text()->GetText(), "1234567");
    EXPECT_STREQ(p->NameLabel(0)->Text()->GetText(), "east");
    EXPECT_EQ(std::strlen(p->NameLabel(2)->Text()->GetText()), 64u);  // a full field, cut
    // Each name label stands at x = the name's length in bytes - 20: "east" 4, "a player with
    // a long name" 25, a full field of 64, "north" 5.
    const int nameX[4] = {-16, 5, 44, -15};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const TextLabel* name = p->NameLabel(r);
        EXPECT_EQ(name->GetX(), nameX[r]);
        EXPECT_EQ(name->GetWidth(), 150);
        EXPECT_EQ(name->GetY(), 130 + 20 * r);
    }
    // The next settlement places each name by its own length again; an empty seat at -20,
    // "张三" (4 bytes) at -16.
    Settlement next;
    next.names[1][0] = '\0';
    std::strcpy(next.names[3], "张三");
    next.ShowOn(*p);
    EXPECT_EQ(p->NameLabel(1)->GetX(), -20);
    EXPECT_EQ(p->NameLabel(3)->GetX(), -16);
    EXPECT_EQ(p->NameLabel(0)->GetX(), -16);
}

TEST_F(PanelsTest, NumbersShowTheirSignAndFullRange) {
    SettlePanel* p = MakeSettle();
    const struct {
        std::int32_t multiple;
        std::int64_t score, silver;
        const char *total, *scoreText, *silverText;
    } cases[] = {
        {0, 0, 0, "0", "0", "0"},
        {1, -1, 1, "1", "-1", "1"},
        {-1, 0xFFFFFFFF, 0x7FFFFFFF, "-1", "-1", "2147483647"},
        {INT32_MIN, 0x80000000, std::int64_t{-1} << 32, "-2147483648", "-2147483648", "0"},
        {INT32_MAX, -2147483647, 0x1234500000064, "2147483647", "-2147483647", "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        Settlement s;
        s.layout = 2;  // both columns
        s.multiple = c.multiple;
        for (int r = 0; r < 3; ++r) {
            s.scores[r] = Settlement::Entry(c.score);
            s.silver[r] = Settlement::Entry(c.silver);
        }
        // The last row has figures of its own: rows and columns cannot be mixed up.
        s.scores[3] = Settlement::Entry(-300);
        s.silver[3] = Settlement::Entry(700);
        s.ShowOn(*p);
        EXPECT_STREQ(p->TotalLabel()->Text()->GetText(), c.total);
        for (int r = 0; r < 3; ++r) {
            EXPECT_STREQ(p->ScoreLabel(r)->Text()->GetText(), c.scoreText) << r;
            EXPECT_STREQ(p->SilverLabel(r)->Text()->GetText(), c.silverText) << r;
        }
        EXPECT_STREQ(p->ScoreLabel(3)->Text()->GetText(), "-300");
        EXPECT_STREQ(p->SilverLabel(3)->Text()->GetText(), "700");
    }
}

TEST_F(PanelsTest, BonusCountsAreMultipliedAndMarked) {
    SettlePanel* p = MakeSettle();
    // Sevens count 3 each, eights 6, sky bombs 3; a count of 0 or below is no bonus.
    const struct {
        std::int32_t count;
        const char *seven, *eight, *sky;
        int frame;
    } cases[] = {
        {0, "7喜×0", "8喜×0", "天炸×0", 0},
        {-2, "7喜×0", "8喜×0", "天炸×0", 0},
        {1, "7喜×3", "8喜×6", "天炸×3", 1},
        {2, "7喜×6", "8喜×12", "天炸×6", 1},
        {255, "7喜×765", "8喜×1530", "天炸×765", 1},
        // The products of the largest counts do not fit 32 bits; they show in full.
        {INT32_MAX, "7喜×6442450941", "8喜×12884901882", "天炸×6442450941", 1},
        {INT32_MIN, "7喜×0", "8喜×0", "天炸×0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Settlement s;
        // Row 1 has the count in every column; the others none.
        s.sevens[1] = s.eights[1] = s.sky[1] = c.count;
        s.ShowOn(*p);
        EXPECT_STREQ(p->BonusText(1, 0)->GetText(), c.seven);
        EXPECT_STREQ(p->BonusText(1, 1)->GetText(), c.eight);
        EXPECT_STREQ(p->BonusText(1, 2)->GetText(), c.sky);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(FrameOf(p->BonusIcon(1, k)), c.frame) << k;
        for (int r : {0, 2, 3})
            for (int k = 0; k < 3; ++k) EXPECT_EQ(FrameOf(p->BonusIcon(r, k)), 0) << r << k;
        EXPECT_STREQ(p->BonusText(0, 1)->GetText(), "8喜×0");
        EXPECT_STREQ(p->BonusText(3, 2)->GetText(), "天炸×0");
    }
    // A second settlement without bonuses clears the marks of the first.
    Settlement none;
    none.ShowOn(*p);
    EXPECT_STREQ(p->BonusText(1, 1)->GetText(), "8喜×0");
    EXPECT_EQ(FrameOf(p->BonusIcon(1, 1)), 0);
}

TEST_F(PanelsTest, NamesGoToTheirRowsAndAreReplacedByTheNext) {
    SettlePanel* p = MakeSettle();
    Settlement s;
    std::memset(s.names[2], 0, sizeof s.names[2]);
    std::memset(s.names[2], 'y', 63);  // the longest name with its terminator
    s.names[1][0] = '\0';              // an empty seat
    s.ShowOn(*p);
    EXPECT_STREQ(p->NameLabel(0)->Text()->GetText(), "east");
    EXPECT_STREQ(p->NameLabel(1)->Text()->GetText(), "");
    EXPECT_EQ(std::string(p->NameLabel(2)->Text()->GetText()), std::string(63, 'y'));
    EXPECT_STREQ(p->NameLabel(3)->Text()->GetText(), "north");
    Settlement next;
    std::strcpy(next.names[0], "张三");
    next.ShowOn(*p);
    EXPECT_STREQ(p->NameLabel(0)->Text()->GetText(), "张三");
    EXPECT_STREQ(p->NameLabel(1)->Text()->GetText(), "a player with a long name");
}

TEST_F(PanelsTest, TheSignTakesOnlyWonOrLostAndOkClosesThePanel) {
    SettlePanel* p = MakeSettle();
    EXPECT_EQ(p->Sign()->GetX(), (p->GetWidth() - p->Sign()->GetWidth()) / 2);
    EXPECT_EQ(p->Sign()->GetY(), -p->Sign()->GetHeight() / 2);
    EXPECT_EQ(p->Ok()->GetY() + p->Ok()->GetHeight(), p->GetHeight() - 10);
    Settlement s;
    s.sign = 1;
    s.ShowOn(*p);
    EXPECT_EQ(FrameOf(p->Sign()), 1);
    s.sign = 5;
    s.ShowOn(*p);
    EXPECT_EQ(FrameOf(p->Sign()), 1);
    s.sign = 0;
    s.ShowOn(*p);
    EXPECT_EQ(FrameOf(p->Sign()), 0);
    TakeSounds();
    ClickOn(p->Ok());
    const auto r = sink->Take(NotifyDialogResult);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].sender, p);
    EXPECT_EQ(r[0].p1, 1);
    EXPECT_EQ(r[0].p2, 0);
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(TakeSounds(), 1);
}

TEST_F(PanelsTest, TheInfoPanelStacksItsStripsByMode) {
    auto* info = new GameInfoPanel(font12);
    ASSERT_TRUE(info->Create("游戏信息", 1, 1, sink, nullptr));
    sink->AddChild(info, 10, 10);
    info->SetA(3);
    info->SetB(100);
    info->SetC(-5);
    EXPECT_STREQ(info->NumberC()->GetText(), "-5");
    const int h1 = info->Background(1)->GetHeight(), h2 = info->Background(2)->GetHeight(),
              h3 = info->Background(3)->GetHeight();
    const struct {
        int mode;
        std::set<int> strips;
        std::string numbers;
        int height;
        int yA, yB, yC, yCard;
    } cases[] = {
        {0, {1}, "B", h1, -1, 7, -1, -1},
        {1, {2}, "C", h2, -1, -1, 7, -1},
        {2, {2, 1}, "CB", h2 + 1 + h1, -1, 32, 7, -1},
        {3, {1, 3}, "BA", h1 + 1 + h3, 30, 7, -1, 52},
        {4, {2, 3}, "CA", h2 + 1 + h3, 30, -1, 7, 52},
        {5, {2, 1, 3}, "CBA", h2 + h1 + h3 + 2, 55, 32, 7, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        info->SetMode(c.mode);
        EXPECT_TRUE(info->IsVisible());
        EXPECT_EQ(info->GetHeight(), c.height);
        for (int s = 1; s <= 3; ++s)
            EXPECT_EQ(info->Background(s)->IsVisible(), c.strips.count(s) == 1);
        const struct {
            char name;
            const uiTextCtrl* text;
            int y;
        } numbers[] = {{'A', info->NumberA(), c.yA},
                       {'B', info->NumberB(), c.yB},
                       {'C', info->NumberC(), c.yC}};
        for (const auto& n : numbers) {
            EXPECT_EQ(n.text->IsVisible(), c.numbers.find(n.name) != std::string::npos) << n.name;
            if (n.y >= 0) {
                EXPECT_EQ(n.text->GetY(), n.y) << n.name;
                EXPECT_EQ(n.text->GetX(), 120) << n.name;
            }
        }
        EXPECT_EQ(info->SmallCard()->IsVisible(), c.yCard >= 0);
        if (c.yCard >= 0) {
            EXPECT_EQ(info->SmallCard()->GetY(), c.yCard);
        }
    }
    // The top strip comes first, one pixel above the next.
    info->SetMode(5);
    EXPECT_EQ(info->Background(2)->GetY(), 0);
    EXPECT_EQ(info->Background(1)->GetY(), h2 + 1);
    EXPECT_EQ(info->Background(3)->GetY(), h2 + h1 + 2);
    EXPECT_EQ(info->GetWidth(), info->Background(2)->GetWidth());
    // The numbers and the card lie over the strips.
    for (const GUI* front :
         {static_cast<const GUI*>(info->NumberA()), static_cast<const GUI*>(info->NumberB()),
          static_cast<const GUI*>(info->NumberC()), static_cast<const GUI*>(info->SmallCard())})
        for (int s = 1; s <= 3; ++s)
            EXPECT_GT(info->GetChildIndex(front), info->GetChildIndex(info->Background(s)));
    info->SetSmallCard(53);
    EXPECT_EQ(FrameOf(info->SmallCard()), 52);
    EXPECT_TRUE(info->SmallCard()->IsVisible());
    EXPECT_EQ(info->SmallCard()->GetWidth(), 23);
    EXPECT_EQ(info->SmallCard()->GetHeight(), 31);
    for (std::uint8_t id : {std::uint8_t{55}, std::uint8_t{0}}) {
        info->SetMode(5);
        info->SetSmallCard(id);
        EXPECT_FALSE(info->SmallCard()->IsVisible());
    }
    // A called card in a mode without one takes its frame but stays hidden.
    info->SetMode(0);
    info->SetSmallCard(14);
    EXPECT_EQ(FrameOf(info->SmallCard()), 13);
    EXPECT_FALSE(info->SmallCard()->IsVisible());
    EXPECT_EQ(info->GetWidth(), info->Background(1)->GetWidth());
    info->SetMode(9);  // only shows the panel and stores the mode
    EXPECT_EQ(info->GetMode(), 9);
}

// Every mode worked out by hand from the pack's strip animation (image size 160 x 24 for all
// three strips), visited out of order so that no place is left over from the mode before:
// strips stacked from y 0 with one pixel between them, the panel as wide as its top strip
// and as high as the stack, the numbers and the card at x 120.
TEST_F(PanelsTest, EachInfoModePlacesEveryMemberExactly) {
    auto* info = new GameInfoPanel(font16);
    ASSERT_TRUE(info->Create("游戏信息", 1, 1, sink, nullptr));
    sink->AddChild(info, 3, 3);
    info->SetA(7);
    info->SetB(-250);
    info->SetC(12345);
    struct Mode {
        int height;
        int strip[3];   // y of backgrounds 1, 2 and 3; -1 hidden
        int number[3];  // y of numbers A, B and C; -1 hidden
        int card;       // y of the small card; -1 hidden
    };
    const Mode modes[6] = {
        {24, {0, -1, -1}, {-1, 7, -1}, -1}, {24, {-1, 0, -1}, {-1, -1, 7}, -1},
        {49, {25, 0, -1}, {-1, 32, 7}, -1}, {49, {0, -1, 25}, {30, 7, -1}, 52},
        {49, {-1, 0, 25}, {30, -1, 7}, 52}, {74, {25, 0, 50}, {55, 32, 7}, 77},
    };
    const uiTextCtrl* numbers[3] = {info->NumberA(), info->NumberB(), info->NumberC()};
    const char* texts[3] = {"7", "-250", "12345"};
    for (int mode : {5, 0, 3, 1, 4, 2, 5, 3, 0, 4, 1}) {
        SCOPED_TRACE(mode);
        info->SetMode(mode);
        const Mode& m = modes[mode];
        EXPECT_EQ(info->GetMode(), mode);
        EXPECT_EQ(info->GetWidth(), 160);
        EXPECT_EQ(info->GetHeight(), m.height);
        for (int s = 0; s < 3; ++s) {
            const GUI* strip = info->Background(s + 1);
            EXPECT_EQ(strip->IsVisible(), m.strip[s] >= 0) << "strip " << s + 1;
            if (m.strip[s] >= 0) {
                EXPECT_EQ(strip->GetX(), 0) << "strip " << s + 1;
                EXPECT_EQ(strip->GetY(), m.strip[s]) << "strip " << s + 1;
            }
        }
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE(texts[n]);
            EXPECT_EQ(numbers[n]->IsVisible(), m.number[n] >= 0);
            EXPECT_STREQ(numbers[n]->GetText(), texts[n]);
            // Each number sizes itself to its text in the panel's own font.
            EXPECT_EQ(numbers[n]->GetWidth(), gfx::MeasureXFontText(font16, texts[n]).cx);
            if (m.number[n] >= 0) {
                EXPECT_EQ(numbers[n]->GetX(), 120);
                EXPECT_EQ(numbers[n]->GetY(), m.number[n]);
            }
        }
        EXPECT_EQ(info->SmallCard()->IsVisible(), m.card >= 0);
        if (m.card >= 0) {
            EXPECT_EQ(info->SmallCard()->GetX(), 120);
            EXPECT_EQ(info->SmallCard()->GetY(), m.card);
        }
    }
    // A game ends and the next starts: the called card is cleared (hidden, the mode stays),
    // the table is cleared (both base numbers 0) and the seats are reset to the rule mode.
    info->SetMode(5);
    info->SetSmallCard(40);
    EXPECT_TRUE(info->SmallCard()->IsVisible());
    info->SetSmallCard(0);
    EXPECT_FALSE(info->SmallCard()->IsVisible());
    EXPECT_EQ(info->GetMode(), 5);
    info->SetB(0);
    info->SetC(0);
    info->SetMode(2);
    EXPECT_FALSE(info->SmallCard()->IsVisible());
    EXPECT_FALSE(info->NumberA()->IsVisible());
    EXPECT_STREQ(info->NumberB()->GetText(), "0");
    EXPECT_STREQ(info->NumberC()->GetText(), "0");
    EXPECT_EQ(info->GetHeight(), 49);
    // The next called card is known: its picture shows with the mode that has one.
    info->SetSmallCard(27);
    EXPECT_FALSE(info->SmallCard()->IsVisible());
    info->SetMode(5);
    EXPECT_TRUE(info->SmallCard()->IsVisible());
    EXPECT_EQ(FrameOf(info->SmallCard()), 26);
    // A mode outside 0-5 leaves every member where the last mode put it; resizing in it
    // moves nothing.
    info->SetMode(-1);
    info->SetSize(30, 30);
    EXPECT_EQ(info->GetMode(), -1);
    EXPECT_EQ(info->NumberA()->GetY(), 55);
    EXPECT_EQ(info->SmallCard()->GetY(), 77);
    EXPECT_TRUE(info->Background(3)->IsVisible());
    // Resizing in a mode places the members again.
    info->SetMode(3);
    info->NumberA()->MoveTo(0, 0);
    info->SetSize(200, 200);
    EXPECT_EQ(info->NumberA()->GetX(), 120);
    EXPECT_EQ(info->NumberA()->GetY(), 30);
}

class HistoryTest : public tabletest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        box = new HistoryBox;
        ASSERT_TRUE(box->Create("历史记录框", 242, 108, sink, nullptr));
        box->EnableInput(false);
        sink->AddChild(box, 700, 40);
    }
    int Frames(int limit) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (!box->IsSliding()) return i;
        }
        return -1;
    }
    HistoryBox* box = nullptr;
};

TEST_F(HistoryTest, FillPacksThePresentPlayersFromTheTop) {
    char names[4][64] = {};
    std::strcpy(names[1], "second");
    std::memset(names[3], 'z', sizeof names[3]);
    const std::int32_t last[4] = {1, -12, 3, 40};
    const std::int32_t totals[4] = {5, -300, 7, 0};
    box->Fill(names, last, totals);
    ScoreHistoryPanel* sheet = box->Sheet();
    EXPECT_STREQ(sheet->NameLabel(0)->Text()->GetText(), "second");
    EXPECT_STREQ(sheet->LastLabel(0)->Text()->GetText(), "-12");
    EXPECT_STREQ(sheet->TotalLabel(0)->Text()->GetText(), "-300");
    EXPECT_EQ(std::strlen(sheet->NameLabel(1)->Text()->GetText()), 64u);
    EXPECT_STREQ(sheet->TotalLabel(1)->Text()->GetText(), "0");
    for (int r = 2; r < 4; ++r) {
        EXPECT_STREQ(sheet->NameLabel(r)->Text()->GetText(), "");
        EXPECT_STREQ(sheet->LastLabel(r)->Text()->GetText(), "");
    }
    EXPECT_EQ(sheet->TotalLabel(3)->GetX(), 113);
    EXPECT_EQ(sheet->LastLabel(3)->GetY(), 30 + 60);
    EXPECT_EQ(sheet->NameLabel(0)->Text()->GetTextColor(), 0xFF000000u);
}

// A name of 32 double-byte characters fills its 64-byte field without a terminator; it is
// kept whole, centred on its 100-pixel label and drawn only inside it. The figures at the
// ends of the 32-bit range keep their sign.
TEST_F(HistoryTest, ALongDoubleByteNameIsKeptWholeAndDrawnOnlyInItsLabel) {
    char names[4][64] = {};
    for (int i = 0; i < 64; i += 2) std::memcpy(names[2] + i, "汉", 2);
    const std::int32_t last[4] = {0, 0, INT32_MIN, 0};
    const std::int32_t totals[4] = {0, 0, INT32_MAX, 0};
    box->Fill(names, last, totals);
    ScoreHistoryPanel* sheet = box->Sheet();
    const std::string name(names[2], 64);
    EXPECT_EQ(sheet->NameLabel(0)->Text()->GetText(), name);
    EXPECT_STREQ(sheet->LastLabel(0)->Text()->GetText(), "-2147483648");
    EXPECT_STREQ(sheet->TotalLabel(0)->Text()->GetText(), "2147483647");
    EXPECT_EQ(sheet->NameLabel(0)->GetWidth(), 100);
    EXPECT_EQ(sheet->NameLabel(0)->GetHeight(), 12);
    for (int r = 1; r < 4; ++r) EXPECT_STREQ(sheet->NameLabel(r)->Text()->GetText(), "");
    box->Slide(true);
    for (int i = 0; i < 22; ++i) Frame();
    const SIZE size = gfx::MeasureXFontText(font12, name.c_str());
    ASSERT_GT(size.cx, 100);
    int drawn = 0;
    for (const auto& t : uitest::CurrentPainter()->texts) {
        if (t.text != name) continue;
        ++drawn;
        // Label at (10, 30) in the sheet at (700, 40): centred, it overhangs both ends.
        EXPECT_EQ(t.x, 710 + (100 - size.cx) / 2);
        EXPECT_GE(t.clip.left, 710);
        EXPECT_LE(t.clip.right, 810);
        EXPECT_GE(t.clip.top, 70);
        EXPECT_LE(t.clip.bottom, 82);
    }
    EXPECT_GT(drawn, 0);
}

TEST_F(HistoryTest, TheSheetSlidesInAndOutAndHidesOnlyWhenClosed) {
    ScoreHistoryPanel* sheet = box->Sheet();
    EXPECT_EQ(sheet->GetY(), -108);
    box->Slide(true);
    EXPECT_TRUE(sheet->IsVisible());
    EXPECT_EQ(Frames(40), 22);  // 20 steps of 108 / 20, the remainder, the closing step
    EXPECT_EQ(sheet->GetY(), 0);
    EXPECT_TRUE(sheet->IsVisible());
    box->Slide(false);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(sheet->IsVisible());
    EXPECT_LT(sheet->GetY(), 0);
    // Reopening midway turns back without hiding.
    box->Slide(true);
    Frames(40);
    EXPECT_TRUE(sheet->IsVisible());
    EXPECT_EQ(sheet->GetY(), 0);
    box->Slide(false);
    EXPECT_GT(Frames(40), 0);
    EXPECT_EQ(sheet->GetY(), -100);
    EXPECT_FALSE(sheet->IsVisible());
    EXPECT_TRUE(sink->Take(NotifyMoveDone).empty());  // the box keeps its sheet's moves
}

TEST_F(HistoryTest, EachSlideStepsEquallyAndThenTakesItsRemainder) {
    ScoreHistoryPanel* sheet = box->Sheet();
    // Each row: the slide, the frames it runs, the sheet's y after each of them. Opening
    // from -108 goes 5 a frame (108 / 20) and then the 8 left over; closing from 0 goes
    // 5 a frame to -100 with nothing left over; turning back down from -50 goes 2 a frame
    // (50 / 20) and then the 10 left over.
    const struct {
        bool open;
        int frames;
        std::vector<int> ys;
    } cases[] = {
        {true, 22, {-103, -98, -93, -88, -83, -78, -73, -68, -63, -58, -53,
                    -48,  -43, -38, -33, -28, -23, -18, -13, -8,  0,   0}},
        {false, 10, {-5, -10, -15, -20, -25, -30, -35, -40, -45, -50}},
        {true, 22, {-48, -46, -44, -42, -40, -38, -36, -34, -32, -30, -28,
                    -26, -24, -22, -20, -18, -16, -14, -12, -10, 0,   0}},
        {false, 21, {-5,  -10, -15, -20, -25, -30, -35, -40, -45,  -50, -55,
                     -60, -65, -70, -75, -80, -85, -90, -95, -100, -100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open ? "opening" : "closing");
        box->Slide(c.open);
        for (int i = 0; i < c.frames; ++i) {
            Frame();
            EXPECT_EQ(sheet->GetY(), c.ys[static_cast<std::size_t>(i)]) << "frame " << i + 1;
            EXPECT_EQ(sheet->GetX(), 0);
        }
    }
    // The closing step of the last slide came with its final frame: the slide is over and
    // the sheet is hidden.
    EXPECT_FALSE(box->IsSliding());
    EXPECT_FALSE(sheet->IsVisible());
}

// Slides from every resting place, the ones the buttons never ask for included: each ends
// (so the table's buttons are not locked) and leaves the sheet where it belongs. A closing
// from the first place (-108) moves 0 a frame for 20 frames and then the 8 left over.
TEST_F(HistoryTest, EverySlideEndsFromEveryRestingPlace) {
    ScoreHistoryPanel* sheet = box->Sheet();
    const struct {
        const char* name;
        bool open;
        int frames;  // until the slide has ended
        int yFirst;  // after the first frame
        int yEnd;
        bool visible;
    } cases[] = {
        {"closing before any opening", false, 22, -108, -100, false},
        {"closing when closed", false, 1, -100, -100, false},
        {"opening from closed", true, 21, -95, 0, true},
        {"opening when open", true, 1, 0, 0, true},
        {"closing from open", false, 21, -5, -100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->Slide(c.open);
        EXPECT_TRUE(box->IsSliding());
        EXPECT_EQ(box->IsOpen(), c.open);
        int frames = 0, yFirst = 0;
        while (box->IsSliding() && frames < 40) {
            Frame();
            if (++frames == 1) yFirst = sheet->GetY();
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(yFirst, c.yFirst);
        EXPECT_EQ(sheet->GetY(), c.yEnd);
        EXPECT_EQ(sheet->IsVisible(), c.visible);
    }
}

TEST_F(HistoryTest, TheBoxClipsTheSheetToItsOwnRectangle) {
    auto* painter = uitest::CurrentPainter();
    Frame();
    for (const auto& t : painter->texts) EXPECT_NE(t.text, "玩家昵称");  // closed: hidden
    box->Slide(true);
    for (int i = 0; i < 22; ++i) Frame();
    bool sheetDrawn = false;
    for (const auto& t : painter->texts)
        if (t.text == "玩家昵称") {
            sheetDrawn = true;
            // Measured in the painter's font once attached: the head has room for its text.
            EXPECT_GT(t.clip.right - t.clip.left, 40);
            EXPECT_EQ(t.painterClip.left, 700);
            EXPECT_EQ(t.painterClip.top, 40);
            EXPECT_EQ(t.painterClip.right, 700 + 242);
            EXPECT_EQ(t.painterClip.bottom, 40 + 108);
        }
    EXPECT_TRUE(sheetDrawn);
}

// The sheet's members in order, with their names, places and sizes.
TEST_F(HistoryTest, TheSheetHoldsHeadsAndFourRowsOfLabels) {
    const ScoreHistoryPanel* sheet = box->Sheet();
    EXPECT_STREQ(sheet->GetName(), "历史框");
    EXPECT_EQ(sheet->GetParent(), box);
    EXPECT_EQ(sheet->GetWidth(), 242);
    EXPECT_EQ(sheet->GetHeight(), 108);
    const struct {
        const char* name;
        int x, y;
        const char* text;  // sized to it in the painter's font
    } heads[] = {{"文本层", 35, 12, "玩家昵称"},
                 {"文本层", 125, 12, "总输赢"},
                 {"文本层", 180, 12, "上局输赢"}};
    ASSERT_EQ(sheet->GetChildCount(), 3u + 12u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(heads[i].text);
        const auto* head = dynamic_cast<const uiTextCtrl*>(sheet->GetChild(i));
        ASSERT_NE(head, nullptr);
        EXPECT_STREQ(head->GetName(), heads[i].name);
        EXPECT_EQ(head->GetX(), heads[i].x);
        EXPECT_EQ(head->GetY(), heads[i].y);
        EXPECT_STREQ(head->GetText(), heads[i].text);
        const SIZE size = gfx::MeasureXFontText(font12, heads[i].text);
        EXPECT_EQ(head->GetWidth(), size.cx);
        EXPECT_EQ(head->GetHeight(), size.cy);
        EXPECT_EQ(head->GetTextColor(), 0xFF000000u);
        EXPECT_FALSE(head->IsInputEnabled());
    }
    const struct {
        const char* name;
        int x, w;
    } columns[] = {{"名字", 10, 100}, {"总得分", 113, 60}, {"上一局得分", 185, 40}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(std::string(columns[c].name) + " row " + std::to_string(r));
            const GUI* label = sheet->GetChild(3 + 4 * c + r);
            EXPECT_STREQ(label->GetName(), columns[c].name);
            EXPECT_EQ(label->GetX(), columns[c].x);
            EXPECT_EQ(label->GetY(), 30 + 20 * r);
            EXPECT_EQ(label->GetWidth(), columns[c].w);
            EXPECT_EQ(label->GetHeight(), 12);
            EXPECT_FALSE(label->IsInputEnabled());
        }
    EXPECT_EQ(sheet->GetChild(3), sheet->NameLabel(0));
    EXPECT_EQ(sheet->GetChild(7), sheet->TotalLabel(0));
    EXPECT_EQ(sheet->GetChild(14), sheet->LastLabel(3));
}

// Every fill starts from empty rows: what an earlier fill showed does not stay behind.
TEST_F(HistoryTest, EachFillReplacesEveryRow) {
    ScoreHistoryPanel* sheet = box->Sheet();
    const struct {
        const char* name;
        std::vector<const char*> names;  // "" for an empty seat
        std::int32_t last[4], totals[4];
        // Per row: name, total, last; "" for an empty row.
        std::vector<std::array<const char*, 3>> rows;
    } cases[] = {
        {"all four",
         {"a", "b", "c", "d"},
         {1, 2, 3, 4},
         {10, 20, 30, 40},
         {{"a", "10", "1"}, {"b", "20", "2"}, {"c", "30", "3"}, {"d", "40", "4"}}},
        {"only players 1 and 3",
         {"a", "", "c", ""},
         {-5, 9, 0, 9},
         {INT32_MIN, 9, INT32_MAX, 9},
         {{"a", "-2147483648", "-5"}, {"c", "2147483647", "0"}, {"", "", ""}, {"", "", ""}}},
        {"only the last player",
         {"", "", "", "zed"},
         {7, 7, 7, -1},
         {7, 7, 7, -100},
         {{"zed", "-100", "-1"}, {"", "", ""}, {"", "", ""}, {"", "", ""}}},
        {"nobody",
         {"", "", "", ""},
         {1, 2, 3, 4},
         {1, 2, 3, 4},
         {{"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char names[4][64] = {};
        for (int p = 0; p < 4; ++p) std::strcpy(names[p], c.names[p]);
        box->Fill(names, c.last, c.totals);
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            EXPECT_STREQ(sheet->NameLabel(r)->Text()->GetText(), c.rows[r][0]);
            EXPECT_STREQ(sheet->TotalLabel(r)->Text()->GetText(), c.rows[r][1]);
            EXPECT_STREQ(sheet->LastLabel(r)->Text()->GetText(), c.rows[r][2]);
        }
    }
}

// Only the end of the sheet's own move ends a slide; a fill in the middle changes nothing;
// the end of a slide marks the box's rectangle dirty.
TEST_F(HistoryTest, OnlyTheSheetsMoveDoneEndsASlide) {
    ScoreHistoryPanel* sheet = box->Sheet();
    box->Slide(true);
    Frame();
    auto* other = new GUI;
    ASSERT_TRUE(other->Create("other", 10, 10, sink, nullptr));
    sink->AddChild(other, 0, 0);
    EXPECT_EQ(box->OnNotify(other, NotifyMoveDone, 0, 0), 0);
    EXPECT_EQ(box->OnNotify(sheet, NotifyAnimationDone, 0, 0), 0);
    EXPECT_EQ(box->OnNotify(sheet, NotifyButtonClick, 0, 0), 0);
    EXPECT_TRUE(box->IsSliding());
    const char names[4][64] = {"p"};
    const std::int32_t zero[4] = {};
    box->Fill(names, zero, zero);
    EXPECT_TRUE(box->IsSliding());
    EXPECT_TRUE(box->IsOpen());
    EXPECT_EQ(sheet->GetY(), -103);
    box->Slide(false);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_TRUE(box->IsSliding());
    // A move done from another element while closing does not hide the sheet either.
    EXPECT_EQ(box->OnNotify(other, NotifyMoveDone, 0, 0), 0);
    EXPECT_TRUE(sheet->IsVisible());
    EXPECT_TRUE(box->IsSliding());
    auto* painter = uitest::CurrentPainter();
    EXPECT_GT(Frames(40), 0);
    EXPECT_FALSE(sheet->IsVisible());
    EXPECT_EQ(sheet->GetY(), -100);
    // A move done of the sheet when nothing slides: closed stays closed.
    painter->TakeDirty();
    EXPECT_EQ(box->OnNotify(sheet, NotifyMoveDone, 0, 0), 0);
    bool boxDirty = false;
    for (const RECT& r : painter->TakeDirty())
        if (r.left <= 700 && r.top <= 40 && r.right >= 942 && r.bottom >= 148) boxDirty = true;
    EXPECT_TRUE(boxDirty);
    EXPECT_FALSE(box->IsSliding());
    EXPECT_FALSE(sheet->IsVisible());
    EXPECT_EQ(sink->Take(NotifyMoveDone).size(), 0u);
}

TEST_F(PanelsTest, SmallCardRowsLayTheirCardsOutInRows) {
    auto* row = new SmallCardRow;
    ASSERT_TRUE(row->Create("row", 10, 10, sink, nullptr));
    sink->AddChild(row, 0, 0);
    const struct {
        const char* name;
        std::vector<CardId> ids;
        std::uint32_t perRow;
        int width, height;  // in card sizes; -1 keeps the size
        std::uint32_t cards;
    } cases[] = {
        {"27 by 7", {}, 7, 7, 4, 27},
        {"5 by 5 starts a new row", {1, 2, 3, 4, 5}, 5, 5, 2, 5},
        {"short row", {1, 2, 3}, 5, 3, 1, 3},
        {"face-down and invalid ids leave no gap", {1, 55, 0, 2, 60, 3}, 7, 3, 1, 3},
        {"per row 0 counts as 1", {1, 2}, 0, 1, 3, 2},
        {"9 by 7: a full row and two", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 7, 7, 2, 9},
        {"14 by 7: two full rows open a third",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         7,
         7,
         3,
         14},
        {"27 in one row of 27", {}, 27, 27, 2, 27},
        {"one more than a row of 27", {}, 27, 27, 2, 28},
        {"the most a count can give: 255 by 27", {}, 27, 27, 10, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CardId> ids = c.ids;
        if (ids.empty())  // the valid ids 1-54 over and over
            for (std::uint32_t i = 0; i < c.cards; ++i) ids.push_back(CardId(1 + i % 54));
        row->SetPerRow(c.perRow);
        row->SetCards(ids.data(), static_cast<std::uint8_t>(ids.size()));
        ASSERT_EQ(row->GetChildCount(), c.cards);
        EXPECT_EQ(row->GetWidth(), c.width * 23);
        EXPECT_EQ(row->GetHeight(), c.height * 31);
        const auto perRow = c.perRow ? c.perRow : 1;
        for (std::uint32_t i = 0; i < c.cards; ++i) {
            EXPECT_EQ(row->GetChild(i)->GetX(), static_cast<int>(i % perRow) * 23);
            EXPECT_EQ(row->GetChild(i)->GetY(), static_cast<int>(i / perRow) * 31);
        }
    }
    // Frames follow the ids; refilling reuses the row's own cards, and an empty list only
    // empties the row.
    row->SetCards(nullptr, 0);
    SmallCard::ClearCache();
    const CardId ids[] = {54, 1};
    row->SetCards(ids, 2);
    EXPECT_EQ(FrameOf(row->GetChild(0)), 53);
    EXPECT_EQ(FrameOf(row->GetChild(1)), 0);
    const GUI* first = row->GetChild(0);
    const std::size_t cached = SmallCard::CacheSize();
    row->SetCards(ids, 2);
    EXPECT_EQ(row->GetChild(0), first);
    EXPECT_EQ(SmallCard::CacheSize(), cached);
    const int width = row->GetWidth();
    row->SetCards(nullptr, 0);
    EXPECT_EQ(row->GetChildCount(), 0u);
    EXPECT_EQ(SmallCard::CacheSize(), cached + 2);
    EXPECT_EQ(row->GetWidth(), width);
}

// Cards go to the back of the cache in their row's order and come out of its front, so a
// refill takes older cached cards first and then the row's own, in order.
TEST_F(PanelsTest, SmallCardsAreCachedInOrderAndReusedFromTheFront) {
    SmallCard::ClearCache();
    auto* a = new SmallCardRow;
    auto* b = new SmallCardRow;
    ASSERT_TRUE(a->Create("a", 10, 10, sink, nullptr));
    ASSERT_TRUE(b->Create("b", 10, 10, sink, nullptr));
    sink->AddChild(a, 0, 0);
    sink->AddChild(b, 0, 100);
    const CardId three[] = {53, 54, 13};
    a->SetCards(three, 3);
    const GUI* a0 = a->GetChild(0);
    const GUI* a1 = a->GetChild(1);
    const GUI* a2 = a->GetChild(2);
    const CardId two[] = {40, 52};
    b->SetCards(two, 2);
    const GUI* b0 = b->GetChild(0);
    const GUI* b1 = b->GetChild(1);
    EXPECT_EQ(SmallCard::CacheSize(), 0u);
    a->SetCards(nullptr, 0);  // cache: a0 a1 a2
    EXPECT_EQ(SmallCard::CacheSize(), 3u);
    EXPECT_EQ(a0->GetParent(), nullptr);
    EXPECT_EQ(a2->GetParent(), nullptr);
    const CardId four[] = {1, 14, 27, 40};
    b->SetCards(four, 4);  // cache: a0 a1 a2 b0 b1 -> takes a0 a1 a2 b0, leaves b1
    ASSERT_EQ(b->GetChildCount(), 4u);
    EXPECT_EQ(b->GetChild(0), a0);
    EXPECT_EQ(b->GetChild(1), a1);
    EXPECT_EQ(b->GetChild(2), a2);
    EXPECT_EQ(b->GetChild(3), b0);
    EXPECT_EQ(SmallCard::CacheSize(), 1u);
    // The reused cards show their new ids and are shown.
    const int frames[] = {0, 13, 26, 39};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(FrameOf(b->GetChild(i)), frames[i]);
        EXPECT_TRUE(b->GetChild(i)->IsVisible());
        EXPECT_EQ(b->GetChild(i)->GetParent(), b);
    }
    a->SetCards(three, 1);  // takes b1
    ASSERT_EQ(a->GetChildCount(), 1u);
    EXPECT_EQ(a->GetChild(0), b1);
    EXPECT_EQ(FrameOf(b1), 52);
    EXPECT_EQ(SmallCard::CacheSize(), 0u);
}

// Over several games the three rows only ever hold as many small cards as were once shown
// together: every refill returns a row's cards first and takes from the cache before making
// any.
TEST_F(PanelsTest, SmallCardsAreNeverMadeBeyondWhatTheRowsOnceHeld) {
    SmallCard::ClearCache();
    SmallCardRow* rows[3] = {};
    for (auto*& row : rows) {
        row = new SmallCardRow;
        ASSERT_TRUE(row->Create("row", 10, 10, sink, nullptr));
        sink->AddChild(row, 0, 0);
        row->SetPerRow(7);
    }
    std::vector<CardId> ids;
    for (CardId id = 1; id <= 27; ++id) ids.push_back(id);
    const std::vector<CardId> faceDown(27, 55);
    const struct {
        int row;
        std::uint8_t count;  // taken from the front of the 27 ids
        bool faceDown;
        std::size_t cached;  // the cache afterwards
    } steps[] = {
        {0, 27, false, 0}, {1, 7, false, 0},  {2, 7, false, 0},   // 41 made
        {0, 0, false, 27}, {1, 27, false, 7}, {2, 27, false, 0},  // 13 more made: 54
        {0, 27, true, 0},  {1, 1, false, 26}, {2, 27, false, 26}, {0, 27, false, 0},  // 55
    };
    for (const auto& s : steps) {
        rows[s.row]->SetCards(s.faceDown ? faceDown.data() : ids.data(), s.count);
        EXPECT_EQ(SmallCard::CacheSize(), s.cached);
    }
    std::size_t held = 0;
    for (auto* row : rows) held += row->GetChildCount();
    EXPECT_EQ(held + SmallCard::CacheSize(), 55u);
    // The table is cleared: every card goes back, and the cache lets them all go.
    for (auto* row : rows) row->SetCards(nullptr, 0);
    EXPECT_EQ(SmallCard::CacheSize(), 55u);
    SmallCard::ClearCache();
    EXPECT_EQ(SmallCard::CacheSize(), 0u);
}

// Each id shows frame id - 1, jokers included; every other id is left out.
TEST_F(PanelsTest, SmallCardFramesFollowTheIds) {
    auto* row = new SmallCardRow;
    ASSERT_TRUE(row->Create("row", 10, 10, sink, nullptr));
    sink->AddChild(row, 0, 0);
    row->SetPerRow(27);
    const CardId ids[] = {0, 1, 13, 14, 26, 27, 39, 40, 52, 53, 54, 55, 56, 255};
    const int frames[] = {0, 12, 13, 25, 26, 38, 39, 51, 52, 53};
    row->SetCards(ids, sizeof ids);
    ASSERT_EQ(row->GetChildCount(), std::size(frames));
    for (std::uint32_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FrameOf(row->GetChild(i)), frames[i]);
        EXPECT_EQ(row->GetChild(i)->GetX(), static_cast<int>(i) * 23);
        EXPECT_EQ(row->GetChild(i)->GetY(), 0);
    }
    EXPECT_EQ(row->GetWidth(), 10 * 23);
    EXPECT_EQ(row->GetHeight(), 31);
    // Only the count given is read.
    row->SetCards(ids + 1, 2);
    ASSERT_EQ(row->GetChildCount(), 2u);
    EXPECT_EQ(FrameOf(row->GetChild(1)), 12);
    EXPECT_EQ(row->GetWidth(), 2 * 23);
}

// Skipped ids after a completed row still leave the new, empty row counted; changing the
// row length later moves nothing until the next fill.
TEST_F(PanelsTest, SmallCardRowSizesCountOnlyPlacedCards) {
    auto* row = new SmallCardRow;
    ASSERT_TRUE(row->Create("row", 10, 10, sink, nullptr));
    sink->AddChild(row, 0, 0);
    EXPECT_EQ(row->GetPerRow(), 5u);
    const struct {
        const char* name;
        std::vector<CardId> ids;
        std::uint32_t perRow;
        int width, height;  // in card sizes
        std::uint32_t cards;
    } cases[] = {
        {"a full row then skipped ids", {1, 2, 55, 0}, 2, 2, 2, 2},
        {"skipped ids inside a row", {55, 1, 55, 2, 55, 3}, 2, 2, 2, 3},
        {"six by default five", {1, 2, 3, 4, 5, 6}, 5, 5, 2, 6},
        {"one card", {54}, 7, 1, 1, 1},
        {"seven by seven", {1, 2, 3, 4, 5, 6, 7}, 7, 7, 2, 7},
        {"eight by seven", {1, 2, 3, 4, 5, 6, 7, 8}, 7, 7, 2, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        row->SetPerRow(c.perRow);
        row->SetCards(c.ids.data(), static_cast<std::uint8_t>(c.ids.size()));
        ASSERT_EQ(row->GetChildCount(), c.cards);
        EXPECT_EQ(row->GetWidth(), c.width * 23);
        EXPECT_EQ(row->GetHeight(), c.height * 31);
    }
    const CardId nine[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    row->SetPerRow(7);
    row->SetCards(nine, 9);
    row->SetPerRow(3);
    EXPECT_EQ(row->GetChild(8)->GetX(), 23);
    EXPECT_EQ(row->GetChild(8)->GetY(), 31);
    EXPECT_EQ(row->GetWidth(), 7 * 23);
    EXPECT_EQ(row->GetHeight(), 2 * 31);
    row->SetCards(nine, 9);  // the new length takes effect now
    EXPECT_EQ(row->GetChild(8)->GetX(), 2 * 23);
    EXPECT_EQ(row->GetChild(8)->GetY(), 2 * 31);
    EXPECT_EQ(row->GetWidth(), 3 * 23);
    EXPECT_EQ(row->GetHeight(), 4 * 31);
}

// A refill marks both the area the row covered and the area it covers now as dirty.
TEST_F(PanelsTest, RefillingASmallCardRowRedrawsItsOldAndNewArea) {
    auto* row = new SmallCardRow;
    ASSERT_TRUE(row->Create("row", 10, 10, sink, nullptr));
    sink->AddChild(row, 40, 60);
    auto* painter = uitest::CurrentPainter();
    const auto covered = [&](const RECT& want) {
        for (const RECT& r : painter->TakeDirty())
            if (r.left <= want.left && r.top <= want.top && r.right >= want.right &&
                r.bottom >= want.bottom)
                return true;
        return false;
    };
    row->SetPerRow(7);
    const CardId seven[] = {1, 2, 3, 4, 5, 6, 7, 8};
    row->SetCards(seven, 8);
    Frame();
    RECT wide;
    row->GetScreenRect(&wide);
    EXPECT_EQ(wide.right - wide.left, 7 * 23);
    EXPECT_EQ(wide.bottom - wide.top, 2 * 31);
    painter->TakeDirty();
    const CardId one[] = {9};
    row->SetCards(one, 1);  // shrinks to one card
    Frame();
    EXPECT_TRUE(covered(wide));
    RECT narrow;
    row->GetScreenRect(&narrow);
    EXPECT_EQ(narrow.right - narrow.left, 23);
    row->SetCards(seven, 8);  // grows again
    Frame();
    EXPECT_TRUE(covered(wide));
}

}  // namespace
