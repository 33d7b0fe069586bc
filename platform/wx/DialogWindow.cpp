#include "platform/wx/Toolkit.h"

#include "platform/Input.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string_view>

namespace
{
std::vector<CDialogWindow*>& LiveDialogs()
{
    static std::vector<CDialogWindow*> s_dialogs;
    return s_dialogs;
}

// Retired dialogs waiting to be deleted; one deleted meanwhile with its owner leaves the list.
std::vector<CDialogWindow*>& RetiredDialogs()
{
    static std::vector<CDialogWindow*> s_dialogs;
    return s_dialogs;
}

void Erase(std::vector<CDialogWindow*>& dialogs, CDialogWindow* pDialog)
{
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), pDialog), dialogs.end());
}

void DeleteWhenIdle(CDialogWindow* pDialog)
{
    wxTheApp->CallAfter(
        [pDialog]
        {
            auto& retired = RetiredDialogs();
            if (std::find(retired.begin(), retired.end(), pDialog) == retired.end())
                return;
            // A handler that closed its dialog and then opened a modal box is still running.
            if (pDialog->IsDispatching())
                DeleteWhenIdle(pDialog);
            else
                delete pDialog;
        });
}

long FrameStyle(DWORD dwStyle)
{
    long style = 0;
    if ((dwStyle & WS_CAPTION) == WS_CAPTION)
        style |= wxCAPTION;
    if ((dwStyle & WS_SYSMENU) != 0)
        style |= wxSYSTEM_MENU | wxCLOSE_BOX;
    if ((dwStyle & WS_MINIMIZEBOX) != 0)
        style |= wxMINIMIZE_BOX;
    if ((dwStyle & WS_MAXIMIZEBOX) != 0)
        style |= wxMAXIMIZE_BOX;
    if ((dwStyle & WS_THICKFRAME) != 0)
        style |= wxRESIZE_BORDER;
    return style;
}

wxFont DialogFont(const DialogTemplate& dialogTemplate)
{
    const std::wstring_view face = dialogTemplate.pszFace != nullptr ? dialogTemplate.pszFace : L"";
    // The shell dialog face names the desktop's own dialog font, at the desktop's size.
    if (face.empty() || face == L"MS Shell Dlg" || face == L"MS Shell Dlg 2")
        return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    return wxFont(wxFontInfo(dialogTemplate.nPointSize)
                      .FaceName(wxString(face.data(), face.size()))
                      .Bold(dialogTemplate.nWeight >= 700));
}
} // namespace

CDialogWindow::CDialogWindow(CDialog* pOwner)
    : m_pOwner(pOwner), m_self(this, AfxWindow::Kind::Dialog, 0)
{
    m_self.pWrapper = pOwner;
    LiveDialogs().push_back(this);
}

CDialogWindow::~CDialogWindow()
{
    Detach();
    m_children.clear();
    Erase(LiveDialogs(), this);
    Erase(RetiredDialogs(), this);
}

CDialogWindow* CDialogWindow::Active()
{
    const auto& dialogs = LiveDialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
    {
        if ((*it)->IsShown() && (*it)->IsActive())
            return *it;
    }
    return dialogs.empty() ? nullptr : dialogs.back();
}

void CDialogWindow::Retire()
{
    Erase(LiveDialogs(), this);
    RetiredDialogs().push_back(this);
    Hide();
    DeleteWhenIdle(this);
}

void CDialogWindow::Detach()
{
    m_pOwner = nullptr;
    if (m_self.pWrapper != nullptr && m_self.pWrapper->m_hWnd == &m_self)
        m_self.pWrapper->m_hWnd = nullptr;
    m_self.pWrapper = nullptr;
}

