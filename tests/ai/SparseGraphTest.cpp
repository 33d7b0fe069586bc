/*
 * Checks the edge lists of SparseGraph: their content, their order, and what is reported when an
 * index is bad. Small tests read the lists through Targets and catch reports through StderrOf. Two
 * larger ones compare against a simpler equivalent: a long run of adds and removes against plain
 * vectors, and AddEdges against AddEdge called once for each pair. List order is compared
 * throughout, not just membership.
 */
#include "ai/SparseGraph.h"
#include "tests/common/SecondThreads.h"
#include "tests/common/TestGraphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The targets of a map's edge list, in stored order.
std::vector<int> Targets(const SparseGraph& graph, int nMap)
{
    std::vector<int> targets;
    for (const MapEdge& e : graph.EdgesOf(nMap))
    {
        // Each edge in a map's list must start at that map, reverse edges included.
        EXPECT_EQ(e.GetFrom(), nMap);
        targets.push_back(e.GetTo());
    }
    return targets;
}

// Runs an action and returns what it wrote to standard error.
template <typename Action> std::string StderrOf(Action action)
{
    // GoogleTest allows one stderr capture at a time, so an action must not call StderrOf itself.
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}
} // namespace

TEST(SparseGraph, NewGraphIsEmpty)
{
    SparseGraph graph(false);
    EXPECT_EQ(graph.CountActiveNodes(), 0);
    EXPECT_EQ(graph.NodeSlotCount(), 0);
    ActiveNodeIterator it(graph);
    EXPECT_EQ(it.Begin(), nullptr);
    EXPECT_TRUE(it.End());
}

TEST(SparseGraph, AddNodeAppendsInOrder)
{
    SparseGraph graph(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(graph.AddNode(MapNode(i)), i);
    EXPECT_EQ(graph.NodeSlotCount(), 3);
    EXPECT_EQ(graph.CountActiveNodes(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(graph.GetNode(i).GetIndex(), i);
        EXPECT_TRUE(graph.EdgesOf(i).empty());
    }
}

TEST(SparseGraph, UndirectedAddEdgeStoresBothDirectionsOnce)
{
    SparseGraph graph = MakeGraph(10);
    graph.AddEdge(MapEdge(1, 2, 1.5));
    ASSERT_EQ(graph.EdgesOf(1).size(), 1u);
    EXPECT_EQ(graph.EdgesOf(1)[0].GetTo(), 2);
    EXPECT_EQ(graph.EdgesOf(1)[0].GetCost(), 1.5);
    ASSERT_EQ(graph.EdgesOf(2).size(), 1u);
    EXPECT_EQ(graph.EdgesOf(2)[0].GetTo(), 1);
    EXPECT_EQ(graph.EdgesOf(2)[0].GetCost(), 1.5);

    // Both directions are already stored, so repeating the connection either way round must not
    // lengthen a list.
    graph.AddEdge(MapEdge(1, 2, 1.0));
    graph.AddEdge(MapEdge(2, 1, 1.0));
    EXPECT_EQ(Targets(graph, 1), std::vector<int>{2});
    EXPECT_EQ(Targets(graph, 2), std::vector<int>{1});

    // A self-loop has the same list for both directions and must still appear there once.
    graph.AddEdge(MapEdge(3, 3, 1.0));
    EXPECT_EQ(Targets(graph, 3), std::vector<int>{3});
}

TEST(SparseGraph, ListsKeepTheOrderConnectionsWereAdded)
{
    SparseGraph graph = MakeGraph(10);
    graph.AddEdge(MapEdge(1, 2, 1.0));
    // Added from 5's side, so it is the reverse edge that lands in list 1, between 2 and 3.
    graph.AddEdge(MapEdge(5, 1, 1.0));
    graph.AddEdge(MapEdge(1, 3, 1.0));
    EXPECT_EQ(Targets(graph, 1), (std::vector<int>{2, 5, 3}));

    // Removes the connection by its ends in the opposite order to the one it was added with; both
    // lists must lose it.
    graph.RemoveEdge(1, 5);
    EXPECT_EQ(Targets(graph, 1), (std::vector<int>{2, 3}));
    EXPECT_TRUE(graph.EdgesOf(5).empty());

    graph.RemoveEdge(1, 2);
    EXPECT_EQ(Targets(graph, 1), std::vector<int>{3});
    EXPECT_TRUE(graph.EdgesOf(2).empty());

    // Not connected: nothing changes.
    graph.RemoveEdge(4, 6);
    graph.RemoveEdge(1, 7);
    EXPECT_EQ(Targets(graph, 1), std::vector<int>{3});
    EXPECT_EQ(Targets(graph, 3), std::vector<int>{1});
}

TEST(SparseGraph, HasEdge)
{
    SparseGraph graph = MakeGraph(10);
    graph.AddEdge(MapEdge(2, 1, 1.0));
    EXPECT_TRUE(graph.HasEdge(1, 2));
    EXPECT_TRUE(graph.HasEdge(2, 1));
    EXPECT_FALSE(graph.HasEdge(1, 3));
    // Indices outside 0 to 9 are answered with false, so callers may ask without checking the
    // range first.
    EXPECT_FALSE(graph.HasEdge(1, 99));
    EXPECT_FALSE(graph.HasEdge(-1, 2));
    EXPECT_FALSE(graph.HasEdge(2, -1));
    EXPECT_FALSE(graph.HasEdge(10, 1));
}

TEST(SparseGraph, DirectedGraphTouchesOnlyTheFromList)
{
    SparseGraph graph = MakeGraph(4, {}, true);
    graph.AddEdge(MapEdge(1, 2, 1.0));
    EXPECT_EQ(Targets(graph, 1), std::vector<int>{2});
    EXPECT_TRUE(graph.EdgesOf(2).empty());

    graph.AddEdge(MapEdge(2, 1, 1.0));
    // The opposite edge 2->1 is separate in a directed graph and has to survive this.
    graph.RemoveEdge(1, 2);
    EXPECT_TRUE(graph.EdgesOf(1).empty());
    EXPECT_EQ(Targets(graph, 2), std::vector<int>{1});
}

TEST(SparseGraph, IteratorVisitsSlotsInAscendingOrder)
{
    SparseGraph graph = MakeGraph(3);
    std::vector<int> visited;
    ActiveNodeIterator it(graph);
    // Begin must come before the first End, and End is tested before each node is used.
    for (const MapNode* node = it.Begin(); !it.End(); node = it.Next())
        visited.push_back(node->GetIndex());
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2}));
}

