/*
 * A drop-down list control that draws its own closed part, answers the combo box messages and
 * shows its rows in an owner-data list view inside a popup window. WndProc makes one object per
 * window at WM_NCCREATE and deletes it at WM_NCDESTROY; in between, WindowProc turns input into
 * key, character and wheel steps that end in SetCurSel and a CBN_ notification to the parent. The
 * popup's procedures lead back to the same object for row text, colours and mouse choices. The
 * open list and its mouse hook are shared globals, set by DropDown and cleared by CloseUp or
 * WM_DESTROY. A parent may destroy the control while it handles a notification, so the methods
 * that notify report whether the window still exists.
 */
#include "platform/win32/MapList.h"

#include "platform/Text.h"

#include <uxtheme.h>
#include <vsstyle.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace
{
constexpr wchar_t MAP_LIST_CLASS[] = L"QuillmereMapList";
constexpr wchar_t MAP_LIST_POPUP_CLASS[] = L"QuillmereMapListPopup";
// Together with RowsProc this names the subclass, so CreatePopup and the removal at WM_NCDESTROY
// must use the same value.
constexpr UINT_PTR ROWS_SUBCLASS_ID = 1;

ATOM g_nMapListClass = 0;
// The lists that exist: a handful, searched on every call of their wrapper, which a fill makes
// millions of times; asking the system for a window's class and data cost more.
std::vector<CMapList*> g_lists;
// The open list, closed by a press of a mouse button anywhere else in the thread's windows.
CMapList* g_pDropped = nullptr;
// Set and cleared together with g_pDropped; null while no list is open, or when the hook could not
// be installed.
HHOOK g_hMouseHook = nullptr;

// Presses on title bars and borders come as the WM_NC messages, so they close an open list too.
bool IsButtonDown(WPARAM message)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCXBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

// The mask limits the change to these two bits, so an nState of 0 clears both. The row goes in the
// message's wParam, so item.iItem stays unset.
void SetRowState(HWND hList, int nItem, UINT nState)
{
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = nState;
    SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(nItem),
                 reinterpret_cast<LPARAM>(&item));
}

// Cuts the text to the buffer and ends it with a null: "Paris" into a buffer of 4 gives "Par". A
// null buffer or a size of 0 or less is left untouched.
void CopyText(std::wstring_view strText, LPWSTR pszBuffer, int cchBuffer)
{
    if (pszBuffer == nullptr || cchBuffer <= 0)
        return;
    const size_t nCopy = std::min(strText.size(), static_cast<size_t>(cchBuffer) - 1);
    std::copy_n(strText.data(), nCopy, pszBuffer);
    pszBuffer[nCopy] = L'\0';
}
} // namespace

// Registers both window classes on the first call and keeps the outcome for the later ones. If
// either registration fails, the system's combo box class is handed out instead, and FromHandle
// finds no object for windows made from it.
LPCWSTR CMapList::ClassName()
{
    static const bool s_bRegistered = []
    {
        const HINSTANCE hInstance = GetModuleHandleW(nullptr);
        // Global, so that a dialog made with any module's handle finds it. No double clicks: a
        // second click opens or closes the list again, as the first did.
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &CMapList::WndProc;
        wc.hInstance = hInstance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = MAP_LIST_CLASS;
        g_nMapListClass = RegisterClassExW(&wc);

        WNDCLASSEXW popup{};
        popup.cbSize = sizeof popup;
        popup.style = CS_DROPSHADOW;
        popup.lpfnWndProc = &CMapList::PopupProc;
        // This class is not global, so CreatePopup has to pass the same module handle to find it.
        popup.hInstance = hInstance;
        popup.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        popup.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        popup.lpszClassName = MAP_LIST_POPUP_CLASS;
        return g_nMapListClass != 0 && RegisterClassExW(&popup) != 0;
    }();
    return s_bRegistered ? MAP_LIST_CLASS : WC_COMBOBOXW;
}

// Returns null for windows that are not in g_lists. An object is listed from WM_NCCREATE until its
// destructor runs.
CMapList* CMapList::FromHandle(HWND hWnd)
{
    if (hWnd == nullptr)
        return nullptr;
    for (CMapList* pList : g_lists)
    {
        if (pList->m_hWnd == hWnd)
            return pList;
    }
    return nullptr;
}

CMapList::~CMapList()
{
    // Unlisted here rather than in WndProc, so a delete by any path leaves no dangling pointer for
    // FromHandle to return.
    g_lists.erase(std::remove(g_lists.begin(), g_lists.end(), this), g_lists.end());
    if (m_pAccessible != nullptr)
    {
        // A screen reader may hold its own reference, so the accessible object can outlive this
        // list; it is detached while the list still exists, and then this reference is given up.
        m_pAccessible->Detach();
        m_pAccessible->Release();
    }
}

// ---------------------------------------------------------------------------------------------
// The items and the choice

int CMapList::SetCurSel(int nSelect)
{
    // With 3 items the accepted values are -1 to 2, where -1 clears the choice. As with the
    // system's combo box, clearing also returns CB_ERR although it succeeds. No CBN_SELCHANGE is
    // sent from here; ChooseByUser and CloseUp do that for choices the user makes.
    if (nSelect < -1 || nSelect >= GetCount())
        return CB_ERR;
    if (nSelect != m_nCurSel)
    {
        m_nCurSel = nSelect;
        InvalidateRect(m_hWnd, nullptr, FALSE);
        NotifyAccessible(EVENT_OBJECT_VALUECHANGE);
        if (m_bDropped)
            Highlight(nSelect, false);
    }
    return nSelect == -1 ? CB_ERR : nSelect;
}

