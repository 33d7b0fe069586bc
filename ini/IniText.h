// Trimming helpers shared by the document, its reader and the link-file layout, and the lines the
// writer makes, for text written without a document.
#pragma once

#include <string_view>

// Names and keys lose blanks and tabs; whole lines lose carriage returns and line feeds as well.
inline constexpr std::string_view NAME_BLANKS = " \t";
inline constexpr std::string_view LINE_BLANKS = " \t\r\n";

// The view without the characters of set at its end and at its start. The sets are a few
// characters known where the call is made, so each test is a few comparisons instead of a search
// call: every line read is trimmed at least twice.
constexpr std::string_view TrimView(std::string_view text, std::string_view set) noexcept
{
    auto inSet = [set](char c)
    {
        for (const char s : set)
        {
            if (c == s)
                return true;
        }
        return false;
    };
    std::size_t nBegin = 0, nEnd = text.size();
    while (nEnd > 0 && inSet(text[nEnd - 1]))
        --nEnd;
    while (nBegin < nEnd && inSet(text[nBegin]))
        ++nBegin;
    return text.substr(nBegin, nEnd - nBegin);
}

// Every written line ends so, whatever the system.
inline constexpr std::string_view LINE_END = "\r\n";

// "[name]" and its line end, handed to append piece by piece.
template <typename Append> void AppendSectionLine(Append&& append, std::string_view name)
{
    append("[");
    append(name);
    append("]");
    append(LINE_END);
}

// "key=value" and its line end, handed to append piece by piece.
template <typename Append>
void AppendEntryLine(Append&& append, std::string_view key, std::string_view value)
{
    append(key);
    append("=");
    append(value);
    append(LINE_END);
}
