// Find map on screen, owned by the editor: the list follows the text, with the search on a thread
// of its own or without one, keys move through it, and the map chosen acts in the editor as if
// chosen in its list. The keyboard tests send real keys and run one at a time.
#include "EditorFixture.h"
#include "tests/common/SecondThreads.h"

#include <cstdint>

namespace
{
// Mill(2) leads to Windmill(3) and Harbour(4); Millstone(5) to Old Mill(1).
const std::vector<std::wstring> NAMES = {L"Zero",     L"Old Mill", L"Mill",
                                         L"Windmill", L"Harbour",  L"Millstone"};

template <typename Base> class FindMapFixture : public Base
{
protected:
    void LoadWorld()
    {
        this->LoadMaps(6, NAMES);
        this->Connect(2, 3);
        this->Connect(2, 4);
        this->Connect(5, 1);
    }
    void OpenFindMap()
    {
        this->m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FIND_MAP, 0), 0);
        ASSERT_NE(Find(), nullptr);
        ASSERT_TRUE(Find()->IsOpen());
    }
    void TearDown() override
    {
        if (Find() != nullptr)
            Find()->Close();
        Base::TearDown();
    }

    CFindMapDlg* Find() { return this->m_probe.FindMap(); }
    CFindMapDlgProbe Probe() { return CFindMapDlgProbe(*Find()); }
    // Waits until the list shows the result for text.
    bool ShowsResultFor(const std::string& text)
    {
        return AfxPumpMessagesUntil([&] { return Find()->MatchedText() == text; }, 10000) != FALSE;
    }
    std::vector<std::int32_t> Shown()
    {
        std::vector<std::int32_t> maps;
        CListCtrl& list = Probe().Maps();
        for (int r = 0; r < list.GetItemCount(); ++r)
            maps.push_back(std::stoi(list.GetItemText(r, 0)));
        return maps;
    }
    int SelectedRow() { return Probe().Maps().GetNextItem(-1, LVNI_SELECTED); }
};

class FindMapTest : public FindMapFixture<EditorFixture<>>,
                    public testing::WithParamInterface<SecondThreads>
{
protected:
    void SetUp() override
    {
        SetSecondThreads(GetParam());
        FindMapFixture::SetUp();
        LoadWorld();
        OpenFindMap();
    }
    void TearDown() override
    {
        FindMapFixture::TearDown();
        SetSecondThreads(SecondThreads::WhenWorthIt);
    }
};

class FindMapKeyboardTest : public FindMapFixture<EditorFixture<>>
{
protected:
    // Ctrl+F on the active editor, as a user opens Find map; its text field then has the keys.
    void OpenByCtrlF()
    {
        ASSERT_TRUE(AfxActivateWindow(&m_dlg));
        AfxSimulateKeyPress('F', MOD_CONTROL);
        ASSERT_NE(Find(), nullptr);
        ASSERT_TRUE(
            AfxPumpMessagesUntil([&] { return CWnd::GetFocus() == &Probe().Text(); }, 5000));
    }
    // "mill" typed into the field, then Tab: the list of its matches has the keys.
    void TypeMillThenTab()
    {
        AfxSimulateKeyPresses({{'M', 0}, {'I', 0}, {'L', 0}, {'L', 0}});
        ASSERT_TRUE(ShowsResultFor("mill"));
        AfxSimulateKeyPress(VK_TAB);
        ASSERT_TRUE(
            AfxPumpMessagesUntil([&] { return CWnd::GetFocus() == &Probe().Maps(); }, 5000));
    }
};
} // namespace

TEST(FindMapCountTest, SaysHowManyMapsMatchWithThousandsSeparated)
{
    const std::pair<std::size_t, std::wstring> cases[] = {
        {0, L"0 maps"},
        {1, L"1 map"},
        {2, L"2 maps"},
        {999, L"999 maps"},
        {1000, L"1,000 maps"},
        {1234, L"1,234 maps"},
        {123456, L"123,456 maps"},
        {1000000, L"1,000,000 maps"},
    };
    for (const auto& [nMatches, strText] : cases)
        EXPECT_EQ(CFindMapDlg::CountText(nMatches), strText);
}

