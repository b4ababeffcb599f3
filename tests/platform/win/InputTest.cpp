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

// Every test works on one 400 by 300 window whose client origin is screen (100, 50), so a client
// point plus (100, 50) is the screen point. Tests put native events in through the backend, then
// collect the resulting window messages with Input() or InputMessages(). Time moves only when a
// test advances the clock.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is installed before the window is made, so that the window is created on it.
        backend = &platform::HeadlessBackend::Install();
        hwnd = wintest::MakeWindow(WS_POPUP, 100, 50, 400, 300);
        ShowWindow(hwnd, SW_SHOW);
        // WindowFromPoint needs this: it answers null for a window the pointer is not marked as
        // being inside.
        backend->PointerInside(hwnd, true);
        // Creating and showing the window leaves messages of its own; they are pumped and dropped
        // so that a test's log starts empty.
        wintest::Pump();
        Log().clear();
    }
    // The capture and the log are shared by all tests of the process, so neither may carry over.
    // Pumping comes before clearing, because destroying the window can log more messages.
    void TearDown() override {
        ReleaseCapture();
        DestroyWindow(hwnd);
        wintest::Pump();
        Log().clear();
    }
    // The mouse and key messages received since the last call.
    std::vector<wintest::Received> Input() {
        // Injected events may still be queued, so they are delivered before the log is read. The
        // filter lets through keys, mouse and composition messages; WM_IME_CHAR is named
        // separately because it lies outside the key range, while WM_IME_ENDCOMPOSITION falls
        // between the two composition bounds.
        wintest::Pump();
        std::vector<wintest::Received> out;
        for (const auto& r : Log())
            if ((r.message >= WM_KEYFIRST && r.message <= WM_KEYLAST) ||
                (r.message >= WM_MOUSEFIRST && r.message <= WM_MOUSELAST) ||
                r.message == WM_IME_CHAR || r.message == WM_PARENTNOTIFY ||
                (r.message >= WM_IME_STARTCOMPOSITION && r.message <= WM_IME_COMPOSITION))
                out.push_back(r);
        // This also drops the messages the filter left out, such as activation, capture and paint.
        // A test that wants those must read Log() before it calls Input().
        Log().clear();
        return out;
    }
    // This drains the log through Input(), so one batch of events can be read either here or
    // there, not both. Use Input() when the window or the parameters matter.
    std::vector<UINT> InputMessages() {
        std::vector<UINT> out;
        for (const auto& r : Input()) out.push_back(r.message);
        return out;
    }

    // Declared before useClock, which holds its address: members are destroyed in reverse order,
    // so the clock outlives its use as the time source.
    platform::ManualClock clock;
    platform::ScopedTimeSource useClock{&clock};
    platform::HeadlessBackend* backend = nullptr;
    HWND hwnd = nullptr;
};

