// Splitting of a command line into tokens. Only the blank separates tokens, and empty
// tokens never appear. A quote opens and closes a quoted part, in which blanks are kept;
// inside quotes "~\"" stands for a quote and "~~" for a tilde, and a tilde before any other
// byte is kept as it is. Outside quotes the tilde is an ordinary character.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> TokenizeCommandLine(const char* text);
