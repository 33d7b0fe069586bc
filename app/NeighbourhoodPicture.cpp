/*
 * Lays out the maps around a centre and paints them into a device context, and turns a point back
 * into the map drawn there. Build must run first, since drawing and hit testing both read the
 * stored layout, and a route has to be set before Build to influence which maps it prefers.
 * PositionOf is the one place where layout coordinates become pixels, so what is drawn and what a
 * click finds agree for the same rectangle and DPI. Draw paints from back to front: background,
 * rings, connections, the route's stub, then each map with its label.
 */
#include "app/NeighbourhoodPicture.h"

#include "ai/RouteShortening.h"

#include <algorithm>
#include <cmath>

namespace
{
// Mixes each channel in whole numbers, dropping the fraction. Black text at 35 percent on a white
// window gives (0 * 35 + 255 * 65) / 100 = 165 per channel, a mid grey.
COLORREF Blend(COLORREF a, COLORREF b, int nPercentOfA)
{
    auto mix = [nPercentOfA](int x, int y)
    { return (x * nPercentOfA + y * (100 - nPercentOfA)) / 100; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
               mix(GetBValue(a), GetBValue(b)));
}

// Names are written out for the centre, the first ring and the route; the rest are dots.
constexpr int NAMED_RINGS = 1;
} // namespace

CNeighbourhoodPicture::Colours CNeighbourhoodPicture::Colours::FromSystem()
{
    const COLORREF crWindow = GetSysColor(COLOR_WINDOW);
    const COLORREF crText = GetSysColor(COLOR_WINDOWTEXT);
    return {crWindow, crText, GetSysColor(COLOR_HIGHLIGHT), Blend(crText, crWindow, 35)};
}

void CNeighbourhoodPicture::Build(const SparseGraph& graph, int nCentre, int nDepth)
{
    // Only the route's maps within the depth can be drawn: those next to the centre along it.
    std::vector<int> preferred;
    const auto itCentre = std::find(m_route.begin(), m_route.end(), nCentre);
    if (itCentre != m_route.end())
    {
        const auto nAt = itCentre - m_route.begin();
        const auto nFrom = std::max<std::ptrdiff_t>(0, nAt - nDepth);
        // The end is exclusive, hence the extra 1. At index 1 of a ten-map route with depth 2,
        // nFrom is held at 0 and nTo is 4, so maps 0 to 3 are preferred.
        const auto nTo =
            std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(m_route.size()), nAt + nDepth + 1);
        preferred.assign(m_route.begin() + nFrom, m_route.begin() + nTo);
    }
    // The layout being replaced is also passed as the previous one, so the layout's Build has to
    // work when both are the same object. A centre off the route leaves the preferred list empty.
    m_layout.Build(graph, nCentre, nDepth, NeighbourhoodLayout::MAP_CAP, &m_layout, preferred);
}

bool CNeighbourhoodPicture::OnRoute(int nMap) const
{
    return std::find(m_route.begin(), m_route.end(), nMap) != m_route.end();
}

bool CNeighbourhoodPicture::RouteLink(int nFirstMap, int nSecondMap) const
{
    // Writing i + 1 < size() instead of i < size() - 1 keeps an empty route from wrapping round to
    // a huge unsigned bound.
    for (std::size_t i = 0; i + 1 < m_route.size(); ++i)
    {
        if ((m_route[i] == nFirstMap && m_route[i + 1] == nSecondMap) ||
            (m_route[i] == nSecondMap && m_route[i + 1] == nFirstMap))
            return true;
    }
    return false;
}

// A DPI of 0 counts as 96. Half the divisor is added before dividing: 7 pixels at 144 DPI is (1008
// + 48) / 96 = 11, and -7 gives -11.
int CNeighbourhoodPicture::Scale(int nPixels, UINT nDpi)
{
    const long long nScaled = static_cast<long long>(nPixels) * (nDpi > 0 ? nDpi : BASE_DPI);
    // Halves away from zero, as MulDiv rounds.
    return static_cast<int>(
        (nScaled + (nScaled < 0 ? -1 : 1) * static_cast<long long>(BASE_DPI / 2)) / BASE_DPI);
}

