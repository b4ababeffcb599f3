/*
 * Sets up what a frame test runs on and builds the GameFrame when the test asks for it.
 * SetUpTestSuite prepares the process once and registers a creator; SetUp then gives each test its
 * screen, log, message box hook, scripted socket and launch record. A test picks its table view
 * through g_viewKind and g_customView before StartFrame, because MakeView reads them when the
 * creator is called. The recording view gathers what the frame tells it, for the test to compare
 * afterwards. TearDown and ExitChild are the two ways out, and both remove the log and the launch
 * record.
 */
#include "tests/frame/view/FrameFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "config/BuildSettings.h"
#include "engine/core/EnginePools.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "engine/res/ResourceManager.h"
#include "frame/app/GameDescriptor.h"
#include "frame/net/SharedData.h"
#include "platform/win/MessageBox.h"
#include "tests/frame/app/FourPlayerDescriptor.h"
#include "tests/frame/net/LaunchRecords.h"

using namespace core;
using namespace res;

namespace frametest {

ViewKind g_viewKind = ViewKind::kRecording;
std::function<GameViewBase*()> g_customView;

namespace {

class FailingView : public RecordingView {
public:
    bool Create(const char*, int, int) override { return false; }
};

// Registration happens once per process, so the choice is made here at call time and can differ
// from test to test. kCustom without a function gives null, just like kNone.
GameViewBase* MakeView() {
    switch (g_viewKind) {
        case ViewKind::kRecording:
            return new RecordingView;
        case ViewKind::kNone:
            return nullptr;
        case ViewKind::kFailing:
            return new FailingView;
        case ViewKind::kCustom:
            return g_customView ? g_customView() : nullptr;
    }
    return nullptr;
}

const GameCreator kCreator{MakeView};

std::string PackedDescription() {
    DWORD size = 0;
    FileBufferPtr xml(LoadFile("resource.xml", &size));
    return xml ? std::string(reinterpret_cast<const char*>(xml.get()), size) : std::string();
}

}  // namespace

GameDescriptor TestDescriptor() {
    return FourPlayerDescriptor("Frame test");
}

std::string RuntimeDir() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return dir ? dir : ".";
}

bool RecordingView::OnPacket(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) {
    packets.push_back({id, std::vector<std::uint8_t>(data, data + length)});
    return true;
}

// strnlen bounds the read at the field's size, so a nickname that fills its field without a
// terminator is still read correctly.
void RecordingView::Note(const std::string& what, const SeatRecord& record,
                         const std::string& tail) {
    calls.push_back(what + " " + std::to_string(record.seat) + " " +
                    std::string(record.nickname, strnlen(record.nickname, sizeof record.nickname)) +
                    tail);
    records.push_back(record);
}

void RecordingView::OnPlayerEntered(SeatRecord record, int isOwn) {
    Note("entered", record, " own=" + std::to_string(isOwn));
}

void RecordingView::OnPlayerLeft(SeatRecord record, int isOwn) {
    Note("left", record, " own=" + std::to_string(isOwn));
    // The frame's own record is copied during the call, so a test can see whether the seat was
    // still filled when the leave was told.
    if (IGameFrame* frame = GetFrameInterface())
        if (const SeatRecord* seat = frame->GetSeatRecord(record.seat))
            seatsAtLeft.push_back(*seat);
}

void RecordingView::ShowStartButton(int show) {
    calls.push_back("start-button " + std::to_string(show));
}

void RecordingView::ShowWebPage(std::string url, int kind) {
    calls.push_back("web " + std::to_string(kind) + " " + url);
}

namespace {
bool g_loaded = false;
}  // namespace

void LoadResources(const std::string& without) {
    // The manager takes one description per process.
    ASSERT_FALSE(g_loaded);
    // Set before the work, so a load that fails part way is not tried again by EnsureResources.
    g_loaded = true;
    std::string text = PackedDescription();
    ASSERT_FALSE(text.empty());
    // For "frame.backfill" the dot is at 5, so the name is "backfill". Without a dot, npos + 1
    // wraps to 0 and the whole string is the name.
    if (!without.empty()) {
        // "frame.backfill": the animation line of "backfill" in the section "frame".
        const std::string name = without.substr(without.find('.') + 1);
        const std::string needle = "<animation resname=\"" + name + "\"";
        const std::size_t at = text.find(needle);
        ASSERT_NE(at, std::string::npos) << without;
        // Cuts from the tag to the end of its line and leaves the newline. Only the first match
        // goes, whatever section it stands in.
        text.erase(at, text.find('\n', at) - at);
    }
    ASSERT_TRUE(LoadResourceDescription(text.c_str(), static_cast<int>(text.size()),
                                        build_settings::kPackPassword, false));
    ASSERT_TRUE(LoadPendingResources(nullptr, 0));
}

