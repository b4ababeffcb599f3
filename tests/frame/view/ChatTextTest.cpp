#include "frame/view/ChatText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ChatText, ColourOfEachKind) {
    const struct {
        int kind;
        std::uint32_t color;
    } cases[] = {{0, 0xFF433D32}, {1, 0xFF966400}, {2, 0xFFFF0000},
                 {3, 0xFF0000FF}, {4, 0xFF0000FF}, {5, 0xFF433D32},
                 {6, 0xFFFF0000}, {7, 0xFF000000}, {-1, 0xFF000000}};
    for (const auto& c : cases) EXPECT_EQ(ChatKindColor(c.kind), c.color) << c.kind;
}

TEST(ChatText, Cp936PrefixNeverSplitsACharacter) {
    const std::string mixed =
        "a\xC4\xE3"
        "b";  // a, one double-byte character, b
    const struct {
        std::size_t limit, length;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 4}, {9, 4}};
    for (const auto& c : cases) EXPECT_EQ(Cp936Prefix(mixed, c.limit), c.length) << c.limit;
    // A lead byte that ends the text is half a character, whatever the limit: the prefix
    // never reaches past the text.
    const struct {
        std::string text;
        std::size_t limit, length;
    } halves[] = {
        {"ab\xC4", 3, 2}, {"ab\xC4", 4, 2}, {"ab\xC4", 1023, 2}, {"\xC4", 1, 0},
        {"\xC4", 2, 0},   {"\xC4", 9, 0},   {"", 5, 0},          {"\xC4\xE3\xC4", 9, 2},
    };
    for (const auto& c : halves)
        EXPECT_EQ(Cp936Prefix(c.text, c.limit), c.length) << c.text << " " << c.limit;
}

TEST(ChatText, FormatStringCutsOnACharacterBoundary) {
    EXPECT_STREQ(FormatString("%s-第%d桌", "room", 12), "room-第12桌");
    // The buffer holds 4095 bytes: 2047 characters and the lead byte of the next, which
    // is dropped; one ASCII byte before them fills the buffer exactly.
    std::string wide;
    while (wide.size() < kFormatBufferSize + 10) wide += "你";
    const char* out = FormatString("%s", wide.c_str());
    std::size_t n = std::strlen(out);
    EXPECT_EQ(n, kFormatBufferSize - 2);
    EXPECT_EQ(static_cast<unsigned char>(out[n - 1]), 0xE3);
    out = FormatString("a%s", wide.c_str());
    n = std::strlen(out);
    EXPECT_EQ(n, kFormatBufferSize - 1);
    EXPECT_EQ(static_cast<unsigned char>(out[n - 1]), 0xE3);
}

TEST(ChatText, SaidLines) {
    EXPECT_EQ(SaidLine("ann", "hi"), "ann说道:hi");
    EXPECT_EQ(SaidLine("", "hi"), "说道:hi");
    // Cut to 1023 bytes without splitting the last character: 3 + 5 + 1014 = 1022.
    std::string text;
    for (int i = 0; i < 600; ++i) text += "字";
    std::string line = SaidLine("ann", text);
    EXPECT_EQ(line.size(), 1022u);
}

// Lines that need no cut keep their bytes and gain none; a line of a text that ends in half
// a character loses that byte and never ends in a zero byte.
TEST(ChatText, LinesAtTheLimitAndWithHalfACharacter) {
    const struct {
        inner::ChatLine line;
        std::string text;
    } cases[] = {
        {{1, "", "", std::string(1022, 't'), 0}, std::string(1022, 't') + "\n"},
        {{1, "", "", std::string(1023, 't'), 0}, std::string(1023, 't')},  // "\n" cut off
        {{0, "", "", "", 0}, "\n"},
        {{2, "", "", "", 0}, "说道:"},
        {{2, "bob", "", "x\xC4", 0}, "bob说道:x"},
        {{2, std::string(50, 'n'), "", std::string(1023, 't'), 0},
         std::string(50, 'n') + "说道:" + std::string(1023 - 55, 't')},
    };
    for (const auto& c : cases) {
        const ChatLineText out = ChatLineFor(c.line);
        EXPECT_EQ(out.text, c.text) << c.line.text.size();
        EXPECT_EQ(out.text.find('\0'), std::string::npos);
    }
}

TEST(ChatText, ServerBuiltLines) {
    using inner::ChatLine;
    const struct {
        ChatLine line;
        std::string text;
        int kind;
    } cases[] = {
        {{1, "n", "", "notice", 0}, "notice\n", kChatSystem},
        {{2, "bob", "", "hey", 0}, "bob说道:hey", kChatSaid},
        {{2, "bob", "", "hey", 1}, "bob说道:hey", kChatSaidFlagged},
        {{0, "bob", "", "plain", 1}, "plain\n", kChatPlain},
        {{9, "bob", "", "plain", 0}, "plain\n", kChatPlain},
    };
    for (const auto& c : cases) {
        ChatLineText out = ChatLineFor(c.line);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.kind, c.kind) << c.text;
    }
    EXPECT_EQ(ChatKindColor(ChatLineFor({2, "b", "", "t", 1}).kind), 0xFFFF0000u);
}

TEST(ChatText, SystemTexts) {
    auto line = SystemTextLine({0xFF00FF00, "[x]y"});
    EXPECT_EQ(line.text, "[x]y");
    EXPECT_EQ(line.color, 0xFF00FF00u);
    auto empty = SystemTextLine({0xFF00FF00, ""});
    EXPECT_EQ(empty.text, "你发的话有敏感词或者你名字里面还有敏感词");
    EXPECT_EQ(empty.color, 0xFFFF0000u);
}

TEST(ChatText, ServerVersionWarningShowsTheLargerVersion) {
    EXPECT_FALSE(ServerVersionWarning(2012060501));
    EXPECT_EQ(ServerVersionWarning(2012060502),
              "警告:客户端于服务端版本不同，最新版本为2012060502");
    EXPECT_EQ(ServerVersionWarning(2012060500),
              "警告:客户端于服务端版本不同，最新版本为2012060501");
    EXPECT_EQ(ServerVersionWarning(0), "警告:客户端于服务端版本不同，最新版本为2012060501");
    // Compared without sign, shown as a signed number.
    EXPECT_EQ(ServerVersionWarning(0x80000000u),
              "警告:客户端于服务端版本不同，最新版本为-2147483648");
    EXPECT_EQ(ServerVersionWarning(0xFFFFFFFFu), "警告:客户端于服务端版本不同，最新版本为-1");
}

TEST(ChatText, CountdownLine) {
    EXPECT_EQ(CountdownLine(9), "自动关闭倒计时,剩余9秒");
}

}  // namespace
