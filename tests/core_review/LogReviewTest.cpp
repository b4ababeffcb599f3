/*
 * Checks the engine's log through the bytes of its files and the message boxes it raises. Most
 * tests start the engine in a scratch directory, write with LogPrintf and read the file back,
 * often while it is still open. The fixture shuts the engine down afterwards, and tests that need
 * several runs do so themselves in between. Expected notes and box texts are compared as code page
 * 936 bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "tests/core_review/ReviewFixture.h"

namespace {

using review::EngineFixture;
using review::Gbk;
using review::ReadFile;

class LogFile : public EngineFixture {
protected:
    // Number of time-stamped lines in a log text.
    static int CountLines(const std::string& text) {
        // Each line ends in CR LF CR. Rotation notes carry no time stamp, so they are not counted.
        static const std::regex line(R"(\[\d\d:\d\d:\d\d\] [^\r\n]*\r\n\r)");
        return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), line),
                                              std::sregex_iterator()));
    }
};

TEST_F(LogFile, FirstLinesAreTheBannerAndTheVersionEachEndingInCrLfCr) {
    // The version line follows from this number: 0x02 is 2, 0x06 is 6 and 0x03F8 is 1016, giving
    // 2.6.1016.
    EXPECT_EQ(EngineVersion, 0x020603F8u);
    ASSERT_TRUE(Start("Banner text"));
    const std::string log = Log();
    // A match of the whole text, so one extra byte before, between or after the two lines fails.
    EXPECT_TRUE(std::regex_match(
        log,
        std::regex(
            R"(\[\d\d:\d\d:\d\d\] Banner text\r\n\r\[\d\d:\d\d:\d\d\] Version: 2\.6\.1016\r\n\r)")))
        << log;
    LogPrintf(0, "value %d and %s", 42, "text");
    EXPECT_TRUE(std::regex_search(
        Log(), std::regex(R"(\r\n\r\[\d\d:\d\d:\d\d\] value 42 and text\r\n\r$)")));
}

TEST_F(LogFile, WithoutBannerOnlyTheVersionLine) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(
        std::regex_match(Log(), std::regex(R"(\[\d\d:\d\d:\d\d\] Version: 2\.6\.1016\r\n\r)")));
}

// Only the last extension is dropped, so "my.card.game.exe" logs to "my.card.game~0.log", and an
// empty log name counts as none.
TEST_F(LogFile, NamesComeFromTheLogNameOrTheProgramFileWithoutExtension) {
    struct Case {
        const char* program;
        const char* logName;
        const char* file;
    };
    const Case cases[] = {
        {"Game.exe", nullptr, "Game~0.log"},  {"Game.exe", "", "Game~0.log"},
        {"Game.exe", "Table", "Table~0.log"}, {"my.card.game.exe", nullptr, "my.card.game~0.log"},
        {"client", nullptr, "client~0.log"},
    };
    for (const Case& c : cases) {
        SetProgramFilePath(dir / c.program);
        EngineInitParams params;
        params.Clear();
        params.logName = c.logName;
        ASSERT_TRUE(EngineInit(EngineVersion, nullptr, &params, nullptr)) << c.program;
        // Each case needs its own start, because the file name is settled from the program path
        // and parameters given there.
        EngineShutdown(nullptr);
        EXPECT_TRUE(std::filesystem::exists(dir / c.file)) << c.file;
        std::filesystem::remove(dir / c.file);
    }
}

TEST_F(LogFile, ANewRunDiscardsTheOldFile) {
    review::WriteFile(dir / "Game~0.log", "older run\r\n");
    ASSERT_TRUE(Start());
    // The shutdown text becomes the file's last line.
    EngineShutdown("Bye.");
    const std::string log = Log();
    EXPECT_EQ(log.find("older run"), std::string::npos);
    EXPECT_TRUE(std::regex_match(
        log, std::regex(
                 R"(\[\d\d:\d\d:\d\d\] Version: 2\.6\.1016\r\n\r\[\d\d:\d\d:\d\d\] Bye\.\r\n\r)")));
}

// Covers the three times without a log: before the start, in a run with noLog set, and after the
// shutdown. Levels 1 and 2 would raise a box if a log were open.
TEST_F(LogFile, NothingIsWrittenOrShownWhileNoLogIsOpen) {
    LogPrintf(1, "before init");
    LogPrintf(2, "before init");
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(GetLogger(), nullptr);

    EngineInitParams params;
    params.Clear();
    params.noLog = 1;
    ASSERT_TRUE(EngineInit(EngineVersion, nullptr, &params, "banner"));
    LogPrintf(1, "no log");
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "Game~0.log"));
    EngineShutdown("text");

    ASSERT_TRUE(Start());
    EngineShutdown(nullptr);
    const std::string closed = Log();
    LogPrintf(1, "after shutdown");
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(Log(), closed);
}

// The low byte decides: 256 gives 0 and no box, 257 gives 1 and a warning, -1 gives 255 and an
// error like any other value above 1.
TEST_F(LogFile, LevelsSelectTheBoxByTheirLowByte) {
    ASSERT_TRUE(Start());
    struct Case {
        int level;
        const char* caption;  // none: no box
        UINT type;
    };
    const Case cases[] = {
        {0, nullptr, 0},
        {1, "Warning", MB_ICONWARNING},
        {2, "Error", MB_ICONERROR},
        {7, "Error", MB_ICONERROR},
        {-1, "Error", MB_ICONERROR},
        {256, nullptr, 0},
        {257, "Warning", MB_ICONWARNING},
    };
    for (const Case& c : cases) {
        boxes.calls.clear();
        const std::string text = "level " + std::to_string(c.level);
        bool lineWrittenBeforeBox = false;
        // Runs while the box is up and reads the file at that moment.
        boxes.onBox = [&] { lineWrittenBeforeBox = Logged(text); };
        LogPrintf(c.level, "level %d", c.level);
        EXPECT_TRUE(Logged(text)) << text;
        if (!c.caption) {
            EXPECT_TRUE(boxes.calls.empty()) << text;
            continue;
        }
        ASSERT_EQ(boxes.calls.size(), 1u) << text;
        EXPECT_EQ(boxes.calls[0].text, text);
        EXPECT_EQ(boxes.calls[0].caption, c.caption);
        EXPECT_EQ(boxes.calls[0].type, c.type);
        // The box comes first: its line reaches the file only after the box is answered.
        EXPECT_FALSE(lineWrittenBeforeBox) << text;
    }
}

TEST_F(LogFile, LongTextsAreCutNotOverflowed) {
    ASSERT_TRUE(Start());
    // Far longer than the log keeps of one text: 8191 of the 20000 characters remain.
    const std::string longText(20000, 'x');
    LogPrintf(0, "%s", longText.c_str());
    LogPrintf(0, "after");
    const std::string log = Log();
    EXPECT_TRUE(Logged("after"));
    // The version line has no "] x", so this finds the long line; adding 2 steps over the bracket
    // and the space.
    const std::size_t start = log.find("] x") + 2;
    const std::size_t end = log.find("\r\n\r", start);
    EXPECT_EQ(end - start, 8191u);
}

TEST_F(LogFile, AFileThatCannotBeCreatedShowsItsBoxAndFailsTheStart) {
    // The directory does not exist, so the log file cannot be created there.
    SetProgramFilePath(dir / "missing/dir/Game.exe");
    EXPECT_FALSE(Start("banner"));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, Gbk("无法创建日志文件！程序结束！"));
    EXPECT_EQ(boxes.calls[0].caption, Gbk("日志系统"));
    EXPECT_EQ(boxes.calls[0].type, UINT{MB_OK});
    EXPECT_EQ(GetLogger(), nullptr);
    LogPrintf(1, "still no log");
    // Still the one box from the failed start: without a log, level 1 shows nothing.
    EXPECT_EQ(boxes.calls.size(), 1u);
}

TEST_F(LogFile, RotatesAfter3600LinesThenEvery3601) {
    ASSERT_TRUE(Start());  // line 1: the version
    for (int i = 2; i <= 3600 + 3601 + 5; ++i) LogPrintf(0, "line %d", i);

    const std::string first = Log("Game~0.log");
    const std::string second = Log("Game~1.log");
    const std::string third = Log("Game~2.log");
    EXPECT_EQ(CountLines(first), 3600);
    EXPECT_EQ(CountLines(second), 3601);
    EXPECT_EQ(CountLines(third), 5);
    EXPECT_FALSE(std::filesystem::exists(dir / "Game~3.log"));

    const std::string fullNote1 = Gbk("日志文件已满,创建新文件 Game~1.log!") + "\r\n\r";
    const std::string newNote1 = Gbk("创建新文件 Game~1.log,上一日志文件已满！") + "\r\n\r";
    const std::string fullNote2 = Gbk("日志文件已满,创建新文件 Game~2.log!") + "\r\n\r";
    const std::string newNote2 = Gbk("创建新文件 Game~2.log,上一日志文件已满！") + "\r\n\r";

    // The old file ends with its last line and the note; the new one starts with its note
    // and the line that caused the rotation.
    ASSERT_GE(first.size(), fullNote1.size());
    EXPECT_EQ(first.substr(first.size() - fullNote1.size()), fullNote1);
    EXPECT_NE(first.find("] line 3600\r\n\r" + fullNote1), std::string::npos);
    EXPECT_EQ(second.rfind(newNote1, 0), 0u);
    // 40 bytes are enough for the stamped line, which takes 23 with its ending.
    EXPECT_TRUE(std::regex_search(second.substr(newNote1.size(), 40),
                                  std::regex(R"(^\[\d\d:\d\d:\d\d\] line 3601\r\n\r)")));
    EXPECT_NE(second.find("] line 7201\r\n\r" + fullNote2), std::string::npos);
    EXPECT_EQ(second.substr(second.size() - fullNote2.size()), fullNote2);
    EXPECT_EQ(third.rfind(newNote2, 0), 0u);
    EXPECT_NE(third.find("] line 7202\r\n\r"), std::string::npos);
}

TEST_F(LogFile, ARestartedEngineCountsItsFirstFileFromZero) {
    ASSERT_TRUE(Start());
    for (int i = 0; i < 3000; ++i) LogPrintf(0, "first run %d", i);
    EngineShutdown(nullptr);
    ASSERT_TRUE(Start());
    // The version line and these 3599 make exactly 3600, the most a first file holds. A count
    // carried over from the first run would have rotated long before.
    for (int i = 2; i <= 3600; ++i) LogPrintf(0, "second run %d", i);
    EXPECT_EQ(CountLines(Log()), 3600);
    EXPECT_FALSE(std::filesystem::exists(dir / "Game~1.log"));
}

}  // namespace
