// The reader: one pass over the bytes with the shared line syntax. The document keeps the bytes,
// and names and values are views into them; each section's entries are sorted once at the end.
#include "ini/IniDocument.h"

#include "ini/FileBytes.h"
#include "ini/IniLines.h"
#include "parallel/FollowingThread.h"
#include "parallel/SideBySide.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

// Applies the line rules to whole lines; the current section is its only state.
class IniLineReader
{
public:
    IniLineReader(IniDocument& document, IniSectionFilter wanted)
        : m_Document(document), m_Wanted(wanted)
    {
    }

    void ReadAll(std::string_view bytes)
    {
        ReadLines(bytes, true);
        Finish();
    }
    // Reads the lines bytes ends; with bAtEnd the rest is the last line. Returns how many bytes
    // that took. The bytes must stay until the document is cleared.
    std::size_t ReadLines(std::string_view bytes, bool bAtEnd)
    {
        return m_Splitter.Split(bytes, bAtEnd, [this](const IniLine& line) { ReadLine(line); });
    }
    void Finish() { SortSections(); }

private:
    // Sections sort apart from each other: a large file's are shared out between two threads,
    // the largest first, each to the one with fewer entries so far.
    void SortSections()
    {
        std::vector<IniSection*> sections;
        std::size_t nEntries = 0;
        for (auto* pStorage :
             {&m_Document.m_Sections.m_Sorted, &m_Document.m_Sections.m_LateStorage})
        {
            for (std::size_t i = 0; i < pStorage->Size(); ++i)
            {
                sections.push_back(&(*pStorage)[i]);
                nEntries += sections.back()->EntryCount();
            }
        }
        const auto sortAll = [](const std::vector<IniSection*>& some)
        {
            for (IniSection* pSection : some)
                pSection->SortReadEntries();
        };
        if (sections.size() < 2 || !WorthASecondThread(SideJob::SortSections, nEntries))
        {
            sortAll(sections);
            return;
        }
        std::sort(sections.begin(), sections.end(),
                  [](const IniSection* a, const IniSection* b)
                  { return a->EntryCount() > b->EntryCount(); });
        std::vector<IniSection*> shares[2];
        std::size_t nShared[2] = {0, 0};
        for (IniSection* pSection : sections)
        {
            const int nShare = nShared[0] <= nShared[1] ? 0 : 1;
            shares[nShare].push_back(pSection);
            nShared[nShare] += pSection->EntryCount();
        }
        RunSideBySide([&] { sortAll(shares[1]); }, [&] { sortAll(shares[0]); });
    }

    void ReadLine(const IniLine& line)
    {
        if (line.kind == IniLineKind::Header)
        {
            m_pCurrent =
                m_Wanted == nullptr || m_Wanted(line.name) ? FindOrAddSection(line.name) : nullptr;
            m_pLast = nullptr;
        }
        else if (line.kind == IniLineKind::Entry && m_pCurrent != nullptr)
        {
            // A key written again at once changes the value only, so that a run of one key takes
            // no memory per line.
            if (m_pLast != nullptr && m_pLast->GetNameRef() == line.name)
                m_pLast->SetValueView(line.value);
            else
            {
                // Appended in file order; the sort keeps the first spelling and the last value.
                m_pLast =
                    &m_pCurrent->m_Entries.m_Sorted.EmplaceBack(line.name, line.value, m_pCurrent);
            }
        }
    }

    // The name views the document's own bytes, so nothing is copied.
    IniSection* FindOrAddSection(std::string_view name)
    {
        IniDocument* pDocument = &m_Document;
        return m_Document.m_Sections.FindOrAdd(
            name,
            [pDocument](StableVector<IniSection>& storage, std::string_view trimmed) -> IniSection&
            { return storage.EmplaceBack(trimmed, pDocument); });
    }

    IniDocument& m_Document;
    IniSectionFilter m_Wanted;
    IniLineSplitter m_Splitter;
    IniSection* m_pCurrent = nullptr;
    IniEntry* m_pLast = nullptr; // the current section's last entry read
};

