// The root's window and frame loop: creation, the loop's pacing and time step, how it
// ends, the resize handling and the window procedure's own answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>

#include "platform/win/Clock.h"
#include "platform/win/Keys.h"
#include "platform/win/Window.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui;

namespace review {
namespace {

class LoopReview : public RootFixture {
protected:
    void SetUp() override {
        RootFixture::SetUp();
        a = Make('a', 20, 20);
        a->recordMoves = false;
        root->AddChild(a, 5, 5);
        Log().clear();
    }
    // Runs the loop until `frames` updates have run; hook runs inside update n (1-based).
    void RunFrames(int frames, DWORD fps, std::function<void(int)> hook = {}, DWORD clear = 0) {
        times.clear();
        steps.clear();
        a->onUpdate = [&, frames, hook](Probe&, float dt) {
            times.push_back(platform::NowMilliseconds());
            steps.push_back(dt);
            const int n = static_cast<int>(times.size());
            if (hook) hook(n);
            if (n == frames) PostQuitMessage(0);
        };
        EXPECT_TRUE(root->Run(0, clear, fps, 1));
        a->onUpdate = nullptr;
    }
    std::vector<std::int64_t> Gaps() const {
        std::vector<std::int64_t> out;
        for (size_t i = 1; i < times.size(); ++i) out.push_back(times[i] - times[i - 1]);
        return out;
    }