bool CDialogWindow::Build(const DialogTemplate& dialogTemplate, wxWindow* pParent)
{
    if (!wxDialog::Create(pParent, wxID_ANY,
                          dialogTemplate.pszCaption != nullptr ? dialogTemplate.pszCaption : L"",
                          wxDefaultPosition, wxDefaultSize, FrameStyle(dialogTemplate.dwStyle)))
        return false;
    AfxRegisterWindow(&m_self);
    SetFont(DialogFont(dialogTemplate));

    // Corners are converted, not extents, so neighbouring controls meet as they do in the
    // template whatever the rounding.
    auto toPixels = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const wxPoint clientSize = toPixels(dialogTemplate.cx, dialogTemplate.cy);
    SetClientSize(clientSize.x, clientSize.y);

    for (const DialogItemTemplate& item : dialogTemplate.items)
    {
        const wxPoint topLeft = toPixels(item.x, item.y);
        const wxPoint bottomRight = toPixels(item.x + item.cx, item.y + item.cy);
        const wxSize size(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
        const std::wstring_view strClass = item.pszClass != nullptr ? item.pszClass : L"";
        const wxString strText = item.pszText != nullptr ? item.pszText : L"";
        const wxString strName = item.pszAccessibleName != nullptr ? item.pszAccessibleName : L"";
        const int nID = item.nID == -1 ? wxID_ANY : item.nID;

        wxWindow* pControl = nullptr;
        AfxWindow::Kind kind = AfxWindow::Kind::Button;
        if (strClass == L"Button" && (item.dwStyle & BS_TYPEMASK) == BS_GROUPBOX)
        {
            pControl = new wxStaticBox(this, nID, strText, topLeft, size);
            kind = AfxWindow::Kind::GroupBox;
        }
        else if (strClass == L"Button")
        {
            auto* pButton = new wxButton(this, nID, strText, topLeft, size);
            if ((item.dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                pButton->SetDefault();
            pControl = pButton;
        }
        else if (strClass == L"ComboBox")
        {
            pControl = new CMapComboBox(this, nID, topLeft, size.x, size.y, strName);
            kind = AfxWindow::Kind::ComboBox;
        }
        else if (strClass == L"SysListView32" && (item.dwStyle & LVS_OWNERDATA) != 0)
        {
            pControl = new CVirtualListView(this, nID, topLeft, size, item.dwStyle, strName);
            kind = AfxWindow::Kind::VirtualList;
        }
        else if (strClass == L"SysListView32")
        {
            pControl = new CReportListView(this, nID, topLeft, size, item.dwStyle, strName);
            kind = AfxWindow::Kind::ListView;
        }
        else if (strClass == L"Edit")
        {
            pControl = new wxTextCtrl(this, nID, strText, topLeft, size);
            AfxAccessibleDescribe(pControl, strName, AccessibleRole::Text);
            kind = AfxWindow::Kind::Edit;
        }
        else if (strClass == L"Static")
        {
            // Ellipsised rather than resized: a label's text may change while it is shown.
            pControl = new wxStaticText(this, nID, strText, topLeft, size,
                                        wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
            kind = AfxWindow::Kind::Static;
        }
        else
        {
            return false;
        }
        if ((item.dwStyle & WS_DISABLED) != 0)
            pControl->Disable();
        if ((item.dwStyle & WS_VISIBLE) == 0)
            pControl->Hide();
        m_children.push_back(std::make_unique<AfxWindow>(pControl, kind, item.nID));
        AfxRegisterWindow(m_children.back().get());
    }

    Bind(wxEVT_BUTTON, &CDialogWindow::OnButton, this);
    Bind(wxEVT_COMBOBOX, &CDialogWindow::OnComboBox, this);
    Bind(wxEVT_TEXT, &CDialogWindow::OnText, this);
    Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &CDialogWindow::OnItemActivated, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDialogWindow::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &CDialogWindow::OnCharHook, this);
    Bind(wxEVT_CONTEXT_MENU, &CDialogWindow::OnContextMenu, this);
    Bind(wxEVT_PAINT, &CDialogWindow::OnPaintEvent, this);
    // A dialog without controls draws itself and handles its own mouse; a click also gives it the
    // keys.
    if (dialogTemplate.items.empty())
    {
        // Its drawing area takes the keys: with no widget focused the toolkit delivers none.
        SetCanFocus(true);
        auto mouse = [this](UINT message)
        {
            return [this, message](wxMouseEvent& event)
            {
                event.Skip();
                if (message == WM_LBUTTONDOWN)
                    SetFocus();
                WPARAM wFlags = (event.LeftIsDown() ? MK_LBUTTON : 0) |
                                (event.ControlDown() ? MK_CONTROL : 0) |
                                (event.ShiftDown() ? MK_SHIFT : 0);
                Dispatch(message, wFlags, MAKELPARAM(event.GetX(), event.GetY()));
            };
        };
        Bind(wxEVT_LEFT_DOWN, mouse(WM_LBUTTONDOWN));
        Bind(wxEVT_LEFT_UP, mouse(WM_LBUTTONUP));
        Bind(wxEVT_MOTION, mouse(WM_MOUSEMOVE));
        Bind(wxEVT_SIZE,
             [this](wxSizeEvent& event)
             {
                 event.Skip();
                 const wxSize size = GetClientSize();
                 Dispatch(WM_SIZE, 0, MAKELPARAM(size.x, size.y));
             });
    }
    return true;
}

AfxWindow* CDialogWindow::FindChild(int nID)
{
    for (const auto& pChild : m_children)
    {
        if (pChild->nID == nID)
            return pChild.get();
    }
    return nullptr;
}

void CDialogWindow::FocusFirstTabStop()
{
    for (const auto& pChild : m_children)
    {
        if (pChild->kind != AfxWindow::Kind::GroupBox && pChild->kind != AfxWindow::Kind::Static &&
            pChild->pWindow->IsShown() && pChild->pWindow->IsEnabled())
        {
            pChild->pWindow->SetFocus();
            return;
        }
    }
}

int CDialogWindow::RunModal()
{
    m_bModal = true;
    const int nResult = ShowModal();
    m_bModal = false;
    return nResult;
}

void CDialogWindow::EndWith(int nResult)
{
    m_nEndResult = nResult;
    if (IsModal())
        EndModal(nResult);
    else
        Hide();
}

void CDialogWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pOwner == nullptr)
        return;
    ++m_nDispatching;
    m_pOwner->SendMessage(message, wParam, lParam);
    --m_nDispatching;
    // The handler's changes to the lists reach the native controls together, now it is done.
    for (const auto& pChild : m_children)
    {
        if (pChild->kind == AfxWindow::Kind::ListView)
            static_cast<CReportListView*>(pChild->pWindow)->Flush();
    }
    if (m_nDispatching == 0 && !m_queued.empty())
        ScheduleQueued();
}

void CDialogWindow::DispatchInOrder(UINT message, WPARAM wParam)
{
    RunQueued();
    Dispatch(message, wParam, 0);
}

void CDialogWindow::ScheduleQueued()
{
    if (m_bQueueScheduled)
        return;
    m_bQueueScheduled = true;
    CallAfter(
        [this]
        {
            m_bQueueScheduled = false;
            RunQueued();
        });
}

void CDialogWindow::RunQueued()
{
    // One command at a time: a command whose modal box is open lets the loop run, and the next
    // one waits until it has returned.
    while (m_nDispatching == 0 && !m_queued.empty() && m_pOwner != nullptr)
    {
        const auto [message, wParam] = m_queued.front();
        m_queued.pop_front();
        Dispatch(message, wParam, 0);
    }
}

namespace
{
// Whether a control's label marks the key as its mnemonic ("&Find:" marks F).
bool HasMnemonic(const wxWindow* pWindow, int nKeyCode)
{
    const wxString strLabel = pWindow->GetLabel();
    for (size_t i = 0; i + 1 < strLabel.length(); ++i)
    {
        if (strLabel[i] != '&')
            continue;
        if (strLabel[i + 1] == '&')
        {
            ++i;
            continue;
        }
        return nKeyCode < 0x80 && wxToupper(strLabel[i + 1]) == wxToupper(nKeyCode);
    }
    return false;
}
} // namespace

AfxWindow* CDialogWindow::MnemonicButton(int nKeyCode)
{
    for (const auto& pChild : m_children)
    {
        if (pChild->kind == AfxWindow::Kind::Button && pChild->pWindow->IsShown() &&
            pChild->pWindow->IsEnabled() && HasMnemonic(pChild->pWindow, nKeyCode))
            return pChild.get();
    }
    return nullptr;
}

AfxWindow* CDialogWindow::MnemonicLabelTarget(int nKeyCode)
{
    // As the system's dialogs do: the first control after the label that takes the focus.
    bool bAfterLabel = false;
    for (const auto& pChild : m_children)
    {
        if (pChild->kind == AfxWindow::Kind::Static && !bAfterLabel)
            bAfterLabel = pChild->pWindow->IsShown() && HasMnemonic(pChild->pWindow, nKeyCode);
        else if (bAfterLabel && pChild->kind != AfxWindow::Kind::Static &&
                 pChild->kind != AfxWindow::Kind::GroupBox && pChild->pWindow->IsShown() &&
                 pChild->pWindow->IsEnabled())
            return pChild.get();
    }
    return nullptr;
}

void CDialogWindow::OnButton(wxCommandEvent& event)
{
    AfxWindow* pRecord = AfxFindWindow(static_cast<wxWindow*>(event.GetEventObject()));
    if (pRecord == nullptr || m_pOwner == nullptr)
    {
        event.Skip();
        return;
    }
    const WPARAM wParam = MAKEWPARAM(static_cast<unsigned>(pRecord->nID), BN_CLICKED);
    if (AfxHandlingUserInput())
    {
        // A click of the pointer is handled inside it, so the keys typed after it come after it.
        DispatchInOrder(WM_COMMAND, wParam);
        return;
    }
    // Handled from the message loop, not inside the toolkit's click: a command that opens a modal
    // box must not hold up whoever pressed the button. Assistive technology presses buttons over
    // its bus and cannot read the box until the press has returned. The next input that arrives
    // runs what is queued first.
    m_queued.emplace_back(WM_COMMAND, wParam);
    ScheduleQueued();
}

void CDialogWindow::OnComboBox(wxCommandEvent& event)
{
    AfxWindow* pRecord = AfxFindWindow(static_cast<wxWindow*>(event.GetEventObject()));
    if (pRecord == nullptr || m_pOwner == nullptr)
    {
        event.Skip();
        return;
    }
    DispatchInOrder(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(pRecord->nID), CBN_SELCHANGE));
}

