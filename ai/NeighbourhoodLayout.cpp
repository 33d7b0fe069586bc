#include "ai/NeighbourhoodLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double FULL_TURN = 2 * std::numbers::pi;

double Normalised(double dAngle)
{
    dAngle = std::fmod(dAngle, FULL_TURN);
    return dAngle < 0 ? dAngle + FULL_TURN : dAngle;
}

bool IsPreferred(const std::vector<int>& preferred, int nMap)
{
    return std::binary_search(preferred.begin(), preferred.end(), nMap);
}
} // namespace

int NeighbourhoodLayout::Find(int nMap) const
{
    const auto it = m_Positions.find(nMap);
    return it == m_Positions.end() ? -1 : it->second;
}

void NeighbourhoodLayout::NewStamp(int nSlots)
{
    const auto nSize = static_cast<std::size_t>(nSlots);
    if (m_Marks.size() != nSize || m_nStamp + 1 >= (1u << (32 - STATE_BITS)))
    {
        m_Marks.assign(nSize, 0);
        m_nStamp = 0;
    }
    ++m_nStamp;
}

// nMap is a neighbour of a map on nRingOfParent, so it lies one ring nearer, on the same ring or
// one further out. Ring 1 is marked in full before anything else, which decides every case up to
// ring 3 from nMap's own connections.
int NeighbourhoodLayout::RingOf(const SparseGraph& graph, int nMap, int nRingOfParent)
{
    if (Known(nMap))
        return static_cast<int>(State(nMap) & RING_BITS);
    int nRing = 2;
    if (nRingOfParent == 2 && m_bRingTwoMarked)
    {
        nRing = 3;
    }
    else if (nRingOfParent == 2)
    {
        nRing = 3;
        for (const MapEdge& edge : graph.EdgesOf(nMap))
        {
            const int nNext = edge.GetTo();
            if (Known(nNext) && (State(nNext) & RING_BITS) <= 1)
            {
                nRing = 2;
                break;
            }
        }
    }
    SetState(nMap, static_cast<std::uint32_t>(nRing));
    return nRing;
}

void NeighbourhoodLayout::Candidates::Clear()
{
    nCount = 0;
    preferred.clear();
    lowest.clear();
}

void NeighbourhoodLayout::Candidates::Offer(int nMap, bool bPreferred, std::size_t nKeep)
{
    ++nCount;
    if (bPreferred)
    {
        preferred.push_back(nMap);
    }
    else if (lowest.size() < nKeep)
    {
        lowest.push_back(nMap);
        std::push_heap(lowest.begin(), lowest.end());
    }
    else if (!lowest.empty() && nMap < lowest.front())
    {
        std::pop_heap(lowest.begin(), lowest.end());
        lowest.back() = nMap;
        std::push_heap(lowest.begin(), lowest.end());
    }
}

void NeighbourhoodLayout::MarkRingTwo(const SparseGraph& graph, int nRingTwoBegin, int nRingTwoEnd)
{
    // Telling a map met from ring 2 apart by itself reads its connections: about those of the
    // drawn maps of ring 2, times a map's usual few.
    constexpr std::size_t USUAL_CONNECTIONS = 4;
    std::size_t nTellApart = 0;
    for (int nAt = nRingTwoBegin; nAt < nRingTwoEnd; ++nAt)
        nTellApart += graph.EdgesOf(m_Maps[static_cast<std::size_t>(nAt)].nMap).size();
    nTellApart *= USUAL_CONNECTIONS;
    const EdgeList& ringOne = graph.EdgesOf(m_Maps.front().nMap);
    std::size_t nMarking = 0;
    for (const MapEdge& edge : ringOne)
    {
        nMarking += graph.EdgesOf(edge.GetTo()).size();
        if (nMarking > nTellApart)
            return;
    }
    // Every map next to ring 1 that is not on ring 0 or 1 is on ring 2.
    for (const MapEdge& edge : ringOne)
    {
        for (const MapEdge& next : graph.EdgesOf(edge.GetTo()))
        {
            if (!Known(next.GetTo()))
                SetState(next.GetTo(), 2);
        }
    }
    m_bRingTwoMarked = true;
}

