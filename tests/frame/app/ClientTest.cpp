// The real client, started as the platform starts it (through tools/launch) or by hand,
// each run in a program directory of its own: clean start and shutdown under the display,
// closing the window, the countdown after a failed connection, and each start failure
// with its log line and exit status.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/BuildSettings.h"
#include "frame/app/WinMain.h"
#include "platform/shared/ShmNames.h"
#include "platform/win/DisplayLoss.h"
#include "platform/win/Text.h"
#include "tests/frame/app/ClientPlace.h"
#include "tests/platform/crash/ChildProcess.h"
#include "tests/platform/win/WindowCloser.h"
#include "tools/packer/PackWriter.h"

namespace fs = std::filesystem;

namespace {

bool HasLine(const std::string& log, const std::string& text) {
    return log.find("] " + text + "\r\n") != std::string::npos;
}

// Positions of the lines in the log, in the order given; false when one is missing or out
// of order.
bool LinesInOrder(const std::string& log, const std::vector<std::string>& prefixes) {
    std::size_t at = 0;
    for (const std::string& p : prefixes) {
        at = log.find("] " + p, at);
        if (at == std::string::npos) return false;
    }
    return true;
}

class ClientTest : public testing::Test {
public:
    void SetUp() override {
        std::string error;
        dir_ = MakeProgramPlace("client-test", error);
        ASSERT_FALSE(dir_.empty()) << error;
    }
    void TearDown() override {
        fs::remove_all(dir_);
        if (recordWritten_) shm_unlink(mossel::ObjectName(RecordKey()).c_str());
    }

    // The test's own key in the shared-data store.
    std::string RecordKey() const {
        return "review-" + fs::path(dir_).parent_path().filename().string();
    }
    // A block of `size` bytes, all `fill`, under the test's key, as the platform leaves its
    // launch record; removed with the test.
    void WriteRecordBlock(std::size_t size, char fill) {
        const int fd =
            shm_open(mossel::ObjectName(RecordKey()).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        recordWritten_ = true;
        const std::string bytes(size, fill);
        const bool written = write(fd, bytes.data(), size) == static_cast<ssize_t>(size);
        close(fd);
        ASSERT_TRUE(written);
    }

    // The resource pack: the built one when it lies beside the program, else one with an
    // empty description.
    void InstallPack() {
        if (fs::exists(RuntimeDir() + "resource.dat")) {
            fs::copy_file(RuntimeDir() + "resource.dat", dir_ + "resource.dat");
            return;
        }
        WritePack(build_settings::kPackPassword, {{"resource.xml", "<resources></resources>"}});
    }
    void WritePack(const char* password,
                   const std::vector<std::pair<std::string, std::string>>& entries) {
        packer::PackWriter writer;
        ASSERT_TRUE(writer.Open(dir_ + "resource.dat", password));
        for (const auto& [name, data] : entries) ASSERT_TRUE(writer.Add(name, data));
        ASSERT_TRUE(writer.Close());
    }
    // Each test names its window differently, so that tests running at once on one display
    // never mistake one another's windows.
    std::vector<std::string> Launch(const std::vector<std::string>& programArgs = {}) {
        std::vector<std::string> args = LaunchArgs(dir_, ClosedPort(), Caption());
        args.insert(args.end(), programArgs.begin(), programArgs.end());
        return args;
    }
    static std::vector<std::string> Env(std::vector<std::string> extra = {}) {
        return ClientEnv(std::move(extra));
    }
    // The caption Launch gives the window.
    static std::string Caption() {
        return testing::UnitTest::GetInstance()->current_test_info()->name() +
               std::string(" table");
    }
    // The log, as UTF-8.
    std::string Log() { return platform::Cp936ToUtf8(ReadWholeFile(dir_ + "client~0.log")); }

    std::string dir_;
    bool recordWritten_ = false;
};

bool HaveDisplay() {
    return std::getenv("DISPLAY") != nullptr;
}

TEST_F(ClientTest, CleanStartShowsTheWindowAndShutsDownInOrder) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display (Xvfb, started by OwnDisplay.sh)";
    InstallPack();
    // The window last left in its normal size: the frame starts at 1024x768.
    WriteNormalSizeSettings(dir_);
    // The window as it is on the screen once the stand-in has drawn its background and the
    // connection has failed; then the test closes it.
    const std::string caption =
        testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(" table");
    WindowPixels shot;
    std::thread watcher([&] {
        shot = CaptureWindowNamed(
            caption.c_str(), std::chrono::seconds(30), [](const WindowPixels& p) {
                return p.At(900, 100) == 0xFFFFFFu && p.At(p.width / 2, p.height / 2) != 0;
            });
        EXPECT_TRUE(CloseWindowNamed(caption.c_str(), std::chrono::seconds(30)));
    });
    const ChildResult run = RunChild(Launch(), Env());
    watcher.join();
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, kStartupOk) << run.err;
    const std::string log = Log();
    EXPECT_TRUE(LinesInOrder(
        log, {"QELT'S GAME ENGINE.", "Version: 2.6.1016", "OnLoadResource",
              "Make Time = ", "CommandLine:" + dir_ + "client launch-", "Successful release."}))
        << log;
    EXPECT_EQ(log.rfind("] "), log.rfind("] Successful release.")) << log;  // the last line
    EXPECT_EQ(log.find("show!"), std::string::npos) << log;  // shows can be made and supported

