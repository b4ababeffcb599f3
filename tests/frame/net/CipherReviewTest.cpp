// The packet cipher against published AES-CFB-128 vectors and a block-by-block reference:
// key lengths, the restart from the vector for every payload, refused keys; ciphertexts of
// the sizes around a block and of the largest payloads, worked out with `openssl enc`.
#include "frame/net/PacketCipher.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstring>

#include "config/BuildSettings.h"
#include "tests/frame/net/Oracle.h"

namespace {

using review::Bytes;
using review::Hex;
using review::Repeat;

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

// The test plaintext: byte i is i * 7 + 3.
Bytes Pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}
Bytes Sha256(const Bytes& b) {
    Bytes md(32);
    unsigned n = 0;
    EVP_Digest(b.data(), b.size(), md.data(), &n, EVP_sha256(), nullptr);
    return md;
}
// Keys 00..0f, 20..37 and 40..5f; vector f0..ff.
Bytes KeyOf(std::size_t n) {
    Bytes k(n);
    const std::uint8_t first = n == 16 ? 0x00 : n == 24 ? 0x20 : 0x40;
    for (std::size_t i = 0; i < n; ++i) k[i] = static_cast<std::uint8_t>(first + i);
    return k;
}
const Bytes kIv = Hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");

// `openssl enc -aes-<bits>-cfb -K <key> -iv f0..ff -nosalt` over Pattern(n): the bytes
// themselves up to 33, the SHA-256 of the output for the largest sent (2044) and received
// (10236) payloads.
struct Sealed {
    std::size_t keyLength;
    std::size_t n;
    const char* hex;
    bool digest;
};
const Sealed kSealed[] = {
    {16, 1, "65", false},
    {16, 15, "65add6f02b741c7cac1397576448c8", false},
    {16, 16, "65add6f02b741c7cac1397576448c8c1", false},
    {16, 17, "65add6f02b741c7cac1397576448c8c119", false},
    {16, 33, "65add6f02b741c7cac1397576448c8c119414d533dd8e8b8774e632d1a8e7b205e", false},
    {16, 2044, "c6e7c6539c2ede8f4a32f660fb7047c8cb067193c87d9475b120c59a42f7e9f2", true},
    {16, 10236, "e9073e27e6b00fb94550ec4f8dd8afa9d510aa58e78b0c497876cb40005a8ab6", true},
    {24, 1, "fd", false},
    {24, 15, "fdc02ab9b456682ffb04208b29e1c7", false},
    {24, 16, "fdc02ab9b456682ffb04208b29e1c75a", false},
    {24, 17, "fdc02ab9b456682ffb04208b29e1c75a41", false},
    {24, 33, "fdc02ab9b456682ffb04208b29e1c75a419e459dfdccd38405dea9945d3be08bcd", false},
    {24, 2044, "13cd17a2abead7c0c35cffee13a1d22015830e4302fea12f99469f9fcef7b30d", true},
    {24, 10236, "bb41c152a49e703a90bfea872feac06fa2044fe2b065f46a4ff17692457dab18", true},
    {32, 1, "a9", false},
    {32, 15, "a94a4cccb83e2c40b35d04a9ee86f5", false},
    {32, 16, "a94a4cccb83e2c40b35d04a9ee86f551", false},
    {32, 17, "a94a4cccb83e2c40b35d04a9ee86f551b4", false},
    {32, 33, "a94a4cccb83e2c40b35d04a9ee86f551b4563a37cd47c6f4da6cdccfea1d7b378f", false},
    {32, 2044, "5a9efb9f188d786269f5da841b9591b69c9d73238d403fc1e26fe5b3a71828ea", true},
    {32, 10236, "496622ad78fd32ff9b0b3542ad6f19943032e869d1a33f8aa409027693f0fb41", true},
};

