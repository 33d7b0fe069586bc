#include "text/Utf8.h"
#include "tests/common/Utf8Cases.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8, OneReplacementPerMaximalIllFormedSubsequence)
{
    for (const Utf8Case& c : UTF8_CASES)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeUtf8(c.bytes), c.text);
        // Whatever came in, what goes back out decodes to the same text.
        EXPECT_EQ(DecodeUtf8(SanitizeUtf8(c.bytes)), c.text);
    }
}

// The quick check decides when sanitising may keep the bytes, so it must agree with a full decode
// and encode on every boundary of every byte's range.
TEST(Utf8, WellFormedExactlyWhenSanitisingChangesNothing)
{
    const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                   0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                   0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    std::string bytes;
    auto check = [&bytes]()
    {
        // Also amid runs of ASCII long enough to be skipped a word at a time.
        for (const std::string& text : {bytes, "Ashgrove" + bytes + "Old Mill harbour"})
        {
            ASSERT_EQ(IsWellFormedUtf8(text), EncodeUtf8(DecodeUtf8(text)) == text)
                << ::testing::PrintToString(text);
        }
    };
    for (const unsigned char a : edges)
        for (const unsigned char b : edges)
            for (const unsigned char c : edges)
                for (const unsigned char d : edges)
                {
                    const char whole[] = {static_cast<char>(a), static_cast<char>(b),
                                          static_cast<char>(c), static_cast<char>(d)};
                    for (std::size_t n = 1; n <= sizeof whole; ++n)
                    {
                        bytes.assign(whole, n);
                        check();
                    }
                }
}

TEST(Utf8, ValidTextRoundTripsAndUnencodableBecomesReplacement)
{
    const std::string valid = "Nordheim \xC3\x98st \xC5\xBBuraw \xF0\x9F\x97\xBA";
    EXPECT_EQ(SanitizeUtf8(valid), valid);
    EXPECT_EQ(EncodeUtf8(std::u32string{char32_t{0xD800}, char32_t{0x110000}}),
              "\xEF\xBF\xBD\xEF\xBF\xBD");
}
