#include "platform/wx/Toolkit.h"

#include <wx/dcclient.h>
#include <wx/headerctrl.h>
#include <wx/settings.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

class CReportModel : public wxDataViewVirtualListModel
{
public:
    explicit CReportModel(const CReportListView& view) : m_view(view) {}

    void GetValueByRow(wxVariant& variant, unsigned int nRow, unsigned int nCol) const override
    {
        // While changes wait the table may still ask for rows that are gone: they show nothing.
        const std::wstring_view strText =
            m_view.Rows().CellText(static_cast<int>(nRow), static_cast<int>(nCol));
        variant = wxString(strText.data(), strText.size());
    }

    bool SetValueByRow(const wxVariant&, unsigned int, unsigned int) override { return false; }

private:
    const CReportListView& m_view;
};

CReportListView::CReportListView(wxWindow* pParent, int nID, const wxPoint& pos, const wxSize& size,
                                 DWORD dwStyle, const wxString& strAccessibleName)
{
    long style = (dwStyle & LVS_SINGLESEL) != 0 ? wxDV_SINGLE : wxDV_MULTIPLE;
    style |= (dwStyle & WS_BORDER) != 0 ? wxBORDER_THEME : wxBORDER_NONE;
    Create(pParent, nID, pos, size, style);
    m_pModel = new CReportModel(*this);
    AssociateModel(m_pModel);
    m_pModel->DecRef();
    Bind(wxEVT_DATAVIEW_SELECTION_CHANGED,
         [this](wxDataViewEvent& event)
         {
             m_rows.NoteSelected(0);
             event.Skip();
         });
    AfxAccessibleDescribe(this, strAccessibleName, AccessibleRole::Table);
}

CReportListView::~CReportListView() = default;

int CReportListView::CountPerPage() const
{
    return std::max(1, GetCountPerPage());
}

DWORD CReportListView::SetExtendedStyle(DWORD dwStyle)
{
    const DWORD dwPrevious = m_dwExStyle;
    m_dwExStyle = dwStyle;
    // The native table always selects whole rows; grid lines are its own setting.
    AfxTableSetGridLines(this, (dwStyle & LVS_EX_GRIDLINES) != 0);
    return dwPrevious;
}

int CReportListView::InsertTextColumn(int nCol, const std::wstring& strHeading, int nWidth,
                                      int nSubItem)
{
    const int nCount = static_cast<int>(GetColumnCount());
    if (nCol < 0)
        return -1;
    nCol = std::min(nCol, nCount);
    const int nModelColumn = nSubItem >= 0 ? nSubItem : nCol;
    auto* pRenderer = new wxDataViewTextRenderer("string", wxDATAVIEW_CELL_INERT, wxALIGN_LEFT);
    auto* pColumn = new wxDataViewColumn(strHeading, pRenderer, static_cast<unsigned>(nModelColumn),
                                         nWidth >= 0 ? nWidth : wxCOL_WIDTH_DEFAULT, wxALIGN_LEFT,
                                         wxDATAVIEW_COL_RESIZABLE);
    if (!wxDataViewCtrl::InsertColumn(static_cast<unsigned>(nCol), pColumn))
        return -1;
    UpdateFixedHeightMode();
    return nCol;
}

void CReportListView::UpdateFixedHeightMode()
{
    // With every column of fixed width the table need not measure rows, which keeps long lists
    // fast; the layer only makes fixed-width columns.
    AfxTableSetFixedHeightMode(this, GetColumnCount() > 0);
    AfxTableSetHeadersClickable(this);
}

int CReportListView::GetColumnWidth(int nCol) const
{
    if (nCol < 0 || nCol >= static_cast<int>(GetColumnCount()))
        return 0;
    return AfxTableColumnWidth(const_cast<CReportListView*>(this), static_cast<unsigned>(nCol));
}

wxSize CReportListView::ClientSize() const
{
    const int nFrame = AfxTableFrameWidth(const_cast<CReportListView*>(this));
    const wxSize size = GetSize();
    return wxSize(std::max(0, size.x - 2 * nFrame), std::max(0, size.y - 2 * nFrame));
}

void CReportListView::ScheduleFlush()
{
    if (m_bFlushScheduled)
        return;
    m_bFlushScheduled = true;
    CallAfter(
        [this]
        {
            m_bFlushScheduled = false;
            Flush();
        });
}

