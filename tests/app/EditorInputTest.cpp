// The dialog driven by real input from the display server: keys and pointer clicks. These tests
// need the keyboard focus, so they run one at a time.
#include "EditorFixture.h"
#include "tests/ini/TempFolder.h"

namespace
{
// Records which button a command came from instead of running it.
class CRecordingDlg : public CEditorDlg
{
public:
    std::vector<int> m_commands;

protected:
    afx_msg void OnAddClicked() { m_commands.push_back(IDC_ADD); }
    afx_msg void OnDeleteClicked() { m_commands.push_back(IDC_DELETE); }
    afx_msg void OnOpenClicked() { m_commands.push_back(IDC_OPEN); }
    afx_msg void OnSaveClicked() { m_commands.push_back(IDC_SAVE); }
    afx_msg void OnPathFinderClicked() { m_commands.push_back(IDC_PATH_FINDER); }
    afx_msg void OnExitClicked() { m_commands.push_back(IDOK); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingDlg, CEditorDlg)
ON_BN_CLICKED(IDC_ADD, &CRecordingDlg::OnAddClicked)
ON_BN_CLICKED(IDC_DELETE, &CRecordingDlg::OnDeleteClicked)
ON_BN_CLICKED(IDC_OPEN, &CRecordingDlg::OnOpenClicked)
ON_BN_CLICKED(IDC_SAVE, &CRecordingDlg::OnSaveClicked)
ON_BN_CLICKED(IDC_PATH_FINDER, &CRecordingDlg::OnPathFinderClicked)
ON_COMMAND(IDOK, &CRecordingDlg::OnExitClicked)
END_MESSAGE_MAP()

using MnemonicTest = EditorFixture<CRecordingDlg>;

TEST_F(MnemonicTest, AltLetterPressesItsButtonWhicheverControlHasTheFocus)
{
    LoadMaps(3);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    const std::pair<UINT, int> mnemonics[] = {{'A', IDC_ADD},         {'D', IDC_DELETE},
                                              {'O', IDC_OPEN},        {'S', IDC_SAVE},
                                              {'P', IDC_PATH_FINDER}, {'E', IDOK}};
    for (int nFocus : {IDC_FROM, IDC_TO, IDC_EDGES})
    {
        m_dlg.GetDlgItem(nFocus)->SetFocus();
        AfxPumpMessages();
        ASSERT_EQ(CWnd::GetFocus(), m_dlg.GetDlgItem(nFocus));
        for (auto [nKey, nID] : mnemonics)
        {
            m_dlg.m_commands.clear();
            AfxSimulateKeyPress(nKey, MOD_ALT);
            // The command runs as the key arrives; the wait covers the display server only.
            AfxPumpMessagesUntil([&] { return !m_dlg.m_commands.empty(); }, 2000);
            EXPECT_EQ(m_dlg.m_commands, std::vector<int>{nID})
                << "Alt+" << static_cast<char>(nKey) << " with the focus on " << nFocus;
        }
        EXPECT_EQ(m_probe.From().GetCurSel(), CB_ERR) << "no letter reached the map list";
    }
}

TEST_F(MnemonicTest, SpaceOrEnterOnAFocusedButtonPressesItAtOnce)
{
    LoadMaps(3);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    for (UINT nKey : {VK_SPACE, VK_RETURN})
    {
        m_dlg.GetDlgItem(IDC_PATH_FINDER)->SetFocus();
        AfxPumpMessages();
        m_dlg.m_commands.clear();
        AfxSimulateKeyPress(nKey);
        EXPECT_EQ(m_dlg.m_commands, std::vector<int>{IDC_PATH_FINDER}) << "key " << nKey;
        // Nothing more comes later: the toolkit's own press of the button was not made.
        AfxPumpMessagesUntil([] { return false; }, 400);
        EXPECT_EQ(m_dlg.m_commands, std::vector<int>{IDC_PATH_FINDER}) << "key " << nKey;
    }
}

// The dialog has no default push button, so Enter anywhere but on a button or in an open list is
// the default command, Exit, as the system's dialog manager makes it.
TEST_F(MnemonicTest, EnterOutsideTheButtonsIsExit)
{
    LoadMaps(3);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    for (int nFocus : {IDC_FROM, IDC_TO, IDC_EDGES})
    {
        m_dlg.GetDlgItem(nFocus)->SetFocus();
        AfxPumpMessages();
        m_dlg.m_commands.clear();
        AfxSimulateKeyPress(VK_RETURN);
        AfxPumpMessagesUntil([&] { return !m_dlg.m_commands.empty(); }, 2000);
        EXPECT_EQ(m_dlg.m_commands, std::vector<int>{IDOK}) << "the focus on " << nFocus;
    }
}

using KeyboardTest = EditorFixture<>;

TEST_F(KeyboardTest, EnterAsksAboutUnsavedChangesBeforeItEnds)
{
    LoadMaps(3);
    SelectFrom(1);
    SelectTo(2);
    Click(IDC_ADD);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    m_probe.Edges().SetFocus();
    AfxPumpMessages();
    std::vector<std::wstring> asked;
    const CMessageBoxHookScope cancel(
        [&](const MessageBoxRequest& request)
        {
            asked.push_back(request.strText);
            return IDCANCEL;
        });
    AfxSimulateKeyPress(VK_RETURN);
    EXPECT_EQ(asked, std::vector<std::wstring>{L"Do you want to save the changes to Untitled?"});
    EXPECT_TRUE(m_dlg.IsWindowVisible()) << "Cancel keeps the editor open";
}

TEST_F(KeyboardTest, MapListsWorkByKeyboardAlone)
{
    LoadMaps(5, {L"Amber", L"Birch", L"Cedar", L"Bramble", L"Alder"});
    Connect(1, 2);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    m_probe.From().SetFocus();
    AfxPumpMessages();

    // Each key that moves the selection raises the same change as a click: the dialog reads
    // the selection and rebuilds the list.
    const std::pair<UINT, int> steps[] = {
        {VK_DOWN, 0}, {VK_DOWN, 1},  {VK_END, 4}, {VK_UP, 3}, {VK_HOME, 0},
        {VK_NEXT, 4}, {VK_PRIOR, 0}, {'B', 1},    {'B', 3},   {VK_DOWN, 4},
    };
    for (auto [nKey, nExpected] : steps)
    {
        AfxSimulateKeyPress(nKey);
        EXPECT_EQ(m_probe.From().GetCurSel(), nExpected) << "after key " << nKey;
        EXPECT_EQ(m_probe.FromIndex(), nExpected) << "after key " << nKey;
    }
    SelectFrom(0);
    AfxSimulateKeyPress('B');
    AfxSimulateKeyPress('R'); // within a second: the prefix "br"
    EXPECT_EQ(m_probe.FromIndex(), 3);

    AfxSimulateKeyPress(VK_HOME);
    AfxSimulateKeyPress(VK_DOWN);
    EXPECT_EQ(RowKeys(), (std::vector<std::pair<int, int>>{{1, 2}})) << "Birch's connections";

    AfxSimulateKeyPress(VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), m_dlg.GetDlgItem(IDC_TO));
    AfxSimulateKeyPress(VK_DOWN);
    EXPECT_EQ(m_probe.ToIndex(), 0);
    EXPECT_EQ(RowKeys(), (std::vector<std::pair<int, int>>{{1, 2}})) << "To leaves the list";

