// The neighbourhood view on screen beside the editor: opened and closed with its command, it
// follows the From map, and its clicks, drags and keys act through the editor's own commands.
#include "EditorFixture.h"

namespace
{
// Amber(1) - Birch(2) - Cedar(3) - Dune(4), and Elm(5) off Birch; map 0 stands alone.
const std::vector<std::wstring> NAMES = {L"Zero", L"Amber", L"Birch", L"Cedar", L"Dune", L"Elm"};

class NeighbourhoodViewTest : public EditorFixture<>
{
protected:
    void SetUp() override
    {
        EditorFixture<>::SetUp();
        LoadMaps(6, NAMES);
        Connect(1, 2);
        Connect(2, 3);
        Connect(3, 4);
        Connect(2, 5);
        SelectFrom(2);
        ToggleView();
        ASSERT_NE(View(), nullptr);
        ASSERT_TRUE(View()->IsOpen());
        AfxPumpMessages();
    }
    void TearDown() override
    {
        if (View() != nullptr && View()->IsOpen())
            View()->DestroyWindow();
        EditorFixture<>::TearDown();
    }

    void ToggleView() { m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_VIEW_NEIGHBOURHOOD, 0), 0); }
    CNeighbourhoodDlg* View() { return m_probe.Neighbourhood(); }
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
    void ClickMap(int nMap, UINT nFlags = 0)
    {
        Mouse(WM_LBUTTONDOWN, nFlags | MK_LBUTTON, At(nMap));
        Mouse(WM_LBUTTONUP, nFlags, At(nMap));
    }
    void Drag(int nFromMap, int nToMap)
    {
        const CPoint from = At(nFromMap), to = At(nToMap);
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, from);
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, to);
        Mouse(WM_LBUTTONUP, 0, to);
    }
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

    ClickMap(4, MK_CONTROL);
    EXPECT_EQ(m_probe.ToIndex(), 4);
    EXPECT_EQ(m_probe.To().GetCurSel(), 4);
    EXPECT_EQ(m_probe.FromIndex(), 3);
}

TEST_F(NeighbourhoodViewTest, DragConnectsThroughAddWithItsMessageAndUndo)
{
    Drag(1, 3);
    EXPECT_TRUE(m_probe.Graph()->HasEdge(1, 3));
    EXPECT_TRUE(m_probe.History().CanUndo());
    EXPECT_EQ(m_dlg.GetWindowText().substr(0, 1), L"*");
    EXPECT_TRUE(m_shown.empty());
    // The view follows Add's From map, which the drag started at.
    EXPECT_EQ(View()->Picture().Layout().Centre(), 1);
    EXPECT_GE(View()->Picture().Layout().Find(3), 0);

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
    EXPECT_TRUE(Key(VK_ADD));
    EXPECT_EQ(View()->Depth(), 3);
    EXPECT_GE(View()->Picture().Layout().Find(4), 0);
    EXPECT_TRUE(Key(VK_ADD));
    EXPECT_EQ(View()->Depth(), 3);
    EXPECT_TRUE(Key(VK_SUBTRACT));
    EXPECT_TRUE(Key(VK_SUBTRACT));
    EXPECT_EQ(View()->Depth(), 1);
    EXPECT_EQ(View()->Picture().Layout().Find(4), -1);
}

TEST_F(NeighbourhoodViewTest, PathFinderHighlightsTheRoute)
{
    SelectTo(4);
    Click(IDC_PATH_FINDER);
    EXPECT_EQ(View()->Picture().Route(), (std::vector<int>{2, 3, 4}));
}
