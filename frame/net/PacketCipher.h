// AES in CFB-128 mode over packet payloads. Every payload is processed afresh from the
// fixed initial vector, so packets are enciphered independently of each other and the same
// payload under the same key always gives the same bytes. The key starts as the built-in
// default (a build setting shared with the server) and is replaced by the server's key.
#pragma once

#include <cstdint>
#include <memory>

struct evp_cipher_ctx_st;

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
    // One cipher context per direction: Encrypt runs on the main thread and Decrypt on the
    // network thread. A context keeps its key schedule until the key changes; each payload
    // only sets the vector again. The first key-stream block, E(vector), is the same for
    // every payload that starts at position 0 of the same vector, so it is kept as well.
    struct Context {
        struct Free {
            void operator()(evp_cipher_ctx_st* ctx) const;
        };
        std::unique_ptr<evp_cipher_ctx_st, Free> ctx;
        unsigned keyGeneration = 0;  // the key the context holds; 0: none yet
        bool streamValid = false;
        std::uint8_t streamIv[16] = {};
        std::uint8_t stream[16] = {};  // E(streamIv)
    };
    bool Keyed(Context& context, bool encrypt);
    bool Restart(Context& context, const std::uint8_t iv[16], bool encrypt);
    bool Run(Context& context, bool encrypt, const std::uint8_t* in, std::uint8_t* out, int length,
             const std::uint8_t iv[16], int counter);

    std::uint8_t key_[32];
    std::uint16_t keyLength_;
    unsigned keyGeneration_ = 0;  // grows with every key set
    Context encryptContext_;
    Context decryptContext_;
};
