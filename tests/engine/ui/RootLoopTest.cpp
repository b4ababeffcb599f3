// The root's window, its message handling and the frame loop's pacing and time step.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/win/Clock.h"
#include "platform/win/Keys.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "tests/engine/ui/UiFixture.h"

using namespace gfx;
using namespace ui;

using namespace uitest;
using Strings = std::vector<std::string>;

namespace {

class TestApp : public uiRootOwner {
public:
    void OnCreateWindow(const char* caption, WindowInfo& info) override {
        created = caption;
        if (placeAt) {
            info.x = 7;
            info.y = 9;
        }
    }
    bool OnCloseQuery(uiRoot*) override {
        ++closeQueries;
        return allowClose;
    }
    std::string created;
    bool placeAt = false;
    bool allowClose = true;
    int closeQueries = 0;
};

class RootWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &platform::HeadlessBackend::Install();
        ClearCalls();
    }
    void TearDown() override {
        uiRoot::DestroyAllWindows();
        for (uiRoot* r : spare) r->Destroy();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        ClearCalls();
    }
    platform::HeadlessBackend* backend = nullptr;
    std::vector<uiRoot*> spare;  // roots whose creation failed
};

TEST_F(RootWindowTest, CreateNamesCentresAndRefusesASecondWindow) {
    TestApp app;
    auto* root = new uiRoot(&app, uitest::FakePainters());
    HWND hwnd = root->Create("", 400, 300, 0x161, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_STREQ(root->GetName(), "Unnamed Window.");
    EXPECT_EQ(app.created, "Unnamed Window.");
    EXPECT_EQ(backend->State(hwnd)->title, "Unnamed Window.");
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, (1280 - 400) / 2);
    EXPECT_EQ(r.top, (1024 - 300) / 2);
    EXPECT_EQ(root->GetWidth(), 400);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(root->GetRoleHolder(kRoleFocus), root);
    EXPECT_EQ(uiRoot::FromWindow(hwnd), root);
    EXPECT_EQ(root->Create("again", 10, 10, 0x161, nullptr), nullptr);

    TestApp placing;
    placing.placeAt = true;
    auto* second = new uiRoot(&placing, uitest::FakePainters());
    HWND other = second->Create("second", 100, 100, 0x161, nullptr);
    GetWindowRect(other, &r);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 9);
}

TEST_F(RootWindowTest, CreationFailsWithoutAPainter) {
    static constexpr uiRoot::PainterFactory kNone{
        [](HWND, int, int) -> Painter* { return nullptr; }, [](Painter**) {}};
    auto* root = new uiRoot(nullptr, &kNone);
    spare.push_back(root);
    EXPECT_EQ(root->Create("x", 10, 10, 0x161, nullptr), nullptr);
    EXPECT_EQ(uiRoot::FromWindow(root->GetWindow()), nullptr);
    // The window remains; without a painter the loop returns at once.
    EXPECT_TRUE(root->Run(0, 0, 30, 1));
    EXPECT_FALSE(root->IsRunning());
    // Given up by deleting it: its window goes with it.
    const HWND window = root->GetWindow();
    ASSERT_TRUE(IsWindow(window));
    spare.clear();
    delete root;
    EXPECT_FALSE(IsWindow(window));
}

class RootMessageTest : public uitest::RootTest {};

class LoopTest : public uitest::RootTest {
protected:
    platform::ManualClock clock;
    platform::ScopedTimeSource useClock{&clock};

    // Runs the loop until the element has been updated `frames` times; returns the steps.
    std::vector<float> RunFrames(int frames, DWORD fps,
                                 std::function<void(int)> atFrame = nullptr) {
        std::vector<float> steps;
        RecordingElement* e = Make("ticker");
        e->onUpdate = [&, frames](RecordingElement&, float dt) {
            steps.push_back(dt);
            if (atFrame) atFrame(static_cast<int>(steps.size()));
            if (static_cast<int>(steps.size()) == frames) PostQuitMessage(0);
        };
        root->AddChild(e, 0, 0);
        EXPECT_TRUE(root->Run(0, 0, fps, 1));
        return steps;
    }
};

TEST_F(LoopTest, PacesFramesAndCapsTheTimeStep) {
    const std::vector<float> steps = RunFrames(6, 0, [&](int frame) {
        if (frame == 2) clock.AdvanceMilliseconds(2000);  // a stall
        if (frame == 4) clock.AdvanceMilliseconds(200);   // exactly the cap
    });
    EXPECT_EQ(root->GetFps(), 30u);
    ASSERT_EQ(steps.size(), 6u);
    // Frames are due at whole intervals (33.3 ms) and start at the first millisecond after.
    EXPECT_NEAR(steps[0], 0.034f, 1e-6);     // at 34 ms
    EXPECT_NEAR(steps[1], 0.033f, 1e-6);     // at 67 ms
    EXPECT_NEAR(steps[2], 1.0f / 30, 1e-6);  // the stall counts as one normal frame
    EXPECT_NEAR(steps[3], 0.034f, 1e-6);
    EXPECT_FLOAT_EQ(steps[4], 0.2f);  // 0.2 s stays
    EXPECT_FALSE(root->IsRunning());
}

