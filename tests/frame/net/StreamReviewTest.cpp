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
    // The order matters: operator<< uses the kind as an index into its table of names, so a new
    // kind needs a name at the same position.
    enum Kind { Ok, Bios, Agpro } kind = Ok;
    // Stays 0 on success, so a default-built Outcome equals kOk.
    int code = 0;
    // Compares kind and code together, so the right exception type with the wrong code still fails
    // a test.
    bool operator==(const Outcome&) const = default;
};
// GoogleTest finds this operator through the argument's type and uses it to print both sides of a
// failed EXPECT_EQ, for example "biosexception 2" instead of raw bytes.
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

// Runs the operation and turns its ending into a value that a table can hold. Only the two network
// exception types are translated; another type passes through and fails the test as an uncaught
// exception.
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
    // One row is one writing script on a fresh buffer. The outcome is that of the whole script, so
    // a refused write may follow others that succeeded and whose bytes must remain.
    struct Case {
        const char* name;
        int capacity;
        std::function<void(ByteStream&)> write;
        Outcome outcome;
        // May be longer than the capacity: the extra bytes are expected to be zero, which shows
        // that a refused write did not spill past the end.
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
             // Fills the window of 4 completely, so the single byte after it is refused. The fifth
             // expected byte, 00, lies outside the window and must be untouched.
             s.WriteU32(0x01020304);
             s.WriteU8(9);
         },
         Bios(2), Hex("04 03 02 01 00"), 4},
        {"u32 into three bytes writes nothing", 3, [](ByteStream& s) { s.WriteU32(7); }, Bios(2),
         Hex("00 00 00"), 0},
        {"Write with n 4 is a value", 4,
         [](ByteStream& s) {
             const std::uint32_t v = 0x0A0B0C0D;
             s.Write(&v, 4);
         },
         kOk, Hex("0D 0C 0B 0A"), 4},
        {"WriteBytes of 4 keeps their order", 4,
         [](ByteStream& s) { s.WriteBytes("\x01\x02\x03\x04", 4); }, kOk, Hex("01 02 03 04"), 4},
        {"negative values as their two's complement", 6,
         [](ByteStream& s) {
             // The cast keeps the bit pattern: -2 becomes 0xFFFE and goes out as FE FF, and -3
             // becomes 0xFFFFFFFD and goes out as FD FF FF FF.
             s.WriteU16(static_cast<std::uint16_t>(std::int16_t{-2}));
             s.WriteU32(static_cast<std::uint32_t>(-3));
         },
         kOk, Hex("FE FF FD FF FF FF"), 6},
        {"code page 936 text as raw bytes", 4,
         [](ByteStream& s) { s.Write("\xC4\xE3\xBA\xC3", 4); }, kOk, Hex("C4 E3 BA C3"), 4},
        {"u16 with one byte left", 3,
         [](ByteStream& s) {
             // Two of the three bytes are used here, so the next u16 finds one byte free. It must
             // not write its low half: the third byte stays 00 and the size stays 2.
             s.WriteU16(0x0102);
             s.WriteU16(0x0304);
         },
         Bios(2), Hex("02 01 00"), 2},
        {"raw bytes past the end write nothing", 5,
         [](ByteStream& s) {
             // One byte used and five more wanted make 6 against a capacity of 5. The four bytes
             // that would have fitted are not written either.
             s.WriteU8(1);
             s.WriteBytes("abcde", 5);
         },
         Bios(2), Hex("01 00 00 00 00 00"), 1},
        {"nothing at the end", 2,
         [](ByteStream& s) {
             // The window is full after this, yet the two empty writes that follow must succeed: a
             // count of 0 needs no room.
             s.WriteU16(0xFFFF);
             s.Write("", 0);
             s.WriteBytes("", 0);
         },
         kOk, Hex("FF FF"), 2},
        {"a negative count", 4, [](ByteStream& s) { s.Write("ab", -1); }, Bios(2), Hex("00"), 0},
        {"placeholder overwritten with size - 4", 8,
         [](ByteStream& s) {
             s.WriteU16(8);
             s.WriteU16(1);
             s.WriteU32(1);
             // Size() is the cursor position, so it has to be taken before the seek to 0. Here it
             // is 2 + 2 + 4 = 8, and the first field becomes 8 - 4 = 4.
             const int size = s.Size();
             s.SeekWrite(0, 0);
             s.WriteU16(static_cast<std::uint16_t>(size - 4));
             // Puts the cursor back at the end. Without it Size() would report 2, the position
             // just after the overwritten field, and the packet would look cut.
             s.SeekWrite(size, 0);
         },
         kOk, Hex("04 00 01 00 01 00 00 00"), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Larger than the biggest capacity in the table and zeroed, so the bytes just behind a
        // window can be inspected without leaving the array.
        std::uint8_t buffer[16] = {};
        ByteStream s;
        s.InitWrite();
        s.Attach(buffer, c.capacity);
        EXPECT_EQ(Attempt([&] { c.write(s); }), c.outcome);
        // Checked after refused writes too, so a row also pins down what an exception leaves
        // behind in the buffer and in the cursor.
        EXPECT_EQ(Bytes(buffer, buffer + c.bytes.size()), c.bytes);
        EXPECT_EQ(s.Size(), c.size);
    }
}

