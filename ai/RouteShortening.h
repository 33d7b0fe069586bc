// The route as the editor shows it: cut at the last anchor map after the start.
#pragma once

#include <vector>

// The maps at which a displayed route is cut: 1-10, 12, 14-20, 22-29 and 224.
inline constexpr int ANCHOR_MAPS[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 14, 15, 16,
                                      17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 224};

bool IsAnchorMap(int nMap);

// The start map followed by the route from its last anchor map (after the start) to the goal, or
// the whole route when no map after the start is an anchor map.
std::vector<int> ShortenRoute(const std::vector<int>& route);