// One cipher object for every case, in three orders, enciphering and deciphering, in place
// and not: the context kept per key must give every payload the bytes of a fresh start.
TEST(CipherReview, SizesAroundABlockAndTheLargestPayloadsOnOneObject) {
    PacketCipher cipher;
    const std::size_t count = std::size(kSealed);
    for (int pass = 0; pass < 3; ++pass) {
        for (std::size_t k = 0; k < count; ++k) {
            // Forward, backward, then from both ends in turn.
            const std::size_t i = pass == 0    ? k
                                  : pass == 1  ? count - 1 - k
                                  : k % 2 == 0 ? k / 2
                                               : count - 1 - k / 2;
            const Sealed& c = kSealed[i];
            SCOPED_TRACE(testing::Message()
                         << "pass " << pass << " key " << c.keyLength << " n " << c.n);
            const Bytes key = KeyOf(c.keyLength);
            ASSERT_TRUE(cipher.SetKey(key.data(), static_cast<std::uint16_t>(c.keyLength)));
            const Bytes plain = Pattern(c.n);
            const int n = static_cast<int>(c.n);
            Bytes sealed(c.n, 0xEE);
            const bool inPlace = pass == 1;
            if (inPlace) sealed = plain;
            ASSERT_TRUE(cipher.Encrypt(inPlace ? sealed.data() : plain.data(), sealed.data(), n,
                                       kIv.data(), 0));
            EXPECT_EQ(c.digest ? Sha256(sealed) : sealed, Hex(c.hex));
            Bytes opened(c.n, 0xEE);
            if (inPlace) opened = sealed;
            ASSERT_TRUE(cipher.Decrypt(inPlace ? opened.data() : sealed.data(), opened.data(), n,
                                       kIv.data(), 0));
            EXPECT_EQ(opened, plain);
            // The same payload again gives the same bytes.
            Bytes again(c.n);
            cipher.Encrypt(plain.data(), again.data(), n, kIv.data(), 0);
            EXPECT_EQ(again, sealed);
        }
    }
}

TEST(CipherReview, NothingCarriesOverBetweenCalls) {
    PacketCipher cipher;
    const Bytes key = KeyOf(16);
    cipher.SetKey(key.data(), 16);
    const Bytes other = Hex("00112233445566778899aabbccddeeff");
    // Calls that leave the context in the middle of a block, on another vector, at another
    // counter or in the other direction, each followed by a payload checked against the
    // reference.
    struct Step {
        int length;
        const Bytes* iv;
        int counter;
        bool encrypt;
    };
    const Step steps[] = {
        {17, &kIv, 0, true},    {33, &kIv, 0, true},    {5, &other, 0, true},
        {40, &other, 0, false}, {1, &kIv, 0, false},    {21, &kIv, 5, true},
        {16, &kIv, 0, true},    {31, &other, 3, false}, {18, &kIv, 0, false},
    };
    const Bytes plain = Pattern(33);
    const Bytes expected = Hex(kSealed[4].hex);
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message()
                     << step.length << " " << step.counter << " " << step.encrypt);
        Bytes scratch = Pattern(static_cast<std::size_t>(step.length));
        if (step.encrypt)
            cipher.Encrypt(scratch.data(), scratch.data(), step.length, step.iv->data(),
                           step.counter);
        else
            cipher.Decrypt(scratch.data(), scratch.data(), step.length, step.iv->data(),
                           step.counter);
        if (step.counter == 0) {
            const Bytes in = Pattern(static_cast<std::size_t>(step.length));
            EXPECT_EQ(scratch, step.encrypt ? review::CfbEncrypt(key, step.iv->data(), in)
                                            : review::CfbDecrypt(key, step.iv->data(), in));
        }
        Bytes out(33);
        cipher.Encrypt(plain.data(), out.data(), 33, kIv.data(), 0);
        EXPECT_EQ(out, expected);
        Bytes back = expected;
        cipher.Decrypt(back.data(), back.data(), 33, kIv.data(), 0);
        EXPECT_EQ(back, plain);
    }
}

