// Shortcut menus and keyboard accelerators.
//
// A dialog sees every key pressed in it before its controls do: the layer hands it to the
// dialog's PreTranslateMessage as a WM_KEYDOWN whose hwnd is the focused control, and a key the
// dialog takes goes no further. TranslateAccelerator turns such a key into the command of a
// table, as a menu item's command would arrive. A right click or the menu key in a control sends
// the dialog WM_CONTEXTMENU, which OnContextMenu answers, typically with a CMenu.
#pragma once

#include "platform/Wnd.h"

#include <string>
#include <vector>

class CMenu
{
public:
    CMenu() = default;
    ~CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL CreatePopupMenu();
    // Adds an item: MF_STRING with an id and a text ("&" marks the mnemonic, a tab goes before the
    // shortcut shown), MF_GRAYED to show it unavailable, or MF_SEPARATOR.
    BOOL AppendMenu(UINT nFlags, UINT nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    UINT GetMenuItemCount() const { return static_cast<UINT>(m_items.size()); }

    // Shows the menu at screen point x, y (top left) until the user picks an item or leaves it.
    // The item picked reaches pWnd as a posted WM_COMMAND, as a menu's does; with TPM_RETURNCMD
    // its id is returned instead. Returns 0 when nothing was picked.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd);

    struct Item
    {
        UINT nFlags;
        UINT nID;
        std::wstring strText;
    };
    const std::vector<Item>& Items() const { return m_items; }

private:
    bool m_bCreated = false;
    std::vector<Item> m_items;
};

// On Windows the system's own accelerator functions serve.
#ifndef _WIN32
HACCEL CreateAcceleratorTable(const ACCEL* paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// When lpMsg is a key that an entry of the table names, with exactly that entry's Shift, Ctrl
// and Alt, sends the entry's command to hWnd's object as WM_COMMAND and
// returns nonzero. The command arrives as a menu item's does (notification code 0): the layer's
// controls leave lParam empty, so code 1 could not be told from a control's notification.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
// Negative while the key (VK_SHIFT, VK_CONTROL, VK_MENU) is down. While a key message is being
// translated it answers for the moment that key was pressed, not for now.
short GetKeyState(int nVirtKey);
#endif
