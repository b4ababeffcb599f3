/*
 * Checks PacketCipher against three references: fixed vectors, its own repeated output, and
 * OpenSSL contexts made afresh for one payload. The tests pass the IV and the start position with
 * each call, so a payload's result must depend only on the key, these two and the bytes, never on
 * what the object handled before. Key handling is tested through KeyLength and through the
 * ciphertext, which shows whether the key in use really changed.
 */
#include "frame/net/PacketCipher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "config/BuildSettings.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Expects digits without blanks, read in pairs: "2b7e" gives 0x2b and 0x7e. An odd last digit is
// ignored.
Bytes Hex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Expected bytes computed with the openssl command line, e.g.
//   printf '%s' "$TEXT" | openssl enc -aes-128-cfb -K <key> -iv <iv> -nopad | xxd -p
struct Vector {
    const char* name;
    const char* key;
    const char* iv;
    // May point into a string owned by the test, which must outlive the table.
    const char* plain;  // hex
    const char* cipher;
};

// 38 bytes: two whole blocks and a partial one.
const std::string kText = "Enciphered payload: 37 bytes, 3 blocks";
std::string TextHex() {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // unsigned char keeps the shift and the index from going negative; 'E' is 0x45 and becomes
    // "45".
    for (unsigned char c : kText) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

TEST(PacketCipher, MatchesIndependentVectors) {
    // Held in a local because the table below keeps c_str() pointers into it.
    const std::string text = TextHex();
    const Vector vectors[] = {
        {"AES-128 SP 800-38A F.3.13", "2b7e151628aed2a6abf7158809cf4f3c",
         "000102030405060708090a0b0c0d0e0f", "6bc1bee22e409f96e93d7e117393172a",
         "3b3fd92eb72dad20333449f8e83cfb4a"},
        {"AES-128 partial block", "000102030405060708090a0b0c0d0e0f",
         "3c8e1a5f7b2d9e4c6a0f8b3d5e7c1a9f", text.c_str(),
         "9fabdd139a695fee21c70c58c34a56ee8638b97aeff4ef1528cc5b36a1937a4978d461c57e48"},
        {"AES-192 partial block", "00112233445566778899aabbccddeeff0123456789abcdef",
         "3c8e1a5f7b2d9e4c6a0f8b3d5e7c1a9f", text.c_str(),
         "ebc1a10e2d2bf113bd8b0ea6b2954979337685118de9988eedc0065b72bcfe1eef0acac90a46"},
        {"AES-256 partial block",
         "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "3c8e1a5f7b2d9e4c6a0f8b3d5e7c1a9f", text.c_str(),
         "5fdf25c66ceebf169faff1bffe9a2ee98cdd7a1785bf240fb3e8a63ba0cce2ce602897c55a17"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.name);
        const std::string expectedHex = v.cipher;
        const Bytes key = Hex(v.key), iv = Hex(v.iv), plain = Hex(v.plain),
                    expected = Hex(expectedHex);
        PacketCipher cipher;
        // The key's size alone picks the AES variant: 16, 24 or 32 bytes.
        ASSERT_TRUE(cipher.SetKey(key.data(), static_cast<std::uint16_t>(key.size())));
        // Enciphers into a second buffer here, while the decryption below uses one buffer for
        // both, so the two ways of calling are covered.
        Bytes out(plain.size());
        ASSERT_TRUE(
            cipher.Encrypt(plain.data(), out.data(), static_cast<int>(plain.size()), iv.data(), 0));
        EXPECT_EQ(out, expected);
        // In place, and back.
        Bytes data = expected;
        // In place, each ciphertext byte is overwritten by its plain byte, yet it is still needed
        // as feedback for the next block; a cipher that lost it would go wrong after byte 16.
        ASSERT_TRUE(
            cipher.Decrypt(data.data(), data.data(), static_cast<int>(data.size()), iv.data(), 0));
        EXPECT_EQ(data, plain);
    }
}

TEST(PacketCipher, EveryPayloadStartsFromTheVector) {
    PacketCipher cipher;
    Bytes iv(build_settings::kCipherIv, build_settings::kCipherIv + 16);
    const Bytes ivBefore = iv;
    // 18 bytes, so the payload runs two bytes into a second block and leaves the feedback changed.
    // If that state carried over, the second result would differ from the first.
    const Bytes plain = {'k', 'e', 'e', 'p', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    Bytes first(plain.size()), second(plain.size());
    cipher.Encrypt(plain.data(), first.data(), static_cast<int>(plain.size()), iv.data(), 0);
    cipher.Encrypt(plain.data(), second.data(), static_cast<int>(plain.size()), iv.data(), 0);
    EXPECT_EQ(first, second);
    // Without this, a cipher that merely copied its input would pass the comparison above.
    EXPECT_NE(first, plain);
    // The IV is handed over as a writable buffer, so this proves that the call does not advance it
    // in place.
    EXPECT_EQ(iv, ivBefore);

    // Nothing for an empty payload.
    std::uint8_t untouched = 0x42;
    // A zero length counts as success, not as an error, and must not touch the output.
    EXPECT_TRUE(cipher.Encrypt(&untouched, &untouched, 0, iv.data(), 0));
    EXPECT_EQ(untouched, 0x42);
}

TEST(PacketCipher, DefaultKeyIsTheBuildSetting) {
    const Bytes plain(40, 0x33);
    const std::uint8_t* iv = build_settings::kCipherIv;
    PacketCipher byDefault;
    // A new object must be usable without SetKey, already holding a 32-byte key.
    EXPECT_EQ(byDefault.KeyLength(), 32);
    PacketCipher explicitKey;
    explicitKey.SetKey(build_settings::kCipherDefaultKey, 32);
    Bytes a(plain.size()), b(plain.size());
    byDefault.Encrypt(plain.data(), a.data(), 40, iv, 0);
    explicitKey.Encrypt(plain.data(), b.data(), 40, iv, 0);
    // KeyLength cannot tell two 32-byte keys apart, so the ciphertext is compared; 40 bytes cover
    // two whole blocks and a half.
    EXPECT_EQ(a, b);
}

TEST(PacketCipher, RefusedKeyLengthsKeepTheKey) {
    const Bytes plain(20, 0x11);
    const std::uint8_t* iv = build_settings::kCipherIv;
    const Bytes key16(16, 0x01);
    PacketCipher cipher;
    ASSERT_TRUE(cipher.SetKey(key16.data(), 16));
    // The output under the accepted key, against which each refused call is measured.
    Bytes reference(plain.size());
    cipher.Encrypt(plain.data(), reference.data(), 20, iv, 0);

    // 40 bytes long, so that even the longest length tried has real key bytes behind it. Its bytes
    // differ from key16, so a key taken over in part would change the output.
    const Bytes other(40, 0x77);
    // Too short, too long and between the valid sizes; 15, 31 and 33 sit right beside them.
    for (std::uint16_t length : {0, 1, 15, 20, 31, 33, 40}) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(cipher.SetKey(other.data(), length));
        EXPECT_EQ(cipher.KeyLength(), 16);
        Bytes out(plain.size());
        cipher.Encrypt(plain.data(), out.data(), 20, iv, 0);
        EXPECT_EQ(out, reference);
    }
    // The same buffer is accepted at each valid length, so the refusals above came from the length
    // and not from the bytes.
    for (std::uint16_t length : {16, 24, 32}) {
        EXPECT_TRUE(cipher.SetKey(other.data(), length));
        EXPECT_EQ(cipher.KeyLength(), length);
    }
    cipher.Reset();
    EXPECT_EQ(cipher.KeyLength(), 32);
}

// One payload through a context made for it alone: the library's own answer.
Bytes Fresh(bool encrypt, const Bytes& key, const std::uint8_t* iv, int counter, const Bytes& in) {
    // Sizes other than 16 and 24 fall to AES-256, so the key must then have 32 bytes.
    const EVP_CIPHER* mode = key.size() == 16   ? EVP_aes_128_cfb128()
                             : key.size() == 24 ? EVP_aes_192_cfb128()
                                                : EVP_aes_256_cfb128();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, mode, nullptr, key.data(), iv, encrypt ? 1 : 0);
    // The position inside the current 16-byte block. With 5, the first 11 bytes use up the rest of
    // that block before a new one is made.
    EVP_CIPHER_CTX_set_num(ctx, counter);
    Bytes out(in.size());
    int produced = 0;
    // An empty vector may have a null data(), so the call is skipped and the result stays empty.
    if (!in.empty())
        EVP_CipherUpdate(ctx, out.data(), &produced, in.data(), static_cast<int>(in.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

// The contexts and the first key-stream block are kept between payloads: a key change, a
// different vector, a start inside the block and every length around the block edges must
// still give what a context made for the one payload gives.
TEST(PacketCipher, KeptContextsMatchAFreshContextForEveryPayload) {
    Bytes plain(2044);
    // Neighbouring bytes differ and the values wrap at 256: index 36 gives 255 and index 37 gives
    // 6. A shifted or repeated stretch therefore shows up.
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // Each step changes the key size, and the two 32-byte keys differ in content, so returning to
    // a size must not bring back its earlier key.
    const Bytes keys[] = {Bytes(32, 0x21), Bytes(16, 0x42), Bytes(24, 0x63), Bytes(32, 0x84)};
    Bytes otherIv(build_settings::kCipherIv, build_settings::kCipherIv + 16);
    // Only the last byte differs, so a kept key-stream block is reused wrongly if the vectors are
    // compared only in part.
    otherIv[15] ^= 1;
    const std::uint8_t* ivs[] = {build_settings::kCipherIv, otherIv.data()};
    PacketCipher cipher;
    for (const Bytes& key : keys) {
        // Set once per key: the same object then serves 40 payloads, ten lengths with four passes
        // each, in both directions.
        ASSERT_TRUE(cipher.SetKey(key.data(), static_cast<std::uint16_t>(key.size())));
        for (int length : {1, 8, 15, 16, 17, 31, 32, 33, 322, 2044}) {
            for (int pass = 0; pass < 4; ++pass) {
                // The passes alternate the vectors: first, second, first, second. Pass 2 thus
                // returns to a vector used before another one came between.
                const std::uint8_t* iv = ivs[pass & 1];
                // Only pass 3 starts inside a block; the next length begins again at 0, so a
                // position left over from it would be noticed.
                const int counter = pass == 3 ? 5 : 0;
                SCOPED_TRACE(testing::Message()
                             << "key " << key.size() << " length " << length << " pass " << pass);
                const Bytes in(plain.begin(), plain.begin() + length);
                const Bytes sealed = Fresh(true, key, iv, counter, in);
                Bytes out(in.size());
                ASSERT_TRUE(cipher.Encrypt(in.data(), out.data(), length, iv, counter));
                EXPECT_EQ(out, sealed);
                // In place, back to the plain bytes.
                ASSERT_TRUE(cipher.Decrypt(out.data(), out.data(), length, iv, counter));
                EXPECT_EQ(out, in);
                // Confirms that the reference itself reverses, so a mismatch above points to the
                // kept contexts.
                EXPECT_EQ(Fresh(false, key, iv, counter, sealed), in);
            }
        }
    }
}

}  // namespace