TEST_P(FindMapTest, TheListFollowsTheTextWithItsCountAndRows)
{
    // Every map, as soon as it opens.
    ASSERT_TRUE(AfxPumpMessagesUntil([&] { return Find()->Matches().size() == 6; }, 10000));
    EXPECT_EQ(Shown(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Probe().Count().GetWindowText(), L"6 maps");
    EXPECT_EQ(SelectedRow(), 0);

    const struct
    {
        const wchar_t* pszText;
        std::vector<std::int32_t> expected;
        const wchar_t* pszCount;
    } cases[] = {
        {L"mill", {2, 5, 1, 3}, L"4 maps"},
        {L"MILLS", {5}, L"1 map"},
        {L"4", {4}, L"1 map"},
        {L"xyz", {}, L"0 maps"},
        {L"", {0, 1, 2, 3, 4, 5}, L"6 maps"},
    };
    for (const auto& c : cases)
    {
        Probe().Text().SetWindowText(c.pszText);
        ASSERT_TRUE(ShowsResultFor(AfxWideToUtf8(c.pszText))) << AfxWideToUtf8(c.pszText);
        EXPECT_EQ(Shown(), c.expected) << AfxWideToUtf8(c.pszText);
        EXPECT_EQ(Probe().Count().GetWindowText(), c.pszCount);
        EXPECT_EQ(SelectedRow(), c.expected.empty() ? -1 : 0);
    }
    // Each row: index, name, connections.
    Probe().Text().SetWindowText(L"mill");
    ASSERT_TRUE(ShowsResultFor("mill"));
    CListCtrl& list = Probe().Maps();
    EXPECT_EQ(list.GetItemText(0, 0), L"2");
    EXPECT_EQ(list.GetItemText(0, 1), L"Mill");
    EXPECT_EQ(list.GetItemText(0, 2), L"2");
    EXPECT_EQ(list.GetItemText(1, 1), L"Millstone");
    EXPECT_EQ(list.GetItemText(1, 2), L"1");
}

TEST_P(FindMapTest, TheButtonsAndADoubleClickChooseAsTheListsWould)
{
    Probe().Text().SetWindowText(L"mill");
    ASSERT_TRUE(ShowsResultFor("mill"));
    // To: the second row, Millstone.
    Probe().Maps().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    Find()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FIND_TO, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Find()->GetDlgItem(IDC_FIND_TO)->m_hWnd));
    EXPECT_FALSE(Find()->IsOpen());
    EXPECT_EQ(m_probe.ToIndex(), 5);
    EXPECT_EQ(m_probe.To().GetCurSel(), 5);

    OpenFindMap();
    Probe().Text().SetWindowText(L"mill");
    ASSERT_TRUE(ShowsResultFor("mill"));
    Find()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FIND_FROM, BN_CLICKED),
                        reinterpret_cast<LPARAM>(Find()->GetDlgItem(IDC_FIND_FROM)->m_hWnd));
    EXPECT_FALSE(Find()->IsOpen());
    EXPECT_EQ(m_probe.FromIndex(), 2);
    // The connection list follows as if Mill had been chosen in the list.
    EXPECT_EQ(RowKeys(), (std::vector<std::pair<int, int>>{{2, 4}, {2, 3}}));

    // A double click on a row, as the list reports it.
    OpenFindMap();
    Probe().Text().SetWindowText(L"old");
    ASSERT_TRUE(ShowsResultFor("old"));
    NMHDR header{Probe().Maps().m_hWnd, static_cast<std::uintptr_t>(IDC_FIND_MAPS), NM_DBLCLK};
    Find()->SendMessage(WM_NOTIFY, IDC_FIND_MAPS, reinterpret_cast<LPARAM>(&header));
    EXPECT_FALSE(Find()->IsOpen());
    EXPECT_EQ(m_probe.FromIndex(), 1);
    EXPECT_EQ(m_probe.ToIndex(), 5);
}

