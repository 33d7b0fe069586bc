// The [Edges] token reader. Tokens are a few digits, so it reads eight bytes at a time where it
// can: one word finds a token of up to seven plain digits and its separator, and turns the digits
// into their number with three multiplications instead of seven.
#include "linkfile/LinkFile.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace edge_tokens
{
namespace
{
// A word holds eight bytes of text, the first in its lowest byte.
constexpr std::uint64_t ONES = 0x0101010101010101;       // 1 in every byte
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;  // the top bit of every byte
constexpr std::uint64_t DIGIT_VALUES = ONES * 0x0F;      // a digit's value in every byte
constexpr std::uint64_t LOW_BYTES = 0x00FF00FF00FF00FF;  // the lower byte of every 16 bits
constexpr std::uint64_t LOW_HALVES = 0x0000FFFF0000FFFF; // the lower 16 bits of every 32 bits

// Merging numbers two by two: each lane of twice the width takes the earlier number (in its lower
// half) times the power of ten the later one spans, plus the later one (in its upper half); the
// sum lands in the lane's upper half, which the shift by the half's width brings down.
constexpr std::uint64_t TWO_DIGITS = (std::uint64_t{10} << 8) + 1;       // 2561
constexpr std::uint64_t FOUR_DIGITS = (std::uint64_t{100} << 16) + 1;    // 6553601
constexpr std::uint64_t EIGHT_DIGITS = (std::uint64_t{10000} << 32) + 1; // 42949672960001
static_assert(TWO_DIGITS == 2561 && FOUR_DIGITS == 6553601 && EIGHT_DIGITS == 42949672960001);

// The bytes of word equal to ';' have their high bit set; above the first such byte there may
// be false ones.
constexpr std::uint64_t SeparatorBits(std::uint64_t word) noexcept
{
    const std::uint64_t x = word ^ (ONES * ';');
    return (x - ONES) & ~x & HIGH_BITS;
}

// The high bit of every byte that is not a decimal digit, and possibly of bytes above one.
constexpr std::uint64_t NonDigitBits(std::uint64_t word) noexcept
{
    return ((word - ONES * '0') | (word + ONES * (0x7F - '9'))) & HIGH_BITS;
}

// Eight digits in text order, leading ones zero bytes, as a number.
constexpr std::uint32_t EightDigits(std::uint64_t word) noexcept
{
    word = ((word & DIGIT_VALUES) * TWO_DIGITS) >> 8;
    word = ((word & LOW_BYTES) * FOUR_DIGITS) >> 16;
    return static_cast<std::uint32_t>(((word & LOW_HALVES) * EIGHT_DIGITS) >> 32);
}
static_assert(EightDigits(0x3837363534333231) == 12345678);
static_assert(EightDigits(0x3938373635000000) == 56789);
} // namespace

std::size_t ReadTokens(std::string_view value, std::size_t& nPos, Batch& tokens)
{
    std::size_t nRead = 0;
    while (nPos < value.size() && nRead < BATCH)
    {
        if constexpr (std::endian::native == std::endian::little)
        {
            if (value.size() - nPos >= sizeof(std::uint64_t))
            {
                std::uint64_t word = 0;
                std::memcpy(&word, value.data() + nPos, sizeof word);
                const std::uint64_t separators = SeparatorBits(word);
                const int nLength = separators != 0 ? std::countr_zero(separators) / 8 : 8;
                const std::uint64_t token =
                    nLength < 8 ? (std::uint64_t{1} << (8 * nLength)) - 1 : 0;
                if (nLength < 8 && (NonDigitBits(word) & token) == 0)
                {
                    if (nLength > 0)
                        tokens[nRead++] =
                            static_cast<int>(EightDigits((word & token) << (64 - 8 * nLength)));
                    nPos += static_cast<std::size_t>(nLength) + 1;
                    continue;
                }
            }
        }
        // Otherwise a plain loop, which beats a library search call for each token and reads
        // a token of up to nine plain digits on the way; any other goes to ReadMapIndex.
        std::size_t nSeparator = nPos;
        std::uint32_t nDigits = 0;
        bool bPlain = true;
        while (nSeparator < value.size() && value[nSeparator] != ';')
        {
            const unsigned nDigit = static_cast<unsigned char>(value[nSeparator]) - unsigned{'0'};
            bPlain = bPlain && nDigit <= 9 && nSeparator - nPos < 9;
            nDigits = nDigits * 10 + nDigit; // meaningless unless plain
            ++nSeparator;
        }
        if (nSeparator > nPos)
            tokens[nRead++] = bPlain ? static_cast<int>(nDigits)
                                     : ReadMapIndex(value.substr(nPos, nSeparator - nPos));
        nPos = nSeparator + 1;
    }
    return nRead;
}
} // namespace edge_tokens
