// Scripted show and hide runs, the hint boxes' four seconds, and the prize dialog's link.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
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

// The tests drive a panel that is a child of sink, the fixture's element that records
// notifications. Starting a run fills the panel's queues of positions, alphas and clip sizes at
// once. Every Frame() then takes one entry from them, so a test can either read the queues
// straight after Animate or count frames and look at the panel itself.
class AnimatedPanelTest : public tabletest::WidgetTest {
protected:
    // Places the panel at (100, 100), the start from which the expected positions in the tests are
    // worked out. The creation check is an EXPECT because gtest's ASSERT macros return without a
    // value and so don't compile in a function that returns a pointer.
    AnimatedPanel* MakePanel() {
        auto* p = new AnimatedPanel;
        EXPECT_TRUE(p->CreateFromAnimation("panel", res_names::kGameHintBack, 0, 0, sink, nullptr));
        sink->AddChild(p, 100, 100);
        return p;
    }
    // Reads the alpha the picture is drawn with now, the keyframe already taken, whereas
    // AlphaQueue() holds those still to come.
    int Alpha(const GUI* g) const { return g->GetFrameInfo(0)->quad.alpha; }
};

// No frame runs here, so the panel stays at (100, 100) and each of the three runs is planned from
// that same place.
TEST_F(AnimatedPanelTest, AFadeOfTenStepsQueuesElevenAlphas) {
    AnimatedPanel* p = MakePanel();
    p->Show(false);
    // The arguments are the show flag, move, fade, the anchor, the target x and y, and the number
    // of steps.
    p->Animate(1, 1, 1, 0, 120, 100, 10);
    // Keyframe i is 255 * i / 10 rounded down, for i from 0 to 10: 25.5 gives 25 and 76.5 gives
    // 76. Counting both ends makes eleven values for ten steps.
    const std::deque<std::int32_t> in{0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
    EXPECT_EQ(p->AlphaQueue(), in);
    // Positions round half away from the start: 20 pixels in 10 steps, then the target.
    ASSERT_EQ(p->PositionQueue().size(), 11u);
    EXPECT_EQ(p->PositionQueue()[0].x, 102);
    EXPECT_EQ(p->PositionQueue()[9].x, 120);
    EXPECT_EQ(p->PositionQueue()[10].x, 120);
    // Three steps down from 255 in thirds of 85. The target is the place where the panel still
    // stands, since the first run was queued but not played.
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
    // This run asked for no fade, and the alphas the previous run left unplayed are gone too: a
    // new run replaces the queues instead of adding to them.
    EXPECT_TRUE(p->AlphaQueue().empty());
}

// Ten steps need twelve frames: eleven for the keyframes and one more that finds the queues empty,
// ends the run and sends NotifyPanelAnimDone. Code that waits for the report must count that extra
// frame.
TEST_F(AnimatedPanelTest, TheRunEndsOneUpdateAfterItsLastKeyframe) {
    AnimatedPanel* p = MakePanel();
    p->Show(false);
    p->Animate(1, 1, 1, 0, 120, 100, 10);
    // The panel was hidden before the run, yet it is visible from the first keyframe on, even
    // though that keyframe has alpha 0.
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
    // The report's p1 carries the show flag of the run, so a listener can tell a finished way in
    // (1) from a finished way out (0).
    EXPECT_EQ(r[0].p1, 1);
    EXPECT_FALSE(p->IsRunning());
    // A disappearing run leaves the panel hidden at full alpha, at its stored size.
    p->SetStoredSize(50, 40);
    p->Animate(0, 1, 1, 0, 140, 100, 10);
    Frame();
    EXPECT_EQ(Alpha(p), 255);
    Frame();
    EXPECT_EQ(Alpha(p), 230);  // 255 - floor(255 / 10)
    // Two keyframes are already taken, so nine more reach the eleventh, alpha 0. The panel is then
    // transparent but still counts as visible; the next frame hides it.
    for (int i = 0; i < 9; ++i) Frame();
    EXPECT_EQ(Alpha(p), 0);
    EXPECT_TRUE(p->IsVisible());
    Frame();
    r = sink->Take(NotifyPanelAnimDone);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].p1, 0);
    EXPECT_FALSE(p->IsVisible());
    // The end of a way out puts the alpha back to 255. Without that, a later plain Show(true)
    // would bring back a panel that can't be seen.
    EXPECT_EQ(Alpha(p), 255);
    // The stored size is applied at the end even though this run had no anchor and queued no clip
    // sizes.
    EXPECT_EQ(p->GetWidth(), 50);
    EXPECT_EQ(p->GetHeight(), 40);
}

// Turned back after four keyframes of a slide-in from (100, 100) to (120, 100): the new run
// starts where the panel stands, (108, 100), toward (128, 100), its alphas from 255 down; the
// first run's end never comes, the second's once, one update after its eleventh keyframe.
TEST_F(AnimatedPanelTest, ASlideTurnedBackMidwayStartsWhereThePanelStands) {
    AnimatedPanel* p = MakePanel();
    p->Show(false);
    p->Animate(1, 1, 1, 0, 120, 100, 10);
    const int inX[] = {102, 104, 106, 108}, inAlpha[] = {0, 25, 51, 76};
    for (int i = 0; i < 4; ++i) {
        Frame();
        EXPECT_EQ(p->GetX(), inX[i]);
        EXPECT_EQ(Alpha(p), inAlpha[i]);
    }
    // GetX() is 108 here, so the target is 128. The seven keyframes left of the slide-in are
    // dropped.
    p->Animate(0, 1, 1, 0, p->GetX() + 20, 100, 10);
    const int outX[] = {110, 112, 114, 116, 118, 120, 122, 124, 126, 128, 128};
    // Keyframe i is 255 less 25.5 * i rounded down, so the values are not the way in read
    // backwards: 255 - 25 is 230, where the way in has 229. The fade also doesn't pick up the
    // alpha reached so far; it jumps from 76 to 255.
    const int outAlpha[] = {255, 230, 204, 179, 153, 128, 102, 77, 51, 26, 0};
    for (int i = 0; i < 11; ++i) {
        Frame();
        EXPECT_EQ(p->GetX(), outX[i]) << i;
        EXPECT_EQ(Alpha(p), outAlpha[i]) << i;
        EXPECT_TRUE(p->IsVisible());
    }
    EXPECT_TRUE(sink->Take(NotifyPanelAnimDone).empty());
    Frame();
    const auto r = sink->Take(NotifyPanelAnimDone);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].p1, 0);
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(Alpha(p), 255);
    // One frame more, to show that the finished run doesn't report a second time.
    Frame();
    EXPECT_TRUE(sink->Take(NotifyPanelAnimDone).empty());
}

