/*
 * Moves one cursor through a buffer that the caller owns and must keep alive while the stream is
 * in use. Integers travel low byte first, and strings carry a length prefix. Reads end in
 * ReadBytes, which checks what is left before it copies and advances, so the cursor stays between
 * 0 and length_. Failures are thrown as exceptions, not returned.
 */
#include "frame/net/ByteStream.h"

#include <cstring>

void ByteStream::Clear() {
    begin_ = nullptr;
    cursor_ = 0;
    length_ = 0;
    readOnly_ = false;
}

void ByteStream::Attach(void* buffer, int length) {
    begin_ = static_cast<std::uint8_t*>(buffer);
    cursor_ = 0;
    // A null buffer or a length of zero or less gives an empty stream, on which reading or writing
    // even one byte throws.
    length_ = buffer && length > 0 ? static_cast<std::size_t>(length) : 0;
    readOnly_ = false;
}

void ByteStream::Attach(const void* buffer, int length) {
    Attach(const_cast<void*>(buffer), length);
    // Must follow the call above, which clears the flag.
    readOnly_ = true;
}

void ByteStream::Write(const void* bytes, int n) {
    // Subtracting cannot wrap, as cursor_ never passes length_. With length 10 and cursor 8, a
    // write of 4 finds 2 left and throws before it stores anything.
    if (n < 0 || readOnly_ || length_ - cursor_ < static_cast<std::size_t>(n))
        throw biosexception{2};
    std::uint8_t* at = begin_ + cursor_;
    // Sizes 2 and 4 are taken as integers in host order: 0x1234 is stored as 34 12. WriteBytes
    // copies any size unchanged.
    if (n == 2) {
        std::uint16_t v;
        std::memcpy(&v, bytes, 2);
        at[0] = static_cast<std::uint8_t>(v);
        at[1] = static_cast<std::uint8_t>(v >> 8);
    } else if (n == 4) {
        std::uint32_t v;
        std::memcpy(&v, bytes, 4);
        for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
    } else if (n > 0) {
        std::memcpy(at, bytes, static_cast<std::size_t>(n));
    }
    cursor_ += static_cast<std::size_t>(n);
}

void ByteStream::ReadBytes(void* out, std::size_t n) {
    if (length_ - cursor_ < n) throw biosexception{1};
    if (n > 0) std::memcpy(out, begin_ + cursor_, n);
    cursor_ += n;
}

void ByteStream::Read(void* out, int n) {
    if (n < 0) throw biosexception{1};
    if (n == 2) {
        const std::uint16_t v = ReadU16();
        std::memcpy(out, &v, 2);
    } else if (n == 4) {
        const std::uint32_t v = ReadU32();
        std::memcpy(out, &v, 4);
    } else {
        ReadBytes(out, static_cast<std::size_t>(n));
    }
}

void ByteStream::WriteBytes(const void* bytes, std::size_t n) {
    if (readOnly_ || length_ - cursor_ < n) throw biosexception{2};
    if (n > 0) std::memcpy(begin_ + cursor_, bytes, n);
    cursor_ += n;
}

std::uint8_t ByteStream::ReadU8() {
    std::uint8_t v;
    ReadBytes(&v, 1);
    return v;
}

std::uint16_t ByteStream::ReadU16() {
    std::uint8_t b[2];
    ReadBytes(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t ByteStream::ReadU32() {
    std::uint8_t b[4];
    ReadBytes(b, 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

void ByteStream::Seek(int offset, int origin, std::int32_t failCode) {
    long long base;
    switch (origin) {
        case kBegin:
            base = 0;
            break;
        case kCurrent:
            base = static_cast<long long>(cursor_);
            break;
        case kEnd:
            base = static_cast<long long>(length_);
            break;
        default:
            return;
    }
    const long long target = base + offset;
    // The end itself is a valid target. The sum is made in long long so that a large offset cannot
    // overflow, and a refused seek leaves the cursor where it was.
    if (target < 0 || target > static_cast<long long>(length_)) throw biosexception{failCode};
    cursor_ = static_cast<std::size_t>(target);
}

std::uint32_t ByteStream::ReadString(std::span<char> out) {
    std::uint32_t length = ReadU8();
    // Lengths up to 254 take one byte. 255 announces a 16-bit length, so 300 is FF 2C 01; a 16-bit
    // value of 65534 or 65535 announces a 32-bit one.
    if (length == 255) {
        length = ReadU16();
        if (length >= 65534) length = ReadU32();
    }
    // A length beyond the payload is a short read, whatever the field; only a string that is
    // there but does not fit its field is a protocol fault.
    if (length > static_cast<std::uint32_t>(Remaining())) throw biosexception{1};
    if (length > out.size()) throw agproexception{2};
    // No terminator is added; the caller must use the returned length or clear the buffer first.
    ReadBytes(out.data(), length);
    return length;
}

void ByteStream::ReadShortString(ShortString& holder) {
    std::memset(&holder, 0, sizeof holder);
    holder.length = ReadU8();
    if (holder.length > sizeof holder.bytes) throw biosexception{3};
    ReadBytes(holder.bytes, holder.length);
}

void ByteStream::ReadBoundedString(std::span<char> field, int shortLimit, int escapedLimit) {
    std::memset(field.data(), 0, field.size());
    const std::uint8_t prefix = ReadU8();
    if (escapedLimit >= 0 && prefix == 255) {
        if (ReadU16() > escapedLimit) throw agproexception{2};
        // The prefix was only peeked at: going back over its 1 + 2 bytes lets ReadString parse it
        // again from the start.
        SeekRead(-3, kCurrent);
    } else {
        if (prefix > shortLimit) throw agproexception{2};
        SeekRead(-1, kCurrent);
    }
    // Holding back the last byte, zeroed above, keeps the field terminated: a field of 32 takes at
    // most 31 characters, even where the limit allows more.
    ReadString(field.first(field.empty() ? 0 : field.size() - 1));
}