void CDialogWindow::OnText(wxCommandEvent& event)
{
    AfxWindow* pRecord = AfxFindWindow(static_cast<wxWindow*>(event.GetEventObject()));
    if (pRecord == nullptr || m_pOwner == nullptr || pRecord->kind != AfxWindow::Kind::Edit)
    {
        event.Skip();
        return;
    }
    DispatchInOrder(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(pRecord->nID), EN_CHANGE));
}

void CDialogWindow::OnItemActivated(wxDataViewEvent& event)
{
    AfxWindow* pRecord = AfxFindWindow(static_cast<wxWindow*>(event.GetEventObject()));
    if (pRecord == nullptr || m_pOwner == nullptr)
    {
        event.Skip();
        return;
    }
    // A double click, or Enter on a row: the list's WM_NOTIFY, as the system's list sends it.
    RunQueued();
    NMHDR header{pRecord, static_cast<std::uintptr_t>(pRecord->nID), NM_DBLCLK};
    Dispatch(WM_NOTIFY, static_cast<WPARAM>(pRecord->nID), reinterpret_cast<LPARAM>(&header));
}

void CDialogWindow::OnClose(wxCloseEvent& event)
{
    if (m_pOwner == nullptr)
    {
        event.Skip();
        return;
    }
    DispatchInOrder(WM_CLOSE, 0);
}

