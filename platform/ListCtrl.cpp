/*
 * Backs a list control with a wxWidgets table that draws its cells from a virtual model. CListCtrl
 * calls resolve their window handle to a CReportListView, which keeps the rows in m_rows, while
 * CReportModel reads them from there when the table asks. Insertions into an empty list and a full
 * clear leave a reset pending, which tells the table once, later; operations that need the table's
 * own row numbers or selection call Flush first. m_nUnselectedAbove is shared by searches,
 * deletions and selection changes: rows above it are known to be unselected.
 */
#include "platform/Toolkit.h"

#include <algorithm>

// Serves cell texts straight out of the view's rows. It holds no row count of its own beyond what
// the base class is told through Reset, RowInserted and RowDeleted, so each change to the rows has
// to be followed by one of these, at once or through a pending reset.
class CReportModel : public wxDataViewVirtualListModel
{
public:
    explicit CReportModel(const std::deque<CReportListView::Row>& rows) : m_rows(rows) {}

    // nCol is the model column, that is the index into the row's cells, which need not be the
    // column's place on screen. A row with fewer cells than the table has columns gives empty text
    // for the rest.
    void GetValueByRow(wxVariant& variant, unsigned int nRow, unsigned int nCol) const override
    {
        // While a reset is pending the table may still ask for rows that are gone.
        if (nRow < m_rows.size() && nCol < m_rows[nRow].cells.size())
            variant = wxString(m_rows[nRow].cells[nCol]);
        else
            variant = wxString();
    }

    // Refuses edits from the table; texts change through SetItemText on the view.
    bool SetValueByRow(const wxVariant&, unsigned int, unsigned int) override { return false; }

private:
    // A reference to the view's own rows, not a copy, so a changed text is what the next request
    // reads.
    const std::deque<CReportListView::Row>& m_rows;
};

CReportListView::CReportListView(wxWindow* pParent, int nID, const wxPoint& pos, const wxSize& size,
                                 DWORD dwStyle, const wxString& strAccessibleName)
{
    // Multiple selection is the default, and LVS_SINGLESEL turns it off.
    long style = (dwStyle & LVS_SINGLESEL) != 0 ? wxDV_SINGLE : wxDV_MULTIPLE;
    style |= (dwStyle & WS_BORDER) != 0 ? wxBORDER_THEME : wxBORDER_NONE;
    Create(pParent, nID, pos, size, style);
    m_pModel = new CReportModel(m_rows);
    AssociateModel(m_pModel);
    // The model starts with one reference and AssociateModel adds another. Dropping the first
    // leaves the table as the owner, and m_pModel stays usable as long as the table keeps the
    // model.
    m_pModel->DecRef();
    // A selection made by the user can fall above the mark, so the mark returns to the top. While
    // DeleteItem runs the mark is left alone, since DeleteItem has already adjusted it; resetting
    // it there would make each following search start from row 0 again.
    Bind(wxEVT_DATAVIEW_SELECTION_CHANGED,
         [this](wxDataViewEvent& event)
         {
             if (!m_bDeleting)
                 m_nUnselectedAbove = 0;
             event.Skip();
         });
    AfxAccessibleDescribe(this, strAccessibleName, AccessibleRole::Table);
}

CReportListView::~CReportListView() = default;

DWORD CReportListView::SetExtendedStyle(DWORD dwStyle)
{
    // The whole style word is kept for GetExtendedStyle, although only the grid line bit has an
    // effect here.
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
    // A position past the end appends: with 2 columns, nCol 9 becomes 2, and 2 is returned.
    nCol = std::min(nCol, nCount);
    // The column shows cell nSubItem wherever it stands. With a negative nSubItem it shows the
    // cell numbered like its position, after the clamp above.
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

// Takes the frame off both sides: a width of 200 with a frame of 2 gives 196. A window smaller
// than its frame gives 0 rather than a negative size.
wxSize CReportListView::ClientSize() const
{
    const int nFrame = AfxTableFrameWidth(const_cast<CReportListView*>(this));
    const wxSize size = GetSize();
    return wxSize(std::max(0, size.x - 2 * nFrame), std::max(0, size.y - 2 * nFrame));
}

// Queues one Flush for when control is back in the event loop, however many changes ask for it.
// The flag is lowered before Flush runs, so a change made after that can queue another.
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

// Carries out a pending reset now, and does nothing when there is none. A callback still queued
// after an early Flush is therefore harmless.
void CReportListView::Flush()
{
    if (!m_bResetPending)
        return;
    // Lowered before Reset, so that a Flush reached from inside it returns at once instead of
    // resetting again.
    m_bResetPending = false;
    m_nUnselectedAbove = 0;
    m_pModel->Reset(static_cast<unsigned>(m_rows.size()));
}

// Adds a row before nItem, or at the end when nItem is past it. Filling an empty list with 1,000
// rows in one handler costs one Reset, because the first insertion raises m_bResetPending and the
// others find it raised; a row added to a filled list is announced on its own.
int CReportListView::InsertItem(int nItem, const std::wstring& strText)
{
    if (nItem < 0)
        return -1;
    nItem = std::min(nItem, GetItemCount());
    // An empty table has no selection to keep, so a run of insertions into it is shown at once.
    if (m_rows.empty())
        m_bResetPending = true;
    Row row;
    // At least one cell, because the first is written below even when the table has no columns
    // yet.
    row.cells.resize(std::max(1u, GetColumnCount()));
    row.cells[0] = strText;
    m_rows.insert(m_rows.begin() + nItem, std::move(row));
    // A row put in above the mark shifts those below it, so the mark simply starts over.
    m_nUnselectedAbove = 0;
    if (m_bResetPending)
        ScheduleFlush();
    else
        m_pModel->RowInserted(static_cast<unsigned>(nItem));
    return nItem;
}

bool CReportListView::SetItemText(int nItem, int nSubItem, const std::wstring& strText)
{
    if (nItem < 0 || nItem >= GetItemCount() || nSubItem < 0)
        return false;
    std::vector<std::wstring>& cells = m_rows[static_cast<size_t>(nItem)].cells;
    // Grows the row to reach the cell: nSubItem 3 in a row of 1 cell gives 4 cells, with 1 and 2
    // empty.
    if (static_cast<size_t>(nSubItem) >= cells.size())
        cells.resize(static_cast<size_t>(nSubItem) + 1);
    cells[static_cast<size_t>(nSubItem)] = strText;
    // With a reset pending the table may not know this row yet, and the reset makes it read the
    // texts anew anyway.
    if (!m_bResetPending)
        m_pModel->RowValueChanged(static_cast<unsigned>(nItem), static_cast<unsigned>(nSubItem));
    return true;
}

// The pointer leads into m_rows and must not be kept across an insertion or removal. No Flush is
// needed, as the rows themselves are always current.
const CReportListView::Row* CReportListView::RowAt(int nItem) const
{
    if (nItem < 0 || nItem >= GetItemCount())
        return nullptr;
    return &m_rows[static_cast<size_t>(nItem)];
}

bool CReportListView::SetItemData(int nItem, DWORD_PTR dwData)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return false;
    m_rows[static_cast<size_t>(nItem)].dwData = dwData;
    return true;
}

