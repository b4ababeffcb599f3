/*
 * Turns page addresses into something that can be opened and page bytes into UTF-8 text.
 * ResolveLink joins a link to the address of its page, ClassifyAddress sorts the result by kind,
 * ResolveLocalPage maps a local address to a real file under a root directory, and PageToUtf8
 * converts the bytes of a page. The functions keep no state between calls, so each depends on its
 * arguments and, for local pages, on the file system. Failure is reported as an empty optional or
 * an empty string.
 */
#include "platform/html/PageAddress.h"

#include <iconv.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/module/Module.h"
#include "platform/win/Text.h"

namespace html {
namespace {

// The cast matters: std::tolower is undefined for negative values, which a plain char holding a
// byte above 0x7F can be.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Only the text is lowered, so the prefix must be passed in lower case or it never matches.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != prefix[i]) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The scheme of an absolute address ("http"), lower case; empty for a path. A single
// letter before the colon is a drive, not a scheme.
std::string SchemeOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    // npos means no colon at all; a colon at index 0 or 1 covers ":x" and "C:\page.htm", which
    // then count as paths.
    if (colon == std::string_view::npos || colon < 2) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        // A slash, space or other such character before the colon means the colon belongs to a
        // path, as in "dir/a:b".
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
        scheme += Lower(c);
    }
    return scheme;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Malformed escapes stay as written: "%41" gives 'A' (4 * 16 + 1 = 65), while "%4G" and a trailing
// "%4" pass through unchanged.
std::string PercentDecode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Follows symbolic links and yields an absolute path, or an empty string when the path does not
// exist. realpath allocates the buffer with malloc, hence free as the deleter.
std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    return resolved ? std::string(resolved.get()) : std::string();
}

std::string ConvertCharset(std::string_view bytes, const std::string& charset) {
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // Four bytes is the longest UTF-8 sequence, so this leaves room for each input byte becoming a
    // character of its own; the unused tail is cut off at the end.
    std::string out(bytes.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(bytes.data());
    size_t srcLeft = bytes.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        // iconv advances both pointers and both counts even when it fails, so after an error src
        // stands on the offending byte and the loop can resume behind it.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG || dstLeft == 0) break;
        ++src;  // a byte the set does not know: skip it, mark it
        --srcLeft;
        *dst++ = '?';
        --dstLeft;
    }
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

// The value after "charset=" in a text, lower case, without quotes.
std::string CharsetIn(std::string_view text) {
    std::string lower;
    lower.reserve(text.size());
    for (char c : text) lower += Lower(c);
    const std::size_t at = lower.find("charset=");
    if (at == std::string::npos) return {};
    // Skips the 8 characters of "charset=". The name then runs to the first character outside the
    // accepted set, so `charset="GBK">` gives "gbk".
    std::size_t i = at + 8;
    while (i < lower.size() && (lower[i] == '"' || lower[i] == '\'' || lower[i] == ' ')) ++i;
    std::string name;
    while (i < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[i])) ||
                                lower[i] == '-' || lower[i] == '_' || lower[i] == ':'))
        name += lower[i++];
    return name;
}

}  // namespace

AddressKind ClassifyAddress(std::string_view url) {
    url = Trim(url);
    if (url.empty()) return AddressKind::Refused;
    // Must come before the scheme tests, where "app" is not listed and would end up as Refused.
    if (ParseAppLink(url)) return AddressKind::App;
    const std::string scheme = SchemeOf(url);
    if (scheme == "about") return AddressKind::Blank;  // every about: page is the blank one
    if (scheme == "http" || scheme == "https") return AddressKind::Web;
    if (scheme.empty() || scheme == "file") return AddressKind::Local;
    return AddressKind::Refused;
}

// Reads the decimal number after "app:", so "app: 12x" gives 12 and "app:" alone gives 0. Leading
// blanks are not trimmed here; callers in this file trim first.
std::optional<std::uint32_t> ParseAppLink(std::string_view url) {
    if (url.size() < 4 || !StartsWithNoCase(url, "app:")) return std::nullopt;
    std::size_t i = 4;
    while (i < url.size() && (url[i] == ' ' || url[i] == '\t')) ++i;
    std::uint32_t n = 0;
    for (; i < url.size() && url[i] >= '0' && url[i] <= '9'; ++i)
        n = n * 10u + static_cast<std::uint32_t>(url[i] - '0');
    return n;
}

