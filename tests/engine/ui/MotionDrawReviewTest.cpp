// Queued motion, the update pass, pictures and the draw pass with its dirty rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/res/Animation.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui;

namespace review {
namespace {

using Steps = std::vector<std::pair<int, int>>;

// Flattens the pending steps into plain pairs, so that a whole queue can be compared with a
// literal and printed by gtest when it differs.
Steps Queue(const GUI& e) {
    Steps out;
    for (const MoveStep& s : e.GetMoveSteps()) out.emplace_back(s.dx, s.dy);
    return out;
}

// The probes of a test write to one shared log. It is emptied on both sides of a test, so neither
// leftovers from an earlier test nor lines logged while the body's locals are destroyed can reach
// another test's expectations.
struct MotionReview : ::testing::Test {
    void SetUp() override { Log().clear(); }
    void TearDown() override { Log().clear(); }
};

// A straight move divides the distance by the frame count, cutting toward zero, and queues that
// step once per frame. What is left over follows as one extra step, then a closing {0, 0}. For
// (-10, 5) in 3 the step is (-3, 1), three of them make (-9, 3), and the remainder is (-1, 2).
TEST_F(MotionReview, StraightMovesInEqualSteps) {
    // The rows cover the edge cases of the division. An exact one, 9 / 3, queues no remainder
    // step; a distance shorter than the frame count, 2 / 4, gives four empty steps and then the
    // whole distance at once, so the move takes one update more than asked.
    const struct {
        int x, y, frames;
        Steps steps;
    } cases[] = {
        {10, 0, 3, {{3, 0}, {3, 0}, {3, 0}, {1, 0}, {0, 0}}},
        {-10, 5, 3, {{-3, 1}, {-3, 1}, {-3, 1}, {-1, 2}, {0, 0}}},
        {9, -9, 3, {{3, -3}, {3, -3}, {3, -3}, {0, 0}}},
        {7, 0, 1, {{7, 0}, {0, 0}}},
        {2, 0, 4, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {2, 0}, {0, 0}}},
        {0, 0, 5, {{0, 0}}},  // already there
    };
    for (const auto& c : cases) {
        // A new element per case starts at (0, 0) with an empty queue, so the target equals the
        // distance to travel.
        GUI e;
        e.Create("e", 1, 1, nullptr, nullptr);
        EXPECT_TRUE(e.MoveToInFrames(c.x, c.y, c.frames, false));
        EXPECT_EQ(Queue(e), c.steps) << c.x << "," << c.y << " in " << c.frames;
    }
    // Zero frames would mean dividing by zero; both kinds of move refuse it and leave the queue
    // untouched.
    GUI e;
    e.Create("e", 1, 1, nullptr, nullptr);
    EXPECT_FALSE(e.MoveToInFrames(5, 5, 0, false));
    EXPECT_FALSE(e.MoveToInFramesAccelerated(5, 5, 0, false));
    EXPECT_TRUE(Queue(e).empty());
}

// With n frames the factor is 2 * distance / (n * n), and step i is i times the factor, cut toward
// zero, for i from 1 to n - 1. The last frame takes the rest. For 100 in 5 the factor is 8: the
// steps 8, 16, 24 and 32 add up to 80 and leave 20.
TEST_F(MotionReview, AcceleratedMovesGrowLinearly) {
    // The product is cut, not the factor: 3.75 gives 3, 7 and 11, which sum to 21 and leave 9,
    // while a factor cut to 3 beforehand would give 3, 6 and 9. With one frame there are no
    // growing steps and the remainder is the entire move.
    const struct {
        int x, y, frames;
        Steps steps;
    } cases[] = {
        {100, 0, 5, {{8, 0}, {16, 0}, {24, 0}, {32, 0}, {20, 0}, {0, 0}}},
        {-100, 0, 5, {{-8, 0}, {-16, 0}, {-24, 0}, {-32, 0}, {-20, 0}, {0, 0}}},
        // 2 * 30 / 16 = 3.75 and 2 * -100 / 16 = -12.5 as floating-point factors
        {30, -100, 4, {{3, -12}, {7, -25}, {11, -37}, {9, -26}, {0, 0}}},
        {1, 0, 5, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}}},
        {10, 0, 1, {{10, 0}, {0, 0}}},
        {0, 0, 3, {{0, 0}}},
    };
    for (const auto& c : cases) {
        GUI e;
        e.Create("e", 1, 1, nullptr, nullptr);
        EXPECT_TRUE(e.MoveToInFramesAccelerated(c.x, c.y, c.frames, false));
        EXPECT_EQ(Queue(e), c.steps) << c.x << "," << c.y << " in " << c.frames;
    }
}

