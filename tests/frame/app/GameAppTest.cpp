#include "frame/app/GameApp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/BuildSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "frame/app/GameDescriptor.h"
#include "frame/app/StartupServices.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Window.h"
#include "tools/packer/PackWriter.h"

using namespace core;
using namespace res;
using namespace ui;

namespace {

// Made-up addresses that the fake hands out or receives but never dereferences; for the frame,
// only null or not null carries meaning.
GUI* const kFrame = reinterpret_cast<GUI*>(0x10);
uiRoot* const kRoot = reinterpret_cast<uiRoot*>(0x20);

// Set by MakeDialog and cleared in SetUp. DestroyWindow does not clear it, so in a test that loads
// several times it is non-null from the second round on, and dialogAtAhead tells something only in
// a test that loads once.
HWND g_dialog = nullptr;

// The flags are the answers the services give, and their defaults let a start succeed while the
// frame refuses to close. The remaining fields are records, some of them snapshots taken inside a
// call, because the state at that moment cannot be recovered once OnLoadResource has returned.
class FakeServices : public StartupServices {
public:
    bool description = true, pending = true, newFrame = true, createFrame = true, attach = true,
         queryClose = false;
    std::string descriptionText;  // text, or the path when given by path
    // Zero means the text came as a terminated path; any other value is the byte count of a
    // description passed in memory.
    DWORD descriptionLength = 0;
    std::string password;
    std::string logAtAhead;             // the log when the reading ahead began
    std::string logAtPending;           // the log when pre-loading began
    bool dialogAtAhead = false;         // the loading dialog existed when the reading began
    bool dialogShownAtPending = false;  // the progress window was visible at the pre-loading
    HWND progressWindow = nullptr;
    UINT progressMessage = 0;
    // Holds the calls in order. NewFrame, RootSize and QueryClose add no entry, so an expected
    // list says nothing about them.
    std::vector<std::string> calls;
    // Null unless the fixture sets it, so a FakeServices built inside a test takes no log
    // snapshots.
    std::string (*readLog)() = nullptr;

