// What only the Windows controls can get wrong: the list view shows rows it does not hold, asking
// for their text, and keeps its selection by row number; the map lists draw themselves, answer
// the combo box messages and describe themselves to screen readers.
#ifdef _WIN32

#include "EditorFixture.h"

#include <oleacc.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using NativeControlsTest = EditorFixture<>;

// Asks the list view itself by message, as the tests here do after changing a control through its
// wrapper class, so the two can be compared. The buffer holds 63 characters and a terminator; a
// longer text would be cut.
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
    // The search begins after the row it is given, so -1 lets row 0 be found. It returns -1 when
    // no selected row is left, which ends the loop with the rows in ascending order.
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
    // Deleting the first of two rows and then connecting map 1 to map 0 leaves two rows again,
    // though not the same two. Text kept from the earlier rows would show up in the comparison
    // below.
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

    // The list view remembers selection by number, so the numbers have to move with the rows: d
    // goes from 3 to 4 while b, above the new row, stays at 1. The insertion at 0 then moves both,
    // to 2 and 5.
    list.InsertItem(2, L"new"); // a b new c d
    EXPECT_EQ(ShownSelection(hList), (std::vector<int>{1, 4}));
    list.InsertItem(0, L"top"); // top a b new c d
    EXPECT_EQ(ShownSelection(hList), (std::vector<int>{2, 5}));
    // Deletions reach the list view together, once the message loop runs.
    list.DeleteItem(1); // top b new c d
    // The index counts the rows left by the deletion before it, so 3 is now c. That leaves b at 1
    // and d at 3.
    list.DeleteItem(3); // top b new d
    EXPECT_EQ(list.GetItemText(3, 0), L"d");
    // The wrapper already answers for the new rows here, before the pump lets the list view catch
    // up.
    EXPECT_EQ(list.GetItemState(3, LVIS_SELECTED), LVIS_SELECTED);
    AfxPumpMessages();
    EXPECT_EQ(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(ShownSelection(hList), (std::vector<int>{1, 3}));
}

// A Delete tells the list view once: the rows left, none of them selected, the cursor where the
// last row removed was, and the view where it was.
TEST_F(NativeControlsTest, ADeleteLeavesTheViewAndPutsTheCursorWhereTheRowsWere)
{
    // Map 1 is connected to maps 2 to 201, which gives 200 rows, numbered 0 to 199.
    LoadMaps(202);
    for (int nTo = 2; nTo < 202; ++nTo)
        Connect(1, nTo);
    SelectFrom(1);
    CListCtrl& list = m_probe.Edges();
    // Scrolling goes only as far as needed. Coming back up from the last row puts row 100 at the
    // top of the view; coming from above would have put it at the bottom.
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
    // Rows 101 to 104 are gone, so 101 now holds what was row 105. The cursor belongs there,
    // although the row is not selected.
    EXPECT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 101);
    EXPECT_EQ(SendMessageW(hList, LVM_GETTOPINDEX, 0, 0), 100);
    for (int nCol = 0; nCol < 4; ++nCol)
        EXPECT_EQ(ShownText(hList, 101, nCol), list.GetItemText(101, nCol));
}

