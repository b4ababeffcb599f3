// The sensitive-word list and the check of a chat text against it. Words and texts are
// code page 936 bytes; a word is found only where a character of the text begins, so the
// trail byte of one character and the lead byte of the next never make up a word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The words of a list file's bytes: text up to the first zero byte, line breaks removed,
// full-width commas taken as commas; every word ends with a comma, and what follows the
// last comma is not a word. Empty words are kept in the list but filter nothing.
std::vector<std::string> ParseSensitiveWords(std::string_view fileBytes);

// Reads the list through the engine's file lookup (disk, then the packs); a missing or
// empty file gives an empty list.
std::vector<std::string> LoadSensitiveWords(const char* name);

// The first word of the list that the text holds, or null.
const std::string* FindSensitiveWord(std::string_view text, const std::vector<std::string>& words);

// The name of the list the frame loads at its creation.
inline constexpr const char* kSensitiveWordFile = "Data\\minganci.txt";
