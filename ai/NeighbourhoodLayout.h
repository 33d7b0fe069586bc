// A map's surroundings laid out as rings by distance: the centre map in the middle and every map
// within the depth on the ring of its breadth-first distance. Each drawn map gets a wedge of the
// circle inside its parent's wedge, sized by how many maps lie beyond it; siblings follow their
// map index. Only a few maps are drawn; a map whose children within the depth were left out
// carries their number.
//
// Distances are exact without a search of the whole depth: the centre's neighbours are marked
// once, and a map met from a drawn map of ring 2 is on ring 2 rather than 3 exactly when it
// touches ring 1, which either its own connections tell or, when ring 1's connections are fewer
// than those of the maps to tell apart, a mark on every map of ring 2. A parent keeps only the
// candidates it could draw and counts the rest. So a layout costs a look at each drawn map's
// connections, even around a hub of 100,000, and nothing grows with the world but a mark per map.
#pragma once

#include "ai/SparseGraph.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct NeighbourhoodMap
{
    int nMap;
    int nRing;
    // Position in Maps() of the map this one hangs from; -1 for the centre.
    int nParent;
    // Radians counter-clockwise from the positive x axis, in [0, 2 pi).
    double dAngle;
    // The wedge may run past a full turn; a child's lies within its parent's.
    double dWedgeFrom;
    double dWedgeTo;
    // In ring units: the ring of distance r has radius r.
    double dX;
    double dY;
    // Maps of the next ring within the depth that hang from this one but were left out.
    int nHidden;
};

struct NeighbourhoodLink
{
    // Positions in Maps(), the first below the second.
    int nFirst;
    int nSecond;
};

class NeighbourhoodLayout
{
public:
    static constexpr int MIN_DEPTH = 1;
    static constexpr int MAX_DEPTH = 3;
    static constexpr int DEFAULT_DEPTH = 2;
    static constexpr int MAP_CAP = 150;
    // No single map takes half the circle, however much lies beyond it.
    static constexpr double MAX_WEDGE_SHARE = 0.4;
    // A map with nothing beyond it still gets room for its dot; a crowded parent's wedge wins.
    static constexpr double MIN_WEDGE_SHARE = 1.0 / (2 * MAP_CAP);

    NeighbourhoodLayout() = default;

    // Lays out the maps around nCentre up to nDepth rings (clamped to MIN_DEPTH..MAX_DEPTH),
    // drawing at most nCap maps. Maps of preferred (a route, say) are drawn before others when
    // they are within the depth; room is kept for each, so it ought to hold only such maps. With
    // the previous layout (which may be this one), a centre that was drawn there turns the picture
    // so that the old centre keeps its direction, and the old centre is drawn. A centre outside the
    // graph gives an empty layout.
    void Build(const SparseGraph& graph, int nCentre, int nDepth, int nCap = MAP_CAP,
               const NeighbourhoodLayout* pPrevious = nullptr,
               const std::vector<int>& preferred = {});

    const std::vector<NeighbourhoodMap>& Maps() const { return m_Maps; }
    const std::vector<NeighbourhoodLink>& Links() const { return m_Links; }
    // Position of nMap in Maps(), -1 when it is not drawn.
    int Find(int nMap) const;
    int Centre() const { return m_Maps.empty() ? INVALID_NODE_INDEX : m_Maps.front().nMap; }
    int Depth() const { return m_nDepth; }
    // The sum of every map's nHidden.
    int HiddenCount() const { return m_nHidden; }

private:
    // A mark per map: the layout's stamp above four bits of state.
    enum : std::uint32_t
    {
        RING_BITS = 3,
        CLAIMED = 4,
        DRAWN = 8,
        STATE_BITS = 4
    };
    void NewStamp(int nSlots);
    bool Known(int nMap) const
    {
        return (m_Marks[static_cast<std::size_t>(nMap)] >> STATE_BITS) == m_nStamp;
    }
    std::uint32_t State(int nMap) const { return m_Marks[static_cast<std::size_t>(nMap)] & 15u; }
    void SetState(int nMap, std::uint32_t nState)
    {
        m_Marks[static_cast<std::size_t>(nMap)] = (m_nStamp << STATE_BITS) | nState;
    }
    // Asks for a map's mark ahead of its use: a hub's neighbours are all over the table.
    void PrefetchMark(int nMap) const
    {
        __builtin_prefetch(m_Marks.data() + static_cast<std::size_t>(nMap), 1);
    }
    // A parent's maps of the next ring: how many, the preferred ones in the order met, and the
    // lowest indices of the others, as many as could be drawn, kept as a max-heap.
    struct Candidates
    {
        int nCount = 0;
        std::vector<int> preferred;
        std::vector<int> lowest;
        void Clear();
        void Offer(int nMap, bool bPreferred, std::size_t nKeep);
    };
    int RingOf(const SparseGraph& graph, int nMap, int nRingOfParent);
    // Marks every map of ring 2 when that costs less than telling each map met apart by itself.
    void MarkRingTwo(const SparseGraph& graph, int nRingTwoBegin, int nRingTwoEnd);
    void ChooseChildren(int nRingBegin, int nRing, int nBudget, const std::vector<int>& preferred);
    void PlaceWedges(double dTurn);
    void CollectLinks(const SparseGraph& graph);

    std::vector<NeighbourhoodMap> m_Maps;
    std::vector<NeighbourhoodLink> m_Links;
    std::unordered_map<int, int> m_Positions;
    // Children of a map are contiguous in m_Maps: first position and count.
    std::vector<std::pair<int, int>> m_Children;
    // Candidates met this ring, one entry per parent.
    std::vector<Candidates> m_Candidates;
    bool m_bRingTwoMarked = false;
    std::vector<std::uint32_t> m_Marks;
    std::uint32_t m_nStamp = 0;
    int m_nDepth = DEFAULT_DEPTH;
    int m_nHidden = 0;
};
