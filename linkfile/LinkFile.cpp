#include "linkfile/LinkFile.h"

#include "ini/FileBytes.h"
#include "ini/IniText.h"
#include "memory/LargeBlock.h"
#include "memory/SideBySide.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <type_traits>

namespace
{
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One [Edges] line; a pair with an index outside the maps, and a lone index, add nothing.
void ReadConnections(std::string_view value, int nCount, EdgePairs& pairs)
{
    auto isMap = [nCount](int n) { return n >= 0 && n < nCount; };
    ForEachEdgePair(
        value,
        [&](int nFrom, int nTo)
        {
            if (isMap(nFrom) && isMap(nTo))
                pairs.emplace_back(nFrom, nTo);
        },
        [](int) {});
}

template <typename Visit>
void VisitTextSubtree(long long n, long long nLimit, bool bShorterFirst, Visit& visit)
{
    if (bShorterFirst)
        visit(static_cast<int>(n));
    for (long long c = n * 10; c < n * 10 + 10 && c < nLimit; ++c)
        VisitTextSubtree(c, nLimit, bShorterFirst, visit);
    if (!bShorterFirst)
        visit(static_cast<int>(n));
}

// Visits 0 .. nLimit-1 in the document's order of their decimal forms, so that keys built from
// them are appended to a section rather than searched for. With bShorterFirst a number's text
// is the whole key ("1" < "10"); without it the key goes on with a byte above the digits
// ("10_name" < "1_name").
template <typename Visit> void VisitInTextOrder(int nLimit, bool bShorterFirst, Visit visit)
{
    if (nLimit > 0)
        visit(0); // nothing starts with a 0 but 0 itself
    for (int d = 1; d <= 9 && d < nLimit; ++d)
        VisitTextSubtree(d, nLimit, bShorterFirst, visit);
}

void AppendNumber(std::string& text, int n)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, n);
    text.append(digits, result.ptr);
}

std::string NumberText(int n, std::string_view suffix = {})
{
    std::string text;
    AppendNumber(text, n);
    text += suffix;
    return text;
}
} // namespace

int ReadMapIndex(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        bNegative = text[i++] == '-';
    const long long nLimit = bNegative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long nValue = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        nValue = std::min(nLimit, nValue * 10 + (text[i] - '0'));
    return static_cast<int>(bNegative ? -nValue : nValue);
}

// Lets a reader take every key in one pass instead of looking each index up.
int KeyIndex(std::string_view key, std::string_view suffix)
{
    // The digits are read as they are counted; the document's order ends a key at a zero byte.
    std::size_t nDigits = 0;
    std::uint64_t nValue = 0;
    while (nDigits < key.size() && nDigits <= 10 && key[nDigits] >= '0' && key[nDigits] <= '9')
        nValue = nValue * 10 + static_cast<unsigned>(key[nDigits++] - '0');
    const std::size_t nEnd = nDigits + suffix.size();
    if (nDigits == 0 || nDigits > 10 || (key[0] == '0' && nDigits > 1) || key.size() < nEnd ||
        (key.size() > nEnd && key[nEnd] != '\0'))
        return -1;
    for (std::size_t i = 0; i < suffix.size(); ++i)
    {
        if (NoCaseLess::Fold(static_cast<unsigned char>(key[nDigits + i])) !=
            static_cast<unsigned char>(suffix[i]))
            return -1;
    }
    return nValue > INT_MAX ? -1 : static_cast<int>(nValue);
}

