// Drawing through wxGraphicsContext, which smooths lines and text on every GTK display.
#include "platform/Drawing.h"

#include "platform/wx/Toolkit.h"

#include <wx/dcmemory.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <gdk/gdk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace
{
wxColour Colour(COLORREF cr)
{
    return wxColour(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

// An ellipse inside (x1, y1)-(x2, y2) as GDI draws it: the outline's middle half a pen in from
// the rectangle's edge; dOffset as Picture::Offset gives it.
void EllipsePath(cairo_t* cr, double x1, double y1, double x2, double y2, int nPenWidth,
                 double dOffset)
{
    const double dInset = nPenWidth / 2.0;
    const double dHalfWidth = (x2 - x1 - 2 * dInset) / 2.0;
    const double dHalfHeight = (y2 - y1 - 2 * dInset) / 2.0;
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
}

void SetSourceColour(cairo_t* cr, COLORREF crColour)
{
    cairo_set_source_rgb(cr, GetRValue(crColour) / 255.0, GetGValue(crColour) / 255.0,
                         GetBValue(crColour) / 255.0);
}

void SetPenOf(cairo_t* cr, COLORREF crColour, int nWidth)
{
    SetSourceColour(cr, crColour);
    cairo_set_line_width(cr, nWidth > 0 ? nWidth : 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// Fills the path with the brush, if any, and outlines it with the pen.
void FillAndStroke(cairo_t* cr, bool bBrush, COLORREF crBrush, COLORREF crPen, int nPenWidth)
{
    if (bBrush)
    {
        SetSourceColour(cr, crBrush);
        cairo_fill_preserve(cr);
    }
    SetPenOf(cr, crPen, nPenWidth);
    cairo_stroke(cr);
}

// Room around a dot's rectangle for its smoothed edge.
constexpr int DOT_MARGIN = 2;
// Ellipses up to this size are drawn once and copied.
constexpr int DOT_MAX = 40;

// Shaped texts kept from one picture to the next: a view draws the same names on every repaint
// (each move of the pointer or of the focus), and shaping them is most of what text costs. Only
// the toolkit's thread draws.
class ShapedTexts
{
public:
    ShapedTexts() = default;
    ShapedTexts(const ShapedTexts&) = delete;
    ShapedTexts& operator=(const ShapedTexts&) = delete;
    ~ShapedTexts()
    {
        Clear();
        if (m_pFont != nullptr)
            pango_font_description_free(m_pFont);
        if (m_pContext != nullptr)
            g_object_unref(m_pContext);
        if (m_pOptions != nullptr)
            cairo_font_options_destroy(m_pOptions);
    }

    // Ready to shape for cr in font; texts shaped for another font are dropped.
    void Prepare(cairo_t* cr, const PangoFontDescription* pFont)
    {
        // Updating the context from cr marks every text as needing shaping again, even when
        // nothing changed; only a change of what it takes from cr may do so.
        cairo_font_options_t* pOptions = cairo_font_options_create();
        cairo_surface_get_font_options(cairo_get_target(cr), pOptions);
        cairo_font_options_t* pOwn = cairo_font_options_create();
        cairo_get_font_options(cr, pOwn);
        cairo_font_options_merge(pOptions, pOwn);
        cairo_font_options_destroy(pOwn);
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        if (m_pContext == nullptr)
        {
            m_pContext = pango_cairo_create_context(cr);
        }
        else if (!cairo_font_options_equal(pOptions, m_pOptions) ||
                 std::memcmp(&matrix, &m_matrix, sizeof matrix) != 0)
        {
            pango_cairo_update_context(cr, m_pContext);
        }
        if (m_pOptions != nullptr)
            cairo_font_options_destroy(m_pOptions);
        m_pOptions = pOptions;
        m_matrix = matrix;
        if (m_pFont == nullptr || !pango_font_description_equal(m_pFont, pFont))
        {
            Clear();
            if (m_pFont != nullptr)
                pango_font_description_free(m_pFont);
            m_pFont = pango_font_description_copy(pFont);
        }
    }

    PangoLayout* Layout(const std::wstring& strText)
    {
        const wxCharBuffer utf8 = wxString(strText).utf8_str();
        std::string strKey(utf8.data(), utf8.length());
        const auto it = m_layouts.find(strKey);
        if (it != m_layouts.end())
            return it->second;
        // A picture shows at most a few hundred texts; beyond this many, start again.
        if (m_layouts.size() >= MAX_TEXTS)
            Clear();
        PangoLayout* pLayout = pango_layout_new(m_pContext);
        pango_layout_set_font_description(pLayout, m_pFont);
        pango_layout_set_text(pLayout, strKey.data(), static_cast<int>(strKey.size()));
        m_layouts.emplace(std::move(strKey), pLayout);
        return pLayout;
    }

private:
    static constexpr std::size_t MAX_TEXTS = 1024;

    void Clear()
    {
        for (auto& [strText, pLayout] : m_layouts)
            g_object_unref(pLayout);
        m_layouts.clear();
    }

    PangoContext* m_pContext = nullptr;
    // What m_pContext was last made ready with.
    cairo_font_options_t* m_pOptions = nullptr;
    cairo_matrix_t m_matrix{};
    PangoFontDescription* m_pFont = nullptr;
    std::unordered_map<std::string, PangoLayout*> m_layouts;
};

ShapedTexts& TheShapedTexts()
{
    static ShapedTexts texts;
    return texts;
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
    bool bTextReady = false;
    // Small ellipses drawn once each and then copied: a view draws a hundred dots alike, and
    // Cairo's set-up of a fill and a stroke costs far more than copying their few pixels.
    struct Dot
    {
        int cx, cy, nPenWidth;
        COLORREF crPen, crBrush;
        bool bBrush;
        bool operator<(const Dot& other) const
        {
            return std::tie(cx, cy, nPenWidth, crPen, crBrush, bBrush) <
                   std::tie(other.cx, other.cy, other.nPenWidth, other.crPen, other.crBrush,
                            other.bBrush);
        }
    };
    std::map<Dot, cairo_surface_t*> dots;
    wxImage image;

    ~Picture()
    {
        for (auto& [dot, pSurface] : dots)
            cairo_surface_destroy(pSurface);
    }

    cairo_t* Cairo()
    {
        if (!pGC)
        {
            pGC.reset(wxGraphicsContext::Create(memory));
            pGC->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            pCairo = static_cast<cairo_t*>(pGC->GetNativeContext());
            bTextReady = false;
        }
        image = wxImage();
        return pCairo;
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
        if (!bTextReady)
        {
            // As wx draws text: the font scaled as GTK scales its own text.
            GdkScreen* pScreen = gdk_screen_get_default();
            const auto fScaling = static_cast<float>(
                pScreen != nullptr ? gdk_screen_get_resolution(pScreen) / 96.0 : 1.0);
            const wxFont scaled = fScaling > 0 && fScaling != 1.0f ? font.Scaled(fScaling) : font;
            TheShapedTexts().Prepare(cr, scaled.GetNativeFontInfo()->description);
            bTextReady = true;
        }
        return TheShapedTexts().Layout(strText);
    }
};

CBufferDC::CBufferDC(CWnd* pFontOf, int cx, int cy)
    : m_nWidth(std::max(cx, 1)), m_nHeight(std::max(cy, 1)), m_pPicture(std::make_unique<Picture>())
{
    // On a dense display the picture has as many pixels as the window shows, so that it stays
    // sharp; coordinates stay the window's.
    double dScale = 1.0;
    if (pFontOf != nullptr && pFontOf->m_hWnd != nullptr)
        dScale = pFontOf->m_hWnd->pWindow->GetContentScaleFactor();
    else if (GdkDisplay* pDisplay = gdk_display_get_default(); pDisplay != nullptr)
        if (GdkMonitor* pMonitor = gdk_display_get_monitor(pDisplay, 0); pMonitor != nullptr)
            dScale = gdk_monitor_get_scale_factor(pMonitor);
    if (dScale > 1.0)
        m_pPicture->bitmap.CreateWithDIPSize(m_nWidth, m_nHeight, dScale, 24);
    else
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
    SetPenOf(cr, m_draw.crPen, m_draw.nPenWidth);
    cairo_stroke(cr);
    m_draw.at = {x, y};
}

void CBufferDC::Ellipse(int x1, int y1, int x2, int y2)
{
    const int cx = x2 - x1, cy = y2 - y1;
    if (cx <= m_draw.nPenWidth || cy <= m_draw.nPenWidth)
        return;
    cairo_t* cr = m_pPicture->Cairo();
    const double dOffset = m_pPicture->Offset(m_draw.nPenWidth);
    if (cx > DOT_MAX || cy > DOT_MAX)
    {
        EllipsePath(cr, x1, y1, x2, y2, m_draw.nPenWidth, dOffset);
        FillAndStroke(cr, m_draw.bBrush, m_draw.crBrush, m_draw.crPen, m_draw.nPenWidth);
        return;
    }
    // Drawn on a clear surface and laid over the picture, the dot blends into it as if drawn
    // there: whole-pixel moves keep every edge pixel's coverage.
    const Picture::Dot key = {cx,           cy, m_draw.nPenWidth, m_draw.crPen, m_draw.crBrush,
                              m_draw.bBrush};
    cairo_surface_t*& pDot = m_pPicture->dots[key];
    if (pDot == nullptr)
    {
        // At the picture's own density, so that copying it moves whole pixels.
        double dScaleX = 1.0, dScaleY = 1.0;
        cairo_user_to_device_distance(cr, &dScaleX, &dScaleY);
        pDot = cairo_image_surface_create(
            CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil((cx + 2 * DOT_MARGIN) * dScaleX)),
            static_cast<int>(std::ceil((cy + 2 * DOT_MARGIN) * dScaleY)));
        cairo_surface_set_device_scale(pDot, dScaleX, dScaleY);
        cairo_t* pDotCairo = cairo_create(pDot);
        cairo_set_antialias(pDotCairo, cairo_get_antialias(cr));
        EllipsePath(pDotCairo, DOT_MARGIN, DOT_MARGIN, DOT_MARGIN + cx, DOT_MARGIN + cy,
                    m_draw.nPenWidth, dOffset);
        FillAndStroke(pDotCairo, m_draw.bBrush, m_draw.crBrush, m_draw.crPen, m_draw.nPenWidth);
        cairo_destroy(pDotCairo);
    }
    cairo_set_source_surface(cr, pDot, x1 - DOT_MARGIN, y1 - DOT_MARGIN);
    cairo_new_path(cr);
    cairo_rectangle(cr, x1 - DOT_MARGIN, y1 - DOT_MARGIN, cx + 2 * DOT_MARGIN, cy + 2 * DOT_MARGIN);
    cairo_fill(cr);
}

void CBufferDC::FillSolidRect(const RECT& rect, COLORREF crColor)
{
    cairo_t* cr = m_pPicture->Cairo();
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    SetSourceColour(cr, crColor);
    cairo_fill(cr);
}

void CBufferDC::TextOut(int x, int y, const std::wstring& strText)
{
    if (strText.empty())
        return;
    PangoLayout* pLayout = m_pPicture->Layout(strText);
    cairo_t* cr = m_pPicture->pCairo;
    SetSourceColour(cr, m_draw.crText);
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
    // The top left of the picture's pixels that make up the window's pixel (x, y).
    const wxImage& image = m_pPicture->image;
    const int xImage = std::min(x * image.GetWidth() / m_nWidth, image.GetWidth() - 1);
    const int yImage = std::min(y * image.GetHeight() / m_nHeight, image.GetHeight() - 1);
    return RGB(image.GetRed(xImage, yImage), image.GetGreen(xImage, yImage),
               image.GetBlue(xImage, yImage));
}

UINT AfxGetWindowDpi(const CWnd*)
{
    // Sizes here are GTK's logical pixels, which the window's scale factor already enlarges on a
    // dense display; what is left is the desktop's text scaling (its font resolution), which GTK
    // applies to text and the picture to everything else so that the two stay in proportion.
    GdkScreen* pScreen = gdk_screen_get_default();
    const double dResolution = pScreen != nullptr ? gdk_screen_get_resolution(pScreen) : -1;
    return dResolution > 0 ? static_cast<UINT>(std::lround(dResolution)) : 96;
}
