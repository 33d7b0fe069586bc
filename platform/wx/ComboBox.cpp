/*
 * Draws a read-only drop-down list over wxComboCtrl and exposes it through the CComboBox calls.
 * The items and the current index live in CMapComboBox; the popup reads them through its owner
 * pointer and keeps just a highlight of its own. A click or Enter in the popup, a navigation key
 * and a typed character all end in SelectByUser, which raises wxEVT_COMBOBOX, while SetCurSel from
 * code changes the selection without raising it. CComboBox looks up its control through ComboOf on
 * each call, so a wrapper with no combo attached gets an error value, a null pointer or an
 * exception.
 */
#include "platform/wx/Toolkit.h"

#include "platform/Text.h"

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/time.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
// The drop-down part: a virtual list box that draws only the rows in view.
class CMapListPopup : public wxVListBox, public wxComboPopup
{
public:
    explicit CMapListPopup(CMapComboBox* pOwner) : m_pOwner(pOwner) {}

    bool Create(wxWindow* pParent) override
    {
        if (!wxVListBox::Create(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxBORDER_SIMPLE))
            return false;
        // Row heights are computed from the owner's font, so the list must draw with the same one.
        SetFont(m_pOwner->GetFont());
        Bind(wxEVT_LEFT_UP, &CMapListPopup::OnLeftUp, this);
        Bind(wxEVT_MOTION, &CMapListPopup::OnMotion, this);
        Bind(wxEVT_KEY_DOWN, &CMapListPopup::OnKeyDown, this);
        return true;
    }

    wxWindow* GetControl() override { return this; }
    wxString GetStringValue() const override { return m_pOwner->CurrentText(); }
    // The list window is not created until it is first needed, which is why RowsChanged tests
    // IsCreated before touching it.
    bool LazyCreate() override { return true; }

    void OnPopup() override
    {
        // RowsChanged skips a closed list, so the row count is brought up to date here, before the
        // selection is set and scrolled to.
        SetItemCount(static_cast<size_t>(m_pOwner->GetCount()));
        const int nSel = m_pOwner->GetCurSel();
        SetSelection(nSel);
        if (nSel >= 0)
            ScrollToRow(static_cast<size_t>(nSel));
    }

    wxSize GetAdjustedSize(int nMinWidth, int nPrefHeight, int nMaxHeight) override
    {
        // An empty list still gets the height of one row. With 10 rows of 20 pixels the wish is
        // 202; a limit of 150 cuts it to 150 and the list scrolls.
        const int nRows = std::max(1, m_pOwner->GetCount());
        const int nLimit = nPrefHeight > 0 ? std::min(nPrefHeight, nMaxHeight) : nMaxHeight;
        return wxSize(nMinWidth, std::min(nRows * m_pOwner->RowHeight() + 2, nLimit));
    }

    void PaintComboControl(wxDC& dc, const wxRect& rect) override
    {
        // This also sets the text colour and font for the control's state, so it has to come
        // before the text is drawn.
        m_combo->PrepareBackground(dc, rect, 0);
        dc.DrawText(m_pOwner->CurrentText(), rect.x + m_combo->GetMargins().x,
                    rect.y + (rect.height - dc.GetCharHeight()) / 2);
    }

    void OnComboKeyEvent(wxKeyEvent& event) override { m_pOwner->HandleKey(event); }
    void OnComboCharEvent(wxKeyEvent& event) override { m_pOwner->HandleChar(event); }

    void RowsChanged()
    {
        if (IsCreated() && m_pOwner->IsPopupShown())
            SetItemCount(static_cast<size_t>(m_pOwner->GetCount()));
    }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override
    {
        dc.SetTextForeground(IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                           : GetForegroundColour());
        dc.DrawText(wxString(m_pOwner->ItemText(static_cast<int>(n))), rect.x + FromDIP(3),
                    rect.y + (rect.height - dc.GetCharHeight()) / 2);
    }

    wxCoord OnMeasureItem(size_t) const override { return m_pOwner->RowHeight(); }

private:
    void Choose(int nItem)
    {
        // The list closes first because SelectByUser runs the selection handlers before it
        // returns. The range check then drops a highlight of -1, when no row was marked. Passing
        // true reports a pick even if that row was already current.
        Dismiss();
        if (nItem >= 0 && nItem < m_pOwner->GetCount())
            m_pOwner->SelectByUser(nItem, true);
    }

    void OnLeftUp(wxMouseEvent& event)
    {
        const int nItem = VirtualHitTest(event.GetPosition().y);
        if (nItem != wxNOT_FOUND)
            Choose(nItem);
    }

