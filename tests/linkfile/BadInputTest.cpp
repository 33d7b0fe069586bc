// Link files from anywhere: hand-edited, half-copied, truncated. Whatever they hold, reading ends
// in a known state, without a fault and within a bounded amount of memory.
#include "linkfile/LinkFile.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace
{
using Connections = std::set<std::pair<int, int>>;

// Each connection is kept as (smaller, larger), so the two entries an undirected graph holds for
// it, one in each end's list, collapse into one: 1 to 2 and 2 to 1 both become (1, 2), and a
// self-loop stays (3, 3).
Connections ConnectionsOf(const SparseGraph& graph)
{
    Connections connections;
    for (int i = 0; i < graph.NodeSlotCount(); ++i)
        for (const MapEdge& e : graph.EdgesOf(i))
            connections.emplace(std::min(e.GetFrom(), e.GetTo()), std::max(e.GetFrom(), e.GetTo()));
    return connections;
}

// Builds a star around map 0. The highest index is nPairs, so Count must be nPairs + 1: 999999
// pairs need Count=1000000. The separator after the last pair adds no lone index.
std::string ManyPairsOnOneLine(int nPairs)
{
    std::string text = "[List]\nCount=" + std::to_string(nPairs + 1) + "\n[Edges]\n0=";
    for (int i = 1; i <= nPairs; ++i)
        text += "0;" + std::to_string(i) + ";";
    return text + "\n";
}

// The two sections that matter come after all the filler, so a reader that gave up part way
// through the sections would report no list.
std::string ManySections(int nSections)
{
    std::string text;
    for (int i = 0; i < nSections; ++i)
        text += "[s" + std::to_string(i) + "]\nk=v\n";
    return text + "[List]\nCount=2\n0_name=a\n1_name=b\n[Edges]\n0=0;1\n";
}

// The edges text brings its own line ends. With the default count of 4, the indices that name a
// map are 0 to 3.
std::string WithList(const std::string& edges, int nCount = 4)
{
    return "[List]\r\nCount=" + std::to_string(nCount) + "\r\n[Edges]\r\n" + edges;
}

// One input and the state that reading it must end in. The text is a function, so a huge input is
// built only when its row runs and need not exist for the whole test.
struct Row
{
    const char* name;
    std::function<std::string()> text;
    LinkFileStatus status;
    int nMaps;                              // slots of the graph, when there is one
    // An empty optional and an empty set differ: {} skips the check, while Connections{} demands a
    // graph without connections.
    std::optional<Connections> connections; // checked exactly when given
    // For graphs whose connections are too many to spell out in the table; only their number is
    // compared.
    std::optional<std::size_t> nConnections;
    std::vector<std::string> names = {}; // checked when given
};

const std::vector<Row>& Rows()
{
    // How the row with out-of-range indices comes out: with Count=4 its line splits into (-1, 1),
    // (1, 2147483648), (2, 4), (1, 2) and (2147483648, 2147483648), and only (1, 2) has both ends
    // in 0 to 3. The s suffix on the literals matters where a text holds NUL bytes, since a plain
    // literal would end at the first one.
    static const std::vector<Row> rows = {
        {"empty file", [] { return ""s; }, LinkFileStatus::NoList, 0, {}, {}},
        {"only a byte-order mark",
         [] { return "\xEF\xBB\xBF"s; },
         LinkFileStatus::NoList,
         0,
         {},
         {}},
        {"byte-order mark before the first header",
         [] { return "\xEF\xBB\xBF[List]\r\nCount=2\r\n[Edges]\r\n0=0;1\r\n"s; },
         LinkFileStatus::Complete,
         2,
         Connections{{0, 1}},
         {}},
        {"binary garbage with NUL bytes",
         [] { return "\x00\x01\xFF[\x00]\n=\x00\n\x7F\x80[List\x00]\n"s; },
         LinkFileStatus::NoList,
         0,
         {},
         {}},
        {"a single 100 MB line",
         [] { return std::string(100u << 20, 'x'); },
         LinkFileStatus::NoList,
         0,
         {},
         {}},
        {"100,000 sections",
         [] { return ManySections(100000); },
         LinkFileStatus::Complete,
         2,
         Connections{{0, 1}},
         {},
         {"a", "b"}},
        {"Count -1",
         [] { return WithList("", -1); },
         LinkFileStatus::Complete,
         0,
         Connections{},
         {}},
        {"Count 0",
         [] { return WithList("0=0;0\r\n", 0); },
         LinkFileStatus::Complete,
         0,
         Connections{},
         {}},
        {"Count 2147483647",
         [] { return "[List]\nCount=2147483647\n[Edges]\n"s; },
         LinkFileStatus::TooManyMaps,
         0,
         {},
         {}},
        {"Count 99999999999999",
         [] { return "[List]\nCount=99999999999999\n[Edges]\n"s; },
         LinkFileStatus::TooManyMaps,
         0,
         {},
         {}},
        {"Count \" +5x\"",
         [] { return "[List]\nCount= +5x\n[Edges]\n"s; },
         LinkFileStatus::Complete,
         5,
         Connections{},
         {}},
        {"Count abc",
         [] { return "[List]\nCount=abc\n[Edges]\n0=0;1\n"s; },
         LinkFileStatus::Complete,
         0,
         Connections{},
         {}},
        {"Count far above the names",
         [] { return "[List]\nCount=100000\n0_name=a\n[Edges]\n0=0;99999\n"s; },
         LinkFileStatus::Complete,
         100000,
         Connections{{0, 99999}},
         {}},
        {"indices -1, 2147483648 and beyond the count",
         [] { return WithList("0=-1;1;1;2147483648;2;4;1;2;2147483648;2147483648\r\n"); },
         LinkFileStatus::Complete,
         4,
         Connections{{1, 2}},
         {}},
        {"a lone index",
         [] { return WithList("0=1;2;3\r\n1=2;3\r\n"); },
         LinkFileStatus::Complete,
         4,
         Connections{{1, 2}, {2, 3}},
         {}},
        {"only separators",
         [] { return WithList("0=;;;;\r\n1=;\r\n2=1;2\r\n"); },
         LinkFileStatus::Complete,
         4,
         Connections{{1, 2}},
         {}},
        {"lines 0, 1 and 3",
         [] { return WithList("0=0;1\r\n1=1;2\r\n3=2;3\r\n"); },
         LinkFileStatus::Complete,
         4,
         Connections{{0, 1}, {1, 2}},
         {}},
        {"a million pairs on one line",
         [] { return ManyPairsOnOneLine(999999); },
         LinkFileStatus::Complete,
         1000000,
         {},
         999999},
        {"duplicate pairs and self-loops",
         [] { return WithList("0=1;2;1;2;2;1;3;3;3;3\r\n"); },
         LinkFileStatus::Complete,
         4,
         Connections{{1, 2}, {3, 3}},
         {}},
        {"names with bad UTF-8, '=', ';' and leading blanks",
         []
         {
             // Names must come back byte for byte: the invalid UTF-8 is not repaired, only the
             // first '=' splits key from value, and the blanks after it belong to the name.
             return "[List]\nCount=4\n0_name=\xC3\x28\xFF\n1_name=A=B\n2_name=x;y\n3_name=  lead\n[Edges]\n"s;
         },
         LinkFileStatus::Complete,
         4,
         Connections{},
         {},
         {"\xC3\x28\xFF", "A=B", "x;y", "  lead"}},
        {"CR-only line ends",
         [] { return "[List]\rCount=2\r[Edges]\r0=0;1\r"s; },
         LinkFileStatus::NoList,
         0,
         {},
         {}},
        {"CR LF and LF mixed",
         [] { return "[List]\r\nCount=3\n[Edges]\r\n0=0;1\n1=1;2\r\n"s; },
         LinkFileStatus::Complete,
         3,
         Connections{{0, 1}, {1, 2}},
         {}},
        {"keys in odd case and blanks",
         [] { return "[ lIsT ]\n\t COUNT \t=2\n 0_NAME = x\n1_Name=y\n[EDGES]\n 0 =0;1\n"s; },
         LinkFileStatus::Complete,
         2,
         Connections{{0, 1}},
         {},
         {" x", "y"}},
        {"no [Edges]",
         [] { return "[List]\nCount=2\n[Edgse]\n0=0;1\n"s; },
         LinkFileStatus::NoEdges,
         2,
         Connections{},
         {}},
    };
    return rows;
}

// The peak is a high-water mark of the whole process: it never falls again, and it includes
// whatever ran earlier in the same process.
long PeakResidentKiB()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    // Windows counts this in bytes, so it is divided to match the KiB of the other branch.
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux already gives this value in KiB.
    return usage.ru_maxrss;
#endif
}
// Compares two reads of the same input, including the order of each map's edges. A failed ASSERT
// here leaves only this helper; the calling test goes on.
void ExpectSameLinkFile(const LinkFile& file, const LinkFile& expected)
{
    EXPECT_EQ(file.status, expected.status);
    // Compared as a plain condition, so a mismatch does not print lists that can hold a million
    // names.
    EXPECT_TRUE(file.names == expected.names);
    EXPECT_EQ(file.absentNames, expected.absentNames);
    // Either both graphs exist or neither does; after this, one null test is enough for both.
    ASSERT_EQ(file.pGraph != nullptr, expected.pGraph != nullptr);
    if (file.pGraph == nullptr)
        return;
    // Equal slot counts are needed before the loop, which uses the same index in both graphs.
    ASSERT_EQ(file.pGraph->NodeSlotCount(), expected.pGraph->NodeSlotCount());
    for (int i = 0; i < file.pGraph->NodeSlotCount(); ++i)
    {
        const EdgeList& edges = file.pGraph->EdgesOf(i);
        const EdgeList& expectedEdges = expected.pGraph->EdgesOf(i);
        // The sizes must agree before the edges are compared position by position.
        ASSERT_EQ(edges.size(), expectedEdges.size()) << "map " << i;
        for (std::size_t e = 0; e < edges.size(); ++e)
            ASSERT_EQ(edges[e].GetTo(), expectedEdges[e].GetTo()) << "map " << i << " edge " << e;
    }
}
} // namespace

