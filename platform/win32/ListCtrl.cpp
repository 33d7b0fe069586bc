// Connection lists are the system's list view in owner-data mode: the rows live in the layer's row
// store, the list view knows only how many there are and asks for the text of the rows it shows.
// Selection and focus are the list view's own, so keyboard, mouse and screen readers work as
// everywhere else; only while a handler changes many rows does the store keep the selection.
#include "platform/ListRowStore.h"
#include "platform/Text.h"
#include "platform/win32/RedrawHold.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
// A list view's rows, and whether its redrawing is held. Changes made inside one handler (a
// rebuild, a run of deletions) are held with the redrawing and told to the list view once, when
// the message loop ends the hold: one item count and the selection, never a message a row.
struct ListOfView
{
    ListRowStore rows;
    bool bRedrawHeld = false;
    // A virtual list keeps no rows: it has a count, and the source makes the cells shown.
    ListCellSource source;
    int nVirtualCount = 0;
    std::wstring strCell;

    int Count() const { return source ? nVirtualCount : rows.Count(); }
};

std::unordered_map<HWND, std::unique_ptr<ListOfView>>& Lists()
{
    static std::unordered_map<HWND, std::unique_ptr<ListOfView>> s_lists;
    return s_lists;
}

ListOfView* ListOf(HWND hList)
{
    if (hList == nullptr)
        return nullptr;
    const auto it = Lists().find(hList);
    return it != Lists().end() ? it->second.get() : nullptr;
}

LRESULT Send(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageW(hWnd, message, wParam, lParam);
}

BOOL SetState(HWND hList, int nItem, UINT nState, UINT nMask)
{
    LVITEMW item{};
    item.stateMask = nMask;
    item.state = nState;
    return Send(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(nItem),
                reinterpret_cast<LPARAM>(&item))
               ? TRUE
               : FALSE;
}

int NextSelectedShown(HWND hList, int nItem)
{
    return static_cast<int>(
        Send(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), LVNI_SELECTED));
}

// Tells the list view what changed while the changes were held: how many rows there are now,
// which are selected and where the cursor is.
void TellListView(HWND hList, ListOfView& list)
{
    if (!list.rows.IsHeld())
        return;
    const ListRowStore::Changes changes = list.rows.Release();
    const int nCount = list.rows.Count();
    const int nTop = static_cast<int>(Send(hList, LVM_GETTOPINDEX));
    // An owner-data list view keeps its selection by row number, so rows it still shows selected
    // would now be other rows. With no rows at all it has no selection and no cursor, which
    // clears both at once where unselecting them one by one costs a message each; a new list
    // then starts at its top, as it does after LVM_DELETEALLITEMS.
    const bool bStartOver = changes.bCleared || !changes.shownBefore.empty();
    if (bStartOver && Send(hList, LVM_GETITEMCOUNT) > 0)
    {
        Send(hList, LVM_SETITEMCOUNT, 0, LVSICF_NOSCROLL);
        if (Send(hList, LVM_GETSELECTEDCOUNT) != 0)
            SetState(hList, -1, 0, LVIS_SELECTED);
    }
    Send(hList, LVM_SETITEMCOUNT, static_cast<WPARAM>(nCount), LVSICF_NOSCROLL);
    if (changes.selected.size() == 1 && changes.selected.front() == std::pair(0, nCount - 1))
    {
        SetState(hList, -1, LVIS_SELECTED, LVIS_SELECTED);
    }
    else
    {
        for (const auto& [nFirst, nLast] : changes.selected)
            for (int nRow = nFirst; nRow <= nLast; ++nRow)
                SetState(hList, nRow, LVIS_SELECTED, LVIS_SELECTED);
    }
    if (changes.nCursor < 0)
        return;
    SetState(hList, changes.nCursor, LVIS_FOCUSED, LVIS_FOCUSED);
    Send(hList, LVM_SETSELECTIONMARK, 0, changes.nCursor);
    // Rows were deleted: the view stays where it was, as far as the rows reach, and shows the
    // cursor.
    if (bStartOver && !changes.bCleared && nTop > 0 && nCount > 0)
    {
        // With its bottom row in view from the top, the old top row is on top again.
        const int nPage = std::max(1, static_cast<int>(Send(hList, LVM_GETCOUNTPERPAGE)));
        Send(hList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(std::min(nTop + nPage - 1, nCount - 1)),
             FALSE);
    }
    Send(hList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(changes.nCursor), FALSE);
}

