// Queued motion, the update pass, pictures and the draw pass with its dirty rectangles.
#include <gtest/gtest.h>

#include "engine/res/Animation.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui;

using namespace uitest;
using Strings = std::vector<std::string>;

namespace {

// Turns the queue into pairs that compare and print without help from the step type.
std::vector<std::pair<int, int>> Steps(const GUI& e) {
    std::vector<std::pair<int, int>> out;
    for (const MoveStep& s : e.GetMoveSteps()) out.emplace_back(s.dx, s.dy);
    return out;
}

TEST(MotionTest, StraightAndAcceleratedMovesQueueTheirSteps) {
    using V = std::vector<std::pair<int, int>>;
    // A straight step is the distance divided by the frames, cut toward zero: -7 / 2 gives -3
    // twice and leaves -1. An accelerated one grows by 2 * 100 / 25 = 8 per frame, and the last
    // frame takes the 20 still missing from 100. An exact division adds no remainder step, and
    // each queue ends with {0, 0}.
    const struct {
        const char* name;
        bool accelerated;
        int dx, dy, frames;
        V steps;
    } cases[] = {
        {"straight with remainder", false, 10, 0, 3, {{3, 0}, {3, 0}, {3, 0}, {1, 0}, {0, 0}}},
        {"straight exact", false, -6, 9, 3, {{-2, 3}, {-2, 3}, {-2, 3}, {0, 0}}},
        {"negative remainder", false, -7, 0, 2, {{-3, 0}, {-3, 0}, {-1, 0}, {0, 0}}},
        {"to where it is", false, 0, 0, 4, {{0, 0}}},
        {"accelerated", true, 100, 0, 5, {{8, 0}, {16, 0}, {24, 0}, {32, 0}, {20, 0}, {0, 0}}},
        {"accelerated back",
         true,
         -100,
         0,
         5,
         {{-8, 0}, {-16, 0}, {-24, 0}, {-32, 0}, {-20, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GUI e;
        e.Create("e", 1, 1, nullptr, nullptr);
        // Starting away from the origin shows that the steps come from the distance and not from
        // the target's coordinates.
        e.MoveTo(50, 60);
        const bool ok = c.accelerated
                            ? e.MoveToInFramesAccelerated(50 + c.dx, 60 + c.dy, c.frames, false)
                            : e.MoveToInFrames(50 + c.dx, 60 + c.dy, c.frames, false);
        EXPECT_TRUE(ok);
        EXPECT_EQ(Steps(e), c.steps);
    }
    // Zero frames are refused by both kinds of move, and a refused move queues nothing.
    GUI e;
    e.Create("e", 1, 1, nullptr, nullptr);
    EXPECT_FALSE(e.MoveToInFrames(5, 5, 0, false));
    EXPECT_FALSE(e.MoveToInFramesAccelerated(5, 5, 0, false));
    EXPECT_TRUE(e.GetMoveSteps().empty());
}

TEST(MotionTest, AppendStartsFromTheQueuesEndAndDiscardStartsOver) {
    GUI e;
    e.Create("e", 1, 1, nullptr, nullptr);
    e.MoveToInFrames(10, 0, 2, false);  // {5,0},{5,0},{0,0}
    e.MoveToInFrames(20, 0, 2, true);   // from (10, 0)
    POINT end;
    e.GetTargetPos(&end);
    EXPECT_EQ(end.x, 20);
    // Two moves of 10 in 2 frames make three entries each, 5, 5 and the closing step, and
    // appending keeps the closing step of the first.
    EXPECT_EQ(e.GetMoveSteps().size(), 6u);
    // No update has run, so the element is still at 0 and the new steps cover 4, not the way back
    // from 20.
    e.MoveToInFrames(4, 0, 2, false);
    EXPECT_EQ(Steps(e), (std::vector<std::pair<int, int>>{{2, 0}, {2, 0}, {0, 0}}));
}

TEST(MotionTest, RetargetingToTheCurrentPositionStopsAMoveUnderWay) {
    // Steps are queued toward (30, 0); moving "to where it is" must end there, not at 30.
    GUI e;
    e.Create("e", 1, 1, nullptr, nullptr);
    e.MoveToInFrames(30, 0, 3, false);
    e.UpdateTree(0.03f);  // now at 10
    EXPECT_TRUE(e.MoveToInFrames(10, 0, 3, false));
    // More updates than the old queue had left: had the two remaining steps of 10 survived, the
    // element would end at 30.
    for (int i = 0; i < 5; ++i) e.UpdateTree(0.03f);
    EXPECT_EQ(e.GetX(), 10);
    // Appending a move back to the current position after a queued one returns there.
    e.MoveToInFrames(20, 0, 2, false);
    EXPECT_TRUE(e.MoveToInFrames(10, 0, 2, true));
    // The queue goes 5, 5, 0, -5, -5, 0 from 10, so six updates bring it back and the other two
    // find it empty.
    for (int i = 0; i < 8; ++i) e.UpdateTree(0.03f);
    EXPECT_EQ(e.GetX(), 10);
}

// Moving 10 in 3 frames takes 3, 3, 3, the remainder 1 and a closing step. The target is reached
// by the fourth update and the end of the move is recorded by the fifth.
TEST(MotionTest, MoveDoneComesOneUpdateAfterArrival) {
    ClearCalls();
    RecordingElement* e = Make("e");
    e->recordMoves = false;
    e->MoveToInFrames(10, 0, 3, false);
    std::vector<int> xs;
    for (int i = 0; i < 5; ++i) {
        e->UpdateTree(0.03f);
        xs.push_back(e->GetX());
        // The calls are not cleared inside the loop, so the count shows both that nothing was
        // recorded earlier and that the fifth update added exactly one.
        EXPECT_EQ(CallsOf("e:").size(), i == 4 ? 1u : 0u) << i;
    }
    EXPECT_EQ(xs, (std::vector<int>{3, 6, 9, 10, 10}));
    // The element was not given to a parent, so the test has to delete it.
    delete e;
}

TEST(MotionTest, InactiveElementsStandStill) {
    GUI parent;
    parent.Create("p", 100, 100, nullptr, nullptr);
    GUI* e = Make("e");
    parent.AddChild(e, 0, 0);
    e->MoveToInFrames(10, 0, 2, false);
    e->SetActive(false);
    // Five updates would outlast the three queued steps. The position staying at 0, and the first
    // step of 5 being taken once the element is active again, show that the queue is kept and not
    // run down.
    for (int i = 0; i < 5; ++i) parent.UpdateTree(0.03f);
    EXPECT_EQ(e->GetX(), 0);
    e->SetActive(true);
    parent.UpdateTree(0.03f);
    EXPECT_EQ(e->GetX(), 5);
}

// Gives an element a picture of frames of the given sizes (and offsets), no resources needed.
class PictureElement : public RecordingElement {
public:
    explicit PictureElement(std::string tag) : RecordingElement(std::move(tag)) {}
    // The frames' rectangles are offsets from the element's position. Width and height describe
    // the picture box, which is separate from the frame sizes and becomes the clip when clipping
    // is on.
    void Picture(std::vector<RECT> frames, int width, int height, bool clip = false,
                 int method = 0) {
        Attributes().animation = uitest::MakePicture(frames, width, height, clip, method);
    }
};

class DrawTest : public uitest::RootTest {
protected:
    // A created element showing one frame of its own size.
    static PictureElement* Picture(const char* tag, int w, int h) {
        auto* e = new PictureElement(tag);
        e->Create(tag, w, h, nullptr, nullptr);
        e->Picture({{0, 0, w, h}}, w, h);
        return e;
    }
    // Taking the areas also empties the painter's list, so two calls in a row separate what each
    // frame reported. Tests drop the first result to get past the report of a new picture.
    std::vector<RECT> DrawAndTakeDirty() {
        Frame();
        return CurrentPainter()->TakeDirty();
    }
};

TEST_F(DrawTest, OnlyChangesAreReportedDirty) {
    auto* e = Picture("e", 20, 10);
    root->AddChild(e, 30, 40);
    DrawAndTakeDirty();
    // Nothing changed: nothing to redraw.
    EXPECT_TRUE(DrawAndTakeDirty().empty());
    // A move reports the old and the new area.
    e->MoveTo(35, 40);
    EXPECT_EQ(DrawAndTakeDirty(), (std::vector<RECT>{{30, 40, 50, 50}, {35, 40, 55, 50}}));
    // Hiding marks it dirty: its area is reported and it is drawn no more.
    e->Show(false);
    const auto hidden = DrawAndTakeDirty();
    // The first area is compared and further ones are tolerated; the assertion that the list is
    // not empty has to come first, as front() on an empty vector is undefined.
    ASSERT_FALSE(hidden.empty());
    EXPECT_EQ(hidden.front(), (RECT{35, 40, 55, 50}));
    // Removal reports its area at once, before any frame.
    e->Show(true);
    DrawAndTakeDirty();
    root->RemoveChild(e, true);
    const auto removed = CurrentPainter()->TakeDirty();
    ASSERT_FALSE(removed.empty());
    EXPECT_EQ(removed.front(), (RECT{35, 40, 55, 50}));
}

TEST_F(DrawTest, ClipThatMissesEmptiesTheDrawnRectangleAndReportsTheOldAreaOnce) {
    auto* e = Picture("e", 20, 10);
    root->AddChild(e, 30, 40);
    DrawAndTakeDirty();
    CurrentPainter()->clip = RECT{200, 200, 250, 250};
    RECT visible;
    const RECT rect{30, 40, 50, 50};
    EXPECT_FALSE(e->UpdateDrawRect(&rect, &visible, false));
    EXPECT_EQ(e->GetDrawnRect(), (RECT{}));
    EXPECT_EQ(CurrentPainter()->TakeDirty(), (std::vector<RECT>{{30, 40, 50, 50}}));
    // The first miss left an empty drawn rectangle, so a repeated miss has no old area to report.
    EXPECT_FALSE(e->UpdateDrawRect(&rect, &visible, false));
    EXPECT_TRUE(CurrentPainter()->TakeDirty().empty());
    // A clip that meets it cuts the visible part.
    CurrentPainter()->clip = RECT{40, 0, 100, 100};
    EXPECT_TRUE(e->UpdateDrawRect(&rect, &visible, false));
    // The left edge moves from 30 to the clip's 40; the other three edges lie inside the clip and
    // stay.
    EXPECT_EQ(visible, (RECT{40, 40, 50, 50}));
}

TEST_F(DrawTest, PictureFramesAreDrawnAtOffsetsStretchedClippedAndBlended) {
    auto* e = new PictureElement("pic");
    e->Create("pic", 40, 30, nullptr, nullptr);
    // Frame 0 is offset by (2, 3) and measures 10 x 5, so at (100, 50) it covers (102, 53) to
    // (112, 58). Neither the element's 40 x 30 nor the 16 x 6 picture box enters into that while
    // the picture is unstretched.
    e->Picture({{2, 3, 12, 8}, {0, 0, 20, 20}}, 16, 6, false, 1);
    root->AddChild(e, 100, 50);
    Frame();
    ASSERT_EQ(CurrentPainter()->blits.size(), 1u);
    auto blit = CurrentPainter()->blits[0];
    EXPECT_EQ(blit.x, 102);
    EXPECT_EQ(blit.y, 53);
    EXPECT_EQ(blit.w, 0);  // its own size
    EXPECT_FALSE(blit.clipped);
    EXPECT_EQ(blit.blendMode, 1);
    EXPECT_EQ(CurrentPainter()->blendMode, 0);  // restored
    EXPECT_EQ(e->GetDrawnRect(), (RECT{102, 53, 112, 58}));

    // The next frame shows frame 1: its area is forced dirty even where it covered before.
    e->SetFrame(1, true, false);
    e->SetStretch(true);
    Frame();
    // The painter's list of blits starts anew with each frame, so index 0 is the picture as just
    // drawn. Its size is now the element's 40 x 30 and not the 20 x 20 of frame 1.
    blit = CurrentPainter()->blits[0];
    EXPECT_EQ(blit.w, 40);
    EXPECT_EQ(blit.h, 30);

    auto* clipped = new PictureElement("clipped");
    clipped->Create("clipped", 10, 10, nullptr, nullptr);
    clipped->Picture({{-5, -5, 30, 30}}, 16, 6, true);
    root->AddChild(clipped, 10, 10);
    Frame();
    // The new element was added last and is drawn on top, which makes its blit the second one.
    ASSERT_EQ(CurrentPainter()->blits.size(), 2u);
    blit = CurrentPainter()->blits[1];
    EXPECT_TRUE(blit.clipped);
    EXPECT_EQ(blit.clip, (RECT{10, 10, 26, 16}));  // the picture box, whatever the offsets
}

TEST_F(DrawTest, InvisibleSubtreesAreNotDrawnButInactiveOnesAre) {
    auto* parent = new PictureElement("parent");
    parent->Create("parent", 50, 50, nullptr, nullptr);
    parent->Picture({{0, 0, 50, 50}}, 50, 50);
    auto* child = new PictureElement("child");
    child->Create("child", 5, 5, nullptr, nullptr);
    child->Picture({{0, 0, 5, 5}}, 5, 5);
    parent->AddChild(child, 1, 1);
    root->AddChild(parent, 0, 0);
    parent->SetActive(false);
    Frame();
    // Parent and child are both drawn: inactivity stops updates but not drawing. Hiding the parent
    // below takes the child's picture away too, although the child itself was not hidden.
    EXPECT_EQ(CurrentPainter()->blits.size(), 2u);
    parent->Show(false);
    Frame();
    EXPECT_TRUE(CurrentPainter()->blits.empty());
}

TEST_F(DrawTest, ElementRemovedDuringThePassIsDeletedByTheNextOne) {
    bool gone = false;
    RecordingElement* victim = Make("victim");
    // The flag lives in the test and not in the element, so it can still be read after the victim
    // is gone.
    victim->destroyed = &gone;
    RecordingElement* killer = Make("killer");
    bool removed = false;
    killer->onUpdate = [&](RecordingElement&, float) {
        // The killer runs in the second pass too, when the victim may no longer be touched, so the
        // removal is limited to the first.
        if (!removed) root->RemoveChild(victim, true);
        removed = true;
    };
    // The killer has to be added first: children are updated in order, and the removal must happen
    // while the victim is still to come in the same pass.
    root->AddChild(killer, 0, 0);
    root->AddChild(victim, 0, 0);
    root->UpdateTree(0.03f);  // the victim is still walked after its removal
    EXPECT_FALSE(gone);
    root->UpdateTree(0.03f);
    EXPECT_TRUE(gone);
}

TEST_F(DrawTest, SoundIsSilentWhileMuted) {
    RecordingElement* e = Make("e");
    root->AddChild(e, 0, 0);
    // The return value is the new state and not the previous one, as the second call shows by
    // returning true for an element that was muted.
    EXPECT_FALSE(e->EnableSound(false));
    EXPECT_TRUE(e->IsSoundMuted());
    // A return of 0 means that no sound was started.
    EXPECT_EQ(e->PlaySound("game.snd_start", 100, 0, 1.0f, false), 0u);
    EXPECT_TRUE(e->EnableSound(true));
    EXPECT_FALSE(e->IsSoundMuted());
}

}  // namespace
