/*
 * Prepares a program directory, runs the practice script in it and judges the run by the logs, the
 * window's pixels and the processes left over. SetUp must have filled the directory before Start,
 * which passes it to the script. The log helpers work on plain text, so tests can use them on
 * either log. TearDown finds the client and server by their paths in that directory, which keeps
 * other runs out of it.
 */
#include "tests/e2e/PracticeFixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/win/Text.h"
#include "tests/frame/app/ClientPlace.h"

namespace fs = std::filesystem;

int OwnDealCards(const std::string& log) {
    const std::size_t at = log.find(kOwnDeal);
    if (at == std::string::npos) return -1;
    const std::size_t end = log.find(", send type:", at);
    if (end == std::string::npos) return -1;
    // sizeof counts the terminating zero, hence the 1 taken off the start and added to the length.
    // The list is what lies between the two markers.
    const std::string list = log.substr(at + sizeof kOwnDeal - 1, end - at - sizeof kOwnDeal + 1);
    // Counts commas, so the result relies on the line putting one after each card.
    return static_cast<int>(std::count(list.begin(), list.end(), ','));
}

bool LinesInOrder(const std::string& log, const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const std::string& line : lines) {
        // The bracket and space end the time stamp, so a line is matched from its beginning, and
        // text after the match is ignored.
        at = log.find("] " + line, at);
        if (at == std::string::npos) return false;
    }
    return true;
}

std::vector<std::string> ErrorLines(const std::string& log,
                                    const std::vector<std::string>& expected) {
    static const char* const kMarks[] = {"error", "Error", "failure", "failed", "Can't",
                                         "错误",  "失败",  "异常",    "溢出",   "show!"};
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        // A last line without a newline, such as one still being written, is looked at too.
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        start = end + 1;
        bool bad = false;
        for (const char* mark : kMarks) bad = bad || line.find(mark) != std::string::npos;
        // One expected text found anywhere in the line is enough to excuse it.
        for (const std::string& e : expected) bad = bad && line.find(e) == std::string::npos;
        if (bad) found.push_back(line);
    }
    return found;
}

int Occurrences(const std::string& log, const std::string& text) {
    int n = 0;
    // Moves on by one byte, so overlapping hits count: "aa" occurs twice in "aaa".
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

void PracticeTable::SetUp() {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (Xvfb, OwnDisplay.sh)";
    std::string error;
    dir_ = MakeProgramPlace("practice-test", error);
    ASSERT_FALSE(dir_.empty()) << error;
    // Beside the shared program files: the launcher, the server and what the frame and
    // the table read at start.
    for (const char* name : {"launch", "tableserver", "resource.dat", "ChatView.html",
                             "GameLevel.xml", "Emote.xml", "BRAnyChatCore.so"}) {
        std::error_code copy;
        // A file that was not built is passed over here; only a copy that fails ends the test.
        if (fs::exists(RuntimeDir() + name)) fs::copy_file(RuntimeDir() + name, dir_ + name, copy);
        ASSERT_FALSE(copy) << name << ": " << copy.message();
    }
    for (const char* name : {"Data", "flash"}) {
        std::error_code copy;
        if (fs::exists(RuntimeDir() + name))
            fs::copy(RuntimeDir() + name, dir_ + name, fs::copy_options::recursive, copy);
        ASSERT_FALSE(copy) << name << ": " << copy.message();
    }
    // Without the pack the test is skipped, not failed. TearDown still runs and removes the
    // directory.
    if (!fs::exists(dir_ + "resource.dat")) GTEST_SKIP() << "needs the built resource pack";
}

void PracticeTable::TearDown() {
    // A result of 0 means the script is still running. The client is killed first, then the script
    // gets up to 30 seconds to end.
    if (script_.pid > 0 && waitpid(script_.pid, nullptr, WNOHANG) == 0) {
        const pid_t client = ProcessOf(dir_ + "client");
        if (client > 0) kill(client, SIGKILL);
        WaitChild(script_, std::chrono::seconds(30));
    }
    // Looked up even when the script has ended, since a server may outlive it.
    const pid_t server = ProcessOf(dir_ + "tableserver");
    if (server > 0) kill(server, SIGKILL);
    if (!dir_.empty()) fs::remove_all(dir_);
}

Child PracticeTable::Start(const std::string& serverArgs) {
    // Kept in script_ as well as returned, so TearDown can end a run the test gave up on.
    return script_ =
               StartChild({SOURCE_DIR "/scripts/practice"},
                          {"CLIENT_BIN=" + dir_, "TABLESERVER_ARGS=" + serverArgs,
                           "PRACTICE_SERVER_LOG=" + dir_ + "server.log", "SDL_AUDIODRIVER=dummy",
                           "LSAN_OPTIONS=suppressions=" SOURCE_DIR "/tests/lsan.supp"});
}

std::string PracticeTable::Log() const {
    // The client writes code page 936; the server's log is returned as it is.
    return platform::Cp936ToUtf8(ReadWholeFile(dir_ + "client~0.log"));
}

std::string PracticeTable::ServerLog() const {
    return ReadWholeFile(dir_ + "server.log");
}

std::string PracticeTable::Diagnosis(const Child& script) const {
    return "script: " + ReadWholeFile(script.errPath) + "\nserver: " + ServerLog() +
           "\nclient: " + Log();
}

bool PracticeTable::ServerSaid(const std::string& text, std::chrono::milliseconds timeout,
                               int count) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // The whole log is read again on each pass, so lines written before the call count too.
        if (Occurrences(ServerLog(), text) >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

WindowPixels PracticeTable::WindowAfterTheFirstDeal() const {
    return CaptureWindowNamed(kCaption, std::chrono::seconds(30), [this](const WindowPixels& p) {
        bool drawn = false;
        // One pixel unlike the first shows that something was drawn. Both logs must also report
        // the deal, as a drawn frame alone may come before it.
        for (const std::uint32_t rgb : p.rgb) drawn = drawn || rgb != p.rgb[0];
        return drawn && ServerLog().find(kFirstDeal) != std::string::npos &&
               Log().find(kOwnDeal) != std::string::npos;
    });
}

void PracticeTable::ExpectCleanEnd(const ChildResult& run) {
    EXPECT_FALSE(fs::exists(dir_ + "_crash.dmp"));
    // The processes get up to 5 seconds each to go, since they may end slightly after the script.
    EXPECT_TRUE(ProcessGone(dir_ + "tableserver", std::chrono::seconds(5)));
    EXPECT_TRUE(ProcessGone(dir_ + "client", std::chrono::seconds(5)));
    EXPECT_EQ(run.err.find("practice:"), std::string::npos) << run.err;
}
