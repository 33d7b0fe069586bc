// Graphs and link files that several suites and benchmarks start from.
#pragma once

#include "ai/SparseGraph.h"

#include <string>
#include <utility>
#include <vector>

// Maps 0 to nMaps - 1 with the connections added in the order given, each of cost 1.0.
inline SparseGraph MakeGraph(int nMaps, const std::vector<std::pair<int, int>>& connections = {},
                             bool bDirected = false)
{
    SparseGraph graph(bDirected);
    for (int i = 0; i < nMaps; ++i)
        graph.AddNode(MapNode(i));
    for (auto [a, b] : connections)
        graph.AddEdge(MapEdge(a, b, 1.0));
    return graph;
}

// Three maps, Harbor-Old Mill added before Old Mill-North Gate, exactly as a save writes them.
inline const std::string THREE_MAPS = "[Edges]\r\n"
                                      "0=0;1\r\n"
                                      "1=1;0;1;2\r\n"
                                      "2=2;1\r\n"
                                      "[List]\r\n"
                                      "0_name=Harbor\r\n"
                                      "1_name=Old Mill\r\n"
                                      "2_name=North Gate\r\n"
                                      "Count=3\r\n";
