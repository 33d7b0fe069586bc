#include "SparseGraph.h"

#include "memory/SideBySide.h"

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
// From this many pairs on, the lists of the lower and the upper half of the maps are grouped on
// two threads; below it the second thread costs more than it saves.
constexpr std::size_t SPLIT_PAIRS = std::size_t{1} << 15;

template <typename T> void PrefetchForWrite(const T* p)
{
    __builtin_prefetch(p, 1);
}

// The events of the lists of maps nBegin to nEnd - 1, grouped by list in pair order: list i's
// targets are targets[starts[i - nBegin]] up to targets[starts[i - nBegin + 1]].
struct ListEvents
{
    std::size_t nBegin = 0;
    std::size_t nEnd = 0;
    std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> starts;
    std::vector<int, LargeBlockAllocator<int>> targets;
};

// A counting sort that keeps the pairs' order. A pair whose first map is INVALID_NODE_INDEX is
// skipped; every other pair names two maps of the graph. Each half reads all pairs and writes only
// its own lists, so that the halves never touch the same place. Whether a pair's second map lies
// in the half is a coin toss: its events go to a spare counter and a spare place instead of
// through a branch.
void GroupEvents(const EdgePairs& pairs, bool bUndirected, ListEvents& events)
{
    const std::size_t nBegin = events.nBegin, nLists = events.nEnd - events.nBegin;
    // A map's list in this half's tables, nLists for the spare.
    const auto slot = [nBegin, nLists](int nMap)
    {
        const std::size_t i = static_cast<std::size_t>(nMap) - nBegin;
        return i < nLists ? i : nLists;
    };
    auto& starts = events.starts;
    starts.assign(nLists + 2, 0);
    for (std::size_t k = 0; k < pairs.size(); ++k)
    {
        // The pairs' first maps come in runs; their second maps are all over the table.
        if (bUndirected && k + PREFETCH_AHEAD < pairs.size())
            PrefetchForWrite(starts.data() + slot(pairs[k + PREFETCH_AHEAD].second) + 1);
        const auto [nFrom, nTo] = pairs[k];
        if (nFrom == INVALID_NODE_INDEX)
            continue;
        ++starts[slot(nFrom) + 1];
        if (bUndirected)
            ++starts[slot(nTo) + 1];
    }
    for (std::size_t i = 0; i < nLists; ++i)
        starts[i + 1] += starts[i];
    starts.pop_back();
    auto& targets = events.targets;
    targets.resize(starts[nLists] + 1); // and the spare place
    std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> next(starts.begin(),
                                                                        starts.end());
    const auto add = [&](std::size_t i, int nTarget)
    {
        targets[next[i]] = nTarget;
        next[i] += i != nLists ? 1 : 0;
    };
    for (std::size_t k = 0; k < pairs.size(); ++k)
    {
        // The second map's place in next first, then, once that is at hand, its place in
        // targets.
        if (bUndirected && k + 2 * PREFETCH_AHEAD < pairs.size() &&
            pairs[k + 2 * PREFETCH_AHEAD].first != INVALID_NODE_INDEX)
            PrefetchForWrite(next.data() + slot(pairs[k + 2 * PREFETCH_AHEAD].second));
        if (bUndirected && k + PREFETCH_AHEAD < pairs.size() &&
            pairs[k + PREFETCH_AHEAD].first != INVALID_NODE_INDEX)
            PrefetchForWrite(targets.data() + next[slot(pairs[k + PREFETCH_AHEAD].second)]);
        const auto [nFrom, nTo] = pairs[k];
        if (nFrom == INVALID_NODE_INDEX)
            continue;
        add(slot(nFrom), nTo);
        if (bUndirected)
            add(slot(nTo), nFrom);
    }
    targets.pop_back();
}

// The duplicate rule of AddEdge: a target already in the list is skipped. A mark per map says
// which list last took it, so the check costs the same for a hub as for any other list. The
// targets each list keeps are packed to the front, and starts then bounds the kept ones, so that
// the lists' room is known exactly: room that is never filled would still hold pages handed on to
// it.
template <typename Lists> void KeepNewTargets(const Lists& lists, ListEvents& events)
{
    const std::size_t nLists = events.nEnd - events.nBegin;
    auto& starts = events.starts;
    auto& targets = events.targets;
    std::vector<int, LargeBlockAllocator<int>> listOf(lists.size(), INVALID_NODE_INDEX);
    std::uint32_t nKept = 0, nNextBegin = 0;
    for (std::size_t i = 0; i < nLists; ++i)
    {
        const std::uint32_t nBegin = nNextBegin, nEnd = starts[i + 1];
        nNextBegin = nEnd;
        starts[i] = nKept;
        if (nBegin == nEnd)
            continue;
        const int nList = static_cast<int>(events.nBegin + i);
        for (const MapEdge& edge : lists[events.nBegin + i])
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
    starts[nLists] = nKept;
}
} // namespace