TEST_F(MotionReview, AppendStartsFromTheEndOfTheQueue) {
    GUI e;
    e.Create("e", 1, 1, nullptr, nullptr);
    e.MoveToInFrames(10, 0, 2, false);
    // The distance is measured from (10, 0), where the queue ends, although the element itself
    // still stands at (0, 0): (6, 3) over 3 frames is (2, 1) each, with no remainder.
    EXPECT_TRUE(e.MoveToInFrames(16, 3, 3, true));
    EXPECT_EQ(Queue(e), (Steps{{5, 0}, {5, 0}, {0, 0}, {2, 1}, {2, 1}, {2, 1}, {0, 0}}));
    POINT target{};
    // The return value is the number of queued steps, closing ones included; the position they
    // lead to comes back through the pointer.
    EXPECT_EQ(e.GetTargetPos(&target), 7);
    EXPECT_EQ(target.x, 16);
    EXPECT_EQ(target.y, 3);
    EXPECT_TRUE(e.MoveToInFramesAccelerated(10, 0, 2, true));  // a = (-3, -1.5)
    // Going back from (16, 3) to (10, 0) in 2 frames adds three entries to the seven: one growing
    // step, the remainder and the closing step. The vertical factor -1.5 is cut to -1, so the
    // remainder has to carry -2.
    EXPECT_EQ(Queue(e).size(), 10u);
    EXPECT_EQ(Queue(e)[7], (std::pair<int, int>{-3, -1}));
    EXPECT_EQ(Queue(e)[8], (std::pair<int, int>{-3, -2}));
    // Without append the queue is dropped first.
    EXPECT_TRUE(e.MoveToInFrames(4, 0, 2, false));
    EXPECT_EQ(Queue(e), (Steps{{2, 0}, {2, 0}, {0, 0}}));
}

