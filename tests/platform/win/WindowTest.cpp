// Window creation, show states, position and size: the messages and their order.
#include <gtest/gtest.h>

#include <functional>

#include "platform/win/HeadlessBackend.h"
#include "platform/win/Window.h"
#include "tests/platform/win/Recorder.h"

using wintest::Log;
using wintest::Messages;

namespace {

// Runs each test against a headless backend. Tests act through the Win32 calls and then compare
// two views of the outcome: the messages recorded in Log(), and the window state the backend
// holds, as State() returns it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &platform::HeadlessBackend::Install();
        // The work area is 34 pixels shorter than the screen, so a height of 990 or 1024 tells
        // which of the two a result was taken from.
        backend->SetScreen(RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 990});
    }
    void TearDown() override {
        // The list may hold null from refused creations, and windows a test has already destroyed
        // or that went with their parent; IsWindow skips them all.
        for (HWND h : made)
            if (IsWindow(h)) DestroyWindow(h);
        // Pumping comes before the clearing, so that messages still queued are not left to show up
        // in the next test's log. Results set by a test, such as a refused WM_CREATE, are
        // withdrawn as well.
        wintest::Pump();
        Log().clear();
        wintest::ClearResults();
    }
    // With the defaults the window covers (100, 50) to (300, 150), the numbers many tests below
    // count on. A popup without border styles has a client area as large as the window itself.
    HWND Make(DWORD style = WS_POPUP, int x = 100, int y = 50, int w = 200, int h = 100,
              HWND parent = nullptr) {
        HWND hwnd = wintest::MakeWindow(style, x, y, w, h, parent);
        made.push_back(hwnd);
        return hwnd;
    }
    // The size messages since the last clear, as (type, width, height).
    std::vector<std::tuple<WPARAM, int, int>> Sizes() {
        std::vector<std::tuple<WPARAM, int, int>> out;
        for (const auto& r : Log())
            if (r.message == WM_SIZE)
                out.emplace_back(r.wParam, LOWORD(r.lParam), HIWORD(r.lParam));
        return out;
    }
    platform::HeadlessBackend* backend = nullptr;
    std::vector<HWND> made;
};

TEST_F(WindowTest, CreationSendsTheSystemsMessagesAndLeavesTheWindowHidden) {
    HWND hwnd = Make();
    ASSERT_NE(hwnd, nullptr);
    // During creation the size is reported before the position, the reverse of what SetWindowPos
    // does in the tests further down.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(Sizes(), (std::vector<std::tuple<WPARAM, int, int>>{{SIZE_RESTORED, 200, 100}}));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    const auto* native = backend->State(hwnd);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->state, platform::ShowState::Hidden);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 100);
    // The bottom edge is the top plus the height: 50 + 100.
    EXPECT_EQ(r.bottom, 150);
}

