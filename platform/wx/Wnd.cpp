/*
 * Carries CWnd-style window, dialog, painting and display calls over to wxWidgets. An HWND is a
 * pointer to an AfxWindow record: a CWnd holds it in m_hWnd, the record points back through
 * pWrapper, and a map from toolkit window to record lets focus and posted messages find their
 * object. Each end clears the link when it goes, so either may be destroyed first.
 * CreateFromTemplate builds a dialog's window, ties it and sends WM_INITDIALOG; DefWindowProc
 * holds the default answers to messages; DestroyWindow cuts the tie and deletes or retires the
 * window.
 */
#include "platform/Wnd.h"

#include "platform/Text.h"
#include "platform/WinApp.h"
#include "platform/wx/Toolkit.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Window records

namespace
{
// The map owns no record; each record takes its own entry out when it is destroyed.
std::unordered_map<const wxWindow*, AfxWindow*>& WindowRecords()
{
    static std::unordered_map<const wxWindow*, AfxWindow*> s_records;
    return s_records;
}

} // namespace

AfxWindow* AfxFindWindow(const wxWindow* pWindow)
{
    auto it = WindowRecords().find(pWindow);
    return it == WindowRecords().end() ? nullptr : it->second;
}

void AfxRegisterWindow(AfxWindow* pRecord)
{
    // A second record for the same toolkit window replaces the first, which is why the destructor
    // checks whose entry it finds.
    WindowRecords()[pRecord->pWindow] = pRecord;
}

AfxWindow::~AfxWindow()
{
    auto it = WindowRecords().find(pWindow);
    if (it != WindowRecords().end() && it->second == this)
        WindowRecords().erase(it);
    // The wrapper may hold another handle by now, so its handle is cleared only while it still
    // names this record.
    if (pWrapper != nullptr && pWrapper->m_hWnd == this)
        pWrapper->m_hWnd = nullptr;
    if (pStandIn != nullptr)
        pStandIn->m_hWnd = nullptr;
}

CWnd* AfxWindow::Object()
{
    if (pWrapper != nullptr)
        return pWrapper;
    if (pStandIn == nullptr)
    {
        pStandIn = std::make_unique<CWnd>();
        pStandIn->m_hWnd = this;
    }
    return pStandIn.get();
}

// ---------------------------------------------------------------------------------------------
// CWnd

CWnd::~CWnd()
{
    if (m_hWnd != nullptr && m_hWnd->pWrapper == this)
        m_hWnd->pWrapper = nullptr;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (pParent == nullptr || pParent->m_hWnd == nullptr ||
        pParent->m_hWnd->kind != AfxWindow::Kind::Dialog)
        return FALSE;
    auto* pDialog = static_cast<CDialogWindow*>(pParent->m_hWnd->pWindow);
    AfxWindow* pChild = pDialog->FindChild(static_cast<int>(nID));
    // A control attached to another object is refused; attaching the same object again just renews
    // the tie.
    if (pChild == nullptr || (pChild->pWrapper != nullptr && pChild->pWrapper != this))
        return FALSE;
    // Lets go of the control this object held before, whose record would otherwise keep pointing
    // here. It comes after the checks, so a failed call leaves the old tie as it was.
    UnsubclassWindow();
    pChild->pWrapper = this;
    m_hWnd = pChild;
    return TRUE;
}

HWND CWnd::UnsubclassWindow()
{
    HWND hWnd = m_hWnd;
    if (hWnd != nullptr && hWnd->pWrapper == this)
        hWnd->pWrapper = nullptr;
    m_hWnd = nullptr;
    return hWnd;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    if (m_hWnd == nullptr || m_hWnd->kind != AfxWindow::Kind::Dialog)
        return nullptr;
    AfxWindow* pChild = static_cast<CDialogWindow*>(m_hWnd->pWindow)->FindChild(nID);
    return pChild != nullptr ? pChild->Object() : nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    return m_hWnd != nullptr ? m_hWnd->nID : 0;
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pCtl, BOOL bPrevious) const
{
    if (m_hWnd == nullptr || m_hWnd->kind != AfxWindow::Kind::Dialog)
        return nullptr;
    // Candidates keep the order of Children(), which is thus the tab order; group boxes, labels,
    // and hidden or disabled controls are left out.
    std::vector<AfxWindow*> tabStops;
    for (const auto& pChild : static_cast<CDialogWindow*>(m_hWnd->pWindow)->Children())
    {
        if (pChild->kind != AfxWindow::Kind::GroupBox && pChild->kind != AfxWindow::Kind::Static &&
            pChild->pWindow->IsShown() && pChild->pWindow->IsEnabled())
            tabStops.push_back(pChild.get());
    }
    if (tabStops.empty())
        return nullptr;
    // A null pCtl, or one that is not a tab stop itself, is not found, and the first stop is the
    // answer in both directions.
    auto it = std::find(tabStops.begin(), tabStops.end(), pCtl != nullptr ? pCtl->m_hWnd : nullptr);
    if (it == tabStops.end())
        return tabStops.front()->Object();
    const size_t nCount = tabStops.size();
    const size_t nAt = static_cast<size_t>(it - tabStops.begin());
    // Wraps at both ends: with 3 stops, the one before 0 is (0 + 3 - 1) % 3 = 2 and the one after
    // 2 is 0. Adding nCount first keeps the unsigned sum from going below zero.
    const size_t nNext = bPrevious ? (nAt + nCount - 1) % nCount : (nAt + 1) % nCount;
    return tabStops[nNext]->Object();
}