// An element before the panel in the walk that runs an action from its first update.
class Starter : public GUI {
public:
    // The element is a 1 x 1 dummy. SetProcess(true) puts it in the update pass, without which
    // OnUpdate would not run and the action would not start.
    explicit Starter(std::function<void()> action) : action_(std::move(action)) {
        Create("starter", 1, 1, nullptr, nullptr);
        SetProcess(true);
    }
    bool OnUpdate(float dt) override {
        // The exchange empties action_ before the call, so the action runs once, in the first
        // update, and later updates skip it.
        if (action_) std::exchange(action_, nullptr)();
        return GUI::OnUpdate(dt);
    }

private:
    std::function<void()> action_;
};

// A panel takes part in the update pass just while it has something to run. Here it joins the pass
// while the pass is under way, and must still be reached in the same frame because it comes after
// the starter.
TEST_F(AnimatedPanelTest, ARunStartedEarlierInTheFrameTakesItsFirstKeyframeInThatFrame) {
    AnimatedPanel* p = nullptr;
    // The starter has to be added before the panel to come first in the walk, so p is still null
    // at this point. The lambda captures it by reference and reads it in the first frame, when
    // MakePanel has set it.
    sink->AddChild(new Starter([&] { p->Animate(1, 1, 1, 0, 120, 100, 10); }), 0, 0);
    p = MakePanel();
    p->Show(false);
    EXPECT_FALSE(p->IsProcessing());
    Frame();
    EXPECT_TRUE(p->IsProcessing());
    EXPECT_EQ(p->GetX(), 102);
    EXPECT_EQ(Alpha(p), 0);
    // With the frame above this makes twelve: eleven keyframes and the one that ends the run and
    // takes the panel out of the pass again.
    for (int i = 2; i <= 12; ++i) Frame();
    EXPECT_EQ(sink->Take(NotifyPanelAnimDone).size(), 1u);
    EXPECT_FALSE(p->IsProcessing());
    // Stopped in the middle of a run, it leaves the pass at once.
    p->Animate(0, 1, 1, 0, 100, 100, 10);
    EXPECT_TRUE(p->IsProcessing());
    p->Stop();
    EXPECT_FALSE(p->IsProcessing());
}

// With no steps there is no run: the show flag takes effect inside the call, no queue is filled
// and no NotifyPanelAnimDone follows. A caller that waits for the report would wait for good after
// such a call.
TEST_F(AnimatedPanelTest, StepsZeroShowOrHideAtOnceWithoutReporting) {
    AnimatedPanel* p = MakePanel();
    p->Animate(0, 1, 1, 0, 300, 300, 0);
    EXPECT_FALSE(p->IsVisible());
    p->Animate(1, 1, 1, 0, 300, 300, 0);
    EXPECT_TRUE(p->IsVisible());
    EXPECT_FALSE(p->IsRunning());
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(sink->Take(NotifyPanelAnimDone).empty());
    // The target (300, 300) is ignored as well; the panel is shown where it stood.
    EXPECT_EQ(p->GetX(), 100);
    p->Animate(1, 1, 1, 0, 300, 300, -4);  // a negative count runs nothing either
    EXPECT_TRUE(p->AlphaQueue().empty());
    EXPECT_FALSE(p->IsRunning());
}

// An anchor from 1 to 9 makes the run change the clip size instead of, or along with, position and
// alpha. The full size comes from SetStoredSize, so that has to be called before Animate.
TEST_F(AnimatedPanelTest, AnchoredRunsGrowAndShrinkTheClip) {
    AnimatedPanel* p = MakePanel();
    p->SetStoredSize(40, 20);
    p->Animate(1, 0, 0, 6, 0, 0, 4);
    // Growing in 4 steps queues five sizes: 1 x 1, then 10 x 5 more each time, 11 x 6, 21 x 11, 31
    // x 16, and at last the stored 40 x 20.
    ASSERT_EQ(p->SizeQueue().size(), 5u);
    EXPECT_EQ(p->SizeQueue()[0].w, 1);
    EXPECT_EQ(p->SizeQueue()[1].w, 11);
    EXPECT_EQ(p->SizeQueue()[1].h, 6);
    EXPECT_EQ(p->SizeQueue()[4].w, 40);
    p->Animate(0, 0, 0, 6, 0, 0, 4);
    // Shrinking has no closing entry: it starts at 39 x 19 and loses 10 x 5 a step, 39, 29, 19 and
    // 9 wide, so four steps give four sizes.
    ASSERT_EQ(p->SizeQueue().size(), 4u);
    EXPECT_EQ(p->SizeQueue()[0].w, 39);
    EXPECT_EQ(p->SizeQueue()[3].w, 9);
    // Each frame draws under the next clip, placed by the anchor (6: centred).
    Frame();
    Frame();
    // Two of the four sizes are used up by the two frames; Stop then throws away the other two.
    EXPECT_EQ(p->SizeQueue().size(), 2u);
    p->Stop();
    EXPECT_TRUE(p->SizeQueue().empty());
    EXPECT_FALSE(p->IsRunning());
}

// These moves queue relative steps, unlike Animate's absolute positions. No frame runs in this
// test, so the panel stays at (100, 100) and a move that doesn't append starts from there again.
TEST_F(AnimatedPanelTest, QueuedMovesFollowTheirCurves) {
    AnimatedPanel* p = MakePanel();
    // The place where the panel will stand once the queued steps are played, not where it is now.
    const auto ends = [&] {
        POINT at;
        p->GetTargetPos(&at);
        return at;
    };
    // With zero steps a move is refused and returns 0; the accepted ones below return 1.
    EXPECT_EQ(p->MoveLinear(200, 100, 0, false), 0);
    EXPECT_EQ(p->MoveLinear(200, 150, 4, false), 1);
    // Four steps and a closing one of (0, 0). The first moves 25 to the right, a quarter of the
    // 100 pixels.
    EXPECT_EQ(p->GetMoveSteps().size(), 5u);
    EXPECT_EQ(ends().x, 200);
    EXPECT_EQ(ends().y, 150);
    EXPECT_EQ(p->GetMoveSteps().front().dx, 25);
    // Appends the way back; a move toward smaller coordinates ends on its target too.
    EXPECT_EQ(p->MoveEaseIn(100, 100, 4, true), 1);
    // The last argument asks for appending: five steps of the way out stay and five of the way
    // back follow, each part with its own closing step.
    EXPECT_EQ(p->GetMoveSteps().size(), 10u);
    EXPECT_EQ(ends().x, 100);
    EXPECT_EQ(p->MoveEaseOut(180, 100, 4, false), 1);
    // An ease-out takes its biggest step first: after a quarter of the time 9/16 of the way is
    // left, so 35 of the 80 pixels are done, where a linear move would have done 20.
    EXPECT_EQ(p->GetMoveSteps().front().dx, 35);  // 80 - trunc(80 * 9/16 + 0.5)
    EXPECT_EQ(ends().x, 180);
    EXPECT_EQ(p->MoveArc(140, 60, 4, false), 1);
    EXPECT_EQ(ends().x, 140);
    EXPECT_EQ(ends().y, 60);
    EXPECT_EQ(p->MoveLinear(100, 100, 3, false), 1);  // the target is where it stands
    // A move with no distance to cover queues no idle steps, just the closing one, whatever number
    // of steps was asked for.
    EXPECT_EQ(p->GetMoveSteps().size(), 1u);
    EXPECT_EQ(p->Wobble(1, 0, 6, 10, 0.0, 0), 1);
    EXPECT_EQ(p->GetMoveSteps().size(), 7u);
    EXPECT_EQ(p->AlphaQueue().back(), 255);
}

