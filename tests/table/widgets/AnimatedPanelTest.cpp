// Scripted show and hide runs, the hint boxes' four seconds, and the prize dialog's link.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/res/ReferencedResources.h"
#include "engine/ui/uiTextCtrl.h"
#include "platform/win/Window.h"
#include "table/AnimatedPanel.h"
#include "table/HintBoxes.h"
#include "table/PrizeDialog.h"
#include "table/SeatWidgets.h"
#include "tests/table/widgets/WidgetFixture.h"

using namespace res;
using namespace ui;

namespace {

class AnimatedPanelTest : public tabletest::WidgetTest {
protected:
    AnimatedPanel* MakePanel() {
        auto* p = new AnimatedPanel;
        EXPECT_TRUE(p->CreateFromAnimation("panel", res_names::kGameHintBack, 0, 0, sink, nullptr));
        sink->AddChild(p, 100, 100);
        return p;
    }
    int Alpha(const GUI* g) const { return g->GetFrameInfo(0)->quad.alpha; }
};

TEST_F(AnimatedPanelTest, AFadeOfTenStepsQueuesElevenAlphas) {
    AnimatedPanel* p = MakePanel();
    p->Show(false);
    p->Animate(1, 1, 1, 0, 120, 100, 10);
    const std::deque<std::int32_t> in{0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
    EXPECT_EQ(p->AlphaQueue(), in);
    // Positions round half away from the start: 20 pixels in 10 steps, then the target.
    ASSERT_EQ(p->PositionQueue().size(), 11u);
    EXPECT_EQ(p->PositionQueue()[0].x, 102);
    EXPECT_EQ(p->PositionQueue()[9].x, 120);
    EXPECT_EQ(p->PositionQueue()[10].x, 120);
    p->Animate(0, 1, 1, 0, 100, 100, 3);
    const std::deque<std::int32_t> out{255, 170, 85, 0};
    EXPECT_EQ(p->AlphaQueue(), out);
    EXPECT_TRUE(p->PositionQueue().empty());  // already at the target
    // Each position is trunc(d * i / n + 0.5) from the start, then the target itself:
    // +7 in 4 steps gives 2, 4, 5, 7; -7 gives -1, -3, -4, -6 and then -7.
    p->Animate(1, 1, 0, 0, 107, 93, 4);
    ASSERT_EQ(p->PositionQueue().size(), 5u);
    const int xs[] = {102, 104, 105, 107, 107}, ys[] = {99, 97, 96, 94, 93};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p->PositionQueue()[static_cast<std::size_t>(i)].x, xs[i]);
        EXPECT_EQ(p->PositionQueue()[static_cast<std::size_t>(i)].y, ys[i]);
    }
    EXPECT_TRUE(p->AlphaQueue().empty());
}

TEST_F(AnimatedPanelTest, TheRunEndsOneUpdateAfterItsLastKeyframe) {
    AnimatedPanel* p = MakePanel();
    p->Show(false);
    p->Animate(1, 1, 1, 0, 120, 100, 10);
    for (int i = 1; i <= 11; ++i) {
        Frame();
        EXPECT_TRUE(p->IsVisible());
        EXPECT_TRUE(sink->Take(NotifyPanelAnimDone).empty()) << i;
    }
    EXPECT_EQ(p->GetX(), 120);
    EXPECT_EQ(Alpha(p), 255);
    Frame();
    auto r = sink->Take(NotifyPanelAnimDone);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].p1, 1);
    EXPECT_FALSE(p->IsRunning());
    // A disappearing run leaves the panel hidden at full alpha, at its stored size.
    p->SetStoredSize(50, 40);
    p->Animate(0, 1, 1, 0, 140, 100, 10);
    Frame();
    EXPECT_EQ(Alpha(p), 255);
    Frame();
    EXPECT_EQ(Alpha(p), 230);  // 255 - floor(255 / 10)
    for (int i = 0; i < 9; ++i) Frame();
    EXPECT_EQ(Alpha(p), 0);
    EXPECT_TRUE(p->IsVisible());
    Frame();
    r = sink->Take(NotifyPanelAnimDone);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].p1, 0);
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(Alpha(p), 255);
    EXPECT_EQ(p->GetWidth(), 50);
    EXPECT_EQ(p->GetHeight(), 40);
}

