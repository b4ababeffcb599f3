/*
 * Drives ByteStream over small fixed buffers and checks the bytes, the cursor and the way bad
 * input is refused. Failures arrive as exceptions whose code is compared: biosexception carries 1
 * for a read and 2 for a write outside the window, and 3 for an oversized short string, while
 * agproexception carries 2 for a string over the limit of its destination. Size() is read as the
 * cursor position throughout. The longer tests run tables of cases with a new stream for each row,
 * so no cursor carries over.
 */
#include "frame/net/ByteStream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns a throw into a comparable number: 0 means nothing was thrown. An exception of another type
// is not caught here and fails the test.
template <class Exception>
int CodeOf(auto&& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.code;
    }
    return 0;
}

TEST(ByteStream, WritesLittleEndianFieldsAndRawBytes) {
    // Exactly the size of what is written, 1 + 2 + 4 + 3 + 1 = 11, so the next byte has no room.
    std::uint8_t buffer[11] = {};
    ByteStream s;
    s.InitWrite();
    s.Attach(buffer, sizeof buffer);
    s.WriteU8(0x01);
    s.WriteU16(0x0302);
    s.WriteU32(0x07060504);
    const std::uint8_t raw[3] = {0xAA, 0xBB, 0xCC};
    s.Write(raw, 3);
    s.WriteU8(0xFF);
    EXPECT_EQ(s.Size(), 11);
    const Bytes expected = {1, 2, 3, 4, 5, 6, 7, 0xAA, 0xBB, 0xCC, 0xFF};
    EXPECT_EQ(Bytes(buffer, buffer + 11), expected);
    // Full: one byte more is refused and the cursor stays at the end.
    EXPECT_EQ(CodeOf<biosexception>([&] { s.WriteU8(0); }), 2);
    EXPECT_EQ(s.Size(), 11);
}

TEST(ByteStream, ReadsFieldsUpToTheLastByte) {
    const std::uint8_t payload[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x9A};
    ByteStream s;
    s.InitRead();
    s.Attach(static_cast<const void*>(payload), sizeof payload);
    EXPECT_EQ(s.ReadU16(), 0x1234);
    EXPECT_EQ(s.ReadU32(), 0x12345678u);
    EXPECT_EQ(s.ReadU8(), 0x9A);
    EXPECT_EQ(CodeOf<biosexception>([&] { s.ReadU8(); }), 1);
}

TEST(ByteStream, ShortReadsAndWritesRaise) {
    const std::uint8_t one[1] = {7};
    ByteStream r;
    r.Attach(static_cast<const void*>(one), 1);
    EXPECT_EQ(CodeOf<biosexception>([&] { r.ReadU16(); }), 1);
    EXPECT_EQ(r.Size(), 0);  // nothing consumed by the failed read
    EXPECT_EQ(r.ReadU8(), 7);

    ByteStream unattached;
    // With no buffer attached there is no room in either direction, so even one byte is refused,
    // with the read code or the write code.
    unattached.Clear();
    EXPECT_EQ(CodeOf<biosexception>([&] { unattached.ReadU8(); }), 1);
    EXPECT_EQ(CodeOf<biosexception>([&] { unattached.WriteU8(1); }), 2);

    // A received payload is read-only.
    ByteStream ro;
    ro.Attach(static_cast<const void*>(one), 1);
    EXPECT_EQ(CodeOf<biosexception>([&] { ro.WriteU8(1); }), 2);
}

// One seek in an 8-byte window. As the rows show, origin 0 counts from the beginning, 1 from the
// cursor and 2 from the end, so -3 from the end gives 8 - 3 = 5. The cursor may stand at 8, just
// after the last byte, but not at 9 or below 0.
struct SeekCase {
    const char* name;
    bool write;
    int start;  // cursor before
    int offset;
    int origin;
    int cursor;  // after, or -1 when the seek raises
};

