/*
 * Draws lists with headings, whose rows come from a callback or from a row store, and puts the
 * system-style list calls on top of them. The callback list draws just the rows in view and keeps
 * its choice either as the base's single selection or as a mark for each row. The report list
 * gathers insertions and deletions in its store and tells the view once, from a deferred call.
 * While such a batch is held, questions about the selection go to the store, otherwise to the
 * view. The control class at the end picks the kind of list by its window's tag.
 */
#include "platform/wx/Toolkit.h"

#include <wx/dcclient.h>
#include <wx/headerctrl.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// CVirtualListView

// The headings above a virtual list; dragging a heading's edge gives its column the new width.
class CListHeader : public wxHeaderCtrl
{
public:
    // The callback runs at each step of a drag as well as at its end, so it should be cheap.
    CListHeader(wxWindow* pParent, const wxPoint& pos, int nWidth, std::function<void()> onResized)
        : wxHeaderCtrl(pParent, wxID_ANY, pos, wxSize(nWidth, -1), 0),
          m_onResized(std::move(onResized))
    {
        // Both events share one handler, so the rows follow the edge while it is dragged and not
        // just when it is let go.
        Bind(wxEVT_HEADER_RESIZING, &CListHeader::OnResizing, this);
        Bind(wxEVT_HEADER_END_RESIZE, &CListHeader::OnResizing, this);
    }

    void Insert(unsigned int nCol, const wxHeaderColumnSimple& column)
    {
        // The vector grows before the count is announced, because the base class calls GetColumn
        // for the columns it has been told of. nCol must not exceed the present number of columns.
        m_columns.insert(m_columns.begin() + nCol, column);
        SetColumnCount(static_cast<unsigned>(m_columns.size()));
    }

    // The reference points into the vector, so it holds only until the next Insert.
    const wxHeaderColumn& GetColumn(unsigned int nCol) const override { return m_columns[nCol]; }

private:
    void OnResizing(wxHeaderCtrlEvent& event)
    {
        // A column of -1 turns into a very large unsigned number and fails the range test below.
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

// Makes the headings and the rows as two sibling windows that share the rectangle asked for. With
// a height of 200 and headings 24 high, the rows start 24 lower and are 176 high. The headings
// come first, since the list's own height depends on theirs and DoSetSize moves them.
CVirtualListView::CVirtualListView(wxWindow* pParent, int nID, const wxPoint& pos,
                                   const wxSize& size, DWORD dwStyle,
                                   const wxString& strAccessibleName, bool bMultiple)
    : m_nRowHeight(pParent->GetCharHeight() + pParent->FromDIP(4)), m_bMultiple(bMultiple)
{
    m_pHeader = new CListHeader(pParent, pos, size.x, [this] { Refresh(); });
    // The headings take at most half the height, so a very low list still has room for rows.
    const int nHeader = std::min(m_pHeader->GetBestSize().y, size.y / 2);
    m_pHeader->SetSize(size.x, nHeader);
    Create(pParent, nID, wxPoint(pos.x, pos.y + nHeader),
           wxSize(size.x, std::max(0, size.y - nHeader)),
           (dwStyle & WS_BORDER) != 0 ? wxBORDER_THEME : wxBORDER_NONE);
    SetFont(pParent->GetFont());
    Bind(wxEVT_KEY_DOWN, &CVirtualListView::OnKeyDown, this);
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ChoiceChanged(); });
    Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Activate(); });
    if (m_bMultiple)
    {
        // Handlers bound here run before the base class's own, and this one does not skip the
        // event, so the base never applies its single selection to the click.
        Bind(wxEVT_LEFT_DOWN, &CVirtualListView::OnMultipleLeftDown, this);
        // The second click of a double click chooses as a click does, then opens the row.
        Bind(wxEVT_LEFT_DCLICK,
             [this](wxMouseEvent& event)
             {
                 // The row is opened only if the click landed on the one that now has the focus
                 // mark; a double click below the last row leaves the mark elsewhere and opens
                 // nothing.
                 OnMultipleLeftDown(event);
                 if (!event.HasAnyModifiers() && m_nCursor >= 0 &&
                     m_nCursor == VirtualHitTest(event.GetPosition().y))
                     Activate();
             });
    }
    AfxAccessibleDescribeList(this, strAccessibleName);
}

