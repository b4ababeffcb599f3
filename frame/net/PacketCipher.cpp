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
    return true;
}

bool PacketCipher::SetKey(const std::uint8_t* bytes, std::uint16_t length) {
    if (length != 16 && length != 24 && length != 32) return false;
    std::memcpy(key_, bytes, length);
    keyLength_ = length;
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

bool PacketCipher::Run(Context& context, bool encrypt, const std::uint8_t* in, std::uint8_t* out,
                       int length, const std::uint8_t iv[16], int counter) {
    if (length <= 0) return true;
    const EVP_CIPHER* mode = keyLength_ == 16   ? EVP_aes_128_cfb128()
                             : keyLength_ == 24 ? EVP_aes_192_cfb128()
                                                : EVP_aes_256_cfb128();
    if (!context.ctx) {
        context.ctx.reset(EVP_CIPHER_CTX_new());
        context.mode = nullptr;
        if (!context.ctx) return false;
    }
    EVP_CIPHER_CTX* ctx = context.ctx.get();
    // The cipher is set up again only when the key length changed; key and vector always.
    if (context.mode != mode) {
        if (EVP_CipherInit_ex(ctx, mode, nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1) {
            context.mode = nullptr;
            return false;
        }
        context.mode = mode;
    }
    std::uint8_t workingIv[16];
    std::memcpy(workingIv, iv, sizeof workingIv);
    if (EVP_CipherInit_ex(ctx, nullptr, nullptr, key_, workingIv, encrypt ? 1 : 0) != 1)
        return false;
    if (EVP_CIPHER_CTX_set_num(ctx, counter & 15) != 1) return false;
    int produced = 0;
    if (EVP_CipherUpdate(ctx, out, &produced, in, length) != 1 || produced != length) return false;
    int tail = 0;
    return EVP_CipherFinal_ex(ctx, out + produced, &tail) == 1;
}