void RedrawResumed(HWND hList)
{
    if (ListOfView* pList = ListOf(hList))
    {
        pList->bRedrawHeld = false;
        TellListView(hList, *pList);
    }
}

void HoldRedraw(HWND hList, ListOfView& list)
{
    if (list.bRedrawHeld)
        return;
    // Set first: where no message can be posted the hold ends within the call.
    list.bRedrawHeld = true;
    if (!AfxHoldRedraw(hList, [hList] { RedrawResumed(hList); }))
        list.bRedrawHeld = false;
}

// The runs of rows the list view shows selected. Shift and Ctrl+A choose one run, which three
// questions find however long it is; otherwise the rows are asked for one by one.
ListRowStore::Runs SelectionShown(HWND hList, const ListRowStore& rows)
{
    ListRowStore::Runs runs;
    const int nCount = rows.Count();
    const int nSelected = static_cast<int>(Send(hList, LVM_GETSELECTEDCOUNT));
    if (nSelected <= 0 || rows.SearchStart(-1) >= nCount)
        return runs;
    const int nFirst = NextSelectedShown(hList, rows.SearchStart(-1) - 1);
    if (nFirst < 0)
        return runs;
    const int nLast = nFirst + nSelected - 1;
    if (nLast < nCount &&
        (Send(hList, LVM_GETITEMSTATE, static_cast<WPARAM>(nLast), LVIS_SELECTED) &
         LVIS_SELECTED) != 0 &&
        NextSelectedShown(hList, nLast) == -1)
    {
        runs.emplace_back(nFirst, nLast);
        return runs;
    }
    for (int nRow = nFirst; nRow >= 0 && nRow < nCount; nRow = NextSelectedShown(hList, nRow))
    {
        if (!runs.empty() && runs.back().second == nRow - 1)
            runs.back().second = nRow;
        else
            runs.emplace_back(nRow, nRow);
    }
    return runs;
}

// From here on changes to the rows wait for the end of the redraw hold. bKeepSelection: whether
// the rows the list view shows selected matter (not when there are none, or all are to go).
void HoldChanges(HWND hList, ListOfView& list, bool bKeepSelection = true)
{
    if (list.rows.IsHeld())
        return;
    HoldRedraw(hList, list);
    list.rows.Hold(bKeepSelection ? SelectionShown(hList, list.rows) : ListRowStore::Runs());
}

// After a held change: where the redrawing could not be held, nothing would end the hold, so
// the list view is told at once.
void ChangeMade(HWND hList, ListOfView& list)
{
    if (!list.bRedrawHeld)
        TellListView(hList, list);
}

BOOL SelectAll(HWND hList, ListOfView& list)
{
    list.rows.SetSelected(-1, true);
    if (list.rows.IsHeld())
        return TRUE;
    // The list view repaints every row it changes, one by one, and -1 changes them all.
    HoldRedraw(hList, list);
    return SetState(hList, -1, LVIS_SELECTED, LVIS_SELECTED);
}

void CopyText(std::wstring_view strText, LPWSTR pszBuffer, int cchBuffer)
{
    if (pszBuffer == nullptr || cchBuffer <= 0)
        return;
    const size_t nCopy = std::min(strText.size(), static_cast<size_t>(cchBuffer) - 1);
    std::copy_n(strText.data(), nCopy, pszBuffer);
    pszBuffer[nCopy] = L'\0';
}

// Type-ahead in the list: the next row from iStart whose first cell starts with the text typed.
int FindRow(const ListRowStore& rows, const NMLVFINDITEMW& find)
{
    const LVFINDINFOW& info = find.lvfi;
    if ((info.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || info.psz == nullptr)
        return -1;
    const int nCount = rows.Count();
    const bool bWrap = (info.flags & LVFI_WRAP) != 0;
    const int nStart = std::clamp(find.iStart, 0, nCount);
    const int nSteps = bWrap ? nCount : nCount - nStart;
    for (int i = 0; i < nSteps; ++i)
    {
        const int nItem = (nStart + i) % nCount;
        const std::wstring_view strFirst = rows.CellText(nItem, 0);
        const bool bMatch = (info.flags & LVFI_PARTIAL) != 0
                                ? AfxStartsWithNoCase(strFirst, info.psz)
                                : strFirst.size() == wcslen(info.psz) &&
                                      _wcsnicmp(strFirst.data(), info.psz, strFirst.size()) == 0;
        if (bMatch)
            return nItem;
    }
    return -1;
}
} // namespace

