#include "SparseGraph.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

// A failed check is reported and the operation returns with the graph unchanged: a damaged file
// or a stale row must never take the editor down.
#define GRAPH_CHECK(condition, text)                                                               \
    ((condition) ? true : (ReportFailedCheck(#condition, text, __LINE__), false))

namespace
{
void ReportFailedCheck(const char* pszCondition, const char* pszText, int nLine)
{
    std::fprintf(stderr, "ai/SparseGraph.cpp(%d): check failed: %s: %s\n", nLine, pszText,
                 pszCondition);
}
} // namespace

EdgeArena::~EdgeArena()
{
    for (const Block& block : m_Blocks)
        FreeLargeBlock(block.pEdges, block.nEdges * sizeof(MapEdge));
}

void EdgeArena::Prepare(std::size_t nEdges)
{
    m_nFree = 0;
    if (nEdges == 0)
        return;
    m_pNext = static_cast<MapEdge*>(AllocateLargeBlock(nEdges * sizeof(MapEdge)));
    m_Blocks.push_back({m_pNext, nEdges});
    m_nFree = nEdges;
}

bool EdgeArena::InBlocks(const MapEdge* pEdges) const
{
    // std::less orders pointers into different blocks too.
    const std::less<const MapEdge*> before;
    return std::any_of(m_Blocks.begin(), m_Blocks.end(),
                       [&](const Block& block) {
                           return !before(pEdges, block.pEdges) &&
                                  before(pEdges, block.pEdges + block.nEdges);
                       });
}

SparseGraph::SparseGraph(bool bDirected) : m_bDirected(bDirected ? 1 : 0)
{
}

SparseGraph::~SparseGraph()
{
    // Edge lists go first, then the node table.
    m_EdgeLists.clear();
    m_Nodes.clear();
}

int SparseGraph::AddNode(MapNode node)
{
    const int nEntryNext = m_nNextNodeIndex;
    const int i = node.GetIndex();
    if (i >= 0 && i < NodeSlotCount())
    {
        if (!GRAPH_CHECK(m_Nodes[node.GetIndex()].GetIndex() == INVALID_NODE_INDEX,
                         "<SparseGraph::AddNode>: Attempting to add a node with a duplicate ID"))
            return nEntryNext;
        m_Nodes[i] = node;
        return nEntryNext;
    }
    if (!GRAPH_CHECK(node.GetIndex() == m_nNextNodeIndex, "<SparseGraph::AddNode>:invalid index"))
        return nEntryNext;
    m_Nodes.push_back(node);
    m_EdgeLists.emplace_back(EdgeAllocator(m_pEdgeArena.get()));
    ++m_nNextNodeIndex;
    return nEntryNext;
}

void SparseGraph::Reserve(int nNodes)
{
    m_Nodes.reserve(static_cast<std::size_t>(std::max(nNodes, 0)));
    m_EdgeLists.reserve(static_cast<std::size_t>(std::max(nNodes, 0)));
}

void SparseGraph::AddEdge(MapEdge edge)
{
    const int nFrom = edge.GetFrom();
    const int nTo = edge.GetTo();
    if (!GRAPH_CHECK((edge.GetFrom() >= 0) && (edge.GetTo() >= 0) &&
                         (edge.GetFrom() < m_nNextNodeIndex) && (edge.GetTo() < m_nNextNodeIndex),
                     "<SparseGraph::AddEdge>: invalid node index"))
        return;
    if (!IsActive(nFrom) || !IsActive(nTo))
        return;
    if (IsNewEdge(nFrom, nTo))
        AppendEdge(edge);
    // The reverse test runs after the forward append, so a self-loop is stored once.
    if (m_bDirected == 0 && IsNewEdge(nTo, nFrom))
        AppendEdge(MapEdge(nTo, nFrom, edge.GetCost()));
}

namespace
{
// The bulk build spends its time on reads and writes at random places of tables of a few bytes
// a map; asking for each place this many steps ahead keeps several of them on the way at once.
constexpr std::size_t PREFETCH_AHEAD = 16;

template <typename T> void PrefetchForWrite(const T* p)
{
    __builtin_prefetch(p, 1);
}
} // namespace

void SparseGraph::AddEdges(EdgePairs pairs, double dCost)
{
    // Each pair is an event for the list of its first map and, undirected, one for the list of
    // its second. A list's outcome depends only on its own events in pair order, so the events are
    // grouped by list first (a counting sort that keeps their order) and each list is then filled
    // in one go.
    const std::size_t nSlots = m_Nodes.size();
    const bool bUndirected = m_bDirected == 0;
    // Tables of a few bytes a map, in large blocks like the lists themselves.
    std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> starts(nSlots + 1, 0);
    // A graph read from a file has every slot active, which spares a look at two random nodes
    // for every pair.
    const bool bAllActive =
        std::all_of(m_Nodes.begin(), m_Nodes.end(),
                    [](const MapNode& node) { return node.GetIndex() != INVALID_NODE_INDEX; });
    for (std::size_t k = 0; k < pairs.size(); ++k)
    {
        if (bUndirected && k + PREFETCH_AHEAD < pairs.size())
        {
            // The pairs' first maps come in runs; their second maps are all over the table.
            const int nAhead = pairs[k + PREFETCH_AHEAD].second;
            if (nAhead >= 0 && nAhead < m_nNextNodeIndex)
                PrefetchForWrite(starts.data() + nAhead + 1);
        }
        auto& [nFrom, nTo] = pairs[k];
        if (nFrom < 0 || nTo < 0 || nFrom >= m_nNextNodeIndex || nTo >= m_nNextNodeIndex ||
            (!bAllActive && (!IsActive(nFrom) || !IsActive(nTo))))
        {
            AddEdge(MapEdge(nFrom, nTo, dCost)); // reports a bad index, adds nothing
            nFrom = INVALID_NODE_INDEX;
            continue;
        }
        ++starts[static_cast<std::size_t>(nFrom) + 1];
        if (bUndirected)
            ++starts[static_cast<std::size_t>(nTo) + 1];
    }
    for (std::size_t i = 0; i < nSlots; ++i)
        starts[i + 1] += starts[i];
    std::vector<int, LargeBlockAllocator<int>> targets(starts[nSlots]);
    {
        std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> next(starts.begin(),
                                                                            starts.end() - 1);
        for (std::size_t k = 0; k < pairs.size(); ++k)
        {
            // The second map's place in next first, then, once that is at hand, its place in
            // targets.
            if (bUndirected && k + 2 * PREFETCH_AHEAD < pairs.size() &&
                pairs[k + 2 * PREFETCH_AHEAD].first != INVALID_NODE_INDEX)
                PrefetchForWrite(next.data() + pairs[k + 2 * PREFETCH_AHEAD].second);
            if (bUndirected && k + PREFETCH_AHEAD < pairs.size() &&
                pairs[k + PREFETCH_AHEAD].first != INVALID_NODE_INDEX)
                PrefetchForWrite(targets.data() +
                                 next[static_cast<std::size_t>(pairs[k + PREFETCH_AHEAD].second)]);
            const auto [nFrom, nTo] = pairs[k];
            if (nFrom == INVALID_NODE_INDEX)
                continue;
            targets[next[static_cast<std::size_t>(nFrom)]++] = nTo;
            if (bUndirected)
                targets[next[static_cast<std::size_t>(nTo)]++] = nFrom;
        }
    }
    // Given back before the lists are filled; "pairs = {}" would keep the capacity.
    EdgePairs().swap(pairs);

    // The duplicate rule of AddEdge: a target already in the list is skipped. A mark per map
    // says which list last took it, so the check costs the same for a hub as for any other list.
    // The targets each list keeps are packed to the front first, so that the lists' room is
    // known exactly: room that is never filled would still hold pages handed on to it.
    {
        std::vector<int, LargeBlockAllocator<int>> listOf(nSlots, INVALID_NODE_INDEX);
        std::uint32_t nKept = 0, nNextBegin = 0;
        for (std::size_t i = 0; i < nSlots; ++i)
        {
            const std::uint32_t nBegin = nNextBegin, nEnd = starts[i + 1];
            nNextBegin = nEnd;
            starts[i] = nKept;
            if (nBegin == nEnd)
                continue;
            const int nList = static_cast<int>(i);
            for (const MapEdge& edge : m_EdgeLists[i])
                listOf[static_cast<std::size_t>(edge.GetTo())] = nList;
            for (std::uint32_t k = nBegin; k < nEnd; ++k)
            {
                if (k + PREFETCH_AHEAD < targets.size())
                    PrefetchForWrite(listOf.data() + targets[k + PREFETCH_AHEAD]);
                int& nMark = listOf[static_cast<std::size_t>(targets[k])];
                if (nMark != nList)
                {
                    nMark = nList;
                    targets[nKept++] = targets[k];
                }
            }
        }
        starts[nSlots] = nKept;
    }
    // Room for every list that gains edges, as long as it becomes.
    std::size_t nRoom = starts[nSlots];
    for (std::size_t i = 0; i < nSlots; ++i)
    {
        if (starts[i] != starts[i + 1])
            nRoom += m_EdgeLists[i].size();
    }
    m_pEdgeArena->Prepare(nRoom);
    for (std::size_t i = 0; i < nSlots; ++i)
    {
        const std::uint32_t nBegin = starts[i], nEnd = starts[i + 1];
        if (nBegin == nEnd)
            continue;
        const int nList = static_cast<int>(i);
        EdgeList& edges = m_EdgeLists[i];
        const std::size_t nOld = edges.size();
        edges.reserve(nOld + (nEnd - nBegin));
        if (m_pChangeLog != nullptr)
        {
            for (std::uint32_t k = nBegin; k < nEnd; ++k)
                AppendEdge(MapEdge(nList, targets[k], dCost));
            continue;
        }
        for (std::uint32_t k = nBegin; k < nEnd; ++k)
            edges.emplace_back(nList, targets[k], dCost);
        // The index a hub's list would have had from appending its edges one at a time.
        if (edges.size() >= HUB_INDEX_THRESHOLD)
        {
            std::unordered_set<int>& hub = m_HubTargets[nList];
            for (std::size_t e = nOld >= HUB_INDEX_THRESHOLD ? nOld : 0; e < edges.size(); ++e)
                hub.insert(edges[e].GetTo());
        }
    }
    m_pEdgeArena->Finish();
}

void SparseGraph::RemoveEdge(int nFrom, int nTo)
{
    if (!GRAPH_CHECK((nFrom >= 0) && (nTo >= 0) && (nFrom < (int)m_Nodes.size()) &&
                         (nTo < (int)m_Nodes.size()),
                     "<SparseGraph::RemoveEdge>:invalid node index"))
        return;
    if (m_bDirected == 0)
        RemoveFirstEdgeTo(nTo, nFrom);
    RemoveFirstEdgeTo(nFrom, nTo);
}

bool SparseGraph::HasEdge(int nFrom, int nTo) const
{
    if (!IsActive(nFrom) || !IsActive(nTo))
        return false;
    return !IsNewEdge(nFrom, nTo);
}

int SparseGraph::CountActiveNodes() const
{
    return static_cast<int>(std::count_if(m_Nodes.begin(), m_Nodes.end(),
                                          [](const MapNode& node)
                                          { return node.GetIndex() != INVALID_NODE_INDEX; }));
}

bool SparseGraph::IsNewEdge(int nFrom, int nTo) const
{
    const EdgeList& edges = m_EdgeLists[static_cast<std::size_t>(nFrom)];
    if (edges.size() >= HUB_INDEX_THRESHOLD)
        return !m_HubTargets.at(nFrom).contains(nTo);
    return std::none_of(edges.begin(), edges.end(),
                        [nTo](const MapEdge& e) { return e.GetTo() == nTo; });
}

bool SparseGraph::IsActive(int nIndex) const
{
    return nIndex >= 0 && nIndex < NodeSlotCount() &&
           m_Nodes[static_cast<std::size_t>(nIndex)].GetIndex() != INVALID_NODE_INDEX;
}

void SparseGraph::InsertEdgeAt(MapEdge edge, int nPosition)
{
    const int nFrom = edge.GetFrom();
    const int nTo = edge.GetTo();
    if (!GRAPH_CHECK(IsActive(nFrom) && IsActive(nTo),
                     "<SparseGraph::InsertEdgeAt>: invalid node index"))
        return;
    EdgeList& edges = m_EdgeLists[static_cast<std::size_t>(nFrom)];
    if (!GRAPH_CHECK((nPosition >= 0) && (nPosition <= (int)edges.size()),
                     "<SparseGraph::InsertEdgeAt>: invalid position"))
        return;
    if (!GRAPH_CHECK(IsNewEdge(nFrom, nTo), "<SparseGraph::InsertEdgeAt>: duplicate edge"))
        return;
    edges.insert(edges.begin() + nPosition, edge);
    IndexTarget(nFrom, nTo);
    if (m_pChangeLog != nullptr)
        m_pChangeLog->push_back({true, edge, nPosition});
}

void SparseGraph::RemoveEdgeAt(int nFrom, int nPosition)
{
    if (!GRAPH_CHECK((nFrom >= 0) && (nFrom < (int)m_Nodes.size()),
                     "<SparseGraph::RemoveEdgeAt>: invalid node index"))
        return;
    if (!GRAPH_CHECK((nPosition >= 0) &&
                         (nPosition < (int)m_EdgeLists[static_cast<std::size_t>(nFrom)].size()),
                     "<SparseGraph::RemoveEdgeAt>: invalid position"))
        return;
    EraseEdge(nFrom, static_cast<std::size_t>(nPosition));
}

void SparseGraph::AppendEdge(const MapEdge& edge)
{
    EdgeList& edges = m_EdgeLists[static_cast<std::size_t>(edge.GetFrom())];
    edges.push_back(edge);
    IndexTarget(edge.GetFrom(), edge.GetTo());
    if (m_pChangeLog != nullptr)
        m_pChangeLog->push_back({true, edge, static_cast<int>(edges.size()) - 1});
}

void SparseGraph::IndexTarget(int nList, int nTarget)
{
    const EdgeList& edges = m_EdgeLists[static_cast<std::size_t>(nList)];
    if (edges.size() == HUB_INDEX_THRESHOLD)
    {
        std::unordered_set<int>& targets = m_HubTargets[nList];
        for (const MapEdge& e : edges)
            targets.insert(e.GetTo());
    }
    else if (edges.size() > HUB_INDEX_THRESHOLD)
        m_HubTargets.at(nList).insert(nTarget);
}

void SparseGraph::RemoveFirstEdgeTo(int nList, int nTarget)
{
    const EdgeList& edges = m_EdgeLists[static_cast<std::size_t>(nList)];
    if (edges.size() >= HUB_INDEX_THRESHOLD && !m_HubTargets.at(nList).contains(nTarget))
        return;
    // A list holds each target at most once, so the first match is the only one; searching from
    // the back makes removing the newest connections of a hub, row after row, cheap.
    auto it = std::find_if(edges.rbegin(), edges.rend(),
                           [nTarget](const MapEdge& e) { return e.GetTo() == nTarget; });
    if (it == edges.rend())
        return;
    EraseEdge(nList, static_cast<std::size_t>(std::distance(edges.begin(), std::next(it).base())));
}

void SparseGraph::EraseEdge(int nList, std::size_t nPosition)
{
    EdgeList& edges = m_EdgeLists[static_cast<std::size_t>(nList)];
    const bool bIndexed = edges.size() >= HUB_INDEX_THRESHOLD;
    if (m_pChangeLog != nullptr)
        m_pChangeLog->push_back({false, edges[nPosition], static_cast<int>(nPosition)});
    const int nTarget = edges[nPosition].GetTo();
    edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(nPosition));
    if (!bIndexed)
        return;
    if (edges.size() < HUB_INDEX_THRESHOLD)
        m_HubTargets.erase(nList);
    else
        m_HubTargets.at(nList).erase(nTarget);
}

const MapNode* SparseGraph::ActiveNodeIterator::Begin()
{
    m_nPosition = 0;
    return SkipInactive();
}

const MapNode* SparseGraph::ActiveNodeIterator::Next()
{
    if (m_nPosition < m_Graph.m_Nodes.size())
        ++m_nPosition;
    return SkipInactive();
}

bool SparseGraph::ActiveNodeIterator::End() const
{
    return m_nPosition >= m_Graph.m_Nodes.size();
}

const MapNode* SparseGraph::ActiveNodeIterator::SkipInactive()
{
    const auto& nodes = m_Graph.m_Nodes;
    while (m_nPosition < nodes.size() && nodes[m_nPosition].GetIndex() == INVALID_NODE_INDEX)
        ++m_nPosition;
    return m_nPosition < nodes.size() ? &nodes[m_nPosition] : nullptr;
}