    void OnMotion(wxMouseEvent& event)
    {
        const int nItem = VirtualHitTest(event.GetPosition().y);
        // Hovering moves the highlight alone; the owner's selection stays as it was until a click
        // or Enter, so Escape has nothing to undo.
        if (nItem != wxNOT_FOUND && nItem != GetSelection())
            SetSelection(nItem);
        event.Skip();
    }

    void OnKeyDown(wxKeyEvent& event)
    {
        switch (event.GetKeyCode())
        {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            Choose(GetSelection());
            return;
        case WXK_ESCAPE:
        case WXK_TAB:
            Dismiss();
            return;
        default:
            event.Skip();
        }
    }

    CMapComboBox* m_pOwner;
};

// The kind is tested before the cast, because a handle may belong to another sort of control and
// static_cast would not notice.
CMapComboBox* ComboOf(HWND hWnd)
{
    return hWnd != nullptr && hWnd->kind == AfxWindow::Kind::ComboBox
               ? static_cast<CMapComboBox*>(hWnd->pWindow)
               : nullptr;
}

} // namespace

CMapComboBox::CMapComboBox(wxWindow* pParent, int nID, const wxPoint& pos, int nWidth,
                           int nDropHeight, const wxString& strAccessibleName)
    : m_nDropHeight(nDropHeight), m_strAccessibleName(strAccessibleName)
{
    Create(pParent, nID, wxEmptyString, pos, wxSize(nWidth, -1), wxCB_READONLY);
    m_pPopup = new CMapListPopup(this);
    SetPopupControl(m_pPopup);
    // The drop height covers the closed control as well as its list: 200 with a control 30 high
    // leaves 170 for the list, and never less than one row.
    SetPopupMaxHeight(std::max(RowHeight(), m_nDropHeight - GetSize().y));
    AfxAccessibleDescribe(this, m_strAccessibleName, AccessibleRole::ComboBox);
}

CMapComboBox::~CMapComboBox()
{
    AfxAccessibleDetach(this);
}

int CMapComboBox::RowHeight() const
{
    return GetCharHeight() + FromDIP(4);
}

int CMapComboBox::PageRows() const
{
    // One row less than fits, so a page step keeps a row in common: (200 - 30) / 20 is 8, giving
    // 7. The result is at least 1, so a page key can still move.
    return std::max(1, (m_nDropHeight - GetSize().y) / RowHeight() - 1);
}

wxString CMapComboBox::CurrentText() const
{
    return m_nCurSel >= 0 ? wxString(ItemText(m_nCurSel)) : wxString();
}

std::wstring CMapComboBox::ItemText(int nIndex) const
{
    return AfxUtf8ToWide(ItemUtf8(nIndex));
}

// Passing -1 clears the selection and returns CB_ERR even though it worked. Any other index out of
// range also returns CB_ERR but leaves the selection alone.
int CMapComboBox::SetCurSel(int nSelect)
{
    if (nSelect == -1)
    {
        if (m_nCurSel != -1)
        {
            const int nPrevious = m_nCurSel;
            m_nCurSel = -1;
            SelectionChanged(nPrevious);
        }
        return CB_ERR;
    }
    if (nSelect < 0 || nSelect >= GetCount())
        return CB_ERR;
    if (nSelect != m_nCurSel)
    {
        const int nPrevious = m_nCurSel;
        m_nCurSel = nSelect;
        SelectionChanged(nPrevious);
    }
    return nSelect;
}

int CMapComboBox::AddString(const std::wstring& strItem)
{
    m_items.Add(strItem);
    static_cast<CMapListPopup*>(m_pPopup)->RowsChanged();
    return GetCount() - 1;
}

void CMapComboBox::ResetContent()
{
    m_items.Clear();
    // Cleared before anything repaints, since CurrentText would otherwise look up an item that is
    // gone. For the same reason -1 is reported as the previous selection below.
    m_nCurSel = -1;
    static_cast<CMapListPopup*>(m_pPopup)->RowsChanged();
    AfxAccessibleItemsChanged(this);
    SelectionChanged(-1);
}

void CMapComboBox::SelectionChanged(int nPrevious)
{
    Refresh();
    AfxAccessibleSelectionChanged(this, nPrevious);
}