TEST_F(WindowTest, CreationFailsForUnknownClassesMissingParentsAndRefusals) {
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    // A child window needs a parent, and Make passes none here.
    EXPECT_EQ(Make(WS_CHILD), nullptr);
    // Answering WM_CREATE with -1 refuses the window: the creation call returns null although the
    // window procedure has already seen the handle.
    wintest::SetResult(WM_CREATE, -1);
    EXPECT_EQ(Make(), nullptr);
    // The refused window received its destruction messages.
    EXPECT_EQ(Messages({WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTest, CaptionIsConvertedFromCodePage936) {
    HWND hwnd = Make();
    SetWindowTextA(hwnd, "\xD6\xD0\xCE\xC4");  // "中文" in code page 936
    // The backend holds the title converted from the code page, while GetWindowTextA converts it
    // back to the caller's bytes.
    EXPECT_EQ(backend->State(hwnd)->title, "中文");
    char buffer[8];
    // The count is in bytes and leaves out the terminator: two characters of two bytes each.
    EXPECT_EQ(GetWindowTextA(hwnd, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "\xD6\xD0\xCE\xC4");
}

TEST_F(WindowTest, ShowAndHideInTheSystemsOrder) {
    HWND hwnd = Make();
    Log().clear();
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded,
    // so the first show gives FALSE and the later show and hide give TRUE.
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                                             WM_WINDOWPOSCHANGED, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetFocus(), hwnd);
    EXPECT_EQ(backend->State(hwnd)->state, platform::ShowState::Normal);

    Log().clear();
    EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));  // already visible: nothing
    EXPECT_TRUE(Log().empty());

    EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
    // Hiding tells the window first and takes activation and focus away last. Neither showing nor
    // hiding sends WM_SIZE or WM_MOVE here, since the rectangle stays the same.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                                             WM_WINDOWPOSCHANGED, WM_ACTIVATE, WM_KILLFOCUS}));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetFocus(), nullptr);
}

// Records the flags of WM_WINDOWPOSCHANGED while the message is handled.
std::vector<UINT> g_posFlags;
// Flags and sizes share one list so that their order can be compared too. The top bit marks an
// entry as a size type: minimising adds 0x80000001. The flags are copied at once because the
// WINDOWPOS is only good while its message is handled.
LRESULT FlagsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGED)
        g_posFlags.push_back(reinterpret_cast<const WINDOWPOS*>(lParam)->flags);
    if (message == WM_SIZE) g_posFlags.push_back(0x80000000u | static_cast<UINT>(wParam));
    // Passing the messages on matters: on Windows it is the default handling of
    // WM_WINDOWPOSCHANGED that sends WM_SIZE, which is why the flags stand before the size in each
    // expected list.
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, ShowStatesReportSizeTypesAndShowFlags) {
    WNDCLASSEXA wc;
    wc.lpfnWndProc = FlagsProc;
    wc.lpszClassName = "Flags";
    RegisterClassExA(&wc);
    HWND hwnd = CreateWindowExA(0, "Flags", "", WS_POPUP, 10, 10, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
    made.push_back(hwnd);
    constexpr UINT kSize = 0x80000000u;
    // The rows run on one window and each starts where the one before ended, so they cannot be
    // reordered. Minimising a maximised window remembers that state: the first SW_RESTORE after it
    // brings back the maximised window, and only the second returns to (10, 10, 310, 210).
    const struct {
        int command;
        std::vector<UINT> expected;  // WINDOWPOS flags masked to show/hide, sizes with kSize
        bool iconic, zoomed;
        RECT rect;
    } steps[] = {
        {SW_SHOW, {SWP_SHOWWINDOW}, false, false, {10, 10, 310, 210}},
        {SW_MINIMIZE, {0, kSize | SIZE_MINIMIZED}, true, false, {10, 10, 310, 210}},
        {SW_RESTORE, {0, kSize | SIZE_RESTORED}, false, false, {10, 10, 310, 210}},
        {SW_MAXIMIZE, {0, kSize | SIZE_MAXIMIZED}, false, true, {0, 0, 1280, 990}},
        {SW_MINIMIZE, {0, kSize | SIZE_MINIMIZED}, true, true, {0, 0, 1280, 990}},
        {SW_RESTORE, {0, kSize | SIZE_MAXIMIZED}, false, true, {0, 0, 1280, 990}},
        {SW_RESTORE, {0, kSize | SIZE_RESTORED}, false, false, {10, 10, 310, 210}},
        {SW_HIDE, {SWP_HIDEWINDOW}, false, false, {10, 10, 310, 210}},
    };
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(i++);
        // Drops what the previous step left, and before the first step the size recorded during
        // creation.
        g_posFlags.clear();
        ShowWindow(hwnd, s.command);
        std::vector<UINT> got;
        // Other position flags are masked off, so a change that neither shows nor hides appears as
        // 0. For SW_MINIMIZE the list becomes 0, then kSize | SIZE_MINIMIZED.
        for (UINT f : g_posFlags)
            got.push_back((f & kSize) ? f : (f & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)));
        EXPECT_EQ(got, s.expected);
        EXPECT_EQ(IsIconic(hwnd) != 0, s.iconic);
        // In the table, zoomed stays true for a window minimised out of the maximised state, but
        // IsZoomed is expected to say no for as long as the window is iconic.
        EXPECT_EQ(IsZoomed(hwnd) != 0, s.zoomed && !s.iconic);
        RECT r;
        GetWindowRect(hwnd, &r);
        EXPECT_EQ(r.left, s.rect.left);
        EXPECT_EQ(r.right, s.rect.right);
        EXPECT_EQ(r.bottom, s.rect.bottom);
    }
}

