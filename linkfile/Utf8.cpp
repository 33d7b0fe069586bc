/*
 * Converts between UTF-8 bytes and code points, and checks whether bytes are well formed.
 * SanitizeUtf8 runs the check first and decodes and re-encodes only text that fails it, so the
 * check and the decoder must agree on what is ill-formed.
 */
#include "Utf8.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr std::uint64_t ASCII_HIGH_BITS = 0x8080808080808080u;
} // namespace

void AppendUtf8(std::string& out, char32_t cp)
{
    // Replaced before the length is chosen, so that the last branch never needs more than four
    // bytes.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = REPLACEMENT_CHARACTER;
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
        // For U+00E9, 0xE9 >> 6 is 3 and gives 0xC3; the low six bits, 0x29, give 0xA9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u32string DecodeUtf8(std::string_view bytes)
{
    std::u32string text;
    text.reserve(bytes.size());
    ForEachUtf8CodePoint(bytes, [&text](char32_t cp) { text += cp; });
    return text;
}

std::string EncodeUtf8(std::u32string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t cp : text)
        AppendUtf8(bytes, cp);
    return bytes;
}

bool IsWellFormedUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size())
    {
        // Runs of ASCII, the bulk of most names, eight bytes at a time.
        std::uint64_t nWord = 0;
        // The size test must come first, or the load could read past the end; memcpy allows any
        // alignment.
        while (
            bytes.size() - i >= sizeof nWord &&
            (std::memcpy(&nWord, bytes.data() + i, sizeof nWord), (nWord & ASCII_HIGH_BITS) == 0))
            i += sizeof nWord;
        if (i == bytes.size())
            break;
        const utf8_detail::LeadByte kind =
            utf8_detail::Classify(static_cast<unsigned char>(bytes[i]));
        // A sequence cut off by the end fails here, which keeps the reads of its later bytes in
        // range.
        if (kind.nLength == 0 || bytes.size() - i < static_cast<std::size_t>(kind.nLength))
            return false;
        if (kind.nLength > 1)
        {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            // The lead byte narrows this range, which shuts out overlong forms and surrogates;
            // later bytes need only the top bits 10.
            if (second < kind.secondMin || second > kind.secondMax)
                return false;
            for (int k = 2; k < kind.nLength; ++k)
            {
                if ((static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0xC0) !=
                    0x80)
                    return false;
            }
        }
        i += static_cast<std::size_t>(kind.nLength);
    }
    return true;
}

std::string SanitizeUtf8(std::string_view bytes)
{
    if (IsWellFormedUtf8(bytes))
        return std::string(bytes);
    return EncodeUtf8(DecodeUtf8(bytes));
}
