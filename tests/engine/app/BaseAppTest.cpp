#include "engine/core/BaseApp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/BaseAppHost.h"
#include "engine/core/Log.h"

namespace {

uiRoot* const kRoot = reinterpret_cast<uiRoot*>(0x100);
const HWND kWindow = reinterpret_cast<HWND>(0x200);
const HWND kOtherWindow = reinterpret_cast<HWND>(0x300);

// Records every call as one text, in order, and answers as configured.
class FakeHost : public BaseAppHost {
public:
    bool engineInit = true;
    bool resourceManager = true;
    bool ime = true;
    bool newRoot = true;
    bool createRoot = true;
    bool findRoot = true;
    bool running = false;
    bool painter = true;
    int pending = 0;
    int failStepAt = -1;  // the step (counted from 0) that fails
    int quitAtPump = -1;  // the pump (counted from 0) that sees the quit message
    bool runResult = true;
    std::vector<std::string> calls;
    std::string banner, shutdownText;
    int pumps = 0, steps = 0;

    bool EngineInit(DWORD version, HINSTANCE, const EngineInitParams*, const char* b) override {
        calls.push_back("EngineInit " + std::to_string(version));
        banner = b ? b : "";
        return engineInit;
    }
    void EngineShutdown(const char* text) override {
        calls.push_back("EngineShutdown");
        shutdownText = text ? text : "(none)";
    }
    bool AccessResourceManager() override {
        calls.push_back("AccessResourceManager");
        return resourceManager;
    }
    void DestroyResourceManager() override { calls.push_back("DestroyResourceManager"); }
    int PendingCount() override { return pending; }
    int LoadPendingStep() override {
        calls.push_back("Step");
        if (steps++ == failStepAt) return -1;
        return --pending;
    }
    bool LoadImeModule() override {
        calls.push_back("LoadImeModule");
        return ime;
    }
    void FreeImeModule() override { calls.push_back("FreeImeModule"); }
    bool IsWindow(HWND w) override { return w == kWindow; }
    uiRoot* NewRoot(BaseApp&) override { return newRoot ? kRoot : nullptr; }
    HWND CreateRoot(uiRoot*, const char* caption, int w, int h, DWORD style, HWND parent) override {
        calls.push_back(std::string("CreateRoot ") + caption + " " + std::to_string(w) + "x" +
                        std::to_string(h) + " " + std::to_string(style) +
                        (parent ? " parent" : " noparent"));
        return createRoot ? kWindow : nullptr;
    }
    void DeleteRoot(uiRoot*) override { calls.push_back("DeleteRoot"); }
    uiRoot* FindRoot(HWND w) override { return findRoot && w == kWindow ? kRoot : nullptr; }
    bool IsRunning(uiRoot*) override { return running; }
    bool HasPainter(uiRoot*) override { return painter; }
    void ShowWindow(HWND) override { calls.push_back("Show"); }
    bool PumpMessages() override {
        calls.push_back("Pump");
        return pumps++ != quitAtPump;
    }
    void DrawFrame(uiRoot*) override { calls.push_back("Draw"); }
    bool RunRoot(uiRoot*, int mode, DWORD clear, int fps, int sleep) override {
        calls.push_back("RunRoot " + std::to_string(mode) + " " + std::to_string(clear) + " " +
                        std::to_string(fps) + " " + std::to_string(sleep));
        return runResult;
    }
    bool CloseFramework(HWND w) override {
        calls.push_back("CloseFramework");
        return w == kWindow;
    }
    void DestroyAllWindows() override { calls.push_back("DestroyAllWindows"); }
};

// An application whose hooks answer as configured and record their calls in the host's list.
class TestApp : public BaseApp {
public:
    explicit TestApp(FakeHost& host) : host_(host) {}
    bool init = true, exit = true, loadResource = true, frameworkResources = true,
         initFramework = true, ready = true;
    std::vector<std::string> progress;

