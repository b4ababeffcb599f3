// The SDL2 backend on a real display (the test script runs it under Xvfb).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/win/Message.h"
#include "platform/win/MessageBox.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSurface.h"
#include "tests/platform/win/Recorder.h"
#include "tests/platform/win/WindowCloser.h"

// Last: it brings in Xlib, whose macros (None, Bool) clash with the headers above.
#include <SDL_syswm.h>

namespace {

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        hwnd = wintest::MakeWindow(WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 40, 30, 160, 120);
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        wintest::Pump();
        wintest::Log().clear();
    }
    HWND hwnd = nullptr;
};

TEST_F(SdlWindowTest, WindowIsBorderlessHiddenUntilShownAndCaptioned) {
    SDL_Window* native = platform::SdlWindowOf(hwnd);
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(SDL_GetWindowFlags(native) & SDL_WINDOW_BORDERLESS);
    SetWindowTextA(hwnd, "\xC5\xC6\xD7\xC0");  // "牌桌"
    EXPECT_STREQ(SDL_GetWindowTitle(native), "牌桌");
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_FALSE(SDL_GetWindowFlags(native) & SDL_WINDOW_HIDDEN);
    int w = 0, h = 0;
    SDL_GetWindowSize(native, &w, &h);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    SetWindowPos(hwnd, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    SDL_GetWindowSize(native, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
}

TEST_F(SdlWindowTest, SurfacePixelsReachTheWindow) {
    ShowWindow(hwnd, SW_SHOW);
    wintest::Pump();
    platform::WindowSurface surface;
    ASSERT_TRUE(platform::LockWindowSurface(hwnd, surface));
    EXPECT_EQ(surface.width, 160);
    EXPECT_EQ(surface.height, 120);
    for (int y = 0; y < surface.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(surface.pixels) +
                                                     y * surface.pitch);
        for (int x = 0; x < surface.width; ++x) row[x] = x < 80 ? 0xFFFF0000 : 0xFF0000FF;
    }
    const RECT all{0, 0, 160, 120};
    platform::UpdateWindowSurface(hwnd, &all, 1);
    SDL_Surface* s = SDL_GetWindowSurface(platform::SdlWindowOf(hwnd));
    ASSERT_NE(s, nullptr);
    Uint8 r, g, b;
    SDL_GetRGB(static_cast<Uint32*>(s->pixels)[10], s->format, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(b, 0);
    SDL_GetRGB(static_cast<Uint32*>(s->pixels)[100], s->format, &r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(b, 255);
}

TEST_F(SdlWindowTest, CloseRequestBecomesWmClose) {
    ShowWindow(hwnd, SW_SHOW);
    wintest::Pump();
    wintest::Log().clear();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(platform::SdlWindowOf(hwnd));
    SDL_PushEvent(&e);
    wintest::Pump();
    EXPECT_FALSE(IsWindow(hwnd));  // the default procedure destroyed it
}

TEST_F(SdlWindowTest, SdlEventsBecomeWindowMessages) {
    ShowWindow(hwnd, SW_SHOW);
    wintest::Pump();
    const Uint32 id = SDL_GetWindowID(platform::SdlWindowOf(hwnd));
    const auto key = [&](SDL_Keycode sym, SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = id;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    };
    const struct {
        SDL_Keycode sym;
        SDL_Scancode code;
        WPARAM vk;
    } keys[] = {{SDLK_a, SDL_SCANCODE_A, 'A'},
                {SDLK_7, SDL_SCANCODE_7, '7'},
                {SDLK_F4, SDL_SCANCODE_F4, 0x73},
                {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
                {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D},
                {SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
                {SDLK_KP_3, SDL_SCANCODE_KP_3, 0x63},
                {SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E}};
    for (const auto& k : keys) key(k.sym, k.code);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id;
    std::strcpy(text.text.text, "b中");
    SDL_PushEvent(&text);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id;
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);
    wintest::Log().clear();
    wintest::Pump();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const auto& r : wintest::Log())
        if (r.message == WM_KEYDOWN || r.message == WM_CHAR || r.message == WM_IME_CHAR ||
            r.message == WM_MOUSEWHEEL)
            got.emplace_back(r.message, r.message == WM_MOUSEWHEEL ? HIWORD(r.wParam) : r.wParam);
    std::vector<std::pair<UINT, WPARAM>> expected;
    for (const auto& k : keys) {
        expected.emplace_back(WM_KEYDOWN, k.vk);
        if (k.vk == 0x0D) expected.emplace_back(WM_CHAR, 13);  // the pump's translation
    }
    expected.emplace_back(WM_CHAR, 'b');
    expected.emplace_back(WM_IME_CHAR, 0xD6D0);
    expected.emplace_back(WM_MOUSEWHEEL, 0xFF88);  // flipped: one notch toward the user
    EXPECT_EQ(got, expected);
}

}  // namespace

namespace {

// Waits for the thread's messages on the real display; true when the wait ended early.
bool WaitEndsEarly(DWORD timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    const DWORD result = MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs, QS_ALLINPUT);
    const auto took = std::chrono::steady_clock::now() - start;
    return result == WAIT_OBJECT_0 && took < std::chrono::milliseconds(timeoutMs / 2);
}

// A client message of the atom `type` to `target` alone (with the atom `value` as its first
// datum when given), sent from a display connection of its own; false without one. The
// server has sent it on when this returns.
bool SendClientMessage(::Window target, const char* type, const char* value) {
    Display* other = XOpenDisplay(nullptr);
    if (!other) return false;
    SendClientMessageTo(other, target, XInternAtom(other, type, False),
                        {value ? static_cast<long>(XInternAtom(other, value, False)) : 0L});
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}

// The same, sent after 30 ms from another thread.
std::thread SendClientMessageSoon(::Window target, const char* type, const char* value) {
    return std::thread([target, type, value] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        SendClientMessage(target, type, value);
    });
}

// The window shown, with what the display knows of it; fails the test off X11.
SDL_SysWMinfo ShownX11Window(HWND hwnd) {
    ShowWindow(hwnd, SW_SHOW);
    wintest::Pump();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    EXPECT_TRUE(SDL_GetWindowWMInfo(platform::SdlWindowOf(hwnd), &info));
    EXPECT_EQ(info.subsystem, SDL_SYSWM_X11);
    return info;
}

TEST_F(SdlWindowTest, WaitingEndsForAMessageFromAnotherThreadAndForTheDisplay) {
    ShowWindow(hwnd, SW_SHOW);
    wintest::Pump();
    // Nothing waiting: the whole time passes.
    wintest::Pump();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT), WAIT_TIMEOUT);
    // A post and a send from another thread end a long wait at once.
    for (const bool send : {false, true}) {
        std::thread other = wintest::SendOrPostSoon(hwnd, send, send ? WM_USER + 21 : WM_USER + 20);
        EXPECT_TRUE(WaitEndsEarly(20000)) << send;
        wintest::Pump();
        other.join();
    }
    EXPECT_EQ(wintest::Messages({WM_USER + 20, WM_USER + 21}),
              (std::vector<UINT>{WM_USER + 20, WM_USER + 21}));
    // An event from the display ends it too: here one that another connection sends to
    // this window alone (nothing else on the display sees it).
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(platform::SdlWindowOf(hwnd), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    const ::Window target = info.info.x11.window;
    wintest::Pump();
    std::thread sender = SendClientMessageSoon(target, "CLIENT_TEST_PING", nullptr);
    EXPECT_TRUE(WaitEndsEarly(20000));
    sender.join();
    wintest::Pump();
}

