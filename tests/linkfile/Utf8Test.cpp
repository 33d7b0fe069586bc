/*
 * Checks that decoding puts U+FFFD in place of ill-formed UTF-8, that sanitising keeps what the
 * text decodes to, and that encoding replaces what UTF-8 cannot hold.
 */
#include "linkfile/Utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8, OneReplacementPerMaximalIllFormedSubsequence)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::u32string text;
    };
    const char32_t R = REPLACEMENT_CHARACTER;
    // E2 82 is a good start cut short, so it gives one replacement. ED may only be followed by 80
    // to 9F, so in ED A0 80 each byte stands alone and gives its own. Literals are split where a
    // letter such as b would be read into the hex escape.
    const Case cases[] = {
        {"ascii", "Old Mill", U"Old Mill"},
        {"two to four bytes", "Sk\xC3\xA5l \xE2\x82\xAC \xF0\x9F\x97\xBA",
         U"Sk\u00E5l \u20AC \U0001F5FA"},
        {"empty", "", U""},
        {"Unicode's own example",
         "a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d",
         {U'a', R, R, R, U'b', R, U'c', R, R, U'd'}},
        {"overlong", "\xC0\xAF", {R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"cut short at the end", "x\xE2\x82", {U'x', R}},
        {"cut short by a new lead", "\xE2\x82\xC3\xA5", {R, U'\u00E5'}},
        {"bytes that never lead", "\xFE\xFF\x80", {R, R, R}},
        {"NUL kept", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeUtf8(c.bytes), c.text);
        // Whatever came in, what goes back out decodes to the same text.
        EXPECT_EQ(DecodeUtf8(SanitizeUtf8(c.bytes)), c.text);
    }
}

TEST(Utf8, ValidTextRoundTripsAndUnencodableBecomesReplacement)
{
    const std::string valid = "Nordheim \xC3\x98st \xC5\xBBuraw \xF0\x9F\x97\xBA";
    EXPECT_EQ(SanitizeUtf8(valid), valid);
    // A surrogate and the first value past U+10FFFF: each becomes EF BF BD.
    EXPECT_EQ(EncodeUtf8(std::u32string{char32_t{0xD800}, char32_t{0x110000}}),
              "\xEF\xBF\xBD\xEF\xBF\xBD");
}
