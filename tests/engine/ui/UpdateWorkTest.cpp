// The update pass visits only the subtrees that hold an element with work; the elements it
// visits are updated in tree order, and work that starts during a frame is done in that frame.
#include <string>
#include <vector>

#include "tests/engine/ui/UiFixture.h"

using namespace ui;
using uitest::Calls;
using uitest::ClearCalls;
using uitest::Make;
using uitest::RecordingElement;

namespace {

// The tags of the elements updated since the last ClearCalls, in order.
std::vector<std::string> Updated() {
    std::vector<std::string> out;
    const std::string suffix = ":OnUpdate";
    for (const std::string& line : Calls())
        if (line.size() > suffix.size() && line.ends_with(suffix))
            out.push_back(line.substr(0, line.size() - suffix.size()));
    return out;
}

class UpdateWorkTest : public uitest::RootTest {
protected:
    // A recording element without work of its own unless `busy`.
    RecordingElement* Add(GUI* parent, const std::string& tag, bool busy = false) {
        RecordingElement* e = Make(tag);
        e->recordUpdates = true;
        e->SetProcess(busy);
        EXPECT_TRUE(parent->AddChild(e, 0, 0));
        return e;
    }
    // Gives the element a two-frame picture playing once (two steps).
    static void PlayTwoSteps(RecordingElement* e) {
        e->Picture({{0, 0, 4, 4}, {0, 0, 4, 4}}, 4, 4);
        e->PlayAnimation(1, 1, true);
    }
    std::vector<std::string> FrameUpdates() {
        ClearCalls();
        Frame();
        return Updated();
    }
};

using Tags = std::vector<std::string>;

TEST_F(UpdateWorkTest, OnlySubtreesWithWorkAreUpdatedInTreeOrder) {
    RecordingElement* a = Add(root, "a");
    Add(a, "a1");
    RecordingElement* a2 = Add(a, "a2");
    PlayTwoSteps(a2);
    RecordingElement* b = Add(root, "b");
    Add(b, "b1", true);
    b->SetActive(false);
    RecordingElement* c = Add(root, "c", true);
    Add(c, "c1");
    RecordingElement* d = Add(root, "d");
    RecordingElement* d1 = Add(d, "d1");
    d1->QueueMoveStep(3, 0);

    // a2, c and d1 have work; b1's is behind the inactive b.
    EXPECT_EQ(root->GetWorkCount(), 3);
    EXPECT_EQ(b->GetWorkCount(), 1);
    EXPECT_EQ(FrameUpdates(), (Tags{"a", "a2", "c", "d", "d1"}));
    EXPECT_EQ(d1->GetX(), 3);
    EXPECT_EQ(a2->GetAnimation()->GetCurrentIndex(), 1);
    EXPECT_EQ(FrameUpdates(), (Tags{"a", "a2", "c"}));  // the move is done
    EXPECT_EQ(FrameUpdates(), (Tags{"c"}));             // and the picture
    EXPECT_EQ(root->GetWorkCount(), 1);
    b->SetActive(true);
    EXPECT_EQ(root->GetWorkCount(), 2);
    EXPECT_EQ(FrameUpdates(), (Tags{"b", "b1", "c"}));
    c->SetProcess(false);
    b->SetActive(false);
    EXPECT_EQ(root->GetWorkCount(), 0);
    EXPECT_EQ(FrameUpdates(), Tags{});
}

// Work handed to an element that comes later in the walk, by a handler earlier in the same
// frame, is done in that frame.
TEST_F(UpdateWorkTest, WorkStartedDuringTheFrameIsDoneInThatFrame) {
    RecordingElement* x = Add(root, "x", true);
    RecordingElement* p = Add(root, "p");
    RecordingElement* y = Add(p, "y");
    PlayTwoSteps(y);
    y->PlayAnimation(0, 1, true);  // stopped: no work
    RecordingElement* z = Add(p, "z");
    RecordingElement* added = nullptr;
    x->onUpdate = [&](RecordingElement&, float) {
        y->PlayAnimation(1, 1, true);
        z->QueueMoveStep(0, 5);
        added = Make("n");
        added->recordUpdates = true;
        p->AddChild(added, 0, 0);  // busy from the start
        x->onUpdate = nullptr;
    };
    EXPECT_EQ(root->GetWorkCount(), 1);
    EXPECT_EQ(FrameUpdates(), (Tags{"x", "p", "y", "z", "n"}));
    EXPECT_EQ(y->GetAnimation()->GetCurrentIndex(), 1);
    EXPECT_EQ(z->GetY(), 5);
    // y has one step left, n and x work on.
    EXPECT_EQ(FrameUpdates(), (Tags{"x", "p", "y", "n"}));
    EXPECT_EQ(root->GetWorkCount(), 2);  // y is done
}

TEST_F(UpdateWorkTest, CountsFollowMovesDeletionsAndTheHeldElement) {
    RecordingElement* p = Add(root, "p");
    RecordingElement* q = Add(root, "q");
    RecordingElement* e = Add(p, "e", true);
    Add(e, "e1", true);
    EXPECT_EQ(p->GetWorkCount(), 2);
    EXPECT_EQ(root->GetWorkCount(), 2);

    // Moved to q: p loses both, q gains them.
    ASSERT_EQ(p->RemoveChild(e, false), e);
    EXPECT_EQ(p->GetWorkCount(), 0);
    EXPECT_EQ(root->GetWorkCount(), 0);
    EXPECT_EQ(e->GetWorkCount(), 2);
    ASSERT_TRUE(q->AddChild(e, 0, 0));
    EXPECT_EQ(q->GetWorkCount(), 2);
    EXPECT_EQ(root->GetWorkCount(), 2);
    EXPECT_EQ(FrameUpdates(), (Tags{"q", "e", "e1"}));

    // A deferred deletion is work of its parent until the parent's next pass deletes it.
    bool destroyed = false;
    e->destroyed = &destroyed;
    Add(q, "keep");
    ASSERT_EQ(q->RemoveChild(e, true), e);
    EXPECT_EQ(q->GetWorkCount(), 1);
    EXPECT_EQ(root->GetWorkCount(), 1);
    EXPECT_EQ(FrameUpdates(), Tags{"q"});
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(root->GetWorkCount(), 0);

    // Deleting a removed busy element leaves nothing behind.
    RecordingElement* f = Add(p, "f", true);
    ASSERT_EQ(p->RemoveChild(f, false), f);
    delete f;
    EXPECT_EQ(root->GetWorkCount(), 0);

    // The held element is updated while the button is down: its drag step moves it.
    RecordingElement* h = Add(root, "h");
    h->MoveTo(100, 100);
    h->SetDraggable(true);
    Press(1, 105, 105);
    EXPECT_TRUE(h->IsProcessing());
    EXPECT_EQ(root->GetWorkCount(), 1);
    Move(125, 110);
    EXPECT_EQ(FrameUpdates(), Tags{"h"});
    EXPECT_EQ(h->GetScreenX(), 120);
    EXPECT_EQ(h->GetScreenY(), 105);
    Release(1, 125, 110);
    EXPECT_FALSE(h->IsProcessing());
    EXPECT_EQ(root->GetWorkCount(), 0);
}

}  // namespace