void AfxCreateListStore(HWND hList)
{
    Lists()[hList] = std::make_unique<ListOfView>();
}

void AfxDestroyListStore(HWND hList)
{
    // Gone first, so that the hold ends without telling a list view that goes too.
    Lists().erase(hList);
    AfxReleaseRedraw(hList);
}

BOOL AfxListNotify(const NMHDR* pHeader, LRESULT* pResult)
{
    ListOfView* pList = pHeader != nullptr ? ListOf(pHeader->hwndFrom) : nullptr;
    if (pList == nullptr)
        return FALSE;
    // A virtual list's selection is the list view's alone, and it has no type-ahead.
    if (pList->source && pHeader->code != LVN_GETDISPINFOW)
    {
        if (pHeader->code != LVN_ODFINDITEMW)
            return FALSE;
        *pResult = -1;
        return TRUE;
    }
    switch (pHeader->code)
    {
    case LVN_GETDISPINFOW:
    {
        const LVITEMW& item = reinterpret_cast<const NMLVDISPINFOW*>(pHeader)->item;
        if ((item.mask & LVIF_TEXT) != 0 && pList->source)
        {
            pList->strCell.clear();
            if (item.iItem >= 0 && item.iItem < pList->nVirtualCount)
                pList->source(item.iItem, item.iSubItem, pList->strCell);
            CopyText(pList->strCell, item.pszText, item.cchTextMax);
        }
        else if ((item.mask & LVIF_TEXT) != 0)
        {
            // While changes are held the list view may still ask for rows that are gone: they
            // show nothing.
            CopyText(pList->rows.CellText(item.iItem, item.iSubItem), item.pszText,
                     item.cchTextMax);
        }
        *pResult = 0;
        return TRUE;
    }
    case LVN_ODFINDITEMW:
        *pResult = FindRow(pList->rows, *reinterpret_cast<const NMLVFINDITEMW*>(pHeader));
        return TRUE;
    case LVN_ITEMCHANGED:
    {
        // A row selected, by the user or by code.
        const auto& change = *reinterpret_cast<const NMLISTVIEW*>(pHeader);
        if ((change.uChanged & LVIF_STATE) != 0 && (change.uNewState & LVIS_SELECTED) != 0 &&
            (change.uOldState & LVIS_SELECTED) == 0)
            pList->rows.NoteSelected(change.iItem);
        return FALSE;
    }
    case LVN_ODSTATECHANGED:
    {
        const auto& change = *reinterpret_cast<const NMLVODSTATECHANGE*>(pHeader);
        if ((change.uNewState & LVIS_SELECTED) != 0)
            pList->rows.NoteSelected(change.iFrom);
        return FALSE;
    }
    default:
        return FALSE;
    }
}

BOOL AfxListKeyDown(const MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN || pMsg->wParam != 'A' || GetKeyState(VK_CONTROL) >= 0 ||
        GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_MENU) < 0)
        return FALSE;
    ListOfView* pList = ListOf(pMsg->hwnd);
    if (pList == nullptr || (GetWindowLongPtrW(pMsg->hwnd, GWL_STYLE) & LVS_SINGLESEL) != 0)
        return FALSE;
    SelectAll(pMsg->hwnd, *pList);
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    if (m_hWnd == nullptr)
        return 0;
    return static_cast<DWORD>(Send(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle));
}

DWORD CListCtrl::GetExtendedStyle() const
{
    if (m_hWnd == nullptr)
        return 0;
    return static_cast<DWORD>(Send(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE));
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth,
                            int nSubItem)
{
    if (m_hWnd == nullptr || nCol < 0)
        return -1;
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = nFormat;
    column.pszText = const_cast<LPWSTR>(lpszColumnHeading != nullptr ? lpszColumnHeading : L"");
    // The rows' cells are asked for by sub-item, so every column names one.
    column.iSubItem = nSubItem >= 0 ? nSubItem : nCol;
    if (nWidth >= 0)
    {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    const auto nInserted = static_cast<int>(Send(
        m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&column)));
    if (nInserted >= 0 && nWidth < 0)
        Send(m_hWnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nInserted),
             MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
    return nInserted;
}

