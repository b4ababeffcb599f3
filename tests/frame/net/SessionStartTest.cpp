// The start of a session: command line, shared-data library, launch record, the frame's own
// start and the connection, with the failure boxes each step shows.
#include "frame/net/SessionStart.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "platform/module/Module.h"
#include "platform/shared/SharedStore.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Text.h"
#include "tests/frame/net/FakeSocket.h"
#include "tests/frame/net/LaunchRecords.h"

using namespace core;

namespace {

// When the variable is unset, the modules are looked for in the current directory.
std::string RuntimeDir() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return dir ? dir : ".";
}

// Plays the frame's side of the start: it notes the account of each record it is given and answers
// with accept, so a test can make the start end at this step.
class RecordingStart : public SessionStartHost {
public:
    bool InitGameUI(const LaunchRecord& record) override {
        calls.push_back(std::string(record.Account()));
        return accept;
    }
    HWND NotifyWindow() override { return nullptr; }
    bool accept = true;
    std::vector<std::string> calls;
};

class SessionStartTest : public ::testing::Test {
protected:
    // Put back in TearDown, because the hook set here captures this test object and must not be
    // called after the object is gone.
    MessageBoxHook previousHook;
    void SetUp() override {
        // The log lands beside the program: a directory of the test's own.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "session-start-XXXXXX").string();
        // mkdtemp writes the real name over the XXXXXX in place, so it needs the string's own
        // buffer, and dir_ is copied only afterwards.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir_ = pattern;
        // Set before CreateLogger, since the log's place follows from the program path.
        SetProgramFilePath(dir_ + "/client");
        ASSERT_TRUE(CreateLogger("net_session_start", false, false));
        // Keeps each box as "caption: text", turned from code page 936 into UTF-8 so that it
        // compares with the literals in this source. Answering IDOK at once means that no test
        // waits for a user.
        previousHook = SetMessageBoxHook([this](HWND, const char* text, const char* caption, UINT) {
            boxes.push_back(std::string(caption) + ": " + platform::Cp936ToUtf8(text));
            return IDOK;
        });
        nettest::g_fakeSocket = &socket;
        // The process id keeps test processes that run side by side off each other's blocks.
        // Within one process each test has the same key, so TearDown has to remove the block.
        key = "start-" + std::to_string(getpid());
        ASSERT_TRUE(module.Open(RuntimeDir() + "/Mossel.so"));
        remove = module.Entry<QWMRemoveProc>("QWMRemove");
    }
    void TearDown() override {
        SetMessageBoxHook(previousHook);
        // The logger goes before its directory is deleted, and both paths are cleared so that the
        // next test does not inherit them.
        DestroyLogger();
        SetWorkDirectory("");
        SetProgramFilePath("");
        std::filesystem::remove_all(dir_);
        nettest::g_fakeSocket = nullptr;
        // GoogleTest runs TearDown even after a failed ASSERT in SetUp, and remove is still null
        // if the module did not open.
        if (remove) remove(key.c_str());
    }
    // The size 660 writes a full sample record through the helper. Another size makes a bare block
    // of that size with no record put in it, which is enough to test the size check.
    void WriteRecord(int size = 660) {
        if (size != 660) {
            auto store = module.Entry<QWMInterfaceProc>("QWMInterface")();
            ASSERT_GE(store->Create(key.c_str(), size, 0), 0);
            return;
        }
        ASSERT_TRUE(
            nettest::WriteLaunchRecord(RuntimeDir() + "/Mossel.so", key, nettest::RemoteRecord()));
    }
    // Works on the fixture's own objects, so calls within one test share them, and a looping test
    // must reset what it compares.
    bool Start(std::vector<std::string> tokens) {
        return StartSession(tokens, shared, record, connection, host);
    }

    std::vector<std::string> boxes;
    nettest::FakeSocket socket;
    platform::Module module;
    QWMRemoveProc remove = nullptr;
    std::string key;
    std::string dir_;  // the program directory
    SharedData shared;
    LaunchRecord record{};
    // Sockets come from this factory, so the host and port of a connection attempt can be read
    // from the socket member.
    GameConnection connection{&nettest::MakeFakeSocket};
    RecordingStart host;
};

TEST_F(SessionStartTest, ACompleteStartConnectsToTheRecordsServer) {
    WriteRecord();
    ASSERT_TRUE(SetWorkDirectory(RuntimeDir().c_str()));  // the library beside the program
    // The first token is the program and the second the key; the third has no effect on the start.
    ASSERT_TRUE(Start({"client", key, "more"}));
    EXPECT_TRUE(boxes.empty());  // the first path failing shows nothing
    EXPECT_EQ(host.calls, (std::vector<std::string>{"erin"}));
    EXPECT_EQ(record.Account(), "erin");
    EXPECT_EQ(socket.host, "10.1.2.3");
    EXPECT_EQ(socket.port, 7001);
}

