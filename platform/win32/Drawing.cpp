// Drawing with GDI at twice the picture's size, halved by averaging when it is shown. Text uses
// the window's own font (GDI+ font families are missing under Wine, and text then silently is).
#include "platform/Drawing.h"

#include <algorithm>
#include <cstdint>

namespace
{
// The picture is drawn at this multiple of its size.
constexpr int SCALE = 2;

// A top-down 32-bit DIB section selected into a memory DC of its own.
struct DibSurface
{
    HDC hDC = nullptr;
    HBITMAP hBitmap = nullptr;
    HGDIOBJ hOld = nullptr;
    const std::uint32_t* pBits = nullptr;

    // On failure whatever was made stays in the members, and the destructor frees it.
    bool Create(int cx, int cy)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = cx;
        // A negative height puts the top row first in memory, which the index arithmetic in
        // Resolve and GetPixel relies on.
        info.bmiHeader.biHeight = -cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* pBitsOut = nullptr;
        hDC = ::CreateCompatibleDC(nullptr);
        hBitmap = ::CreateDIBSection(hDC, &info, DIB_RGB_COLORS, &pBitsOut, nullptr, 0);
        if (hDC == nullptr || hBitmap == nullptr)
            return false;
        hOld = ::SelectObject(hDC, hBitmap);
        pBits = static_cast<const std::uint32_t*>(pBitsOut);
        return true;
    }
    ~DibSurface()
    {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        if (hDC != nullptr && hOld != nullptr)
            ::SelectObject(hDC, hOld);
        if (hBitmap != nullptr)
            ::DeleteObject(hBitmap);
        if (hDC != nullptr)
            ::DeleteDC(hDC);
    }
};

// Keeps a pen selected for the length of a scope. The destructor restores the old pen before
// deleting its own, because a pen must not be deleted while a DC still uses it.
class GdiPen
{
public:
    GdiPen(HDC hDC, COLORREF cr, int nWidth)
        : m_hDC(hDC), m_hPen(::CreatePen(PS_SOLID, nWidth, cr)), m_hOld(::SelectObject(hDC, m_hPen))
    {
    }
    ~GdiPen()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hPen);
    }
    GdiPen(const GdiPen&) = delete;
    GdiPen& operator=(const GdiPen&) = delete;

private:
    HDC m_hDC;
    HPEN m_hPen;
    // Declared after m_hPen because its initialiser selects that pen, and members are initialised
    // in the order of declaration.
    HGDIOBJ m_hOld;
};
} // namespace

// Drawing goes to the large surface; Resolve works out the small one from it, and Present and
// GetPixel read only the small one.
struct CBufferDC::Picture
{
    DibSurface large;
    DibSurface small;
    HFONT hFont = nullptr;
    // Set once both surfaces exist. Until then Large() returns null, even if the large surface
    // itself was made, and the drawing methods draw nothing.
    bool bReady = false;
    // Drawn on since the small picture was last worked out.
    bool bDirty = true;
    HDC Large() const { return bReady ? large.hDC : nullptr; }
    ~Picture()
    {
        if (hFont != nullptr)
            ::DeleteObject(hFont);
    }
};

// A width or height below 1 becomes 1, so the surfaces are never asked for with an empty size. If
// either cannot be made, the object stays usable but draws nothing.
CBufferDC::CBufferDC(CWnd* pFontOf, int cx, int cy)
    : m_nWidth(std::max(cx, 1)), m_nHeight(std::max(cy, 1)), m_pPicture(std::make_unique<Picture>())
{
    if (!m_pPicture->large.Create(m_nWidth * SCALE, m_nHeight * SCALE) ||
        !m_pPicture->small.Create(m_nWidth, m_nHeight))
        return;
    m_pPicture->bReady = true;
    // The window's own font at the picture's scale; the halving smooths it.
    HFONT hWindowFont = nullptr;
    // WM_GETFONT answers null for a window that uses the system font; the stock GUI font then
    // takes its place. The handle belongs to the window, so only the scaled copy made below is
    // kept and deleted.
    if (pFontOf != nullptr && pFontOf->m_hWnd != nullptr)
        hWindowFont = reinterpret_cast<HFONT>(::SendMessageW(pFontOf->m_hWnd, WM_GETFONT, 0, 0));
    if (hWindowFont == nullptr)
        hWindowFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW font{};
    if (::GetObjectW(hWindowFont, sizeof(font), &font) != 0)
    {
        // Doubling keeps the sign, and with it the meaning, of the height: -12 becomes -24. A
        // width of 0 stays 0, which leaves the choice to the font mapper.
        font.lfHeight *= SCALE;
        font.lfWidth *= SCALE;
        font.lfQuality = ANTIALIASED_QUALITY;
        m_pPicture->hFont = ::CreateFontIndirectW(&font);
    }
    ::SelectObject(m_pPicture->large.hDC, m_pPicture->hFont != nullptr
                                              ? static_cast<HGDIOBJ>(m_pPicture->hFont)
                                              : static_cast<HGDIOBJ>(hWindowFont));
    ::SetBkMode(m_pPicture->large.hDC, TRANSPARENT);
    // In picture units, as FillSolidRect does the scaling itself.
    const RECT all = {0, 0, m_nWidth, m_nHeight};
    FillSolidRect(all, ::GetSysColor(COLOR_WINDOW));
}

