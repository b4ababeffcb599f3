/*
 * Starts and stops the engine around LogPrintf calls, then compares the bytes of the log file and
 * the recorded message boxes with what is expected. A stamped line is an 11-byte stamp of the form
 * "[00:00:00] ", the text, and CR LF CR; the 11 and 3 in the size checks are these two parts.
 * Starting the engine writes the banner, if there is one, and then a version line, which counts
 * towards rotation like other lines. LogPrintf has an effect only between a successful start and
 * the shutdown, so tests that need the log assert Start first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "tests/engine/core/TestSupport.h"

using namespace core;
using namespace app;

namespace {

using review::EngineFixture;
using review::Gbk;
using review::ReadFile;

using review::LineText;
using review::LineTexts;
using review::LogPieces;
using Texts = std::vector<std::string>;

class LogFile : public EngineFixture {
protected:
    // "line from" .. "line to".
    static Texts Numbered(int from, int to) {
        Texts texts;
        for (int i = from; i <= to; ++i) texts.push_back("line " + std::to_string(i));
        return texts;
    }
};

TEST_F(LogFile, FirstLinesAreTheBannerAndTheVersionEachEndingInCrLfCr) {
    // The version text is this number's fields in decimal: 0x02, 0x06 and 0x03F8 give 2.6.1016.
    // Changing the constant means changing the "Version:" literals too.
    EXPECT_EQ(EngineVersion, 0x020603F8u);
    ASSERT_TRUE(Start("Banner text"));
    EXPECT_EQ(LineTexts(Log()), (Texts{"Banner text", "Version: 2.6.1016"}));
    LogPrintf(0, "value %d and %s %%", 42, "text");
    EXPECT_EQ(LineTexts(Log()), (Texts{"Banner text", "Version: 2.6.1016", "value 42 and text %"}));
    // Nothing but the stamp, the text and the line end.
    EXPECT_EQ(Log().size(),
              3 * (11 + 3) + std::string("Banner textVersion: 2.6.1016value 42 and text %").size());
}

TEST_F(LogFile, WithoutBannerOnlyTheVersionLine) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(LineTexts(Log()), Texts{"Version: 2.6.1016"});
}

TEST_F(LogFile, NamesComeFromTheLogNameOrTheProgramFileWithoutExtension) {
    struct Case {
        const char* program;
        const char* logName;
        const char* file;
    };
    // A null and an empty log name both fall back to the program file's name. Just the last
    // extension is dropped, so "my.card.game.exe" keeps its inner dots, and a name without an
    // extension is used whole.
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
        EngineShutdown(nullptr);
        EXPECT_TRUE(std::filesystem::exists(dir / c.file)) << c.file;
        // The first two cases expect the same file name. Left in place, the first file would
        // satisfy the second case even if that run created none.
        std::filesystem::remove(dir / c.file);
    }
}

TEST_F(LogFile, ANewRunDiscardsTheOldFile) {
    review::WriteFile(dir / "Game~0.log", "older run\r\n");
    ASSERT_TRUE(Start());
    EngineShutdown("Bye.");
    const std::string log = Log();
    EXPECT_EQ(log.find("older run"), std::string::npos);
    EXPECT_EQ(LineTexts(log), (Texts{"Version: 2.6.1016", "Bye."}));
}

TEST_F(LogFile, NothingIsWrittenOrShownWhileNoLogIsOpen) {
    // With a log open, levels 1 and 2 would each show a box, so an empty list means the whole call
    // was dropped, not just its line.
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

TEST_F(LogFile, LevelsSelectTheBoxByTheirLowByte) {
    ASSERT_TRUE(Start());
    struct Case {
        int level;
        const char* caption;  // none: no box
        UINT type;
    };
    // Low byte 0 shows no box, 1 is a warning and other values are errors: 256 is 0x100, so none;
    // 257 is 0x101, so a warning; -1 ends in 0xFF, so an error.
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
        // Set again on each pass because it refers to that pass's text and flag. It looks for the
        // line in the file while the box is up; the flag must stay false, as the line is written
        // after the box.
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
        EXPECT_FALSE(lineWrittenBeforeBox) << text;
    }
}

TEST_F(LogFile, LongTextsAreCutNotOverflowed) {
    ASSERT_TRUE(Start());
    const std::string longText(20000, 'x');
    LogPrintf(0, "%s", longText.c_str());
    LogPrintf(0, "after");
    const std::string log = Log();
    EXPECT_TRUE(Logged("after"));
    // Skips "] " to reach the first x; the version line has no "] x" and cannot match. Of the
    // 20000 characters 8191 remain, as many as 8192 bytes hold beside a NUL.
    const std::size_t start = log.find("] x") + 2;
    const std::size_t end = log.find("\r\n\r", start);
    EXPECT_EQ(end - start, 8191u);
}

// The file keeps the bytes of a text-mode stream: an LF inside a text goes out as CR LF,
// a CR stays as it is; a text ends at its first NUL. The box shows the text as given.
TEST_F(LogFile, LineFeedsInsideATextAreWrittenAsCrLf) {
    ASSERT_TRUE(Start());
    struct Case {
        std::string text;   // the LogPrintf argument
        std::string bytes;  // what follows the stamp, line end included
    };
    const Case cases[] = {
        {"a\nb", "a\r\nb\r\n\r"},       {"\n", "\r\n\r\n\r"},
        {"a\r\nb", "a\r\r\nb\r\n\r"},   {"\n\nx\n", "\r\n\r\nx\r\n\r\n\r"},
        {"no break", "no break\r\n\r"},
    };
    for (const Case& c : cases) {
        boxes.calls.clear();
        // The version line and earlier cases are already in the file, so only the bytes past this
        // size belong to the new line. For "a\nb" they are 11 + 7 = 18.
        const std::size_t before = Log().size();
        LogPrintf(1, "%s", c.text.c_str());
        const std::string line = Log().substr(before);
        ASSERT_EQ(line.size(), 11 + c.bytes.size()) << c.bytes;
        // Checks that the first 11 bytes really are a stamp: with an "x" added they form a line
        // whose text is "x".
        EXPECT_EQ(LineText(line.substr(0, 11) + "x"), "x");
        EXPECT_EQ(line.substr(11), c.bytes);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, c.text);
    }
    const std::size_t before = Log().size();
    // The %c puts a NUL between a and b, so the text ends after "a".
    LogPrintf(0, "a%cb", 0);
    EXPECT_EQ(Log().substr(before + 11), "a\r\n\r");
}

// A text of line feeds alone, handed to the log directly, still fits one half of the buffer
// once each of them has become two bytes.
TEST_F(LogFile, ATextOfLineFeedsIsCutToFitOneHalf) {
    ASSERT_TRUE(Start());
    const std::size_t before = Log().size();
    // Calls Write itself because LogPrintf would cut the text to 8191 characters long before the
    // buffer limit matters.
    GetLogger()->Write(0, std::string(Logger::kHalfSize, '\n'));
    const std::string line = Log().substr(before);
    // Kept: the most LFs whose 2 bytes each plus 20 stay below 1,048,576.
    const std::size_t kept = (Logger::kHalfSize - 20 - 1) / 2;
    // With halves of 1,048,576 bytes, kept is 1,048,555 / 2 = 524,277: twice that plus 20 is
    // 1,048,574, while one more LF would reach 1,048,576.
    std::string expected;
    for (std::size_t i = 0; i < kept; ++i) expected += "\r\n";
    ASSERT_EQ(line.size(), 11 + expected.size() + 3);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of about a megabyte
    // each.
    EXPECT_TRUE(line.substr(11) == expected + "\r\n\r");
    LogPrintf(0, "after");
    EXPECT_TRUE(Logged("after"));
}

TEST_F(LogFile, AFileThatCannotBeCreatedShowsItsBoxAndFailsTheStart) {
    SetProgramFilePath(dir / "missing/dir/Game.exe");
    EXPECT_FALSE(Start("banner"));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, Gbk("无法创建日志文件！程序结束！"));
    EXPECT_EQ(boxes.calls[0].caption, Gbk("日志系统"));
    EXPECT_EQ(boxes.calls[0].type, UINT{MB_OK});
    EXPECT_EQ(GetLogger(), nullptr);
    // A level 1 call would add a second box if a log were open; the count below must stay at the
    // one from the failed start.
    LogPrintf(1, "still no log");
    EXPECT_EQ(boxes.calls.size(), 1u);
}

TEST_F(LogFile, RotatesAfter3600LinesThenEvery3601) {
    ASSERT_TRUE(Start());  // line 1: the version
    // 7206 lines in all: 1 to 3600 fill the first file, 3601 to 7201 the second, and the last five
    // go to the third, which is not full and so has no closing note.
    for (int i = 2; i <= 3600 + 3601 + 5; ++i) LogPrintf(0, "line %d", i);

    const std::string first = Log("Game~0.log");
    const std::string second = Log("Game~1.log");
    const std::string third = Log("Game~2.log");
    EXPECT_FALSE(std::filesystem::exists(dir / "Game~3.log"));

    // The old file ends with its last line and a note naming the new file; the new one
    // starts with its note and the line that caused the rotation.
    Texts expected0 = Numbered(2, 3600);
    // The rotation notes carry no time stamp, so LineTexts gives "<unstamped>" in their place;
    // their wording is checked through LogPieces below.
    expected0.insert(expected0.begin(), "Version: 2.6.1016");
    expected0.push_back("<unstamped>");
    Texts expected1 = Numbered(3601, 7201);
    expected1.insert(expected1.begin(), "<unstamped>");
    expected1.push_back("<unstamped>");
    Texts expected2 = Numbered(7202, 7206);
    expected2.insert(expected2.begin(), "<unstamped>");
    EXPECT_EQ(LineTexts(first), expected0);
    EXPECT_EQ(LineTexts(second), expected1);
    EXPECT_EQ(LineTexts(third), expected2);

    // front() and back() need a non-empty vector, so these stop the test first.
    ASSERT_FALSE(LogPieces(first).empty());
    ASSERT_FALSE(LogPieces(second).empty());
    ASSERT_FALSE(LogPieces(third).empty());
    EXPECT_EQ(LogPieces(first).back(), Gbk("日志文件已满,创建新文件 Game~1.log!"));
    EXPECT_EQ(LogPieces(second).front(), Gbk("创建新文件 Game~1.log,上一日志文件已满！"));
    EXPECT_EQ(LogPieces(second).back(), Gbk("日志文件已满,创建新文件 Game~2.log!"));
    EXPECT_EQ(LogPieces(third).front(), Gbk("创建新文件 Game~2.log,上一日志文件已满！"));
}

TEST_F(LogFile, ARestartedEngineCountsItsFirstFileFromZero) {
    ASSERT_TRUE(Start());
    // With the version line this run leaves the count at 3001. If it carried over, the second run
    // would rotate after about 600 lines; counted afresh, its version line and 3599 others just
    // fill one file.
    for (int i = 0; i < 3000; ++i) LogPrintf(0, "first run %d", i);
    EngineShutdown(nullptr);
    ASSERT_TRUE(Start());
    for (int i = 2; i <= 3600; ++i) LogPrintf(0, "second run %d", i);
    EXPECT_EQ(LineTexts(Log()).size(), 3600u);
    EXPECT_FALSE(std::filesystem::exists(dir / "Game~1.log"));
}

}  // namespace
