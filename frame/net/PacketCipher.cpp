/*
 * Enciphers and deciphers byte runs with AES in CFB128 mode through OpenSSL. Encrypt and Decrypt
 * share Run, but each has its own context, which remembers the key generation it was set up with
 * and the first key stream block of its last vector. A key change touches neither context: it
 * raises keyGeneration_, and Keyed sets each one up again at its next use.
 */
#include "frame/net/PacketCipher.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "config/BuildSettings.h"

PacketCipher::PacketCipher() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    Reset();
}

void PacketCipher::Reset() {
    std::memset(key_, 0, sizeof key_);
    keyLength_ = 0;
    SetDefaultKey();
}

bool PacketCipher::SetDefaultKey() {
    static_assert(sizeof build_settings::kCipherDefaultKey == sizeof key_);
    std::memcpy(key_, build_settings::kCipherDefaultKey, sizeof key_);
    keyLength_ = 32;
    ++keyGeneration_;
    return true;
}

bool PacketCipher::SetKey(const std::uint8_t* bytes, std::uint16_t length) {
    // Another length leaves the present key in force. A shorter key leaves old bytes behind it in
    // key_, which the mode chosen by keyLength_ does not read.
    if (length != 16 && length != 24 && length != 32) return false;
    std::memcpy(key_, bytes, length);
    keyLength_ = length;
    ++keyGeneration_;
    return true;
}

bool PacketCipher::Encrypt(const std::uint8_t* in, std::uint8_t* out, int length,
                           const std::uint8_t iv[16], int counter) {
    return Run(encryptContext_, true, in, out, length, iv, counter);
}

bool PacketCipher::Decrypt(const std::uint8_t* in, std::uint8_t* out, int length,
                           const std::uint8_t iv[16], int counter) {
    return Run(decryptContext_, false, in, out, length, iv, counter);
}

void PacketCipher::Context::Free::operator()(evp_cipher_ctx_st* ctx) const {
    EVP_CIPHER_CTX_free(ctx);
}

bool PacketCipher::Keyed(Context& context, bool encrypt) {
    if (!context.ctx) {
        context.ctx.reset(EVP_CIPHER_CTX_new());
        context.keyGeneration = 0;
        if (!context.ctx) return false;
    }
    if (context.keyGeneration == keyGeneration_) return true;
    const EVP_CIPHER* mode = keyLength_ == 16   ? EVP_aes_128_cfb128()
                             : keyLength_ == 24 ? EVP_aes_192_cfb128()
                                                : EVP_aes_256_cfb128();
    // Generation 0 marks the context as not keyed, so a failed set-up is tried again at the next
    // call. The stored stream block belonged to the old key.
    context.keyGeneration = 0;
    context.streamValid = false;
    if (EVP_CipherInit_ex(context.ctx.get(), mode, nullptr, key_, nullptr, encrypt ? 1 : 0) != 1)
        return false;
    context.keyGeneration = keyGeneration_;
    return true;
}

// Sets the vector only (the key schedule stays); the position in the block becomes 0.
bool PacketCipher::Restart(Context& context, const std::uint8_t iv[16], bool encrypt) {
    return EVP_CipherInit_ex(context.ctx.get(), nullptr, nullptr, nullptr, iv, encrypt ? 1 : 0) ==
           1;
}

bool PacketCipher::Run(Context& context, bool encrypt, const std::uint8_t* in, std::uint8_t* out,
                       int length, const std::uint8_t iv[16], int counter) {
    // An empty payload, such as that of SendAck, succeeds without touching the context.
    if (length <= 0) return true;
    if (!Keyed(context, encrypt)) return false;
    EVP_CIPHER_CTX* ctx = context.ctx.get();
    int produced = 0;
    // The low four bits of counter are a position inside the block: 21 gives 5, and the first 11
    // bytes are combined with bytes 5 to 15 of the vector itself, not of its encryption. 16 counts
    // as 0 and takes the path below.
    if ((counter & 15) != 0) {
        if (!Restart(context, iv, encrypt) || EVP_CIPHER_CTX_set_num(ctx, counter & 15) != 1)
            return false;
        return EVP_CipherUpdate(ctx, out, &produced, in, length) == 1 && produced == length;
    }
    if (!context.streamValid || std::memcmp(context.streamIv, iv, 16) != 0) {
        // Enciphering a zero block from the vector yields E(vector) in either direction.
        static const std::uint8_t kZero[16] = {};
        // Invalid until the new block is complete, so a failure cannot leave a partial one in use.
        context.streamValid = false;
        if (!Restart(context, iv, encrypt) ||
            EVP_CipherUpdate(ctx, context.stream, &produced, kZero, 16) != 1 || produced != 16)
            return false;
        std::memcpy(context.streamIv, iv, 16);
        context.streamValid = true;
    }
    // The first block is the stored key stream; the rest continues from the first cipher
    // block, which is the output when enciphering and the input when deciphering (taken
    // before an in-place call overwrites it).
    const int first = length < 16 ? length : 16;
    std::uint8_t next[16];
    if (!encrypt && length > 16) std::memcpy(next, in, 16);
    for (int i = 0; i < first; ++i) out[i] = static_cast<std::uint8_t>(in[i] ^ context.stream[i]);
    if (length == first) return true;
    if (encrypt) std::memcpy(next, out, 16);
    // CFB takes the previous cipher block as its next vector, so restarting from next continues
    // the same stream: of 40 bytes, 16 are done above and 24 here.
    if (!Restart(context, next, encrypt)) return false;
    return EVP_CipherUpdate(ctx, out + 16, &produced, in + 16, length - 16) == 1 &&
           produced == length - 16;
}
