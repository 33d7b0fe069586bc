// The reader: one pass over the bytes with the shared line syntax. Lines are views into the
// bytes; only stored names and values are copied, once each.
#include "ini/IniDocument.h"

#include "ini/FileBytes.h"
#include "ini/IniLines.h"

// Applies the line rules to whole lines; the current section is its only state.
class IniLineReader
{
public:
    explicit IniLineReader(IniDocument& document) : m_Document(document) {}

    std::size_t ReadLines(std::string_view bytes, bool bAtEnd)
    {
        return m_Splitter.Split(bytes, bAtEnd, [this](const IniLine& line) { ReadLine(line); });
    }

private:
    void ReadLine(const IniLine& line)
    {
        if (line.kind == IniLineKind::Header)
            m_pCurrent = m_Document.FindOrAddTrimmedSection(line.name);
        else if (line.kind == IniLineKind::Entry && m_pCurrent != nullptr)
        {
            // Later lines win; the key keeps its first spelling.
            m_pCurrent->FindOrAddTrimmedEntry(line.name)->m_strValue.assign(line.value);
        }
    }

    IniDocument& m_Document;
    IniLineSplitter m_Splitter;
    IniSection* m_pCurrent = nullptr;
};

void IniDocument::Read(std::string_view bytes)
{
    Clear();
    IniLineReader(*this).ReadLines(bytes, true);
}

bool IniDocument::Load(const std::string& path, std::string* pCause)
{
    // The file is read whole before the document changes, so a failure leaves it as it was.
    std::string bytes;
    if (!ReadFileBytes(path, bytes, pCause))
        return false;
    Read(bytes);
    return true;
}