    AfxSimulateKeyPress(VK_ESCAPE);
    EXPECT_FALSE(m_dlg.IsWindowVisible()) << "Escape ends the dialog";
}

TEST_F(KeyboardTest, AMapIsChosenFromTheOpenedList)
{
    LoadMaps(5);
    Connect(3, 1);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    AfxSimulateClick(m_dlg.GetDlgItem(IDC_FROM));
    for (int i = 0; i < 4; ++i)
        AfxSimulateKeyPress(VK_DOWN);
#ifdef _WIN32
    // The system's drop-down list reports every move in its open list as a change of selection.
    EXPECT_EQ(m_probe.FromIndex(), 3);
#else
    EXPECT_EQ(m_probe.FromIndex(), 0) << "moving in the open list selects nothing yet";
#endif
    AfxSimulateKeyPress(VK_RETURN);
    EXPECT_EQ(m_probe.From().GetCurSel(), 3);
    EXPECT_EQ(m_probe.FromIndex(), 3);
    EXPECT_EQ(RowKeys(), (std::vector<std::pair<int, int>>{{3, 1}}));
    EXPECT_TRUE(m_dlg.IsWindowVisible()) << "Enter in the open list only chooses";
}

TEST_F(KeyboardTest, HomeAndEndWithNothingChosenGoToTheFirstAndTheLastMap)
{
    LoadMaps(6);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    const std::pair<UINT, int> keys[] = {{VK_END, 5}, {VK_HOME, 0}, {VK_DOWN, 0}, {VK_NEXT, 0}};
    for (auto [nKey, nExpected] : keys)
    {
        m_probe.From().SetCurSel(-1);
        m_probe.From().SetFocus();
        AfxPumpMessages();
        AfxSimulateKeyPress(nKey);
        EXPECT_EQ(m_probe.From().GetCurSel(), nExpected) << "key " << nKey;
        EXPECT_EQ(m_probe.FromIndex(), nExpected) << "key " << nKey;
    }
}

TEST_F(KeyboardTest, EscapeClosesTheOpenedListAndKeepsTheMapChosenBefore)
{
    LoadMaps(5);
    SelectFrom(2);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    m_probe.From().SetFocus();
    AfxPumpMessages();
    AfxSimulateKeyPress(VK_DOWN, MOD_ALT);
    AfxSimulateKeyPress(VK_DOWN);
    AfxSimulateKeyPress(VK_DOWN);
    AfxSimulateKeyPress(VK_ESCAPE);
    EXPECT_EQ(m_probe.From().GetCurSel(), 2);
    EXPECT_EQ(m_probe.FromIndex(), 2);
    EXPECT_TRUE(m_dlg.IsWindowVisible()) << "Escape closed the list, not the dialog";
    AfxSimulateKeyPress(VK_DOWN);
    EXPECT_EQ(m_probe.FromIndex(), 3) << "the keys are the closed list's again";
}

#ifdef _WIN32
TEST_F(KeyboardTest, AClickOnARowOfTheOpenedListChoosesIt)
{
    LoadMaps(5);
    Connect(2, 4);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    AfxSimulateClick(m_dlg.GetDlgItem(IDC_FROM));
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(m_probe.From().GetSafeHwnd(), &info));
    ASSERT_TRUE(IsWindowVisible(info.hwndList));
    // Five rows, all in view: the middle of the list is the middle row.
    AfxSimulateClick(AfxWndFromHandle(info.hwndList));
    EXPECT_FALSE(IsWindowVisible(info.hwndList));
    EXPECT_EQ(m_probe.From().GetCurSel(), 2);
    EXPECT_EQ(m_probe.FromIndex(), 2);
    EXPECT_EQ(RowKeys(), (std::vector<std::pair<int, int>>{{2, 4}}));
    EXPECT_EQ(CWnd::GetFocus(), m_dlg.GetDlgItem(IDC_FROM)) << "the list keeps the keyboard";
}
#endif

