// Letter case as a search ignores it: Unicode's simple case folding, one code point for one, from
// a table compiled in, so every system and locale folds alike.
#pragma once

#include <string>
#include <string_view>

char32_t FoldCase(char32_t cp);

// Appends bytes decoded as DecodeUtf8 does (U+FFFD for what is ill-formed), each character
// folded, as UTF-8.
void AppendFoldedUtf8(std::string& out, std::string_view bytes);