// Each step's show, move, size, activation and focus messages with their values: (message,
// wParam, x, y), x and y being the signed halves of lParam (0 where not compared).
TEST_F(WindowTest, ShowAndPositionSequencesSendTheirMovesAndSizesInOrder) {
    HWND hwnd = Make(WS_POPUP, 10, 10, 300, 200);
    using Step = std::tuple<UINT, WPARAM, int, int>;
    // Moves and sizes made with these flags leave stacking and activation alone, so their rows
    // expect nothing but WM_MOVE or WM_SIZE.
    constexpr UINT kNoActivate = SWP_NOZORDER | SWP_NOACTIVATE;
    // Each row continues from the state the previous one left. The position (-300, -200) and the
    // size 640 x 480 set halfway must survive minimising, hiding and maximising, since the last
    // row restores exactly them. Unlike in the test above, zoomed here is the plain answer of
    // IsZoomed, false while minimised.
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<Step> expected;
        bool iconic, zoomed;
    } steps[] = {
        {"show",
         [&] { ShowWindow(hwnd, SW_SHOW); },
         {{WM_SHOWWINDOW, TRUE, 0, 0}, {WM_ACTIVATE, WA_ACTIVE, 0, 0}, {WM_SETFOCUS, 0, 0, 0}},
         false,
         false},
        {"maximise",
         [&] { ShowWindow(hwnd, SW_MAXIMIZE); },
         {{WM_MOVE, 0, 0, 0}, {WM_SIZE, SIZE_MAXIMIZED, 1280, 990}},
         false,
         true},
        {"minimise the maximised",
         [&] { ShowWindow(hwnd, SW_MINIMIZE); },
         {{WM_SIZE, SIZE_MINIMIZED, 0, 0},
          {WM_ACTIVATE, WA_INACTIVE, 0, 0},
          {WM_KILLFOCUS, 0, 0, 0}},
         true,
         false},
        {"restore to maximised",
         [&] { ShowWindow(hwnd, SW_RESTORE); },
         {{WM_SIZE, SIZE_MAXIMIZED, 1280, 990},
          {WM_ACTIVATE, WA_ACTIVE, 0, 0},
          {WM_SETFOCUS, 0, 0, 0}},
         false,
         true},
        {"restore to normal",
         [&] { ShowWindow(hwnd, SW_RESTORE); },
         {{WM_MOVE, 0, 10, 10}, {WM_SIZE, SIZE_RESTORED, 300, 200}},
         false,
         false},
        {"move off the screen",
         [&] { SetWindowPos(hwnd, nullptr, -300, -200, 0, 0, SWP_NOSIZE | kNoActivate); },
         {{WM_MOVE, 0, -300, -200}},
         false,
         false},
        {"size there",
         [&] { SetWindowPos(hwnd, nullptr, 5, 5, 640, 480, SWP_NOMOVE | kNoActivate); },
         {{WM_SIZE, SIZE_RESTORED, 640, 480}},
         false,
         false},
        {"minimise",
         [&] { ShowWindow(hwnd, SW_MINIMIZE); },
         {{WM_SIZE, SIZE_MINIMIZED, 0, 0},
          {WM_ACTIVATE, WA_INACTIVE, 0, 0},
          {WM_KILLFOCUS, 0, 0, 0}},
         true,
         false},
        {"show normal",
         [&] { ShowWindow(hwnd, SW_SHOWNORMAL); },
         {{WM_SIZE, SIZE_RESTORED, 640, 480},
          {WM_ACTIVATE, WA_ACTIVE, 0, 0},
          {WM_SETFOCUS, 0, 0, 0}},
         false,
         false},
        {"hide",
         [&] { ShowWindow(hwnd, SW_HIDE); },
         {{WM_SHOWWINDOW, FALSE, 0, 0}, {WM_ACTIVATE, WA_INACTIVE, 0, 0}, {WM_KILLFOCUS, 0, 0, 0}},
         false,
         false},
        {"maximise the hidden",
         [&] { ShowWindow(hwnd, SW_MAXIMIZE); },
         {{WM_SHOWWINDOW, TRUE, 0, 0},
          {WM_MOVE, 0, 0, 0},
          {WM_SIZE, SIZE_MAXIMIZED, 1280, 990},
          {WM_ACTIVATE, WA_ACTIVE, 0, 0},
          {WM_SETFOCUS, 0, 0, 0}},
         false,
         true},
        {"restore",
         [&] { ShowWindow(hwnd, SW_RESTORE); },
         {{WM_MOVE, 0, -300, -200}, {WM_SIZE, SIZE_RESTORED, 640, 480}},
         false,
         false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        Log().clear();
        s.act();
        std::vector<Step> got;
        for (const auto& r : Log()) {
            // The halves are read as signed numbers because windows may lie left of or above the
            // screen: read as unsigned, -300 would come out as 65236.
            if (r.message == WM_MOVE || r.message == WM_SIZE)
                got.emplace_back(r.message, r.wParam, GET_X_LPARAM(r.lParam),
                                 GET_Y_LPARAM(r.lParam));
            else if (r.message == WM_SHOWWINDOW || r.message == WM_ACTIVATE)
                got.emplace_back(r.message, r.wParam, 0, 0);
            else if (r.message == WM_SETFOCUS || r.message == WM_KILLFOCUS)
                got.emplace_back(r.message, 0, 0, 0);
        }
        EXPECT_EQ(got, s.expected);
        EXPECT_EQ(IsIconic(hwnd) != 0, s.iconic);
        EXPECT_EQ(IsZoomed(hwnd) != 0, s.zoomed);
    }
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, -300);
    // The top is -200 and the height 480, which gives 280.
    EXPECT_EQ(r.bottom, 280);
    EXPECT_EQ(backend->State(hwnd)->state, platform::ShowState::Normal);
    EXPECT_EQ(backend->State(hwnd)->rect.left, -300);
}

