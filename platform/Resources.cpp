#include "platform/Resources.h"

#include "platform/Toolkit.h"

#include <wx/bitmap.h>
#include <wx/icon.h>

#include <map>
#include <vector>

namespace
{
std::map<UINT, const DialogTemplate*>& DialogTemplates()
{
    static std::map<UINT, const DialogTemplate*> s_templates;
    return s_templates;
}

struct IconEntry
{
    std::vector<IconImage> images;
    std::unique_ptr<AfxIcon> pLoaded;
};

std::map<UINT, IconEntry>& Icons()
{
    static std::map<UINT, IconEntry> s_icons;
    return s_icons;
}
} // namespace

void AfxRegisterDialogTemplate(UINT nID, const DialogTemplate& dialogTemplate)
{
    DialogTemplates()[nID] = &dialogTemplate;
}

const DialogTemplate* AfxFindDialogTemplate(UINT nID)
{
    auto it = DialogTemplates().find(nID);
    return it == DialogTemplates().end() ? nullptr : it->second;
}

void AfxRegisterIcon(UINT nID, std::span<const IconImage> images)
{
    IconEntry& entry = Icons()[nID];
    entry.images.assign(images.begin(), images.end());
    entry.pLoaded.reset();
}

HICON AfxLoadIcon(UINT nID)
{
    auto it = Icons().find(nID);
    if (it == Icons().end())
        return nullptr;
    IconEntry& entry = it->second;
    if (entry.pLoaded == nullptr)
    {
        auto pIcon = std::make_unique<AfxIcon>();
        for (const IconImage& image : entry.images)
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
        entry.pLoaded = std::move(pIcon);
    }
    return entry.pLoaded.get();
}

void AfxFreeResources()
{
    for (auto& [nID, entry] : Icons())
        entry.pLoaded.reset();
}