namespace
{
// How many [Edges] lines ahead of the one being read its text is fetched.
constexpr std::size_t LINES_AHEAD = 8;
// From this many [Edges] lines on, the names and the pairs are read on two threads.
constexpr std::size_t SPLIT_LINES = std::size_t{1} << 14;

// Map i's name is the value of its "<i>_name" key; an absent name still takes its place, so that
// names[i] stays the name of map i.
void ReadNames(const IniSection& list, int nCount, MapNames& names, std::vector<int>& absentNames)
{
    names.Resize(static_cast<std::size_t>(nCount));
    std::size_t nNameBytes = 0;
    for (const auto& [key, pEntry] : list.Entries())
        nNameBytes += pEntry->GetValueRef().size();
    names.ReserveText(nNameBytes);
    std::vector<bool> named(static_cast<std::size_t>(nCount), false);
    for (const auto& [key, pEntry] : list.Entries())
    {
        const int i = KeyIndex(key, NAME_KEY_SUFFIX);
        if (i >= 0 && i < nCount)
        {
            // A name ends at a zero byte, as the map lists show it, so that every view of the
            // world and every save agree on it.
            const std::string_view value = pEntry->GetValueRef();
            names.Set(static_cast<std::size_t>(i), value.substr(0, value.find('\0')));
            named[static_cast<std::size_t>(i)] = true;
        }
    }
    for (int i = 0; i < nCount; ++i)
    {
        if (!named[static_cast<std::size_t>(i)])
            absentNames.push_back(i);
    }
}

// The text of each line, so that the section's entries can go before the pairs are read.
using EdgeLines = std::vector<std::string_view, LargeBlockAllocator<std::string_view>>;

// The [Edges] lines in number order from line 0 up to the first gap, which is the order that
// decides the order of every edge list.
EdgeLines NumberLines(const IniSection& edges)
{
    // A run without a gap cannot be longer than the section.
    EdgeLines lines(edges.EntryCount());
    std::vector<bool> present(lines.size(), false);
    for (const auto& [key, pEntry] : edges.Entries())
    {
        const int n = KeyIndex(key, {});
        if (n >= 0 && static_cast<std::size_t>(n) < lines.size())
        {
            lines[static_cast<std::size_t>(n)] = pEntry->GetValueRef();
            present[static_cast<std::size_t>(n)] = true;
        }
    }
    lines.resize(static_cast<std::size_t>(std::find(present.begin(), present.end(), false) -
                                          present.begin()));
    return lines;
}

// Every pair is read before the graph is built, so that each edge list is sized once.
EdgePairs ReadPairs(const EdgeLines& lines, int nCount)
{
    // k pairs on a line take at least 4k - 1 bytes ("1;2;3;4"); pages never used stay free.
    std::size_t nBytes = 0;
    for (const std::string_view line : lines)
        nBytes += line.size();
    EdgePairs pairs;
    pairs.reserve((nBytes + lines.size()) / 4 + 1);
    for (std::size_t n = 0; n < lines.size(); ++n)
    {
        // A large file's text is long out of the cache by now; it is asked for a few lines
        // ahead.
        if (n + LINES_AHEAD < lines.size())
            __builtin_prefetch(lines[n + LINES_AHEAD].data());
        ReadConnections(lines[n], nCount, pairs);
    }
    return pairs;
}

// Document is const IniDocument to leave the document as it is, or IniDocument to consume it: it
// then gives its memory back as soon as its text is read, [List]'s entries once the names are
// out, and the rest before the graph is built.
template <typename Document> LinkFile BuildLinkFile(Document& document)
{
    constexpr bool CONSUME = !std::is_const_v<Document>;
    // Each table is built in the pages the ones freed before it leave.
    const LargeBlockReuse reuse;
    LinkFile file;
    auto* const pList = document.FindSection("List");
    if (pList == nullptr)
    {
        file.status = LinkFileStatus::NoList;
        return file;
    }
    const IniEntry* pCount = pList->FindEntry("Count");
    const int nCount = pCount ? std::max(0, ReadMapIndex(pCount->GetValueRef())) : 0;
    if (nCount > MAX_MAP_COUNT)
    {
        file.status = LinkFileStatus::TooManyMaps;
        return file;
    }
    auto* const pEdges = document.FindSection("Edges");
    file.status = pEdges != nullptr ? LinkFileStatus::Complete : LinkFileStatus::NoEdges;

    // The names and the pairs come from sections apart: a large file's are read on two threads
    // at once. Each thread fills tables of its own and hands them over at its end, as tables side
    // by side would have the two contend for the cache line that holds both.
    const auto readNames = [&]
    {
        MapNames names;
        std::vector<int> absentNames;
        ReadNames(*pList, nCount, names, absentNames);
        file.names = std::move(names);
        file.absentNames = std::move(absentNames);
    };
    const auto clearEntries = [&document](auto* pSection)
    {
        if constexpr (CONSUME)
            document.ClearEntries(pSection);
    };
    EdgePairs pairs;
    const auto readPairs = [&]
    {
        if (pEdges == nullptr)
            return;
        const EdgeLines lines = NumberLines(*pEdges);
        clearEntries(pEdges); // the pairs then take the pages of its entries
        EdgePairs own = ReadPairs(lines, nCount);
        pairs = std::move(own);
    };
    if (pEdges != nullptr && pEdges->EntryCount() >= SPLIT_LINES && HasSecondCore())
    {
        RunSideBySide(readPairs, readNames);
        clearEntries(pList);
    }
    else
    {
        readNames();
        clearEntries(pList); // first, so that the tables of the pairs take its pages
        readPairs();
    }
    if constexpr (CONSUME)
        document.Clear();

    file.pGraph = std::make_unique<SparseGraph>(false);
    file.pGraph->Reserve(nCount);
    for (int i = 0; i < nCount; ++i)
        file.pGraph->AddNode(MapNode(i));
    if (file.status == LinkFileStatus::Complete)
        file.pGraph->AddEdges(std::move(pairs), 1.0);
    return file;
}
} // namespace

