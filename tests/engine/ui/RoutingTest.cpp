// Input routing: mouse sequences and their exact calls, capture and drag, double clicks,
// the wheel, the roles and their notices, keys and input-method messages.
#include <gtest/gtest.h>

#include <regex>

#include "platform/win/Keys.h"
#include "platform/win/Window.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui;

using namespace uitest;
using Strings = std::vector<std::string>;

namespace {

class RoutingTest : public uitest::RootTest {
protected:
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
        int button, x, y;
    };
    const struct {
        const char* name;
        bool dragA;
        std::vector<Step> steps;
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
        EXPECT_EQ(ButtonCalls(), c.expected);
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
    EXPECT_EQ(a->GetScreenX(), 50);
    EXPECT_EQ(a->GetScreenY(), 35);
    EXPECT_TRUE(a->IsDragging());
    Release(1, 60, 45);
    Frame();
    Move(90, 90);
    Frame();
    EXPECT_EQ(a->GetScreenX(), 50);  // released: it stays
}

TEST_F(RoutingTest, CaptureHoldsWhileAnyButtonIsDown) {
    Press(1, 20, 20);
    EXPECT_EQ(GetCapture(), hwnd);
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
        ClientToScreen(hwnd, &screen);
        SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, c.delta), MAKELPARAM(screen.x, screen.y));
        const Strings got = CallsOf("a:");
        if (c.expected) {
            ASSERT_FALSE(got.empty());
            EXPECT_EQ("a:" + got.front(), c.expected);
        } else {
            EXPECT_TRUE(got.empty());
        }
    }
}

TEST_F(RoutingTest, EdgesOfAnElementStillHitIt) {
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
    Press(1, 210, 110);
    Release(1, 210, 110);
    EXPECT_EQ(ButtonCalls(), Strings{});  // dd is not a or b
    const Strings ddCalls = CallsOf("dd:");
    EXPECT_NE(std::find(ddCalls.begin(), ddCalls.end(), "LDown(10,10)"), ddCalls.end());
    ClearCalls();
    Press(1, 20, 20);
    EXPECT_FALSE(dd->IsVisible());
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
    EXPECT_EQ(root->CursorOwner(), root);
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
    root->SetKeyboardControl(a);
    root->SetModalControl(modal);
    ClearCalls();
    Click(20, 20);  // outside the modal: the root gets it, not a
    EXPECT_TRUE(ButtonCalls().empty());
    ClearCalls();
    SendMessageA(hwnd, WM_KEYDOWN, 'Q', 0);
    EXPECT_EQ(CallsOf("modal:"), Strings{"Key(81,1)"});
    root->SetKeyboardControl(inner);
    ClearCalls();
    SendMessageA(hwnd, WM_CHAR, 'q', 0);
    EXPECT_EQ(CallsOf("inner:"), Strings{"Char(113)"});
    modal->Show(false);
    Click(20, 20);
    EXPECT_FALSE(ButtonCalls().empty());
}

TEST_F(RoutingTest, MouseObserverSeesMessagesInItsRectangleFirst) {
    RecordingElement* observer = Make("observer", 400, 300);
    observer->EnableInput(false);
    root->AddChild(observer, 0, 0);
    root->SetMouseObserver(observer);
    ClearCalls();
    Press(1, 20, 20);
    const Strings all = Calls();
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
    EXPECT_EQ(CallsOf("a:"), (Strings{"Enter", "Move(12,11)", "Leave"}));
    EXPECT_EQ(CallsOf("b:"), Strings{"Enter"});
    EXPECT_EQ(root->CursorOwner(), b);
}

TEST_F(RoutingTest, LeavingTheWindowEndsTheHoverWithinOneFrame) {
    Move(20, 20);
    ClearCalls();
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
    EXPECT_EQ(ButtonCalls(), Strings{"a:LCancel(0,0)"});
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
        SendMessageA(hwnd, m, m == WM_NCLBUTTONDOWN ? WPARAM{HTCLIENT} : 0u, 0);
        EXPECT_EQ(ButtonCalls(), (Strings{"a:LCancel(0,0)", "b:LCancel(0,0)"}));
        EXPECT_EQ(root->LButtonTarget(), nullptr);
        EXPECT_EQ(root->RButtonTarget(), nullptr);
        Release(1, 20, 20);
        Release(2, 120, 20);
    }
}

