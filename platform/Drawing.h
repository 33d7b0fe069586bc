// Drawing with smooth lines and text, the same calls on every system. A window draws into an
// off-screen picture and copies it to its paint context in one step, which also keeps a repaint
// from flickering: on Windows the picture is drawn by GDI at twice its size and halved, the only
// smoothing that works and stays fast under Wine as well (GDI+ neither smooths there nor takes
// less than 110 ms a paint); on Linux Cairo, through the context wxGraphicsContext makes, smooths
// by itself. Sizes in pixels are the window's: scaled by AfxGetWindowDpi where they should grow
// with the desktop's scaling.
#pragma once

#include "platform/Wnd.h"

#include <memory>
#include <string>

#ifndef _WIN32
struct SIZE
{
    int cx;
    int cy;
};

// Colours as 0x00BBGGRR.
using COLORREF = DWORD;
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b)
{
    return static_cast<COLORREF>((r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16));
}
constexpr BYTE GetRValue(COLORREF rgb)
{
    return static_cast<BYTE>(rgb & 0xFFu);
}
constexpr BYTE GetGValue(COLORREF rgb)
{
    return static_cast<BYTE>((rgb >> 8) & 0xFFu);
}
constexpr BYTE GetBValue(COLORREF rgb)
{
    return static_cast<BYTE>((rgb >> 16) & 0xFFu);
}

// The desktop's colours, from its theme (high contrast included).
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_GRAYTEXT = 17;
DWORD GetSysColor(int nIndex);
#endif

// The DPI a window is drawn at, 96 at 100 %: what its sizes in pixels are scaled by.
UINT AfxGetWindowDpi(const CWnd* pWnd);

class CSize : public SIZE
{
public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{x, y} {}
};

// An off-screen picture of cx by cy pixels, filled with the window colour at start. Lines and
// outlines take the pen, ellipses are filled with the brush unless it is null, text is drawn in
// the text colour with pFontOf's font (the desktop's dialog font when null), its top left corner
// at (x, y). Coordinates are the picture's pixels.
class CBufferDC
{
public:
    CBufferDC(CWnd* pFontOf, int cx, int cy);
    ~CBufferDC();
    CBufferDC(const CBufferDC&) = delete;
    CBufferDC& operator=(const CBufferDC&) = delete;

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

    void SetPen(COLORREF crColor, int nWidth = 1);
    void SetBrush(COLORREF crColor);
    void SetNullBrush();
    COLORREF SetTextColor(COLORREF crColor);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Ellipse(int x1, int y1, int x2, int y2);
    void FillSolidRect(const RECT& rect, COLORREF crColor);
    void TextOut(int x, int y, const std::wstring& strText);
    CSize GetTextExtent(const std::wstring& strText);

    // Copies the picture to (x, y) of a window's paint context; drawing may go on afterwards.
    void Present(CDC* pTarget, int x, int y);
    // The colour at (x, y) as it would be presented.
    COLORREF GetPixel(int x, int y);

private:
    void Resolve();

    struct DrawState
    {
        COLORREF crPen = 0;
        int nPenWidth = 1;
        COLORREF crBrush = 0;
        bool bBrush = false;
        COLORREF crText = 0;
        POINT at = {0, 0};
    };
    DrawState m_draw;
    int m_nWidth;
    int m_nHeight;
    struct Picture;
    std::unique_ptr<Picture> m_pPicture;
};