    ASSERT_GT(shot.width, 0) << "the window never showed the frame";
    EXPECT_EQ(shot.width, 1024);
    EXPECT_EQ(shot.height, 768);
    // The frame: its back fill (a vertical gradient from 0x2E5D3A to 0x173322, about halfway
    // at row 400) under the half-black fill, and the blank advertisement page.
    const std::uint32_t back = shot.At(512, 400);
    for (int shift : {16, 8, 0}) {
        const int got = static_cast<int>((back >> shift) & 0xFF);
        const int want = static_cast<int>((0x112316u >> shift) & 0xFF);
        EXPECT_NEAR(got, want, 2) << std::hex << back;
    }
    EXPECT_EQ(shot.At(900, 100), 0xFFFFFFu);
    EXPECT_FALSE(fs::exists(dir_ + "_crash.dmp"));
}

TEST_F(ClientTest, ClosingTheWindowEndsTheProgramNormally) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display (Xvfb, started by OwnDisplay.sh)";
    InstallPack();
    const std::string caption =
        testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(" table");
    std::thread closer(
        [&caption] { EXPECT_TRUE(CloseWindowNamed(caption.c_str(), std::chrono::seconds(30))); });
    const ChildResult run = RunChild(Launch(), Env());
    closer.join();
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, kStartupOk) << run.err;
    const std::string log = Log();
    EXPECT_TRUE(LinesInOrder(log, {"CommandLine:", "Successful release."})) << log;
    // Closed before the countdown had run out.
    EXPECT_FALSE(HasLine(log, "自动关闭倒计时,剩余1秒")) << log;
}

TEST_F(ClientTest, AFailedConnectionCountsDownTenSecondsAndCloses) {
    InstallPack();
    const auto start = std::chrono::steady_clock::now();
    const ChildResult run = RunChild(Launch(), Env({"SDL_VIDEODRIVER=dummy"}));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, kStartupOk) << run.err;
    EXPECT_GE(seconds.count(), 9);
    EXPECT_LT(seconds.count(), 20);
    // The countdown's lines go to the chat view (the frame tests read them there).
    EXPECT_TRUE(LinesInOrder(Log(), {"CommandLine:", "Successful release."})) << Log();
}

TEST_F(ClientTest, WithoutTheArchiveTheDescriptionBesideTheProgramIsUsed) {
    std::ofstream(dir_ + "resource.xml") << "<resources></resources>";
    // Ends by itself: the failed connection's countdown closes it.
    const ChildResult run = RunChild(Launch(), Env({"SDL_VIDEODRIVER=dummy"}));
    ASSERT_TRUE(run.exited) << run.err;
    // The description was taken: the frame, not the resource loading, finds its first
    // picture missing.
    EXPECT_EQ(run.exitCode, kStartupFrameworkFailed) << run.err << Log();
    EXPECT_TRUE(LinesInOrder(
        Log(), {"OnLoadResource", "Make Time = ", "CommandLine:", "创建m_lpFrameBackFill失败!",
                "Can't initialize framework!", "Successful release."}))
        << Log();
    EXPECT_FALSE(HasLine(Log(), "Can't load global resources!")) << Log();
}