TEST_F(RoutingTest, RoleSettersNotifyOldThenNewThenMoveTheFocus) {
    Press(1, 20, 20);  // a has the focus
    Release(1, 20, 20);
    ClearCalls();
    root->SetKeyboardControl(b);
    EXPECT_EQ(Calls(), (Strings{"b:Role(7,1)", "a:Role(0,0)", "b:Role(0,1)"}));
    ClearCalls();
    root->SetKeyboardControl(nullptr);
    EXPECT_EQ(Calls(), (Strings{"b:Role(7,0)", "b:Role(0,0)"}));
    EXPECT_EQ(root->GetRoleHolder(kRoleFocus), root);
    ClearCalls();
    root->SetHoverListener(a);
    root->SetMouseObserver(a);
    root->SetMessageHandler(b);  // no notices
    EXPECT_EQ(Calls(), (Strings{"a:Role(5,1)", "a:Role(6,1)"}));
    EXPECT_EQ(a->SetRootRole(kRoleModal), nullptr);
    EXPECT_EQ(a->GetRootRole(kRoleModal), a);
    EXPECT_EQ(a->ClearRootRole(kRoleModal), a);
    EXPECT_EQ(root->GetRoleHolder(kRoleModal), nullptr);
}

TEST_F(RoutingTest, FocusGainTakingTheKeyboardDoesNotRecurse) {
    // Like an edit field: gaining the focus takes the keyboard, losing it gives it up.
    a->onRoleChange = [&](RecordingElement& e, RootRole role, bool gained) {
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
    EXPECT_EQ(root->GetRoleHolder(kRoleFocus), b);
    EXPECT_EQ(root->GetRoleHolder(kRoleKeyboardControl), nullptr);
}

TEST_F(RoutingTest, RemovingRoleHoldersClearsEveryReference) {
    RecordingElement* holder = Make("holder", 30, 30);
    RecordingElement* inner = Make("inner", 10, 10);
    holder->AddChild(inner, 0, 0);
    root->AddChild(holder, 200, 200);
    root->SetKeyboardControl(inner);
    root->SetDropDownControl(holder);
    root->SetHoverListener(inner);
    Move(205, 205);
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
    EXPECT_NE(std::find(innerCalls.begin(), innerCalls.end(), "Role(7,0)"), innerCalls.end());
    EXPECT_NE(std::find(innerCalls.begin(), innerCalls.end(), "LCancel(0,0)"), innerCalls.end());
    Release(1, 205, 205);
    Frame();  // the deferred deletion; nothing points at the deleted elements
    Move(206, 206);
}

TEST_F(RoutingTest, FailedCreationGivesUpTheRolesItTook) {
    RecordingElement* broken = Make("broken");
    broken->onCreate = [&](RecordingElement& e) { root->SetKeyboardControl(&e); };
    broken->failCreate = true;
    EXPECT_FALSE(root->AddChild(broken, 0, 0));
    EXPECT_EQ(root->GetRoleHolder(kRoleKeyboardControl), nullptr);
    EXPECT_EQ(root->GetRoleHolder(kRoleFocus), root);
    delete broken;
    SendMessageA(hwnd, WM_KEYDOWN, 'A', 0);  // no element left to reach
}

TEST_F(RoutingTest, KeysAndInputMethodMessagesNeedAKeyboardElement) {
    SendMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    SendMessageA(hwnd, WM_IME_CHAR, 0xD6D0, 0);
    SendMessageA(hwnd, WM_IME_SETCONTEXT, 1, 0);
    EXPECT_TRUE(Calls().empty());
    root->SetKeyboardControl(a);
    ClearCalls();
    SendMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    SendMessageA(hwnd, WM_KEYUP, 'A', 0);
    SendMessageA(hwnd, WM_IME_CHAR, 0xD6D0, 0);
    SendMessageA(hwnd, WM_IME_COMPOSITION, 0, 0);
    EXPECT_EQ(CallsOf("a:"), (Strings{"Key(65,1)", "Key(65,0)", "Ime(646,54992)", "Ime(271,0)"}));
    // Typed text through the window layer arrives as characters.
    ClearCalls();
    backend->Type(hwnd, "x中");
    Pump();
    EXPECT_EQ(CallsOf("a:"), (Strings{"Char(120)", "Ime(646,54992)"}));
}

TEST_F(RoutingTest, PressInAChildWindowHidesTheDropDown) {
    RecordingElement* dd = Make("dd", 50, 50);
    root->AddChild(dd, 200, 100);
    root->SetDropDownControl(dd);
    HWND view = CreateWindowExA(0, "static", "", WS_CHILD | WS_VISIBLE, 300, 200, 50, 50, hwnd,
                                nullptr, nullptr, nullptr);
    Press(1, 310, 210);
    Release(1, 310, 210);
    EXPECT_FALSE(dd->IsVisible());
    DestroyWindow(view);
}

TEST_F(RoutingTest, HoverTrackingFollowsTheHitTestAndTellsTheListener) {
    RecordingElement* listener = Make("listener", 1, 1);
    root->AddChild(listener, 390, 290);
    root->SetHoverListener(listener);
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
    EXPECT_FALSE(uiRoot::CloseFramework(plain));
    DestroyWindow(plain);
    EXPECT_TRUE(uiRoot::CloseFramework(hwnd));
    EXPECT_FALSE(IsWindow(hwnd));
    root = nullptr;
}

}  // namespace
