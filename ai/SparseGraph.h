// The map graph: one node slot per map index and, beside each slot, the list of edges that leave
// it. Undirected graphs store every connection as two edges, one in each endpoint's list.
//
// Edge lists keep insertion order; callers (the connection list, the link-file writer, the route
// search) see that order, so it is part of the contract. A failed index check writes one report
// line to standard error and leaves the graph unchanged; it never aborts.
#pragma once

#include "memory/LargeBlock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

inline constexpr int INVALID_NODE_INDEX = -1;

class MapNode final
{
public:
    explicit MapNode(int nIndex = INVALID_NODE_INDEX) : m_nIndex(nIndex) {}
    virtual ~MapNode() = default;
    MapNode(const MapNode&) = default;
    MapNode& operator=(const MapNode&) = default;

    int GetIndex() const { return m_nIndex; }

private:
    int m_nIndex;
};

class MapEdge final
{
public:
    MapEdge(int nFrom, int nTo, double dCost)
        : m_nFromIndex(nFrom), m_nToIndex(nTo), m_dEdgeCost(dCost)
    {
    }
    virtual ~MapEdge() = default;
    MapEdge(const MapEdge&) = default;
    MapEdge& operator=(const MapEdge&) = default;

    int GetFrom() const { return m_nFromIndex; }
    int GetTo() const { return m_nToIndex; }
    double GetCost() const { return m_dEdgeCost; }

private:
    int m_nFromIndex;
    int m_nToIndex;
    double m_dEdgeCost;
};

// Room for the edge lists a bulk build sizes once, carved in order from large blocks, so that a
// million lists cost a few allocations. A list that outgrows its room later moves to the heap;
// the room it leaves stays unused until the graph goes.
class EdgeArena
{
public:
    EdgeArena() = default;
    EdgeArena(const EdgeArena&) = delete;
    EdgeArena& operator=(const EdgeArena&) = delete;
    ~EdgeArena();

    // Makes room for nEdges edges, handed out by Take until the next Prepare or Finish.
    void Prepare(std::size_t nEdges);
    void Finish() { m_nFree = 0; }
    // Null when the prepared room is used up or none is prepared.
    MapEdge* Take(std::size_t nEdges)
    {
        if (nEdges > m_nFree)
            return nullptr;
        MapEdge* pEdges = m_pNext;
        m_pNext += nEdges;
        m_nFree -= nEdges;
        return pEdges;
    }
    bool Owns(const MapEdge* pEdges) const { return !m_Blocks.empty() && InBlocks(pEdges); }

private:
    bool InBlocks(const MapEdge* pEdges) const;

    struct Block
    {
        MapEdge* pEdges;
        std::size_t nEdges;
    };
    std::vector<Block> m_Blocks;
    MapEdge* m_pNext = nullptr;
    std::size_t m_nFree = 0;
};

// Takes room from the graph's arena while a bulk build has prepared some, else from the heap.
class EdgeAllocator
{
public:
    using value_type = MapEdge;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    template <typename U> struct rebind
    {
        static_assert(std::is_same_v<U, MapEdge>, "the arena holds edges only");
        using other = EdgeAllocator;
    };

    EdgeAllocator() = default;
    explicit EdgeAllocator(EdgeArena* pArena) : m_pArena(pArena) {}

    MapEdge* allocate(std::size_t n)
    {
        if (m_pArena != nullptr)
        {
            if (MapEdge* pEdges = m_pArena->Take(n))
                return pEdges;
        }
        return std::allocator<MapEdge>().allocate(n);
    }
    void deallocate(MapEdge* p, std::size_t n) noexcept
    {
        if (m_pArena == nullptr || !m_pArena->Owns(p))
            std::allocator<MapEdge>().deallocate(p, n);
    }
    bool operator==(const EdgeAllocator& other) const { return m_pArena == other.m_pArena; }

private:
    EdgeArena* m_pArena = nullptr;
};

// Contiguous storage: the route search walks these lists far more often than edges are removed.
using EdgeList = std::vector<MapEdge, EdgeAllocator>;
// Pairs of map indices to be joined, millions of them for a large file: in large blocks, so that
// they can be read into pages a document has left.
using EdgePairs = std::vector<std::pair<int, int>, LargeBlockAllocator<std::pair<int, int>>>;

