/*
 * Draws the maps around the editor's From map in rings and turns mouse and keyboard input into
 * editor commands. Follow is the centre of it: it rebuilds the layout from the editor's graph,
 * resets what referred to the old one, then renews the caption, the accessible name and the
 * picture. Focus, hover and press are positions in the layout's list, not map numbers, and MapAt
 * translates them before anything is passed to the editor. Choosing or connecting maps changes
 * nothing here directly: the editor does it and tells the view to follow.
 */
#include "app/NeighbourhoodDlg.h"

#include "app/EditorDlg.h"
#include "platform/Accessible.h"

#include <algorithm>
#include <cwctype>
#include <utility>

namespace
{
// A drag starts once the pointer is this far from where the button went down (pixels at 96 DPI).
constexpr int DRAG_DISTANCE = 5;
// Letters typed within this time of each other search together.
constexpr auto TYPE_AHEAD_PAUSE = std::chrono::milliseconds(1000);
// Between the editor and the view beside it.
constexpr int GAP = 8;
} // namespace

BEGIN_MESSAGE_MAP(CNeighbourhoodDlg, CDialog)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_NEIGHBOURHOOD_FROM, &CNeighbourhoodDlg::OnMenuFrom)
ON_COMMAND(ID_NEIGHBOURHOOD_TO, &CNeighbourhoodDlg::OnMenuTo)
ON_COMMAND(ID_NEIGHBOURHOOD_CONNECT, &CNeighbourhoodDlg::OnMenuConnect)
END_MESSAGE_MAP()

CNeighbourhoodDlg::CNeighbourhoodDlg(CEditorDlg* pEditor)
    : CDialog(IDD, pEditor), m_pEditor(pEditor)
{
}

BOOL CNeighbourhoodDlg::Open()
{
    if (IsOpen())
        return TRUE;
    if (!Create(IDD, m_pEditor))
        return FALSE;
    // The window has to exist first, because its size decides which side of the editor it fits on.
    PlaceBesideEditor();
    SetFocus();
    return TRUE;
}

void CNeighbourhoodDlg::PlaceBesideEditor()
{
    CRect rcEditor, rcView;
    m_pEditor->GetWindowRect(&rcEditor);
    GetWindowRect(&rcView);
    MONITORINFO info{};
    // GetMonitorInfo fails unless cbSize is filled in beforehand.
    info.cbSize = sizeof info;
    if (!GetMonitorInfo(MonitorFromWindow(m_pEditor->m_hWnd, MONITOR_DEFAULTTONEAREST), &info))
        return;
    const RECT& rcArea = info.rcWork;
    const int cx = rcView.Width(), cy = rcView.Height();
    // On the editor's right, else on its left, else as far right as the work area allows; always
    // inside it, the top left corner first when the view is larger.
    int x = rcEditor.right + GAP;
    // Take a work area from 0 to 1920 and a view 600 wide. An editor from 100 to 900 puts the view
    // at 908. One from 700 to 1500 leaves no room on the right, so the view goes to 700 - 8 - 600
    // = 92. One from 300 to 1500 has room on neither side, and the view goes to 1920 - 600 = 1320.
    if (x + cx > rcArea.right)
        x = rcEditor.left - GAP - cx >= rcArea.left ? rcEditor.left - GAP - cx : rcArea.right - cx;
    x = std::max(std::min(x, static_cast<int>(rcArea.right) - cx), static_cast<int>(rcArea.left));
    const int y =
        std::max(std::min(static_cast<int>(rcEditor.top), static_cast<int>(rcArea.bottom) - cy),
                 static_cast<int>(rcArea.top));
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

BOOL CNeighbourhoodDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The scale must be known before Follow, which already computes the focus rectangle in scaled
    // pixels.
    m_picture.SetDpi(AfxGetWindowDpi(this));
    Follow();
    return TRUE;
}

CRect CNeighbourhoodDlg::PictureRect() const
{
    CRect rect;
    GetClientRect(&rect);
    return rect;
}

