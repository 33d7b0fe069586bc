#include "platform/Wnd.h"

#include "platform/Text.h"
#include "platform/WinApp.h"
#include "platform/win32/DialogTemplate.h"
#include "platform/win32/MapList.h"
#include "platform/win32/Win32.h"

#include <initguid.h>
// After initguid.h, so that the property ids it names are defined here.
#include <oleacc.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Window records

namespace
{
struct WindowRecord
{
    CWnd* pAttached = nullptr;
    std::unique_ptr<CWnd> pStandIn;
    // The window procedure a layer dialog had before the layer's own took over.
    WNDPROC pfnSuper = nullptr;
    bool bLayerDialog = false;
    bool bEnded = false;
    int nResult = IDCANCEL;
    // A label made a live region: each new text is announced.
    LiveSetting live = LiveSetting::Off;
};

std::unordered_map<HWND, WindowRecord>& Records()
{
    static std::unordered_map<HWND, WindowRecord> s_records;
    return s_records;
}

WindowRecord* FindRecord(HWND hWnd)
{
    auto it = Records().find(hWnd);
    return it == Records().end() ? nullptr : &it->second;
}

// Layer dialogs that are open, oldest first, and those running a modal loop, innermost last.
std::vector<HWND>& OpenDialogs()
{
    static std::vector<HWND> s_dialogs;
    return s_dialogs;
}

std::vector<HWND>& ModalDialogs()
{
    static std::vector<HWND> s_dialogs;
    return s_dialogs;
}

void Erase(std::vector<HWND>& windows, HWND hWnd)
{
    windows.erase(std::remove(windows.begin(), windows.end(), hWnd), windows.end());
}

bool IsListView(HWND hWnd)
{
    wchar_t szClass[32] = {};
    ::GetClassNameW(hWnd, szClass, static_cast<int>(std::size(szClass)));
    return ::lstrcmpiW(szClass, WC_LISTVIEWW) == 0;
}

bool IsPushButton(HWND hWnd)
{
    wchar_t szClass[32] = {};
    ::GetClassNameW(hWnd, szClass, static_cast<int>(std::size(szClass)));
    if (::lstrcmpiW(szClass, WC_BUTTONW) != 0)
        return false;
    const auto dwType = static_cast<DWORD>(::GetWindowLongPtrW(hWnd, GWL_STYLE)) & BS_TYPEMASK;
    return dwType == BS_PUSHBUTTON || dwType == BS_DEFPUSHBUTTON;
}

bool IsComboBox(HWND hWnd)
{
    if (CMapList::FromHandle(hWnd) != nullptr)
        return true;
    wchar_t szClass[32] = {};
    ::GetClassNameW(hWnd, szClass, static_cast<int>(std::size(szClass)));
    return ::lstrcmpiW(szClass, WC_COMBOBOXW) == 0;
}

// The system's annotation service, null where it is missing (older systems, Wine).
IAccPropServices* AnnotationService()
{
    IAccPropServices* pServices = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IAccPropServices, reinterpret_cast<void**>(&pServices))))
        return nullptr;
    return pServices;
}

// Names the controls that have no label of their own for screen readers. The map lists name
// themselves; the others are named through the system's annotation service, and go unnamed where
// it is missing (older systems, Wine).
void AnnotateAccessibleNames(HWND hDlg, const DialogTemplate& dialogTemplate)
{
    for (const DialogItemTemplate& item : dialogTemplate.items)
    {
        CMapList* pList = CMapList::FromHandle(::GetDlgItem(hDlg, item.nID));
        if (pList != nullptr && item.pszAccessibleName != nullptr)
            pList->SetAccessibleName(item.pszAccessibleName);
    }
    IAccPropServices* pServices = AnnotationService();
    if (pServices == nullptr)
        return;
    for (const DialogItemTemplate& item : dialogTemplate.items)
    {
        if (item.pszAccessibleName == nullptr)
            continue;
        if (HWND hItem = ::GetDlgItem(hDlg, item.nID))
            pServices->SetHwndPropStr(hItem, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                      PROPID_ACC_NAME, item.pszAccessibleName);
    }
    pServices->Release();
}

// UI Automation's LiveSetting, which the system's annotation service takes for a window that has
// no provider of its own (oleacc.h of newer systems names it LiveSetting_Property_GUID).
constexpr GUID LIVE_SETTING_PROPERTY = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};