// An event that the program's own round trip read in with its reply no longer waits in the
// connection, where poll() would see it, but in the display library's queue: the next wait
// still ends at once (and an idle wait before it, which had nothing to flush, changes
// nothing).
TEST_F(SdlWindowTest, AnEventReadInWithAReplyStillEndsTheNextWait) {
    const SDL_SysWMinfo info = ShownX11Window(hwnd);
    if (HasFailure()) return;
    // An idle wait first, so that the next one would have nothing to flush of its own.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT), WAIT_TIMEOUT);
    ASSERT_TRUE(SendClientMessage(info.info.x11.window, "CLIENT_TEST_PING", nullptr));
    XSync(info.info.x11.display, False);  // the reply, and the event with it
    EXPECT_TRUE(WaitEndsEarly(20000));
    wintest::Pump();
}

// Waits woken by other threads' messages, with nothing from the display, let the pumps
// skip reading the display; an event from the display that follows still ends the next
// wait and arrives with the very next pump.
TEST_F(SdlWindowTest, AfterWakesFromAnotherThreadTheDisplaysNextEventComesWithTheNextPump) {
    const SDL_SysWMinfo info = ShownX11Window(hwnd);
    if (HasFailure()) return;
    for (int i = 0; i < 3; ++i) {
        std::thread other = wintest::SendOrPostSoon(hwnd, false, WM_USER + 30);
        EXPECT_TRUE(WaitEndsEarly(20000)) << i;
        EXPECT_EQ(wintest::Pump(), 1) << i;
        other.join();
    }
    wintest::Log().clear();
    // The window manager's close request.
    std::thread closer =
        SendClientMessageSoon(info.info.x11.window, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
    EXPECT_TRUE(WaitEndsEarly(20000));
    closer.join();
    wintest::Pump();
    EXPECT_EQ(wintest::Messages({WM_CLOSE}), (std::vector<UINT>{WM_CLOSE}));
}

// A box that a timer handler opens runs its own loop: the window's thread pumps nothing
// meanwhile, so the timer does not open a second box and a message posted from another
// thread waits. After the box the posted message arrives once, and the window, minimised
// before the box and restored during it, is restored (its drawing on again); the close
// request made during the box went with the box, as for a window that a box disables.
int g_boxDepth = 0, g_boxMaxDepth = 0, g_boxes = 0, g_boxAnswer = 0;
void OpenBoxOnTimer(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    g_boxMaxDepth = std::max(g_boxMaxDepth, ++g_boxDepth);
    ++g_boxes;
    g_boxAnswer = MessageBoxA(hwnd, "text", "Box", MB_OKCANCEL);
    KillTimer(hwnd, id);
    --g_boxDepth;
}

TEST_F(SdlWindowTest, ABoxFromATimerHandlerHoldsTheQueueAndLosesNoStateChange) {
    const SDL_SysWMinfo info = ShownX11Window(hwnd);
    if (HasFailure()) return;
    const ::Window table = info.info.x11.window;
    const Uint32 tableId = SDL_GetWindowID(platform::SdlWindowOf(hwnd));
    g_boxDepth = g_boxMaxDepth = g_boxes = g_boxAnswer = 0;
    ShowWindow(hwnd, SW_MINIMIZE);
    wintest::Pump();
    const MessageBoxHook lines = SetMessageBoxHook({});  // a real box
    std::thread user([this, table, tableId] {
        if (!WaitForWindowNamed("Box", std::chrono::seconds(20))) return;
        PostMessageA(hwnd, WM_APP + 7, 1, 2);
        SDL_Event restored{};
        restored.type = SDL_WINDOWEVENT;
        restored.window.windowID = tableId;
        restored.window.event = SDL_WINDOWEVENT_RESTORED;
        SDL_PushEvent(&restored);
        SendClientMessage(table, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
        CloseWindowNamed("Box", std::chrono::seconds(20));
    });
    wintest::Log().clear();
    ASSERT_NE(SetTimer(hwnd, 5, 0, OpenBoxOnTimer), 0u);
    const auto restoredSize = [] {
        for (const wintest::Received& r : wintest::Log())
            if (r.message == WM_SIZE && r.wParam == SIZE_RESTORED) return true;
        return false;
    };
    for (int i = 0; i < 400 && (g_boxes == 0 || !restoredSize()); ++i) {  // a bound for a hang
        wintest::Pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    user.join();
    for (int i = 0; i < 5; ++i) wintest::Pump();
    SetMessageBoxHook(lines);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(g_boxMaxDepth, 1);
    EXPECT_EQ(g_boxAnswer, IDCANCEL);
    EXPECT_TRUE(restoredSize());
    EXPECT_EQ(wintest::Messages({WM_APP + 7, WM_CLOSE}), (std::vector<UINT>{WM_APP + 7}));
    EXPECT_TRUE(IsWindow(hwnd));
}

}  // namespace
