// Resources of the program: dialog templates and icons, registered by id at static
// initialisation (see AFX_REGISTER_RESOURCES) and looked up by the classes that use them.
//
// A dialog template describes a dialog in dialog units: a quarter of the font's average character
// width across, an eighth of its height down. Its items are in template order, which is also the
// tab order. The face "MS Shell Dlg" with DS_SHELLFONT stands for the desktop's dialog font.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <span>

struct DialogItemTemplate
{
    LPCTSTR pszClass; // "Button", "ComboBox", "SysListView32"
    LPCTSTR pszText;  // null for none; "&" marks the mnemonic
    int nID;
    int x;
    int y;
    int cx;
    int cy;
    DWORD dwStyle;
    LPCTSTR pszAccessibleName; // what assistive technology reads for an unlabelled control
};

struct DialogTemplate
{
    int x;
    int y;
    int cx;
    int cy;
    DWORD dwStyle;
    DWORD dwExStyle;
    LPCTSTR pszCaption;
    int nPointSize;
    LPCTSTR pszFace;
    int nWeight;
    std::span<const DialogItemTemplate> items;
};

// One image of an icon, as PNG bytes.
struct IconImage
{
    const unsigned char* pData;
    std::size_t nSize;
};

void AfxRegisterDialogTemplate(UINT nID, const DialogTemplate& dialogTemplate);
const DialogTemplate* AfxFindDialogTemplate(UINT nID);
void AfxRegisterIcon(UINT nID, std::span<const IconImage> images);
// Null when no icon has the id or none of its images can be read.
HICON AfxLoadIcon(UINT nID);

// Registers resources when the program starts: the function body runs once, before main.
#define AFX_REGISTER_RESOURCES(name)                                                               \
    static void name();                                                                            \
    [[maybe_unused]] static const bool s_b##name##Registered = (name(), true);                     \
    static void name()
