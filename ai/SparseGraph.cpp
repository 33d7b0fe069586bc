#include "SparseGraph.h"

#include "parallel/SideBySide.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <span>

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
// a map; asking for each place this many steps ahead keeps several of them on the way at once:
// AddEdges of the scattered million-map world 150 -> 108 ms.
constexpr std::size_t PREFETCH_AHEAD = 16;

using Counts = std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>>;

template <typename T> void PrefetchForWrite(const T* p)
{
    __builtin_prefetch(p, 1);
}

// A run of pairs and what grouping them takes: first the number of events of each list, then the
// place the next event of each list goes to.
struct PairRun
{
    std::size_t nFirst = 0;
    std::size_t nEnd = 0;
    Counts places;         // one a map, and a spare for indices outside the maps
    bool bOutside = false; // a pair names an index outside the maps
};

// Counts the events of a run's pairs. A pair whose first map is INVALID_NODE_INDEX is skipped; any
// other index outside the maps is counted in the spare and marks the run.
void CountEvents(const EdgePairs& pairs, std::size_t nMaps, bool bUndirected, PairRun& run)
{
    run.places.assign(nMaps + 1, 0);
    const auto slot = [nMaps](int nMap)
    {
        const auto i = static_cast<std::size_t>(static_cast<unsigned>(nMap));
        return i < nMaps ? i : nMaps;
    };
    bool bOutside = false;
    for (std::size_t k = run.nFirst; k < run.nEnd; ++k)
    {
        // The pairs' first maps come in runs; their second maps are all over the table.
        if (bUndirected && k + PREFETCH_AHEAD < run.nEnd)
            PrefetchForWrite(run.places.data() + slot(pairs[k + PREFETCH_AHEAD].second));
        const auto [nFrom, nTo] = pairs[k];
        if (nFrom == INVALID_NODE_INDEX)
            continue;
        const std::size_t iFrom = slot(nFrom), iTo = slot(nTo);
        bOutside |= (iFrom == nMaps) | (iTo == nMaps);
        ++run.places[iFrom];
        if (bUndirected)
            ++run.places[iTo];
    }
    run.bOutside = bOutside;
}

// Puts every event of a run's pairs in its place, in pair order; none names a map outside.
void PlaceEvents(const EdgePairs& pairs, bool bUndirected, PairRun& run, int* pTargets)
{
    std::uint32_t* const pPlaces = run.places.data();
    for (std::size_t k = run.nFirst; k < run.nEnd; ++k)
    {
        // The second map's place first, then, once that is at hand, the place it points at.
        if (bUndirected && k + 2 * PREFETCH_AHEAD < run.nEnd &&
            pairs[k + 2 * PREFETCH_AHEAD].first != INVALID_NODE_INDEX)
            PrefetchForWrite(pPlaces + pairs[k + 2 * PREFETCH_AHEAD].second);
        if (bUndirected && k + PREFETCH_AHEAD < run.nEnd &&
            pairs[k + PREFETCH_AHEAD].first != INVALID_NODE_INDEX)
            PrefetchForWrite(pTargets + pPlaces[pairs[k + PREFETCH_AHEAD].second]);
        const auto [nFrom, nTo] = pairs[k];
        if (nFrom == INVALID_NODE_INDEX)
            continue;
        pTargets[pPlaces[nFrom]++] = nTo;
        if (bUndirected)
            pTargets[pPlaces[nTo]++] = nFrom;
    }
}

