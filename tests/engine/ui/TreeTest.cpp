// The element tree: creation, attachment and its call order, removal and deferred
// deletion, destruction order, class records, names, sizes, positions, notifications.
#include <gtest/gtest.h>

#include "tests/engine/ui/UiFixture.h"

using namespace ui;

using namespace uitest;
using Strings = std::vector<std::string>;

namespace {

// The call list outlives a single test, so it is cleared before the body and again after the stack
// elements have been destroyed.
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override { ClearCalls(); }
    void TearDown() override { ClearCalls(); }
};

TEST_F(TreeTest, CreateChecksNameSizeAndRepetition) {
    const struct {
        const char* name;
        int w, h;
        bool ok;
        int width, height;
    } cases[] = {
        {nullptr, 5, 5, false, 0, 0}, {"", 5, 5, false, 0, 0}, {"a", -1, 5, false, 0, 0},
        {"a", 5, -1, false, 0, 0},    {"a", 0, 0, true, 1, 1}, {"a", 7, 9, true, 7, 9},
    };
    for (const auto& c : cases) {
        GUI e;
        EXPECT_EQ(e.Create(c.name, c.w, c.h, nullptr, nullptr), c.ok);
        EXPECT_EQ(e.GetWidth(), c.width);
        EXPECT_EQ(e.GetHeight(), c.height);
        // Repetition is tried just on the accepted rows: a refused Create leaves the element
        // uncreated, so a further call there would prove nothing about repetition.
        if (c.ok) {
            EXPECT_FALSE(e.Create("again", 3, 3, nullptr, nullptr));
        }
    }
}

// The parent is a plain GUI and records nothing. The creation hooks appear in the first attachment
// and are absent from the second, where c is already initialised.
TEST_F(TreeTest, FirstAttachmentCreatesOnceInOrder) {
    GUI parent;
    parent.Create("p", 100, 100, nullptr, nullptr);
    RecordingElement* c = Make("c", 20, 30);
    ASSERT_TRUE(parent.AddChild(c, 5, 6));
    EXPECT_EQ(CallsOf("c:"), (Strings{"OnMoving", "OnMove(5,6)", "OnCreateEx", "OnCreate",
                                      "OnSize(20,30)", "OnShow(1)"}));
    EXPECT_EQ(c->GetParent(), &parent);
    EXPECT_EQ(c->GetScreenX(), 5);
    ClearCalls();
    ASSERT_EQ(parent.RemoveChild(c, false), c);
    EXPECT_EQ(CallsOf("c:"), Strings{"OnDetach(0)"});
    ClearCalls();
    ASSERT_TRUE(parent.AddChild(c, 1, 2));
    EXPECT_EQ(CallsOf("c:"), (Strings{"OnMoving", "OnMove(1,2)"}));
}

