#include "platform/wx/Toolkit.h"

#include <algorithm>

class CReportModel : public wxDataViewVirtualListModel
{
public:
    explicit CReportModel(const CReportListView& view) : m_view(view) {}

    void GetValueByRow(wxVariant& variant, unsigned int nRow, unsigned int nCol) const override
    {
        // While changes wait the table may still ask for rows that are gone.
        const CReportListView::Row* pRow = m_view.RowAt(static_cast<int>(nRow));
        if (pRow != nullptr && nCol < pRow->cells.size())
            variant = wxString(pRow->cells[nCol]);
        else
            variant = wxString();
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
             m_nUnselectedAbove = 0;
             event.Skip();
         });
    AfxAccessibleDescribe(this, strAccessibleName, AccessibleRole::Table);
}

CReportListView::~CReportListView() = default;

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

CReportListView::Row& CReportListView::RowRef(int nItem)
{
    const auto nAt = static_cast<size_t>(nItem);
    return m_rows[nAt < m_nGapAt ? nAt : nAt + m_nGapSize];
}

const CReportListView::Row* CReportListView::RowAt(int nItem) const
{
    if (nItem < 0 || nItem >= GetItemCount())
        return nullptr;
    return &const_cast<CReportListView*>(this)->RowRef(nItem);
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
    if (m_bResetPending)
        return;
    for (Row& row : m_rows)
        row.bSelected = false;
    for (const int nRow : AfxTableSelectedRows(this))
    {
        if (nRow < GetItemCount())
            RowRef(nRow).bSelected = true;
    }
    m_bResetPending = true;
    ScheduleFlush();
}

void CReportListView::CloseGap()
{
    if (m_nGapSize == 0)
        return;
    const auto itGap = m_rows.begin() + static_cast<std::ptrdiff_t>(m_nGapAt);
    m_rows.erase(itGap, itGap + static_cast<std::ptrdiff_t>(m_nGapSize));
    m_nGapAt = 0;
    m_nGapSize = 0;
}

void CReportListView::Flush()
{
    if (!m_bResetPending)
        return;
    CloseGap();
    m_bResetPending = false;
    m_pModel->Reset(static_cast<unsigned>(m_rows.size()));
    const int nCount = GetItemCount();
    if (m_nCursorAfter >= 0 && nCount > 0)
        AfxTableSetCursor(this, std::min(m_nCursorAfter, nCount - 1));
    m_nCursorAfter = -1;
    std::vector<std::pair<int, int>> runs;
    for (int nRow = 0; nRow < nCount; ++nRow)
    {
        if (!m_rows[static_cast<size_t>(nRow)].bSelected)
            continue;
        if (!runs.empty() && runs.back().second == nRow - 1)
            runs.back().second = nRow;
        else
            runs.emplace_back(nRow, nRow);
    }
    if (!runs.empty())
        AfxTableSelectRuns(this, runs);
    m_nUnselectedAbove = 0;
}

int CReportListView::InsertItem(int nItem, const std::wstring& strText)
{
    if (nItem < 0)
        return -1;
    CloseGap();
    nItem = std::min(nItem, GetItemCount());
    // An empty table has no selection to keep, so a run of insertions into it is shown at once.
    if (m_rows.empty())
        HoldChanges();
    Row row;
    row.cells.resize(std::max(1u, GetColumnCount()));
    row.cells[0] = strText;
    m_rows.insert(m_rows.begin() + nItem, std::move(row));
    m_nUnselectedAbove = 0;
    if (!m_bResetPending)
        m_pModel->RowInserted(static_cast<unsigned>(nItem));
    return nItem;
}

bool CReportListView::SetItemText(int nItem, int nSubItem, const std::wstring& strText)
{
    if (nItem < 0 || nItem >= GetItemCount() || nSubItem < 0)
        return false;
    std::vector<std::wstring>& cells = RowRef(nItem).cells;
    if (static_cast<size_t>(nSubItem) >= cells.size())
        cells.resize(static_cast<size_t>(nSubItem) + 1);
    cells[static_cast<size_t>(nSubItem)] = strText;
    if (!m_bResetPending)
        m_pModel->RowValueChanged(static_cast<unsigned>(nItem), static_cast<unsigned>(nSubItem));
    return true;
}

bool CReportListView::SetItemData(int nItem, DWORD_PTR dwData)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return false;
    RowRef(nItem).dwData = dwData;
    return true;
}

bool CReportListView::DeleteItem(int nItem)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return false;
    HoldChanges();
    // The gap moves to the row, then takes it in.
    const auto nAt = static_cast<size_t>(nItem);
    if (m_nGapSize == 0)
    {
        m_nGapAt = nAt;
    }
    else if (nAt > m_nGapAt)
    {
        const auto itFrom = m_rows.begin() + static_cast<std::ptrdiff_t>(m_nGapAt + m_nGapSize);
        std::move(itFrom, itFrom + static_cast<std::ptrdiff_t>(nAt - m_nGapAt),
                  m_rows.begin() + static_cast<std::ptrdiff_t>(m_nGapAt));
        m_nGapAt = nAt;
    }
    else if (nAt < m_nGapAt)
    {
        const auto itBegin = m_rows.begin() + static_cast<std::ptrdiff_t>(nAt);
        std::move_backward(itBegin, m_rows.begin() + static_cast<std::ptrdiff_t>(m_nGapAt),
                           m_rows.begin() + static_cast<std::ptrdiff_t>(m_nGapAt + m_nGapSize));
        m_nGapAt = nAt;
    }
    ++m_nGapSize;
    m_rows[m_nGapAt + m_nGapSize - 1] = Row();
    m_nCursorAfter = nItem;
    if (nItem < m_nUnselectedAbove)
        --m_nUnselectedAbove;
    return true;
}