namespace
{
// Marks asked for this many connections ahead arrive while the ones before are read: a hub of
// 100,000 as the centre, depth 2 or 3, 3.1-3.7 -> 2.3-2.5 ms.
constexpr std::size_t MARK_PREFETCH_AHEAD = 16;
} // namespace

void NeighbourhoodLayout::Build(const SparseGraph& graph, int nCentre, int nDepth, int nCap,
                                const NeighbourhoodLayout* pPrevious,
                                const std::vector<int>& preferredMaps)
{
    // What the previous picture says about the turn, read before this one is cleared.
    int nOldCentre = INVALID_NODE_INDEX;
    double dOldAngle = 0;
    if (pPrevious != nullptr && pPrevious->Centre() != nCentre)
    {
        const int nAt = pPrevious->Find(nCentre);
        if (nAt >= 0)
        {
            nOldCentre = pPrevious->Centre();
            dOldAngle = pPrevious->m_Maps[static_cast<std::size_t>(nAt)].dAngle;
        }
    }

    m_Maps.clear();
    m_Links.clear();
    m_Positions.clear();
    m_Children.clear();
    m_nHidden = 0;
    m_nDepth = std::clamp(nDepth, MIN_DEPTH, MAX_DEPTH);
    if (nCentre < 0 || nCentre >= graph.NodeSlotCount())
        return;
    nCap = std::max(nCap, 1);

    std::vector<int> preferred = preferredMaps;
    if (nOldCentre != INVALID_NODE_INDEX)
        preferred.push_back(nOldCentre);
    std::sort(preferred.begin(), preferred.end());
    preferred.erase(std::unique(preferred.begin(), preferred.end()), preferred.end());
    std::erase_if(preferred,
                  [&graph](int nMap) { return nMap < 0 || nMap >= graph.NodeSlotCount(); });

    NewStamp(graph.NodeSlotCount());
    m_bRingTwoMarked = false;
    SetState(nCentre, CLAIMED | DRAWN);
    m_Maps.push_back({nCentre, 0, -1, 0, 0, FULL_TURN, 0, 0, 0});
    m_Positions.emplace(nCentre, 0);

    int nRingBegin = 0;
    for (int nRing = 1; nRing <= m_nDepth; ++nRing)
    {
        const int nRingEnd = static_cast<int>(m_Maps.size());
        if (nRingBegin == nRingEnd)
            break;
        if (nRing == 3)
            MarkRingTwo(graph, nRingBegin, nRingEnd);
        const int nBudget = nCap - nRingEnd;
        const auto nKeep = static_cast<std::size_t>(std::max(nBudget, 0));
        m_Candidates.resize(static_cast<std::size_t>(nRingEnd - nRingBegin));
        for (int nParent = nRingBegin; nParent < nRingEnd; ++nParent)
        {
            Candidates& candidates = m_Candidates[static_cast<std::size_t>(nParent - nRingBegin)];
            candidates.Clear();
            const EdgeList& edges = graph.EdgesOf(m_Maps[static_cast<std::size_t>(nParent)].nMap);
            for (std::size_t e = 0; e < edges.size(); ++e)
            {
                if (e + MARK_PREFETCH_AHEAD < edges.size())
                    PrefetchMark(edges[e + MARK_PREFETCH_AHEAD].GetTo());
                const int nNext = edges[e].GetTo();
                if (nRing == 1)
                {
                    // Ring 1 is the centre's neighbours, marked as they are met.
                    if (Known(nNext))
                        continue;
                    SetState(nNext, 1 | CLAIMED);
                }
                else
                {
                    if (RingOf(graph, nNext, nRing - 1) != nRing || (State(nNext) & CLAIMED) != 0)
                        continue;
                    SetState(nNext, State(nNext) | CLAIMED);
                }
                candidates.Offer(nNext, !preferred.empty() && IsPreferred(preferred, nNext), nKeep);
            }
        }
        ChooseChildren(nRingBegin, nRing, nBudget, preferred);
        nRingBegin = nRingEnd;
    }
    m_Children.resize(m_Maps.size(), {0, 0});

    double dTurn = 0;
    PlaceWedges(0);
    if (nOldCentre != INVALID_NODE_INDEX)
    {
        const int nAt = Find(nOldCentre);
        if (nAt >= 0)
            dTurn = dOldAngle + std::numbers::pi - m_Maps[static_cast<std::size_t>(nAt)].dAngle;
    }
    if (dTurn != 0)
        PlaceWedges(dTurn);
    CollectLinks(graph);
}

