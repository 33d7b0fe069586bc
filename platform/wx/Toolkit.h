// The layer's side of the windows: the toolkit classes behind dialogs and controls, and the record
// that ties each toolkit window to the C++ object attached to it. Only the layer includes this.
#pragma once

#include "platform/Backend.h"
#include "platform/Controls.h"
#include "platform/ListRowStore.h"
#include "platform/MapListItems.h"

#include <wx/combo.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/iconbndl.h>
#include <wx/vlbox.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CDialogWindow;

struct AfxWindow
{
    enum class Kind
    {
        Dialog,
        Button,
        GroupBox,
        ComboBox,
        ListView,
        VirtualList, // a list view whose rows a source gives as they are shown
        Edit,
        Static,
    };

    AfxWindow(wxWindow* pWindowIn, Kind kindIn, int nIDIn)
        : pWindow(pWindowIn), kind(kindIn), nID(nIDIn)
    {
    }
    ~AfxWindow();
    AfxWindow(const AfxWindow&) = delete;
    AfxWindow& operator=(const AfxWindow&) = delete;

    // The object to route messages to: the attached one, else the stand-in.
    CWnd* Object();

    wxWindow* pWindow;
    Kind kind;
    int nID;
    CWnd* pWrapper = nullptr;
    std::unique_ptr<CWnd> pStandIn;
    bool bDefaultPaint = false;
};

struct AfxIcon
{
    wxIconBundle bundle;
};

struct AfxDC
{
    wxDC* pDC = nullptr;
    std::unique_ptr<wxDC> pOwned;
};

// The record of a toolkit window, null for a window the layer did not create.
AfxWindow* AfxFindWindow(const wxWindow* pWindow);
void AfxRegisterWindow(AfxWindow* pRecord);

// A modal or modeless dialog built from a template.
class CDialogWindow : public wxDialog
{
public:
    explicit CDialogWindow(CDialog* pOwner);
    ~CDialogWindow() override;

    bool Build(const DialogTemplate& dialogTemplate, wxWindow* pParent);
    AfxWindow* Self() { return &m_self; }
    AfxWindow* FindChild(int nID);
    const std::vector<std::unique_ptr<AfxWindow>>& Children() const { return m_children; }
    void FocusFirstTabStop();
    // Cuts the tie to the C++ object before the window goes away.
    void Detach();
    bool IsRunningModal() const { return m_bModal; }
    // Whether one of its handlers is running now.
    bool IsDispatching() const { return m_nDispatching > 0; }
    // Hides the window and deletes it once its handlers have returned: a modeless dialog that
    // closes itself from one of them.
    void Retire();
    int RunModal();
    int GetEndResult() const { return m_nEndResult; }
    void EndWith(int nResult);

    // The dialog that has the focus, else the most recently built one that still stands; message
    // boxes are owned by it.
    static CDialogWindow* Active();

private:
    void Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    // Runs what is queued, then this: notifications reach the owner in the order of their input.
    void DispatchInOrder(UINT message, WPARAM wParam);
    void ScheduleQueued();
    void RunQueued();
    // The enabled button whose label marks this key as its mnemonic, or null.
    AfxWindow* MnemonicButton(int nKeyCode);
    // The control after the label whose mnemonic the key is, which takes the focus.
    AfxWindow* MnemonicLabelTarget(int nKeyCode);
    void OnButton(wxCommandEvent& event);
    void OnComboBox(wxCommandEvent& event);
    void OnText(wxCommandEvent& event);
    void OnItemActivated(wxDataViewEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnPaintEvent(wxPaintEvent& event);
    bool AnyPopupShown() const;

    CDialog* m_pOwner;
    AfxWindow m_self;
    std::vector<std::unique_ptr<AfxWindow>> m_children;
    bool m_bModal = false;
    int m_nEndResult = IDCANCEL;
    // Clicks that came from no input event of the display (assistive technology), waiting for
    // the message loop.
    std::deque<std::pair<UINT, WPARAM>> m_queued;
    bool m_bQueueScheduled = false;
    int m_nDispatching = 0;
};

// A drop-down list: the strings live here and the popup draws only the rows in view.
class CMapComboBox : public wxComboCtrl
{
public:
    CMapComboBox(wxWindow* pParent, int nID, const wxPoint& pos, int nWidth, int nDropHeight,
                 const wxString& strAccessibleName);
    ~CMapComboBox() override;