// Without a sound device (ALSA asked for a card that does not exist) the client runs
// without sound, says so in one log line, and ALSA's complaints stay off the terminal.
TEST_F(ClientTest, WithoutASoundDeviceOneLineSaysSoAndTheTerminalStaysClean) {
    InstallPack();
    const ChildResult run = RunChild(
        Launch(), Env({"SDL_AUDIODRIVER=alsa", "ALSA_CARD=no-such-card", "SDL_VIDEODRIVER=dummy"}));
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, kStartupOk) << run.err;
    EXPECT_EQ(run.err.find("ALSA"), std::string::npos) << run.err;
    const std::string log = Log();
    std::size_t lines = 0;
    for (std::size_t at = log.find("sound"); at != std::string::npos;
         at = log.find("sound", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_TRUE(HasLine(log, "Sound system init failed, using no sound!")) << log;
}

TEST_F(ClientTest, ACrashWritesTheDumpBesideTheProgramAndShowsTheNotice) {
    InstallPack();
    const Child launch = StartChild(Launch(), Env({"SDL_VIDEODRIVER=dummy"}));
    const pid_t client = FindProcess(dir_ + "client", std::chrono::seconds(20));
    ASSERT_GT(client, 0);
    // Once the frame is up, the crash handler has long been installed.
    for (int i = 0; i < 400 && Log().find("CommandLine:") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(client, SIGSEGV);
    const ChildResult run = WaitChild(launch);
    if (!run.exited) ADD_FAILURE() << "the launch did not end: " << ProcessesLeftIn(dir_);
    EXPECT_EQ(run.exitCode, 128 + SIGSEGV) << run.err;  // the launcher reports the client's
    EXPECT_NE(run.err.find("[异常警告] 程序遇到未知问题即将被关闭"), std::string::npos) << run.err;
    const std::string dump = ReadWholeFile(dir_ + "_crash.dmp");
    ASSERT_GE(dump.size(), 32u);
    EXPECT_EQ(dump.substr(0, 4), "MDMP");
    EXPECT_NE(Log().find("CommandLine:"), std::string::npos);
}

// The display going away ends the client at once, with its own status, a line in the log
// and one on the standard error (Xlib's own exit used to hang in the window layer's
// shutdown, spinning on the dead connection).
TEST_F(ClientTest, LosingTheDisplayEndsTheProgramAtOnce) {
    if (!std::getenv("OWN_DISPLAY_SERVER"))
        GTEST_SKIP() << "needs a display of its own (Xvfb, started by OwnDisplay.sh)";
    InstallPack();
    const Child launch = StartChild(Launch(), Env());
    ASSERT_TRUE(WaitForWindowNamed(Caption().c_str(), std::chrono::seconds(30)));
    ASSERT_TRUE(KillOwnDisplay());
    const auto lost = std::chrono::steady_clock::now();
    const ChildResult run = WaitChild(launch, std::chrono::seconds(30));
    const auto took = std::chrono::steady_clock::now() - lost;
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, platform::kDisplayLostStatus) << run.err;
    EXPECT_LT(took, std::chrono::seconds(5));  // a bound for a hang, not a speed goal
    const std::string line = "Lost the connection to the display, the program ends!";
    EXPECT_TRUE(HasLine(Log(), line)) << Log();
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
}

// SIGTERM ends the client in every state: while it runs it closes the window the normal way
// (and the program shuts down in order); with a message box up (the command line lacks its
// key) or the crash notice up, the process ends by the signal a moment later, the notice
// with it. The states follow one another on the test's display.
TEST_F(ClientTest, TerminationEndsTheProgramInAnyState) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display (Xvfb, started by OwnDisplay.sh)";
    enum class State { kRunning, kMessageBox, kCrashNotice };
    for (const State state : {State::kRunning, State::kMessageBox, State::kCrashNotice}) {
        SCOPED_TRACE(static_cast<int>(state));
        fs::remove(dir_ + "resource.dat");
        InstallPack();
        const std::vector<std::string> env = Env();
        const Child child = state == State::kMessageBox ? StartChild({dir_ + "client"}, env)
                                                        : StartChild(Launch(), env);
        const pid_t client = FindProcess(dir_ + "client", std::chrono::seconds(20));
        ASSERT_GT(client, 0);
        if (state == State::kMessageBox) {
            ASSERT_TRUE(WaitForWindowNamed("Warning", std::chrono::seconds(30)));
        } else {
            ASSERT_TRUE(WaitForWindowNamed(Caption().c_str(), std::chrono::seconds(30)));
        }
        if (state == State::kCrashNotice) {
            kill(client, SIGSEGV);
            ASSERT_TRUE(WaitForWindowNamed("异常警告", std::chrono::seconds(30)));
        }
        kill(client, SIGTERM);
        const ChildResult run = WaitChild(child, std::chrono::seconds(30));
        switch (state) {
            case State::kRunning:
                EXPECT_EQ(run.exitCode, kStartupOk) << run.err;
                EXPECT_TRUE(LinesInOrder(Log(), {"CommandLine:", "Successful release."})) << Log();
                break;
            case State::kMessageBox:
                EXPECT_EQ(run.signal, SIGTERM) << run.err;
                break;
            case State::kCrashNotice:
                EXPECT_EQ(run.exitCode, 128 + SIGTERM) << run.err;  // the launcher reports it
                break;
        }
        EXPECT_TRUE(ProcessGone(dir_ + "crashnotice", std::chrono::seconds(5)));
    }
}