// The target alone does not decide whether a move is empty. These cases pin down when a zero
// distance collapses to a single closing step and when it still takes up its frames, which depends
// on whether the earlier queue is kept.
TEST_F(MotionReview, MovesWhileAMoveIsQueued) {
    // Queued first: (0, 0) to (10, 0) in {5, 0}, {5, 0}, {0, 0}.
    const struct {
        // For the appended zero distance the two kinds differ by one entry. The straight move adds
        // three empty steps and the closing one; the accelerated move adds two growing steps of
        // zero and the closing one, because a zero remainder is left out. In the last row the
        // factor is 2 * -10 / 4 = -5, so the growing step and the remainder happen to be equal.
        const char* what;
        bool accelerated;
        int x, frames;
        bool append;
        Steps steps;
        int end;
    } cases[] = {
        {"appended to the queue's own end point: still takes its frames",
         false,
         10,
         3,
         true,
         {{5, 0}, {5, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
         10},
        {"the same, accelerated",
         true,
         10,
         3,
         true,
         {{5, 0}, {5, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
         10},
        {"to the current position, replacing the queue: it stops there",
         false,
         0,
         3,
         false,
         {{0, 0}},
         0},
        {"to the current position, appended: it comes back",
         false,
         0,
         2,
         true,
         {{5, 0}, {5, 0}, {0, 0}, {-5, 0}, {-5, 0}, {0, 0}},
         0},
        {"accelerated back to the current position",
         true,
         0,
         2,
         true,
         {{5, 0}, {5, 0}, {0, 0}, {-5, 0}, {-5, 0}, {0, 0}},
         0},
    };
    for (const auto& c : cases) {
        GUI e;
        e.Create("e", 1, 1, nullptr, nullptr);
        e.MoveToInFrames(10, 0, 2, false);
        EXPECT_TRUE(c.accelerated ? e.MoveToInFramesAccelerated(c.x, 0, c.frames, c.append)
                                  : e.MoveToInFrames(c.x, 0, c.frames, c.append));
        EXPECT_EQ(Queue(e), c.steps) << c.what;
        while (!e.GetMoveSteps().empty()) e.UpdateTree(0.03f);
        // Running the queue dry checks that the steps really add up to the end point,
        // independently of the literal list above.
        EXPECT_EQ(e.GetX(), c.end) << c.what;
    }
}

// The move from 20 to 30 in 3 frames queues 3, 3, 3, 1 and the closing step. The element therefore
// stands at its target after the fourth update, and the notification to itself and its parent
// comes with the fifth.
TEST_F(MotionReview, StepsApplyOnePerUpdateAndMoveDoneFollowsTheArrival) {
    Probe p('p');
    p.Create("p", 100, 100, nullptr, nullptr);
    Probe* e = Make('e');
    p.AddChild(e, 20, 5);
    e->MoveToInFrames(30, 5, 3, false);
    Log().clear();
    std::vector<int> xs;
    for (int i = 0; i < 6; ++i) {
        p.UpdateTree(0.03f);
        xs.push_back(e->GetX());
        if (i == 4) {
            // The closing {0, 0} step moves nothing and ends the move.
            EXPECT_EQ(Log(), (Lines{"e.MoveDone", "p.Notify(e,274,0,0)"}));
        }
        // Emptying the log after each update makes the check at the fifth one see that update's
        // lines alone.
        Log().clear();
    }
    EXPECT_EQ(xs, (std::vector<int>{23, 26, 29, 30, 30, 30}));
    // Steps are relative to where the element is when they are taken.
    e->QueueMoveStep(2, 1);
    // Placing the element directly does not drop the queue: the waiting (2, 1) is added to the new
    // position (0, 0) by the next update.
    e->MoveTo(0, 0);
    p.UpdateTree(0.03f);
    EXPECT_EQ(e->GetX(), 2);
    EXPECT_EQ(e->GetY(), 1);
}

// Changes the tree from inside an update to fix what the running pass still sees and what waits
// for the next one. g must not appear because its parent b returns false, and c because it is
// inactive.
TEST_F(MotionReview, UpdatePassOrderSnapshotAndInactiveChildren) {
    Probe p('p');
    p.Create("p", 100, 100, nullptr, nullptr);
    p.recordUpdates = true;
    Probe* a = Make('a');
    Probe* b = Make('b');
    Probe* c = Make('c');
    Probe* g = Make('g');
    for (Probe* e : {a, b, c}) {
        e->recordUpdates = true;
        p.AddChild(e, 0, 0);
    }
    g->recordUpdates = true;
    b->AddChild(g, 0, 0);
    b->updateResult = false;  // keeps its children from updating
    c->SetActive(false);
    Probe* late = Make('l');
    late->recordUpdates = true;
    // The callback runs again in the second pass, when b has already been deleted and the new
    // element is already a child. Without this guard it would add that element twice and call into
    // a deleted one.
    bool once = false;
    a->onUpdate = [&](Probe&, float) {
        if (once) return;
        once = true;
        p.AddChild(late, 0, 0);
        b->Detach(true);
    };
    // Adding and detaching may log other lines; keeping just updates and deletions leaves the
    // order of the pass itself.
    const auto passes = [] {
        Lines out;
        for (const std::string& l : Log())
            if (l.find(".Update") != std::string::npos || l.find(".Delete") != std::string::npos)
                out.push_back(l);
        return out;
    };
    Log().clear();
    p.UpdateTree(0.03f);
    // The pass walks the snapshot: the removed b still runs, the added element waits.
    EXPECT_EQ(passes(), (Lines{"p.Update", "a.Update", "b.Update"}));
    Log().clear();
    p.UpdateTree(0.03f);
    // The deferred deletion of b, with its child g, happens after the parent's own update and
    // before its children are walked, so a is updated once they are gone.
    EXPECT_EQ(passes(), (Lines{"p.Update", "b.Delete", "g.Delete", "a.Update", "l.Update"}));
}

TEST_F(MotionReview, PictureAnimationTicksOncePerUpdateOfAnActiveElement) {
    Probe p('p');
    p.Create("p", 100, 100, nullptr, nullptr);
    Probe* e = Make('e');
    p.AddChild(e, 0, 0);
    e->Picture({{0, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 4, 4}}, 4, 4);
    e->PlayAnimation(1, 1, true);
    // Three updates would be enough to run the animation to its end, so the index staying at 0
    // shows that an inactive element's picture is not advanced.
    e->SetActive(false);
    for (int i = 0; i < 3; ++i) p.UpdateTree(0.03f);
    EXPECT_EQ(e->GetAnimation()->GetCurrentIndex(), 0);
    e->SetActive(true);
    Log().clear();
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        p.UpdateTree(0.03f);
        frames.push_back(e->GetAnimation()->GetCurrentIndex());
        // The last frame, index 2, is reached by the second update, but the end is reported by the
        // third, which leaves the index where it is.
        if (i == 2) {
            EXPECT_EQ(LogOf("e"), (Lines{"e.AnimationDone"}));
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 2, 2}));
    // The log was not emptied inside the loop, so a single line here also proves that the fourth
    // update did not report the end again.
    EXPECT_EQ(LogOf("e"), (Lines{"e.AnimationDone"}));
}

TEST_F(MotionReview, NestedMovesPerFrame) {
    // The parent goes (0, 0) to (60, 0) in 6 steps of 10; its child goes (5, 5) to (105, 5)
    // accelerated in 5: 8, 16, 24, 32, the remainder 20, then the closing step. Once the
    // child stands, its screen position still follows its parent.
    Probe p('p');
    p.Create("p", 100, 100, nullptr, nullptr);
    Probe* c = Make('c');
    p.AddChild(c, 5, 5);
    p.recordMoves = c->recordMoves = false;
    p.MoveToInFrames(60, 0, 6, false);
    c->MoveToInFramesAccelerated(105, 5, 5, false);
    // Each row is the state after one update. The screen position is the parent's x plus the
    // child's: 10 + 13 = 23 in the first row, so both have already moved within the same pass. The
    // child needs six steps and the parent seven, which puts their notifications one frame apart.
    const struct {
        int parentX, childX, childScreenX;
        Lines done;
    } frames[] = {
        {10, 13, 23, {}},
        {20, 29, 49, {}},
        {30, 53, 83, {}},
        {40, 85, 125, {}},
        {50, 105, 155, {}},
        {60, 105, 165, {"c.MoveDone"}},
        {60, 105, 165, {"p.MoveDone"}},
        {60, 105, 165, {}},
    };
    int n = 0;
    for (const auto& f : frames) {
        // Emptied per frame so that a notification is matched to the update that caused it.
        Log().clear();
        p.UpdateTree(0.03f);
        ++n;
        EXPECT_EQ(p.GetX(), f.parentX) << "frame " << n;
        EXPECT_EQ(c->GetX(), f.childX) << "frame " << n;
        EXPECT_EQ(c->GetScreenX(), f.childScreenX) << "frame " << n;
        EXPECT_EQ(c->GetScreenY(), 5) << "frame " << n;
        Lines done;
        for (const std::string& l : Log())
            if (l.find("MoveDone") != std::string::npos) done.push_back(l);
        EXPECT_EQ(done, f.done) << "frame " << n;
    }
}

// --- drawing ------------------------------------------------------------------------------------

class DrawReview : public RootFixture {
protected:
    // The painter's lines of one frame, each dirty area once, in order of first report.
    Lines FrameLines(const std::string& tags = "P") {
        Log().clear();
        Frame();
        // Bracketing lines and repeats are dropped: the reports A, B, A come out as A, B. A test
        // that cares how often an area is reported has to read the log directly.
        Lines out;
        for (const std::string& l : LogOf(tags))
            if (l != "P.Begin(locked)" && l != "P.Begin" && l != "P.End(1)" &&
                std::find(out.begin(), out.end(), l) == out.end())
                out.push_back(l);
        return out;
    }
    // The dirty areas one frame reports, each once.
    Lines Dirty() {
        // This draws a frame and so uses up the pending changes. Tests also call it without
        // looking at the result, to bring the tree to a settled state before the change they are
        // about.
        Lines out;
        for (const std::string& l : FrameLines())
            if (l.rfind("P.Invalidate", 0) == 0) out.push_back(l);
        return out;
    }
    // The pictures the last frame drew.
    static Lines DrawsOf() {
        // Reads what the last frame left in the log and draws nothing itself, so it must be called
        // before the log is emptied again.
        Lines out;
        for (const std::string& l : LogOf("P"))
            if (l.rfind("P.Draw", 0) == 0) out.push_back(l);
        return out;
    }
    // One frame with no offset and the element's own size makes the drawn area equal to the
    // element's box, which keeps the expected rectangles easy to derive.
    Probe* Pictured(char tag, int w, int h) {
        Probe* e = Make(tag, w, h);
        e->quiet = true;
        e->Picture({{0, 0, w, h}}, w, h);
        return e;
    }
    // A pictured parent of size x size at the origin with a pictured 5 x 5 child at
    // (at, at), drawn once.
    std::pair<Probe*, Probe*> PicturedFamily(int size, int at) {
        Probe* parent = Pictured('p', size, size);
        Probe* child = Pictured('c', 5, 5);
        root->AddChild(parent, 0, 0);
        parent->AddChild(child, at, at);
        // Takes the reports of the first appearance, so that later ones come from the test's own
        // changes.
        Dirty();
        return {parent, child};
    }
};

// The rows share one element and build on each other: what a call reports depends on the drawn
// rectangle the previous row left behind. Reordering them changes the expected reports.
TEST_F(DrawReview, UpdateDrawRectAgainstTheClip) {
    Probe* e = Make('e', 10, 10);
    e->quiet = true;
    root->AddChild(e, 10, 10);
    FrameLines();
    // An empty clip means no clipping. An unchanged area reports nothing, unless forced, when old
    // and new are both reported although they are equal. A clip that misses reports the old area
    // once and leaves an empty drawn rectangle, which is why the row after it is silent and the
    // last row has no old area to report.
    const struct {
        RECT clip;
        RECT rect;
        bool force;
        bool result;
        RECT visible;
        Lines reported;
    } cases[] = {
        {{}, {10, 10, 20, 20}, false, true, {10, 10, 20, 20}, {"P.Invalidate(10,10,20,20)"}},
        {{}, {10, 10, 20, 20}, false, true, {10, 10, 20, 20}, {}},
        {{},
         {10, 10, 20, 20},
         true,
         true,
         {10, 10, 20, 20},
         {"P.Invalidate(10,10,20,20)", "P.Invalidate(10,10,20,20)"}},
        {{0, 0, 15, 15},
         {10, 10, 20, 20},
         false,
         true,
         {10, 10, 15, 15},
         {"P.Invalidate(10,10,20,20)", "P.Invalidate(10,10,15,15)"}},
        {{30, 30, 40, 40}, {10, 10, 20, 20}, false, false, {}, {"P.Invalidate(10,10,15,15)"}},
        {{30, 30, 40, 40}, {12, 12, 20, 20}, false, false, {}, {}},
        {{}, {0, 0, 5, 5}, false, true, {0, 0, 5, 5}, {"P.Invalidate(0,0,5,5)"}},
    };
    for (const auto& c : cases) {
        Painted()->clip = c.clip;
        Log().clear();
        // The starting value is a non-empty rectangle, so a failing call that left the output
        // unwritten would be caught by the emptiness check below.
        RECT visible{1, 2, 3, 4};
        EXPECT_EQ(e->UpdateDrawRect(&c.rect, &visible, c.force), c.result) << Rect(c.rect);
        const bool empty = visible.right <= visible.left || visible.bottom <= visible.top;
        if (c.result)
            EXPECT_EQ(Rect(visible), Rect(c.visible));
        else
            EXPECT_TRUE(empty) << Rect(visible);
        EXPECT_EQ(LogOf("P"), c.reported) << Rect(c.clip) << " " << Rect(c.rect);
        // The clipped part is what gets remembered, not the rectangle passed in; the next row's
        // old area is this value.
        const RECT drawn = e->GetDrawnRect();
        if (c.result) {
            EXPECT_EQ(Rect(drawn), Rect(c.visible));
        }
    }
    // Without a root nothing is computed.
    GUI lone;
    lone.Create("l", 1, 1, nullptr, nullptr);
    RECT r{0, 0, 1, 1}, v{};
    EXPECT_FALSE(lone.UpdateDrawRect(&r, &v, false));
}

TEST_F(DrawReview, WhatEachChangeReportsDirty) {
    Probe* pic = Pictured('a', 20, 10);
    Probe* plain = Make('b', 8, 8);
    plain->quiet = true;
    root->AddChild(pic, 30, 40);
    root->AddChild(plain, 100, 100);
    // The first frame reports the new picture (its frame was just set); an element without
    // a picture draws nothing and is reported only once invalidated.
    EXPECT_EQ(Dirty(), (Lines{"P.Invalidate(30,40,50,50)"}));
    // The steps run in order on the same two elements, each starting from where the one before
    // left them. Hiding reports the area but keeps the remembered rectangle, so showing the
    // picture again after a hidden move reports both the place it was last drawn and the new one.
    const struct {
        const char* what;
        std::function<void()> change;
        Lines reported;
    } steps[] = {
        {"nothing", [] {}, {}},
        {"move a picture",
         [&] { pic->MoveTo(35, 40); },
         {"P.Invalidate(30,40,50,50)", "P.Invalidate(35,40,55,50)"}},
        {"move a plain element", [&] { plain->MoveTo(110, 100); }, {}},
        {"invalidate it",
         [&] { plain->Invalidate(nullptr, false); },
         {"P.Invalidate(110,100,118,108)"}},
        {"hide", [&] { pic->Show(false); }, {"P.Invalidate(35,40,55,50)"}},
        {"move while hidden", [&] { pic->MoveTo(60, 40); }, {}},
        {"show again",
         [&] { pic->Show(true); },
         {"P.Invalidate(35,40,55,50)", "P.Invalidate(60,40,80,50)"}},
        {"grow the drawn area",
         [&] {
             // The return value is the smallest rectangle around both areas: (0, 0, 5, 5) joined
             // with the drawn (60, 40, 80, 50) gives (0, 0, 80, 50). The next frame reports that,
             // and then the picture's real area.
             const RECT extra{0, 0, 5, 5};
             EXPECT_EQ(Rect(pic->Invalidate(&extra, false)), "(0,0,80,50)");
         },
         {"P.Invalidate(0,0,80,50)", "P.Invalidate(60,40,80,50)"}},
        {"inactive elements are still drawn",
         [&] { pic->SetActive(false); },
         {"P.Invalidate(60,40,80,50)"}},
    };
    for (const auto& s : steps) {
        s.change();
        EXPECT_EQ(Dirty(), s.reported) << s.what;
    }
    // The frame of the last step did draw the inactive picture; the trailing zeros are the size
    // passed when it is not stretched.
    EXPECT_EQ(DrawsOf(), (Lines{"P.Draw(-,60,40,0,0)"}));
    // Removal reports the area at once, before any frame.
    Log().clear();
    root->RemoveChild(pic, true);
    EXPECT_EQ(LogOf("P"), (Lines{"P.Invalidate(60,40,80,50)"}));
    EXPECT_EQ(Dirty(), Lines{});
}

TEST_F(DrawReview, AChangedFrameForcesItsAreaOnce) {
    Probe* e = Make('e', 6, 6);
    e->quiet = true;
    // Both frames have the same rectangle, so a report after switching can come from the frame
    // change alone, not from a different area.
    e->Picture({{0, 0, 6, 6}, {0, 0, 6, 6}}, 6, 6);
    root->AddChild(e, 1, 1);
    Dirty();
    EXPECT_EQ(Dirty(), Lines{});
    e->SetFrame(1, true, false);
    EXPECT_EQ(Dirty(), (Lines{"P.Invalidate(1,1,7,7)"}));
    EXPECT_EQ(Dirty(), Lines{});
    e->SetFrame(1, true, false);  // the same frame: no change
    EXPECT_EQ(Dirty(), Lines{});
    e->SetFrame(1, true, true);  // forced
    EXPECT_EQ(Dirty(), (Lines{"P.Invalidate(1,1,7,7)"}));
}

TEST_F(DrawReview, HiddenSubtreesAreNeitherDrawnNorRefreshed) {
    auto [parent, child] = PicturedFamily(50, 10);
    parent->Show(false);
    Dirty();
    // Both changes are made while the parent is hidden. The frame does not visit the child, so its
    // dirty mark has to survive until the subtree is shown again.
    child->Invalidate(nullptr, false);
    child->MoveTo(20, 20);
    EXPECT_EQ(Dirty(), Lines{});
    EXPECT_TRUE(child->GetFlags() & kGuiDirty);
    EXPECT_EQ(DrawsOf(), Lines{});
    parent->Show(true);
    // The child's old area is reported as well as its new one, since the move happened after it
    // was last drawn.
    EXPECT_EQ(Dirty(), (Lines{"P.Invalidate(0,0,50,50)", "P.Invalidate(10,10,15,15)",
                              "P.Invalidate(20,20,25,25)"}));
}

TEST_F(DrawReview, RefreshingAfterAChildWasDeletedOutsideAPass) {
    // The parent's last pass listed the child; the child is then removed without deferred
    // deletion and deleted by its owner before the parent's next pass.
    auto [parent, child] = PicturedFamily(40, 1);
    // Passing false leaves the child to the caller, who may delete it at once, without waiting for
    // a pass of the former parent.
    parent->RemoveChild(child, false);
    delete child;
    Log().clear();
    // A parent that still relied on the children listed by its last pass would reach the deleted
    // one here. The single report is the parent's own area.
    root->RemoveChild(parent, false);  // refreshes the parent's subtree at once
    EXPECT_EQ(LogOf("P"), (Lines{"P.Invalidate(0,0,40,40)"}));
    delete parent;
}

TEST_F(DrawReview, PictureGeometryStretchClipAndBlend) {
    // The frame offset is added to the element's position: (30 + 5, 40 - 3) = (35, 37), and the
    // frame's 16 x 12 size ends it at (51, 49). Stretching keeps that corner but takes the
    // element's 50 x 20. The clip is the 40 x 30 picture box at (30, 40) and does not shrink the
    // drawn rectangle. Method 7 sets mode 0, and a mode that was set is put back to 0 afterwards.
    const struct {
        bool stretch, clip;
        int method;
        Lines lines;
        const char* drawn;
    } cases[] = {
        {false, false, 0, {"P.Draw(-,35,37,0,0)"}, "(35,37,51,49)"},
        {true, false, 0, {"P.Draw(-,35,37,50,20)"}, "(35,37,85,57)"},
        {false, true, 0, {"P.Draw((30,40,70,70),35,37,0,0)"}, "(35,37,51,49)"},
        {false, false, 2, {"P.Blend(2)", "P.Draw(-,35,37,0,0)", "P.Blend(0)"}, "(35,37,51,49)"},
        {false, false, 3, {"P.Blend(3)", "P.Draw(-,35,37,0,0)", "P.Blend(0)"}, "(35,37,51,49)"},
        {false, false, 7, {"P.Blend(0)", "P.Draw(-,35,37,0,0)", "P.Blend(0)"}, "(35,37,51,49)"},
    };
    for (const auto& c : cases) {
        Probe* e = Make('e', 50, 20);
        e->quiet = true;
        e->Picture({{5, -3, 21, 9}}, 40, 30, c.clip, c.method);
        if (c.stretch) e->SetStretch(true);
        root->AddChild(e, 30, 40);
        Log().clear();
        Frame();
        Lines lines;
        for (const std::string& l : LogOf("P"))
            if (l.rfind("P.Draw", 0) == 0 || l.rfind("P.Blend", 0) == 0) lines.push_back(l);
        EXPECT_EQ(lines, c.lines) << c.stretch << c.clip << c.method;
        EXPECT_EQ(Rect(e->GetDrawnRect()), c.drawn);
        // Drawing uses up the frame change; otherwise the next frame would force the area again.
        EXPECT_FALSE(e->GetAnimation()->FrameChanged());
        // Taken out without deferred deletion and deleted here, so the next case's frame draws its
        // own element alone.
        root->RemoveChild(e, false);
        delete e;
    }
}

// An element that records its drawing and lets its children draw or not.
class Drawing : public Probe {
public:
    explicit Drawing(char tag) : Probe(tag) {
        Create(std::string(1, tag).c_str(), 10, 10, nullptr, nullptr);
        quiet = true;
    }
    // Logs the screen position first, then runs the hook, then the base drawing. The return value
    // decides whether the children are drawn, which lets a test hold back a subtree while its
    // parent still appears.
    bool OnDraw(int x, int y, int width, int height) override {
        review::Log().push_back(Tag() + ".Draw(" + std::to_string(x) + "," + std::to_string(y) +
                                "," + std::to_string(width) + "," + std::to_string(height) + ")");
        if (onDraw) onDraw();
        GUI::OnDraw(x, y, width, height);
        return drawChildren;
    }
    bool drawChildren = true;
    std::function<void()> onDraw;
};

TEST_F(DrawReview, DrawOrderVisibilityAndRestackingDuringThePass) {
    // Under the root, bottom to top: a (10, 10) with its child g at (1, 2), b hidden, c
    // inactive, d. a keeps its children from drawing and sends d to the back while drawn.
    auto* a = new Drawing('a');
    auto* g = new Drawing('g');
    auto* b = new Drawing('b');
    auto* c = new Drawing('c');
    auto* d = new Drawing('d');
    root->AddChild(a, 10, 10);
    a->AddChild(g, 1, 2);
    root->AddChild(b, 20, 0);
    root->AddChild(c, 30, 0);
    root->AddChild(d, -4, 300);
    b->Show(false);
    c->SetActive(false);
    a->drawChildren = false;
    a->onDraw = [&] {
        a->onDraw = nullptr;
        EXPECT_TRUE(d->SendToBack());
    };
    // Draws one frame and keeps the elements' lines; the painter's own start with "P." and are
    // left out.
    const auto draws = [&] {
        Log().clear();
        Frame();
        Lines out;
        for (const std::string& l : Log())
            if (l.find(".Draw(") != std::string::npos && l.rfind("P.", 0) != 0) out.push_back(l);
        return out;
    };
    // The pass walks the order it started with; the new order holds from the next one.
    EXPECT_EQ(draws(),
              (Lines{"a.Draw(10,10,10,10)", "c.Draw(30,0,10,10)", "d.Draw(-4,300,10,10)"}));
    // The list of children is reordered at once, even though the running pass still followed the
    // old order.
    EXPECT_EQ(root->GetChild(0), d);
    a->drawChildren = true;
    // g is drawn at (11, 12), its offset (1, 2) added to the position of a, and directly after a,
    // before the next sibling.
    EXPECT_EQ(draws(), (Lines{"d.Draw(-4,300,10,10)", "a.Draw(10,10,10,10)", "g.Draw(11,12,10,10)",
                              "c.Draw(30,0,10,10)"}));
    b->Show(true);
    a->Show(false);  // its subtree goes with it
    EXPECT_EQ(draws(), (Lines{"d.Draw(-4,300,10,10)", "b.Draw(20,0,10,10)", "c.Draw(30,0,10,10)"}));
}

}  // namespace
}  // namespace review
