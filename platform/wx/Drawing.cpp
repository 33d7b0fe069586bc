// Drawing through wxGraphicsContext, which smooths lines and text on every GTK display.
#include "platform/Drawing.h"

#include "platform/wx/Toolkit.h"

#include <wx/dcmemory.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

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

// Drawn with Cairo and Pango through the context wxGraphicsContext makes, as wx draws, but
// without wx's per-call objects (a path, pen, brush and text layout made for every line, dot and
// label), which cost most of a paint of a few hundred shapes.
struct CBufferDC::Picture
{
    wxBitmap bitmap;
    wxMemoryDC memory;
    wxFont font;
    // Made on the first drawing call; the bitmap holds what it drew once it is gone.
    std::unique_ptr<wxGraphicsContext> pGC;
    cairo_t* pCairo = nullptr;
    // One text layout for the whole picture, the font set once; it keeps the last text shaped, so
    // a label measured and then drawn is shaped once.
    PangoLayout* pLayout = nullptr;
    std::string strLayoutText;
    wxImage image;

    ~Picture()
    {
        if (pLayout != nullptr)
            g_object_unref(pLayout);
    }

    cairo_t* Cairo()
    {
        if (!pGC)
        {
            pGC.reset(wxGraphicsContext::Create(memory));
            pGC->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            pCairo = static_cast<cairo_t*>(pGC->GetNativeContext());
            if (pLayout != nullptr)
                pango_cairo_update_layout(pCairo, pLayout);
        }
        image = wxImage();
        return pCairo;
    }

    void SetSource(COLORREF cr)
    {
        cairo_set_source_rgb(pCairo, GetRValue(cr) / 255.0, GetGValue(cr) / 255.0,
                             GetBValue(cr) / 255.0);
    }

    void SetPen(COLORREF cr, int nWidth)
    {
        SetSource(cr);
        cairo_set_line_width(pCairo, nWidth > 0 ? nWidth : 1);
        cairo_set_line_cap(pCairo, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(pCairo, CAIRO_LINE_JOIN_ROUND);
    }

    // wx moves shapes drawn with an odd pen width by half a device pixel, so that a one-pixel line
    // between whole coordinates covers one row of pixels; the same here.
    double Offset(int nPenWidth) const
    {
        const double dScale = pGC->GetContentScaleFactor();
        const bool bOddScale = std::fabs(std::fmod(dScale, 2.0) - 1.0) < 1e-9;
        return pGC->OffsetEnabled() && nPenWidth % 2 != 0 && bOddScale ? 0.5 / dScale : 0.0;
    }

    PangoLayout* Layout(const std::wstring& strText)
    {
        cairo_t* cr = Cairo();
        if (pLayout == nullptr)
        {
            pLayout = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(pLayout, font.GetNativeFontInfo()->description);
        }
        const wxCharBuffer utf8 = wxString(strText).utf8_str();
        const std::string_view text(utf8.data(), utf8.length());
        if (text != strLayoutText)
        {
            strLayoutText.assign(text);
            pango_layout_set_text(pLayout, strLayoutText.data(),
                                  static_cast<int>(strLayoutText.size()));
        }
        return pLayout;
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
    Resolve();
    m_pPicture->memory.SelectObject(wxNullBitmap);
}

void CBufferDC::LineTo(int x, int y)
{
    // One stroke a line: a path of many crossing lines costs Cairo more to fill than the lines
    // one by one.
    cairo_t* cr = m_pPicture->Cairo();
    const double dOffset = m_pPicture->Offset(m_draw.nPenWidth);
    cairo_new_path(cr);
    cairo_move_to(cr, m_draw.at.x + dOffset, m_draw.at.y + dOffset);
    cairo_line_to(cr, x + dOffset, y + dOffset);
    m_pPicture->SetPen(m_draw.crPen, m_draw.nPenWidth);
    cairo_stroke(cr);
    m_draw.at = {x, y};
}

void CBufferDC::Ellipse(int x1, int y1, int x2, int y2)
{
    cairo_t* cr = m_pPicture->Cairo();
    // Inside the rectangle as GDI draws it: the outline's middle half a pen in from its edge.
    const double dInset = m_draw.nPenWidth / 2.0;
    const double dHalfWidth = (x2 - x1 - 2 * dInset) / 2.0;
    const double dHalfHeight = (y2 - y1 - 2 * dInset) / 2.0;
    if (dHalfWidth <= 0 || dHalfHeight <= 0)
        return;
    const double dOffset = m_pPicture->Offset(m_draw.nPenWidth);
    const double dCentreX = x1 + dInset + dHalfWidth + dOffset;
    const double dCentreY = y1 + dInset + dHalfHeight + dOffset;
    cairo_new_path(cr);
    cairo_move_to(cr, dCentreX + dHalfWidth, dCentreY);
    cairo_save(cr);
    cairo_translate(cr, dCentreX, dCentreY);
    cairo_scale(cr, dHalfWidth, dHalfHeight);
    cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2 * M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
    if (m_draw.bBrush)
    {
        m_pPicture->SetSource(m_draw.crBrush);
        cairo_fill_preserve(cr);
    }
    m_pPicture->SetPen(m_draw.crPen, m_draw.nPenWidth);
    cairo_stroke(cr);
}

void CBufferDC::FillSolidRect(const RECT& rect, COLORREF crColor)
{
    cairo_t* cr = m_pPicture->Cairo();
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_pPicture->SetSource(crColor);
    cairo_fill(cr);
}

void CBufferDC::TextOut(int x, int y, const std::wstring& strText)
{
    if (strText.empty())
        return;
    PangoLayout* pLayout = m_pPicture->Layout(strText);
    cairo_t* cr = m_pPicture->pCairo;
    m_pPicture->SetSource(m_draw.crText);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, pLayout);
    cairo_new_path(cr);
}

CSize CBufferDC::GetTextExtent(const std::wstring& strText)
{
    if (strText.empty())
        return {};
    int cx = 0, cy = 0;
    pango_layout_get_pixel_size(m_pPicture->Layout(strText), &cx, &cy);
    return {cx, cy};
}

void CBufferDC::Resolve()
{
    if (m_pPicture->pGC)
        m_pPicture->Cairo();
    m_pPicture->pGC.reset();
    m_pPicture->pCairo = nullptr;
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