CVirtualListView::~CVirtualListView()
{
    // Undoes the description made in the constructor, while the window still exists.
    AfxAccessibleListDetach(this);
}

// Replaces the whole style without a mask. The repaint is needed because the grid lines are drawn
// from this value.
void CVirtualListView::SetExtendedStyle(DWORD dwStyle)
{
    m_dwExStyle = dwStyle;
    Refresh();
}

int CVirtualListView::HeaderHeight() const
{
    return m_pHeader->GetSize().y;
}

void CVirtualListView::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    // The base goes first, so that GetRect below gives the new place. With rows at y 124 and
    // headings 24 high, the headings land at y 100.
    wxVListBox::DoSetSize(x, y, width, height, sizeFlags);
    // The headings stay just above the rows, as wide as they are.
    const wxRect rect = GetRect();
    m_pHeader->SetSize(rect.x, rect.y - m_pHeader->GetSize().y, rect.width, wxDefaultCoord);
}

void CVirtualListView::ChoiceChanged()
{
    AfxAccessibleListSelectionChanged(this);
}

// A multiple list looks at its own marks, a single one at the base's selection. The size of the
// marks is tested as well as the count, because the two are set separately.
bool CVirtualListView::IsRowChosen(int nItem) const
{
    if (nItem < 0 || nItem >= Count())
        return false;
    if (m_bMultiple)
        return static_cast<size_t>(nItem) < m_chosen.size() && m_chosen[static_cast<size_t>(nItem)];
    return IsSelected(static_cast<size_t>(nItem));
}

// Returns the chosen rows in ascending order, which the folding into runs in HoldChanges relies
// on.
std::vector<int> CVirtualListView::ChosenRows() const
{
    std::vector<int> rows;
    if (!m_bMultiple)
    {
        if (GetSelection() != wxNOT_FOUND)
            rows.push_back(GetSelection());
        return rows;
    }
    rows.reserve(static_cast<size_t>(m_nChosen));
    // The scan ends as soon as m_nChosen rows are found: with rows 3 and 7 chosen out of many, it
    // stops after row 7. This holds only while m_nChosen equals the number of marks set.
    for (size_t nRow = 0; nRow < m_chosen.size() && rows.size() < static_cast<size_t>(m_nChosen);
         ++nRow)
        if (m_chosen[nRow])
            rows.push_back(static_cast<int>(nRow));
    return rows;
}

int CVirtualListView::ChosenCount() const
{
    if (m_bMultiple)
        return m_nChosen;
    return GetSelection() != wxNOT_FOUND ? 1 : 0;
}

// In a single list the selected row and the row with the focus mark are the same.
int CVirtualListView::CursorRow() const
{
    return m_bMultiple ? m_nCursor : GetSelection();
}

// Moves the focus mark without touching the marks of chosen rows. A row past the end takes the
// mark away. The base's current row and m_nCursor are set together, since the base and the drawing
// here each use their own.
void CVirtualListView::PlaceCursor(int nItem)
{
    if (nItem >= Count())
        nItem = -1;
    DoSetCurrent(nItem);
    m_nCursor = nItem;
}

// Starts over with nCount unchosen rows. The focus mark and the anchor survive if their row still
// exists: with the mark on row 9 and a new count of 5 it becomes -1. The marks are sized before
// the base hears of the new count.
void CVirtualListView::ResetRows(int nCount)
{
    nCount = std::max(nCount, 0);
    m_chosen.assign(static_cast<size_t>(nCount), 0);
    m_nChosen = 0;
    if (m_nCursor >= nCount)
        m_nCursor = -1;
    if (m_nAnchor >= nCount)
        m_nAnchor = -1;
    SetItemCount(static_cast<size_t>(nCount));
}

// Changes one mark and keeps m_nChosen in step. A row already in the wanted state returns early,
// so it is neither counted twice nor repainted. The caller reports the change through
// ChoiceChanged.
void CVirtualListView::ChooseRow(int nItem, bool bChosen)
{
    if (nItem < 0 || static_cast<size_t>(nItem) >= m_chosen.size())
        return;
    unsigned char& mark = m_chosen[static_cast<size_t>(nItem)];
    if ((mark != 0) == bChosen)
        return;
    mark = bChosen ? 1 : 0;
    m_nChosen += bChosen ? 1 : -1;
    RefreshRow(static_cast<size_t>(nItem));
}

