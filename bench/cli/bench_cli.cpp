// quillmere-cli as a pipeline meets it: whole processes of normalize and route on generated
// worlds of 1,000,000 maps, timed from spawn to exit, with the child's peak resident memory, beside
// peer processes doing the same jobs: inih's INIReader with our writer, and Boost.Graph's
// breadth-first search fed by a one-pass line scanner. The peers are this binary started again.
#include "bench/common/BenchWorld.h"
#include "bench/common/BoostPeer.h"
#include "ini/IniText.h"
#include "linkfile/LinkFile.h"

#include <INIReader.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

constexpr int WORLD_MAPS = 1000000;
// Each run is a fresh process of a second or more; a few runs average out the machine's noise.
constexpr int RUNS = 5;
constexpr const char* WRITE_WORLD = "--write-world";
constexpr const char* PEER_NORMALIZE = "--peer-normalize";
constexpr const char* PEER_ROUTE = "--peer-route";

enum World
{
    CHAIN,     // a chain with a short random shortcut from every other map: near neighbours
    SCATTERED, // a random spanning tree, hubs and random extras: maps far apart in the file
    // Files that are not worlds, for the memory reading costs: 10,000,000 one-line sections of six
    // letters and no [List], their names in order and out of order; one map and 40,000,000
    // entries "a=b" in [List]. At most four times the file and 100 MiB.
    SECTIONS_IN_ORDER,
    SECTIONS_OUT_OF_ORDER,
    ONE_KEY_AGAIN
};
constexpr int SHAPE_SECTIONS = 10000000;
constexpr int SHAPE_ENTRIES = 40000000;

std::string SelfPath()
{
    return fs::read_symlink("/proc/self/exe").string();
}

ScratchFolder& Scratch()
{
    static ScratchFolder scratch("quillmere-bench-cli");
    return scratch;
}

// The world of the route search and INI benchmarks, or the scattered one, written by our own
// writer and safe save.
bool WriteWorld(const std::string& strKind, const std::string& strPath)
{
    if (strKind.starts_with("sections") || strKind == "one-key")
    {
        std::string text;
        if (strKind == "one-key")
        {
            text = "[List]\nCount=1\n0_name=Only\n";
            for (int i = 0; i < SHAPE_ENTRIES; ++i)
                text += "a=b\n";
        }
        else
        {
            // Six letters from the number, or from a multiple of it that visits every name once
            // in a scattered order.
            constexpr std::uint64_t NAMES = 26ull * 26 * 26 * 26 * 26 * 26;
            const bool bInOrder = strKind == "sections-in-order";
            for (std::uint64_t i = 0; i < SHAPE_SECTIONS; ++i)
            {
                std::uint64_t n = bInOrder ? i : i * 123456791 % NAMES;
                char name[] = "[aaaaaa]\n";
                for (int k = 6; k >= 1; --k, n /= 26)
                    name[k] = static_cast<char>('a' + n % 26);
                text += name;
            }
        }
        return ReplaceFileBytes(strPath, text);
    }
    const BenchWorld world =
        strKind == "scattered" ? MakeScatteredWorld(WORLD_MAPS) : MakeWorld(WORLD_MAPS);
    IniDocument document;
    WriteLinkFile(*world.pGraph, world.names, document);
    return document.Save(strPath);
}

struct ProcessRun
{
    int nExit = -1;
    double dSeconds = 0;
    double dPeakMiB = 0;
};