    int GetCount() const { return m_items.GetCount(); }
    int GetCurSel() const { return m_nCurSel; }
    int SetCurSel(int nSelect);
    int AddString(const std::wstring& strItem);
    void ResetContent();
    void Reserve(int nItems) { m_items.Reserve(nItems); }
    std::wstring ItemText(int nIndex) const;
    // In characters, as ItemText(nIndex).size() but without converting the text.
    int ItemLength(int nIndex) const { return m_items.Length(nIndex); }
    // The text as it is kept.
    std::string_view ItemUtf8(int nIndex) const { return m_items.Utf8(nIndex); }
    const CMapListItems& Items() const { return m_items; }
    wxString CurrentText() const;

    // Selection by the user: moves the selection and, when it changed or bAlways, tells the
    // parent with a wxEVT_COMBOBOX event.
    void SelectByUser(int nIndex, bool bAlways);
    void HandleKey(wxKeyEvent& event);
    void HandleChar(wxKeyEvent& event);
    int RowHeight() const;
    int PageRows() const;

private:
    void SelectionChanged(int nPrevious);

    CMapListItems m_items;
    wxComboPopup* m_pPopup = nullptr;
    int m_nCurSel = -1;
    int m_nDropHeight;
    wxString m_strAccessibleName;
    CMapListTypeAhead m_typeAhead;
};

class CListHeader;

// A list view drawn by the layer: it draws the rows in view and asks the source for their cells
// only, so a count of a million costs what a count of ten does. The headings are a header control
// just above it, in the rectangle the dialog gave the list. A list made with owner data is one;
// a report list is one with rows of its own and a choice of many rows.
class CVirtualListView : public wxVListBox
{
public:
    CVirtualListView(wxWindow* pParent, int nID, const wxPoint& pos, const wxSize& size,
                     DWORD dwStyle, const wxString& strAccessibleName, bool bMultiple = false);
    ~CVirtualListView() override;

    void SetExtendedStyle(DWORD dwStyle);
    DWORD GetExtendedStyle() const { return m_dwExStyle; }
    int InsertTextColumn(int nCol, const std::wstring& strHeading, int nWidth);
    int ColumnCount() const;
    std::wstring ColumnHeading(int nCol) const;
    int ColumnWidth(int nCol) const;

    int Count() const { return static_cast<int>(GetItemCount()); }
    void SetCellSource(ListCellSource source) { m_source = std::move(source); }
    void SetCount(int nCount);
    std::wstring CellText(int nItem, int nSubItem) const;
    int CountPerPage() const;
    bool Select(int nItem, bool bSelected);
    bool EnsureRowVisible(int nItem);
    bool Show(bool bShow = true) override;

    // A list of many choices keeps them itself: the toolkit's store of them looks each row up
    // in a list of the chosen ones, which costs the square of a large choice.
    bool IsMultiple() const { return m_bMultiple; }
    // The rows chosen, top to bottom, in either kind of choice.
    bool IsRowChosen(int nItem) const;
    std::vector<int> ChosenRows() const;
    int ChosenCount() const;
    // The row with the focus mark, -1 for none.
    int CursorRow() const;
    // Where a cell is drawn, in the list's client pixels; empty when its row is out of view.
    wxRect CellRect(int nItem, int nCol) const;
    int HeaderHeight() const;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t) const override { return m_nRowHeight; }
    // In a list of many choices: a new count of rows, none chosen; rows chosen or not, one, a run
    // of them (nFirst to nLast) or every row.
    void ResetRows(int nCount);
    void ChooseRow(int nItem, bool bChosen);
    void ChooseRun(int nFirst, int nLast, bool bChosen);
    void ChooseAll(bool bChosen);
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    // The row with the focus mark, without changing which rows are chosen.
    void PlaceCursor(int nItem);
    // Rows chosen by the user, or by the layer on the user's behalf.
    virtual void ChoiceChanged();

private:
    void OnKeyDown(wxKeyEvent& event);
    // The keys and clicks of a list of many choices, as the system's list view takes them.
    bool HandleMultipleKey(wxKeyEvent& event);
    void OnMultipleLeftDown(wxMouseEvent& event);
    void Activate();