// Both ends are included and clipped to the rows there are, so an empty list gives an empty loop.
// Only marks that really change are counted: choosing rows 2 to 5 with row 3 already chosen adds
// 3.
void CVirtualListView::ChooseRun(int nFirst, int nLast, bool bChosen)
{
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, static_cast<int>(m_chosen.size()) - 1);
    for (int nRow = nFirst; nRow <= nLast; ++nRow)
    {
        unsigned char& mark = m_chosen[static_cast<size_t>(nRow)];
        if ((mark != 0) != bChosen)
        {
            mark = bChosen ? 1 : 0;
            m_nChosen += bChosen ? 1 : -1;
        }
    }
    // One repaint covers the run, instead of one for each row.
    if (nFirst <= nLast)
        RefreshRows(static_cast<size_t>(nFirst), static_cast<size_t>(nLast));
}

void CVirtualListView::ChooseAll(bool bChosen)
{
    std::fill(m_chosen.begin(), m_chosen.end(), bChosen ? 1 : 0);
    m_nChosen = bChosen ? static_cast<int>(m_chosen.size()) : 0;
    Refresh();
}

// Finds a cell by adding up the widths of the columns before it: with widths 80, 120 and 60,
// column 2 starts 200 right of the row's edge and is 60 wide. A row out of view has an empty
// rectangle, which is returned as it is.
wxRect CVirtualListView::CellRect(int nItem, int nCol) const
{
    if (nItem < 0 || nItem >= Count() || nCol < 0 || nCol >= ColumnCount())
        return wxRect();
    wxRect rect = GetItemRect(static_cast<size_t>(nItem));
    if (rect.IsEmpty())
        return rect;
    for (int i = 0; i < nCol; ++i)
        rect.x += ColumnWidth(i);
    rect.width = ColumnWidth(nCol);
    return rect;
}

// Returns the place the column really got: with three columns, asking for 10 gives 3. A negative
// place is refused with -1, and a negative width means the default of 80 scaled units.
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

// Gives an empty text if no source is set or the cell is out of range, so the source is not asked
// for rows beyond the count.
std::wstring CVirtualListView::CellText(int nItem, int nSubItem) const
{
    std::wstring strText;
    if (m_source && nItem >= 0 && nItem < Count() && nSubItem >= 0)
        m_source(nItem, nSubItem, strText);
    return strText;
}

// Counts whole rows: a height of 205 with rows of 20 gives 10. The result is at least 1, so paging
// moves even in a very low list.
int CVirtualListView::CountPerPage() const
{
    return std::max(1, GetClientSize().y / std::max(1, m_nRowHeight));
}

// Row -1 clears the selection whatever bSelected says. Taking the selection from a row that does
// not have it changes nothing and still succeeds.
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
    // Setting the selection from code raises no list box event, so the accessibility layer is told
    // here.
    AfxAccessibleListSelectionChanged(this);
    return true;
}

bool CVirtualListView::EnsureRowVisible(int nItem)
{
    if (nItem < 0 || nItem >= Count())
        return false;
    // The last row in view may be cut off at the bottom, so it is treated as not yet visible. With
    // rows 10 to 19 showing, 9 to a page, asking for row 19 scrolls to 19 - 9 + 1 = 11, which
    // brings it in whole.
    if (!IsVisible(static_cast<size_t>(nItem)) ||
        static_cast<size_t>(nItem) + 1 >= GetVisibleRowsEnd())
    {
        // A row above the view becomes the first one shown; a row below it becomes the last whole
        // one.
        if (static_cast<size_t>(nItem) < GetVisibleRowsBegin())
            ScrollToRow(static_cast<size_t>(nItem));
        else
            ScrollToRow(static_cast<size_t>(std::max(0, nItem - CountPerPage() + 1)));
    }
    return true;
}

bool CVirtualListView::Show(bool bShow)
{
    // The headings are a sibling and not a child of the list, so hiding the list alone would leave
    // them standing.
    m_pHeader->Show(bShow);
    return wxVListBox::Show(bShow);
}

