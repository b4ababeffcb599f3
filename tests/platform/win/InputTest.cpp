// Native input into window messages: double clicks, wheel, keys, typed text, the title-bar
// move, child regions, capture and the window under the pointer.
#include <gtest/gtest.h>

#include "platform/win/Clock.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "platform/win/Window.h"
#include "tests/platform/win/Recorder.h"

using platform::NativeEvent;
using wintest::Log;
using wintest::Messages;

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &platform::HeadlessBackend::Install();
        hwnd = wintest::MakeWindow(WS_POPUP, 100, 50, 400, 300);
        ShowWindow(hwnd, SW_SHOW);
        backend->PointerInside(hwnd, true);
        wintest::Pump();
        Log().clear();
    }
    void TearDown() override {
        ReleaseCapture();
        DestroyWindow(hwnd);
        wintest::Pump();
        Log().clear();
    }
    // The mouse and key messages received since the last call.
    std::vector<wintest::Received> Input() {
        wintest::Pump();
        std::vector<wintest::Received> out;
        for (const auto& r : Log())
            if ((r.message >= WM_KEYFIRST && r.message <= WM_KEYLAST) ||
                (r.message >= WM_MOUSEFIRST && r.message <= WM_MOUSELAST) ||
                r.message == WM_IME_CHAR || r.message == WM_PARENTNOTIFY ||
                (r.message >= WM_IME_STARTCOMPOSITION && r.message <= WM_IME_COMPOSITION))
                out.push_back(r);
        Log().clear();
        return out;
    }
    std::vector<UINT> InputMessages() {
        std::vector<UINT> out;
        for (const auto& r : Input()) out.push_back(r.message);
        return out;
    }

    platform::ManualClock clock;
    platform::ScopedTimeSource useClock{&clock};
    platform::HeadlessBackend* backend = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(InputTest, SecondPressNearAndSoonIsADoubleClick) {
    const struct {
        const char* name;
        int button2, dx, dy, afterMs;
        UINT second;
    } cases[] = {
        {"quick and still", 1, 0, 0, 200, WM_LBUTTONDBLCLK},
        {"at the time limit", 1, 0, 0, 500, WM_LBUTTONDBLCLK},
        {"too late", 1, 0, 0, 501, WM_LBUTTONDOWN},
        {"two pixels off", 1, 2, -2, 100, WM_LBUTTONDBLCLK},
        {"three pixels off", 1, 3, 0, 100, WM_LBUTTONDOWN},
        {"other button", 2, 0, 0, 100, WM_RBUTTONDOWN},
        {"right twice", 12, 0, 0, 100, WM_RBUTTONDBLCLK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int first = c.button2 == 12 ? 2 : 1;
        const int second = c.button2 == 12 ? 2 : c.button2;
        clock.AdvanceMilliseconds(2000);  // forget earlier presses
        backend->Press(hwnd, first, 50, 50);
        backend->Release(hwnd, first, 50, 50);
        Input();
        clock.AdvanceMilliseconds(c.afterMs);
        backend->Press(hwnd, second, 50 + c.dx, 50 + c.dy);
        backend->Release(hwnd, second, 50 + c.dx, 50 + c.dy);
        const auto got = InputMessages();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0], c.second);
    }
    // A third quick press starts over.
    clock.AdvanceMilliseconds(2000);
    for (int i = 0; i < 3; ++i) {
        backend->Press(hwnd, 1, 10, 10);
        backend->Release(hwnd, 1, 10, 10);
        clock.AdvanceMilliseconds(100);
    }
    EXPECT_EQ(InputMessages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                                  WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(InputTest, WindowsWithoutDoubleClicksGetPlainPresses) {
    HWND plain = wintest::MakeWindow(WS_POPUP, 600, 50, 100, 100, nullptr, 0);
    ShowWindow(plain, SW_SHOW);
    Input();
    backend->Press(plain, 1, 5, 5);
    backend->Release(plain, 1, 5, 5);
    backend->Press(plain, 1, 5, 5);
    EXPECT_EQ(InputMessages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN}));
    backend->Release(plain, 1, 5, 5);
    DestroyWindow(plain);
}

TEST_F(InputTest, MouseMessagesCarryClientPointAndButtons) {
    backend->Press(hwnd, 1, 10, 20);
    backend->MoveMouse(hwnd, 15, 25);
    backend->Release(hwnd, 1, 15, 25);
    const auto got = Input();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].message, WM_MOUSEMOVE);
    EXPECT_EQ(got[1].wParam, MK_LBUTTON);
    EXPECT_EQ(GET_X_LPARAM(got[1].lParam), 15);
    EXPECT_EQ(GET_Y_LPARAM(got[1].lParam), 25);
    EXPECT_EQ(got[2].wParam, 0u);
}