// Turns a position in the layout into a map number. A position out of range, such as the -1 that
// stands for no map, gives -1, so callers can pass a hit or the focus unchecked and test the
// result.
int CNeighbourhoodDlg::MapAt(int nAt) const
{
    const auto& maps = m_picture.Layout().Maps();
    return nAt >= 0 && nAt < static_cast<int>(maps.size())
               ? maps[static_cast<std::size_t>(nAt)].nMap
               : -1;
}

void CNeighbourhoodDlg::Follow()
{
    const SparseGraph* pGraph = m_pEditor->GetGraph();
    const int nCentre = m_pEditor->GetFromMap();
    const int nOldCentre = m_picture.Layout().Centre();
    if (pGraph == nullptr)
    {
        // Build takes a graph by reference, so an empty one stands in while the editor has none.
        // Being static, it is made once and stays alive after the call.
        static const SparseGraph EMPTY(false);
        m_picture.Build(EMPTY, -1, m_nDepth);
    }
    else
    {
        m_picture.Build(*pGraph, nCentre, m_nDepth);
    }
    // The focus is a position, so it is kept only while the centre is the same and the position
    // still exists. With the focus at 7, a smaller depth that leaves 5 maps sends it back to 0. In
    // an empty layout it is 0 too, and MapAt then gives -1.
    if (nOldCentre != m_picture.Layout().Centre() ||
        m_nFocus >= static_cast<int>(m_picture.Layout().Maps().size()))
        m_nFocus = 0;
    // These are positions in the layout just replaced and could now mean other maps, so a drag
    // under way is dropped as well.
    m_nHover = -1;
    m_nPressed = -1;
    m_bDragging = false;
    UpdateCaption();
    UpdateAccessible();
    Invalidate(FALSE);
}

void CNeighbourhoodDlg::SetRoute(std::vector<int> route)
{
    m_picture.SetRoute(std::move(route));
    Follow();
}

void CNeighbourhoodDlg::UpdateCaption()
{
    const int nCentre = m_picture.Layout().Centre();
    const std::wstring strTitle =
        nCentre < 0 ? std::wstring(L"Neighbourhood - Quillmere")
                    : L"Neighbourhood of " + m_pEditor->MapNameOf(nCentre) + L" - Quillmere";
    // Follow runs on each change of the graph, most of which leave the centre alone, so the
    // caption is set only when its text differs.
    if (m_hWnd != nullptr && GetWindowText() != strTitle)
        SetWindowText(strTitle.c_str());
}

// Builds what a screen reader says for one map: a map named Harbour in ring 2 with a single
// connection reads "Harbour, ring 2, 1 connection". A position without a map gives an empty name.
std::wstring CNeighbourhoodDlg::AccessibleNameOf(int nAt) const
{
    const int nMap = MapAt(nAt);
    const SparseGraph* pGraph = m_pEditor->GetGraph();
    if (nMap < 0 || pGraph == nullptr)
        return {};
    const int nRing = m_picture.Layout().Maps()[static_cast<std::size_t>(nAt)].nRing;
    const auto nConnections = pGraph->EdgesOf(nMap).size();
    return m_pEditor->MapNameOf(nMap) +
           (nRing == 0 ? std::wstring(L", centre, ")
                       : L", ring " + std::to_wstring(nRing) + L", ") +
           std::to_wstring(nConnections) + (nConnections == 1 ? L" connection" : L" connections");
}

// The maps are drawn and have no windows of their own, so a screen reader learns of the focused
// one only from what is passed on here. It has to run after any change of the focus, the layout or
// the window's size.
void CNeighbourhoodDlg::UpdateAccessible()
{
    if (m_hWnd == nullptr)
        return;
    const int nCentre = m_picture.Layout().Centre();
    const std::wstring strName = nCentre < 0 ? std::wstring(L"Neighbourhood")
                                             : L"Neighbourhood of " + m_pEditor->MapNameOf(nCentre);
    CRect rcFocus;
    if (MapAt(m_nFocus) >= 0)
    {
        const CPoint at = m_picture.PositionOf(m_nFocus, PictureRect());
        const int REACH = m_picture.Scaled(CNeighbourhoodPicture::CENTRE_RADIUS + 2);
        // The right and bottom edges of a rectangle are exclusive, hence the + 1: a reach of 12
        // gives a square of 25 pixels with the map's point in the middle.
        rcFocus = CRect(at.x - REACH, at.y - REACH, at.x + REACH + 1, at.y + REACH + 1);
    }
    AfxSetAccessiblePicture(this, strName, AccessibleNameOf(m_nFocus), rcFocus);
}