// Both limits are inclusive: 500 ms and two pixels on each axis still make a double click, 501 ms
// or three pixels do not.
TEST_F(InputTest, SecondPressNearAndSoonIsADoubleClick) {
    const struct {
        const char* name;
        // button2 is the button of the second press, after a first press with the left one. The
        // value 12 is no button: it marks the case where both presses use the right button. dx and
        // dy shift the second press from (50, 50).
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
        // For 12 this gives buttons 2 and 2; for the "other button" case it gives 1 and then 2.
        const int first = c.button2 == 12 ? 2 : 1;
        const int second = c.button2 == 12 ? 2 : c.button2;
        clock.AdvanceMilliseconds(2000);  // forget earlier presses
        backend->Press(hwnd, first, 50, 50);
        backend->Release(hwnd, first, 50, 50);
        // Drops the first click, so that got holds just the second press and its release. Nothing
        // here advances the clock, so the two presses are exactly afterMs apart.
        Input();
        clock.AdvanceMilliseconds(c.afterMs);
        backend->Press(hwnd, second, 50 + c.dx, 50 + c.dy);
        backend->Release(hwnd, second, 50 + c.dx, 50 + c.dy);
        const auto got = InputMessages();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0], c.second);
    }
    // A third quick press starts over, so the fourth is a double click again.
    clock.AdvanceMilliseconds(2000);
    // The presses come at 0, 100, 200 and 300 ms, all within the time limit of the first. The
    // plain third press therefore comes from the pairing rule, not from a timeout.
    for (int i = 0; i < 4; ++i) {
        backend->Press(hwnd, 1, 10, 10);
        backend->Release(hwnd, 1, 10, 10);
        clock.AdvanceMilliseconds(100);
    }
    EXPECT_EQ(InputMessages(),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                 WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

TEST_F(InputTest, PressesOnDifferentWindowsAreNoDoubleClick) {
    // other lies right of hwnd: hwnd's client (399, 50) and other's (0, 0) are screen
    // (499, 100) and (500, 100), one pixel apart. child covers hwnd's (50..150, 60..160).
    HWND other = wintest::MakeWindow(WS_POPUP, 500, 100, 100, 100);
    ShowWindow(other, SW_SHOW);
    backend->PointerInside(other, true);
    HWND child = wintest::MakeWindow(WS_CHILD | WS_VISIBLE, 50, 60, 100, 100, hwnd);
    Input();
    // Clicks follow each other 100 ms apart, well inside the time limit, so only the window or the
    // distance can keep a press from being a double click.
    const auto click = [&](HWND w, int x, int y) {
        backend->Press(w, 1, x, y);
        backend->Release(w, 1, x, y);
        clock.AdvanceMilliseconds(100);
    };
    clock.AdvanceMilliseconds(2000);
    click(hwnd, 399, 50);
    click(other, 0, 0);    // another window
    click(hwnd, 399, 50);  // back: the last press was on other
    click(hwnd, 49, 60);   // hwnd, just left of the child, within two pixels of (50, 60)
    click(hwnd, 50, 60);   // the child's (0, 0)
    std::vector<std::pair<HWND, UINT>> got;
    // A press in the child also sends WM_PARENTNOTIFY to hwnd. It is left out with the releases,
    // so that one entry remains for each click.
    for (const auto& r : Input())
        if (r.message != WM_LBUTTONUP && r.message != WM_PARENTNOTIFY)
            got.emplace_back(r.hwnd, r.message);
    const std::vector<std::pair<HWND, UINT>> expected{{hwnd, WM_LBUTTONDOWN},
                                                      {other, WM_LBUTTONDOWN},
                                                      {hwnd, WM_LBUTTONDOWN},
                                                      {hwnd, WM_LBUTTONDOWN},
                                                      {child, WM_LBUTTONDOWN}};
    EXPECT_EQ(got, expected);
    DestroyWindow(child);
    DestroyWindow(other);
}

TEST_F(InputTest, WindowsWithoutDoubleClicksGetPlainPresses) {
    // The final argument, 0, sets this window apart from the others, which use the default and do
    // get double clicks.
    HWND plain = wintest::MakeWindow(WS_POPUP, 600, 50, 100, 100, nullptr, 0);
    ShowWindow(plain, SW_SHOW);
    Input();
    backend->Press(plain, 1, 5, 5);
    backend->Release(plain, 1, 5, 5);
    // Same point, same button and no time passed: on hwnd this would be WM_LBUTTONDBLCLK.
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
    // wParam holds the buttons down at the time of the message. The left one shows during the
    // move, but a release no longer counts the button it lets go.
    EXPECT_EQ(got[1].wParam, MK_LBUTTON);
    EXPECT_EQ(GET_X_LPARAM(got[1].lParam), 15);
    EXPECT_EQ(GET_Y_LPARAM(got[1].lParam), 25);
    EXPECT_EQ(got[2].wParam, 0u);
}

TEST_F(InputTest, WheelSendsOneMessagePerNotchInScreenCoordinates) {
    // One native event gives at most ten messages, so 12 notches arrive as 10 while -10 still
    // arrives in full. Zero notches give no message.
    const struct {
        int notches;
        int count;
        short delta;
    } cases[] = {{1, 1, 120}, {-1, 1, -120}, {3, 3, 120},    {-2, 2, -120},
                 {0, 0, 0},   {12, 10, 120}, {-10, 10, -120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notches);
        backend->Wheel(hwnd, c.notches, 10, 20);
        const auto got = Input();
        ASSERT_EQ(static_cast<int>(got.size()), c.count);
        for (const auto& r : got) {
            EXPECT_EQ(r.message, WM_MOUSEWHEEL);
            // The high word is signed: -120 is stored as 0xFF88 and would read as 65416 without
            // the cast.
            EXPECT_EQ(static_cast<short>(HIWORD(r.wParam)), c.delta);
            // Unlike the other mouse messages, the wheel carries a screen point: (10, 20) plus the
            // window's (100, 50) is (110, 70).
            EXPECT_EQ(GET_X_LPARAM(r.lParam), 110);
            EXPECT_EQ(GET_Y_LPARAM(r.lParam), 70);
        }
    }
}

TEST_F(InputTest, KeysBecomeKeyOrSystemKeyMessages) {
    backend->Key(hwnd, 'A', true);
    // The last argument marks a repeat of a key that is already down, which must show in bit 30 of
    // lParam.
    backend->Key(hwnd, 'A', true, true);
    backend->Key(hwnd, 'A', false);
    // F10 is a system key on its own. F4 becomes one only because Alt is down around it, and Alt
    // itself is reported the same way, even on its release.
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
    // A release sets bit 31, so the value is cut to an unsigned 32 bits before shifting. Otherwise
    // sign bits would come along and the top two bits would not compare as a plain 3.
    const auto bits = [&](std::size_t i) { return static_cast<DWORD>(got[i].lParam); };
    EXPECT_EQ(bits(0) >> 30, 0u);        // first press
    EXPECT_EQ((bits(1) >> 30) & 1, 1u);  // held: previous state down
    EXPECT_EQ(bits(2) >> 30, 3u);        // release
    EXPECT_EQ((bits(6) >> 29) & 1, 1u);  // Alt held
    EXPECT_EQ(GetKeyState(VK_MENU), 0);
}

TEST_F(InputTest, TypedTextBecomesCodePage936Characters) {
    // The emoji and "ß" have no code page 936 form and are dropped; "\xC3(" is a lead byte
    // without its continuation byte, so only the '(' is a character; "€" is the single
    // byte 0x80; "ü" is the double-byte 0xA8B9.
    backend->Type(hwnd, "a中b\xF0\x9F\x98\x80?ß\xC3(€ü");
    const auto got = Input();
    // A one-byte character arrives as WM_CHAR. A two-byte one is a single WM_IME_CHAR with the
    // lead byte in the high half, so 中 (D6 D0) is 0xD6D0.
    const std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_CHAR, 'a'}, {WM_IME_CHAR, 0xD6D0}, {WM_CHAR, 'b'},       {WM_CHAR, '?'},
        {WM_CHAR, '('}, {WM_CHAR, 0x80},       {WM_IME_CHAR, 0xA8B9}};
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, expected[i].first);
        EXPECT_EQ(got[i].wParam, expected[i].second);
    }
}

