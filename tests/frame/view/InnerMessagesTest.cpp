/*
 * Builds inner messages byte by byte and checks what their readers take from them and what the
 * writers put on the wire. Most records are filled at literal offsets instead of through the
 * writers, so an offset that a reader and a writer both got wrong still fails. Fixed-size readers
 * refuse a record of the wrong length, while the chat line reader walks fields that carry their
 * own lengths. Player records take one more step, into a seat record, where wide numbers are
 * narrowed and the nickname is cut. The tests share no state and can run in any order.
 */
#include "frame/view/InnerMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "tests/frame/view/Records.h"

using namespace inner;
using viewtest::Put;
using viewtest::PutText;
using viewtest::Record;

namespace {

// Whether the reader of an id takes a zeroed record of `length` bytes.
bool Accepts(std::uint16_t id, std::size_t length) {
    // With zeroed content and a varying size, the length is what decides between taking and
    // refusing.
    Record r(length);
    Bytes b(r);
    switch (id) {
        case FWXY_SYSTEMTEXT:
            return ReadSystemText(b).has_value();
        case FWXY_TABLEDATA:
            return ReadTableData(b).has_value();
        case FWXY_PLAYERINFO:
            return ReadPlayerInfo(b).has_value();
        case FWXY_PLAYERLEAVE:
            return ReadPlayerLeave(b).has_value();
        case FWXY_PLAYERREADY:
            return ReadPlayerReady(b).has_value();
        case FWXY_GAMESTART:
            return IsGameStart(b);
        case FWXY_GAMEEND:
            return IsGameEnd(b);
        case FWXY_SERVERVERSION:
            return ReadServerVersion(b).has_value();
        case FWXY_TABLEFLAGS:
            return ReadTableFlags(b).has_value();
        case FWXY_CHATRELAY:
            return ReadChatRelay(b).has_value();
        case FWXY_WEBURL:
            return ReadWebUrl(b).has_value();
        default:
            // A row added to the length table below without a case here ends up false and fails
            // its exact-length check.
            return false;
    }
}

TEST(InnerMessages, EachRecordOnlyAtItsExactLength) {
    const struct {
        std::uint16_t id;
        std::size_t length;
    } cases[] = {{FWXY_SYSTEMTEXT, 331}, {FWXY_TABLEDATA, 16},    {FWXY_PLAYERINFO, 322},
                 {FWXY_PLAYERLEAVE, 72}, {FWXY_PLAYERREADY, 12},  {FWXY_GAMESTART, 4},
                 {FWXY_GAMEEND, 4},      {FWXY_SERVERVERSION, 4}, {FWXY_TABLEFLAGS, 16},
                 {FWXY_CHATRELAY, 273},  {FWXY_WEBURL, 260}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The result is a signed int because -1 stands for an id without a fixed length.
        EXPECT_EQ(ExpectedLength(c.id), static_cast<int>(c.length));
        EXPECT_TRUE(Accepts(c.id, c.length));
        // The shortest length in the table is 4, so the unsigned subtraction cannot wrap.
        EXPECT_FALSE(Accepts(c.id, c.length - 1));
        EXPECT_FALSE(Accepts(c.id, c.length + 1));
        EXPECT_FALSE(Accepts(c.id, 0));
    }
    // Table rules have a fixed length but no reader in Accepts, so their length is checked apart
    // from the table.
    EXPECT_EQ(ExpectedLength(FWXY_TABLERULES), 166);
    // A chat line's size depends on its names and text, so it has no fixed length and gives -1,
    // the same answer as the three ids below.
    EXPECT_EQ(ExpectedLength(FWXY_CHATLINE), -1);
    EXPECT_EQ(ExpectedLength(0), -1);
    EXPECT_EQ(ExpectedLength(1024), -1);
    EXPECT_EQ(ExpectedLength(3), -1);
}

TEST(InnerMessages, SystemTextJoinsPrefixAndTextInItsColour) {
    // The colour sits at 7, the prefix field at 11 and the text field at 75. The prefix therefore
    // has 75 - 11 = 64 bytes and the text 331 - 75 = 256.
    Record r(331);
    Put<std::uint32_t>(r, 7, 0xFF123456);
    PutText(r, 11, "[sys]");
    PutText(r, 75, "hello");
    auto text = ReadSystemText(r);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->color, 0xFF123456u);
    EXPECT_EQ(text->line, "[sys]hello");