void SparseGraph::AddEdges(EdgePairs pairs, double dCost)
{
    // Each pair is an event for the list of its first map and, undirected, one for the list of
    // its second. A list's outcome depends only on its own events in pair order, so the events are
    // grouped by list first and each list is then filled in one go.
    const std::size_t nSlots = m_Nodes.size();
    const bool bUndirected = m_bDirected == 0;
    // A graph read from a file has every slot active, which spares a look at two random nodes
    // for every pair.
    const bool bAllActive =
        std::all_of(m_Nodes.begin(), m_Nodes.end(),
                    [](const MapNode& node) { return node.GetIndex() != INVALID_NODE_INDEX; });
    // Files seldom hold a bad index, so one quick look for any comes before the pass that
    // reports them.
    const auto nMaps = static_cast<unsigned>(m_nNextNodeIndex);
    bool bAnyOutside = false;
    for (const auto& [nFrom, nTo] : pairs)
        bAnyOutside |=
            (static_cast<unsigned>(nFrom) >= nMaps) | (static_cast<unsigned>(nTo) >= nMaps);
    if (bAnyOutside || !bAllActive)
    {
        for (auto& [nFrom, nTo] : pairs)
        {
            if (nFrom < 0 || nTo < 0 || nFrom >= m_nNextNodeIndex || nTo >= m_nNextNodeIndex ||
                !IsActive(nFrom) || !IsActive(nTo))
            {
                AddEdge(MapEdge(nFrom, nTo, dCost)); // reports a bad index, adds nothing
                nFrom = INVALID_NODE_INDEX;
            }
        }
    }

    const bool bSplit = pairs.size() >= SPLIT_PAIRS && nSlots > 1 && HasSecondCore();
    std::vector<ListEvents> halves(bSplit ? 2 : 1);
    halves.front().nEnd = bSplit ? nSlots / 2 : nSlots;
    if (bSplit)
    {
        halves.back().nBegin = nSlots / 2;
        halves.back().nEnd = nSlots;
    }
    const auto inEachHalf = [&halves](auto&& job)
    {
        if (halves.size() == 1)
            job(halves.front());
        else
            RunSideBySide([&] { job(halves.back()); }, [&] { job(halves.front()); });
    };
    inEachHalf([&](ListEvents& half) { GroupEvents(pairs, bUndirected, half); });
    // Given back before the lists are filled; "pairs = {}" would keep the capacity.
    EdgePairs().swap(pairs);
    inEachHalf([this](ListEvents& half) { KeepNewTargets(m_EdgeLists, half); });

    // Room for every list that gains edges, as long as it becomes.
    std::size_t nRoom = 0;
    for (const ListEvents& half : halves)
    {
        nRoom += half.starts.back();
        for (std::size_t i = half.nBegin; i < half.nEnd; ++i)
        {
            if (half.starts[i - half.nBegin] != half.starts[i - half.nBegin + 1])
                nRoom += m_EdgeLists[i].size();
        }
    }
    m_pEdgeArena->Prepare(nRoom);
    // The room is taken here, list by list in index order, as the arena hands it out on one
    // thread only; the lists themselves are then filled in their halves at once.
    std::vector<std::pair<int, std::size_t>> hubs; // the lists that become hubs, their old length
    for (const ListEvents& half : halves)
    {
        for (std::size_t i = half.nBegin; i < half.nEnd; ++i)
        {
            const std::size_t nGained =
                half.starts[i - half.nBegin + 1] - half.starts[i - half.nBegin];
            if (nGained == 0)
                continue;
            EdgeList& edges = m_EdgeLists[i];
            if (edges.size() + nGained >= HUB_INDEX_THRESHOLD)
                hubs.emplace_back(static_cast<int>(i), edges.size());
            edges.reserve(edges.size() + nGained);
        }
    }
    if (m_pChangeLog != nullptr)
    {
        // Logged in list order, as appending the lists one after another would log them.
        for (const ListEvents& half : halves)
        {
            for (std::size_t i = half.nBegin; i < half.nEnd; ++i)
            {
                for (std::uint32_t k = half.starts[i - half.nBegin];
                     k < half.starts[i - half.nBegin + 1]; ++k)
                    AppendEdge(MapEdge(static_cast<int>(i), half.targets[k], dCost));
            }
        }
    }
    else
    {
        inEachHalf(
            [this, dCost](const ListEvents& half)
            {
                for (std::size_t i = half.nBegin; i < half.nEnd; ++i)
                {
                    EdgeList& edges = m_EdgeLists[i];
                    for (std::uint32_t k = half.starts[i - half.nBegin];
                         k < half.starts[i - half.nBegin + 1]; ++k)
                        edges.emplace_back(static_cast<int>(i), half.targets[k], dCost);
                }
            });
        // The index a hub's list would have had from appending its edges one at a time.
        for (const auto& [nList, nOld] : hubs)
        {
            const EdgeList& edges = m_EdgeLists[static_cast<std::size_t>(nList)];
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
