// The neighbourhood view's picture drawn off screen, on each system's own drawing: the route in
// the highlight colour, names really written, hits on the drawn maps.
#include "app/NeighbourhoodPicture.h"
#include "tests/common/TestGraphs.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The tolerance is for the sum of the three channel differences, not for each channel. RGB(200,
// 40, 0) against RGB(180, 60, 10) gives 20 + 20 + 10 = 50, which is within 60; against black it
// gives 240, which is not.
bool Near(COLORREF a, COLORREF b, int nTolerance = 60)
{
    auto diff = [](int x, int y) { return x > y ? x - y : y - x; };
    return diff(GetRValue(a), GetRValue(b)) + diff(GetGValue(a), GetGValue(b)) +
               diff(GetBValue(a), GetBValue(b)) <=
           nTolerance;
}

// The colours lie far enough apart for Near to tell them from each other. The closest pair,
// RGB(200, 40, 0) and black, is 240 apart, twice even the wider tolerance of 120 used for the
// dot's width. Keep such gaps when a colour is changed.
const CNeighbourhoodPicture::Colours COLOURS = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(200, 40, 0),
                                                RGB(150, 150, 150)};

// Handed to Draw as the source of names and also called by the tests to measure the same text, so
// both must come from here.
std::wstring Name(int nMap)
{
    return L"Map " + std::to_wstring(nMap);
}

// The box is clipped to the buffer first, so a label box reaching over an edge is counted as far
// as it goes, and one wholly outside gives 0. Right and bottom are excluded.
int Count(CBufferDC& dc, const CRect& box, COLORREF crColour)
{
    int nCount = 0;
    for (int y = std::max(0, static_cast<int>(box.top));
         y < std::min(dc.Height(), static_cast<int>(box.bottom)); ++y)
        for (int x = std::max(0, static_cast<int>(box.left));
             x < std::min(dc.Width(), static_cast<int>(box.right)); ++x)
            nCount += Near(dc.GetPixel(x, y), crColour);
    return nCount;
}
} // namespace

TEST(NeighbourhoodPicture, RouteIsHighlightedAndNamesAreWritten)
{
    // A chain 1-2-3-4-5-6 with a side map 7 off map 2; the route runs the chain.
    const SparseGraph graph = MakeGraph(8, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {2, 7}});
    // The picture is centred on map 1 with depth 2, which reaches 1, 2, 3 and 7. The route goes on
    // to 4, 5 and 6, which are not drawn as maps.
    CNeighbourhoodPicture picture;
    picture.SetRoute({1, 2, 3, 4, 5, 6});
    picture.Build(graph, 1, 2);
    const NeighbourhoodLayout& layout = picture.Layout();
    ASSERT_EQ(layout.Maps().size(), 4u);

    const CRect rect(0, 0, 400, 400);
    CBufferDC dc(nullptr, rect.Width(), rect.Height());
    picture.Draw(dc, rect, Name, -1, -1, COLOURS);

    // Find turns a map number into its index in the layout, which is what PositionOf takes.
    // Halfway between two maps the pixel belongs to their connection.
    auto midpoint = [&](int nFirstMap, int nSecondMap)
    {
        const CPoint a = picture.PositionOf(layout.Find(nFirstMap), rect);
        const CPoint b = picture.PositionOf(layout.Find(nSecondMap), rect);
        return CPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
    };
    const CPoint onRoute = midpoint(2, 3);
    EXPECT_TRUE(Near(dc.GetPixel(onRoute.x, onRoute.y), COLOURS.crHighlight))
        << std::hex << dc.GetPixel(onRoute.x, onRoute.y);
    // Map 2 is on the route but map 7 is not, so touching the route at one end must not highlight
    // a connection.
    const CPoint offRoute = midpoint(2, 7);
    EXPECT_FALSE(Near(dc.GetPixel(offRoute.x, offRoute.y), COLOURS.crHighlight));

    // The stub's text and the route's names are written in the highlight colour; no line covers
    // the room above the centre, where its name stands.
    EXPECT_GT(Count(dc, rect, COLOURS.crHighlight), 200);
    const CPoint centre = picture.PositionOf(0, rect);
    const CSize extent = dc.GetTextExtent(Name(1));
    // The box is the text's size with two pixels to spare on either side, ending two pixels above
    // the dot. For a text of 40 by 16 it runs 22 pixels to each side of the centre and is 20 high.
    const CRect label(centre.x - extent.cx / 2 - 2,
                      centre.y - CNeighbourhoodPicture::CENTRE_RADIUS - 6 - extent.cy,
                      centre.x + extent.cx / 2 + 2,
                      centre.y - CNeighbourhoodPicture::CENTRE_RADIUS - 2);
    EXPECT_GT(Count(dc, label, COLOURS.crHighlight), 5) << "the centre's name was not drawn";

    for (int i = 0; i < static_cast<int>(layout.Maps().size()); ++i)
        EXPECT_EQ(picture.HitTest(picture.PositionOf(i, rect), rect), i);
    // A point near the corner lies on no map, for which HitTest gives -1 and not an index.
    EXPECT_EQ(picture.HitTest(CPoint(2, 2), rect), -1);
}