// Every failed check reports its text, its condition and where it sits, and changes nothing.
TEST(SparseGraph, FailedChecksReportAndLeaveTheGraphUnchanged)
{
    struct Case
    {
        const char* name;
        void (*action)(SparseGraph&);
        const char* text;
        const char* condition;
    };
    // Each graph has nodes 0 to 3: node 1 is taken, node 7 would leave a gap, and 4 is the first
    // index past the end. The AddEdge condition is quoted whole whichever part fails, which is why
    // the negative from-index expects the text about GetTo().
    const Case cases[] = {
        {"duplicate reuse", [](SparseGraph& g) { g.AddNode(MapNode(1)); },
         "<SparseGraph::AddNode>: Attempting to add a node with a duplicate ID",
         "m_Nodes[node.GetIndex()].GetIndex() == INVALID_NODE_INDEX"},
        {"gap on append", [](SparseGraph& g) { g.AddNode(MapNode(7)); },
         "<SparseGraph::AddNode>:invalid index", "node.GetIndex() == m_nNextNodeIndex"},
        {"AddEdge past the end", [](SparseGraph& g) { g.AddEdge(MapEdge(1, 4, 1.0)); },
         "<SparseGraph::AddEdge>: invalid node index", "(edge.GetTo() < m_nNextNodeIndex)"},
        {"AddEdge negative", [](SparseGraph& g) { g.AddEdge(MapEdge(-1, 2, 1.0)); },
         "<SparseGraph::AddEdge>: invalid node index", "(edge.GetTo() < m_nNextNodeIndex)"},
        {"RemoveEdge past the end", [](SparseGraph& g) { g.RemoveEdge(4, 1); },
         "<SparseGraph::RemoveEdge>:invalid node index", "(nTo < (int)m_Nodes.size())"},
        {"RemoveEdge negative", [](SparseGraph& g) { g.RemoveEdge(1, -2); },
         "<SparseGraph::RemoveEdge>:invalid node index", "(nTo < (int)m_Nodes.size())"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SparseGraph graph = MakeGraph(4);
        graph.AddEdge(MapEdge(1, 2, 1.0));
        const std::string report = StderrOf([&] { c.action(graph); });

        EXPECT_NE(report.find(c.text), std::string::npos) << report;
        EXPECT_NE(report.find("ai/SparseGraph"), std::string::npos) << report;
        EXPECT_NE(report.find(c.condition), std::string::npos) << report;
        // A single newline means one report for each failed call, though an undirected edge
        // concerns two lists.
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;

        EXPECT_EQ(graph.NodeSlotCount(), 4);
        EXPECT_EQ(Targets(graph, 1), std::vector<int>{2});
        EXPECT_EQ(Targets(graph, 2), std::vector<int>{1});
    }
}

TEST(SparseGraph, PassingChecksReportNothing)
{
    SparseGraph graph = MakeGraph(4);
    const std::string report = StderrOf(
        [&]
        {
            graph.AddEdge(MapEdge(0, 3, 1.0));
            graph.RemoveEdge(0, 3);
            // Removing a connection that doesn't exist is no error while both indices are valid.
            graph.RemoveEdge(1, 2);
        });
    EXPECT_EQ(report, "");
}

// Long lists keep an index beside them; whatever mix of adds and removes crosses its threshold,
// the lists must hold exactly what plain lists in insertion order would.
TEST(SparseGraph, HubListsBehaveLikePlainLists)
{
    constexpr int MAPS = 200;
    SparseGraph graph = MakeGraph(MAPS);
    std::vector<std::vector<int>> expected(MAPS);
    // Mirrors an undirected AddEdge on the plain lists. For a == b both references name one list,
    // and the second search finds the entry just added, so a self-loop is stored once.
    auto add = [&](int a, int b)
    {
        auto& la = expected[static_cast<std::size_t>(a)];
        if (std::find(la.begin(), la.end(), b) == la.end())
            la.push_back(b);
        auto& lb = expected[static_cast<std::size_t>(b)];
        if (std::find(lb.begin(), lb.end(), a) == lb.end())
            lb.push_back(a);
    };
    // Erases each direction from its own list and closes the gap, keeping the order of the rest.
    // For a == b the second pass finds nothing.
    auto remove = [&](int a, int b)
    {
        for (auto [list, target] : {std::pair{b, a}, std::pair{a, b}})
        {
            auto& l = expected[static_cast<std::size_t>(list)];
            auto it = std::find(l.begin(), l.end(), target);
            if (it != l.end())
                l.erase(it);
        }
    };

    std::uint32_t seed = 12345;
    auto next = [&seed](int n)
    {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform
        // and a failure can be repeated.
        seed = seed * 1664525u + 1013904223u;
        // Drops the low bits, which repeat with short periods in a generator of this kind.
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    for (int step = 0; step < 20000; ++step)
    {
        // Map 7 is the hub: most operations touch it, so its list grows past the threshold and
        // shrinks below it again several times.
        const int a = next(4) == 0 ? next(MAPS) : 7;
        const int b = next(MAPS);
        // Phases of 2,500 steps alternate: steps 0 to 2,499 add with a chance of 7 in 10, steps
        // 2,500 to 4,999 with 3 in 10. The 20,000 steps make four phases of each kind.
        const bool bGrow = (step / 2500) % 2 == 0;
        if (next(10) < (bGrow ? 7 : 3))
        {
            graph.AddEdge(MapEdge(a, b, 1.0));
            add(a, b);
        }
        else
        {
            graph.RemoveEdge(a, b);
            remove(a, b);
        }
        // Compares the pair just touched after every step, so a wrong lookup stops the test near
        // the step that caused it. Whole lists are compared only at the end.
        ASSERT_EQ(graph.HasEdge(a, b), std::find(expected[static_cast<std::size_t>(a)].begin(),
                                                 expected[static_cast<std::size_t>(a)].end(),
                                                 b) != expected[static_cast<std::size_t>(a)].end());
    }
    for (int i = 0; i < MAPS; ++i)
        ASSERT_EQ(Targets(graph, i), expected[static_cast<std::size_t>(i)]) << "map " << i;
}

// Adds nothing to its base. The type gives the test its own suite name, which TEST_P and the macro
// at the end both need.
class SparseGraphBothWays : public BothWaysTest
{
};

// Building from a file adds all pairs at once; the lists, their order, the hub indices and the
// reports must be exactly those of AddEdge called pair by pair, on one thread or two.
TEST_P(SparseGraphBothWays, AddEdgesMatchesAddEdgePairByPair)
{
    EdgePairs hub; // map 1 passes the hub threshold, then repeats
    // Even maps come as (1, i) and odd ones as (i, 1), so list 1 gets its 58 entries from forward
    // and reverse edges in turn.
    for (int i = 2; i < 60; ++i)
        hub.emplace_back(i % 2 == 0 ? 1 : i, i % 2 == 0 ? i : 1);
    // Runs backwards, so a repeat wrongly added would also show up as a change in order.
    for (int i = 59; i >= 2; --i)
        hub.emplace_back(i, 1);
    EdgePairs mixed; // enough pairs that every loop looks ahead, bad indices and repeats among them
    // The ends run from -3 and -2 up to 66, while the graphs below have maps 0 to 63. The first
    // pair is already bad: i = 0 gives (-3, 3).
    for (int i = 0; i < 300; ++i)
        mixed.emplace_back((i * 37) % 70 - 3, (i * 11 + 5) % 69 - 2);
    // Enough pairs that the lists of the two halves of the maps are grouped at once, with pairs
    // inside each half and across them.
    EdgePairs large, largeWithBad;
    for (int i = 0; i < 40000; ++i)
    {
        // There are only 64 * 61 = 3,904 possible pairs, so most of the 40,000 are repeats that
        // have to be dropped. The products stay well inside the range of int.
        large.emplace_back((i * 7919) % 64, (i * 5003 + 13) % 61);
        largeWithBad.emplace_back((i * 7919) % 67 - 1, (i * 5003 + 13) % 71 - 2);
    }
    struct Case
    {
        const char* name;
        bool bDirected;
        std::vector<std::pair<int, int>> before; // added with AddEdge first
        EdgePairs pairs;
    };
    // In "lists that already hold edges", list 1 starts as {3}. The pair (1, 2) makes it {3, 2},
    // while (1, 3) and (4, 2) repeat connections from before in the other direction and add
    // nothing.
    const Case cases[] = {
        {"each connection listed under both maps", false, {}, {{1, 2}, {1, 3}, {2, 1}, {3, 1}}},
        {"repeats and self-loops", false, {}, {{2, 2}, {1, 2}, {2, 1}, {1, 2}, {3, 3}, {3, 3}}},
        {"lists that already hold edges", false, {{3, 1}, {2, 4}}, {{1, 2}, {1, 3}, {4, 2}}},
        {"directed", true, {{2, 1}}, {{1, 2}, {2, 1}, {1, 2}, {2, 2}, {3, 1}}},
        {"bad indices report and add nothing", false, {}, {{1, 2}, {-1, 2}, {2, 70}, {2, 3}}},
        {"a hub", false, {}, hub},
        {"many pairs, bad ones among them", false, {{3, 1}}, mixed},
        {"many pairs, bad ones among them, directed", true, {{3, 1}}, mixed},
        {"pairs for two threads", false, {{3, 1}, {40, 2}}, large},
        {"pairs for two threads, directed", true, {{3, 1}, {40, 2}}, large},
        {"pairs for two threads, bad ones among them", false, {{3, 1}}, largeWithBad},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both graphs start from the same edges, so a later difference can come only from how the
        // pairs were added.
        SparseGraph expected = MakeGraph(64, c.before, c.bDirected);
        SparseGraph bulk = MakeGraph(64, c.before, c.bDirected);
        const std::string expectedReport = StderrOf(
            [&]
            {
                for (auto [a, b] : c.pairs)
                    expected.AddEdge(MapEdge(a, b, 1.0));
            });
        const std::string bulkReport = StderrOf([&] { bulk.AddEdges(c.pairs, 1.0); });
        // Compares the whole text, so the bulk build must report the bad pairs in the order they
        // were given and in the same words.
        EXPECT_EQ(bulkReport, expectedReport);
        for (int i = 0; i < 64; ++i)
        {
            EXPECT_EQ(Targets(bulk, i), Targets(expected, i)) << "map " << i;
            // Includes the edges from before, so this holds only while MakeGraph gives them a cost
            // of 1.0 too.
            for (const MapEdge& e : bulk.EdgesOf(i))
                EXPECT_EQ(e.GetCost(), 1.0);
        }
        // The hub index answers as the list does, also after removals.
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(bulk.HasEdge(1, i), expected.HasEdge(1, i)) << "map " << i;
        // In the hub case 40 sits in the middle of list 1, so the entries behind it move up.
        bulk.RemoveEdge(1, 40);
        expected.RemoveEdge(1, 40);
        EXPECT_EQ(Targets(bulk, 1), Targets(expected, 1));

        // Lists built in bulk go on growing and shrinking like any other, in a moved graph too,
        // and a second bulk build adds to them.
        SparseGraph moved = std::move(bulk);
        for (int i = 2; i < 12; ++i)
        {
            moved.AddEdge(MapEdge(i, i + 20, 1.0));
            expected.AddEdge(MapEdge(i, i + 20, 1.0));
        }
        // Undirected, (9, 5) repeats (5, 9) within the same call; directed, the two are separate
        // edges. (3, 1) is already present in several cases.
        const EdgePairs more = {{2, 5}, {5, 9}, {3, 1}, {9, 5}};
        moved.AddEdges(more, 1.0);
        for (auto [a, b] : more)
            expected.AddEdge(MapEdge(a, b, 1.0));
        // Takes out an edge that the loop above added or found present, so it tests removal after
        // the move and the second bulk build.
        moved.RemoveEdge(2, 22);
        expected.RemoveEdge(2, 22);
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(Targets(moved, i), Targets(expected, i)) << "map " << i;
    }
}

// TEST_P only defines a test. It runs once its suite is instantiated with parameters, so the
// fixture is named again here.
RUN_BOTH_WAYS(SparseGraphBothWays);
