// The layer's paint context draws smooth lines and real text on every system: the neighbourhood
// view is drawn with nothing else.
#include "platform/Drawing.h"

#include <gtest/gtest.h>

namespace
{
bool Near(COLORREF a, COLORREF b, int nTolerance = 40)
{
    auto diff = [](int x, int y) { return x > y ? x - y : y - x; };
    return diff(GetRValue(a), GetRValue(b)) <= nTolerance &&
           diff(GetGValue(a), GetGValue(b)) <= nTolerance &&
           diff(GetBValue(a), GetBValue(b)) <= nTolerance;
}
} // namespace

TEST(Drawing, LinesAreSmoothShapesFilledAndTextDrawn)
{
    CBufferDC dc(nullptr, 120, 80);
    const COLORREF crBack = GetSysColor(COLOR_WINDOW);
    const RECT all = {0, 0, 120, 80};
    dc.FillSolidRect(all, RGB(255, 255, 255));
    // A shallow line: smoothing shows as pixels between the line's colour and the background.
    dc.SetPen(RGB(0, 0, 0), 1);
    dc.MoveTo(2, 4);
    dc.LineTo(110, 20);
    dc.SetPen(RGB(200, 0, 0), 1);
    dc.SetBrush(RGB(0, 0, 200));
    dc.Ellipse(10, 40, 30, 60);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(50, 40, L"Hg");
    const CSize extent = dc.GetTextExtent(L"Hg");

    int nBlended = 0;
    for (int y = 0; y < 30; ++y)
    {
        for (int x = 0; x < 120; ++x)
        {
            const int nGrey = GetGValue(dc.GetPixel(x, y));
            nBlended += nGrey > 40 && nGrey < 215;
        }
    }
    EXPECT_GT(nBlended, 20) << "the line is not smoothed";
    EXPECT_TRUE(Near(dc.GetPixel(20, 50), RGB(0, 0, 200)));
    EXPECT_TRUE(Near(dc.GetPixel(0, 79), RGB(255, 255, 255)));

    EXPECT_GT(extent.cx, 5);
    EXPECT_GT(extent.cy, 5);
    int nInk = 0;
    for (int y = 40; y < 40 + extent.cy; ++y)
        for (int x = 50; x < 50 + extent.cx; ++x)
            nInk += GetGValue(dc.GetPixel(x, y)) < 128;
    EXPECT_GT(nInk, 5) << "no text was drawn";

    // A fresh picture starts in the window colour.
    CBufferDC fresh(nullptr, 4, 4);
    EXPECT_EQ(fresh.GetPixel(1, 1), crBack);
}
