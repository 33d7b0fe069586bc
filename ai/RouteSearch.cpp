#include "RouteSearch.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace
{
// How many places ahead of the front of the queue a list's header, its edges, then the marks of
// their maps are fetched.
constexpr std::size_t LIST_AHEAD = 16;
constexpr std::size_t EDGES_AHEAD = 8;
constexpr std::size_t MARKS_AHEAD = 4;
} // namespace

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
    // the graph when it leaves the queue; the source comes in by an edge to itself. A map is
    // queued at most once, so the queue is a table read from its front, and the lists of maps a
    // few places on are fetched before they are needed: on a large world nearly every list is a
    // miss of the cache.
    std::vector<std::pair<int, int>, LargeBlockAllocator<std::pair<int, int>>> queue;
    queue.reserve(m_Marks.size() + 1);
    queue.emplace_back(m_nSource, m_nSource);
    m_Marks[static_cast<std::size_t>(m_nSource)] = MARK_SEEN;

    for (std::size_t nHead = 0; nHead < queue.size(); ++nHead)
    {
        if (nHead + LIST_AHEAD < queue.size())
            __builtin_prefetch(&m_Graph.EdgesOf(queue[nHead + LIST_AHEAD].second));
        if (nHead + EDGES_AHEAD < queue.size())
            __builtin_prefetch(m_Graph.EdgesOf(queue[nHead + EDGES_AHEAD].second).data());
        if (nHead + MARKS_AHEAD < queue.size())
        {
            for (const MapEdge& x : m_Graph.EdgesOf(queue[nHead + MARKS_AHEAD].second))
                __builtin_prefetch(&m_Marks[static_cast<std::size_t>(x.GetTo())]);
        }
        const auto [nFrom, nReached] = queue[nHead];
        m_Parents[static_cast<std::size_t>(nReached)] = nFrom;
        if (nReached == m_nTarget)
            return true;
        for (const MapEdge& x : m_Graph.EdgesOf(nReached))
        {
            int& nMark = m_Marks[static_cast<std::size_t>(x.GetTo())];
            if (nMark == MARK_UNSEEN)
            {
                queue.emplace_back(x.GetFrom(), x.GetTo());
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
