// The packet cipher against published AES-CFB-128 vectors and a block-by-block reference:
// key lengths, the restart from the vector for every payload, refused keys.
#include "frame/net/PacketCipher.h"

#include <gtest/gtest.h>

#include "config/BuildSettings.h"
#include "tests/frame/net/Oracle.h"

namespace {

using review::Bytes;
using review::Hex;

const Bytes kNistPlain =
    Hex("6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
const Bytes kNistIv = Hex("000102030405060708090a0b0c0d0e0f");

struct Vector {
    Bytes key;
    Bytes cipher;
};
const Vector kNist[] = {
    {Hex("2b7e151628aed2a6abf7158809cf4f3c"),
     Hex("3b3fd92eb72dad20333449f8e83cfb4a c8a64537a0b3a93fcde3cdad9f1ce58b"
         "26751f67a3cbb140b1808cf187a4f4df c04b05357c5d1c0eeac4c66f9ff7f2e6")},
    {Hex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b"),
     Hex("cdc80d6fddf18cab34c25909c99a4174 67ce7f7f81173621961a2b70171d3d7a"
         "2e1e8a1dd59b88b1c8e60fed1efac4c9 c05f9f9ca9834fa042ae8fba584b09ff")},
    {Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
     Hex("dc7e84bfda79164b7ecd8486985d3860 39ffed143b28b1c832113c6331e5407b"
         "df10132415e54b92a13ed0a8267ae2f9 75a385741ab9cef82031623d55b1e471")},
};

TEST(CipherReview, PublishedVectorsInPlaceBothWays) {
    for (const Vector& v : kNist) {
        SCOPED_TRACE(v.key.size());
        // The reference itself first.
        EXPECT_EQ(review::CfbEncrypt(v.key, kNistIv.data(), kNistPlain), v.cipher);
        PacketCipher cipher;
        ASSERT_TRUE(cipher.SetKey(v.key.data(), static_cast<std::uint16_t>(v.key.size())));
        // Lengths that end inside a block, too.
        for (std::size_t n : {std::size_t{64}, std::size_t{37}, std::size_t{1}}) {
            Bytes buffer(kNistPlain.begin(), kNistPlain.begin() + static_cast<long>(n));
            Bytes iv = kNistIv;
            EXPECT_TRUE(
                cipher.Encrypt(buffer.data(), buffer.data(), static_cast<int>(n), iv.data(), 0));
            EXPECT_EQ(buffer, Bytes(v.cipher.begin(), v.cipher.begin() + static_cast<long>(n)));
            EXPECT_EQ(iv, kNistIv);  // the caller's vector is not touched
            EXPECT_TRUE(
                cipher.Decrypt(buffer.data(), buffer.data(), static_cast<int>(n), iv.data(), 0));
            EXPECT_EQ(buffer, Bytes(kNistPlain.begin(), kNistPlain.begin() + static_cast<long>(n)));
        }
    }
}

TEST(CipherReview, DefaultKeyIs32BytesAndEveryCallStartsAfresh) {
    PacketCipher cipher;
    EXPECT_EQ(cipher.KeyLength(), 32);
    const Bytes plain = Hex("01 00 00 00 aa bb cc dd ee ff 00 11 22 33 44 55 66 77");
    const Bytes expected =
        review::CfbEncrypt(review::DefaultKey(), build_settings::kCipherIv, plain);
    for (int round = 0; round < 3; ++round) {
        Bytes out(plain.size());
        EXPECT_TRUE(cipher.Encrypt(plain.data(), out.data(), static_cast<int>(plain.size()),
                                   build_settings::kCipherIv, 0));
        EXPECT_EQ(out, expected) << round;
    }
    // Decrypting a packet does not disturb the next one either way.
    Bytes a = expected, b = expected;
    cipher.Decrypt(a.data(), a.data(), 5, build_settings::kCipherIv, 0);
    cipher.Decrypt(b.data(), b.data(), static_cast<int>(b.size()), build_settings::kCipherIv, 0);
    EXPECT_EQ(b, plain);
    // Length 0 writes nothing.
    std::uint8_t untouched[1] = {0x5C};
    EXPECT_TRUE(cipher.Encrypt(untouched, untouched, 0, build_settings::kCipherIv, 0));
    EXPECT_EQ(untouched[0], 0x5C);
}

TEST(CipherReview, OnlyKeysOf16_24And32BytesAreInstalled) {
    const Bytes plain = Hex("10 20 30 40 50 60 70 80 90");
    const Bytes material =
        Hex("00112233445566778899aabbccddeeff 0123456789abcdeffedcba9876543210 a5");
    const std::size_t lengths[] = {0, 1, 15, 16, 17, 20, 24, 31, 32, 33};
    for (std::size_t n : lengths) {
        SCOPED_TRACE(n);
        PacketCipher cipher;
        const bool installed = n == 16 || n == 24 || n == 32;
        EXPECT_EQ(cipher.SetKey(material.data(), static_cast<std::uint16_t>(n)), installed);
        EXPECT_EQ(cipher.KeyLength(), installed ? n : 32);
        const Bytes key = installed
                              ? Bytes(material.begin(), material.begin() + static_cast<long>(n))
                              : review::DefaultKey();
        Bytes out(plain.size());
        cipher.Encrypt(plain.data(), out.data(), static_cast<int>(plain.size()),
                       build_settings::kCipherIv, 0);
        EXPECT_EQ(out, review::CfbEncrypt(key, build_settings::kCipherIv, plain));
        // Back to the default key.
        EXPECT_TRUE(cipher.SetDefaultKey());
        cipher.Encrypt(plain.data(), out.data(), static_cast<int>(plain.size()),
                       build_settings::kCipherIv, 0);
        EXPECT_EQ(out, review::CfbEncrypt(review::DefaultKey(), build_settings::kCipherIv, plain));
    }
}

}  // namespace
