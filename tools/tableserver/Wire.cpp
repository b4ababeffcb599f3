/*
 * Turns packets into wire bytes and back, and builds and reads the payloads inside them.
 * EncodePacket puts a plain four-byte header before the enciphered payload; PacketSplitter gathers
 * received bytes until such a unit is complete and then deciphers it. Both use CfbTransform, which
 * keeps the length unchanged, so the length in the header holds for the plain and the enciphered
 * payload alike.
 */
#include "tools/tableserver/Wire.h"

#include <openssl/evp.h>

#include <cstring>

#include "config/BuildSettings.h"

namespace tableserver {

void CfbTransform(const Bytes& key, bool encrypt, Bytes& data) {
    // An empty payload returns before the key is looked at, so it passes with a key of any size.
    if (data.empty()) return;
    const EVP_CIPHER* cipher = nullptr;
    switch (key.size()) {
        case 16:
            cipher = EVP_aes_128_cfb128();
            break;
        case 24:
            cipher = EVP_aes_192_cfb128();
            break;
        case 32:
            cipher = EVP_aes_256_cfb128();
            break;
        default:
            // Thrown before the context is allocated, so there is nothing to free on this path.
            throw WireError("cipher key of " + std::to_string(key.size()) + " bytes");
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int outLength = 0;
    const bool ok = ctx &&
                    EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), build_settings::kCipherIv,
                                      encrypt) == 1 &&
                    EVP_CipherUpdate(ctx, data.data(), &outLength, data.data(),
                                     static_cast<int>(data.size())) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok || outLength != static_cast<int>(data.size())) throw WireError("cipher failed");
}

Bytes EncodePacket(const Bytes& key, const Packet& packet) {
    // The length field has 16 bits. A three-byte payload with id 0x0102 starts on the wire as 03
    // 00 02 01.
    if (packet.payload.size() > 0xFFFF) throw WireError("payload too long");
    Bytes body = packet.payload;
    CfbTransform(key, true, body);
    PayloadBuilder wire;
    wire.U16(static_cast<std::uint16_t>(body.size())).U16(packet.id).Raw(body.data(), body.size());
    return wire.Take();
}

void PacketSplitter::Feed(const std::uint8_t* data, std::size_t size) {
    buffer_.insert(buffer_.end(), data, data + size);
}

std::optional<Packet> PacketSplitter::Next(const Bytes& key) {
    if (buffer_.size() < 4) return std::nullopt;
    const std::size_t length = buffer_[0] | (buffer_[1] << 8);
    // An incomplete packet stays in the buffer untouched until Feed adds the rest: a length of 3
    // needs 7 bytes in all. One Feed may complete several packets, so callers repeat Next until it
    // returns nothing.
    if (buffer_.size() < 4 + length) return std::nullopt;
    Packet packet;
    packet.id = static_cast<std::uint16_t>(buffer_[2] | (buffer_[3] << 8));
    packet.payload.assign(buffer_.begin() + 4, buffer_.begin() + 4 + static_cast<long>(length));
    buffer_.erase(buffer_.begin(), buffer_.begin() + 4 + static_cast<long>(length));
    CfbTransform(key, false, packet.payload);
    return packet;
}

PayloadBuilder& PayloadBuilder::U8(std::uint8_t v) {
    data_.push_back(v);
    return *this;
}

PayloadBuilder& PayloadBuilder::U16(std::uint16_t v) {
    data_.push_back(static_cast<std::uint8_t>(v));
    data_.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

PayloadBuilder& PayloadBuilder::U32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        data_.push_back(static_cast<std::uint8_t>(v >> shift));
    return *this;
}

PayloadBuilder& PayloadBuilder::Raw(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    data_.insert(data_.end(), p, p + size);
    return *this;
}

PayloadBuilder& PayloadBuilder::String(std::string_view text) {
    // 255 and 65535 are markers and cannot stand as lengths in the shorter forms. So 254 is one
    // byte, 255 becomes FF FF 00, and 65534 already takes the 32-bit form.
    if (text.size() < 255) {
        U8(static_cast<std::uint8_t>(text.size()));
    } else if (text.size() <= 65533) {
        U8(255).U16(static_cast<std::uint16_t>(text.size()));
    } else {
        U8(255).U16(65535).U32(static_cast<std::uint32_t>(text.size()));
    }
    return Raw(text);
}

PayloadBuilder& PayloadBuilder::EscapedString(std::string_view text) {
    return U8(255).U16(static_cast<std::uint16_t>(text.size())).Raw(text);
}

PayloadBuilder& PayloadBuilder::Fixed(std::string_view text, std::size_t size) {
    // Longer text is cut, and text that fills the field has no zero after it; "abc" in a field of
    // 5 gets two zeros.
    const std::size_t n = std::min(text.size(), size);
    Raw(text.data(), n);
    data_.insert(data_.end(), size - n, 0);
    return *this;
}

std::uint8_t PayloadParser::U8() {
    return Raw(1)[0];
}

std::uint16_t PayloadParser::U16() {
    const Bytes b = Raw(2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t PayloadParser::U32() {
    const Bytes b = Raw(4);
    std::uint32_t v = 0;
    // Starts from the last byte, the highest one: 78 56 34 12 gives 0x12345678.
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[static_cast<std::size_t>(i)];
    return v;
}

Bytes PayloadParser::Raw(std::size_t size) {
    // Every read passes through here, so pos_ never goes beyond the data and Left cannot wrap
    // below zero. A failed read leaves the position as it was.
    if (Left() < size) throw WireError("payload runs short");
    Bytes out(data_.begin() + static_cast<long>(pos_),
              data_.begin() + static_cast<long>(pos_ + size));
    pos_ += size;
    return out;
}

std::string PayloadParser::Fixed(std::size_t size) {
    const Bytes field = Raw(size);
    std::string text(field.begin(), field.end());
    // With no zero byte in the field, find returns npos and the whole field is kept.
    return text.substr(0, text.find('\0'));
}

}  // namespace tableserver
