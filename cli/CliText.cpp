#include "cli/CliText.h"

#include "text/Utf8.h"

std::string PrintableText(std::string_view bytes)
{
    std::u32string text = DecodeUtf8(bytes);
    for (char32_t& c : text)
    {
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
