// The byte stream and the platform message readers against payloads written out by hand:
// field order, widths, little-endian values, the three string forms, the peek of every
// bounded field and the exception (type and code) that drops a packet.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/net/ByteStream.h"
#include "frame/net/PlatformProtocol.h"
#include "tests/frame/net/Oracle.h"

namespace {

using review::Bytes;
using review::Concat;
using review::Hex;
using review::Repeat;
using review::Text;

// What an operation on a stream ended with.
struct Outcome {
    enum Kind { Ok, Bios, Agpro } kind = Ok;
    int code = 0;
    bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    static const char* names[] = {"ok", "biosexception", "agproexception"};
    return os << names[o.kind] << " " << o.code;
}
constexpr Outcome kOk{};
constexpr Outcome Bios(int code) {
    return {Outcome::Bios, code};
}
constexpr Outcome Agpro(int code) {
    return {Outcome::Agpro, code};
}

Outcome Attempt(const std::function<void()>& op) {
    try {
        op();
    } catch (const biosexception& e) {
        return Bios(e.code);
    } catch (const agproexception& e) {
        return Agpro(e.code);
    }
    return kOk;
}

// ---- writing ----

TEST(StreamReview, WritesFieldsLittleEndianUpToTheCapacity) {
    struct Case {
        const char* name;
        int capacity;
        std::function<void(ByteStream&)> write;
        Outcome outcome;
        Bytes bytes;  // the buffer's first bytes afterwards
        int size;
    };
    const Case cases[] = {
        {"u8 u16 u32", 7,
         [](ByteStream& s) {
             s.WriteU8(0xA1);
             s.WriteU16(0xB2C3);
             s.WriteU32(0xD4E5F607);
         },
         kOk, Hex("A1 C3 B2 07 F6 E5 D4"), 7},
        {"raw 3 bytes keep their order", 3, [](ByteStream& s) { s.Write("xyz", 3); }, kOk,
         Text("xyz"), 3},
        {"Write with n 2 is a value", 2,
         [](ByteStream& s) {
             const std::uint16_t v = 0x0102;
             s.Write(&v, 2);
         },
         kOk, Hex("02 01"), 2},
        {"exactly to the end", 4, [](ByteStream& s) { s.WriteU32(0x01020304); }, kOk,
         Hex("04 03 02 01"), 4},
        {"one byte past the end", 4,
         [](ByteStream& s) {
             s.WriteU32(0x01020304);
             s.WriteU8(9);
         },
         Bios(2), Hex("04 03 02 01 00"), 4},
        {"u32 into three bytes writes nothing", 3, [](ByteStream& s) { s.WriteU32(7); }, Bios(2),
         Hex("00 00 00"), 0},
        {"placeholder overwritten with size - 4", 8,
         [](ByteStream& s) {
             s.WriteU16(8);
             s.WriteU16(1);
             s.WriteU32(1);
             const int size = s.Size();
             s.SeekWrite(0, 0);
             s.WriteU16(static_cast<std::uint16_t>(size - 4));
             s.SeekWrite(size, 0);
         },
         kOk, Hex("04 00 01 00 01 00 00 00"), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t buffer[16] = {};
        ByteStream s;
        s.InitWrite();
        s.Attach(buffer, c.capacity);
        EXPECT_EQ(Attempt([&] { c.write(s); }), c.outcome);
        EXPECT_EQ(Bytes(buffer, buffer + c.bytes.size()), c.bytes);
        EXPECT_EQ(s.Size(), c.size);
    }
}

TEST(StreamReview, AnUnattachedStreamRefusesEverything) {
    ByteStream s;
    s.InitRead();
    EXPECT_EQ(Attempt([&] { s.ReadU8(); }), Bios(1));
    EXPECT_EQ(Attempt([&] { s.WriteU8(1); }), Bios(2));
    std::uint8_t buffer[4] = {};
    s.Attach(buffer, 4);
    s.WriteU16(5);
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(Attempt([&] { s.WriteU8(1); }), Bios(2));
}

// ---- seeking ----

TEST(StreamReview, SeeksStayInsideTheWindow) {
    struct Case {
        const char* name;
        int start;  // cursor before the seek
        int offset;
        int origin;
        bool writeSide;
        Outcome outcome;
        int cursor;  // Size() afterwards
    };
    // A window of 6 bytes.
    const Case cases[] = {
        {"read: 0 from begin", 3, 0, 0, false, kOk, 0},
        {"read: -1 from begin", 3, -1, 0, false, Bios(1), 3},
        {"read: 6 from begin is the end", 0, 6, 0, false, kOk, 6},
        {"read: 7 from begin", 0, 7, 0, false, Bios(1), 0},
        {"read: -3 from the cursor", 4, -3, 1, false, kOk, 1},
        {"read: -5 from the cursor", 4, -5, 1, false, Bios(1), 4},
        {"read: -2 from the end", 0, -2, 2, false, kOk, 4},
        {"read: +1 from the end", 0, 1, 2, false, Bios(1), 0},
        {"read: origin 3 leaves the cursor", 2, 100, 3, false, kOk, 2},
        {"write: 0 from the end", 0, 0, 2, true, kOk, 6},
        {"write: -7 from the end", 1, -7, 2, true, Bios(2), 1},
        {"write: +2 from the cursor past the end", 5, 2, 1, true, Bios(2), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t buffer[6] = {1, 2, 3, 4, 5, 6};
        ByteStream s;
        s.Attach(buffer, 6);
        s.SeekRead(c.start, 0);
        EXPECT_EQ(Attempt([&] {
                      if (c.writeSide)
                          s.SeekWrite(c.offset, c.origin);
                      else
                          s.SeekRead(c.offset, c.origin);
                  }),
                  c.outcome);
        EXPECT_EQ(s.Size(), c.cursor);
    }
}

// ---- reading ----

TEST(StreamReview, ReadsFieldsAndStringsOfEveryForm) {
    struct Case {
        const char* name;
        Bytes input;
        std::function<std::string(ByteStream&)> read;  // what was read, as text
        Outcome outcome;
        std::string value;
        int consumed;
    };
    auto str = [](ByteStream& s) {
        std::vector<char> out(70000);
        const std::uint32_t n = s.ReadString(out);
        return std::string(out.data(), n);
    };
    auto u16 = [](ByteStream& s) { return std::to_string(s.ReadU16()); };
    const Case cases[] = {
        {"u16 little-endian", Hex("34 12"), u16, kOk, "4660", 2},
        {"u32 little-endian", Hex("78 56 34 12"),
         [](ByteStream& s) { return std::to_string(s.ReadU32()); }, kOk, "305419896", 4},
        {"the last byte", Hex("09"), [](ByteStream& s) { return std::to_string(s.ReadU8()); }, kOk,
         "9", 1},
        {"u16 with one byte left", Hex("09"), u16, Bios(1), "", 0},
        {"empty string", Hex("00 41"), str, kOk, "", 1},
        {"one-byte prefix", Hex("03 61 62 63 64"), str, kOk, "abc", 4},
        {"prefix 254", Concat({Hex("FE"), Repeat('q', 254)}), str, kOk, std::string(254, 'q'), 255},
        {"255 then u16", Concat({Hex("FF 02 00"), Text("hi")}), str, kOk, "hi", 5},
        {"255 then u16 12", Concat({Hex("FF 0C 00"), Repeat('z', 12)}), str, kOk,
         std::string(12, 'z'), 15},
        {"255 then u16 65533, 10 there", Concat({Hex("FF FD FF"), Repeat('z', 10)}), str, Bios(1),
         "", 3},
        {"255, 65534, u32 3", Concat({Hex("FF FE FF 03 00 00 00"), Text("abc")}), str, kOk, "abc",
         10},
        {"255, 65535, u32 2", Concat({Hex("FF FF FF 02 00 00 00"), Text("ok")}), str, kOk, "ok", 9},
        {"string shorter than announced", Hex("05 61 62"), str, Bios(1), "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteStream s;
        s.InitRead();
        s.Attach(c.input.data(), static_cast<int>(c.input.size()));
        std::string value;
        EXPECT_EQ(Attempt([&] { value = c.read(s); }), c.outcome);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(s.Size(), c.consumed);
    }
}

TEST(StreamReview, ShortStringTakesAtMost32Bytes) {
    struct Case {
        Bytes input;
        Outcome outcome;
        int length;
    };
    const Case cases[] = {
        {Concat({Hex("20"), Repeat(7, 32)}), kOk, 32},
        {Concat({Hex("10"), Repeat(7, 16)}), kOk, 16},
        {Hex("00"), kOk, 0},
        {Concat({Hex("21"), Repeat(7, 33)}), Bios(3), 33},
        {Concat({Hex("10"), Repeat(7, 15)}), Bios(1), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ShortString holder;
        std::memset(&holder, 0xEE, sizeof holder);
        ByteStream s;
        s.Attach(c.input.data(), static_cast<int>(c.input.size()));
        EXPECT_EQ(Attempt([&] { s.ReadShortString(holder); }), c.outcome);
        EXPECT_EQ(holder.length, c.length);
        if (c.outcome == kOk) {
            for (int i = 0; i < 32; ++i) EXPECT_EQ(holder.bytes[i], i < c.length ? 7 : 0) << i;
        }
    }
}

// ---- message readers ----

Bytes NoticeBytes(const Bytes& title, const Bytes& text, const Bytes& extra) {
    return Concat({Hex("05"), title, text, Hex("01 02 03 04"), Hex("06"), Hex("0A 0B 0C 0D"), extra,
                   Hex("08")});
}
Bytes Short(std::size_t n, char c = 't') {
    return Concat({Bytes{static_cast<std::uint8_t>(n)}, Repeat(static_cast<std::uint8_t>(c), n)});
}

TEST(StreamReview, NoticeFieldsAndTheirLimits) {
    struct Case {
        const char* name;
        Bytes input;
        Outcome outcome;
    };
    const Case cases[] = {
        {"limits exactly", NoticeBytes(Short(100), Short(250), Short(100)), kOk},
        {"title 101", NoticeBytes(Short(101), Short(1), Short(1)), Agpro(2)},
        {"text 251", NoticeBytes(Short(1), Short(251), Short(1)), Agpro(2)},
        {"extra 101", NoticeBytes(Short(1), Short(1), Short(101)), Agpro(2)},
        {"title with prefix 255",
         NoticeBytes(Concat({Hex("FF 02 00"), Text("ab")}), Short(1), Short(1)), Agpro(2)},
        {"no flag byte",
         [] {
             Bytes b = NoticeBytes(Short(1), Short(1), Short(1));
             b.pop_back();
             return b;
         }(),
         Bios(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeRecord notice;
        ByteStream s;
        s.Attach(c.input.data(), static_cast<int>(c.input.size()));
        EXPECT_EQ(Attempt([&] { ReadNoticeRecord(s, notice); }), c.outcome);
        if (c.outcome == kOk) {
            EXPECT_EQ(notice.kind, 5);
            EXPECT_EQ(std::string(notice.title), std::string(100, 't'));
            EXPECT_EQ(std::string(notice.text), std::string(250, 't'));
            EXPECT_EQ(notice.valueA, 0x04030201u);
            EXPECT_EQ(notice.valueB, 6);
            EXPECT_EQ(notice.valueC, 0x0D0C0B0Au);
            EXPECT_EQ(std::string(notice.extra), std::string(100, 't'));
            EXPECT_EQ(notice.flag, 8);
            EXPECT_EQ(s.Size(), static_cast<int>(c.input.size()));
        }
    }
}

TEST(StreamReview, LoginResultCarriesANoticeOnlyForOneToThree) {
    struct Case {
        Bytes input;
        Outcome outcome;
        int consumed;
    };
    const Bytes notice = NoticeBytes(Short(2, 'T'), Short(3, 'X'), Short(0));
    const Case cases[] = {
        {Concat({Hex("00 DD 4A 28 07"), notice}), kOk, 5},
        {Concat({Hex("01 DD 4A 28 07"), notice}), kOk, 5 + static_cast<int>(notice.size())},
        {Concat({Hex("03 DD 4A 28 07"), notice}), kOk, 5 + static_cast<int>(notice.size())},
        {Concat({Hex("04 DD 4A 28 07"), notice}), kOk, 5},
        {Hex("02 DD 4A 28 07"), Bios(1), 5},
        {Hex("00 DD 4A 28"), Bios(1), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.input[0]});
        LoginResult r;
        ByteStream s;
        s.Attach(c.input.data(), static_cast<int>(c.input.size()));
        EXPECT_EQ(Attempt([&] { ReadLoginResult(s, r); }), c.outcome);
        EXPECT_EQ(s.Size(), c.consumed);
        if (c.outcome == kOk) {
            EXPECT_EQ(r.result, c.input[0]);
            EXPECT_EQ(r.serverVersion, 120081117u);
        }
    }
}

TEST(StreamReview, ServerTextAllows244ShortAnd500Escaped) {
    struct Case {
        const char* name;
        Bytes text;
        Outcome outcome;
        std::size_t length;
    };
    const Case cases[] = {
        {"one-byte 244", Short(244), kOk, 244},
        {"one-byte 245", Short(245), Agpro(2), 0},
        {"one-byte 250", Short(250), Agpro(2), 0},
        {"one-byte 254", Short(254), Agpro(2), 0},
        {"escaped 250", Concat({Hex("FF FA 00"), Repeat('t', 250)}), kOk, 250},
        {"escaped 500", Concat({Hex("FF F4 01"), Repeat('t', 500)}), kOk, 500},
        {"escaped 501", Concat({Hex("FF F5 01"), Repeat('t', 501)}), Agpro(2), 0},
        {"escaped 3", Concat({Hex("FF 03 00"), Repeat('t', 3)}), kOk, 3},
        {"four-byte form", Concat({Hex("FF FE FF 03 00 00 00"), Repeat('t', 3)}), Agpro(2), 0},
        {"escaped 10, 9 there", Concat({Hex("FF 0A 00"), Repeat('t', 9)}), Bios(1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes input = Concat({Hex("07 01 00 00 00 02 00 00 00 03 00 00 00"), c.text});
        ServerTextRecord r;
        ByteStream s;
        s.Attach(input.data(), static_cast<int>(input.size()));
        EXPECT_EQ(Attempt([&] { ReadServerTextRecord(s, r); }), c.outcome);
        if (c.outcome == kOk) {
            EXPECT_EQ(r.kind, 7);
            EXPECT_EQ(r.valueA, 1u);
            EXPECT_EQ(r.valueB, 2u);
            EXPECT_EQ(r.valueC, 3u);
            EXPECT_EQ(std::strlen(r.text), c.length);
            EXPECT_EQ(s.Size(), static_cast<int>(input.size()));
        }
    }
}

Bytes Lists(int count1, int count2, int count3) {
    Bytes b = Hex("01 00 00 00 00 00 00 00 00 00 00 00 00");
    b.push_back(static_cast<std::uint8_t>(count1));
    for (int i = 0; i < count1; ++i) b = Concat({b, Hex("11 00 00 00")});
    b.push_back(static_cast<std::uint8_t>(count2));
    for (int i = 0; i < count2; ++i) b = Concat({b, Hex("21 00 00 00 22 00 00 00")});
    b.push_back(static_cast<std::uint8_t>(count3));
    for (int i = 0; i < count3; ++i) b = Concat({b, Hex("31 00 00 00 32 00 00 00")});
    return b;
}

TEST(StreamReview, ServerListsCountsAreBounded) {
    struct Case {
        int c1, c2, c3;
        Outcome outcome;
    };
    const Case cases[] = {
        {0, 0, 0, kOk},        {10, 99, 10, kOk},    {11, 0, 0, Agpro(2)},
        {0, 100, 0, Agpro(2)}, {0, 0, 11, Agpro(2)}, {3, 4, 5, kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c1 << " " << c.c2 << " " << c.c3);
        const Bytes input = Lists(c.c1, c.c2, c.c3);
        ServerListsRecord r;
        ByteStream s;
        s.Attach(input.data(), static_cast<int>(input.size()));
        EXPECT_EQ(Attempt([&] { ReadServerListsRecord(s, r); }), c.outcome);
        if (c.outcome == kOk) {
            EXPECT_EQ(s.Size(), static_cast<int>(input.size()));
            if (c.c2 > 0) {
                EXPECT_EQ(r.list2[c.c2 - 1][1], 0x22u);
            }
        }
    }
    // A list shorter than its count.
    Bytes cut = Lists(2, 0, 0);
    cut.resize(cut.size() - 6);
    ServerListsRecord r;
    ByteStream s;
    s.Attach(cut.data(), static_cast<int>(cut.size()));
    EXPECT_EQ(Attempt([&] { ReadServerListsRecord(s, r); }), Bios(1));
}

TEST(StreamReview, RelayLengthIsSignedAndAtMost3072) {
    struct Case {
        Bytes header;  // id and length
        std::size_t dataBytes;
        Outcome outcome;
        int length;
    };
    const Case cases[] = {
        {Hex("19 04 00 00"), 0, kOk, 0},          {Hex("19 04 00 08"), 2048, kOk, 2048},
        {Hex("19 04 01 08"), 2049, kOk, 2049},    {Hex("19 04 00 0C"), 3072, kOk, 3072},
        {Hex("19 04 01 0C"), 3073, Agpro(2), -1}, {Hex("19 04 FF FF"), 10, Agpro(2), -1},
        {Hex("19 04 00 80"), 10, Agpro(2), -1},   {Hex("19 04 0A 00"), 9, Bios(1), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataBytes);
        Bytes input = c.header;
        for (std::size_t i = 0; i < c.dataBytes; ++i)
            input.push_back(static_cast<std::uint8_t>(i * 7));
        auto relay = std::make_unique<RelayRecord>();
        ByteStream s;
        s.Attach(input.data(), static_cast<int>(input.size()));
        EXPECT_EQ(Attempt([&] { ReadRelayRecord(s, *relay); }), c.outcome);
        if (c.outcome == kOk) {
            EXPECT_EQ(relay->id, 1049);
            EXPECT_EQ(relay->length, c.length);
            EXPECT_EQ(Bytes(relay->data, relay->data + c.length),
                      Bytes(input.begin() + 4, input.end()));
        }
    }
}

}  // namespace