// Where the service is missing (older systems, Wine) the label goes unmarked; the events that
// announce its texts are raised all the same.
void AnnotateLiveSetting(HWND hWnd, LiveSetting setting)
{
    IAccPropServices* pServices = AnnotationService();
    if (pServices == nullptr)
        return;
    MSAAPROPID idProp = LIVE_SETTING_PROPERTY;
    if (setting == LiveSetting::Off)
        pServices->ClearHwndProps(hWnd, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &idProp, 1);
    else
    {
        VARIANT value{};
        value.vt = VT_I4;
        value.lVal = static_cast<LONG>(setting);
        pServices->SetHwndProp(hWnd, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, idProp, value);
    }
    pServices->Release();
}

void ForgetChildren(HWND hDlg)
{
    for (HWND hChild = ::GetWindow(hDlg, GW_CHILD); hChild != nullptr;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT))
    {
        if (IsListView(hChild))
            AfxDestroyListStore(hChild);
        // The service keeps what it was told of a window until told otherwise.
        if (const WindowRecord* pRecord = FindRecord(hChild);
            pRecord != nullptr && pRecord->live != LiveSetting::Off)
            AnnotateLiveSetting(hChild, LiveSetting::Off);
        AfxForgetWindow(hChild);
    }
}

LRESULT CALLBACK LayerWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* pRecord = FindRecord(hWnd);
    if (pRecord == nullptr)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    const WNDPROC pfnSuper = pRecord->pfnSuper;
    if (LRESULT lResult = 0; AfxPictureAccessibleMessage(hWnd, message, wParam, lParam, &lResult))
        return lResult;
    if (message == WM_NOTIFY)
    {
        LRESULT lResult = 0;
        if (AfxListNotify(reinterpret_cast<const NMHDR*>(lParam), &lResult))
            return lResult;
    }
    // The children still exist while their dialog is told it goes, and no longer once it is gone.
    if (message == WM_DESTROY)
        ForgetChildren(hWnd);
    if (message == WM_NCDESTROY)
    {
        Erase(OpenDialogs(), hWnd);
        if (pRecord->pAttached != nullptr && pRecord->pAttached->m_hWnd == hWnd)
            pRecord->pAttached->m_hWnd = nullptr;
        AfxForgetWindow(hWnd);
        return ::CallWindowProcW(pfnSuper, hWnd, message, wParam, lParam);
    }
    // An accelerator's command arrives as a menu item's does, so one map entry serves both; a
    // combo box's change, which has the same code, is left as it is.
    if (message == WM_COMMAND && lParam == 0 && HIWORD(wParam) == 1)
    {
        HWND hControl = ::GetDlgItem(hWnd, LOWORD(wParam));
        if (hControl == nullptr || !IsComboBox(hControl))
            wParam = MAKEWPARAM(LOWORD(wParam), 0);
    }
    CWnd* pWnd = pRecord->pAttached;
    if (pWnd == nullptr)
        return ::CallWindowProcW(pfnSuper, hWnd, message, wParam, lParam);
    return AfxCallWndProc(pWnd, message, wParam, lParam);
}

INT_PTR CALLBACK LayerDialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* pDialog = reinterpret_cast<CDialog*>(lParam);
    pDialog->m_hWnd = hDlg;
    WindowRecord& record = Records()[hDlg];
    record.pAttached = pDialog;
    record.bLayerDialog = true;
    record.pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hDlg, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LayerWndProc)));
    OpenDialogs().push_back(hDlg);
    for (HWND hChild = ::GetWindow(hDlg, GW_CHILD); hChild != nullptr;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT))
    {
        if (IsListView(hChild))
            AfxCreateListStore(hChild);
    }
    return static_cast<INT_PTR>(AfxCallWndProc(pDialog, WM_INITDIALOG, wParam, lParam));
}

// Centred on its owner when it has one, else on the screen; kept inside the work area.
void CentreDialog(HWND hDlg)
{
    RECT rcDialog{};
    ::GetWindowRect(hDlg, &rcDialog);
    RECT rcArea{};
    HMONITOR hMonitor = ::MonitorFromWindow(hDlg, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(hMonitor, &info))
        rcArea = info.rcWork;
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcArea, 0);
    RECT rcCentre = rcArea;
    if (HWND hOwner = ::GetWindow(hDlg, GW_OWNER); hOwner != nullptr && ::IsWindowVisible(hOwner))
        ::GetWindowRect(hOwner, &rcCentre);
    const int cx = static_cast<int>(rcDialog.right - rcDialog.left);
    const int cy = static_cast<int>(rcDialog.bottom - rcDialog.top);
    const int nLeft = static_cast<int>(rcArea.left);
    const int nTop = static_cast<int>(rcArea.top);
    const int x = std::clamp(static_cast<int>(rcCentre.left + rcCentre.right - cx) / 2, nLeft,
                             std::max(nLeft, static_cast<int>(rcArea.right) - cx));
    const int y = std::clamp(static_cast<int>(rcCentre.top + rcCentre.bottom - cy) / 2, nTop,
                             std::max(nTop, static_cast<int>(rcArea.bottom) - cy));
    ::SetWindowPos(hDlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
} // namespace

