/*
 * Converts between wide strings and UTF-8 in both directions, and compares prefixes without case.
 * In each direction one form writes into the caller's string, and the form that returns a string
 * wraps it. Plain ASCII takes a short path: the encoder copies a text that is ASCII throughout,
 * while the decoder copies the leading ASCII run and hands only the rest to ForEachUtf8CodePoint.
 * Surrogate pairs are joined and split only where wchar_t is narrower than four bytes.
 */
#include "platform/Text.h"

#include "text/Utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwctype>

namespace
{
// Most names are plain ASCII, which converts character for character.
template <typename Char> bool IsAscii(std::basic_string_view<Char> text)
{
    // The cast turns a negative character value into a large one, so it fails the test; an empty
    // text passes.
    return std::all_of(text.begin(), text.end(),
                       [](Char c) { return static_cast<std::uint32_t>(c) < 0x80; });
}
} // namespace

void AfxWideToUtf8(std::wstring_view text, std::string& bytes)
{
    if (IsAscii(text))
    {
        bytes.assign(text.begin(), text.end());
        return;
    }
    bytes.clear();
    // Two bytes for each unit is a first estimate, not a limit: U+20AC takes three, and the string
    // grows as needed.
    bytes.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        auto c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) < 4)
        {
            // Join a surrogate pair; a lone surrogate is left for the encoder to replace.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
            {
                const auto low = static_cast<char32_t>(text[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF)
                {
                    // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The low half is then
                    // skipped, or it would be encoded again as a lone surrogate.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        AppendUtf8(bytes, c);
    }
}

std::string AfxWideToUtf8(std::wstring_view text)
{
    std::string bytes;
    AfxWideToUtf8(text, bytes);
    return bytes;
}

void AfxUtf8ToWide(std::string_view text, std::wstring& wide)
{
    // Never more characters than bytes, also where a character takes two wide units: written
    // through a pointer into room made once, then cut to length.
    wide.resize(text.size());
    // Taken after the resize, which may move the buffer.
    wchar_t* const pBegin = wide.data();
    wchar_t* p = pBegin;
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
        *p++ = static_cast<wchar_t>(text[i++]);
    if (i < text.size())
        ForEachUtf8CodePoint(text.substr(i),
                             [&p](char32_t c)
                             {
                                 if (sizeof(wchar_t) >= 4 || c < 0x10000)
                                 {
                                     *p++ = static_cast<wchar_t>(c);
                                     return;
                                 }
                                 // 0x1F600 becomes 0xF600, whose upper bits 0x3D give 0xD83D and
                                 // lower ten bits 0x200 give 0xDE00.
                                 c -= 0x10000;
                                 *p++ = static_cast<wchar_t>(0xD800 + (c >> 10));
                                 *p++ = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
                             });
    wide.resize(static_cast<std::size_t>(p - pBegin));
}

std::wstring AfxUtf8ToWide(std::string_view text)
{
    std::wstring wide;
    AfxUtf8ToWide(text, wide);
    return wide;
}

bool AfxStartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    // Keeps text[i] within bounds below; an empty prefix matches every text.
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
    {
        if (std::towlower(static_cast<wint_t>(text[i])) !=
            std::towlower(static_cast<wint_t>(prefix[i])))
            return false;
    }
    return true;
}
