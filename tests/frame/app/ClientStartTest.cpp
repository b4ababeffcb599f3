// The real client, started through the launcher in a program directory of its own, for
// the clean start and for each step of the start that can fail: the whole log read line by
// line (time stamp, text, line end), the lines each outcome must and must not write, the
// exit status and, for a crash, the dump beside the program and the user's notice.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "config/BuildSettings.h"
#include "frame/app/WinMain.h"
#include "platform/win/Text.h"
#include "tests/frame/app/ClientPlace.h"
#include "tests/platform/crash/ChildProcess.h"
#include "tests/platform/crash/MinidumpReader.h"
#include "tests/platform/win/WindowCloser.h"
#include "tools/packer/PackWriter.h"

namespace fs = std::filesystem;

namespace {

// Whether the text matches the pattern, in which '*' stands for any run of characters and
// '#' for one or more digits.
bool Match(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return text.empty();
    if (pattern[0] == '*') {
        for (std::size_t skip = 0; skip <= text.size(); ++skip)
            if (Match(text.substr(skip), pattern.substr(1))) return true;
        return false;
    }
    if (pattern[0] == '#') {
        std::size_t digits = 0;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
            ++digits;
        for (std::size_t n = digits; n > 0; --n)
            if (Match(text.substr(n), pattern.substr(1))) return true;
        return false;
    }
    return !text.empty() && text[0] == pattern[0] && Match(text.substr(1), pattern.substr(1));
}

struct LogLines {
    std::vector<std::string> texts;  // without time stamps, as UTF-8
    std::vector<std::string> malformed;
};

// Every line is "[hh:mm:ss] text" followed by CR LF CR.
LogLines ReadLog(const std::string& path) {
    const std::string raw = platform::Cp936ToUtf8(ReadWholeFile(path));
    LogLines lines;
    std::size_t at = 0;
    while (at < raw.size()) {
        const std::size_t end = raw.find("\r\n\r", at);
        const std::string line = raw.substr(at, end == std::string::npos ? end : end - at);
        if (end != std::string::npos && line.find_first_of("\r\n") == std::string::npos &&
            Match(line.substr(0, 11), "[##:##:##] ") && line[3] == ':' && line[6] == ':' &&
            line[9] == ']')
            lines.texts.push_back(line.substr(11));
        else
            lines.malformed.push_back(line);
        if (end == std::string::npos) break;
        at = end + 3;
    }
    return lines;
}

// Index of the first line at or after `from` that matches, or -1.
int FindLine(const std::vector<std::string>& texts, const std::string& pattern, int from = 0) {
    for (int i = from; i < static_cast<int>(texts.size()); ++i)
        if (Match(texts[i], pattern)) return i;
    return -1;
}

class ClientStart : public testing::Test {
public:
    void SetUp() override {
        std::string error;
        dir_ = MakeProgramPlace("app-review", error);
        ASSERT_FALSE(dir_.empty()) << error;
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& data) {
        std::ofstream(dir_ + name, std::ios::binary) << data;
    }
    void WritePack(const std::vector<std::pair<std::string, std::string>>& entries) {
        packer::PackWriter writer;
        ASSERT_TRUE(writer.Open(dir_ + "resource.dat", build_settings::kPackPassword));
        for (const auto& [name, data] : entries) ASSERT_TRUE(writer.Add(name, data));
        ASSERT_TRUE(writer.Close());
    }
    // A pack of the entries, then `damage` applied to its bytes.
    void WriteDamagedPack(const std::vector<std::pair<std::string, std::string>>& entries,
                          const std::function<void(std::string&)>& damage) {
        WritePack(entries);
        std::string pack = ReadWholeFile(dir_ + "resource.dat");
        damage(pack);
        std::ofstream(dir_ + "resource.dat", std::ios::binary | std::ios::trunc) << pack;
    }
    // The built pack when there is one, else one with an empty description.
    void InstallPack() {
        if (fs::exists(RuntimeDir() + "resource.dat"))
            fs::copy_file(RuntimeDir() + "resource.dat", dir_ + "resource.dat");
        else
            WritePack({{"resource.xml", "<resources></resources>"}});
    }

