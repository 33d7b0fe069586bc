/*
 * Keeps dialog templates and icon images in two maps by id; registering an id again replaces its
 * entry.
 */
#include "platform/Resources.h"

#include "platform/Backend.h"

#include <map>
#include <vector>

namespace
{
std::map<UINT, const DialogTemplate*>& DialogTemplates()
{
    // Built on first use, so registrations during static initialisation find it ready whatever
    // order the source files run in.
    static std::map<UINT, const DialogTemplate*> s_templates;
    return s_templates;
}

std::map<UINT, std::vector<IconImage>>& IconImages()
{
    static std::map<UINT, std::vector<IconImage>> s_icons;
    return s_icons;
}
} // namespace

void AfxRegisterDialogTemplate(UINT nID, const DialogTemplate& dialogTemplate)
{
    // Only the address is kept: the template must outlive its entry.
    DialogTemplates()[nID] = &dialogTemplate;
}

const DialogTemplate* AfxFindDialogTemplate(UINT nID)
{
    auto it = DialogTemplates().find(nID);
    return it == DialogTemplates().end() ? nullptr : it->second;
}

void AfxRegisterIcon(UINT nID, std::span<const IconImage> images)
{
    IconImages()[nID].assign(images.begin(), images.end());
}

std::span<const IconImage> AfxFindIconImages(UINT nID)
{
    auto it = IconImages().find(nID);
    if (it == IconImages().end())
        return {};
    // Views the stored vector, so registering this id again can invalidate it.
    return it->second;
}
