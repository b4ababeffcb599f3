// AES in CFB-128 mode over packet payloads. Every payload is processed afresh from the
// fixed initial vector, so packets are enciphered independently of each other and the same
// payload under the same key always gives the same bytes. The key starts as the built-in
// default (a build setting shared with the server) and is replaced by the server's key.
#pragma once

#include <cstdint>

class PacketCipher {
public:
    // Seeds the standard library's generator with the time (the table draws its voice
    // choices from it), then Reset.
    PacketCipher();

    // Clears the object and sets the default key (32 bytes).
    void Reset();
    bool SetDefaultKey();
    // Accepts 16, 24 or 32 bytes; any other length returns false and keeps the key.
    bool SetKey(const std::uint8_t* bytes, std::uint16_t length);

    // `in` and `out` may be the same buffer; the caller's vector is never modified.
    // `counter` is the position inside the first block to start at (callers pass 0).
    // False only when the cipher library fails.
    bool Encrypt(const std::uint8_t* in, std::uint8_t* out, int length, const std::uint8_t iv[16],
                 int counter);
    bool Decrypt(const std::uint8_t* in, std::uint8_t* out, int length, const std::uint8_t iv[16],
                 int counter);

    std::uint16_t KeyLength() const { return keyLength_; }

private:
    bool Run(bool encrypt, const std::uint8_t* in, std::uint8_t* out, int length,
             const std::uint8_t iv[16], int counter);

    std::uint8_t key_[32];
    std::uint16_t keyLength_;
};