TEST(ByteStream, SeeksInsideTheWindowOnly) {
    const SeekCase cases[] = {
        {"write 0 from end", true, 2, 0, 2, 8},
        {"write -3 from end", true, 0, -3, 2, 5},
        {"write past end", true, 0, 1, 2, -1},
        {"write to begin", true, 6, 0, 0, 0},
        {"read -1 from begin", false, 0, -1, 0, -1},
        {"read back from cursor", false, 4, -3, 1, 1},
        {"read before begin from cursor", false, 2, -3, 1, -1},
        {"read to the end", false, 0, 8, 0, 8},
        {"unknown origin stays", false, 3, 5, 7, 3},
    };
    std::uint8_t buffer[8] = {};
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        ByteStream s;
        if (c.write) {
            s.Attach(buffer, sizeof buffer);
        } else {
            // The cast selects the read-only attachment, though the array is the same.
            s.Attach(static_cast<const void*>(buffer), sizeof buffer);
        }
        // Places the cursor for write cases too: reading and writing share one cursor.
        s.SeekRead(c.start, 0);
        const int code = CodeOf<biosexception>([&] {
            if (c.write) {
                s.SeekWrite(c.offset, c.origin);
            } else {
                s.SeekRead(c.offset, c.origin);
            }
        });
        // A refused seek must leave the cursor where it was. An unknown origin raises nothing and
        // also leaves it, so that row expects code 0 and cursor 3.
        if (c.cursor < 0) {
            EXPECT_EQ(code, c.write ? 2 : 1);
            EXPECT_EQ(s.Size(), c.start);
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(s.Size(), c.cursor);
        }
    }
}

// One length-prefixed string and its outcome. The consumed count covers prefix and body: 255, then
// 0xFE 0xFF (65534), then a four-byte length of 3 and three characters make 1 + 2 + 4 + 3 = 10. A
// row expects at most one of the two codes to be nonzero. When a length exceeds both the field and
// the payload, the payload error is the one expected.
struct StringCase {
    const char* name;
    Bytes wire;
    int capacity;
    std::string text;  // expected, when no exception
    int consumed;
    int agproCode;
    int biosCode;
};