void CReportListView::DeleteAllItems()
{
    m_rows.clear();
    m_nGapAt = 0;
    m_nGapSize = 0;
    m_nUnselectedAbove = 0;
    m_nCursorAfter = -1;
    m_bResetPending = true;
    ScheduleFlush();
}

int CReportListView::GetNextItem(int nItem, int nFlags)
{
    const int nCount = GetItemCount();
    const bool bSelected = (nFlags & LVNI_SELECTED) != 0;
    int nRow = nItem < 0 ? 0 : nItem + 1;
    if (bSelected && nRow <= m_nUnselectedAbove)
        nRow = m_nUnselectedAbove;
    for (; nRow < nCount; ++nRow)
    {
        if (!bSelected || IsRowSelected(nRow))
            break;
    }
    if (bSelected && nItem < 0)
        m_nUnselectedAbove = nRow;
    return nRow < nCount ? nRow : -1;
}

bool CReportListView::SetSelected(int nItem, bool bSelected)
{
    m_nUnselectedAbove = 0;
    if (nItem < -1 || nItem >= GetItemCount())
        return false;
    if (m_bResetPending)
    {
        if (nItem >= 0)
            RowRef(nItem).bSelected = bSelected;
        else
            for (int nRow = 0; nRow < GetItemCount(); ++nRow)
                RowRef(nRow).bSelected = bSelected;
        return true;
    }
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
    if (m_bResetPending)
        return RowRef(nItem).bSelected;
    return IsSelected(m_pModel->GetItem(static_cast<unsigned>(nItem)));
}

int CReportListView::SelectedCount()
{
    if (!m_bResetPending)
        return GetSelectedItemsCount();
    int nSelected = 0;
    for (int nRow = 0; nRow < GetItemCount(); ++nRow)
        nSelected += RowRef(nRow).bSelected ? 1 : 0;
    return nSelected;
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
// CListCtrl

namespace
{
CReportListView* ListOf(HWND hWnd)
{
    return hWnd != nullptr && hWnd->kind == AfxWindow::Kind::ListView
               ? static_cast<CReportListView*>(hWnd->pWindow)
               : nullptr;
}
} // namespace

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->SetExtendedStyle(dwNewStyle) : 0;
}

DWORD CListCtrl::GetExtendedStyle() const
{
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->GetExtendedStyle() : 0;
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int /*nFormat*/, int nWidth,
                            int nSubItem)
{
    CReportListView* pList = ListOf(m_hWnd);
    if (pList == nullptr)
        return -1;
    return pList->InsertTextColumn(nCol, lpszColumnHeading != nullptr ? lpszColumnHeading : L"",
                                   nWidth, nSubItem);
}

int CListCtrl::GetColumnCount() const
{
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? static_cast<int>(pList->GetColumnCount()) : 0;
}

std::wstring CListCtrl::GetColumnHeading(int nCol) const
{
    CReportListView* pList = ListOf(m_hWnd);
    if (pList == nullptr || nCol < 0 || nCol >= static_cast<int>(pList->GetColumnCount()))
        return {};
    return pList->GetColumn(static_cast<unsigned>(nCol))->GetTitle().ToStdWstring();
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->GetColumnWidth(nCol) : 0;
}

int CListCtrl::GetItemCount() const
{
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
    CReportListView* pList = ListOf(m_hWnd);
    const CReportListView::Row* pRow = pList != nullptr ? pList->RowAt(nItem) : nullptr;
    if (pRow == nullptr || nSubItem < 0 || static_cast<size_t>(nSubItem) >= pRow->cells.size())
        return {};
    return pRow->cells[static_cast<size_t>(nSubItem)];
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr && pList->SetItemData(nItem, dwData) ? TRUE : FALSE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    CReportListView* pList = ListOf(m_hWnd);
    const CReportListView::Row* pRow = pList != nullptr ? pList->RowAt(nItem) : nullptr;
    return pRow != nullptr ? pRow->dwData : 0;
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
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->GetNextItem(nItem, nFlags) : -1;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nStateMask)
{
    CReportListView* pList = ListOf(m_hWnd);
    if (pList == nullptr)
        return FALSE;
    if ((nStateMask & LVIS_SELECTED) == 0)
        return TRUE;
    return pList->SetSelected(nItem, (nState & LVIS_SELECTED) != 0) ? TRUE : FALSE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    CReportListView* pList = ListOf(m_hWnd);
    if (pList == nullptr || (nMask & LVIS_SELECTED) == 0)
        return 0;
    return pList->IsRowSelected(nItem) ? LVIS_SELECTED : 0;
}

UINT CListCtrl::GetSelectedCount() const
{
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? static_cast<UINT>(pList->SelectedCount()) : 0;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL /*bPartialOK*/)
{
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr && pList->EnsureRowVisible(nItem) ? TRUE : FALSE;
}