    CListHeader* m_pHeader;
    ListCellSource m_source;
    mutable std::wstring m_strCell; // the room a cell's text is made in
    int m_nRowHeight;
    DWORD m_dwExStyle = 0;
    bool m_bMultiple;
    std::vector<unsigned char> m_chosen; // a list of many choices: one mark a row
    int m_nChosen = 0;
    int m_nCursor = -1; // the row with the focus mark, in a list of many choices
    int m_nAnchor = -1; // where a choice made with Shift starts
};

// A report list: the rows live here, the layer draws those in view. Changes made inside one
// handler reach the view together once it returns, so deleting or inserting many rows costs time
// in proportion to the rows; until then the row store keeps the selection of its rows itself.
class CReportListView : public CVirtualListView
{
public:
    CReportListView(wxWindow* pParent, int nID, const wxPoint& pos, const wxSize& size,
                    DWORD dwStyle, const wxString& strAccessibleName);
    ~CReportListView() override;

    int InsertTextColumn(int nCol, const std::wstring& strHeading, int nWidth, int nSubItem);
    wxSize ClientSize() const;

    int GetItemCount() const { return m_rows.Count(); }
    int InsertItem(int nItem, std::wstring_view strText);
    bool SetItemText(int nItem, int nSubItem, std::wstring_view strText);
    const ListRowStore& Rows() const { return m_rows; }
    bool SetItemData(int nItem, DWORD_PTR dwData);
    bool DeleteItem(int nItem);
    void DeleteAllItems();
    int GetNextItem(int nItem, int nFlags);
    bool SetSelected(int nItem, bool bSelected);
    bool IsRowSelected(int nItem);
    int SelectedCount();
    bool EnsureRowVisible(int nItem);
    // Tells the view about rows changed since it last heard, if any.
    void Flush();

protected:
    void ChoiceChanged() override;

private:
    // From here on changes wait for Flush; the view's selection is copied into the rows.
    void HoldChanges();
    void ScheduleFlush();

    ListRowStore m_rows;
    std::vector<int> m_subItems; // the cell each column shows
    wxSize m_frame;              // the border around the rows, both sides
    bool m_bFlushScheduled = false;
};

// The move a key makes in a list with one choice, as the system's list view makes it; Left and
// Right move too where bSideways (a closed drop-down list). False for any other key.
bool AfxMapListKeyOf(int nKeyCode, bool bSideways, MapListKey& key);

// Accessible names, roles and values for controls drawn by the layer.
enum class AccessibleRole
{
    ComboBox,
    Text, // a text field: its own accessible object, named
};
// A virtual list's accessible object: a table whose cells are made only when a reader asks.
void AfxAccessibleDescribeList(CVirtualListView* pList, const wxString& strName);
// The rows changed: cells made for readers before name nothing any more.
void AfxAccessibleListChanged(CVirtualListView* pList);
// The selected row of a virtual list changed.
void AfxAccessibleListSelectionChanged(CVirtualListView* pList);
// The virtual list goes away; its accessible object may outlive it and answers nothing more.
void AfxAccessibleListDetach(CVirtualListView* pList);
void AfxAccessibleDescribe(wxWindow* pWindow, const wxString& strName, AccessibleRole role);
// A label's accessible object says it is a live region, whose changes readers announce.
void AfxAccessibleSetLive(wxWindow* pWindow, LiveSetting setting);
// A map list's accessible object announces the map now chosen (nPrevious the one before).
void AfxAccessibleSelectionChanged(CMapComboBox* pCombo, int nPrevious);
// The names of a map list changed: items made for readers before name nothing any more.
void AfxAccessibleItemsChanged(CMapComboBox* pCombo);
// The map list goes away; its accessible object may outlive it and answers nothing more.
void AfxAccessibleDetach(CMapComboBox* pCombo);
// Whether the toolkit is handling a key or pointer event from the display right now.
bool AfxHandlingUserInput();
// Handles what the toolkit's main loop has ready, without waiting.
void AfxIterateToolkit();
// Presses a key (a VK_ code or a letter) with modifiers through the display server.
bool AfxSendKeyThroughDisplay(UINT nKey, UINT nModifiers);

// Hands a key pressed in a dialog to its PreTranslateMessage; true when the key was taken.
bool AfxPreTranslateKey(CWnd* pDialog, wxKeyEvent& event);

// Frees the layer's toolkit resources before the toolkit closes.
void AfxFreeResources();
