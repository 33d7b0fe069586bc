// The neighbourhood view's picture: the layout of the From map's surroundings drawn through the
// layer's paint context, the same code on every system. The route, when there is one, is drawn
// in the system's highlight colour and everything else dimmed; where it leaves the picture a stub
// at the edge names where it goes.
#pragma once

#include "ai/NeighbourhoodLayout.h"
#include "platform/Drawing.h"

#include <functional>
#include <string>
#include <vector>

class CNeighbourhoodPicture
{
public:
    // The system's colours, so high-contrast themes hold.
    struct Colours
    {
        COLORREF crWindow;
        COLORREF crText;
        COLORREF crHighlight;
        COLORREF crDim;
        static Colours FromSystem();
    };

    // Lays out the maps around nCentre; after a move to a map of the picture the old centre
    // keeps its direction. Maps of the route within the depth are drawn before others.
    void Build(const SparseGraph& graph, int nCentre, int nDepth);
    // The route last found, from its first map to its last; empty for none.
    void SetRoute(std::vector<int> route) { m_route = std::move(route); }
    const std::vector<int>& Route() const { return m_route; }
    const NeighbourhoodLayout& Layout() const { return m_layout; }

    // Draws into rect of dc; nFocus is the position in Layout().Maps() of the focus mark and nHover
    // that of the map under the pointer, whose name shows, each -1 for none. name(nMap) gives a
    // map's name.
    void Draw(CBufferDC& dc, const CRect& rect, const std::function<std::wstring(int)>& name,
              int nFocus = -1, int nHover = -1,
              const Colours& colours = Colours::FromSystem()) const;

    // The DPI the picture is shown at (96 at 100 %); every size below grows with it.
    void SetDpi(UINT nDpi) { m_nDpi = nDpi > 0 ? nDpi : BASE_DPI; }
    UINT Dpi() const { return m_nDpi; }
    // nPixels at 96 DPI in pixels at nDpi, rounded to the nearest.
    static int Scale(int nPixels, UINT nDpi);
    int Scaled(int nPixels) const { return Scale(nPixels, m_nDpi); }

    // The pixel centre in rect of the map at nAt of Layout().Maps().
    CPoint PositionOf(int nAt, const CRect& rect) const;
    // The position in Layout().Maps() of the map drawn at point, -1 for none.
    int HitTest(CPoint point, const CRect& rect) const;

    static constexpr UINT BASE_DPI = 96;
    // Sizes in pixels at 96 DPI. Dot radii: the centre, a named map, any other.
    static constexpr int CENTRE_RADIUS = 7;
    static constexpr int MAP_RADIUS = 5;
    static constexpr int DOT_RADIUS = 3;
    // Room around the outer ring for names.
    static constexpr int MARGIN = 70;

private:
    bool OnRoute(int nMap) const;
    // Whether maps a and b are next to each other on the route.
    bool RouteLink(int nFirstMap, int nSecondMap) const;
    double RingStep(const CRect& rect) const;

    NeighbourhoodLayout m_layout;
    std::vector<int> m_route;
    UINT m_nDpi = BASE_DPI;
};
