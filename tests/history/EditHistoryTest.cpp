/*
 * Checks placed edge changes on the graph and the undo history kept over it, by comparing copies
 * of the graph's connection lists, order included. The placed-edge tests compare one list after an
 * insert or removal at an index, or every list after a refused one. The history tests put each
 * edit between BeginStep and EndStep on one graph, then pass that same graph to Undo and Redo. The
 * randomized test keeps its own row of snapshots as a model of what the history must restore.
 */
#include "history/EditHistory.h"
#include "tests/common/TestGraphs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Lists = std::vector<std::vector<int>>;

// Every list's targets in stored order: what a save writes and the connection list shows.
Lists ListsOf(const SparseGraph& graph)
{
    // Built by value, so a snapshot stays as it was while the graph goes on changing.
    Lists lists;
    for (int i = 0; i < graph.NodeSlotCount(); ++i)
    {
        lists.emplace_back();
        for (const MapEdge& e : graph.EdgesOf(i))
            lists.back().push_back(e.GetTo());
    }
    return lists;
}

// The duplicate checks answer from the hub index once a list is long; it must agree with the list.
void ExpectHasEdgeAgrees(const SparseGraph& graph)
{
    for (int a = 0; a < graph.NodeSlotCount(); ++a)
    {
        // One flag per possible target, so HasEdge is tested for absent connections as well as
        // present ones: 60 maps make 3600 questions.
        std::vector<bool> linked(static_cast<size_t>(graph.NodeSlotCount()), false);
        for (const MapEdge& e : graph.EdgesOf(a))
            linked[static_cast<size_t>(e.GetTo())] = true;
        for (int b = 0; b < graph.NodeSlotCount(); ++b)
            ASSERT_EQ(graph.HasEdge(a, b), linked[static_cast<size_t>(b)]) << a << "-" << b;
    }
}
} // namespace