void CReportListView::HoldChanges()
{
    if (m_rows.IsHeld())
        return;
    m_rows.Hold(AfxTableSelectedRuns(this));
    ScheduleFlush();
}

void CReportListView::Flush()
{
    if (!m_rows.IsHeld())
        return;
    const ListRowStore::Changes changes = m_rows.Release();
    // The reset drops the table's selection and cursor.
    m_pModel->Reset(static_cast<unsigned>(m_rows.Count()));
    if (changes.nCursor >= 0)
        AfxTableSetCursor(this, changes.nCursor);
    if (!changes.selected.empty())
        AfxTableSelectRuns(this, changes.selected);
}

int CReportListView::InsertItem(int nItem, std::wstring_view strText)
{
    if (nItem < 0)
        return -1;
    // An empty table has no selection to keep, so a run of insertions into it is shown at once.
    if (m_rows.Count() == 0)
        HoldChanges();
    nItem = m_rows.Insert(nItem, strText);
    if (!m_rows.IsHeld())
        m_pModel->RowInserted(static_cast<unsigned>(nItem));
    return nItem;
}

bool CReportListView::SetItemText(int nItem, int nSubItem, std::wstring_view strText)
{
    if (!m_rows.SetCellText(nItem, nSubItem, strText))
        return false;
    if (!m_rows.IsHeld())
        m_pModel->RowValueChanged(static_cast<unsigned>(nItem), static_cast<unsigned>(nSubItem));
    return true;
}

bool CReportListView::SetItemData(int nItem, DWORD_PTR dwData)
{
    return m_rows.SetData(nItem, dwData);
}

bool CReportListView::DeleteItem(int nItem)
{
    if (!m_rows.HasRow(nItem))
        return false;
    HoldChanges();
    return m_rows.Erase(nItem);
}

void CReportListView::DeleteAllItems()
{
    // The rows go, and their selection with them: nothing of the table's is kept.
    if (!m_rows.IsHeld())
    {
        m_rows.Hold({});
        ScheduleFlush();
    }
    m_rows.Clear();
}

int CReportListView::GetNextItem(int nItem, int nFlags)
{
    const int nCount = GetItemCount();
    if ((nFlags & LVNI_SELECTED) == 0)
    {
        const int nNext = std::max(nItem, -1) + 1;
        return nNext < nCount ? nNext : -1;
    }
    if (m_rows.IsHeld())
        return m_rows.NextSelected(nItem);
    const int nStart = m_rows.SearchStart(std::max(nItem, -1));
    int nRow = nStart;
    while (nRow < nCount && !IsRowSelected(nRow))
        ++nRow;
    const int nFound = nRow < nCount ? nRow : -1;
    m_rows.Searched(nStart, nFound);
    return nFound;
}

bool CReportListView::SetSelected(int nItem, bool bSelected)
{
    if (!m_rows.SetSelected(nItem, bSelected))
        return false;
    if (m_rows.IsHeld())
        return true;
    if (nItem == -1)
    {
        if (bSelected)
            SelectAll();
        else
            UnselectAll();
        return true;
    }
    const wxDataViewItem item = m_pModel->GetItem(static_cast<unsigned>(nItem));
    if (bSelected)
        Select(item);
    else
        Unselect(item);
    return true;
}

bool CReportListView::IsRowSelected(int nItem)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return false;
    if (m_rows.IsHeld())
        return m_rows.IsSelected(nItem);
    return IsSelected(m_pModel->GetItem(static_cast<unsigned>(nItem)));
}

int CReportListView::SelectedCount()
{
    return m_rows.IsHeld() ? m_rows.SelectedCount() : GetSelectedItemsCount();
}

bool CReportListView::EnsureRowVisible(int nItem)
{
    Flush();
    if (nItem < 0 || nItem >= GetItemCount())
        return false;
    EnsureVisible(m_pModel->GetItem(static_cast<unsigned>(nItem)));
    return true;
}

// ---------------------------------------------------------------------------------------------
// CVirtualListView

// The headings above a virtual list; dragging a heading's edge gives its column the new width.
class CListHeader : public wxHeaderCtrl
{
public:
    CListHeader(wxWindow* pParent, const wxPoint& pos, int nWidth, std::function<void()> onResized)
        : wxHeaderCtrl(pParent, wxID_ANY, pos, wxSize(nWidth, -1), 0),
          m_onResized(std::move(onResized))
    {
        Bind(wxEVT_HEADER_RESIZING, &CListHeader::OnResizing, this);
        Bind(wxEVT_HEADER_END_RESIZE, &CListHeader::OnResizing, this);
    }