// The first non-empty text opens a composition and later ones only update it. Typed text closes it
// before its own character arrives; an empty text closes it with no character at all.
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
    // The usual way to drag a window by a title bar the program draws itself: give up the capture,
    // then report a press on the caption while the button is still down.
    ReleaseCapture();
    // Posted, not sent, so the move begins in the pump that follows.
    PostMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(10, 10));
    wintest::Pump();
    EXPECT_TRUE(platform::IsMovingWindow());
    backend->MoveMouse(hwnd, 40, 30);  // 30 right, 20 down on the screen
    wintest::Pump();
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 70);
    // The native window has to move as well, not just the rectangle GetWindowRect reports.
    EXPECT_EQ(backend->State(hwnd)->rect.left, 130);
    // The window has followed the pointer, so the pointer is over client (10, 10) again, now
    // screen (140, 80).
    backend->Release(hwnd, 1, 10, 10);
    // This batch covers the whole move, so neither the mouse move nor the release that ended it
    // reached the window.
    EXPECT_TRUE(InputMessages().empty());
    EXPECT_FALSE(platform::IsMovingWindow());
    backend->MoveMouse(hwnd, 12, 12);
    EXPECT_EQ(InputMessages(), std::vector<UINT>{WM_MOUSEMOVE});
}

TEST_F(InputTest, MoveRequestAfterTheReleaseDoesNothing) {
    backend->Press(hwnd, 1, 10, 10);
    backend->Release(hwnd, 1, 10, 10);
    Input();
    // With the button already up, no release would come to end a move, so none may start.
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
    // The four are the notice to the parent, the child's press and release, and the press on hwnd.
    // A release, or a press outside the child, sends no notice.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].hwnd, hwnd);
    EXPECT_EQ(got[0].message, WM_PARENTNOTIFY);
    EXPECT_EQ(LOWORD(got[0].wParam), WM_LBUTTONDOWN);
    EXPECT_EQ(got[1].hwnd, child);
    EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
    // The child starts at (50, 60), so the parent's (70, 90) is its (20, 30).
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
    // Screen (20, 10) less hwnd's origin (100, 50) is (-80, -40). The point is not clamped to the
    // window.
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), -80);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), -40);
    ReleaseCapture();
    EXPECT_FALSE(backend->Captured());
    // The same move without the capture goes to the window under the pointer.
    backend->MoveMouse(other, 20, 10);
    got = Input();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, other);
    DestroyWindow(other);
}