std::optional<std::string> ResolveLocalPage(std::string_view url, std::string_view root) {
    url = Trim(url);
    if (StartsWithNoCase(url, "file:")) {
        url.remove_prefix(5);
        if (url.substr(0, 2) == "//") {
            url.remove_prefix(2);
            if (StartsWithNoCase(url, "localhost")) url.remove_prefix(9);
            if (url.empty() || url.front() != '/') return std::nullopt;  // another host
        }
    }
    // The query and fragment are cut before decoding, so an escaped "%3F" or "%23" remains part of
    // the file name.
    const std::size_t cut = url.find_first_of("?#");
    std::string path = PercentDecode(url.substr(0, cut));
    for (char& c : path)
        if (c == '\\') c = '/';
    // A decoded "%00" would end the string early at c_str(), and the path opened would differ from
    // the one checked.
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    // No part may climb: "..", as a whole part, is refused wherever it stands.
    std::size_t start = 0;
    // Runs on the decoded path with slashes unified, so "%2e%2e" and "..\" are caught too. The <=
    // lets a trailing empty part through as a harmless zero-length compare.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return std::nullopt;
        start = end + 1;
    }
    const std::string base =
        RealPath(root.empty() ? platform::Module::ProgramDirectory() : std::string(root));
    if (base.empty()) return std::nullopt;
    // An absolute path is not moved under the root; it must already lie inside it. Resolving both
    // sides makes the prefix test compare real locations, even through symbolic links.
    const std::string full = RealPath(path.front() == '/' ? path : base + "/" + path);
    // The character after the prefix must be a slash: with base "/srv/app", "/srv/app2/x" shares
    // the prefix but is refused. Base "/" is exempt because it already ends in the slash.
    if (full.empty() || full.compare(0, base.size(), base) != 0 ||
        (full.size() > base.size() && full[base.size()] != '/' && base != "/"))
        return std::nullopt;
    struct stat st {};
    if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return full;
}

std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::streamoff>(in.tellg());
    // tellg gives -1 on failure. A file of exactly maxBytes is accepted, a larger one is refused
    // whole rather than truncated.
    if (size < 0 || static_cast<std::uint64_t>(size) > maxBytes) return std::nullopt;
    in.seekg(0);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ResolveLink(std::string_view base, std::string_view href) {
    href = Trim(href);
    if (!SchemeOf(href).empty() || ParseAppLink(href)) return std::string(href);
    if (href.empty()) return std::string(base);
    const std::string scheme = SchemeOf(base);
    // A written page (the blank page) has no place of its own: its links stay as written,
    // so relative ones are local files of the program directory.
    if (scheme == "about") return std::string(href);
    const std::size_t schemeEnd = scheme.empty() ? 0 : scheme.size() + 1;
    if (href.substr(0, 2) == "//")
        return scheme.empty() ? std::string(href) : scheme + ":" + std::string(href);
    // The authority ends at the first '/' after "scheme://".
    std::size_t pathStart = schemeEnd;
    const bool authority = base.substr(schemeEnd, 2) == "//";
    if (authority) {
        pathStart = base.find('/', schemeEnd + 2);
        if (pathStart == std::string_view::npos) pathStart = base.size();
    }
    const std::string_view origin = base.substr(0, pathStart);
    if (href.front() == '/') return std::string(origin) + std::string(href);
    std::string_view path = base.substr(pathStart);
    // Dropped before looking for the last slash, so a slash inside a query such as "/a/b?x=/c" is
    // not taken for a directory.
    path = path.substr(0, path.find_first_of("?#"));
    if (href.front() == '#' || href.front() == '?')
        return std::string(origin) + std::string(path) + std::string(href);
    const std::size_t slash = path.rfind('/');
    const std::string_view dir = slash == std::string_view::npos ? "" : path.substr(0, slash + 1);
    return std::string(origin) + std::string(dir.empty() && authority ? "/" : dir) +
           std::string(href);
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        if (c < 0x80)
            more = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        // The lead byte plus its continuation bytes must fit in what is left, so a sequence cut
        // off at the end fails before the loop could read past it.
        if (text.size() - i <= more) return false;
        for (std::size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

// The content type wins over a charset named in the first 2048 bytes of the page. Without a usable
// name, bytes that pass IsValidUtf8 are kept and the rest are read as code page 936.
std::string PageToUtf8(std::string_view bytes, std::string_view contentType) {
    std::string charset = CharsetIn(contentType);
    if (charset.empty()) charset = CharsetIn(bytes.substr(0, 2048));
    if (charset == "utf-8" || charset == "utf8") return std::string(bytes);
    if (charset == "gb2312" || charset == "gbk" || charset == "cp936" || charset == "x-gbk")
        return platform::Cp936ToUtf8(bytes);
    if (!charset.empty()) {
        std::string out = ConvertCharset(bytes, charset);
        // An empty result for non-empty input means the conversion produced nothing, for instance
        // because iconv does not know the name; the guess below then decides.
        if (!out.empty() || bytes.empty()) return out;
    }
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return platform::Cp936ToUtf8(bytes);
}

}  // namespace html