void EnsureResources() {
    if (!g_loaded) LoadResources();
}

// The engine's pools, the sound stand-in and the pack stay for the whole process: the
// resource manager takes one description per process, shared by every suite.
void FrameTest::SetUpTestSuite() {
    static bool ready = false;
    if (ready) return;
    ASSERT_TRUE(InitEnginePools());
    ASSERT_TRUE(uitest::FakeSound::Load());
    ASSERT_TRUE(
        AttachPack((RuntimeDir() + "/resource.dat").c_str(), build_settings::kPackPassword));
    RegisterGame(TestDescriptor(), &kCreator);
    // Reached only when every step passed; after a failure the next suite tries again.
    ready = true;
}

void FrameTest::TearDownTestSuite() {}

void FrameTest::SetUp() {
    RootTest::SetUp();
    // The tests' expected places rest on these sizes: a 1024 x 768 window is centred at (1280 -
    // 1024) / 2 = 128 and (1024 - 768) / 2 = 128.
    backend->SetScreen(RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 984});
    // A log of this process's own: ctest runs the cases side by side.
    const std::string logName = "frame_view_test-" + std::to_string(getpid());
    ASSERT_TRUE(CreateLogger(logName.c_str(), false, false));
    SetMessageBoxHook([this](HWND, const char* text, const char* caption, UINT) {
        boxes.push_back(std::string(caption) + ": " + text);
        return IDOK;
    });
    // These globals outlive a test, so a choice made by the previous one is undone here.
    g_viewKind = ViewKind::kRecording;
    g_customView = nullptr;
    nettest::g_fakeSocket = &socket;
    ASSERT_TRUE(SetWorkDirectory(RuntimeDir().c_str()));
    key = "frame-" + std::to_string(getpid());
    LaunchRecord r = nettest::RemoteRecord();
    std::strcpy(r.roomName, "Room 3");
    ASSERT_TRUE(nettest::WriteLaunchRecord(RuntimeDir() + "/Mossel.so", key, r));
}

void FrameTest::TearDown() {
    // Comes first, while the hook, log and socket are still there for the frame's destruction to
    // use.
    RootTest::TearDown();  // the root deletes the frame with its children
    frame = nullptr;
    SetMessageBoxHook({});
    RemoveLog();
    SetWorkDirectory("");
    nettest::g_fakeSocket = nullptr;
    nettest::RemoveLaunchRecord(RuntimeDir() + "/Mossel.so", key);
}

void FrameTest::RemoveLog() {
    std::string path;
    // The path has to be taken before DestroyLogger, since it comes from the logger itself.
    if (Logger* logger = GetLogger()) path = logger->Directory() + logger->FileName();
    DestroyLogger();
    if (!path.empty()) std::remove(path.c_str());
}

void FrameTest::ExitChild(int code) {
    RemoveLog();
    nettest::RemoveLaunchRecord(RuntimeDir() + "/Mossel.so", key);
    // _Exit runs no destructors and no TearDown, hence the removals by hand above.
    std::_Exit(code);
}

bool FrameTest::StartFrame(std::vector<std::string> tokens, QVZInterfaceProc createSocket) {
    EnsureResources();
    // The default tokens carry the key under which SetUp wrote the launch record.
    if (tokens.empty()) tokens = {"client", key};
    frame = new GameFrame(tokens, createSocket);
    if (!frame->Create(root->GetWidth(), root->GetHeight())) return false;
    // A frame the root did not take has no other owner, so it is deleted here.
    if (!root->AddChild(frame, 0, 0)) {
        delete frame;
        frame = nullptr;
        return false;
    }
    Pump();
    return true;
}

std::string FrameTest::Log() const {
    Logger* logger = GetLogger();
    if (!logger) return {};
    std::ifstream in(logger->Directory() + logger->FileName(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace frametest
