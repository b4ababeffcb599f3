// The cursor with which every platform packet payload is built and parsed. It works on a
// buffer owned by the caller, moves little-endian fixed-size fields and raw bytes, reads
// length-prefixed strings and reports every bounds violation by throwing biosexception.
//
// String form on the wire: a first byte 0..254 is the length; 255 is followed by a u16 m,
// which is the length when m <= 65533 and otherwise announces a u32 length. The bytes follow
// without a terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Bounds violation of a ByteStream: 1 read side, 2 write side, 3 short string over 32 bytes.
struct biosexception {
    std::int32_t code;
};

// A protocol field longer than its limit; the message readers always use code 2.
struct agproexception {
    std::int32_t code;
};

// The holder of ReadShortString: a length byte and up to 32 bytes.
struct ShortString {
    std::uint8_t length;
    std::uint8_t bytes[32];
};
static_assert(sizeof(ShortString) == 33);

class ByteStream {
public:
    enum SeekOrigin : int { kBegin = 0, kCurrent = 1, kEnd = 2 };

    // All three reset the stream to unattached (every read or write then throws).
    void InitRead() { Clear(); }
    void InitWrite() { Clear(); }
    void Clear();

    // A writable window (a send buffer of `length` bytes capacity).
    void Attach(void* buffer, int length);
    // A read-only window (a received payload); writing to it throws biosexception 2.
    void Attach(const void* buffer, int length);

    // Bytes written or consumed so far.
    int Size() const { return static_cast<int>(cursor_); }
    int Remaining() const { return static_cast<int>(length_ - cursor_); }

    // n of 1, 2 or 4 moves a host value of that width as a little-endian field; any other
    // n moves raw bytes.
    void Write(const void* bytes, int n);
    void WriteU8(std::uint8_t v) { Write(&v, 1); }
    void WriteU16(std::uint16_t v) { Write(&v, 2); }
    void WriteU32(std::uint32_t v) { Write(&v, 4); }

    void Read(void* out, int n);
    // Raw bytes whatever their count (a data block of 2 or 4 bytes is not a value).
    void ReadBytes(void* out, std::size_t n);
    void WriteBytes(const void* bytes, std::size_t n);
    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();

    // origin 0 begin, 1 cursor, 2 end; another origin leaves the cursor. A target outside
    // the window throws 2 (write side) or 1 (read side) and leaves the cursor.
    void SeekWrite(int offset, int origin) { Seek(offset, origin, 2); }
    void SeekRead(int offset, int origin) { Seek(offset, origin, 1); }

    // Reads a string in the wire form into `out` without a terminator and returns its
    // length. A length larger than `out` throws agproexception 2 before anything is copied;
    // callers bound the field first with ReadBoundedString's peek.
    std::uint32_t ReadString(std::span<char> out);

    // Zeroes the holder, reads the length byte (over 32 throws biosexception 3) and the bytes.
    void ReadShortString(ShortString& holder);

    // The peek-then-read rule of every bounded string field: a one-byte prefix above
    // `shortLimit` throws agproexception 2; when `escapedLimit` is not negative the prefix
    // 255 is allowed and its u16 must not exceed `escapedLimit` (the four-byte form, 65534
    // and 65535, is thereby refused for every limit below them). The field is zeroed first,
    // so a string shorter than the field stays terminated.
    void ReadBoundedString(std::span<char> field, int shortLimit, int escapedLimit = -1);

private:
    void Seek(int offset, int origin, std::int32_t failCode);

    std::uint8_t* begin_ = nullptr;
    std::size_t cursor_ = 0;
    std::size_t length_ = 0;
    bool readOnly_ = false;
};
