// A modeless dialog owned by the main dialog: it leaves its owner working, moves its focus and
// closes itself by keyboard, and goes when its owner goes. These tests send real keys.
#include "EditorFixture.h"

namespace
{
// Drives a small two-button dialog owned by the main dialog, mostly through simulated keys. Its
// template is registered under this number so that Create can find it, and COwnedDlg records
// presses and destroys its own window. Keys go to the active window, so a test activates the
// dialog before pressing any. The C++ object outlives its window and can be created again.
constexpr UINT IDD_OWNED = 0x7E01;
constexpr int IDC_FIRST = 0x7E10;
constexpr int IDC_SECOND = 0x7E11;

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// The ampersand sets the access key, so Alt+E presses the second button. The order of the items is
// also the Tab order.
const DialogItemTemplate OWNED_ITEMS[] = {
    {L"Button", L"&First", IDC_FIRST, 5, 5, 50, 15, CHILD, nullptr},
    {L"Button", L"S&econd", IDC_SECOND, 60, 5, 50, 15, CHILD, nullptr},
};
// WS_POPUP makes this a top-level window that can have an owner, and WS_VISIBLE shows it on
// creation without a separate call.
const DialogTemplate OWNED = {0,
                              0,
                              120,
                              30,
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SHELLFONT,
                              0,
                              L"Owned",
                              8,
                              L"MS Shell Dlg",
                              400,
                              OWNED_ITEMS};

AFX_REGISTER_RESOURCES(RegisterOwnedDialog)
{
    AfxRegisterDialogTemplate(IDD_OWNED, OWNED);
}

// Closes itself on Escape and records the buttons pressed.
class COwnedDlg : public CDialog
{
public:
    COwnedDlg() : CDialog(IDD_OWNED) {}
    // Belongs to the object and not the window, so presses from before and after a second Create
    // add up.
    std::vector<int> m_pressed;

protected:
    // The base version ends a modal dialog; a modeless one has to destroy its window itself.
    void OnCancel() override { DestroyWindow(); }
    afx_msg void OnFirst() { m_pressed.push_back(IDC_FIRST); }
    // The window is destroyed while its own button's click is still being handled, which the
    // dispatching code has to survive.
    afx_msg void OnSecond()
    {
        m_pressed.push_back(IDC_SECOND);
        DestroyWindow();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnedDlg, CDialog)
ON_BN_CLICKED(IDC_FIRST, &COwnedDlg::OnFirst)
ON_BN_CLICKED(IDC_SECOND, &COwnedDlg::OnSecond)
END_MESSAGE_MAP()

using ModelessDialogTest = EditorFixture<>;

TEST_F(ModelessDialogTest, OwnedDialogWorksByKeyboardAndClosesItself)
{
    COwnedDlg owned;
    ASSERT_TRUE(owned.Create(IDD_OWNED, &m_dlg));
    EXPECT_EQ(owned.GetOwner(), &m_dlg);
    EXPECT_TRUE(owned.IsWindowVisible());
    EXPECT_TRUE(m_dlg.IsWindowVisible()) << "the owner stays open and usable";
    ASSERT_TRUE(AfxActivateWindow(&owned));
    EXPECT_EQ(CWnd::GetFocus(), owned.GetDlgItem(IDC_FIRST));

    AfxSimulateKeyPress(VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), owned.GetDlgItem(IDC_SECOND)) << "Tab moves the focus";
    AfxSimulateKeyPress(VK_TAB, MOD_SHIFT);
    EXPECT_EQ(CWnd::GetFocus(), owned.GetDlgItem(IDC_FIRST)) << "and Shift+Tab back";
    // Neither button is the template's default, so Enter presses the one with the focus, which
    // Shift+Tab has just returned to the first.
    AfxSimulateKeyPress(VK_RETURN);
    EXPECT_EQ(owned.m_pressed, std::vector<int>{IDC_FIRST});

    // Escape arrives as a cancel command even though the template has no Cancel button, and so
    // reaches OnCancel.
    AfxSimulateKeyPress(VK_ESCAPE);
    AfxPumpMessagesUntil([&] { return owned.GetSafeHwnd() == nullptr; }, 2000);
    EXPECT_EQ(owned.GetSafeHwnd(), nullptr) << "Escape closed it";
    EXPECT_TRUE(m_dlg.IsWindowVisible()) << "and left its owner open";

    // Built again, it closes itself from a button's handler as well.
    ASSERT_TRUE(owned.Create(IDD_OWNED, &m_dlg));
    ASSERT_TRUE(AfxActivateWindow(&owned));
    // The focus is on the first button again, so only the access key can have pressed the second.
    AfxSimulateKeyPress('E', MOD_ALT);
    AfxPumpMessagesUntil([&] { return owned.GetSafeHwnd() == nullptr; }, 2000);
    EXPECT_EQ(owned.m_pressed, (std::vector<int>{IDC_FIRST, IDC_SECOND}));
    EXPECT_EQ(owned.GetSafeHwnd(), nullptr);
    AfxPumpMessages();
}

TEST_F(ModelessDialogTest, OwnedDialogGoesWithItsOwner)
{
    COwnedDlg owned;
    ASSERT_TRUE(owned.Create(IDD_OWNED, &m_dlg));
    // Windows that are owned are destroyed together with their owner; the object stays behind with
    // a null handle.
    m_dlg.DestroyWindow();
    EXPECT_EQ(owned.GetSafeHwnd(), nullptr);
    ASSERT_TRUE(m_dlg.Create(CEditorDlg::IDD)) << "for the fixture to tear down";
}
} // namespace