// Draws one row cell by cell, each clipped to its column so that a long text does not run into the
// next.
void CVirtualListView::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    dc.SetTextForeground(IsRowChosen(static_cast<int>(n))
                             ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                             : GetForegroundColour());
    const int nPad = FromDIP(4);
    int x = rect.x;
    for (int nCol = 0; nCol < ColumnCount(); ++nCol)
    {
        const int nWidth = ColumnWidth(nCol);
        // The source is called directly with a kept string rather than through CellText, so its
        // memory is used again from cell to cell. Clearing it first keeps a cell the source leaves
        // alone from showing its neighbour's text.
        m_strCell.clear();
        if (m_source)
            m_source(static_cast<int>(n), nCol, m_strCell);
        // A column of 80 with a padding of 4 leaves 72 for the text; a column narrower than its
        // padding leaves 0 and not a negative width.
        const wxRect cell(x + nPad, rect.y, std::max(0, nWidth - 2 * nPad), rect.height);
        wxDCClipper clip(dc, cell);
        dc.DrawText(wxString(m_strCell.data(), m_strCell.size()), cell.x,
                    rect.y + (rect.height - dc.GetCharHeight()) / 2);
        x += nWidth;
    }
    if ((m_dwExStyle & LVS_EX_GRIDLINES) != 0)
    {
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        const int nBottom = rect.y + rect.height - 1;
        dc.DrawLine(rect.x, nBottom, rect.x + rect.width, nBottom);
        for (int nCol = 0, xLine = rect.x; nCol < ColumnCount(); ++nCol)
        {
            // The line takes the last pixel inside its column: widths of 80 and 120 put lines at
            // 79 and 199 from the left edge.
            xLine += ColumnWidth(nCol);
            dc.DrawLine(xLine - 1, rect.y, xLine - 1, rect.y + rect.height);
        }
    }
}

void CVirtualListView::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const
{
    // The base knows of one selected row at most, so it can paint a single list; a multiple list
    // has its marks painted below.
    if (!m_bMultiple)
    {
        wxVListBox::OnDrawBackground(dc, rect, n);
        return;
    }
    const bool bChosen = IsRowChosen(static_cast<int>(n));
    const bool bCursor = static_cast<int>(n) == m_nCursor;
    // A row that is neither chosen nor under the focus mark needs nothing beyond the window's own
    // background.
    if (!bChosen && !bCursor)
        return;
    int nFlags = 0;
    if (bChosen)
        nFlags |= wxCONTROL_SELECTED;
    if (bCursor)
        nFlags |= wxCONTROL_CURRENT;
    if (HasFocus())
        nFlags |= wxCONTROL_FOCUSED;
    wxRendererNative::Get().DrawItemSelectionRect(const_cast<CVirtualListView*>(this), dc, rect,
                                                  nFlags);
}

