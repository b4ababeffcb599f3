// The element tree: creation, attachment and removal with their exact call orders,
// destruction order, deferred deletion, lookups, positions, sizes and notifications.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/ui/UiFixture.h"

using namespace ui;

namespace review {
namespace {

// The log is one process-wide list, so it is emptied on both sides of a test. The second clearing
// matters too: elements on the test's stack are destroyed before TearDown and leave their own
// Delete lines behind.
struct Clean : ::testing::Test {
    void SetUp() override { Log().clear(); }
    void TearDown() override { Log().clear(); }
};
using TreeReview = Clean;

// A refused call leaves the size at 0x0 and the flags at 0x1C. An accepted one adds bit 0x01 and
// raises a zero side to 1, so a request for 7x0 gives 7x1.
TEST_F(TreeReview, CreateChecksItsArguments) {
    const struct {
        const char* name;
        int width, height;
        bool ok;
        int wantWidth, wantHeight;
    } cases[] = {
        {nullptr, 5, 5, false, 0, 0}, {"", 5, 5, false, 0, 0}, {"e", -1, 5, false, 0, 0},
        {"e", 5, -1, false, 0, 0},    {"e", 0, 0, true, 1, 1}, {"e", 7, 0, true, 7, 1},
        {"e", 0, 9, true, 1, 9},      {"e", 3, 4, true, 3, 4},
    };
    for (const auto& c : cases) {
        GUI e;
        EXPECT_EQ(e.GetFlags(), 0x1C);
        EXPECT_EQ(e.Create(c.name, c.width, c.height, nullptr, nullptr), c.ok)
            << (c.name ? c.name : "null") << " " << c.width << "x" << c.height;
        EXPECT_EQ(e.GetWidth(), c.wantWidth);
        EXPECT_EQ(e.GetHeight(), c.wantHeight);
        EXPECT_EQ(e.GetFlags(), c.ok ? 0x1D : 0x1C);
        EXPECT_EQ(e.GetFlags2(), 0);
    }
    // A second Create fails without touching what the first one set: the width stays 4, not 8.
    GUI twice;
    ASSERT_TRUE(twice.Create("first", 4, 4, nullptr, nullptr));
    EXPECT_FALSE(twice.Create("second", 8, 8, nullptr, nullptr));
    EXPECT_STREQ(twice.GetName(), "first");
    EXPECT_EQ(twice.GetWidth(), 4);
}

// SetName returns the name now in effect, so each call doubles as the check. A null or empty name
// is replaced by the one in the class record.
TEST_F(TreeReview, NamesFallBackToTheClassRecordAndAreCut) {
    Probe probe('p');  // no record of its own: answers with GUI's
    EXPECT_STREQ(probe.SetName(nullptr), "GUI");
    EXPECT_STREQ(probe.SetName(""), "GUI");
    uiRoot root(nullptr);
    EXPECT_STREQ(root.SetName(nullptr), "uiRoot");
    const std::string longName(300, 'n');
    EXPECT_EQ(std::string(probe.SetName(longName.c_str())), longName.substr(0, 259));
    EXPECT_STREQ(probe.SetName("short"), "short");
    // Kinds are matched along the chain of base records: uiRoot's record points to GUI's, and
    // GUI's null base ends the chain.
    EXPECT_TRUE(root.IsKindOf(&GUI::classGUI));
    EXPECT_TRUE(root.IsKindOf(&uiRoot::classuiRoot));
    EXPECT_FALSE(probe.IsKindOf(&uiRoot::classuiRoot));
    EXPECT_FALSE(probe.IsKindOf(nullptr));
    EXPECT_STREQ(root.GetRuntimeClass()->base->name, "GUI");
    EXPECT_EQ(GUI::classGUI.base, nullptr);
}

TEST_F(TreeReview, FirstAttachmentCreatesOnceLaterOnesOnlyMove) {
    Probe parent('p');
    parent.Create("p", 100, 100, nullptr, nullptr);
    parent.MoveTo(20, 30);
    Probe* c = Make('c', 5, 6);
    Probe* g = Make('g', 2, 2);
    c->AddChild(g, 1, 1);  // g is created under the still detached c
    // Attaching g and moving the parent have already logged lines; dropping them leaves the
    // attachment of c alone.
    Log().clear();
    ASSERT_TRUE(parent.AddChild(c, 3, 4));
    // The position is settled before the creation and the size announced after it. g went through
    // its creation under c, so all it sees is c's size arriving as ParentSize.
    EXPECT_EQ(Log(), (Lines{"p.AddChild(c)", "c.Moving(3,4)", "c.Move(3,4)", "c.CreateEx(5,6)",
                            "c.Create(5,6)", "c.Size(5,6)", "g.ParentSize(5,6)", "c.Show(1)"}));
    // 20 + 3 = 23 across. For g the vertical sum runs through both levels: 30 + 4 + 1 = 35.
    EXPECT_EQ(c->GetScreenX(), 23);
    EXPECT_EQ(g->GetScreenY(), 35);  // the subtree's screen positions follow
    EXPECT_EQ(c->GetFlags() & (kGuiCreated | kGuiInitialized), kGuiCreated | kGuiInitialized);

    EXPECT_EQ(parent.RemoveChild(c, false), c);
    Log().clear();
    ASSERT_TRUE(parent.AddChild(c, 7, 8));
    // c is still initialised after its removal, so no CreateEx, Create, Size or Show line follows
    // the move.
    EXPECT_EQ(Log(), (Lines{"p.AddChild(c)", "c.Moving(7,8)", "c.Move(7,8)"}));
    EXPECT_EQ(parent.GetChildIndex(c), 0);
}

// p holds c and c holds g, so putting p under g would close a cycle, just as putting p under
// itself would.
TEST_F(TreeReview, AddChildRefusals) {
    Probe p('p');
    p.Create("p", 50, 50, nullptr, nullptr);
    Probe* c = Make('c');
    Probe* g = Make('g');
    ASSERT_TRUE(p.AddChild(c, 0, 0));
    ASSERT_TRUE(c->AddChild(g, 0, 0));
    // Built directly instead of through Make, which would call Create and so make it acceptable.
    auto* uncreated = new Probe('u');
    Log().clear();
    EXPECT_FALSE(p.AddChild(nullptr, 0, 0));
    EXPECT_FALSE(p.AddChild(&p, 0, 0));
    EXPECT_FALSE(g->AddChild(&p, 0, 0));  // an ancestor
    EXPECT_FALSE(p.AddChild(c, 0, 0));    // already a direct child
    EXPECT_FALSE(p.AddChild(uncreated, 0, 0));
    // Only the veto of the not-created element reached OnAddChild; nothing else changed.
    EXPECT_EQ(Log(), (Lines{"p.AddChild(u)"}));
    EXPECT_EQ(uncreated->GetParent(), nullptr);
    EXPECT_EQ(p.GetChildCount(), 1u);
    delete uncreated;
}

TEST_F(TreeReview, FailedCreationLeavesTheChildOutsideButParented) {
    Probe p('p');
    p.Create("p", 50, 50, nullptr, nullptr);
    Probe* c = Make('c');
    c->failCreate = true;
    Log().clear();
    EXPECT_FALSE(p.AddChild(c, 2, 2));
    // OnCreate returning false ends the sequence here: neither a Size nor a Show line follows.
    EXPECT_EQ(Log(), (Lines{"p.AddChild(c)", "c.Moving(2,2)", "c.Move(2,2)", "c.CreateEx(10,10)",
                            "c.Create(10,10)"}));
    EXPECT_EQ(p.GetChildCount(), 0u);
    EXPECT_EQ(c->GetParent(), &p);
    EXPECT_EQ(c->GetFlags() & kGuiInitialized, 0);
    // Not initialised: the next attachment tries the creation again.
    c->failCreate = false;
    Log().clear();
    // This success also puts c into p's list, so p's destructor deletes it and the test does not.
    EXPECT_TRUE(p.AddChild(c, 2, 2));
    // LogOf("c") drops the line "p.AddChild(c)", which starts with p. That leaves Moving, Move and
    // CreateEx at indexes 0, 1 and 2.
    EXPECT_EQ(LogOf("c")[2], "c.CreateEx(10,10)");
}

TEST_F(TreeReview, RemovalOrderAndWhatItClears) {
    Probe p('p');
    p.Create("p", 50, 50, nullptr, nullptr);
    Probe* c = Make('c');
    Probe target('t');
    target.Create("t", 1, 1, nullptr, nullptr);
    ASSERT_TRUE(p.AddChild(c, 0, 0));
    c->SetNotifyTarget(&target);
    Log().clear();
    EXPECT_EQ(p.RemoveChild(&target, false), nullptr);  // not a child
    EXPECT_EQ(p.RemoveChild(c, false), c);
    EXPECT_EQ(Log(), (Lines{"c.Detach(0)"}));
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(c->SetNotifyTarget(nullptr), nullptr);  // the notify target went too
    EXPECT_EQ(c->Detach(false), c);                   // no parent: itself
    delete c;
}

// Detach(true) takes the child out of the list at once but only queues its deletion. A later child
// pass carries it out, and a pass over an empty child list does not.
TEST_F(TreeReview, DeferredDeletionWaitsForTheNextChildPass) {
    Probe p('p');
    p.Create("p", 50, 50, nullptr, nullptr);
    Probe* c = Make('c');
    ASSERT_TRUE(p.AddChild(c, 0, 0));
    Log().clear();
    EXPECT_EQ(c->Detach(true), c);
    EXPECT_EQ(Log(), (Lines{"c.Detach(1)"}));
    EXPECT_EQ(p.GetChildCount(), 0u);
    p.UpdateChildren(0.03f);  // no children: the deletion waits
    p.DrawChildren();
    EXPECT_EQ(Log(), (Lines{"c.Detach(1)"}));
    Probe* d = Make('d');
    // Made quiet before it is attached, so its creation and update lines stay out. The AddChild
    // line below comes from p, which is not quiet.
    d->quiet = true;
    ASSERT_TRUE(p.AddChild(d, 0, 0));
    p.UpdateChildren(0.03f);
    EXPECT_EQ(Log(), (Lines{"c.Detach(1)", "p.AddChild(d)", "c.Delete"}));
}

TEST_F(TreeReview, DestructionOrder) {
    auto* p = Make('p');
    Probe* a = Make('a');
    Probe* b = Make('b');
    Probe* g = Make('g');
    Probe* d = Make('d');
    ASSERT_TRUE(p->AddChild(d, 0, 0));
    ASSERT_TRUE(p->AddChild(a, 0, 0));
    ASSERT_TRUE(p->AddChild(b, 0, 0));
    ASSERT_TRUE(a->AddChild(g, 0, 0));
    // Leaves d queued for deletion with no child pass to come, so p's destructor has to deal with
    // it.
    p->RemoveChild(d, true);
    Log().clear();
    delete p;
    // p.Delete comes first because the body of a derived destructor runs before the base
    // destructor, which disposes of the children. The queued d follows without a second Detach
    // line, then a with its subtree, then b.
    EXPECT_EQ(Log(), (Lines{"p.Delete", "d.Delete", "a.Detach(1)", "a.Delete", "g.Detach(1)",
                            "g.Delete", "b.Detach(1)", "b.Delete"}));
}

TEST_F(TreeReview, RemoveAllChildrenGoesBottomToTop) {
    Probe p('p');
    p.Create("p", 50, 50, nullptr, nullptr);
    for (char t : std::string("abc")) ASSERT_TRUE(p.AddChild(Make(t), 0, 0));
    // Remembers b for the check at the end. The pointer is still valid there, since the removal
    // only queues b and no child pass runs in between.
    GUI* kept = p.GetChild(1);
    Log().clear();
    p.RemoveAllChildren(true);
    EXPECT_EQ(Log(), (Lines{"a.Detach(1)", "b.Detach(1)", "c.Detach(1)"}));
    EXPECT_EQ(p.GetChildCount(), 0u);
    EXPECT_EQ(kept->GetParent(), nullptr);
}

TEST_F(TreeReview, ChildLookups) {
    Probe p('p');
    p.Create("p", 50, 50, nullptr, nullptr);
    EXPECT_EQ(p.GetNextChild(nullptr), nullptr);
    Probe* a = Make('a');
    Probe* b = Make('b');
    Probe* g = Make('g');
    Probe stranger('s');
    p.AddChild(a, 0, 0);
    p.AddChild(b, 0, 0);
    a->AddChild(g, 0, 0);
    // Null asks for the first child, and the last child is followed by null. An element that is
    // not a direct child gives null too, be it a grandchild or a stranger.
    const struct {
        const GUI* after;
        const GUI* next;
    } next[] = {{nullptr, a}, {a, b}, {b, nullptr}, {g, nullptr}, {&stranger, nullptr}};
    for (const auto& n : next) EXPECT_EQ(p.GetNextChild(n.after), n.next);
    EXPECT_EQ(p.GetChild(0), a);
    EXPECT_EQ(p.GetChild(1), b);
    EXPECT_EQ(p.GetChild(2), nullptr);
    EXPECT_EQ(p.GetChildIndex(g), -1);
    EXPECT_FALSE(p.HasChild(g, false));
    EXPECT_TRUE(p.HasChild(g, true));
    EXPECT_TRUE(g->IsDescendantOf(&p));
    EXPECT_FALSE(g->IsDescendantOf(g));
    EXPECT_FALSE(g->IsDescendantOf(nullptr));
    EXPECT_FALSE(p.IsDescendantOf(g));
    // Reordering: top and bottom, two changes each, and the element is marked dirty.
    a->SetFlags(0, kGuiDirty);
    // Index 0 is the bottom and the highest index the top, so among two children a goes from 0 to
    // 1 and back.
    EXPECT_TRUE(a->BringToFront());
    EXPECT_EQ(p.GetChild(1), a);
    EXPECT_TRUE(a->GetFlags() & kGuiDirty);
    EXPECT_TRUE(g->GetFlags() & kGuiDirty);
    EXPECT_TRUE(a->SendToBack());
    EXPECT_EQ(p.GetChild(0), a);
    EXPECT_FALSE(p.BringToFront());  // no parent
}

// An element whose OnMoving moves it to a grid of 10 or refuses negative positions.
class Snapping : public GUI {
public:
    // x alone decides the refusal, which leaves both values untouched. Otherwise the remainders
    // are taken off, so (37,44) becomes (30,40).
    bool OnMoving(std::int32_t* x, std::int32_t* y) override {
        if (*x < 0) return false;
        *x -= *x % 10;
        *y -= *y % 10;
        return true;
    }
    // Receives the values as OnMoving left them, so moved.y holds 40 and not the 44 that was asked
    // for.
    void OnMove(int x, int y) override { moved = POINT{x, y}; }
    bool OnSizing(std::int32_t* width, std::int32_t* height) override {
        if (*width > 1000) return false;
        *height *= 2;
        return true;
    }
    void OnSize(int width, int height) override { sized = SIZE{width, height}; }
    POINT moved{-1, -1};
    SIZE sized{-1, -1};
};

// The hooks get pointers, so what they write is what the element takes over: SetSize(20,3) ends as
// 20x6. If a hook returns false, the call returns false as well and the old values stay.
TEST_F(TreeReview, MovingAndSizingHooksCanChangeOrRefuse) {
    Snapping e;
    e.Create("e", 10, 10, nullptr, nullptr);
    EXPECT_TRUE(e.MoveTo(37, 44));
    EXPECT_EQ(e.GetX(), 30);
    EXPECT_EQ(e.moved.y, 40);
    EXPECT_FALSE(e.MoveTo(-5, 0));
    EXPECT_EQ(e.GetX(), 30);
    EXPECT_TRUE(e.SetSize(20, 3));
    EXPECT_EQ(e.GetHeight(), 6);
    EXPECT_FALSE(e.SetSize(2000, 3));
    EXPECT_EQ(e.GetWidth(), 20);
}

// The sizing hook sees the raw request and the size hook the settled one: (-5,3) on a 10x10
// element logs Sizing(-5,3), then Size(10,3). Even (0,0), which changes nothing, is reported and
// returns true.
TEST_F(TreeReview, SetSizeKeepsWhatIsNotPositive) {
    const struct {
        int width, height;
        int wantWidth, wantHeight;
    } cases[] = {{0, 7, 10, 7}, {0, 0, 10, 10}, {-5, 3, 10, 3}, {4, -1, 4, 10}, {6, 8, 6, 8}};
    for (const auto& c : cases) {
        Probe e('e');
        e.Create("e", 10, 10, nullptr, nullptr);
        Log().clear();
        EXPECT_TRUE(e.SetSize(c.width, c.height));
        const std::string size =
            "(" + std::to_string(c.wantWidth) + "," + std::to_string(c.wantHeight) + ")";
        EXPECT_EQ(Log(), (Lines{"e.Sizing(" + std::to_string(c.width) + "," +
                                    std::to_string(c.height) + ")",
                                "e.Size" + size}));
    }
}

TEST_F(TreeReview, ScreenPositionsAndCentring) {
    Probe p('p');
    p.Create("p", 10, 10, nullptr, nullptr);
    p.MoveTo(100, 50);
    const struct {
        int width, height, dx, dy;
        int screenX, screenY;
    } cases[] = {
        {3, 3, 0, 0, 103, 53},    // (10 - 3) / 2 = 3
        {13, 12, 0, 0, 99, 49},   // (10 - 13) / 2 = -1 toward zero, (10 - 12) / 2 = -1
        {15, 4, 2, -3, 100, 50},  // -5 / 2 = -2, then the offsets
        {10, 10, -7, 0, 93, 50},
    };
    for (const auto& c : cases) {
        // The holder sits at (40,20), away from p and from the origin, so that screen and local
        // positions differ: a screen x of 103 must be stored as 103 - 40 = 63.
        Probe holder('h');
        holder.Create("h", 500, 500, nullptr, nullptr);
        holder.MoveTo(40, 20);
        Probe* e = Make('e', c.width, c.height);
        e->quiet = true;
        holder.AddChild(e, 0, 0);
        EXPECT_TRUE(e->CenterIn(&p, c.dx, c.dy));
        EXPECT_EQ(e->GetScreenX(), c.screenX) << c.width;
        EXPECT_EQ(e->GetScreenY(), c.screenY) << c.height;
        EXPECT_EQ(e->GetX(), c.screenX - 40);
        // Changes y alone; x has to stay where CenterIn put it. For a height of 12 the expected y
        // is 50 - 1 + 1 = 50.
        EXPECT_TRUE(e->CenterVertically(&p, 1));
        EXPECT_EQ(e->GetScreenX(), c.screenX);
        EXPECT_EQ(e->GetScreenY(), 50 + (10 - c.height) / 2 + 1);
        RECT r;
        e->GetScreenRect(&r);
        EXPECT_EQ(r.right - r.left, c.width);
    }
}

// The setters return the state after the call, not success: Show(false) returns false although it
// worked.
TEST_F(TreeReview, ShowAndActiveReportOnlyChanges) {
    Probe e('e');
    e.Create("e", 10, 10, nullptr, nullptr);
    e.SetFlags(0, kGuiDirty);
    EXPECT_TRUE(e.Show(true));
    // The element is visible already, so nothing is reported. The log has not been cleared since
    // Create, which shows that Create on its own logs nothing either.
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(e.GetFlags() & kGuiDirty);
    EXPECT_FALSE(e.Show(false));
    EXPECT_EQ(Log(), (Lines{"e.Show(0)"}));
    EXPECT_TRUE(e.GetFlags() & kGuiDirty);
    e.SetFlags(0, kGuiDirty);
    EXPECT_TRUE(e.SetActive(true));
    EXPECT_FALSE(e.GetFlags() & kGuiDirty);
    EXPECT_FALSE(e.SetActive(false));
    EXPECT_TRUE(e.GetFlags() & kGuiDirty);
    EXPECT_FALSE(e.EnableInput(false));
    EXPECT_TRUE(e.SetDraggable(true));
    EXPECT_FALSE(e.IsDragging());
}

TEST_F(TreeReview, DefaultHooksNotifyTheTarget) {
    Probe parent('p');
    parent.Create("p", 100, 100, nullptr, nullptr);
    Probe other('o');
    other.Create("o", 1, 1, nullptr, nullptr);
    // Differs from the code 16 sent below. Without it a recording element would answer with the
    // code itself, and the result could not be told from an echo.
    other.notifyResult = 5;
    // A plain GUI, so the default hooks run with nothing in between. It has no tag, which is why
    // the log shows it as "?".
    GUI* e = new GUI;
    e->Create("e", 10, 10, nullptr, nullptr);
    parent.AddChild(e, 5, 6);
    Log().clear();
    // The button rows pack the point as y * 65536 + x, so (3,4) gives 262144 + 3 = 262147; the
    // number before it is the mouse kind. The wheel point is shifted by e's position (5,6), so
    // (1,2) arrives as (6,8).
    const struct {
        std::function<void()> call;
        std::string line;
    } cases[] = {
        {[&] { e->OnMouseEnter(); }, "p.Notify(?,257,0,0)"},
        {[&] { e->OnMouseLeave(); }, "p.Notify(?,258,0,0)"},
        {[&] { e->OnLButton(3, 4, kMouseClick); }, "p.Notify(?,259,2,262147)"},
        {[&] { e->OnRButton(0, 1, kMouseUp); }, "p.Notify(?,260,0,65536)"},
        {[&] { e->OnMButton(9, 0, kMouseCancel); }, "p.Notify(?,261,4,9)"},
        {[&] { e->OnAnimationDone(); }, "p.Notify(?,273,0,0)"},
        {[&] { e->OnMoveDone(); }, "p.Notify(?,274,0,0)"},
        {[&] { e->OnMouseWheel(1, 2, true); }, "p.Wheel(6,8)up"},
        {[&] {
             POINT pos{7, 8};
             e->OnDrag(&pos);
         },
         "p.ChildDrag(?)(7,8)"},
        {[&] { e->OnDragged(); }, "p.ChildDragged(?)"},
        {[&] { e->OnDragEnd(); }, "p.ChildDragEnd(?)"},
    };
    for (const auto& c : cases) {
        Log().clear();
        c.call();
        // Calling front() on an empty vector is undefined, so the test stops here if nothing was
        // logged. Lines after the first are not compared.
        ASSERT_FALSE(Log().empty()) << c.line;
        EXPECT_EQ(Log().front(), c.line);
    }
    // A notify target takes precedence over the parent; itself is not accepted.
    EXPECT_EQ(e->SetNotifyTarget(&other), &other);
    EXPECT_EQ(e->SetNotifyTarget(e), &other);
    Log().clear();
    EXPECT_EQ(e->Notify(16, 1, 2), 5);
    EXPECT_EQ(Log(), (Lines{"o.Notify(?,16,1,2)"}));
    GUI lonely;
    lonely.Create("l", 1, 1, nullptr, nullptr);
    EXPECT_EQ(lonely.Notify(16, 0, 0), 0);
    lonely.OnLButton(1, 1, kMouseDown);  // nobody to tell: nothing happens
}

// An element that runs a hook when it is told of its removal.
class Detaching : public Probe {
public:
    // AddChild refuses an element that has not been created, so the constructor creates it under
    // its one-letter name.
    explicit Detaching(char tag) : Probe(tag) {
        Create(std::string(1, tag).c_str(), 10, 10, nullptr, nullptr);
    }
    // The base logs first, so the notice's own line stands ahead of whatever the hook causes.
    void OnDetach(bool deleteFollows) override {
        Probe::OnDetach(deleteFollows);
        if (onDetach) onDetach(deleteFollows);
    }
    std::function<void(bool)> onDetach;
};

TEST_F(TreeReview, RemovalFromInsideARemovalTakesEachChildOnce) {
    // Removing all: a's notice removes its sibling b for deletion; b is told once, queued
    // once (before a, whose queuing follows its notice) and deleted once.
    {
        Probe p('p');
        p.Create("p", 50, 50, nullptr, nullptr);
        auto* a = new Detaching('a');
        auto* b = new Detaching('b');
        p.AddChild(a, 0, 0);
        p.AddChild(b, 0, 0);
        a->onDetach = [&](bool) { EXPECT_EQ(p.RemoveChild(b, true), b); };
        Log().clear();
        p.RemoveAllChildren(true);
        EXPECT_EQ(Log(), (Lines{"a.Detach(1)", "b.Detach(1)"}));
        EXPECT_EQ(p.GetChildCount(), 0u);
        // A pass over an empty child list deletes nothing, so d is attached to let the queued
        // deletions happen.
        Probe* d = Make('d');
        d->quiet = true;
        p.AddChild(d, 0, 0);
        Log().clear();
        p.UpdateChildren(0.03f);
        EXPECT_EQ(LogOf("ab"), (Lines{"b.Delete", "a.Delete"}));
    }
    // An element that asks for its own removal again from its notice: the removal under way
    // is the only one; the caller still owns it and no pass deletes it.
    {
        Probe p('p');
        p.Create("p", 50, 50, nullptr, nullptr);
        auto* a = new Detaching('a');
        p.AddChild(a, 0, 0);
        // Starts as a, so the null seen afterwards must have come from the nested Detach.
        GUI* again = a;
        a->onDetach = [&](bool) { again = a->Detach(true); };
        Log().clear();
        EXPECT_EQ(p.RemoveChild(a, false), a);
        EXPECT_EQ(again, nullptr);
        EXPECT_EQ(Log(), (Lines{"a.Detach(0)"}));
        Probe* d = Make('d');
        d->quiet = true;
        p.AddChild(d, 0, 0);
        // Had the nested Detach(true) queued a, this pass would delete it and add a Delete line.
        p.UpdateChildren(0.03f);
        EXPECT_EQ(LogOf("a"), (Lines{"a.Detach(0)"}));
        EXPECT_EQ(a->GetParent(), nullptr);
        delete a;
    }
    // A child added while all are removed stays a child.
    {
        Probe p('p');
        p.Create("p", 50, 50, nullptr, nullptr);
        auto* a = new Detaching('a');
        Probe* late = Make('l');
        p.AddChild(a, 0, 0);
        a->onDetach = [&](bool) { p.AddChild(late, 0, 0); };
        p.RemoveAllChildren(true);
        EXPECT_EQ(p.GetChildCount(), 1u);
        EXPECT_EQ(p.GetChild(0), late);
        EXPECT_EQ(late->GetParent(), &p);
    }
    // Destruction: a's notice removes b for deletion; b is still deleted, after a.
    {
        auto* p = Make('p');
        auto* a = new Detaching('a');
        auto* b = new Detaching('b');
        p->AddChild(a, 0, 0);
        p->AddChild(b, 0, 0);
        // Runs while p's destructor is under way, so p's child list and deletion queue must still
        // be usable at that point.
        a->onDetach = [p, b](bool) { p->RemoveChild(b, true); };
        Log().clear();
        delete p;
        // Without the hook a.Delete would precede b.Detach, as in DestructionOrder. Here b is told
        // from inside a's notice.
        EXPECT_EQ(Log(), (Lines{"p.Delete", "a.Detach(1)", "b.Detach(1)", "a.Delete", "b.Delete"}));
    }
}

TEST_F(TreeReview, NestedNegativeOffsetsFollowMovesAndReparenting) {
    Probe p('p');
    p.Create("p", 50, 50, nullptr, nullptr);
    p.quiet = true;
    Probe q('q');
    q.Create("q", 50, 50, nullptr, nullptr);
    q.quiet = true;
    q.MoveTo(40, 50);
    Probe* c = Make('c');
    Probe* g = Make('g');
    c->quiet = g->quiet = true;
    p.MoveTo(-5, 7);  // a parentless element's screen position is its own
    p.AddChild(c, 3, -10);
    c->AddChild(g, -1, -1);
    // Collects local x, y and screen x, y of c, then the same four of g, so that one comparison
    // covers both levels.
    const auto at = [&] {
        return std::vector<int>{c->GetX(), c->GetY(), c->GetScreenX(), c->GetScreenY(),
                                g->GetX(), g->GetY(), g->GetScreenX(), g->GetScreenY()};
    };
    // For c, -5 + 3 = -2 and 7 - 10 = -3; g lies one further left and up, at (-3,-4).
    EXPECT_EQ(at(), (std::vector<int>{3, -10, -2, -3, -1, -1, -3, -4}));
    p.MoveTo(100, 0);
    EXPECT_EQ(at(), (std::vector<int>{3, -10, 103, -10, -1, -1, 102, -11}));
    EXPECT_TRUE(g->MoveToScreen(0, 0));  // 0 - 103, 0 - (-10)
    EXPECT_EQ(at(), (std::vector<int>{3, -10, 103, -10, -103, 10, 0, 0}));
    RECT r;
    g->GetScreenRect(&r);
    EXPECT_EQ(Rect(r), "(0,0,10,10)");
    // Re-parented, the subtree keeps its relative positions under the new parent.
    EXPECT_EQ(c->Detach(false), c);
    EXPECT_TRUE(q.AddChild(c, 1, 2));
    // q is at (40,50), so c lands on (41,52). g still has the local position (-103,10), which
    // gives 41 - 103 = -62 and 52 + 10 = 62.
    EXPECT_EQ(at(), (std::vector<int>{1, 2, 41, 52, -103, 10, -62, 62}));
    EXPECT_EQ(p.GetChildCount(), 0u);
    EXPECT_EQ(q.GetChild(0), c);
    EXPECT_TRUE(g->IsDescendantOf(&q));
    EXPECT_FALSE(g->IsDescendantOf(&p));
}

}  // namespace
}  // namespace review
