/*
 * Draws a finished neighbourhood layout as an SVG document, returned as one string. Layout
 * coordinates count in rings, so each is multiplied by the ring step and moved to the middle of
 * the picture. SVG paints in document order, which is why rings, lines, dots and names are written
 * in separate passes: lines end under the dots, and names lie on top.
 */
#include "cli/NeighbourhoodSvg.h"

#include "ai/RouteShortening.h"
#include "cli/CliText.h"

#include <cmath>

namespace
{
constexpr int SIZE = 800;
constexpr double MIDDLE = SIZE / 2.0;
// Room outside the last ring for the names written there.
constexpr double MARGIN = 90;
// Names are written out up to this ring; further out a map is a dot with a tooltip.
constexpr int NAMED_RINGS = 1;

std::string Number(double dValue)
{
    return FixedText(dValue, 1);
}
} // namespace

std::string NeighbourhoodSvg(const NeighbourhoodLayout& layout,
                             const std::function<std::string(int)>& name)
{
    const auto& maps = layout.Maps();
    // With two rings the step is (400 - 90) / 2 = 155, so the last ring has a radius of 310 at any
    // depth.
    const double dRingStep = (MIDDLE - MARGIN) / layout.Depth();
    // The layout's y axis points up, the picture's down.
    auto x = [&](const NeighbourhoodMap& map) { return Number(MIDDLE + map.dX * dRingStep); };
    auto y = [&](const NeighbourhoodMap& map) { return Number(MIDDLE - map.dY * dRingStep); };

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(SIZE) + "\" height=\"" + std::to_string(SIZE) +
                      "\" viewBox=\"0 0 " + std::to_string(SIZE) + " " + std::to_string(SIZE) +
                      "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    // Must come before maps.front() below, which needs at least one map; the result is still a
    // complete, blank document.
    if (maps.empty())
        return svg + "</svg>\n";
    svg += "<title>Neighbourhood of " + XmlText(name(maps.front().nMap)) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<g fill=\"none\" stroke=\"#dddddd\">\n";
    for (int nRing = 1; nRing <= layout.Depth(); ++nRing)
        svg += "<circle cx=\"" + Number(MIDDLE) + "\" cy=\"" + Number(MIDDLE) + "\" r=\"" +
               Number(nRing * dRingStep) + "\"/>\n";
    svg += "</g>\n<g stroke=\"#777777\" stroke-width=\"1.2\">\n";
    // nFirst and nSecond are positions in maps, not map numbers.
    for (const NeighbourhoodLink& link : layout.Links())
    {
        const NeighbourhoodMap& first = maps[static_cast<std::size_t>(link.nFirst)];
        const NeighbourhoodMap& second = maps[static_cast<std::size_t>(link.nSecond)];
        svg += "<line x1=\"" + x(first) + "\" y1=\"" + y(first) + "\" x2=\"" + x(second) +
               "\" y2=\"" + y(second) + "\"/>\n";
    }
    svg += "</g>\n<g stroke=\"#222222\">\n";
    for (const NeighbourhoodMap& map : maps)
    {
        const std::string strName = XmlText(name(map.nMap));
        svg += "<circle cx=\"" + x(map) + "\" cy=\"" + y(map) + "\" r=\"" +
               (map.nRing == 0 ? "8" : "5") + "\" fill=\"" +
               (IsAnchorMap(map.nMap) ? "#e5a50a" : "#3584e4") + "\"><title>" +
               std::to_string(map.nMap) + ": " + strName + "</title></circle>\n";
    }
    svg += "</g>\n<g fill=\"#111111\">\n";
    for (const NeighbourhoodMap& map : maps)
    {
        // Names beside their dot, on the side away from the centre.
        const bool bLeft = map.nRing > 0 && std::cos(map.dAngle) < 0;
        const std::string strAnchor = map.nRing == 0 ? "middle" : bLeft ? "end" : "start";
        const double dShift = map.nRing == 0 ? 0 : bLeft ? -9 : 9;
        const double dX = MIDDLE + map.dX * dRingStep + dShift;
        const double dY = MIDDLE - map.dY * dRingStep + (map.nRing == 0 ? -12 : 4);
        std::string strText;
        if (map.nRing <= NAMED_RINGS)
            strText = XmlText(name(map.nMap));
        // A named map with 3 neighbours left out reads "Name +3", an outer one just "+3". An outer
        // map with none left out has no text and is skipped.
        if (map.nHidden > 0)
            strText += (strText.empty() ? "+" : " +") + std::to_string(map.nHidden);
        if (strText.empty())
            continue;
        svg += "<text x=\"" + Number(dX) + "\" y=\"" + Number(dY) + "\" text-anchor=\"" +
               strAnchor + "\">" + strText + "</text>\n";
    }
    return svg + "</g>\n</svg>\n";
}