    std::vector<std::string> Launch() const {
        return LaunchArgs(
            dir_, ClosedPort(),
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + " review",
            "4294967301", "reviewer", "Room 2");
    }
    // realWindow: the client's window is on the test's own display, where the test can
    // close it; otherwise SDL's dummy video driver stands in for the screen.
    // A video driver given in `extra` is kept.
    static std::vector<std::string> Env(std::vector<std::string> extra, bool realWindow = false) {
        const bool driverGiven = std::any_of(extra.begin(), extra.end(), [](const std::string& e) {
            return e.rfind("SDL_VIDEODRIVER=", 0) == 0;
        });
        if (!realWindow && !driverGiven) extra.push_back("SDL_VIDEODRIVER=dummy");
        return ClientEnv(std::move(extra));
    }
    std::string LogPath() const { return dir_ + "client~0.log"; }

    std::string dir_;
};

// What one start leads to. Line patterns are matched by Match; "{dir}" in them stands for
// the program directory.
struct StartCase {
    const char* name;
    std::function<void(ClientStart&)> arrange;
    int status;
    std::vector<std::string> lines;      // in this order
    std::vector<std::string> forbidden;  // none of these anywhere
    std::string err{};                   // in the standard error, when not empty
    bool writesLog = true;
    std::vector<std::string> env{};  // added to the client's environment
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kMakeTime = "Make Time = #";

// The lines after which the start has failed before the frame.
const std::vector<std::string> kNoFrame = {"Can't load input method module!", "CommandLine:*",
                                           "Can't initialize framework!"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ClientStartCases : public ClientStart, public testing::WithParamInterface<StartCase> {};

TEST_P(ClientStartCases, LogsItsLinesAndEndsWithItsStatus) {
    const StartCase& c = GetParam();
    c.arrange(*this);
    const ChildResult run = RunChild(Launch(), Env(c.env));
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, c.status) << run.err;
    if (!c.err.empty()) {
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(dir_ + "_crash.dmp"));
    // The archive's password is never shown or logged.
    EXPECT_EQ(run.err.find(build_settings::kPackPassword), std::string::npos);
    EXPECT_EQ(run.out.find(build_settings::kPackPassword), std::string::npos);
    if (!c.writesLog) {
        EXPECT_FALSE(fs::is_regular_file(LogPath()));
        return;
    }
    EXPECT_EQ(ReadWholeFile(LogPath()).find(build_settings::kPackPassword), std::string::npos);

    const LogLines log = ReadLog(LogPath());
    std::string shown;
    for (const std::string& t : log.texts) shown += t + "\n";
    EXPECT_TRUE(log.malformed.empty()) << log.malformed.front() << "\n" << shown;
    // The engine's banner and version open every log.
    ASSERT_GE(log.texts.size(), 2u) << shown;
    EXPECT_EQ(log.texts[0], "QELT'S GAME ENGINE.");
    EXPECT_EQ(log.texts[1], "Version: 2.6.1016");
    int at = 0;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        std::string pattern = c.lines[i];
        if (const std::size_t d = pattern.find("{dir}"); d != std::string::npos)
            pattern.replace(d, 5, dir_);
        const int found = FindLine(log.texts, pattern, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << pattern << "\n" << shown;
        at = found + 1;
    }
    EXPECT_EQ(log.texts.back(), "Successful release.") << shown;
    EXPECT_EQ(FindLine(log.texts, "Successful release."), static_cast<int>(log.texts.size()) - 1)
        << shown;
    for (const std::string& f : c.forbidden)
        EXPECT_LT(FindLine(log.texts, f), 0) << "unexpected: " << f << "\n" << shown;
}

const std::string kTextureDescription =
    R"(<resources name="game"><texture resname="box" filename="box.png"/></resources>)";

// A description that lists one picture, and the picture.
const std::vector<std::pair<std::string, std::string>> kDescribedPicture = {
    {"resource.xml", kTextureDescription}, {"box.png", std::string(4000, 'p')}};

// Offset of the central directory record of the n-th entry (from 0).
std::size_t CentralRecord(const std::string& pack, int n) {
    std::size_t at = pack.find("PK\x01\x02");
    for (int i = 0; i < n && at != std::string::npos; ++i) at = pack.find("PK\x01\x02", at + 4);
    return at;
}

// Flips the lowest bit of the checksum that the directory gives the n-th entry.
void SpoilChecksum(std::string& pack, int n) {
    const std::size_t at = CentralRecord(pack, n);
    ASSERT_NE(at, std::string::npos);
    pack[at + 16] = static_cast<char>(pack[at + 16] ^ 1);
}

// The start that finds no readable archive and no description beside the program.
const std::vector<std::string> kNoReadableArchive = {
    "OnLoadResource", "Loading resources configuration {dir}resource.xml failure!",
    "Can't load global resources!"};
const std::vector<std::string> kNoReadableArchiveForbidden =
    Join({kMakeTime, "Loading resources resource.dat failure!", "*from packs*"}, kNoFrame);

INSTANTIATE_TEST_SUITE_P(
    Review, ClientStartCases,
    testing::Values(
        StartCase{"clean",
                  [](ClientStart& t) { t.InstallPack(); },
                  kStartupOk,
                  {"QELT'S GAME ENGINE.", "Version: 2.6.1016", "OnLoadResource", kMakeTime,
                   "CommandLine:*", "Successful release."},
                  {"Can't load input method module!", "Can't load global resources!",
                   "Can't initialize framework!", "Can't create resource manager!",
                   "Can't new framework interfaces!", "Can't create framework interfaces!",
                   "Loading resources*"}},
        // A description beside the program is read before the archive is asked; an
        // unreadable picture file leaves the dialog its built-in picture.
        StartCase{"loose_description_beside_an_archive_without_one",
                  [](ClientStart& t) {
                      t.WritePack({{"other.txt", "x"}});
                      t.Write("resource.xml", "<resources></resources>");
                      t.Write("dlg_loading.bmp", "BM not a picture");
                  },
                  // The description was taken; the frame then lacks its pictures.
                  kStartupFrameworkFailed,
                  {"OnLoadResource", kMakeTime, "CommandLine:*", "创建m_lpFrameBackFill失败!",
                   "Can't initialize framework!"},
                  {"Loading resources*", "Can't load global resources!",
                   "Can't load input method module!"}},
        StartCase{"archive_without_description",
                  [](ClientStart& t) {
                      t.WritePack({{"other.txt", "x"}});
                  },
                  kStartupResourcesFailed,
                  {"QELT'S GAME ENGINE.", "OnLoadResource",
                   "Loading resources resource.dat failure!", "Can't load global resources!"},
                  Join({kMakeTime, "Loading resources configuration*"}, kNoFrame)},
        StartCase{"archive_with_malformed_description",
                  [](ClientStart& t) {
                      t.WritePack({{"resource.xml", "<resources><texture resname=\"a\""}});
                  },
                  kStartupResourcesFailed,
                  {"OnLoadResource", "Loading resources resource.dat failure!",
                   "Can't load global resources!"},
                  Join({kMakeTime}, kNoFrame)},
        // The loose file is taken first, and a description that fails ends the start: the
        // archive's own copy is not read in its place.
        StartCase{"malformed_loose_description_beside_a_good_archive",
                  [](ClientStart& t) {
                      t.WritePack({{"resource.xml", "<resources></resources>"}});
                      t.Write("resource.xml", "<resources");
                  },
                  kStartupResourcesFailed,
                  {"OnLoadResource", "Loading resources resource.dat failure!",
                   "Can't load global resources!"},
                  Join({kMakeTime, "Loading resources configuration*"}, kNoFrame)},
        StartCase{"no_archive_no_description",
                  [](ClientStart&) {},
                  kStartupResourcesFailed,
                  {"OnLoadResource", "Loading resources configuration {dir}resource.xml failure!",
                   "Can't load global resources!"},
                  Join({kMakeTime, "Loading resources resource.dat failure!"}, kNoFrame)},
        StartCase{"no_archive_malformed_description",
                  [](ClientStart& t) { t.Write("resource.xml", "<resources"); },
                  kStartupResourcesFailed,
                  {"OnLoadResource", "Loading resources configuration {dir}resource.xml failure!",
                   "Can't load global resources!"},
                  Join({kMakeTime}, kNoFrame)},
        // An archive that is no zip, or is cut short anywhere (its end record lost), does
        // not attach: the description is looked for beside the program.
        StartCase{"empty_archive", [](ClientStart& t) { t.Write("resource.dat", ""); },
                  kStartupResourcesFailed, kNoReadableArchive, kNoReadableArchiveForbidden},
        StartCase{"archive_cut_after_its_first_local_header",
                  [](ClientStart& t) {
                      t.WriteDamagedPack(kDescribedPicture, [](std::string& p) { p.resize(30); });
                  },
                  kStartupResourcesFailed, kNoReadableArchive, kNoReadableArchiveForbidden},
        StartCase{"archive_cut_inside_its_central_directory",
                  [](ClientStart& t) {
                      t.WriteDamagedPack(kDescribedPicture, [](std::string& p) {
                          p.resize(CentralRecord(p, 1) + 10);
                      });
                  },
                  kStartupResourcesFailed, kNoReadableArchive, kNoReadableArchiveForbidden},
        StartCase{"archive_short_of_its_last_byte",
                  [](ClientStart& t) {
                      t.WriteDamagedPack(kDescribedPicture,
                                         [](std::string& p) { p.resize(p.size() - 1); });
                  },
                  kStartupResourcesFailed, kNoReadableArchive, kNoReadableArchiveForbidden},
        StartCase{"archive_with_a_damaged_central_directory",
                  [](ClientStart& t) {
                      t.WriteDamagedPack(kDescribedPicture, [](std::string& p) {
                          const std::size_t at = CentralRecord(p, 1);
                          ASSERT_NE(at, std::string::npos);
                          p[at + 2] = 'X';
                      });
                  },
                  kStartupResourcesFailed, kNoReadableArchive, kNoReadableArchiveForbidden},
        // An entry that fails its checksum is not read: its bytes are not taken for it.
        StartCase{"description_failing_its_checksum",
                  [](ClientStart& t) {
                      t.WriteDamagedPack(kDescribedPicture,
                                         [](std::string& p) { SpoilChecksum(p, 0); });
                  },
                  kStartupResourcesFailed,
                  {"OnLoadResource", "Can't load 'RESOURCE.XML' from packs '*resource.dat'.",
                   "Loading resources resource.dat failure!", "Can't load global resources!"},
                  Join({kMakeTime, "Loading resources configuration*"}, kNoFrame)},
        StartCase{"listed_texture_failing_its_checksum",
                  [](ClientStart& t) {
                      t.WriteDamagedPack(kDescribedPicture,
                                         [](std::string& p) { SpoilChecksum(p, 1); });
                  },
                  kStartupResourcesFailed,
                  {"OnLoadResource", kMakeTime, "Can't load 'BOX.PNG' from packs '*resource.dat'.",
                   "Loading resources data failure!", "Can't load global resources!"},
                  kNoFrame},
        StartCase{"listed_texture_missing",
                  [](ClientStart& t) {
                      t.WritePack({{"resource.xml", kTextureDescription}});
                  },
                  kStartupResourcesFailed,
                  {"OnLoadResource", kMakeTime, "Loading resources data failure!",
                   "Can't load global resources!"},
                  kNoFrame},
        StartCase{"network_module_without_its_entry_points",
                  [](ClientStart& t) {
                      fs::copy_file(RuntimeDir() + "bass.so", t.dir_ + "Corvane.so",
                                    fs::copy_options::overwrite_existing);
                      t.InstallPack();
                  },
                  kStartupNetworkLibraryFailed,
                  {},
                  {},
                  "",
                  false},
        StartCase{"network_module_not_a_library",
                  [](ClientStart& t) {
                      t.Write("Corvane.so", "not a shared object");
                      t.InstallPack();
                  },
                  kStartupNetworkLibraryFailed,
                  {},
                  {},
                  "LoadLibrary Corvane.dll error",
                  false},
        // Without a usable input-method module the start goes on; only the line tells.
        StartCase{"input_method_module_without_its_entry_points",
                  [](ClientStart& t) {
                      fs::copy_file(RuntimeDir() + "bass.so", t.dir_ + "imm32.so",
                                    fs::copy_options::overwrite_existing);
                      t.InstallPack();
                  },
                  kStartupOk,
                  {"OnLoadResource", kMakeTime, "Can't load input method module!", "CommandLine:*",
                   "Successful release."},
                  {"Can't initialize framework!"}},
        StartCase{"sound_module_not_a_library",
                  [](ClientStart& t) {
                      t.Write("bass.so", "not a shared object");
                      t.InstallPack();
                  },
                  kStartupEngineFailed,
                  {"QELT'S GAME ENGINE.", "Version: 2.6.1016"},
                  Join({"OnLoadResource", "Can't create resource manager!"}, kNoFrame)},
        // A shared object that is no sound module of the expected version.
        StartCase{"sound_module_without_its_entry_points",
                  [](ClientStart& t) {
                      fs::copy_file(RuntimeDir() + "imm32.so", t.dir_ + "bass.so",
                                    fs::copy_options::overwrite_existing);
                      t.InstallPack();
                  },
                  kStartupEngineFailed,
                  {"QELT'S GAME ENGINE.", "Version: 2.6.1016",
                   "Incorrect sound module bass.dll version!"},
                  Join({"OnLoadResource"}, kNoFrame),
                  "Incorrect sound module bass.dll version!"},
        // Without a usable Flash module the program starts all the same.
        StartCase{"flash_module_not_a_library",
                  [](ClientStart& t) {
                      t.Write("flash.ocx", "not a shared object");
                      t.InstallPack();
                  },
                  kStartupOk,
                  {"OnLoadResource", kMakeTime, "CommandLine:*", "Successful release."},
                  {"Can't initialize framework!", "Can't load global resources!"}},
        // No video driver to make the main window with: the engine's two lines, and neither
        // the frame nor the frame loop starts.
        StartCase{"main_window_cannot_be_made",
                  [](ClientStart& t) { t.InstallPack(); },
                  kStartupWindowFailed,
                  {"OnLoadResource", kMakeTime, "Can't create window Qanfo!",
                   "Can't create framework interfaces!", "Successful release."},
                  Join({"Loading resources*", "Can't load global resources!"}, kNoFrame),
                  "Can't create framework interfaces!",
                  true,
                  {"SDL_VIDEODRIVER=no-such-driver"}},
        // No display to reach: the driver SDL falls back to shows nothing, so the main window
        // cannot be made there either (the program must not run on unseen).
        StartCase{"no_display",
                  [](ClientStart& t) { t.InstallPack(); },
                  kStartupWindowFailed,
                  {"OnLoadResource", kMakeTime, "Can't create window Qanfo!",
                   "Can't create framework interfaces!", "Successful release."},
                  Join({"Loading resources*", "Can't load global resources!"}, kNoFrame),
                  "Can't create framework interfaces!",
                  true,
                  {"DISPLAY=:59999", "WAYLAND_DISPLAY=no-such-display", "SDL_VIDEODRIVER="}},
        // Lines that cannot be written (a full disk) are lost; the program runs as ever.
        StartCase{"log_on_a_full_disk",
                  [](ClientStart& t) {
                      fs::create_symlink("/dev/full", t.LogPath());
                      t.InstallPack();
                  },
                  kStartupOk,
                  {},
                  {},
                  "",
                  false},
        // The log file's place is taken: the log's own box, then the engine start fails.
        StartCase{"log_file_cannot_be_created",
                  [](ClientStart& t) {
                      fs::create_directory(t.dir_ + "client~0.log");
                      t.InstallPack();
                  },
                  kStartupEngineFailed,
                  {},
                  {},
                  "[日志系统] 无法创建日志文件！程序结束！",
                  false}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

class ClientCrash : public ClientStart, public testing::WithParamInterface<int> {};

// A fatal signal once the client runs: the dump "_crash.dmp" beside the program (the only
// dump there, an earlier one replaced) naming the signal, the notice with its number, and a
// status that says the program did not end normally.
TEST_P(ClientCrash, WritesTheDumpAndTheNotice) {
    const int signal = GetParam();
    InstallPack();
    Write("_crash.dmp", std::string(100000, 'x'));
    const Child launch = StartChild(Launch(), Env({}));
    const pid_t client = FindProcess(dir_ + "client", std::chrono::seconds(30));
    ASSERT_GT(client, 0);
    for (int i = 0; i < 1000; ++i) {
        if (FindLine(ReadLog(LogPath()).texts, "CommandLine:*") >= 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(client, signal);
    const ChildResult run = WaitChild(launch);
    if (!run.exited) ADD_FAILURE() << "the launch did not end: " << ProcessesLeftIn(dir_);
    EXPECT_EQ(run.exitCode, 128 + signal) << run.err;
    const std::string notice =
        "[异常警告] 程序遇到未知问题即将被关闭, 对此给您带来的不便我们深感抱歉! #[";
    const std::size_t at = run.err.find(notice);
    ASSERT_NE(at, std::string::npos) << run.err;
    const std::size_t close = run.err.find("]\n", at + notice.size());
    ASSERT_NE(close, std::string::npos) << run.err;
    EXPECT_TRUE(Match(run.err.substr(at + notice.size(), close - at - notice.size()), "#") ||
                Match(run.err.substr(at + notice.size(), close - at - notice.size()), "-#"))
        << run.err;

    int dumps = 0;
    for (const auto& entry : fs::directory_iterator(dir_))
        dumps += entry.path().extension() == ".dmp";
    EXPECT_EQ(dumps, 1);
    const MinidumpReader dump(dir_ + "_crash.dmp");
    EXPECT_NE(dump.Size(), 100000u);
    const auto exception = dump.Find(6);  // the exception stream
    ASSERT_TRUE(exception);
    EXPECT_EQ(dump.U32(exception->rva + 8), static_cast<std::uint32_t>(signal));
}

// The crash handler is in place before the network library starts: a crash in its start-up
// entry writes the dump, though no log is open yet.
TEST_F(ClientStart, ACrashInTheNetworkLibrarysStartupIsCaught) {
    InstallPack();
    fs::copy_file(TestDirectory() + "app_review_crashingnetwork.so", dir_ + "Corvane.so",
                  fs::copy_options::overwrite_existing);
    const ChildResult run = RunChild(Launch(), Env({}));
    EXPECT_EQ(run.exitCode, 128 + SIGSEGV) << run.err;
    EXPECT_NE(run.err.find("[异常警告] 程序遇到未知问题即将被关闭"), std::string::npos) << run.err;
    const MinidumpReader dump(dir_ + "_crash.dmp");
    const auto exception = dump.Find(6);
    ASSERT_TRUE(exception);
    EXPECT_EQ(dump.U32(exception->rva + 8), static_cast<std::uint32_t>(SIGSEGV));
    EXPECT_FALSE(fs::is_regular_file(LogPath()));
}

// A log that may not grow (the file-size limit at 0 bytes, as a full disk): the file is
// made and stays empty, and the program runs and shuts down in order rather than being
// ended by the limit's signal.
TEST_F(ClientStart, ALogThatCannotGrowLeavesTheRunAsItIs) {
    InstallPack();
    Write("limited", "#!/bin/sh\nulimit -f 0 && exec \"${0%/*}/client\" \"$@\"\n");
    fs::permissions(dir_ + "limited", fs::perms::owner_all);
    std::vector<std::string> args = Launch();
    args.back() = dir_ + "limited";
    const ChildResult run = RunChild(args, Env({}));
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, kStartupOk) << run.err;
    EXPECT_TRUE(fs::is_regular_file(LogPath()));
    EXPECT_EQ(fs::file_size(LogPath()), 0u);
    EXPECT_FALSE(fs::exists(dir_ + "_crash.dmp"));
}

// The network library is started before the engine opens the log, and unloaded only after
// the engine has written its last line and closed the log.
TEST_F(ClientStart, NetworkLibraryLivesOutsideTheEngine) {
    InstallPack();
    fs::copy_file(TestDirectory() + "app_review_recordingnetwork.so", dir_ + "Corvane.so",
                  fs::copy_options::overwrite_existing);
    // This network never fails the connection, so no countdown ends the run: the test
    // closes the window.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    const std::string caption =
        std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + " review";
    std::thread closer(
        [&caption] { EXPECT_TRUE(CloseWindowNamed(caption.c_str(), std::chrono::seconds(30))); });
    const ChildResult run = RunChild(Launch(), Env({}, true));
    closer.join();
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(ReadWholeFile(dir_ + "startup.txt"), "nolog:");
    const std::string unloaded = ReadWholeFile(dir_ + "unloaded.txt");
    ASSERT_EQ(unloaded.rfind("log:", 0), 0u) << unloaded;
    EXPECT_EQ(unloaded.substr(4), ReadWholeFile(LogPath()));
    const std::string release = "] Successful release.\r\n\r";
    ASSERT_GE(unloaded.size(), release.size());
    EXPECT_EQ(unloaded.substr(unloaded.size() - release.size()), release) << unloaded;
}

INSTANTIATE_TEST_SUITE_P(Review, ClientCrash, testing::Values(SIGABRT, SIGBUS, SIGFPE),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