TEST(BadInput, EveryRowEndsInItsStatedState)
{
    for (const Row& row : Rows())
    {
        SCOPED_TRACE(row.name);
        LinkFile file;
        LinkFile consumed; // read by the variant that frees the document's parts as it goes
        {
            // The document lives only in this block, so both results are checked after it is gone
            // and must stand on their own.
            IniDocument document;
            document.Read(row.text());
            // The copying read has to come first, because the read below may take the document
            // apart.
            file = ReadLinkFile(document);
            consumed = ReadLinkFile(std::move(document));
        }
        // A wrong status ends the whole test here, so the rows after it are not run.
        ASSERT_EQ(file.status, row.status);
        ExpectSameLinkFile(consumed, file);
        // These two states come with a graph; in the others the pointer must be null and there is
        // nothing further to compare.
        const bool bHasGraph =
            row.status == LinkFileStatus::Complete || row.status == LinkFileStatus::NoEdges;
        ASSERT_EQ(file.pGraph != nullptr, bHasGraph);
        if (!bHasGraph)
            continue;
        EXPECT_EQ(file.pGraph->NodeSlotCount(), row.nMaps);
        // There is one name slot per map, even when the file names fewer: Count=100000 with a
        // single name still gives 100000.
        EXPECT_EQ(file.names.size(), static_cast<std::size_t>(row.nMaps));
        const Connections connections = ConnectionsOf(*file.pGraph);
        if (row.connections)
        {
            EXPECT_EQ(connections, *row.connections);
        }
        if (row.nConnections)
        {
            EXPECT_EQ(connections.size(), *row.nConnections);
        }
        // Only the names the row lists are compared, so a row without any skips this loop.
        for (std::size_t i = 0; i < row.names.size(); ++i)
            EXPECT_EQ(file.names[i], row.names[i]) << "map " << i;
    }
    // The largest rows are the 100 MB line and the hub of a million connections; neither may
    // cost more than a small multiple of its input (sanitizer builds included; ThreadSanitizer
    // shadows every byte the program touches, which alone takes the peak past 2 GiB).
#if defined(__SANITIZE_THREAD__)
    constexpr long PEAK_LIMIT_KIB = 4L * 1024 * 1024;
#else
    // In KiB, so this is 2 GiB.
    constexpr long PEAK_LIMIT_KIB = 2L * 1024 * 1024;
#endif
    // One check after the loop covers every row, because the peak keeps the highest value reached.
    EXPECT_LT(PeakResidentKiB(), PEAK_LIMIT_KIB) << "peak resident set in KiB";
}
