// The generated world the benchmarks share, and a scratch folder for the files they write.
// The world is a chain with a short random shortcut from every other map (fixed seed): about
// three connections a map, and its two ends many steps apart. Names mix words, numbers and a few
// non-ASCII letters.
#pragma once

#include "ai/SparseGraph.h"
#include "tests/common/TestGraphs.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

inline std::vector<std::pair<int, int>> MakeWorldConnections(int nMaps)
{
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> reach(2, 64);
    std::vector<std::pair<int, int>> connections;
    connections.reserve(static_cast<std::size_t>(nMaps) * 3 / 2);
    for (int i = 0; i + 1 < nMaps; ++i)
    {
        connections.emplace_back(i, i + 1);
        const int j = i + reach(random);
        if (i % 2 == 0 && j < nMaps)
            connections.emplace_back(i, j);
    }
    return connections;
}

struct BenchWorld
{
    std::unique_ptr<SparseGraph> pGraph;
    std::vector<std::string> names;
};

inline BenchWorld MakeWorld(int nMaps)
{
    static const char* const WORDS[] = {
        "Harbor",      "Old Mill",          "North Gate", "Kr\xC3\xA4henfeld",
        "Sunken Road", "\xC3\x89tang Noir", "Watchtower", "Quarry"};
    BenchWorld world{std::make_unique<SparseGraph>(MakeGraph(nMaps, MakeWorldConnections(nMaps))),
                     {}};
    world.names.reserve(static_cast<std::size_t>(nMaps));
    for (int i = 0; i < nMaps; ++i)
        world.names.push_back(std::string(WORDS[i % 8]) + " " + std::to_string(i));
    return world;
}

// A world shaped like a real one: a random spanning tree over 99 % of the maps, a few hubs and
// random extra connections, so that most connections join maps far apart in the file; every
// hundredth map stays isolated (never map 1 or the last one). Names are 10 to 30 bytes, a quarter
// of them with a non-ASCII letter. Each map's edge list is in the order Open meets its pairs, so
// the file written from it is the file Open and Save give back.
inline BenchWorld MakeScatteredWorld(int nMaps)
{
    constexpr int HUBS = 5;
    constexpr int HUB_CONNECTIONS = 2000;
    std::mt19937 random(20261216);
    auto isIsolated = [nMaps](int i) { return i % 100 == 37 && i != 1 && i != nMaps - 1; };

    std::vector<int> order;
    for (int i = 0; i < nMaps; ++i)
        if (!isIsolated(i))
            order.push_back(i);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<std::pair<int, int>> connections;
    connections.reserve(static_cast<std::size_t>(nMaps) * 3 / 2);
    for (std::size_t k = 1; k < order.size(); ++k)
    {
        std::uniform_int_distribution<std::size_t> parent(0, k - 1);
        connections.emplace_back(order[k], order[parent(random)]);
    }
    std::uniform_int_distribution<std::size_t> anyMap(0, order.size() - 1);
    for (int h = 0; h < HUBS && !order.empty(); ++h)
    {
        const int nHub = order[anyMap(random)];
        for (int c = 0; c < HUB_CONNECTIONS; ++c)
            connections.emplace_back(nHub, order[anyMap(random)]);
    }
    const std::size_t nExtra = static_cast<std::size_t>(nMaps) / 2 - HUBS * HUB_CONNECTIONS;
    for (std::size_t c = 0; c < nExtra && !order.empty(); ++c)
        connections.emplace_back(order[anyMap(random)], order[anyMap(random)]);
    std::shuffle(connections.begin(), connections.end(), random);

    // Reading the saved file meets map i's pairs line by line; rebuilding in that order makes the
    // edge lists what Open would make of them.
    const SparseGraph generated = MakeGraph(nMaps, connections);
    BenchWorld world{std::make_unique<SparseGraph>(false), {}};
    for (int i = 0; i < nMaps; ++i)
        world.pGraph->AddNode(MapNode(i));
    for (int i = 0; i < nMaps; ++i)
        for (const MapEdge& edge : generated.EdgesOf(i))
            world.pGraph->AddEdge(MapEdge(edge.GetFrom(), edge.GetTo(), 1.0));

    static const char* const SYLLABLES[] = {"ka",  "ro",  "mel", "dun", "vi",   "sar", "tor", "en",
                                            "gal", "mir", "ost", "lu",  "bran", "hel", "fen", "ar"};
    static const char* const NON_ASCII[] = {"\xC3\xA4", "\xC3\xB6", "\xC3\xA9", "\xC3\xB8",
                                            "\xC5\x82", "\xC3\xBE", "\xC3\x9F", "\xC4\x8D"};
    std::uniform_int_distribution<int> length(10, 30);
    std::uniform_int_distribution<int> syllable(0, 15);
    std::uniform_int_distribution<int> letter(0, 7);
    world.names.reserve(static_cast<std::size_t>(nMaps));
    for (int i = 0; i < nMaps; ++i)
    {
        const auto nLength = static_cast<std::size_t>(length(random));
        std::string strName;
        if (i % 4 == 0)
            strName = NON_ASCII[letter(random)];
        while (strName.size() < nLength)
        {
            strName += SYLLABLES[syllable(random)];
            if (strName.size() + 1 < nLength && syllable(random) == 0)
                strName += ' ';
        }
        strName.resize(nLength);
        strName.front() = strName.front() == ' ' ? 'x' : strName.front();
        strName.back() = strName.back() == ' ' ? 'x' : strName.back();
        world.names.push_back(std::move(strName));
    }
    return world;
}

// A folder of this process's own, removed with everything in it at exit.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& strPrefix)
        : m_Folder(std::filesystem::temp_directory_path() /
                   (strPrefix + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_Folder);
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const std::string& strName) const
    {
        return (m_Folder / strName).string();
    }

private:
    std::filesystem::path m_Folder;
};
