/*
 * Builds icons from embedded PNG images and keeps each under its resource number. A handle given
 * out points into that store, so it stays valid until AfxFreeResources empties it and must not be
 * used or deleted afterwards.
 */
#include "platform/Resources.h"

#include "platform/wx/Toolkit.h"

#include <wx/bitmap.h>
#include <wx/icon.h>

#include <map>
#include <memory>

namespace
{
// Icons are made from their images once, on first use, and live until the toolkit closes.
std::map<UINT, std::unique_ptr<AfxIcon>>& LoadedIcons()
{
    static std::map<UINT, std::unique_ptr<AfxIcon>> s_icons;
    return s_icons;
}
} // namespace

HICON AfxLoadIcon(UINT nID)
{
    // The lookup makes an empty entry for a new number; if no image can be read it stays empty,
    // and the next call tries again.
    std::unique_ptr<AfxIcon>& pLoaded = LoadedIcons()[nID];
    if (pLoaded == nullptr)
    {
        auto pIcon = std::make_unique<AfxIcon>();
        for (const IconImage& image : AfxFindIconImages(nID))
        {
            wxBitmap bitmap = wxBitmap::NewFromPNGData(image.pData, image.nSize);
            if (!bitmap.IsOk())
                continue;
            wxIcon icon;
            icon.CopyFromBitmap(bitmap);
            pIcon->bundle.AddIcon(icon);
        }
        if (pIcon->bundle.IsEmpty())
            return nullptr;
        pLoaded = std::move(pIcon);
    }
    return pLoaded.get();
}

void AfxFreeResources()
{
    LoadedIcons().clear();
}