// A world of a million maps opened as Open opens it: both lists hold every name, and keys and
// type-ahead reach any of them at once.
TEST_F(KeyboardTest, AMillionMapsOpenAndAnyOfThemIsChosenByKeys)
{
    constexpr int MAPS = 1000000;
    std::string strFile = "[List]\nCount=" + std::to_string(MAPS) + "\n";
    for (int i = 0; i < MAPS; ++i)
        strFile += std::to_string(i) + "_name=Map " + std::to_string(i) + "\n";
    strFile += "[Edges]\n";
    for (int i = 0; i + 1 < MAPS; ++i)
        strFile += std::to_string(i) + "=" + std::to_string(i) + ";" + std::to_string(i + 1) + "\n";
    const TempFolder folder;
    const std::string strPath = folder / "million.ini";
    WriteBytes(strPath, strFile);
    strFile = {};
    m_fileAnswers.push_back({IDOK, AfxFileNameToWide(strPath), 1});
    Click(IDC_OPEN);
    ASSERT_TRUE(m_shown.empty());
    ASSERT_EQ(m_probe.From().GetCount(), MAPS);
    ASSERT_EQ(m_probe.To().GetCount(), MAPS);
    std::wstring strLast;
    m_probe.To().GetLBText(MAPS - 1, strLast);
    EXPECT_EQ(strLast, L"Map 999999");

    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    m_probe.From().SetFocus();
    AfxPumpMessages();
    AfxSimulateKeyPress(VK_END);
    EXPECT_EQ(m_probe.FromIndex(), MAPS - 1);
    EXPECT_EQ(RowKeys(), (std::vector<std::pair<int, int>>{{MAPS - 1, MAPS - 2}}));
    AfxSimulateKeyPresses({{'M', 0},
                           {'A', 0},
                           {'P', 0},
                           {VK_SPACE, 0},
                           {'5', 0},
                           {'0', 0},
                           {'0', 0},
                           {'0', 0},
                           {'0', 0},
                           {'1', 0}});
    EXPECT_EQ(m_probe.FromIndex(), 500001) << "\"map 500001\"";
    AfxSimulateKeyPress(VK_UP);
    EXPECT_EQ(m_probe.FromIndex(), 500000);
    EXPECT_EQ(RowKeys(), (std::vector<std::pair<int, int>>{{500000, 500001}, {500000, 499999}}));
}