TEST(StreamReview, AnUnattachedStreamRefusesEverything) {
    ByteStream s;
    s.InitRead();
    // The direction decides the code: a refused read gives 1 and a refused write gives 2, for the
    // same missing buffer.
    EXPECT_EQ(Attempt([&] { s.ReadU8(); }), Bios(1));
    EXPECT_EQ(Attempt([&] { s.WriteU8(1); }), Bios(2));
    std::uint8_t buffer[4] = {};
    s.Attach(buffer, 4);
    s.WriteU16(5);
    // Clear lets go of the buffer as well as resetting the cursor: two of its four bytes were
    // still free, but the next write is refused.
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(Attempt([&] { s.WriteU8(1); }), Bios(2));
}

// Attaching through a pointer to const gives a window that can be read but not written. Both
// writes fail with the write code 2 although four bytes lie ahead of the cursor.
TEST(StreamReview, AReceivedPayloadIsNotWritable) {
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    ByteStream s;
    s.InitRead();
    s.Attach(static_cast<const void*>(payload), 4);
    EXPECT_EQ(Attempt([&] { s.WriteU8(9); }), Bios(2));
    EXPECT_EQ(Attempt([&] { s.WriteBytes("x", 1); }), Bios(2));
    // The refused writes must not have moved the cursor, so this read starts at the first byte: 01
    // 02 gives 0x0201.
    EXPECT_EQ(s.ReadU16(), 0x0201);
    EXPECT_EQ(Bytes(payload, payload + 4), Hex("01 02 03 04"));
    // A negative length attaches an empty window.
    s.Attach(static_cast<const void*>(payload), -1);
    EXPECT_EQ(Attempt([&] { s.ReadU8(); }), Bios(1));
}

// ---- seeking ----

