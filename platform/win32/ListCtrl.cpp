// Connection lists are the system's list view in owner-data mode: the rows live here, the list
// view knows only how many there are and asks for the text of the rows it shows. Selection and
// focus are the list view's own, so keyboard, mouse and screen readers work as everywhere else.
#include "platform/win32/RedrawHold.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
struct Row
{
    std::vector<std::wstring> cells;
    DWORD_PTR dwData = 0;
};

// The rows of one list view, in a gap buffer: a rebuild inserts every row at the top and Delete
// removes rows one by one from the top down, so both stay linear in the number of rows.
class CListStore
{
public:
    int Count() const { return static_cast<int>(m_rows.size() - m_nGapSize); }

    Row* RowAt(int nItem)
    {
        if (nItem < 0 || nItem >= Count())
            return nullptr;
        const auto nAt = static_cast<size_t>(nItem);
        return &m_rows[nAt < m_nGapAt ? nAt : nAt + m_nGapSize];
    }

    void Insert(int nItem, Row row)
    {
        if (m_nGapSize == 0)
            Grow();
        MoveGap(static_cast<size_t>(nItem));
        m_rows[m_nGapAt] = std::move(row);
        ++m_nGapAt;
        --m_nGapSize;
    }

    void Erase(int nItem)
    {
        MoveGap(static_cast<size_t>(nItem));
        m_rows[m_nGapAt + m_nGapSize] = Row();
        ++m_nGapSize;
    }

    void Clear()
    {
        m_rows = {};
        m_nGapAt = 0;
        m_nGapSize = 0;
    }

    // Every row above this one is known to be unselected, so the search for the first selected
    // row, which Delete repeats after each removal, starts here instead of at the top.
    int m_nUnselectedAbove = 0;
    // While true the list view does not redraw (see RedrawHold.h).
    bool m_bRedrawHeld = false;

private:
    void MoveGap(size_t nAt)
    {
        const auto itRows = m_rows.begin();
        const auto Pos = [&](size_t n) { return itRows + static_cast<std::ptrdiff_t>(n); };
        if (nAt < m_nGapAt)
            std::move_backward(Pos(nAt), Pos(m_nGapAt), Pos(m_nGapAt + m_nGapSize));
        else if (nAt > m_nGapAt)
            std::move(Pos(m_nGapAt + m_nGapSize), Pos(nAt + m_nGapSize), Pos(m_nGapAt));
        m_nGapAt = nAt;
    }

    void Grow()
    {
        const size_t nExtra = std::max<size_t>(64, m_rows.size());
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(m_nGapAt), nExtra, Row());
        m_nGapSize = nExtra;
    }

    std::vector<Row> m_rows;
    size_t m_nGapAt = 0;
    size_t m_nGapSize = 0;
};

std::unordered_map<HWND, std::unique_ptr<CListStore>>& Stores()
{
    static std::unordered_map<HWND, std::unique_ptr<CListStore>> s_stores;
    return s_stores;
}

CListStore* StoreOf(HWND hList)
{
    if (hList == nullptr)
        return nullptr;
    const auto it = Stores().find(hList);
    return it != Stores().end() ? it->second.get() : nullptr;
}

LRESULT Send(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageW(hWnd, message, wParam, lParam);
}

