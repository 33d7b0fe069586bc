// The generated world the benchmarks share, and a scratch folder for the files they write.
// The world is a chain with a short random shortcut from every other map (fixed seed): about
// three connections a map, and its two ends many steps apart. Names mix words, numbers and a few
// non-ASCII letters.
#pragma once

#include "ai/SparseGraph.h"
#include "tests/common/TestGraphs.h"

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