// An element before the panel in the walk that runs an action from its first update.
class Starter : public GUI {
public:
    explicit Starter(std::function<void()> action) : action_(std::move(action)) {
        Create("starter", 1, 1, nullptr, nullptr);
        SetProcess(true);
    }
    bool OnUpdate(float dt) override {
        if (action_) std::exchange(action_, nullptr)();
        return GUI::OnUpdate(dt);
    }

private:
    std::function<void()> action_;
};

TEST_F(AnimatedPanelTest, ARunStartedEarlierInTheFrameTakesItsFirstKeyframeInThatFrame) {
    AnimatedPanel* p = nullptr;
    sink->AddChild(new Starter([&] { p->Animate(1, 1, 1, 0, 120, 100, 10); }), 0, 0);
    p = MakePanel();
    p->Show(false);
    EXPECT_FALSE(p->IsProcessing());
    Frame();
    EXPECT_TRUE(p->IsProcessing());
    EXPECT_EQ(p->GetX(), 102);
    EXPECT_EQ(Alpha(p), 0);
    for (int i = 2; i <= 12; ++i) Frame();
    EXPECT_EQ(sink->Take(NotifyPanelAnimDone).size(), 1u);
    EXPECT_FALSE(p->IsProcessing());
    // Stopped in the middle of a run, it leaves the pass at once.
    p->Animate(0, 1, 1, 0, 100, 100, 10);
    EXPECT_TRUE(p->IsProcessing());
    p->Stop();
    EXPECT_FALSE(p->IsProcessing());
}

TEST_F(AnimatedPanelTest, StepsZeroShowOrHideAtOnceWithoutReporting) {
    AnimatedPanel* p = MakePanel();
    p->Animate(0, 1, 1, 0, 300, 300, 0);
    EXPECT_FALSE(p->IsVisible());
    p->Animate(1, 1, 1, 0, 300, 300, 0);
    EXPECT_TRUE(p->IsVisible());
    EXPECT_FALSE(p->IsRunning());
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(sink->Take(NotifyPanelAnimDone).empty());
    EXPECT_EQ(p->GetX(), 100);
    p->Animate(1, 1, 1, 0, 300, 300, -4);  // a negative count runs nothing either
    EXPECT_TRUE(p->AlphaQueue().empty());
    EXPECT_FALSE(p->IsRunning());
}

TEST_F(AnimatedPanelTest, AnchoredRunsGrowAndShrinkTheClip) {
    AnimatedPanel* p = MakePanel();
    p->SetStoredSize(40, 20);
    p->Animate(1, 0, 0, 6, 0, 0, 4);
    ASSERT_EQ(p->SizeQueue().size(), 5u);
    EXPECT_EQ(p->SizeQueue()[0].w, 1);
    EXPECT_EQ(p->SizeQueue()[1].w, 11);
    EXPECT_EQ(p->SizeQueue()[1].h, 6);
    EXPECT_EQ(p->SizeQueue()[4].w, 40);
    p->Animate(0, 0, 0, 6, 0, 0, 4);
    ASSERT_EQ(p->SizeQueue().size(), 4u);
    EXPECT_EQ(p->SizeQueue()[0].w, 39);
    EXPECT_EQ(p->SizeQueue()[3].w, 9);
    // Each frame draws under the next clip, placed by the anchor (6: centred).
    Frame();
    Frame();
    EXPECT_EQ(p->SizeQueue().size(), 2u);
    p->Stop();
    EXPECT_TRUE(p->SizeQueue().empty());
    EXPECT_FALSE(p->IsRunning());
}