LinkFile ReadLinkFile(const IniDocument& document)
{
    return BuildLinkFile(document);
}

LinkFile ReadLinkFile(IniDocument&& document)
{
    return BuildLinkFile(document);
}

namespace
{
// Line numbers go to the maps with connections in ascending index order.
std::vector<int> LineMaps(const SparseGraph& graph)
{
    std::vector<int> lineMaps;
    ActiveNodeIterator it(graph);
    for (const MapNode* pNode = it.Begin(); pNode != nullptr; pNode = it.Next())
    {
        if (!graph.EdgesOf(pNode->GetIndex()).empty())
            lineMaps.push_back(pNode->GetIndex());
    }
    return lineMaps;
}

// The layout's two sections, each in the order a save writes its lines: Out's Section(name) and
// Entry(key, value) receive them, into a document or straight into text.
template <typename Out>
void WriteEdgesSection(const SparseGraph& graph, const std::vector<int>& lineMaps, Out& out)
{
    out.Section("Edges");
    // Each line is written into one buffer, sized for the longest numbers, before it is kept.
    constexpr std::size_t EDGE_TEXT_BYTES = 2 * (sizeof "-2147483648" - 1) + 2;
    std::string text;
    VisitInTextOrder(static_cast<int>(lineMaps.size()), true,
                     [&](int n)
                     {
                         const EdgeList& edges =
                             graph.EdgesOf(lineMaps[static_cast<std::size_t>(n)]);
                         text.resize(edges.size() * EDGE_TEXT_BYTES);
                         char* const pBegin = text.data();
                         char* const pEnd = pBegin + text.size();
                         char* p = pBegin;
                         for (const MapEdge& edge : edges)
                         {
                             if (p != pBegin)
                                 *p++ = ';';
                             p = std::to_chars(p, pEnd, edge.GetFrom()).ptr;
                             *p++ = ';';
                             p = std::to_chars(p, pEnd, edge.GetTo()).ptr;
                         }
                         out.Entry(NumberText(n), std::string_view(pBegin, p));
                     });
}

// Names is a std::vector<std::string> or MapNames.
template <typename Names, typename Out>
void WriteListSection(const SparseGraph& graph, const Names& names, Out& out)
{
    const int nSlots = graph.NodeSlotCount();
    out.Section("List");
    VisitInTextOrder(nSlots, false,
                     [&](int i)
                     {
                         if (graph.GetNode(i).GetIndex() == INVALID_NODE_INDEX)
                             return;
                         const auto nName = static_cast<std::size_t>(i);
                         out.Entry(NumberText(i, NAME_KEY_SUFFIX),
                                   nName < names.size() ? std::string_view(names[nName])
                                                        : std::string_view());
                     });
    out.Entry("Count", NumberText(nSlots));
}

class LayoutDocument
{
public:
    explicit LayoutDocument(IniDocument& document) : m_Document(document) {}
    void Section(std::string_view name)
    {
        m_pSection = m_Document.GetOrAddSection(std::string(name));
    }
    void Entry(std::string key, std::string_view value)
    {
        m_pSection->GetOrAddEntry(std::move(key))->SetValue(std::string(value));
    }

private:
    IniDocument& m_Document;
    IniSection* m_pSection = nullptr;
};

// Lines gathered into pieces of a megabyte before the sink gets them.
class LayoutText
{
public:
    explicit LayoutText(ByteSink& sink)
        : m_Sink(sink), m_pBuffer(std::make_unique_for_overwrite<char[]>(PIECE_BYTES)),
          m_pNext(m_pBuffer.get())
    {
    }
    void Section(std::string_view name)
    {
        AppendSectionLine([this](std::string_view part) { Append(part); }, name);
    }
    void Entry(std::string_view key, std::string_view value)
    {
        AppendEntryLine([this](std::string_view part) { Append(part); }, key, value);
    }
    // False when the sink refused a piece.
    bool Finish()
    {
        Flush();
        return m_bWritten;
    }

private:
    static constexpr std::size_t PIECE_BYTES = std::size_t{1} << 20;