TEST_P(FindMapTest, AWorldOpenedMeanwhileIsSearchedInstead)
{
    Probe().Text().SetWindowText(L"mill");
    ASSERT_TRUE(ShowsResultFor("mill"));
    ASSERT_TRUE(m_probe.OpenFile(AfxUtf8ToWide(QUILLMERE_EXAMPLES_DIR "/world.ini")));
    // The names of the world that went are neither shown nor searched.
    ASSERT_TRUE(ShowsResultFor("mill"));
    EXPECT_TRUE(Shown().empty());
    Probe().Text().SetWindowText(L"stair");
    ASSERT_TRUE(ShowsResultFor("stair"));
    EXPECT_EQ(Shown(), std::vector<std::int32_t>{11});
    EXPECT_EQ(Probe().Maps().GetItemText(0, 1), L"Hollow Stair");
}

#ifdef _WIN32
namespace
{
// The windows whose live regions changed, as a reader's event hook hears them.
std::vector<HWND> g_liveRegionEvents;
void CALLBACK HearLiveRegion(HWINEVENTHOOK, DWORD, HWND hWnd, LONG idObject, LONG idChild, DWORD,
                             DWORD)
{
    if (idObject == OBJID_CLIENT && idChild == CHILDID_SELF)
        g_liveRegionEvents.push_back(hWnd);
}
} // namespace

// Readers hear the count while the focus stays in the text field, once for each new count; on
// Linux tests/app/find_map_a11y_check.py hears it over AT-SPI.
TEST_P(FindMapTest, ScreenReadersHearTheCountAsItChanges)
{
    ASSERT_TRUE(ShowsResultFor(""));
    const HWINEVENTHOOK hHook =
        SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                        HearLiveRegion, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hHook, nullptr);
    g_liveRegionEvents.clear();
    // "mil" counts as many maps as "mill" did: nothing new to say.
    for (const char* pszText : {"mill", "mil", "mills"})
    {
        Probe().Text().SetWindowText(AfxUtf8ToWide(pszText).c_str());
        ASSERT_TRUE(ShowsResultFor(pszText));
    }
    EXPECT_EQ(Probe().Count().GetWindowText(), L"1 map");
    AfxPumpMessagesUntil([] { return g_liveRegionEvents.size() >= 2; }, 5000);
    // A third, which "mil" must not have raised, would be on its way by now.
    AfxPumpMessagesUntil([] { return g_liveRegionEvents.size() >= 3; }, 500);
    UnhookWinEvent(hHook);
    EXPECT_EQ(g_liveRegionEvents, std::vector<HWND>(2, Probe().Count().m_hWnd));
}
#endif

INSTANTIATE_TEST_SUITE_P(, FindMapTest,
                         testing::Values(SecondThreads::Always, SecondThreads::Never),
                         SecondThreadsName);

