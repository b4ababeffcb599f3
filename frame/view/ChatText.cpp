/*
 * Turns server messages and local notices into display text, with a kind or colour where the frame
 * needs one. Chat and server lines pass through CutLine, while the version and countdown notices
 * go through the shared format buffer and are copied into strings before returning.
 */
#include "frame/view/ChatText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

char g_formatBuffer[kFormatBufferSize];

// If byte 1023 would be the first half of a double-byte character, the cut falls at 1022.
std::string CutLine(std::string text) {
    text.resize(Cp936Prefix(text, kChatLineLimit));
    return text;
}

}  // namespace

std::uint32_t ChatKindColor(int kind) {
    switch (kind) {
        case 0:
        case 5:
            return 0xFF433D32;
        case 1:
            return 0xFF966400;
        case 2:
        case 6:
            return 0xFFFF0000;
        case 3:
        case 4:
            return 0xFF0000FF;
        default:
            return 0xFF000000;
    }
}

char* FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(g_formatBuffer, sizeof g_formatBuffer, format, args);
    va_end(args);
    if (n < 0) {
        g_formatBuffer[0] = 0;
    } else if (static_cast<std::size_t>(n) >= sizeof g_formatBuffer) {
        // A result of 4096 or more means only 4095 bytes were written, and the last may be half a
        // character.
        std::string_view written(g_formatBuffer, sizeof g_formatBuffer - 1);
        g_formatBuffer[Cp936Prefix(written, written.size())] = 0;
    }
    return g_formatBuffer;
}

std::string SaidLine(std::string_view name, std::string_view text) {
    std::string line(name);
    line += "说道:";
    line += text;
    return CutLine(std::move(line));
}

ChatLineText ChatLineFor(const inner::ChatLine& line) {
    // The server numbers its kinds differently: its 2 is a said line, whereas kChatWarning is 2
    // here.
    if (line.kind == 2)
        return {SaidLine(line.name, line.text), line.flag ? kChatSaidFlagged : kChatSaid};
    return {CutLine(line.text + "\n"), line.kind == 1 ? kChatSystem : kChatPlain};
}

ColoredLine SystemTextLine(const inner::SystemText& text) {
    if (text.line.empty()) return {"你发的话有敏感词或者你名字里面还有敏感词", 0xFFFF0000};
    return {CutLine(text.line), text.color};
}

std::optional<std::string> ServerVersionWarning(std::uint32_t serverVersion) {
    if (serverVersion == kClientProtocolVersion) return std::nullopt;
    // The larger version is named, so a server at 2012060500 still yields 2012060501.
    return std::string(
        FormatString("警告:客户端于服务端版本不同，最新版本为%d",
                     static_cast<int>(std::max(serverVersion, kClientProtocolVersion))));
}

std::string CountdownLine(int seconds) {
    return FormatString("自动关闭倒计时,剩余%d秒", seconds);
}

const char* RefusedTextLine() {
    return "非法敏感词语，无法发送，请检查后再发！";
}
