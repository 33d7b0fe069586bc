#include "platform/Resources.h"

#include "platform/Backend.h"
#include "platform/win32/Win32.h"

#include <cstdlib>
#include <map>

namespace
{
// Icons made from registered images, once, for programs that carry no icon resource.
std::map<UINT, HICON>& MadeIcons()
{
    static std::map<UINT, HICON> s_icons;
    return s_icons;
}

// The image nearest the system's icon size, made into an icon; the system reads PNG images.
HICON MakeIcon(UINT nID)
{
    const int cxWanted = ::GetSystemMetrics(SM_CXICON);
    const IconImage* pBest = nullptr;
    int nBestDistance = 0;
    for (const IconImage& image : AfxFindIconImages(nID))
    {
        // The width is a big-endian number at offset 16 of a PNG.
        if (image.nSize < 24)
            continue;
        const int cx = (image.pData[16] << 24) | (image.pData[17] << 16) | (image.pData[18] << 8) |
                       image.pData[19];
        const int nDistance = std::abs(cx - cxWanted);
        if (pBest == nullptr || nDistance < nBestDistance)
        {
            pBest = &image;
            nBestDistance = nDistance;
        }
    }
    if (pBest == nullptr)
        return nullptr;
    return ::CreateIconFromResourceEx(const_cast<PBYTE>(pBest->pData),
                                      static_cast<DWORD>(pBest->nSize), TRUE, 0x00030000, 0, 0,
                                      LR_DEFAULTCOLOR);
}
} // namespace

HICON AfxLoadIcon(UINT nID)
{
    // The program's own icon resource, with an image for every size and colour depth.
    if (HANDLE hIcon = ::LoadImageW(AfxResourceHandle(), MAKEINTRESOURCEW(nID), IMAGE_ICON, 0, 0,
                                    LR_DEFAULTSIZE | LR_SHARED))
        return static_cast<HICON>(hIcon);
    HICON& hMade = MadeIcons()[nID];
    if (hMade == nullptr)
        hMade = MakeIcon(nID);
    return hMade;
}
