// The neighbourhood view on screen beside the editor: opened and closed with its command, it
// follows the From map, and its clicks, drags and keys act through the editor's own commands.
#include "EditorFixture.h"

#ifdef _WIN32
#include <oleacc.h>

#include <memory>
#endif

namespace
{
// Amber(1) - Birch(2) - Cedar(3) - Dune(4), and Elm(5) off Birch; map 0 stands alone.
const std::vector<std::wstring> NAMES = {L"Zero", L"Amber", L"Birch", L"Cedar", L"Dune", L"Elm"};

// Opens the view on a small known world before each test and offers the user's actions by map
// number. Mouse actions are sent to the view's window as messages, while Key calls its key
// handling directly. The results are read back through the probe and the view's picture.
class NeighbourhoodViewTest : public EditorFixture<>
{
protected:
    void SetUp() override
    {
        // The base sets up the editor first; the maps, the connections and the command below all
        // act on it.
        EditorFixture<>::SetUp();
        LoadMaps(6, NAMES);
        Connect(1, 2);
        Connect(2, 3);
        Connect(3, 4);
        Connect(2, 5);
        // Chosen before the view is opened, so each test starts with Birch in the centre and
        // Amber, Cedar and Elm around it.
        SelectFrom(2);
        ToggleView();
        // A fatal failure here keeps the test's body from running, so the tests use View() without
        // checking it. TearDown still runs, which is why it checks for null.
        ASSERT_NE(View(), nullptr);
        ASSERT_TRUE(View()->IsOpen());
        AfxPumpMessages();
    }
    void TearDown() override
    {
        // The view goes before the base takes the editor down.
        if (View() != nullptr && View()->IsOpen())
            View()->DestroyWindow();
        EditorFixture<>::TearDown();
    }

    // One command both opens and closes the view, so the result depends on whether it is open at
    // the time.
    void ToggleView() { m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_VIEW_NEIGHBOURHOOD, 0), 0); }
    CNeighbourhoodDlg* View() { return m_probe.Neighbourhood(); }
    // Goes from map number to layout index to a point in the view. The answer holds for the
    // present layout only; ask again once the centre or the depth has changed. A map that is not
    // drawn fails the test.
    CPoint At(int nMap)
    {
        const int nAt = View()->Picture().Layout().Find(nMap);
        EXPECT_GE(nAt, 0) << "map " << nMap << " is not drawn";
        return View()->Picture().PositionOf(nAt, View()->PictureRect());
    }
    void Mouse(UINT message, UINT nFlags, CPoint point)
    {
        View()->SendMessage(message, nFlags, MAKELPARAM(point.x, point.y));
    }
    // The release carries no MK_LBUTTON, since the button is up by then, but keeps modifiers such
    // as MK_CONTROL.
    void ClickMap(int nMap, UINT nFlags = 0)
    {
        Mouse(WM_LBUTTONDOWN, nFlags | MK_LBUTTON, At(nMap));
        Mouse(WM_LBUTTONUP, nFlags, At(nMap));
    }
    void Drag(int nFromMap, int nToMap)
    {
        // Both points are taken before the first message, so the drag ends where the target was
        // drawn when it began, whatever the view does meanwhile.
        const CPoint from = At(nFromMap), to = At(nToMap);
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, from);
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, to);
        Mouse(WM_LBUTTONUP, 0, to);
    }
    // Gives the key straight to the view's PreTranslateMessage, without the message queue or the
    // keyboard focus. No modifier key is pressed by this, so tests with Shift use
    // AfxSimulateKeyPress instead. The result tells whether the view took the key.
    BOOL Key(UINT nKey)
    {
        MSG msg{};
        msg.hwnd = View()->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = nKey;
        return static_cast<CWnd*>(View())->PreTranslateMessage(&msg);
    }
    int FocusedMap()
    {
        // Focus() is an index into the layout's maps, not a map number, and has to be looked up.
        return View()->Picture().Layout().Maps()[static_cast<std::size_t>(View()->Focus())].nMap;
    }
};
} // namespace

