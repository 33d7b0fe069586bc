/*
 * Runs popup menus, accelerator tables and key translation in Win32 terms on top of wxWidgets. A
 * wx key event enters at AfxPreTranslateKey, which offers it as WM_KEYDOWN to the dialog's
 * PreTranslateMessage; TranslateAccelerator can match such a message against a table and send
 * WM_COMMAND. The event's modifiers travel beside the message in g_nTranslatedModifiers, where
 * GetKeyState finds them.
 */
#include "platform/Menu.h"
#include "platform/Input.h"

#include "platform/Backend.h"
#include "platform/wx/Toolkit.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <memory>

struct AfxAccelTable
{
    std::vector<ACCEL> entries;
};

namespace
{
// The modifiers of the key message being translated, or -1 outside a translation.
int g_nTranslatedModifiers = -1;

// Letters and digits have the same value in both code sets. A result of 0 means no counterpart,
// and AfxPreTranslateKey then leaves the key to the toolkit.
UINT VirtualKeyOf(int nKeyCode)
{
    if ((nKeyCode >= 'A' && nKeyCode <= 'Z') || (nKeyCode >= '0' && nKeyCode <= '9'))
        return static_cast<UINT>(nKeyCode);
    switch (nKeyCode)
    {
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        return VK_DELETE;
    case WXK_F10:
        return VK_F10;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        return VK_RETURN;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        return VK_HOME;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        return VK_LEFT;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        return VK_UP;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        return VK_RIGHT;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        return VK_DOWN;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return VK_PRIOR;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return VK_NEXT;
    case WXK_NUMPAD_ADD:
        return VK_ADD;
    case WXK_NUMPAD_SUBTRACT:
        return VK_SUBTRACT;
    // Shifted or not, this is one key, while the keypad plus stays VK_ADD, so a shortcut meant for
    // both needs two table entries.
    case '+':
    case '=':
        return VK_OEM_PLUS;
    case '-':
        return VK_OEM_MINUS;
    case WXK_MENU:
    case WXK_WINDOWS_MENU:
        return VK_APPS;
    default:
        return 0;
    }
}
} // namespace

CWnd* AfxWndFromHandle(HWND hWnd)
{
    return hWnd != nullptr ? hWnd->Object() : nullptr;
}

UINT AfxRunNativePopupMenu(const PopupMenuRequest& request, CWnd* pWnd)
{
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr)
        return 0;
    // The toolkit takes ids below 0x7FFF only; a menu item is known to it by its position.
    wxMenu menu;
    for (size_t i = 0; i < request.items.size(); ++i)
    {
        const PopupMenuRequest::Item& item = request.items[i];
        if (item.bSeparator)
        {
            menu.AppendSeparator();
            continue;
        }
        // Ids start at 1, and a separator uses up a number too: in Cut, separator, Paste, Paste
        // gets 3 and is found again at items[2].
        wxMenuItem* pItem = menu.Append(static_cast<int>(i) + 1, item.strText);
        pItem->Enable(item.bEnabled);
    }
    wxWindow* pWindow = pWnd->m_hWnd->pWindow;
    const int nChosen = pWindow->GetPopupMenuSelectionFromUser(
        menu, pWindow->ScreenToClient(wxPoint(request.x, request.y)));
    // Dismissing the menu yields a negative id, which becomes 0 here.
    if (nChosen < 1 || static_cast<size_t>(nChosen) > request.items.size())
        return 0;
    return request.items[static_cast<size_t>(nChosen) - 1].nID;
}

void AfxEndAnsweredPopupMenu()
{
    // A key's release opens nothing here.
}

// ---------------------------------------------------------------------------------------------
// Accelerators

HACCEL CreateAcceleratorTable(const ACCEL* paccel, int cAccel)
{
    if (paccel == nullptr || cAccel <= 0)
        return nullptr;
    auto* pTable = new AfxAccelTable;
    // The entries are copied, so the caller's array need not outlive this call; the table itself
    // lives until DestroyAcceleratorTable.
    pTable->entries.assign(paccel, paccel + cAccel);
    return pTable;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    delete hAccel;
    return hAccel != nullptr ? TRUE : FALSE;
}