TEST(StreamReview, SeeksStayInsideTheWindow) {
    // Origin 0 counts from the beginning, 1 from the cursor and 2 from the end. Positions 0 to 6
    // are valid, the end included; a target outside them throws and leaves the cursor alone.
    // Origin 3 neither moves nor throws.
    struct Case {
        const char* name;
        int start;  // cursor before the seek
        int offset;
        int origin;
        // Chooses SeekWrite over SeekRead, and with it the failure code: 2 instead of 1.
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
        // Reading and writing share one cursor, so SeekRead can place it for the write rows as
        // well. With a start of 5, SeekWrite by +2 aims at 7, past the end at 6, and must leave it
        // at 5.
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
    // A prefix below 255 is the length itself. 255 announces a u16 length, and a u16 of 65534 or
    // 65535 announces a u32 length instead. The value stays empty when the read throws.
    struct Case {
        const char* name;
        Bytes input;
        std::function<std::string(ByteStream&)> read;  // what was read, as text
        Outcome outcome;
        std::string value;
        // Also checked after a failure. Length fields already read stay consumed: a cut u16 after
        // 255 leaves the cursor at 1, and a cut u32 after 65534 leaves it at 3.
        int consumed;
    };
    // The buffer of 70000 exceeds the largest u16 length, 65533, so a row that announces 65533
    // bytes fails for lack of input and not for lack of room. The text is built from the returned
    // count, which keeps a zero byte inside it.
    auto str = [](ByteStream& s) {
        std::vector<char> out(70000);
        const std::uint32_t n = s.ReadString(out);
        return std::string(out.data(), n);
    };
    // A field of exactly 4 bytes without a terminator: 4 characters fit, and 5 are refused with
    // agproexception 2 although the input holds them. Only the prefix is consumed then.
    auto str4 = [](ByteStream& s) {
        char out[4];
        const std::uint32_t n = s.ReadString(out);
        return std::string(out, n);
    };
    // Assembles the low byte first: 34 12 is 0x1234, or 18 * 256 + 52 = 4660.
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
        {"u16 FF FF is unsigned", Hex("FF FF"), u16, kOk, "65535", 2},
        {"u32 FF FF FF FF is unsigned", Hex("FF FF FF FF"),
         [](ByteStream& s) { return std::to_string(s.ReadU32()); }, kOk, "4294967295", 4},
        {"u32 with three bytes left", Hex("01 02 03"),
         [](ByteStream& s) { return std::to_string(s.ReadU32()); }, Bios(1), "", 0},
        {"Read n 4 is a value", Hex("01 02 03 04"),
         [](ByteStream& s) {
             // A count of 4 is read as one little-endian number: 01 02 03 04 gives 0x04030201,
             // which is 67305985.
             std::uint32_t v = 0;
             s.Read(&v, 4);
             return std::to_string(v);
         },
         kOk, "67305985", 4},
        {"Read n 3 is raw", Hex("61 62 63"),
         [](ByteStream& s) {
             char v[3];
             s.Read(v, 3);
             return std::string(v, 3);
         },
         kOk, "abc", 3},
        {"code page 936 text", Hex("04 C4 E3 BA C3"), str, kOk, "\xC4\xE3\xBA\xC3", 5},
        {"cut inside a double-byte character", Hex("03 C4 E3 BA 41"), str, kOk, "\xC4\xE3\xBA", 4},
        {"a zero inside", Hex("03 61 00 62"), str, kOk, std::string("a\0b", 3), 4},
        {"255 and a cut u16", Hex("FF 02"), str, Bios(1), "", 1},
        {"255, 65534 and a cut u32", Hex("FF FE FF 03 00"), str, Bios(1), "", 3},

        {"5 announced for a 4-byte field, 5 there", Hex("05 61 62 63 64 65"), str4, Agpro(2), "",
         1},
        {"4 for a 4-byte field", Hex("04 61 62 63 64"), str4, kOk, "abcd", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteStream s;
        s.InitRead();
        s.Attach(c.input.data(), static_cast<int>(c.input.size()));
        // Lives outside the lambda, so it is still empty when the read throws before the
        // assignment.
        std::string value;
        EXPECT_EQ(Attempt([&] { value = c.read(s); }), c.outcome);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(s.Size(), c.consumed);
    }
}

// The one-byte prefix may be at most 32, or 0x20. A larger one throws biosexception 3, distinct
// from code 1 for input that ends too early.
TEST(StreamReview, ShortStringTakesAtMost32Bytes) {
    struct Case {
        Bytes input;
        Outcome outcome;
        // The length field is expected to be set even when the read fails: 33 after the refused
        // prefix 0x21, and 16 when only 15 of the 16 bytes are there.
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
        // Fills the holder with a value that no row expects, so the zeros checked behind the text
        // must have been put there by the reader.
        std::memset(&holder, 0xEE, sizeof holder);
        ByteStream s;
        s.Attach(c.input.data(), static_cast<int>(c.input.size()));
        EXPECT_EQ(Attempt([&] { s.ReadShortString(holder); }), c.outcome);
        EXPECT_EQ(holder.length, c.length);
        // After a failure only the length is pinned down; the content of the bytes is left open.
        if (c.outcome == kOk) {
            for (int i = 0; i < 32; ++i) EXPECT_EQ(holder.bytes[i], i < c.length ? 7 : 0) << i;
        }
    }
}

// A read that fails copies nothing and leaves the cursor where it was.
TEST(StreamReview, AFailedReadCopiesNothing) {
    struct Case {
        const char* name;
        // Moves the cursor into the six bytes of input, so the bytes left are 6 minus this.
        int skip;  // bytes read before
        std::function<void(ByteStream&, std::uint8_t*)> read;
        int cursor;
    };
    const Case cases[] = {
        {"u32 with 3 left", 3, [](ByteStream& s, std::uint8_t* out) { s.Read(out, 4); }, 3},
        {"u16 with 1 left", 5, [](ByteStream& s, std::uint8_t* out) { s.Read(out, 2); }, 5},
        {"7 raw with 6 left", 0, [](ByteStream& s, std::uint8_t* out) { s.Read(out, 7); }, 0},
        {"ReadBytes 2 with 1 left", 5,
         [](ByteStream& s, std::uint8_t* out) { s.ReadBytes(out, 2); }, 5},
        {"u8 at the end", 6, [](ByteStream& s, std::uint8_t* out) { *out = s.ReadU8(); }, 6},
        {"a string announcing 5 with 4 left", 1,
         [](ByteStream& s, std::uint8_t* out) {
             // The span has room for 8, so the announced 5 would fit and only the input is short.
             // The prefix at position 1 is consumed before that shows, which is why this row ends
             // at 2.
             s.ReadString(std::span(reinterpret_cast<char*>(out), 8));
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes input = Hex("00 05 61 62 63 64");
        ByteStream s;
        s.Attach(input.data(), 6);
        s.SeekRead(c.skip, 0);
        std::uint8_t out[8];
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(Attempt([&] { c.read(s, out); }), Bios(1));
        // The whole output still holds the filler: not even the bytes that were available may be
        // copied.
        EXPECT_EQ(Bytes(out, out + 8), Repeat(0xEE, 8));
        EXPECT_EQ(s.Size(), c.cursor);
    }
}

// The peek-then-read rule on a field of 8 bytes (room for 7 and the terminator).
TEST(StreamReview, BoundedStringPeeksAtTheLimit) {
    // The announced length is tested against a limit before the text is read. A length over the
    // limit is an agproexception, and input that ends early is a biosexception.
    struct Case {
        const char* name;
        Bytes input;
        // Largest length accepted from a one-byte prefix. The size of the field caps it too: with
        // a limit of 20, a text of 8 is still refused by the 8-byte field, which must keep a
        // terminator.
        int shortLimit;
        // Largest length accepted as a u16 after the prefix 255; -1 refuses that form outright.
        // The four-byte form is refused as well, because its marker 65534 is itself taken as a
        // length and exceeds the limit.
        int escapedLimit;
        Outcome outcome;
        Bytes field;  // all 8 bytes afterwards
        // Shows where the reader stopped: 1 when the first byte decided, 3 when the u16 after 255
        // had to be read before the refusal.
        int consumed;
    };
    // The field is expected to be cleared even when the read fails, so no caller sees old or
    // half-read text.
    const Bytes none = Repeat(0, 8);
    const Case cases[] = {
        {"at the limit", Concat({Hex("07"), Text("abcdefg")}), 7, -1, kOk,
         Concat({Text("abcdefg"), Hex("00")}), 8},
        {"shorter stays terminated", Concat({Hex("02"), Text("ab"), Text("zz")}), 7, -1, kOk,
         Concat({Text("ab"), Repeat(0, 6)}), 3},
        {"empty", Hex("00 41"), 7, -1, kOk, none, 1},
        {"code page 936", Hex("04 C4 E3 BA C3"), 7, -1, kOk, Hex("C4 E3 BA C3 00 00 00 00"), 5},
        {"one over", Concat({Hex("08"), Text("abcdefgh")}), 7, -1, Agpro(2), none, 1},
        {"cut", Hex("05 61 62"), 7, -1, Bios(1), none, 1},
        {"no prefix", Bytes{}, 7, -1, Bios(1), none, 0},
        {"255 without the escaped form", Concat({Hex("FF 02 00"), Text("ab")}), 7, -1, Agpro(2),
         none, 1},
        {"255 refused even under a limit of 254", Concat({Hex("FF 02 00"), Text("ab")}), 254, -1,
         Agpro(2), none, 1},
        {"escaped at its limit", Concat({Hex("FF 06 00"), Text("abcdef")}), 4, 6, kOk,
         Concat({Text("abcdef"), Repeat(0, 2)}), 9},
        {"escaped over its limit", Concat({Hex("FF 07 00"), Text("abcdefg")}), 4, 6, Agpro(2), none,
         3},
        {"escaped with a cut u16", Hex("FF 06"), 4, 6, Bios(1), none, 1},
        {"escaped and cut", Concat({Hex("FF 06 00"), Text("abc")}), 4, 6, Bios(1), none, 3},
        {"one-byte over the short limit with the escaped form", Concat({Hex("05"), Text("abcde")}),
         4, 6, Agpro(2), none, 1},
        {"escaped four-byte form", Concat({Hex("FF FE FF 02 00 00 00"), Text("ab")}), 4, 6,
         Agpro(2), none, 3},
        {"a limit beyond the field", Concat({Hex("08"), Text("abcdefgh")}), 20, -1, Agpro(2), none,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char field[8];
        // The filler makes the zeros meaningful: the terminator and the padding have to come from
        // the reader.
        std::memset(field, 0xEE, sizeof field);
        ByteStream s;
        s.Attach(c.input.data(), static_cast<int>(c.input.size()));
        EXPECT_EQ(Attempt([&] { s.ReadBoundedString(field, c.shortLimit, c.escapedLimit); }),
                  c.outcome);
        EXPECT_EQ(Bytes(field, field + 8), c.field);
        EXPECT_EQ(s.Size(), c.consumed);
    }
}

// ---- message readers ----

Bytes NoticeBytes(const Bytes& title, const Bytes& text, const Bytes& extra) {
    // In wire order: kind, title, text, valueA, the single byte of valueB, valueC, extra and flag.
    // The three strings carry their own prefixes, so a caller can pass a malformed one.
    return Concat({Hex("05"), title, text, Hex("01 02 03 04"), Hex("06"), Hex("0A 0B 0C 0D"), extra,
                   Hex("08")});
}
Bytes Short(std::size_t n, char c = 't') {
    // The length is cut to one byte and 255 starts the escaped form, so n has to stay at 254 or
    // below.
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
             // The flag is the last byte of the record. Dropping it lets the fields before it be
             // read and leaves only the final read short.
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
        // Only the row with the longest strings succeeds, which is why the lengths 100, 250 and
        // 100 can be fixed below.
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
    // 1 + 3 + 4 + 4 + 1 + 4 + 1 + 1 = 19 bytes. It also follows the results 0 and 4, where the
    // reader must leave it alone: the cursor stops at 5 there and at 24 when the notice is read.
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
        // Converted to int so that the trace shows a number and not an unprintable character.
        SCOPED_TRACE(int{c.input[0]});
        LoginResult r;
        ByteStream s;
        s.Attach(c.input.data(), static_cast<int>(c.input.size()));
        EXPECT_EQ(Attempt([&] { ReadLoginResult(s, r); }), c.outcome);
        EXPECT_EQ(s.Size(), c.consumed);
        if (c.outcome == kOk) {
            EXPECT_EQ(r.result, c.input[0]);
            // The bytes DD 4A 28 07 are 0x07284ADD in little-endian order.
            EXPECT_EQ(r.serverVersion, 120081117u);
        }
    }
}

// The limit depends on the form of the length and not only on its value: 250 characters are
// refused behind a one-byte prefix and accepted behind FF FA 00.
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
        // One byte of kind and three u32 values, 13 bytes in all, come before the text.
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
            // Relies on the reader ending the text with a zero, also at the full 500 characters.
            EXPECT_EQ(std::strlen(r.text), c.length);
            EXPECT_EQ(s.Size(), static_cast<int>(input.size()));
        }
    }
}