void CNeighbourhoodDlg::OnPaint()
{
    CPaintDC dc(this);
    const CRect rect = PictureRect();
    // The whole client area is drawn off screen and copied in one go. The view invalidates without
    // erasing, so the buffer has to cover all of it or old pixels would stay.
    CBufferDC buffer(this, rect.Width(), rect.Height());
    m_picture.Draw(
        buffer, rect, [this](int nMap) { return m_pEditor->MapNameOf(nMap); }, m_nFocus, m_nHover);
    if (m_bDragging && m_nPressed >= 0)
    {
        const CPoint from = m_picture.PositionOf(m_nPressed, rect);
        buffer.SetPen(GetSysColor(COLOR_HIGHLIGHT), m_picture.Scaled(2));
        buffer.MoveTo(from.x, from.y);
        buffer.LineTo(m_dragAt.x, m_dragAt.y);
    }
    buffer.Present(&dc, 0, 0);
}

void CNeighbourhoodDlg::OnSize(UINT, int, int)
{
    // The scale is read again because a move to a monitor with another DPI also resizes the
    // window. Map positions depend on the client area, so the accessible rectangle is renewed too.
    m_picture.SetDpi(AfxGetWindowDpi(this));
    UpdateAccessible();
    Invalidate(FALSE);
}

void CNeighbourhoodDlg::OnLButtonDown(UINT, CPoint point)
{
    m_nPressed = m_picture.HitTest(point, PictureRect());
    m_bDragging = false;
    // Until a drag starts, m_dragAt is the point where the button went down, and OnMouseMove
    // measures from it; after that it follows the pointer.
    m_dragAt = point;
}

void CNeighbourhoodDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    if ((nFlags & MK_LBUTTON) != 0 && m_nPressed >= 0)
    {
        const int dx = point.x - m_dragAt.x, dy = point.y - m_dragAt.y;
        const int nDragDistance = m_picture.Scaled(DRAG_DISTANCE);
        // Squared distances avoid a root. With a drag distance of 5, a move of 3 by 3 gives 18 <
        // 25 and is still a click, while 3 by 4 gives 25 and starts the drag. Once started, coming
        // back near the start does not end it.
        if (!m_bDragging && dx * dx + dy * dy < nDragDistance * nDragDistance)
            return;
        m_bDragging = true;
        m_dragAt = point;
        Invalidate(FALSE);
        return;
    }
    // Names of the outer rings show on hover.
    const int nHover = m_picture.HitTest(point, PictureRect());
    if (nHover != m_nHover)
    {
        m_nHover = nHover;
        Invalidate(FALSE);
    }
}

void CNeighbourhoodDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The press is taken and cleared before the editor is called, since its commands can lead back
    // to Follow and a new layout. The map number is read up front for the same reason.
    const int nPressed = std::exchange(m_nPressed, -1);
    const bool bDragged = std::exchange(m_bDragging, false);
    if (nPressed < 0)
        return;
    const int nPressedMap = MapAt(nPressed);
    if (bDragged)
    {
        Invalidate(FALSE);
        const int nTarget = m_picture.HitTest(point, PictureRect());
        // The connection runs from the map pressed to the map under the pointer. Releasing over
        // empty space or over the same map connects nothing.
        if (nTarget >= 0 && nTarget != nPressed)
            m_pEditor->ConnectMaps(nPressedMap, MapAt(nTarget));
        return;
    }
    if ((nFlags & MK_CONTROL) != 0)
    {
        // Choosing the To map keeps the centre, so the focus has to be moved to the clicked map by
        // hand. In the plain click below, a new From map becomes the centre and Follow sets the
        // focus to it.
        MoveFocus(nPressed);
        m_pEditor->ChooseTo(nPressedMap);
    }
    else
    {
        m_pEditor->ChooseFrom(nPressedMap);
    }
}

