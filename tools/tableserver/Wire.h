// The table server's own packet code, kept apart from the client's: framing (u16 payload
// length, u16 id, payload), AES-CFB-128 payloads restarted from the shared initial vector
// for every packet, and little-endian payload building and parsing.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tableserver {

using Bytes = std::vector<std::uint8_t>;

// AES-CFB-128 over `data` in place with a key of 16, 24 or 32 bytes.
void CfbTransform(const Bytes& key, bool encrypt, Bytes& data);

struct Packet {
    std::uint16_t id = 0;
    Bytes payload;  // plain text
};

// Header and enciphered payload, ready for the wire.
Bytes EncodePacket(const Bytes& key, const Packet& packet);

// Collects bytes from the wire and gives back whole packets, deciphered with the key that
// is in force when each one is taken.
class PacketSplitter {
public:
    void Feed(const std::uint8_t* data, std::size_t size);
    std::optional<Packet> Next(const Bytes& key);
    std::size_t Buffered() const { return buffer_.size(); }

private:
    Bytes buffer_;
};

struct WireError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class PayloadBuilder {
public:
    PayloadBuilder& U8(std::uint8_t v);
    PayloadBuilder& U16(std::uint16_t v);
    PayloadBuilder& U32(std::uint32_t v);
    PayloadBuilder& Raw(const void* data, std::size_t size);
    PayloadBuilder& Raw(std::string_view text) { return Raw(text.data(), text.size()); }
    // A string with the shortest length prefix (one byte, 255 + u16, or 255 + u16 65535
    // + u32).
    PayloadBuilder& String(std::string_view text);
    // The prefix byte 255 with a u16 length, whatever the length.
    PayloadBuilder& EscapedString(std::string_view text);
    // A field of exactly `size` bytes, zero-padded.
    PayloadBuilder& Fixed(std::string_view text, std::size_t size);
    const Bytes& Data() const { return data_; }
    Bytes Take() { return std::move(data_); }

private:
    Bytes data_;
};

// Throws WireError when the payload runs short.
class PayloadParser {
public:
    explicit PayloadParser(const Bytes& data) : data_(data) {}
    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    Bytes Raw(std::size_t size);
    // A zero-padded fixed field as text up to its first zero byte.
    std::string Fixed(std::size_t size);
    std::size_t Left() const { return data_.size() - pos_; }

private:
    const Bytes& data_;
    std::size_t pos_ = 0;
};

}  // namespace tableserver