TEST_F(InputTest, CaptureIsLostToAnotherWindowAndEndsWithTheWindowHoldingIt) {
    HWND other = wintest::MakeWindow(WS_POPUP, 0, 0, 90, 40);
    ShowWindow(other, SW_SHOW);
    HWND child = wintest::MakeWindow(WS_CHILD | WS_VISIBLE, 50, 60, 100, 100, hwnd);
    Input();
    // Collects each WM_CAPTURECHANGED since the last look, with the window it went to and the one
    // named in lParam. It does not pump, so the message must arrive during SetCapture or
    // DestroyWindow itself. Call it before Input(), which would clear the log.
    const auto changes = [] {
        std::vector<std::pair<HWND, LPARAM>> out;
        for (const auto& r : Log())
            if (r.message == WM_CAPTURECHANGED) out.emplace_back(r.hwnd, r.lParam);
        Log().clear();
        return out;
    };
    using Changes = std::vector<std::pair<HWND, LPARAM>>;
    const auto handle = [](HWND w) { return reinterpret_cast<LPARAM>(w); };
    EXPECT_EQ(SetCapture(hwnd), nullptr);
    EXPECT_TRUE(changes().empty());
    EXPECT_EQ(SetCapture(hwnd), hwnd);  // again: nothing changes hands
    EXPECT_TRUE(changes().empty());
    // SetCapture returns the previous holder, and that holder is told who took over.
    EXPECT_EQ(SetCapture(other), hwnd);
    EXPECT_EQ(changes(), (Changes{{hwnd, handle(other)}}));
    EXPECT_EQ(GetCapture(), other);
    backend->MoveMouse(hwnd, 5, 5);  // screen (105, 55): other's client (105, 55)
    auto got = Input();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, other);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 105);
    DestroyWindow(other);
    // Nobody takes over from a destroyed window, so lParam is 0. The backend has to let go as
    // well.
    EXPECT_EQ(changes(), (Changes{{other, 0}}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(backend->Captured());
    // A child region holding the capture gets the mouse in its own coordinates and loses the
    // capture when it is destroyed, its parent staying.
    SetCapture(child);
    backend->MoveMouse(hwnd, 5, 5);
    got = Input();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, child);
    // hwnd's (5, 5) less the child's position (50, 60) is (-45, -55).
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), -45);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), -55);
    DestroyWindow(child);
    EXPECT_EQ(changes(), (Changes{{child, 0}}));
    EXPECT_EQ(GetCapture(), nullptr);
    backend->MoveMouse(hwnd, 5, 5);
    got = Input();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, hwnd);
}

TEST_F(InputTest, FocusLossForgetsEveryKeyAndButtonHeld) {
    backend->Key(hwnd, 'A', true);
    backend->Key(hwnd, VK_LEFT, true);
    backend->Key(hwnd, VK_SHIFT, true);
    backend->Press(hwnd, 2, 10, 10);
    Input();
    EXPECT_NE(GetKeyState('A'), 0);
    EXPECT_NE(GetAsyncKeyState(VK_RBUTTON), 0);
    backend->Focus(hwnd, false);  // the releases go to another program
    wintest::Pump();
    for (int vk : {int{'A'}, int{VK_LEFT}, int{VK_SHIFT}, int{VK_RBUTTON}}) {
        SCOPED_TRACE(vk);
        // GetKeyState and GetAsyncKeyState are separate queries, and both must forget the key.
        EXPECT_EQ(GetKeyState(vk), 0);
        EXPECT_EQ(GetAsyncKeyState(vk), 0);
    }
    backend->Focus(hwnd, true);
    backend->Key(hwnd, 'A', true);  // a first press again, not a repeat
    backend->MoveMouse(hwnd, 12, 12);
    const auto got = Input();
    // This batch also covers the focus loss, so a count of two shows that the keys and the button
    // were forgotten without any WM_KEYUP or WM_RBUTTONUP being sent.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_KEYDOWN);
    EXPECT_EQ(static_cast<DWORD>(got[0].lParam) >> 30, 0u);
    EXPECT_EQ(got[1].message, WM_MOUSEMOVE);
    EXPECT_EQ(got[1].wParam, 0u);
    backend->Key(hwnd, 'A', false);
}

