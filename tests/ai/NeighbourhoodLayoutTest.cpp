/*
 * Checks the drawn neighbourhood of one map against the graph it was built from. Graphs come from
 * hand-written or seeded random connections, a layout is built for a centre, depth and cap, and
 * ExpectSound then tests the rules that hold for each graph. To avoid trusting the layout's own
 * rings, ExpectSound works out distances again with the breadth-first search in Distances. The
 * tests add what depends on the input: exact hidden counts, preferred maps, invalid centres, and
 * the direction kept when a new layout is built from a previous one.
 */
#include "ai/NeighbourhoodLayout.h"
#include "tests/common/TestGraphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace
{
using Connections = std::vector<std::pair<int, int>>;
// Angles are in radians and run from 0 up to, but not including, this value.
constexpr double FULL_TURN = 2 * std::numbers::pi;

// Breadth-first search from nCentre, giving the number of connections to each map. Maps it can't
// reach keep -1, so callers must test for d >= 0 before comparing with a depth. nCentre must be a
// valid index, as it is used unchecked.
std::vector<int> Distances(const SparseGraph& graph, int nCentre)
{
    std::vector<int> distances(static_cast<std::size_t>(graph.NodeSlotCount()), -1);
    std::deque<int> queue{nCentre};
    distances[static_cast<std::size_t>(nCentre)] = 0;
    while (!queue.empty())
    {
        const int nMap = queue.front();
        queue.pop_front();
        for (const MapEdge& edge : graph.EdgesOf(nMap))
        {
            int& nDistance = distances[static_cast<std::size_t>(edge.GetTo())];
            // The -1 doubles as the "not yet visited" mark. The first visit comes by a shortest
            // path because the queue is worked in order of distance, so a later visit must not
            // overwrite the value.
            if (nDistance < 0)
            {
                nDistance = distances[static_cast<std::size_t>(nMap)] + 1;
                queue.push_back(edge.GetTo());
            }
        }
    }
    return distances;
}

// A fixed seed makes the graph repeatable from run to run. Ends are drawn independently, so
// self-loops and repeated connections can occur and the layout has to cope with them.
Connections RandomConnections(int nMaps, int nConnections, unsigned nSeed)
{
    std::mt19937 random(nSeed);
    std::uniform_int_distribution<int> anyMap(0, nMaps - 1);
    Connections connections;
    for (int i = 0; i < nConnections; ++i)
        connections.emplace_back(anyMap(random), anyMap(random));
    return connections;
}

// Everything a layout promises whatever the graph: rings are distances, wedges nest, siblings
// follow their index, links are exactly the connections among drawn maps.
void ExpectSound(const SparseGraph& graph, const NeighbourhoodLayout& layout, int nCentre, int nCap)
{
    const std::vector<int> distances = Distances(graph, nCentre);
    const auto& maps = layout.Maps();
    // An ASSERT leaves only this function, not the calling test. It is needed here because front()
    // on an empty vector is undefined.
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(maps.front().nMap, nCentre);
    EXPECT_LE(static_cast<int>(maps.size()), nCap);
    int nWithin = 0;
    for (int d : distances)
        nWithin += d >= 0 && d <= layout.Depth();
    // The number of drawn maps can be predicted only when the whole neighbourhood fits. Above the
    // cap, this function asks only that the cap is not exceeded.
    if (nWithin <= nCap)
    {
        EXPECT_EQ(static_cast<int>(maps.size()), nWithin) << "everything within the depth fits";
    }

    int nHidden = 0;
    std::set<int> seen;
    for (std::size_t i = 0; i < maps.size(); ++i)
    {
        const NeighbourhoodMap& map = maps[i];
        SCOPED_TRACE(map.nMap);
        // insert reports false for a map already present, so this catches a map drawn twice.
        EXPECT_TRUE(seen.insert(map.nMap).second);
        EXPECT_EQ(layout.Find(map.nMap), static_cast<int>(i));
        EXPECT_EQ(map.nRing, distances[static_cast<std::size_t>(map.nMap)]);
        EXPECT_LE(map.nRing, layout.Depth());
        nHidden += map.nHidden;
        EXPECT_GE(map.dAngle, 0);
        EXPECT_LT(map.dAngle, FULL_TURN);
        // Rings are one unit apart and the centre is the origin: a map of ring 2 lies at distance
        // 2.
        EXPECT_NEAR(std::hypot(map.dX, map.dY), map.nRing, 1e-9);
        if (i == 0)
            continue;
        // nParent is a position in Maps(), not a map index. The centre is skipped above since it
        // has no parent to compare with.
        const NeighbourhoodMap& parent = maps[static_cast<std::size_t>(map.nParent)];
        EXPECT_EQ(parent.nRing + 1, map.nRing);
        EXPECT_TRUE(graph.HasEdge(parent.nMap, map.nMap));
        EXPECT_GE(map.dWedgeFrom, parent.dWedgeFrom - 1e-9);
        EXPECT_LE(map.dWedgeTo, parent.dWedgeTo + 1e-9);
        EXPECT_LE(map.dWedgeTo - map.dWedgeFrom,
                  NeighbourhoodLayout::MAX_WEDGE_SHARE * FULL_TURN + 1e-9);
        // Only neighbouring entries are compared. Starting at i = 2 keeps the centre out of the
        // sibling test.
        if (i > 1 && maps[i - 1].nParent == map.nParent)
        {
            EXPECT_LT(maps[i - 1].nMap, map.nMap);
            EXPECT_LE(maps[i - 1].dWedgeTo, map.dWedgeFrom + 1e-9);
        }
    }
    EXPECT_EQ(nHidden, layout.HiddenCount());

    std::set<std::pair<int, int>> links;
    for (const NeighbourhoodLink& link : layout.Links())
    {
        EXPECT_LT(link.nFirst, link.nSecond);
        links.emplace(link.nFirst, link.nSecond);
    }
    // The set drops duplicates, so equal sizes mean that no link is listed twice.
    EXPECT_EQ(links.size(), layout.Links().size());
    // Links name positions in Maps(), so each pair i < j is looked up by position in the links and
    // by map index in the graph. Testing both outcomes finds missing links as well as invented
    // ones.
    for (std::size_t i = 0; i < maps.size(); ++i)
        for (std::size_t j = i + 1; j < maps.size(); ++j)
            EXPECT_EQ(links.count({static_cast<int>(i), static_cast<int>(j)}) == 1,
                      graph.HasEdge(maps[i].nMap, maps[j].nMap));
}
} // namespace