// Shares nBudget places among the parents from nRingBegin on, as evenly as their candidates
// allow, preferred maps first; the rest of each parent's candidates become its hidden count.
void NeighbourhoodLayout::ChooseChildren(int nRingBegin, int nRing, int nBudget,
                                         const std::vector<int>& preferred)
{
    const std::size_t nParents = m_Candidates.size();
    std::vector<int> quotas(nParents, 0);
    std::vector<int> rest(nParents, 0);
    int nWanted = 0;
    for (std::size_t p = 0; p < nParents; ++p)
    {
        // Quotas take preferred candidates first.
        const Candidates& candidates = m_Candidates[p];
        const int nPreferred = static_cast<int>(candidates.preferred.size());
        quotas[p] = std::min(nPreferred, std::max(nBudget - nWanted, 0));
        nWanted += quotas[p];
        rest[p] = candidates.nCount - quotas[p];
    }
    // Room stays free for preferred maps further out.
    int nPending = -nWanted;
    for (int nMap : preferred)
        nPending += !(Known(nMap) && (State(nMap) & DRAWN) != 0);
    int nLeft = std::max(nBudget - nWanted - std::max(nPending, 0), 0);
    // The highest even level every parent can be given, then one more each in parent order.
    int nLow = 0;
    int nHigh = rest.empty() ? 0 : *std::max_element(rest.begin(), rest.end());
    auto takenAt = [&](int nLevel)
    {
        long long nTaken = 0;
        for (int n : rest)
            nTaken += std::min(n, nLevel);
        return nTaken;
    };
    while (nLow < nHigh)
    {
        const int nMid = nLow + (nHigh - nLow + 1) / 2;
        if (takenAt(nMid) <= nLeft)
            nLow = nMid;
        else
            nHigh = nMid - 1;
    }
    nLeft -= static_cast<int>(takenAt(nLow));
    for (std::size_t p = 0; p < nParents; ++p)
    {
        int nExtra = std::min(rest[p], nLow);
        if (nLeft > 0 && rest[p] > nLow)
        {
            ++nExtra;
            --nLeft;
        }
        quotas[p] += nExtra;
    }

    std::vector<int> chosen;
    for (std::size_t p = 0; p < nParents; ++p)
    {
        Candidates& candidates = m_Candidates[p];
        const int nQuota = quotas[p];
        // Quotas take preferred maps first, in the order met, then the lowest map indices; the
        // lowest kept are enough for any quota, which the budget bounds.
        const int nPreferred = std::min(nQuota, static_cast<int>(candidates.preferred.size()));
        chosen.assign(candidates.preferred.begin(), candidates.preferred.begin() + nPreferred);
        std::sort_heap(candidates.lowest.begin(), candidates.lowest.end());
        chosen.insert(chosen.end(), candidates.lowest.begin(),
                      candidates.lowest.begin() + (nQuota - nPreferred));
        std::sort(chosen.begin(), chosen.end());

        const int nParent = nRingBegin + static_cast<int>(p);
        m_Maps[static_cast<std::size_t>(nParent)].nHidden = candidates.nCount - nQuota;
        m_nHidden += candidates.nCount - nQuota;
        if (m_Children.size() <= static_cast<std::size_t>(nParent))
            m_Children.resize(static_cast<std::size_t>(nParent) + 1, {0, 0});
        m_Children[static_cast<std::size_t>(nParent)] = {static_cast<int>(m_Maps.size()), nQuota};
        for (int nMap : chosen)
        {
            SetState(nMap, State(nMap) | DRAWN);
            m_Positions.emplace(nMap, static_cast<int>(m_Maps.size()));
            m_Maps.push_back({nMap, nRing, nParent, 0, 0, 0, 0, 0, 0});
        }
    }
}

