// The reader: one pass over the bytes, each line classified by the first rule that fits (header,
// entry, comment, other). Lines are views into the bytes; only stored names and values are
// copied, once each.
#include "ini/IniDocument.h"

#include "ini/FileBytes.h"
#include "ini/IniText.h"

#include <cstring>

namespace
{
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
}

// Applies the line rules to whole lines; the current section is its only state.
class IniLineReader
{
public:
    explicit IniLineReader(IniDocument& document) : m_Document(document) {}

    // Reads every line that ends with a line feed and returns how many bytes that took; the
    // rest is an unfinished line. With bAtEnd the rest is the last line and is read too.
    std::size_t ReadLines(std::string_view bytes, bool bAtEnd)
    {
        const char* p = bytes.data();
        const char* const pEnd = p + bytes.size();
        while (p < pEnd)
        {
            const auto* pFeed = static_cast<const char*>(std::memchr(p, '\n', pEnd - p));
            if (pFeed == nullptr && !bAtEnd)
                break;
            const char* pLineEnd = pFeed ? pFeed : pEnd;
            ReadLine(std::string_view(p, pLineEnd - p));
            p = pFeed ? pFeed + 1 : pEnd;
        }
        return static_cast<std::size_t>(p - bytes.data());
    }

private:
    void ReadLine(std::string_view line)
    {
        // Common Windows editors start a UTF-8 file with a byte-order mark; without this skip
        // the first header would not be recognised and its whole section lost.
        if (m_bFirstLine)
        {
            m_bFirstLine = false;
            if (line.substr(0, UTF8_BOM.size()) == UTF8_BOM)
                line.remove_prefix(UTF8_BOM.size());
        }
        line = TrimView(line, LINE_BLANKS);
        if (line.empty())
            return;

        if (line.front() == '[' && line.back() == ']')
        {
            m_pCurrent = m_Document.FindOrAddTrimmedSection(
                TrimView(line.substr(1, line.size() - 2), NAME_BLANKS));
            return;
        }
        const std::size_t nEquals = line.find('=');
        if (nEquals == std::string_view::npos || nEquals == 0 || m_pCurrent == nullptr)
            return; // a comment, another line, or an entry before any header
        IniEntry* pEntry =
            m_pCurrent->FindOrAddTrimmedEntry(TrimView(line.substr(0, nEquals), NAME_BLANKS));
        // Later lines win; the key keeps its first spelling.
        pEntry->m_strValue.assign(line.substr(nEquals + 1));
    }

    IniDocument& m_Document;
    IniSection* m_pCurrent = nullptr;
    bool m_bFirstLine = true;
};

void IniDocument::Read(std::string_view bytes)
{
    Clear();
    IniLineReader(*this).ReadLines(bytes, true);
}

bool IniDocument::Load(const std::string& path)
{
    // Read into a document of its own, so that a failure part way leaves this one untouched.
    IniDocument loaded;
    IniLineReader reader(loaded);
    if (!ReadFilePieces(path, [&reader](std::string_view bytes, bool bAtEnd)
                        { return reader.ReadLines(bytes, bAtEnd); }))
        return false;
    m_Sections.swap(loaded.m_Sections);
    for (const auto& [name, pSection] : m_Sections)
        pSection->m_pDocument = this;
    return true;
}
