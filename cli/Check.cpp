/*
 * Checks the bytes of a link file and words what it finds as lines of text. CheckLinkFile parses
 * the bytes into an IniDocument, and LineMap splits the same bytes again, since the line numbers
 * come from that second pass. CheckList, CheckEdges and CheckGroups then compare the sections with
 * the LinkFile read from the document, looking up lines in the LineMap. All of them add to one
 * Findings object, which keeps a bounded number of texts per kind and sorts them at the end. A
 * missing [List] or too large a Count ends the check early, with the findings gathered so far.
 */
#include "cli/Check.h"

#include "cli/CliText.h"
#include "ini/IniDocument.h"
#include "ini/IniLines.h"
#include "linkfile/LinkFile.h"
#include "text/Utf8.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <deque>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace
{
// Groups listed by their lowest map before the rest are only counted.
constexpr std::size_t MAX_GROUPS_LISTED = 10;

// What a finding is about. A file can hold millions of one kind (a pair repeated over and over),
// so only the first few of each kind are kept and the rest counted.
enum class FindingKind
{
    Bom,
    EntryOutside,
    OtherLine,
    KeyRepeated,
    SectionUnknown,
    ListMissing,
    EdgesMissing,
    CountMissing,
    CountNotPlain,
    CountTooLarge,
    ListKeyUnknown,
    NameBeyondCount,
    NameNotUtf8,
    NameAbsent,
    EdgesKeyUnknown,
    EdgesLineUnread,
    PairMissingMap,
    LoneIndex,
    PairRepeated,
    ConnectionOneSided,
    Unconnected,
    Groups,
    // Not a kind of finding: its value sizes the array of kinds in Findings, so it has to stay
    // last.
    Count
};

// Findings in the order they are printed: those with a line first, in line order, then those
// without; findings of one line in the order they were found. Memory is bounded by the number of
// kinds, not by the findings.
class Findings
{
public:
    // Findings shown of one kind; the rest are only counted.
    static constexpr std::size_t MAX_SHOWN_PER_KIND = 20;

    // nLine 0: the finding has no line. text is a string or a function making one, called only
    // for a finding that is shown.
    template <typename Text> void Add(FindingKind kind, std::size_t nLine, Text&& text)
    {
        // The order number is used up even when the finding is only counted, so later findings of
        // the same line still sort after it.
        AddAt(kind, nLine, m_nNextOrder++, std::forward<Text>(text));
    }

    // Orders nFirst to nFirst + nCount - 1 for findings that are placed by AddAt.
    std::uint64_t ReserveOrders(std::uint64_t nCount)
    {
        // Add goes on after the reserved block, so whatever is added later on the same line sorts
        // behind every number in the block.
        const std::uint64_t nFirst = m_nNextOrder;
        m_nNextOrder += nCount;
        return nFirst;
    }

    // Counts the finding first, then keeps it only if it belongs among the first
    // MAX_SHOWN_PER_KIND of its kind by position. Findings may therefore arrive in any line order,
    // and the text of one that is turned away is not built.
    template <typename Text>
    void AddAt(FindingKind kind, std::size_t nLine, std::uint64_t nOrder, Text&& text)
    {
        Kind& shown = m_Kinds[static_cast<std::size_t>(kind)];
        ++shown.nFound;
        const Position position{nLine == 0 ? SIZE_MAX : nLine, nOrder};
        if (shown.findings.size() == MAX_SHOWN_PER_KIND)
        {
            if (!(position < shown.findings.front().position))
                return;
            // pop_heap only moves the top to the end of the vector; pop_back then removes it.
            std::pop_heap(shown.findings.begin(), shown.findings.end());
            shown.findings.pop_back();
        }
        shown.findings.push_back({position, MakeText(std::forward<Text>(text))});
        std::push_heap(shown.findings.begin(), shown.findings.end());
    }

    // Merges the kinds into one list in printing order. The texts are moved out and the heaps end
    // up sorted, so it is meant to be called once, after the last Add.
    std::vector<std::string> Texts()
    {
        struct Placed
        {
            Position position;
            std::size_t nKind;
            // Marks the finding after which the count of the hidden ones of its kind is printed.
            bool bLastShown;
            std::string strText;
        };
        std::vector<Placed> placed;
        for (std::size_t k = 0; k < m_Kinds.size(); ++k)
        {
            auto& findings = m_Kinds[k].findings;
            // Needs the heap order that AddAt keeps, and leaves the findings ascending, so the
            // last index is the one printed last of its kind.
            std::sort_heap(findings.begin(), findings.end());
            for (std::size_t i = 0; i < findings.size(); ++i)
                placed.push_back({findings[i].position, k, i + 1 == findings.size(),
                                  std::move(findings[i].strText)});
        }
        // std::sort does not keep the order of equals, which is harmless as long as no two
        // findings share both line and order number.
        std::sort(placed.begin(), placed.end(),
                  [](const Placed& a, const Placed& b) { return a.position < b.position; });
        std::vector<std::string> texts;
        texts.reserve(placed.size());
        for (Placed& finding : placed)
        {
            texts.push_back(finding.position.nLine == SIZE_MAX
                                ? std::move(finding.strText)
                                : "line " + std::to_string(finding.position.nLine) + ": " +
                                      finding.strText);
            // The count includes the findings that were not kept: 25 found gives 20 texts, and
            // "... and 5 more like this" right after the twentieth.
            const std::size_t nFound = m_Kinds[finding.nKind].nFound;
            if (finding.bLastShown && nFound > MAX_SHOWN_PER_KIND)
                texts.push_back("... and " + std::to_string(nFound - MAX_SHOWN_PER_KIND) +
                                " more like this");
        }
        return texts;
    }

private:
    // Where a finding is printed: by line, and within one line by order number.
    struct Position
    {
        std::size_t nLine; // SIZE_MAX for none, so that those come last
        std::uint64_t nOrder;
        bool operator<(const Position& other) const
        {
            return nLine != other.nLine ? nLine < other.nLine : nOrder < other.nOrder;
        }
    };
    struct Finding
    {
        Position position;
        std::string strText;
        // Compares positions alone, so that the heap functions put the finding printed last on
        // top.
        bool operator<(const Finding& other) const { return position < other.position; }
    };
    // Kept as a heap whose top is the finding that would be printed last.
    struct Kind
    {
        // All findings of the kind, shown or not; the vector holds at most MAX_SHOWN_PER_KIND of
        // them.
        std::size_t nFound = 0;
        std::vector<Finding> findings;
    };

    // Two overloads let Add take either form: strings and literals come here, while the
    // constrained template below accepts only what can be called to give a string.
    static std::string MakeText(std::string strText) { return strText; }
    template <typename Make>
    requires std::is_invocable_r_v<std::string, Make>
    static std::string MakeText(Make&& make) { return make(); }

    // Indexed by the value of the FindingKind.
    std::array<Kind, static_cast<std::size_t>(FindingKind::Count)> m_Kinds;
    std::uint64_t m_nNextOrder = 0;
};

std::string Quoted(std::string_view text)
{
    // Appended rather than added to a literal, which GCC 12 wrongly warns about (-Wrestrict).
    std::string quoted = "\"";
    // PrintableText is applied before the quotes go on, because names and values come straight
    // from the file.
    quoted += PrintableText(text);
    quoted += '"';
    return quoted;
}

// True for digits alone without a leading zero: "0" and "12" pass, while "", "007", "+5" and "-1"
// do not. The length is not limited, so a text that passes may still be too large for an int.
bool IsPlainDecimal(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos &&
           (text[0] != '0' || text.size() == 1);
}

// Where the document's sections and entries were written. An entry's line is that of the value
// that counts, the last one.
class LineMap
{
public:
    // The bytes must be those the document was read from, as each header and entry is looked up in
    // it by name. The maps are keyed by pointers into the document, which therefore has to outlive
    // this object unchanged. Findings that need only the lines themselves are reported on the way.
    LineMap(std::string_view bytes, const IniDocument& document, Findings& findings)
    {
        IniLineSplitter splitter;
        // Null until the first header, which is how MapEntry recognises an entry outside any
        // section.
        const IniSection* pCurrent = nullptr;
        splitter.Split(bytes, true,
                       [&](const IniLine& line)
                       {
                           if (line.nNumber == 1 && splitter.StartsWithBom())
                               findings.Add(FindingKind::Bom, 1,
                                            "the file starts with a UTF-8 byte-order mark "
                                            "(skipped)");
                           if (line.kind == IniLineKind::Header)
                           {
                               pCurrent = document.FindSection(std::string(line.name));
                               // try_emplace leaves an existing line alone, so a section whose
                               // header is written again keeps the line of its first one.
                               m_Headers.try_emplace(pCurrent, line.nNumber);
                           }
                           else if (line.kind == IniLineKind::Entry)
                               MapEntry(line, pCurrent, findings);
                           else if (line.kind == IniLineKind::Other)
                               findings.Add(FindingKind::OtherLine, line.nNumber,
                                            "neither a section header, an entry nor "
                                            "a comment (ignored)");
                       });
    }

    // Gives 0 for a section without a known header, which Findings takes as no line; EntryLine
    // does the same for entries.
    std::size_t HeaderLine(const IniSection* pSection) const
    {
        const auto it = m_Headers.find(pSection);
        return it == m_Headers.end() ? 0 : it->second;
    }
    std::size_t EntryLine(const IniEntry* pEntry) const
    {
        const auto it = m_Entries.find(pEntry);
        return it == m_Entries.end() ? 0 : it->second;
    }

private:
    void MapEntry(const IniLine& line, const IniSection* pSection, Findings& findings)
    {
        if (pSection == nullptr)
        {
            findings.Add(
                FindingKind::EntryOutside, line.nNumber,
                [&]()
                { return "entry " + Quoted(line.name) + " before any section header (ignored)"; });
            return;
        }
        const IniEntry* pEntry = pSection->FindEntry(std::string(line.name));
        const auto [it, bNew] = m_Entries.try_emplace(pEntry, line.nNumber);
        if (!bNew)
        {
            findings.Add(FindingKind::KeyRepeated, line.nNumber,
                         [&, nEarlier = it->second]()
                         {
                             return "key " + Quoted(line.name) + " in [" +
                                    PrintableText(pSection->GetNameRef()) + "] repeats line " +
                                    std::to_string(nEarlier) + ", whose value is lost";
                         });
            // Moved on only after the finding was added, since its text names the earlier line.
            it->second = line.nNumber;
        }
    }

    std::unordered_map<const IniSection*, std::size_t> m_Headers; // the first header
    std::unordered_map<const IniEntry*, std::size_t> m_Entries;
};

// One finding per run of consecutive maps; text(first, last) words it.
template <typename Text>
void AddRuns(Findings& findings, FindingKind kind, const std::vector<int>& maps, Text text)
{
    // The maps must be ascending without duplicates, or runs fall apart. For 3, 4, 5, 9 the text
    // is asked for (3, 5) and then for (9, 9). An empty list adds nothing.
    for (std::size_t i = 0; i < maps.size();)
    {
        std::size_t j = i + 1;
        while (j < maps.size() && maps[j] == maps[j - 1] + 1)
            ++j;
        findings.Add(kind, 0, [&]() { return text(maps[i], maps[j - 1]); });
        i = j;
    }
}

std::string Maps(int nFirst, int nLast)
{
    return nFirst == nLast ? "map " + std::to_string(nFirst)
                           : "maps " + std::to_string(nFirst) + " to " + std::to_string(nLast);
}

// Goes through the keys of [List] in the document, then reports the maps for which ReadLinkFile
// found no name. It needs a file whose graph was built, as the number of maps is taken from there.
void CheckList(const IniSection& list, const LinkFile& file, const LineMap& lines,
               Findings& findings)
{
    const int nCount = file.pGraph->NodeSlotCount();
    const IniEntry* pCount = list.FindEntry("Count");
    for (const auto& [key, pEntry] : list.Entries())
    {
        // Compared by entry, not by spelling, so the key that FindEntry took for Count is skipped
        // however it is written.
        if (pEntry.get() == pCount)
            continue;
        const std::size_t nLine = lines.EntryLine(pEntry.get());
        // A negative index means the key does not have the form <index>_name. The tests below go
        // from key to range to value, so a key gets at most one finding. Invalid UTF-8 is
        // recognised by SanitizeUtf8 changing the text.
        const int i = KeyIndex(key, NAME_KEY_SUFFIX);
        if (i < 0)
            findings.Add(FindingKind::ListKeyUnknown, nLine,
                         "key " + Quoted(key) +
                             " in [List] is neither Count nor a plain decimal index "
                             "followed by _name (ignored)");
        else if (i >= nCount)
            findings.Add(FindingKind::NameBeyondCount, nLine,
                         Quoted(key) + " names no map: Count is " + std::to_string(nCount) +
                             " (ignored)");
        else if (SanitizeUtf8(pEntry->GetValueRef()) != pEntry->GetValueRef())
            findings.Add(FindingKind::NameNotUtf8, nLine,
                         "the name of map " + std::to_string(i) +
                             " is not valid UTF-8 (shown with U+FFFD)");
    }
    AddRuns(findings, FindingKind::NameAbsent, file.absentNames,
            [](int nFirst, int nLast)
            {
                return Maps(nFirst, nLast) + (nFirst == nLast ? " has" : " have") +
                       " no <index>_name key (empty name)";
            });
}

// Works in three steps: find which numbered lines are read at all, collect the pairs of those
// lines while reporting repeats and bad indices, then look for pairs whose mirror image is not
// listed. nCount is the number of maps, so valid indices run from 0 to nCount - 1.
void CheckEdges(const IniSection& edges, int nCount, const LineMap& lines, Findings& findings)
{
    // Lines are read from 0 up to the first number that is absent.
    std::vector<const IniEntry*> numbered(edges.EntryCount(), nullptr);
    // Entries that are not read because a lower number is absent.
    std::vector<std::pair<int, const IniEntry*>> beyond;
    for (const auto& [key, pEntry] : edges.Entries())
    {
        // With an empty suffix the whole key has to be the number. The vector has one slot per
        // entry: were a number to lie past its end, the remaining entries would be too few to fill
        // all the slots, so there must be a gap before it.
        const int n = KeyIndex(key, {});
        if (n < 0)
            findings.Add(FindingKind::EdgesKeyUnknown, lines.EntryLine(pEntry.get()),
                         "key " + Quoted(key) +
                             " in [Edges] is not a plain decimal line number (ignored)");
        else if (static_cast<std::size_t>(n) < numbered.size())
            numbered[static_cast<std::size_t>(n)] = pEntry.get();
        else
            beyond.emplace_back(n, pEntry.get());
    }
    const auto nGap = static_cast<std::size_t>(
        std::find(numbered.begin(), numbered.end(), nullptr) - numbered.begin());
    // Numbers that fit the vector but lie behind the gap join those that did not fit.
    for (std::size_t n = nGap; n < numbered.size(); ++n)
    {
        if (numbered[n] != nullptr)
            beyond.emplace_back(static_cast<int>(n), numbered[n]);
    }
    for (const auto& [n, pEntry] : beyond)
        findings.Add(FindingKind::EdgesLineUnread, lines.EntryLine(pEntry),
                     "[Edges] line " + std::to_string(n) + " comes after the missing line " +
                         std::to_string(nGap) + " and is never read");

    // Pairs are sorted rather than hashed: a million maps list three million of them. Repeats are
    // folded away whenever the list doubles, so that it stays as long as the world's connections
    // however often a file repeats them. Findings about pairs carry their reading order, so that
    // those of one line keep it; connections listed one way only follow the rest of their line.
    auto isMap = [nCount](int n) { return n >= 0 && n < nCount; };
    // Kept to 16 bytes, with 32-bit order and line, because there may be millions of them.
    struct Listed
    {
        std::uint64_t nKey;   // from in the upper half, to in the lower
        std::uint32_t nOrder; // an input of at most MAX_LINK_FILE_BYTES has fewer pairs and lines
        std::uint32_t nLine;
    };
    // The casts through 32 bits keep a negative index from spilling into the other half, and
    // pairText turns both halves back into int. Pair 3;5 has 3 in the upper half and 5 in the
    // lower.
    auto pairKey = [](int a, int b)
    { return std::uint64_t{static_cast<std::uint32_t>(a)} << 32 | static_cast<std::uint32_t>(b); };
    auto pairText = [](std::uint64_t nKey)
    {
        return std::to_string(static_cast<int>(nKey >> 32)) + ";" +
               std::to_string(static_cast<int>(nKey & 0xFFFFFFFFu));
    };
    // Two blocks of 2^32 numbers are reserved: the first for what is found while reading, the
    // second for one-sided connections. Adding ORDERS thus places the latter behind everything
    // else on their line.
    constexpr std::uint64_t ORDERS = std::uint64_t{1} << 32;
    const std::uint64_t nFirstOrder = findings.ReserveOrders(2 * ORDERS);
    std::vector<Listed> listed;
    // Length of the list after the last fold, from which the next fold is timed.
    std::size_t nFolded = 0;
    // Sorts by pair and keeps only the first listing of each, reporting the others.
    auto fold = [&]()
    {
        // Among equal pairs the lowest reading order comes first. Pairs kept by an earlier fold
        // have lower numbers than those added since, so the first listing survives however many
        // folds follow.
        std::sort(listed.begin(), listed.end(),
                  [](const Listed& a, const Listed& b)
                  { return a.nKey != b.nKey ? a.nKey < b.nKey : a.nOrder < b.nOrder; });
        std::size_t nKept = 0;
        for (std::size_t i = 0; i < listed.size(); ++i)
        {
            const Listed pair = listed[i];
            // Equal pairs are neighbours now, so comparing with the last one kept is enough. nKept
            // does not pass i, so the list can be compacted in place without overwriting a pair
            // still to be read.
            if (nKept == 0 || listed[nKept - 1].nKey != pair.nKey)
            {
                listed[nKept++] = pair;
                continue;
            }
            const std::size_t nFirstLine = listed[nKept - 1].nLine;
            findings.AddAt(FindingKind::PairRepeated, pair.nLine, nFirstOrder + pair.nOrder,
                           [&]()
                           {
                               return "pair " + pairText(pair.nKey) +
                                      (nFirstLine == pair.nLine
                                           ? std::string(" appears twice in this line")
                                           : " repeats line " + std::to_string(nFirstLine));
                           });
        }
        listed.resize(nKept);
        nFolded = nKept;
    };
    // Counts pairs and lone indices together, including pairs that are skipped, so the findings of
    // one line come out in the order they are written.
    std::uint32_t nOrder = 0;
    for (std::size_t n = 0; n < nGap; ++n)
    {
        const auto nLine = static_cast<std::uint32_t>(lines.EntryLine(numbered[n]));
        ForEachEdgePair(
            numbered[n]->GetValueRef(),
            [&](int a, int b)
            {
                const std::uint32_t nPairOrder = nOrder++;
                if (isMap(a) && isMap(b))
                {
                    // Folding waits for at least 1,048,576 pairs, and after that for twice what
                    // the last fold left: with 900,000 left, the next comes at 1,800,000. The
                    // growing distance keeps the total cost of sorting low, while repeats cannot
                    // pile up without limit.
                    if (listed.size() >= std::max<std::size_t>(2 * nFolded, 1 << 20))
                        fold();
                    listed.push_back({pairKey(a, b), nPairOrder, nLine});
                    return;
                }
                findings.AddAt(FindingKind::PairMissingMap, nLine, nFirstOrder + nPairOrder,
                               [&]()
                               {
                                   // A pair of one missing map with itself, such as 9;9 in a world
                                   // of five maps, is worded as a single map. Otherwise the map
                                   // named is whichever of the two does not exist.
                                   const std::string strMissing =
                                       !isMap(a) && !isMap(b) && a != b
                                           ? "maps " + std::to_string(a) + " and " +
                                                 std::to_string(b) + ", which do not exist"
                                           : "map " + std::to_string(isMap(a) ? b : a) +
                                                 ", which does not exist";
                                   return "pair " + pairText(pairKey(a, b)) + " names " +
                                          strMissing + " (skipped)";
                               });
            },
            [&](int nLone)
            {
                findings.AddAt(
                    FindingKind::LoneIndex, nLine, nFirstOrder + nOrder++,
                    [&]()
                    { return "lone index " + std::to_string(nLone) + " at the end (ignored)"; });
            });
    }
    // Also needed when no fold ran before: the binary search below relies on the order by pair,
    // and a repeat left in the list would report its one-sided connection twice.
    fold();

    // Compares keys alone, so the zeros given for order and line play no part. This agrees with
    // fold's order, which sorts by key first.
    auto isListed = [&listed](std::uint64_t nKey)
    {
        return std::binary_search(listed.begin(), listed.end(), Listed{nKey, 0, 0},
                                  [](const Listed& a, const Listed& b) { return a.nKey < b.nKey; });
    };
    for (const Listed& pair : listed)
    {
        // Swaps the halves, turning 3;5 into 5;3. A map paired with itself is its own mirror and
        // is left out.
        const std::uint64_t nMirror = pair.nKey >> 32 | pair.nKey << 32;
        if (nMirror != pair.nKey && !isListed(nMirror))
        {
            // Reported on the line of the pair's first listing, the one that fold kept.
            findings.AddAt(
                FindingKind::ConnectionOneSided, pair.nLine, nFirstOrder + ORDERS + pair.nOrder,
                [&]()
                {
                    const std::string strFrom = std::to_string(static_cast<int>(pair.nKey >> 32));
                    const std::string strTo =
                        std::to_string(static_cast<int>(pair.nKey & 0xFFFFFFFFu));
                    return "connection " + strFrom + "-" + strTo + " is listed under map " +
                           strFrom + " but not under map " + strTo;
                });
        }
    }
}

// The editor can never connect map 0, so an unconnected map 0 is no finding and no group.
void CheckGroups(const SparseGraph& graph, Findings& findings)
{
    const int nCount = graph.NodeSlotCount();
    std::vector<int> unconnected;
    for (int i = 1; i < nCount; ++i)
    {
        if (graph.EdgesOf(i).empty())
            unconnected.push_back(i);
    }
    AddRuns(
        findings, FindingKind::Unconnected, unconnected,
        [](int nFirst, int nLast)
        { return Maps(nFirst, nLast) + (nFirst == nLast ? " has" : " have") + " no connection"; });

    // A breadth-first search from every map not reached yet gives the groups. It relies on EdgesOf
    // giving a connection at both of its ends, as otherwise one group could be counted as several.
    std::vector<bool> reached(static_cast<std::size_t>(nCount), false);
    std::vector<int> lowest; // the lowest map of every group
    std::deque<int> queue;
    for (int i = 0; i < nCount; ++i)
    {
        // Map 0 is passed over only while it has no connection; once it has one, it starts a group
        // like any other map.
        if (reached[static_cast<std::size_t>(i)] || (i == 0 && graph.EdgesOf(0).empty()))
            continue;
        // Starts are tried in ascending order, so the first map met of a group is its lowest. An
        // unconnected map other than 0 counts as a group of its own.
        lowest.push_back(i);
        reached[static_cast<std::size_t>(i)] = true;
        queue.push_back(i);
        while (!queue.empty())
        {
            const int nMap = queue.front();
            queue.pop_front();
            for (const MapEdge& edge : graph.EdgesOf(nMap))
            {
                if (!reached[static_cast<std::size_t>(edge.GetTo())])
                {
                    // Marked when queued rather than when taken out, so no map enters the queue
                    // twice.
                    reached[static_cast<std::size_t>(edge.GetTo())] = true;
                    queue.push_back(edge.GetTo());
                }
            }
        }
    }
    // One group, or none in an empty world, means that nothing is separated.
    if (lowest.size() < 2)
        return;
    std::string strText = std::to_string(lowest.size()) +
                          " separate groups of maps that no route joins; their lowest maps: ";
    // With 13 groups the ten lowest maps are listed, followed by "and 3 more".
    for (std::size_t i = 0; i < lowest.size() && i < MAX_GROUPS_LISTED; ++i)
        strText += (i == 0 ? "" : ", ") + std::to_string(lowest[i]);
    if (lowest.size() > MAX_GROUPS_LISTED)
        strText += " and " + std::to_string(lowest.size() - MAX_GROUPS_LISTED) + " more";
    findings.Add(FindingKind::Groups, 0, std::move(strText));
}
} // namespace

