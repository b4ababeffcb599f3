#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "tests/engine/core/TestSupport.h"

using namespace core;

namespace {

using testing_support::ReadFile;

// The log of a program installed as <scratch>/Game.exe.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before CreateLogger, which takes the directory and the default base name
        // "Game" from this path.
        SetProgramFilePath(dir.Path() + "/Game.exe");
        SetModuleInstance(nullptr);
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the log is gone before its scratch
        // directory. Some tests get here with no logger left, or never had one, so the call has to
        // work then too.
        DestroyLogger();
        SetProgramFilePath("");
    }
    // Covers undated logs with the default base name only; tests with another name or a dated one
    // find their files themselves.
    std::string LogFile(int n) const {
        return ReadFile(dir / ("Game~" + std::to_string(n) + ".log"));
    }

    testing_support::ScratchDir dir;
    testing_support::BoxRecorder boxes;
};

// Number of lines ("\r\n\r" endings) in a file's bytes.
int CountLines(const std::string& bytes) {
    // The search resumes 3 bytes on, past the whole ending, so endings never overlap: "\r\n\r\n\r"
    // counts once, not twice. An unfinished last line is not counted, and empty input gives 0.
    int n = 0;
    for (std::size_t at = bytes.find("\r\n\r"); at != std::string::npos;
         at = bytes.find("\r\n\r", at + 3))
        ++n;
    return n;
}

TEST_F(LogTest, LineBytesAndFileName) {
    ASSERT_TRUE(CreateLogger(nullptr, false, false));
    EXPECT_EQ(GetLogger()->FileName(), "Game~0.log");
    LogPrintf(0, "value %d of %s", 7, "x");
    LogPrintf(0, "second");
    const std::string bytes = LogFile(0);
    // regex_match has to cover the whole file, so this also shows that creating the log writes
    // nothing of its own and that both lines are in the file before it is closed.
    EXPECT_TRUE(std::regex_match(
        bytes,
        std::regex(R"(\[\d\d:\d\d:\d\d\] value 7 of x\r\n\r\[\d\d:\d\d:\d\d\] second\r\n\r)")))
        << bytes;
}

TEST_F(LogTest, NamedBaseAndSecondRunTruncates) {
    ASSERT_TRUE(CreateLogger("Table", false, false));
    LogPrintf(0, "first run, a long line");
    DestroyLogger();
    ASSERT_TRUE(CreateLogger("Table", false, false));
    // Shorter than the first run's line on purpose: bytes left over from that run would make the
    // file longer than 11 + 3 + 3 = 17.
    LogPrintf(0, "2nd");
    DestroyLogger();
    const std::string bytes = ReadFile(dir / "Table~0.log");
    EXPECT_EQ(bytes.size(), std::string("[00:00:00] 2nd\r\n\r").size()) << bytes;
}

TEST_F(LogTest, DatedNamesCarryDateAndTime) {
    ASSERT_TRUE(CreateLogger(nullptr, false, true));
    // The bracketed prefix stands directly before the base name. Its time has dots where the line
    // stamps have colons, which Windows does not allow in file names.
    EXPECT_TRUE(std::regex_match(GetLogger()->FileName(),
                                 std::regex(R"(\[\d\d-\d\d-\d\d \d\d\.\d\d\.\d\d\]Game~0\.log)")))
        << GetLogger()->FileName();
}