    void Append(std::string_view part)
    {
        if (part.empty())
            return; // an empty name may have no bytes to copy from
        if (part.size() > static_cast<std::size_t>(m_pBuffer.get() + PIECE_BYTES - m_pNext))
        {
            Flush();
            if (part.size() > PIECE_BYTES)
            {
                m_bWritten = m_bWritten && m_Sink.Write(part);
                return;
            }
        }
        std::memcpy(m_pNext, part.data(), part.size());
        m_pNext += part.size();
    }
    void Flush()
    {
        const std::string_view piece(m_pBuffer.get(),
                                     static_cast<std::size_t>(m_pNext - m_pBuffer.get()));
        if (!piece.empty())
            m_bWritten = m_bWritten && m_Sink.Write(piece);
        m_pNext = m_pBuffer.get();
    }

    ByteSink& m_Sink;
    std::unique_ptr<char[]> m_pBuffer;
    char* m_pNext;
    bool m_bWritten = true;
};

// The document sorts what it is given, so the sections go in the order that fills it fastest,
// the line table made before anything else.
template <typename Names>
void WriteLayoutDocument(const SparseGraph& graph, const Names& names, IniDocument& document)
{
    const std::vector<int> lineMaps = LineMaps(graph);
    LayoutDocument out(document);
    WriteListSection(graph, names, out);
    WriteEdgesSection(graph, lineMaps, out);
}

template <typename Names>
bool WriteLayoutText(const SparseGraph& graph, const Names& names, ByteSink& sink)
{
    LayoutText text(sink);
    WriteEdgesSection(graph, LineMaps(graph), text);
    WriteListSection(graph, names, text);
    return text.Finish();
}
} // namespace

void WriteLinkFile(const SparseGraph& graph, const std::vector<std::string>& names,
                   IniDocument& document)
{
    WriteLayoutDocument(graph, names, document);
}

void WriteLinkFile(const SparseGraph& graph, const MapNames& names, IniDocument& document)
{
    WriteLayoutDocument(graph, names, document);
}

bool WriteLinkFileText(const SparseGraph& graph, const std::vector<std::string>& names,
                       ByteSink& sink)
{
    return WriteLayoutText(graph, names, sink);
}

bool WriteLinkFileText(const SparseGraph& graph, const MapNames& names, ByteSink& sink)
{
    return WriteLayoutText(graph, names, sink);
}

bool SaveLinkFile(const SparseGraph& graph, const MapNames& names, const std::string& path,
                  std::string* pCause)
{
    return ReplaceFileBytes(
        path, [&](ByteSink& sink) { return WriteLayoutText(graph, names, sink); }, pCause);
}