// The bits are worked out from the toolkit window's present state, not stored, so showing or
// disabling a window changes the next answer. A disabled control still reports WS_TABSTOP, though
// GetNextDlgTabItem passes it over.
DWORD CWnd::GetStyle() const
{
    if (m_hWnd == nullptr)
        return 0;
    const wxWindow* pWindow = m_hWnd->pWindow;
    DWORD dwStyle = pWindow->IsShown() ? WS_VISIBLE : 0;
    if (!pWindow->IsEnabled())
        dwStyle |= WS_DISABLED;
    if (m_hWnd->kind != AfxWindow::Kind::Dialog)
        return dwStyle | WS_CHILD |
               (m_hWnd->kind != AfxWindow::Kind::GroupBox && m_hWnd->kind != AfxWindow::Kind::Static
                    ? WS_TABSTOP
                    : 0);
    dwStyle |= WS_POPUP;
    if (pWindow->HasFlag(wxCAPTION))
        dwStyle |= WS_CAPTION;
    if (pWindow->HasFlag(wxSYSTEM_MENU))
        dwStyle |= WS_SYSMENU;
    if (pWindow->HasFlag(wxMINIMIZE_BOX))
        dwStyle |= WS_MINIMIZEBOX;
    if (pWindow->HasFlag(wxMAXIMIZE_BOX))
        dwStyle |= WS_MAXIMIZEBOX;
    if (pWindow->HasFlag(wxRESIZE_BORDER))
        dwStyle |= WS_THICKFRAME;
    return dwStyle;
}

CWnd* CWnd::GetOwner() const
{
    if (m_hWnd == nullptr || m_hWnd->kind != AfxWindow::Kind::Dialog)
        return nullptr;
    AfxWindow* pOwner = AfxFindWindow(m_hWnd->pWindow->GetParent());
    return pOwner != nullptr ? pOwner->Object() : nullptr;
}

namespace
{
// The height of the headings above a list the layer draws, 0 for any other window.
int HeaderHeightOf(HWND hWnd)
{
    // Both list kinds can take the one cast below, as CReportListView derives from
    // CVirtualListView.
    if (hWnd->kind != AfxWindow::Kind::ListView && hWnd->kind != AfxWindow::Kind::VirtualList)
        return 0;
    return static_cast<const CVirtualListView*>(hWnd->pWindow)->HeaderHeight();
}
} // namespace

