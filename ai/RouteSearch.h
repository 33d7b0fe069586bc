// Breadth-first search for a route with the fewest connections between two maps. The constructor
// runs the whole search; which of several shortest routes is found follows from the queue order
// (nodes expanded in the order queued, each node's edges in list order), and callers rely on it.
#pragma once

#include "ai/SparseGraph.h"
#include "memory/LargeBlock.h"

#include <vector>

class RouteSearch
{
public:
    enum
    {
        MARK_SEEN = 0,
        MARK_UNSEEN = 1,
        NO_PARENT = 2
    };

    // nSource must be a valid slot of the graph; a target outside it is never reached.
    RouteSearch(const SparseGraph& graph, int nSource, int nTarget);

    bool TargetReached() const { return m_bTargetReached; }
    // Source first, target last; empty when the search failed.
    std::vector<int> RouteToTarget() const;

private:
    bool Explore();

    // Tables of a map each: on a large world they take the pages a build just gave back.
    using MapTable = std::vector<int, LargeBlockAllocator<int>>;

    const SparseGraph& m_Graph;
    MapTable m_Marks;
    MapTable m_Parents;
    int m_nSource;
    int m_nTarget;
    bool m_bTargetReached = false;
};
