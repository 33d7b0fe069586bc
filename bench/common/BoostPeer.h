// The Boost.Graph peer of the route search, shared by the benchmarks that set our search beside
// it: the graph type and a visitor that records the search tree and stops at the target, as ours
// does.
#pragma once

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/visitors.hpp>

#include <vector>

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;

// Thrown to end the search once the target is reached.
struct TargetReached
{
};

struct StopAtTarget : boost::default_bfs_visitor
{
    std::vector<int>* pParents;
    int nTarget;
    template <typename Edge, typename Graph> void tree_edge(Edge e, const Graph& g) const
    {
        (*pParents)[boost::target(e, g)] = static_cast<int>(boost::source(e, g));
    }
    template <typename Vertex, typename Graph> void examine_vertex(Vertex v, const Graph&) const
    {
        if (static_cast<int>(v) == nTarget)
            throw TargetReached();
    }
};
