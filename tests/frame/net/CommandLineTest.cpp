/*
 * Runs a table of command lines through TokenizeCommandLine and compares the whole token list of
 * each. A quote switches blank-splitting off or on without ending the token, so x"y z"w is one
 * token, and a quote left open runs to the end of the text. Inside quotes a tilde escapes a
 * following quote or tilde and is otherwise kept; outside quotes it is plain text.
 */
#include "frame/net/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    // May be nullptr, which has to give no tokens just as the empty text does.
    const char* text;
    std::vector<std::string> tokens;
};

TEST(TokenizeCommandLine, SplitsOnBlanksAndQuotes) {
    // Escapes are read left to right in pairs. In "~~~"" the first two tildes give one tilde, the
    // third escapes the quote after it, and the last quote closes the part, which leaves a tilde
    // and a quote.
    const Case cases[] = {
        {"null", nullptr, {}},
        {"empty", "", {}},
        {"blanks only", "    ", {}},
        {"quoted program and key",
         "\"C:\\Game Dir\\client.exe\" K123",
         {"C:\\Game Dir\\client.exe", "K123"}},
        {"quoted middle word", "a \"b c\" d", {"a", "b c", "d"}},
        {"runs of blanks", "  a   b  ", {"a", "b"}},
        {"empty quotes add nothing", "a \"\" b", {"a", "b"}},
        {"quotes join with plain text", "x\"y z\"w", {"xy zw"}},
        {"escaped quote inside quotes", "\"say ~\"hi~\" now\" k", {"say \"hi\" now", "k"}},
        {"escaped tilde inside quotes", "\"a~~b\"", {"a~b"}},
        {"tilde outside quotes is plain", "a~b ~\"", {"a~b", "~"}},
        // A short path name keeps its tilde and the quoted part ends where it should.
        {"short path name",
         "\"C:\\PROGRA~1\\Game\\client.exe\" KEY",
         {"C:\\PROGRA~1\\Game\\client.exe", "KEY"}},
        {"tilde before a blank in quotes", "\"a ~ b\" c", {"a ~ b", "c"}},
        {"tilde at the very end", "\"abc~", {"abc~"}},
        {"unclosed quote", "a \"b c", {"a", "b c"}},
        {"only an escaped quote", "\"~\"\"", {"\""}},
        {"escaped tilde then escaped quote", "\"~~~\"\" k", {"~\"", "k"}},
        {"escaped quote at the end of an unclosed part", "\"a~\"", {"a\""}},
        {"tilde after a closing quote is plain", "\"a\"~\"b\"", {"a~b"}},
        {"escape does not end the quoted part", "\"x~y z\" k", {"x~y z", "k"}},
        {"adjacent quoted parts join", "\"a\"\"b\" c", {"ab", "c"}},
        {"tab and line end do not separate", "a\tb c\nd", {"a\tb", "c\nd"}},
        {"two escaped tildes", "\"a~~~~b\"", {"a~~b"}},
        {"kept tilde then escaped quote", "\"~x~\"y\"", {"~x\"y"}},
        {"plain tilde after a quoted part", "\"a b\"~ k", {"a b~", "k"}},
        {"key after an empty quoted program", "\"\" k", {"k"}},
        {"bytes above 127 are kept", "\xD5\xC5 \"\xC8\xFD ~\"\"", {"\xD5\xC5", "\xC8\xFD \""}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since every row goes through the same check.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TokenizeCommandLine(c.text), c.tokens);
    }
}

}  // namespace
