#include "platform/Drawing.h"

// What the next line, shape or text is drawn with is only remembered until it is drawn, the same
// on every system; each backend draws with it.

void CBufferDC::SetPen(COLORREF crColor, int nWidth)
{
    m_draw.crPen = crColor;
    m_draw.nPenWidth = nWidth;
}

void CBufferDC::SetBrush(COLORREF crColor)
{
    m_draw.crBrush = crColor;
    m_draw.bBrush = true;
}

void CBufferDC::SetNullBrush()
{
    m_draw.bBrush = false;
}

COLORREF CBufferDC::SetTextColor(COLORREF crColor)
{
    const COLORREF crOld = m_draw.crText;
    m_draw.crText = crColor;
    return crOld;
}

void CBufferDC::MoveTo(int x, int y)
{
    m_draw.at = {x, y};
}