TEST_F(KeyboardTest, DeleteRemovesExactlyTheRowsChosenInTheList)
{
    LoadMaps(8);
    for (int nTo : {2, 3, 4, 5, 6, 7})
        Connect(1, nTo);
    SelectFrom(1);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    m_probe.Edges().SetFocus();
    AfxPumpMessages();
    // Rows 1 and 2 chosen by keyboard, which leaves the table's cursor on row 2; row 4 as well.
    AfxSimulateKeyPress(VK_DOWN);
    AfxSimulateKeyPress(VK_DOWN);
    AfxSimulateKeyPress(VK_DOWN, MOD_SHIFT);
    SelectRows({4});
    ASSERT_EQ(m_probe.Edges().GetSelectedCount(), 3u);
    std::vector<std::pair<int, int>> expected = RowKeys();
    ASSERT_EQ(expected.size(), 6u);
    for (int nRow : {4, 2, 1})
    {
        ASSERT_TRUE(m_probe.Edges().GetItemState(nRow, LVIS_SELECTED)) << nRow;
        expected.erase(expected.begin() + nRow);
    }

    Click(IDC_DELETE);
    EXPECT_EQ(RowKeys(), expected);
    EXPECT_EQ(Neighbours(1).size(), 3u);
}

// A hub emptied by keyboard alone and brought back: Ctrl+A chooses every row, Delete removes them
// and their connections, Ctrl+Z puts them back as they were, Ctrl+Y removes them again.
TEST_F(KeyboardTest, CtrlAChoosesEveryRowAndAHubDeletedIsUndoneAndRedone)
{
    LoadMaps(300);
    for (int nTo = 2; nTo < 300; ++nTo)
        Connect(1, nTo);
    SelectFrom(1);
    const std::vector<std::pair<int, int>> rows = RowKeys();
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    m_probe.Edges().SetFocus();
    AfxPumpMessages();

    AfxSimulateKeyPress('A', MOD_CONTROL);
    EXPECT_EQ(m_probe.Edges().GetSelectedCount(), 298u);
    AfxSimulateKeyPress(VK_DELETE);
    EXPECT_TRUE(RowKeys().empty());
    EXPECT_TRUE(Neighbours(1).empty());
    EXPECT_TRUE(Neighbours(299).empty());

    AfxSimulateKeyPress('Z', MOD_CONTROL);
    EXPECT_EQ(RowKeys(), rows);
    EXPECT_EQ(Neighbours(1).size(), 298u);
    EXPECT_EQ(m_probe.Edges().GetSelectedCount(), 0u);
    AfxSimulateKeyPress('Y', MOD_CONTROL);
    EXPECT_TRUE(RowKeys().empty());
    EXPECT_TRUE(Neighbours(1).empty());
}