// Returns true if the key was used up, even when it had nothing to do, and false if the caller
// must pass it on. Modifiers other than Ctrl and Shift are left to others, so that Alt
// combinations still reach the dialog.
bool CVirtualListView::HandleMultipleKey(wxKeyEvent& event)
{
    const int nKeyCode = event.GetKeyCode();
    const int nModifiers = event.GetModifiers();
    if (nModifiers != wxMOD_NONE && nModifiers != wxMOD_SHIFT && nModifiers != wxMOD_CONTROL &&
        nModifiers != (wxMOD_CONTROL | wxMOD_SHIFT))
        return false;
    const bool bShift = (nModifiers & wxMOD_SHIFT) != 0;
    const bool bCtrl = (nModifiers & wxMOD_CONTROL) != 0;
    if (nKeyCode == 'A' && nModifiers == wxMOD_CONTROL)
    {
        ChooseAll(true);
        ChoiceChanged();
        return true;
    }
    if ((nKeyCode == WXK_RETURN || nKeyCode == WXK_NUMPAD_ENTER) && nModifiers == wxMOD_NONE)
    {
        // Enter is used up even without a focus mark, so it does not go on to the dialog.
        if (m_nCursor >= 0)
            Activate();
        return true;
    }
    if (nKeyCode == WXK_SPACE && !bShift)
    {
        // Space chooses the row with the focus mark; Ctrl+Space turns its choice over.
        if (m_nCursor >= 0)
        {
            ChooseRow(m_nCursor, bCtrl ? !IsRowChosen(m_nCursor) : true);
            m_nAnchor = m_nCursor;
            ChoiceChanged();
        }
        return true;
    }
    MapListKey key;
    // Left and Right are passed on, though the key table may know them: they choose no row here.
    if (!AfxMapListKeyOf(nKeyCode, false, key) || nKeyCode == WXK_LEFT || nKeyCode == WXK_RIGHT)
        return false;
    const int nRow = AfxMapListKeyTarget(key, m_nCursor, Count(), CountPerPage());
    if (nRow < 0)
        return true;
    // Ctrl moves the focus mark alone; Shift chooses from the anchor to it; else it alone.
    if (!bCtrl || bShift)
    {
        // With no anchor yet and the mark on row 4, Shift with a move to row 5 sets the anchor to
        // 4 and chooses 4 to 5. Without Shift the anchor goes to the new row, and the run is that
        // row alone.
        if (!bShift || m_nAnchor < 0)
            m_nAnchor = bShift && m_nCursor >= 0 ? m_nCursor : nRow;
        // With Ctrl and Shift together the earlier choice stays, and the run is added to it.
        if (!bCtrl)
            ChooseAll(false);
        ChooseRun(std::min(m_nAnchor, nRow), std::max(m_nAnchor, nRow), true);
    }
    PlaceCursor(nRow);
    EnsureRowVisible(nRow);
    ChoiceChanged();
    return true;
}

void CVirtualListView::OnMultipleLeftDown(wxMouseEvent& event)
{
    // The event is not passed on to the base, so the focus is taken here, even for a click below
    // the last row.
    SetFocus();
    const int nRow = VirtualHitTest(event.GetPosition().y);
    if (nRow == wxNOT_FOUND || nRow >= Count())
        return;
    // As the system's list view: Ctrl turns one row's choice over, Shift chooses from the anchor
    // to the row (adding to the choice with Ctrl), a plain click chooses the row alone.
    if (event.ShiftDown() && m_nAnchor >= 0)
    {
        if (!event.ControlDown())
            ChooseAll(false);
        ChooseRun(std::min(m_nAnchor, nRow), std::max(m_nAnchor, nRow), true);
    }
    else if (event.ControlDown())
    {
        ChooseRow(nRow, !IsRowChosen(nRow));
        m_nAnchor = nRow;
    }
    else
    {
        ChooseAll(false);
        ChooseRow(nRow, true);
        m_nAnchor = nRow;
    }
    PlaceCursor(nRow);
    ChoiceChanged();
}