// One edge that a list gained or lost, with its place in the list at that moment: enough to put
// the list back exactly, order included, by applying the changes in reverse.
struct EdgeChange
{
    bool bInserted;
    MapEdge edge;
    int nPosition;
};

class SparseGraph
{
public:
    explicit SparseGraph(bool bDirected);
    ~SparseGraph();
    SparseGraph(const SparseGraph&) = delete;
    SparseGraph& operator=(const SparseGraph&) = delete;
    SparseGraph(SparseGraph&&) = default;
    SparseGraph& operator=(SparseGraph&&) = default;

    // Returns the value m_nNextNodeIndex had on entry.
    int AddNode(MapNode node);
    // Makes room for nNodes node slots, so that adding them one by one moves nothing.
    void Reserve(int nNodes);
    void AddEdge(MapEdge edge);
    // Adds every pair as AddEdge(MapEdge(from, to, dCost)) would, one after another and with the
    // same reports, but sizes each edge list once and fills it in one go, a large set of pairs on
    // two threads: the way to build a large graph read from a file, whose pairs join maps all over
    // the graph.
    void AddEdges(EdgePairs pairs, double dCost);
    void RemoveEdge(int nFrom, int nTo);
    bool HasEdge(int nFrom, int nTo) const;

    // Puts one directed edge into the list of its From map at nPosition (0 to the list's length),
    // moving the edges from there on back by one; no reverse edge is added. Undo uses it to
    // restore a list's order exactly. An endpoint the graph lacks, a position outside the list or
    // a target the list holds already is a failed check. Costs the edges behind nPosition.
    void InsertEdgeAt(MapEdge edge, int nPosition);
    // Removes the edge at nPosition of list nFrom, and nothing else; a failed check when there is
    // none. Costs the edges behind nPosition.
    void RemoveEdgeAt(int nFrom, int nPosition);
    // While a log is set, every edge any operation adds to or removes from a list is appended to
    // it; null stops the logging. The graph does not own the log.
    void SetChangeLog(std::vector<EdgeChange>* pLog) { m_pChangeLog = pLog; }

    int CountActiveNodes() const;
    int NodeSlotCount() const { return static_cast<int>(m_Nodes.size()); }
    bool IsDirected() const { return m_bDirected != 0; }

    // The slot's node; nIndex must be below NodeSlotCount().
    const MapNode& GetNode(int nIndex) const { return m_Nodes[static_cast<std::size_t>(nIndex)]; }
    // The edges leaving slot nIndex, in the order they were added; nIndex must be a valid slot.
    const EdgeList& EdgesOf(int nIndex) const
    {
        return m_EdgeLists[static_cast<std::size_t>(nIndex)];
    }

    // Visits the active slots in ascending index order.
    class ActiveNodeIterator
    {
    public:
        explicit ActiveNodeIterator(const SparseGraph& graph) : m_Graph(graph) {}
        const MapNode* Begin();
        const MapNode* Next();
        bool End() const;

    private:
        const MapNode* SkipInactive();

        const SparseGraph& m_Graph;
        std::size_t m_nPosition = 0;
    };

    // Lists at least this long keep an index of their targets beside them, so that a hostile
    // file giving one map a million connections does not make the duplicate checks quadratic.
    static constexpr std::size_t HUB_INDEX_THRESHOLD = 32;

private:
    bool IsNewEdge(int nFrom, int nTo) const;
    bool IsActive(int nIndex) const;
    void AppendEdge(const MapEdge& edge);
    void RemoveFirstEdgeTo(int nList, int nTarget);
    void EraseEdge(int nList, std::size_t nPosition);
    void IndexTarget(int nList, int nTarget);

    // Declared first, so that it outlives the lists that use it.
    std::unique_ptr<EdgeArena> m_pEdgeArena = std::make_unique<EdgeArena>();
    std::vector<MapNode, LargeBlockAllocator<MapNode>> m_Nodes;
    std::vector<EdgeList, LargeBlockAllocator<EdgeList>> m_EdgeLists;
    std::int32_t m_bDirected;
    int m_nNextNodeIndex = 0;
    // Present exactly for the lists of HUB_INDEX_THRESHOLD edges or more.
    std::unordered_map<int, std::unordered_set<int>> m_HubTargets;
    std::vector<EdgeChange>* m_pChangeLog = nullptr;
};

using ActiveNodeIterator = SparseGraph::ActiveNodeIterator;