    // Fields without terminators stop at their ends.
    std::memset(r.data() + 11, 'p', 64);
    // With no zero in either field, a reader that looked only for a terminator would run from the
    // prefix into the text and from the text past the record.
    std::memset(r.data() + 75, 't', 256);
    text = ReadSystemText(r);
    EXPECT_EQ(text->line, std::string(64, 'p') + std::string(256, 't'));
}

TEST(InnerMessages, TableDataKeepsAllBytesAndTheNumber) {
    Record r(16);
    // Distinct bytes 1 to 16 show that the raw copy is neither shifted nor cut. The number then
    // overwrites bytes 8 and 9, so the checks use the first and last byte.
    for (int i = 0; i < 16; ++i) r[i] = static_cast<std::uint8_t>(i + 1);
    Put<std::uint16_t>(r, 8, 37);
    auto data = ReadTableData(r);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->tableNumber, 37);
    EXPECT_EQ(data->bytes[0], 1);
    EXPECT_EQ(data->bytes[15], 16);
}

TEST(InnerMessages, UserIdsKeepTheLowHalfsTopBit) {
    Record leave(72), ready(12);
    for (Record* r : {&leave, &ready}) {
        Put<std::uint32_t>(*r, 0, 3);
        // The top bit of the low half is set on purpose. Read as a signed value it would extend to
        // 0xFFFFFFFF80000001 and destroy the high half when the two are combined.
        Put<std::uint32_t>(*r, 4, 0x80000001u);
    }
    // 3 * 2^32 + 0x80000001 = 15032385537.
    const std::uint64_t id = 3ull * 4294967296ull + 0x80000001ull;
    EXPECT_EQ(ReadPlayerLeave(leave), id);
    EXPECT_EQ(ReadPlayerReady(ready), id);
    // The writer puts the high half first, each half little-endian: 3 becomes 3, 0, 0, 0 and
    // 0x80000001 becomes 1, 0, 0, 0x80. The last four bytes are zero.
    EXPECT_EQ(WritePlayerReady(id),
              (std::array<std::uint8_t, 12>{3, 0, 0, 0, 1, 0, 0, 0x80, 0, 0, 0, 0}));
}

TEST(InnerMessages, ServerVersionAndTableFlags) {
    Record v(4);
    Put<std::uint32_t>(v, 0, 2012060502);
    EXPECT_EQ(ReadServerVersion(v), 2012060502u);

    // The button shows when bit 0 is set in both fields. So 3 and 5 count as set, 2 and 2 do not
    // although they are nonzero, and -1 does because all its bits are set. A test for nonzero or
    // for equality with 1 would fail one of these rows.
    const struct {
        std::int32_t a, b;
        bool shows;
    } flags[] = {{1, 1, true}, {1, 0, false}, {0, 1, false},
                 {3, 5, true}, {2, 2, false}, {-1, -1, true}};
    for (const auto& f : flags) {
        Record r(16);
        Put(r, 8, f.a);
        Put(r, 12, f.b);
        auto read = ReadTableFlags(r);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->ShowsStartButton(), f.shows) << f.a << " " << f.b;
    }
}

TEST(InnerMessages, WebAddressKindAndText) {
    Record r(260);
    // The kind takes the first four bytes, which leaves 260 - 4 = 256 for the address.
    Put<std::uint32_t>(r, 0, kPayPage);
    PutText(r, 4, "https://pay.example/x");
    auto url = ReadWebUrl(r);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->kind, 1u);
    EXPECT_EQ(url->address, "https://pay.example/x");
}