int CListCtrl::GetColumnCount() const
{
    if (m_hWnd == nullptr)
        return 0;
    const auto hHeader = reinterpret_cast<HWND>(Send(m_hWnd, LVM_GETHEADER));
    return hHeader != nullptr ? std::max(0, static_cast<int>(Send(hHeader, HDM_GETITEMCOUNT))) : 0;
}

std::wstring CListCtrl::GetColumnHeading(int nCol) const
{
    if (m_hWnd == nullptr || nCol < 0)
        return {};
    std::wstring strText(260, L'\0');
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = strText.data();
    column.cchTextMax = static_cast<int>(strText.size());
    if (!Send(m_hWnd, LVM_GETCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&column)))
        return {};
    // The list view may hand back its own buffer instead of filling ours.
    return column.pszText != nullptr ? std::wstring(column.pszText) : std::wstring();
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    if (m_hWnd == nullptr || nCol < 0)
        return 0;
    return static_cast<int>(Send(m_hWnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol)));
}

int CListCtrl::GetItemCount() const
{
    const ListOfView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->Count() : 0;
}

void CListCtrl::SetCellSource(ListCellSource source)
{
    if (ListOfView* pList = ListOf(m_hWnd))
        pList->source = std::move(source);
}

BOOL CListCtrl::SetItemCountEx(int iCount)
{
    ListOfView* pList = ListOf(m_hWnd);
    if (pList == nullptr || !pList->source)
        return FALSE;
    pList->nVirtualCount = std::max(iCount, 0);
    // The list view keeps its selection by row number, which would now name other rows.
    SetState(m_hWnd, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    Send(m_hWnd, LVM_SETITEMCOUNT, static_cast<WPARAM>(pList->nVirtualCount), 0);
    if (pList->nVirtualCount > 0)
        Send(m_hWnd, LVM_ENSUREVISIBLE, 0, FALSE);
    return TRUE;
}

int CListCtrl::GetCountPerPage() const
{
    if (m_hWnd == nullptr)
        return 1;
    return std::max(1, static_cast<int>(Send(m_hWnd, LVM_GETCOUNTPERPAGE)));
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    ListOfView* pList = ListOf(m_hWnd);
    if (pList == nullptr || nItem < 0)
        return -1;
    const int nCount = pList->rows.Count();
    // An empty list has no selection to keep, so a run of insertions into it is told at once.
    if (nCount == 0)
        HoldChanges(m_hWnd, *pList, false);
    // Where the selected rows the list view shows may begin, before the new row moves them.
    const int nFirstSelected = pList->rows.SearchStart(std::min(nItem, nCount) - 1);
    nItem = pList->rows.Insert(nItem, lpszItem != nullptr ? lpszItem : L"");
    if (pList->rows.IsHeld())
    {
        ChangeMade(m_hWnd, *pList);
        return nItem;
    }
    HoldRedraw(m_hWnd, *pList);
    Send(m_hWnd, LVM_SETITEMCOUNT, static_cast<WPARAM>(nCount + 1),
         LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    if (nFirstSelected >= nCount)
        return nItem;
    // An owner-data list view keeps its selection by index: move it down with the rows.
    std::vector<int> selected;
    for (int nRow = NextSelectedShown(m_hWnd, nFirstSelected - 1); nRow >= 0 && nRow < nCount;
         nRow = NextSelectedShown(m_hWnd, nRow))
        selected.push_back(nRow);
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    {
        SetState(m_hWnd, *it + 1, LVIS_SELECTED, LVIS_SELECTED);
        SetState(m_hWnd, *it, 0, LVIS_SELECTED);
    }
    return nItem;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    ListOfView* pList = ListOf(m_hWnd);
    if (pList == nullptr ||
        !pList->rows.SetCellText(nItem, nSubItem, lpszText != nullptr ? lpszText : L""))
        return FALSE;
    if (!pList->bRedrawHeld)
        Send(m_hWnd, LVM_REDRAWITEMS, static_cast<WPARAM>(nItem), nItem);
    return TRUE;
}

std::wstring CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    const ListOfView* pList = ListOf(m_hWnd);
    if (pList != nullptr && pList->source)
    {
        std::wstring strText;
        if (nItem >= 0 && nItem < pList->nVirtualCount)
            pList->source(nItem, nSubItem, strText);
        return strText;
    }
    return pList != nullptr ? std::wstring(pList->rows.CellText(nItem, nSubItem)) : std::wstring();
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    ListOfView* pList = ListOf(m_hWnd);
    return pList != nullptr && pList->rows.SetData(nItem, dwData) ? TRUE : FALSE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    const ListOfView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->rows.Data(nItem) : 0;
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    ListOfView* pList = ListOf(m_hWnd);
    if (pList == nullptr || !pList->rows.HasRow(nItem))
        return FALSE;
    HoldChanges(m_hWnd, *pList);
    pList->rows.Erase(nItem);
    ChangeMade(m_hWnd, *pList);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    ListOfView* pList = ListOf(m_hWnd);
    if (pList == nullptr)
        return FALSE;
    HoldChanges(m_hWnd, *pList, false);
    pList->rows.Clear();
    ChangeMade(m_hWnd, *pList);
    return TRUE;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    ListOfView* pList = ListOf(m_hWnd);
    if (pList == nullptr)
        return -1;
    const int nCount = pList->Count();
    nItem = std::max(nItem, -1);
    if (nFlags == LVNI_ALL)
        return nItem + 1 < nCount ? nItem + 1 : -1;
    if (pList->source)
        return static_cast<int>(
            Send(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), static_cast<LPARAM>(nFlags)));
    if (nFlags == LVNI_SELECTED && pList->rows.IsHeld())
        return pList->rows.NextSelected(nItem);
    if (nFlags != LVNI_SELECTED)
    {
        TellListView(m_hWnd, *pList);
        return static_cast<int>(
            Send(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), static_cast<LPARAM>(nFlags)));
    }
    const int nStart = pList->rows.SearchStart(nItem);
    const int nFound = nStart < nCount ? NextSelectedShown(m_hWnd, nStart - 1) : -1;
    pList->rows.Searched(nStart, nFound);
    return nFound;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nStateMask)
{
    ListOfView* pList = ListOf(m_hWnd);
    if (pList == nullptr || nItem < -1 || nItem >= pList->Count())
        return FALSE;
    if (pList->source)
        return SetState(m_hWnd, nItem, nState, nStateMask);
    if ((nStateMask & ~LVIS_SELECTED) != 0)
        TellListView(m_hWnd, *pList);
    if (nItem == -1 && nStateMask == LVIS_SELECTED && (nState & LVIS_SELECTED) != 0)
        return SelectAll(m_hWnd, *pList);
    if ((nStateMask & LVIS_SELECTED) != 0)
        pList->rows.SetSelected(nItem, (nState & LVIS_SELECTED) != 0);
    if (pList->rows.IsHeld())
        return TRUE;
    // The list view repaints every row it changes, one by one, and -1 changes them all.
    HoldRedraw(m_hWnd, *pList);
    return SetState(m_hWnd, nItem, nState, nStateMask);
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    ListOfView* pList = ListOf(m_hWnd);
    if (pList == nullptr || nItem < 0 || nItem >= pList->Count())
        return 0;
    if (pList->rows.IsHeld())
    {
        if ((nMask & ~LVIS_SELECTED) == 0)
            return pList->rows.IsSelected(nItem) ? (nMask & LVIS_SELECTED) : 0;
        TellListView(m_hWnd, *pList);
    }
    return static_cast<UINT>(Send(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask));
}

UINT CListCtrl::GetSelectedCount() const
{
    const ListOfView* pList = ListOf(m_hWnd);
    if (pList == nullptr)
        return 0;
    if (pList->rows.IsHeld())
        return static_cast<UINT>(pList->rows.SelectedCount());
    return static_cast<UINT>(Send(m_hWnd, LVM_GETSELECTEDCOUNT));
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    ListOfView* pList = ListOf(m_hWnd);
    if (pList == nullptr || nItem < 0 || nItem >= pList->Count())
        return FALSE;
    // The list view scrolls only with its redrawing on; the hold ends, and the rows are told.
    AfxReleaseRedraw(m_hWnd);
    TellListView(m_hWnd, *pList);
    return Send(m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK) ? TRUE : FALSE;
}