TEST(NeighbourhoodLayout, RingsAreDistancesAndWedgesNest)
{
    struct Case
    {
        const char* name;
        int nMaps;
        Connections connections;
        int nCentre;
    };
    // A map two steps away by two paths and three steps by a third, and a map of ring 2 that is
    // met from ring 2 before ring 1 reaches it.
    const Connections trap = {{0, 1}, {0, 2}, {1, 3}, {3, 4}, {4, 5},
                              {2, 6}, {6, 4}, {5, 7}, {3, 6}};
    // From map 0 the trap has rings {1, 2}, {3, 6}, {4}, {5}, {7}. At depth 3 that makes six drawn
    // maps including the centre; 5 and 7 are too far away.
    const Case cases[] = {
        {"lone map", 3, {}, 1},
        {"self-loop only", 2, {{0, 0}}, 0},
        {"chain", 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}, 0},
        {"chain from the middle", 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}, 3},
        {"one neighbour", 2, {{0, 1}}, 0},
        {"paths of different lengths", 8, trap, 0},
        {"same, from the far end", 8, trap, 7},
        {"random, sparse", 400, RandomConnections(400, 500, 1), 3},
        {"random, dense", 300, RandomConnections(300, 1500, 2), 17},
    };
    for (const Case& c : cases)
    {
        const SparseGraph graph = MakeGraph(c.nMaps, c.connections);
        for (int nDepth = 1; nDepth <= 3; ++nDepth)
        {
            // The hand-written graphs have at most 8 maps and fit under both caps, so only the
            // random ones can be cut short by 12.
            for (int nCap : {NeighbourhoodLayout::MAP_CAP, 12})
            {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", depth " << nDepth << ", cap " << nCap);
                NeighbourhoodLayout layout;
                layout.Build(graph, c.nCentre, nDepth, nCap);
                ExpectSound(graph, layout, c.nCentre, nCap);

                // The same input gives the same picture, in a fresh layout or a used one.
                NeighbourhoodLayout again;
                // A build around another centre fills the layout with unrelated data first. Each
                // case has at least two maps, so 0 or 1 is a valid centre.
                again.Build(graph, c.nCentre == 0 ? 1 : 0, nDepth, nCap);
                again.Build(graph, c.nCentre, nDepth, nCap);
                ASSERT_EQ(again.Maps().size(), layout.Maps().size());
                for (std::size_t i = 0; i < layout.Maps().size(); ++i)
                {
                    EXPECT_EQ(again.Maps()[i].nMap, layout.Maps()[i].nMap);
                    // Compared exactly, without a tolerance, as the same steps on the same input
                    // must give the same bits.
                    EXPECT_EQ(again.Maps()[i].dAngle, layout.Maps()[i].dAngle);
                    EXPECT_EQ(again.Maps()[i].nHidden, layout.Maps()[i].nHidden);
                }
            }
        }
    }
}