// Reads the queue straight after Animate, without drawing, so that the arithmetic of the sizes is
// checked apart from where the clips are placed.
TEST_F(AnimatedPanelTest, AnchoredRunsQueueOneClipSizePerStep) {
    // Steps of floor(stored / n); growing from 1 x 1 and ending on the stored size,
    // shrinking from the stored size less 1 and dropping any size that is not above 0.
    const struct {
        const char* name;
        int width, height, steps, show;
        // The expected queue. For 9 x 3 shrinking in 3 the step is 3 x 1: 8 x 2, 5 x 1, then 2 x
        // 0, which is dropped although its width is still above 0. One side reaching 0 is enough.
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
    // One panel serves all the cases because each Animate replaces what the case before it queued.
    // Position and fade are off, so their queues must stay empty.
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

// Anchors 1 to 3 hold the left edge, 3 to 5 the bottom, 5 to 7 the right and 7, 8 and 1 the top; 6
// and 9 both centre the clip.
TEST_F(AnimatedPanelTest, TheAnchorPlacesEachClipWithinTheFullSize) {
    // A 40 x 20 panel at (100, 100) grows in 4 steps of 10 x 5: the first two clips are
    // 1 x 1 and 11 x 6, halves truncated (1 / 2 = 0, 11 / 2 = 5, 6 / 2 = 3). The panel's
    // own picture is drawn at the clip's place and size (a stretching panel shows the size),
    // its children under the clip.
    const struct {
        int anchor;
        // Where the clip's top left corner is in the first and the second frame. For anchor 5 the
        // right and bottom edges stay at 140 and 120, so a clip of 1 x 1 starts at (139, 119) and
        // one of 11 x 6 at (129, 114).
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
        // The text control covers the full 40 x 20, so the clip it is painted under comes from the
        // panel's run and not from its own bounds.
        p->AddChild(text, 0, 0);
        text->SetText("clipped");
        p->SetStoredSize(40, 20);
        p->Animate(1, 0, 0, c.anchor, 0, 0, 4);
        const struct {
            POINT at;
            int w, h;
        } clips[] = {{c.first, 1, 1}, {c.second, 11, 6}};
        for (const auto& [at, w, h] : clips) {
            // The painter keeps what earlier frames drew, so both lists are emptied before each
            // frame that is checked.
            painter->texts.clear();
            painter->blits.clear();
            p->Invalidate(nullptr, true);
            Frame();
            ASSERT_EQ(painter->blits.size(), 1u);
            EXPECT_EQ(painter->blits[0].x, at.x);
            EXPECT_EQ(painter->blits[0].y, at.y);
            EXPECT_EQ(painter->blits[0].w, w);
            EXPECT_EQ(painter->blits[0].h, h);
            // The clip is compared just for this control's own text; other texts drawn in the same
            // frame are skipped.
            for (const auto& t : painter->texts) {
                if (t.text != "clipped") continue;
                EXPECT_EQ(t.painterClip.left, at.x);
                EXPECT_EQ(t.painterClip.top, at.y);
                EXPECT_EQ(t.painterClip.right - t.painterClip.left, w);
                EXPECT_EQ(t.painterClip.bottom - t.painterClip.top, h);
            }
        }
        // Each case makes its own panel. It must be off sink before the next one is drawn, or
        // there would be two blits in a frame. Detach(false) leaves the object to the caller, who
        // deletes it.
        p->Stop();
        p->Detach(false);
        delete p;
    }
}

// The frame counts follow from the timer: it starts at 1 and grows by 1/30 a frame. After 120
// frames it is at 5, after 121 it is past 5 and the box starts to leave.
TEST_F(AnimatedPanelTest, AHintStaysAboutFourSecondsAndARepeatRestartsIt) {
    auto* box = new HintBox;
    ASSERT_TRUE(box->Create("hint", 1, 1, sink, nullptr));
    sink->AddChild(box, 0, 0);
    box->Show(false);
    box->SetTextStyle(font16, 0xFFEE9B0F);
    // The box was created as 1 x 1 but takes its size from the background picture.
    EXPECT_EQ(box->GetWidth(), box->Background()->GetWidth());
    box->ShowText("you hold the called card");
    EXPECT_EQ(box->Text()->GetTextColor(), 0xFFEE9B0F);
    // The slide-in starts 10 pixels right of the centre of the 1024 x 768 screen and goes 20
    // further. Vertically the box stands one box height below the centred place.
    const int x0 = (1024 - box->GetWidth()) / 2 + 10;
    EXPECT_EQ(box->GetX(), x0);
    EXPECT_EQ(box->GetY(), (768 - box->GetHeight()) / 2 + box->GetHeight());
    EXPECT_EQ(box->Text()->GetX(), (box->GetWidth() - box->Text()->GetWidth()) / 2);
    // Eleven keyframes and the frame that ends the run; the box is then at rest with its timer
    // still counting.
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(box->GetX(), x0 + 20);
    // 1 + n / 30 passes 5 after 121 frames: then it slides out.
    for (int i = 12; i < 100; ++i) Frame();
    box->ShowText("again");  // visible: re-centred, the four seconds start anew
    EXPECT_EQ(box->GetX(), x0);
    EXPECT_FALSE(box->IsRunning());
    EXPECT_TRUE(box->IsProcessing());  // the timer runs
    // This is 200 frames after the first text, well past the 121 it would have had, so the box is
    // still here only because the second text restarted the timer.
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_TRUE(box->IsVisible());
    EXPECT_FALSE(box->IsRunning());
    for (int i = 0; i < 21; ++i) Frame();
    EXPECT_TRUE(box->IsRunning());
    EXPECT_EQ(box->GetShowFlag(), 0);
    // The way out took its first keyframe in the frame that started it, so eleven more frames
    // finish it and the twelfth is spare. The timer is then back at 0 and the box is out of the
    // update pass.
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_FALSE(box->IsVisible());
    EXPECT_EQ(box->Timer(), 0.0f);
    EXPECT_FALSE(box->IsProcessing());
}

// A visible box can be at rest or on its way out, and ShowText treats the two differently: at rest
// it is put back in place without a run, while leaving it gets a new slide-in.
TEST_F(AnimatedPanelTest, ANewHintWhileTheOldOneLeavesSlidesInAgain) {
    auto* box = new HintBox;
    ASSERT_TRUE(box->Create("hint", 1, 1, sink, nullptr));
    sink->AddChild(box, 0, 0);
    box->Show(false);
    box->ShowText("first");
    // The way out starts in frame 121, so after 125 frames the box is in the middle of it, still
    // visible and with show flag 0.
    for (int i = 0; i < 125; ++i) Frame();
    ASSERT_TRUE(box->IsRunning());
    ASSERT_EQ(box->GetShowFlag(), 0);
    box->ShowText("second");
    EXPECT_EQ(box->GetShowFlag(), 1);
    // More than the twelve frames a run takes. Had the old way out survived, its end would have
    // hidden the box by now.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_TRUE(box->IsVisible());
    EXPECT_STREQ(box->Text()->GetText(), "second");
}

// Unlike the plain hint box, which centres its text across the box, this one puts it at a fixed
// (15, 10). It also stands half a box height above the centred place instead of a full height
// below.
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

// Goes through real mouse moves and presses, so the hit test, the link's own notifications and the
// dialog's answer to them are covered together.
TEST_F(AnimatedPanelTest, ThePrizeDialogsLinkReportsAReleaseOverIt) {
    auto* dialog = new PrizeDialog(font16);
    ASSERT_TRUE(dialog->Create("prize", 1, 1, sink, nullptr));
    sink->AddChild(dialog, 0, 0);
    dialog->Show(false);
    ASSERT_NE(PrizeDialog::DialogFont(), 0);
    // Fill sets the texts and, as the dialog is hidden, starts its slide-in.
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
    // With its input off, the caption leaves the mouse to the link it lies on, which is the sender
    // the dialog looks for.
    EXPECT_FALSE(dialog->Link()->Caption()->IsInputEnabled());
    // The slide has to be over before the link's screen position is read below, or the mouse would
    // aim at a place the link has left. Twelve frames would do.
    for (int i = 0; i < 13; ++i) Frame();
    EXPECT_TRUE(dialog->IsVisible());
    // Throws away what was recorded so far, so that the checks below see just what the mouse
    // causes.
    sink->Take();

    const GUI* link = dialog->Link();
    // A point well inside the 200 x 18 link: 20 pixels from its left edge and half way down.
    const int x = link->GetScreenX() + 20, y = link->GetScreenY() + 9;
    Move(x, y);
    EXPECT_EQ(link->GetCursor(), LoadCursorA(nullptr, IDC_HAND));
    Press(1, x, y);
    EXPECT_TRUE(sink->Take(NotifyLButton).empty());  // pressing does not open it
    Release(1, x, y);
    auto r = sink->Take(NotifyLButton);
    ASSERT_EQ(r.size(), 1u);
    // The dialog reports in its own name, not the link's, with p1 0 and p2 1. A listener on the
    // dialog needs to know nothing of its members.
    EXPECT_EQ(r[0].sender, dialog);
    EXPECT_EQ(r[0].p1, 0);
    EXPECT_EQ(r[0].p2, 1);
    Move(5, 5);
    EXPECT_EQ(link->GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    // Pressed over the address and released elsewhere: nothing to open.
    Move(x, y);
    Press(1, x, y);
    Move(5, 5);
    // The release belongs to no link here, so a user can still change their mind after pressing by
    // dragging away.
    Release(1, 5, 5);
    EXPECT_TRUE(sink->Take(NotifyLButton).empty());
    // The table hides it on reset.
    dialog->Animate(0, 1, 1, 0, 0, 0, 10);
    // Eleven keyframes and the end of the way out, which hides the dialog.
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_FALSE(dialog->IsVisible());
}

// One clip per frame, without anything else asking for a redraw: {x, y, w, h}, w 0 when
// the frame draws nothing of the panel.
struct Clip {
    int x, y, w, h;
    // Needed to compare whole vectors of clips with EXPECT_EQ.
    bool operator==(const Clip&) const = default;
};
// Lets gtest print a clip as numbers when a comparison fails instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Clip& c) {
    return os << "{" << c.x << ", " << c.y << ", " << c.w << " x " << c.h << "}";
}

// Checks through the painter what a run really shows, frame by frame: size, place, the frame of
// the report and the visibility afterwards.
TEST_F(AnimatedPanelTest, AnAnchoredRunDrawsOneClipPerFrameAndEndsAfterTheLast) {
    // The panel stands at (100, 100); steps of floor(stored / n); halves truncated.
    const struct {
        const char* name;
        int anchor, width, height, steps, show, fade;
        std::vector<Clip> clips;  // the frames of the run, the report comes in the next one
    } cases[] = {
        // 25 x 15 in 4: steps of 6 x 3, the last clip is the full size.
        {"grow bottom-right, odd size",
         5,
         25,
         15,
         4,
         1,
         0,
         {{124, 114, 1, 1},
          {118, 111, 7, 4},
          {112, 108, 13, 7},
          {106, 105, 19, 10},
          {100, 100, 25, 15}}},
        // y + 15 / 2 - h / 2 = 107 - 7, 107 - 5, 107 - 4, 107 - 2.
        {"shrink left, vertically centred",
         2,
         25,
         15,
         4,
         0,
         0,
         {{100, 100, 24, 14}, {100, 102, 18, 11}, {100, 103, 12, 8}, {100, 105, 6, 5}}},
        // x + 7 / 2 - w / 2 with w = 1, 3, 5, 7.
        {"grow top, horizontally centred, 7 x 9 in 3",
         8,
         7,
         9,
         3,
         1,
         0,
         {{103, 100, 1, 1}, {102, 100, 3, 4}, {101, 100, 5, 7}, {100, 100, 7, 9}}},
        // 5 x 4 in 3: steps of 1 x 1; x + 2 - w / 2, y + 4 - h.
        {"shrink bottom, horizontally centred",
         4,
         5,
         4,
         3,
         0,
         0,
         {{100, 101, 4, 3}, {101, 102, 3, 2}, {101, 103, 2, 1}}},
        // The fade has one keyframe more than the clips: that frame draws nothing.
        {"shrink top-left while fading",
         1,
         20,
         10,
         2,
         0,
         1,
         {{100, 100, 19, 9}, {100, 100, 9, 4}, {0, 0, 0, 0}}},
        // 2 x 2 in 3: steps of 0 keep 1 x 1 until the full size.
        {"grow centred from a size smaller than the steps",
         9,
         2,
         2,
         3,
         1,
         0,
         {{101, 101, 1, 1}, {101, 101, 1, 1}, {101, 101, 1, 1}, {100, 100, 2, 2}}},
    };
    auto* painter = uitest::CurrentPainter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatedPanel* p = MakePanel();
        p->SetStretch(true);
        p->SetStoredSize(c.width, c.height);
        // Gets the new panel's first drawing out of the way. From here on, a frame draws the panel
        // because the run itself asked for it.
        Frame();
        sink->Take();
        p->Animate(c.show, 0, c.fade, c.anchor, 0, 0, c.steps);
        std::vector<Clip> clips;
        // A run lasts as long as its longest queue. Shrinking 20 x 10 in 2 while fading queues two
        // sizes, 19 x 9 and 9 x 4, but three alphas, 255, 128 and 0, so the report comes in the
        // fourth frame and not in the third.
        for (std::size_t i = 0; i < c.clips.size(); ++i) {
            painter->blits.clear();
            Frame();
            EXPECT_TRUE(sink->Take(NotifyPanelAnimDone).empty()) << i;
            if (painter->blits.empty())
                clips.push_back({0, 0, 0, 0});
            else
                clips.push_back({painter->blits[0].x, painter->blits[0].y, painter->blits[0].w,
                                 painter->blits[0].h});
        }
        EXPECT_EQ(clips, c.clips);
        Frame();
        const auto r = sink->Take(NotifyPanelAnimDone);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].p1, c.show);
        EXPECT_FALSE(p->IsRunning());
        // A way in leaves the panel showing, a way out hides it, with or without a fade.
        EXPECT_EQ(p->IsVisible(), c.show == 1);
        p->Detach(false);
        delete p;
    }
}