TEST_F(FindMapKeyboardTest, TypedTextArrowsEnterAndShiftEnterChooseByKeyboardAlone)
{
    LoadWorld();
    ASSERT_NO_FATAL_FAILURE(OpenByCtrlF());

    AfxSimulateKeyPresses({{'M', 0}, {'I', 0}, {'L', 0}, {'L', 0}});
    ASSERT_TRUE(ShowsResultFor("mill"));
    EXPECT_EQ(Shown(), (std::vector<std::int32_t>{2, 5, 1, 3}));
    const std::pair<UINT, int> steps[] = {
        {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_UP, 1}, {VK_NEXT, 3}, {VK_PRIOR, 0}, {VK_DOWN, 1},
    };
    for (auto [nKey, nRow] : steps)
    {
        AfxSimulateKeyPress(nKey);
        EXPECT_EQ(SelectedRow(), nRow) << "after key " << nKey;
        EXPECT_EQ(CWnd::GetFocus(), &Probe().Text()) << "the text keeps the focus";
    }
    // Enter: Millstone is the From map, and the connection list follows.
    AfxSimulateKeyPress(VK_RETURN);
    EXPECT_FALSE(Find()->IsOpen());
    EXPECT_EQ(m_probe.FromIndex(), 5);
    EXPECT_EQ(m_probe.From().GetCurSel(), 5);
    EXPECT_EQ(RowKeys(), (std::vector<std::pair<int, int>>{{5, 1}}));

    // Shift+Enter: the To map.
    ASSERT_NO_FATAL_FAILURE(OpenByCtrlF());
    AfxSimulateKeyPresses({{'H', 0}, {'A', 0}});
    ASSERT_TRUE(ShowsResultFor("ha"));
    AfxSimulateKeyPress(VK_RETURN, MOD_SHIFT);
    EXPECT_FALSE(Find()->IsOpen());
    EXPECT_EQ(m_probe.ToIndex(), 4);
    EXPECT_EQ(m_probe.FromIndex(), 5);

    // Escape: nothing changes.
    ASSERT_NO_FATAL_FAILURE(OpenByCtrlF());
    AfxSimulateKeyPresses({{'W', 0}, {VK_DOWN, 0}});
    AfxSimulateKeyPress(VK_ESCAPE);
    EXPECT_FALSE(Find()->IsOpen());
    EXPECT_EQ(m_probe.FromIndex(), 5);
    EXPECT_EQ(m_probe.ToIndex(), 4);
}

TEST_F(FindMapKeyboardTest, TabReachesTheListWhoseOwnKeysMoveItsOneSelection)
{
    LoadWorld();
    ASSERT_NO_FATAL_FAILURE(OpenByCtrlF());
    ASSERT_NO_FATAL_FAILURE(TypeMillThenTab());

    const std::pair<UINT, int> steps[] = {
        {VK_END, 3}, {VK_HOME, 0},  {VK_DOWN, 1}, {VK_NEXT, 3},
        {VK_UP, 2},  {VK_PRIOR, 0}, {VK_DOWN, 1},
    };
    for (auto [nKey, nRow] : steps)
    {
        AfxSimulateKeyPress(nKey);
        EXPECT_EQ(SelectedRow(), nRow) << "after key " << nKey;
        EXPECT_EQ(Probe().Maps().GetSelectedCount(), 1u);
    }
    EXPECT_EQ(CWnd::GetFocus(), &Probe().Maps());
    // Enter in the list chooses its row: Millstone.
    AfxSimulateKeyPress(VK_RETURN);
    EXPECT_FALSE(Find()->IsOpen());
    EXPECT_EQ(m_probe.FromIndex(), 5);
}

// The field's mnemonic brings the keyboard back to it from the list, and Ctrl+F with the dialog
// open selects its text, so that the next text is typed over the last.
TEST_F(FindMapKeyboardTest, AltFAndCtrlFBringTheKeyboardBackToTheText)
{
    LoadWorld();
    ASSERT_NO_FATAL_FAILURE(OpenByCtrlF());
    ASSERT_NO_FATAL_FAILURE(TypeMillThenTab());
    AfxSimulateKeyPress('F', MOD_ALT);
    ASSERT_TRUE(AfxPumpMessagesUntil([&] { return CWnd::GetFocus() == &Probe().Text(); }, 5000));

    // The caret at the end of "mill", nothing selected: Ctrl+F selects it all.
    Probe().Text().SetSel(4, 4);
    AfxSimulateKeyPress('F', MOD_CONTROL);
    AfxSimulateKeyPresses({{'H', 0}, {'A', 0}});
    ASSERT_TRUE(ShowsResultFor("ha"));
    EXPECT_EQ(Shown(), std::vector<std::int32_t>{4});
}