// Appends the name and returns its index. While open, the list view learns the new count without a
// full repaint or a scroll, so the rows in view stay put as the list grows.
int CMapList::AddString(std::wstring_view strName)
{
    const int nIndex = m_items.Add(strName);
    // A closed list tells its rows their count when it opens.
    if (m_bDropped)
        SendMessageW(m_hList, LVM_SETITEMCOUNT, static_cast<WPARAM>(GetCount()),
                     LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    return nIndex;
}

void CMapList::ResetContent()
{
    m_items.Clear();
    // The marked row is gone with the items, so a later Highlight must not try to clear its state.
    m_nHighlight = -1;
    if (m_bDropped)
        SendMessageW(m_hList, LVM_SETITEMCOUNT, 0, 0);
    // The parent gets no notification of the lost choice; accessibility clients are told just when
    // there was one. An open list stays open, with no rows.
    if (m_nCurSel != -1)
    {
        m_nCurSel = -1;
        InvalidateRect(m_hWnd, nullptr, FALSE);
        NotifyAccessible(EVENT_OBJECT_VALUECHANGE);
    }
}

// Makes nItem the choice at once, even while the list is open, and tells the parent if it changed.
// False means the parent destroyed the window during CBN_SELCHANGE and this object with it, so a
// caller must then touch no member.
bool CMapList::ChooseByUser(int nItem)
{
    if (m_bDropped)
    {
        // In the event below rows count from 1, since child 0 stands for the list itself: row 4 is
        // child 5.
        Highlight(nItem, false);
        // The keyboard stays on the closed part; readers follow the row as the system's list
        // would tell them.
        NotifyWinEvent(EVENT_OBJECT_FOCUS, m_hList, OBJID_CLIENT, nItem + 1);
    }
    if (nItem == m_nCurSel)
        return true;
    SetCurSel(nItem);
    return Notify(CBN_SELCHANGE);
}

// Returns true when the key is used up, and false to let WindowProc pass it to the default
// handling. Enter and Escape are used just while the list is open. Any of the calls below may end
// with this object destroyed, so nothing is read after them.
bool CMapList::HandleKey(UINT nKey)
{
    MapListKey key;
    switch (nKey)
    {
    case VK_F4:
        ShowDropDown(!m_bDropped);
        return true;
    case VK_RETURN:
        if (!m_bDropped)
            return false;
        CloseUp(CloseHow::Choose);
        return true;
    case VK_ESCAPE:
        if (!m_bDropped)
            return false;
        CloseUp(CloseHow::Revert);
        return true;
    case VK_UP:
    case VK_LEFT:
        key = MapListKey::Previous;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        key = MapListKey::Next;
        break;
    case VK_PRIOR:
        key = MapListKey::PageUp;
        break;
    case VK_NEXT:
        key = MapListKey::PageDown;
        break;
    case VK_HOME:
        key = MapListKey::First;
        break;
    case VK_END:
        key = MapListKey::Last;
        break;
    default:
        return false;
    }
    // In the open list the keys go on from the row the pointer may have marked.
    const int nFrom = m_bDropped ? m_nHighlight : m_nCurSel;
    // PageRows is evaluated for each of these keys, not just for the page keys, and through
    // RowHeight it creates the hidden popup if there is none yet. A negative target means there is
    // no row to move to.
    const int nTarget = AfxMapListKeyTarget(key, nFrom, GetCount(), PageRows());
    if (nTarget >= 0)
        ChooseByUser(nTarget);
    // The key counts as used even when the choice could not move, as at the end of the list.
    return true;
}

void CMapList::HandleChar(wchar_t ch)
{
    // Enter, Escape, Backspace and Tab also arrive as characters below the space, and
    // Ctrl+Backspace as 0x7F; they must not enter the typed search text.
    if (ch < L' ' || ch == 0x7F)
        return;
    const int nFrom = m_bDropped ? m_nHighlight : m_nCurSel;
    // The time goes along with each character, and the search gets the marked row of an open list
    // or the choice of a closed one. The 64-bit tick count does not wrap within any real running
    // time.
    const int nFound =
        m_typeAhead.Type(ch, static_cast<long long>(GetTickCount64()), m_items, nFrom);
    if (nFound >= 0)
        ChooseByUser(nFound);
}

void CMapList::HandleWheel(int nDelta)
{
    // A notch is a step; a fine wheel's small turns add up to one.
    m_nWheelDelta += nDelta;
    // A notch is 120. A delta of -300 takes two steps down and leaves -60, which the next turn
    // adds to; 60 more the other way cancels it.
    while (std::abs(m_nWheelDelta) >= WHEEL_DELTA)
    {
        const bool bUp = m_nWheelDelta > 0;
        // Taken off before ChooseByUser, because this object may be gone after that call.
        m_nWheelDelta -= bUp ? WHEEL_DELTA : -WHEEL_DELTA;
        const int nTarget = AfxMapListKeyTarget(bUp ? MapListKey::Previous : MapListKey::Next,
                                                m_nCurSel, GetCount(), PageRows());
        // Stops when there is no row to move to, or when the parent destroyed the window; in the
        // second case not even the loop's condition may be read again.
        if (nTarget < 0 || !ChooseByUser(nTarget))
            return;
    }
}

// ---------------------------------------------------------------------------------------------
// The open list

void CMapList::CreatePopup()
{
    // Made on first need, then kept and merely hidden between openings. On return the popup and
    // the list view either both exist or are both null.
    if (m_hPopup != nullptr)
        return;
    const HINSTANCE hInstance = GetModuleHandleW(nullptr);
    // Owned by the dialog, so that it stays above it; never activated, so that the dialog keeps
    // the keyboard and this list its focus.
    m_hPopup = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, MAP_LIST_POPUP_CLASS,
                               m_strAccessibleName.c_str(), WS_POPUP | WS_BORDER | WS_CLIPCHILDREN,
                               0, 0, 0, 0, GetAncestor(m_hWnd, GA_ROOT), nullptr, hInstance, this);
    if (m_hPopup == nullptr)
        return;
    // With LVS_OWNERDATA the list view stores no text, just a count; it asks PopupNotify for each
    // row's text when it needs it, so opening a long list copies no names.
    m_hList = CreateWindowExW(0, WC_LISTVIEWW, m_strAccessibleName.c_str(),
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | LVS_REPORT | LVS_NOCOLUMNHEADER |
                                  LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA,
                              0, 0, 0, 0, m_hPopup, nullptr, hInstance, nullptr);
    if (m_hList == nullptr)
    {
        // DropDown checks m_hPopup alone before it uses m_hList, so a popup without rows must not
        // stay behind. With both null, the next call tries again.
        DestroyWindow(m_hPopup);
        m_hPopup = nullptr;
        return;
    }
    SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // A WM_SETFONT that came before the popup existed reached just m_hFont, so the font is handed
    // on here.
    SendMessageW(m_hList, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    // A report view shows no rows without a column. The width of 1 is a placeholder that DropDown
    // replaces at each opening.
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 1;
    SendMessageW(m_hList, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    // The raw pointer stays valid because WM_DESTROY destroys the popup, and the list view with
    // it, before WndProc deletes the object.
    SetWindowSubclass(m_hList, &CMapList::RowsProc, ROWS_SUBCLASS_ID,
                      reinterpret_cast<DWORD_PTR>(this));
}

int CMapList::RowHeight()
{
    // Can be called before the list was ever opened, so the popup is made here if needed. While
    // closed, a call leaves the list view's count at 0, so DropDown must set the real count after
    // it.
    CreatePopup();
    if (m_hList == nullptr)
        return 1;
    // The list view knows its rows' height once it has a row; one is lent to it while closed.
    const bool bLend = !m_bDropped;
    if (bLend)
        SendMessageW(m_hList, LVM_SETITEMCOUNT, 1, LVSICF_NOINVALIDATEALL);
    RECT rcRow{};
    // On input the left member says which rectangle is wanted; the list view then overwrites it.
    rcRow.left = LVIR_BOUNDS;
    SendMessageW(m_hList, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rcRow));
    if (bLend)
        SendMessageW(m_hList, LVM_SETITEMCOUNT, 0, LVSICF_NOINVALIDATEALL);
    // Callers divide by this, so it is at least 1 even when an open list has no row to measure.
    return std::max(1, static_cast<int>(rcRow.bottom - rcRow.top));
}

// The rows a page key moves by: one fewer than fit, so that a row of the old page stays in view.
// With a dropped height of 200, a closed part of 24 and rows of 16, 176 / 16 is 11 and the result
// is 10. At least 1, so that a page key still moves.
int CMapList::PageRows()
{
    RECT rcClosed{};
    GetWindowRect(m_hWnd, &rcClosed);
    const int nRows = (m_nDroppedHeight - (rcClosed.bottom - rcClosed.top)) / RowHeight();
    return std::max(1, nRows - 1);
}

void CMapList::ShowDropDown(bool bShow)
{
    // Closing this way keeps the current choice and drops a mark that the pointer alone has set.
    if (bShow)
        DropDown();
    else
        CloseUp(CloseHow::Keep);
}

void CMapList::DropDown()
{
    if (m_bDropped || !IsWindowEnabled(m_hWnd))
        return;
    // The list closes when its closed part loses the keyboard, so it has it while open.
    if (GetFocus() != m_hWnd)
        SetFocus(m_hWnd);
    // The parent may fill the list, move the focus or destroy this window while it handles
    // CBN_DROPDOWN. The handle is copied so that the check afterwards needs no member, and the
    // list stays shut if the focus has left, since the WM_KILLFOCUS that would close it has
    // already passed.
    const HWND hWnd = m_hWnd;
    if (!Notify(CBN_DROPDOWN) || GetFocus() != hWnd)
        return;
    CreatePopup();
    if (m_hPopup == nullptr)
        return;
    // Measured before the count is set, because RowHeight puts the count back to 0 while
    // m_bDropped is false.
    const int nRow = RowHeight();
    SendMessageW(m_hList, LVM_SETITEMCOUNT, static_cast<WPARAM>(GetCount()), 0);

    // The template's height is that of the closed part and the open list together.
    RECT rcClosed{};
    GetWindowRect(m_hWnd, &rcClosed);
    const int nFrame = 2 * GetSystemMetrics(SM_CYBORDER);
    // With a dropped height of 200, a closed part of 24, rows of 16 and a frame of 2, there is
    // room for 176: 5 items take 82, while 100 items would need 1602 and get 176. An empty list
    // keeps the height of one row.
    const int nRoom = std::max(nRow + nFrame,
                               m_nDroppedHeight - static_cast<int>(rcClosed.bottom - rcClosed.top));
    const int nHeight = std::min(nRoom, std::max(1, GetCount()) * nRow + nFrame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&rcClosed, MONITOR_DEFAULTTONEAREST), &monitor);
    int y = rcClosed.bottom;
    // Opens upwards just when it does not fit below and does fit above; when neither side has the
    // room it stays below.
    if (y + nHeight > monitor.rcWork.bottom && rcClosed.top - nHeight >= monitor.rcWork.top)
        y = rcClosed.top - nHeight;
    // The WM_SIZE this causes makes PopupProc resize the list view, so its client width can be
    // read right after. The count is already set, so a scroll bar is taken into account.
    SetWindowPos(m_hPopup, HWND_TOP, rcClosed.left, y, rcClosed.right - rcClosed.left, nHeight,
                 SWP_NOACTIVATE);
    // The one column fills the rows' width, with or without the scroll bar.
    RECT rcRows{};
    GetClientRect(m_hList, &rcRows);
    SendMessageW(m_hList, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(rcRows.right, 0));

    // Set before Highlight, which calls RowHeight: with the flag still false, that call would
    // empty the list view again.
    m_bDropped = true;
    m_bRowPressed = false;
    // Keys change the choice while the list is open, so Escape needs the old one to return to.
    m_nChosenBeforeDrop = m_nCurSel;
    m_nHighlight = -1;
    Highlight(m_nCurSel, true);
    g_pDropped = this;
    // Limited to this thread, so it needs no module handle. Presses in other programs are noticed
    // through the loss of the focus instead.
    g_hMouseHook = SetWindowsHookExW(WH_MOUSE, &CMapList::MouseHook, nullptr, GetCurrentThreadId());
    // Shown without being activated, so the closed part keeps the focus it needs to stay open.
    ShowWindow(m_hPopup, SW_SHOWNA);
    InvalidateRect(m_hWnd, nullptr, FALSE);
    NotifyAccessible(EVENT_OBJECT_STATECHANGE);
}

