/*
 * Turns names and numbers into text that fits the output formats. DotString and XmlText both start
 * from PrintableText, so control characters are already gone when they escape. They can work byte
 * by byte because the characters they escape are ASCII, which never occurs inside a multi-byte
 * UTF-8 sequence.
 */
#include "cli/CliText.h"

#include "text/Utf8.h"

#include <cmath>

std::string PrintableText(std::string_view bytes)
{
    std::u32string text = DecodeUtf8(bytes);
    for (char32_t& c : text)
    {
        // A tab, 0x09, becomes U+2409.
        if (c < 0x20)
            c = 0x2400 + c;
        else if (c == 0x7F)
            c = 0x2421;
    }
    return EncodeUtf8(text);
}

std::string DotString(std::string_view bytes)
{
    std::string quoted = "\"";
    for (const char c : PrintableText(bytes))
    {
        if (c == '&')
            quoted += "&amp;"; // Graphviz reads entities in labels
        else
        {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

std::string XmlText(std::string_view bytes)
{
    std::string escaped;
    for (const char c : PrintableText(bytes))
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string FixedText(double dValue, int nDecimals)
{
    long long nScale = 1;
    for (int i = 0; i < nDecimals; ++i)
        nScale *= 10;
    // Rounds once, on the scaled integer, then splits it: 2.05 with two decimals gives 205, so "2"
    // and "5" padded to "05". The sign is added last, since -0.5 has a whole part of 0 that could
    // not carry it.
    const long long nScaled = std::llround(dValue * static_cast<double>(nScale));
    const unsigned long long nMagnitude = nScaled < 0
                                              ? 0ULL - static_cast<unsigned long long>(nScaled)
                                              : static_cast<unsigned long long>(nScaled);
    std::string text = std::to_string(nMagnitude / static_cast<unsigned long long>(nScale));
    if (nDecimals > 0)
    {
        std::string fraction = std::to_string(nMagnitude % static_cast<unsigned long long>(nScale));
        text += '.' + std::string(static_cast<std::size_t>(nDecimals) - fraction.size(), '0') +
                fraction;
    }
    return nScaled < 0 ? '-' + text : text;
}