    bool LoadResourceDescription(const char* text, DWORD length, const char* pass,
                                 bool lazy) override {
        calls.push_back("Description");
        // A description in memory is copied by its length, so it needs no terminator; with length
        // zero the text is read up to its terminator.
        descriptionText = length ? std::string(text, length) : std::string(text);
        descriptionLength = length;
        // The marker keeps a null password distinct from an empty one.
        password = pass ? pass : "(none)";
        EXPECT_FALSE(lazy);
        return description;
    }
    void ReadPendingResourcesAhead() override {
        calls.push_back("Ahead");
        dialogAtAhead = g_dialog != nullptr;
        if (readLog) logAtAhead = readLog();
    }
    bool LoadPendingResources(HWND window, UINT message) override {
        calls.push_back("Pending");
        // The null test comes first because a game without a loading dialog passes no window.
        dialogShownAtPending = window && IsWindowVisible(window);
        progressWindow = window;
        progressMessage = message;
        if (readLog) logAtPending = readLog();
        return pending;
    }
    // A null frame plays the part of a failed allocation.
    GUI* NewFrame() override { return newFrame ? kFrame : nullptr; }
    bool CreateFrame(GUI*, const char* name, int width, int height) override {
        // Name and size go into one text, so a single list comparison checks the order and the
        // arguments together.
        calls.push_back(std::string("Create ") + name + " " + std::to_string(width) + "x" +
                        std::to_string(height));
        return createFrame;
    }
    bool AttachFrame(uiRoot* root, GUI* frame) override {
        calls.push_back("Attach");
        return attach;
    }
    void DeleteFrame(GUI*) override { calls.push_back("Delete"); }
    // The same size appears in the "Create ... 1024x768" entries the framework test expects.
    void RootSize(uiRoot*, int* w, int* h) override {
        *w = 1024;
        *h = 768;
    }
    bool QueryClose(GUI*) override { return queryClose; }
};

HWND MakeDialog() {
    // Created without WS_VISIBLE, so the dialog starts hidden and a later visibility check proves
    // that something showed it. The centring cases are worked out from this 136 x 130 size.
    g_dialog = CreateWindowExA(0, "static", "", WS_POPUP, 0, 0, 136, 130, nullptr, nullptr, nullptr,
                               nullptr);
    return g_dialog;
}

std::string g_logPath;
// Reads the whole file afresh on each call, in binary so that the "\r\n" line ends survive for
// matching. A log that cannot be opened gives an empty string.
std::string ReadLog() {
    std::ifstream in(g_logPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GameAppTest : public testing::Test {
protected:
    void SetUp() override {
        backend_ = &platform::HeadlessBackend::Install();
        backend_->SetScreen(RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 1000});
        std::string pattern = (std::filesystem::temp_directory_path() / "gameapp-XXXXXX").string();
        // mkdtemp replaces the X's in place, so from here on the pattern is the real directory
        // name.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        directory_ = pattern + "/";
        ASSERT_TRUE(SetWorkDirectory(directory_.c_str()));
        SetProgramFilePath(directory_ + "client");  // the log goes beside it
        // The process id in the name keeps test processes running at the same time from sharing a
        // log.
        ASSERT_TRUE(
            CreateLogger(("gameapp_test_" + std::to_string(getpid())).c_str(), false, false));
        // Kept as a copy because TearDown deletes the file after the logger, which knows the path,
        // is gone.
        g_logPath = GetLogger()->Directory() + GetLogger()->FileName();
        GameDescriptor descriptor{};
        std::strcpy(descriptor.resourceFile, "resource.xml");
        std::strcpy(descriptor.gameName, "Test");
        descriptor.createLoadingDialog = MakeDialog;
        RegisterGame(descriptor, nullptr);
        services.readLog = ReadLog;
        g_dialog = nullptr;
    }
    // Packs are detached and the logger destroyed before their files are removed. The paths and
    // the registration are process-wide, so they are reset for the next test.
    void TearDown() override {
        DetachAllPacks();
        DestroyLogger();
        std::remove(g_logPath.c_str());
        for (const char* f : {"resource.dat", "resource.xml"})
            std::remove((directory_ + f).c_str());
        std::filesystem::remove_all(directory_);
        SetWorkDirectory("");
        SetProgramFilePath("");
        RegisterGame(GameDescriptor{}, nullptr);
    }
    void WriteFile(const char* name, const std::string& text) {
        std::ofstream(directory_ + name, std::ios::binary) << text;
    }
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but still runs
    // on.
    void WritePack(const std::vector<std::pair<std::string, std::string>>& entries) {
        packer::PackWriter writer;
        ASSERT_TRUE(writer.Open(directory_ + "resource.dat", build_settings::kPackPassword));
        for (const auto& [name, data] : entries) ASSERT_TRUE(writer.Add(name, data));
        ASSERT_TRUE(writer.Close());
    }
    bool Logged(const std::string& line) {
        return ReadLog().find("] " + line + "\r\n") != std::string::npos;
    }

    platform::HeadlessBackend* backend_ = nullptr;
    std::string directory_;
    FakeServices services;
};

TEST_F(GameAppTest, DescriptionComesFromTheArchiveWithItsPassword) {
    WritePack({{"resource.xml", "<resources packed/>"}, {"a.png", "x"}});
    GameApp app(services);
    EXPECT_TRUE(app.OnLoadResource());
    EXPECT_EQ(services.descriptionText, "<resources packed/>");
    EXPECT_EQ(services.password, build_settings::kPackPassword);
    EXPECT_EQ(CountAttachedPacks(), 1);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"Description", "Ahead", "Pending"}));
    EXPECT_EQ(services.progressWindow, g_dialog);
    EXPECT_EQ(services.progressMessage, 1124u);
}

TEST_F(GameAppTest, ALooseDescriptionWinsOverTheArchiveWhichStaysAttached) {
    // The two descriptions differ, so the recorded text shows which source was used.
    WritePack({{"resource.xml", "<resources packed/>"}});
    WriteFile("resource.xml", "<resources loose/>");
    GameApp app(services);
    EXPECT_TRUE(app.OnLoadResource());
    EXPECT_EQ(services.descriptionText, "<resources loose/>");
    EXPECT_EQ(CountAttachedPacks(), 1);
}

TEST_F(GameAppTest, WithoutTheArchiveTheDescriptionIsReadFromDiskWithoutPassword) {
    WriteFile("resource.xml", "<resources/>");
    GameApp app(services);
    EXPECT_TRUE(app.OnLoadResource());
    // Zero length shows that a path was handed over rather than the file's content, and "(none)"
    // below is the fake's mark for a null password.
    EXPECT_EQ(services.descriptionLength, 0u);
    EXPECT_EQ(services.descriptionText, std::string(MakeAppPath("resource.xml")));
    EXPECT_EQ(services.password, "(none)");
}