// The loop on the real clock at one frame a second: between frames it waits, and a call
// sent from another thread is run in that wait, not at the next frame.
class WaitingLoopTest : public uitest::RootTest {};

TEST_F(WaitingLoopTest, AMessageFromAnotherThreadIsHandledBeforeTheNextFrame) {
    int frames = 0;
    int framesWhenRun = -1;
    std::thread sender;
    std::chrono::steady_clock::time_point firstFrame;
    RecordingElement* e = Make("ticker");
    e->onUpdate = [&](RecordingElement&, float) {
        if (++frames != 1) return;
        firstFrame = std::chrono::steady_clock::now();
        sender = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            platform::RunOnWindowThread(hwnd, [&] {
                framesWhenRun = frames;
                PostQuitMessage(0);
            });
        });
    };
    root->AddChild(e, 0, 0);
    EXPECT_TRUE(root->Run(0, 0, 1, 1));
    const auto took = std::chrono::steady_clock::now() - firstFrame;
    sender.join();
    EXPECT_EQ(framesWhenRun, 1);
    EXPECT_EQ(frames, 1);  // the quit ended the wait; no frame was due yet
    EXPECT_LT(took, std::chrono::milliseconds(900));
}

TEST_F(LoopTest, FrameRateIsLimitedToAThousand) {
    const std::vector<float> steps = RunFrames(3, 5000);
    EXPECT_EQ(root->GetFps(), 1000u);
    for (float s : steps) EXPECT_NEAR(s, 0.001f, 1e-6);
}

TEST_F(LoopTest, QuitEndsTheLoopAfterTheCurrentFrameIsDrawn) {
    RunFrames(3, 30, [&](int) { root->Invalidate(nullptr, false); });
    // The run's first redraw, then one scene per frame that changed, the last one included.
    int scenes = 0;
    for (const std::string& c : CallsOf("painter:"))
        if (c == "BeginScene") ++scenes;
    EXPECT_EQ(scenes, 1 + 3);
    EXPECT_GT(CurrentPainter()->drawnUnderLock, 3);
}

// A frame walks the tree only when the drawing can have changed since the last walk began:
// an element marked, moved, hidden or added, a picture's frame changed, the painter made dirty,
// or a redraw asked for by time. The walk's own dirty rectangles are replayed in its frame and
// call for no further walk.
TEST_F(LoopTest, WalksOnlyTheFramesInWhichTheDrawingCanChange) {
    RecordingElement* e = Make("pictured", 10, 10);
    e->Attributes().animation = MakePicture({RECT{0, 0, 10, 10}, RECT{0, 0, 12, 12}}, 12, 12);
    root->AddChild(e, 5, 5);
    const RECT spot{50, 50, 60, 60};
    const struct {
        const char* change;
        std::function<void()> make;
        bool walks;
    } frames[] = {
        {"none (the first frame)", [] {}, true},
        {"none", [] {}, false},
        {"the element marked", [&] { e->Invalidate(nullptr, false); }, true},
        {"none (after a walk that made rectangles dirty)", [] {}, false},
        {"the element moved", [&] { e->MoveTo(20, 20); }, true},
        {"its picture's next frame", [&] { e->GetAnimation()->SetFrame(1, true, false); }, true},
        {"the same frame again", [&] { e->GetAnimation()->SetFrame(1, true, false); }, false},
        {"the element hidden", [&] { e->Show(false); }, true},
        {"hidden again", [&] { e->Show(false); }, false},
        {"the painter made dirty", [&] { CurrentPainter()->Invalidate(&spot); }, true},
        {"a redraw asked for in 50 ms", [&] { root->RedrawAt(platform::NowMilliseconds() + 50); },
         false},
        {"none, 33 ms on", [] {}, false},
        {"none, 67 ms on", [] {}, true},
        {"none", [] {}, false},
        {"a child added", [&] { e->AddChild(Make("child"), 0, 0); }, true},
        {"a redraw asked for the next frame", [&] { root->RedrawAt(0); }, true},
        {"none", [] {}, false},
    };
    const int count = static_cast<int>(std::size(frames));
    std::vector<std::uint64_t> leftOut;  // before each frame's update
    RunFrames(count + 1, 30, [&](int n) {
        leftOut.push_back(root->LeftOutWalks());
        if (n <= count) frames[n - 1].make();
    });
    ASSERT_EQ(leftOut.size(), static_cast<std::size_t>(count + 1));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(leftOut[i + 1] == leftOut[i], frames[i].walks)
            << "frame " << i + 1 << ": " << frames[i].change;
}