    void Insert(unsigned int nCol, const wxHeaderColumnSimple& column)
    {
        m_columns.insert(m_columns.begin() + nCol, column);
        SetColumnCount(static_cast<unsigned>(m_columns.size()));
    }

    const wxHeaderColumn& GetColumn(unsigned int nCol) const override { return m_columns[nCol]; }

private:
    void OnResizing(wxHeaderCtrlEvent& event)
    {
        const unsigned nCol = static_cast<unsigned>(event.GetColumn());
        if (nCol < m_columns.size())
        {
            m_columns[nCol].SetWidth(std::max(event.GetWidth(), 0));
            UpdateColumn(nCol);
            m_onResized();
        }
    }

    std::function<void()> m_onResized; // the rows below are drawn anew
    std::vector<wxHeaderColumnSimple> m_columns;
};

CVirtualListView::CVirtualListView(wxWindow* pParent, int nID, const wxPoint& pos,
                                   const wxSize& size, DWORD dwStyle,
                                   const wxString& strAccessibleName)
    : m_nRowHeight(pParent->GetCharHeight() + pParent->FromDIP(4))
{
    m_pHeader = new CListHeader(pParent, pos, size.x, [this] { Refresh(); });
    const int nHeader = std::min(m_pHeader->GetBestSize().y, size.y / 2);
    m_pHeader->SetSize(size.x, nHeader);
    Create(pParent, nID, wxPoint(pos.x, pos.y + nHeader),
           wxSize(size.x, std::max(0, size.y - nHeader)),
           (dwStyle & WS_BORDER) != 0 ? wxBORDER_THEME : wxBORDER_NONE);
    SetFont(pParent->GetFont());
    Bind(wxEVT_KEY_DOWN, &CVirtualListView::OnKeyDown, this);
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { AfxAccessibleListSelectionChanged(this); });
    Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Activate(); });
    AfxAccessibleDescribeList(this, strAccessibleName);
}

CVirtualListView::~CVirtualListView()
{
    AfxAccessibleListDetach(this);
}

int CVirtualListView::InsertTextColumn(int nCol, const std::wstring& strHeading, int nWidth)
{
    if (nCol < 0)
        return -1;
    nCol = std::min(nCol, ColumnCount());
    m_pHeader->Insert(static_cast<unsigned>(nCol),
                      wxHeaderColumnSimple(wxString(strHeading), nWidth >= 0 ? nWidth : FromDIP(80),
                                           wxALIGN_LEFT, wxCOL_RESIZABLE));
    AfxAccessibleListChanged(this);
    Refresh();
    return nCol;
}

int CVirtualListView::ColumnCount() const
{
    return static_cast<int>(m_pHeader->GetColumnCount());
}

std::wstring CVirtualListView::ColumnHeading(int nCol) const
{
    if (nCol < 0 || nCol >= ColumnCount())
        return {};
    return m_pHeader->GetColumn(static_cast<unsigned>(nCol)).GetTitle().ToStdWstring();
}

int CVirtualListView::ColumnWidth(int nCol) const
{
    if (nCol < 0 || nCol >= ColumnCount())
        return 0;
    return m_pHeader->GetColumn(static_cast<unsigned>(nCol)).GetWidth();
}

void CVirtualListView::SetCount(int nCount)
{
    // Only the rows in view are ever measured or drawn: the count alone costs nothing more.
    SetItemCount(static_cast<size_t>(std::max(nCount, 0)));
    // A new list has no selection, and shows its start.
    SetSelection(wxNOT_FOUND);
    if (nCount > 0)
        ScrollToRow(0);
    AfxAccessibleListChanged(this);
}

std::wstring CVirtualListView::CellText(int nItem, int nSubItem) const
{
    std::wstring strText;
    if (m_source && nItem >= 0 && nItem < Count() && nSubItem >= 0)
        m_source(nItem, nSubItem, strText);
    return strText;
}

int CVirtualListView::CountPerPage() const
{
    return std::max(1, GetClientSize().y / std::max(1, m_nRowHeight));
}

