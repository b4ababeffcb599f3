// Input routing: mouse sequences and their exact calls, capture and drag, double clicks,
// the wheel, the roles and their notices, keys and input-method messages.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <set>

#include "platform/win/Keys.h"
#include "platform/win/Window.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui;

using namespace uitest;
using Strings = std::vector<std::string>;

namespace {

// Window points map to these two elements throughout: a covers 10 to 60 in both directions and b
// starts at (100,10), so a press at (20,20) reads as (10,10) in a, and one at (120,20) as (20,10)
// in b.
class RoutingTest : public uitest::RootTest {
protected:
    // The base SetUp has to come first because root is used right after it. Clearing at the end
    // drops whatever the adding recorded, so a test starts from an empty list.
    void SetUp() override {
        RootTest::SetUp();
        a = Make("a", 50, 50);
        b = Make("b", 50, 50);
        root->AddChild(a, 10, 10);
        root->AddChild(b, 100, 10);
        ClearCalls();
    }
    // The button, drag and wheel calls of the elements, in order.
    static Strings ButtonCalls() {
        // The whole text has to match, so the trailing .* takes in the arguments. Enter, Move,
        // Leave, Role and key calls fall through, and so do elements with a tag other than a or b.
        static const std::regex button(
            "^[ab]:([LRM](Down|Up|Click|DoubleClick|Cancel)|DragEnd|Wheel).*");
        Strings out;
        for (const std::string& c : Calls())
            if (std::regex_match(c, button)) out.push_back(c);
        return out;
    }
    RecordingElement* a = nullptr;
    RecordingElement* b = nullptr;
};

TEST_F(RoutingTest, MouseSequencesProduceTheirCalls) {
    struct Step {
        char action;  // p press, r release, m move, f frame
        // Button 1 is the left and 2 the right. Coordinates are those of the window; a move
        // ignores the button, and a frame ignores all three numbers.
        int button, x, y;
    };
    // Steps are in window coordinates, expected calls in those of the element that gets them. In
    // "release over another" the release at (120,20) is b's (20,10), while the cancel sent to a
    // carries (0,0) instead of a position.
    const struct {
        const char* name;
        bool dragA;
        std::vector<Step> steps;
        // Compared as a whole and in order, so an extra or swapped button call fails the case too.
        Strings expected;
    } cases[] = {
        {"click",
         false,
         {{'p', 1, 20, 20}, {'r', 1, 20, 20}},
         {"a:LDown(10,10)", "a:LUp(10,10)", "a:LClick(10,10)"}},
        {"release over another",
         false,
         {{'p', 1, 20, 20}, {'r', 1, 120, 20}},
         {"a:LDown(10,10)", "b:LUp(20,10)", "a:LCancel(0,0)"}},
        {"double click",
         false,
         {{'p', 1, 20, 20}, {'r', 1, 20, 20}, {'p', 1, 20, 20}, {'r', 1, 20, 20}},
         {"a:LDown(10,10)", "a:LUp(10,10)", "a:LClick(10,10)", "a:LDoubleClick(10,10)",
          "a:LUp(10,10)"}},
        {"right click",
         false,
         {{'p', 2, 20, 20}, {'r', 2, 20, 20}},
         {"a:RDown(10,10)", "a:RUp(10,10)", "a:RClick(10,10)"}},
        {"right press on two",
         false,
         {{'p', 2, 20, 20}, {'p', 2, 120, 20}, {'r', 2, 120, 20}},
         {"a:RDown(10,10)", "a:LCancel(0,0)", "b:RDown(20,10)", "b:RUp(20,10)", "b:RClick(20,10)"}},
        {"right release elsewhere",
         false,
         {{'p', 2, 20, 20}, {'r', 2, 120, 20}},
         {"a:RDown(10,10)", "b:RUp(20,10)", "a:RCancel(0,0)"}},
        {"drag",
         true,
         {{'p', 1, 20, 20}, {'m', 0, 50, 30}, {'f', 0, 0, 0}, {'r', 1, 50, 30}},
         {"a:LDown(10,10)", "a:LUp(10,10)", "a:DragEnd"}},
        {"press without moving on a draggable",
         true,
         {{'p', 1, 20, 20}, {'f', 0, 0, 0}, {'r', 1, 20, 20}},
         {"a:LDown(10,10)", "a:LUp(10,10)", "a:LClick(10,10)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The drag case leaves a at (40,20): it was held at its own (10,10) and the mouse went to
        // (50,30). Without the reset, the next case's press at (20,20) would miss it.
        a->MoveTo(10, 10);
        a->SetDraggable(c.dragA);
        ClearCalls();
        for (const Step& s : c.steps) {
            switch (s.action) {
                case 'p':
                    Press(s.button, s.x, s.y);
                    break;
                case 'r':
                    Release(s.button, s.x, s.y);
                    break;
                case 'm':
                    Move(s.x, s.y);
                    break;
                case 'f':
                    Frame();
                    break;
            }
        }
        // In the drag case the release still reads (10,10), because a has moved along with the
        // mouse, and DragEnd takes the place of the click.
        EXPECT_EQ(ButtonCalls(), c.expected);
        // However a sequence ends, in a click, a cancel or a drag, the left target and the capture
        // have to be gone afterwards.
        EXPECT_EQ(root->LButtonTarget(), nullptr);
        EXPECT_EQ(GetCapture(), nullptr);
        // Let the double-click memory lapse between cases.
        Press(3, 300, 250);
        Release(3, 300, 250);
    }
}

TEST_F(RoutingTest, DraggedElementFollowsTheMouse) {
    a->SetDraggable(true);
    Press(1, 20, 20);
    Move(60, 45);
    Frame();
    // The point that was grabbed stays under the mouse. a was pressed at its own (10,10), so with
    // the mouse at (60,45) its corner is at 60 - 10 = 50 and 45 - 10 = 35.
    EXPECT_EQ(a->GetScreenX(), 50);
    EXPECT_EQ(a->GetScreenY(), 35);
    EXPECT_TRUE(a->IsDragging());
    Release(1, 60, 45);
    Frame();
    // A drag that was still alive would carry a to (80,80) here.
    Move(90, 90);
    Frame();
    EXPECT_EQ(a->GetScreenX(), 50);  // released: it stays
}

TEST_F(RoutingTest, CaptureHoldsWhileAnyButtonIsDown) {
    Press(1, 20, 20);
    EXPECT_EQ(GetCapture(), hwnd);
    // Two buttons now have a target and share one capture, so the first release must not give it
    // up.
    Press(2, 20, 20);
    Release(1, 20, 20);
    EXPECT_EQ(GetCapture(), hwnd);  // the right button still has a target
    Release(2, 20, 20);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(RoutingTest, WheelDirectionFollowsTheSignOfAnyDelta) {
    const struct {
        int delta;
        const char* expected;  // nullptr: no call
    } cases[] = {{120, "a:Wheel(10,10,up)"},
                 {-120, "a:Wheel(10,10,down)"},
                 {240, "a:Wheel(10,10,up)"},
                 {-360, "a:Wheel(10,10,down)"},
                 {30, "a:Wheel(10,10,up)"},
                 {-1, "a:Wheel(10,10,down)"},
                 {0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        ClearCalls();
        POINT screen{20, 20};
        // WM_MOUSEWHEEL carries screen coordinates, unlike the press and move messages, so the
        // client point is converted before it is packed.
        ClientToScreen(hwnd, &screen);
        // The delta travels in the high word as a signed 16-bit number: -120 is sent as 0xFF88 and
        // has to be read back with its sign, or it would count as up.
        SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, c.delta), MAKELPARAM(screen.x, screen.y));
        const Strings got = CallsOf("a:");
        if (c.expected) {
            ASSERT_FALSE(got.empty());
            // CallsOf returns the calls without their tag, so the tag is put back for the
            // comparison. A delta of 30, a quarter of a notch, still gives an up call.
            EXPECT_EQ("a:" + got.front(), c.expected);
        } else {
            EXPECT_TRUE(got.empty());
        }
    }
}

TEST_F(RoutingTest, EdgesOfAnElementStillHitIt) {
    // The far edge counts as inside: a starts at 10 and is 50 wide, so 60 is still a hit and 61 is
    // the first miss.
    POINT edge{60, 60};  // x = screenX + width
    EXPECT_EQ(root->HitTestTree(&edge), a);
    POINT beyond{61, 60};
    EXPECT_EQ(root->HitTestTree(&beyond), root);
    b->EnableInput(false);
    POINT onB{120, 20};
    EXPECT_EQ(root->HitTestTree(&onB), root);  // falls through to what lies beneath
}

TEST_F(RoutingTest, DropDownHidesOnAPressOutsideWhichStillReachesTheElementBeneath) {
    RecordingElement* dd = Make("dd", 50, 50);
    root->AddChild(dd, 200, 100);
    root->SetDropDownControl(dd);
    Move(20, 20);  // a move outside does not hide it
    EXPECT_TRUE(dd->IsVisible());
    ClearCalls();
    // dd's corner is at (200,100), so this press is its own (10,10) and leaves it open.
    Press(1, 210, 110);
    Release(1, 210, 110);
    EXPECT_EQ(ButtonCalls(), Strings{});  // dd is not a or b
    const Strings ddCalls = CallsOf("dd:");
    // Searched for instead of compared with the full list, since a press can bring dd other calls,
    // such as role notices.
    EXPECT_NE(std::find(ddCalls.begin(), ddCalls.end(), "LDown(10,10)"), ddCalls.end());
    ClearCalls();
    Press(1, 20, 20);
    EXPECT_FALSE(dd->IsVisible());
    // One press does both jobs: it hides dd and goes on to a. The check stands before the release,
    // so LDown is the single button call so far.
    EXPECT_EQ(ButtonCalls(), Strings{"a:LDown(10,10)"});
    Release(1, 20, 20);
}

TEST_F(RoutingTest, PopupKeepsTheMouseAndAPressOutsideOnlyHidesIt) {
    RecordingElement* popup = Make("popup", 50, 50);
    root->AddChild(popup, 200, 100);
    root->SetPopupControl(popup);
    ClearCalls();
    Move(20, 20);
    EXPECT_TRUE(CallsOf("a:").empty());
    // The mouse is over a, yet the root is the cursor owner while the popup is shown.
    EXPECT_EQ(root->CursorOwner(), root);
    // Unlike the drop-down, the popup uses up the press that hides it: a lies right under this
    // point and gets no button call.
    Press(1, 20, 20);
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_TRUE(ButtonCalls().empty());
    Release(1, 20, 20);
}

TEST_F(RoutingTest, ModalTakesTheMouseInsideAndTheKeysOfElementsOutside) {
    RecordingElement* modal = Make("modal", 100, 100);
    RecordingElement* inner = Make("inner", 20, 20);
    modal->AddChild(inner, 5, 5);
    root->AddChild(modal, 200, 100);
    // a takes the keyboard before the modal comes up, so the key sent below has a holder outside
    // the modal.
    root->SetKeyboardControl(a);
    root->SetModalControl(modal);
    ClearCalls();
    Click(20, 20);  // outside the modal: the root gets it, not a
    EXPECT_TRUE(ButtonCalls().empty());
    ClearCalls();
    SendMessageA(hwnd, WM_KEYDOWN, 'Q', 0);
    // a still held the keyboard but lies outside the modal, so the modal gets the key in its
    // place: 81 is 'Q' and 1 means down.
    EXPECT_EQ(CallsOf("modal:"), Strings{"Key(81,1)"});
    root->SetKeyboardControl(inner);
    ClearCalls();
    SendMessageA(hwnd, WM_CHAR, 'q', 0);
    // An element inside the modal keeps its own keys; the modal does not take them. 113 is 'q'.
    EXPECT_EQ(CallsOf("inner:"), Strings{"Char(113)"});
    modal->Show(false);
    Click(20, 20);
    // The same click that was kept from a above reaches it once the modal is hidden.
    EXPECT_FALSE(ButtonCalls().empty());
}

TEST_F(RoutingTest, MouseObserverSeesMessagesInItsRectangleFirst) {
    RecordingElement* observer = Make("observer", 400, 300);
    // With input off the hit test passes the observer by, so what it receives comes through its
    // role and not from lying on top of a.
    observer->EnableInput(false);
    root->AddChild(observer, 0, 0);
    root->SetMouseObserver(observer);
    ClearCalls();
    Press(1, 20, 20);
    const Strings all = Calls();
    // Other calls may be recorded before the press, so the first LDown of whichever element is
    // looked up. It has to be the observer's, in its own coordinates: (20,20), as it sits at the
    // origin.
    const auto first = std::find_if(all.begin(), all.end(), [](const std::string& s) {
        return s.find("LDown") != std::string::npos;
    });
    ASSERT_NE(first, all.end());
    EXPECT_EQ(*first, "observer:LDown(20,20)");
    Release(1, 20, 20);
}

TEST_F(RoutingTest, EnterMoveAndLeave) {
    Move(20, 20);
    Move(22, 21);
    Move(120, 20);
    // The move that enters an element gives Enter without a Move; the second one gives
    // Move(12,11), from 22 - 10 and 21 - 10. Crossing to b likewise ends in Leave for a and a bare
    // Enter for b.
    EXPECT_EQ(CallsOf("a:"), (Strings{"Enter", "Move(12,11)", "Leave"}));
    EXPECT_EQ(CallsOf("b:"), Strings{"Enter"});
    EXPECT_EQ(root->CursorOwner(), b);
}

TEST_F(RoutingTest, LeavingTheWindowEndsTheHoverWithinOneFrame) {
    Move(20, 20);
    ClearCalls();
    // The pointer goes without a further move, so no other element is entered that could end the
    // hover on a; the pump and the frame have to do it.
    backend->PointerInside(hwnd, false);
    Pump();
    Frame();
    EXPECT_EQ(CallsOf("a:"), Strings{"Leave"});
    EXPECT_TRUE(root->IsMouseOutside());
    // Presses from outside are dropped.
    Press(1, 20, 20);
    EXPECT_TRUE(ButtonCalls().empty());
    Release(1, 20, 20);
}

TEST_F(RoutingTest, ReleaseOutsideTheWindowCancelsWithoutClick) {
    Press(1, 20, 20);
    Move(500, 500);  // dragged out of the window, still captured
    Frame();
    ClearCalls();
    Release(1, 500, 500);
    // No LUp and no LClick: a learns of the release through the cancel alone.
    EXPECT_EQ(ButtonCalls(), Strings{"a:LCancel(0,0)"});
    // The press had given a the focus; the cancelled release hands it back to the root.
    EXPECT_EQ(root->GetRoleHolder(kRoleFocus), root);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(RoutingTest, FocusLossAndTitleBarPressesCancelTheTargets) {
    const UINT messages[] = {WM_KILLFOCUS, WM_NCLBUTTONDOWN};
    for (UINT m : messages) {
        SCOPED_TRACE(m);
        Press(1, 20, 20);
        Press(2, 120, 20);
        ClearCalls();
        // WM_NCLBUTTONDOWN carries a hit-test code in wParam, whereas WM_KILLFOCUS carries the
        // window that gains the focus, here none.
        SendMessageA(hwnd, m, m == WM_NCLBUTTONDOWN ? WPARAM{HTCLIENT} : 0u, 0);
        // The left target is told first, then the right one, and both receive LCancel even though
        // b was pressed with the right button.
        EXPECT_EQ(ButtonCalls(), (Strings{"a:LCancel(0,0)", "b:LCancel(0,0)"}));
        EXPECT_EQ(root->LButtonTarget(), nullptr);
        EXPECT_EQ(root->RButtonTarget(), nullptr);
        // Both buttons go up again so that the second message starts with none held.
        Release(1, 20, 20);
        Release(2, 120, 20);
    }
}

TEST_F(RoutingTest, RoleSettersNotifyOldThenNewThenMoveTheFocus) {
    Press(1, 20, 20);  // a has the focus
    Release(1, 20, 20);
    ClearCalls();
    root->SetKeyboardControl(b);
    // Role calls read as role number and gained or lost: 7 is the keyboard and 0 the focus. b
    // hears of the keyboard first, then the focus leaves a, then it reaches b.
    EXPECT_EQ(Calls(), (Strings{"b:Role(7,1)", "a:Role(0,0)", "b:Role(0,1)"}));
    ClearCalls();
    root->SetKeyboardControl(nullptr);
    // Giving the keyboard to nobody takes the focus from b as well, and it falls back to the root.
    EXPECT_EQ(Calls(), (Strings{"b:Role(7,0)", "b:Role(0,0)"}));
    EXPECT_EQ(root->GetRoleHolder(kRoleFocus), root);
    ClearCalls();
    root->SetHoverListener(a);
    root->SetMouseObserver(a);
    root->SetMessageHandler(b);  // no notices
    // 5 is the hover listener and 6 the mouse observer. Neither brings a focus notice, so these
    // two roles leave the focus where it was.
    EXPECT_EQ(Calls(), (Strings{"a:Role(5,1)", "a:Role(6,1)"}));
    // Nobody held the modal role, so taking it returns null; giving it up below returns a, which
    // held it.
    EXPECT_EQ(a->SetRootRole(kRoleModal), nullptr);
    EXPECT_EQ(a->GetRootRole(kRoleModal), a);
    EXPECT_EQ(a->ClearRootRole(kRoleModal), a);
    EXPECT_EQ(root->GetRoleHolder(kRoleModal), nullptr);
}

TEST_F(RoutingTest, FocusGainTakingTheKeyboardDoesNotRecurse) {
    // Like an edit field: gaining the focus takes the keyboard, losing it gives it up.
    a->onRoleChange = [&](RecordingElement& e, RootRole role, bool gained) {
        // SetKeyboardControl sends a keyboard notice of its own and moves the focus, so the
        // handler is entered again from within its own call. Reacting to the focus alone leaves
        // the keyboard notices without effect.
        if (role != kRoleFocus) return;
        if (gained)
            root->SetKeyboardControl(&e);
        else if (root->GetRoleHolder(kRoleKeyboardControl) == &e)
            root->SetKeyboardControl(nullptr);
    };
    Click(20, 20);
    EXPECT_EQ(root->GetRoleHolder(kRoleFocus), a);
    EXPECT_EQ(root->GetRoleHolder(kRoleKeyboardControl), a);
    Click(120, 20);
    // When a loses the focus, its handler sets the keyboard to nobody, which by itself would send
    // the focus to the root. The focus must still end at b, the element that was clicked.
    EXPECT_EQ(root->GetRoleHolder(kRoleFocus), b);
    EXPECT_EQ(root->GetRoleHolder(kRoleKeyboardControl), nullptr);
}

TEST_F(RoutingTest, RemovingRoleHoldersClearsEveryReference) {
    RecordingElement* holder = Make("holder", 30, 30);
    RecordingElement* inner = Make("inner", 10, 10);
    holder->AddChild(inner, 0, 0);
    root->AddChild(holder, 200, 200);
    // The roles are spread over the removed element and its child, so the removal has to clear the
    // whole subtree and not just the element it is called on.
    root->SetKeyboardControl(inner);
    root->SetDropDownControl(holder);
    root->SetHoverListener(inner);
    Move(205, 205);
    // inner covers 200 to 210, so this press makes it the left target, and the button is still
    // down when holder is removed.
    Press(1, 205, 205);
    ClearCalls();
    root->RemoveChild(holder, true);
    EXPECT_EQ(root->GetRoleHolder(kRoleKeyboardControl), nullptr);
    EXPECT_EQ(root->GetRoleHolder(kRoleDropDown), nullptr);
    EXPECT_EQ(root->GetRoleHolder(kRoleHoverListener), nullptr);
    EXPECT_EQ(root->GetRoleHolder(kRoleFocus), root);
    EXPECT_EQ(root->CursorOwner(), nullptr);
    EXPECT_EQ(root->LButtonTarget(), nullptr);
    const Strings innerCalls = CallsOf("inner:");
    // inner is still told what it loses: the keyboard as Role(7,0) and the held press as a cancel.
    // Their order is left open here.
    EXPECT_NE(std::find(innerCalls.begin(), innerCalls.end(), "Role(7,0)"), innerCalls.end());
    EXPECT_NE(std::find(innerCalls.begin(), innerCalls.end(), "LCancel(0,0)"), innerCalls.end());
    Release(1, 205, 205);
    Frame();  // the deferred deletion; nothing points at the deleted elements
    Move(206, 206);
}

// A removed element's own notice (the keyboard taken from it, the last of the removal's
// notices) gives it a role again: the removal must still leave no pointer to it, or the
// deferred deletion leaves that role dangling.
TEST_F(RoutingTest, RolesTakenBackDuringTheRemovalAreClearedToo) {
    for (const RootRole taken :
         {kRoleFocus, kRoleMessageHandler, kRoleModal, kRolePopup, kRoleDropDown,
          kRoleHoverListener, kRoleMouseObserver, kRoleKeyboardControl}) {
        SCOPED_TRACE("role " + std::to_string(taken));
        RecordingElement* e = Make("e", 30, 30);
        root->AddChild(e, 200, 200);
        root->SetKeyboardControl(e);
        // Limits the handler to one reaction. When the role taken back is the keyboard itself,
        // clearing it again sends another loss notice, and without this flag the two would answer
        // each other without end.
        bool once = false;
        e->onRoleChange = [&](RecordingElement& self, RootRole role, bool gained) {
            if (role != kRoleKeyboardControl || gained || once) return;
            once = true;
            root->SetRoleHolder(taken, &self);
        };
        root->RemoveChild(e, true);
        for (int role = 0; role < kRootRoleCount; ++role) {
            // e is still allocated at this point, since its deletion waits for the frame below.
            const GUI* holder = root->GetRoleHolder(static_cast<RootRole>(role));
            EXPECT_TRUE(holder != e) << "role " << role;
        }
        EXPECT_EQ(root->GetRoleHolder(kRoleFocus), root);
        Frame();  // the deferred deletion
        // Input after the deletion walks the routes that would use a leftover pointer: the move
        // for hover, the press for targets and focus, the key for the keyboard.
        Move(205, 205);
        Press(1, 205, 205);
        Release(1, 205, 205);
        SendMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    }
}

// An element that takes itself out when a role reaches it (a panel that closes as the
// keyboard comes to it), or whose taking of a role makes the old holder remove it: the
// role and the focus that follows it go back to nobody and the root.
TEST_F(RoutingTest, AnElementRemovedByTheRolesOwnNoticesHoldsNoRole) {
    for (const RootRole given :
         {kRoleFocus, kRoleModal, kRolePopup, kRoleDropDown, kRoleKeyboardControl}) {
        for (const bool byOldHolder : {false, true}) {
            SCOPED_TRACE("role " + std::to_string(given) + (byOldHolder ? " old" : " self"));
            RecordingElement* old = Make("old", 20, 20);
            RecordingElement* e = Make("e", 30, 30);
            root->AddChild(old, 0, 200);
            root->AddChild(e, 200, 200);
            // The old holder keeps the focus so that its loss notice runs first.
            root->SetFocusControl(old);
            // Two ways to the same end: old removes e on losing the focus to it, or e removes
            // itself on gaining the role. Either happens inside SetRoleHolder, while the role is
            // still being handed over.
            RecordingElement* remover = byOldHolder ? old : e;
            remover->onRoleChange = [&, remover](RecordingElement&, RootRole role, bool gained) {
                // Detaching e brings notices of its own, and later ones may follow; once e has no
                // parent there is nothing left to detach.
                if (!e->GetParent()) return;
                if (byOldHolder ? (role == kRoleFocus && !gained) : (role == given && gained))
                    e->Detach(true);
            };
            root->SetRoleHolder(given, e);
            for (int role = 0; role < kRootRoleCount; ++role) {
                const GUI* holder = root->GetRoleHolder(static_cast<RootRole>(role));
                EXPECT_TRUE(holder != e) << "role " << role;
            }
            // old goes with its handler off, so the notices of its own removal run no more test
            // code.
            old->onRoleChange = nullptr;
            root->RemoveChild(old, true);
            Frame();  // the deferred deletions
            Move(205, 205);
            Press(1, 205, 205);
            Release(1, 205, 205);
            SendMessageA(hwnd, WM_KEYDOWN, 'A', 0);
        }
    }
}

// A right click whose release closes the element (it takes itself out) and whose click,
// which still follows on the same element, asks for a role or a target: the root gives
// nothing to an element that is out of its tree.
class RightClicked : public RecordingElement {
public:
    using RecordingElement::RecordingElement;
    void OnRButton(int x, int y, GuiMouseKind kind) override {
        // The call is recorded before the hook runs, so it stands in the list whatever the hook
        // then does to the tree.
        RecordingElement::OnRButton(x, y, kind);
        if (onRButton) onRButton(kind);
    }
    // Left empty, the element acts as a plain RecordingElement.
    std::function<void(GuiMouseKind)> onRButton;
};

TEST_F(RoutingTest, AnElementOutOfTheTreeIsGivenNoRoleOrTarget) {
    // Values below kRootRoleCount ask for that role; the three after them ask for the cursor
    // owner, the left target and the tracked hover.
    for (int asked = 0; asked < kRootRoleCount + 3; ++asked) {
        SCOPED_TRACE("asked " + std::to_string(asked));
        auto* e = new RightClicked("e");
        e->Create("e", 30, 30, nullptr, nullptr);
        root->AddChild(e, 200, 200);
        e->onRButton = [&, e](GuiMouseKind kind) {
            // The release comes before the click, as the right click case of the sequence table
            // shows, so e is already out of the tree when the click makes its request.
            if (kind == kMouseUp) e->Detach(true);
            if (kind != kMouseClick) return;
            if (asked < kRootRoleCount)
                root->SetRoleHolder(static_cast<RootRole>(asked), e);
            else if (asked == kRootRoleCount)
                root->SetCursorOwner(e);
            else if (asked == kRootRoleCount + 1)
                root->SetLButtonTarget(e);
            else
                root->SetTrackedHover(e);
        };
        Press(2, 205, 205);
        Release(2, 205, 205);
        // Proves that the click did follow the detaching, without which the checks below would
        // hold for no reason. 205 - 200 gives the 5.
        EXPECT_EQ(CallsOf("e:").back(), "RClick(5,5)");
        for (int role = 0; role < kRootRoleCount; ++role) {
            const GUI* holder = root->GetRoleHolder(static_cast<RootRole>(role));
            EXPECT_TRUE(holder != e) << "role " << role;
        }
        EXPECT_TRUE(root->CursorOwner() != e);
        EXPECT_TRUE(root->LButtonTarget() != e);
        EXPECT_TRUE(root->TrackedHover() != e);
        Frame();  // the deferred deletion
        Move(206, 206);
        Press(1, 206, 206);
        Release(1, 206, 206);
        SendMessageA(hwnd, WM_KEYDOWN, 'A', 0);
        // The check on the last call of e would otherwise be open to entries from an earlier pass,
        // as the tag is the same.
        ClearCalls();
    }
}

TEST_F(RoutingTest, FailedCreationGivesUpTheRolesItTook) {
    RecordingElement* broken = Make("broken");
    // Runs during AddChild, before the creation is reported as failed, so the root already points
    // at the element when it is turned away.
    broken->onCreate = [&](RecordingElement& e) { root->SetKeyboardControl(&e); };
    broken->failCreate = true;
    EXPECT_FALSE(root->AddChild(broken, 0, 0));
    EXPECT_EQ(root->GetRoleHolder(kRoleKeyboardControl), nullptr);
    EXPECT_EQ(root->GetRoleHolder(kRoleFocus), root);
    // A refused AddChild leaves the element with the caller, so the test deletes it. This is the
    // moment at which a role left behind would dangle.
    delete broken;
    SendMessageA(hwnd, WM_KEYDOWN, 'A', 0);  // no element left to reach
}

TEST_F(RoutingTest, KeysAndInputMethodMessagesNeedAKeyboardElement) {
    SendMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    SendMessageA(hwnd, WM_IME_CHAR, 0xD6D0, 0);
    SendMessageA(hwnd, WM_IME_SETCONTEXT, 1, 0);
    // Without a keyboard element the keys and input-method messages go nowhere, not even to the
    // element under the mouse.
    EXPECT_TRUE(Calls().empty());
    root->SetKeyboardControl(a);
    ClearCalls();
    SendMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    SendMessageA(hwnd, WM_KEYUP, 'A', 0);
    SendMessageA(hwnd, WM_IME_CHAR, 0xD6D0, 0);
    SendMessageA(hwnd, WM_IME_COMPOSITION, 0, 0);
    // Ime calls hold the message number and its wParam: 646 is WM_IME_CHAR, 271 is
    // WM_IME_COMPOSITION, and 54992 is 0xD6D0. For keys the second number is 1 for down and 0 for
    // up.
    EXPECT_EQ(CallsOf("a:"), (Strings{"Key(65,1)", "Key(65,0)", "Ime(646,54992)", "Ime(271,0)"}));
    // Typed text through the window layer arrives as characters.
    ClearCalls();
    backend->Type(hwnd, "x中");
    Pump();
    // The plain letter comes as a character, while 中 comes as WM_IME_CHAR with the same two-byte
    // code that was sent by hand above.
    EXPECT_EQ(CallsOf("a:"), (Strings{"Char(120)", "Ime(646,54992)"}));
}

TEST_F(RoutingTest, PressInAChildWindowHidesTheDropDown) {
    RecordingElement* dd = Make("dd", 50, 50);
    root->AddChild(dd, 200, 100);
    root->SetDropDownControl(dd);
    HWND view = CreateWindowExA(0, "static", "", WS_CHILD | WS_VISIBLE, 300, 200, 50, 50, hwnd,
                                nullptr, nullptr, nullptr);
    // The point lies on the child window and outside dd, which ends at (250,150), so dd has to
    // close although the press landed on a window of its own.
    Press(1, 310, 210);
    Release(1, 310, 210);
    EXPECT_FALSE(dd->IsVisible());
    DestroyWindow(view);
}

TEST_F(RoutingTest, HoverTrackingFollowsTheHitTestAndTellsTheListener) {
    RecordingElement* listener = Make("listener", 1, 1);
    root->AddChild(listener, 390, 290);
    root->SetHoverListener(listener);
    // a is marked for tracking and b is not, so moving on to b leaves the tracked element null
    // instead of naming b.
    a->SetFlags2(kGuiHoverTracked, 0);
    Move(20, 20);
    EXPECT_EQ(root->TrackedHover(), a);
    Move(120, 20);  // b is not below a: the tracked element is dropped
    EXPECT_EQ(root->TrackedHover(), nullptr);
}

TEST_F(RoutingTest, TitleBarDragMovesTheWindow) {
    RECT before;
    GetWindowRect(hwnd, &before);
    Press(1, 20, 20);
    a->DragWindow();
    Pump();
    EXPECT_EQ(root->LButtonTarget(), nullptr);  // the press was cancelled for the move
    Move(50, 40);
    RECT after;
    GetWindowRect(hwnd, &after);
    // The window keeps the pressed point under the mouse: from (20,20) to (50,40) is 30 to the
    // right and 20 down.
    EXPECT_EQ(after.left, before.left + 30);
    EXPECT_EQ(after.top, before.top + 20);
    Release(1, 50, 40);
    ClearCalls();
    Click(20, 20);  // the move has ended: presses reach the elements again
    EXPECT_FALSE(ButtonCalls().empty());
}

TEST_F(RoutingTest, CloseFrameworkDestroysOnlyRoots) {
    EXPECT_FALSE(uiRoot::CloseFramework(nullptr));
    HWND plain = CreateWindowExA(0, "static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    // A window without a root is refused and left open, which is why the test destroys it itself.
    EXPECT_FALSE(uiRoot::CloseFramework(plain));
    DestroyWindow(plain);
    EXPECT_TRUE(uiRoot::CloseFramework(hwnd));
    EXPECT_FALSE(IsWindow(hwnd));
    // The root's window is gone, so the fixture's pointer is cleared before TearDown can use it.
    root = nullptr;
}

// A seeded storm of input on a tree that changes under it: presses, releases, moves and
// wheels anywhere (outside the window too), keys, text, composition, focus loss, the pointer
// leaving, roles given at random, elements removed (deleted or kept) and new ones added,
// and elements whose own handlers take roles, hide themselves or take themselves out. After
// every step no role, target, cursor owner or tracked hover may point at an element outside
// the tree; the sanitizer build catches any call on a deleted element.
class StormElement : public RecordingElement {
public:
    // The generator is shared by reference with the fixture, so one seed drives both the steps and
    // the elements' reactions. It has to outlive the elements.
    StormElement(std::mt19937& random, std::string tag)
        : RecordingElement(std::move(tag)), random_(random) {
        quiet = true;
        onRoleChange = [this](RecordingElement&, RootRole, bool) { React(); };
    }
    void OnLButton(int x, int y, GuiMouseKind kind) override {
        RecordingElement::OnLButton(x, y, kind);
        // The reaction comes last in these overrides because it may take the element out of the
        // tree.
        React();
    }
    void OnRButton(int x, int y, GuiMouseKind kind) override {
        RecordingElement::OnRButton(x, y, kind);
        React();
    }
    void OnMouseLeave() override {
        RecordingElement::OnMouseLeave();
        React();
    }
    void OnKey(WPARAM key, LPARAM lParam, bool down) override {
        RecordingElement::OnKey(key, lParam, down);
        React();
    }

private:
    // Now and then the element's own handler changes the tree or the roles, as a button
    // that closes its panel or an edit field that takes the keyboard does.
    void React() {
        uiRoot* r = Attributes().root;
        // An element outside a tree has no root to act on. The depth check stops recursion:
        // setting a role sends this element a notice, which calls React again. The count belongs
        // to the element, so others can still react in between.
        if (!r || depth_ > 0) return;
        ++depth_;
        // Six of the sixteen values do something; the rest leave the handler without effect, so
        // the tree is not emptied too quickly.
        switch (std::uniform_int_distribution<int>(0, 15)(random_)) {
            case 0:
                if (GetParent()) Detach(true);
                break;
            case 1:
                r->SetKeyboardControl(this);
                break;
            case 2:
                r->SetModalControl(this);
                break;
            case 3:
                r->SetDropDownControl(this);
                break;
            case 4:
                Show(!IsVisible());
                break;
            case 5:
                r->SetMouseObserver(this);
                break;
            default:
                break;
        }
        // Reached after Detach(true) as well, which relies on the deletion being deferred to a
        // later frame: the object must still exist here.
        --depth_;
    }
    std::mt19937& random_;
    int depth_ = 0;
};

class RoutingStorm : public uitest::RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        // Makes the root a candidate for the tracked hover too, beside the elements that
        // AddRandomElement marks.
        root->SetFlags2(kGuiHoverTracked, 0);
    }
    // The tree goes first, then the kept elements. The list still holds some when a failed ASSERT
    // has left the test before its own clear.
    void TearDown() override {
        RootTest::TearDown();
        detached.clear();
    }
    // Both ends are included. How the distribution turns the generator's numbers into a range is
    // up to the standard library, so a seed repeats a run with the same library, not across
    // different ones.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // Every element of the tree in tree order, the root first.
    void Collect(GUI* element, std::vector<GUI*>& out) {
        out.push_back(element);
        for (std::uint32_t i = 0; i < element->GetChildCount(); ++i)
            Collect(element->GetChild(i), out);
    }
    std::vector<GUI*> Elements() {
        std::vector<GUI*> out;
        Collect(root, out);
        return out;
    }
    void AddRandomElement() {
        const std::vector<GUI*> all = Elements();
        // The root is always in the list, so the range is not empty. Nested elements can be picked
        // as parents as well, which lets the tree grow deep.
        GUI* parent = all[static_cast<std::size_t>(Pick(0, static_cast<int>(all.size()) - 1))];
        auto* e = new StormElement(random, "s" + std::to_string(++made));
        e->Create(e->Tag().c_str(), Pick(1, 150), Pick(1, 120), nullptr, nullptr);
        // One element in three can be dragged, and one in five is tracked for hover.
        if (Pick(0, 2) == 0) e->SetDraggable(true);
        if (Pick(0, 4) == 0) e->SetFlags2(kGuiHoverTracked, 0);
        // A refused element still belongs to the caller; putting it in detached gets it deleted
        // after the step.
        if (!parent->AddChild(e, Pick(-20, 300), Pick(-20, 250))) detached.emplace_back(e);
    }
    // What in the root points at an element outside the tree, as text.
    std::string StalePointers() {
        const std::vector<GUI*> all = Elements();
        // The check compares addresses and does not look into the elements, so a pointer to a
        // deleted one can be reported without reading it.
        const std::set<const GUI*> tree(all.begin(), all.end());
        std::string stale;
        const auto check = [&](const char* name, const GUI* e) {
            // Null is fine: it means that nobody holds the role or target.
            if (e && !tree.count(e)) stale += std::string(name) + " ";
        };
        for (int role = 0; role < kRootRoleCount; ++role)
            check(("role" + std::to_string(role)).c_str(),
                  root->GetRoleHolder(static_cast<RootRole>(role)));
        check("cursorOwner", root->CursorOwner());
        check("lTarget", root->LButtonTarget());
        check("rTarget", root->RButtonTarget());
        check("mTarget", root->MButtonTarget());
        check("trackedHover", root->TrackedHover());
        return stale;
    }
    void Step(std::string& what) {
        // The ranges reach beyond the window on each side, so presses, releases and wheel turns
        // from outside are part of the storm.
        const int x = Pick(-60, 460), y = Pick(-60, 360);
        const int button = Pick(1, 3);
        const std::vector<GUI*> all = Elements();
        // May be the root itself, which is why removing and hiding test for it below; as a role
        // holder the root is allowed.
        GUI* some = all[static_cast<std::size_t>(Pick(0, static_cast<int>(all.size()) - 1))];
        switch (Pick(0, 19)) {
            case 0:
            case 1:
            case 2:
            case 3:
                what = "move";
                Move(x, y);
                break;
            case 4:
            case 5:
                what = "press";
                Press(button, x, y);
                break;
            case 6:
            case 7:
                what = "release";
                Release(button, x, y);
                break;
            case 8:
                what = "double click";
                // Two clicks at one point with no clock step between them; the first may already
                // have changed what lies there.
                for (int i = 0; i < 2; ++i) {
                    Press(button, x, y);
                    Release(button, x, y);
                }
                break;
            case 9:
                what = "wheel";
                backend->Wheel(hwnd, Pick(-3, 3), x, y);
                Pump();
                break;
            case 10: {
                static const int kKeys[] = {VK_RETURN, VK_ESCAPE, VK_TAB, VK_LEFT, VK_RIGHT,
                                            VK_UP,     VK_DOWN,   VK_F4,  VK_BACK, 'A'};
                what = "key";
                const int key = kKeys[Pick(0, static_cast<int>(std::size(kKeys)) - 1)];
                backend->Key(hwnd, key, true);
                backend->Key(hwnd, key, false);
                Pump();
                break;
            }
            case 11:
                what = "text";
                backend->Type(hwnd, Pick(0, 1) ? "\xe4\xbd\xa0\xe5\xa5\xbd" : "ab");
                backend->Compose(hwnd, Pick(0, 1) ? "\xe4\xb8\xad" : "");
                Pump();
                break;
            case 12:
                what = "focus lost and gained";
                backend->Focus(hwnd, false);
                Pump();
                backend->Focus(hwnd, true);
                Pump();
                break;
            case 13:
                what = "pointer leaves";
                backend->PointerInside(hwnd, Pick(0, 1) == 0);
                Pump();
                break;
            case 14:
                what = "role";
                // One time in four the role is given to nobody, so clearing a role is tried as
                // well.
                root->SetRoleHolder(static_cast<RootRole>(Pick(0, kRootRoleCount - 1)),
                                    Pick(0, 3) ? some : nullptr);
                break;
            case 15:
                what = "remove";
                if (some != root) {
                    // Detach(true) leaves the deletion to the tree, while Detach(false) hands the
                    // element back to the caller, who keeps it in detached until the step has been
                    // checked.
                    if (Pick(0, 1)) {
                        some->Detach(true);
                    } else if (GUI* kept = some->Detach(false)) {
                        detached.emplace_back(kept);
                    }
                }
                break;
            case 16:
            case 17:
                what = "add";
                AddRandomElement();
                break;
            case 18:
                what = "show or hide";
                if (some != root) some->Show(!some->IsVisible());
                break;
            default:
                what = "frame";
                // Between no time and 700 ms passes before the frame, which also carries out the
                // deletions still waiting.
                clock.AdvanceMilliseconds(Pick(0, 700));
                Frame();
                break;
        }
    }

    platform::ManualClock clock;
    // Holds the address of clock and is therefore declared after it, so it is taken down first. As
    // a member it is in place before SetUp builds the root.
    platform::ScopedTimeSource source{&clock};
    // Declared before detached, so that the elements kept there, which refer to it, are destroyed
    // first.
    std::mt19937 random;
    std::vector<std::unique_ptr<GUI>> detached;
    int made = 0;
};

TEST_F(RoutingStorm, NoPointerOfTheRootOutlivesItsElement) {
    for (const unsigned seed : {1u, 2u, 3u, 20261220u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Seeding anew makes a seed's run independent of the draws made for the seeds before it;
        // the tag counter alone carries on.
        random.seed(seed);
        for (int i = 0; i < 12; ++i) AddRandomElement();
        for (int step = 0; step < 3000; ++step) {
            std::string what;
            Step(what);
            const std::string stale = StalePointers();
            // Stops at the first stale pointer, because a further step could call through it. The
            // message names the step and its action, which together with the seed locates the
            // failure.
            ASSERT_EQ(stale, "") << "step " << step << ": " << what;
            // Detached elements are deleted at once: a pointer left to one is then a use
            // after free for the sanitizer.
            detached.clear();
            // Removals can empty the tree, and the steps after that would have the root as their
            // sole target.
            if (root->GetChildCount() == 0) AddRandomElement();
        }
        // Clears the tree between seeds and lets the frame delete it, then checks once more that
        // the removal of everything leaves no pointer behind.
        root->RemoveAllChildren(true);
        Frame();
        EXPECT_EQ(StalePointers(), "");
    }
}

}  // namespace
