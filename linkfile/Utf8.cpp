#include "Utf8.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr std::uint64_t ASCII_HIGH_BITS = 0x8080808080808080u;

// The accepted range of the second byte depends on the lead byte; the rest are 80..BF.
struct LeadByte
{
    int nLength; // 0: the byte cannot start a character
    unsigned char secondMin, secondMax;
};

LeadByte Classify(unsigned char c)
{
    if (c < 0x80)
        return {1, 0, 0};
    if (c >= 0xC2 && c <= 0xDF)
        return {2, 0x80, 0xBF};
    if (c == 0xE0)
        return {3, 0xA0, 0xBF};
    if (c == 0xED)
        return {3, 0x80, 0x9F};
    if (c >= 0xE1 && c <= 0xEF)
        return {3, 0x80, 0xBF};
    if (c == 0xF0)
        return {4, 0x90, 0xBF};
    if (c >= 0xF1 && c <= 0xF3)
        return {4, 0x80, 0xBF};
    if (c == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = REPLACEMENT_CHARACTER;
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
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
} // namespace

std::u32string DecodeUtf8(std::string_view bytes)
{
    std::u32string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size())
    {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const LeadByte kind = Classify(lead);
        if (kind.nLength == 1)
        {
            text += static_cast<char32_t>(lead);
            ++i;
            continue;
        }
        if (kind.nLength == 0)
        {
            text += REPLACEMENT_CHARACTER;
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; a sequence cut short is one replacement for
        // the bytes it took, and decoding resumes at the byte that did not fit.
        char32_t cp = lead & (0xFF >> (kind.nLength + 1));
        int nTaken = 1;
        while (nTaken < kind.nLength && i + static_cast<std::size_t>(nTaken) < bytes.size())
        {
            const auto c = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(nTaken)]);
            const unsigned char lo = nTaken == 1 ? kind.secondMin : 0x80;
            const unsigned char hi = nTaken == 1 ? kind.secondMax : 0xBF;
            if (c < lo || c > hi)
                break;
            cp = (cp << 6) | (c & 0x3F);
            ++nTaken;
        }
        text += nTaken == kind.nLength ? cp : REPLACEMENT_CHARACTER;
        i += static_cast<std::size_t>(nTaken);
    }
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
        while (bytes.size() - i >= sizeof nWord &&
               (std::memcpy(&nWord, bytes.data() + i, sizeof nWord), (nWord & ASCII_HIGH_BITS) == 0))
            i += sizeof nWord;
        if (i == bytes.size())
            break;
        const LeadByte kind = Classify(static_cast<unsigned char>(bytes[i]));
        if (kind.nLength == 0 || bytes.size() - i < static_cast<std::size_t>(kind.nLength))
            return false;
        if (kind.nLength > 1)
        {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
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
