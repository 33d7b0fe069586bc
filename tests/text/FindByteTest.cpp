#include "text/FindByte.h"

#include <gtest/gtest.h>

#include <string>

// Every length and place around the sixteen-byte steps, against the plain answer; bytes with the
// high bit set too, as the sign of a char must not matter.
TEST(FindByte, AgreesWithAPlainSearchAtEveryPlaceAndLength)
{
    for (const char c : {'\n', '=', '\xC3', '\0'})
    {
        for (std::size_t nLength = 0; nLength <= 40; ++nLength)
        {
            const std::string none(nLength, 'a');
            EXPECT_EQ(FindByte(none.data(), none.data() + nLength, c), none.data() + nLength);
            for (std::size_t nAt = 0; nAt < nLength; ++nAt)
            {
                std::string bytes = none;
                bytes[nAt] = c;
                if (nAt + 1 < nLength)
                    bytes[nLength - 1] = c; // a later one is not the answer
                EXPECT_EQ(FindByte(bytes.data(), bytes.data() + nLength, c) - bytes.data(),
                          static_cast<std::ptrdiff_t>(nAt))
                    << "length " << nLength << ", byte " << int(static_cast<unsigned char>(c));
            }
        }
    }
    // Nothing past the end is read as a hit.
    const std::string bytes = "abc=def";
    EXPECT_EQ(FindByte(bytes.data(), bytes.data() + 3, '='), bytes.data() + 3);
}