// A multiple list has its own key handling; the rest of this method serves the single selection,
// where a move of the cursor is a change of selection. Keys it has no use for are skipped, so the
// dialog still gets them.
void CVirtualListView::OnKeyDown(wxKeyEvent& event)
{
    if (m_bMultiple)
    {
        if (!HandleMultipleKey(event))
            event.Skip();
        return;
    }
    if (event.HasAnyModifiers())
    {
        event.Skip();
        return;
    }
    const int nKeyCode = event.GetKeyCode();
    if (nKeyCode == WXK_RETURN || nKeyCode == WXK_NUMPAD_ENTER)
    {
        // Enter is used up here too when no row is selected.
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
    // No row to go to, so the key ends here without a change.
    if (nRow < 0)
        return;
    Select(nRow, true);
    EnsureRowVisible(nRow);
}

void CVirtualListView::Activate()
{
    // A double click, or Enter on a row: the activation a list view reports to the dialog.
    wxDataViewEvent event;
    event.SetEventType(wxEVT_DATAVIEW_ITEM_ACTIVATED);
    event.SetId(GetId());
    event.SetEventObject(this);
    // The event is handled before this returns, so a handler may already have changed the rows
    // when the caller goes on.
    ProcessWindowEvent(event);
}

// ---------------------------------------------------------------------------------------------
// CReportListView

CReportListView::CReportListView(wxWindow* pParent, int nID, const wxPoint& pos, const wxSize& size,
                                 DWORD dwStyle, const wxString& strAccessibleName)
    : CVirtualListView(pParent, nID, pos, size, dwStyle, strAccessibleName,
                       (dwStyle & LVS_SINGLESEL) == 0)
{
    // Cells come from the store, by way of a map from the column shown to the sub-item stored:
    // with a map of 0, 2, 1 the second column shows sub-item 2. A column beyond the map shows the
    // sub-item of its own number.
    SetCellSource(
        [this](int nItem, int nCol, std::wstring& strText)
        {
            // While changes wait the view may still draw rows that are gone: they show nothing.
            const int nCell = nCol < static_cast<int>(m_subItems.size())
                                  ? m_subItems[static_cast<size_t>(nCol)]
                                  : nCol;
            strText.assign(m_rows.CellText(nItem, nCell));
        });
    // Measured while the list has no rows, so that a scroll bar is not taken for part of the
    // border.
    m_frame = GetSize() - GetClientSize();
}

CReportListView::~CReportListView() = default;

int CReportListView::InsertTextColumn(int nCol, const std::wstring& strHeading, int nWidth,
                                      int nSubItem)
{
    // The base may move the column to the end, so the map is changed at the place returned and
    // stays in step with the headings. Without a sub-item the column takes the number of that
    // place.
    nCol = CVirtualListView::InsertTextColumn(nCol, strHeading, nWidth);
    if (nCol >= 0)
        m_subItems.insert(m_subItems.begin() + nCol, nSubItem >= 0 ? nSubItem : nCol);
    return nCol;
}

wxSize CReportListView::ClientSize() const
{
    // The whole rectangle the dialog gave the list, headings included, less its border.
    const wxSize size = GetSize();
    // With rows 176 high, headings of 24 and a border of 2 in all, the height is 198. Starting
    // from the outer size keeps a scroll bar from changing the result.
    return wxSize(std::max(0, size.x - m_frame.x),
                  std::max(0, HeaderHeight() + size.y - m_frame.y));
}

void CReportListView::ChoiceChanged()
{
    // A click or key changes the view's choice without going through the store, so the store is
    // told, from row 0 on, before the accessibility layer.
    m_rows.NoteSelected(0);
    CVirtualListView::ChoiceChanged();
}

// Asks for one Flush when control is back in the event loop, however many changes are made until
// then.
void CReportListView::ScheduleFlush()
{
    if (m_bFlushScheduled)
        return;
    m_bFlushScheduled = true;
    CallAfter(
        [this]
        {
            // Cleared before the Flush, so that a change made during it can ask for another. If an
            // earlier Flush has already released the batch, this one finds nothing held and
            // returns.
            m_bFlushScheduled = false;
            Flush();
        });
}

// Opens a batch and hands the view's selection to the store. It must run before the first row is
// added or removed, while row numbers still mean the same in both; later calls in the same batch
// return at once.
void CReportListView::HoldChanges()
{
    if (m_rows.IsHeld())
        return;
    ListRowStore::Runs runs;
    for (const int nRow : ChosenRows())
    {
        // The rows come in ascending order, so comparing with the last run is enough: 2, 3, 4 and
        // 8 become (2,4) and (8,8).
        if (!runs.empty() && runs.back().second == nRow - 1)
            runs.back().second = nRow;
        else
            runs.emplace_back(nRow, nRow);
    }
    m_rows.Hold(runs);
    ScheduleFlush();
}

// Ends the batch and brings the view up to the store. The count has to come first, because focus
// mark and runs are checked against it. Calling this with nothing held does nothing.
void CReportListView::Flush()
{
    if (!m_rows.IsHeld())
        return;
    const ListRowStore::Changes changes = m_rows.Release();
    // The view is told once: the count, which rows are chosen and where the focus mark is.
    const int nCount = m_rows.Count();
    if (IsMultiple())
        ResetRows(nCount);
    else
    {
        // The old selection goes before the count changes, so it cannot end up on a row that has
        // moved or is gone.
        SetSelection(wxNOT_FOUND);
        SetItemCount(static_cast<size_t>(nCount));
    }
    if (changes.bCleared)
    {
        // After a clear the list begins afresh at its top; a cursor recorded by the batch can
        // still be placed below.
        PlaceCursor(wxNOT_FOUND);
        if (nCount > 0)
            ScrollToRow(0);
    }
    if (changes.nCursor >= 0 && changes.nCursor < nCount)
        PlaceCursor(changes.nCursor);
    for (const auto& [nFirst, nLast] : changes.selected)
    {
        if (IsMultiple())
            ChooseRun(nFirst, nLast, true);
        else
            SetSelection(nFirst);
    }
    // The same row number may hold other text now, so everything in view is drawn again.
    RefreshAll();
    AfxAccessibleListChanged(this);
}

int CReportListView::InsertItem(int nItem, std::wstring_view strText)
{
    if (nItem < 0)
        return -1;
    // Rows below an insertion move with their selection: the store keeps it until the view hears.
    HoldChanges();
    return m_rows.Insert(nItem, strText);
}

bool CReportListView::SetItemText(int nItem, int nSubItem, std::wstring_view strText)
{
    if (!m_rows.SetCellText(nItem, nSubItem, strText))
        return false;
    // While a batch is held the view may not have this row yet, and Flush repaints everything
    // anyway.
    if (!m_rows.IsHeld())
        RefreshRow(static_cast<size_t>(nItem));
    return true;
}

// The value is not drawn, so no repaint and no batch are needed.
bool CReportListView::SetItemData(int nItem, DWORD_PTR dwData)
{
    return m_rows.SetData(nItem, dwData);
}

bool CReportListView::DeleteItem(int nItem)
{
    // Tested first, so that a wrong row number does not open a batch.
    if (!m_rows.HasRow(nItem))
        return false;
    HoldChanges();
    return m_rows.Erase(nItem);
}

void CReportListView::DeleteAllItems()
{
    // The rows go, and their selection with them: nothing of the view's is kept.
    if (!m_rows.IsHeld())
    {
        // Unlike HoldChanges this passes no runs, since the rows they would name are about to go.
        // If a batch is already open, it simply goes on.
        m_rows.Hold({});
        ScheduleFlush();
    }
    m_rows.Clear();
}

// Without LVNI_SELECTED this steps to the next row: -1 gives 0, and the last row gives -1. With
// it, the next selected row is sought, in the store while a batch is held and in the view's marks
// otherwise.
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
    // The store names the row to start from and is told what the search found, so both calls
    // belong together around the scan.
    const int nStart = m_rows.SearchStart(std::max(nItem, -1));
    int nRow = nStart;
    while (nRow < nCount && !IsRowChosen(nRow))
        ++nRow;
    const int nFound = nRow < nCount ? nRow : -1;
    m_rows.Searched(nStart, nFound);
    return nFound;
}