struct FailureCase {
    const char* name;
    void (*arrange)(ClientTest&, std::string& dir);
    bool throughLaunch;             // else the client alone, with the arguments below
    std::vector<std::string> args;  // "{key}" stands for the test's record key
    int status;
    std::vector<std::string> lines;  // in the log, in order; with none no log is written
    const char* err;                 // in the standard error (the failing step's line), or none
    const char* videoDriver = "dummy";
    const char* absent = nullptr;  // nowhere in the log
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class ClientFailure : public ClientTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ClientFailure, EndsWithItsLineAndStatus) {
    const FailureCase& c = GetParam();
    c.arrange(*this, dir_);
    std::vector<std::string> args;
    if (c.throughLaunch) {
        args = Launch();
    } else {
        args = {dir_ + "client"};
        for (std::string a : c.args) {
            if (const std::size_t k = a.find("{key}"); k != std::string::npos)
                a.replace(k, 5, RecordKey());
            args.push_back(a);
        }
    }
    const ChildResult run = RunChild(args, Env({std::string("SDL_VIDEODRIVER=") + c.videoDriver}));
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, c.status) << run.err << Log();
    if (c.lines.empty()) {
        EXPECT_FALSE(fs::exists(dir_ + "client~0.log"));
    } else {
        EXPECT_TRUE(LinesInOrder(Log(), c.lines)) << Log();
    }
    if (c.err) {
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    if (c.absent) {
        EXPECT_EQ(Log().find(c.absent), std::string::npos) << Log();
    }
    EXPECT_FALSE(fs::exists(dir_ + "_crash.dmp"));
}

void NoArrangement(ClientTest&, std::string&) {}