void AfxAttachWindow(HWND hWnd, CWnd* pWnd)
{
    if (hWnd != nullptr)
        Records()[hWnd].pAttached = pWnd;
}

void AfxForgetWindow(HWND hWnd)
{
    auto it = Records().find(hWnd);
    if (it == Records().end())
        return;
    if (it->second.pStandIn != nullptr)
        it->second.pStandIn->m_hWnd = nullptr;
    if (it->second.pAttached != nullptr && it->second.pAttached->m_hWnd == hWnd &&
        !it->second.bLayerDialog)
        it->second.pAttached->m_hWnd = nullptr;
    Records().erase(it);
}

CWnd* AfxWndFromHandle(HWND hWnd)
{
    if (hWnd == nullptr || !::IsWindow(hWnd))
        return nullptr;
    WindowRecord& record = Records()[hWnd];
    if (record.pAttached != nullptr)
        return record.pAttached;
    if (record.pStandIn == nullptr)
    {
        record.pStandIn = std::make_unique<CWnd>();
        record.pStandIn->m_hWnd = hWnd;
    }
    return record.pStandIn.get();
}

HWND AfxActiveDialog()
{
    if (!ModalDialogs().empty())
        return ModalDialogs().back();
    return OpenDialogs().empty() ? nullptr : OpenDialogs().back();
}

BOOL AfxPreTranslateDialogMessage(MSG* pMsg)
{
    if (pMsg->hwnd == nullptr)
        return FALSE;
    HWND hRoot = ::GetAncestor(pMsg->hwnd, GA_ROOT);
    const WindowRecord* pRecord = FindRecord(hRoot);
    if (pRecord == nullptr || !pRecord->bLayerDialog)
        return FALSE;
    if (pRecord->pAttached != nullptr && pRecord->pAttached->PreTranslateMessage(pMsg))
        return TRUE;
    if (AfxListKeyDown(pMsg))
        return TRUE;
    // Enter presses the push button that has the focus, however it got there; the dialog
    // manager would press the default button, which only follows the focus when Tab moves it.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && IsPushButton(pMsg->hwnd) &&
        ::GetParent(pMsg->hwnd) == hRoot && ::IsWindowEnabled(pMsg->hwnd))
    {
        ::SendMessageW(hRoot, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(pMsg->hwnd), BN_CLICKED),
                       reinterpret_cast<LPARAM>(pMsg->hwnd));
        return TRUE;
    }
    // The object may have closed its window while it looked at the message.
    return ::IsWindow(hRoot) && ::IsDialogMessageW(hRoot, pMsg);
}

// ---------------------------------------------------------------------------------------------
// CWnd

CWnd::~CWnd()
{
    if (WindowRecord* pRecord = FindRecord(m_hWnd);
        pRecord != nullptr && pRecord->pAttached == this)
        pRecord->pAttached = nullptr;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (pParent == nullptr || pParent->m_hWnd == nullptr)
        return FALSE;
    HWND hChild = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    if (hChild == nullptr)
        return FALSE;
    WindowRecord& record = Records()[hChild];
    if (record.pAttached != nullptr && record.pAttached != this)
        return FALSE;
    UnsubclassWindow();
    record.pAttached = this;
    m_hWnd = hChild;
    return TRUE;
}

HWND CWnd::UnsubclassWindow()
{
    HWND hWnd = m_hWnd;
    if (WindowRecord* pRecord = FindRecord(hWnd); pRecord != nullptr && pRecord->pAttached == this)
        pRecord->pAttached = nullptr;
    m_hWnd = nullptr;
    return hWnd;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return m_hWnd != nullptr ? AfxWndFromHandle(::GetDlgItem(m_hWnd, nID)) : nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    return m_hWnd != nullptr ? ::GetDlgCtrlID(m_hWnd) : 0;
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pCtl, BOOL bPrevious) const
{
    if (m_hWnd == nullptr)
        return nullptr;
    HWND hFrom = pCtl != nullptr ? pCtl->m_hWnd : nullptr;
    if (hFrom == nullptr || ::GetParent(hFrom) != m_hWnd)
    {
        // From the top: the first tab stop, or the last one going backwards.
        HWND hFirst = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
        return AfxWndFromHandle(bPrevious ? ::GetNextDlgTabItem(m_hWnd, hFirst, TRUE) : hFirst);
    }
    return AfxWndFromHandle(::GetNextDlgTabItem(m_hWnd, hFrom, bPrevious));
}

