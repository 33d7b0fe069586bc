// Drawing through wxGraphicsContext, which smooths lines and text on every GTK display.
#include "platform/Drawing.h"

#include "platform/wx/Toolkit.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

namespace
{
wxColour Colour(COLORREF cr)
{
    return wxColour(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}
} // namespace

DWORD GetSysColor(int nIndex)
{
    wxSystemColour colour = wxSYS_COLOUR_WINDOW;
    switch (nIndex)
    {
    case COLOR_WINDOWTEXT:
        colour = wxSYS_COLOUR_WINDOWTEXT;
        break;
    case COLOR_HIGHLIGHT:
        colour = wxSYS_COLOUR_HIGHLIGHT;
        break;
    case COLOR_HIGHLIGHTTEXT:
        colour = wxSYS_COLOUR_HIGHLIGHTTEXT;
        break;
    case COLOR_GRAYTEXT:
        colour = wxSYS_COLOUR_GRAYTEXT;
        break;
    default:
        break;
    }
    const wxColour c = wxSystemSettings::GetColour(colour);
    return RGB(c.Red(), c.Green(), c.Blue());
}

struct CBufferDC::Picture
{
    wxBitmap bitmap;
    wxMemoryDC memory;
    wxFont font;
    // Made on the first drawing call; the bitmap holds what it drew once it is gone.
    std::unique_ptr<wxGraphicsContext> pGC;
    wxImage image;

    wxGraphicsContext* Graphics()
    {
        if (!pGC)
        {
            pGC.reset(wxGraphicsContext::Create(memory));
            pGC->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        }
        image = wxImage();
        return pGC.get();
    }
};

CBufferDC::CBufferDC(CWnd* pFontOf, int cx, int cy)
    : m_nWidth(std::max(cx, 1)), m_nHeight(std::max(cy, 1)), m_pPicture(std::make_unique<Picture>())
{
    m_pPicture->bitmap.Create(m_nWidth, m_nHeight, 24);
    m_pPicture->memory.SelectObject(m_pPicture->bitmap);
    m_pPicture->memory.SetBackground(wxBrush(Colour(GetSysColor(COLOR_WINDOW))));
    m_pPicture->memory.Clear();
    m_pPicture->font = pFontOf != nullptr && pFontOf->m_hWnd != nullptr
                           ? pFontOf->m_hWnd->pWindow->GetFont()
                           : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

CBufferDC::~CBufferDC()
{
    m_pPicture->pGC.reset();
    m_pPicture->memory.SelectObject(wxNullBitmap);
}

void CBufferDC::LineTo(int x, int y)
{
    wxGraphicsContext* pGC = m_pPicture->Graphics();
    pGC->SetPen(wxPen(Colour(m_draw.crPen), m_draw.nPenWidth));
    pGC->StrokeLine(m_draw.at.x, m_draw.at.y, x, y);
    m_draw.at = {x, y};
}

void CBufferDC::Ellipse(int x1, int y1, int x2, int y2)
{
    wxGraphicsContext* pGC = m_pPicture->Graphics();
    pGC->SetPen(wxPen(Colour(m_draw.crPen), m_draw.nPenWidth));
    pGC->SetBrush(m_draw.bBrush ? wxBrush(Colour(m_draw.crBrush)) : *wxTRANSPARENT_BRUSH);
    // Inside the rectangle as GDI draws it: the outline's middle half a pen in from its edge.
    const double dInset = m_draw.nPenWidth / 2.0;
    pGC->DrawEllipse(x1 + dInset, y1 + dInset, x2 - x1 - 2 * dInset, y2 - y1 - 2 * dInset);
}

void CBufferDC::FillSolidRect(const RECT& rect, COLORREF crColor)
{
    wxGraphicsContext* pGC = m_pPicture->Graphics();
    pGC->SetPen(*wxTRANSPARENT_PEN);
    pGC->SetBrush(wxBrush(Colour(crColor)));
    pGC->DrawRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CBufferDC::TextOut(int x, int y, const std::wstring& strText)
{
    wxGraphicsContext* pGC = m_pPicture->Graphics();
    pGC->SetFont(m_pPicture->font, Colour(m_draw.crText));
    pGC->DrawText(wxString(strText), x, y);
}

CSize CBufferDC::GetTextExtent(const std::wstring& strText)
{
    wxGraphicsContext* pGC = m_pPicture->Graphics();
    pGC->SetFont(m_pPicture->font, Colour(m_draw.crText));
    double dWidth = 0, dHeight = 0;
    pGC->GetTextExtent(wxString(strText), &dWidth, &dHeight);
    return {static_cast<int>(std::ceil(dWidth)), static_cast<int>(std::ceil(dHeight))};
}

void CBufferDC::Resolve()
{
    m_pPicture->pGC.reset();
}

void CBufferDC::Present(CDC* pTarget, int x, int y)
{
    Resolve();
    if (pTarget != nullptr && pTarget->m_hDC != nullptr && pTarget->m_hDC->pDC != nullptr)
        pTarget->m_hDC->pDC->Blit(x, y, m_nWidth, m_nHeight, &m_pPicture->memory, 0, 0);
}

COLORREF CBufferDC::GetPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    if (!m_pPicture->image.IsOk())
    {
        Resolve();
        m_pPicture->memory.SelectObject(wxNullBitmap);
        m_pPicture->image = m_pPicture->bitmap.ConvertToImage();
        m_pPicture->memory.SelectObject(m_pPicture->bitmap);
    }
    const wxImage& image = m_pPicture->image;
    return RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}
