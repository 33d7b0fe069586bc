// Control wrappers of the desktop layer. A wrapper is attached to a control of a dialog with
// SubclassDlgItem; while it is not attached its operations do nothing and report failure.
//
// CComboBox is a drop-down list of strings that keeps the order of insertion; filling it costs
// time in proportion to the number of strings. CListCtrl is a report view whose rows carry
// 64-bit item data; rows can be inserted at any index. A rebuild (DeleteAllItems, then a run of
// insertions) and a run of DeleteItem reach the view in one step once the handler that
// made them returns, on every system, so both cost time in proportion to their rows; until then
// the wrapper answers for the rows and their selection as they will be shown.
#pragma once

#include "platform/Wnd.h"

#include <functional>
#include <string>

class CMapListItems;

class CComboBox : public CWnd
{
public:
    int GetCount() const;
    // The selected index, CB_ERR (-1) when nothing is selected.
    int GetCurSel() const;
    // Selects an item without notifying the parent; -1 clears the selection. CB_ERR when the
    // index names no item.
    int SetCurSel(int nSelect);
    // Appends a string; returns its index. The second form spares a long fill the search for
    // the terminator and keeps the whole string, zero characters included.
    int AddString(LPCTSTR lpszString);
    int AddString(const std::wstring& strString);
    void ResetContent();
    // Reserves room for nItems strings ahead of a long run of AddString.
    int InitStorage(int nItems, UINT nBytes);
    // The length of an item's text, CB_ERR when the index names no item.
    int GetLBTextLen(int nIndex) const;
    // An item's text; throws std::invalid_argument when the index names no item.
    void GetLBText(int nIndex, std::wstring& rString) const;
    // The items as the list keeps them, null when not attached. Another thread may read them
    // while nothing adds to the list or empties it.
    const CMapListItems* GetItems() const;
};

class CEdit : public CWnd
{
public:
    // Selects characters [nStartChar, nEndChar) of the text; (0, -1) selects all of it.
    void SetSel(int nStartChar, int nEndChar);
};

// How screen readers treat a new text of a label, as UI Automation's LiveSetting names it: Off
// says nothing unless asked, Polite speaks it once the reader is quiet, Assertive at once.
enum class LiveSetting
{
    Off = 0,
    Polite = 1,
    Assertive = 2,
};

class CStatic : public CWnd
{
public:
    // Makes the label a live region: from now on every text SetWindowText gives it is announced
    // to screen readers as the setting says, wherever the keyboard focus is.
    void SetLiveSetting(LiveSetting setting);
};

// Writes the text of one cell of a virtual list into strText.
using ListCellSource = std::function<void(int nItem, int nSubItem, std::wstring& strText)>;

class CListCtrl : public CWnd
{
public:
    // Makes the list virtual: it keeps no rows, and asks source for the cells it shows. A
    // virtual list's rows come and go only through SetItemCountEx.
    void SetCellSource(ListCellSource source);
    // A virtual list's row count; its rows are new, none selected, and it shows its top.
    BOOL SetItemCountEx(int iCount);
    // How many whole rows the list shows at once; at least 1.
    int GetCountPerPage() const;

    DWORD SetExtendedStyle(DWORD dwNewStyle);
    DWORD GetExtendedStyle() const;

    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT,
                     int nWidth = -1, int nSubItem = -1);
    int GetColumnCount() const;
    std::wstring GetColumnHeading(int nCol) const;
    int GetColumnWidth(int nCol) const;

    int GetItemCount() const;
    // Inserts a row before nItem (at the end when nItem is past it) with its first cell; returns
    // the new row's index, -1 on failure.
    int InsertItem(int nItem, LPCTSTR lpszItem);
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    std::wstring GetItemText(int nItem, int nSubItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    // Removes one row; the rows below move up and keep their selection.
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();

    // The next row after nItem (-1: from the top) that has the flags: LVNI_ALL or LVNI_SELECTED.
    int GetNextItem(int nItem, int nFlags) const;
    // Sets the LVIS_SELECTED state of one row, or of every row when nItem is -1.
    BOOL SetItemState(int nItem, UINT nState, UINT nStateMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    UINT GetSelectedCount() const;
    // Scrolls so that the row is in view.
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
};