void CNeighbourhoodDlg::OnContextMenu(CWnd*, CPoint point)
{
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // From the keyboard the menu is for the focused map; from the mouse, for the one under it.
    if (point.x == -1 && point.y == -1)
    {
        m_nMenuMap = MapAt(m_nFocus);
        const CPoint at = m_nFocus >= 0 ? m_picture.PositionOf(m_nFocus, PictureRect()) : CPoint();
        // Where the client area starts on the screen.
        CRect rcOrigin = rcWindow;
        // Converting the window's own corner to client coordinates gives the frame's offset as a
        // negative number. With the window at 100 and the client area starting at 108, the corner
        // becomes -8, and 100 - (-8) = 108.
        ScreenToClient(&rcOrigin);
        point = CPoint(rcWindow.left - rcOrigin.left + at.x, rcWindow.top - rcOrigin.top + at.y);
    }
    else
    {
        // The map's number is stored instead of its position, so the menu's command still means
        // the same map if the layout is rebuilt while the menu is open.
        m_nMenuMap = MapAt(m_nHover);
    }
    if (m_nMenuMap < 0)
        return;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_NEIGHBOURHOOD_FROM, L"&From");
    menu.AppendMenu(MF_STRING, ID_NEIGHBOURHOOD_TO, L"&To");
    menu.AppendMenu(MF_STRING, ID_NEIGHBOURHOOD_CONNECT, L"&Connect to the From map");
    // The choice arrives as a command at this window, where the OnMenu handlers read m_nMenuMap.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CNeighbourhoodDlg::OnMenuFrom()
{
    if (m_nMenuMap >= 0)
        m_pEditor->ChooseFrom(m_nMenuMap);
}

void CNeighbourhoodDlg::OnMenuTo()
{
    if (m_nMenuMap >= 0)
        m_pEditor->ChooseTo(m_nMenuMap);
}

void CNeighbourhoodDlg::OnMenuConnect()
{
    // The From map is read when the command runs, and with none chosen there is nothing to connect
    // from.
    const int nFrom = m_pEditor->GetFromMap();
    if (m_nMenuMap >= 0 && nFrom >= 0)
        m_pEditor->ConnectMaps(nFrom, m_nMenuMap);
}

void CNeighbourhoodDlg::OnOK()
{
    // Enter chooses the focused map rather than closing the view.
}

void CNeighbourhoodDlg::OnCancel()
{
    // The window was made with Create and is modeless, so it is destroyed here and not ended as a
    // modal dialog. The object stays with the editor and can be opened again.
    DestroyWindow();
}

void CNeighbourhoodDlg::MoveFocus(int nAt)
{
    // Positions out of range are ignored, which lets the Up key pass a map's parent without
    // checking that there is one.
    if (nAt < 0 || nAt >= static_cast<int>(m_picture.Layout().Maps().size()) || nAt == m_nFocus)
        return;
    m_nFocus = nAt;
    UpdateAccessible();
    Invalidate(FALSE);
}

void CNeighbourhoodDlg::ChangeDepth(int nBy)
{
    const int nDepth =
        std::clamp(m_nDepth + nBy, NeighbourhoodLayout::MIN_DEPTH, NeighbourhoodLayout::MAX_DEPTH);
    // At either limit the clamp gives the old depth back, and the layout is not rebuilt for
    // nothing.
    if (nDepth == m_nDepth)
        return;
    m_nDepth = nDepth;
    Follow();
}