TEST(NeighbourhoodPicture, WithoutARouteNamesAreInTheTextColour)
{
    const SparseGraph graph = MakeGraph(4, {{0, 1}, {0, 2}, {0, 3}});
    CNeighbourhoodPicture picture;
    picture.Build(graph, 0, 2);
    const CRect rect(0, 0, 300, 300);
    CBufferDC dc(nullptr, rect.Width(), rect.Height());
    picture.Draw(dc, rect, Name, 1, -1, COLOURS);
    EXPECT_EQ(Count(dc, rect, COLOURS.crHighlight), 0);
    const CPoint centre = picture.PositionOf(0, rect);
    const CSize extent = dc.GetTextExtent(Name(0));
    const CRect label(centre.x - extent.cx / 2 - 2,
                      centre.y - CNeighbourhoodPicture::CENTRE_RADIUS - 6 - extent.cy,
                      centre.x + extent.cx / 2 + 2,
                      centre.y - CNeighbourhoodPicture::CENTRE_RADIUS - 2);
    EXPECT_GT(Count(dc, label, COLOURS.crText), 5) << "the centre's name was not drawn";
}

TEST(NeighbourhoodPicture, SizesFollowTheDpi)
{
    struct Case
    {
        int nPixels;
        UINT nDpi;
        // Pixels times DPI over 96, halves rounded away from zero: 7 at 120 is 8.75 and gives 9, 7
        // at 144 is 10.5 and gives 11, 1 at 120 is 1.25 and gives 1.
        int nScaled;
    };
    // 100 %, 125 %, 150 %, 200 %, 300 %; no DPI known counts as 100 %.
    const Case CASES[] = {{7, 96, 7},  {7, 120, 9}, {7, 144, 11},   {7, 192, 14}, {1, 120, 1},
                          {1, 144, 2}, {3, 144, 5}, {70, 288, 210}, {5, 0, 5},    {-4, 144, -6}};
    for (const Case& c : CASES)
        EXPECT_EQ(CNeighbourhoodPicture::Scale(c.nPixels, c.nDpi), c.nScaled)
            << c.nPixels << " at " << c.nDpi;

    // Drawn at 200 %, the centre's dot is twice as wide and a map is hit twice as far away.
    const SparseGraph graph = MakeGraph(3, {{0, 1}, {0, 2}});
    const CRect rect(0, 0, 400, 400);
    // Counts the dark pixels in the row through the centre, 40 to each side. The wider tolerance
    // takes in edge pixels blended towards the background.
    auto centreDotWidth = [&](UINT nDpi)
    {
        CNeighbourhoodPicture picture;
        picture.SetDpi(nDpi);
        picture.Build(graph, 0, 1);
        CBufferDC dc(nullptr, rect.Width(), rect.Height());
        picture.Draw(dc, rect, Name, -1, -1, COLOURS);
        const CPoint centre = picture.PositionOf(0, rect);
        int nWidth = 0;
        for (int x = centre.x - 40; x <= centre.x + 40; ++x)
            nWidth += Near(dc.GetPixel(x, centre.y), COLOURS.crText, 120);
        return nWidth;
    };
    const int nAt100 = centreDotWidth(96);
    const int nAt200 = centreDotWidth(192);
    EXPECT_GE(nAt100, 2 * CNeighbourhoodPicture::CENTRE_RADIUS - 2);
    EXPECT_LE(nAt100, 2 * CNeighbourhoodPicture::CENTRE_RADIUS + 2);
    // Three pixels of slack allow for rounding at the edges: a width of 14 at 96 DPI would allow
    // 25 to 31 at 192.
    EXPECT_GE(nAt200, 2 * nAt100 - 3);
    EXPECT_LE(nAt200, 2 * nAt100 + 3);

    CNeighbourhoodPicture picture;
    picture.Build(graph, 0, 1);
    const CPoint map = picture.PositionOf(1, rect);
    const CPoint beside(map.x + 12, map.y);
    EXPECT_EQ(picture.HitTest(beside, rect), -1);
    picture.SetDpi(192);
    // Asked for again after SetDpi, so the test does not depend on the map keeping its place when
    // the sizes change.
    const CPoint mapAt200 = picture.PositionOf(1, rect);
    EXPECT_EQ(picture.HitTest(CPoint(mapAt200.x + 12, mapAt200.y), rect), 1);
}