void NeighbourhoodLayout::PlaceWedges(double dTurn)
{
    // What lies beyond each map: itself, its hidden children and its drawn subtree. Children
    // always come after their parent, so one backward pass adds them up.
    std::vector<double> weights(m_Maps.size(), 0);
    for (std::size_t i = m_Maps.size(); i-- > 0;)
    {
        weights[i] += 1 + m_Maps[i].nHidden;
        if (m_Maps[i].nParent >= 0)
            weights[static_cast<std::size_t>(m_Maps[i].nParent)] += weights[i];
    }

    m_Maps.front().dWedgeFrom = dTurn;
    m_Maps.front().dWedgeTo = dTurn + FULL_TURN;
    std::vector<double> shares;
    for (std::size_t i = 0; i < m_Maps.size(); ++i)
    {
        const auto [nFirst, nCount] = m_Children[i];
        if (nCount == 0)
            continue;
        const double dFrom = m_Maps[i].dWedgeFrom;
        const double dWidth = m_Maps[i].dWedgeTo - dFrom;
        double dTotalWeight = 0;
        for (int c = 0; c < nCount; ++c)
            dTotalWeight += weights[static_cast<std::size_t>(nFirst + c)];
        shares.assign(static_cast<std::size_t>(nCount), 0);
        double dSum = 0;
        for (int c = 0; c < nCount; ++c)
        {
            double dShare = dWidth * weights[static_cast<std::size_t>(nFirst + c)] / dTotalWeight;
            dShare = std::clamp(dShare, MIN_WEDGE_SHARE * FULL_TURN, MAX_WEDGE_SHARE * FULL_TURN);
            shares[static_cast<std::size_t>(c)] = dShare;
            dSum += dShare;
        }
        const double dScale = dSum > dWidth ? dWidth / dSum : 1.0;
        double dAt = dFrom + (dWidth - dSum * dScale) / 2;
        for (int c = 0; c < nCount; ++c)
        {
            NeighbourhoodMap& child = m_Maps[static_cast<std::size_t>(nFirst + c)];
            child.dWedgeFrom = dAt;
            dAt += shares[static_cast<std::size_t>(c)] * dScale;
            child.dWedgeTo = dAt;
        }
    }
    for (std::size_t i = 1; i < m_Maps.size(); ++i)
    {
        NeighbourhoodMap& map = m_Maps[i];
        map.dAngle = Normalised((map.dWedgeFrom + map.dWedgeTo) / 2);
        map.dX = map.nRing * std::cos(map.dAngle);
        map.dY = map.nRing * std::sin(map.dAngle);
    }
}

void NeighbourhoodLayout::CollectLinks(const SparseGraph& graph)
{
    for (std::size_t i = 0; i < m_Maps.size(); ++i)
    {
        for (const MapEdge& edge : graph.EdgesOf(m_Maps[i].nMap))
        {
            const int nNext = edge.GetTo();
            if (!Known(nNext) || (State(nNext) & DRAWN) == 0)
                continue;
            const int nAt = Find(nNext);
            if (nAt > static_cast<int>(i))
                m_Links.push_back({static_cast<int>(i), nAt});
        }
    }
}