// Closes the list, tells the parent and settles the choice as asked. Returns false if the parent
// destroyed the window in one of the notifications; a list that is already closed returns true and
// sends nothing.
bool CMapList::CloseUp(CloseHow how)
{
    if (!m_bDropped)
        return true;
    // All open state is cleared before the parent hears of it, so a handler that moves the focus
    // or closes the list again finds it closed and the nested call returns at once.
    m_bDropped = false;
    if (g_hMouseHook != nullptr)
        UnhookWindowsHookEx(g_hMouseHook);
    g_hMouseHook = nullptr;
    g_pDropped = nullptr;
    ShowWindow(m_hPopup, SW_HIDE);
    InvalidateRect(m_hWnd, nullptr, FALSE);
    NotifyAccessible(EVENT_OBJECT_STATECHANGE);

    // Read before the notifications, whose handlers may change these members. If the list opened
    // on row 2, keys moved the choice to 4 and the pointer then marked 7, Choose gives 7, Revert
    // gives 2 and Keep stays at 4.
    const int nTarget = how == CloseHow::Choose   ? m_nHighlight
                        : how == CloseHow::Revert ? m_nChosenBeforeDrop
                                                  : m_nCurSel;
    if (!Notify(how == CloseHow::Revert ? CBN_SELENDCANCEL : CBN_SELENDOK) || !Notify(CBN_CLOSEUP))
        return false;
    // A target of -1 under Choose means no row was marked, so the choice stands. Under Revert it
    // means nothing was chosen at the opening, and the choice is cleared again.
    if (nTarget == m_nCurSel || (nTarget < 0 && how != CloseHow::Revert))
        return true;
    SetCurSel(nTarget);
    return Notify(CBN_SELCHANGE);
}

