// Map names are UTF-8 bytes in a link file and code points on screen. Decoding never fails:
// each maximal ill-formed subsequence becomes one U+FFFD, as Unicode recommends, so a damaged
// name keeps every readable character instead of vanishing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

namespace utf8_detail
{
// The accepted range of the second byte depends on the lead byte; the rest are 80..BF.
struct LeadByte
{
    int nLength; // 0: the byte cannot start a character
    unsigned char secondMin, secondMax;
};

inline LeadByte Classify(unsigned char c)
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
} // namespace utf8_detail

// Calls emit(code point) for each character of bytes, as DecodeUtf8 gives them.
template <typename Emit> void ForEachUtf8CodePoint(std::string_view bytes, Emit&& emit)
{
    std::size_t i = 0;
    while (i < bytes.size())
    {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const utf8_detail::LeadByte kind = utf8_detail::Classify(lead);
        if (kind.nLength == 1)
        {
            emit(static_cast<char32_t>(lead));
            ++i;
            continue;
        }
        if (kind.nLength == 0)
        {
            emit(REPLACEMENT_CHARACTER);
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
        emit(nTaken == kind.nLength ? cp : REPLACEMENT_CHARACTER);
        i += static_cast<std::size_t>(nTaken);
    }
}

std::u32string DecodeUtf8(std::string_view bytes);
// Code points that UTF-8 cannot carry (surrogates, values above U+10FFFF) become U+FFFD.
std::string EncodeUtf8(std::u32string_view text);
// Appends one code point as EncodeUtf8 writes it.
void AppendUtf8(std::string& out, char32_t cp);
// True when decoding would replace nothing, so that sanitising leaves the bytes as they are.
bool IsWellFormedUtf8(std::string_view bytes);
// What a name becomes on its way through the editor and back to a file.
std::string SanitizeUtf8(std::string_view bytes);