TEST_F(AnimatedPanelTest, QueuedMovesFollowTheirCurves) {
    AnimatedPanel* p = MakePanel();
    const auto ends = [&] {
        POINT at;
        p->GetTargetPos(&at);
        return at;
    };
    EXPECT_EQ(p->MoveLinear(200, 100, 0, false), 0);
    EXPECT_EQ(p->MoveLinear(200, 150, 4, false), 1);
    EXPECT_EQ(p->GetMoveSteps().size(), 5u);
    EXPECT_EQ(ends().x, 200);
    EXPECT_EQ(ends().y, 150);
    EXPECT_EQ(p->GetMoveSteps().front().dx, 25);
    // Appends the way back; a move toward smaller coordinates ends on its target too.
    EXPECT_EQ(p->MoveEaseIn(100, 100, 4, true), 1);
    EXPECT_EQ(p->GetMoveSteps().size(), 10u);
    EXPECT_EQ(ends().x, 100);
    EXPECT_EQ(p->MoveEaseOut(180, 100, 4, false), 1);
    EXPECT_EQ(p->GetMoveSteps().front().dx, 35);  // 80 - trunc(80 * 9/16 + 0.5)
    EXPECT_EQ(ends().x, 180);
    EXPECT_EQ(p->MoveArc(140, 60, 4, false), 1);
    EXPECT_EQ(ends().x, 140);
    EXPECT_EQ(ends().y, 60);
    EXPECT_EQ(p->MoveLinear(100, 100, 3, false), 1);  // the target is where it stands
    EXPECT_EQ(p->GetMoveSteps().size(), 1u);
    EXPECT_EQ(p->Wobble(1, 0, 6, 10, 0.0, 0), 1);
    EXPECT_EQ(p->GetMoveSteps().size(), 7u);
    EXPECT_EQ(p->AlphaQueue().back(), 255);
}

TEST_F(AnimatedPanelTest, AnchoredRunsQueueOneClipSizePerStep) {
    // Steps of floor(stored / n); growing from 1 x 1 and ending on the stored size,
    // shrinking from the stored size less 1 and dropping any size that is not above 0.
    const struct {
        const char* name;
        int width, height, steps, show;
        std::vector<std::pair<int, int>> sizes;
    } cases[] = {
        {"grow 10 x 10 in 3", 10, 10, 3, 1, {{1, 1}, {4, 4}, {7, 7}, {10, 10}}},
        {"shrink 10 x 10 in 3", 10, 10, 3, 0, {{9, 9}, {6, 6}, {3, 3}}},
        {"steps of 0 stay at 1", 3, 3, 4, 1, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {3, 3}}},
        {"shrink 2 x 8 in 4", 2, 8, 4, 0, {{1, 7}, {1, 5}, {1, 3}, {1, 1}}},
        {"the last shrink step reaches 0 and is dropped",
         8,
         8,
         8,
         0,
         {{7, 7}, {6, 6}, {5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}}},
        {"a width that runs out first", 9, 3, 3, 0, {{8, 2}, {5, 1}}},
    };
    AnimatedPanel* p = MakePanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p->SetStoredSize(c.width, c.height);
        p->Animate(c.show, 0, 0, 1, 0, 0, c.steps);
        std::vector<std::pair<int, int>> sizes;
        for (const auto& s : p->SizeQueue()) sizes.emplace_back(s.w, s.h);
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_TRUE(p->AlphaQueue().empty());
        EXPECT_TRUE(p->PositionQueue().empty());
    }
}