TEST(SparseGraphPlacedEdges, InsertAndRemoveAtAPlaceTouchOnlyThatList)
{
    struct Case
    {
        const char* name;
        int nPosition;
        std::vector<int> after;
    };
    // Each row inserts 4 into {2, 5, 3}. Position 2 puts it before the 3, and position 3, the
    // list's length, appends it.
    const Case cases[] = {
        {"front", 0, {4, 2, 5, 3}},
        {"middle", 2, {2, 5, 4, 3}},
        {"end", 3, {2, 5, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The graph is undirected, so adding 1-5 also puts 1 in list 5. The placed calls work on
        // one list alone, which is why that entry must still be there at the end.
        SparseGraph graph = MakeGraph(6, {{1, 2}, {1, 5}, {1, 3}});
        graph.InsertEdgeAt(MapEdge(1, 4, 1.0), c.nPosition);
        EXPECT_EQ(ListsOf(graph)[1], c.after);
        EXPECT_TRUE(ListsOf(graph)[4].empty()) << "no reverse edge";
        graph.RemoveEdgeAt(1, c.nPosition);
        EXPECT_EQ(ListsOf(graph)[1], (std::vector<int>{2, 5, 3}));
        EXPECT_EQ(ListsOf(graph)[5], (std::vector<int>{1}));
    }
}

TEST(SparseGraphPlacedEdges, RefusedPlacesReportAndChangeNothing)
{
    struct Case
    {
        const char* name;
        void (*change)(SparseGraph&);
        const char* text;
    };
    // List 1 holds three targets, so inserts may use 0 to 3 but removals only 0 to 2; the maps run
    // from 0 to 5.
    const Case cases[] = {
        {"insert past the end", [](SparseGraph& g) { g.InsertEdgeAt(MapEdge(1, 4, 1.0), 4); },
         "<SparseGraph::InsertEdgeAt>: invalid position"},
        {"insert before the start", [](SparseGraph& g) { g.InsertEdgeAt(MapEdge(1, 4, 1.0), -1); },
         "<SparseGraph::InsertEdgeAt>: invalid position"},
        {"insert a target held already",
         [](SparseGraph& g) { g.InsertEdgeAt(MapEdge(1, 5, 1.0), 0); },
         "<SparseGraph::InsertEdgeAt>: duplicate edge"},
        {"insert to a missing map", [](SparseGraph& g) { g.InsertEdgeAt(MapEdge(1, 6, 1.0), 0); },
         "<SparseGraph::InsertEdgeAt>: invalid node index"},
        {"remove past the end", [](SparseGraph& g) { g.RemoveEdgeAt(1, 3); },
         "<SparseGraph::RemoveEdgeAt>: invalid position"},
        {"remove from a missing map", [](SparseGraph& g) { g.RemoveEdgeAt(-1, 0); },
         "<SparseGraph::RemoveEdgeAt>: invalid node index"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SparseGraph graph = MakeGraph(6, {{1, 2}, {1, 5}, {1, 3}});
        const Lists before = ListsOf(graph);
        // Capturing starts after the graph is built, so the text searched comes from the refused
        // call alone.
        testing::internal::CaptureStderr();
        c.change(graph);
        const std::string strReport = testing::internal::GetCapturedStderr();
        EXPECT_NE(strReport.find(c.text), std::string::npos) << strReport;
        EXPECT_EQ(ListsOf(graph), before);
    }
}

TEST(EditHistory, KnowsWhetherTheGraphDiffersFromTheSavedState)
{
    SparseGraph graph = MakeGraph(4);
    EditHistory history;
    // One edit is one whole step, tagged with its first map so that Undo can hand the tag back.
    auto edit = [&](int a, int b, bool bAdd)
    {
        history.BeginStep(graph);
        if (bAdd)
            graph.AddEdge(MapEdge(a, b, 1.0));
        else
            graph.RemoveEdge(a, b);
        history.EndStep(a);
    };
    EXPECT_FALSE(history.IsModified());
    EXPECT_FALSE(history.CanUndo());

    edit(1, 2, false); // changes nothing: no step
    EXPECT_FALSE(history.IsModified());
    EXPECT_FALSE(history.CanUndo());

    edit(1, 2, true);
    edit(2, 3, true);
    EXPECT_TRUE(history.IsModified());
    history.MarkSaved();
    EXPECT_FALSE(history.IsModified());

    int nTag = 0;
    ASSERT_TRUE(history.Undo(graph, &nTag));
    EXPECT_EQ(nTag, 2);
    EXPECT_TRUE(history.IsModified());
    ASSERT_TRUE(history.Redo(graph, &nTag));
    EXPECT_FALSE(history.IsModified()) << "redone back to the saved state";

    // One step remains applied, while the save was made after two. The edit of 3-3 takes the place
    // of the second step, so no undo or redo can reach the saved lists again.
    ASSERT_TRUE(history.Undo(graph));
    edit(3, 3, true); // a new edit drops the redo, and the saved state with it
    EXPECT_FALSE(history.CanRedo());
    ASSERT_TRUE(history.Undo(graph));
    EXPECT_TRUE(history.IsModified()) << "the saved state is out of reach";
    // At most one step, 3-3, is left to redo, so two redos in a row must not both succeed.
    EXPECT_FALSE(history.Redo(graph) && history.Redo(graph));

    history.Clear();
    EXPECT_FALSE(history.IsModified());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
}

// Random edits, several per step as a Delete of many rows makes them, on lists that cross the
// hub index's threshold both ways; every undo and redo must give back exactly the lists that
// stood after that many steps.
TEST(EditHistory, UndoAndRedoRestoreEveryListExactly)
{
    constexpr int MAPS = 60;
    for (unsigned nSeed = 1; nSeed <= 20; ++nSeed)
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 random(nSeed);
        // Gives 0 to n - 1; n must be above zero.
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        std::vector<std::pair<int, int>> initial;
        for (int i = 0; i < 150; ++i)
            initial.emplace_back(pick(3) == 0 ? 1 : pick(MAPS), pick(MAPS)); // map 1 a hub
        SparseGraph graph = MakeGraph(MAPS, initial);
        EditHistory history;
        std::vector<Lists> states = {ListsOf(graph)}; // states[k]: after k steps
        // Index in states of the lists the graph should hold now: nAt steps can be undone and
        // states.size() - 1 - nAt redone.
        size_t nAt = 0;

        for (int nAction = 0; nAction < 200; ++nAction)
        {
            const int nKind = pick(10);
            // Kinds 0 and 1 undo, 2 and 3 redo, 4 to 6 add and 7 to 9 delete. An undo with nothing
            // behind it becomes a redo if there is one; otherwise it falls through to an add, as
            // does a redo with nothing ahead.
            if (nKind < 2 && nAt > 0)
            {
                ASSERT_TRUE(history.Undo(graph));
                --nAt;
            }
            else if (nKind < 4 && nAt + 1 < states.size())
            {
                ASSERT_TRUE(history.Redo(graph));
                ++nAt;
            }
            else
            {
                const int nFrom = pick(2) == 0 ? 1 : pick(MAPS);
                history.BeginStep(graph);
                if (nKind < 7)
                    graph.AddEdge(MapEdge(nFrom, pick(MAPS), 1.0));
                else
                {
                    // A Delete of several rows of one map, top row first.
                    const std::vector<int> targets = ListsOf(graph)[static_cast<size_t>(nFrom)];
                    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
                        if (pick(3) == 0)
                            graph.RemoveEdge(nFrom, *it);
                }
                history.EndStep(nFrom);
                // A step that left every list alone must not enter the model, since the history
                // keeps no such step and the two would fall out of count.
                if (ListsOf(graph) != states[nAt])
                {
                    // Forgets the states a redo could have reached: with six states and nAt at 3,
                    // four are kept, the new one becomes the fifth and nAt moves to 4.
                    states.resize(nAt + 1);
                    states.push_back(ListsOf(graph));
                    ++nAt;
                }
            }
            ASSERT_EQ(ListsOf(graph), states[nAt]) << "after action " << nAction;
        }
        ExpectHasEdgeAgrees(graph);
        // Undo returns false once no step is left, which ends the loop; by then the graph must be
        // back at its initial lists.
        while (history.Undo(graph))
        {
        }
        EXPECT_EQ(ListsOf(graph), states[0]);
        ExpectHasEdgeAgrees(graph);
    }
}
