#include "platform/win/Text.h"

#include <iconv.h>

#include <cerrno>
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

    std::string Convert(std::string_view in) {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
        std::lock_guard lock(mutex_);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 4 + 8);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        while (srcLeft > 0) {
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

}  // namespace

std::string Cp936ToUtf8(std::string_view cp936) {
    static Converter conv("UTF-8", "CP936");
    return conv.Convert(cp936);
}

std::string Utf8ToCp936(std::string_view utf8) {
    static Converter conv("CP936", "UTF-8");
    return conv.Convert(utf8);
}

}  // namespace platform
