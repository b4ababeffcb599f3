// Input routing through the window procedure: the exact calls of mouse sequences, the
// roles and their notices, pop-up elements, keys and input-method messages, focus loss
// and the removal of elements that hold roles.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/Keys.h"
#include "platform/win/Window.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui;

namespace review {
namespace {

// Each test drives the window with messages and compares the exact log of calls that the probes
// record. The root's client area is 400 by 300, with two 50 by 50 probes directly under it, so a
// covers (10,10) to (60,60) and b starts at (100,10). Logged mouse points are local to the
// element: client (20,20) is a's (10,10), and client (105,20) is b's (5,10).
class RoutingReview : public RootFixture {
protected:
    void SetUp() override {
        RootFixture::SetUp();
        a = Add('a', 10, 10);
        b = Add('b', 100, 10);
        // Adding the probes writes to the log too; clearing it here lets the expected lists start
        // with the test's own messages.
        Log().clear();
    }
    // A null parent means the root, and x and y are relative to the parent. Turning recordMoves
    // off keeps Moving and Move lines out of the log; a test that wants them turns it on again for
    // that probe.
    Probe* Add(char tag, int x, int y, int size = 50, GUI* parent = nullptr) {
        Probe* e = Make(tag, size, size);
        e->recordMoves = false;
        (parent ? parent : root)->AddChild(e, x, y);
        return e;
    }
    // The calls of the probe elements (no painter, no notifications).
    static Lines Calls() {
        Lines out;
        // The string lists the tags that are reported. A probe whose tag is not among them is
        // dropped silently, so a test that uses another letter must add it here or call LogOf
        // itself, as the tests with the tags s and P do.
        for (const std::string& l : LogOf("abcdhkmoux"))
            if (l.find(".Notify(") == std::string::npos) out.push_back(l);
        return out;
    }

    // The pointer leaves the window for the screen beside it, or comes back.
    void Outside() {
        // This changes only what the backend reports about the pointer. The tests call
        // CheckMouseLeave afterwards, before they expect the root to count the mouse as outside.
        backend->PointerInside(hwnd, false);
        Pump();
        POINT p{-20, 20};
        ClientToScreen(hwnd, &p);
        backend->SetCursorPosition(p);
    }
    void Inside() {
        backend->PointerInside(hwnd, true);
        Pump();
        POINT p{20, 20};
        ClientToScreen(hwnd, &p);
        backend->SetCursorPosition(p);
    }

