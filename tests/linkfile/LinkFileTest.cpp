/*
 * Checks reading and writing of link files against texts spelled out by hand and against simpler
 * algorithms kept in the tests. ReadText takes a string through an IniDocument to a LinkFile, and
 * WriteText takes a graph and names back to text through both writers, which must agree, so each
 * test using it compares them too. Edges shows the stored order of a graph, Connections only which
 * maps are joined; tests choose between them by whether order must survive. The parsing helpers
 * for indices, keys and pairs are also tested directly. Random inputs use fixed seeds, so a
 * failing case comes up again.
 */
#include "linkfile/LinkFile.h"
#include "tests/common/SecondThreads.h"
#include "tests/common/TestGraphs.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace
{
// The document is gone when this returns, so what the tests look at must not depend on it. The
// text is a std::string so that NUL bytes inside it reach the reader.
LinkFile ReadText(const std::string& text)
{
    IniDocument document;
    document.Read(text);
    return ReadLinkFile(document);
}

// Joins the pieces in the order they arrive. Returning true asks the writer to go on.
class StringSink final : public ByteSink
{
public:
    bool Write(std::string_view piece) override
    {
        text += piece;
        return true;
    }
    std::string text;
};

// Names is a std::vector<std::string> or the MapNames a read gave. The text written without a
// document must be the document's text, byte for byte, whatever a test writes.
template <typename Names = std::vector<std::string>>
std::string WriteText(const SparseGraph& graph, const Names& names)
{
    IniDocument document;
    WriteLinkFile(graph, names, document);
    std::string text = document.Write();
    StringSink sink;
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_TRUE(WriteLinkFileText(graph, names, sink));
    EXPECT_EQ(sink.text, text);
    return text;
}

// Every stored edge as (from, to), list by list in stored order.
std::vector<std::pair<int, int>> Edges(const SparseGraph& graph)
{
    // An undirected connection shows up twice, once from each end: 0 to 1 gives (0, 1) in the list
    // of map 0 and (1, 0) in that of map 1.
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < graph.NodeSlotCount(); ++i)
    {
        for (const MapEdge& edge : graph.EdgesOf(i))
            edges.emplace_back(edge.GetFrom(), edge.GetTo());
    }
    return edges;
}

// Connections regardless of direction and order.
std::set<std::pair<int, int>> Connections(const SparseGraph& graph)
{
    // Being a set of (smaller, larger) pairs, this also hides repeated edges; a test that cares
    // about duplicates or order has to use Edges.
    std::set<std::pair<int, int>> connections;
    for (auto [a, b] : Edges(graph))
        connections.emplace(std::min(a, b), std::max(a, b));
    return connections;
}

} // namespace

// Blanks, one optional sign, then digits up to the first other byte: "12abc" is 12, "0x10" stops
// at the x and is 0, and "+-5" has no digit after its sign and is 0. Values outside int end at
// INT_MAX or INT_MIN, where atoi would leave the result undefined.
TEST(ReadMapIndex, ReadsLikeAtoiButSaturates)
{
    // The last text is the three bytes 5, NUL, 6. Its literal is split because "\06" would be read
    // as one octal escape.
    const std::pair<std::string, int> cases[] = {
        {"", 0},
        {"abc", 0},
        {"12", 12},
        {" \t\n\v\f\r12", 12},
        {"+7", 7},
        {"-3", -3},
        {"12abc", 12},
        {"007", 7},
        {"0x10", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"1 2", 1},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
        {"5\0"
         "6"s,
         5},
    };
    for (const auto& [text, nExpected] : cases)
        EXPECT_EQ(ReadMapIndex(text), nExpected) << "'" << text << "'";
}

TEST(LinkFile, ThreeMapExampleIsWrittenExactly)
{
    const SparseGraph graph = MakeGraph(3, {{0, 1}, {1, 2}});
    // The braced names work because WriteText has a default type for Names; a braced list alone
    // gives the compiler nothing to deduce it from.
    EXPECT_EQ(WriteText(graph, {"Harbor", "Old Mill", "North Gate"}), THREE_MAPS);
}

