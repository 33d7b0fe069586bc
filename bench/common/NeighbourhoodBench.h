// The neighbourhood view's world for the benchmarks of both systems: a million maps joined as a
// chain with shortcuts (about three connections a map) and one map joined to 100,000 others
// besides, the centre of every row.
#pragma once

#include "app/NeighbourhoodPicture.h"
#include "tests/common/TestGraphs.h"

#include <random>
#include <string>
#include <utility>
#include <vector>

inline constexpr int NEIGHBOURHOOD_WORLD_MAPS = 1000000;
inline constexpr int NEIGHBOURHOOD_HUB = NEIGHBOURHOOD_WORLD_MAPS / 2;
inline constexpr int NEIGHBOURHOOD_HUB_CONNECTIONS = 100000;

inline const SparseGraph& NeighbourhoodWorld()
{
    static const SparseGraph graph = []
    {
        std::mt19937 random(20261218);
        std::uniform_int_distribution<int> reach(2, 64);
        std::uniform_int_distribution<int> anyMap(0, NEIGHBOURHOOD_WORLD_MAPS - 1);
        std::vector<std::pair<int, int>> connections;
        for (int i = 0; i + 1 < NEIGHBOURHOOD_WORLD_MAPS; ++i)
        {
            connections.emplace_back(i, i + 1);
            if (i % 2 == 0 && i + 64 < NEIGHBOURHOOD_WORLD_MAPS)
                connections.emplace_back(i, i + reach(random));
        }
        for (int c = 0; c < NEIGHBOURHOOD_HUB_CONNECTIONS; ++c)
            connections.emplace_back(NEIGHBOURHOOD_HUB, anyMap(random));
        return MakeGraph(NEIGHBOURHOOD_WORLD_MAPS, connections);
    }();
    return graph;
}

inline std::wstring NeighbourhoodName(int nMap)
{
    return L"Map " + std::to_wstring(nMap);
}

// One paint of the view as its window makes it: the picture drawn off screen and made ready to
// be copied to the window, at a usual window size.
inline void PaintNeighbourhood(const CNeighbourhoodPicture& picture, CWnd* pFontOf)
{
    const CRect rect(0, 0, 700, 560);
    CBufferDC dc(pFontOf, rect.Width(), rect.Height());
    picture.Draw(dc, rect, NeighbourhoodName);
    dc.GetPixel(0, 0);
}