TEST_F(WindowTest, SetWindowPosSendsMoveThenSizeOnlyForWhatChanged) {
    HWND hwnd = Make();
    // What counts as changed is measured against the window as the previous row left it. The
    // second row repeats the position 300, 200 and so expects only a size; the third changes both
    // and expects the move first. The last row's numbers are to be ignored because of its flags.
    const struct {
        int x, y, w, h;
        UINT flags;
        std::vector<UINT> expected;
    } cases[] = {
        {300, 200, 200, 100, SWP_NOZORDER, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}},
        {300, 200, 640, 480, SWP_NOZORDER, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}},
        {1, 2, 50, 60, SWP_NOZORDER, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}},
        {9, 9, 70, 70, SWP_NOMOVE | SWP_NOSIZE, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
    };
    for (const auto& c : cases) {
        Log().clear();
        SetWindowPos(hwnd, nullptr, c.x, c.y, c.w, c.h, c.flags);
        EXPECT_EQ(Messages(), c.expected);
    }
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 1);
    // These are the third row's values, 1 + 50, which shows that the fourth row changed nothing.
    EXPECT_EQ(r.right, 51);
    EXPECT_EQ(backend->State(hwnd)->rect.right, 51);
    GetClientRect(hwnd, &r);
    // The client rectangle starts at 0, so its right and bottom are the width and height.
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 60);
}

