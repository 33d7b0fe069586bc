// The line syntax of INI text, shared by the document's reader and by tools that must say where a
// line stands. Lines end at line feeds, are trimmed of blanks, tabs, CRs and LFs, and are
// classified by the first rule that fits: header, entry, comment, other. Every view points into
// the bytes handed over, so nothing is copied.
#pragma once

#include "ini/IniText.h"
#include "text/FindByte.h"

#include <cstddef>
#include <string_view>

inline constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

enum class IniLineKind
{
    Blank,   // nothing left after trimming
    Header,  // "[" ... "]"
    Entry,   // a key, "=", a value; outside any section the reader skips it
    Comment, // "#" and no "="
    Other    // anything else, every line that starts with "=" among them
};

struct IniLine
{
    std::size_t nNumber = 0; // counted from 1
    IniLineKind kind = IniLineKind::Blank;
    std::string_view text;  // the trimmed line
    std::string_view name;  // a header's section name or an entry's key, trimmed of blanks and tabs
    std::string_view value; // an entry's value: every byte after the first "="
};

// One line without its line feed; its number is left 0.
inline IniLine ClassifyIniLine(std::string_view line)
{
    IniLine result;
    result.text = TrimView(line, LINE_BLANKS);
    const std::string_view text = result.text;
    if (text.empty())
        return result;
    if (text.front() == '[' && text.back() == ']')
    {
        result.kind = IniLineKind::Header;
        result.name = TrimView(text.substr(1, text.size() - 2), NAME_BLANKS);
        return result;
    }
    const std::size_t nEquals = static_cast<std::size_t>(
        FindByte(text.data(), text.data() + text.size(), '=') - text.data());
    if (nEquals == text.size() || nEquals == 0)
    {
        result.kind = text.front() == '#' ? IniLineKind::Comment : IniLineKind::Other;
        return result;
    }
    result.kind = IniLineKind::Entry;
    result.name = TrimView(text.substr(0, nEquals), NAME_BLANKS);
    result.value = text.substr(nEquals + 1);
    return result;
}

// Splits text, whole or in pieces, into numbered lines. A UTF-8 byte-order mark at the very start
// is skipped: common Windows editors write one, and without the skip the first header would not
// be recognised and its whole section lost.
class IniLineSplitter
{
public:
    // Hands every line that ends with a line feed to visit and returns how many bytes that took;
    // the rest is an unfinished line. With bAtEnd the rest is the last line and goes too.
    template <typename Visit> std::size_t Split(std::string_view bytes, bool bAtEnd, Visit&& visit)
    {
        const char* p = bytes.data();
        const char* const pEnd = p + bytes.size();
        while (p < pEnd)
        {
            const char* const pFeed = FindByte(p, pEnd, '\n');
            if (pFeed == pEnd && !bAtEnd)
                break;
            std::string_view line(p, pFeed - p);
            if (m_nLines == 0 && line.substr(0, UTF8_BOM.size()) == UTF8_BOM)
            {
                line.remove_prefix(UTF8_BOM.size());
                m_bBom = true;
            }
            IniLine classified = ClassifyIniLine(line);
            classified.nNumber = ++m_nLines;
            visit(classified);
            p = pFeed != pEnd ? pFeed + 1 : pEnd;
        }
        return static_cast<std::size_t>(p - bytes.data());
    }

    bool StartsWithBom() const { return m_bBom; }

private:
    std::size_t m_nLines = 0;
    bool m_bBom = false;
};
