#include "RouteShortening.h"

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