TEST_F(NeighbourhoodViewTest, OpensBesideTheEditorFollowsFromAndCloses)
{
    EXPECT_EQ(View()->Picture().Layout().Centre(), 2);
    EXPECT_EQ(View()->GetWindowText(), L"Neighbourhood of Birch - Quillmere");
    SelectFrom(4);
    EXPECT_EQ(View()->Picture().Layout().Centre(), 4);
    EXPECT_EQ(View()->GetWindowText(), L"Neighbourhood of Dune - Quillmere");
    ToggleView();
    EXPECT_FALSE(View()->IsOpen());
    // Opened again, the view takes the present From map, Dune, and not the Birch it was first
    // opened on.
    ToggleView();
    EXPECT_TRUE(View()->IsOpen());
    EXPECT_EQ(View()->Picture().Layout().Centre(), 4);
}

TEST_F(NeighbourhoodViewTest, ClickChoosesFromAndCtrlClickChoosesTo)
{
    ClickMap(3);
    EXPECT_EQ(m_probe.FromIndex(), 3);
    EXPECT_EQ(m_probe.From().GetCurSel(), 3);
    EXPECT_EQ(View()->Picture().Layout().Centre(), 3);
    // The connection list follows as if Cedar had been chosen in the list.
    EXPECT_EQ(RowKeys(), (std::vector<std::pair<int, int>>{{3, 4}, {3, 2}}));

    // Cedar is the centre now, so Dune is drawn one step away. Choosing To must leave From where
    // it was.
    ClickMap(4, MK_CONTROL);
    EXPECT_EQ(m_probe.ToIndex(), 4);
    EXPECT_EQ(m_probe.To().GetCurSel(), 4);
    EXPECT_EQ(m_probe.FromIndex(), 3);
}

TEST_F(NeighbourhoodViewTest, DragConnectsThroughAddWithItsMessageAndUndo)
{
    // Amber and Cedar are both neighbours of Birch but not connected to each other, so this
    // connection is new.
    Drag(1, 3);
    EXPECT_TRUE(m_probe.Graph()->HasEdge(1, 3));
    EXPECT_TRUE(m_probe.History().CanUndo());
    EXPECT_EQ(m_dlg.GetWindowText().substr(0, 1), L"*");
    EXPECT_TRUE(m_shown.empty());
    // The view follows Add's From map, which the drag started at.
    EXPECT_EQ(View()->Picture().Layout().Centre(), 1);
    EXPECT_GE(View()->Picture().Layout().Find(3), 0);

    // Amber and Birch are connected from the start, so Add refuses with its message. The undo
    // below then takes back 1-3, which shows that the refused drag left no step of its own.
    Drag(1, 2);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].strText, L"Edge already exist!");

    m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_UNDO, 0), 0);
    EXPECT_FALSE(m_probe.Graph()->HasEdge(1, 3));
}

TEST_F(NeighbourhoodViewTest, KeysMoveTheFocusChooseAndChangeTheDepth)
{
    EXPECT_EQ(FocusedMap(), 2);
    EXPECT_TRUE(Key(VK_DOWN));
    // Remembered by number and not fixed, as the test does not say which of Birch's three
    // neighbours comes first, only that Right leaves it and Left returns to it.
    const int nFirst = FocusedMap();
    EXPECT_EQ(View()->Picture().Layout().Maps()[static_cast<std::size_t>(View()->Focus())].nRing,
              1);
    EXPECT_TRUE(Key(VK_RIGHT));
    EXPECT_NE(FocusedMap(), nFirst);
    EXPECT_EQ(View()->Picture().Layout().Maps()[static_cast<std::size_t>(View()->Focus())].nRing,
              1);
    EXPECT_TRUE(Key(VK_LEFT));
    EXPECT_EQ(FocusedMap(), nFirst);
    EXPECT_TRUE(Key(VK_UP));
    EXPECT_EQ(FocusedMap(), 2);

    // Typing a name's first letters moves to it; Enter makes it the From map.
    EXPECT_TRUE(Key('D'));
    EXPECT_EQ(FocusedMap(), 4);
    EXPECT_TRUE(Key(VK_HOME));
    EXPECT_EQ(FocusedMap(), 2);
    EXPECT_TRUE(Key('E'));
    EXPECT_EQ(FocusedMap(), 5);
    EXPECT_TRUE(Key(VK_RETURN));
    EXPECT_EQ(m_probe.FromIndex(), 5);
    EXPECT_EQ(View()->Picture().Layout().Centre(), 5);

    EXPECT_EQ(View()->Depth(), 2);
    // With Elm in the centre, Dune is three steps away (Elm, Birch, Cedar, Dune), so it appears at
    // depth 3 and is gone at depth 1.
    EXPECT_TRUE(Key(VK_ADD));
    EXPECT_EQ(View()->Depth(), 3);
    EXPECT_GE(View()->Picture().Layout().Find(4), 0);
    // At the greatest depth the key is still taken but changes nothing.
    EXPECT_TRUE(Key(VK_ADD));
    EXPECT_EQ(View()->Depth(), 3);
    EXPECT_TRUE(Key(VK_SUBTRACT));
    EXPECT_TRUE(Key(VK_SUBTRACT));
    EXPECT_EQ(View()->Depth(), 1);
    EXPECT_EQ(View()->Picture().Layout().Find(4), -1);
}

