// The writer: sections and entries in their sorted order, each line ended by CR LF, nothing else.
#include "ini/IniDocument.h"

#include "ini/FileBytes.h"
#include "ini/IniText.h"

namespace
{
void ReserveText(std::string& text, std::size_t nSize)
{
    text.reserve(nSize);
}
void ReserveText(ByteBuffer& text, std::size_t nSize)
{
    text.Reserve(nSize);
}
void AppendText(std::string& text, std::string_view part)
{
    text += part;
}
void AppendText(ByteBuffer& text, std::string_view part)
{
    text.Append(part);
}
} // namespace

namespace
{
// Text up to this size goes to the heap, which hands a save the memory of the one before; glibc
// maps anything larger afresh each time anyway.
constexpr std::size_t HEAP_TEXT_BYTES = std::size_t{32} << 20;
} // namespace

std::size_t IniDocument::TextSize() const
{
    std::size_t nSize = 0;
    for (const auto& [name, pSection] : m_Sections)
    {
        nSize += name.size() + 2 + LINE_END.size();
        for (const auto& [key, pEntry] : pSection->Entries())
            nSize +=
                pEntry->GetNameRef().size() + 1 + pEntry->GetValueRef().size() + LINE_END.size();
    }
    return nSize;
}

template <typename Text> void IniDocument::WriteTo(Text& text, std::size_t nSize) const
{
    ReserveText(text, nSize);
    const auto append = [&text](std::string_view part) { AppendText(text, part); };
    for (const auto& [name, pSection] : m_Sections)
    {
        AppendSectionLine(append, name);
        for (const auto& [key, pEntry] : pSection->Entries())
            AppendEntryLine(append, key, pEntry->GetValueRef());
    }
}

std::string IniDocument::Write() const
{
    std::string text;
    WriteTo(text, TextSize());
    return text;
}

bool IniDocument::Save(const std::string& path, std::string* pCause) const
{
    const std::size_t nSize = TextSize();
    if (nSize < HEAP_TEXT_BYTES)
    {
        std::string text;
        WriteTo(text, nSize);
        return ReplaceFileBytes(path, text, pCause);
    }
    ByteBuffer text;
    WriteTo(text, nSize);
    return ReplaceFileBytes(path, text.View(), pCause);
}