double CNeighbourhoodPicture::RingStep(const CRect& rect) const
{
    // Negative when the window is smaller than its margins, which is why the next line keeps at
    // least 10 scaled pixels per ring. At 96 DPI and depth 2, a 600 by 400 rectangle gives (200 -
    // 70) / 2 = 65 per ring, while 100 by 100 falls back to 10.
    const int nRoom = std::min(rect.Width(), rect.Height()) / 2 - Scaled(MARGIN);
    return std::max(nRoom, Scaled(10) * m_layout.Depth()) / static_cast<double>(m_layout.Depth());
}

// nAt is used as an index without a check, so callers must pass a valid position in the current
// layout.
CPoint CNeighbourhoodPicture::PositionOf(int nAt, const CRect& rect) const
{
    const NeighbourhoodMap& map = m_layout.Maps()[static_cast<std::size_t>(nAt)];
    const double dStep = RingStep(rect);
    // The layout's y axis points up, the window's down.
    return CPoint(rect.left + rect.Width() / 2 + static_cast<int>(std::lround(map.dX * dStep)),
                  rect.top + rect.Height() / 2 - static_cast<int>(std::lround(map.dY * dStep)));
}

int CNeighbourhoodPicture::HitTest(CPoint point, const CRect& rect) const
{
    int nBest = -1;
    long long nBestDistance = 0;
    // The same reach applies to every map whatever its drawn size, 9 pixels at 96 DPI, so even the
    // smallest dots are easy to hit.
    const int REACH = Scaled(MAP_RADIUS + 4);
    for (int i = 0; i < static_cast<int>(m_layout.Maps().size()); ++i)
    {
        const CPoint at = PositionOf(i, rect);
        const long long dx = at.x - point.x, dy = at.y - point.y;
        const long long nDistance = dx * dx + dy * dy;
        // Squared distances are compared, so no root is needed. Where reaches overlap the nearest
        // map wins, and on a tie the earlier one in the layout.
        if (nDistance <= REACH * REACH && (nBest < 0 || nDistance < nBestDistance))
        {
            nBest = i;
            nBestDistance = nDistance;
        }
    }
    return nBest;
}