// The order of the steps matters: line numbers must be known before the sections are checked, and
// the status of the file before its graph is used.
std::vector<std::string> CheckLinkFile(std::string_view bytes)
{
    Findings findings;
    IniDocument document;
    document.Read(bytes);
    // Building the map already adds findings, which take the lowest order numbers and so come
    // first among those of the same line.
    const LineMap lines(bytes, document, findings);

    const IniSection* pList = document.FindSection("List");
    const IniSection* pEdges = document.FindSection("Edges");
    // Compared by pointer, so a section that is missing, and therefore null, matches none of
    // these.
    for (const auto& [name, pSection] : document.Sections())
    {
        if (pSection.get() != pList && pSection.get() != pEdges)
            findings.Add(FindingKind::SectionUnknown, lines.HeaderLine(pSection.get()),
                         "section [" + PrintableText(name) +
                             "] is not part of a link file "
                             "(ignored)");
    }
    if (pList == nullptr)
        findings.Add(FindingKind::ListMissing, 0,
                     "no [List] section: Open reads nothing (\"Cannot read [List] section.\")");
    if (pEdges == nullptr)
        findings.Add(FindingKind::EdgesMissing, 0,
                     "no [Edges] section: the maps load without connections (\"Cannot read "
                     "[Edges] section.\")");
    // Only now, so that a file lacking both sections gets both findings.
    if (pList == nullptr)
        return findings.Texts();

    const IniEntry* pCount = pList->FindEntry("Count");
    // Without a Count the finding points at the header of [List] instead.
    const std::size_t nCountLine = pCount ? lines.EntryLine(pCount) : lines.HeaderLine(pList);
    // A negative result counts as 0 maps, and the text for a Count that is not plain names this
    // number.
    const int nRead = pCount ? std::max(0, ReadMapIndex(pCount->GetValueRef())) : 0;
    if (pCount == nullptr)
        findings.Add(FindingKind::CountMissing, nCountLine, "[List] has no Count (no maps)");
    else if (!IsPlainDecimal(pCount->GetValueRef()))
        findings.Add(FindingKind::CountNotPlain, nCountLine,
                     "Count " + Quoted(pCount->GetValueRef()) +
                         " is not a plain decimal number (read as " + std::to_string(nRead) + ")");

    const LinkFile file = ReadLinkFile(document);
    if (file.status == LinkFileStatus::TooManyMaps)
    {
        // As the file holds it: a plain number too large for an int reads as the largest one.
        const std::string strCount(pCount->GetValueRef());
        findings.Add(FindingKind::CountTooLarge, nCountLine,
                     "Count " + (IsPlainDecimal(strCount) ? strCount : std::to_string(nRead)) +
                         " is above " + std::to_string(MAX_MAP_COUNT) +
                         ": Open refuses the file (\"Too many maps in [List] "
                         "section.\")");
        // Returns before the graph is touched, since the checks below need one that was built for
        // the maps.
        return findings.Texts();
    }
    CheckList(*pList, file, lines, findings);
    if (pEdges != nullptr)
        CheckEdges(*pEdges, file.pGraph->NodeSlotCount(), lines, findings);
    // Runs even without [Edges], as it looks only at the graph.
    CheckGroups(*file.pGraph, findings);
    return findings.Texts();
}