void CMapList::Highlight(int nItem, bool bScrollToTop)
{
    if (m_hList == nullptr)
        return;
    // The former row is cleared explicitly, so that the list view's state matches m_nHighlight,
    // which the drawing goes by.
    if (m_nHighlight >= 0 && m_nHighlight != nItem)
        SetRowState(m_hList, m_nHighlight, 0);
    m_nHighlight = nItem;
    if (nItem < 0)
        return;
    SetRowState(m_hList, nItem, LVIS_SELECTED | LVIS_FOCUSED);
    if (bScrollToTop)
    {
        // As the system's list opens: the chosen row at the top, as far as the rows allow.
        const auto nTop = static_cast<int>(SendMessageW(m_hList, LVM_GETTOPINDEX, 0, 0));
        // In a report view the scroll distance is in pixels: from top row 0 to row 40 with rows of
        // 16 it is 640.
        SendMessageW(m_hList, LVM_SCROLL, 0, static_cast<LPARAM>(nItem - nTop) * RowHeight());
    }
    else
        SendMessageW(m_hList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), FALSE);
}

// Works out the row from the first visible one: with row 10 at the top, starting at y 0, and rows
// of 16, y 35 gives 10 + 35 / 16 = 12. Returns -1 outside the list view and in the blank space
// below the last row.
int CMapList::RowAt(POINT ptRows) const
{
    const auto nTop = static_cast<int>(SendMessageW(m_hList, LVM_GETTOPINDEX, 0, 0));
    RECT rcTop{};
    rcTop.left = LVIR_BOUNDS;
    if (nTop < 0 || !SendMessageW(m_hList, LVM_GETITEMRECT, static_cast<WPARAM>(nTop),
                                  reinterpret_cast<LPARAM>(&rcTop)))
        return -1;
    const int nHeight = std::max(1, static_cast<int>(rcTop.bottom - rcTop.top));
    RECT rcRows{};
    GetClientRect(m_hList, &rcRows);
    // The second test is needed because the division below rounds towards zero: a point 3 pixels
    // above the top row would otherwise count as being in it.
    if (!PtInRect(&rcRows, ptRows) || ptRows.y < rcTop.top)
        return -1;
    const int nRow = nTop + static_cast<int>(ptRows.y - rcTop.top) / nHeight;
    return nRow < GetCount() ? nRow : -1;
}

