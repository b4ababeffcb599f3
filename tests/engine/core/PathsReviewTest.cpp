/*
 * Works through the edge cases of path building: separators, names with a drive, the length limit
 * and the buffers in which results are returned. The work directory is process-wide state that
 * relative names are resolved against, so a test first clears it, sets it, or starts the engine,
 * which makes it the module directory. MakeAppPath resolves leading ".." components and keeps
 * forward slashes until a backslash occurs, while ResolvePath just appends and turns every
 * separator into a backslash. Entry keys, the folded form of names in packs, are checked
 * separately.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Packs.h"
#include "engine/core/Paths.h"
#include "tests/engine/core/TestSupport.h"

using namespace core;

namespace {

using review::EngineFixture;
using review::WindowsForm;

// EXPECT_EQ compares pointers here: the result must be the very name passed in, not an equal copy.
// A caller that handed over a buffer therefore has to use the returned pointer, since out keeps
// its old contents.
TEST(CombinePath, NameWithDriveComesBackItselfAndOutIsNotWritten) {
    for (const char* name : {"D:/x/y.txt", "c:\\a\\b", "Z:"}) {
        char out[kMaxPath] = "untouched";
        EXPECT_EQ(CombinePath(name, "C:\\Game\\", out), name) << name;
        EXPECT_STREQ(out, "untouched");
    }
}

// The single backslash in "a/b\\c" is what turns the other separator; names without one would keep
// their forward slashes.
TEST(MakeAppPath, BeforeTheWorkDirectoryIsSetNamesOnlyUnifySeparators) {
    ASSERT_TRUE(SetWorkDirectory(""));
    EXPECT_STREQ(MakeAppPath("Corvane.dll"), "Corvane.dll");
    EXPECT_STREQ(MakeAppPath("bass.dll"), "bass.dll");
    EXPECT_STREQ(MakeAppPath("a/b\\c"), "a\\b\\c");
}

TEST(MakeAppPath, ReturnsItsSharedBufferAndCopiesIntoOut) {
    ASSERT_TRUE(SetWorkDirectory(""));
    char out[kMaxPath] = {};
    const char* first = MakeAppPath("one.txt", out);
    EXPECT_STREQ(out, "one.txt");
    // The result points to the shared buffer even when out is given, so out is the copy that
    // survives the next call.
    EXPECT_NE(first, out);
    const char* second = MakeAppPath("two.txt");
    EXPECT_EQ(first, second);  // the same shared buffer, overwritten
    EXPECT_STREQ(second, "two.txt");
    EXPECT_STREQ(out, "one.txt");

    // A name with a drive is the result itself; out still receives a copy.
    const char* drive = "C:\\x\\y.txt";
    char copy[kMaxPath] = "keep";
    EXPECT_EQ(MakeAppPath(drive, copy), drive);
    EXPECT_STREQ(copy, drive);
}

// The fixture's teardown shuts the engine down and clears the work directory, so no test here
// inherits the path of another.
class WorkDirectory : public EngineFixture {};

TEST_F(WorkDirectory, StartsAsTheModuleDirectoryAndResolvesNamesAgainstIt) {
    ASSERT_TRUE(Start());
    // The module directory keeps its forward slashes. Names joined to it stay that way too, until
    // a backslash in the name, as in the last case, converts the whole result.
    const std::string module = dir.Path() + "/";
    EXPECT_EQ(GetModuleDirectory(), module);
    EXPECT_EQ(GetWorkDirectory(), module);
    EXPECT_EQ(std::string(MakeAppPath("Config.ini")), module + "Config.ini");
    EXPECT_EQ(std::string(MakeAppPath("flash/dao.swf")), module + "flash/dao.swf");
    EXPECT_EQ(std::string(MakeAppPath("Data\\minganci.txt")),
              WindowsForm(module) + "Data\\minganci.txt");
}

TEST_F(WorkDirectory, AcceptsOnlyExistingRootedDirectoriesAndStoresOneBackslash) {
    std::filesystem::create_directories(dir / "sub");
    review::WriteFile(dir / "file.txt", "x");
    // However many separators of either kind the input ends with, the stored form ends with
    // exactly one backslash.
    const std::string expected = WindowsForm(dir.Path()) + "\\sub\\";

    struct Case {
        std::string path;
        bool accepted;
    };
    const Case cases[] = {
        {dir / "sub", true},
        {dir / "sub///", true},
        {dir / "sub\\/\\", true},
        {WindowsForm(dir / "sub"), true},
        {"C:" + (dir / "sub"), true},
        {"relative/sub", false},
        {"sub", false},
        {dir / "file.txt", false},
        {dir / "missing", false},
    };
    for (const Case& c : cases) {
        // Clearing first gives a refused path a known old value, the empty string, to fall back
        // on.
        ASSERT_TRUE(SetWorkDirectory(""));
        EXPECT_STREQ(GetWorkDirectory(), "");
        EXPECT_EQ(SetWorkDirectory(c.path.c_str()), c.accepted) << c.path;
        // A drive in front of the path does not hinder finding the directory, and it stays in the
        // stored value: "C:/t/sub" is kept as "C:\t\sub\".
        const std::string want =
            !c.accepted ? "" : (c.path.rfind("C:", 0) == 0 ? "C:" + expected : expected);
        EXPECT_EQ(GetWorkDirectory(), want) << c.path;
    }
    // A refused path keeps the previous value; none brings back the module directory.
    ASSERT_TRUE(SetWorkDirectory((dir / "sub").c_str()));
    EXPECT_FALSE(SetWorkDirectory((dir / "file.txt").c_str()));
    EXPECT_EQ(GetWorkDirectory(), expected);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(SetWorkDirectory((dir / "sub").c_str()));
    EXPECT_TRUE(SetWorkDirectory(nullptr));
    EXPECT_EQ(GetWorkDirectory(), dir.Path() + "/");
}

// The stored work directory, its added backslash included, must leave room for the zero of
// a 260-byte buffer: a directory of 258 characters is taken, one of 259 is refused.
TEST_F(WorkDirectory, TheStoredDirectoryFitsTheBufferWithItsBackslash) {
    // An existing directory whose path is exactly `length` characters long.
    auto directoryOf = [&](std::size_t length) {
        // With a scratch path of 30 characters and length 258, rest is 226: 30 + 1 + 113 + 1 + 113
        // = 258.
        const std::size_t rest = length - dir.Path().size() - 2;  // two separators
        const std::string path =
            dir / (std::string(rest / 2, 'a') + "/" + std::string(rest - rest / 2, 'b'));
        std::filesystem::create_directories(path);
        return path;
    };
    const std::string fits = directoryOf(258);
    const std::string over = directoryOf(259);
    ASSERT_EQ(fits.size(), 258u);
    ASSERT_EQ(over.size(), 259u);

    ASSERT_TRUE(SetWorkDirectory(""));
    EXPECT_FALSE(SetWorkDirectory(over.c_str()));
    // A backslash already present does not change the count: the stored form would still be 260
    // characters, leaving no room for the zero.
    EXPECT_FALSE(SetWorkDirectory((over + "\\").c_str()));
    EXPECT_STREQ(GetWorkDirectory(), "");
    ASSERT_TRUE(SetWorkDirectory((fits + "//").c_str()));
    const std::string work = WindowsForm(fits) + "\\";
    EXPECT_EQ(GetWorkDirectory(), work);
    // Against it the empty name still fits; one more character does not.
    EXPECT_EQ(std::string(MakeAppPath("")), work);
    // The work directory takes 259 characters and the zero the last byte, so one more character
    // gives the empty string rather than a cut-off path.
    EXPECT_STREQ(MakeAppPath("x"), "");
    // The length limit applies to the resolved path: ".." first removes the last component, the
    // run of b's, which makes ample room for "x".
    EXPECT_STREQ(MakeAppPath("../x"),
                 (WindowsForm(fits.substr(0, fits.rfind('/') + 1)) + "x").c_str());
}

// Unlike MakeAppPath, a rooted name is not returned itself: its separators are converted, so the
// result is a copy in a buffer.
TEST_F(WorkDirectory, ResolvePathTakesRootedNamesAsTheyAreAndUsesBackslashes) {
    ASSERT_TRUE(Start());
    const std::string work = WindowsForm(dir.Path() + "/");
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"\\abs\\x.txt", "\\abs\\x.txt"},
        {"/abs/x.txt", "\\abs\\x.txt"},
        {"C:/x/y.txt", "C:\\x\\y.txt"},
        {"a/b.txt", work + "a\\b.txt"},
        // Not resolved: ResolvePath only appends.
        {"../x.txt", work + "..\\x.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.name), c.expected) << c.name;
}

// The thread that reads pictures ahead resolves names while the main thread resolves its
// own: neither may see the other's result in the buffer it was handed.
TEST_F(WorkDirectory, ResolvePathKeepsEachThreadsResult) {
    ASSERT_TRUE(Start());
    const std::string work = WindowsForm(dir.Path() + "/");
    std::atomic<int> wrong{0};
    // Both functions return a buffer of their own here, CombinePath because out is null. The
    // results are held together before either is compared, so a buffer shared between the threads,
    // or between the two calls, would show up as a mismatch. The two names differ in length and
    // content, and the many rounds make the threads overlap.
    const auto resolve = [&](const char* name, const std::string& expected) {
        for (int i = 0; i < 100000; ++i) {
            const char* got = ResolvePath(name);
            const char* combined = CombinePath(name, "\\base\\", nullptr);
            if (expected != got || std::string("\\base\\") + name != combined) ++wrong;
        }
    };
    std::thread other(resolve, "pictures\\card.png", work + "pictures\\card.png");
    resolve("Data\\a-much-longer-name-of-the-main-thread.ini",
            work + "Data\\a-much-longer-name-of-the-main-thread.ini");
    // The count is final only once the other thread has ended.
    other.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Two spellings that differ just in ASCII case or in the kind of separator get the same key. "[`{"
// and "@" border the letter ranges and must stay unchanged.
TEST(EntryKey, FoldsSeparatorsAndAsciiLowerCaseByteByByte) {
    struct Case {
        std::string name;
        std::string key;
    };
    const Case cases[] = {
        {"Data\\minganci.txt", "DATA\\MINGANCI.TXT"},
        {"data/MINGANCI.TXT", "DATA\\MINGANCI.TXT"},
        {"a/b\\c", "A\\B\\C"},
        {"Z_9-@[`{", "Z_9-@[`{"},
        // The trail byte of a double-byte character is folded too; other bytes stay.
        {"\xB0\x61.png", "\xB0\x41.PNG"},
        {"\xC1\xE1x", "\xC1\xE1X"},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeEntryKey(c.name), c.key) << c.name;
}

}  // namespace

namespace {

TEST_F(WorkDirectory, ResolvePathFillsItsBufferUpToTheLastByte) {
    ASSERT_TRUE(Start());
    const std::string work = WindowsForm(dir.Path() + "/");
    // Guards the unsigned subtraction below against wrapping round.
    ASSERT_LT(work.size(), kMaxPath - 2);
    // One byte is kept for the zero. If kMaxPath is 260 and work has 30 characters, 229 remain: a
    // name of 229 fits, one of 230 gives the empty string.
    const std::size_t room = kMaxPath - 1 - work.size();  // longest relative name that fits
    struct Case {
        std::string name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {std::string(room, 'a'), work + std::string(room, 'a')},
        {std::string(room + 1, 'a'), ""},
        {"\\" + std::string(kMaxPath - 2, 'b'), "\\" + std::string(kMaxPath - 2, 'b')},
        {"/" + std::string(kMaxPath - 1, 'b'), ""},
        {"", work},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.name.c_str()), c.expected) << c.name.size();
    // A null name counts as an empty one and yields the work directory.
    EXPECT_EQ(std::string(ResolvePath(nullptr)), work);
}

}  // namespace
