// The route as the editor shows it: cut at the last anchor map after the start, and the Path
// Finder's message made from it.
#pragma once

#include "ai/SparseGraph.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The maps at which a displayed route is cut: 1-10, 12, 14-20, 22-29 and 224.
inline constexpr int ANCHOR_MAPS[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 14, 15, 16,
                                      17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 224};

bool IsAnchorMap(int nMap);

// The start map followed by the route from its last anchor map (after the start) to the goal, or
// the whole route when no map after the start is an anchor map.
std::vector<int> ShortenRoute(const std::vector<int>& route);

inline constexpr std::string_view PATH_NOT_FOUND = "Path not found!";

// The Path Finder's message: the names of the shortened route from nFrom to nTo joined by "-->",
// no arrow after the goal, or PATH_NOT_FOUND. nFrom must be a slot of the graph; nameOf gives a
// map's name as the caller's map list holds it.
std::string PathFinderText(const SparseGraph& graph, int nFrom, int nTo,
                           const std::function<std::string(int)>& nameOf);