void IniDocument::ReadBuffer(ByteBuffer bytes, IniSectionFilter wanted)
{
    m_Bytes = std::move(bytes);
    IniLineReader(*this, wanted).ReadAll(m_Bytes.View());
}

void IniDocument::Read(std::string_view bytes)
{
    ByteBuffer copy; // bytes may view this document's own text
    copy.Append(bytes);
    Clear();
    ReadBuffer(std::move(copy));
}

bool IniDocument::Load(const std::string& path, std::string* pCause, IniSectionFilter wanted)
{
    if (m_Sections.size() == 0 && m_Bytes.Size() == 0 && m_Kept.empty())
        return LoadAsItArrives(path, pCause, wanted);
    // The file is read whole before the document changes, so a failure leaves it as it was.
    ByteBuffer bytes;
    if (!ReadFileBytes(path, bytes, pCause))
        return false;
    Clear();
    ReadBuffer(std::move(bytes), wanted);
    return true;
}

// An empty document has nothing to keep on a failure but its emptiness, so its lines are read as
// the file arrives: once a file proves large, a second thread takes in its lines while this one
// reads the rest, instead of after.
bool IniDocument::LoadAsItArrives(const std::string& path, std::string* pCause,
                                  IniSectionFilter wanted)
{
    // The read's buffer outlives the thread that reads it: a read that throws leaves it to the
    // end of this function, after the thread has stopped.
    ByteBuffer bytes;
    IniLineReader reader(*this, wanted);

    // Takes in the lines already whole on the thread, up to what has arrived.
    class LinesBeside final : public ByteArrivals
    {
    public:
        explicit LinesBeside(IniLineReader& reader)
            : m_Reader(reader),
              m_Thread(
                  [this](std::size_t nReady) {
                      m_nTaken += m_Reader.ReadLines(
                          std::string_view(m_pData + m_nTaken, nReady - m_nTaken), false);
                  })
        {
        }
        void Arrived(const char* pData, std::size_t nBytes) override
        {
            if (!m_bTried && WorthASecondThread(SideJob::ReadLines, nBytes))
            {
                m_bTried = true;
                m_pData = pData;
                // Without a thread to spare, the lines are all taken once the file is in.
                m_Thread.Start();
            }
            m_Thread.Offer(nBytes);
        }
        void Close(bool bKept) override
        {
            m_Thread.Stop();
            m_bKept = bKept;
        }
        // Once closed or stopped: how many of the bytes the lines taken came from, and whether
        // those bytes are still the first of the file's.
        std::size_t Taken() const { return m_nTaken; }
        bool Kept() const { return m_bKept; }
        FollowingThread& Thread() { return m_Thread; }

    private:
        IniLineReader& m_Reader;
        FollowingThread m_Thread;
        const char* m_pData = nullptr;
        std::size_t m_nTaken = 0;
        bool m_bTried = false;
        bool m_bKept = true;
    } beside(reader);

    std::string strCause;
    bool bRead = false;
    try
    {
        bRead = ReadFileBytes(path, bytes, &strCause, beside);
    }
    catch (...)
    {
        beside.Thread().Stop();
        Clear();
        throw;
    }
    beside.Thread().Stop();
    if (const std::exception_ptr pError = beside.Thread().Error())
    {
        Clear();
        std::rethrow_exception(pError);
    }
    if (!bRead)
    {
        Clear();
        if (pCause != nullptr)
            *pCause = std::move(strCause);
        return false;
    }
    if (!beside.Kept())
    {
        // The file grew while it was read, and its text was joined elsewhere.
        Clear();
        ReadBuffer(std::move(bytes), wanted);
        return true;
    }
    m_Bytes = std::move(bytes);
    reader.ReadLines(m_Bytes.View().substr(beside.Taken()), true);
    reader.Finish();
    return true;
}
