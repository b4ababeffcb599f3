/*
 * Converts text between code page 936 and UTF-8 through iconv. One shared converter per direction
 * is built on first use and kept for the life of the process. Convert puts a question mark for
 * what it cannot translate, while ConvertExact gives up; single codes from 0x80 up are looked up
 * in a table that a converter of its own fills on the first such call.
 */
#include "platform/win/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace platform {
namespace {

// iconv descriptors are not thread-safe: one converter per direction, each behind a lock.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }

    // The whole input converted, or false (nothing substituted).
    bool ConvertExact(std::string_view in, char* out, std::size_t outSize, std::size_t* written) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
        std::lock_guard lock(mutex_);
        // Puts the descriptor back into its initial state, so that nothing left by an earlier
        // conversion that stopped midway affects this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out;
        size_t dstLeft = outSize;
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
        *written = outSize - dstLeft;
        return srcLeft == 0;
    }

    std::string Convert(std::string_view in) {
        std::string out;
        // Without a descriptor the text passes through unconverted instead of being lost.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
        std::lock_guard lock(mutex_);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Ten input bytes reserve 48; the part that iconv did not fill is cut off at the end.
        out.resize(in.size() * 4 + 8);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        while (srcLeft > 0) {
            // Before it stops at an error, iconv has moved src and dst past everything it
            // converted, so the good text is kept and the loop goes on at the offending byte.
            // UTF-8 input of 'a', 0xFF, 'b' gives "a?b".
            if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) break;  // cannot happen: 4 bytes out per byte in is enough
            // Invalid or incomplete sequence: substitute one byte and go on.
            ++src;
            --srcLeft;
            if (dstLeft == 0) break;
            *dst++ = '?';
            --dstLeft;
        }
        out.resize(out.size() - dstLeft);
        return out;
    }

private:
    iconv_t cd_;
    std::mutex mutex_;
};

// Shared by the substituting and the exact conversion, so both go through one descriptor and one
// lock.
Converter& Utf8ToCp936Converter() {
    static Converter conv("CP936", "UTF-8");
    return conv;
}

}  // namespace

std::string Cp936ToUtf8(std::string_view cp936) {
    static Converter conv("UTF-8", "CP936");
    return conv.Convert(cp936);
}

std::string Utf8ToCp936(std::string_view utf8) {
    return Utf8ToCp936Converter().Convert(utf8);
}

std::optional<std::string> Utf8ToCp936Exact(std::string_view utf8) {
    // A character never takes more bytes in code page 936 than in UTF-8.
    std::string out(utf8.size() + 8, '\0');
    std::size_t written = 0;
    if (!Utf8ToCp936Converter().ConvertExact(utf8, out.data(), out.size(), &written))
        return std::nullopt;
    out.resize(written);
    return out;
}

char32_t Cp936CodeToUnicode(std::uint32_t code) {
    if (code < 0x80) return code;
    // One table for all codes, filled once.
    static const std::unique_ptr<char32_t[]> table = [] {
        // make_unique zeroes the array, so a code that the loops below do not reach, such as
        // 0x0100, reads as no character.
        auto t = std::make_unique<char32_t[]>(0x10000);
        // Naming the byte order keeps iconv from writing a byte order mark, which would fail the
        // test for exactly four bytes.
        Converter conv("UTF-32LE", "CP936");
        const auto convert = [&conv](std::string_view in) -> char32_t {
            char out[8];
            std::size_t written = 0;
            if (!conv.ConvertExact(in, out, sizeof out, &written) || written != 4) return 0;
            char32_t c;
            std::memcpy(&c, out, 4);
            return c;
        };
        for (std::uint32_t b = 0x80; b < 0x100; ++b) {
            const char one = static_cast<char>(b);
            t[b] = convert(std::string_view(&one, 1));
        }
        for (std::uint32_t lead = 0x81; lead <= 0xFE; ++lead) {
            for (std::uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
                const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                // Lead 0x81 with trail 0x40 fills entry 0x8140; pairs that iconv rejects store 0.
                t[lead << 8 | trail] = convert(std::string_view(two, 2));
            }
        }
        return t;
    }();
    return code < 0x10000 ? table[code] : 0;
}

}  // namespace platform