// The resources start loading ahead after "Make Time" and before the loading dialog opens
// (whose window start the loading runs beside); the dialog shows before the pre-loading
// reports to it.
TEST_F(GameAppTest, MakeTimeIsLoggedAfterTheDescriptionAndBeforePreloading) {
    // Neither a pack nor a loose file is written here; the fake accepts the path without opening
    // it, so the load still succeeds.
    GameApp app(services);
    EXPECT_TRUE(app.OnLoadResource());
    const std::string log = ReadLog();
    // A missing "Make Time" would give npos, the largest value, and pass this comparison; the
    // snapshot check on the next line covers that case.
    EXPECT_LT(log.find("] OnLoadResource"), log.find("] Make Time = "));
    EXPECT_NE(services.logAtAhead.find("] Make Time = "), std::string::npos);
    EXPECT_NE(services.logAtPending.find("] Make Time = "), std::string::npos);
    EXPECT_FALSE(services.dialogAtAhead);
    EXPECT_TRUE(services.dialogShownAtPending);
    EXPECT_EQ(services.progressWindow, g_dialog);
}

// All four cases end in the same failure code, so the log line and the recorded calls are what
// tell one stage from another.
TEST_F(GameAppTest, ResourceFailuresEndTheStartWithTheirLines) {
    enum Pack { kNoPack, kPackWithoutDescription, kPackWithDescription };
    const struct {
        const char* name;
        Pack pack;
        bool description;  // the description loader's answer
        bool pending;      // the pre-loader's answer
        std::string line;
    } cases[] = {
        {"archive without description", kPackWithoutDescription, true, true,
         "Loading resources resource.dat failure!"},
        {"archive description refused", kPackWithDescription, false, true,
         "Loading resources resource.dat failure!"},
        {"disk description refused", kNoPack, false, true,
         "Loading resources configuration " + std::string(MakeAppPath("resource.xml")) +
             " failure!"},
        {"pre-loading fails", kPackWithDescription, true, false, "Loading resources data failure!"},
    };
    for (const auto& c : cases) {
        // Each round starts without an archive. Otherwise the pack written for "archive
        // description refused" would still be there for "disk description refused", which needs
        // none.
        DetachAllPacks();
        std::remove((directory_ + "resource.dat").c_str());
        if (c.pack == kPackWithoutDescription) WritePack({{"other.txt", "x"}});
        if (c.pack == kPackWithDescription) WritePack({{"resource.xml", "<resources/>"}});
        FakeServices s;
        s.description = c.description;
        s.pending = c.pending;
        GameApp app(s);
        // The cases share one log, and the first two expect the same line. Only the text added
        // after this point is searched, so an earlier case cannot satisfy a later one.
        const std::string before = ReadLog();
        EXPECT_FALSE(app.OnLoadResource()) << c.name;
        EXPECT_EQ(app.LastFailure(), GameApp::Failure::kResources) << c.name;
        const std::string added = ReadLog().substr(before.size());
        // The "] " before and the line end after make the match cover the complete message, not a
        // part of a longer one.
        EXPECT_NE(added.find("] " + c.line + "\r\n"), std::string::npos) << c.name << added;
        if (c.pack == kPackWithoutDescription) {
            EXPECT_TRUE(s.calls.empty()) << c.name;  // the loose file is not tried
        }
        // Nothing decodes for a description that failed; the dialog still showed.
        const bool described = c.description && c.pack != kPackWithoutDescription;
        // Only "pre-loading fails" gets past the description, so it alone expects one "Ahead" and
        // a "Make Time" line.
        EXPECT_EQ(std::count(s.calls.begin(), s.calls.end(), "Ahead"), described ? 1 : 0) << c.name;
        EXPECT_EQ(added.find("] Make Time = ") != std::string::npos, described) << c.name;
        EXPECT_TRUE(app.LoadingDialog() && IsWindowVisible(app.LoadingDialog())) << c.name;
        if (app.LoadingDialog()) DestroyWindow(app.LoadingDialog());
    }
}