DWORD CWnd::GetStyle() const
{
    if (m_hWnd == nullptr)
        return 0;
    auto dwStyle = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    // Owner data is how the layer keeps a list view's rows, not a style the program asked for.
    if (IsListView(m_hWnd))
        dwStyle &= ~static_cast<DWORD>(LVS_OWNERDATA);
    return dwStyle;
}

CWnd* CWnd::GetOwner() const
{
    return m_hWnd != nullptr ? AfxWndFromHandle(::GetWindow(m_hWnd, GW_OWNER)) : nullptr;
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    *lpRect = RECT{0, 0, 0, 0};
    if (m_hWnd != nullptr)
        ::GetClientRect(m_hWnd, lpRect);
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    *lpRect = RECT{0, 0, 0, 0};
    if (m_hWnd != nullptr)
        ::GetWindowRect(m_hWnd, lpRect);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    if (m_hWnd != nullptr)
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(lpRect), 2);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    if (m_hWnd == nullptr)
        return FALSE;
    HWND hAfter = pWndInsertAfter != nullptr ? pWndInsertAfter->m_hWnd : nullptr;
    return ::SetWindowPos(m_hWnd, hAfter, x, y, cx, cy, nFlags);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    if (m_hWnd != nullptr)
        ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

std::wstring CWnd::GetWindowText() const
{
    if (m_hWnd == nullptr)
        return {};
    std::wstring strText(static_cast<size_t>(::GetWindowTextLengthW(m_hWnd)) + 1, L'\0');
    strText.resize(static_cast<size_t>(
        ::GetWindowTextW(m_hWnd, strText.data(), static_cast<int>(strText.size()))));
    return strText;
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    if (m_hWnd == nullptr)
        return;
    ::SetWindowTextW(m_hWnd, lpszString);
    if (const WindowRecord* pRecord = FindRecord(m_hWnd);
        pRecord != nullptr && pRecord->live != LiveSetting::Off)
        ::NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, m_hWnd, OBJID_CLIENT, CHILDID_SELF);
}

void CEdit::SetSel(int nStartChar, int nEndChar)
{
    if (m_hWnd != nullptr)
        ::SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(nStartChar),
                       static_cast<LPARAM>(nEndChar));
}

void CStatic::SetLiveSetting(LiveSetting setting)
{
    WindowRecord* pRecord = FindRecord(m_hWnd);
    if (pRecord == nullptr || pRecord->live == setting)
        return;
    pRecord->live = setting;
    AnnotateLiveSetting(m_hWnd, setting);
}

CWnd* CWnd::SetFocus()
{
    CWnd* pPrevious = GetFocus();
    if (m_hWnd != nullptr)
        ::SetFocus(m_hWnd);
    return pPrevious;
}

CWnd* CWnd::GetFocus()
{
    return AfxWndFromHandle(::GetFocus());
}

BOOL CWnd::IsIconic() const
{
    return m_hWnd != nullptr && ::IsIconic(m_hWnd);
}