TEST_F(TreeTest, AddChildRefusals) {
    GUI parent;
    parent.Create("p", 100, 100, nullptr, nullptr);
    GUI* child = Make("child");
    GUI* grandchild = Make("grandchild");
    ASSERT_TRUE(parent.AddChild(child, 0, 0));
    ASSERT_TRUE(child->AddChild(grandchild, 0, 0));
    auto* uncreated = new RecordingElement("u");
    const struct {
        const char* name;
        GUI* host;
        GUI* candidate;
    } cases[] = {
        {"null", &parent, nullptr},          {"itself", &parent, &parent},
        {"ancestor", grandchild, &parent},   {"twice", &parent, child},
        {"not created", &parent, uncreated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared with the count before the call because the hosts differ: parent has one child,
        // grandchild has none.
        const auto before = c.host->GetChildCount();
        EXPECT_FALSE(c.host->AddChild(c.candidate, 0, 0));
        EXPECT_EQ(c.host->GetChildCount(), before);
    }
    delete uncreated;
}

TEST_F(TreeTest, FailedCreationLeavesTheChildOutButParented) {
    GUI parent;
    parent.Create("p", 100, 100, nullptr, nullptr);
    RecordingElement* c = Make("c");
    c->failCreate = true;
    EXPECT_FALSE(parent.AddChild(c, 0, 0));
    EXPECT_EQ(parent.GetChildCount(), 0u);
    EXPECT_EQ(c->GetParent(), &parent);
    // c never entered the child list, so the parent's destructor would not delete it. It goes
    // while the parent it still points to is alive.
    delete c;
}

TEST_F(TreeTest, RemoveChildWithDeferredDeletion) {
    GUI parent;
    parent.Create("p", 100, 100, nullptr, nullptr);
    bool aGone = false, bGone = false;
    RecordingElement* a = Make("a");
    RecordingElement* b = Make("b");
    // The destructor sets these flags, which lets the test learn of a deletion without touching
    // the deleted element.
    a->destroyed = &aGone;
    b->destroyed = &bGone;
    parent.AddChild(a, 0, 0);
    parent.AddChild(b, 0, 0);
    GUI other;
    other.Create("o", 1, 1, nullptr, nullptr);
    // other lives on the stack and is no child: the call must return null and must not queue it,
    // even though deletion is asked for.
    EXPECT_EQ(parent.RemoveChild(&other, true), nullptr);
    EXPECT_EQ(parent.RemoveChild(a, true), a);
    EXPECT_EQ(parent.GetChildCount(), 1u);
    EXPECT_FALSE(aGone);
    // b is still attached, so this pass has a child to visit and reaches the queue holding a.
    parent.UpdateTree(0.03f);  // the next child pass deletes it
    EXPECT_TRUE(aGone);
    // The last child: deleted only once the parent has children again.
    parent.RemoveChild(b, true);
    parent.UpdateTree(0.03f);
    parent.Draw();
    EXPECT_FALSE(bGone);
    parent.AddChild(Make("c"), 0, 0);
    parent.UpdateTree(0.03f);
    EXPECT_TRUE(bGone);
}

TEST_F(TreeTest, DestructionDeletesDeferredFirstThenChildrenBottomToTop) {
    auto* parent = Make("p", 100, 100);
    auto* a = Make("a");
    auto* b = Make("b");
    auto* c = Make("c");
    auto* a1 = Make("a1");
    parent->AddChild(a, 0, 0);
    parent->AddChild(b, 0, 0);
    parent->AddChild(c, 0, 0);
    a->AddChild(a1, 0, 0);
    // Queues c and clears its Detach line with the rest below, so c shows up in the result by its
    // destructor alone.
    parent->RemoveChild(c, true);
    ClearCalls();
    delete parent;
    Strings got;
    // Keeps the notices and destructor lines and drops all others, so the check depends on the
    // order of removal and nothing else.
    for (const std::string& s : uitest::Calls())
        if (s.find("OnDetach") != std::string::npos || s.find("~") != std::string::npos)
            got.push_back(s);
    EXPECT_EQ(got, (Strings{"p:~", "c:~", "a:OnDetach(1)", "a:~", "a1:OnDetach(1)", "a1:~",
                            "b:OnDetach(1)", "b:~"}));
}

// The second argument of HasChild asks for a search of the whole subtree. GetNextChild and
// GetChildIndex look at direct children, so a1 gives null and -1.
TEST_F(TreeTest, ChildQueries) {
    GUI parent;
    parent.Create("p", 100, 100, nullptr, nullptr);
    EXPECT_EQ(parent.GetNextChild(nullptr), nullptr);
    GUI* a = Make("a");
    GUI* b = Make("b");
    GUI* a1 = Make("a1");
    parent.AddChild(a, 0, 0);
    parent.AddChild(b, 0, 0);
    a->AddChild(a1, 0, 0);
    EXPECT_EQ(parent.GetNextChild(nullptr), a);
    EXPECT_EQ(parent.GetNextChild(a), b);
    EXPECT_EQ(parent.GetNextChild(b), nullptr);
    EXPECT_EQ(parent.GetNextChild(a1), nullptr);
    EXPECT_EQ(parent.GetChild(1), b);
    EXPECT_EQ(parent.GetChild(2), nullptr);
    EXPECT_EQ(parent.GetChildIndex(a1), -1);
    EXPECT_TRUE(parent.HasChild(a1, true));
    EXPECT_FALSE(parent.HasChild(a1, false));
    EXPECT_TRUE(a1->IsDescendantOf(&parent));
    EXPECT_FALSE(parent.IsDescendantOf(&parent));
    EXPECT_FALSE(a1->IsDescendantOf(nullptr));
    EXPECT_TRUE(a->BringToFront());
    EXPECT_EQ(parent.GetChildIndex(a), 1);
    EXPECT_TRUE(a->SendToBack());
    EXPECT_EQ(parent.GetChildIndex(a), 0);
    EXPECT_FALSE(parent.BringToFront());
}

// Has a class record of its own, linked to GUI's, so that a kind check has two records to pass
// through.
class Derived : public GUI {
public:
    static const RuntimeClass classDerived;
    const RuntimeClass* GetRuntimeClass() const override { return &classDerived; }
};
const RuntimeClass Derived::classDerived = {"Derived", sizeof(Derived), &GUI::classGUI};
// Does not override GetRuntimeClass, so it answers with Derived's record and cannot be told from a
// Derived by its kind.
class NoRecord : public Derived {};

TEST_F(TreeTest, ClassRecordsAndNames) {
    NoRecord e;
    EXPECT_TRUE(e.IsKindOf(&Derived::classDerived));
    EXPECT_TRUE(e.IsKindOf(&GUI::classGUI));
    EXPECT_FALSE(e.IsKindOf(&uiRoot::classuiRoot));
    EXPECT_FALSE(e.IsKindOf(nullptr));
    EXPECT_STREQ(e.SetName(nullptr), "Derived");  // the base's record answers
    EXPECT_STREQ(e.SetName(""), "Derived");
    // 300 characters go in and 259 remain.
    const std::string longName(300, 'x');
    EXPECT_EQ(std::string(e.SetName(longName.c_str())).size(), 259u);
}

TEST_F(TreeTest, SizeAndPosition) {
    GUI parent;
    parent.Create("p", 100, 100, nullptr, nullptr);
    RecordingElement* e = Make("e", 3, 4);
    parent.AddChild(e, 10, 20);
    parent.MoveTo(100, 50);
    EXPECT_EQ(e->GetScreenX(), 110);
    EXPECT_EQ(e->GetScreenY(), 70);
    ClearCalls();
    // A side of 0 keeps the current value: the width stays 3 while the height becomes 7.
    EXPECT_TRUE(e->SetSize(0, 7));
    EXPECT_EQ(e->GetWidth(), 3);
    EXPECT_EQ(e->GetHeight(), 7);
    EXPECT_TRUE(e->SetSize(0, 0));
    // The second call changed nothing and is reported all the same. OnSizing leaves no line in
    // this list, since the element records it in the review log alone.
    EXPECT_EQ(CallsOf("e:"), (Strings{"OnSize(3,7)", "OnSize(3,7)"}));

    GUI ref;
    ref.Create("r", 10, 10, nullptr, nullptr);
    ref.MoveTo(100, 0);
    ClearCalls();
    // 100 + (10 - 3) / 2 = 103 on the screen. The parent is at 100, so the local x becomes 3.
    EXPECT_TRUE(e->CenterIn(&ref, 0, 0));
    EXPECT_EQ(e->GetScreenX(), 103);
    EXPECT_EQ(e->GetX(), 3);
    EXPECT_TRUE(e->MoveToScreen(150, 60));
    EXPECT_EQ(e->GetX(), 50);
    EXPECT_EQ(e->GetY(), 10);
    POINT target;
    // The step is relative: from x = 50 a step of 2 gives a target of 52.
    e->QueueMoveStep(2, 3);
    EXPECT_EQ(e->GetTargetPos(&target), 1);
    EXPECT_EQ(target.x, 52);
}

TEST_F(TreeTest, ParentSizeReachesEveryChild) {
    GUI parent;
    parent.Create("p", 100, 100, nullptr, nullptr);
    parent.AddChild(Make("a"), 0, 0);
    parent.AddChild(Make("b"), 0, 0);
    // Drops the lines of the two attachments, so that what remains comes from the resize.
    ClearCalls();
    parent.SetSize(40, 50);
    EXPECT_EQ(CallsOf("a:"), Strings{"OnParentSize(40,50)"});
    EXPECT_EQ(CallsOf("b:"), Strings{"OnParentSize(40,50)"});
}

TEST_F(TreeTest, NotificationsGoToTheTargetOrTheParent) {
    GUI lonely;
    lonely.Create("l", 1, 1, nullptr, nullptr);
    EXPECT_EQ(lonely.Notify(16, 1, 2), 0);

    RecordingElement* parent = Make("parent", 100, 100);
    RecordingElement* owner = Make("owner", 100, 100);
    GUI* child = Make("child");
    parent->AddChild(child, 5, 6);
    ClearCalls();
    // With no target set the parent is told, and a recording element without a notifyResult
    // answers with the code, here 16.
    EXPECT_EQ(child->Notify(16, 1, 2), 16);
    EXPECT_EQ(CallsOf("parent:"), Strings{"Notify(child,16,1,2)"});
    EXPECT_EQ(child->SetNotifyTarget(owner), owner);
    EXPECT_EQ(child->SetNotifyTarget(child), owner);  // itself: kept
    ClearCalls();
    // The default hooks notify with the engine's codes.
    child->OnMouseEnter();
    child->OnLButton(3, 4, kMouseClick);
    child->OnRButton(0, 0, kMouseCancel);
    child->OnMoveDone();
    child->OnAnimationDone();
    child->OnMouseLeave();
    // Same order as the calls. The click at (3,4) is packed as 4 * 65536 + 3 = 262147, after the
    // mouse kind 2; the child's own lines start with "child:" and are filtered out.
    EXPECT_EQ(CallsOf("owner:"), (Strings{"Notify(child,257,0,0)", "Notify(child,259,2,262147)",
                                          "Notify(child,260,4,0)", "Notify(child,274,0,0)",
                                          "Notify(child,273,0,0)", "Notify(child,258,0,0)"}));
    // The wheel and the drag end go to the target's child hooks, the point converted.
    ClearCalls();
    // The child sits at (5,6), so the point (1,2) reaches the owner as (6,8).
    child->OnMouseWheel(1, 2, true);
    child->OnDragEnd();
    EXPECT_EQ(CallsOf("owner:"), (Strings{"Wheel(6,8,up)", "ChildDragEnd(child)"}));
    // Takes the child along, so the child is gone before the owner it notifies.
    delete parent;
    delete owner;
}

TEST_F(TreeTest, RemovalClearsTheNotifyTarget) {
    RecordingElement* parent = Make("parent", 100, 100);
    RecordingElement* owner = Make("owner");
    GUI* child = Make("child");
    parent->AddChild(child, 0, 0);
    child->SetNotifyTarget(owner);
    parent->RemoveChild(child, false);
    // A 0 needs both links gone: a surviving target or parent would have answered with the code 1.
    EXPECT_EQ(child->Notify(1, 0, 0), 0);
    delete child;
    delete owner;
    delete parent;
}

}  // namespace