TEST_F(AnimatedPanelTest, TurningBackMidwayShrinksFromTheFullSizeAndReportsOnce) {
    // 40 x 20 centred in 4: two frames of growth (1 x 1, 11 x 6), then the way out from
    // 39 x 19 in steps of 10 x 5, at (120 - w / 2, 110 - h / 2).
    AnimatedPanel* p = MakePanel();
    p->SetStretch(true);
    p->SetStoredSize(40, 20);
    p->Animate(1, 0, 0, 6, 0, 0, 4);
    auto* painter = uitest::CurrentPainter();
    // Runs one frame and returns the clip the panel was drawn with, or zeros when nothing was
    // drawn.
    const auto frame = [&] {
        painter->blits.clear();
        Frame();
        if (painter->blits.empty()) return Clip{0, 0, 0, 0};
        const auto& b = painter->blits[0];
        return Clip{b.x, b.y, b.w, b.h};
    };
    EXPECT_EQ(frame(), (Clip{120, 110, 1, 1}));
    EXPECT_EQ(frame(), (Clip{115, 107, 11, 6}));
    // The clip stands at 11 x 6 now, but the way out is planned from the stored size, so the panel
    // jumps to 39 x 19 first. The growth's three remaining sizes are dropped.
    p->Animate(0, 0, 0, 6, 0, 0, 4);
    EXPECT_EQ(p->GetShowFlag(), 0);
    const Clip out[] = {
        {101, 101, 39, 19}, {106, 103, 29, 14}, {111, 106, 19, 9}, {116, 108, 9, 4}};
    for (const Clip& c : out) EXPECT_EQ(frame(), c);
    // The interrupted growth sends no report; the one that follows belongs to the way out, as its
    // p1 of 0 shows.
    EXPECT_TRUE(sink->Take(NotifyPanelAnimDone).empty());
    frame();
    const auto r = sink->Take(NotifyPanelAnimDone);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].p1, 0);
    EXPECT_FALSE(p->IsVisible());
    // A few idle frames, in which a late report from the first run would turn up.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(sink->Take(NotifyPanelAnimDone).empty());
}

