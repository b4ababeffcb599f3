// The application base over the real engine: engine start, resource manager and the main
// window's root on the headless window backend, with pictures read from a scratch program
// directory.
#include "engine/app/BaseApp.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/gfx/Painter.h"
#include "engine/res/ResourceManager.h"
#include "engine/ui/uiRoot.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "tests/engine/core/TestSupport.h"

using namespace core;
using namespace res;
using namespace ui;
using namespace app;

namespace {

using Calls = std::vector<std::string>;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A 1 x 1 picture: a 24-bit bottom-up BMP.
std::string OnePixelBmp() {
    // The header is 14 bytes of file header and 40 of picture header, so the pixels start at 54;
    // with one padded row of 4 bytes the whole file is 58.
    std::string bmp = {'B', 'M'};
    auto put32 = [&bmp](std::uint32_t v) {
        // Bytes go out lowest first, as the format requires on any host: 58 becomes 3A 00 00 00.
        for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto put16 = [&bmp](std::uint16_t v) {
        bmp.push_back(static_cast<char>(v));
        bmp.push_back(static_cast<char>(v >> 8));
    };
    put32(58);  // file size
    put32(0);
    put32(54);  // pixel offset
    put32(40);  // header size
    put32(1);   // width
    put32(1);   // height
    put16(1);   // planes
    put16(24);  // bits per pixel
    put32(0);   // no compression
    put32(4);   // image size
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    // The explicit length keeps the final zero, which a plain C string would drop. It is the
    // padding that brings the row of three colour bytes up to a multiple of four.
    bmp += std::string("\x10\x20\x30\x00", 4);
    return bmp;
}

// An element that notes each time the tree is drawn.
class DrawProbe : public GUI {
public:
    // The list is held by reference, so draws land in it between the hooks' own entries. The list
    // must outlive the probe.
    explicit DrawProbe(Calls& calls) : calls_(calls) {}
    bool OnDraw(int x, int y, int width, int height) override {
        // Switching recording off only stops the notes; the base still draws the element.
        if (recording) calls_.push_back("Draw");
        return GUI::OnDraw(x, y, width, height);
    }
    bool recording = true;

private:
    Calls& calls_;
};

// An application whose hooks answer as configured and record their calls, with the
// manager's pending count and the window's visibility where they tell the order of the
// steps between them.
class TestApp : public BaseApp {
public:
    // Each flag is the answer of the hook of that name. All start as true, so a test sets only the
    // hook that should refuse.
    bool init = true, exit = true, loadResource = true, frameworkResources = true,
         initFramework = true, ready = true;
    bool quitWhileBuilding = false;  // posts the quit message after the first step
    bool destroyWhenReady = false;   // the window is gone before the root would run
    // Null loads nothing and leaves no picture pending. It has to be set before Init, which is
    // where OnLoadResource reads it.
    const char* description = nullptr;
    // Holds hooks, notices and draws in one sequence, so a comparison checks their order across
    // kinds; progress holds just the stage and percent pairs.
    Calls calls;
    Calls progress;

    bool OnInit() override { return Note("OnInit", init); }
    bool OnExit() override { return Note("OnExit", exit); }
    bool OnLoadResource() override {
        // The manager already exists when Init calls this hook. Loading a description only queues
        // its pictures: with three of them, three are still pending when Run starts building.
        if (description)
            GetResourceManager()->LoadDescription(
                description, static_cast<int>(std::strlen(description)), nullptr, false);
        return Note("OnLoadResource", loadResource);
    }
    bool OnLoadFrameworkResources(uiRoot* root) override {
        // The probe is deleted here only if Create or AddChild fails, and probe_ then stays null,
        // which OnFrameworkReady checks for.
        auto* probe = new DrawProbe(calls);
        if (probe->Create("probe", 10, 10, nullptr, nullptr) && root->AddChild(probe, 0, 0))
            probe_ = probe;
        else
            delete probe;
        return Note("OnLoadFrameworkResources", frameworkResources);
    }
    bool OnInitFramework(uiRoot*) override { return Note("OnInitFramework", initFramework); }
    bool OnFrameworkReady(uiRoot* root) override {
        // The loop that follows ends at its first look at the queue; its frames are not
        // the application base's.
        PostQuitMessage(0);
        // Frames drawn by the loop would otherwise add "Draw" entries after the last hook and
        // break the exact comparisons of calls.
        if (probe_) probe_->recording = false;
        if (destroyWhenReady) DestroyWindow(root->GetWindow());
        return Note("OnFrameworkReady", ready);
    }
    void OnProgress(uiRoot* root, int stage, int percent) override {
        // One notice gives two entries, for example "2:33" here and "OnProgress pending 2 shown"
        // in calls. The pending count is read during the notice, so it tells whether the step's
        // picture was loaded before or after it.
        progress.push_back(std::to_string(stage) + ":" + std::to_string(percent));
        calls.push_back("OnProgress pending " +
                        std::to_string(GetResourceManager()->GetPendingCount()) +
                        (IsWindowVisible(root->GetWindow()) ? " shown" : " hidden"));
        if (quitWhileBuilding && stage == kProgressStep) PostQuitMessage(0);
    }

private:
    // The name is noted before the answer is given, so a hook that refuses still appears in the
    // list.
    bool Note(const char* hook, bool result) {
        calls.push_back(hook);
        return result;
    }
    DrawProbe* probe_ = nullptr;
};

// The engine starts once in a process (its resource manager is not made again after its
// release), so a table's cases each run in a child process of their own.
// The child's failures are collected and written to its standard error, which the parent
// shows when the child does not end with 0.
template <class Body>
void InChildProcess(Body body) {
    // The fast style forks without running the test program again, so the child keeps the captured
    // locals and the fixture as they stand at this point.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child leaves through std::exit inside the statement, so it never comes back into the
    // test and the fixture's TearDown does not run there. The empty pattern accepts any error
    // output; only the exit code decides.
    EXPECT_EXIT(
        {
            testing::TestPartResultArray results;
            {
                testing::ScopedFakeTestPartResultReporter reporter(
                    testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
                body();
            }
            int failures = 0;
            for (int i = 0; i < results.size(); ++i) {
                // The reporter has gone out of scope by now, so the array is complete. An ASSERT
                // that fails in the body only returns from the body; its failure is still counted
                // here.
                const testing::TestPartResult& r = results.GetTestPartResult(i);
                if (!r.failed()) continue;
                ++failures;
                std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "",
                             r.line_number(), r.message());
            }
            std::exit(failures ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

// Gives each test a headless backend, a scratch program directory with three pictures and an
// application that is not yet initialized. Tests start the engine themselves, and TearDown
// releases whatever they leave.
class BaseAppTest : public testing::Test {
protected:
    void SetUp() override {
        backend_ = &platform::HeadlessBackend::Install();
        // The program path settles both the directory and the log's name: Game.exe gives
        // Game~0.log beside the pictures.
        SetProgramFilePath(dir / "Game.exe");
        WriteFile(dir / "a.bmp", OnePixelBmp());
        WriteFile(dir / "b.bmp", OnePixelBmp());
        WriteFile(dir / "c.bmp", OnePixelBmp());
    }
    void TearDown() override {
        // These releases also run after a test that has already called Exit, so each of them must
        // accept that nothing is left.
        uiRoot::DestroyAllWindows();
        DestroyResourceManager();
        EngineShutdown(nullptr);
        MSG msg;
        // A quit message that no loop has taken would stay in the thread's queue and end the loop
        // of a later test at once.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        SetWorkDirectory("");
        SetProgramFilePath("");
    }
    // Starts the engine with its log and no media, as Init does.
    static bool Start(TestApp& app) { return app.Init(nullptr, &kNoMedia, "banner"); }
    std::string LogText() const { return ReadFile(dir / "Game~0.log"); }
    // The match runs from the end of the line's prefix to its line break, so the whole text must
    // agree, not just its beginning. The file is read again on each call and so includes lines
    // written a moment ago.
    bool Logged(const std::string& line) const {
        return LogText().find("] " + line + "\r\n") != std::string::npos;
    }
    HWND MakeWindow(TestApp& app) {
        return app.CreateFramework("Caption", 400, 300, 0x161, nullptr);
    }

    static constexpr EngineInitParams kNoMedia{};
    testing_support::ScratchDir dir;
    platform::HeadlessBackend* backend_ = nullptr;
    // As a member it is destroyed after TearDown has closed the windows, so a probe still in a
    // tree never refers to a lost list.
    TestApp app;
};

constexpr char kThreePictures[] = R"(<resources><texture resname="a" filename="a.bmp"/>
    <texture resname="b" filename="b.bmp"/><texture resname="c" filename="c.bmp"/></resources>)";
// SetUp writes no none.bmp, so the first step succeeds and the second fails.
constexpr char kSecondMissing[] = R"(<resources><texture resname="a" filename="a.bmp"/>
    <texture resname="b" filename="none.bmp"/></resources>)";
constexpr char kTwoPictures[] = R"(<resources><texture resname="a" filename="a.bmp"/>
    <texture resname="b" filename="b.bmp"/></resources>)";

// An empty banner selects the default one, and a missing input-method module is logged without
// making Init fail.
TEST_F(BaseAppTest, InitRunsTheStepsInOrderWithTheDefaultBanner) {
    EXPECT_TRUE(app.Init(nullptr, &kNoMedia, ""));
    EXPECT_EQ(app.calls, (Calls{"OnLoadResource", "OnInit"}));
    const std::string log = LogText();
    // Engine start (banner, version), the manager made before the hook, then the
    // input-method module, which is not beside the test program.
    EXPECT_LT(log.find("] QELT'S GAME ENGINE.\r\n"), log.find("] Version: 2.6.1016\r\n"));
    EXPECT_LT(log.find("] Version: 2.6.1016\r\n"), log.find("] Can't load input method module!"));
    EXPECT_NE(GetResourceManager(), nullptr);
}

// A row without a last call is a start that fails before any hook runs; the others name the hook
// after which nothing more may be called.
TEST_F(BaseAppTest, InitFailuresStopWithTheirLogLines) {
    const struct {
        const char* name;
        void (*arrange)(TestApp&, const std::string& dir);
        bool result;
        const char* line;      // logged, or none
        const char* lastCall;  // or none
    } cases[] = {
        {"engine", [](TestApp&, const std::string& d) { SetProgramFilePath(d + "/gone/Game.exe"); },
         false, nullptr, nullptr},
        {"resources", [](TestApp& a, const std::string&) { a.loadResource = false; }, false,
         "Can't load global resources!", "OnLoadResource"},
        {"ime", [](TestApp&, const std::string&) {}, true, "Can't load input method module!",
         "OnInit"},
        {"oninit", [](TestApp& a, const std::string&) { a.init = false; }, false, nullptr,
         "OnInit"},
    };
    testing_support::BoxRecorder boxes;  // the log that cannot be made says so in a box
    for (const auto& c : cases)
        InChildProcess([&] {
            TestApp a;
            // This must come before Init, which reads both the hook answers and the program path.
            c.arrange(a, dir.Path());
            std::remove((dir / "Game~0.log").c_str());  // each case's start writes its own
            const std::string before = LogText();
            EXPECT_EQ(a.Init(nullptr, &kNoMedia, "banner"), c.result) << c.name;
            // A hook was reached, so the engine did start and its banner must be in the log. In
            // the "engine" row no log could be made and there is no banner to look for.
            if (c.lastCall) {
                ASSERT_FALSE(a.calls.empty()) << c.name;
                EXPECT_EQ(a.calls.back(), c.lastCall) << c.name;
                EXPECT_NE(LogText().find("] banner\r\n", before.size()), std::string::npos)
                    << c.name;
            } else {
                EXPECT_TRUE(a.calls.empty()) << c.name;
            }
            // Cutting off the earlier text leaves only what this Init wrote.
            const std::string added = LogText().substr(before.size());
            if (c.line) {
                EXPECT_NE(added.find(std::string("] ") + c.line), std::string::npos) << c.name;
            }
            // The manager is made in every row that gets that far, so this line would mean that a
            // different step failed than the one arranged.
            EXPECT_EQ(added.find("Can't create resource manager!"), std::string::npos) << c.name;
            a.Exit(nullptr);
        });
}

TEST_F(BaseAppTest, CreateFrameworkDropsAnInvalidParentAndCleansUpAFailedRoot) {
    ASSERT_TRUE(Start(app));
    // An arbitrary value that the backend has not handed out as a window.
    const HWND notAWindow = reinterpret_cast<HWND>(0x300);
    HWND window = app.CreateFramework("Caption", 1024, 768, 0x161, notAWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Logged("Parent window handle is invalid!"));
    // The bad parent is dropped rather than refused: the window is made all the same, at top
    // level.
    EXPECT_EQ(GetParent(window), nullptr);
    EXPECT_EQ(backend_->State(window)->title, "Caption");
    EXPECT_NE(uiRoot::FromWindow(window), nullptr);
    EXPECT_FALSE(IsWindowVisible(window));

    // A valid parent is kept, which shows that the check above does not simply discard every
    // parent.
    HWND child = app.CreateFramework("Child", 10, 10, 0x002, window);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), window);

    // A root whose window cannot be made is deleted again.
    backend_->FailNextWindow();
    EXPECT_EQ(app.CreateFramework("Caption", 10, 10, 0, nullptr), nullptr);
    EXPECT_TRUE(Logged("Can't create window Caption!"));
    EXPECT_TRUE(Logged("Can't create framework interfaces!"));
    // The failed attempt leaves the earlier window as it was.
    EXPECT_EQ(backend_->State(window)->title, "Caption");
}

TEST_F(BaseAppTest, RunWithoutPendingResourcesShowsOnlyWhenReady) {
    ASSERT_TRUE(Start(app));
    HWND window = MakeWindow(app);
    ASSERT_NE(window, nullptr);
    // The fourth argument, 30, reaches the root as its frame rate, as GetFps shows below.
    EXPECT_TRUE(app.Run(window, 0, 0, 30, 1));
    EXPECT_EQ(app.calls, (Calls{"OnLoadResource", "OnInit", "OnLoadFrameworkResources",
                                "OnInitFramework", "OnFrameworkReady"}));
    // With nothing pending the building stage is skipped, including its opening and closing
    // notices.
    EXPECT_TRUE(app.progress.empty());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(uiRoot::FromWindow(window)->GetFps(), 30u);
    EXPECT_TRUE(app.CloseFramework(window));

    // Not ready: the window stays hidden; the loop's result is Run's.
    TestApp other;
    other.ready = false;
    other.destroyWhenReady = true;
    HWND second = MakeWindow(other);
    ASSERT_NE(second, nullptr);
    // The window was destroyed in OnFrameworkReady, so the loop has nothing to run on and its
    // false is passed on.
    EXPECT_FALSE(other.Run(second, 1, 7, 60, 2));
    // Init was never called on this application, so its two hooks are absent; it works on the
    // engine that the first one started.
    EXPECT_EQ(other.calls,
              (Calls{"OnLoadFrameworkResources", "OnInitFramework", "OnFrameworkReady"}));
}

TEST_F(BaseAppTest, RunBuildsPendingResourcesWithProgress) {
    app.description = kThreePictures;
    ASSERT_TRUE(Start(app));
    HWND window = MakeWindow(app);
    ASSERT_NE(window, nullptr);
    // Drops the hooks that Init called, so that the list below holds only those of Run.
    app.calls.clear();
    EXPECT_TRUE(app.Run(window, 0, 0, 30, 1));
    // The percentage is whole-number division of the pictures done: 1 of 3 gives 33, 2 give 66 and
    // 3 give 100. The opening and closing notices carry their own stages, 0 and 1, with percent 0.
    EXPECT_EQ(app.progress, (Calls{"0:0", "2:33", "2:66", "2:100", "1:0"}));
    // Shown before the first notice; each step loads one picture, then the tree is drawn.
    EXPECT_EQ(app.calls,
              (Calls{"OnLoadFrameworkResources", "OnProgress pending 3 shown",
                     "OnProgress pending 2 shown", "Draw", "OnProgress pending 1 shown", "Draw",
                     "OnProgress pending 0 shown", "Draw", "OnProgress pending 0 shown",
                     "OnInitFramework", "OnFrameworkReady"}));
}

// The rows follow the order of Run's steps. A quit during building is the one early end that
// counts as success, and like the bad handle it logs nothing.
TEST_F(BaseAppTest, RunStopsEarly) {
    const struct {
        const char* name;
        void (*arrange)(TestApp&);
        bool makeWindow;
        bool result;
        const char* line;  // logged, or none
    } cases[] = {
        {"not a window", [](TestApp&) {}, false, false, nullptr},
        {"framework resources", [](TestApp& a) { a.frameworkResources = false; }, true, false,
         "Can't load framework resources!"},
        {"step fails", [](TestApp& a) { a.description = kSecondMissing; }, true, false,
         "Can't build framework resources!"},
        {"quit while building",
         [](TestApp& a) {
             a.description = kTwoPictures;
             a.quitWhileBuilding = true;
         },
         true, true, nullptr},
        {"framework", [](TestApp& a) { a.initFramework = false; }, true, false,
         "Can't initialize framework!"},
    };
    for (const auto& c : cases)
        InChildProcess([&] {
            TestApp a;
            // The description must be in place before Start, because its pictures are queued
            // during Init.
            c.arrange(a);
            ASSERT_TRUE(Start(a)) << c.name;
            HWND window = c.makeWindow ? MakeWindow(a) : reinterpret_cast<HWND>(0x300);
            ASSERT_NE(window, nullptr) << c.name;
            a.calls.clear();
            const std::string before = LogText();
            EXPECT_EQ(a.Run(window, 0, 0, 30, 1), c.result) << c.name;
            // No row may get as far as OnFrameworkReady. OnInitFramework may appear only in the
            // "framework" row, where that hook is itself the one that refuses.
            for (const auto& call : a.calls) {
                EXPECT_NE(call, "OnFrameworkReady") << c.name;
                if (std::string(c.name) != "framework") {
                    EXPECT_NE(call, "OnInitFramework") << c.name;
                }
            }
            const std::string added = LogText().substr(before.size());
            if (c.line) {
                EXPECT_NE(added.find(std::string("] ") + c.line), std::string::npos) << c.name;
            } else {
                EXPECT_EQ(added, "") << c.name;
            }
            a.Exit(nullptr);
        });
}

TEST_F(BaseAppTest, RunOnARunningWindowReturnsAtOnceAndCallsNoHook) {
    ASSERT_TRUE(Start(app));
    HWND window = MakeWindow(app);
    ASSERT_NE(window, nullptr);
    uiRoot* root = uiRoot::FromWindow(window);
    // The root is started directly, so its loop is already running when the application's Run is
    // called on the same window.
    ASSERT_TRUE(root->Run(1, 0, 30, 1));  // the loop on a thread of its own
    app.calls.clear();
    // An already running window counts as success, not as an error.
    EXPECT_TRUE(app.Run(window, 0, 0, 30, 1));
    EXPECT_TRUE(app.calls.empty());
    EXPECT_TRUE(app.CloseFramework(window));
}

// Null and empty both select the default release text; any other text is logged as given.
TEST_F(BaseAppTest, ExitShutsDownInOrderWithTheReleaseText) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{nullptr, "Successful release."}, {"", "Successful release."}, {"Bye.", "Bye."}};
    for (const auto& c : cases)
        InChildProcess([&] {
            TestApp a;
            ASSERT_TRUE(Start(a));
            HWND window = MakeWindow(a);
            ASSERT_NE(window, nullptr);
            a.calls.clear();
            a.Exit(c.text);
            EXPECT_EQ(a.calls, (Calls{"OnExit"}));
            // Windows, manager and engine are gone; the text is the log's last line.
            EXPECT_FALSE(IsWindow(window));
            EXPECT_EQ(uiRoot::FromWindow(window), nullptr);
            EXPECT_EQ(GetLogger(), nullptr);
            const std::string log = LogText();
            const std::string last = std::string("] ") + c.expected + "\r\n";
            EXPECT_NE(log.find(last), std::string::npos) << log;
            // The search starts one past the "]" of the last expected line, so it can only find
            // the prefix of a later line. If the expected line were missing, npos + 1 wraps to 0
            // and the whole log would be searched.
            EXPECT_EQ(log.find("] ", log.rfind(last) + 1), std::string::npos) << log;
        });
    // This part can run in the test's own process because the rows above started the engine only
    // in their children.
    TestApp keeps;
    keeps.exit = false;
    ASSERT_TRUE(Start(keeps));
    HWND window = MakeWindow(keeps);
    keeps.calls.clear();
    // A refusing OnExit stops the shutdown before anything is released; TearDown does the
    // releasing afterwards.
    keeps.Exit(nullptr);
    EXPECT_EQ(keeps.calls, (Calls{"OnExit"}));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_NE(GetLogger(), nullptr);
}

TEST_F(BaseAppTest, ApplicationsAnswerWithTheBaseRecord) {
    const RuntimeClass* record = app.GetRuntimeClass();
    // TestApp declares no record of its own, so it answers with the base's, and the size below is
    // that of BaseApp and not of TestApp. The check is fatal because the record is read next.
    ASSERT_EQ(record, &BaseApp::classBaseApp);
    EXPECT_STREQ(record->name, "BaseApp");
    EXPECT_EQ(record->objectSize, static_cast<std::int32_t>(sizeof(BaseApp)));
    EXPECT_EQ(record->base, nullptr);
}

TEST_F(BaseAppTest, ExitAfterAFailedInitReleasesWhatTheStartOpened) {
    // The refusal comes after the engine has started, so a failed Init leaves the log open and the
    // caller still has to call Exit.
    app.loadResource = false;
    EXPECT_FALSE(Start(app));
    EXPECT_NE(GetLogger(), nullptr);
    app.Exit(nullptr);
    EXPECT_EQ(GetLogger(), nullptr);
    // The text is read from the file, so it can be checked after the logger is gone.
    EXPECT_TRUE(Logged("Successful release."));
}

}  // namespace