void HoldRedraw(HWND hList, CListStore& store)
{
    if (!store.m_bRedrawHeld)
        AfxHoldRedraw(hList, &store.m_bRedrawHeld);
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

void CopyText(const std::wstring& strText, LPWSTR pszBuffer, int cchBuffer)
{
    if (pszBuffer == nullptr || cchBuffer <= 0)
        return;
    const size_t nCopy = std::min(strText.size(), static_cast<size_t>(cchBuffer) - 1);
    std::copy_n(strText.data(), nCopy, pszBuffer);
    pszBuffer[nCopy] = L'\0';
}

bool StartsWithNoCase(const std::wstring& strText, const wchar_t* pszPrefix)
{
    for (size_t i = 0; pszPrefix[i] != L'\0'; ++i)
    {
        if (i >= strText.size() || std::towlower(static_cast<wint_t>(strText[i])) !=
                                       std::towlower(static_cast<wint_t>(pszPrefix[i])))
            return false;
    }
    return true;
}

// Type-ahead in the list: the next row from iStart whose first cell starts with the text typed.
int FindRow(CListStore& store, const NMLVFINDITEMW& find)
{
    const LVFINDINFOW& info = find.lvfi;
    if ((info.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || info.psz == nullptr)
        return -1;
    const int nCount = store.Count();
    const bool bWrap = (info.flags & LVFI_WRAP) != 0;
    const int nStart = std::clamp(find.iStart, 0, nCount);
    const int nSteps = bWrap ? nCount : nCount - nStart;
    for (int i = 0; i < nSteps; ++i)
    {
        const int nItem = (nStart + i) % nCount;
        const Row* pRow = store.RowAt(nItem);
        const std::wstring& strFirst = pRow->cells.empty() ? std::wstring() : pRow->cells[0];
        const bool bMatch = (info.flags & LVFI_PARTIAL) != 0
                                ? StartsWithNoCase(strFirst, info.psz)
                                : _wcsicmp(strFirst.c_str(), info.psz) == 0;
        if (bMatch)
            return nItem;
    }
    return -1;
}
} // namespace

void AfxCreateListStore(HWND hList)
{
    Stores()[hList] = std::make_unique<CListStore>();
}

void AfxDestroyListStore(HWND hList)
{
    // The posted end of a hold would find its flag gone.
    AfxReleaseRedraw(hList);
    Stores().erase(hList);
}

BOOL AfxListNotify(const NMHDR* pHeader, LRESULT* pResult)
{
    CListStore* pStore = pHeader != nullptr ? StoreOf(pHeader->hwndFrom) : nullptr;
    if (pStore == nullptr)
        return FALSE;
    switch (pHeader->code)
    {
    case LVN_GETDISPINFOW:
    {
        const LVITEMW& item = reinterpret_cast<const NMLVDISPINFOW*>(pHeader)->item;
        if ((item.mask & LVIF_TEXT) != 0)
        {
            const Row* pRow = pStore->RowAt(item.iItem);
            const auto nCell = static_cast<size_t>(item.iSubItem);
            CopyText(pRow != nullptr && item.iSubItem >= 0 && nCell < pRow->cells.size()
                         ? pRow->cells[nCell]
                         : std::wstring(),
                     item.pszText, item.cchTextMax);
        }
        *pResult = 0;
        return TRUE;
    }
    case LVN_ODFINDITEMW:
        *pResult = FindRow(*pStore, *reinterpret_cast<const NMLVFINDITEMW*>(pHeader));
        return TRUE;
    case LVN_ITEMCHANGED:
    {
        // A row selected above the known unselected ones, by the user or by code.
        const auto& change = *reinterpret_cast<const NMLISTVIEW*>(pHeader);
        if ((change.uChanged & LVIF_STATE) != 0 && (change.uNewState & LVIS_SELECTED) != 0 &&
            (change.uOldState & LVIS_SELECTED) == 0)
            pStore->m_nUnselectedAbove =
                std::min(pStore->m_nUnselectedAbove, std::max(change.iItem, 0));
        return FALSE;
    }
    case LVN_ODSTATECHANGED:
    {
        const auto& change = *reinterpret_cast<const NMLVODSTATECHANGE*>(pHeader);
        if ((change.uNewState & LVIS_SELECTED) != 0)
            pStore->m_nUnselectedAbove =
                std::min(pStore->m_nUnselectedAbove, std::max(change.iFrom, 0));
        return FALSE;
    }
    default:
        return FALSE;
    }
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
    const CListStore* pStore = StoreOf(m_hWnd);
    return pStore != nullptr ? pStore->Count() : 0;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    CListStore* pStore = StoreOf(m_hWnd);
    if (pStore == nullptr || nItem < 0)
        return -1;
    const int nCount = pStore->Count();
    nItem = std::min(nItem, nCount);
    Row row;
    row.cells.emplace_back(lpszItem != nullptr ? lpszItem : L"");
    pStore->Insert(nItem, std::move(row));
    HoldRedraw(m_hWnd, *pStore);
    Send(m_hWnd, LVM_SETITEMCOUNT, static_cast<WPARAM>(nCount + 1),
         LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    if (pStore->m_nUnselectedAbove >= nCount)
    {
        // Nothing is selected, so nothing has to move down with the rows.
        pStore->m_nUnselectedAbove = nCount + 1;
        return nItem;
    }
    // An owner-data list view keeps its selection by index: move it down with the rows.
    std::vector<int> selected;
    for (int nRow = static_cast<int>(Send(
             m_hWnd, LVM_GETNEXTITEM,
             static_cast<WPARAM>(std::max(nItem, pStore->m_nUnselectedAbove) - 1), LVNI_SELECTED));
         nRow >= 0 && nRow < nCount;
         nRow = static_cast<int>(
             Send(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(nRow), LVNI_SELECTED)))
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
    CListStore* pStore = StoreOf(m_hWnd);
    Row* pRow = pStore != nullptr ? pStore->RowAt(nItem) : nullptr;
    if (pRow == nullptr || nSubItem < 0)
        return FALSE;
    const auto nCell = static_cast<size_t>(nSubItem);
    if (nCell >= pRow->cells.size())
        pRow->cells.resize(nCell + 1);
    pRow->cells[nCell] = lpszText != nullptr ? lpszText : L"";
    if (!pStore->m_bRedrawHeld)
        Send(m_hWnd, LVM_REDRAWITEMS, static_cast<WPARAM>(nItem), nItem);
    return TRUE;
}

std::wstring CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    CListStore* pStore = StoreOf(m_hWnd);
    const Row* pRow = pStore != nullptr ? pStore->RowAt(nItem) : nullptr;
    if (pRow == nullptr || nSubItem < 0 || static_cast<size_t>(nSubItem) >= pRow->cells.size())
        return {};
    return pRow->cells[static_cast<size_t>(nSubItem)];
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    CListStore* pStore = StoreOf(m_hWnd);
    Row* pRow = pStore != nullptr ? pStore->RowAt(nItem) : nullptr;
    if (pRow == nullptr)
        return FALSE;
    pRow->dwData = dwData;
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    CListStore* pStore = StoreOf(m_hWnd);
    const Row* pRow = pStore != nullptr ? pStore->RowAt(nItem) : nullptr;
    return pRow != nullptr ? pRow->dwData : 0;
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    CListStore* pStore = StoreOf(m_hWnd);
    if (pStore == nullptr || pStore->RowAt(nItem) == nullptr)
        return FALSE;
    pStore->Erase(nItem);
    HoldRedraw(m_hWnd, *pStore);
    // In owner-data mode the list view moves the selection of the rows below up with them.
    Send(m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(nItem));
    if (nItem < pStore->m_nUnselectedAbove)
        --pStore->m_nUnselectedAbove;
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    CListStore* pStore = StoreOf(m_hWnd);
    if (pStore == nullptr)
        return FALSE;
    pStore->Clear();
    HoldRedraw(m_hWnd, *pStore);
    Send(m_hWnd, LVM_DELETEALLITEMS);
    pStore->m_nUnselectedAbove = 0;
    return TRUE;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    CListStore* pStore = StoreOf(m_hWnd);
    if (pStore == nullptr)
        return -1;
    const int nCount = pStore->Count();
    nItem = std::max(nItem, -1);
    if (nFlags == LVNI_ALL)
        return nItem + 1 < nCount ? nItem + 1 : -1;
    if (nFlags != LVNI_SELECTED)
        return static_cast<int>(
            Send(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), static_cast<LPARAM>(nFlags)));
    const int nStart = std::max(nItem, pStore->m_nUnselectedAbove - 1);
    const int nFound = nStart + 1 < nCount
                           ? static_cast<int>(Send(m_hWnd, LVM_GETNEXTITEM,
                                                   static_cast<WPARAM>(nStart), LVNI_SELECTED))
                           : -1;
    if (nStart < pStore->m_nUnselectedAbove)
        pStore->m_nUnselectedAbove = nFound >= 0 ? nFound : nCount;
    return nFound;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nStateMask)
{
    CListStore* pStore = StoreOf(m_hWnd);
    if (pStore == nullptr || nItem < -1 || nItem >= pStore->Count())
        return FALSE;
    // The list view repaints every row it changes, one by one, and -1 changes them all.
    HoldRedraw(m_hWnd, *pStore);
    const BOOL bSet = SetState(m_hWnd, nItem, nState, nStateMask);
    if ((nStateMask & LVIS_SELECTED) != 0)
    {
        // Lowering the mark is always safe; raising it only once every row is unselected.
        if ((nState & LVIS_SELECTED) != 0)
            pStore->m_nUnselectedAbove = std::min(pStore->m_nUnselectedAbove, std::max(nItem, 0));
        else if (nItem == -1 && bSet)
            pStore->m_nUnselectedAbove = pStore->Count();
    }
    return bSet;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    const CListStore* pStore = StoreOf(m_hWnd);
    if (pStore == nullptr || nItem < 0 || nItem >= pStore->Count())
        return 0;
    return static_cast<UINT>(Send(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask));
}

UINT CListCtrl::GetSelectedCount() const
{
    if (StoreOf(m_hWnd) == nullptr)
        return 0;
    return static_cast<UINT>(Send(m_hWnd, LVM_GETSELECTEDCOUNT));
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    const CListStore* pStore = StoreOf(m_hWnd);
    if (pStore == nullptr || nItem < 0 || nItem >= pStore->Count())
        return FALSE;
    return Send(m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK) ? TRUE : FALSE;
}