TEST_F(AnimatedPanelTest, EachQueuedMoveStepFollowsItsCurve) {
    // From (100, 100); the steps are the differences of trunc(d * f + 0.5), then (0, 0).
    using Op = int (AnimatedPanel::*)(int, int, int, bool);
    const struct {
        const char* name;
        // A pointer to the move method, so that the four curves, which share one signature, can
        // run through the same loop.
        Op op;
        int x, y, steps;
        // The steps are relative, so they must add up to the whole distance: for the ease-in 0 - 1
        // - 2 - 4 is -7. Rounding the running total and taking differences keeps the error from
        // piling up, which rounding each step by itself would not.
        std::vector<std::pair<int, int>> moves;
    } cases[] = {
        // x: 2.5 -> 3, then 5; y: -1.5 -> -1, then -3.
        {"linear, halves", &AnimatedPanel::MoveLinear, 105, 97, 2, {{3, -1}, {2, -2}, {0, 0}}},
        // -7 * 1/16, 4/16, 9/16: 0, -1, -3, then the target.
        {"ease-in toward smaller x",
         &AnimatedPanel::MoveEaseIn,
         93,
         100,
         4,
         {{0, 0}, {-1, 0}, {-2, 0}, {-4, 0}, {0, 0}}},
        // 30 - trunc(30 * 4/9 + 0.5) = 17, 30 - trunc(30 / 9 + 0.5) = 27, 30.
        {"ease-out downward",
         &AnimatedPanel::MoveEaseOut,
         100,
         130,
         3,
         {{0, 17}, {0, 10}, {0, 3}, {0, 0}}},
        // Lower target: x linear 10, 20, 30; y ease-in 20/9 -> 2, 80/9 -> 9, 20.
        {"arc downward",
         &AnimatedPanel::MoveArc,
         130,
         120,
         3,
         {{10, 2}, {10, 7}, {10, 11}, {0, 0}}},
        // Higher target: x 40 - 30, 40 - 20, 40 - 10; y ease-out -18, -31, -38, -40.
        {"arc upward",
         &AnimatedPanel::MoveArc,
         140,
         60,
         4,
         {{10, -18}, {10, -13}, {10, -7}, {10, -2}, {0, 0}}},
        {"already there", &AnimatedPanel::MoveLinear, 100, 100, 5, {{0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatedPanel* p = MakePanel();
        p->QueueMoveStep(7, 7);  // replaced: these moves do not append
        EXPECT_EQ((p->*c.op)(c.x, c.y, c.steps, false), 1);
        std::vector<std::pair<int, int>> moves;
        for (const MoveStep& s : p->GetMoveSteps()) moves.emplace_back(s.dx, s.dy);
        EXPECT_EQ(moves, c.moves);
        p->Detach(false);
        delete p;
    }
    // Appending starts where the queued steps end: there already, one closing step.
    AnimatedPanel* p = MakePanel();
    p->MoveLinear(105, 97, 2, false);
    EXPECT_EQ(p->MoveLinear(105, 97, 3, true), 1);
    // Three steps from the first move and one closing step from the second. The closing (0, 0) of
    // the first stays in the middle of the queue, so appended moves are separated by a frame at
    // rest.
    EXPECT_EQ(p->GetMoveSteps().size(), 4u);
    EXPECT_EQ(p->MoveLinear(109, 97, 2, true), 1);  // +4 in 2 from (105, 97)
    std::vector<std::pair<int, int>> moves;
    for (const MoveStep& s : p->GetMoveSteps()) moves.emplace_back(s.dx, s.dy);
    const std::vector<std::pair<int, int>> all{{3, -1}, {2, -2}, {0, 0}, {0, 0},
                                               {2, 0},  {2, 0},  {0, 0}};
    EXPECT_EQ(moves, all);
}

TEST_F(AnimatedPanelTest, AHintsTextFadesWithTheBoxAndKeepsItsColour) {
    // The text colour keeps its RGB and takes each keyframe's alpha; after the way out the
    // box is hidden with the colour whole again.
    auto* box = new HintBox;
    ASSERT_TRUE(box->Create("hint", 1, 1, sink, nullptr));
    sink->AddChild(box, 0, 0);
    box->Show(false);
    box->SetTextStyle(font16, 0xFFEE9B0F);
    box->ShowText("text");
    // Read before the first frame, while the box is still at the start of its slide.
    const int x0 = box->GetX();
    const std::uint32_t in[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
    for (std::uint32_t a : in) {
        Frame();
        // The first keyframe has alpha 0, so the colour is 0x00EE9B0F, and the last gives
        // 0xFFEE9B0F again. The background takes the same alpha in the same frame, so text and box
        // fade together.
        EXPECT_EQ(box->Text()->GetTextColor(), (a << 24) | 0xEE9B0Fu) << a;
        EXPECT_EQ(Alpha(box->Background()), static_cast<int>(a));
    }
    EXPECT_EQ(box->GetX(), x0 + 20);
    // 1 + 110 / 30 < 5 < 1 + 121 / 30: the way out starts in the 121st frame.
    for (int i = 11; i < 120; ++i) Frame();
    // After 120 frames the timer is at 5 and not past it, so the box is still at rest.
    EXPECT_FALSE(box->IsRunning());
    Frame();  // the way out takes its first keyframe in the frame that starts it
    EXPECT_TRUE(box->IsRunning());
    EXPECT_EQ(box->GetShowFlag(), 0);
    EXPECT_EQ(box->Text()->GetTextColor(), 0xFFEE9B0Fu);
    Frame();
    EXPECT_EQ(box->Text()->GetTextColor(), 0xE6EE9B0Fu);  // 255 - 25
    // Keyframes three to eleven; the last has alpha 0.
    for (int i = 0; i < 9; ++i) Frame();
    EXPECT_EQ(box->Text()->GetTextColor(), 0x00EE9B0Fu);
    // The way out goes on in the same direction for another 20 pixels instead of turning back.
    EXPECT_EQ(box->GetX(), x0 + 40);
    sink->Take();
    Frame();
    EXPECT_FALSE(box->IsVisible());
    // If the colour kept alpha 0, the next text would be invisible wherever the box is shown
    // without a fade.
    EXPECT_EQ(box->Text()->GetTextColor(), 0xFFEE9B0Fu);
    EXPECT_EQ(Alpha(box->Background()), 255);
}

TEST_F(AnimatedPanelTest, ThePrizeHintSlidesInFromItsOwnPlace) {
    auto* box = new PrizeHintBox;
    ASSERT_TRUE(box->Create("prize hint", 1, 1, sink, nullptr));
    sink->AddChild(box, 0, 0);
    box->Show(false);
    box->SetTextStyle(font12, 0xFFEE9B0F);
    box->ShowText("line one\nline two");
    // The sizes come from the box, so the expected place follows the picture and holds for another
    // background too.
    const int w = box->GetWidth(), h = box->GetHeight();
    const int x0 = (1024 - w) / 2 + 10, y0 = (768 - h) / 2 - h / 2;
    EXPECT_EQ(box->GetX(), x0);
    EXPECT_EQ(box->GetY(), y0);
    EXPECT_EQ(box->Text()->GetFont(), font12);
    EXPECT_TRUE(box->IsRunning());
    EXPECT_EQ(box->GetShowFlag(), 1);
    // Offsets from the start: 2 pixels a frame for ten frames, then the closing keyframe, which
    // repeats the target.
    const int xs[] = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20};
    for (int dx : xs) {
        Frame();
        EXPECT_EQ(box->GetX(), x0 + dx);
        EXPECT_EQ(box->GetY(), y0);
    }
    // Shown again while visible: back to its place, no new run, the text where it was.
    box->ShowText("again");
    // The box had slid to x0 + 20 and goes back to x0 at once, without passing through the places
    // between.
    EXPECT_EQ(box->GetX(), x0);
    EXPECT_EQ(box->Text()->GetX(), 15);
    // The timer is back at its starting value of 1, as no frame has run since the text was set.
    EXPECT_EQ(box->Timer(), 1.0f);
}

TEST_F(AnimatedPanelTest, ThePrizeDialogsMembersAndItsSlide) {
    auto* dialog = new PrizeDialog(font16);
    ASSERT_TRUE(dialog->Create("prize", 1, 1, sink, nullptr));
    sink->AddChild(dialog, 0, 0);
    dialog->Show(false);
    // The dialog has its final size as soon as it is attached, before any text is filled in; the
    // date's place is counted from the right and bottom edges of it.
    const int w = dialog->GetWidth(), h = dialog->GetHeight();
    EXPECT_EQ(w, dialog->Background()->GetWidth());
    EXPECT_EQ(h, dialog->Background()->GetHeight());
    dialog->Fill("winner", "pattern", "http://prize.example/", "phone 1", "2026-12-19");
    const core::HXFONT dialogFont = PrizeDialog::DialogFont();
    const struct {
        const char* name;
        const GUI* member;
        int x, y, w, h;  // w, h 0: sized to its text
    } places[] = {
        {"pattern", dialog->Pattern(), 15, 148, 280, 16},
        {"name", dialog->Name(), 55, 91, 0, 0},
        {"address label", dialog->AddressLabel(), 45, 204, 0, 0},
        {"link", dialog->Link(), 110, 200, 200, 18},
        {"phone", dialog->Phone(), 45, 225, 200, 18},
        {"date", dialog->Date(), w - 100, h - 40, 0, 0},
    };
    for (const auto& c : places) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.member->GetX(), c.x);
        EXPECT_EQ(c.member->GetY(), c.y);
        EXPECT_TRUE(c.member->IsVisible());
        // Members with a fixed box are checked against it. The others are text controls that must
        // fit their text, so their size depends on the font and can't be written down here.
        if (c.w) {
            EXPECT_EQ(c.member->GetWidth(), c.w);
            EXPECT_EQ(c.member->GetHeight(), c.h);
        } else if (auto* t = dynamic_cast<const uiTextCtrl*>(c.member)) {
            EXPECT_EQ(t->GetWidth(), t->GetTextSize().cx);
            EXPECT_EQ(t->GetHeight(), t->GetTextSize().cy);
        }
    }
    // The font given to the constructor is used for the name and the pattern, the shared dialog
    // font for the rest. The date is left out because it is black and not kRed.
    const struct {
        const char* name;
        const uiTextCtrl* text;
        core::HXFONT font;
        std::uint32_t argb;
    } styles[] = {
        {"pattern", dialog->Pattern()->Text(), font16, PrizeDialog::kRed},
        {"name", dialog->Name(), font16, PrizeDialog::kRed},
        {"address label", dialog->AddressLabel(), dialogFont, PrizeDialog::kRed},
        {"caption", dialog->Link()->Caption(), dialogFont, PrizeDialog::kRed},
        {"phone", dialog->Phone(), dialogFont, PrizeDialog::kRed},
    };
    for (const auto& c : styles) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text->GetFont(), c.font);
        EXPECT_EQ(c.text->GetTextColor(), c.argb);
    }
    EXPECT_STREQ(dialog->Pattern()->Text()->GetText(), "pattern");
    EXPECT_STREQ(dialog->Phone()->GetText(), "phone 1");
    EXPECT_STREQ(dialog->Date()->GetText(), "2026-12-19");
    // Fill stores the full size, which the end of a way out applies again.
    EXPECT_EQ(dialog->StoredSize().w, w);
    EXPECT_EQ(dialog->StoredSize().h, h);
    // Centred moved by (-20, 47 - height), then 20 pixels to the right in 10 frames.
    const int x0 = (1024 - w) / 2 - 20, y0 = (768 - h) / 2 + 47 - h;
    EXPECT_EQ(dialog->GetX(), x0);
    EXPECT_EQ(dialog->GetY(), y0);
    EXPECT_EQ(dialog->GetShowFlag(), 1);
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(dialog->GetX(), x0 + 20);
    EXPECT_EQ(dialog->GetY(), y0);
    EXPECT_FALSE(dialog->IsRunning());
    // Filled again while showing: new texts, no new slide.
    dialog->Fill("second", "pattern 2", "http://prize.example/2", "phone 2", "2026-12-20");
    // Fill starts the slide just when the dialog is hidden. A second fill in place changes the
    // texts and leaves the position alone.
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(dialog->GetX(), x0 + 20);
    EXPECT_STREQ(dialog->Name()->GetText(), "second");
    EXPECT_STREQ(dialog->Link()->Caption()->GetText(), "http://prize.example/2");
}