    bool OnInit() override { return Note("OnInit", init); }
    bool OnExit() override { return Note("OnExit", exit); }
    bool OnLoadResource() override { return Note("OnLoadResource", loadResource); }
    bool OnLoadFrameworkResources(uiRoot*) override {
        return Note("OnLoadFrameworkResources", frameworkResources);
    }
    bool OnInitFramework(uiRoot*) override { return Note("OnInitFramework", initFramework); }
    bool OnFrameworkReady(uiRoot*) override { return Note("OnFrameworkReady", ready); }
    void OnProgress(uiRoot*, int stage, int percent) override {
        progress.push_back(std::to_string(stage) + ":" + std::to_string(percent));
        host_.calls.push_back("OnProgress");
    }

private:
    bool Note(const char* hook, bool result) {
        host_.calls.push_back(hook);
        return result;
    }
    FakeHost& host_;
};

class BaseAppTest : public testing::Test {
protected:
    void SetUp() override {
        previous_ = SetBaseAppHost(&host);
        ASSERT_TRUE(
            CreateLogger(("baseapp_test_" + std::to_string(getpid())).c_str(), false, false));
    }
    void TearDown() override {
        const std::string path = GetLogger()->Directory() + GetLogger()->FileName();
        DestroyLogger();
        std::remove(path.c_str());
        SetBaseAppHost(previous_);
    }
    std::string LogText() {
        std::ifstream in(GetLogger()->Directory() + GetLogger()->FileName(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Logged(const std::string& line) {
        return LogText().find("] " + line + "\r\n") != std::string::npos;
    }

    FakeHost host;
    TestApp app{host};
    BaseAppHost* previous_ = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(BaseAppTest, InitRunsTheStepsInOrderWithTheDefaultBanner) {
    EXPECT_TRUE(app.Init(nullptr, nullptr, ""));
    EXPECT_EQ(host.banner, "QELT'S GAME ENGINE.");
    EXPECT_EQ(host.calls,
              (Calls{"EngineInit " + std::to_string((2 << 24) | (6 << 16) | 1016),
                     "AccessResourceManager", "OnLoadResource", "LoadImeModule", "OnInit"}));
}

TEST_F(BaseAppTest, InitFailuresStopWithTheirLogLines) {
    const struct {
        const char* name;
        void (*arrange)(FakeHost&, TestApp&);
        bool result;
        const char* line;  // logged, or none
        const char* lastCall;
    } cases[] = {
        {"engine", [](FakeHost& h, TestApp&) { h.engineInit = false; }, false, nullptr,
         "EngineInit 33948664"},
        {"manager", [](FakeHost& h, TestApp&) { h.resourceManager = false; }, false,
         "Can't create resource manager!", "AccessResourceManager"},
        {"resources", [](FakeHost&, TestApp& a) { a.loadResource = false; }, false,
         "Can't load global resources!", "OnLoadResource"},
        {"ime", [](FakeHost& h, TestApp&) { h.ime = false; }, true,
         "Can't load input method module!", "OnInit"},
        {"oninit", [](FakeHost&, TestApp& a) { a.init = false; }, false, nullptr, "OnInit"},
    };
    for (const auto& c : cases) {
        FakeHost h;
        SetBaseAppHost(&h);
        TestApp a(h);
        c.arrange(h, a);
        const std::string before = LogText();
        EXPECT_EQ(a.Init(nullptr, nullptr, "banner"), c.result) << c.name;
        EXPECT_EQ(h.banner, "banner") << c.name;
        EXPECT_EQ(h.calls.back(), c.lastCall) << c.name;
        const std::string added = LogText().substr(before.size());
        if (c.line) {
            EXPECT_NE(added.find(std::string("] ") + c.line), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(added, "") << c.name;
        }
    }
    SetBaseAppHost(&host);
}

TEST_F(BaseAppTest, CreateFrameworkDropsAnInvalidParentAndCleansUpAFailedRoot) {
    EXPECT_EQ(app.CreateFramework("Caption", 1024, 768, 0x161, kOtherWindow), kWindow);
    EXPECT_TRUE(Logged("Parent window handle is invalid!"));
    EXPECT_EQ(host.calls.back(), "CreateRoot Caption 1024x768 353 noparent");

    EXPECT_EQ(app.CreateFramework("Caption", 10, 10, 0, kWindow), kWindow);
    EXPECT_EQ(host.calls.back(), "CreateRoot Caption 10x10 0 parent");

    host.createRoot = false;
    EXPECT_EQ(app.CreateFramework("Caption", 10, 10, 0, nullptr), nullptr);
    EXPECT_EQ(host.calls.back(), "DeleteRoot");
    EXPECT_TRUE(Logged("Can't create framework interfaces!"));

    host.newRoot = false;
    EXPECT_EQ(app.CreateFramework("Caption", 10, 10, 0, nullptr), nullptr);
    EXPECT_TRUE(Logged("Can't new framework interfaces!"));
}

TEST_F(BaseAppTest, RunWithoutPendingResourcesShowsOnlyWhenReady) {
    EXPECT_TRUE(app.Run(kWindow, 0, 0, 30, 1));
    EXPECT_EQ(host.calls,
              (Calls{"OnLoadFrameworkResources", "AccessResourceManager", "OnInitFramework",
                     "OnFrameworkReady", "Show", "RunRoot 0 0 30 1"}));
    EXPECT_TRUE(app.progress.empty());

    host.calls.clear();
    app.ready = false;
    host.runResult = false;
    EXPECT_FALSE(app.Run(kWindow, 1, 7, 60, 2));
    EXPECT_EQ(host.calls, (Calls{"OnLoadFrameworkResources", "AccessResourceManager",
                                 "OnInitFramework", "OnFrameworkReady", "RunRoot 1 7 60 2"}));
}

TEST_F(BaseAppTest, RunBuildsPendingResourcesWithProgress) {
    host.pending = 3;
    EXPECT_TRUE(app.Run(kWindow, 0, 0, 30, 1));
    EXPECT_EQ(app.progress, (Calls{"0:0", "2:33", "2:66", "2:100", "1:0"}));
    EXPECT_EQ(host.calls, (Calls{"OnLoadFrameworkResources",
                                 "AccessResourceManager",
                                 "Show",
                                 "OnProgress",
                                 "Pump",
                                 "Step",
                                 "OnProgress",
                                 "Draw",
                                 "Pump",
                                 "Step",
                                 "OnProgress",
                                 "Draw",
                                 "Pump",
                                 "Step",
                                 "OnProgress",
                                 "Draw",
                                 "OnProgress",
                                 "OnInitFramework",
                                 "OnFrameworkReady",
                                 "Show",
                                 "RunRoot 0 0 30 1"}));
}

TEST_F(BaseAppTest, RunStopsEarly) {
    const struct {
        const char* name;
        void (*arrange)(FakeHost&, TestApp&);
        HWND window;
        bool result;
        const char* line;  // logged, or none
    } cases[] = {
        {"not a window", [](FakeHost&, TestApp&) {}, kOtherWindow, false, nullptr},
        {"no root", [](FakeHost& h, TestApp&) { h.findRoot = false; }, kWindow, false, nullptr},
        {"running", [](FakeHost& h, TestApp&) { h.running = true; }, kWindow, true, nullptr},
        {"framework resources", [](FakeHost&, TestApp& a) { a.frameworkResources = false; },
         kWindow, false, "Can't load framework resources!"},
        {"manager", [](FakeHost& h, TestApp&) { h.resourceManager = false; }, kWindow, false,
         "Can't access resource manager!"},
        {"no painter",
         [](FakeHost& h, TestApp&) {
             h.pending = 2;
             h.painter = false;
         },
         kWindow, false, nullptr},
        {"step fails",
         [](FakeHost& h, TestApp&) {
             h.pending = 2;
             h.failStepAt = 1;
         },
         kWindow, false, "Can't build framework resources!"},
        {"quit while building",
         [](FakeHost& h, TestApp&) {
             h.pending = 2;
             h.quitAtPump = 1;
         },
         kWindow, true, nullptr},
        {"framework", [](FakeHost&, TestApp& a) { a.initFramework = false; }, kWindow, false,
         "Can't initialize framework!"},
    };
    for (const auto& c : cases) {
        FakeHost h;
        SetBaseAppHost(&h);
        TestApp a(h);
        c.arrange(h, a);
        const std::string before = LogText();
        EXPECT_EQ(a.Run(c.window, 0, 0, 30, 1), c.result) << c.name;
        for (const auto& call : h.calls) {
            EXPECT_NE(call.rfind("RunRoot", 0), 0u) << c.name;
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
    }
    SetBaseAppHost(&host);
}

TEST_F(BaseAppTest, ExitShutsDownInOrderWithTheReleaseText) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{nullptr, "Successful release."}, {"", "Successful release."}, {"Bye.", "Bye."}};
    for (const auto& c : cases) {
        host.calls.clear();
        app.Exit(c.text);
        EXPECT_EQ(host.calls,
                  (Calls{"OnExit", "FreeImeModule", "DestroyAllWindows", "AccessResourceManager",
                         "DestroyResourceManager", "EngineShutdown"}));
        EXPECT_EQ(host.shutdownText, c.expected);
    }
    host.calls.clear();
    app.exit = false;
    app.Exit(nullptr);
    EXPECT_EQ(host.calls, (Calls{"OnExit"}));
}

TEST_F(BaseAppTest, ApplicationsAnswerWithTheBaseRecord) {
    const RuntimeClass* record = app.GetRuntimeClass();
    ASSERT_EQ(record, &BaseApp::classBaseApp);
    EXPECT_STREQ(record->name, "BaseApp");
    EXPECT_EQ(record->objectSize, static_cast<std::int32_t>(sizeof(BaseApp)));
    EXPECT_EQ(record->base, nullptr);
}

TEST_F(BaseAppTest, WithoutAHostNothingStarts) {
    SetBaseAppHost(nullptr);
    EXPECT_FALSE(app.Init(nullptr, nullptr, nullptr));
    EXPECT_EQ(app.CreateFramework("x", 1, 1, 0, nullptr), nullptr);
    EXPECT_FALSE(app.Run(kWindow, 0, 0, 30, 1));
    app.Exit(nullptr);
    EXPECT_TRUE(host.calls.empty());
    SetBaseAppHost(&host);
}

}  // namespace
