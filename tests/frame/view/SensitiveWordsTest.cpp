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

// A comma separates wherever it stands, also after a stray lead byte (a damaged character,
// or a file saved as UTF-8 whose word has an odd number of bytes).
TEST(SensitiveWords, ACommaAfterAStrayLeadByteStillSeparates) {
    const struct {
        std::string file;
        Words words;
    } cases[] = {
        {"\xB0\xA1\xB0,cd,", {"\xB0\xA1\xB0", "cd"}},
        {"\xC4,", {"\xC4"}},
        {"\xC4,,", {"\xC4", ""}},
        // UTF-8 "赌博机" (9 bytes), then "x".
        {"\xE8\xB5\x8C\xE5\x8D\x9A\xE6\x9C\xBA,x,", {"\xE8\xB5\x8C\xE5\x8D\x9A\xE6\x9C\xBA", "x"}},
        // A stray lead byte before a full-width comma: the comma's lead byte would be a
        // trail byte, so the pair is one character and no comma.
        {"\xC4\xA3\xAC,", {"\xC4\xA3\xAC"}},
        {"\xA3\xAC\xA3\xAC", {"", ""}},  // two full-width commas: two empty words
        {"a\xA3\xAC", {"a"}},
        {"\xA3", {}},  // half a full-width comma is no comma
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSensitiveWords(c.file), c.words) << c.file;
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

// Words at either end of the text, the whole text, longer than the text, after characters
// of one and two bytes, and at the end of the longest text that can be sent.
TEST(SensitiveWords, WordsAtTheEndsAndAtCharacterStarts) {
    std::string longText(252, 'x');
    longText += "\xB1\xBF";  // 笨, bytes 252 and 253
    const struct {
        std::string text;
        Words words;
        bool found;
    } cases[] = {
        {"abc", {"ab"}, true},
        {"abc", {"bc"}, true},
        {"abc", {"abc"}, true},
        {"abc", {"abcd"}, false},
        {"ab", {"b", "ab"}, true},
        {"\xB1\xBF\xB5\xB0", {"\xB5\xB0"}, true},   // 笨蛋: the second character alone
        {"\xB1\xBF\xB5\xB0", {"\xBF\xB5"}, false},  // straddles the two characters
        {"\xB1\xBF\xB5", {"\xB5"}, true},           // a lead byte that ends the text
        {"\x81\x40", {"@"}, false},                 // 0x40 is the trail byte of the character
        {"\x81\x40@", {"@"}, true},
        // A stray lead byte before a digit: the digit begins a character of its own.
        {"\xB0"
         "123",
         {"123"},
         true},
        {"\xB0 x", {" x"}, true},
        {longText, {"\xB1\xBF"}, true},
        {longText, {"\xBF"}, false},  // the trail byte of the last character
        // 0x80 and 0xFF lead no character: the word right after them is found; a lead byte
        // takes the next byte as its trail, so the word after that pair is not.
        {"\x80\xB0\xA1", {"\xB0\xA1"}, true},
        {"\xFF\xB0\xA1", {"\xB0\xA1"}, true},
        {"\xB0\xB0\xA1", {"\xB0\xA1"}, false},
        {"\xB0\xB0\xA1", {"\xA1"}, true},
        {"Hello", {"hello"}, false},
        {"abc", {}, false},
    };
    for (const auto& c : cases) {
        const std::string* hit = FindSensitiveWord(c.text, c.words);
        EXPECT_EQ(hit != nullptr, c.found) << c.text;
    }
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
