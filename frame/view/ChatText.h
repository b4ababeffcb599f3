// Chat lines: the colour of each chat kind, the process-wide formatting buffer, and the
// texts the frame builds for said lines, server lines and its own notices. Every text is
// code page 936; cuts never split a double-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/gfx/FontResolver.h"
#include "frame/view/InnerMessages.h"

enum ChatKind : int {
    kChatPlain = 0,
    kChatSystem = 1,
    kChatWarning = 2,
    kChatSaid = 5,
    kChatSaidFlagged = 6,
};

// ARGB colour of a chat kind; black for kinds without their own.
std::uint32_t ChatKindColor(int kind);

// Formats into one process-wide buffer and returns it; the next call overwrites it, so the
// text is used at once, on the main thread only. A longer text is cut on a character
// boundary.
char* FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
constexpr std::size_t kFormatBufferSize = 4096;

// Whether a byte of code page 936 text begins a double-byte character.
using gfx::IsCp936LeadByte;

// The length of the longest prefix of at most `limit` bytes that ends on a character
// boundary of code page 936 text; a lead byte that ends the text is half a character.
using gfx::Cp936Prefix;

// The longest formatted chat line, in bytes.
constexpr std::size_t kChatLineLimit = 1023;

struct ChatLineText {
    std::string text;
    int kind = kChatPlain;
};

// "<name>说道:<text>", cut to the chat line limit.
std::string SaidLine(std::string_view name, std::string_view text);
// A server-built chat line as the frame shows it.
ChatLineText ChatLineFor(const inner::ChatLine& line);
// A server text: prefix and text in their own colour; an empty one is the server's notice
// that the user's message or name held a sensitive word.
struct ColoredLine {
    std::string text;
    std::uint32_t color = 0;
};
ColoredLine SystemTextLine(const inner::SystemText& text);

constexpr std::uint32_t kClientProtocolVersion = 2012060501;
// The warning for a server of another version; none for the same version.
std::optional<std::string> ServerVersionWarning(std::uint32_t serverVersion);
// The line of a close countdown with `seconds` left.
std::string CountdownLine(int seconds);
// The refusal of a text holding a sensitive word.
const char* RefusedTextLine();