// Runs the command line with its standard output thrown away.
ProcessRun RunProcess(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    ProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int nStatus = 0;
        rusage usage = {};
        if (::wait4(pid, &nStatus, 0, &usage) == pid && WIFEXITED(nStatus))
            run.nExit = WEXITSTATUS(nStatus);
        run.dSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.dPeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB on Linux
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Written by this program started again with --write-world: a spawned child's peak memory
// counts the memory of the process it was spawned from, which must therefore stay small.
const std::string& WorldFile(World world)
{
    static const char* const KINDS[] = {"chain", "scattered", "sections-in-order",
                                        "sections-out-of-order", "one-key"};
    static std::string paths[std::size(KINDS)];
    std::string& strPath = paths[world];
    if (strPath.empty())
    {
        strPath = Scratch() / (std::string(KINDS[world]) + ".ini");
        if (RunProcess({SelfPath(), WRITE_WORLD, KINDS[world], strPath}).nExit != 0)
            std::abort();
    }
    return strPath;
}

void TimeProcess(benchmark::State& state, World world, const std::vector<std::string>& args,
                 int nExpectedExit = 0)
{
    double dPeakMiB = 0;
    for (auto _ : state)
    {
        const ProcessRun run = RunProcess(args);
        if (run.nExit != nExpectedExit)
        {
            state.SkipWithError("the process failed");
            break;
        }
        state.SetIterationTime(run.dSeconds);
        dPeakMiB = std::max(dPeakMiB, run.dPeakMiB);
    }
    state.counters["peak_rss_MiB"] = dPeakMiB;
    const double dFileMB = static_cast<double>(fs::file_size(WorldFile(world))) / 1e6;
    state.counters["file_MB"] = dFileMB;
    state.counters["peak_per_file"] = dPeakMiB * 1048576.0 / 1e6 / dFileMB;
}

// The chain world routes from its first map to its last; the scattered one from map 1, the first
// anchor, to the last map.
int RouteStart(World world)
{
    return world == CHAIN ? 0 : 1;
}

void BM_Normalize(benchmark::State& state, World world)
{
    TimeProcess(state, world,
                {QUILLMERE_CLI, "normalize", WorldFile(world), Scratch() / "out.ini"});
}
void BM_PeerNormalize(benchmark::State& state, World world)
{
    TimeProcess(state, world,
                {SelfPath(), PEER_NORMALIZE, WorldFile(world), Scratch() / "peer-out.ini"});
}
void BM_Route(benchmark::State& state, World world)
{
    TimeProcess(state, world,
                {QUILLMERE_CLI, "route", WorldFile(world), std::to_string(RouteStart(world)),
                 std::to_string(WORLD_MAPS - 1)});
}
// The files that are not worlds: route finds no [List] in the sections, and one map otherwise.
void BM_RouteShape(benchmark::State& state, World world)
{
    constexpr int NO_LIST_EXIT = 3;
    TimeProcess(state, world, {QUILLMERE_CLI, "route", WorldFile(world), "0", "0"},
                world == ONE_KEY_AGAIN ? 0 : NO_LIST_EXIT);
}
void BM_PeerRoute(benchmark::State& state, World world)
{
    TimeProcess(state, world,
                {SelfPath(), PEER_ROUTE, WorldFile(world), std::to_string(RouteStart(world)),
                 std::to_string(WORLD_MAPS - 1)});
}

#define PROCESS_BENCHMARK(function, world, name)                                                   \
    BENCHMARK_CAPTURE(function, world, world)                                                      \
        ->Name(name)                                                                               \
        ->Iterations(RUNS)                                                                         \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)

PROCESS_BENCHMARK(BM_Normalize, CHAIN, "Process/normalize/chain/1000000");
PROCESS_BENCHMARK(BM_Route, CHAIN, "Process/route/chain/1000000");
PROCESS_BENCHMARK(BM_Normalize, SCATTERED, "Process/normalize/scattered/1000000");
PROCESS_BENCHMARK(BM_PeerNormalize, SCATTERED, "Process/normalize/scattered/INIReader");
PROCESS_BENCHMARK(BM_Route, SCATTERED, "Process/route/scattered/1000000");
PROCESS_BENCHMARK(BM_PeerRoute, SCATTERED, "Process/route/scattered/Boost");
PROCESS_BENCHMARK(BM_RouteShape, SECTIONS_IN_ORDER, "Process/route/sections-in-order/10000000");
PROCESS_BENCHMARK(BM_RouteShape, SECTIONS_OUT_OF_ORDER,
                  "Process/route/sections-out-of-order/10000000");
PROCESS_BENCHMARK(BM_RouteShape, ONE_KEY_AGAIN, "Process/route/one-key/40000000");

// The normalize peer: inih's INIReader loads the file, the layout is read through its lookups
// into a graph built with AddEdge, and our writer saves it.
int PeerNormalize(const std::string& strIn, const std::string& strOut)
{
    const INIReader reader(strIn);
    if (reader.ParseError() < 0)
        return 1;
    const long nCount = std::clamp<long>(reader.GetInteger("List", "Count", 0), 0, MAX_MAP_COUNT);
    SparseGraph graph(false);
    std::vector<std::string> names;
    for (int i = 0; i < nCount; ++i)
    {
        graph.AddNode(MapNode(i));
        names.push_back(reader.Get("List", std::to_string(i) + "_name", ""));
    }
    for (int n = 0; reader.HasValue("Edges", std::to_string(n)); ++n)
    {
        ForEachEdgePair(
            reader.Get("Edges", std::to_string(n), ""),
            [&](int nFrom, int nTo)
            {
                if (nFrom >= 0 && nFrom < nCount && nTo >= 0 && nTo < nCount)
                    graph.AddEdge(MapEdge(nFrom, nTo, 1.0));
            },
            [](int) {});
    }
    IniDocument document;
    WriteLinkFile(graph, names, document);
    return document.Save(strOut) ? 0 : 1;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y)
                      {
                          return NoCaseLess::Fold(static_cast<unsigned char>(x)) ==
                                 NoCaseLess::Fold(static_cast<unsigned char>(y));
                      });
}