TEST_F(AnimatedPanelTest, TheAnchorPlacesEachClipWithinTheFullSize) {
    // A 40 x 20 panel at (100, 100) grows in 4 steps of 10 x 5: the first two clips are
    // 1 x 1 and 11 x 6, halves truncated (1 / 2 = 0, 11 / 2 = 5, 6 / 2 = 3). The panel's
    // own picture is drawn at the clip's place and size (a stretching panel shows the size),
    // its children under the clip.
    const struct {
        int anchor;
        POINT first, second;
    } cases[] = {
        {1, {100, 100}, {100, 100}}, {2, {100, 110}, {100, 107}}, {3, {100, 119}, {100, 114}},
        {4, {120, 119}, {115, 114}}, {5, {139, 119}, {129, 114}}, {6, {120, 110}, {115, 107}},
        {7, {139, 100}, {129, 100}}, {8, {120, 100}, {115, 100}}, {9, {120, 110}, {115, 107}},
    };
    auto* painter = uitest::CurrentPainter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchor);
        AnimatedPanel* p = MakePanel();
        p->SetStretch(true);
        auto* text = new uiTextCtrl;
        ASSERT_TRUE(text->Create("text", 40, 20, p, nullptr));
        p->AddChild(text, 0, 0);
        text->SetText("clipped");
        p->SetStoredSize(40, 20);
        p->Animate(1, 0, 0, c.anchor, 0, 0, 4);
        const struct {
            POINT at;
            int w, h;
        } clips[] = {{c.first, 1, 1}, {c.second, 11, 6}};
        for (const auto& [at, w, h] : clips) {
            painter->texts.clear();
            painter->blits.clear();
            p->Invalidate(nullptr, true);
            Frame();
            ASSERT_EQ(painter->blits.size(), 1u);
            EXPECT_EQ(painter->blits[0].x, at.x);
            EXPECT_EQ(painter->blits[0].y, at.y);
            EXPECT_EQ(painter->blits[0].w, w);
            EXPECT_EQ(painter->blits[0].h, h);
            for (const auto& t : painter->texts) {
                if (t.text != "clipped") continue;
                EXPECT_EQ(t.painterClip.left, at.x);
                EXPECT_EQ(t.painterClip.top, at.y);
                EXPECT_EQ(t.painterClip.right - t.painterClip.left, w);
                EXPECT_EQ(t.painterClip.bottom - t.painterClip.top, h);
            }
        }
        p->Stop();
        p->Detach(false);
        delete p;
    }
}

TEST_F(AnimatedPanelTest, AHintStaysAboutFourSecondsAndARepeatRestartsIt) {
    auto* box = new HintBox;
    ASSERT_TRUE(box->Create("hint", 1, 1, sink, nullptr));
    sink->AddChild(box, 0, 0);
    box->Show(false);
    box->SetTextStyle(font16, 0xFFEE9B0F);
    EXPECT_EQ(box->GetWidth(), box->Background()->GetWidth());
    box->ShowText("you hold the called card");
    EXPECT_EQ(box->Text()->GetTextColor(), 0xFFEE9B0F);
    const int x0 = (1024 - box->GetWidth()) / 2 + 10;
    EXPECT_EQ(box->GetX(), x0);
    EXPECT_EQ(box->GetY(), (768 - box->GetHeight()) / 2 + box->GetHeight());
    EXPECT_EQ(box->Text()->GetX(), (box->GetWidth() - box->Text()->GetWidth()) / 2);
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(box->GetX(), x0 + 20);
    // 1 + n / 30 passes 5 after 121 frames: then it slides out.
    for (int i = 12; i < 100; ++i) Frame();
    box->ShowText("again");  // visible: re-centred, the four seconds start anew
    EXPECT_EQ(box->GetX(), x0);
    EXPECT_FALSE(box->IsRunning());
    EXPECT_TRUE(box->IsProcessing());  // the timer runs
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_TRUE(box->IsVisible());
    EXPECT_FALSE(box->IsRunning());
    for (int i = 0; i < 21; ++i) Frame();
    EXPECT_TRUE(box->IsRunning());
    EXPECT_EQ(box->GetShowFlag(), 0);
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_FALSE(box->IsVisible());
    EXPECT_EQ(box->Timer(), 0.0f);
    EXPECT_FALSE(box->IsProcessing());
}