// Calls OnNotify directly, so codes and senders can be combined that the mouse would not produce
// one at a time. A press, a release and a click of one mouse action may all arrive here; reporting
// the release alone gives one report for them.
TEST_F(AnimatedPanelTest, ThePrizeDialogAnswersOnlyALinkRelease) {
    auto* dialog = new PrizeDialog(font16);
    ASSERT_TRUE(dialog->Create("prize", 1, 1, sink, nullptr));
    sink->AddChild(dialog, 0, 0);
    GUI* link = dialog->Link();
    GUI* other = dialog->Background();
    const HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    const struct {
        const char* name;
        GUI* sender;
        int code;
        NotifyParam p1;
        bool reports;
        HCURSOR cursor;  // the link's cursor afterwards, the previous one set to arrow
    } cases[] = {
        {"release over the link", link, NotifyLButton, kMouseUp, true, arrow},
        {"press on the link", link, NotifyLButton, kMouseDown, false, arrow},
        {"click of the link", link, NotifyLButton, kMouseClick, false, arrow},
        {"release over another member", other, NotifyLButton, kMouseUp, false, arrow},
        {"the link's own click", link, NotifyButtonClick, 0, false, arrow},
        {"entering the link", link, NotifyMouseEnter, 0, false, hand},
        {"entering another member", other, NotifyMouseEnter, 0, false, arrow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the cursor and the recorded notifications are reset, so nothing carries over from
        // one case to the next.
        link->SetCursor(arrow);
        sink->Take();
        // The dialog returns 0 in all these cases, including the one in which it sends its own
        // report.
        EXPECT_EQ(dialog->OnNotify(c.sender, c.code, c.p1, 0), 0);
        const auto r = sink->Take();
        if (c.reports) {
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0].sender, dialog);
            EXPECT_EQ(r[0].code, NotifyLButton);
            EXPECT_EQ(r[0].p1, 0);
            EXPECT_EQ(r[0].p2, 1);
        } else {
            EXPECT_TRUE(r.empty());
        }
        EXPECT_EQ(link->GetCursor(), c.cursor);
    }
    // Leaving any member brings the arrow back.
    for (GUI* sender : {link, other}) {
        // The hand is set first, since an arrow that was there already would prove nothing.
        link->SetCursor(hand);
        dialog->OnNotify(sender, NotifyMouseLeave, 0, 0);
        EXPECT_EQ(link->GetCursor(), arrow);
    }
}