// The route peer: the whole file read at once and scanned line by line for Count, the names and
// the [Edges] lines, each connection added once (from its lower map, as a save lists it under
// both), then Boost's breadth-first search and the route's names printed.
int PeerRoute(const std::string& strIn, int nFrom, int nTo)
{
    std::string bytes;
    {
        std::FILE* pFile = std::fopen(strIn.c_str(), "rb");
        if (pFile == nullptr)
            return 1;
        std::fseek(pFile, 0, SEEK_END);
        bytes.resize(static_cast<std::size_t>(std::ftell(pFile)));
        std::fseek(pFile, 0, SEEK_SET);
        const std::size_t nRead = std::fread(bytes.data(), 1, bytes.size(), pFile);
        std::fclose(pFile);
        if (nRead != bytes.size())
            return 1;
    }
    int nCount = 0;
    std::vector<std::pair<int, std::string_view>> names;
    std::vector<std::pair<int, std::string_view>> lines;
    std::string_view section;
    for (std::size_t nPos = 0; nPos < bytes.size();)
    {
        std::size_t nEnd = bytes.find('\n', nPos);
        nEnd = nEnd == std::string::npos ? bytes.size() : nEnd;
        const std::string_view line =
            TrimView(std::string_view(bytes).substr(nPos, nEnd - nPos), " \t\r\n");
        nPos = nEnd + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
        {
            section = TrimView(line.substr(1, line.size() - 2), " \t");
            continue;
        }
        const std::size_t nEquals = line.find('=');
        if (nEquals == std::string_view::npos || nEquals == 0)
            continue;
        const std::string_view key = TrimView(line.substr(0, nEquals), " \t");
        const std::string_view value = line.substr(nEquals + 1);
        if (EqualNoCase(section, "List"))
        {
            if (EqualNoCase(key, "Count"))
                nCount = std::clamp(ReadMapIndex(value), 0, MAX_MAP_COUNT);
            else if (const int i = KeyIndex(key, NAME_KEY_SUFFIX); i >= 0)
                names.emplace_back(i, value);
        }
        else if (EqualNoCase(section, "Edges"))
        {
            if (const int n = KeyIndex(key, {}); n >= 0)
                lines.emplace_back(n, value);
        }
    }
    std::vector<std::string_view> nameOf(static_cast<std::size_t>(nCount));
    for (auto [i, name] : names)
        if (i < nCount)
            nameOf[static_cast<std::size_t>(i)] = name;
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    BoostGraph graph(static_cast<std::size_t>(nCount));
    for (std::size_t n = 0; n < lines.size() && lines[n].first == static_cast<int>(n); ++n)
    {
        ForEachEdgePair(
            lines[n].second,
            [&](int a, int b)
            {
                if (a >= 0 && a < b && b < nCount)
                    boost::add_edge(static_cast<std::size_t>(a), static_cast<std::size_t>(b),
                                    graph);
            },
            [](int) {});
    }
    if (nFrom < 0 || nFrom >= nCount || nTo < 0 || nTo >= nCount)
        return 1;
    std::vector<int> parents(static_cast<std::size_t>(nCount), -1);
    try
    {
        boost::breadth_first_search(graph, boost::vertex(static_cast<std::size_t>(nFrom), graph),
                                    boost::visitor(StopAtTarget{{}, &parents, nTo}));
    }
    catch (const TargetReached&)
    {
    }
    std::vector<int> route{nTo};
    while (route.back() != nFrom && parents[static_cast<std::size_t>(route.back())] >= 0)
        route.push_back(parents[static_cast<std::size_t>(route.back())]);
    std::string strText;
    for (auto it = route.rbegin(); it != route.rend(); ++it)
    {
        strText += nameOf[static_cast<std::size_t>(*it)];
        strText += std::next(it) == route.rend() ? "\n" : "-->";
    }
    std::fwrite(strText.data(), 1, strText.size(), stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == WRITE_WORLD)
        return WriteWorld(argv[2], argv[3]) ? 0 : 1;
    if (argc == 4 && std::string(argv[1]) == PEER_NORMALIZE)
        return PeerNormalize(argv[2], argv[3]);
    if (argc == 5 && std::string(argv[1]) == PEER_ROUTE)
        return PeerRoute(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
