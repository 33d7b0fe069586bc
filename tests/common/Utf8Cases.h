// UTF-8 bytes, well and ill formed, with the code points every reader of names must make of them:
// each maximal ill-formed subsequence is one U+FFFD. The decoder and the window's conversions are
// checked against the same table, so that a damaged name reads alike everywhere.
#pragma once

#include <string>

struct Utf8Case
{
    const char* name;
    std::string bytes;
    std::u32string text;
};

inline const Utf8Case UTF8_CASES[] = {
    {"ascii", "Old Mill", U"Old Mill"},
    {"two to four bytes", "Sk\xC3\xA5l \xE2\x82\xAC \xF0\x9F\x97\xBA",
     U"Sk\u00E5l \u20AC \U0001F5FA"},
    {"empty", "", U""},
    {"Unicode's own example",
     "a\xF1\x80\x80\xE1\x80\xC2"
     "b\x80"
     "c\x80\xBF"
     "d",
     {U'a', U'\uFFFD', U'\uFFFD', U'\uFFFD', U'b', U'\uFFFD', U'c', U'\uFFFD', U'\uFFFD', U'd'}},
    {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
    {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"cut short at the end", "x\xE2\x82", U"x\uFFFD"},
    {"cut short by an ASCII byte",
     "\xE2\x82"
     "A",
     U"\uFFFDA"},
    {"cut short by a new lead", "\xE2\x82\xC3\xA5", U"\uFFFD\u00E5"},
    {"bytes that never lead",
     "a\xFE\xFF\x80"
     "b",
     U"a\uFFFD\uFFFD\uFFFDb"},
    {"NUL kept", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
};