// The index is not checked here, so callers must pass an existing item. The new index is stored
// before the event goes out, and handlers that ask for the selection already see it.
void CMapComboBox::SelectByUser(int nIndex, bool bAlways)
{
    if (nIndex == m_nCurSel && !bAlways)
        return;
    const int nPrevious = m_nCurSel;
    m_nCurSel = nIndex;
    SelectionChanged(nPrevious);
    wxCommandEvent event(wxEVT_COMBOBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(nIndex);
    ProcessWindowEvent(event);
}

void CMapComboBox::HandleKey(wxKeyEvent& event)
{
    // Keys with modifiers belong to the dialog: its mnemonics and accelerators.
    if (event.HasAnyModifiers())
    {
        event.Skip();
        return;
    }
    MapListKey key;
    // Left and Right count as Previous and Next here, as the closed control shows a single item.
    if (!AfxMapListKeyOf(event.GetKeyCode(), true, key))
    {
        event.Skip();
        return;
    }
    const int nNew = AfxMapListKeyTarget(key, m_nCurSel, GetCount(), PageRows());
    if (nNew >= 0)
        SelectByUser(nNew, false);
}

void CMapComboBox::HandleChar(wxKeyEvent& event)
{
    const wxChar ch = event.GetUnicodeKey();
    // Shift is let through, unlike in HandleKey, so capitals can be typed. Control characters,
    // below 32, are passed on.
    if (event.AltDown() || event.ControlDown() || event.MetaDown() || ch == WXK_NONE || ch < 32)
    {
        event.Skip();
        return;
    }
    const int nFound = m_typeAhead.Type(static_cast<wchar_t>(ch), wxGetLocalTimeMillis().GetValue(),
                                        m_items, m_nCurSel);
    if (nFound >= 0)
        SelectByUser(nFound, false);
}

// ---------------------------------------------------------------------------------------------
// CComboBox

int CComboBox::GetCount() const
{
    CMapComboBox* pCombo = ComboOf(m_hWnd);
    return pCombo != nullptr ? pCombo->GetCount() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    CMapComboBox* pCombo = ComboOf(m_hWnd);
    return pCombo != nullptr ? pCombo->GetCurSel() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect)
{
    CMapComboBox* pCombo = ComboOf(m_hWnd);
    return pCombo != nullptr ? pCombo->SetCurSel(nSelect) : CB_ERR;
}

int CComboBox::AddString(LPCTSTR lpszString)
{
    CMapComboBox* pCombo = ComboOf(m_hWnd);
    // A null pointer is added as an empty string, because a std::wstring cannot be built from
    // null.
    return pCombo != nullptr ? pCombo->AddString(lpszString != nullptr ? lpszString : L"") : CB_ERR;
}

int CComboBox::AddString(const std::wstring& strString)
{
    CMapComboBox* pCombo = ComboOf(m_hWnd);
    return pCombo != nullptr ? pCombo->AddString(strString) : CB_ERR;
}

void CComboBox::ResetContent()
{
    if (CMapComboBox* pCombo = ComboOf(m_hWnd))
        pCombo->ResetContent();
}

int CComboBox::InitStorage(int nItems, UINT /*nBytes*/)
{
    CMapComboBox* pCombo = ComboOf(m_hWnd);
    if (pCombo == nullptr)
        return CB_ERR;
    pCombo->Reserve(nItems);
    return nItems;
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    CMapComboBox* pCombo = ComboOf(m_hWnd);
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->GetCount())
        return CB_ERR;
    return pCombo->ItemLength(nIndex);
}

void CComboBox::GetLBText(int nIndex, std::wstring& rString) const
{
    CMapComboBox* pCombo = ComboOf(m_hWnd);
    // With no return value to carry CB_ERR, a bad index or a missing combo throws, where
    // GetLBTextLen returns the error.
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->GetCount())
        throw std::invalid_argument("The list has no item at index " + std::to_string(nIndex) +
                                    ".");
    // Into the caller's room: a rebuild asks for a name a row.
    AfxUtf8ToWide(pCombo->ItemUtf8(nIndex), rString);
}

// The pointer refers to the control's own list, so it must not be used after the control is
// destroyed.
const CMapListItems* CComboBox::GetItems() const
{
    const CMapComboBox* pCombo = ComboOf(m_hWnd);
    return pCombo != nullptr ? &pCombo->Items() : nullptr;
}

// Sets key only when it returns true; on false the caller's variable is untouched and must not be
// read if it was uninitialised. Without bSideways, Left and Right are refused, leaving them to the
// caller.
bool AfxMapListKeyOf(int nKeyCode, bool bSideways, MapListKey& key)
{
    switch (nKeyCode)
    {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        if (!bSideways)
            return false;
        [[fallthrough]];
    case WXK_UP:
    case WXK_NUMPAD_UP:
        key = MapListKey::Previous;
        return true;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        if (!bSideways)
            return false;
        [[fallthrough]];
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        key = MapListKey::Next;
        return true;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        key = MapListKey::First;
        return true;
    case WXK_END:
    case WXK_NUMPAD_END:
        key = MapListKey::Last;
        return true;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        key = MapListKey::PageUp;
        return true;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        key = MapListKey::PageDown;
        return true;
    default:
        return false;
    }
}
