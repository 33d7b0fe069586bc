#include "RouteShortening.h"

#include "ai/RouteSearch.h"

#include <algorithm>
#include <deque>
#include <iterator>

bool IsAnchorMap(int nMap)
{
    return std::find(std::begin(ANCHOR_MAPS), std::end(ANCHOR_MAPS), nMap) != std::end(ANCHOR_MAPS);
}

std::vector<int> ShortenRoute(const std::vector<int>& route)
{
    // Walk from the goal towards the start, keeping maps until the first anchor map; then only
    // the start goes in front of it (unless the anchor is the start).
    std::deque<int> shown;
    for (auto it = route.rbegin(); it != route.rend(); ++it)
    {
        shown.push_front(*it);
        if (IsAnchorMap(*it))
        {
            if (route.front() != *it)
                shown.push_front(route.front());
            break;
        }
    }
    return {shown.begin(), shown.end()};
}

std::string PathFinderText(const SparseGraph& graph, int nFrom, int nTo,
                           const std::function<std::string(int)>& nameOf)
{
    const RouteSearch search(graph, nFrom, nTo);
    if (!search.TargetReached())
        return std::string(PATH_NOT_FOUND);
    std::string text;
    for (const int nMap : ShortenRoute(search.RouteToTarget()))
    {
        text += nameOf(nMap);
        if (nMap != nTo)
            text += "-->";
    }
    return text;
}