// The duplicate rule of AddEdge for the lists of maps nBegin to nEnd - 1: a target already in
// the list is skipped. A mark per map says which list last took it, so the check costs the same
// for a hub as for any other list. List i's events are targets[starts[i]] up to
// targets[starts[i + 1]]; the ones it keeps are moved to the front of them and counted in kept[i].
template <typename Lists>
void KeepNewTargets(const Lists& lists, std::size_t nBegin, std::size_t nEnd, const Counts& starts,
                    int* pTargets, Counts& kept)
{
    std::vector<int, LargeBlockAllocator<int>> listOf(lists.size(), INVALID_NODE_INDEX);
    const std::uint32_t nLast = starts[nEnd];
    for (std::size_t i = nBegin; i < nEnd; ++i)
    {
        const std::uint32_t nFirst = starts[i], nAfter = starts[i + 1];
        std::uint32_t nKept = nFirst;
        if (nFirst != nAfter)
        {
            const int nList = static_cast<int>(i);
            for (const MapEdge& edge : lists[i])
                listOf[static_cast<std::size_t>(edge.GetTo())] = nList;
            for (std::uint32_t k = nFirst; k < nAfter; ++k)
            {
                if (k + PREFETCH_AHEAD < nLast)
                    PrefetchForWrite(listOf.data() + pTargets[k + PREFETCH_AHEAD]);
                int& nMark = listOf[static_cast<std::size_t>(pTargets[k])];
                if (nMark != nList)
                {
                    nMark = nList;
                    pTargets[nKept++] = pTargets[k];
                }
            }
        }
        kept[i] = nKept - nFirst;
    }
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
    // On two threads, each groups the events of one half of the pairs, then keeps and fills the
    // lists of one half of the maps.
    const bool bSplit = nSlots > 1 && WorthASecondThread(SideJob::BuildEdges, pairs.size());
    const auto inHalves = [bSplit](auto&& job)
    {
        if (bSplit)
            RunSideBySide([&] { job(1); }, [&] { job(0); });
        else
            job(0);
    };

    std::vector<PairRun> runs(bSplit ? 2 : 1);
    runs.front().nEnd = pairs.size();
    if (bSplit)
    {
        runs.front().nEnd = pairs.size() / 2;
        runs.back().nFirst = pairs.size() / 2;
        runs.back().nEnd = pairs.size();
    }
    const auto countAll = [&]
    { inHalves([&](int nRun) { CountEvents(pairs, nSlots, bUndirected, runs[nRun]); }); };
    countAll();
    // A graph read from a file has every slot active, which spares a look at two random nodes
    // for every pair; and files seldom hold a bad index. Otherwise the bad pairs are reported
    // in order and skipped, and the events counted again.
    const bool bAllActive =
        std::all_of(m_Nodes.begin(), m_Nodes.end(),
                    [](const MapNode& node) { return node.GetIndex() != INVALID_NODE_INDEX; });
    if (!bAllActive ||
        std::any_of(runs.begin(), runs.end(), [](const PairRun& run) { return run.bOutside; }))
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
        countAll();
    }

    // List i's events start at starts[i]: the first run's, then the second's.
    Counts starts(nSlots + 1);
    std::uint32_t nEvents = 0;
    for (std::size_t i = 0; i < nSlots; ++i)
    {
        starts[i] = nEvents;
        for (PairRun& run : runs)
        {
            const std::uint32_t nCount = run.places[i];
            run.places[i] = nEvents;
            nEvents += nCount;
        }
    }
    starts[nSlots] = nEvents;
    std::vector<int, LargeBlockAllocator<int>> targets(nEvents);
    inHalves([&](int nRun) { PlaceEvents(pairs, bUndirected, runs[nRun], targets.data()); });
    // Given back before the lists are filled; "pairs = {}" would keep the capacity.
    EdgePairs().swap(pairs);
    Counts kept = std::move(runs.front().places);
    runs.clear();
    // Half 0 of the maps is 0 to nMiddle - 1, half 1 the rest.
    const std::size_t nMiddle = bSplit ? nSlots / 2 : nSlots;
    const auto firstOf = [nMiddle](int nHalf) { return nHalf == 0 ? 0 : nMiddle; };
    const auto endOf = [nMiddle, nSlots](int nHalf) { return nHalf == 0 ? nMiddle : nSlots; };
    inHalves(
        [&](int nHalf) {
            KeepNewTargets(m_EdgeLists, firstOf(nHalf), endOf(nHalf), starts, targets.data(), kept);
        });

    // Room for every list that gains edges, as long as it becomes, taken here list by list in
    // index order, as the arena hands it out on one thread only.
    std::size_t nRoom = 0;
    for (std::size_t i = 0; i < nSlots; ++i)
    {
        if (kept[i] != 0)
            nRoom += kept[i] + m_EdgeLists[i].size();
    }
    m_pEdgeArena->Prepare(nRoom);
    std::vector<std::pair<int, std::size_t>> hubs; // the lists that become hubs, their old length
    for (std::size_t i = 0; i < nSlots; ++i)
    {
        if (kept[i] == 0)
            continue;
        EdgeList& edges = m_EdgeLists[i];
        if (edges.size() + kept[i] >= HUB_INDEX_THRESHOLD)
            hubs.emplace_back(static_cast<int>(i), edges.size());
        edges.reserve(edges.size() + kept[i]);
    }
    const auto keptOf = [&](std::size_t i)
    { return std::span<const int>(targets.data() + starts[i], kept[i]); };
    if (m_pChangeLog != nullptr)
    {
        // Logged in list order, as appending the lists one after another would log them.
        for (std::size_t i = 0; i < nSlots; ++i)
        {
            for (const int nTarget : keptOf(i))
                AppendEdge(MapEdge(static_cast<int>(i), nTarget, dCost));
        }
    }
    else
    {
        inHalves(
            [&](int nHalf)
            {
                for (std::size_t i = firstOf(nHalf); i < endOf(nHalf); ++i)
                {
                    EdgeList& edges = m_EdgeLists[i];
                    for (const int nTarget : keptOf(i))
                        edges.emplace_back(static_cast<int>(i), nTarget, dCost);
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