bool CReportListView::DeleteItem(int nItem)
{
    // The table must know the present rows before it is told that one of them went, otherwise its
    // row count and the model's would part.
    Flush();
    if (nItem < 0 || nItem >= GetItemCount())
        return false;
    m_rows.erase(m_rows.begin() + nItem);
    // With the mark at 5, removing row 2 moves it to 4. Removing row 5 leaves it at 5, where the
    // former row 6 now stands, not yet looked at.
    if (nItem < m_nUnselectedAbove)
        --m_nUnselectedAbove;
    m_bDeleting = true;
    AfxTableHoldSelection(this, [&] { m_pModel->RowDeleted(static_cast<unsigned>(nItem)); });
    m_bDeleting = false;
    return true;
}

// Leaves the table to the queued reset, so that clearing and refilling in one handler reaches it
// as a single change.
void CReportListView::DeleteAllItems()
{
    m_rows.clear();
    m_nUnselectedAbove = 0;
    m_bResetPending = true;
    ScheduleFlush();
}

// Finds the first row after nItem, or from the top when nItem is negative; with LVNI_SELECTED only
// selected rows count. Returns -1 when there is none.
int CReportListView::GetNextItem(int nItem, int nFlags)
{
    Flush();
    const int nCount = GetItemCount();
    const bool bSelected = (nFlags & LVNI_SELECTED) != 0;
    int nRow = nItem < 0 ? 0 : nItem + 1;
    // Rows above the mark need no look. With rows 40 and 41 selected, the first search walks from
    // 0 and sets the mark to 40; once row 40 is deleted, the next search starts at 40 and finds
    // the former row 41 at once.
    if (bSelected && nRow <= m_nUnselectedAbove)
        nRow = m_nUnselectedAbove;
    for (; nRow < nCount; ++nRow)
    {
        if (!bSelected || IsRowSelected(nRow))
            break;
    }
    // Only a search from the top has covered every row before nRow, so only that one may move the
    // mark. When nothing is selected, nRow equals the row count and so does the mark.
    if (bSelected && nItem < 0)
        m_nUnselectedAbove = nRow;
    return nRow < nCount ? nRow : -1;
}

// An nItem of -1 stands for every row. The pending reset goes first, because the model can only
// name rows it has been told of.
bool CReportListView::SetSelected(int nItem, bool bSelected)
{
    Flush();
    m_nUnselectedAbove = 0;
    if (nItem == -1)
    {
        if (bSelected)
            SelectAll();
        else
            UnselectAll();
        return true;
    }
    if (nItem < 0 || nItem >= GetItemCount())
        return false;
    const wxDataViewItem item = m_pModel->GetItem(static_cast<unsigned>(nItem));
    if (bSelected)
        Select(item);
    else
        Unselect(item);
    return true;
}

bool CReportListView::IsRowSelected(int nItem)
{
    Flush();
    if (nItem < 0 || nItem >= GetItemCount())
        return false;
    return IsSelected(m_pModel->GetItem(static_cast<unsigned>(nItem)));
}

int CReportListView::SelectedCount()
{
    Flush();
    return GetSelectedItemsCount();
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
// Gives the view behind a handle, or null when the handle is null or belongs to another kind of
// window. The check of kind is what makes the cast valid, so the methods below go through here and
// fall back to 0, -1, FALSE or empty text.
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

// The format is ignored: columns are left-aligned. A null heading becomes an empty one, since a
// std::wstring cannot be built from null.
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
    // The range is checked here because GetColumn's result is used without a test.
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

// Returns a copy, so it outlives later changes to the list. A missing row, a missing cell and an
// empty cell all read as empty.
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

// 0 means either that the row holds 0 or that there is no such row.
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
    // Selection is the one state handled. A mask without it asks for nothing here and succeeds,
    // even for a row that does not exist.
    if ((nStateMask & LVIS_SELECTED) == 0)
        return TRUE;
    // The mask says that selection is to change and nState says to what: a state of 0 with the
    // mask LVIS_SELECTED unselects the row, or every row when nItem is -1.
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

// bPartialOK is ignored, and the row is scrolled to in either case.
BOOL CListCtrl::EnsureVisible(int nItem, BOOL /*bPartialOK*/)
{
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr && pList->EnsureRowVisible(nItem) ? TRUE : FALSE;
}