TEST_F(LoopTest, RunRefusesWithoutWindowOrWhileRunning) {
    auto* idle = new uiRoot(nullptr, uitest::FakePainters());
    EXPECT_FALSE(idle->Run(0, 0, 30, 1));
    delete idle;
    bool nested = true;
    RunFrames(1, 30, [&](int) { nested = root->Run(0, 0, 30, 1); });
    EXPECT_FALSE(nested);
}

TEST_F(LoopTest, ThreadedModeRunsTheLoopOnItsOwnThread) {
    std::atomic<int> updates{0};
    std::thread::id loopThread;
    RecordingElement* e = Make("ticker");
    e->onUpdate = [&](RecordingElement&, float) {
        loopThread = std::this_thread::get_id();
        if (++updates == 3) PostQuitMessage(0);  // the loop thread's own queue
    };
    root->AddChild(e, 0, 0);
    ASSERT_TRUE(root->Run(1, 0, 30, 1));
    while (root->IsRunning()) std::this_thread::yield();
    EXPECT_EQ(updates, 3);
    EXPECT_NE(loopThread, std::this_thread::get_id());
    root->Destroy();  // waits for the loop's end
    root = nullptr;
}

TEST_F(LoopTest, ClosingAsksTheApplicationAndEndsTheLoop) {
    TestApp app;
    root->Destroy();
    root = new uiRoot(&app, uitest::FakePainters());
    hwnd = root->Create("closing", 200, 100, 0x161, nullptr);
    uitest::CurrentPainter()->root = root;
    RecordingElement* handler = Make("handler");
    root->AddChild(handler, 0, 0);
    root->SetMessageHandler(handler);
    app.allowClose = false;
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.closeQueries, 1);
    EXPECT_TRUE(IsWindow(hwnd));
    app.allowClose = true;
    int frames = 0;
    handler->onUpdate = [&](RecordingElement&, float) {
        if (++frames == 2) PostMessageA(hwnd, WM_CLOSE, 0, 0);
    };
    EXPECT_TRUE(root->Run(0, 0, 30, 1));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(frames, 2);  // no frame follows the one that closed the window
}

TEST_F(RootMessageTest, AltF4NeverReachesTheElementsButOtherSystemKeysDo) {
    RecordingElement* k = Make("k");
    root->AddChild(k, 0, 0);
    root->SetKeyboardControl(k);
    ClearCalls();
    SendMessageA(hwnd, WM_SYSKEYDOWN, VK_F4, 1 << 29);
    SendMessageA(hwnd, WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
    SendMessageA(hwnd, WM_SYSKEYDOWN, 'X', 1 << 29);
    SendMessageA(hwnd, WM_SYSKEYUP, 'X', 1 << 29);
    EXPECT_EQ(CallsOf("k:"), (Strings{"SysKey(88,1)", "SysKey(88,0)"}));
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(RootMessageTest, MinimisingStopsRedrawingAndRestoringResizesAndRedraws) {
    root->SetSize(0, 0);
    ClearCalls();
    ShowWindow(hwnd, SW_MINIMIZE);  // also deactivates: the focus loss repaints later
    EXPECT_EQ(CallsOf("painter:"), (Strings{"SetRedraw(0)", "InvalidateAll"}));
    ClearCalls();
    const int locked = CurrentPainter()->drawnUnderLock;
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_EQ(CallsOf("painter:"), (Strings{"SetRedraw(1)", "Resize(400,300)", "BeginScene",
                                            "EndScene(1)", "InvalidateAll"}));
    EXPECT_EQ(CurrentPainter()->drawnUnderLock, locked + 1);
    ClearCalls();
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_EQ(CallsOf("painter:"), (Strings{"SetRedraw(0)", "InvalidateAll"}));
    ClearCalls();
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_EQ(CallsOf("painter:"), (Strings{"SetRedraw(1)", "InvalidateAll"}));
}

TEST_F(RootMessageTest, ResizeRedrawsAtTheNewSizeAndPaintPresents) {
    RecordingElement* child = Make("child");
    root->AddChild(child, 0, 0);
    ClearCalls();
    root->SetWindowRect(0, 0, 640, 480, true, true);
    EXPECT_EQ(root->GetWidth(), 640);
    EXPECT_EQ(CallsOf("child:"), Strings{"OnParentSize(640,480)"});
    EXPECT_EQ(CallsOf("painter:"),
              (Strings{"SetRedraw(1)", "Resize(640,480)", "BeginScene", "EndScene(1)"}));
    ClearCalls();
    CurrentPainter()->resizeFails = true;
    root->SetWindowRect(0, 0, 500, 400, true, true);
    EXPECT_EQ(CallsOf("painter:"), (Strings{"SetRedraw(1)", "Resize(500,400)"}));  // not drawn
    ClearCalls();
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_EQ(CallsOf("painter:"), Strings{"Present"});
}

}  // namespace
