/*
 * Checks that a route uses the fewest connections and that ties go to the map queued first, which
 * depends on the order of the edge lists. Each case builds a graph, searches it and compares the
 * whole route, so a different route of equal length fails.
 */
#include "ai/RouteSearch.h"
#include "tests/common/TestGraphs.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using Connections = std::vector<std::pair<int, int>>;

TEST(RouteSearch, FindsTheRouteTheQueueOrderPicks)
{
    struct Case
    {
        const char* name;
        int nNodes;
        Connections connections;
        int nSource, nTarget;
        std::vector<int> route;
    };
    // In "2 queued before 4", list 1 holds 2 and then 4, so 2 is expanded first and claims 3;
    // adding 1-4 first turns the result round.
    const Case cases[] = {
        {"same map", 3, {{1, 2}}, 2, 2, {2}},
        {"no connections at the source", 3, {{1, 2}}, 0, 2, {}},
        {"unconnected group", 6, {{1, 2}, {3, 4}, {4, 5}}, 1, 5, {}},
        {"target outside the graph", 3, {{0, 1}}, 0, 7, {}},
        {"2 queued before 4", 5, {{1, 2}, {2, 3}, {1, 4}, {4, 3}}, 1, 3, {1, 2, 3}},
        {"4 queued before 2", 5, {{1, 4}, {4, 3}, {1, 2}, {2, 3}}, 1, 3, {1, 4, 3}},
        // The reverse edge 3->2 lands in list 3 first, so from 3 the search goes back via 2.
        {"order follows each list", 5, {{1, 2}, {2, 3}, {1, 4}, {4, 3}}, 3, 1, {3, 2, 1}},
        {"self-loops on the route", 4, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}}, 0, 2, {0, 1, 2}},
        {"fewest connections, not first found",
         6,
         {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {0, 4}, {4, 5}},
         0,
         5,
         {0, 4, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SparseGraph graph = MakeGraph(c.nNodes, c.connections);
        const RouteSearch search(graph, c.nSource, c.nTarget);
        // An empty expected route stands for an unreachable target. Source equal to target counts
        // as reached, with a route of one map.
        EXPECT_EQ(search.TargetReached(), !c.route.empty());
        EXPECT_EQ(search.RouteToTarget(), c.route);
        // Asking again gives the same answer.
        EXPECT_EQ(search.RouteToTarget(), c.route);
    }
}

TEST(RouteSearch, RouteOfKConnectionsHasKPlusOneMaps)
{
    Connections chain;
    for (int i = 0; i < 49; ++i)
        chain.emplace_back(i, i + 1);
    const SparseGraph graph = MakeGraph(50, chain);
    const RouteSearch search(graph, 0, 49);
    ASSERT_TRUE(search.TargetReached());
    const std::vector<int> route = search.RouteToTarget();
    // Stops here on a wrong length, as the loop below indexes 50 entries.
    ASSERT_EQ(route.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(route[static_cast<std::size_t>(i)], i);
}
