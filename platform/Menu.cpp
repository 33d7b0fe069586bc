/*
 * Collects a shortcut menu's items and shows them as one request, built afresh each time. The
 * request goes to the hook if one is set, otherwise to the native menu, and the id picked is
 * returned or posted as a command.
 */
#include "platform/Menu.h"

#include "platform/Backend.h"

#include <utility>

namespace
{
PopupMenuHook g_popupMenuHook;
} // namespace

PopupMenuHook AfxSetPopupMenuHook(PopupMenuHook hook)
{
    PopupMenuHook previous = std::move(g_popupMenuHook);
    g_popupMenuHook = std::move(hook);
    return previous;
}

BOOL CWnd::PreTranslateMessage(MSG* /*pMsg*/)
{
    return FALSE;
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_bCreated)
        return FALSE;
    m_bCreated = true;
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, LPCTSTR lpszNewItem)
{
    if (!m_bCreated)
        return FALSE;
    // A null text, the default for separators, is stored as empty, since a std::wstring cannot be
    // built from null.
    m_items.push_back({nFlags, nIDNewItem, lpszNewItem != nullptr ? lpszNewItem : L""});
    return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd)
{
    if (!m_bCreated || pWnd == nullptr || pWnd->m_hWnd == nullptr)
        return FALSE;
    PopupMenuRequest request{{}, x, y};
    for (const Item& item : m_items)
        request.items.push_back({item.nID, item.strText,
                                 (item.nFlags & (MF_GRAYED | MF_DISABLED)) == 0,
                                 (item.nFlags & MF_SEPARATOR) != 0});
    UINT nPicked = 0;
    if (g_popupMenuHook)
    {
        nPicked = g_popupMenuHook(request);
        AfxEndAnsweredPopupMenu();
    }
    else
        nPicked = AfxRunNativePopupMenu(request, pWnd);
    // An item whose id is 0 cannot be told from no choice.
    if (nPicked == 0)
        return FALSE;
    if ((nFlags & TPM_RETURNCMD) != 0)
        return static_cast<BOOL>(nPicked);
    // Posted, so the command waits in the queue instead of running inside this call.
    pWnd->PostMessage(WM_COMMAND, MAKEWPARAM(nPicked, 0), 0);
    return TRUE;
}