bool CVirtualListView::Select(int nItem, bool bSelected)
{
    if (nItem < -1 || nItem >= Count())
        return false;
    if (nItem == -1 || !bSelected)
    {
        if (nItem == -1 || GetSelection() == nItem)
            SetSelection(wxNOT_FOUND);
    }
    else
    {
        SetSelection(nItem);
    }
    AfxAccessibleListSelectionChanged(this);
    return true;
}

bool CVirtualListView::EnsureRowVisible(int nItem)
{
    if (nItem < 0 || nItem >= Count())
        return false;
    if (!IsVisible(static_cast<size_t>(nItem)) ||
        static_cast<size_t>(nItem) + 1 >= GetVisibleRowsEnd())
    {
        if (static_cast<size_t>(nItem) < GetVisibleRowsBegin())
            ScrollToRow(static_cast<size_t>(nItem));
        else
            ScrollToRow(static_cast<size_t>(std::max(0, nItem - CountPerPage() + 1)));
    }
    return true;
}

bool CVirtualListView::Show(bool bShow)
{
    m_pHeader->Show(bShow);
    return wxVListBox::Show(bShow);
}

void CVirtualListView::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    dc.SetTextForeground(IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                       : GetForegroundColour());
    const int nPad = FromDIP(4);
    int x = rect.x;
    for (int nCol = 0; nCol < ColumnCount(); ++nCol)
    {
        const int nWidth = ColumnWidth(nCol);
        m_strCell.clear();
        if (m_source)
            m_source(static_cast<int>(n), nCol, m_strCell);
        const wxRect cell(x + nPad, rect.y, std::max(0, nWidth - 2 * nPad), rect.height);
        wxDCClipper clip(dc, cell);
        dc.DrawText(wxString(m_strCell.data(), m_strCell.size()), cell.x,
                    rect.y + (rect.height - dc.GetCharHeight()) / 2);
        x += nWidth;
    }
}

void CVirtualListView::OnKeyDown(wxKeyEvent& event)
{
    if (event.HasAnyModifiers())
    {
        event.Skip();
        return;
    }
    const int nKeyCode = event.GetKeyCode();
    if (nKeyCode == WXK_RETURN || nKeyCode == WXK_NUMPAD_ENTER)
    {
        if (GetSelection() != wxNOT_FOUND)
            Activate();
        return;
    }
    // The moves of the map lists, which are those of the system's list view with one selection.
    MapListKey key;
    if (!AfxMapListKeyOf(nKeyCode, false, key))
    {
        event.Skip();
        return;
    }
    const int nRow = AfxMapListKeyTarget(key, GetSelection(), Count(), CountPerPage());
    if (nRow < 0)
        return;
    Select(nRow, true);
    EnsureRowVisible(nRow);
}

void CVirtualListView::Activate()
{
    // A double click, or Enter on a row: what the dialog hears of the native table's.
    wxDataViewEvent event;
    event.SetEventType(wxEVT_DATAVIEW_ITEM_ACTIVATED);
    event.SetId(GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

// ---------------------------------------------------------------------------------------------
// CListCtrl

namespace
{
CReportListView* ListOf(HWND hWnd)
{
    return hWnd != nullptr && hWnd->kind == AfxWindow::Kind::ListView
               ? static_cast<CReportListView*>(hWnd->pWindow)
               : nullptr;
}

CVirtualListView* VirtualOf(HWND hWnd)
{
    return hWnd != nullptr && hWnd->kind == AfxWindow::Kind::VirtualList
               ? static_cast<CVirtualListView*>(hWnd->pWindow)
               : nullptr;
}
} // namespace

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
    {
        const DWORD dwPrevious = pVirtual->GetExtendedStyle();
        pVirtual->SetExtendedStyle(dwNewStyle);
        return dwPrevious;
    }
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->SetExtendedStyle(dwNewStyle) : 0;
}

DWORD CListCtrl::GetExtendedStyle() const
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        return pVirtual->GetExtendedStyle();
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->GetExtendedStyle() : 0;
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int /*nFormat*/, int nWidth,
                            int nSubItem)
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        return pVirtual->InsertTextColumn(
            nCol, lpszColumnHeading != nullptr ? lpszColumnHeading : L"", nWidth);
    CReportListView* pList = ListOf(m_hWnd);
    if (pList == nullptr)
        return -1;
    return pList->InsertTextColumn(nCol, lpszColumnHeading != nullptr ? lpszColumnHeading : L"",
                                   nWidth, nSubItem);
}