    platform::ManualClock clock;
    platform::ScopedTimeSource useClock{&clock};
    Probe* a = nullptr;
    std::vector<std::int64_t> times;
    std::vector<float> steps;
};

TEST_F(LoopReview, FrameRateIsClampedAndFramesStartAtTheirInterval) {
    // Frame k is due k intervals after the loop's start and starts at the first whole
    // millisecond from then: at 30 fps at 34, 67, 100 and 134 ms.
    using Gaps3 = std::vector<std::int64_t>;
    const struct {
        DWORD fps;
        DWORD wantFps;
        Gaps3 gaps;  // ms between the four frames
    } cases[] = {{0, 30, {33, 33, 34}},   {30, 30, {33, 33, 34}},  {60, 60, {17, 16, 17}},
                 {7, 7, {143, 143, 143}}, {1000, 1000, {1, 1, 1}}, {1001, 1000, {1, 1, 1}},
                 {5000, 1000, {1, 1, 1}}};
    TearDown();  // each case makes a root of its own
    for (const auto& c : cases) {
        SetUp();
        RunFrames(4, c.fps);
        EXPECT_EQ(root->GetFps(), c.wantFps) << c.fps;
        EXPECT_EQ(Gaps(), c.gaps) << c.fps;
        EXPECT_NEAR(steps.back(), c.gaps.back() * 0.001, 1e-6) << c.fps;
        TearDown();
    }
    SetUp();
}

TEST_F(LoopReview, TheFrameRateHoldsOverASecond) {
    // 31 frames at 30 fps span exactly one second: the late start of one frame is not
    // carried into the next.
    RunFrames(31, 30);
    ASSERT_EQ(times.size(), 31u);
    EXPECT_EQ(times.back() - times.front(), 1000);
}

TEST_F(LoopReview, LongStallsCountAsOneNormalFrame) {
    const struct {
        std::int64_t stall;
        float dt;
    } cases[] = {{2000, 1.0f / 30}, {201, 1.0f / 30}, {200, 0.2f}, {150, 0.15f}, {0, 0.033f}};
    for (const auto& c : cases) {
        RunFrames(3, 30, [&](int n) {
            if (n == 2) clock.AdvanceMilliseconds(c.stall);
        });
        ASSERT_EQ(steps.size(), 3u);
        EXPECT_NEAR(steps[2], c.dt, 1e-6) << c.stall;
    }
}

TEST_F(LoopReview, EachFrameChecksTheMouseUpdatesAndDrawsUnderTheLock) {
    Mouse(WM_MOUSEMOVE, 10, 10);  // a owns the cursor
    a->recordUpdates = true;
    Log().clear();
    RunFrames(
        2, 30,
        [&](int n) {
            if (n == 1) {
                backend->PointerInside(hwnd, false);
                POINT p{-50, -50};
                ClientToScreen(hwnd, &p);
                backend->SetCursorPosition(p);
            }
        },
        0xFF102030);
    Lines frames;
    for (const std::string& l : LogOf("aP"))
        if (l.rfind("P.Invalidate", 0) != 0) frames.push_back(l);
    // Run first repeats the size (painter sized, tree drawn once), then the frames.
    EXPECT_EQ(frames,
              (Lines{"a.ParentSize(400,300)", "P.Resize(400,300)", "P.Begin(locked)", "P.End(1)",
                     "a.Update", "P.Begin(locked)", "P.Clear(4279246896)", "P.End(1)", "a.Leave",
                     "a.Update", "P.Begin(locked)", "P.Clear(4279246896)", "P.End(1)"}));
    EXPECT_FALSE(root->IsRunning());
}

TEST_F(LoopReview, QuitEndsTheLoopAfterTheCurrentFrame) {
    // Quit arriving while the next frame is already due: that frame still runs. Each frame
    // changes the element, so each one walks the tree.
    int draws = 0;
    RunFrames(100, 30, [&](int n) {
        a->Invalidate(nullptr, false);
        if (n == 2) {
            PostQuitMessage(0);
            clock.AdvanceMilliseconds(40);
        }
    });
    EXPECT_EQ(times.size(), 3u);
    for (const std::string& l : Log()) draws += l.rfind("P.Begin", 0) == 0;
    EXPECT_EQ(draws, 1 + 3);
    // Quit with time to spare: the loop ends before another frame.
    RunFrames(100, 30, [&](int n) {
        if (n == 2) PostQuitMessage(0);
    });
    EXPECT_EQ(times.size(), 2u);
}

TEST_F(LoopReview, ClosingTheWindowEndsTheLoop) {
    Probe* h = Make('h', 1, 1);
    root->AddChild(h, 0, 0);
    root->SetMessageHandler(h);
    Log().clear();
    RunFrames(100, 30, [&](int n) {
        if (n == 2) {
            EXPECT_FALSE(root->Run(0, 0, 30, 1));  // already running
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        }
    });
    EXPECT_EQ(times.size(), 2u);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(root->IsRunning());
    EXPECT_EQ(LogOf("h"), (Lines{"h.ParentSize(400,300)", "h.WindowDestroy"}));
    EXPECT_FALSE(root->Run(0, 0, 30, 1));  // no window any more
}

TEST_F(LoopReview, CreationNamesCentresAndRefusesASecondWindow) {
    EXPECT_EQ(root->Create("again", 10, 10, 0x161, nullptr), nullptr);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(Rect(r), "(440,362,840,662)");  // centred on the 1280 x 1024 screen
    EXPECT_EQ(root->GetRoleHolder(kRoleFocus), root);
    EXPECT_EQ(root->GetRoot(), root);
    // The engine's window class is registered under its name; its procedure passes the
    // messages of a window without a root to the default one.
    HWND plain = CreateWindowExA(0, "QELT'S GAME ENGINE", "plain", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(SendMessageA(plain, WM_ERASEBKGND, 0, 0), 1);
    DestroyWindow(plain);
    LogPainter* const mine = Painted();
    for (const char* title : {"", static_cast<const char*>(nullptr)}) {
        auto* other = new uiRoot(nullptr, LogPainters());
        HWND w = other->Create(title, 100, 50, 0x161, nullptr);
        ASSERT_NE(w, nullptr);
        char text[64] = {};
        GetWindowTextA(w, text, sizeof text);
        EXPECT_STREQ(text, "Unnamed Window.");
        EXPECT_STREQ(other->GetName(), "Unnamed Window.");
        EXPECT_EQ(other->GetWidth(), 100);
        EXPECT_FALSE(IsWindowVisible(w));
        other->Destroy();
        Painted() = mine;
    }
}

// An application that records what the root asks it and answers as told.
class RecordingOwner : public uiRootOwner {
public:
    void OnCreateWindow(const char* caption, WindowInfo& info) override {
        asked.push_back(std::string(caption) + "@" + std::to_string(info.x) + "," +
                        std::to_string(info.y));
        if (place) {
            info.x = 7;
            info.y = 9;
        }
    }
    bool OnCloseQuery(uiRoot* root) override {
        queried = root;
        return allowClose;
    }
    Lines asked;
    bool place = false;
    bool allowClose = false;
    uiRoot* queried = nullptr;
};

TEST_F(LoopReview, TheOwnerPlacesTheWindowAndDecidesItsClosing) {
    // Without a parent the window is centred on the 1280 x 1024 screen (the halves truncated),
    // with one at (0, 0); the application may move it before the window is made.
    const struct {
        int width, height;
        bool withParent, place;
        const char* asked;
        const char* rect;
    } cases[] = {
        {100, 50, false, false, "t@590,487", "(590,487,690,537)"},
        {101, 51, false, false, "t@589,486", "(589,486,690,537)"},
        {100, 50, false, true, "t@590,487", "(7,9,107,59)"},
        {100, 50, true, false, "t@0,0", nullptr},
    };
    LogPainter* const mine = Painted();
    for (const auto& c : cases) {
        RecordingOwner owner;
        owner.place = c.place;
        auto* other = new uiRoot(&owner, LogPainters());
        HWND w = other->Create("t", c.width, c.height, c.withParent ? 0x102 : 0x161,
                               c.withParent ? hwnd : nullptr);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(owner.asked, Lines{c.asked});
        if (c.rect) {
            RECT r;
            GetWindowRect(w, &r);
            EXPECT_EQ(Rect(r), c.rect) << c.asked;
        }
        // Closing asks the application with the root; a refusal keeps the window.
        EXPECT_EQ(SendMessageA(w, WM_CLOSE, 0, 0), 0);
        EXPECT_EQ(owner.queried, other);
        EXPECT_TRUE(IsWindow(w));
        owner.allowClose = true;
        EXPECT_EQ(SendMessageA(w, WM_CLOSE, 0, 0), 0);
        EXPECT_FALSE(IsWindow(w));
        other->Destroy();
        Painted() = mine;
    }
}

// A message handler that notes the thread on which each window message reaches it.
class ThreadNoting : public Probe {
public:
    ThreadNoting() : Probe('t') {}
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 1) {
            threads.push_back(std::this_thread::get_id());
            return 5;
        }
        return Probe::WndProc(message, wParam, lParam);
    }
    std::vector<std::thread::id> threads;
};

TEST_F(LoopReview, MessagesFromAnotherThreadAreHandledOnTheLoopsThread) {
    auto* t = new ThreadNoting;
    t->Create("t", 1, 1, nullptr, nullptr);
    root->AddChild(t, 0, 0);
    root->SetMessageHandler(t);
    // Posted during a frame: the next pump takes it, and the closing ends the loop before
    // another frame is due.
    RunFrames(100, 30, [&](int n) {
        if (n != 1) return;
        std::thread([&] {
            PostMessageA(hwnd, WM_USER + 1, 0, 0);
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        }).join();
    });
    EXPECT_EQ(times.size(), 1u);
    EXPECT_FALSE(IsWindow(hwnd));
    ASSERT_EQ(t->threads.size(), 1u);
    EXPECT_EQ(t->threads[0], std::this_thread::get_id());
}

TEST_F(LoopReview, AMessageSentFromAnotherThreadReachesTheRunningLoop) {
    auto* t = new ThreadNoting;
    t->Create("t", 1, 1, nullptr, nullptr);
    root->AddChild(t, 0, 0);
    root->SetMessageHandler(t);
    // The sender waits for the loop's thread to handle it; the loop ends once the answer
    // came (or after many frames, which fails below).
    std::atomic<LRESULT> answer{0};
    std::thread sender;
    RunFrames(100000, 30, [&](int n) {
        if (n == 1) sender = std::thread([&] { answer = SendMessageA(hwnd, WM_USER + 1, 0, 0); });
        if (answer == 5) PostQuitMessage(0);
    });
    sender.join();
    EXPECT_EQ(answer, 5);
    EXPECT_LT(times.size(), 100000u);
    ASSERT_EQ(t->threads.size(), 1u);
    EXPECT_EQ(t->threads[0], std::this_thread::get_id());
    root->SetMessageHandler(nullptr);
}

TEST_F(LoopReview, SizeMessages) {
    const struct {
        WPARAM type;
        bool visible;
        Lines lines;
    } cases[] = {
        {SIZE_RESTORED,
         true,
         {"P.Redraw(1)", "a.ParentSize(500,400)", "P.Resize(500,400)", "P.Begin(locked)",
          "P.End(1)"}},
        {SIZE_MAXIMIZED,
         true,
         {"P.Redraw(1)", "a.ParentSize(500,400)", "P.Resize(500,400)", "P.Begin(locked)",
          "P.End(1)"}},
        {SIZE_RESTORED,
         false,
         {"a.ParentSize(500,400)", "P.Resize(500,400)", "P.Begin(locked)", "P.End(1)"}},
        {SIZE_MINIMIZED, true, {"P.Redraw(0)"}},
        {3, true, {}},
    };
    TearDown();  // each case makes a root of its own
    for (const auto& c : cases) {
        SetUp();
        if (!c.visible) ShowWindow(hwnd, SW_HIDE);
        Pump();
        Log().clear();
        EXPECT_EQ(SendMessageA(hwnd, WM_SIZE, c.type, MAKELPARAM(500, 400)), 0);
        Lines lines;
        for (const std::string& l : LogOf("aP"))
            if (l.rfind("P.Invalidate", 0) != 0) lines.push_back(l);
        EXPECT_EQ(lines, c.lines) << c.type << c.visible;
        TearDown();
    }
    SetUp();
    Painted()->resizeFails = true;  // a painter that cannot resize draws nothing
    Log().clear();
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    EXPECT_EQ(LogOf("aP"), (Lines{"P.Redraw(1)", "a.ParentSize(300,200)", "P.Resize(300,200)"}));
    EXPECT_FALSE(root->IsResizing());
    EXPECT_TRUE(root->Lock().try_lock());
    root->Lock().unlock();
}

TEST_F(LoopReview, MinimisingStopsRedrawingAndRestoringResizesTheTree) {
    const auto contains = [](const Lines& all, const Lines& part) {
        return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
    };
    ShowWindow(hwnd, SW_MINIMIZE);
    Pump();
    const Lines minimised = LogOf("aP");
    EXPECT_TRUE(contains(minimised, {"P.Redraw(0)"}));
    EXPECT_FALSE(contains(minimised, {"P.Resize(400,300)"}));
    EXPECT_EQ(root->GetWidth(), 400);
    Log().clear();
    ShowWindow(hwnd, SW_RESTORE);
    Pump();
    Lines restored;
    for (const std::string& l : LogOf("aP"))
        if (l.rfind("P.Invalidate", 0) != 0) restored.push_back(l);
    EXPECT_TRUE(contains(restored, {"P.Redraw(1)", "a.ParentSize(400,300)", "P.Resize(400,300)",
                                    "P.Begin(locked)", "P.End(1)"}));
}

TEST_F(LoopReview, WindowProcedureAnswers) {
    const struct {
        UINT message;
        WPARAM wParam;
        LRESULT result;
        Lines lines;
    } cases[] = {
        {WM_ERASEBKGND, 0, 1, {}},       {WM_ACTIVATE, WA_ACTIVE, 0, {}},
        {WM_SETCURSOR, 0, 0, {}},        {WM_SETFOCUS, 0, 0, {"P.InvalidateAll"}},
        {WM_PAINT, 0, 0, {"P.Present"}},
    };
    for (const auto& c : cases) {
        Log().clear();
        EXPECT_EQ(SendMessageA(hwnd, c.message, c.wParam, 0), c.result) << c.message;
        EXPECT_EQ(LogOf("P"), c.lines) << c.message;
    }
    WINDOWPOS pos;
    pos.hwnd = hwnd;
    pos.flags = SWP_HIDEWINDOW;
    Log().clear();
    EXPECT_EQ(SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos)), 0);
    pos.flags = SWP_SHOWWINDOW;
    EXPECT_EQ(SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos)), 0);
    EXPECT_EQ(LogOf("P"), (Lines{"P.Redraw(0)", "P.Redraw(1)"}));
    // Alt+F4 does not close the window (the default handling would ask it to close).
    EXPECT_EQ(SendMessageA(hwnd, WM_SYSKEYDOWN, VK_F4, 0), 0);
    Pump();
    EXPECT_TRUE(IsWindow(hwnd));
}

}  // namespace
}  // namespace review