TEST_F(InputTest, FocusLossEndsTheTitleBarMove) {
    backend->Press(hwnd, 1, 10, 10);
    Input();
    ReleaseCapture();
    // Sent, not posted, so the move is under way when the call returns.
    SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(10, 10));
    ASSERT_TRUE(platform::IsMovingWindow());
    // Leaves only what the focus loss itself causes for the WM_EXITSIZEMOVE check.
    Log().clear();
    backend->Focus(hwnd, false);  // the release goes to another program
    wintest::Pump();
    EXPECT_FALSE(platform::IsMovingWindow());
    EXPECT_EQ(Messages({WM_EXITSIZEMOVE}), std::vector<UINT>{WM_EXITSIZEMOVE});
    // Back in the window, a press is a press and moving the mouse leaves the window where
    // it is.
    backend->Focus(hwnd, true);
    backend->Press(hwnd, 1, 40, 30);
    backend->MoveMouse(hwnd, 60, 50);
    EXPECT_EQ(InputMessages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE}));
    RECT r;
    GetWindowRect(hwnd, &r);
    // The mouse went 20 right and 20 down with the button held; a move still active would have
    // shifted the window from (100, 50).
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    backend->Release(hwnd, 1, 60, 50);
}

TEST_F(InputTest, WindowAtANegativePositionGivesNegativeScreenPoints) {
    // SWP_NOSIZE makes the two zeros after the position count for nothing, so the window stays 400
    // by 300.
    SetWindowPos(hwnd, nullptr, -300, -200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND child = wintest::MakeWindow(WS_CHILD | WS_VISIBLE, 50, 60, 100, 100, hwnd);
    Input();
    backend->Wheel(hwnd, 1, 10, 20);
    backend->Press(hwnd, 1, 70, 90);  // the child's (20, 30), screen (-230, -110)
    backend->Release(hwnd, 1, 70, 90);
    const auto got = Input();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].message, WM_MOUSEWHEEL);
    // -300 + 10 and -200 + 20. The point is packed in 16-bit halves that must be read as signed:
    // -290 read with LOWORD would be 65246.
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), -290);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), -180);
    POINT p{GET_X_LPARAM(got[0].lParam), GET_Y_LPARAM(got[0].lParam)};
    ScreenToClient(hwnd, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    EXPECT_EQ(got[1].message, WM_PARENTNOTIFY);
    // The notice to the parent carries the point in the parent's client coordinates, while the
    // child's press below has its own.
    EXPECT_EQ(GET_X_LPARAM(got[1].lParam), 70);
    EXPECT_EQ(GET_Y_LPARAM(got[1].lParam), 90);
    EXPECT_EQ(got[2].hwnd, child);
    EXPECT_EQ(GET_X_LPARAM(got[2].lParam), 20);
    EXPECT_EQ(GET_Y_LPARAM(got[2].lParam), 30);
    p = POINT{20, 30};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, -230);
    EXPECT_EQ(p.y, -110);
    RECT r;
    GetWindowRect(child, &r);
    // The left edge is -300 + 50; the bottom is -200 + 60 + 100.
    EXPECT_EQ(r.left, -250);
    EXPECT_EQ(r.bottom, -40);
    DestroyWindow(child);
}

TEST_F(InputTest, WindowFromPointNeedsThePointerOverTheWindow) {
    HWND child = wintest::MakeWindow(WS_CHILD | WS_VISIBLE, 50, 60, 100, 100, hwnd);
    // These points are hwnd's (10, 10), the child's (10, 10) and one pixel left of hwnd.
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
    // Losing the focus to another program leaves no focus window here; it does not fall back to
    // other.
    EXPECT_EQ(GetFocus(), nullptr);
    DestroyWindow(other);
}

TEST_F(InputTest, TextInputFollowsTheEditFieldAndEndsWithItsWindow) {
    HWND child = wintest::MakeWindow(WS_CHILD | WS_VISIBLE, 50, 60, 100, 100, hwnd);
    const RECT caret{10, 5, 11, 17};
    platform::SetTextInputWindow(child, true, &caret);
    EXPECT_TRUE(backend->TextInputOn());
    // The caret's (10, 5) plus the child's position (50, 60) is (60, 65).
    EXPECT_EQ(backend->TextInputRect().left, 60);  // in the top-level window's coordinates
    EXPECT_EQ(backend->TextInputRect().top, 65);
    platform::SetTextInputWindow(child, false, nullptr);
    EXPECT_FALSE(backend->TextInputOn());
    platform::SetTextInputWindow(hwnd, true, &caret);
    // Hiding the window must turn text input off by itself, with no call from the edit field.
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_FALSE(backend->TextInputOn());
    DestroyWindow(child);
}

}  // namespace