CBufferDC::~CBufferDC() = default;

void CBufferDC::LineTo(int x, int y)
{
    m_pPicture->bDirty = true;
    HDC hDC = m_pPicture->Large();
    if (hDC != nullptr)
    {
        const GdiPen pen(hDC, m_draw.crPen, m_draw.nPenWidth * SCALE);
        ::MoveToEx(hDC, m_draw.at.x * SCALE, m_draw.at.y * SCALE, nullptr);
        ::LineTo(hDC, x * SCALE, y * SCALE);
    }
    // The position moves even when nothing could be drawn, so the next call starts from here
    // either way.
    m_draw.at = {x, y};
}

void CBufferDC::Ellipse(int x1, int y1, int x2, int y2)
{
    m_pPicture->bDirty = true;
    HDC hDC = m_pPicture->Large();
    if (hDC == nullptr)
        return;
    const GdiPen pen(hDC, m_draw.crPen, m_draw.nPenWidth * SCALE);
    // With no brush chosen the stock NULL_BRUSH leaves the inside untouched. Only a brush created
    // here is deleted at the end.
    HBRUSH hBrush = m_draw.bBrush ? ::CreateSolidBrush(m_draw.crBrush)
                                  : static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    HGDIOBJ hOld = ::SelectObject(hDC, hBrush);
    ::Ellipse(hDC, x1 * SCALE, y1 * SCALE, x2 * SCALE, y2 * SCALE);
    ::SelectObject(hDC, hOld);
    if (m_draw.bBrush)
        ::DeleteObject(hBrush);
}

void CBufferDC::FillSolidRect(const RECT& rect, COLORREF crColor)
{
    m_pPicture->bDirty = true;
    HDC hDC = m_pPicture->Large();
    if (hDC == nullptr)
        return;
    const RECT scaled = {rect.left * SCALE, rect.top * SCALE, rect.right * SCALE,
                         rect.bottom * SCALE};
    // ExtTextOutW with ETO_OPAQUE and no text fills the rectangle with the background colour, so
    // no brush is needed; the old colour is put back afterwards.
    const COLORREF crOld = ::SetBkColor(hDC, crColor);
    ::ExtTextOutW(hDC, 0, 0, ETO_OPAQUE, &scaled, nullptr, 0, nullptr);
    ::SetBkColor(hDC, crOld);
}

// Only the position is scaled here; the size of the letters comes from the enlarged font selected
// in the constructor.
void CBufferDC::TextOut(int x, int y, const std::wstring& strText)
{
    m_pPicture->bDirty = true;
    HDC hDC = m_pPicture->Large();
    if (hDC == nullptr)
        return;
    ::SetTextColor(hDC, m_draw.crText);
    ::TextOutW(hDC, x * SCALE, y * SCALE, strText.c_str(), static_cast<int>(strText.size()));
}

// Measures with the enlarged font and rounds up, so that the text fits the answer: 15 large pixels
// give (15 + 1) / 2 = 8.
CSize CBufferDC::GetTextExtent(const std::wstring& strText)
{
    HDC hDC = m_pPicture->Large();
    if (hDC == nullptr)
        return {};
    SIZE size{};
    ::GetTextExtentPoint32W(hDC, strText.c_str(), static_cast<int>(strText.size()), &size);
    return {(size.cx + SCALE - 1) / SCALE, (size.cy + SCALE - 1) / SCALE};
}