void CNeighbourhoodDlg::TypeAhead(wchar_t ch)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastTyped > TYPE_AHEAD_PAUSE)
        m_strTyped.clear();
    m_lastTyped = now;
    m_strTyped += static_cast<wchar_t>(std::towlower(ch));
    const auto& maps = m_picture.Layout().Maps();
    const int nCount = static_cast<int>(maps.size());
    // A new search starts after the focused map; a longer one may stay on it.
    const int nStart = m_strTyped.size() == 1 ? 1 : 0;
    for (int k = 0; k < nCount; ++k)
    {
        // The search wraps round the whole list. With 10 maps and the focus at 3, a first letter
        // tries 4 to 9 and then 0 to 3, so typing it again after the pause goes on to the next
        // match. A second letter starts at 3 and keeps the focus if that name still fits. With no
        // maps the loop does not run, so there is no division by zero.
        const int nAt = (m_nFocus + nStart + k) % nCount;
        std::wstring strName = m_pEditor->MapNameOf(maps[static_cast<std::size_t>(nAt)].nMap);
        if (strName.size() < m_strTyped.size())
            continue;
        // Only the beginning of the name is compared, in lower case like the typed text; names
        // shorter than the text were skipped above.
        strName.resize(m_strTyped.size());
        std::transform(strName.begin(), strName.end(), strName.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        if (strName == m_strTyped)
        {
            MoveFocus(nAt);
            return;
        }
    }
}

BOOL CNeighbourhoodDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return CDialog::PreTranslateMessage(pMsg);
    const bool bControl = GetKeyState(VK_CONTROL) < 0;
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    const bool bAlt = GetKeyState(VK_MENU) < 0;
    const auto nKey = static_cast<UINT>(pMsg->wParam);
    const auto& maps = m_picture.Layout().Maps();
    if (bAlt)
        return CDialog::PreTranslateMessage(pMsg);
    if (bControl)
    {
        // The editor's key for the view closes it from here too.
        if (nKey == 'M')
        {
            OnCancel();
            return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }
    // The lines below index the list with m_nFocus, which is valid only when there is at least one
    // map.
    if (maps.empty())
        return CDialog::PreTranslateMessage(pMsg);
    // This reference points into the layout, which ChooseFrom, ChooseTo and ChangeDepth may cause
    // to be rebuilt. Each case therefore returns right after such a call and does not touch it
    // again.
    const NeighbourhoodMap& focus = maps[static_cast<std::size_t>(m_nFocus)];
    // Any other key ends a name being typed.
    const bool bLetter = (nKey >= 'A' && nKey <= 'Z') || (nKey >= '0' && nKey <= '9');
    if (!bLetter)
        m_strTyped.clear();
    switch (nKey)
    {
    case VK_LEFT:
    case VK_RIGHT:
    {
        // Along the ring: maps of a ring stand in the layout in the order of their angles.
        const int nCount = static_cast<int>(maps.size());
        // Going left adds nCount - 1, which is one step back modulo the count and never negative:
        // with 10 maps, position 0 goes to (0 + 9) % 10 = 9. Maps of other rings are skipped, and
        // a map alone in its ring keeps the focus, since the loop ends on returning to it.
        const int nStep = nKey == VK_RIGHT ? 1 : nCount - 1;
        for (int nAt = (m_nFocus + nStep) % nCount; nAt != m_nFocus; nAt = (nAt + nStep) % nCount)
        {
            if (maps[static_cast<std::size_t>(nAt)].nRing == focus.nRing)
            {
                MoveFocus(nAt);
                break;
            }
        }
        return TRUE;
    }
    case VK_UP:
        MoveFocus(focus.nParent);
        return TRUE;
    case VK_DOWN:
        // Goes to the first map whose parent is the focused one. The search starts just after the
        // focus, so it relies on children standing later in the list than their parent.
        for (int nAt = m_nFocus + 1; nAt < static_cast<int>(maps.size()); ++nAt)
        {
            if (maps[static_cast<std::size_t>(nAt)].nParent == m_nFocus)
            {
                MoveFocus(nAt);
                break;
            }
        }
        return TRUE;
    case VK_HOME:
        MoveFocus(0);
        return TRUE;
    case VK_RETURN:
        if (bShift)
            m_pEditor->ChooseTo(focus.nMap);
        else
            m_pEditor->ChooseFrom(focus.nMap);
        return TRUE;
    case VK_ADD:
    case VK_OEM_PLUS:
        ChangeDepth(1);
        return TRUE;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        ChangeDepth(-1);
        return TRUE;
    default:
        break;
    }
    if (bLetter)
    {
        // The key codes of A to Z and 0 to 9 equal their character codes, with letters in upper
        // case, so the cast is enough and TypeAhead makes them lower case.
        TypeAhead(static_cast<wchar_t>(nKey));
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