BOOL CWnd::IsWindowVisible() const
{
    return m_hWnd != nullptr && ::IsWindowVisible(m_hWnd);
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    if (m_hWnd == nullptr)
        return nullptr;
    return reinterpret_cast<HICON>(
        ::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

void CWnd::Invalidate(BOOL bErase)
{
    if (m_hWnd != nullptr)
        ::InvalidateRect(m_hWnd, nullptr, bErase);
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    HWND hWnd = m_hWnd;
    const BOOL bDestroyed = ::DestroyWindow(hWnd);
    // The window's last message has untied it; a window the layer did not make is untied here.
    if (m_hWnd == hWnd)
        m_hWnd = nullptr;
    return bDestroyed;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_hWnd == nullptr)
        return AfxCallWndProc(this, message, wParam, lParam);
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_hWnd != nullptr && ::PostMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    if (m_hWnd != nullptr)
        ::DragAcceptFiles(m_hWnd, bAccept);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_hWnd == nullptr)
        return 0;
    auto* pDialog = dynamic_cast<CDialog*>(this);
    if (message == WM_INITDIALOG)
        return pDialog != nullptr ? pDialog->OnInitDialog() : FALSE;
    // The close box is Cancel, handled before the close returns rather than posted for later,
    // so that whoever closes the dialog finds the question already answered.
    if (message == WM_CLOSE && pDialog != nullptr)
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    const WindowRecord* pRecord = FindRecord(m_hWnd);
    if (pRecord != nullptr && pRecord->pfnSuper != nullptr)
        return ::CallWindowProcW(pRecord->pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// CDialog

BOOL CDialog::CreateFromTemplate(bool bModal)
{
    const DialogTemplate* pTemplate = AfxFindDialogTemplate(m_nIDTemplate);
    if (pTemplate == nullptr || m_hWnd != nullptr)
        return FALSE;
    // Shown only once it is centred, so that it appears where it will stay.
    DialogTemplate hidden = *pTemplate;
    hidden.dwStyle &= ~static_cast<DWORD>(WS_VISIBLE);
    const std::vector<DWORD> image = AfxBuildDialogTemplate(hidden);
    HWND hParent = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    const bool bVisible = (pTemplate->dwStyle & WS_VISIBLE) != 0;
    HWND hDlg = ::CreateDialogIndirectParamW(
        AfxResourceHandle(), reinterpret_cast<LPCDLGTEMPLATEW>(image.data()), hParent,
        &LayerDialogProc, reinterpret_cast<LPARAM>(this));
    if (hDlg == nullptr)
    {
        m_hWnd = nullptr;
        return FALSE;
    }
    if (m_hWnd == nullptr)
        return FALSE; // the dialog was destroyed while it started
    AnnotateAccessibleNames(hDlg, *pTemplate);
    // Placed at the top left corner by its template, the dialog is centred.
    if (pTemplate->x == 0 && pTemplate->y == 0)
        CentreDialog(hDlg);
    if (bVisible && !::IsWindowVisible(hDlg))
        ::ShowWindow(hDlg, bModal ? SW_SHOWNORMAL : SW_SHOW);
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (!CreateFromTemplate(true))
        return -1;
    HWND hDlg = m_hWnd;
    HWND hOwner = ::GetWindow(hDlg, GW_OWNER);
    const bool bOwnerEnabled = hOwner != nullptr && ::IsWindowEnabled(hOwner);
    if (bOwnerEnabled)
        ::EnableWindow(hOwner, FALSE);
    ModalDialogs().push_back(hDlg);
    MSG msg{};
    for (;;)
    {
        const WindowRecord* pRecord = FindRecord(hDlg);
        if (pRecord == nullptr || pRecord->bEnded || !::IsWindow(hDlg))
            break;
        const BOOL bGot = ::GetMessageW(&msg, nullptr, 0, 0);
        if (bGot == 0)
        {
            // Quitting: the loop above this one must see the request too.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (bGot == -1)
            break;
        if (!AfxPreTranslateDialogMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    Erase(ModalDialogs(), hDlg);
    const WindowRecord* pRecord = FindRecord(hDlg);
    const int nResult = pRecord != nullptr ? pRecord->nResult : IDCANCEL;
    if (bOwnerEnabled)
        ::EnableWindow(hOwner, TRUE);
    if (m_hWnd == hDlg)
        DestroyWindow();
    return nResult;
}

void CDialog::EndDialog(int nResult)
{
    WindowRecord* pRecord = FindRecord(m_hWnd);
    if (pRecord == nullptr)
        return;
    pRecord->bEnded = true;
    pRecord->nResult = nResult;
    // As the system ends a dialog: its owner is enabled first, so that it gets the activation
    // back, and the dialog is hidden at once, whether or not a loop runs for it.
    if (std::find(ModalDialogs().begin(), ModalDialogs().end(), m_hWnd) != ModalDialogs().end())
    {
        if (HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER))
            ::EnableWindow(hOwner, TRUE);
    }
    ::ShowWindow(m_hWnd, SW_HIDE);
    // Wakes the modal loop, which looks at the flag after each message.
    ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    if (m_hWnd != nullptr)
        ::MapDialogRect(m_hWnd, lpRect);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    CWnd* pDialog = pDX->m_pDlgWnd;
    if (pDialog == nullptr || pDialog->m_hWnd == nullptr)
        return;
    HWND hCombo = ::GetDlgItem(pDialog->m_hWnd, nIDC);
    if (hCombo == nullptr || !IsComboBox(hCombo))
        return;
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageW(hCombo, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// ---------------------------------------------------------------------------------------------
// Painting

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    return m_hDC != nullptr && hIcon != nullptr && ::DrawIcon(m_hDC, x, y, hIcon);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWndPaint(pWnd != nullptr ? pWnd->m_hWnd : nullptr), m_ps{}
{
    if (m_hWndPaint != nullptr)
        m_hDC = ::BeginPaint(m_hWndPaint, &m_ps);
}

CPaintDC::~CPaintDC()
{
    if (m_hWndPaint != nullptr)
        ::EndPaint(m_hWndPaint, &m_ps);
}