TEST_F(NeighbourhoodViewTest, PathFinderHighlightsTheRoute)
{
    // From is still Birch from SetUp, so the path runs from 2 over 3 to 4.
    SelectTo(4);
    Click(IDC_PATH_FINDER);
    EXPECT_EQ(View()->Picture().Route(), (std::vector<int>{2, 3, 4}));
}

TEST_F(NeighbourhoodViewTest, OpensBesideTheEditorInsideTheWorkArea)
{
    MONITORINFO info{};
    // GetMonitorInfo needs the size filled in before the call.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(m_dlg.m_hWnd, MONITOR_DEFAULTTONEAREST), &info));
    const CRect area(info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom);
    CRect rcEditor, rcView;
    m_dlg.GetWindowRect(&rcEditor);
    View()->GetWindowRect(&rcView);
    const int cx = rcEditor.Width(), cy = rcEditor.Height();
    // The editor in the top left corner, at the right edge, in the bottom right corner.
    const CPoint corners[] = {
        {area.left, area.top}, {area.right - cx, area.top}, {area.right - cx, area.bottom - cy}};
    for (const CPoint& corner : corners)
    {
        SCOPED_TRACE(testing::Message() << "editor at " << corner.x << ", " << corner.y);
        // The view is closed while the editor moves, so that opening it again has to find a place
        // for the new position.
        ToggleView();
        ASSERT_FALSE(View()->IsOpen());
        m_dlg.SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        AfxPumpMessages();
        // Read back and not assumed, since the window may not stand exactly where it was asked to.
        m_dlg.GetWindowRect(&rcEditor);
        ToggleView();
        AfxPumpMessages();
        View()->GetWindowRect(&rcView);
        EXPECT_GE(rcView.left, area.left);
        EXPECT_GE(rcView.top, area.top);
        EXPECT_LE(rcView.right, area.right);
        EXPECT_LE(rcView.bottom, area.bottom);
        // Beside the editor wherever there is room for it, the right first.
        if (area.right - rcEditor.right > rcView.Width())
        {
            // In a work area 1920 wide, an editor of 800 at the left edge leaves 1120 on its
            // right, enough for a view of 500. At the right edge nothing is left there, and the
            // view goes to the left. With too little room on both sides only the bounds above are
            // required.
            EXPECT_GE(rcView.left, rcEditor.right);
        }
        else if (rcEditor.left - area.left > rcView.Width())
        {
            EXPECT_LE(rcView.right, rcEditor.left);
        }
    }
}

// Tests that need the keyboard focus of the display to themselves.
using NeighbourhoodInputTest = NeighbourhoodViewTest;

TEST_F(NeighbourhoodInputTest, EnterWithShiftHeldChoosesToAndAloneChoosesFrom)
{
    // Simulated presses go to the active window, unlike those of Key.
    ASSERT_TRUE(AfxActivateWindow(View()));
    EXPECT_TRUE(Key(VK_DOWN));
    const int nFocused = FocusedMap();
    // The focus must have left the From map, or choosing To and choosing From could not be told
    // apart.
    ASSERT_NE(nFocused, 2);
    ASSERT_TRUE(AfxSimulateKeyPress(VK_RETURN, MOD_SHIFT));
    // The press is handled while messages are pumped, so the test waits up to two seconds for its
    // effect; the check after it reports a timeout.
    AfxPumpMessagesUntil([&] { return m_probe.ToIndex() == nFocused; }, 2000);
    EXPECT_EQ(m_probe.ToIndex(), nFocused);
    EXPECT_EQ(m_probe.FromIndex(), 2);
    ASSERT_TRUE(AfxSimulateKeyPress(VK_RETURN));
    AfxPumpMessagesUntil([&] { return m_probe.FromIndex() == nFocused; }, 2000);
    EXPECT_EQ(m_probe.FromIndex(), nFocused);
}