int CListCtrl::GetColumnCount() const
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        return pVirtual->ColumnCount();
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? static_cast<int>(pList->GetColumnCount()) : 0;
}

std::wstring CListCtrl::GetColumnHeading(int nCol) const
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        return pVirtual->ColumnHeading(nCol);
    CReportListView* pList = ListOf(m_hWnd);
    if (pList == nullptr || nCol < 0 || nCol >= static_cast<int>(pList->GetColumnCount()))
        return {};
    return pList->GetColumn(static_cast<unsigned>(nCol))->GetTitle().ToStdWstring();
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        return pVirtual->ColumnWidth(nCol);
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->GetColumnWidth(nCol) : 0;
}

int CListCtrl::GetItemCount() const
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        return pVirtual->Count();
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->GetItemCount() : 0;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->InsertItem(nItem, lpszItem != nullptr ? lpszItem : L"") : -1;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr &&
                   pList->SetItemText(nItem, nSubItem, lpszText != nullptr ? lpszText : L"")
               ? TRUE
               : FALSE;
}

std::wstring CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        return pVirtual->CellText(nItem, nSubItem);
    CReportListView* pList = ListOf(m_hWnd);
    if (pList == nullptr)
        return {};
    return std::wstring(pList->Rows().CellText(nItem, nSubItem));
}

void CListCtrl::SetCellSource(ListCellSource source)
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        pVirtual->SetCellSource(std::move(source));
}

BOOL CListCtrl::SetItemCountEx(int iCount)
{
    // Only a list made with LVS_OWNERDATA takes a count of its own.
    CVirtualListView* pVirtual = VirtualOf(m_hWnd);
    if (pVirtual == nullptr)
        return FALSE;
    pVirtual->SetCount(iCount);
    return TRUE;
}

int CListCtrl::GetCountPerPage() const
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        return pVirtual->CountPerPage();
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->CountPerPage() : 1;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr && pList->SetItemData(nItem, dwData) ? TRUE : FALSE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->Rows().Data(nItem) : 0;
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr && pList->DeleteItem(nItem) ? TRUE : FALSE;
}

BOOL CListCtrl::DeleteAllItems()
{
    CReportListView* pList = ListOf(m_hWnd);
    if (pList == nullptr)
        return FALSE;
    pList->DeleteAllItems();
    return TRUE;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
    {
        if ((nFlags & LVNI_SELECTED) == 0)
        {
            const int nNext = std::max(nItem, -1) + 1;
            return nNext < pVirtual->Count() ? nNext : -1;
        }
        // One row at most is selected.
        const int nRow = pVirtual->GetSelection();
        return nRow != wxNOT_FOUND && nRow > nItem ? nRow : -1;
    }
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->GetNextItem(nItem, nFlags) : -1;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nStateMask)
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
    {
        if ((nStateMask & LVIS_SELECTED) == 0)
            return TRUE;
        return pVirtual->Select(nItem, (nState & LVIS_SELECTED) != 0) ? TRUE : FALSE;
    }
    CReportListView* pList = ListOf(m_hWnd);
    if (pList == nullptr)
        return FALSE;
    if ((nStateMask & LVIS_SELECTED) == 0)
        return TRUE;
    return pList->SetSelected(nItem, (nState & LVIS_SELECTED) != 0) ? TRUE : FALSE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        return (nMask & LVIS_SELECTED) != 0 && nItem >= 0 && pVirtual->GetSelection() == nItem
                   ? LVIS_SELECTED
                   : 0;
    CReportListView* pList = ListOf(m_hWnd);
    if (pList == nullptr || (nMask & LVIS_SELECTED) == 0)
        return 0;
    return pList->IsRowSelected(nItem) ? LVIS_SELECTED : 0;
}

UINT CListCtrl::GetSelectedCount() const
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        return pVirtual->GetSelection() != wxNOT_FOUND ? 1 : 0;
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? static_cast<UINT>(pList->SelectedCount()) : 0;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL /*bPartialOK*/)
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        return pVirtual->EnsureRowVisible(nItem) ? TRUE : FALSE;
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr && pList->EnsureRowVisible(nItem) ? TRUE : FALSE;
}
