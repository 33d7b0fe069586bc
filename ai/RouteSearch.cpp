#include "RouteSearch.h"

#include <algorithm>
#include <cstddef>
#include <queue>
#include <utility>

RouteSearch::RouteSearch(const SparseGraph& graph, int nSource, int nTarget)
    : m_Graph(graph), m_Marks(static_cast<std::size_t>(graph.NodeSlotCount()), MARK_UNSEEN),
      m_Parents(static_cast<std::size_t>(graph.NodeSlotCount()), NO_PARENT), m_nSource(nSource),
      m_nTarget(nTarget)
{
    m_bTargetReached = Explore();
}

bool RouteSearch::Explore()
{
    // Each queued edge as its two maps, read while its list is at hand rather than again from
    // the graph when it leaves the queue; the source comes in by an edge to itself.
    std::queue<std::pair<int, int>> queue;
    queue.emplace(m_nSource, m_nSource);
    m_Marks[static_cast<std::size_t>(m_nSource)] = MARK_SEEN;

    while (!queue.empty())
    {
        const auto [nFrom, nReached] = queue.front();
        queue.pop();
        m_Parents[static_cast<std::size_t>(nReached)] = nFrom;
        if (nReached == m_nTarget)
            return true;
        for (const MapEdge& x : m_Graph.EdgesOf(nReached))
        {
            int& nMark = m_Marks[static_cast<std::size_t>(x.GetTo())];
            if (nMark == MARK_UNSEEN)
            {
                queue.emplace(x.GetFrom(), x.GetTo());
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
