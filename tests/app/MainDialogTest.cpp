// The main dialog as it opens: its template, tab order, frame, icon and connection list columns.
#include "EditorFixture.h"

namespace
{
using MainDialogTest = EditorFixture<>;

struct ExpectedControl
{
    int nID;
    const wchar_t* pszText;
    RECT rcDialogUnits;
};

TEST_F(MainDialogTest, ControlsFollowTheTemplateInTabOrder)
{
    // Tab order is template order; the group box (first in the template) takes no focus.
    const ExpectedControl expected[] = {
        {IDC_FROM, L"", {10, 15, 170, 165}},
        {IDC_TO, L"", {175, 15, 335, 165}},
        {IDC_ADD, L"&Add", {340, 14, 390, 29}},
        {IDC_DELETE, L"&Delete", {340, 33, 390, 48}},
        {IDC_EDGES, L"", {10, 33, 335, 163}},
        {IDOK, L"&Exit", {340, 148, 390, 163}},
        {IDC_OPEN, L"&Open", {340, 51, 390, 66}},
        {IDC_SAVE, L"&Save", {340, 69, 390, 84}},
        {IDC_PATH_FINDER, L"&Path Finder", {340, 87, 390, 102}},
    };
    CWnd* pControl = m_dlg.GetNextDlgTabItem(nullptr);
    for (const ExpectedControl& control : expected)
    {
        ASSERT_NE(pControl, nullptr);
        EXPECT_EQ(pControl->GetDlgCtrlID(), control.nID);
        EXPECT_EQ(pControl->GetWindowText(), control.pszText) << control.nID;
        CRect rcExpected(control.rcDialogUnits.left, control.rcDialogUnits.top,
                         control.rcDialogUnits.right, control.rcDialogUnits.bottom);
        m_dlg.MapDialogRect(rcExpected);
#ifdef _WIN32
        // The system's dialog manager converts a control's size, not its far corner.
        CRect rcSize(0, 0, control.rcDialogUnits.right - control.rcDialogUnits.left,
                     control.rcDialogUnits.bottom - control.rcDialogUnits.top);
        m_dlg.MapDialogRect(rcSize);
        rcExpected.right = rcExpected.left + rcSize.right;
        rcExpected.bottom = rcExpected.top + rcSize.bottom;
#endif
        CRect rcActual;
        pControl->GetWindowRect(rcActual);
        m_dlg.ScreenToClient(rcActual);
        EXPECT_EQ(rcActual.left, rcExpected.left) << control.nID;
        EXPECT_EQ(rcActual.top, rcExpected.top) << control.nID;
        EXPECT_EQ(rcActual.right, rcExpected.right) << control.nID;
        // A closed drop-down list is as high as its font needs; 150 units is its dropped height.
        if (control.nID != IDC_FROM && control.nID != IDC_TO)
        {
            EXPECT_EQ(rcActual.bottom, rcExpected.bottom) << control.nID;
        }
        pControl = m_dlg.GetNextDlgTabItem(pControl);
    }
    EXPECT_EQ(pControl->GetDlgCtrlID(), IDC_FROM) << "the tab order wraps around";
    ASSERT_NE(m_dlg.GetDlgItem(-1), nullptr) << "the group box";
    EXPECT_EQ(m_dlg.GetDlgItem(-1)->GetWindowText(), L"");
}

TEST_F(MainDialogTest, FrameIsCentredFixedSizeWithCaption)
{
    EXPECT_EQ(m_dlg.GetWindowText(), L"Quillmere");
    const DWORD dwStyle = m_dlg.GetStyle();
    EXPECT_TRUE(dwStyle & WS_CAPTION);
    EXPECT_TRUE(dwStyle & WS_SYSMENU);
    EXPECT_TRUE(dwStyle & WS_MINIMIZEBOX);
    EXPECT_FALSE(dwStyle & WS_MAXIMIZEBOX);
    EXPECT_FALSE(dwStyle & WS_THICKFRAME);

    CRect rcUnits(0, 0, 400, 178);
    m_dlg.MapDialogRect(rcUnits);
    CRect rcClient;
    m_dlg.GetClientRect(rcClient);
    EXPECT_EQ(rcClient.Width(), rcUnits.Width());
    EXPECT_EQ(rcClient.Height(), rcUnits.Height());

    CRect rcWindow;
    m_dlg.GetWindowRect(rcWindow);
    EXPECT_NEAR(rcWindow.left + rcWindow.Width() / 2, 1280 / 2, 2) << "centred on the screen";
    EXPECT_NEAR(rcWindow.top + rcWindow.Height() / 2, 1024 / 2, 2);
}

TEST_F(MainDialogTest, OpensEmptyWithFourColumnsAndTheIcon)
{
    EXPECT_EQ(m_probe.From().GetCount(), 0);
    EXPECT_EQ(m_probe.To().GetCount(), 0);
    EXPECT_EQ(m_probe.From().GetCurSel(), CB_ERR);
    EXPECT_EQ(m_probe.To().GetCurSel(), CB_ERR);
    EXPECT_EQ(m_probe.FromIndex(), 0);
    EXPECT_EQ(m_probe.ToIndex(), 0);
    EXPECT_EQ(m_probe.Graph(), nullptr);

    CListCtrl& list = m_probe.Edges();
    EXPECT_EQ(list.GetItemCount(), 0);
    ASSERT_EQ(list.GetColumnCount(), 4);
    EXPECT_EQ(list.GetColumnHeading(0), L"From ID");
    EXPECT_EQ(list.GetColumnHeading(1), L"From Map");
    EXPECT_EQ(list.GetColumnHeading(2), L"To ID");
    EXPECT_EQ(list.GetColumnHeading(3), L"To Map");
    EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    ASSERT_NE(m_probe.Icon(), nullptr);
    EXPECT_EQ(m_dlg.GetIcon(TRUE), m_probe.Icon());
    EXPECT_EQ(m_dlg.GetIcon(FALSE), m_probe.Icon());
    EXPECT_EQ(reinterpret_cast<HICON>(m_dlg.SendMessage(WM_QUERYDRAGICON)), m_probe.Icon());
    EXPECT_EQ(CWnd::GetFocus(), m_dlg.GetDlgItem(IDC_FROM)) << "the first tab stop has the focus";
}

// Sizes the connection list to a given client width before the dialog sets up its columns.
class CSizedListDlg : public CEditorDlg
{
public:
    static inline int s_nClientWidth = 0;

protected:
    BOOL OnInitDialog() override
    {
        CWnd* pList = GetDlgItem(IDC_EDGES);
        CRect rcWindow;
        CRect rcClient;
        pList->GetWindowRect(rcWindow);
        pList->GetClientRect(rcClient);
        const int nFrame = rcWindow.Width() - rcClient.Width();
        pList->SetWindowPos(nullptr, 0, 0, s_nClientWidth + nFrame, rcWindow.Height(),
                            SWP_NOMOVE | SWP_NOZORDER);
        return CEditorDlg::OnInitDialog();
    }
};

// The columns share the client width less a vertical scroll bar, so that rows which overflow need
// no horizontal one. Where scroll bars are drawn over the content they take no width.
TEST(ColumnWidthTest, ColumnsShareTheWidthBesideAScrollBarOneTenthAndFourTenths)
{
    struct Case
    {
        int nWidth; // the client width less a vertical scroll bar
        std::array<int, 4> widths;
    };
    const Case cases[] = {{480, {48, 192, 48, 192}}, {485, {48, 194, 48, 194}}};
    const int nScrollBar = GetSystemMetrics(SM_CXVSCROLL);
    for (const Case& c : cases)
    {
        CSizedListDlg::s_nClientWidth = c.nWidth + nScrollBar;
        CSizedListDlg dlg;
        ASSERT_TRUE(dlg.Create(CEditorDlg::IDD));
        CEditorDlgProbe probe(dlg);
        CRect rcClient;
        probe.Edges().GetClientRect(rcClient);
        EXPECT_EQ(rcClient.Width(), c.nWidth + nScrollBar);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(probe.Edges().GetColumnWidth(i), c.widths[static_cast<size_t>(i)])
                << "width " << c.nWidth << ", column " << i;

        // Rows beyond the list's height: the columns still fit beside the scroll bar.
        for (int nRow = 0; nRow < 200; ++nRow)
            probe.Edges().InsertItem(nRow, std::to_wstring(nRow).c_str());
        AfxPumpMessages();
        probe.Edges().GetClientRect(rcClient);
        int nColumns = 0;
        for (int i = 0; i < 4; ++i)
            nColumns += probe.Edges().GetColumnWidth(i);
        EXPECT_LE(nColumns, rcClient.Width()) << "width " << c.nWidth << " with 200 rows";
        dlg.DestroyWindow();
    }
}
} // namespace
