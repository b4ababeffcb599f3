// Page addresses as an HTML view meets them: application links, the blank page, the web
// schemes it fetches, local pages (only below the program directory), links relative to a
// page, and page bytes in their character set turned into UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace html {

enum class AddressKind { Blank, App, Web, Local, Refused };

AddressKind ClassifyAddress(std::string_view url);

// "app:" in any case followed by a number: the number (leading blanks and tabs skipped, then
// decimal digits up to the first other character; none give 0). Nothing for other addresses.
std::optional<std::uint32_t> ParseAppLink(std::string_view url);

// The file a local address names, when it is a regular file inside the program directory
// (or inside `root` when given): "file:" addresses and plain paths, relative ones taken from
// the directory. Any ".." part, and any path that leads outside through a link, is refused.
std::optional<std::string> ResolveLocalPage(std::string_view url, std::string_view root = {});

// The bytes of a file, when it has at most maxBytes of them.
std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxBytes);

// A link of a page made absolute against the page's address; on the blank page (a written
// document) it stays as it is.
std::string ResolveLink(std::string_view base, std::string_view href);

// Page bytes as UTF-8: the character set of the content type, else of the page's own
// <meta>, else UTF-8 when the bytes are valid UTF-8, else code page 936.
std::string PageToUtf8(std::string_view bytes, std::string_view contentType);

bool IsValidUtf8(std::string_view text);

}  // namespace html