// Centred by integer division of what is left of the screen, which may be odd or less than
// the dialog's size; the dialog keeps its size.
TEST_F(GameAppTest, LoadingDialogIsCentredShownAndHiddenWhenReady) {
    // The first case gives (1280 - 136) / 2 = 572 and (1024 - 130) / 2 = 447. In the last one,
    // rounding down instead of towards zero would give -18 and -16.
    const struct {
        int screenWidth, screenHeight, x, y;
    } cases[] = {
        {1280, 1024, 572, 447},
        {1025, 769, 444, 319},  // (1025 - 136) / 2 = 444.5, (769 - 130) / 2 = 319.5
        {101, 99, -17, -15},    // -35 / 2 and -31 / 2, truncated
    };
    for (const auto& c : cases) {
        backend_->SetScreen(RECT{0, 0, c.screenWidth, c.screenHeight},
                            RECT{0, 0, c.screenWidth, c.screenHeight});
        FakeServices s;
        GameApp app(s);
        ASSERT_TRUE(app.OnLoadResource());
        ASSERT_EQ(app.LoadingDialog(), g_dialog);
        RECT rect;
        GetWindowRect(g_dialog, &rect);
        EXPECT_EQ(rect.left, c.x) << c.screenWidth;
        EXPECT_EQ(rect.top, c.y) << c.screenHeight;
        EXPECT_EQ(rect.right - rect.left, 136);
        EXPECT_EQ(rect.bottom - rect.top, 130);
        EXPECT_TRUE(IsWindowVisible(g_dialog));
        // Attaching the frame must leave the dialog on screen; it is hidden only by
        // OnFrameworkReady.
        EXPECT_TRUE(app.OnInitFramework(kRoot));
        EXPECT_EQ(s.calls.back(), "Attach");
        EXPECT_TRUE(IsWindowVisible(g_dialog));
        EXPECT_TRUE(app.OnFrameworkReady(kRoot));
        EXPECT_FALSE(IsWindowVisible(g_dialog));
        DestroyWindow(g_dialog);
    }
}

TEST_F(GameAppTest, WithoutALoadingDialogNoProgressIsPosted) {
    // Changes a copy of the registered descriptor and registers it again before GameApp is built;
    // TearDown puts back an empty registration.
    GameDescriptor descriptor = GetGameDescriptor();
    descriptor.createLoadingDialog = nullptr;
    RegisterGame(descriptor, nullptr);
    g_dialog = nullptr;
    GameApp app(services);
    EXPECT_TRUE(app.OnLoadResource());
    EXPECT_EQ(app.LoadingDialog(), nullptr);
    EXPECT_EQ(services.progressWindow, nullptr);
    EXPECT_TRUE(app.OnFrameworkReady(kRoot));
}

// A frame that was allocated but fails later must be deleted exactly once, and one that was never
// allocated must not be deleted at all. The dialog is hidden when creation fails but stays visible
// when allocation or attaching fails.
TEST_F(GameAppTest, FrameworkCreationAndCloseQuery) {
    const struct {
        const char* name;
        bool newFrame, createFrame, attach;
        bool result;
        std::vector<std::string> calls;
        bool dialogVisible;
    } cases[] = {
        {"made", true, true, true, true, {"Create 主游戏框架 1024x768", "Attach"}, true},
        {"no memory", false, true, true, false, {}, true},
        {"create fails", true, false, true, false, {"Create 主游戏框架 1024x768", "Delete"}, false},
        {"attach fails",
         true,
         true,
         false,
         false,
         {"Create 主游戏框架 1024x768", "Attach", "Delete"},
         true},
    };
    for (const auto& c : cases) {
        FakeServices s;
        s.newFrame = c.newFrame;
        s.createFrame = c.createFrame;
        s.attach = c.attach;
        GameApp app(s);
        ASSERT_TRUE(app.OnLoadResource());
        // Drops the entries left by OnLoadResource, so the comparison sees the framework calls
        // alone.
        s.calls.clear();
        EXPECT_EQ(app.OnInitFramework(kRoot), c.result) << c.name;
        EXPECT_EQ(s.calls, c.calls) << c.name;
        EXPECT_EQ(IsWindowVisible(app.LoadingDialog()) != 0, c.dialogVisible) << c.name;
        EXPECT_EQ(app.LastFailure(),
                  c.result ? GameApp::Failure::kNone : GameApp::Failure::kFramework)
            << c.name;
        // Without an attached frame the window may always close; with one, the frame decides.
        const bool withFrame = c.result;
        // With the frame refusing, "made" must answer false and the three failed cases true; once
        // the frame agrees, all four answer true.
        s.queryClose = false;
        EXPECT_EQ(app.OnCloseQuery(kRoot), !withFrame) << c.name;
        s.queryClose = true;
        EXPECT_TRUE(app.OnCloseQuery(kRoot)) << c.name;
        DestroyWindow(app.LoadingDialog());
    }
}

}  // namespace