TEST_F(SessionStartTest, HostAndPortAreReadWithinTheirFields) {
    struct Case {
        const char* name;
        std::string host;  // up to 32 bytes; 32 leaves no terminator
        std::string port;
        std::uint32_t loginWord;  // the bytes right behind the port field
        std::string connectedHost;
        int connectedPort;
    };
    // 26 letters, a dot and five more characters fill the 32 bytes of the field exactly.
    const std::string host32 = "abcdefghijklmnopqrstuvwxyz.0123a";
    const std::string port32 = "00000000000000000000000000007002";
    // In the second case the login word is four '5' characters, so a read running past the 32
    // digits would take them in and no longer give 7002. "70x1" gives 70, because reading stops at
    // the first character that is no digit, and an empty field gives 0.
    const Case cases[] = {
        {"a host of 32 bytes ends at its field", host32, "7001", 0, host32, 7001},
        {"a port of 32 digits ends at its field", "10.1.2.3", port32, 0x35353535, "10.1.2.3", 7002},
        {"a port with trailing text", "10.1.2.3", "70x1", 0, "10.1.2.3", 70},
        {"an empty port", "10.1.2.3", "", 0, "10.1.2.3", 0},
    };
    ASSERT_TRUE(SetWorkDirectory(RuntimeDir().c_str()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (remove) remove(key.c_str());
        LaunchRecord r = nettest::RemoteRecord();
        // The sample's own host and port are wiped first: the copies below bring no terminator, so
        // a shorter value would otherwise end in leftovers.
        std::memset(r.serverHost, 0, sizeof r.serverHost);
        std::memset(r.serverPort, 0, sizeof r.serverPort);
        std::memcpy(r.serverHost, c.host.data(), c.host.size());
        std::memcpy(r.serverPort, c.port.data(), c.port.size());
        r.loginWord = c.loginWord;
        ASSERT_TRUE(nettest::WriteLaunchRecord(RuntimeDir() + "/Mossel.so", key, r));
        // The mark for "no connection yet" is -1 and not 0, since 0 is the expected port of the
        // empty case.
        socket.port = -1;
        socket.host.clear();
        ASSERT_TRUE(Start({"client", key}));
        EXPECT_EQ(socket.host, c.connectedHost);
        EXPECT_EQ(socket.port, c.connectedPort);
    }
}

// Each row spoils one step of the start and leaves the others able to succeed.
struct FailureCase {
    const char* name;
    std::vector<std::string> tokens;
    bool libraryReachable;
    int blockSize;  // 0: no block
    bool viewStarts;
    const char* box;  // nullptr: none
};

TEST_F(SessionStartTest, EachFailureEndsTheStart) {
    const FailureCase cases[] = {
        {"no key", {"client"}, true, 660, true, "Warning: 错误 : 命令行数据不完整!"},
        {"empty command line", {}, true, 660, true, "Warning: 错误 : 命令行数据不完整!"},
        {"no library", {"client", "KEY"}, false, 660, true, "Warning: 错误 : 初始化动态数据失败!"},
        {"no record", {"client", "KEY"}, true, 0, true, nullptr},
        {"record of 659 bytes", {"client", "KEY"}, true, 659, true, nullptr},
        {"record of 661 bytes", {"client", "KEY"}, true, 661, true, nullptr},
        {"table view refuses",
         {"client", "KEY"},
         true,
         660,
         false,
         "Warning: 错误 : 初始化游戏框架失败!"},
    };
    // Copied by value, because the "KEY" token is replaced below by the key made at run time.
    for (FailureCase c : cases) {
        SCOPED_TRACE(c.name);
        for (std::string& t : c.tokens)
            if (t == "KEY") t = key;
        if (remove) remove(key.c_str());
        // A size of 0 leaves the key without a block, the previous row's having just been removed.
        if (c.blockSize) WriteRecord(c.blockSize);
        // A directory without the library (nor one two levels up).
        const std::string elsewhere = RuntimeDir() + "/../tests/bin";
        ASSERT_TRUE(
            SetWorkDirectory(c.libraryReachable ? RuntimeDir().c_str() : elsewhere.c_str()));
        host.accept = c.viewStarts;
        boxes.clear();
        socket.port = -1;
        EXPECT_FALSE(Start(c.tokens));
        if (c.box) {
            EXPECT_EQ(boxes, (std::vector<std::string>{c.box}));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(socket.port, -1);  // no connection was started
    }
}

// A missing socket is not a failure of the start: it returns true and shows no box, so a caller
// has to check GetSocket for null itself.
TEST_F(SessionStartTest, NoSocketDoesNotStopTheStart) {
    WriteRecord();
    ASSERT_TRUE(SetWorkDirectory(RuntimeDir().c_str()));
    nettest::g_fakeSocket = nullptr;  // the library makes no socket
    EXPECT_TRUE(Start({"client", key}));
    EXPECT_EQ(connection.GetSocket(), nullptr);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