short GetKeyState(int nVirtKey)
{
    // During a translation the event's own modifiers count, even if the user has since let go of
    // the key; otherwise the keyboard is polled.
    int nModifiers = g_nTranslatedModifiers;
    if (nModifiers < 0)
    {
        nModifiers = 0;
        if (wxGetKeyState(WXK_SHIFT))
            nModifiers |= wxMOD_SHIFT;
        if (wxGetKeyState(WXK_CONTROL))
            nModifiers |= wxMOD_CONTROL;
        if (wxGetKeyState(WXK_ALT))
            nModifiers |= wxMOD_ALT;
    }
    int nMask = 0;
    switch (static_cast<UINT>(nVirtKey))
    {
    case VK_SHIFT:
        nMask = wxMOD_SHIFT;
        break;
    case VK_CONTROL:
        nMask = wxMOD_CONTROL;
        break;
    case VK_MENU:
        nMask = wxMOD_ALT;
        break;
    default:
        return 0;
    }
    // Only the "down" bit is reported. It is the sign bit of a short, hence the callers' test for
    // < 0.
    return (nModifiers & nMask) != 0 ? static_cast<short>(0x8000) : 0;
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
{
    if (hWnd == nullptr || hAccTable == nullptr || lpMsg == nullptr || lpMsg->message != WM_KEYDOWN)
        return 0;
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    const bool bControl = GetKeyState(VK_CONTROL) < 0;
    const bool bAlt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& accel : hAccTable->entries)
    {
        // Modifiers must match exactly: an entry for Ctrl+S ignores Ctrl+Shift+S. Entries without
        // FVIRTKEY are passed over, and the first match wins.
        if ((accel.fVirt & FVIRTKEY) == 0 || accel.key != lpMsg->wParam ||
            ((accel.fVirt & FSHIFT) != 0) != bShift ||
            ((accel.fVirt & FCONTROL) != 0) != bControl || ((accel.fVirt & FALT) != 0) != bAlt)
            continue;
        // The command runs to its end inside this call. Returning right after it means the table
        // is not touched again, even if the handler destroyed it.
        hWnd->Object()->SendMessage(WM_COMMAND, MAKEWPARAM(accel.cmd, 0), 0);
        return 1;
    }
    return 0;
}

bool AfxPreTranslateKey(CWnd* pDialog, wxKeyEvent& event)
{
    const UINT nKey = VirtualKeyOf(event.GetKeyCode());
    if (pDialog == nullptr || nKey == 0)
        return false;
    CWnd* pFocus = CWnd::GetFocus();
    MSG msg{pFocus != nullptr ? pFocus->m_hWnd : pDialog->m_hWnd, WM_KEYDOWN, nKey, 0};
    // Saved rather than reset to -1, because a handler may open a modal dialog whose keys come
    // through here again; the outer translation must get its own modifiers back.
    const int nPrevious = g_nTranslatedModifiers;
    // The mask keeps the value non-negative, so "no modifiers" (0) stays distinct from "no
    // translation" (-1).
    g_nTranslatedModifiers = event.GetModifiers() & (wxMOD_SHIFT | wxMOD_CONTROL | wxMOD_ALT);
    const BOOL bTaken = pDialog->PreTranslateMessage(&msg);
    g_nTranslatedModifiers = nPrevious;
    if (bTaken)
        return true;
    // As the system does for a key nobody took: the menu key, or Shift+F10, asks for the focused
    // control's shortcut menu, placed by the control.
    const int nModifiers = event.GetModifiers();
    if ((nKey == VK_APPS && nModifiers == wxMOD_NONE) ||
        (nKey == VK_F10 && nModifiers == wxMOD_SHIFT))
    {
        // The message goes to the dialog, with the focused window in wParam; the -1, -1 position
        // marks a request made by keyboard.
        pDialog->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(msg.hwnd),
                             MAKELPARAM(-1, -1));
        return true;
    }
    return false;
}