TEST_F(NativeControlsTest, TheMapListShowsTheChosenNameAndAnswersComboBoxMessages)
{
    LoadMaps(3, {L"Alpha", L"Kr\u00E5keslottet \u57CE", L"Gamma"});
    AfxPumpMessages();
    m_probe.To().SetCurSel(1);
    const HWND hTo = m_probe.To().GetSafeHwnd();
    wchar_t szShown[64] = {};
    GetWindowTextW(hTo, szShown, static_cast<int>(std::size(szShown)));
    EXPECT_STREQ(szShown, L"Kr\u00E5keslottet \u57CE");
    EXPECT_EQ(SendMessageW(hTo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(hTo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(hTo, CB_GETLBTEXTLEN, 2, 0), 5);
    // CB_GETLBTEXT is given no buffer size, so the buffer must have room for the whole name and
    // its terminator.
    wchar_t szItem[16] = {};
    EXPECT_EQ(SendMessageW(hTo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(szItem)), 5);
    EXPECT_STREQ(szItem, L"Alpha");
    // Three names have the indices 0 to 2, so 3 is the first invalid one.
    EXPECT_EQ(SendMessageW(hTo, CB_GETLBTEXTLEN, 3, 0), CB_ERR);
}

struct BstrFree
{
    // A BSTR comes from the system's string allocator and has to be freed by it, not by delete.
    void operator()(wchar_t* psz) const { SysFreeString(psz); }
};
using Bstr = std::unique_ptr<wchar_t, BstrFree>;
struct ComRelease
{
    void operator()(IUnknown* p) const { p->Release(); }
};

// The text one of the object's properties gives, empty for none.
std::wstring Text(IAccessible* pAccessible,
                  HRESULT (STDMETHODCALLTYPE IAccessible::*pGet)(VARIANT, BSTR*))
{
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR psz = nullptr;
    const HRESULT hr = (pAccessible->*pGet)(self, &psz);
    // Takes ownership before the result is examined, so the string is freed whichever way the
    // function returns. A property without a value can report success with a null string, hence
    // the second test below.
    const Bstr owned(psz);
    return SUCCEEDED(hr) && psz != nullptr ? std::wstring(psz) : std::wstring();
}

// The zeroed item leaves the column at 0, the only one a map list's row is read from.
std::wstring RowText(HWND hList, int nRow)
{
    wchar_t szText[64] = {};
    LVITEMW item{};
    item.pszText = szText;
    item.cchTextMax = static_cast<int>(std::size(szText));
    SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nRow),
                 reinterpret_cast<LPARAM>(&item));
    return szText;
}

// What a screen reader asks: the accessible object the window gives for its client area.
TEST_F(NativeControlsTest, ScreenReadersReadAMapListsNameValueAndOpenRows)
{
    const std::vector<std::wstring> names = {L"Alpha", L"Kr\u00E5keslottet", L"Gamma"};
    LoadMaps(3, names);
    // Only the second list gets a choice, so the loop covers a list with a value and one without.
    m_probe.To().SetCurSel(1);
    const std::pair<int, const wchar_t*> lists[] = {{IDC_FROM, L"From map"}, {IDC_TO, L"To map"}};
    for (auto [nID, pszName] : lists)
    {
        const HWND hList = m_dlg.GetDlgItem(nID)->GetSafeHwnd();
        IAccessible* pRaw = nullptr;
        ASSERT_EQ(AccessibleObjectFromWindow(hList, static_cast<DWORD>(OBJID_CLIENT),
                                             __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&pRaw)),
                  S_OK);
        // Takes over the reference the call above returned, so it is released even when a later
        // ASSERT leaves the test.
        const std::unique_ptr<IAccessible, ComRelease> pAccessible(pRaw);
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        EXPECT_EQ(Text(pAccessible.get(), &IAccessible::get_accName), pszName);
        VARIANT role{};
        ASSERT_EQ(pAccessible->get_accRole(self, &role), S_OK);
        EXPECT_EQ(role.lVal, ROLE_SYSTEM_COMBOBOX) << pszName;
        EXPECT_EQ(Text(pAccessible.get(), &IAccessible::get_accValue),
                  nID == IDC_TO ? names[1] : std::wstring())
            << pszName;
        VARIANT state{};
        ASSERT_EQ(pAccessible->get_accState(self, &state), S_OK);
        EXPECT_TRUE(state.lVal & STATE_SYSTEM_COLLAPSED) << pszName;
        // Starting from -1 keeps a failed call that writes nothing from passing as no children.
        LONG nChildren = -1;
        pAccessible->get_accChildCount(&nChildren);
        EXPECT_EQ(nChildren, 0) << pszName << ": closed";

        // The default action opens the list; its rows are the list view's, with their names.
        ASSERT_EQ(pAccessible->accDoDefaultAction(self), S_OK);
        ASSERT_EQ(pAccessible->get_accState(self, &state), S_OK);
        EXPECT_TRUE(state.lVal & STATE_SYSTEM_EXPANDED) << pszName;
        EXPECT_TRUE(state.lVal & STATE_SYSTEM_FOCUSED) << pszName;
        COMBOBOXINFO info{};
        // GetComboBoxInfo fails unless the size is filled in first.
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(hList, &info));
        ASSERT_TRUE(IsWindowVisible(info.hwndList)) << pszName;
        pAccessible->get_accChildCount(&nChildren);
        ASSERT_EQ(nChildren, 1) << pszName << ": open";
        VARIANT first{};
        first.vt = VT_I4;
        // Child numbers start at 1, since 0 is CHILDID_SELF, the object itself.
        first.lVal = 1;
        IDispatch* pRows = nullptr;
        ASSERT_EQ(pAccessible->get_accChild(first, &pRows), S_OK) << pszName;
        HWND hRows = nullptr;
        // Finds the window behind the child object, to show that it is the list of rows. The cast
        // relies on IAccessible deriving from IDispatch, and the object is released only after
        // this use.
        WindowFromAccessibleObject(reinterpret_cast<IAccessible*>(pRows), &hRows);
        pRows->Release();
        EXPECT_EQ(hRows, info.hwndList) << pszName;
        ASSERT_EQ(SendMessageW(info.hwndList, LVM_GETITEMCOUNT, 0, 0), 3);
        for (int nRow = 0; nRow < 3; ++nRow)
            EXPECT_EQ(RowText(info.hwndList, nRow), names[static_cast<size_t>(nRow)]) << nRow;
        EXPECT_EQ(
            SendMessageW(info.hwndList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED),
            nID == IDC_TO ? 1 : -1)
            << pszName << ": the chosen row is the selected one";

        // The same default action closes an open list.
        ASSERT_EQ(pAccessible->accDoDefaultAction(self), S_OK);
        EXPECT_FALSE(IsWindowVisible(info.hwndList)) << pszName;
    }
}