TEST_F(AnimatedPanelTest, ANewHintWhileTheOldOneLeavesSlidesInAgain) {
    auto* box = new HintBox;
    ASSERT_TRUE(box->Create("hint", 1, 1, sink, nullptr));
    sink->AddChild(box, 0, 0);
    box->Show(false);
    box->ShowText("first");
    for (int i = 0; i < 125; ++i) Frame();
    ASSERT_TRUE(box->IsRunning());
    ASSERT_EQ(box->GetShowFlag(), 0);
    box->ShowText("second");
    EXPECT_EQ(box->GetShowFlag(), 1);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_TRUE(box->IsVisible());
    EXPECT_STREQ(box->Text()->GetText(), "second");
}

TEST_F(AnimatedPanelTest, ThePrizeHintPlacesItsTextAndBoxItsOwnWay) {
    auto* box = new PrizeHintBox;
    ASSERT_TRUE(box->Create("prize hint", 1, 1, sink, nullptr));
    sink->AddChild(box, 0, 0);
    box->Show(false);
    box->ShowText("prize");
    EXPECT_EQ(box->Text()->GetX(), 15);
    EXPECT_EQ(box->Text()->GetY(), 10);
    EXPECT_EQ(box->GetY(), (768 - box->GetHeight()) / 2 - box->GetHeight() / 2);
    EXPECT_EQ(box->Background()->GetWidth(), box->GetWidth());
}

TEST_F(AnimatedPanelTest, ThePrizeDialogsLinkReportsAReleaseOverIt) {
    auto* dialog = new PrizeDialog(font16);
    ASSERT_TRUE(dialog->Create("prize", 1, 1, sink, nullptr));
    sink->AddChild(dialog, 0, 0);
    dialog->Show(false);
    ASSERT_NE(PrizeDialog::DialogFont(), 0);
    dialog->Fill("winner", "pattern", "http://prize.example/", "phone 1", "2026-12-19");
    EXPECT_EQ(dialog->Name()->GetX(), 55);
    EXPECT_EQ(dialog->Name()->GetY(), 91);
    EXPECT_EQ(dialog->Pattern()->GetX(), 15);
    EXPECT_EQ(dialog->Pattern()->GetY(), 148);
    EXPECT_EQ(dialog->Pattern()->GetWidth(), 280);
    EXPECT_EQ(dialog->Link()->GetX(), 110);
    EXPECT_EQ(dialog->Link()->GetWidth(), 200);
    EXPECT_EQ(dialog->AddressLabel()->GetY(), 204);
    EXPECT_STREQ(dialog->AddressLabel()->GetText(), "领奖网址：");
    EXPECT_EQ(dialog->Phone()->GetY(), 225);
    EXPECT_EQ(dialog->Date()->GetX(), dialog->GetWidth() - 100);
    EXPECT_EQ(dialog->Date()->GetTextColor(), 0xFF000000u);
    EXPECT_EQ(dialog->Name()->GetTextColor(), PrizeDialog::kRed);
    EXPECT_STREQ(dialog->Link()->Caption()->GetText(), "http://prize.example/");
    EXPECT_FALSE(dialog->Link()->Caption()->IsInputEnabled());
    for (int i = 0; i < 13; ++i) Frame();
    EXPECT_TRUE(dialog->IsVisible());
    sink->Take();

    const GUI* link = dialog->Link();
    const int x = link->GetScreenX() + 20, y = link->GetScreenY() + 9;
    Move(x, y);
    EXPECT_EQ(link->GetCursor(), LoadCursorA(nullptr, IDC_HAND));
    Press(1, x, y);
    EXPECT_TRUE(sink->Take(NotifyLButton).empty());  // pressing does not open it
    Release(1, x, y);
    auto r = sink->Take(NotifyLButton);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].sender, dialog);
    EXPECT_EQ(r[0].p1, 0);
    EXPECT_EQ(r[0].p2, 1);
    Move(5, 5);
    EXPECT_EQ(link->GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    // The table hides it on reset.
    dialog->Animate(0, 1, 1, 0, 0, 0, 10);
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_FALSE(dialog->IsVisible());
}

}  // namespace