TEST_F(WindowTest, FlashWindowFlashesTheTopLevelWindowOnce) {
    HWND main = Make();
    HWND child = Make(WS_CHILD, 0, 0, 10, 10, main);
    HWND other = Make();
    // FlashWindow returns whether the window was active before the call. With another window in
    // the foreground the calls for main and its child give FALSE; once main is in front, the same
    // call gives TRUE.
    SetForegroundWindow(other);
    EXPECT_FALSE(FlashWindow(child, TRUE));
    // The flash asked for on the child is counted on its top-level window.
    EXPECT_EQ(backend->State(main)->flashes, 1);
    EXPECT_FALSE(FlashWindow(main, FALSE));  // no flash without invert
    EXPECT_EQ(backend->State(main)->flashes, 1);
    SetForegroundWindow(main);
    EXPECT_TRUE(FlashWindow(main, TRUE));
    EXPECT_EQ(backend->State(main)->flashes, 2);
    EXPECT_EQ(backend->State(other)->flashes, 0);
    EXPECT_FALSE(FlashWindow(nullptr, TRUE));
}

TEST_F(WindowTest, TopmostIsKeptUntilWithdrawn) {
    HWND hwnd = Make();
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(backend->State(hwnd)->topmost);
    EXPECT_TRUE(GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // SWP_NOZORDER makes the call ignore HWND_TOP, so the window stays topmost; it takes
    // HWND_NOTOPMOST to withdraw that.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(backend->State(hwnd)->topmost);
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(backend->State(hwnd)->topmost);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 100);  // position and size unchanged
    EXPECT_EQ(r.right, 300);
}

TEST_F(WindowTest, NativeChangesBecomeMessagesOnce) {
    HWND hwnd = Make();
    ShowWindow(hwnd, SW_SHOW);
    // Delivers what showing the window left in the queue, so that the log below holds only the
    // effects of the native events.
    wintest::Pump();
    Log().clear();
    backend->WindowEvent(hwnd, platform::NativeEvent::Type::Resized, 200, 100);  // unchanged
    backend->WindowEvent(hwnd, platform::NativeEvent::Type::Resized, 400, 300);
    backend->WindowEvent(hwnd, platform::NativeEvent::Type::Minimized);
    backend->WindowEvent(hwnd, platform::NativeEvent::Type::Minimized);
    backend->WindowEvent(hwnd, platform::NativeEvent::Type::Restored);
    wintest::Pump();
    // Five events bring three messages: the first repeats the current size 200 x 100, and the
    // second Minimized finds the window minimised already. Restoring reports 400 x 300 again, the
    // size from before the minimising.
    std::vector<std::tuple<WPARAM, int, int>> expected{
        {SIZE_RESTORED, 400, 300}, {SIZE_MINIMIZED, 0, 0}, {SIZE_RESTORED, 400, 300}};
    EXPECT_EQ(Sizes(), expected);
}

TEST_F(WindowTest, DestroyHidesThenDestroysChildrenBeforeTheirParentEnds) {
    HWND parent = Make();
    HWND child = Make(WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, parent);
    ASSERT_NE(child, nullptr);
    // Only a visible window has to be hidden first; that hiding is the WM_WINDOWPOSCHANGED at the
    // head of the expected list.
    ShowWindow(parent, SW_SHOW);
    Log().clear();
    EXPECT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> got;
    for (const auto& r : Log())
        if (r.message == WM_DESTROY || r.message == WM_NCDESTROY ||
            r.message == WM_WINDOWPOSCHANGED)
            got.emplace_back(r.hwnd, r.message);
    // WM_DESTROY goes from the parent down and WM_NCDESTROY comes back up, so a parent handling
    // WM_DESTROY still finds its children, and its own last message follows theirs. The child gets
    // no position change of its own.
    const std::vector<std::pair<HWND, UINT>> expected{{parent, WM_WINDOWPOSCHANGED},
                                                      {parent, WM_DESTROY},
                                                      {child, WM_DESTROY},
                                                      {child, WM_NCDESTROY},
                                                      {parent, WM_NCDESTROY}};
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(backend->State(parent), nullptr);
}