// Builds 13 fixed bytes and then three lists, each behind a one-byte count. An entry of the first
// list is one u32; those of the other two are pairs of u32.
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

// The lists hold at most 10, 99 and 10 entries. The input contains the entries it announces even
// in the refused rows, so the exception comes from the count and not from missing bytes.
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
            // An empty second list has no last entry, and the index below would be -1.
            if (c.c2 > 0) {
                // Looks at the second half of the last pair, which is right only if the entries
                // before it were read with the correct width.
                EXPECT_EQ(r.list2[c.c2 - 1][1], 0x22u);
            }
        }
    }
    // A list shorter than its count.
    Bytes cut = Lists(2, 0, 0);
    // The full record has 13 + 1 + 8 + 1 + 1 = 24 bytes. The remaining 18 end right after the
    // first entry, so the second of the two announced is missing.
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
        // -1 marks the rows that must throw; it is not compared.
        int length;
    };
    // The length is a signed 16-bit value: FF FF is -1 and 00 80 is -32768. Both are below 3072,
    // so an upper bound alone would let them through. 01 0C is 3073, one too many, and 0A 00
    // announces 10 bytes where 9 follow.
    const Case cases[] = {
        {Hex("19 04 00 00"), 0, kOk, 0},          {Hex("19 04 00 08"), 2048, kOk, 2048},
        {Hex("19 04 01 08"), 2049, kOk, 2049},    {Hex("19 04 00 0C"), 3072, kOk, 3072},
        {Hex("19 04 01 0C"), 3073, Agpro(2), -1}, {Hex("19 04 FF FF"), 10, Agpro(2), -1},
        {Hex("19 04 00 80"), 10, Agpro(2), -1},   {Hex("19 04 0A 00"), 9, Bios(1), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataBytes);
        Bytes input = c.header;
        // Multiplying by 7 gives a sequence that repeats only after 256 bytes, so data copied from
        // a slightly wrong offset would not match.
        for (std::size_t i = 0; i < c.dataBytes; ++i)
            input.push_back(static_cast<std::uint8_t>(i * 7));
        auto relay = std::make_unique<RelayRecord>();
        ByteStream s;
        s.Attach(input.data(), static_cast<int>(input.size()));
        EXPECT_EQ(Attempt([&] { ReadRelayRecord(s, *relay); }), c.outcome);
        if (c.outcome == kOk) {
            EXPECT_EQ(relay->id, 1049);
            EXPECT_EQ(relay->length, c.length);
            // The data starts behind the 4 bytes of id and length, and is compared up to the end
            // of the input.
            EXPECT_EQ(Bytes(relay->data, relay->data + c.length),
                      Bytes(input.begin() + 4, input.end()));
        }
    }
}

}  // namespace