TEST(LinkFile, ThreeMapExampleReadsBack)
{
    const LinkFile file = ReadText(THREE_MAPS);
    EXPECT_EQ(file.status, LinkFileStatus::Complete);
    ASSERT_NE(file.pGraph, nullptr);
    // The graph is undirected although the file lists each connection from both ends.
    EXPECT_FALSE(file.pGraph->IsDirected());
    EXPECT_EQ(file.pGraph->NodeSlotCount(), 3);
    EXPECT_EQ(file.names, (std::vector<std::string>{"Harbor", "Old Mill", "North Gate"}));
    EXPECT_TRUE(file.absentNames.empty());
    // Four entries for two connections: meeting a connection again from its other end must not add
    // it twice.
    EXPECT_EQ(Edges(*file.pGraph),
              (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {1, 2}, {2, 1}}));
    // The pairs in the text carry no cost, so edges that were read have cost 1.
    for (const MapEdge& edge : file.pGraph->EdgesOf(1))
        EXPECT_EQ(edge.GetCost(), 1.0);
}

TEST(LinkFile, WriterLayout)
{
    struct Case
    {
        const char* what;
        int nMaps;
        std::vector<std::pair<int, int>> connections;
        std::vector<std::string> names;
        std::string expected;
    };
    const Case cases[] = {
        {"empty graph", 0, {}, {}, "[Edges]\r\n[List]\r\nCount=0\r\n"},
        {"no connections",
         2,
         {},
         {"A", "B"},
         "[Edges]\r\n[List]\r\n0_name=A\r\n1_name=B\r\nCount=2\r\n"},
        {"map without connections gets no line",
         3,
         {{0, 2}},
         {"A", "B", "C"},
         "[Edges]\r\n0=0;2\r\n1=2;0\r\n[List]\r\n0_name=A\r\n1_name=B\r\n2_name=C\r\nCount=3\r\n"},
        {"pairs in list order",
         4,
         {{0, 3}, {2, 0}, {0, 1}},
         {"", "", "", ""},
         "[Edges]\r\n0=0;3;0;2;0;1\r\n1=1;0\r\n2=2;0\r\n3=3;0\r\n"
         "[List]\r\n0_name=\r\n1_name=\r\n2_name=\r\n3_name=\r\nCount=4\r\n"},
        {"names past the end are empty",
         2,
         {},
         {"A"},
         "[Edges]\r\n[List]\r\n0_name=A\r\n1_name=\r\nCount=2\r\n"},
        {"name holding = ; and blanks",
         1,
         {},
         {" A=B;c "},
         "[Edges]\r\n[List]\r\n0_name= A=B;c \r\nCount=1\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteText(MakeGraph(c.nMaps, c.connections), c.names), c.expected) << c.what;
}

TEST(LinkFile, ElevenMapsAreWrittenInTextOrder)
{
    std::vector<std::pair<int, int>> chain;
    // Eleven connections, each map to the next, so every inner map lists its lower neighbour
    // first.
    for (int i = 0; i + 1 < 12; ++i)
        chain.emplace_back(i, i + 1);
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back("m" + std::to_string(i));
    const std::string text = WriteText(MakeGraph(12, chain), names);
    EXPECT_EQ(text,
              "[Edges]\r\n0=0;1\r\n1=1;0;1;2\r\n10=10;9;10;11\r\n11=11;10\r\n2=2;1;2;3\r\n"
              "3=3;2;3;4\r\n4=4;3;4;5\r\n5=5;4;5;6\r\n6=6;5;6;7\r\n7=7;6;7;8\r\n8=8;7;8;9\r\n"
              "9=9;8;9;10\r\n[List]\r\n0_name=m0\r\n10_name=m10\r\n11_name=m11\r\n1_name=m1\r\n"
              "2_name=m2\r\n3_name=m3\r\n4_name=m4\r\n5_name=m5\r\n6_name=m6\r\n7_name=m7\r\n"
              "8_name=m8\r\n9_name=m9\r\nCount=12\r\n");
    const LinkFile file = ReadText(text);
    EXPECT_EQ(file.names, names);
    EXPECT_EQ(Edges(*file.pGraph), Edges(MakeGraph(12, chain)));
}

// The writer adds keys in their sorted order for speed; the document must come out as the plain
// map-by-map algorithm makes it.
TEST(LinkFile, WriterMatchesMapByMapConstruction)
{
    std::mt19937 random(7);
    // The sizes sit where the number of digits changes, 9 to 11 and 99 to 101, because that is
    // where text order and number order part.
    for (int nMaps : {1, 9, 10, 11, 99, 100, 101, 1234})
    {
        std::uniform_int_distribution<int> pick(0, nMaps - 1);
        std::vector<std::pair<int, int>> connections;
        for (int i = 0; i < nMaps; ++i)
        {
            // About a third of the maps start no connection in the larger sizes. Some then have an
            // empty list, which makes line numbers and map numbers drift apart. With one map the
            // pick is 0, so there are no connections at all.
            if (pick(random) % 3 != 0)
                connections.emplace_back(i, pick(random));
        }
        const SparseGraph graph = MakeGraph(nMaps, connections);
        std::vector<std::string> names;
        for (int i = 0; i < nMaps; ++i)
            names.push_back("Map " + std::to_string(i * 7));

        // The plain construction: sections and keys are added as they come up, with [List] and
        // Count first, although both end up last in the text. The order is left to the document.
        IniDocument expected;
        IniSection* pList = expected.GetOrAddSection("List");
        pList->GetOrAddEntry("Count")->SetValue(std::to_string(nMaps));
        IniSection* pEdges = expected.GetOrAddSection("Edges");
        int nLine = 0;
        for (int i = 0; i < nMaps; ++i)
        {
            pList->GetOrAddEntry(std::to_string(i) + "_name")->SetValue(names[i]);
            std::string text;
            for (const MapEdge& edge : graph.EdgesOf(i))
                text += (text.empty() ? "" : ";") + std::to_string(edge.GetFrom()) + ";" +
                        std::to_string(edge.GetTo());
            // The line number moves on only when a map has something to write, which keeps the
            // lines free of gaps.
            if (!text.empty())
                pEdges->GetOrAddEntry(std::to_string(nLine++))->SetValue(text);
        }
        EXPECT_EQ(WriteText(graph, names), expected.Write()) << nMaps << " maps";
    }
}

// Open rebuilds each list in the order it meets the connections, so the first rewrite of a
// graph that was built another way may reorder pairs; from then on the text is stable.
TEST(LinkFile, RoundTripKeepsMapsNamesAndConnectionsAndBecomesStable)
{
    const LinkFile first = ReadText("[Edges]\n0=2;1;0;1\n[List]\nCount=3\n");
    const std::string once = WriteText(*first.pGraph, first.names);
    EXPECT_NE(once.find("\r\n1=1;2;1;0\r\n"), std::string::npos) << once;
    const LinkFile second = ReadText(once);
    const std::string twice = WriteText(*second.pGraph, second.names);
    EXPECT_NE(twice.find("\r\n1=1;0;1;2\r\n"), std::string::npos) << twice;
    EXPECT_EQ(Connections(*second.pGraph), Connections(*first.pGraph));
    const LinkFile third = ReadText(twice);
    EXPECT_EQ(WriteText(*third.pGraph, third.names), twice);

    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, 299);
    // Drawn freely, so repeated pairs and self-loops can occur.
    std::vector<std::pair<int, int>> connections;
    for (int i = 0; i < 450; ++i)
        connections.emplace_back(pick(random), pick(random));
    std::vector<std::string> names;
    // Every fifth name is empty. It is still written as a key without a value, which is why no
    // name may be reported absent below. The others hold bytes with a meaning in INI text.
    for (int i = 0; i < 300; ++i)
        names.push_back(i % 5 == 0 ? "" : "Karte " + std::to_string(i) + " \xC3\xBC=;#");
    const SparseGraph graph = MakeGraph(300, connections);
    const LinkFile back = ReadText(WriteText(graph, names));
    EXPECT_EQ(back.status, LinkFileStatus::Complete);
    EXPECT_EQ(back.names, names);
    EXPECT_TRUE(back.absentNames.empty());
    // Compared without order, since the first rewrite may reorder the lists.
    EXPECT_EQ(Connections(*back.pGraph), Connections(graph));
    const std::string stable = WriteText(*back.pGraph, back.names);
    const LinkFile again = ReadText(stable);
    EXPECT_EQ(WriteText(*again.pGraph, again.names), stable);
}

// Without [List] the number of maps is unknown, so there is no graph, and a Count in another
// section does not stand in for it. Without [Edges] the maps and names are still delivered, only
// with a different status. Section and key names match in any case.
TEST(LinkFile, MissingSections)
{
    const LinkFile noList = ReadText("[Edges]\n0=0;1\n[Other]\nCount=2\n");
    EXPECT_EQ(noList.status, LinkFileStatus::NoList);
    EXPECT_EQ(noList.pGraph, nullptr);
    EXPECT_TRUE(noList.names.empty());

    const LinkFile noEdges = ReadText("[list]\nCOUNT=2\n0_NAME=A\n1_name=B\n");
    EXPECT_EQ(noEdges.status, LinkFileStatus::NoEdges);
    ASSERT_NE(noEdges.pGraph, nullptr);
    EXPECT_EQ(noEdges.pGraph->NodeSlotCount(), 2);
    EXPECT_TRUE(Edges(*noEdges.pGraph).empty());
    EXPECT_EQ(noEdges.names, (std::vector<std::string>{"A", "B"}));

    // An [Edges] section without lines is complete; only a section that is not there gives
    // NoEdges.
    const LinkFile emptyEdges = ReadText("[List]\nCount=2\n0_name=A\n1_name=B\n[EDGES]\n");
    EXPECT_EQ(emptyEdges.status, LinkFileStatus::Complete);
    EXPECT_TRUE(Edges(*emptyEdges.pGraph).empty());

    const LinkFile zero = ReadText("[List]\nCount=0\n[Edges]\n");
    EXPECT_EQ(zero.status, LinkFileStatus::Complete);
    EXPECT_EQ(zero.pGraph->NodeSlotCount(), 0);
    EXPECT_TRUE(zero.names.empty());
}

// A count that is absent, empty, unreadable or negative means zero maps and is not an error: " 3x"
// gives 3, "x3" and "-5" give 0.
TEST(LinkFile, CountIsReadLikeAtoi)
{
    const std::pair<const char*, int> cases[] = {
        {"[List]\n[Edges]\n", 0},
        {"[List]\nCount=\n[Edges]\n", 0},
        {"[List]\nCount=x3\n[Edges]\n", 0},
        {"[List]\nCount= 3x\n[Edges]\n", 3},
        {"[List]\nCount=+2\n[Edges]\n", 2},
        {"[List]\nCount=-5\n[Edges]\n", 0},
        {"[List]\nCount=-99999999999\n[Edges]\n", 0},
    };
    for (const auto& [text, nMaps] : cases)
    {
        const LinkFile file = ReadText(text);
        EXPECT_EQ(file.status, LinkFileStatus::Complete) << text;
        ASSERT_NE(file.pGraph, nullptr) << text;
        EXPECT_EQ(file.pGraph->NodeSlotCount(), nMaps) << text;
        EXPECT_EQ(file.names.size(), static_cast<std::size_t>(nMaps)) << text;
    }
}

TEST(LinkFile, CountAboveTheLimitIsRefusedBeforeAnyGraph)
{
    // One above the limit, the int limit, and a number beyond int. The last saturates to INT_MAX
    // instead of wrapping to a small count that would be let through.
    for (const char* count : {"1000001", "2147483647", "99999999999999"})
    {
        const LinkFile file = ReadText("[List]\nCount="s + count + "\n[Edges]\n0=0;1\n");
        EXPECT_EQ(file.status, LinkFileStatus::TooManyMaps) << count;
        EXPECT_EQ(file.pGraph, nullptr) << count;
        EXPECT_TRUE(file.names.empty()) << count;
    }
    // The limit itself is still accepted. Only map 999999 has a name, so the other 999999 are
    // absent, and its edge to 0 is found from the far end too.
    const LinkFile largest =
        ReadText("[List]\nCount=1000000\n999999_name=Last\n[Edges]\n0=0;999999\n");
    EXPECT_EQ(largest.status, LinkFileStatus::Complete);
    EXPECT_EQ(largest.pGraph->NodeSlotCount(), MAX_MAP_COUNT);
    EXPECT_EQ(largest.names.back(), "Last");
    EXPECT_EQ(largest.absentNames.size(), 999999u);
    EXPECT_TRUE(largest.pGraph->HasEdge(999999, 0));
}

// An absent name keeps its place: later names stay on their own maps.
TEST(LinkFile, AbsentNamesAreEmptyAndReported)
{
    // 5_name lies beyond Count=4 and is ignored, neither stored nor reported; maps 1 and 3 have no
    // key and are.
    const LinkFile file = ReadText("[List]\nCount=4\n0_name=A\n2_name=C\n5_name=F\n[Edges]\n");
    EXPECT_EQ(file.names, (std::vector<std::string>{"A", "", "C", ""}));
    EXPECT_EQ(file.absentNames, (std::vector<int>{1, 3}));

    // A key with an empty value is present, so it is not reported as absent.
    const LinkFile empty = ReadText("[List]\nCount=1\n0_name=\n[Edges]\n");
    EXPECT_EQ(empty.names, std::vector<std::string>{""});
    EXPECT_TRUE(empty.absentNames.empty());
}

// A name key matches only as the document would match "<i>_name".
TEST(KeyIndex, OnlyPlainDecimalFormsUpToTheIntLimit)
{
    // The result is -1 when the key is not exactly an index and the suffix. Unlike ReadMapIndex
    // this does not saturate: 2147483648 gives -1, as the key of no map. A NUL ends the key, so
    // "7\0x" is 7, while "1\0_name" is just "1" and lacks its suffix.
    const std::tuple<std::string, std::string_view, int> cases[] = {
        {"0", "", 0},
        {"2147483647", "", INT_MAX},
        {"2147483648", "", -1},
        {"9999999999", "", -1},
        {"12345678901", "", -1},
        {"00", "", -1},
        {"", "", -1},
        {"7\0x"s, "", 7},
        {"7x", "", -1},
        {"12_NaMe\0"s, NAME_KEY_SUFFIX, 12},
        {"2147483647_name", NAME_KEY_SUFFIX, INT_MAX},
        {"1\0_name"s, NAME_KEY_SUFFIX, -1},
        {"1_name1", NAME_KEY_SUFFIX, -1},
    };
    for (const auto& [key, suffix, nExpected] : cases)
        EXPECT_EQ(KeyIndex(key, suffix), nExpected) << "'" << key << "'";
}

TEST(LinkFile, NameKeysMatchOnlyTheirPlainDecimalForm)
{
    // The same rule seen through a whole read: blanks around the key are dropped and case is
    // ignored, but a leading zero, a sign or a blank inside the key makes it a different key.
    const std::pair<std::string, bool> cases[] = {
        {"1_name", true},   {"1_NAME", true},   {" 1_name\t", true}, {"1_name\0junk"s, true},
        {"01_name", false}, {"+1_name", false}, {"1 _name", false},  {"1_names", false},
        {"1_nam", false},   {"1name", false},   {"_name", false},    {"1_n\xC3\xA1me", false},
    };
    for (const auto& [key, bMatches] : cases)
    {
        const LinkFile file = ReadText("[List]\nCount=2\n" + key + "=X\n[Edges]\n");
        EXPECT_EQ(file.names[1], bMatches ? "X" : "") << key;
        // Map 0 is never named here, so it is absent in each case; map 1 joins it when the key
        // does not match.
        const std::vector<int> absent = bMatches ? std::vector<int>{0} : std::vector<int>{0, 1};
        EXPECT_EQ(file.absentNames, absent) << key;
    }
}

TEST(LinkFile, EdgesLinesAreReadFromZeroUpToTheFirstGap)
{
    const char* LIST = "[List]\nCount=6\n";
    const std::pair<std::string, std::set<std::pair<int, int>>> cases[] = {
        {"[Edges]\n0=0;1\n1=1;2\n3=3;4\n", {{0, 1}, {1, 2}}},
        {"[Edges]\n1=1;2\n", {}},
        {"[Edges]\n0=0;1\n01=1;2\n+1=2;3\n", {{0, 1}}},
        {"[Edges]\n0=0;1\n1\0x=1;2\n"s, {{0, 1}, {1, 2}}},
        {"[Edges]\nx=0;1\n0=4;5\n", {{4, 5}}},
    };
    for (const auto& [edges, expected] : cases)
        EXPECT_EQ(Connections(*ReadText(LIST + edges).pGraph), expected) << edges;
}

TEST(LinkFile, PairsAreTakenFromTokensBetweenSeparators)
{
    // Empty tokens are dropped before pairing: 0;1;;1;2 is (0, 1) and (1, 2). Dropping a pair does
    // not shift the ones after it: with Count=5, 0;5;-1;1;1;2 loses (0, 5) and (-1, 1) and keeps
    // (1, 2).
    const std::pair<std::string, std::set<std::pair<int, int>>> cases[] = {
        {"0;1;;1;2", {{0, 1}, {1, 2}}},
        {";0;1;", {{0, 1}}},
        {";;;", {}},
        {"", {}},
        {"x;3", {{0, 3}}}, // a token without digits is map 0, as atoi reads it
        {" 2 ; 3 ", {{2, 3}}},
        {"0;5;-1;1;1;2", {{1, 2}}},     // pairs naming no map are skipped, the rest read
        {"0;2147483648;3;4", {{3, 4}}}, // saturated to the int limit, which names no map
        {"1;2;3", {{1, 2}}},            // a lone index at the end is ignored
        {"4", {}},
        {"000000001;0000000002", {{1, 2}}}, // nine digits and ten, leading zeros read away
        {"1x;+2", {{1, 2}}},                // digits up to the first other byte; a sign
        {"\t3;-0", {{0, 3}}},
    };
    for (const auto& [value, expected] : cases)
    {
        const LinkFile file = ReadText("[List]\nCount=5\n[Edges]\n0=" + value + "\n1=3;4\n");
        std::set<std::pair<int, int>> withNext = expected;
        withNext.emplace(3, 4);
        EXPECT_EQ(Connections(*file.pGraph), withNext) << value;
    }
}

// Tokens are read several bytes at a time where they can be: every value must still give what
// reading token by token gives, wherever its tokens, separators and odd bytes fall.
TEST(ForEachEdgePair, AgreesWithReadingTokenByToken)
{
    // Splits at each ';' and skips empty tokens. When no separator is left, find gives npos and
    // min turns it into the end of the value. For "1;;2" the position goes 0, 2, 3, 5 and the
    // result is 1, 2.
    auto reference = [](std::string_view value)
    {
        std::vector<int> indices;
        std::size_t nPos = 0;
        while (nPos <= value.size())
        {
            const std::size_t nEnd = std::min(value.find(';', nPos), value.size());
            if (nEnd > nPos)
                indices.push_back(ReadMapIndex(value.substr(nPos, nEnd - nPos)));
            nPos = nEnd + 1;
        }
        return indices;
    };
    // Flattens the pairs and the leftover index into one list that can be compared with the
    // reference. The leftover may come at most once, and since it is appended when reported, it
    // must also come last to match.
    auto walked = [](std::string_view value)
    {
        std::vector<int> indices;
        bool bLone = false;
        ForEachEdgePair(
            value,
            [&](int nFrom, int nTo)
            {
                indices.push_back(nFrom);
                indices.push_back(nTo);
            },
            [&](int nIndex)
            {
                EXPECT_FALSE(bLone);
                bLone = true;
                indices.push_back(nIndex);
            });
        return indices;
    };

    // Mostly digits with about one separator in eleven bytes, so long tokens are common. '/' and
    // ':' are the ASCII neighbours of '0' and '9', which catches a digit test that is off by one.
    // The s suffix keeps the NUL and the bytes after it.
    const std::string bytes = "0123456789012345678901234567890123456789;;;;; +-x:/\0\x80\xff"s;
    std::mt19937 random(15);
    std::uniform_int_distribution<std::size_t> pickByte(0, bytes.size() - 1);
    std::uniform_int_distribution<std::size_t> pickLength(0, 40);
    for (int nCase = 0; nCase < 20000; ++nCase)
    {
        std::string value(pickLength(random), '\0');
        for (char& c : value)
            c = bytes[pickByte(random)];
        ASSERT_EQ(walked(value), reference(value)) << "'" << value << "'";
    }
    // Tokens of seven to ten digits, with short ones among them. Starting at every offset cuts the
    // first token to each length and shifts all later tokens, so they meet every position relative
    // to a multi-byte read.
    for (const std::string& value : {"1234567;7654321;12345678;1;23456789;0000000;0;"s,
                                     "9999999;99999999;999999999;9999999999;;;;;;;;;;;;;;;;1"s})
    {
        for (std::size_t nStart = 0; nStart < value.size(); ++nStart)
            EXPECT_EQ(walked(value.substr(nStart)), reference(value.substr(nStart))) << nStart;
    }
}

// Names have no length limit.
TEST(LinkFile, LongNamesSurviveWritingAndReading)
{
    // 2000 times seven bytes plus the ending makes a name of 14003 bytes; the ending would be
    // missing if the name were cut.
    std::string longName;
    for (int i = 0; i < 2000; ++i)
        longName += "\xE5\x9C\xB0\xE5\x9B\xBE "; // two three-byte characters and a blank
    longName += "end";
    const std::vector<std::string> names = {longName, "short"};
    IniDocument document;
    WriteLinkFile(MakeGraph(2, {{0, 1}}), names, document);
    IniDocument reread;
    reread.Read(document.Write());
    const LinkFile file = ReadLinkFile(reread);
    EXPECT_EQ(file.names, names);
}

// A world larger than the pieces the text goes out in, with a line longer than one of them: the
// text is still the document's, and a sink that refuses a piece gets nothing more.
TEST(LinkFile, TextWithoutADocumentCrossesItsPieces)
{
    constexpr int MAPS = 150000;
    std::vector<std::pair<int, int>> hub;
    std::vector<std::string> names;
    for (int i = 0; i < MAPS; ++i)
    {
        // Map 0 is joined to every other map, so its line holds 149999 pairs; starting at 1 avoids
        // a self-loop.
        if (i > 0)
            hub.emplace_back(0, i);
        names.push_back("Map " + std::to_string(i));
    }
    const SparseGraph graph = MakeGraph(MAPS, hub);
    const std::string text = WriteText(graph, names);
    ASSERT_GT(text.find("\r\n1=") - text.find("\r\n0="), std::size_t{1} << 20);

    class RefusingSink final : public ByteSink
    {
    public:
        bool Write(std::string_view) override
        {
            ++nPieces;
            return false;
        }
        int nPieces = 0;
    } refusing;
    // The refusal has to reach the caller as false, and the count below shows that the writer
    // stopped at the first piece.
    EXPECT_FALSE(WriteLinkFileText(graph, names, refusing));
    EXPECT_EQ(refusing.nPieces, 1);
}

class LinkFileBothWays : public BothWaysTest
{
};

// A large world reads as its lines say, its names and its pairs read on two threads at once or
// on one, from a document kept and from one read away: every name, the absent ones, and each
// list in the order the lines give its connections, up to the first gap.
TEST_P(LinkFileBothWays, LargeWorldReadsAsItsLinesSay)
{
    constexpr int MAPS = 30000, LINES = 25000;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> pick(0, MAPS - 1);
    std::string text = "[List]\nCount=" + std::to_string(MAPS) + "\n";
    // The names start out empty, so a map skipped below already has the value the reader should
    // give it.
    std::vector<std::string> names(MAPS);
    std::vector<int> absent;
    for (int i = 0; i < MAPS; ++i)
    {
        // Every 997th map, beginning with map 0, gets no name line.
        if (i % 997 == 0)
        {
            absent.push_back(i);
            continue;
        }
        names[static_cast<std::size_t>(i)] =
            "Map " + std::to_string(i) + (i % 3 ? "" : " \xC3\xBC");
        text += std::to_string(i) + "_name=" + names[static_cast<std::size_t>(i)] + "\n";
    }
    text += "[Edges]\n";
    std::vector<std::pair<int, int>> connections;
    for (int n = 0; n < LINES; ++n)
    {
        std::string line;
        // One to three pairs a line, recorded in the order they are written, because the expected
        // graph is built from that order.
        for (int k = 0; k < 1 + n % 3; ++k)
        {
            const int a = pick(random), b = pick(random);
            connections.emplace_back(a, b);
            line += std::to_string(a) + ";" + std::to_string(b) + ";";
        }
        // MAPS is one past the last index, so this pair must be skipped.
        if (n % 101 == 0)
            line += std::to_string(MAPS) + ";1;"; // names no map
        // Every seventh line ends in a lone index, which must be ignored and not carried into the
        // next line.
        text += std::to_string(n) + "=" + line + (n % 7 == 0 ? "5" : "") + "\n";
    }
    text += std::to_string(LINES + 1) + "=1;2\n"; // after the gap
    const SparseGraph expected = MakeGraph(MAPS, connections);

    // Two documents from the same text, since the read that takes its document away leaves it
    // unfit for a second one.
    IniDocument kept, readAway;
    kept.Read(text);
    readAway.Read(text);
    for (const LinkFile& file : {ReadLinkFile(kept), ReadLinkFile(std::move(readAway))})
    {
        EXPECT_EQ(file.status, LinkFileStatus::Complete);
        EXPECT_EQ(file.names, names);
        EXPECT_EQ(file.absentNames, absent);
        // Edges, not Connections: the order inside each list has to match as well.
        EXPECT_EQ(Edges(*file.pGraph), Edges(expected));
    }
}

// A TEST_P body runs only for the parameters its suite is instantiated with.
RUN_BOTH_WAYS(LinkFileBothWays);