TEST(NeighbourhoodLayout, CentreOutsideTheGraphGivesNothing)
{
    const SparseGraph graph = MakeGraph(3, {{0, 1}});
    NeighbourhoodLayout layout;
    // These are the indices just below and just above the valid range 0 to 2.
    for (int nCentre : {-1, 3})
    {
        layout.Build(graph, nCentre, 2);
        EXPECT_TRUE(layout.Maps().empty());
        EXPECT_EQ(layout.Centre(), INVALID_NODE_INDEX);
        EXPECT_EQ(layout.Find(0), -1);
    }
}

TEST(NeighbourhoodLayout, HubDrawsTheCapAndCountsTheRest)
{
    // A hub of 5,000 maps, each with one map behind it.
    constexpr int LEAVES = 5000;
    Connections connections;
    for (int i = 1; i <= LEAVES; ++i)
    {
        connections.emplace_back(0, i);
        connections.emplace_back(i, LEAVES + i);
    }
    const SparseGraph graph = MakeGraph(2 * LEAVES + 1, connections);
    const int nCap = NeighbourhoodLayout::MAP_CAP;
    struct Case
    {
        int nDepth;
        int nHidden;
    };
    // Depth 2: the drawn leaves' maps behind them are hidden too, as the cap is used up.
    for (const Case c : {Case{1, LEAVES - (nCap - 1)}, Case{2, LEAVES}, Case{3, LEAVES}})
    {
        SCOPED_TRACE(c.nDepth);
        NeighbourhoodLayout layout;
        layout.Build(graph, 0, c.nDepth);
        ExpectSound(graph, layout, 0, nCap);
        EXPECT_EQ(static_cast<int>(layout.Maps().size()), nCap);
        EXPECT_EQ(layout.HiddenCount(), c.nHidden);
        EXPECT_EQ(layout.Maps().front().nHidden, LEAVES - (nCap - 1));
    }

    // A preferred map is drawn although its index is far beyond the others.
    NeighbourhoodLayout layout;
    // The second preferred map, 10,000, is reached only through the first, leaf 5,000, so both
    // need a place. They take it from other maps, as the total stays at the cap.
    layout.Build(graph, 0, 2, nCap, nullptr, {LEAVES, 2 * LEAVES});
    EXPECT_GE(layout.Find(LEAVES), 0);
    EXPECT_GE(layout.Find(2 * LEAVES), 0);
    EXPECT_EQ(static_cast<int>(layout.Maps().size()), nCap);
    ExpectSound(graph, layout, 0, nCap);
}

TEST(NeighbourhoodLayout, MovingToANeighbourKeepsTheOldCentresDirection)
{
    const SparseGraph random = MakeGraph(300, RandomConnections(300, 700, 3));
    Connections star;
    for (int i = 1; i < 1000; ++i)
        star.emplace_back(0, i);
    const SparseGraph hub = MakeGraph(1000, star);
    struct Case
    {
        const char* name;
        const SparseGraph& graph;
        int nFrom;
    };
    // From the hub's last leaf, which the hub alone would not draw among its first 149.
    for (const Case& c : {Case{"random", random, 5}, Case{"hub's last leaf", hub, 999}})
    {
        SCOPED_TRACE(c.name);
        NeighbourhoodLayout before;
        before.Build(c.graph, c.nFrom, 2);
        ASSERT_GT(before.Maps().size(), 1u);
        // Relies on Maps() being ordered by ring: the walk covers the centre's direct neighbours
        // and stops at the first map further out.
        for (std::size_t i = 1; i < before.Maps().size() && before.Maps()[i].nRing == 1; ++i)
        {
            const NeighbourhoodMap& next = before.Maps()[i];
            NeighbourhoodLayout after;
            after.Build(c.graph, next.nMap, 2, NeighbourhoodLayout::MAP_CAP, &before);
            ExpectSound(c.graph, after, next.nMap, NeighbourhoodLayout::MAP_CAP);
            const int nOld = after.Find(c.nFrom);
            ASSERT_GE(nOld, 0);
            const double dTurned =
                after.Maps()[static_cast<std::size_t>(nOld)].dAngle - next.dAngle;
            // Seen from the neighbour, the old centre lies the opposite way, half a turn from the
            // direction the move took. With next at 4.0 the old centre belongs at about 0.858; the
            // difference is -3.142, and less pi that is a full turn, which remainder reduces to 0.
            EXPECT_NEAR(std::remainder(dTurned - std::numbers::pi, FULL_TURN), 0, 1e-9);

            // Rebuilding in place from itself is the same move.
            NeighbourhoodLayout inPlace;
            inPlace.Build(c.graph, c.nFrom, 2);
            // The previous layout is also the one being filled, so a Build that cleared it before
            // reading the old angle would lose the direction.
            inPlace.Build(c.graph, next.nMap, 2, NeighbourhoodLayout::MAP_CAP, &inPlace);
            EXPECT_EQ(inPlace.Maps()[static_cast<std::size_t>(nOld)].dAngle,
                      after.Maps()[static_cast<std::size_t>(nOld)].dAngle);
        }
    }
}