TEST_F(LogTest, BoxesByLevelShownBeforeTheLineIsWritten) {
    ASSERT_TRUE(CreateLogger(nullptr, false, false));
    struct Case {
        int level;
        const char* caption;
        UINT type;
    };
    const Case cases[] = {{1, "Warning", MB_ICONWARNING},
                          {2, "Error", MB_ICONERROR},
                          {0x101, "Warning", MB_ICONWARNING},
                          {-1, "Error", MB_ICONERROR}};
    std::string fileWhileBoxOpen;
    // Copies the file's content while the box is up. Finding it equal to the content from before
    // the call shows that the line is written only after the box.
    boxes.onBox = [&] { fileWhileBoxOpen = LogFile(0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        boxes.calls.clear();
        const std::string before = LogFile(0);
        LogPrintf(c.level, "careful %d", c.level);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, "careful " + std::to_string(c.level));
        EXPECT_EQ(boxes.calls[0].caption, c.caption);
        EXPECT_EQ(boxes.calls[0].type, c.type);
        EXPECT_EQ(fileWhileBoxOpen, before);
        EXPECT_EQ(CountLines(LogFile(0)), CountLines(before) + 1);
    }
    boxes.calls.clear();
    // 0x100 is not zero, but its low byte is, so it acts like level 0.
    LogPrintf(0x100, "low byte zero");
    LogPrintf(0, "plain");
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(LogTest, NoLogMeansNoLineAndNoBox) {
    LogPrintf(1, "before any log");
    EXPECT_TRUE(boxes.calls.empty());
    ASSERT_TRUE(CreateLogger(nullptr, false, false));
    DestroyLogger();
    LogPrintf(2, "after the log");
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(LogFile(0), "");
}

TEST_F(LogTest, LongTextIsCutToTheFormatBuffer) {
    ASSERT_TRUE(CreateLogger(nullptr, false, false));
    const std::string huge(20000, 'q');
    LogPrintf(0, "%s", huge.c_str());
    const std::string bytes = LogFile(0);
    // Stamp, cut text and line end: 8205 bytes from a text of 20000.
    EXPECT_EQ(bytes.size(), 11 + 8191 + 3u);
}

TEST_F(LogTest, UnwritableDirectoryFailsWithTheBox) {
    // The "missing" directory does not exist and the logger does not create it, so opening the
    // file fails.
    SetProgramFilePath(dir.Path() + "/missing/Game.exe");
    EXPECT_FALSE(CreateLogger(nullptr, false, false));
    EXPECT_EQ(GetLogger(), nullptr);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text,
              "\xce\xde\xb7\xa8\xb4\xb4\xbd\xa8\xc8\xd5\xd6\xbe\xce\xc4"
              "\xbc\xfe\xa3\xa1\xb3\xcc\xd0\xf2\xbd\xe1\xca\xf8\xa3\xa1");
    EXPECT_EQ(boxes.calls[0].caption, "\xc8\xd5\xd6\xbe\xcf\xb5\xcd\xb3");
}

TEST_F(LogTest, RotatesAfterTheFixedNumberOfWrites) {
    ASSERT_TRUE(CreateLogger(nullptr, false, false));
    const int total = Logger::kWritesPerFile + (Logger::kWritesPerFile + 1) + 5;
    for (int i = 0; i < total; ++i) LogPrintf(0, "line %d", i);

    const std::string first = LogFile(0);
    const std::string second = LogFile(1);
    const std::string third = LogFile(2);
    // CP936 bytes of the two notes, around the new file's name.
    const std::string full =
        "\xc8\xd5\xd6\xbe\xce\xc4\xbc\xfe\xd2\xd1\xc2\xfa,"
        "\xb4\xb4\xbd\xa8\xd0\xc2\xce\xc4\xbc\xfe ";
    const std::string created = "\xb4\xb4\xbd\xa8\xd0\xc2\xce\xc4\xbc\xfe ";
    const std::string previousFull =
        ",\xc9\xcf\xd2\xbb\xc8\xd5\xd6\xbe\xce\xc4\xbc\xfe"
        "\xd2\xd1\xc2\xfa\xa3\xa1\r\n\r";

    // The first file: 3600 lines, then the note naming the next file.
    EXPECT_EQ(CountLines(first), Logger::kWritesPerFile + 1);
    const std::string note0 = full + "Game~1.log!\r\n\r";
    // Keeps the subtraction below from wrapping round: for a shorter file it would give a huge
    // offset, and substr would throw.
    ASSERT_GE(first.size(), note0.size());
    EXPECT_EQ(first.substr(first.size() - note0.size()), note0);
    EXPECT_NE(first.find("] line 3599\r\n\r"), std::string::npos);
    EXPECT_EQ(first.find("] line 3600\r"), std::string::npos);

    // The second: its note, the line that caused the rotation, 3601 lines in all.
    const std::string head1 = created + "Game~1.log" + previousFull;
    EXPECT_EQ(second.substr(0, head1.size()), head1);
    // The "[" of a time stamp follows at once: the note itself has no stamp, and the line that
    // caused the rotation comes right after it.
    EXPECT_EQ(second.substr(head1.size(), 1), "[");
    EXPECT_NE(second.find("] line 3600\r\n\r"), std::string::npos);
    // Opening note, 3601 lines and closing note: 3603 endings.
    EXPECT_EQ(CountLines(second), 1 + (Logger::kWritesPerFile + 1) + 1);
    EXPECT_NE(second.find("] line 7200\r\n\r"), std::string::npos);

    const std::string head2 = created + "Game~2.log" + previousFull;
    EXPECT_EQ(third.substr(0, head2.size()), head2);
    // No closing note here, since that is written only when a further line finds the file full.
    EXPECT_EQ(CountLines(third), 1 + 5);
    EXPECT_NE(third.find("] line 7201\r\n\r"), std::string::npos);
    EXPECT_EQ(GetLogger()->FileName(), "Game~2.log");
}