#ifdef _WIN32
namespace
{
struct ComRelease
{
    // Lets unique_ptr give back a COM reference with Release in place of delete. It is not called
    // for a null pointer.
    void operator()(IUnknown* p) const { p->Release(); }
};

// Gives the name of the object itself for CHILDID_SELF, else that of the child. A failed call or a
// null name gives an empty text. The name is copied before the BSTR is freed, and SysFreeString
// accepts null.
std::wstring NameOf(IAccessible* pAccessible, LONG nChild)
{
    VARIANT child{};
    child.vt = VT_I4;
    child.lVal = nChild;
    BSTR psz = nullptr;
    const HRESULT hr = pAccessible->get_accName(child, &psz);
    std::wstring strName = SUCCEEDED(hr) && psz != nullptr ? std::wstring(psz) : std::wstring();
    SysFreeString(psz);
    return strName;
}

// The element a reader is told has the focus, as the event hook hears it.
std::vector<LONG> g_focusEvents;
void CALLBACK HearFocus(HWINEVENTHOOK, DWORD, HWND, LONG idObject, LONG idChild, DWORD, DWORD)
{
    // The hook's callback has no parameter for the test's own data, hence the global list. Focus
    // events of objects other than a client area are left out.
    if (idObject == OBJID_CLIENT)
        g_focusEvents.push_back(idChild);
}
} // namespace

// What a screen reader asks of the view: the object of its client area, named as the view, whose
// focused child is the focused map, and the focus events when the focus mark moves.
TEST_F(NeighbourhoodInputTest, ScreenReadersReadTheFocusedMap)
{
    ASSERT_TRUE(AfxActivateWindow(View()));
    IAccessible* pRaw = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(View()->m_hWnd, static_cast<DWORD>(OBJID_CLIENT),
                                         __uuidof(IAccessible), reinterpret_cast<void**>(&pRaw)),
              S_OK);
    // AccessibleObjectFromWindow hands over a reference, which is released here even when a later
    // ASSERT leaves the test.
    const std::unique_ptr<IAccessible, ComRelease> pView(pRaw);
    EXPECT_EQ(NameOf(pView.get(), CHILDID_SELF), L"Neighbourhood of Birch");
    LONG nChildren = 0;
    ASSERT_EQ(pView->get_accChildCount(&nChildren), S_OK);
    // A single child stands for whichever map has the focus. Its id stays the same while its name
    // changes, so focus.lVal serves for every step below.
    EXPECT_EQ(nChildren, 1);
    VARIANT focus{};
    ASSERT_EQ(pView->get_accFocus(&focus), S_OK);
    ASSERT_EQ(focus.vt, VT_I4);
    ASSERT_NE(focus.lVal, CHILDID_SELF);
    VARIANT role{};
    ASSERT_EQ(pView->get_accRole(focus, &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_LISTITEM);

    // With WINEVENT_OUTOFCONTEXT the events reach this thread through its message loop, so none is
    // heard until messages are pumped.
    const HWINEVENTHOOK hHook =
        SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, HearFocus,
                        GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hHook, nullptr);
    g_focusEvents.clear();
    // What the reader says after each key, the ring and the connections included.
    const std::pair<UINT, const wchar_t*> steps[] = {
        {VK_HOME, L"Birch, centre, 3 connections"},
        {VK_DOWN, L"Amber, ring 1, 1 connection"},
        {VK_RIGHT, L"Cedar, ring 1, 2 connections"},
        {VK_DOWN, L"Dune, ring 2, 1 connection"},
    };
    for (const auto& [nKey, pszSpoken] : steps)
    {
        Key(nKey);
        EXPECT_EQ(NameOf(pView.get(), focus.lVal), pszSpoken);
    }
    // Four keys but three events: Home finds the focus on Birch already, so only the other three
    // move it.
    AfxPumpMessagesUntil([] { return g_focusEvents.size() >= 3; }, 5000);
    UnhookWinEvent(hHook);
    EXPECT_EQ(g_focusEvents, std::vector<LONG>(3, focus.lVal));
    // The view's name follows the From map.
    SelectFrom(4);
    EXPECT_EQ(NameOf(pView.get(), CHILDID_SELF), L"Neighbourhood of Dune");
}
#endif
