#include <gtest/gtest.h>

#include <string>

#include "engine/core/HostFile.h"
#include "engine/core/Paths.h"
#include "tests/engine/core/TestSupport.h"

using namespace core;

namespace {

struct CombineCase {
    const char* relative;
    const char* base;
    const char* expected;
};

class CombinePathTest : public ::testing::TestWithParam<CombineCase> {};

// Both forms, the string one and the one into a caller's buffer.
TEST_P(CombinePathTest, ResolvesLeadingComponents) {
    const CombineCase& c = GetParam();
    EXPECT_EQ(CombinePath(std::string_view(c.relative), std::string_view(c.base)), c.expected);
    char out[kMaxPath] = "untouched";
    EXPECT_STREQ(CombinePath(c.relative, c.base, out), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CombinePathTest,
    ::testing::Values(
        CombineCase{"Config.ini", "C:\\Game\\", "C:\\Game\\Config.ini"},
        CombineCase{"flash/dao.swf", "C:\\Game\\", "C:\\Game\\flash\\dao.swf"},
        CombineCase{"../../Mossel.dll", "C:\\A\\B\\C\\", "C:\\A\\Mossel.dll"},
        CombineCase{"..\\..\\x", "C:\\A\\B\\C\\", "C:\\A\\x"},
        // A name with a drive comes back itself.
        CombineCase{"D:/x/y.txt", "C:\\Game\\", "D:/x/y.txt"},
        // Resolution ends at the first ordinary component.
        CombineCase{"a/./b", "C:\\Game\\", "C:\\Game\\a\\.\\b"},
        CombineCase{"../a/../b", "C:\\A\\B\\", "C:\\A\\a\\..\\b"},
        CombineCase{"./x", "C:\\G\\", "C:\\G\\x"}, CombineCase{".\\.\\x", "C:\\G\\", "C:\\G\\x"},
        // A ".." without a separator after it is not a leading component.
        CombineCase{"..", "C:\\A\\B\\", "C:\\A\\B\\.."},
        // ".." over a ".." component of the base piles up; over an ordinary one it removes it.
        CombineCase{"../x", "..\\", "..\\..\\x"},
        CombineCase{"../x", "C:\\A\\..\\", "C:\\A\\..\\..\\x"}, CombineCase{"../x", "a\\", "x"},
        // An empty component ends the resolution with a separator of its own.
        CombineCase{"\\x", "C:\\Game\\", "C:\\Game\\\\x"},
        CombineCase{"/x", "C:\\G\\", "C:\\G\\\\x"}, CombineCase{"a//b", "C:\\G\\", "C:\\G\\a\\\\b"},
        // Base without its final separator.
        CombineCase{"x", "C:\\Game", "C:\\Game\\x"}, CombineCase{"x", "C:/Game", "C:/Game/x"},
        // Forward slashes only: kept.
        CombineCase{"a/b", "/base/dir/", "/base/dir/a/b"},
        CombineCase{"a/b", "/base/dir", "/base/dir/a/b"}, CombineCase{"../x", "/a/b/", "/a/x"},
        CombineCase{"a/b.txt", "/opt/game/", "/opt/game/a/b.txt"},
        CombineCase{"a/b.txt", "/opt/game", "/opt/game/a/b.txt"},
        CombineCase{"./x.txt", "/opt/game/", "/opt/game/x.txt"},
        // One backslash anywhere makes every separator a backslash.
        CombineCase{"a\\b", "/x/", "\\x\\a\\b"}, CombineCase{"a/b", "/x\\", "\\x\\a\\b"},
        CombineCase{"Data\\minganci.txt", "/opt/game/", "\\opt\\game\\Data\\minganci.txt"},
        // An empty base only unifies the separators.
        CombineCase{"x.dll", "", "x.dll"}, CombineCase{"bass.dll", "", "bass.dll"},
        CombineCase{"sub\\x/y", "", "sub\\x\\y"}, CombineCase{"sub/dir\\f", "", "sub\\dir\\f"},
        CombineCase{"../x", "", "../x"},
        // Above the root the path stays at the root (a drive-relative "C:x" would name
        // another file).
        CombineCase{"../x", "C:\\", "C:\\x"}, CombineCase{"../../x", "C:\\A\\", "C:\\x"},
        CombineCase{"../../x", "/a/", "/x"}, CombineCase{"../../../x", "/opt/", "/x"}));

TEST(CombinePathBuffer, DriveNameIsReturnedItselfAndTooLongIsRefused) {
    char out[kMaxPath] = "untouched";
    const char* name = "E:\\data.bin";
    EXPECT_EQ(CombinePath(name, "C:\\Game\\", out), name);
    EXPECT_STREQ(out, "untouched");

    const std::string longName(300, 'n');
    EXPECT_STREQ(CombinePath(longName.c_str(), "C:\\Game\\", out), "");
}

TEST(MakeAppPath, AgainstTheWorkDirectory) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(SetWorkDirectory(""));
    EXPECT_STREQ(MakeAppPath("Corvane.dll"), "Corvane.dll");

    ASSERT_TRUE(SetWorkDirectory(dir.Path().c_str()));
    char copy[kMaxPath] = {};
    const char* path = MakeAppPath("Config.ini", copy);
    std::string expected = dir.Path() + "/Config.ini";
    for (char& c : expected)
        if (c == '/') c = '\\';
    EXPECT_EQ(std::string(path), expected);
    EXPECT_STREQ(copy, path);
    SetWorkDirectory("");
}

TEST(SetWorkDirectory, AcceptsExistingRootedDirectoriesOnly) {
    testing_support::ScratchDir dir;
    testing_support::WriteFile(dir / "file.txt", "x");
    std::string stored = dir.Path() + "\\";
    for (char& c : stored)
        if (c == '/') c = '\\';

    ASSERT_TRUE(SetWorkDirectory((dir.Path() + "//\\/").c_str()));
    EXPECT_EQ(std::string(GetWorkDirectory()), stored);
    // Refusals keep the old value.
    EXPECT_FALSE(SetWorkDirectory("relative\\dir"));
    EXPECT_FALSE(SetWorkDirectory((dir / "file.txt").c_str()));
    EXPECT_FALSE(SetWorkDirectory((dir / "missing").c_str()));
    EXPECT_EQ(std::string(GetWorkDirectory()), stored);

    SetProgramFilePath(dir / "Game.exe");
    SetModuleInstance(nullptr);
    EXPECT_EQ(std::string(GetModuleDirectory()), dir.Path() + "/");
    EXPECT_TRUE(SetWorkDirectory(nullptr));
    EXPECT_EQ(std::string(GetWorkDirectory()), dir.Path() + "/");
    EXPECT_TRUE(SetWorkDirectory(""));
    EXPECT_STREQ(GetWorkDirectory(), "");
    SetProgramFilePath("");
}

TEST(ResolvePath, AbsoluteNamesStayAndOthersJoinTheWorkDirectory) {
    testing_support::ScratchDir dir;
    ASSERT_TRUE(SetWorkDirectory(dir.Path().c_str()));
    std::string work = GetWorkDirectory();
    EXPECT_EQ(std::string(ResolvePath("a/b.png")), work + "a\\b.png");
    EXPECT_STREQ(ResolvePath("/abs/x"), "\\abs\\x");
    EXPECT_STREQ(ResolvePath("C:/abs/x"), "C:\\abs\\x");
    SetWorkDirectory("");
}

TEST(HostPath, FindsNamesWhateverTheirCase) {
    testing_support::ScratchDir dir;
    testing_support::WriteFile(dir / "data/MINGANCI.TXT", "words");
    testing_support::WriteFile(dir / "config.INI", "[a]");
    std::string win = dir.Path() + "\\Data\\minganci.txt";
    EXPECT_EQ(core::ToHostPath(win), dir / "data/MINGANCI.TXT");
    EXPECT_EQ(core::ToHostPath(dir.Path() + "/Config.ini"), dir / "config.INI");
    // A missing name keeps its spelling below the part that exists.
    EXPECT_EQ(core::ToHostPath(dir.Path() + "\\DATA\\New.log"), dir / "data/New.log");
    EXPECT_TRUE(core::IsHostFile(win));
    EXPECT_TRUE(core::IsHostDirectory(dir.Path() + "\\DATA"));

    auto file = core::HostFile::OpenRead(win);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 5u);
    // Directories never count as opened files.
    EXPECT_FALSE(core::HostFile::OpenRead(dir.Path() + "\\data"));
}

}  // namespace