void CNeighbourhoodPicture::Draw(CBufferDC& dc, const CRect& rect,
                                 const std::function<std::wstring(int)>& name, int nFocus,
                                 int nHover, const Colours& colours) const
{
    dc.FillSolidRect(rect, colours.crWindow);
    const auto& maps = m_layout.Maps();
    if (maps.empty())
        return;
    const bool bRoute = !m_route.empty();
    const COLORREF crLine = bRoute ? Blend(colours.crDim, colours.crWindow, 60) : colours.crDim;
    const COLORREF crMap = bRoute ? colours.crDim : colours.crText;

    // Rings, faint, so that distance reads at a glance.
    const double dStep = RingStep(rect);
    // Must stay the same centre that PositionOf uses, or the rings would not pass through their
    // maps.
    const CPoint middle(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
    const int nThin = Scaled(1);
    const int nGap = Scaled(4);
    dc.SetPen(Blend(colours.crDim, colours.crWindow, 30), nThin);
    dc.SetNullBrush();
    for (int nRing = 1; nRing <= m_layout.Depth(); ++nRing)
    {
        const int r = static_cast<int>(std::lround(nRing * dStep));
        dc.Ellipse(middle.x - r, middle.y - r, middle.x + r, middle.y + r);
    }

    // Connections first, the route's last so that it lies on top.
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        for (const NeighbourhoodLink& link : m_layout.Links())
        {
            const int nFirstMap = maps[static_cast<std::size_t>(link.nFirst)].nMap;
            const int nSecondMap = maps[static_cast<std::size_t>(link.nSecond)].nMap;
            const bool bOnRoute = bRoute && RouteLink(nFirstMap, nSecondMap);
            // Pass 0 skips the route's links and pass 1 skips all others.
            if (bOnRoute != (nPass == 1))
                continue;
            dc.SetPen(bOnRoute ? colours.crHighlight : crLine, bOnRoute ? Scaled(3) : nThin);
            const CPoint a = PositionOf(link.nFirst, rect);
            const CPoint b = PositionOf(link.nSecond, rect);
            dc.MoveTo(a.x, a.y);
            dc.LineTo(b.x, b.y);
        }
    }

    // Where the route goes on beyond the picture: a stub outward from its last drawn map.
    if (bRoute)
    {
        for (std::size_t i = 0; i + 1 < m_route.size(); ++i)
        {
            const int nAt = m_layout.Find(m_route[i]);
            // Looks for a drawn map whose successor is not drawn and whose predecessor, if it has
            // one, is. Only the first such place gets a stub.
            if (nAt < 0 || m_layout.Find(m_route[i + 1]) >= 0 ||
                (i > 0 && m_layout.Find(m_route[i - 1]) < 0))
                continue;
            const NeighbourhoodMap& map = maps[static_cast<std::size_t>(nAt)];
            const CPoint from = PositionOf(nAt, rect);
            // The centre has no direction of its own, so its stub points right.
            const double dAngle = map.nRing == 0 ? 0.0 : map.dAngle;
            const CPoint to(from.x + static_cast<int>(std::lround(std::cos(dAngle) * dStep * 0.5)),
                            from.y - static_cast<int>(std::lround(std::sin(dAngle) * dStep * 0.5)));
            dc.SetPen(colours.crHighlight, Scaled(3));
            dc.MoveTo(from.x, from.y);
            dc.LineTo(to.x, to.y);
            // The count includes the destination: leaving a ten-map route at index 3 gives 10 - 1
            // - 3 = 6 more.
            const std::wstring strStub = L"To " + name(m_route.back()) + L", " +
                                         std::to_wstring(m_route.size() - 1 - i) + L" more";
            const CSize extent = dc.GetTextExtent(strStub);
            dc.SetTextColor(colours.crHighlight);
            dc.TextOut(std::cos(dAngle) < 0 ? to.x - extent.cx - nGap : to.x + nGap,
                       to.y - extent.cy / 2, strStub);
            break;
        }
    }

    for (int i = 0; i < static_cast<int>(maps.size()); ++i)
    {
        const NeighbourhoodMap& map = maps[static_cast<std::size_t>(i)];
        const bool bOnRoute = bRoute && OnRoute(map.nMap);
        const bool bNamed = map.nRing <= NAMED_RINGS || bOnRoute;
        const int r = Scaled(map.nRing == 0 ? CENTRE_RADIUS : bNamed ? MAP_RADIUS : DOT_RADIUS);
        const CPoint at = PositionOf(i, rect);
        const COLORREF crFill = bOnRoute ? colours.crHighlight : crMap;
        // Pen and brush are set again for each map because the anchor ring and focus mark below
        // leave a null brush selected.
        dc.SetPen(crFill, nThin);
        dc.SetBrush(crFill);
        // The extra pixel makes the box 2r + 1 wide, so the dot is centred on its pixel.
        dc.Ellipse(at.x - r, at.y - r, at.x + r + 1, at.y + r + 1);
        if (IsAnchorMap(map.nMap))
        {
            // Anchor maps carry a ring of their own, as the route's text shows them.
            const int nRing = r + Scaled(3);
            dc.SetNullBrush();
            dc.Ellipse(at.x - nRing, at.y - nRing, at.x + nRing + 1, at.y + nRing + 1);
        }
        if (i == nFocus)
        {
            // Wider than the anchor ring's 3, so both stay visible on a focused anchor map.
            const int nMark = r + Scaled(6);
            dc.SetPen(colours.crText, nThin);
            dc.SetNullBrush();
            dc.Ellipse(at.x - nMark, at.y - nMark, at.x + nMark + 1, at.y + nMark + 1);
        }

        std::wstring strLabel =
            bNamed || i == nFocus || i == nHover ? name(map.nMap) : std::wstring();
        // Hidden neighbours are counted even on unnamed dots: 12 of them show as "+12", or as "
        // +12" after a name.
        if (map.nHidden > 0)
            strLabel += (strLabel.empty() ? L"+" : L" +") + std::to_wstring(map.nHidden);
        if (strLabel.empty())
            continue;
        const CSize extent = dc.GetTextExtent(strLabel);
        // Beside the dot on the side away from the centre; the centre's name above it.
        int x = at.x + r + nGap;
        int y = at.y - extent.cy / 2;
        if (map.nRing == 0)
        {
            x = at.x - extent.cx / 2;
            y = at.y - r - nGap - extent.cy;
        }
        else if (std::cos(map.dAngle) < 0)
        {
            x = at.x - r - nGap - extent.cx;
        }
        // Names wholly outside the picture are not drawn.
        if (x >= rect.right || y >= rect.bottom || x + extent.cx <= rect.left ||
            y + extent.cy <= rect.top)
            continue;
        dc.SetTextColor(bOnRoute ? colours.crHighlight : crMap);
        dc.TextOut(x, y, strLabel);
    }
}