// The store judges the request first, and a refusal leaves the view alone. During a batch the
// store's record is enough, as Flush applies it; otherwise the view is changed at once.
bool CReportListView::SetSelected(int nItem, bool bSelected)
{
    if (!m_rows.SetSelected(nItem, bSelected))
        return false;
    if (m_rows.IsHeld())
        return true;
    if (!IsMultiple())
    {
        Select(nItem, bSelected);
        return true;
    }
    // Here -1 stands for all rows; in a single list it has gone to Select above, which clears the
    // selection.
    if (nItem == -1)
        ChooseAll(bSelected);
    else
        ChooseRow(nItem, bSelected);
    AfxAccessibleListSelectionChanged(this);
    return true;
}

bool CReportListView::IsRowSelected(int nItem)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return false;
    // During a batch the view's marks still belong to the old row numbers, so the store answers.
    if (m_rows.IsHeld())
        return m_rows.IsSelected(nItem);
    return IsRowChosen(nItem);
}

int CReportListView::SelectedCount()
{
    return m_rows.IsHeld() ? m_rows.SelectedCount() : ChosenCount();
}

bool CReportListView::EnsureRowVisible(int nItem)
{
    // A row added in this batch is unknown to the view until it is told, and scrolling to it would
    // fail.
    Flush();
    return CVirtualListView::EnsureRowVisible(nItem);
}

// ---------------------------------------------------------------------------------------------
// CListCtrl