// Halves the picture by averaging each 2 by 2 block; StretchBlt's HALFTONE does not average
// under Wine. Only what was drawn since the last time is worked out again.
void CBufferDC::Resolve()
{
    if (m_pPicture->Large() == nullptr || !m_pPicture->bDirty)
        return;
    ::GdiFlush();
    // GDI may batch its calls; the flush above makes sure the drawing has reached these bits
    // before they are read directly.
    const std::uint32_t* pLarge = m_pPicture->large.pBits;
    auto* pSmall = const_cast<std::uint32_t*>(m_pPicture->small.pBits);
    // Rows of 32-bit pixels need no padding, so the width in pixels is also the step from one row
    // to the next.
    const auto nLargeWidth = static_cast<std::size_t>(m_nWidth) * SCALE;
    for (int y = 0; y < m_nHeight; ++y)
    {
        // For a picture 3 wide the large rows hold 6 pixels: pixel (1, 1) starts at 1 * 2 * 6 + 1
        // * 2 = 14 and averages 14, 15, 20 and 21.
        const std::uint32_t* pRow = pLarge + static_cast<std::size_t>(y) * SCALE * nLargeWidth;
        for (int x = 0; x < m_nWidth; ++x)
        {
            const std::uint32_t* p = pRow + static_cast<std::size_t>(x) * SCALE;
            // The block is fixed at four pixels, and so is the division below; another SCALE would
            // need both changed.
            const std::uint32_t q[4] = {p[0], p[1], p[nLargeWidth], p[nLargeWidth + 1]};
            std::uint32_t nPixel = 0;
            for (int nShift = 0; nShift < 24; nShift += 8)
            {
                const std::uint32_t nSum = ((q[0] >> nShift) & 0xFF) + ((q[1] >> nShift) & 0xFF) +
                                           ((q[2] >> nShift) & 0xFF) + ((q[3] >> nShift) & 0xFF);
                // Adding 2 rounds to the nearest value: 255, 255, 255 and 0 sum to 765 and give
                // 767 / 4 = 191. Each colour byte is averaged apart, so none carries into the
                // next.
                nPixel |= ((nSum + 2) / 4) << nShift;
            }
            pSmall[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) +
                   static_cast<std::size_t>(x)] = nPixel;
        }
    }
    m_pPicture->bDirty = false;
}

// Resolves first, so the target gets what was drawn up to this call.
void CBufferDC::Present(CDC* pTarget, int x, int y)
{
    Resolve();
    if (m_pPicture->Large() != nullptr && pTarget != nullptr && pTarget->m_hDC != nullptr)
        ::BitBlt(pTarget->m_hDC, x, y, m_nWidth, m_nHeight, m_pPicture->small.hDC, 0, 0, SRCCOPY);
}

// Reads the averaged picture, not the large one, so an edge pixel comes back blended. Outside the
// picture, or without surfaces, the answer is 0, the same value as black.
COLORREF CBufferDC::GetPixel(int x, int y)
{
    if (m_pPicture->Large() == nullptr || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    Resolve();
    const std::uint32_t nPixel =
        m_pPicture->small.pBits[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) +
                                static_cast<std::size_t>(x)];
    // The surface keeps red in the high byte and COLORREF keeps it in the low one: 0x112233
    // becomes 0x332211.
    return RGB((nPixel >> 16) & 0xFF, (nPixel >> 8) & 0xFF, nPixel & 0xFF);
}

UINT AfxGetWindowDpi(const CWnd* pWnd)
{
    const HWND hWnd = pWnd != nullptr ? pWnd->m_hWnd : nullptr;
    // GetDpiForWindow came with Windows 10 1607; before it a program aware of the system's DPI
    // is drawn at the screen's.
    using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
    // Looked up once and kept; null where the system lacks the function, so the program still
    // starts there.
    static const auto pGetDpiForWindow =
        reinterpret_cast<GetDpiForWindowProc>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (hWnd != nullptr && pGetDpiForWindow != nullptr)
    {
        const UINT nDpi = pGetDpiForWindow(hWnd);
        // An answer of 0 means the window was not valid, and the device context is asked instead.
        if (nDpi > 0)
            return nDpi;
    }
    // With a null window this is the DC of the whole screen.
    const HDC hDC = ::GetDC(hWnd);
    const int nDpi = hDC != nullptr ? ::GetDeviceCaps(hDC, LOGPIXELSX) : 0;
    if (hDC != nullptr)
        ::ReleaseDC(hWnd, hDC);
    // 96 is Windows' standard DPI, so a caller never gets 0 to scale by.
    return nDpi > 0 ? static_cast<UINT>(nDpi) : 96;
}