TEST_F(InputTest, WheelSendsOneMessagePerNotchInScreenCoordinates) {
    const struct {
        int notches;
        int count;
        short delta;
    } cases[] = {{1, 1, 120}, {-1, 1, -120}, {3, 3, 120}, {-2, 2, -120}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notches);
        backend->Wheel(hwnd, c.notches, 10, 20);
        const auto got = Input();
        ASSERT_EQ(static_cast<int>(got.size()), c.count);
        for (const auto& r : got) {
            EXPECT_EQ(r.message, WM_MOUSEWHEEL);
            EXPECT_EQ(static_cast<short>(HIWORD(r.wParam)), c.delta);
            EXPECT_EQ(GET_X_LPARAM(r.lParam), 110);
            EXPECT_EQ(GET_Y_LPARAM(r.lParam), 70);
        }
    }
}

TEST_F(InputTest, KeysBecomeKeyOrSystemKeyMessages) {
    backend->Key(hwnd, 'A', true);
    backend->Key(hwnd, 'A', true, true);
    backend->Key(hwnd, 'A', false);
    backend->Key(hwnd, VK_F10, true);
    backend->Key(hwnd, VK_F10, false);
    backend->Key(hwnd, VK_MENU, true);
    backend->Key(hwnd, VK_F4, true);
    backend->Key(hwnd, VK_F4, false);
    backend->Key(hwnd, VK_MENU, false);
    const auto got = Input();
    const std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_KEYDOWN, 'A'},       {WM_KEYDOWN, 'A'},     {WM_KEYUP, 'A'},
        {WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10}, {WM_SYSKEYDOWN, VK_MENU},
        {WM_SYSKEYDOWN, VK_F4},  {WM_SYSKEYUP, VK_F4},  {WM_SYSKEYUP, VK_MENU}};
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].message, expected[i].first);
        EXPECT_EQ(got[i].wParam, expected[i].second);
    }
    const auto bits = [&](std::size_t i) { return static_cast<DWORD>(got[i].lParam); };
    EXPECT_EQ(bits(0) >> 30, 0u);        // first press
    EXPECT_EQ((bits(1) >> 30) & 1, 1u);  // held: previous state down
    EXPECT_EQ(bits(2) >> 30, 3u);        // release
    EXPECT_EQ((bits(6) >> 29) & 1, 1u);  // Alt held
    EXPECT_EQ(GetKeyState(VK_MENU), 0);
}

TEST_F(InputTest, TypedTextBecomesCodePage936Characters) {
    backend->Type(hwnd, "a中b\xF0\x9F\x98\x80?");  // the emoji has no code page 936 form
    const auto got = Input();
    const std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_CHAR, 'a'}, {WM_IME_CHAR, 0xD6D0}, {WM_CHAR, 'b'}, {WM_CHAR, '?'}};
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, expected[i].first);
        EXPECT_EQ(got[i].wParam, expected[i].second);
    }
}

TEST_F(InputTest, CompositionIsFramedByStartAndEnd) {
    backend->Compose(hwnd, "zh");
    backend->Compose(hwnd, "zhong");
    backend->Type(hwnd, "中");
    backend->Compose(hwnd, "wen");
    backend->Compose(hwnd, "");
    EXPECT_EQ(InputMessages(),
              (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION,
                                 WM_IME_ENDCOMPOSITION, WM_IME_CHAR, WM_IME_STARTCOMPOSITION,
                                 WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
}

TEST_F(InputTest, TitleBarMoveFollowsTheMouseAndSwallowsIt) {
    backend->Press(hwnd, 1, 10, 10);
    Input();
    ReleaseCapture();
    PostMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(10, 10));
    wintest::Pump();
    EXPECT_TRUE(platform::IsMovingWindow());
    backend->MoveMouse(hwnd, 40, 30);  // 30 right, 20 down on the screen
    wintest::Pump();
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(backend->State(hwnd)->rect.left, 130);
    backend->Release(hwnd, 1, 10, 10);
    EXPECT_TRUE(InputMessages().empty());
    EXPECT_FALSE(platform::IsMovingWindow());
    backend->MoveMouse(hwnd, 12, 12);
    EXPECT_EQ(InputMessages(), std::vector<UINT>{WM_MOUSEMOVE});
}

TEST_F(InputTest, MoveRequestAfterTheReleaseDoesNothing) {
    backend->Press(hwnd, 1, 10, 10);
    backend->Release(hwnd, 1, 10, 10);
    Input();
    SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    EXPECT_FALSE(platform::IsMovingWindow());
}

TEST_F(InputTest, PressInAChildRegionGoesToTheChildAndTellsTheParent) {
    HWND child = wintest::MakeWindow(WS_CHILD | WS_VISIBLE, 50, 60, 100, 100, hwnd);
    Input();
    backend->Press(hwnd, 1, 70, 90);
    backend->Release(hwnd, 1, 70, 90);
    backend->Press(hwnd, 1, 10, 10);  // outside the child
    const auto got = Input();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].hwnd, hwnd);
    EXPECT_EQ(got[0].message, WM_PARENTNOTIFY);
    EXPECT_EQ(LOWORD(got[0].wParam), WM_LBUTTONDOWN);
    EXPECT_EQ(got[1].hwnd, child);
    EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(got[1].lParam), 20);
    EXPECT_EQ(GET_Y_LPARAM(got[1].lParam), 30);
    EXPECT_EQ(got[2].hwnd, child);
    EXPECT_EQ(got[3].hwnd, hwnd);
    backend->Release(hwnd, 1, 10, 10);
    DestroyWindow(child);
}