namespace
{
// The window's tag is checked before the cast, so a handle that is null or of another kind gives
// null. The callers below turn that into a result such as -1, 0 or FALSE.
CReportListView* ListOf(HWND hWnd)
{
    return hWnd != nullptr && hWnd->kind == AfxWindow::Kind::ListView
               ? static_cast<CReportListView*>(hWnd->pWindow)
               : nullptr;
}

// Gives just the list made to be virtual. A report list derives from the same class but has
// another tag, so the methods below can ask for this kind first and then for the other.
CVirtualListView* VirtualOf(HWND hWnd)
{
    return hWnd != nullptr && hWnd->kind == AfxWindow::Kind::VirtualList
               ? static_cast<CVirtualListView*>(hWnd->pWindow)
               : nullptr;
}

// Either kind: what both draw alike, their columns and styles.
CVirtualListView* DrawnOf(HWND hWnd)
{
    if (CVirtualListView* pVirtual = VirtualOf(hWnd))
        return pVirtual;
    return ListOf(hWnd);
}
} // namespace

// Returns the style in force before the call, or 0 without a list. The new value replaces the old
// one entirely, so a caller adding a flag must include those already set.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    CVirtualListView* pList = DrawnOf(m_hWnd);
    if (pList == nullptr)
        return 0;
    const DWORD dwPrevious = pList->GetExtendedStyle();
    pList->SetExtendedStyle(dwNewStyle);
    return dwPrevious;
}

DWORD CListCtrl::GetExtendedStyle() const
{
    CVirtualListView* pList = DrawnOf(m_hWnd);
    return pList != nullptr ? pList->GetExtendedStyle() : 0;
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int /*nFormat*/, int nWidth,
                            int nSubItem)
{
    // A virtual list has no map of sub-items: its source is asked for the column's own number, and
    // nSubItem is not used. A null heading counts as an empty one.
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
    CVirtualListView* pList = DrawnOf(m_hWnd);
    return pList != nullptr ? pList->ColumnCount() : 0;
}

std::wstring CListCtrl::GetColumnHeading(int nCol) const
{
    CVirtualListView* pList = DrawnOf(m_hWnd);
    return pList != nullptr ? pList->ColumnHeading(nCol) : std::wstring();
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    CVirtualListView* pList = DrawnOf(m_hWnd);
    return pList != nullptr ? pList->ColumnWidth(nCol) : 0;
}

int CListCtrl::GetItemCount() const
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        return pVirtual->Count();
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->GetItemCount() : 0;
}

// Rows can be inserted in a report list only; for a virtual list this returns -1, as its rows are
// just a count. A null text counts as an empty one.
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
    // The text is copied out of the store, so the caller's string stays good when the rows change
    // later.
    return std::wstring(pList->Rows().CellText(nItem, nSubItem));
}

// Has no effect on a report list, which keeps the source set in its constructor.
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

// Gives 1 and not 0 without a list, the same lower limit that the lists themselves keep.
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

// A result of 0 may be the value stored or mean that there is no such list.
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
    // Succeeds for a list that is empty already, too.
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
        // With row 5 selected, a search from -1 gives 5 and the next one, from 5, gives -1, so a
        // loop over the selected rows ends.
        return nRow != wxNOT_FOUND && nRow > nItem ? nRow : -1;
    }
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr ? pList->GetNextItem(nItem, nFlags) : -1;
}

// Selection is the one state handled. A mask without LVIS_SELECTED changes nothing and still gives
// TRUE, and it does so before nItem is looked at.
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
    // The test for nItem >= 0 is needed because a list without a selection reports -1, which would
    // otherwise match an nItem of -1.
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
    // The list itself decides whether store or view answers, so the count is right in the middle
    // of a batch as well.
    return pList != nullptr ? static_cast<UINT>(pList->SelectedCount()) : 0;
}

// The flag for partly visible rows is ignored: the lists scroll so that the row is shown whole
// where it fits. For a report list this also ends an open batch.
BOOL CListCtrl::EnsureVisible(int nItem, BOOL /*bPartialOK*/)
{
    if (CVirtualListView* pVirtual = VirtualOf(m_hWnd))
        return pVirtual->EnsureRowVisible(nItem) ? TRUE : FALSE;
    CReportListView* pList = ListOf(m_hWnd);
    return pList != nullptr && pList->EnsureRowVisible(nItem) ? TRUE : FALSE;
}