TEST(ByteStream, ReadsEveryStringForm) {
    const StringCase cases[] = {
        {"empty", {0}, 8, "", 1, 0, 0},
        {"one byte prefix", {3, 'a', 'b', 'c', 'x'}, 8, "abc", 4, 0, 0},
        {"prefix 254", {}, 300, std::string(254, 'q'), 255, 0, 0},
        {"escaped u16", {255, 2, 0, 'h', 'i'}, 8, "hi", 5, 0, 0},
        {"u32 after 65534", {255, 0xFE, 0xFF, 3, 0, 0, 0, 'x', 'y', 'z'}, 8, "xyz", 10, 0, 0},
        {"u32 after 65535", {255, 0xFF, 0xFF, 1, 0, 0, 0, '!'}, 8, "!", 8, 0, 0},
        {"truncated body", {5, 'a', 'b'}, 8, "", 0, 0, 1},
        {"truncated u16", {255, 2}, 8, "", 0, 0, 1},
        {"truncated u32", {255, 0xFE, 0xFF, 1, 0}, 8, "", 0, 0, 1},
        {"longer than the field", {4, 'a', 'b', 'c', 'd'}, 3, "", 0, 2, 0},
        {"longer than the field and the payload", {10, 'a', 'b'}, 4, "", 0, 0, 1},
        {"huge u32 length", {255, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1 << 20, "", 0, 0, 1},
        {"u32 length beyond the payload", {255, 0xFE, 0xFF, 100, 0, 0, 0, 1}, 200, "", 0, 0, 1},
    };
    // Taken by value because an empty wire is filled in below.
    for (StringCase c : cases) {
        SCOPED_TRACE(c.name);
        // An empty wire stands for the longest string behind a one-byte prefix, 254 characters,
        // since 255 is the escape.
        if (c.wire.empty()) {
            c.wire.push_back(254);
            c.wire.insert(c.wire.end(), 254, 'q');
        }
        // The filler makes a terminator written after the text visible.
        std::vector<char> out(static_cast<std::size_t>(c.capacity), '\x7F');
        ByteStream s;
        s.Attach(static_cast<const void*>(c.wire.data()), static_cast<int>(c.wire.size()));
        std::uint32_t length = 0;
        int agpro = 0, bios = 0;
        try {
            length = s.ReadString(out);
        } catch (const agproexception& e) {
            agpro = e.code;
        } catch (const biosexception& e) {
            bios = e.code;
        }
        EXPECT_EQ(agpro, c.agproCode);
        EXPECT_EQ(bios, c.biosCode);
        if (!agpro && !bios) {
            EXPECT_EQ(std::string(out.data(), length), c.text);
            EXPECT_EQ(s.Size(), c.consumed);
            // No terminator is written.
            if (length < out.size()) {
                EXPECT_EQ(out[length], '\x7F');
            }
        }
    }
}

TEST(ByteStream, ShortStringTakesUpTo32Bytes) {
    // Holds 33 body bytes, so that the later prefix of 33 is refused for exceeding the 32-byte
    // limit (code 3) and not for running out of payload (code 1).
    Bytes wire(1 + 33, 0xAB);
    wire[0] = 32;
    ShortString holder;
    ByteStream s;
    s.Attach(static_cast<const void*>(wire.data()), static_cast<int>(wire.size()));
    s.ReadShortString(holder);
    EXPECT_EQ(holder.length, 32);
    EXPECT_EQ(s.Size(), 33);
    EXPECT_EQ(holder.bytes[31], 0xAB);

    wire[0] = 33;
    ByteStream over;
    over.Attach(static_cast<const void*>(wire.data()), static_cast<int>(wire.size()));
    EXPECT_EQ(CodeOf<biosexception>([&] { over.ReadShortString(holder); }), 3);
}

// The two limits apply to different prefix forms: shortLimit to a one-byte length, escapedLimit to
// a two-byte length after 255. An escapedLimit of -1 goes with a row where the escaped form is
// refused altogether.
struct BoundedCase {
    const char* name;
    Bytes wire;
    int shortLimit;
    int escapedLimit;
    std::string text;
    bool refused;
};

TEST(ByteStream, BoundedStringsPeekAtTheirPrefix) {
    auto with = [](Bytes head, std::size_t body) {
        head.insert(head.end(), body, 's');
        return head;
    };
    // The form decides which limit counts: 250 is refused as a single byte because it is over 244,
    // yet accepted after the escape because it is within 500. Escaped lengths are little-endian,
    // so 0xF4 0x01 is 500 and 0xF5 0x01 is 501. The four-byte form is refused even for a length of
    // 3.
    const BoundedCase cases[] = {
        {"at the short limit", with({244}, 244), 244, 500, std::string(244, 's'), false},
        {"one over the short limit", with({245}, 245), 244, 500, "", true},
        {"250 refused behind one byte", with({250}, 250), 244, 500, "", true},
        {"250 behind the escape", with({255, 250, 0}, 250), 244, 500, std::string(250, 's'), false},
        {"escape at its limit", with({255, 0xF4, 0x01}, 500), 244, 500, std::string(500, 's'),
         false},
        {"escape over its limit", with({255, 0xF5, 0x01}, 501), 244, 500, "", true},
        {"four-byte form refused", with({255, 0xFE, 0xFF, 3, 0, 0, 0}, 3), 244, 500, "", true},
        {"255 without escape", with({255, 3, 0}, 3), 100, -1, "", true},
        {"short field", {2, 'o', 'k'}, 100, -1, "ok", false},
    };
    for (const BoundedCase& c : cases) {
        SCOPED_TRACE(c.name);
        char field[504];
        // Filled with a non-zero byte so that the terminator found later must come from the read
        // itself. The array has room for the largest accepted text, 500 characters, and its
        // terminator.
        std::memset(field, 'z', sizeof field);
        ByteStream s;
        s.Attach(static_cast<const void*>(c.wire.data()), static_cast<int>(c.wire.size()));
        bool refused = false;
        try {
            s.ReadBoundedString(field, c.shortLimit, c.escapedLimit);
        } catch (const agproexception& e) {
            // Only code 2 counts as a refusal. A biosexception is not caught, so a payload that
            // proves too short fails the test instead of passing for a refused length.
            refused = e.code == 2;
        }
        EXPECT_EQ(refused, c.refused);
        if (!c.refused) {
            EXPECT_EQ(std::string(field), c.text);  // zeroed field: terminated
            EXPECT_EQ(s.Size(), static_cast<int>(c.wire.size()));
        }
    }
}

}  // namespace
