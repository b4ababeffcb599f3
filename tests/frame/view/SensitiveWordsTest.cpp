#include "frame/view/SensitiveWords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using Words = std::vector<std::string>;

TEST(SensitiveWords, ParsingTheList) {
    const struct {
        std::string file;
        Words words;
    } cases[] = {
        {"坏蛋，笨蛋,", {"坏蛋", "笨蛋"}},  // a full-width comma separates as well
        {"坏蛋，笨蛋", {"坏蛋"}},           // what follows the last comma is not a word
        {"", {}},
        {"\r\n\r\n", {}},
        {"ab\r\n,cd\n,", {"ab", "cd"}},
        {"ab,,cd,", {"ab", "", "cd"}},
        {std::string("ab,cd\0ef,", 9), {"ab"}},  // text ends at the first zero byte
        {"a\rb,", {"ab"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSensitiveWords(c.file), c.words) << c.file;
}

TEST(SensitiveWords, FullWidthCommaOnlyAsAWholeCharacter) {
    // "\xB0\xA3" is one character whose trail byte 0xA3 is followed by the lead byte 0xAC of
    // the next: no comma lies between them.
    const std::string file = "\xB0\xA3\xAC\xA1,";
    EXPECT_EQ(ParseSensitiveWords(file), Words{"\xB0\xA3\xAC\xA1"});
}

TEST(SensitiveWords, FindingWords) {
    const Words words = {"笨蛋", "ab", "abc"};
    const struct {
        std::string text;
        const char* found;
    } cases[] = {
        {"你好", nullptr}, {"你是笨蛋吗", "笨蛋"},
        {"xabcx", "ab"},  // the first word of the list that matches
        {"AB", nullptr},  // bytes, not letters without case
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const std::string* hit = FindSensitiveWord(c.text, words);
        if (c.found)
            ASSERT_TRUE(hit && *hit == c.found) << c.text;
        else
            EXPECT_EQ(hit, nullptr) << c.text;
    }
}

TEST(SensitiveWords, OverlappingWordsAndCharacterBoundaries) {
    // "\xC4\xE3\xBA\xC3" is two characters; the bytes "\xE3\xBA" straddle them.
    EXPECT_EQ(FindSensitiveWord("\xC4\xE3\xBA\xC3", {"\xE3\xBA"}), nullptr);
    EXPECT_NE(FindSensitiveWord("\xC4\xE3\xBA\xC3", {"\xBA\xC3"}), nullptr);
    // An ASCII word after a double-byte character, and overlapping occurrences.
    EXPECT_NE(FindSensitiveWord("\xC4\xE3"
                                "aaab",
                                {"aab"}),
              nullptr);
    EXPECT_NE(FindSensitiveWord("xx\xC4\xE3", {"\xC4\xE3"}), nullptr);
}

TEST(SensitiveWords, AnEmptyWordFiltersNothing) {
    const Words words = ParseSensitiveWords("ab,,cd,");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(FindSensitiveWord("hello", words), nullptr);
    EXPECT_NE(FindSensitiveWord("xcdx", words), nullptr);
    EXPECT_EQ(FindSensitiveWord("hello", Words{""}), nullptr);
}

TEST(SensitiveWords, LoadingAFile) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("frame_logic_words_" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(path, std::ios::binary);
        out << "one,\r\ntwo\xA3\xAC"
            << "three";
    }
    EXPECT_EQ(LoadSensitiveWords(path.c_str()), (Words{"one", "two"}));
    std::filesystem::remove(path);
    EXPECT_TRUE(LoadSensitiveWords(path.c_str()).empty());
}

}  // namespace
