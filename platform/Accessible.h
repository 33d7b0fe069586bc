// What screen readers read of a window that draws its own picture (platform/Drawing.h): the
// picture has a name, and the part of it with the keyboard focus is its one child, with a name of
// its own and a place in the client area. A part named anew while the window has the keyboard
// focus is announced as the focus, so that a reader speaks it.
#pragma once

#include "platform/Wnd.h"

#include <string>

// An empty strPartName leaves the picture without a child.
void AfxSetAccessiblePicture(CWnd* pWnd, const std::wstring& strName,
                             const std::wstring& strPartName, const RECT& rcPart);