TEST_F(AnimatedPanelTest, AReplayRunsTheStoredParametersAndTheNextOneGoesBack) {
    AnimatedPanel* p = MakePanel();
    // The same arguments as Animate without the show flag, which Replay supplies.
    p->StoreParams(1, 1, 0, 150, 100, 5);
    EXPECT_FALSE(p->IsRunning());  // storing runs nothing
    p->Replay(1);
    // 50 pixels in 5 steps from (100, 100), then the target; 6 alphas.
    ASSERT_EQ(p->PositionQueue().size(), 6u);
    EXPECT_EQ(p->PositionQueue()[0].x, 110);
    EXPECT_EQ(p->PositionQueue()[4].x, 150);
    const std::deque<std::int32_t> in{0, 51, 102, 153, 204, 255};
    EXPECT_EQ(p->AlphaQueue(), in);
    // Six keyframes and the end of the run.
    for (int i = 0; i < 7; ++i) Frame();
    EXPECT_EQ(p->GetX(), 150);
    // The run kept its start (100, 100): replaying goes back there.
    p->Replay(0);
    ASSERT_EQ(p->PositionQueue().size(), 6u);
    // -50 * i / 5 + 0.5 truncates toward zero: 141, 131, ..., 101, then the target.
    EXPECT_EQ(p->PositionQueue()[0].x, 141);
    EXPECT_EQ(p->PositionQueue()[4].x, 101);
    // Going toward smaller x, the last computed step stops a pixel short: -50 + 0.5 truncates to
    // -49, which is 101. The closing keyframe, the target itself, is what brings the panel to 100.
    EXPECT_EQ(p->PositionQueue()[5].x, 100);
    const std::deque<std::int32_t> out{255, 204, 153, 102, 51, 0};
    EXPECT_EQ(p->AlphaQueue(), out);
}

