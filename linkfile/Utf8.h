// Map names are UTF-8 bytes in a link file and code points on screen. Decoding never fails:
// each maximal ill-formed subsequence becomes one U+FFFD, as Unicode recommends, so a damaged
// name keeps every readable character instead of vanishing.
#pragma once

#include <string>
#include <string_view>

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

std::u32string DecodeUtf8(std::string_view bytes);
// Code points that UTF-8 cannot carry (surrogates, values above U+10FFFF) become U+FFFD.
std::string EncodeUtf8(std::u32string_view text);
// True when decoding would replace nothing, so that sanitising leaves the bytes as they are.
bool IsWellFormedUtf8(std::string_view bytes);
// What a name becomes on its way through the editor and back to a file.
std::string SanitizeUtf8(std::string_view bytes);
