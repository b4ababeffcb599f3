/*
 * Tests reading, changing and saving INI documents through the IniFile interface. Text enters
 * through LoadData or LoadFile, is queried by section and key with a default for what is missing,
 * changed by the setters and Delete, and written by Save. A document loaded from a file remembers
 * its name, which Save uses when given none. The last test goes through a full round trip, where
 * untouched values, comments and bytes outside ASCII must come back unchanged.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/IniFile.h"
#include "tests/engine/core/TestSupport.h"

using namespace core;

namespace {

struct IniDeleter {
    void operator()(IniFile* ini) const { ini->Release(); }
};
using IniPtr = std::unique_ptr<IniFile, IniDeleter>;

// EXPECT is used because the ASSERT macros return without a value and do not compile in a function
// with a result.
IniPtr FromText(const std::string& text) {
    IniPtr ini(CreateIniFile());
    EXPECT_TRUE(ini->LoadData(text.data(), static_cast<int>(text.size()), 0));
    return ini;
}

TEST(IniFile, NumbersAndDefaults) {
    IniPtr ini = FromText("[Game]\nSound=1\nName=abc\nVolume=0.75\nNeg=-12x\n");
    struct Case {
        const char* key;
        long fallback;
        long expected;
    };
    // A key that exists is converted even when it holds no number: abc gives 0 and -12x stops at
    // the x, while the fallback 9 is returned for the missing key alone.
    for (const Case c :
         {Case{"Sound", 9, 1}, Case{"Name", 9, 0}, Case{"Neg", 9, -12}, Case{"Missing", 9, 9}}) {
        EXPECT_EQ(ini->GetLong("Game", c.key, c.fallback), c.expected) << c.key;
    }
    EXPECT_EQ(ini->GetLong("NoSection", "Sound", 4), 4);
    EXPECT_FLOAT_EQ(ini->GetFloat("Game", "Volume", 0), 0.75f);
    EXPECT_FLOAT_EQ(ini->GetFloat("Game", "Missing", 2.5f), 2.5f);
    EXPECT_STREQ(ini->GetValue("Game", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini->GetValue("Game", "Missing", nullptr), nullptr);

    ASSERT_TRUE(ini->SetLong("Game", "Sound", -5));
    EXPECT_STREQ(ini->GetValue("Game", "Sound", ""), "-5");
    ASSERT_TRUE(ini->SetFloat("New", "F", 1.5f));
    EXPECT_STREQ(ini->GetValue("New", "F", ""), "1.500000");
}

TEST(IniFile, RepeatedKeysAndReplacement) {
    IniPtr ini = FromText("[S]\nk=first\nk=second\nother=x\n");
    EXPECT_EQ(ini->CountValues("S", "k"), 2);
    EXPECT_STREQ(ini->GetValue("S", "k", ""), "first");
    // Keys are counted by name: the two k entries count once, and other makes 2.
    EXPECT_EQ(ini->CountKeys("S"), 2);
    ASSERT_TRUE(ini->SetValue("S", "k", "only"));
    EXPECT_EQ(ini->CountValues("S", "k"), 1);
    EXPECT_STREQ(ini->GetValue("S", "k", ""), "only");
    EXPECT_EQ(ini->CountValues("S", "missing"), 0);
    EXPECT_EQ(ini->CountKeys("Missing"), 0);
    EXPECT_EQ(ini->CountSections(), 1);

    ASSERT_TRUE(ini->Delete("S", "k", false));
    EXPECT_EQ(ini->CountValues("S", "k"), 0);
    // With true, a section that loses its last key goes as well.
    ASSERT_TRUE(ini->Delete("S", "other", true));
    EXPECT_EQ(ini->CountSections(), 0);
    ini->Reset();
    EXPECT_EQ(ini->CountSections(), 0);
}

TEST(IniFile, SaveNeedsAName) {
    IniPtr ini(CreateIniFile());
    // This document was set, not loaded, so it has no remembered name for a null or empty path to
    // stand for.
    ASSERT_TRUE(ini->SetValue("a", "b", "c"));
    EXPECT_FALSE(ini->Save(nullptr));
    EXPECT_FALSE(ini->Save(""));
    EXPECT_FALSE(ini->SetFileName(""));
    EXPECT_FALSE(ini->LoadFile("/nonexistent/dir/Config.ini", 0));
}

TEST(IniFile, LoadChangeSaveKeepsEverythingElse) {
    testing_support::ScratchDir dir;
    // CP936 bytes in a section name, a key and a value.
    const std::string original =
        "; settings\n"
        "[Frame]\n"
        "Max=0\n"
        "Title=\xc5\xc6\xd7\xc0\n"
        "\n"
        "[\xc9\xe8\xd6\xc3]\n"
        "\xd2\xf4\xc1\xbf=80\n"
        "Sound=1\n"
        "Extra=keep me\n";
    testing_support::WriteFile(dir / "config.ini", original);

    IniPtr ini(CreateIniFile());
    // The path has a backslash and a capital C while the file on disk is config.ini: the name is
    // resolved to the existing file, and Save(nullptr) later writes back to that one.
    ASSERT_TRUE(ini->LoadFile((dir.Path() + "\\Config.ini").c_str(), 0));
    ASSERT_TRUE(ini->SetLong("\xc9\xe8\xd6\xc3", "Sound", 0));
    ASSERT_TRUE(ini->Save(nullptr));

    IniPtr again(CreateIniFile());
    ASSERT_TRUE(again->LoadFile((dir / "config.ini").c_str(), 0));
    EXPECT_EQ(again->GetLong("\xc9\xe8\xd6\xc3", "Sound", 9), 0);
    EXPECT_STREQ(again->GetValue("Frame", "Title", ""), "\xc5\xc6\xd7\xc0");
    EXPECT_STREQ(again->GetValue("\xc9\xe8\xd6\xc3", "\xd2\xf4\xc1\xbf", ""), "80");
    EXPECT_STREQ(again->GetValue("\xc9\xe8\xd6\xc3", "Extra", ""), "keep me");
    EXPECT_EQ(again->GetLong("Frame", "Max", 9), 0);
    EXPECT_EQ(again->CountSections(), 2);

    const std::string saved = testing_support::ReadFile(dir / "config.ini");
    // rfind with position 0 can match just at the start of the text.
    EXPECT_EQ(saved.rfind("\xEF\xBB\xBF", 0), std::string::npos) << "no BOM outside UTF-8 mode";
    EXPECT_NE(saved.find("; settings"), std::string::npos);
    EXPECT_NE(saved.find("Title = \xc5\xc6\xd7\xc0"), std::string::npos);
    // The changed key keeps its place in its section.
    EXPECT_LT(saved.find("Sound"), saved.find("Extra"));

    // Saving to another name leaves the remembered one.
    ASSERT_TRUE(again->Save((dir / "copy.ini").c_str()));
    EXPECT_EQ(testing_support::ReadFile(dir / "copy.ini"), saved);
}

}  // namespace