TEST_F(WindowTest, CloseDestroysThroughTheDefaultProcedure) {
    HWND hwnd = Make();
    // A posted message waits in the queue, so the window lives until the pump; the default answer
    // to WM_CLOSE is then to destroy it.
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    wintest::Pump();
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, ChildRegionsConvertCoordinates) {
    HWND parent = Make(WS_POPUP, 100, 50, 400, 300);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 30, 40, 100, 80, parent);
    POINT p{5, 6};
    ClientToScreen(child, &p);
    // The offsets add up from the screen inwards: 100 + 30 + 5 = 135 and 50 + 40 + 6 = 96. Going
    // back through the parent takes off only its own origin, which leaves 35 and 46.
    EXPECT_EQ(p.x, 135);
    EXPECT_EQ(p.y, 96);
    ScreenToClient(parent, &p);
    EXPECT_EQ(p.x, 35);
    EXPECT_EQ(p.y, 46);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
    ShowWindow(parent, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(child));
}

TEST_F(WindowTest, PaintIsDeliveredWhileTheWindowIsInvalid) {
    HWND hwnd = Make();
    ShowWindow(hwnd, SW_SHOW);
    Log().clear();
    wintest::Pump();
    EXPECT_EQ(Messages({WM_PAINT}), std::vector<UINT>{WM_PAINT});  // shown: painted once
    Log().clear();
    // The paint just handled has made the window valid, so a second pump finds nothing to deliver.
    wintest::Pump();
    EXPECT_TRUE(Log().empty());
    InvalidateRect(hwnd, nullptr, FALSE);
    // No pump is needed here: UpdateWindow calls the window procedure directly, and marking the
    // window sends no message of its own.
    UpdateWindow(hwnd);  // paints at once
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_PAINT});
}

// A pump that found nothing to paint does not search again until a window is marked: each
// way of marking one after such a pump still brings its WM_PAINT with the next pump.
TEST_F(WindowTest, EachWayOfMarkingAWindowBringsAPaintAfterAnEmptyPump) {
    HWND hwnd = Make();
    HWND child = Make(WS_CHILD, 10, 10, 50, 40, hwnd);
    ShowWindow(hwnd, SW_SHOW);
    ShowWindow(child, SW_SHOW);
    // Works off the paints due from showing both windows, so that the cases start with nothing
    // marked.
    wintest::Pump();
    const struct {
        const char* what;
        std::function<void()> mark;
        HWND painted;
    } cases[] = {
        {"invalidated", [&] { InvalidateRect(hwnd, nullptr, FALSE); }, hwnd},
        {"child invalidated", [&] { InvalidateRect(child, nullptr, FALSE); }, child},
        {"resized", [&] { SetWindowPos(hwnd, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER); },
         hwnd},
        {"shown after being invalidated while hidden",
         [&] {
             // Hiding the child must not bring a paint for the parent either, since the check
             // after the pump covers both windows. The mark made while hidden has to be kept until
             // the child is shown.
             ShowWindow(child, SW_HIDE);
             InvalidateRect(child, nullptr, FALSE);
             wintest::Pump();
             EXPECT_TRUE(Messages({WM_PAINT}).empty());  // hidden: nothing to paint yet
             ShowWindow(child, SW_SHOW);
         },
         child},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log().clear();
        wintest::Pump();
        EXPECT_TRUE(Log().empty());  // nothing to paint: the search comes up empty
        c.mark();
        // Marking may send messages itself, such as those of a resize; they are dropped so that
        // only what the next pump delivers is judged.
        Log().clear();
        wintest::Pump();
        // Exactly one paint may come: marking the child must not repaint its parent, nor the other
        // way round.
        ASSERT_EQ(Messages({WM_PAINT}), std::vector<UINT>{WM_PAINT});
        for (const auto& r : Log()) {
            if (r.message == WM_PAINT) {
                EXPECT_EQ(r.hwnd, c.painted);
            }
        }
    }
}

TEST_F(WindowTest, MetricsComeFromTheScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    // The work area ends at 990 while the screen metric above gives the full 1024, both as set in
    // SetUp.
    EXPECT_EQ(work.bottom, 990);
}

}  // namespace
