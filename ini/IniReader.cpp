// The reader: one pass over the bytes with the shared line syntax. The document keeps the bytes,
// and names and values are views into them; each section's entries are sorted once at the end.
#include "ini/IniDocument.h"

#include "ini/FileBytes.h"
#include "ini/IniLines.h"
#include "memory/SideBySide.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
// From this many entries in all, the sections are sorted on two threads.
constexpr std::size_t SHARED_SORT_ENTRIES = std::size_t{1} << 15;
// Once this much of a file has arrived, its lines are taken in on a second thread while the rest
// is read.
constexpr std::size_t TAKE_APART_BYTES = std::size_t{1} << 20;
} // namespace

// Applies the line rules to whole lines; the current section is its only state.
class IniLineReader
{
public:
    explicit IniLineReader(IniDocument& document) : m_Document(document) {}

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
        if (nEntries < SHARED_SORT_ENTRIES || sections.size() < 2 || !HasSecondCore())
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
            m_pCurrent = FindOrAddSection(line.name);
        else if (line.kind == IniLineKind::Entry && m_pCurrent != nullptr)
        {
            // Appended in file order; the sort keeps the first spelling and the last value.
            m_pCurrent->m_Entries.m_Sorted.EmplaceBack(line.name, line.value, m_pCurrent);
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
    IniLineSplitter m_Splitter;
    IniSection* m_pCurrent = nullptr;
};

void IniDocument::ReadBuffer(ByteBuffer bytes)
{
    m_Bytes = std::move(bytes);
    IniLineReader(*this).ReadAll(m_Bytes.View());
}

void IniDocument::Read(std::string_view bytes)
{
    ByteBuffer copy; // bytes may view this document's own text
    copy.Append(bytes);
    Clear();
    ReadBuffer(std::move(copy));
}

bool IniDocument::Load(const std::string& path, std::string* pCause)
{
    if (m_Sections.size() == 0 && m_Bytes.Size() == 0 && m_Kept.empty())
        return LoadAsItArrives(path, pCause);
    // The file is read whole before the document changes, so a failure leaves it as it was.
    ByteBuffer bytes;
    if (!ReadFileBytes(path, bytes, pCause))
        return false;
    Clear();
    ReadBuffer(std::move(bytes));
    return true;
}

// An empty document has nothing to keep on a failure but its emptiness, so its lines are read as
// the file arrives: once a file proves large, a second thread takes in its lines while this one
// reads the rest, instead of after.
bool IniDocument::LoadAsItArrives(const std::string& path, std::string* pCause)
{
    struct Arrivals
    {
        std::mutex mutex;
        std::condition_variable more;
        const char* pData = nullptr;
        std::size_t nBytes = 0;
        bool bDone = false;
    } arrivals;
    IniLineReader reader(*this);
    const char* pTaken = nullptr;
    std::size_t nTaken = 0;
    std::exception_ptr pTakeError;
    const auto take = [&]
    {
        try
        {
            std::unique_lock<std::mutex> lock(arrivals.mutex);
            for (std::size_t nSeen = 0;;)
            {
                arrivals.more.wait(lock, [&] { return arrivals.bDone || arrivals.nBytes > nSeen; });
                if (arrivals.bDone || (pTaken != nullptr && arrivals.pData != pTaken))
                    return; // the rest is taken from the whole text
                pTaken = arrivals.pData;
                nSeen = arrivals.nBytes;
                lock.unlock();
                nTaken +=
                    reader.ReadLines(std::string_view(pTaken + nTaken, nSeen - nTaken), false);
                lock.lock();
            }
        }
        catch (...)
        {
            pTakeError = std::current_exception();
        }
    };
    std::thread taker;
    const auto arrived = [&](const char* pData, std::size_t nBytes)
    {
        {
            const std::lock_guard<std::mutex> lock(arrivals.mutex);
            arrivals.pData = pData;
            arrivals.nBytes = nBytes;
        }
        arrivals.more.notify_one();
        if (!taker.joinable() && nBytes >= TAKE_APART_BYTES && HasSecondCore())
        {
            try
            {
                taker = std::thread(take);
            }
            catch (const std::system_error&)
            {
                // No thread to spare: the lines are all taken once the file is in.
            }
        }
    };
    const auto endTaking = [&]
    {
        {
            const std::lock_guard<std::mutex> lock(arrivals.mutex);
            arrivals.bDone = true;
        }
        arrivals.more.notify_one();
        if (taker.joinable())
            taker.join();
    };

    ByteBuffer bytes;
    std::string strCause;
    bool bRead = false;
    try
    {
        bRead = ReadFileBytes(path, bytes, &strCause, arrived);
    }
    catch (...)
    {
        endTaking();
        Clear();
        throw;
    }
    endTaking();
    if (pTakeError)
    {
        Clear();
        std::rethrow_exception(pTakeError);
    }
    if (!bRead)
    {
        Clear();
        if (pCause != nullptr)
            *pCause = std::move(strCause);
        return false;
    }
    if (nTaken > 0 && bytes.Data() != pTaken)
    {
        // The file grew while it was read, and its text was joined elsewhere.
        Clear();
        ReadBuffer(std::move(bytes));
        return true;
    }
    m_Bytes = std::move(bytes);
    reader.ReadLines(m_Bytes.View().substr(nTaken), true);
    reader.Finish();
    return true;
}
