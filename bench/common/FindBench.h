// Find map on a scattered world (a quarter of its names non-ASCII), shared by the Linux and the
// Windows benchmark programs so that both time the same texts on the same names.
#pragma once

#include "bench/common/BenchWorld.h"
#include "linkfile/MapSearch.h"

#include <map>
#include <memory>
#include <string_view>

// What a user types, one to five characters of the world's syllables: each longer one starts
// with the shorter, as typing makes them.
inline std::string_view FindBenchText(int nTyped)
{
    constexpr std::string_view TYPED = "meldu";
    return TYPED.substr(0, static_cast<std::size_t>(std::clamp(nTyped, 0, 5)));
}

// The names folded once, as the first search of a world folds them.
inline const MapSearchIndex& FindBenchIndex(int nMaps)
{
    static std::map<int, std::unique_ptr<MapSearchIndex>> s_indices;
    std::unique_ptr<MapSearchIndex>& pIndex = s_indices[nMaps];
    if (pIndex == nullptr)
    {
        const BenchWorld world = MakeScatteredWorld(nMaps);
        pIndex = std::make_unique<MapSearchIndex>(
            nMaps,
            [&world](int i) { return std::string_view(world.names[static_cast<std::size_t>(i)]); });
    }
    return *pIndex;
}
