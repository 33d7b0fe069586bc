// Trimming helpers shared by the document, its reader and the link-file layout, and the lines the
// writer makes, for text written without a document.
#pragma once

#include <string_view>

// Names and keys lose blanks and tabs; whole lines lose carriage returns and line feeds as well.
inline constexpr std::string_view NAME_BLANKS = " \t";
inline constexpr std::string_view LINE_BLANKS = " \t\r\n";

// The view without the characters of set at its end and at its start.
constexpr std::string_view TrimView(std::string_view text, std::string_view set) noexcept
{
    const std::size_t nLast = text.find_last_not_of(set);
    if (nLast == std::string_view::npos)
        return text.substr(0, 0);
    return text.substr(0, nLast + 1).substr(text.find_first_not_of(set));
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
