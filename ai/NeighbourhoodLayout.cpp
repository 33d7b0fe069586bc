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
    if (nRingOfParent == 2)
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
    SetState(nCentre, CLAIMED | DRAWN);
    m_Maps.push_back({nCentre, 0, -1, 0, 0, FULL_TURN, 0, 0, 0});
    m_Positions.emplace(nCentre, 0);
    for (const MapEdge& edge : graph.EdgesOf(nCentre))
    {
        if (!Known(edge.GetTo()))
            SetState(edge.GetTo(), 1);
    }

    int nRingBegin = 0;
    for (int nRing = 1; nRing <= m_nDepth; ++nRing)
    {
        const int nRingEnd = static_cast<int>(m_Maps.size());
        if (nRingBegin == nRingEnd)
            break;
        m_Candidates.resize(static_cast<std::size_t>(nRingEnd - nRingBegin));
        for (int nParent = nRingBegin; nParent < nRingEnd; ++nParent)
        {
            std::vector<int>& candidates =
                m_Candidates[static_cast<std::size_t>(nParent - nRingBegin)];
            candidates.clear();
            for (const MapEdge& edge :
                 graph.EdgesOf(m_Maps[static_cast<std::size_t>(nParent)].nMap))
            {
                const int nNext = edge.GetTo();
                if (RingOf(graph, nNext, nRing - 1) != nRing || (State(nNext) & CLAIMED) != 0)
                    continue;
                SetState(nNext, State(nNext) | CLAIMED);
                candidates.push_back(nNext);
            }
        }
        ChooseChildren(nRingBegin, nRing, nCap - nRingEnd, preferred);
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
        std::vector<int>& candidates = m_Candidates[p];
        // Preferred candidates to the front, so that a quota takes them first.
        const auto itRest = std::partition(candidates.begin(), candidates.end(),
                                           [&](int nMap) { return IsPreferred(preferred, nMap); });
        const int nPreferred = static_cast<int>(itRest - candidates.begin());
        quotas[p] = std::min(nPreferred, std::max(nBudget - nWanted, 0));
        nWanted += quotas[p];
        rest[p] = static_cast<int>(candidates.size()) - quotas[p];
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

    for (std::size_t p = 0; p < nParents; ++p)
    {
        std::vector<int>& candidates = m_Candidates[p];
        const auto nQuota = static_cast<std::size_t>(quotas[p]);
        // Quotas take preferred maps first (already in front), then the lowest map indices.
        const auto itFirstOther =
            std::partition_point(candidates.begin(), candidates.end(),
                                 [&](int nMap) { return IsPreferred(preferred, nMap); });
        const auto itQuotaEnd = candidates.begin() + static_cast<std::ptrdiff_t>(nQuota);
        if (itFirstOther < itQuotaEnd)
            std::nth_element(itFirstOther, itQuotaEnd, candidates.end());
        std::sort(candidates.begin(), itQuotaEnd);

        const int nParent = nRingBegin + static_cast<int>(p);
        m_Maps[static_cast<std::size_t>(nParent)].nHidden =
            static_cast<int>(candidates.size() - nQuota);
        m_nHidden += static_cast<int>(candidates.size() - nQuota);
        if (m_Children.size() <= static_cast<std::size_t>(nParent))
            m_Children.resize(static_cast<std::size_t>(nParent) + 1, {0, 0});
        m_Children[static_cast<std::size_t>(nParent)] = {static_cast<int>(m_Maps.size()),
                                                         quotas[p]};
        for (auto it = candidates.begin(); it != itQuotaEnd; ++it)
        {
            SetState(*it, State(*it) | DRAWN);
            m_Positions.emplace(*it, static_cast<int>(m_Maps.size()));
            m_Maps.push_back({*it, nRing, nParent, 0, 0, 0, 0, 0, 0});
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