bool CDialogWindow::AnyPopupShown() const
{
    return std::any_of(m_children.begin(), m_children.end(),
                       [](const auto& pChild)
                       {
                           return pChild->kind == AfxWindow::Kind::ComboBox &&
                                  static_cast<CMapComboBox*>(pChild->pWindow)->IsPopupShown();
                       });
}

void CDialogWindow::OnCharHook(wxKeyEvent& event)
{
    if (m_pOwner == nullptr)
    {
        event.Skip();
        return;
    }
    // A key comes after every command queued before it, whichever control it goes to.
    RunQueued();
    if (m_pOwner == nullptr || AfxPreTranslateKey(m_pOwner, event))
        return;
    const int nKey = event.GetKeyCode();
    if (nKey == WXK_ESCAPE && !event.HasAnyModifiers() && !AnyPopupShown())
    {
        Dispatch(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
    // The toolkit would click a button reached by its mnemonic, or by Space or Enter, only a
    // moment later, after the keys typed meanwhile; the button is clicked here instead, when its
    // key is pressed.
    const bool bEnter = nKey == WXK_RETURN || nKey == WXK_NUMPAD_ENTER;
    int nCommand = 0;
    if (event.AltDown() && !event.ControlDown() && !event.MetaDown() && !AnyPopupShown())
    {
        if (const AfxWindow* pButton = MnemonicButton(nKey))
            nCommand = pButton->nID;
        else if (AfxWindow* pTarget = MnemonicLabelTarget(nKey))
        {
            pTarget->pWindow->SetFocus();
            return;
        }
    }
    else if (!event.HasAnyModifiers() && (bEnter || nKey == WXK_SPACE || nKey == WXK_NUMPAD_SPACE))
    {
        const AfxWindow* pFocus = AfxFindWindow(wxWindow::FindFocus());
        if (pFocus != nullptr && pFocus->kind == AfxWindow::Kind::Button && pFocus != &m_self)
            nCommand = pFocus->nID;
        else if (bEnter && !AnyPopupShown())
            nCommand = IDOK; // elsewhere Enter is the default command, as in a system dialog
    }
    if (nCommand == 0)
    {
        event.Skip();
        return;
    }
    Dispatch(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(nCommand), BN_CLICKED), 0);
}

void CDialogWindow::OnContextMenu(wxContextMenuEvent& event)
{
    AfxWindow* pRecord = nullptr;
    for (auto* pWindow = dynamic_cast<wxWindow*>(event.GetEventObject());
         pWindow != nullptr && pRecord == nullptr; pWindow = pWindow->GetParent())
        pRecord = AfxFindWindow(pWindow);
    if (pRecord == nullptr || m_pOwner == nullptr)
    {
        event.Skip();
        return;
    }
    // In screen pixels; from the keyboard there is no point and the handler places the menu.
    const wxPoint point = event.GetPosition();
    Dispatch(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pRecord),
             point == wxDefaultPosition ? MAKELPARAM(-1, -1) : MAKELPARAM(point.x, point.y));
}

void CDialogWindow::OnPaintEvent(wxPaintEvent& event)
{
    if (m_pOwner == nullptr || m_pOwner->FindMessageEntry(WM_PAINT, 0, 0) == nullptr)
    {
        event.Skip();
        return;
    }
    m_self.bDefaultPaint = false;
    Dispatch(WM_PAINT, 0, 0);
    if (m_self.bDefaultPaint)
        event.Skip();
}