TEST_F(NativeControlsTest, TheOpenListReachesTheTemplatesHeightOfOneHundredFiftyUnits)
{
    for (int nMaps : {100, 3})
    {
        // Removes the names of the pass before, so that the second pass is not measured with the
        // first one's hundred.
        m_probe.From().ResetContent();
        LoadMaps(nMaps);
        const HWND hFrom = m_probe.From().GetSafeHwnd();
        SendMessageW(hFrom, CB_SHOWDROPDOWN, TRUE, 0);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(hFrom, &info));
        RECT rcClosed{};
        RECT rcOpen{};
        GetWindowRect(hFrom, &rcClosed);
        // The parent is the window that drops down around the rows, so its borders count towards
        // the height.
        GetWindowRect(GetParent(info.hwndList), &rcOpen);
        SendMessageW(hFrom, CB_SHOWDROPDOWN, FALSE, 0);
        // The template gives the list the corners 10, 15 and 170, 165, which makes it 160 units
        // wide and 150 high.
        CRect rcUnits(0, 0, 160, 150);
        m_dlg.MapDialogRect(rcUnits);
        EXPECT_EQ(rcOpen.top, rcClosed.bottom) << nMaps << " maps: the list opens below";
        EXPECT_EQ(rcOpen.right - rcOpen.left, rcClosed.right - rcClosed.left) << nMaps;
        if (nMaps == 100)
        {
            // Measured from the top of the closed list, because the template's height covers the
            // closed part and the dropped part together.
            EXPECT_EQ(rcOpen.bottom - rcClosed.top, rcUnits.Height());
        }
        else
        {
            // With few names the list shrinks to its rows instead of filling the template's
            // height.
            EXPECT_LT(rcOpen.bottom - rcClosed.top, rcUnits.Height() / 2) << "three rows";
        }
    }
}
} // namespace

#endif