TEST_F(KeyboardTest, AClickOnAddReachesOnAdd)
{
    LoadMaps(3);
    SelectFrom(1);
    SelectTo(2);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    AfxSimulateClick(m_dlg.GetDlgItem(IDC_ADD));
    EXPECT_EQ(Neighbours(1), std::vector<int>{2});
    EXPECT_TRUE(m_shown.empty());

    AfxSimulateClick(m_dlg.GetDlgItem(IDC_ADD));
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].strText, L"Edge already exist!");
}

// A button's Alt+letter followed at once by Down in the From list: the command acts on the maps
// as they stood when its key was pressed, and only then does From move on to the next map.
TEST_F(KeyboardTest, AMnemonicTypedBeforeDownActsOnTheMapsChosenBeforeDown)
{
    struct Case
    {
        UINT nLetter;
        std::vector<int> fromAfter; // map 1's connections afterwards
        std::vector<std::wstring> shown;
    };
    const Case cases[] = {
        {'A', {2, 3}, {}},              // Add 1-3, not 2-3 (which exists)
        {'D', {}, {}},                  // Delete the row 1-2 chosen in map 1's list
        {'P', {2}, {L"Map 1-->Map 3"}}, // the route from 1 (cut at anchor 3), not from 2
    };
    for (const Case& c : cases)
    {
        m_probe.From().ResetContent();
        m_probe.To().ResetContent();
        LoadMaps(4);
        Connect(1, 2);
        Connect(2, 3);
        SelectTo(3);
        SelectFrom(1);
        SelectRows({0});
        m_shown.clear();
        ASSERT_TRUE(AfxActivateWindow(&m_dlg));
        m_probe.From().SetFocus();
        AfxPumpMessages();

        AfxSimulateKeyPresses({{c.nLetter, MOD_ALT}, {VK_DOWN, 0}});
        // Long enough for a click the toolkit would make late to have come.
        AfxPumpMessagesUntil([] { return false; }, 600);

        const char chLetter = static_cast<char>(c.nLetter);
        EXPECT_EQ(Neighbours(1), c.fromAfter) << "Alt+" << chLetter;
        std::vector<std::wstring> shown;
        for (const MessageBoxRequest& request : m_shown)
            shown.push_back(request.strText);
        EXPECT_EQ(shown, c.shown) << "Alt+" << chLetter;
#ifdef _WIN32
        // The system's dialog manager presses a button for its Alt+letter as a click does, and
        // the button takes the focus: Down goes to it, and From stays.
        EXPECT_NE(CWnd::GetFocus(), m_dlg.GetDlgItem(IDC_FROM)) << "Alt+" << chLetter;
        EXPECT_EQ(m_probe.FromIndex(), 1) << "Down came after Alt+" << chLetter;
#else
        EXPECT_EQ(m_probe.FromIndex(), 2) << "Down came after Alt+" << chLetter;
        ASSERT_FALSE(RowKeys().empty()) << "map 2's list";
        EXPECT_EQ(RowKeys().front(), (std::pair<int, int>{2, 3})) << "map 2's list";
#endif
    }
}
} // namespace