INSTANTIATE_TEST_SUITE_P(
    Start, ClientFailure,
    testing::Values(
        FailureCase{"missing_network_module",
                    [](ClientTest&, std::string& dir) { fs::remove(dir + "Corvane.so"); },
                    true,
                    {},
                    kStartupNetworkLibraryFailed,
                    {},
                    "LoadLibrary Corvane.dll error"},
        FailureCase{"missing_sound_module",
                    [](ClientTest&, std::string& dir) { fs::remove(dir + "bass.so"); },
                    true,
                    {},
                    kStartupEngineFailed,
                    {"Version: 2.6.1016", "Can't load sound module ", "Successful release."},
                    "Can't load sound module "},
        FailureCase{"missing_pack_and_description",
                    NoArrangement,
                    true,
                    {},
                    kStartupResourcesFailed,
                    {"OnLoadResource", "Loading resources configuration ",
                     "Can't load global resources!", "Successful release."},
                    "Can't load global resources!"},
        FailureCase{"broken_pack",
                    [](ClientTest&, std::string& dir) {
                        std::ofstream(dir + "resource.dat", std::ios::binary) << "PK\3\4 broken";
                    },
                    true,
                    {},
                    kStartupResourcesFailed,
                    {"Loading resources configuration ", "Can't load global resources!"},
                    "Can't load global resources!"},
        FailureCase{
            "pack_with_another_password",
            [](ClientTest& t, std::string&) {
                t.WritePack("not-the-password", {{"resource.xml", "<resources></resources>"}});
            },
            true,
            {},
            kStartupResourcesFailed,
            {"Loading resources resource.dat failure!", "Can't load global resources!"},
            "Can't load global resources!"},
        // A pack of 3 MB whose directory says the description inflates to 1 GiB: refused
        // before anything is allocated, the start ends as for any unreadable description.
        FailureCase{
            "description_claiming_a_gibibyte",
            [](ClientTest& t, std::string& dir) {
                std::string noise(3'000'000, '\0');
                std::uint32_t x = 1;
                for (char& c : noise) c = static_cast<char>((x = x * 69069u + 1u) >> 24);
                t.WritePack(build_settings::kPackPassword, {{"resource.xml", noise}});
                std::string pack = ReadWholeFile(dir + "resource.dat");
                const std::size_t central = pack.find("PK\x01\x02");
                ASSERT_NE(central, std::string::npos);
                for (const std::size_t at : {std::size_t{22}, central + 24})
                    for (int i = 0; i < 4; ++i) pack[at + i] = "\0\0\0\x40"[i];
                std::ofstream(dir + "resource.dat", std::ios::binary) << pack;
            },
            true,
            {},
            kStartupResourcesFailed,
            {"OnLoadResource", "'RESOURCE.XML' holds 1073741824 bytes",
             "Can't load 'RESOURCE.XML' from packs", "Loading resources resource.dat failure!",
             "Can't load global resources!", "Successful release."},
            "Can't load global resources!"},
        FailureCase{"no_window",
                    [](ClientTest& t, std::string&) { t.InstallPack(); },
                    true,
                    {},
                    kStartupWindowFailed,
                    {"Can't create window Qanfo!", "Can't create framework interfaces!",
                     "Successful release."},
                    "Can't create framework interfaces!",
                    "no-such-video-driver"},
        FailureCase{"missing_launch_record",
                    [](ClientTest& t, std::string&) { t.InstallPack(); },
                    false,
                    {"no-such-record"},
                    kStartupFrameworkFailed,
                    {"CommandLine:", "Can't initialize framework!", "Successful release."},
                    "Can't initialize framework!"},
        // A block under the key that is not of the record's size is refused like a missing
        // one, without a message; so is a record under another key.
        FailureCase{"launch_record_one_byte_short",
                    [](ClientTest& t, std::string&) {
                        t.InstallPack();
                        t.WriteRecordBlock(659, 'x');
                    },
                    false,
                    {"{key}"},
                    kStartupFrameworkFailed,
                    {"CommandLine:", "Can't initialize framework!", "Successful release."},
                    "Can't initialize framework!",
                    "dummy",
                    "错误"},
        FailureCase{"launch_record_one_byte_long",
                    [](ClientTest& t, std::string&) {
                        t.InstallPack();
                        t.WriteRecordBlock(661, 'x');
                    },
                    false,
                    {"{key}"},
                    kStartupFrameworkFailed,
                    {"CommandLine:", "Can't initialize framework!", "Successful release."},
                    "Can't initialize framework!",
                    "dummy",
                    "错误"},
        FailureCase{"launch_record_under_another_key",
                    [](ClientTest& t, std::string&) {
                        t.InstallPack();
                        t.WriteRecordBlock(660, '\0');
                    },
                    false,
                    {"{key}-other"},
                    kStartupFrameworkFailed,
                    {"CommandLine:", "Can't initialize framework!", "Successful release."},
                    "Can't initialize framework!",
                    "dummy",
                    "错误"},
        FailureCase{
            "too_few_tokens",
            [](ClientTest& t, std::string&) { t.InstallPack(); },
            false,
            {},
            kStartupFrameworkFailed,
            {"错误 : 命令行数据不完整!", "Can't initialize framework!", "Successful release."},
            "Can't initialize framework!"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
