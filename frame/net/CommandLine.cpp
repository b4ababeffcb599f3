/*
 * Splits the text in one pass with a three-state machine: bytes gather in current, and finish
 * moves them to the result at each blank outside quotes and once more at the end.
 */
#include "frame/net/CommandLine.h"

std::vector<std::string> TokenizeCommandLine(const char* text) {
    std::vector<std::string> tokens;
    if (!text) return tokens;
    enum class State { Plain, Quoted, Escape } state = State::Plain;
    std::string current;
    auto finish = [&] {
        // Dropping an empty current covers runs of blanks and also an empty quoted pair, which
        // therefore gives no token.
        if (!current.empty()) tokens.push_back(std::move(current));
        current.clear();
    };
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        switch (state) {
            case State::Plain:
                // A quote does not end the token, so a"b c"d gives the single token ab cd.
                if (c == '"') {
                    state = State::Quoted;
                } else if (c == ' ') {
                    finish();
                } else {
                    current += c;
                }
                break;
            case State::Quoted:
                if (c == '"') {
                    state = State::Plain;
                } else if (c == '~') {
                    state = State::Escape;
                } else {
                    current += c;
                }
                break;
            case State::Escape:
                // Only "~\"" and "~~" are escapes; any other tilde stays, as in a short
                // path name ("PROGRA~1"), and the quoted part goes on.
                if (c != '"' && c != '~') current += '~';
                current += c;
                state = State::Quoted;
                break;
        }
    }
    if (state == State::Escape) current += '~';
    finish();
    return tokens;
}