TEST(CipherReview, WrongKeyTamperedAndCutInput) {
    const Bytes plain = Pattern(33);
    const Bytes sealed = Hex(kSealed[4].hex);  // under the 16-byte key
    PacketCipher cipher;
    const Bytes key = KeyOf(16);
    cipher.SetKey(key.data(), 16);

    // A wrong key deciphers without complaint into other bytes: those of the reference.
    {
        PacketCipher wrong;
        const Bytes wrongKey = KeyOf(24);
        wrong.SetKey(wrongKey.data(), 24);
        Bytes out = sealed;
        EXPECT_TRUE(wrong.Decrypt(out.data(), out.data(), 33, kIv.data(), 0));
        EXPECT_EQ(out, review::CfbDecrypt(wrongKey, kIv.data(), sealed));
        EXPECT_NE(out, plain);
    }
    // One flipped bit in byte 3 flips that bit of byte 3 and spoils the next block (bytes
    // 16..31); the rest deciphers as before.
    {
        Bytes tampered = sealed;
        tampered[3] ^= 0x10;
        Bytes out(33);
        cipher.Decrypt(tampered.data(), out.data(), 33, kIv.data(), 0);
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_EQ(out[i], i == 3 ? plain[i] ^ 0x10 : plain[i]) << i;
        EXPECT_NE(Bytes(out.begin() + 16, out.begin() + 32),
                  Bytes(plain.begin() + 16, plain.begin() + 32));
        EXPECT_EQ(out, review::CfbDecrypt(key, kIv.data(), tampered));
        EXPECT_EQ(out[32], plain[32]);
    }
    // A cut payload deciphers into the same cut of the plaintext, and writes nothing after it.
    for (int n : {0, 1, 15, 16, 17, 32}) {
        SCOPED_TRACE(n);
        Bytes out(34, 0xEE);
        EXPECT_TRUE(cipher.Decrypt(sealed.data(), out.data(), n, kIv.data(), 0));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + n), Bytes(plain.begin(), plain.begin() + n));
        EXPECT_EQ(out[static_cast<std::size_t>(n)], 0xEE);
    }
    // Length 0 (or less) touches neither buffer, even without one.
    EXPECT_TRUE(cipher.Encrypt(nullptr, nullptr, 0, kIv.data(), 0));
    EXPECT_TRUE(cipher.Decrypt(nullptr, nullptr, 0, kIv.data(), 0));
    std::uint8_t untouched[4] = {1, 2, 3, 4};
    EXPECT_TRUE(cipher.Encrypt(untouched, untouched, -4, kIv.data(), 0));
    EXPECT_EQ(Bytes(untouched, untouched + 4), Hex("01 02 03 04"));
}

TEST(CipherReview, KeyChangesOnOneObject) {
    const Bytes plain = Pattern(17);
    auto seal = [&](PacketCipher& cipher) {
        Bytes out(plain.size());
        cipher.Encrypt(plain.data(), out.data(), 17, kIv.data(), 0);
        return out;
    };
    PacketCipher cipher;
    // The default key is the build setting, 32 bytes.
    PacketCipher byHand;
    byHand.SetKey(build_settings::kCipherDefaultKey, 32);
    EXPECT_EQ(seal(cipher), seal(byHand));
    EXPECT_EQ(seal(cipher), review::CfbEncrypt(review::DefaultKey(), kIv.data(), plain));

    const Bytes k32 = KeyOf(32), k24 = KeyOf(24), k16 = KeyOf(16);
    cipher.SetKey(k32.data(), 32);
    EXPECT_EQ(seal(cipher), Hex(kSealed[17].hex));
    // A shorter key after a longer one: only its own bytes count.
    cipher.SetKey(k24.data(), 24);
    EXPECT_EQ(seal(cipher), Hex(kSealed[10].hex));
    cipher.SetKey(k16.data(), 16);
    EXPECT_EQ(seal(cipher), Hex(kSealed[3].hex));
    // Refused lengths keep the server's key, not the default.
    const Bytes junk = Repeat(0x77, 33);
    for (std::uint16_t n : {0, 1, 15, 17, 20, 23, 25, 31, 33, 255}) {
        EXPECT_FALSE(cipher.SetKey(junk.data(), n)) << n;
        EXPECT_EQ(cipher.KeyLength(), 16);
        EXPECT_EQ(seal(cipher), Hex(kSealed[3].hex)) << n;
    }
    // The same bytes installed again, and back to the default on a new connection.
    cipher.SetKey(k16.data(), 16);
    EXPECT_EQ(seal(cipher), Hex(kSealed[3].hex));
    EXPECT_TRUE(cipher.SetDefaultKey());
    EXPECT_EQ(cipher.KeyLength(), 32);
    EXPECT_EQ(seal(cipher), seal(byHand));
}

}  // namespace
