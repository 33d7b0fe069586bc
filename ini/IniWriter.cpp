// The writer: sections and entries in their sorted order, each line ended by CR LF, nothing else.
#include "ini/IniDocument.h"

#include "ini/FileBytes.h"

std::string IniDocument::Write() const
{
    constexpr std::string_view LINE_END = "\r\n";
    std::size_t nSize = 0;
    for (const auto& [name, pSection] : m_Sections)
    {
        nSize += name.size() + 2 + LINE_END.size();
        for (const auto& [key, pEntry] : pSection->Entries())
            nSize +=
                pEntry->GetNameRef().size() + 1 + pEntry->GetValueRef().size() + LINE_END.size();
    }

    std::string text;
    text.reserve(nSize);
    for (const auto& [name, pSection] : m_Sections)
    {
        text += '[';
        text += name;
        text += ']';
        text += LINE_END;
        for (const auto& [key, pEntry] : pSection->Entries())
        {
            text += key;
            text += '=';
            text += pEntry->GetValueRef();
            text += LINE_END;
        }
    }
    return text;
}

bool IniDocument::Save(const std::string& path, std::string* pCause) const
{
    return ReplaceFileBytes(path, Write(), pCause);
}