void CWnd::GetClientRect(LPRECT lpRect) const
{
    *lpRect = RECT{0, 0, 0, 0};
    if (m_hWnd == nullptr)
        return;
    // A report list gives its own ClientSize; the other kinds use the toolkit's. The origin is
    // 0,0, so right and bottom are simply width and height.
    wxSize size = m_hWnd->kind == AfxWindow::Kind::ListView
                      ? static_cast<CReportListView*>(m_hWnd->pWindow)->ClientSize()
                      : m_hWnd->pWindow->GetClientSize();
    lpRect->right = size.x;
    lpRect->bottom = size.y;
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    *lpRect = RECT{0, 0, 0, 0};
    if (m_hWnd == nullptr)
        return;
    const wxWindow* pWindow = m_hWnd->pWindow;
    wxRect rect = pWindow->GetRect();
    if (!pWindow->IsTopLevel())
    {
        // The toolkit knows screen places only once the window is shown; add up the offsets.
        const wxWindow* pTop = wxGetTopLevelParent(const_cast<wxWindow*>(pWindow));
        // A child's GetRect is relative to its parent. In a dialog not yet shown that stands at
        // 100,200 with a client origin of 0,0, a control at 10,20 comes out at 110,220.
        if (pTop != nullptr && pTop->IsShown())
            rect = pWindow->GetScreenRect();
        else if (pTop != nullptr)
            rect.Offset(pTop->GetPosition() + pTop->GetClientAreaOrigin());
    }
    // A list drawn by the layer has its headings just above it, inside its rectangle.
    const int nHeader = HeaderHeightOf(m_hWnd);
    // Rows at y 124 and 176 high under headings of 24 are reported as y 100 and 200 high.
    // SetWindowPos does the reverse, and the two must stay in step.
    rect.y -= nHeader;
    rect.height += nHeader;
    *lpRect = RECT{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    if (m_hWnd == nullptr)
        return;
    // One offset moves all four edges, so the size is kept. For a list the origin is the top of
    // its rows, below the headings.
    const wxPoint origin = m_hWnd->pWindow->ClientToScreen(wxPoint(0, 0));
    lpRect->left -= origin.x;
    lpRect->right -= origin.x;
    lpRect->top -= origin.y;
    lpRect->bottom -= origin.y;
}

// The stacking order is left alone, whatever pWndInsertAfter and the flags ask.
BOOL CWnd::SetWindowPos(const CWnd* /*pWndInsertAfter*/, int x, int y, int cx, int cy, UINT nFlags)
{
    if (m_hWnd == nullptr)
        return FALSE;
    wxWindow* pWindow = m_hWnd->pWindow;
    const int nHeader = HeaderHeightOf(m_hWnd);
    // The caller's rectangle includes a list's headings, so y 100 and height 200 with headings of
    // 24 place the rows at 124, 176 high. A position or size that is kept comes from the toolkit
    // window and already leaves the headings out, so it is not adjusted again.
    wxPoint pos = (nFlags & SWP_NOMOVE) != 0 ? pWindow->GetPosition() : wxPoint(x, y + nHeader);
    wxSize size = (nFlags & SWP_NOSIZE) != 0 ? pWindow->GetSize() : wxSize(cx, cy - nHeader);
    // Without this flag the toolkit reads a coordinate of -1 as "keep the present one" rather than
    // as a place.
    pWindow->SetSize(pos.x, pos.y, size.x, size.y, wxSIZE_ALLOW_MINUS_ONE);
    return TRUE;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    SetWindowPos(nullptr, x, y, nWidth, nHeight, SWP_NOZORDER);
    if (bRepaint && m_hWnd != nullptr)
        m_hWnd->pWindow->Refresh();
}

std::wstring CWnd::GetWindowText() const
{
    if (m_hWnd == nullptr)
        return {};
    // The kind decides which toolkit class the window is cast to, so a record's kind must match
    // the window it was made with.
    switch (m_hWnd->kind)
    {
    case AfxWindow::Kind::Dialog:
        return static_cast<wxDialog*>(m_hWnd->pWindow)->GetTitle().ToStdWstring();
    case AfxWindow::Kind::ComboBox:
        return static_cast<CMapComboBox*>(m_hWnd->pWindow)->CurrentText().ToStdWstring();
    case AfxWindow::Kind::Edit:
        return static_cast<wxTextCtrl*>(m_hWnd->pWindow)->GetValue().ToStdWstring();
    default:
        return m_hWnd->pWindow->GetLabel().ToStdWstring();
    }
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    if (m_hWnd == nullptr)
        return;
    // A combo box is passed over, since its text follows its selection. For an edit field,
    // SetValue raises a wxEVT_TEXT event as typing does, so handlers of that event run for this
    // change too.
    if (m_hWnd->kind == AfxWindow::Kind::Dialog)
        static_cast<wxDialog*>(m_hWnd->pWindow)->SetTitle(lpszString);
    else if (m_hWnd->kind == AfxWindow::Kind::Edit)
        static_cast<wxTextCtrl*>(m_hWnd->pWindow)->SetValue(lpszString);
    else if (m_hWnd->kind != AfxWindow::Kind::ComboBox)
        m_hWnd->pWindow->SetLabel(lpszString);
}

void CEdit::SetSel(int nStartChar, int nEndChar)
{
    if (m_hWnd == nullptr || m_hWnd->kind != AfxWindow::Kind::Edit)
        return;
    auto* pText = static_cast<wxTextCtrl*>(m_hWnd->pWindow);
    // A negative end selects the whole text, and nStartChar is then not read.
    if (nEndChar < 0)
        pText->SelectAll();
    else
        pText->SetSelection(nStartChar, nEndChar);
}

void CStatic::SetLiveSetting(LiveSetting setting)
{
    // The toolkit's label announces its own text changes; readers need to know they matter.
    if (m_hWnd != nullptr && m_hWnd->kind == AfxWindow::Kind::Static)
        AfxAccessibleSetLive(m_hWnd->pWindow, setting);
}

CWnd* CWnd::SetFocus()
{
    CWnd* pPrevious = GetFocus();
    if (m_hWnd != nullptr)
        m_hWnd->pWindow->SetFocus();
    return pPrevious;
}

CWnd* CWnd::GetFocus()
{
    // The focus may be on an inner part of a composite control that has no record, so the search
    // climbs to the nearest ancestor that has one.
    for (wxWindow* pWindow = wxWindow::FindFocus(); pWindow != nullptr;
         pWindow = pWindow->GetParent())
    {
        if (AfxWindow* pRecord = AfxFindWindow(pWindow))
            return pRecord->Object();
    }
    return nullptr;
}

BOOL CWnd::IsIconic() const
{
    if (m_hWnd == nullptr || m_hWnd->kind != AfxWindow::Kind::Dialog)
        return FALSE;
    return static_cast<wxDialog*>(m_hWnd->pWindow)->IsIconized() ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_hWnd != nullptr && m_hWnd->pWindow->IsShown() ? TRUE : FALSE;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    // Sent as a message instead of stored here; DefWindowProc keeps the icon and returns the
    // previous one of that size, which becomes the result.
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

namespace
{
struct WindowIcons
{
    HICON hBig = nullptr;
    HICON hSmall = nullptr;
};

// Icons are kept beside the records, keyed by a record's address. The handles are borrowed:
// dropping an entry frees no icon.
std::unordered_map<const AfxWindow*, WindowIcons>& IconsOfWindows()
{
    static std::unordered_map<const AfxWindow*, WindowIcons> s_icons;
    return s_icons;
}
} // namespace

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    auto it = IconsOfWindows().find(m_hWnd);
    if (m_hWnd == nullptr || it == IconsOfWindows().end())
        return nullptr;
    return bBigIcon ? it->second.hBig : it->second.hSmall;
}

void CWnd::Invalidate(BOOL bErase)
{
    if (m_hWnd != nullptr)
        m_hWnd->pWindow->Refresh(bErase != FALSE);
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr || m_hWnd->kind != AfxWindow::Kind::Dialog)
        return FALSE;
    auto* pDialog = static_cast<CDialogWindow*>(m_hWnd->pWindow);
    // A later record may get the same address, so the entry goes now, or that window would start
    // with these icons.
    IconsOfWindows().erase(m_hWnd);
    pDialog->Detach();
    m_hWnd = nullptr;
    // Closed from one of its own handlers, the toolkit window must outlive that handler.
    if (pDialog->IsDispatching() && !pDialog->IsRunningModal())
        pDialog->Retire();
    else
        delete pDialog;
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return AfxCallWndProc(this, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A message needs a toolkit window to be queued on, so an object without one cannot post.
    if (m_hWnd == nullptr)
        return FALSE;
    wxWindow* pWindow = m_hWnd->pWindow;
    // Queued on the toolkit window, so the message goes away with it.
    pWindow->CallAfter(
        [pWindow, message, wParam, lParam]
        {
            // The record is looked up when the message runs, not when it is posted: another object
            // may have been attached in between, and it then gets the message.
            if (AfxWindow* pRecord = AfxFindWindow(pWindow))
                pRecord->Object()->SendMessage(message, wParam, lParam);
        });
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_hWnd == nullptr)
        return 0;
    switch (message)
    {
    case WM_PAINT:
        // Only notes that painting was left to the default; nothing is drawn here.
        m_hWnd->bDefaultPaint = true;
        return 0;
    case WM_ICONERASEBKGND:
        // wParam carries the AfxDC to clear with the window's background colour. Without a usable
        // one nothing is drawn, but the answer is still 1.
        if (auto* pDC = reinterpret_cast<AfxDC*>(wParam); pDC != nullptr && pDC->pDC != nullptr)
        {
            pDC->pDC->SetBackground(wxBrush(m_hWnd->pWindow->GetBackgroundColour()));
            pDC->pDC->Clear();
        }
        return 1;
    case WM_SETICON:
    {
        // The first icon set for a window creates its entry with both slots null, so the previous
        // icon returned is then null.
        WindowIcons& icons = IconsOfWindows()[m_hWnd];
        HICON& hSlot = wParam == ICON_BIG ? icons.hBig : icons.hSmall;
        HICON hPrevious = hSlot;
        hSlot = reinterpret_cast<HICON>(lParam);
        // Only top-level windows show an icon; for a control it is just remembered. With both set
        // the big one shows, clearing it brings back the small one, and clearing both sets an
        // empty bundle.
        if (auto* pTop = dynamic_cast<wxTopLevelWindow*>(m_hWnd->pWindow))
        {
            // The toolkit takes one bundle for all sizes; the big icon wins when both are set.
            HICON hShown = icons.hBig != nullptr ? icons.hBig : icons.hSmall;
            pTop->SetIcons(hShown != nullptr ? hShown->bundle : wxIconBundle());
        }
        return reinterpret_cast<LRESULT>(hPrevious);
    }
    case WM_CLOSE:
        // Closing takes the same path as a click on Cancel, so whatever handles that command
        // decides whether the dialog ends.
        if (m_hWnd->kind == AfxWindow::Kind::Dialog)
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_INITDIALOG:
        // The value returned reaches CreateFromTemplate, where nonzero asks for the focus to go to
        // the first tab stop.
        if (auto* pDialog = dynamic_cast<CDialog*>(this))
            return pDialog->OnInitDialog();
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// CDialog

BOOL CDialog::CreateFromTemplate(bool bModal)
{
    const DialogTemplate* pTemplate = AfxFindDialogTemplate(m_nIDTemplate);
    // An object that already has a window is refused, so one CDialog stands for at most one window
    // at a time.
    if (pTemplate == nullptr || m_hWnd != nullptr)
        return FALSE;
    wxWindow* pParent = m_pParentWnd != nullptr && m_pParentWnd->m_hWnd != nullptr
                            ? m_pParentWnd->m_hWnd->pWindow
                            : nullptr;
    auto* pWindow = new CDialogWindow(this);
    if (!pWindow->Build(*pTemplate, pParent))
    {
        pWindow->Detach();
        delete pWindow;
        return FALSE;
    }
    // Must be set before WM_INITDIALOG is sent: GetDlgItem and SubclassDlgItem give up on a null
    // handle, and OnInitDialog would find no controls.
    m_hWnd = pWindow->Self();
    const BOOL bDefaultFocus = static_cast<BOOL>(SendMessage(WM_INITDIALOG));
    // pWindow may already be deleted at this point, so the test reads m_hWnd, which DestroyWindow
    // sets to null.
    if (m_hWnd == nullptr)
        return FALSE; // the dialog was destroyed while it started
    if (bDefaultFocus)
        pWindow->FocusFirstTabStop();
    // Done after WM_INITDIALOG, so a size changed there counts in the centring.
    pWindow->Centre(wxBOTH);
    // The toolkit's modal loop holds the pointer and the keys for the windows of its group: a
    // modeless dialog gets a group of its own, so it works while its owner's modal loop runs.
    if (!bModal)
    {
        GtkWindowGroup* pGroup = gtk_window_group_new();
        gtk_window_group_add_window(pGroup, GTK_WINDOW(pWindow->m_widget));
        // The window holds a reference of its own to the group, so only the one from creation is
        // dropped here.
        g_object_unref(pGroup);
    }
    // A modal dialog is left hidden here for RunModal to deal with; a modeless one whose template
    // lacks WS_VISIBLE stays hidden until the program shows it.
    if (!bModal && (pTemplate->dwStyle & WS_VISIBLE) != 0)
        pWindow->Show();
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    // The result is -1 both when the window cannot be made and when the dialog is destroyed during
    // its start.
    if (!CreateFromTemplate(true))
        return -1;
    auto* pWindow = static_cast<CDialogWindow*>(m_hWnd->pWindow);
    const int nResult = pWindow->RunModal();
    // The result was copied out before the window goes. The CDialog object remains with a null
    // handle, so DoModal can be called on it again.
    DestroyWindow();
    return nResult;
}

void CDialog::EndDialog(int nResult)
{
    // Only passes the result on; for a modal dialog, DoModal destroys the window after RunModal
    // returns.
    if (m_hWnd != nullptr)
        static_cast<CDialogWindow*>(m_hWnd->pWindow)->EndWith(nResult);
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    if (m_hWnd == nullptr)
        return;
    const wxWindow* pWindow = m_hWnd->pWindow;
    // The corners are converted rather than the width and height, so two rectangles that share an
    // edge in dialog units still share it in pixels after rounding.
    const wxPoint topLeft = pWindow->ConvertDialogToPixels(wxPoint(lpRect->left, lpRect->top));
    const wxPoint bottomRight =
        pWindow->ConvertDialogToPixels(wxPoint(lpRect->right, lpRect->bottom));
    *lpRect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    CWnd* pDialog = pDX->m_pDlgWnd;
    if (pDialog == nullptr || pDialog->m_hWnd == nullptr ||
        pDialog->m_hWnd->kind != AfxWindow::Kind::Dialog)
        return;
    AfxWindow* pChild = static_cast<CDialogWindow*>(pDialog->m_hWnd->pWindow)->FindChild(nIDC);
    // When the control is missing or is no combo box, the exchange is skipped and index keeps its
    // value.
    if (pChild == nullptr || pChild->kind != AfxWindow::Kind::ComboBox)
        return;
    auto* pCombo = static_cast<CMapComboBox*>(pChild->pWindow);
    // Saving copies the selection into index, which becomes -1 when nothing is chosen; otherwise
    // index sets the selection.
    if (pDX->m_bSaveAndValidate)
        index = pCombo->GetCurSel();
    else
        pCombo->SetCurSel(index);
}

// ---------------------------------------------------------------------------------------------
// Painting

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    if (m_hDC == nullptr || m_hDC->pDC == nullptr || hIcon == nullptr)
        return FALSE;
    const int cx = GetSystemMetrics(SM_CXICON);
    // Asks for 32 by 32 and prefers a larger icon when that size is missing: a bundle of 16 and 48
    // gives the 48, drawn at its own size.
    wxIcon icon = hIcon->bundle.GetIcon(wxSize(cx, cx), wxIconBundle::FALLBACK_NEAREST_LARGER);
    if (!icon.IsOk())
        return FALSE;
    m_hDC->pDC->DrawIcon(icon, x, y);
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_pDC(std::make_unique<AfxDC>())
{
    if (pWnd != nullptr && pWnd->m_hWnd != nullptr)
    {
        // A wxPaintDC may be made only while the window's paint event is being handled, so a
        // CPaintDC belongs in a WM_PAINT handler. Without a window pDC stays null, and DrawIcon
        // then returns FALSE.
        m_pDC->pOwned = std::make_unique<wxPaintDC>(pWnd->m_hWnd->pWindow);
        m_pDC->pDC = m_pDC->pOwned.get();
    }
    m_hDC = m_pDC.get();
}

// Defined here, where AfxDC is a complete type that the unique_ptr can delete; that also ends the
// wxPaintDC.
CPaintDC::~CPaintDC() = default;

int GetSystemMetrics(int nIndex)
{
    switch (nIndex)
    {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXVSCROLL:
        return 0; // GTK draws its scroll bars over the content, taking none of a window's width
    default:
        return 0;
    }
}

HMONITOR MonitorFromWindow(HWND hWnd, DWORD)
{
    // An HMONITOR is the display's index, so 0 is a real monitor and not a null handle.
    const int nDisplay = hWnd != nullptr && hWnd->pWindow != nullptr
                             ? wxDisplay::GetFromWindow(hWnd->pWindow)
                             : wxNOT_FOUND;
    // A window on no display is nearest the first.
    return nDisplay == wxNOT_FOUND ? 0 : nDisplay;
}

BOOL GetMonitorInfo(HMONITOR hMonitor, MONITORINFO* lpmi)
{
    // The index is checked against the present count, as a display may have been unplugged since
    // it was obtained.
    if (lpmi == nullptr || hMonitor < 0 || static_cast<unsigned>(hMonitor) >= wxDisplay::GetCount())
        return FALSE;
    const wxDisplay display(static_cast<unsigned>(hMonitor));
    auto toRect = [](const wxRect& rect) {
        // wxRect's right and bottom are the last pixels inside, while a RECT's are one past them:
        // a display 1920 wide at 0 has GetRight() 1919 and right 1920.
        return RECT{rect.GetLeft(), rect.GetTop(), rect.GetRight() + 1, rect.GetBottom() + 1};
    };
    lpmi->rcMonitor = toRect(display.GetGeometry());
    lpmi->rcWork = toRect(display.GetClientArea());
    lpmi->dwFlags = display.IsPrimary() ? 1 : 0;
    return TRUE;
}