TEST(InnerMessages, ChatRelayWrittenAndReadAtItsOffsets) {
    // The members are voice kind, code, seat and text; on the wire they start at 0, 4, 8 and 17.
    ChatRelay typed{0, kTypedTextCode, 2, "abc"};
    auto bytes = WriteChatRelay(typed);
    EXPECT_EQ(bytes[4], 0x11);  // 10001 = 0x2711
    EXPECT_EQ(bytes[5], 0x27);
    EXPECT_EQ(bytes[8], 2);
    // The eight bytes between the seat and the text are sent as zero.
    for (int i = 9; i < 17; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[17], 'a');
    EXPECT_EQ(bytes[20], 0);
    auto back = ReadChatRelay(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->code, kTypedTextCode);
    EXPECT_EQ(back->seat, 2);
    EXPECT_EQ(back->text, "abc");
    EXPECT_TRUE(back->IsTypedText());

    // A text of 300 bytes sends its first 254; the last two bytes stay zero.
    auto longText = WriteChatRelay({0, kTypedTextCode, 0, std::string(300, 'x')});
    // Index 253 is the last text byte sent. The field ends at 17 + 255 = 272, so a cut text is
    // still followed by zeros and a reader finds its end.
    EXPECT_EQ(longText[17 + 253], 'x');
    EXPECT_EQ(longText[17 + 254], 0);
    EXPECT_EQ(longText[272], 0);
    EXPECT_EQ(ReadChatRelay(longText)->text.size(), 254u);

    auto phrase = ReadChatRelay(WriteChatRelay({3, 12, 1, ""}));
    EXPECT_EQ(phrase->voiceKind, 3u);
    EXPECT_TRUE(phrase->IsPhrase());
    // 5000 lies between the phrase codes and the typed text codes and counts as neither.
    EXPECT_FALSE(ReadChatRelay(WriteChatRelay({0, 5000, 1, ""}))->IsPhrase());
    EXPECT_FALSE(ReadChatRelay(WriteChatRelay({0, 5000, 1, ""}))->IsTypedText());
}

// The text length is passed apart from the text, and the flag can be left out, so that this helper
// can also build records whose length field contradicts their content. Name lengths are written as
// one byte and are taken from the strings.
Record ChatLineRecord(std::uint8_t kind, const std::string& name, const std::string& second,
                      std::int16_t textLength, const std::string& text, bool withFlag,
                      std::uint8_t flag = 0) {
    Record r;
    r.push_back(kind);
    r.push_back(static_cast<std::uint8_t>(name.size()));
    for (char c : name) r.push_back(static_cast<std::uint8_t>(c));
    r.push_back(static_cast<std::uint8_t>(second.size()));
    for (char c : second) r.push_back(static_cast<std::uint8_t>(c));
    // Low byte first. 256 is written as 0x00, 0x01, and -1 as 0xFF, 0xFF, which the reader must
    // see as negative.
    r.push_back(static_cast<std::uint8_t>(textLength & 0xFF));
    r.push_back(static_cast<std::uint8_t>((textLength >> 8) & 0xFF));
    for (char c : text) r.push_back(static_cast<std::uint8_t>(c));
    if (withFlag) r.push_back(flag);
    return r;
}

// Different values in each field, so that two swapped fields cannot pass.
TEST(InnerMessages, ChatLineFieldsInOrder) {
    auto line = ReadChatLine(ChatLineRecord(2, "bob", "x", 5, "hello", true, 1));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->kind, 2);
    EXPECT_EQ(line->name, "bob");
    EXPECT_EQ(line->secondName, "x");
    EXPECT_EQ(line->text, "hello");
    EXPECT_EQ(line->flag, 1);

    // Limits: names of 50 bytes and a text of 1023 are taken.
    EXPECT_TRUE(ReadChatLine(ChatLineRecord(0, std::string(50, 'n'), std::string(50, 's'), 1023,
                                            std::string(1023, 't'), true)));
    // A zero inside a field ends it.
    EXPECT_EQ(ReadChatLine(ChatLineRecord(0, "", "", 5, std::string("ab\0cd", 5), true))->text,
              "ab");
}