// The log's own files in the directory, by name.
std::vector<std::string> LogFilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".log") names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to compare with a fixed list. The
    // order is by character: "Game~10.log" would come before "Game~3.log", so lists written by
    // hand hold only for one-digit numbers.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(LogTest, AFloodOfLinesKeepsOnlyTheNewestFiles) {
    // Files that are not this run's own stay as they are.
    std::FILE* other = std::fopen((dir / "Other~0.log").c_str(), "wb");
    ASSERT_NE(other, nullptr);
    std::fclose(other);
    ASSERT_TRUE(CreateLogger(nullptr, false, false));
    const int files = Logger::kKeptFiles + 3;  // Game~0 .. Game~6
    // 3600 + 6 * 3601 = 25206 lines, which exactly fill Game~0 to Game~6. One more would start
    // Game~7 and push out Game~3.
    const int total = Logger::kWritesPerFile + (files - 1) * (Logger::kWritesPerFile + 1);
    for (int i = 0; i < total; ++i) LogPrintf(0, "server text %d", i);
    EXPECT_EQ(GetLogger()->FileName(), "Game~6.log");

    std::vector<std::string> want{"Game~3.log", "Game~4.log", "Game~5.log", "Game~6.log",
                                  "Other~0.log"};
    // The list above is written out for four kept files; this stops the test if the constant
    // changes without it.
    ASSERT_EQ(Logger::kKeptFiles, 4);
    EXPECT_EQ(LogFilesIn(dir.Path()), want);
    std::uintmax_t bytes = 0;
    for (const std::string& name : LogFilesIn(dir.Path()))
        bytes += std::filesystem::file_size(dir / name);
    // Allows 40 bytes a line for four files of 3601 lines and two notes, 576,480 in all. The
    // longest text line, "server text 25205", takes 11 + 17 + 3 = 31.
    EXPECT_LT(bytes, std::uintmax_t{4} * (Logger::kWritesPerFile + 3) * 40);
    // The rotation itself is unchanged: Game~5 is a full file that names Game~6 last.
    const std::string fifth = LogFile(5);
    EXPECT_EQ(CountLines(fifth), 1 + (Logger::kWritesPerFile + 1) + 1);
    EXPECT_NE(fifth.find("Game~6.log!\r\n\r"), std::string::npos);
    EXPECT_NE(LogFile(6).find("] server text " + std::to_string(total - 1) + "\r\n\r"),
              std::string::npos);
}

TEST_F(LogTest, AFloodWithDatedNamesKeepsOnlyTheNewestFiles) {
    ASSERT_TRUE(CreateLogger(nullptr, false, true));
    // 3600 + 5 * 3601 = 21605 lines make six files, Game~0 to Game~5; with four kept, the first
    // two must go.
    const int total =
        Logger::kWritesPerFile + (Logger::kKeptFiles + 1) * (Logger::kWritesPerFile + 1);
    for (int i = 0; i < total; ++i) LogPrintf(0, "server text %d", i);
    const std::vector<std::string> names = LogFilesIn(dir.Path());
    ASSERT_EQ(names.size(), static_cast<std::size_t>(Logger::kKeptFiles));
    // The newest, the one being written, is among them; the first two have gone.
    EXPECT_NE(std::find(names.begin(), names.end(), GetLogger()->FileName()), names.end());
    for (const std::string& name : names) {
        // The date prefix is not known beforehand, so files are recognised by the part from "]"
        // on.
        EXPECT_EQ(name.find("]Game~0.log"), std::string::npos) << name;
        EXPECT_EQ(name.find("]Game~1.log"), std::string::npos) << name;
    }
}

TEST_F(LogTest, FailedRotationEndsTheProcess) {
    // A directory where the next file should go makes its creation fail. The child is
    // forked, so it writes into this test's directory.
    std::filesystem::create_directories(dir / "Game~1.log");
    // The loop writes 3601 lines; the last one needs Game~1.log and fails. Exit code 1 would mean
    // the log was never created and 0 that the process outlived the failed rotation, so 255 can
    // come from neither of those exits.
    EXPECT_EXIT(
        {
            boxes.onBox = [this] {
                // The child's box list is lost to the parent, which sees only the exit code and
                // stderr, so the caption is reported there as plain text for the pattern to match.
                std::fprintf(stderr, "box %s\n",
                             boxes.calls.back().caption == "\xc8\xd5\xd6\xbe\xcf\xb5\xcd\xb3"
                                 ? "log system"
                                 : "other");
            };
            if (!CreateLogger(nullptr, false, false)) std::exit(1);
            for (int i = 0; i <= Logger::kWritesPerFile; ++i) LogPrintf(0, "line %d", i);
            std::exit(0);
        },
        ::testing::ExitedWithCode(255), "box log system");
    // The full file got its note before the process ended.
    EXPECT_NE(LogFile(0).find("Game~1.log!\r\n\r"), std::string::npos);
}

}  // namespace
