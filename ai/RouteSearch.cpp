#include "RouteSearch.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <queue>

RouteSearch::RouteSearch(const SparseGraph& graph, int nSource, int nTarget)
    : m_Graph(graph), m_Marks(static_cast<std::size_t>(graph.NodeSlotCount()), MARK_UNSEEN),
      m_Parents(static_cast<std::size_t>(graph.NodeSlotCount()), NO_PARENT), m_nSource(nSource),
      m_nTarget(nTarget)
{
    m_bTargetReached = Explore();
}

bool RouteSearch::Explore()
{
    // The queue refers to edges stored in the graph, plus this one seed edge.
    const MapEdge seed(m_nSource, m_nSource, 0.0);
    std::queue<std::reference_wrapper<const MapEdge>> queue;
    queue.push(seed);
    m_Marks[static_cast<std::size_t>(m_nSource)] = MARK_SEEN;

    while (!queue.empty())
    {
        const MapEdge& e = queue.front();
        queue.pop();
        const int nReached = e.GetTo();
        m_Parents[static_cast<std::size_t>(nReached)] = e.GetFrom();
        if (nReached == m_nTarget)
            return true;
        for (const MapEdge& x : m_Graph.EdgesOf(nReached))
        {
            int& nMark = m_Marks[static_cast<std::size_t>(x.GetTo())];
            if (nMark == MARK_UNSEEN)
            {
                queue.push(x);
                nMark = MARK_SEEN;
            }
        }
    }
    return false;
}

std::vector<int> RouteSearch::RouteToTarget() const
{
    std::vector<int> route;
    if (!m_bTargetReached || m_nTarget < 0)
        return route;
    // Walked from the target back to the source, then turned round.
    int n = m_nTarget;
    route.push_back(n);
    while (n != m_nSource)
    {
        n = m_Parents[static_cast<std::size_t>(n)];
        route.push_back(n);
    }
    std::reverse(route.begin(), route.end());
    return route;
}