// The clip must already be in force in the frame that makes the panel visible. Otherwise the full
// 30 x 30 picture would flash up for one frame before the growth starts.
TEST_F(AnimatedPanelTest, AHiddenPanelGrowsFromItsFirstFrame) {
    AnimatedPanel* p = MakePanel();
    p->SetStretch(true);
    p->SetStoredSize(30, 30);
    p->Show(false);
    Frame();
    auto* painter = uitest::CurrentPainter();
    p->Animate(1, 0, 0, 1, 0, 0, 3);
    painter->blits.clear();
    Frame();
    EXPECT_TRUE(p->IsVisible());
    ASSERT_EQ(painter->blits.size(), 1u);
    EXPECT_EQ(painter->blits[0].x, 100);
    EXPECT_EQ(painter->blits[0].w, 1);
    EXPECT_EQ(painter->blits[0].h, 1);
}

TEST_F(AnimatedPanelTest, AnUnfilledPrizeDialogHiddenOnResetKeepsItsSize) {
    // No stored size before the first fill: the end of the way out leaves the size alone.
    auto* dialog = new PrizeDialog(font16);
    ASSERT_TRUE(dialog->Create("prize", 1, 1, sink, nullptr));
    sink->AddChild(dialog, 0, 0);
    const int w = dialog->GetWidth(), h = dialog->GetHeight();
    // Makes sure the size comes from the background and not from the 1 x 1 given to Create, so
    // that the comparison below means something.
    ASSERT_GT(w, 1);
    dialog->Animate(0, 1, 1, 0, 0, 0, 10);
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_FALSE(dialog->IsVisible());
    // The end of a run applies the stored size, but a stored size that was not set must not shrink
    // the dialog to nothing.
    EXPECT_EQ(dialog->GetWidth(), w);
    EXPECT_EQ(dialog->GetHeight(), h);
    EXPECT_EQ(sink->Take(NotifyPanelAnimDone).size(), 1u);
}

// A hint box whose background is not in the pack.
class BrokenHintBox : public HintBox {
public:
    // The constructor takes the resource name of the background; this name makes the lookup fail.
    BrokenHintBox() : HintBox("game.no_such_background") {}
};

TEST_F(AnimatedPanelTest, AHintBoxWithoutItsBackgroundFailsToCreate) {
    auto* box = new BrokenHintBox;
    // Create still succeeds. The box builds its members when it is attached, so the missing
    // picture shows up as a failed AddChild.
    ASSERT_TRUE(box->Create("hint", 1, 1, sink, nullptr));
    const bool attached = sink->AddChild(box, 0, 0);
    EXPECT_FALSE(attached);
    if (attached) box->Detach(false);
    EXPECT_EQ(box->Text(), nullptr);
    box->ShowText("nothing to show");  // harmless before creation
    // ShowText has to cope with members that don't exist: it starts no run.
    EXPECT_FALSE(box->IsRunning());
    // The box was not taken by sink, so the test still owns it and has to delete it.
    delete box;
}

// BuildSizeSteps takes its own increments instead of dividing the stored size by the number of
// steps, and keeps sizes that Animate would drop. Callers have to expect entries below 0 or above
// the full size.
TEST_F(AnimatedPanelTest, SizeStepsOfOwnIncrementsKeepEverySize) {
    // 40 x 30 stored; only after a run with an anchor; nothing is dropped.
    const struct {
        const char* name;
        int anchor, widthStep, heightStep, steps, show, result;
        std::vector<std::pair<int, int>> sizes;
    } cases[] = {
        {"shrink past 0", 1, 20, 20, 3, 0, 1, {{39, 29}, {19, 9}, {-1, -11}}},
        {"grow past the full size", 7, 25, 5, 3, 1, 1, {{1, 1}, {26, 6}, {51, 11}, {40, 30}}},
        {"no steps: the full size only", 3, 5, 5, 0, 1, 1, {{40, 30}}},
        // Without an anchor the queue stays as the run left it (empty).
        {"no anchor", 0, 5, 5, 3, 1, 0, {}},
        {"anchor out of range", 10, 5, 5, 3, 1, 0, {}},
    };
    AnimatedPanel* p = MakePanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p->SetStoredSize(40, 30);
        // The run is needed just to set the anchor. Stop empties the queue but keeps the anchor,
        // so the sizes found afterwards come from BuildSizeSteps alone. Anchor 10 counts as none,
        // like 0, and both make it return 0.
        p->Animate(1, 0, 0, c.anchor, 0, 0, 2);
        p->Stop();
        EXPECT_EQ(p->BuildSizeSteps(c.widthStep, c.heightStep, c.steps, c.show), c.result);
        std::vector<std::pair<int, int>> sizes;
        for (const auto& s : p->SizeQueue()) sizes.emplace_back(s.w, s.h);
        EXPECT_EQ(sizes, c.sizes);
    }
}

TEST_F(AnimatedPanelTest, APlainPanelStoresItsCreatedSize) {
    auto* p = new AnimatedPanel;
    ASSERT_TRUE(p->Create("plain", 60, 30, sink, nullptr));
    // Create alone does not store the size; attaching the panel does. An anchored run therefore
    // has a full size to work with once the panel has a parent, without a call to SetStoredSize.
    EXPECT_EQ(p->StoredSize().w, 0);
    ASSERT_TRUE(sink->AddChild(p, 10, 10));
    EXPECT_EQ(p->StoredSize().w, 60);
    EXPECT_EQ(p->StoredSize().h, 30);
    EXPECT_FALSE(p->IsRunning());
    EXPECT_EQ(p->GetShowFlag(), 0);
}

}  // namespace
