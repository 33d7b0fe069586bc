#include "platform/Menu.h"

#include "platform/win32/Win32.h"

UINT AfxRunNativePopupMenu(const PopupMenuRequest& request, CWnd* pWnd)
{
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr)
        return 0;
    HMENU hMenu = ::CreatePopupMenu();
    if (hMenu == nullptr)
        return 0;
    for (const PopupMenuRequest::Item& item : request.items)
    {
        if (item.bSeparator)
            ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
        else
            ::AppendMenuW(hMenu, MF_STRING | (item.bEnabled ? MF_ENABLED : MF_GRAYED), item.nID,
                          item.strText.c_str());
    }
    // The item picked comes back here; the shared code decides how the window hears of it.
    const UINT nPicked = static_cast<UINT>(
        ::TrackPopupMenu(hMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                         request.x, request.y, 0, pWnd->m_hWnd, nullptr));
    ::DestroyMenu(hMenu);
    return nPicked;
}

void AfxEndAnsweredPopupMenu()
{
    // Without it, the release of Shift+F10 would open the window menu's keyboard mode.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE) ||
           ::PeekMessageW(&msg, nullptr, WM_SYSKEYUP, WM_SYSKEYUP, PM_REMOVE))
    {
    }
}
