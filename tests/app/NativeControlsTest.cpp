// What only the Windows controls can get wrong: the list view shows rows it does not hold, asking
// for their text, and keeps its selection by row number; the map lists are the system's own.
#ifdef _WIN32

#include "EditorFixture.h"

#include <string>
#include <vector>

namespace
{
using NativeControlsTest = EditorFixture<>;

std::wstring ShownText(HWND hList, int nItem, int nSubItem)
{
    wchar_t szText[64] = {};
    LVITEMW item{};
    item.iSubItem = nSubItem;
    item.pszText = szText;
    item.cchTextMax = static_cast<int>(std::size(szText));
    SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem),
                 reinterpret_cast<LPARAM>(&item));
    return szText;
}

std::vector<int> ShownSelection(HWND hList)
{
    std::vector<int> rows;
    for (int nRow = static_cast<int>(
             SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
         nRow != -1; nRow = static_cast<int>(SendMessageW(
                         hList, LVM_GETNEXTITEM, static_cast<WPARAM>(nRow), LVNI_SELECTED)))
        rows.push_back(nRow);
    return rows;
}

TEST_F(NativeControlsTest, TheListViewShowsEveryCellOfTheRowsAfterARebuildAndADelete)
{
    LoadMaps(4);
    Connect(1, 2);
    Connect(1, 3);
    SelectFrom(1);
    SelectRows({0});
    Click(IDC_DELETE);
    Connect(1, 0);
    SelectFrom(1);
    AfxPumpMessages();

    const HWND hList = m_probe.Edges().GetSafeHwnd();
    ASSERT_EQ(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0), 2);
    for (int nRow = 0; nRow < 2; ++nRow)
        for (int nCol = 0; nCol < 4; ++nCol)
            EXPECT_EQ(ShownText(hList, nRow, nCol), m_probe.Edges().GetItemText(nRow, nCol))
                << nRow << ", " << nCol;
}

TEST_F(NativeControlsTest, SelectedRowsMoveWithTheirRowsWhenOthersComeAndGo)
{
    CListCtrl& list = m_probe.Edges();
    const HWND hList = list.GetSafeHwnd();
    list.DeleteAllItems();
    for (const wchar_t* pszRow : {L"a", L"b", L"c", L"d"})
        list.InsertItem(list.GetItemCount(), pszRow);
    SelectRows({1, 3});
    AfxPumpMessages();
    ASSERT_EQ(ShownSelection(hList), (std::vector<int>{1, 3}));

    list.InsertItem(2, L"new"); // a b new c d
    EXPECT_EQ(ShownSelection(hList), (std::vector<int>{1, 4}));
    list.InsertItem(0, L"top"); // top a b new c d
    EXPECT_EQ(ShownSelection(hList), (std::vector<int>{2, 5}));
    // Deletions reach the list view together, once the message loop runs.
    list.DeleteItem(1); // top b new c d
    list.DeleteItem(3); // top b new d
    EXPECT_EQ(list.GetItemText(3, 0), L"d");
    EXPECT_EQ(list.GetItemState(3, LVIS_SELECTED), LVIS_SELECTED);
    AfxPumpMessages();
    EXPECT_EQ(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(ShownSelection(hList), (std::vector<int>{1, 3}));
}

// A Delete tells the list view once: the rows left, none of them selected, the cursor where the
// last row removed was, and the view where it was.
TEST_F(NativeControlsTest, ADeleteLeavesTheViewAndPutsTheCursorWhereTheRowsWere)
{
    LoadMaps(202);
    for (int nTo = 2; nTo < 202; ++nTo)
        Connect(1, nTo);
    SelectFrom(1);
    CListCtrl& list = m_probe.Edges();
    list.EnsureVisible(199, FALSE);
    list.EnsureVisible(100, FALSE);
    SelectRows({101, 102, 103, 104});
    AfxPumpMessages();
    const HWND hList = list.GetSafeHwnd();
    ASSERT_EQ(SendMessageW(hList, LVM_GETTOPINDEX, 0, 0), 100);

    Click(IDC_DELETE);
    AfxPumpMessages();
    EXPECT_EQ(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0), 196);
    EXPECT_EQ(ShownSelection(hList), std::vector<int>{});
    EXPECT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 101);
    EXPECT_EQ(SendMessageW(hList, LVM_GETTOPINDEX, 0, 0), 100);
    for (int nCol = 0; nCol < 4; ++nCol)
        EXPECT_EQ(ShownText(hList, 101, nCol), list.GetItemText(101, nCol));
}

TEST_F(NativeControlsTest, TheMapListShowsTheChosenNameAndKeepsItsStrings)
{
    LoadMaps(3, {L"Alpha", L"Kr\u00E5keslottet \u57CE", L"Gamma"});
    AfxPumpMessages();
    m_probe.To().SetCurSel(1);
    const HWND hTo = m_probe.To().GetSafeHwnd();
    wchar_t szShown[64] = {};
    GetWindowTextW(hTo, szShown, static_cast<int>(std::size(szShown)));
    EXPECT_STREQ(szShown, L"Kr\u00E5keslottet \u57CE");
    EXPECT_EQ(SendMessageW(hTo, CB_GETCOUNT, 0, 0), 3);
    // The system's own list answers what the wrapper is asked.
    EXPECT_EQ(m_probe.To().GetLBTextLen(2), 5);
    EXPECT_EQ(m_probe.To().GetCurSel(), 1);
}
} // namespace

#endif
