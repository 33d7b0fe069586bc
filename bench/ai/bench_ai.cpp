// Route search on a large generated world, beside Boost.Graph's breadth-first search on the same
// connections, and the cost of building that world with AddEdge.
#include "ai/NeighbourhoodLayout.h"
#include "ai/RouteSearch.h"
#include "bench/common/BenchWorld.h"
#include "bench/common/BoostPeer.h"
#include "history/EditHistory.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace
{
constexpr int WORLD_MAPS = 1000000;

const std::vector<std::pair<int, int>>& World()
{
    static const auto world = MakeWorldConnections(WORLD_MAPS);
    return world;
}

void BM_BuildGraphWithAddEdge(benchmark::State& state)
{
    const int nMaps = static_cast<int>(state.range(0));
    const auto connections = MakeWorldConnections(nMaps);
    for (auto _ : state)
    {
        SparseGraph graph = MakeGraph(nMaps, connections);
        benchmark::DoNotOptimize(graph.NodeSlotCount());
    }
    state.counters["maps"] = nMaps;
    state.counters["connections"] = static_cast<double>(connections.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(connections.size()));
}
BENCHMARK(BM_BuildGraphWithAddEdge)->Arg(100000)->Arg(WORLD_MAPS)->Unit(benchmark::kMillisecond);

// One map joined to every other: the shape a hostile file can take.
void BM_BuildHubWithAddEdge(benchmark::State& state)
{
    const int nMaps = static_cast<int>(state.range(0)) + 1;
    for (auto _ : state)
    {
        SparseGraph graph(false);
        for (int i = 0; i < nMaps; ++i)
            graph.AddNode(MapNode(i));
        for (int i = 1; i < nMaps; ++i)
            graph.AddEdge(MapEdge(0, i, 1.0));
        benchmark::DoNotOptimize(graph.EdgesOf(0).size());
    }
    state.counters["hub_connections"] = nMaps - 1;
}
BENCHMARK(BM_BuildHubWithAddEdge)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Every connection of a hub deleted in one step, newest first as a Delete of every row does it,
// then taken back and done again: undo and redo cost what the Delete cost.
enum class HubStep
{
    Delete,
    Undo,
    Redo,
};

void BM_HubDeleteUndoRedo(benchmark::State& state)
{
    const auto measured = static_cast<HubStep>(state.range(0));
    const int nConnections = static_cast<int>(state.range(1));
    for (auto _ : state)
    {
        state.PauseTiming();
        SparseGraph graph(false);
        for (int i = 0; i <= nConnections; ++i)
            graph.AddNode(MapNode(i));
        for (int i = 1; i <= nConnections; ++i)
            graph.AddEdge(MapEdge(0, i, 1.0));
        EditHistory history;
        auto deleteAll = [&]
        {
            history.BeginStep(graph);
            for (int i = nConnections; i >= 1; --i)
                graph.RemoveEdge(0, i);
            history.EndStep(0);
        };
        if (measured == HubStep::Delete)
            state.ResumeTiming();
        deleteAll();
        if (measured == HubStep::Undo)
        {
            state.ResumeTiming();
            history.Undo(graph);
        }
        else if (measured == HubStep::Redo)
        {
            history.Undo(graph);
            state.ResumeTiming();
            history.Redo(graph);
        }
        benchmark::DoNotOptimize(graph.EdgesOf(0).size());
    }
    state.counters["hub_connections"] = nConnections;
}
BENCHMARK(BM_HubDeleteUndoRedo)
    ->ArgNames({"step", "connections"})
    ->Args({static_cast<int>(HubStep::Delete), 100000})
    ->Args({static_cast<int>(HubStep::Undo), 100000})
    ->Args({static_cast<int>(HubStep::Redo), 100000})
    ->Unit(benchmark::kMillisecond);

void BM_RouteSearch(benchmark::State& state)
{
    static const SparseGraph graph = MakeGraph(WORLD_MAPS, World());
    std::size_t nRouteMaps = 0;
    for (auto _ : state)
    {
        RouteSearch search(graph, 0, WORLD_MAPS - 1);
        nRouteMaps = search.RouteToTarget().size();
        benchmark::DoNotOptimize(nRouteMaps);
    }
    state.counters["route_maps"] = static_cast<double>(nRouteMaps);
}
BENCHMARK(BM_RouteSearch)->Unit(benchmark::kMillisecond);

void BM_BoostBreadthFirstSearch(benchmark::State& state)
{
    static const BoostGraph graph = []
    {
        BoostGraph g(WORLD_MAPS);
        for (auto [a, b] : World())
            boost::add_edge(static_cast<std::size_t>(a), static_cast<std::size_t>(b), g);
        return g;
    }();
    std::size_t nRouteMaps = 0;
    for (auto _ : state)
    {
        std::vector<int> parents(WORLD_MAPS, -1);
        try
        {
            boost::breadth_first_search(graph, boost::vertex(0, graph),
                                        boost::visitor(StopAtTarget{{}, &parents, WORLD_MAPS - 1}));
        }
        catch (const TargetReached&)
        {
        }
        std::vector<int> route{WORLD_MAPS - 1};
        for (int n = WORLD_MAPS - 1; n != 0; n = parents[static_cast<std::size_t>(n)])
            route.push_back(parents[static_cast<std::size_t>(n)]);
        nRouteMaps = route.size();
        benchmark::DoNotOptimize(nRouteMaps);
    }
    state.counters["route_maps"] = static_cast<double>(nRouteMaps);
}
BENCHMARK(BM_BoostBreadthFirstSearch)->Unit(benchmark::kMillisecond);

// The neighbourhood view's layout on the million-map world with one map joined to 100,000 others
// besides: centred on that hub, on one of its neighbours (the hub on ring 1 offers 100,000 maps
// for ring 2), on an ordinary map, and on a map two steps from the hub (the hub on ring 2 offers
// 100,000 maps for ring 3), at every depth.
constexpr int HUB = WORLD_MAPS / 2;
constexpr int HUB_CONNECTIONS = 100000;

const SparseGraph& HubWorld()
{
    static const SparseGraph graph = []
    {
        SparseGraph world = MakeGraph(WORLD_MAPS, World());
        for (int i = 0; i < HUB_CONNECTIONS; ++i)
            world.AddEdge(MapEdge(HUB, static_cast<int>((i * 7919LL) % WORLD_MAPS), 1.0));
        return world;
    }();
    return graph;
}

enum class Centre
{
    Hub,
    HubNeighbour,
    Ordinary,
    TwoFromHub
};

// A map two steps from the hub: a neighbour of the hub's last neighbour other than the hub.
int TwoStepsFromHub(const SparseGraph& graph)
{
    for (const MapEdge& edge : graph.EdgesOf(graph.EdgesOf(HUB).back().GetTo()))
    {
        const int nMap = edge.GetTo();
        if (nMap != HUB && !graph.HasEdge(nMap, HUB))
            return nMap;
    }
    return HUB;
}

void BM_NeighbourhoodLayout(benchmark::State& state)
{
    const SparseGraph& graph = HubWorld();
    const auto centre = static_cast<Centre>(state.range(0));
    const int nDepth = static_cast<int>(state.range(1));
    const int nCentre = centre == Centre::Hub            ? HUB
                        : centre == Centre::HubNeighbour ? graph.EdgesOf(HUB).back().GetTo()
                        : centre == Centre::TwoFromHub   ? TwoStepsFromHub(graph)
                                                         : 123457;
    NeighbourhoodLayout layout;
    for (auto _ : state)
    {
        layout.Build(graph, nCentre, nDepth);
        benchmark::DoNotOptimize(layout.Maps().data());
    }
    state.counters["centre_connections"] = static_cast<double>(graph.EdgesOf(nCentre).size());
    state.counters["drawn"] = static_cast<double>(layout.Maps().size());
    state.counters["hidden"] = layout.HiddenCount();
}
BENCHMARK(BM_NeighbourhoodLayout)
    ->ArgNames({"centre", "depth"})
    ->ArgsProduct({{static_cast<int>(Centre::Hub), static_cast<int>(Centre::HubNeighbour),
                    static_cast<int>(Centre::Ordinary), static_cast<int>(Centre::TwoFromHub)},
                   {1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

// The steady move the view makes on a click: from the hub to a neighbour and back, each layout
// turned by the one before.
void BM_NeighbourhoodMoveAndBack(benchmark::State& state)
{
    const SparseGraph& graph = HubWorld();
    const int nNeighbour = graph.EdgesOf(HUB).back().GetTo();
    NeighbourhoodLayout layout;
    layout.Build(graph, HUB, NeighbourhoodLayout::DEFAULT_DEPTH);
    for (auto _ : state)
    {
        layout.Build(graph, nNeighbour, NeighbourhoodLayout::DEFAULT_DEPTH,
                     NeighbourhoodLayout::MAP_CAP, &layout);
        layout.Build(graph, HUB, NeighbourhoodLayout::DEFAULT_DEPTH, NeighbourhoodLayout::MAP_CAP,
                     &layout);
    }
    state.counters["layouts"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NeighbourhoodMoveAndBack)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