TEST_F(InputTest, CaptureGetsTheMouseOutsideWithNegativeCoordinates) {
    HWND other = wintest::MakeWindow(WS_POPUP, 0, 0, 90, 40);
    ShowWindow(other, SW_SHOW);
    SetFocus(hwnd);
    Input();
    EXPECT_EQ(SetCapture(hwnd), nullptr);
    EXPECT_TRUE(backend->Captured());
    backend->MoveMouse(other, 20, 10);  // screen (20, 10): left of and above hwnd
    auto got = Input();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, hwnd);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), -80);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), -40);
    ReleaseCapture();
    EXPECT_FALSE(backend->Captured());
    backend->MoveMouse(other, 20, 10);
    got = Input();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, other);
    DestroyWindow(other);
}

TEST_F(InputTest, WindowFromPointNeedsThePointerOverTheWindow) {
    HWND child = wintest::MakeWindow(WS_CHILD | WS_VISIBLE, 50, 60, 100, 100, hwnd);
    EXPECT_EQ(WindowFromPoint(POINT{110, 60}), hwnd);
    EXPECT_EQ(WindowFromPoint(POINT{160, 120}), child);
    EXPECT_EQ(WindowFromPoint(POINT{99, 60}), nullptr);
    backend->PointerInside(hwnd, false);  // another program's window lies over ours
    wintest::Pump();
    EXPECT_EQ(WindowFromPoint(POINT{110, 60}), nullptr);
    DestroyWindow(child);
}

TEST_F(InputTest, FocusFollowsActivationAndHiding) {
    HWND other = wintest::MakeWindow(WS_POPUP, 0, 0, 90, 40);
    ShowWindow(other, SW_SHOW);
    EXPECT_EQ(GetFocus(), other);
    Log().clear();
    backend->Focus(hwnd, true);
    wintest::Pump();
    std::vector<std::pair<HWND, UINT>> got;
    for (const auto& r : Log())
        if (r.message != WM_PAINT) got.emplace_back(r.hwnd, r.message);
    const std::vector<std::pair<HWND, UINT>> expected{
        {other, WM_ACTIVATE}, {hwnd, WM_ACTIVATE}, {other, WM_KILLFOCUS}, {hwnd, WM_SETFOCUS}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(GetActiveWindow(), hwnd);
    backend->Focus(hwnd, false);
    wintest::Pump();
    EXPECT_EQ(GetFocus(), nullptr);
    DestroyWindow(other);
}

TEST_F(InputTest, TextInputFollowsTheEditFieldAndEndsWithItsWindow) {
    HWND child = wintest::MakeWindow(WS_CHILD | WS_VISIBLE, 50, 60, 100, 100, hwnd);
    const RECT caret{10, 5, 11, 17};
    platform::SetTextInputWindow(child, true, &caret);
    EXPECT_TRUE(backend->TextInputOn());
    EXPECT_EQ(backend->TextInputRect().left, 60);  // in the top-level window's coordinates
    EXPECT_EQ(backend->TextInputRect().top, 65);
    platform::SetTextInputWindow(child, false, nullptr);
    EXPECT_FALSE(backend->TextInputOn());
    platform::SetTextInputWindow(hwnd, true, &caret);
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_FALSE(backend->TextInputOn());
    DestroyWindow(child);
}

}  // namespace