LRESULT CMapList::PopupNotify(const NMHDR* pHeader)
{
    if (pHeader->hwndFrom != m_hList)
        return 0;
    switch (pHeader->code)
    {
    case LVN_GETDISPINFOW:
    {
        // The notification is the list view's request, and the answer is written into its
        // structure, hence the cast.
        LVITEMW& item =
            const_cast<NMLVDISPINFOW*>(reinterpret_cast<const NMLVDISPINFOW*>(pHeader))->item;
        if ((item.mask & LVIF_TEXT) != 0)
        {
            // A row outside the current items gets empty text, so the list view does not show what
            // was left in its buffer.
            if (item.iItem >= 0 && item.iItem < GetCount())
            {
                AfxUtf8ToWide(m_items.Utf8(item.iItem), m_strRowText);
                CopyText(m_strRowText, item.pszText, item.cchTextMax);
            }
            else
                CopyText({}, item.pszText, item.cchTextMax);
        }
        return 0;
    }
    // An owner-data list view has no text of its own to search, so it asks here. The answer is a
    // row, or -1 for no match and for searches that are not by text.
    case LVN_ODFINDITEMW:
    {
        const auto& find = *reinterpret_cast<const NMLVFINDITEMW*>(pHeader);
        if ((find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || find.lvfi.psz == nullptr)
            return -1;
        return m_items.FindPrefix(find.lvfi.psz, find.iStart);
    }
    case NM_CUSTOMDRAW:
    {
        auto& draw = *const_cast<NMLVCUSTOMDRAW*>(reinterpret_cast<const NMLVCUSTOMDRAW*>(pHeader));
        // Without this answer the list view would not send the per-row stage handled below.
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
            return CDRF_DODEFAULT;
        // The marked row in the colours of a focused selection, though the keyboard is elsewhere.
        draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_FOCUS);
        // The mark comes from m_nHighlight, not from the list view's state. With the two state
        // bits cleared above, the list view does not lay its own selection colours over the ones
        // set here.
        const bool bMarked = static_cast<int>(draw.nmcd.dwItemSpec) == m_nHighlight;
        draw.clrText = GetSysColor(bMarked ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        draw.clrTextBk = GetSysColor(bMarked ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        return CDRF_DODEFAULT;
    }
    default:
        return 0;
    }
}

LRESULT CMapList::RowsMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Meaningful for the mouse messages alone, whose lParam holds client coordinates; the other
    // messages ignore it.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message)
    {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    // The list view would take the keyboard on a click; the pointer only marks and chooses.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A release chooses a row just when the press was made in the rows too. Pressing the
        // closed part and letting go over the list therefore leaves it open.
        m_bRowPressed = true;
        [[fallthrough]];
    case WM_MOUSEMOVE:
        // Off the rows RowAt gives -1 and the last mark stays.
        if (const int nRow = RowAt(pt); nRow >= 0 && nRow != m_nHighlight)
            Highlight(nRow, false);
        return 0;
    case WM_LBUTTONUP:
        // The flag is cleared whether or not a row is hit. A release off the rows leaves the list
        // open, with its mark.
        if (std::exchange(m_bRowPressed, false) && RowAt(pt) >= 0)
        {
            // Set directly, since the popup is about to be hidden and CloseUp takes its target
            // from here. Nothing of this object is read after CloseUp, which may end with it
            // destroyed.
            m_nHighlight = RowAt(pt);
            CloseUp(CloseHow::Choose);
        }
        return 0;
    // Swallowed, so that the list view cannot take the focus or select a row by its own rules.
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return 0;
    default:
        return DefSubclassProc(m_hList, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------------------------
// The closed part

void CMapList::FitHeight()
{
    // As high as the system's drop-down list with the same font: a row and its frame.
    HDC hDC = GetDC(m_hWnd);
    const HGDIOBJ hOld = SelectObject(hDC, m_hFont != nullptr ? static_cast<HGDIOBJ>(m_hFont)
                                                              : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(hDC, &metrics);
    SelectObject(hDC, hOld);
    ReleaseDC(m_hWnd, hDC);
    // For a text height of 16, a border of 1 and a fixed frame of 3 this is 16 + 2 + 6 = 24.
    const int nHeight = static_cast<int>(metrics.tmHeight) + 2 * GetSystemMetrics(SM_CYBORDER) +
                        2 * GetSystemMetrics(SM_CYFIXEDFRAME);
    RECT rcWindow{};
    GetWindowRect(m_hWnd, &rcWindow);
    // Just the height changes; the width stays as the dialog set it.
    SetWindowPos(m_hWnd, nullptr, 0, 0, rcWindow.right - rcWindow.left, nHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Covers the whole client area, since WM_ERASEBKGND erases nothing. It serves both WM_PAINT and
// WM_PRINTCLIENT, so it must draw into the given context alone.
void CMapList::Paint(HDC hDC)
{
    RECT rcClient{};
    GetClientRect(m_hWnd, &rcClient);
    const bool bEnabled = IsWindowEnabled(m_hWnd) != FALSE;
    const bool bFocused = GetFocus() == m_hWnd;
    const int cxButton = GetSystemMetrics(SM_CXVSCROLL);
    RECT rcText = rcClient;
    if (m_hTheme != nullptr)
    {
        const int nState = !bEnabled    ? CBRO_DISABLED
                           : m_bDropped ? CBRO_PRESSED
                           : m_bHot     ? CBRO_HOT
                                        : CBRO_NORMAL;
        const int nButtonState = !bEnabled    ? CBXSR_DISABLED
                                 : m_bDropped ? CBXSR_PRESSED
                                 : m_bHot     ? CBXSR_HOT
                                              : CBXSR_NORMAL;
        // Where the theme's part is see-through, such as at rounded corners, the parent has to
        // show, so it is drawn first.
        if (IsThemeBackgroundPartiallyTransparent(m_hTheme, CP_READONLY, nState))
            DrawThemeParentBackground(m_hWnd, hDC, &rcClient);
        DrawThemeBackground(m_hTheme, hDC, CP_READONLY, nState, &rcClient, nullptr);
        const RECT rcButton{rcClient.right - cxButton, rcClient.top, rcClient.right,
                            rcClient.bottom};
        DrawThemeBackground(m_hTheme, hDC, CP_DROPDOWNBUTTONRIGHT, nButtonState, &rcButton,
                            nullptr);
        GetThemeBackgroundContentRect(m_hTheme, hDC, CP_READONLY, nState, &rcClient, &rcText);
        // The theme's content area may run under the arrow button, so the text is stopped at the
        // button's left edge.
        rcText.right = std::min(rcText.right, rcButton.left);
    }
    else
    {
        // BF_ADJUST shrinks rcText to the inside of the edge, and the button and the text are then
        // laid out within it.
        DrawEdge(hDC, &rcText, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(hDC, &rcText, GetSysColorBrush(bEnabled ? COLOR_WINDOW : COLOR_BTNFACE));
        RECT rcButton{rcText.right - cxButton, rcText.top, rcText.right, rcText.bottom};
        DrawFrameControl(hDC, &rcButton, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (m_bDropped ? DFCS_PUSHED | DFCS_FLAT : 0) |
                             (bEnabled ? 0 : DFCS_INACTIVE));
        rcText.right = rcButton.left;
    }
    InflateRect(&rcText, -1, -1);
    if (bFocused)
        FillRect(hDC, &rcText, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (m_nCurSel >= 0)
    {
        const std::wstring strText = m_items.Text(m_nCurSel);
        const HGDIOBJ hOld =
            SelectObject(hDC, m_hFont != nullptr ? static_cast<HGDIOBJ>(m_hFont)
                                                 : GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(hDC, TRANSPARENT);
        SetTextColor(hDC, GetSysColor(!bEnabled  ? COLOR_GRAYTEXT
                                      : bFocused ? COLOR_HIGHLIGHTTEXT
                                                 : COLOR_WINDOWTEXT));
        RECT rcLabel = rcText;
        rcLabel.left += 2;
        // DT_NOPREFIX keeps an ampersand in a name visible instead of underlining the next letter.
        DrawTextW(hDC, strText.c_str(), static_cast<int>(strText.size()), &rcLabel,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(hDC, hOld);
    }
    // Drawn last, over the finished background and text, and left out while the system hides focus
    // cues, as it may until the keyboard is used.
    if (bFocused && (SendMessageW(m_hWnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0)
        DrawFocusRect(hDC, &rcText);
}

// Sends a CBN_ code to the parent and waits for its handler. If that destroys the control,
// WM_NCDESTROY has deleted this object by the time the call returns, so the check uses the copied
// handle. On false the caller must return without touching a member.
bool CMapList::Notify(WORD nCode)
{
    const HWND hWnd = m_hWnd;
    SendMessageW(GetParent(hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hWnd), nCode),
                 reinterpret_cast<LPARAM>(hWnd));
    return IsWindow(hWnd) != FALSE;
}

void CMapList::NotifyAccessible(DWORD dwEvent) const
{
    NotifyWinEvent(dwEvent, m_hWnd, OBJID_CLIENT, CHILDID_SELF);
}

// ---------------------------------------------------------------------------------------------
// Window procedures

LRESULT CMapList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        // The height asked for at creation covers the open list too. It must be saved before
        // FitHeight shrinks the window to the closed part.
        m_nDroppedHeight = reinterpret_cast<const CREATESTRUCTW*>(lParam)->cy;
        m_hTheme = OpenThemeData(m_hWnd, L"COMBOBOX");
        FitHeight();
        return 0;
    case WM_DESTROY:
        // Gone without a word to the parent, which is going too.
        if (g_pDropped == this)
        {
            if (g_hMouseHook != nullptr)
                UnhookWindowsHookEx(g_hMouseHook);
            g_hMouseHook = nullptr;
            g_pDropped = nullptr;
        }
        // From here on CloseUp returns at once and notifies nobody.
        m_bDropped = false;
        // Destroyed while this object still exists, because PopupProc and RowsProc reach it
        // through plain pointers during the popup's last messages.
        if (m_hPopup != nullptr)
            DestroyWindow(m_hPopup);
        m_hPopup = nullptr;
        m_hList = nullptr;
        if (m_hTheme != nullptr)
            CloseThemeData(m_hTheme);
        m_hTheme = nullptr;
        return 0;
    case WM_SETFONT:
        // The font stays the sender's; it is neither copied nor deleted here, so it has to live as
        // long as the control uses it.
        m_hFont = reinterpret_cast<HFONT>(wParam);
        if (m_hList != nullptr)
            SendMessageW(m_hList, WM_SETFONT, wParam, FALSE);
        FitHeight();
        if (LOWORD(lParam) != 0)
            InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_hFont);
    case WM_THEMECHANGED:
        // Handles from the old theme are of no use after a change. If theming was turned off, the
        // new handle is null and Paint takes the classic branch.
        if (m_hTheme != nullptr)
            CloseThemeData(m_hTheme);
        m_hTheme = OpenThemeData(m_hWnd, L"COMBOBOX");
        FitHeight();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        // Claims the erasing as done, because Paint fills everything; erasing first would flicker.
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT paint{};
        if (HDC hDC = BeginPaint(m_hWnd, &paint))
        {
            Paint(hDC);
            EndPaint(m_hWnd, &paint);
        }
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ENABLE:
        if (wParam == FALSE)
            CloseUp(CloseHow::Keep);
        InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        InvalidateRect(m_hWnd, nullptr, FALSE);
        Notify(CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Invalidated before CloseUp, since the window may be gone afterwards. CBN_KILLFOCUS
        // follows the closing notifications and is skipped when there is no window left to send
        // it.
        InvalidateRect(m_hWnd, nullptr, FALSE);
        if (CloseUp(CloseHow::Keep))
            Notify(CBN_KILLFOCUS);
        return 0;
    case WM_CANCELMODE:
        CloseUp(CloseHow::Keep);
        return 0;
    case WM_GETDLGCODE:
    {
        // Without these flags the dialog would use the arrow keys to move between controls and
        // take typed letters as shortcuts.
        LRESULT nCode = DLGC_WANTARROWS | DLGC_WANTCHARS;
        // While open, Enter and Escape close the list instead of the dialog.
        const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
        if (m_bDropped && pMsg != nullptr && pMsg->message == WM_KEYDOWN &&
            (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
            nCode |= DLGC_WANTMESSAGE;
        return nCode;
    }
    case WM_KEYDOWN:
        if (HandleKey(static_cast<UINT>(wParam)))
            return 0;
        break;
    case WM_SYSKEYDOWN:
        // Alt with an arrow opens or closes the list. Other Alt keys go on to the default
        // handling, so Alt+F4 still closes the window although F4 alone toggles the list.
        if (wParam == VK_DOWN || wParam == VK_UP)
        {
            ShowDropDown(!m_bDropped);
            return 0;
        }
        break;
    case WM_CHAR:
        HandleChar(static_cast<wchar_t>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != m_hWnd)
            SetFocus(m_hWnd);
        // Asked again because the parent's CBN_SETFOCUS handler may have sent the focus elsewhere;
        // the list then stays as it is.
        if (GetFocus() == m_hWnd)
            ShowDropDown(!m_bDropped);
        return 0;
    case WM_MOUSEMOVE:
        // A leave request is good for one WM_MOUSELEAVE, so it is made once per entry and the flag
        // keeps further moves from repeating it.
        if (!m_bHot)
        {
            m_bHot = true;
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = m_hWnd;
            TrackMouseEvent(&track);
            InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return 0;
    case WM_MOUSELEAVE:
        m_bHot = false;
        InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    case WM_MOUSEWHEEL:
        // The wheel comes to the closed part, which has the focus. While open it scrolls the rows
        // and leaves the choice alone.
        if (m_bDropped)
            return SendMessageW(m_hList, WM_MOUSEWHEEL, wParam, lParam);
        HandleWheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_UPDATEUISTATE:
        InvalidateRect(m_hWnd, nullptr, FALSE);
        // The default handling must still run, as it stores the new cue state that Paint asks for.
        break;
    case WM_GETOBJECT:
        // The object id is a negative 32-bit number that may arrive without sign extension in a
        // 64-bit lParam, so it is cut to 32 bits before the comparison.
        if (static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT)
        {
            // Made on the first request and reused for later ones; the destructor gives up this
            // reference.
            if (m_pAccessible == nullptr)
                m_pAccessible = new (std::nothrow) CMapListAccessible(this);
            if (m_pAccessible != nullptr)
                return LresultFromObject(__uuidof(IAccessible), wParam, m_pAccessible);
        }
        break;
    case WM_GETTEXTLENGTH:
        return m_nCurSel >= 0 ? m_items.Length(m_nCurSel) : 0;
    case WM_GETTEXT:
    {
        const std::wstring strText = m_nCurSel >= 0 ? m_items.Text(m_nCurSel) : std::wstring();
        CopyText(strText, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
        // The count leaves out the null: "Paris" with a buffer of 4 returns 3. The test for 0
        // keeps wParam - 1 from wrapping.
        return wParam > 0 ? static_cast<LRESULT>(std::min(strText.size(), wParam - 1)) : 0;
    }
    case WM_SETTEXT:
        return CB_ERR;
    // The combo box messages, for whoever sends them; the layer's wrapper calls directly.
    case CB_GETCOUNT:
        return GetCount();
    case CB_GETCURSEL:
        return m_nCurSel;
    case CB_SETCURSEL:
        return SetCurSel(static_cast<int>(wParam));
    case CB_GETLBTEXTLEN:
        return static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) < GetCount()
                   ? m_items.Length(static_cast<int>(wParam))
                   : CB_ERR;
    // The message carries no buffer size, so the sender's buffer must hold the whole name and its
    // null.
    case CB_GETLBTEXT:
    {
        const auto nIndex = static_cast<int>(wParam);
        if (nIndex < 0 || nIndex >= GetCount() || lParam == 0)
            return CB_ERR;
        const std::wstring strText = m_items.Text(nIndex);
        auto* pszText = reinterpret_cast<LPWSTR>(lParam);
        std::copy(strText.begin(), strText.end(), pszText);
        pszText[strText.size()] = L'\0';
        return static_cast<LRESULT>(strText.size());
    }
    case CB_ADDSTRING:
        // An exception must not leave a window procedure, so a failure to store the name becomes
        // the combo box's own error code.
        try
        {
            return AddString(lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"");
        }
        catch (const std::exception&)
        {
            return CB_ERRSPACE;
        }
    case CB_RESETCONTENT:
        ResetContent();
        return CB_OKAY;
    case CB_INITSTORAGE:
        try
        {
            Reserve(static_cast<int>(wParam));
            return static_cast<LRESULT>(wParam);
        }
        catch (const std::exception&)
        {
            return CB_ERRSPACE;
        }
    case CB_SHOWDROPDOWN:
        ShowDropDown(wParam != FALSE);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return m_bDropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        if (auto* pRect = reinterpret_cast<RECT*>(lParam))
        {
            GetWindowRect(m_hWnd, pRect);
            // Reaches the full template height down from the top of the closed part, whatever
            // height or side DropDown picked for the popup.
            pRect->bottom = pRect->top + m_nDroppedHeight;
        }
        return TRUE;
    case CB_GETCOMBOBOXINFO:
    {
        auto* pInfo = reinterpret_cast<COMBOBOXINFO*>(lParam);
        // The sender has to fill in cbSize beforehand, as the system's message demands.
        if (pInfo == nullptr || pInfo->cbSize != sizeof(COMBOBOXINFO))
            return FALSE;
        // Made now so that hwndList can be given before the first opening; it is null if the
        // creation failed.
        CreatePopup();
        GetClientRect(m_hWnd, &pInfo->rcItem);
        pInfo->rcButton = pInfo->rcItem;
        pInfo->rcButton.left = pInfo->rcButton.right - GetSystemMetrics(SM_CXVSCROLL);
        pInfo->rcItem.right = pInfo->rcButton.left;
        pInfo->stateButton = m_bDropped ? STATE_SYSTEM_PRESSED : 0;
        pInfo->hwndCombo = m_hWnd;
        pInfo->hwndItem = m_hWnd;
        pInfo->hwndList = m_hList;
        return TRUE;
    }
    default:
        break;
    }
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CMapList::WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        // Created at WM_NCCREATE, so WM_CREATE already finds its object. Earlier messages find
        // none and get the default handling. Returning FALSE here makes the window's creation
        // fail.
        CMapList* pNew = new (std::nothrow) CMapList(hWnd);
        if (pNew == nullptr)
            return FALSE;
        try
        {
            g_lists.push_back(pNew);
        }
        catch (const std::bad_alloc&)
        {
            // The object never got into g_lists, so the destructor's search simply finds nothing
            // to remove.
            delete pNew;
            return FALSE;
        }
    }
    CMapList* pList = FromHandle(hWnd);
    if (pList == nullptr)
        return DefWindowProcW(hWnd, message, wParam, lParam);
    if (message == WM_NCDESTROY)
    {
        // The last message a window gets. The object goes first, so the default handling
        // afterwards may use the handle alone.
        delete pList;
        return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    return pList->WindowProc(message, wParam, lParam);
}

LRESULT CALLBACK CMapList::PopupProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Keeps the pointer CreatePopup passed in, without owning it; messages before this one see
    // null.
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(hWnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(
                              reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* pList = reinterpret_cast<CMapList*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    switch (message)
    {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_SIZE:
        // The list view is created after the popup, so the first sizes may come while it does not
        // exist.
        if (pList != nullptr && pList->m_hList != nullptr)
            MoveWindow(pList->m_hList, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_NOTIFY:
        if (pList != nullptr)
            return pList->PopupNotify(reinterpret_cast<const NMHDR*>(lParam));
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CMapList::RowsProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR /*nID*/, DWORD_PTR dwData)
{
    if (message == WM_NCDESTROY)
    {
        // The subclass has to be taken off before the list view is gone; the message is then
        // passed on so that the control can clean up.
        RemoveWindowSubclass(hWnd, &CMapList::RowsProc, ROWS_SUBCLASS_ID);
        return DefSubclassProc(hWnd, message, wParam, lParam);
    }
    return reinterpret_cast<CMapList*>(dwData)->RowsMessage(message, wParam, lParam);
}

LRESULT CALLBACK CMapList::MouseHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    // HC_ACTION leaves out messages that were merely peeked at and stay in the queue, so a press
    // is not handled twice.
    if (nCode == HC_ACTION && g_pDropped != nullptr && IsButtonDown(wParam))
    {
        const HWND hTarget = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->hwnd;
        CMapList* pList = g_pDropped;
        // A press on the closed part is left to its own WM_LBUTTONDOWN: if the hook closed the
        // list first, that handler would find it shut and open it again. The popup and its
        // children, the rows among them, handle their own presses.
        if (hTarget != pList->m_hWnd && hTarget != pList->m_hPopup &&
            !IsChild(pList->m_hPopup, hTarget))
            pList->CloseUp(CloseHow::Keep);
    }
    // Passed on in each case, so the press that closes the list still reaches the window under the
    // pointer. The system ignores the first argument, so it does not matter that CloseUp has
    // removed the hook.
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}
