#include "platform/Text.h"

#include <cstdint>

namespace
{
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

bool IsScalarValue(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (!IsScalarValue(c))
        c = REPLACEMENT_CHARACTER;
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendWide(std::wstring& out, char32_t c)
{
    if constexpr (sizeof(wchar_t) >= 4)
    {
        out += static_cast<wchar_t>(c);
    }
    else if (c >= 0x10000)
    {
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (c >> 10));
        out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    }
    else
    {
        out += static_cast<wchar_t>(c);
    }
}
} // namespace

std::string AfxWideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) < 4)
        {
            // Join a surrogate pair; a lone surrogate is not a character.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() &&
                static_cast<char32_t>(text[i + 1]) >= 0xDC00 &&
                static_cast<char32_t>(text[i + 1]) <= 0xDFFF)
            {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::wstring AfxUtf8ToWide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const auto b0 = static_cast<std::uint8_t>(text[i]);
        if (b0 < 0x80)
        {
            out += static_cast<wchar_t>(b0);
            ++i;
            continue;
        }
        int nTrail = 0;
        char32_t c = 0;
        std::uint8_t lo = 0x80;
        std::uint8_t hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF)
        {
            nTrail = 1;
            c = b0 & 0x1F;
        }
        else if (b0 >= 0xE0 && b0 <= 0xEF)
        {
            nTrail = 2;
            c = b0 & 0x0F;
            lo = b0 == 0xE0 ? 0xA0 : 0x80; // no overlong forms
            hi = b0 == 0xED ? 0x9F : 0xBF; // no surrogates
        }
        else if (b0 >= 0xF0 && b0 <= 0xF4)
        {
            nTrail = 3;
            c = b0 & 0x07;
            lo = b0 == 0xF0 ? 0x90 : 0x80;
            hi = b0 == 0xF4 ? 0x8F : 0xBF;
        }
        else
        {
            AppendWide(out, REPLACEMENT_CHARACTER);
            ++i;
            continue;
        }
        // The lead byte and the trail bytes that fit form one maximal subpart; a break in it
        // costs one replacement character, and the byte that broke it starts afresh.
        size_t j = i + 1;
        bool bComplete = true;
        for (int k = 0; k < nTrail; ++k, ++j)
        {
            if (j >= text.size())
            {
                bComplete = false;
                break;
            }
            const auto b = static_cast<std::uint8_t>(text[j]);
            if (b < (k == 0 ? lo : 0x80) || b > (k == 0 ? hi : 0xBF))
            {
                bComplete = false;
                break;
            }
            c = (c << 6) | (b & 0x3F);
        }
        AppendWide(out, bComplete ? c : REPLACEMENT_CHARACTER);
        i = j;
    }
    return out;
}