    Probe* a = nullptr;
    Probe* b = nullptr;
};

// Every row is replayed on a fresh root and its whole call list compared. Role(r,1) means the
// element gained role r and Role(r,0) that it lost it; role 0 is the focus.
TEST_F(RoutingReview, MouseSequences) {
    struct Msg {
        UINT message;
        int x, y;
    };
    // A release on the pressed element gives Up and then Click. Pressing at (20,20) and releasing
    // at (105,20) gives b.LUp(5,10), then a.LCancel(0,0) instead of a click. A double click leaves
    // no target to click, so the release after it logs only Up. The far edge belongs to a: (60,60)
    // is its local (50,50), while (61,61) already falls on the root, whose own calls are not
    // listed.
    const struct {
        const char* name;
        bool draggable;
        std::vector<Msg> messages;
        // The order matters as well as the content: the old holder loses the focus before the new
        // element gets its press, and the new one is told of the focus only after the press.
        Lines calls;
    } cases[] = {
        {"left click",
         false,
         {{WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 20, 20}},
         {"a.LDown(10,10)", "a.Role(0,1)", "a.LUp(10,10)", "a.LClick(10,10)"}},
        {"left release over another",
         false,
         {{WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 105, 20}},
         {"a.LDown(10,10)", "a.Role(0,1)", "b.LUp(5,10)", "a.LCancel(0,0)"}},
        {"a press elsewhere moves the focus",
         false,
         {{WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 20, 20}, {WM_LBUTTONDOWN, 110, 30}},
         {"a.LDown(10,10)", "a.Role(0,1)", "a.LUp(10,10)", "a.LClick(10,10)", "a.Role(0,0)",
          "b.LDown(10,20)", "a.Leave", "b.Role(0,1)"}},
        {"second left press without release",
         false,
         {{WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONDOWN, 110, 30}},
         {"a.LDown(10,10)", "a.Role(0,1)", "a.LCancel(0,0)", "a.Role(0,0)", "b.LDown(10,20)",
          "a.Leave", "b.Role(0,1)"}},
        {"right click",
         false,
         {{WM_RBUTTONDOWN, 20, 20}, {WM_RBUTTONUP, 21, 22}},
         {"a.RDown(10,10)", "a.Role(0,1)", "a.RUp(11,12)", "a.RClick(11,12)"}},
        {"right release over another",
         false,
         {{WM_RBUTTONDOWN, 20, 20}, {WM_RBUTTONUP, 105, 20}},
         {"a.RDown(10,10)", "a.Role(0,1)", "b.RUp(5,10)", "a.RCancel(0,0)"}},
        {"second right press cancels through the left-button operation",
         false,
         {{WM_RBUTTONDOWN, 20, 20}, {WM_RBUTTONDOWN, 110, 30}},
         {"a.RDown(10,10)", "a.Role(0,1)", "a.LCancel(0,0)", "a.Role(0,0)", "b.RDown(10,20)",
          "a.Leave", "b.Role(0,1)"}},
        {"middle click",
         false,
         {{WM_MBUTTONDOWN, 20, 20}, {WM_MBUTTONUP, 20, 20}},
         {"a.MDown(10,10)", "a.Role(0,1)", "a.MUp(10,10)", "a.MClick(10,10)"}},
        {"second middle press",
         false,
         {{WM_MBUTTONDOWN, 20, 20}, {WM_MBUTTONDOWN, 110, 30}},
         {"a.MDown(10,10)", "a.Role(0,1)", "a.LCancel(0,0)", "a.Role(0,0)", "b.MDown(10,20)",
          "a.Leave", "b.Role(0,1)"}},
        {"double click",
         false,
         {{WM_LBUTTONDOWN, 20, 20},
          {WM_LBUTTONUP, 20, 20},
          {WM_LBUTTONDBLCLK, 20, 20},
          {WM_LBUTTONUP, 20, 20}},
         {"a.LDown(10,10)", "a.Role(0,1)", "a.LUp(10,10)", "a.LClick(10,10)",
          "a.LDoubleClick(10,10)", "a.LUp(10,10)"}},
        {"right double click",
         false,
         {{WM_RBUTTONDOWN, 20, 20},
          {WM_RBUTTONUP, 20, 20},
          {WM_RBUTTONDBLCLK, 20, 20},
          {WM_RBUTTONUP, 20, 20}},
         {"a.RDown(10,10)", "a.Role(0,1)", "a.RUp(10,10)", "a.RClick(10,10)",
          "a.RDoubleClick(10,10)", "a.RUp(10,10)"}},
        {"pressed on one, moved onto another and released there",
         false,
         {{WM_LBUTTONDOWN, 20, 20}, {WM_MOUSEMOVE, 105, 20}, {WM_LBUTTONUP, 105, 20}},
         {"a.LDown(10,10)", "a.Role(0,1)", "a.Leave", "b.Enter", "b.LUp(5,10)", "a.LCancel(0,0)"}},
        {"double click ending on another element",
         false,
         {{WM_LBUTTONDOWN, 20, 20},
          {WM_LBUTTONUP, 20, 20},
          {WM_LBUTTONDBLCLK, 105, 20},
          {WM_LBUTTONUP, 105, 20}},
         {"a.LDown(10,10)", "a.Role(0,1)", "a.LUp(10,10)", "a.LClick(10,10)",
          "b.LDoubleClick(5,10)", "b.LUp(5,10)"}},
        {"left and right held together on one element",
         false,
         {{WM_LBUTTONDOWN, 20, 20},
          {WM_RBUTTONDOWN, 20, 20},
          {WM_LBUTTONUP, 20, 20},
          {WM_RBUTTONUP, 20, 20}},
         {"a.LDown(10,10)", "a.Role(0,1)", "a.Role(0,0)", "a.RDown(10,10)", "a.Role(0,1)",
          "a.LUp(10,10)", "a.LClick(10,10)", "a.RUp(10,10)", "a.RClick(10,10)"}},
        {"pressed on the far edge pixel, released one pixel beyond",
         false,
         {{WM_LBUTTONDOWN, 60, 60}, {WM_LBUTTONUP, 61, 61}},
         {"a.LDown(50,50)", "a.Role(0,1)", "a.LCancel(0,0)"}},
        {"draggable pressed and released in place still clicks",
         true,
         {{WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 20, 20}},
         {"a.LDown(10,10)", "a.Role(0,1)", "a.LUp(10,10)", "a.LClick(10,10)"}},
        {"moves: enter, move, leave to another, leave to the root",
         false,
         {{WM_MOUSEMOVE, 20, 20},
          {WM_MOUSEMOVE, 60, 60},
          {WM_MOUSEMOVE, 61, 60},
          {WM_MOUSEMOVE, 100, 10},
          {WM_MOUSEMOVE, 300, 200}},
         {"a.Enter", "a.MouseMove(50,50)", "a.Leave", "b.Enter", "b.Leave"}},
    };
    // The framework has already run SetUp once for this test. That root has to go first, because
    // the loop below builds and destroys one per case.
    TearDown();  // each case makes a root of its own
    for (const auto& c : cases) {
        SetUp();
        a->SetDraggable(c.draggable);
        for (const Msg& m : c.messages) {
            Mouse(m.message, m.x, m.y);
            // Running a frame after each message puts the calls made by frame work, such as
            // dragging, between those of the messages, where the expected order would show them.
            Frame();
        }
        EXPECT_EQ(Calls(), c.calls) << c.name;
        TearDown();
    }
    // The framework will run TearDown once more after the body, so a live fixture has to exist
    // again.
    SetUp();
}

TEST_F(RoutingReview, AnElementHiddenOrDisabledWhilePressedIsCancelledOnRelease) {
    // The release in place finds the root beneath; the pressed element keeps the focus.
    for (bool hide : {true, false}) {
        Mouse(WM_LBUTTONDOWN, 20, 20);
        if (hide)
            a->Show(false);
        else
            a->EnableInput(false);
        Mouse(WM_LBUTTONUP, 20, 20);
        Lines want{"a.LDown(10,10)", "a.Role(0,1)", "a.LCancel(0,0)"};
        // Show(0) is logged at the moment of hiding, between the two lines of the press and the
        // cancel of the release, hence index 2. Disabling the input logs nothing.
        if (hide) want.insert(want.begin() + 2, "a.Show(0)");
        EXPECT_EQ(Calls(), want) << hide;
        // The cancelled release must still clear the target, or a later release could be matched
        // with this old press.
        EXPECT_EQ(root->LButtonTarget(), nullptr);
        EXPECT_EQ(root->GetRoleHolder(kRoleFocus), a);
        a->Show(true);
        a->EnableInput(true);
        // The second pass expects the same list from the same starting state, so visibility, input
        // and focus are all put back, and the log lines this causes are cleared.
        root->SetFocusControl(nullptr);
        Log().clear();
    }
}

// The window holds the mouse capture as long as a button has a target. With two buttons down, the
// first release must not end it, or the second release could be lost outside the window.
TEST_F(RoutingReview, CaptureFollowsTheButtons) {
    EXPECT_EQ(GetCapture(), nullptr);
    Mouse(WM_LBUTTONDOWN, 20, 20);
    EXPECT_EQ(GetCapture(), hwnd);
    Mouse(WM_RBUTTONDOWN, 20, 20);
    Mouse(WM_LBUTTONUP, 20, 20);
    EXPECT_EQ(GetCapture(), hwnd);  // the right button still has a target
    Mouse(WM_RBUTTONUP, 20, 20);
    EXPECT_EQ(GetCapture(), nullptr);
    // Outside the client area while captured, positions are signed.
    Mouse(WM_LBUTTONDOWN, 20, 20);
    // A mouse message packs each coordinate into 16 bits, so -5 travels as 0xFFFB. Reading it
    // without the sign would give 65531 and send a drag far off to the right.
    Mouse(WM_MOUSEMOVE, -5, -7);
    EXPECT_EQ(LastMousePos.x, -5);
    EXPECT_EQ(LastMousePos.y, -7);
    EXPECT_EQ(root->LastMouse().point.y, -7);
    EXPECT_EQ(root->LastMouse().message, static_cast<UINT>(WM_MOUSEMOVE));
}

TEST_F(RoutingReview, DraggingFollowsTheMouseAfterTheChildrenAndSuppressesTheClick) {
    a->SetDraggable(true);
    // This test checks the position calls too, so a logs its Moving and Move lines here.
    a->recordMoves = true;
    Mouse(WM_LBUTTONDOWN, 20, 20);
    Mouse(WM_MOUSEMOVE, 40, 30);
    Frame();
    EXPECT_TRUE(a->IsDragging());
    Mouse(WM_LBUTTONUP, 40, 30);
    // The press at (20,20) grabs a at its local (10,10). Moving to (40,30) puts a at (40-10,
    // 30-10) = (30,20), and the release is again at local (10,10) because a has followed the
    // mouse. A drag ends with DragEnd in place of LClick.
    EXPECT_EQ(Calls(), (Lines{"a.LDown(10,10)", "a.Role(0,1)", "a.MouseMove(30,20)",
                              "a.Drag(30,20)", "a.Moving(30,20)", "a.Move(30,20)", "a.Dragged",
                              "a.LUp(10,10)", "a.DragEnd"}));
    EXPECT_TRUE(a->GetFlags2() & kGuiDragged);  // stays until the next press
    Log().clear();
    Mouse(WM_LBUTTONDOWN, 40, 30);
    EXPECT_FALSE(a->GetFlags2() & kGuiDragged);
    // OnDrag may change the position; the element is placed where it says.
    a->onDrag = [](POINT* p) { p->y = 0; };
    // The grab point is still (10,10), so the mouse at (70,80) proposes (60,70). The hook replaces
    // y with 0, and a must end up at (60,0).
    Mouse(WM_MOUSEMOVE, 70, 80);
    Frame();
    EXPECT_EQ(a->GetScreenX(), 60);
    EXPECT_EQ(a->GetScreenY(), 0);
    // An element that lost its input is no longer dragged.
    a->EnableInput(false);
    // If a still followed the mouse, its x would become 90-10 = 80; staying at 60 shows that the
    // drag has stopped.
    Mouse(WM_MOUSEMOVE, 90, 90);
    Frame();
    EXPECT_EQ(a->GetScreenX(), 60);
}

// OnDrag and the parent's ChildDrag receive screen positions. c starts on screen at (15,15) and is
// grabbed at its local (1,2), so the mouse at (30,30) proposes (29,28). Each step of the drag is
// reported to c first and then to its parent a.
TEST_F(RoutingReview, DragOfAChildAsksItsParent) {
    Probe* c = Add('c', 5, 5, 10, a);
    c->SetDraggable(true);
    Log().clear();
    Mouse(WM_LBUTTONDOWN, 16, 17);  // c's local (1, 2)
    Mouse(WM_MOUSEMOVE, 30, 30);
    Frame();
    Mouse(WM_LBUTTONUP, 30, 30);
    // The move leaves c for a before c follows the mouse.
    EXPECT_EQ(Calls(), (Lines{"c.LDown(1,2)", "c.Role(0,1)", "c.Leave", "a.Enter", "c.Drag(29,28)",
                              "a.ChildDrag(c)(29,28)", "c.Dragged", "a.ChildDragged(c)",
                              "c.LUp(1,2)", "c.DragEnd", "a.ChildDragEnd(c)"}));
    EXPECT_EQ(c->GetX(), 19);  // screen 29 inside a at 10
}

// Only the sign of the wheel delta decides the direction, and one message makes one call: 240 does
// not count twice. Dividing by the usual notch of 120 would turn a delta of 1 or -1 into 0 and
// lose it.
TEST_F(RoutingReview, WheelDirectionAndPoint) {
    const struct {
        int delta;
        const char* line;
    } cases[] = {{120, "a.Wheel(10,10)up"},    {240, "a.Wheel(10,10)up"},
                 {1, "a.Wheel(10,10)up"},      {-120, "a.Wheel(10,10)down"},
                 {-240, "a.Wheel(10,10)down"}, {-1, "a.Wheel(10,10)down"}};
    for (const auto& c : cases) {
        Log().clear();
        // The delta travels in the high word of wParam, where -120 is stored as 0xFF88. It has to
        // be read as a signed 16-bit value, or turning down would look like turning up.
        Mouse(WM_MOUSEWHEEL, 20, 20, MAKEWPARAM(0, c.delta));
        EXPECT_EQ(Calls(), Lines{c.line}) << c.delta;
    }
}

TEST_F(RoutingReview, HitTesting) {
    // On screen this child covers (10,10) to (30,30), so the case (15,15) lies inside it and must
    // still find a.
    Probe* hidden = Add('h', 0, 0, 20, a);
    hidden->Show(false);
    Probe* deaf = Add('d', 30, 30, 20, a);
    deaf->EnableInput(false);
    // This probe accepts input itself and covers (42,42), yet the hit is a. Disabling the input of
    // d therefore shuts out its whole subtree.
    Probe* under = Add('u', 0, 0, 5, deaf);  // below an input-disabled element
    (void)under;
    const struct {
        int x, y;
        const char* hit;
    } cases[] = {
        {10, 10, "a"},  {60, 60, "a"},  // both edges belong to the element
        {61, 60, "R"},  {15, 15, "a"},  // the hidden child is not hit
        {42, 42, "a"},                  // the input-disabled child lets the press through
        {105, 15, "b"}, {399, 299, "R"},
    };
    for (const auto& c : cases) {
        POINT p{c.x, c.y};
        GUI* hit = root->HitTestTree(&p);
        // The root is not a Probe, so it must be compared before the cast. The cast also relies on
        // the table holding only points inside the root, since a null hit would be dereferenced
        // here.
        std::string name = hit == root ? "R" : static_cast<Probe*>(hit)->Tag();
        EXPECT_EQ(name, c.hit) << c.x << "," << c.y;
    }
    // The root is 400 wide, so x = 401 is outside even if its far edge is counted in, as it is for
    // a.
    POINT outside{401, 10};
    EXPECT_EQ(root->HitTestTree(&outside), nullptr);
}

// An element that answers its own hit test with a fixed element.
class OwnHit : public Probe {
public:
    OwnHit() : Probe('o') {}
    // Keeps the point it was asked about, so that the test can check which coordinates the tree
    // walk passes.
    GUI* HitTest(int x, int y) override {
        asked = POINT{x, y};
        return answer;
    }
    GUI* answer = nullptr;
    POINT asked{};
};

TEST_F(RoutingReview, OwnHitTestAndTrackedHover) {
    auto* own = new OwnHit;
    own->Create("o", 40, 40, nullptr, nullptr);
    own->recordMoves = false;
    root->AddChild(own, 200, 100);
    Probe* inner = Add('c', 0, 0, 40, own);
    // With this flag the tree walk takes the element's own answer. The answer is b, which lies
    // elsewhere, so neither the element itself nor the child inner covering the same area can be
    // returned by accident.
    own->SetFlags(kGuiOwnHitTest, 0);
    own->answer = b;
    POINT p{210, 120};
    EXPECT_EQ(root->HitTestTree(&p), b);
    // The question comes in local coordinates: (210,120) less the position (200,100) is (10,20).
    EXPECT_EQ(own->asked.x, 10);
    EXPECT_EQ(own->asked.y, 20);
    (void)inner;

    Probe* h = Make('h');
    h->recordMoves = false;
    root->AddChild(h, 390, 290);
    Probe* c = Add('c', 5, 5, 10, a);
    // Only a is tracked, not its child c. When the pointer is over c, the listener must therefore
    // hear of a, while c still gets the ordinary Enter.
    a->SetFlags2(kGuiHoverTracked, 0);
    Log().clear();
    root->SetHoverListener(h);
    Mouse(WM_MOUSEMOVE, 16, 16);  // over c inside the tracked a
    EXPECT_EQ(root->TrackedHover(), a);
    Mouse(WM_MOUSEMOVE, 105, 15);  // over b: the tracked element goes
    EXPECT_EQ(root->TrackedHover(), nullptr);
    // The listener hears of the tracked element before c gets its Enter. On the way out it is told
    // last, after b's Enter, and the dash stands for no tracked element.
    EXPECT_EQ(Calls(),
              (Lines{"h.Role(5,1)", "h.Hover(a)", "c.Enter", "c.Leave", "b.Enter", "h.Hover(-)"}));
    (void)c;
}

TEST_F(RoutingReview, RoleSettersNoticesAndFocus) {
    Probe* k = Make('k');
    Probe* x = Make('x');
    root->AddChild(k, 300, 200);
    root->AddChild(x, 320, 200);
    // The steps share one root, and each starts from the holders the step before left, so a step
    // cannot be moved, added or removed without adjusting those after it.
    const struct {
        const char* what;
        std::function<GUI*()> call;
        // A setter returns the holder it replaced, which is the same element when the role is set
        // again. In that case no notices are sent.
        GUI* previous;
        // For the keyboard, modal, pop-up and drop-down roles the role's own notices come first
        // and the focus follows. If the new holder already has the focus, as in the step through
        // k, only the role notice appears. The clearing step is called on x while k holds the
        // modal role, so an element can clear a role it does not hold.
        Lines calls;
    } steps[] = {
        {"keyboard to k",
         [&] { return root->SetKeyboardControl(k); },
         nullptr,
         {"k.Role(7,1)", "k.Role(0,1)"}},
        {"keyboard to x",
         [&] { return root->SetKeyboardControl(x); },
         k,
         {"k.Role(7,0)", "x.Role(7,1)", "k.Role(0,0)", "x.Role(0,1)"}},
        {"keyboard to x again", [&] { return root->SetKeyboardControl(x); }, x, {}},
        {"focus to k", [&] { return root->SetFocusControl(k); }, x, {"x.Role(0,0)", "k.Role(0,1)"}},
        {"keyboard cleared: focus to the root",
         [&] { return root->SetKeyboardControl(nullptr); },
         x,
         {"x.Role(7,0)", "k.Role(0,0)"}},
        {"modal",
         [&] { return root->SetModalControl(k); },
         nullptr,
         {"k.Role(2,1)", "k.Role(0,1)"}},
        {"popup",
         [&] { return root->SetPopupControl(x); },
         nullptr,
         {"x.Role(3,1)", "k.Role(0,0)", "x.Role(0,1)"}},
        {"drop-down",
         [&] { return root->SetDropDownControl(k); },
         nullptr,
         {"k.Role(4,1)", "x.Role(0,0)", "k.Role(0,1)"}},
        {"hover listener: no focus",
         [&] { return root->SetHoverListener(x); },
         nullptr,
         {"x.Role(5,1)"}},
        {"mouse observer: no focus",
         [&] { return root->SetMouseObserver(x); },
         nullptr,
         {"x.Role(6,1)"}},
        {"message handler: no notices", [&] { return root->SetMessageHandler(x); }, nullptr, {}},
        {"through the element",
         [&] { return k->SetRootRole(kRoleKeyboardControl); },
         nullptr,
         {"k.Role(7,1)"}},
        {"cleared through the element",
         [&] { return x->ClearRootRole(kRoleModal); },
         k,
         {"k.Role(2,0)", "k.Role(0,0)"}},
    };
    for (const auto& s : steps) {
        Log().clear();
        EXPECT_EQ(s.call(), s.previous) << s.what;
        EXPECT_EQ(Calls(), s.calls) << s.what;
    }
    EXPECT_EQ(root->GetRoleHolder(kRoleFocus), root);
    // GetRootRole asks the root who holds a role, whichever element it is called on. The answer
    // also shows that the handler was stored although no notice was sent.
    EXPECT_EQ(x->GetRootRole(kRoleMessageHandler), x);
    root->SetMessageHandler(nullptr);
}

// The four roles treat a press outside them differently: a drop-down hides and lets the press go
// on, a pop-up hides and swallows it, a visible modal keeps the mouse from the others, and an
// observer only sees moves before the element that is hit.
TEST_F(RoutingReview, DropDownPopupModalAndObserver) {
    Probe* d = Add('d', 200, 100, 40);
    root->SetDropDownControl(d);
    Log().clear();
    Mouse(WM_MOUSEMOVE, 20, 20);      // a move outside does not hide it
    Mouse(WM_LBUTTONDBLCLK, 20, 20);  // nor does a double click
    EXPECT_TRUE(d->IsVisible());
    Mouse(WM_LBUTTONDOWN, 210, 110);  // inside: it gets the press
    Mouse(WM_LBUTTONUP, 210, 110);
    Mouse(WM_LBUTTONDOWN, 20, 20);  // outside: hidden, and the press goes on
    // The last press, at (20,20), first hides d and takes its focus, then reaches a as an ordinary
    // press. The double click is delivered to a but does not give it the focus, so the first
    // d.Role(0,0) belongs to the press inside d, which already held the focus.
    EXPECT_EQ(Calls(),
              (Lines{"a.Enter", "a.LDoubleClick(10,10)", "d.Role(0,0)", "d.LDown(10,10)", "a.Leave",
                     "d.Role(0,1)", "d.LUp(10,10)", "d.LClick(10,10)", "d.Show(0)", "d.Role(0,0)",
                     "a.LDown(10,10)", "d.Leave", "a.Role(0,1)"}));
    Mouse(WM_LBUTTONUP, 20, 20);
    root->SetDropDownControl(nullptr);

    Probe* u = Add('u', 200, 100, 40);
    root->SetPopupControl(u);
    Log().clear();
    Mouse(WM_MOUSEMOVE, 105, 15);  // behind the pop-up: only the root
    Mouse(WM_LBUTTONDOWN, 105, 15);
    Mouse(WM_LBUTTONUP, 105, 15);
    // The press hid the pop-up, so its release is routed as usual.
    EXPECT_EQ(Calls(), (Lines{"a.Leave", "u.Show(0)", "u.Role(0,0)", "b.LUp(5,5)"}));
    root->SetPopupControl(nullptr);

    Probe* m = Add('m', 200, 100, 40);
    root->SetModalControl(m);
    Log().clear();
    Mouse(WM_MOUSEMOVE, 105, 15);
    Mouse(WM_LBUTTONDOWN, 215, 115);
    Mouse(WM_LBUTTONUP, 215, 115);
    // The move over b logs nothing at all while the modal is visible. The press at (215,115) is
    // m's local (15,15).
    EXPECT_EQ(Calls(), (Lines{"m.Role(0,0)", "m.LDown(15,15)", "m.Role(0,1)", "m.LUp(15,15)",
                              "m.LClick(15,15)"}));
    m->Show(false);  // an invisible modal no longer holds the mouse
    Log().clear();
    Mouse(WM_MOUSEMOVE, 20, 20);
    EXPECT_EQ(Calls(), (Lines{"m.Leave", "a.Enter"}));
    root->SetModalControl(nullptr);

    Probe* o = Add('o', 0, 0, 100);
    // At the back, the observer loses the ordinary hit test to a and b, so the calls it gets come
    // from its role and not from lying on top.
    o->SendToBack();
    root->SetMouseObserver(o);
    Log().clear();
    Mouse(WM_MOUSEMOVE, 110, 20);  // over b, outside the observer
    Mouse(WM_MOUSEMOVE, 30, 30);   // over a, inside the observer: it sees the move first
    // The point (110,20) is beyond the observer's 100 pixels, so only a and b are told. At (30,30)
    // the observer enters and leaves again before a's Enter, as it is asked first and then gives
    // the pointer up to a.
    EXPECT_EQ(Calls(), (Lines{"a.Leave", "b.Enter", "b.Leave", "o.Enter", "o.Leave", "a.Enter"}));
}

TEST_F(RoutingReview, PressesAndReleasesOutsideTheWindow) {
    Mouse(WM_LBUTTONDOWN, 20, 20);
    Outside();
    root->CheckMouseLeave();
    EXPECT_TRUE(root->IsMouseOutside());
    EXPECT_EQ(root->CursorOwner(), nullptr);
    // The message claims a point over a, but the pointer is known to be outside. The release
    // therefore cancels a and takes its focus instead of clicking, and it still ends the capture.
    Mouse(WM_LBUTTONUP, 20, 20);
    EXPECT_EQ(GetCapture(), nullptr);
    Mouse(WM_RBUTTONDOWN, 20, 20);  // dropped
    EXPECT_EQ(GetCapture(), nullptr);
    POINT probe{20, 20};
    // While the mouse is outside, the hit test finds nothing, even for a point that lies on a.
    EXPECT_EQ(root->HitTestTree(&probe), nullptr);
    EXPECT_EQ(Calls(),
              (Lines{"a.LDown(10,10)", "a.Role(0,1)", "a.Leave", "a.LCancel(0,0)", "a.Role(0,0)"}));
    EXPECT_EQ(root->LButtonTarget(), nullptr);
    Inside();
    // The same call that notices the pointer leaving also notices its return.
    root->CheckMouseLeave();
    EXPECT_FALSE(root->IsMouseOutside());
    // A pointer over the window but outside its client rectangle is outside as well.
    Mouse(WM_MOUSEMOVE, 20, 20);
    // The backend still reports the pointer as inside the window here; x = 450 is merely beyond
    // the client width of 400. The move just before makes a the cursor owner, so there is an
    // element to leave.
    POINT far{450, 20};
    ClientToScreen(hwnd, &far);
    backend->SetCursorPosition(far);
    Log().clear();
    root->CheckMouseLeave();
    EXPECT_TRUE(root->IsMouseOutside());
    EXPECT_EQ(Calls(), (Lines{"a.Leave"}));
    EXPECT_EQ(GetCursor(), root->SavedCursor());
}

TEST_F(RoutingReview, RightReleaseOutsideCancelsThroughTheLeftOperation) {
    Mouse(WM_RBUTTONDOWN, 20, 20);
    Outside();
    root->CheckMouseLeave();
    Mouse(WM_RBUTTONUP, 20, 20);
    // A right release over another element inside the window gives RCancel, as in the mouse
    // sequences. Outside the window it gives LCancel, and the focus is dropped too.
    EXPECT_EQ(Calls(),
              (Lines{"a.RDown(10,10)", "a.Role(0,1)", "a.Leave", "a.LCancel(0,0)", "a.Role(0,0)"}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(RoutingReview, FocusLossAndNonClientPressCancelTheTargets) {
    a->SetDraggable(true);
    Probe* d = Add('d', 200, 100, 40);
    for (bool focusLoss : {true, false}) {
        // The state built here has a as the dragged left target, b as the right target and d as a
        // visible drop-down holding the focus. In the first pass a moves by 5 pixels to (15,15),
        // where the press at (20,20) still hits it in the second.
        Mouse(WM_LBUTTONDOWN, 20, 20);
        Mouse(WM_MOUSEMOVE, 25, 25);
        Frame();  // a is being dragged
        Mouse(WM_RBUTTONDOWN, 110, 20);
        root->SetDropDownControl(d);
        // The focus loss of the first pass hides d, so it has to be shown again for the second.
        d->Show(true);
        Log().clear();
        if (focusLoss)
            SendMessageA(hwnd, WM_KILLFOCUS, 0, 0);
        else
            SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCLIENT, 0);
        // The drag ends before the left target is cancelled, then the focus leaves d, and the
        // right target is cancelled last, through the left-button operation.
        const Lines cancel{"a.DragEnd", "a.LCancel(0,0)", "d.Role(0,0)", "b.LCancel(0,0)"};
        Lines want = cancel;
        // Only the loss of the window's focus hides the drop-down, before anything is cancelled,
        // and asks for a full repaint at the end. A press on the window's frame leaves d visible.
        if (focusLoss) {
            want.insert(want.begin(), "d.Show(0)");
            want.push_back("P.InvalidateAll");
        }
        // LogOf is called directly because the painter's line, tagged P, belongs to the expected
        // order and Calls leaves it out.
        EXPECT_EQ(LogOf("abdP"), want) << focusLoss;
        EXPECT_EQ(root->LButtonTarget(), nullptr);
        EXPECT_EQ(root->RButtonTarget(), nullptr);
        EXPECT_EQ(root->GetRoleHolder(kRoleFocus), root);
        root->SetDropDownControl(nullptr);
        Mouse(WM_LBUTTONUP, 25, 25);
        Mouse(WM_RBUTTONUP, 25, 25);
    }
}

TEST_F(RoutingReview, FocusLossAndNonClientPressMoveTheFocusWithoutTargets) {
    for (UINT message : {UINT{WM_KILLFOCUS}, UINT{WM_NCLBUTTONDOWN}}) {
        Mouse(WM_LBUTTONDOWN, 20, 20);
        Mouse(WM_LBUTTONUP, 20, 20);  // a keeps the focus, no button target is left
        ASSERT_EQ(root->GetRoleHolder(kRoleFocus), a);
        Log().clear();
        SendMessageA(hwnd, message, message == WM_NCLBUTTONDOWN ? WPARAM{HTCLIENT} : WPARAM{0}, 0);
        // With no target to cancel, both messages must still take the focus from a, so the focus
        // change cannot depend on a cancelled press.
        EXPECT_EQ(Calls(), Lines{"a.Role(0,0)"}) << message;
        EXPECT_EQ(root->GetRoleHolder(kRoleFocus), root);
    }
}

TEST_F(RoutingReview, NativeDoubleClickReachesTheElement) {
    // The window reports double clicks (style 0x161): two quick presses in place.
    for (int i = 0; i < 2; ++i) {
        backend->Press(hwnd, 1, 20, 20);
        backend->Release(hwnd, 1, 20, 20);
    }
    Pump();
    // The system reports the second quick press as a double click message instead of another
    // press, so the second round has no LDown and no LClick.
    EXPECT_EQ(Calls(), (Lines{"a.LDown(10,10)", "a.Role(0,1)", "a.LUp(10,10)", "a.LClick(10,10)",
                              "a.LDoubleClick(10,10)", "a.LUp(10,10)"}));
}

TEST_F(RoutingReview, NestedTrackedElementsEachTellTheListener) {
    Probe* h = Add('h', 390, 290, 5);
    Probe* c = Add('c', 5, 5, 10, a);
    a->SetFlags2(kGuiHoverTracked, 0);
    c->SetFlags2(kGuiHoverTracked, 0);
    root->SetHoverListener(h);
    Log().clear();
    Mouse(WM_MOUSEMOVE, 16, 16);
    Mouse(WM_MOUSEMOVE, 17, 17);
    Lines hover;
    for (const std::string& l : LogOf("h"))
        if (l.rfind("h.Hover", 0) == 0) hover.push_back(l);
    // One move reports the outer tracked element and then the inner one. Moving by a single pixel
    // within c reports both again, so a listener has to expect repeats.
    EXPECT_EQ(hover, (Lines{"h.Hover(a)", "h.Hover(c)", "h.Hover(a)", "h.Hover(c)"}));
}

TEST_F(RoutingReview, RootAccessFromAnElement) {
    // An element outside a tree has no root to ask. These calls must then answer false or null,
    // while SetClip still computes its rectangle from position and size: (1,2) with 3 by 4 gives
    // (1,2,4,6).
    GUI lone;
    lone.Create("l", 1, 1, nullptr, nullptr);
    EXPECT_FALSE(lone.EnableSound(true));
    EXPECT_FALSE(lone.IsSoundMuted());
    EXPECT_EQ(lone.GetRootRole(kRoleFocus), nullptr);
    EXPECT_EQ(lone.GetHwnd(), nullptr);
    EXPECT_EQ(lone.SetRootRole(kRoleKeyboardControl), nullptr);
    EXPECT_EQ(Rect(lone.SetClip(1, 2, 3, 4)), "(1,2,4,6)");

    // The result is the new state and not the old one: switching off returns false, and switching
    // on again below returns true. The setting belongs to the root, so b is muted as well.
    EXPECT_FALSE(a->EnableSound(false));
    EXPECT_TRUE(b->IsSoundMuted());
    EXPECT_EQ(a->PlaySound("no such effect", 100, 0, 1.0f, false), 0u);
    EXPECT_TRUE(a->EnableSound(true));
    EXPECT_FALSE(root->IsSoundMuted());

    EXPECT_EQ(Rect(a->SetClip(5, 6, 10, 20)), "(5,6,15,26)");
    EXPECT_EQ(Rect(Painted()->clip), "(5,6,15,26)");
    a->SetClip(0, 0, 0, 0);
    EXPECT_EQ(Rect(Painted()->clip), "(0,0,0,0)");

    Probe* wide = Add('x', 0, 0, 100);
    wide->SetSize(100, 50);
    // Without an element to centre in, the client area counts: (400-100)/2 = 150 and (300-50)/2 =
    // 125.
    EXPECT_TRUE(wide->CenterIn(nullptr, 0, 0));  // the root: the window's client size
    EXPECT_EQ(wide->GetScreenX(), 150);
    EXPECT_EQ(wide->GetScreenY(), 125);
    EXPECT_EQ(a->GetHwnd(), hwnd);
    EXPECT_EQ(a->GetPainter(), Painted());
    EXPECT_EQ(a->GetLButtonTarget(), nullptr);

    EXPECT_TRUE(a->SetWindowRect(10, 20, 300, 200, true));
    Pump();
    RECT r;
    GetWindowRect(hwnd, &r);
    // The arguments are position and size, while the window reports edges: 10+300 = 310 and 20+200
    // = 220.
    EXPECT_EQ(Rect(r), "(10,20,310,220)");
    EXPECT_EQ(root->GetWidth(), 300);
    EXPECT_EQ(root->GetHeight(), 200);
    EXPECT_TRUE(a->MinimizeWindow());
    EXPECT_TRUE(IsIconic(hwnd));
}

TEST_F(RoutingReview, PressInAChildWindowHidesTheDropDown) {
    Probe* d = Add('d', 200, 100, 40);
    root->SetDropDownControl(d);
    Log().clear();
    // This message reports several events of child windows in its low word. Only a button press
    // may hide the drop-down; a child being created must leave it alone.
    SendMessageA(hwnd, WM_PARENTNOTIFY, WM_CREATE, 0);
    EXPECT_TRUE(d->IsVisible());
    SendMessageA(hwnd, WM_PARENTNOTIFY, MAKEWPARAM(WM_RBUTTONDOWN, 0), MAKELPARAM(5, 5));
    EXPECT_FALSE(d->IsVisible());
    // The drop-down is hidden but keeps its role, so showing it again is enough to use it once
    // more.
    EXPECT_EQ(root->GetRoleHolder(kRoleDropDown), d);
}

TEST_F(RoutingReview, RemovalClearsEveryRoleInItsOrder) {
    Probe* c = Add('c', 200, 100, 90);
    Probe* d = Add('d', 0, 0, 20, c);
    Probe* h = Add('h', 20, 0, 20, c);
    Probe* k = Add('k', 40, 0, 20, c);
    root->SetModalControl(c);
    root->SetDropDownControl(d);
    root->SetHoverListener(h);
    root->SetKeyboardControl(k);
    Mouse(WM_LBUTTONDOWN, 245, 105);  // k: cursor owner and left target; d hides
    // The left press landed outside d and hid it. It must be visible again to be hit by the right
    // press at (205,105).
    d->Show(true);
    Mouse(WM_RBUTTONDOWN, 205, 105);  // d: right target and focus
    ASSERT_EQ(root->RButtonTarget(), d);
    Log().clear();
    root->RemoveChild(c, false);
    // The focus goes first, then the roles in rising order (2, 4, 5, 7), then the cursor owner
    // gets its Leave, and last the left and right targets are cancelled. The roles belong to c and
    // to its descendants, so the whole subtree is searched.
    EXPECT_EQ(Calls(),
              (Lines{"c.Detach(0)", "d.Role(0,0)", "c.Role(2,0)", "d.Role(4,0)", "h.Role(5,0)",
                     "k.Role(7,0)", "d.Leave", "k.LCancel(0,0)", "d.LCancel(0,0)"}));
    // Role 0, the focus, falls back to the root instead of becoming empty.
    for (int role = 0; role < kRootRoleCount; ++role)
        EXPECT_EQ(root->GetRoleHolder(static_cast<RootRole>(role)), role == 0 ? root : nullptr);
    EXPECT_EQ(root->CursorOwner(), nullptr);
    EXPECT_EQ(root->LButtonTarget(), nullptr);
    EXPECT_EQ(root->RButtonTarget(), nullptr);
    EXPECT_EQ(c->GetRoot(), root);  // the root pointer stays
    // Removing with false leaves the element to the caller, so the test has to delete it.
    delete c;
}

// An element that leaves the tree (deferred deletion) inside one of its own mouse calls, as
// a close button that takes its panel away does.
class SelfRemoving : public Probe {
public:
    SelfRemoving() : Probe('s') {}
    void OnMouseEnter() override {
        // The base call comes first so that the event is logged before the Detach it causes. The
        // three button overrides keep the same order.
        Probe::OnMouseEnter();
        if (leaveOn == kEnter) Detach(true);
    }
    void OnLButton(int x, int y, GuiMouseKind kind) override {
        Probe::OnLButton(x, y, kind);
        if (leaveOn == kLeft && kind == kMouseDown) Detach(true);
    }
    void OnRButton(int x, int y, GuiMouseKind kind) override {
        Probe::OnRButton(x, y, kind);
        if (leaveOn == kRight && kind == kMouseDown) Detach(true);
    }
    void OnMButton(int x, int y, GuiMouseKind kind) override {
        Probe::OnMButton(x, y, kind);
        if (leaveOn == kMiddle && kind == kMouseDown) Detach(true);
    }
    // Tells which call takes the element out of the tree. The button overrides also check for the
    // press, so a release does not detach.
    enum { kEnter, kLeft, kRight, kMiddle } leaveOn = kEnter;
};

TEST_F(RoutingReview, AnElementThatLeavesInItsOwnCallHoldsNothingAfterwards) {
    // The removal took every pointer to it; the call that follows must not set one again, or
    // the element's deletion at the next frame leaves the root pointing at freed memory.
    const struct {
        // The enumeration has no name, so its type is taken from the member.
        decltype(SelfRemoving::leaveOn) on;
        UINT press, release;
        Lines calls;
    } cases[] = {
        {SelfRemoving::kEnter,
         WM_MOUSEMOVE,
         WM_MOUSEMOVE,
         {"s.Enter", "s.Detach(1)", "s.Delete", "a.Enter"}},
        {SelfRemoving::kLeft,
         WM_LBUTTONDOWN,
         WM_LBUTTONUP,
         {"s.LDown(5,5)", "s.Detach(1)", "s.Delete", "a.LUp(15,15)"}},
        {SelfRemoving::kRight,
         WM_RBUTTONDOWN,
         WM_RBUTTONUP,
         {"s.RDown(5,5)", "s.Detach(1)", "s.Delete", "a.RUp(15,15)"}},
        {SelfRemoving::kMiddle,
         WM_MBUTTONDOWN,
         WM_MBUTTONUP,
         {"s.MDown(5,5)", "s.Detach(1)", "s.Delete", "a.MUp(15,15)"}},
    };
    Add('c', 40, 40, 5, a);  // a keeps a child, so its next pass deletes what it let go
    for (const auto& c : cases) {
        auto* s = new SelfRemoving;
        s->Create("s", 10, 10, nullptr, nullptr);
        s->recordMoves = false;
        s->quiet = true;
        a->AddChild(s, 10, 10);  // screen (20, 20) to (30, 30), inside a
        s->quiet = false;
        s->leaveOn = c.on;
        Log().clear();
        Mouse(c.press, 25, 25);
        // Stop at once when a pointer is left: going on would use the freed element.
        ASSERT_NE(root->CursorOwner(), s) << c.press;
        ASSERT_NE(root->LButtonTarget(), s) << c.press;
        ASSERT_NE(root->RButtonTarget(), s) << c.press;
        ASSERT_NE(root->MButtonTarget(), s) << c.press;
        ASSERT_NE(root->GetRoleHolder(kRoleFocus), s) << c.press;
        Frame();                   // the deferred deletion
        // The point (25,25) is a's local (15,15). a gets the release but no click and no cancel,
        // because the press belonged to the element that is gone.
        Mouse(c.release, 25, 25);  // reaches a, and nothing that was s
        Lines calls;
        // The tag s is not in the list Calls uses, so the log is filtered here in the same way.
        for (const std::string& l : LogOf("as"))
            if (l.find(".Notify(") == std::string::npos) calls.push_back(l);
        EXPECT_EQ(calls, c.calls) << c.press;
        // Moves the pointer off a and ends the button on the bare root, so the next case starts
        // without a cursor owner over a. The enter case uses a move as its release, so a left
        // release is sent for it instead.
        Mouse(WM_MOUSEMOVE, 300, 200);
        Mouse(c.release == WM_MOUSEMOVE ? WM_LBUTTONUP : c.release, 300, 200);
    }
}

TEST_F(RoutingReview, RemovingTheKeyboardElementMovesTheFocusToTheRoot) {
    Probe* k = Add('k', 300, 200, 10);
    root->SetKeyboardControl(k);
    root->SetFocusControl(a);
    Log().clear();
    root->RemoveChild(k, true);
    // The focus was on a and not on the removed k, yet a loses it: giving up the keyboard role
    // moves the focus to the root, whoever holds it.
    EXPECT_EQ(Calls(), (Lines{"k.Detach(1)", "k.Role(7,0)", "a.Role(0,0)"}));
    EXPECT_EQ(root->GetRoleHolder(kRoleKeyboardControl), nullptr);
}

TEST_F(RoutingReview, KeysAndInputMethodMessages) {
    const struct {
        UINT message;
        WPARAM key;
        const char* call;  // on the keyboard element; null: nobody
        LRESULT result;
    } cases[] = {
        {WM_KEYDOWN, 'A', "k.Key(65,1)", 0},     {WM_KEYUP, 'A', "k.Key(65,0)", 0},
        {WM_CHAR, 'x', "k.Char(120)", 0},        {WM_SYSKEYDOWN, 'A', "k.SysKey(65,1)", 0},
        {WM_SYSKEYUP, 'A', "k.SysKey(65,0)", 0}, {WM_SYSKEYDOWN, VK_F4, nullptr, 0},
        {WM_SYSKEYDOWN, VK_RETURN, nullptr, 0},  {WM_SYSKEYUP, VK_F4, "k.SysKey(115,0)", 0},
        {WM_IME_CHAR, 0xB0A1, "k.Ime(646)", 0},  {WM_IME_STARTCOMPOSITION, 0, "k.Ime(269)", 0},
        {WM_IME_NOTIFY, 0, "k.Ime(642)", 0},
    };
    Probe* k = Add('k', 300, 200, 10);
    // The first pass, without a keyboard element, must give the same results with no calls. For
    // input-method messages the logged number is the message itself, so 646 is WM_IME_CHAR and not
    // the character. Alt+F4 and Alt+Enter are kept back only as presses; the release of F4 still
    // arrives as SysKey(115,0).
    for (const auto& c : cases) {
        Log().clear();
        EXPECT_EQ(SendMessageA(hwnd, c.message, c.key, 0), c.result);
        EXPECT_EQ(Calls(), Lines{}) << "no keyboard element: " << c.message;
    }
    root->SetKeyboardControl(k);
    for (const auto& c : cases) {
        Log().clear();
        EXPECT_EQ(SendMessageA(hwnd, c.message, c.key, 0), c.result);
        EXPECT_EQ(Calls(), c.call ? Lines{c.call} : Lines{}) << c.message << " " << c.key;
    }
    // A visible modal takes the keys unless the keyboard element lies inside it, and every
    // input-method message.
    Probe* m = Add('m', 10, 200, 50);
    root->SetModalControl(m);
    Log().clear();
    SendMessageA(hwnd, WM_KEYDOWN, 'B', 0);
    SendMessageA(hwnd, WM_IME_CHAR, 0x41, 0);
    Probe* inner = Add('i', 0, 0, 10, m);
    (void)inner;
    // Removing k takes the keyboard role from it but does not delete it, so it can be added under
    // the modal and must then be given the role again.
    root->RemoveChild(k, false);
    m->AddChild(k, 20, 20);
    root->SetKeyboardControl(k);
    Log().clear();
    SendMessageA(hwnd, WM_KEYDOWN, 'C', 0);
    SendMessageA(hwnd, WM_IME_CHAR, 0x42, 0);
    // The key, 67 for C, goes to k because k now lies inside the modal. The input-method message
    // goes to the modal all the same.
    EXPECT_EQ(Calls(), (Lines{"k.Key(67,1)", "m.Ime(646)"}));
    m->Show(false);
    Log().clear();
    SendMessageA(hwnd, WM_IME_CHAR, 0x43, 0);
    EXPECT_EQ(Calls(), Lines{"k.Ime(646)"});
}

TEST_F(RoutingReview, TheMessageHandlerSeesMessagesFirst) {
    Probe* h = Add('h', 300, 200, 10);
    root->SetMessageHandler(h);
    // While the handler does not claim messages, the result comes from the root, which answers 1.
    EXPECT_EQ(SendMessageA(hwnd, WM_ERASEBKGND, 0, 0), 1);  // passed on to the root
    Mouse(WM_MOUSEMOVE, 33, 44);
    h->handleMessages = true;
    Log().clear();
    // The 7 is the handler's own answer, so its result is what the sender gets back.
    EXPECT_EQ(SendMessageA(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 20)), 7);
    // 513 is WM_LBUTTONDOWN, and the last number is the packed point: 20*65536 + 20 = 1310740.
    EXPECT_EQ(Calls(), Lines{"h.WndProc(513,0,1310740)"});
    EXPECT_EQ(root->LButtonTarget(), nullptr);  // the root never saw it
    // The element's window helpers post to the window.
    Log().clear();
    Mouse(WM_MOUSEMOVE, 33, 44);
    EXPECT_TRUE(a->DragWindow());
    EXPECT_TRUE(a->CloseWindow());
    // Both helpers only post, so their messages reach the handler during this pump.
    Pump();
    // The packed point is 44*65536 + 33 = 2883617. DragWindow posts 161, a non-client left press,
    // with 2 for the caption and that same point; CloseWindow posts 16, WM_CLOSE. The handler
    // claims both, so the window neither moves nor closes.
    EXPECT_EQ(Calls(),
              (Lines{"h.WndProc(512,0,2883617)", "h.WndProc(161,2,2883617)", "h.WndProc(16,0,0)"}));
    // Lets the window's remaining messages through to the root again before the handler is taken
    // away.
    h->handleMessages = false;
    root->SetMessageHandler(nullptr);
}

}  // namespace
}  // namespace review