TEST(InnerMessages, MalformedChatLinesAreIgnored) {
    // Each row breaks one rule. In the row claiming 5 text bytes, "abc" and the flag leave only 4,
    // so even counting the flag as text does not satisfy the length. The last two rows are an
    // empty record and a kind with no name length after it.
    const Record cases[] = {
        ChatLineRecord(0, std::string(51, 'n'), "", 1, "t", true),      // name too long
        ChatLineRecord(0, "", std::string(51, 's'), 1, "t", true),      // second name too long
        ChatLineRecord(0, "", "", -1, "", true),                        // negative text length
        ChatLineRecord(0, "", "", 1024, std::string(1024, 't'), true),  // text too long
        ChatLineRecord(0, "", "", 5, "abc", true),                      // text runs past the end
        ChatLineRecord(0, "", "", 3, "abc", false),                     // no flag
        ChatLineRecord(0, "abc", "", 0, "", true),                      // cut in the name below
        Record{},
        Record{0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Record r = cases[i];
        // Tied to the row's position, so keep the index in step when rows are added. Three bytes
        // leave the kind, the name length 3 and just the "a" of the name.
        if (i == 6) r.resize(3);
        EXPECT_FALSE(ReadChatLine(r)) << i;
    }
}

TEST(InnerMessages, SeatRecordFromPlayerRecord) {
    // The nickname fills its 64-byte field without a terminator, the seat has a nonzero high byte
    // and the sex byte has its top bit set, so each conversion has something to lose.
    PlayerInfo info = viewtest::MakePlayer({1, 0x80000002u, std::string(64, 'N'), 0, 0x0102, 0xFF});
    info.Set<std::uint8_t>(137, 1);
    info.Set<std::int32_t>(165, 11);
    // Wealth is 64 bits wide in the player record and 32 in the seat record: 0x100000007 drops its
    // upper half and becomes 7.
    info.Set<std::int64_t>(183, 0x100000007ll);
    info.Set<std::int64_t>(191, -3);
    info.Set<std::int32_t>(199, 12);
    info.Set<std::int32_t>(207, 13);
    info.Set<std::int32_t>(211, 20);
    info.Set<std::int32_t>(215, 21);
    info.Set<std::int32_t>(219, 22);
    info.Set<std::int32_t>(223, 23);
    SeatRecord r = MakeSeatRecord(info, 5);
    // The seat record's nickname needs a terminator, so at most 63 of the 64 bytes are kept.
    EXPECT_EQ(std::string(r.nickname), std::string(63, 'N'));
    EXPECT_EQ(r.userId, 4294967296ull + 0x80000002ull);
    EXPECT_EQ(r.seat, 2);  // low byte of 0x0102
    EXPECT_EQ(r.memberFlag, 1);
    EXPECT_EQ(r.sex, -1);  // a signed byte widened
    EXPECT_EQ(r.statusA, 11);
    EXPECT_EQ(r.wealth, 7);  // low 32 bits
    EXPECT_EQ(r.score, -3);
    EXPECT_EQ(r.statusB, 12);
    EXPECT_EQ(r.statusC, 13);
    EXPECT_EQ(r.wins, 20);
    EXPECT_EQ(r.losses, 21);
    EXPECT_EQ(r.draws, 22);
    EXPECT_EQ(r.escapes, 23);
    EXPECT_EQ(r.reserved1, 0);
    // The state is the second argument of MakeSeatRecord, given by the caller.
    EXPECT_EQ(r.state, 5);
}

TEST(InnerMessages, SystemTextFields) {
    const struct {
        std::string prefix, text, line;
    } cases[] = {
        {"", "x", "x"},
        {"[p]", "", "[p]"},
        {"", "", ""},
        {std::string("ab\0cd", 5), "t", "abt"},  // a zero ends the prefix field
        {std::string(64, 'p'), "x", std::string(64, 'p') + "x"},
        {"\xC4\xE3", "\xBA\xC3", "\xC4\xE3\xBA\xC3"},
    };
    for (const auto& c : cases) {
        Record r(331);
        for (int i = 0; i < 7; ++i) r[i] = 0xEE;  // not read
        Put<std::uint32_t>(r, 7, 0x01020304);
        PutText(r, 11, c.prefix);
        PutText(r, 75, c.text);
        auto text = ReadSystemText(r);
        ASSERT_TRUE(text);
        // The last row holds double-byte text; its bytes must come through without conversion.
        EXPECT_EQ(text->line, c.line);
        EXPECT_EQ(text->color, 0x01020304u);
    }
}

TEST(InnerMessages, SeatRecordFieldsAtTheirLimits) {
    // Narrowing keeps the low bits and does not clamp. Wealth 0x80000000 becomes INT32_MIN, score
    // 0x1FFFFFFFF becomes -1, seat -1 becomes 0xFF and seat 0x0104 becomes 4. The sex byte is
    // signed, so 0x80 becomes -128, while the user id keeps its full 64 bits.
    const struct {
        std::uint32_t high, low;
        std::uint8_t sex;
        std::int16_t seat;
        std::int64_t wealth, score;
        std::uint64_t id;
        std::int32_t sexOut;
        std::uint8_t seatOut;
        std::int32_t wealthOut, scoreOut;
    } cases[] = {
        {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 1, 3, -1, 0x1FFFFFFFFll, ~0ull, 1, 3, -1, -1},
        {1, 0, 0x80, -1, 0x80000000ll, 0x7FFFFFFFll, 1ull << 32, -128, 0xFF, INT32_MIN, INT32_MAX},
        {0x80000000u, 0x80000000u, 0x7F, 0x0104, 5, -5, 0x8000000080000000ull, 127, 4, 5, -5},
    };
    for (const auto& c : cases) {
        PlayerInfo info = viewtest::MakePlayer({c.high, c.low, "ann", 0, c.seat, c.sex});
        info.Set<std::int64_t>(183, c.wealth);
        info.Set<std::int64_t>(191, c.score);
        const SeatRecord r = MakeSeatRecord(info, 0);
        SCOPED_TRACE(c.id);
        EXPECT_EQ(r.userId, c.id);
        EXPECT_EQ(r.sex, c.sexOut);
        EXPECT_EQ(r.seat, c.seatOut);
        EXPECT_EQ(r.wealth, c.wealthOut);
        EXPECT_EQ(r.score, c.scoreOut);
        EXPECT_EQ(r.state, 0);
        EXPECT_STREQ(r.nickname, "ann");
    }
    // A nickname that fills its field keeps 63 bytes; one with a terminator ends there.
    PlayerInfo full = viewtest::MakePlayer({0, 1, std::string(63, 'N') + "Z", 0, 0});
    // The "Z" is byte 64 and gives way to the terminator.
    EXPECT_EQ(std::string(MakeSeatRecord(full, 0).nickname), std::string(63, 'N'));
    PlayerInfo early = viewtest::MakePlayer({0, 1, std::string("ann\0zzz", 7), 0, 0});
    EXPECT_STREQ(MakeSeatRecord(early, 0).nickname, "ann");
}

// A nickname of code page 936 text keeps whole characters: where the 63-byte cut falls
// between the two bytes of a character, that half is dropped too, or it would pair with the
// next byte of any text the name is shown in ("<name>说道:..."). A trail byte that looks like
// a lead byte is kept. The own name is cut the same way.
TEST(InnerMessages, NicknameCutKeepsWholeCharacters) {
    std::string zhong;  // 32 x "中" (D6 D0): 64 bytes, no terminator
    for (int i = 0; i < 32; ++i) zhong += "\xD6\xD0";
    // The second row is why characters must be counted from the start of the name. Its leading "a"
    // shifts the pairs by one, so the 63 kept bytes end in a whole character whose trail byte D0
    // also lies in the lead byte range. Looking at the last byte alone would drop it. In the first
    // row the same cut falls after a D6, and 62 bytes remain.
    const struct {
        std::string field;  // the 64-byte field's start (zero-padded)
        std::string name;
    } cases[] = {
        {zhong, zhong.substr(0, 62)},                                  // 31 characters
        {"a" + zhong.substr(0, 62) + "b", "a" + zhong.substr(0, 62)},  // 63 bytes, whole
        {zhong.substr(0, 62) + "a\xD6", zhong.substr(0, 62) + "a"},    // lead byte at 63
        {zhong.substr(0, 62), zhong.substr(0, 62)},                    // 62 bytes and a terminator
        {"ab\xD6", "ab"},                                              // a lead byte before the end
        {std::string(62, 'x') + "\xD6\xD0", std::string(62, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        const PlayerInfo info = viewtest::MakePlayer({0, 1, c.field, 0, 0});
        EXPECT_EQ(std::string(MakeSeatRecord(info, 0).nickname), c.name);
        // Room for 63 bytes and the terminator.
        char own[64];
        info.Nickname(own);
        EXPECT_EQ(std::string(own), c.name);
    }
}

TEST(InnerMessages, TableFlagsReadOnlyTheirTwoFields) {
    // 0xFF elsewhere makes a wrong offset visible: flags taken from the first eight bytes would
    // both be -1, whose bit 0 is set, and the button would show.
    Record r(16, 0xFF);
    Put<std::int32_t>(r, 8, 0);
    Put<std::int32_t>(r, 12, 0);
    EXPECT_FALSE(ReadTableFlags(r)->ShowsStartButton());
    Put<std::int32_t>(r, 8, 1);
    Put<std::int32_t>(r, 12, 1);
    EXPECT_TRUE(ReadTableFlags(r)->ShowsStartButton());
}

TEST(InnerMessages, ChatRelayCodesAndFields) {
    // The rows sit on both sides of each limit. Codes below 1000 are phrases, including 0 and
    // negative ones, codes above 10000 are typed text, and 1000 to 10000 are neither.
    const struct {
        std::int32_t code;
        bool phrase, typed;
    } codes[] = {{1, true, false},         {999, true, false},   {1000, false, false},
                 {10000, false, false},    {10001, false, true}, {10002, false, true},
                 {INT32_MAX, false, true}, {0, true, false},     {-1, true, false}};
    for (const auto& c : codes) {
        Record r(273);
        Put<std::int32_t>(r, 4, c.code);
        auto relay = ReadChatRelay(r);
        ASSERT_TRUE(relay);
        EXPECT_EQ(relay->code, c.code);
        EXPECT_EQ(relay->IsPhrase(), c.phrase) << c.code;
        EXPECT_EQ(relay->IsTypedText(), c.typed) << c.code;
    }
    // Every field at its offset; a text field full to its end has no terminator.
    Record r(273, 0);
    Put<std::uint32_t>(r, 0, 2);
    Put<std::int32_t>(r, 4, 7);
    // The seat byte is unsigned, so it reads as 255 and not as -1.
    r[8] = 0xFF;
    std::memset(r.data() + 17, 'z', 256);
    auto relay = ReadChatRelay(r);
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->voiceKind, 2u);
    EXPECT_EQ(relay->code, 7);
    EXPECT_EQ(relay->seat, 0xFF);
    // The reader takes the full 256 bytes, two more than the writer sends.
    EXPECT_EQ(relay->text, std::string(256, 'z'));

    // A sent text of exactly 254 bytes is whole; a double-byte text keeps its bytes.
    auto exact = WriteChatRelay({0, kTypedTextCode, 1, std::string(254, 'y')});
    // 254 is the longest text that is sent uncut.
    EXPECT_EQ(ReadChatRelay(exact)->text, std::string(254, 'y'));
    auto wide = WriteChatRelay({0, kTypedTextCode, 1, "\xC4\xE3\xBA\xC3"});
    EXPECT_EQ(ReadChatRelay(wide)->text, "\xC4\xE3\xBA\xC3");
    // A phrase: voice kind, phrase index + 1 and the seat; no text.
    auto phrase = WriteChatRelay({3, 5, 2, ""});
    EXPECT_EQ(phrase[0], 3);
    EXPECT_EQ(phrase[4], 5);
    EXPECT_EQ(phrase[8], 2);
    for (int i = 17; i < 273; ++i) ASSERT_EQ(phrase[i], 0) << i;
}

TEST(InnerMessages, ChatLinesOfEmptyFieldsAndTrailingBytes) {
    // The smallest valid line has 6 bytes: kind, two zero name lengths, a two-byte zero text
    // length and the flag.
    auto empty = ReadChatLine(ChatLineRecord(1, "", "", 0, "", true, 0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->kind, 1);
    EXPECT_EQ(empty->text, "");
    // The text length is a little-endian i16: 0x0100 is 256 bytes.
    auto long256 = ReadChatLine(ChatLineRecord(0, "n", "", 256, std::string(256, 'q'), true, 7));
    // A reader that used just the low length byte would see 0, and one that swapped the bytes
    // would see 1.
    ASSERT_TRUE(long256);
    EXPECT_EQ(long256->text.size(), 256u);
    // The flag lies directly behind the 256 text bytes, so reading 7 shows that the reader moved
    // on by the full length.
    EXPECT_EQ(long256->flag, 7);
    // Bytes after the flag are not read.
    Record extra = ChatLineRecord(2, "bob", "", 2, "hi", true, 1);
    extra.push_back(0xAA);
    auto line = ReadChatLine(extra);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "hi");
    EXPECT_EQ(line->flag, 1);
    // A length with its top bit set is negative.
    EXPECT_FALSE(
        ReadChatLine(ChatLineRecord(0, "", "", static_cast<std::int16_t>(0x8000), "", true)));
}

}  // namespace
