// How the dialog's messages travel: the modal loop and its ends, and exceptions that escape a
// handler.
#include "EditorFixture.h"

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
// Throws from the Open and Save handlers; derived maps are searched before the base's.
class CThrowingDlg : public CEditorDlg
{
protected:
    // The text given to a std::exception is what the message box is expected to show.
    afx_msg void OnOpenThrows() { throw std::runtime_error("The disk is on fire."); }
    // An int carries no text, so this handler leads to the general message instead.
    afx_msg void OnSaveThrows() { throw 42; }
    DECLARE_MESSAGE_MAP()
};

// Only Open and Save are replaced. Other commands, such as the Add used later in the test, still
// reach the handlers of CEditorDlg through the base map.
BEGIN_MESSAGE_MAP(CThrowingDlg, CEditorDlg)
ON_BN_CLICKED(IDC_OPEN, &CThrowingDlg::OnOpenThrows)
ON_BN_CLICKED(IDC_SAVE, &CThrowingDlg::OnSaveThrows)
END_MESSAGE_MAP()

using ThrowingDialogTest = EditorFixture<CThrowingDlg>;

TEST_F(ThrowingDialogTest, AnEscapedExceptionIsShownAndTheDialogGoesOn)
{
    // The second click also shows that the first exception left message dispatch working.
    Click(IDC_OPEN);
    Click(IDC_SAVE);
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_EQ(m_shown[0].strText, L"The disk is on fire.");
    EXPECT_EQ(m_shown[0].strCaption, AfxGetAppName());
    EXPECT_EQ(m_shown[0].nType, MB_OK | MB_ICONERROR);
    EXPECT_EQ(m_shown[1].strText, L"An unexpected error occurred.");

    LoadMaps(3);
    SelectFrom(1);
    SelectTo(2);
    Click(IDC_ADD);
    EXPECT_EQ(Neighbours(1), std::vector<int>{2}) << "the dialog still runs its commands";
    EXPECT_TRUE(m_dlg.IsWindowVisible());
}

// Runs the modal loop and sends itself one message from inside it.
class CPostingDlg : public CEditorDlg
{
public:
    CPostingDlg(UINT message, WPARAM wParam) : m_message(message), m_wParam(wParam) {}
    CEditorDlgProbe Probe() { return CEditorDlgProbe(*this); }

protected:
    BOOL OnInitDialog() override
    {
        // The base sets the dialog up first, and the list is filled afterwards.
        const BOOL bResult = CEditorDlg::OnInitDialog();
        m_cbFrom.AddString(L"Map 0");
        m_cbFrom.AddString(L"Map 1");
        // Row 1 differs from the index of 0 the dialog opens with, so the test can tell whether
        // the selection was read.
        m_cbFrom.SetCurSel(1);
        // Posting leaves the message in the queue until the modal loop fetches it; sending it
        // would handle it here, before the loop has begun.
        PostMessage(m_message, m_wParam, 0);
        return bResult;
    }

private:
    UINT m_message;
    WPARAM m_wParam;
};

TEST(ModalLoopTest, ExitEndsWithOkAfterReadingTheSelectionsEscapeAndCloseWithCancel)
{
    struct Case
    {
        const char* pszHow;
        UINT message;
        WPARAM wParam;
        INT_PTR nResult;
        int nFromAfter;
    };
    const Case cases[] = {
        {"Exit", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), IDOK, 1},
        {"Escape", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), IDCANCEL, 0},
        {"close box", WM_CLOSE, 0, IDCANCEL, 0},
    };
    for (const Case& c : cases)
    {
        CPostingDlg dlg(c.message, c.wParam);
        EXPECT_EQ(dlg.DoModal(), c.nResult) << c.pszHow;
        // The index is read after the window has gone, so it has to come from the dialog object
        // and not from the control.
        EXPECT_EQ(dlg.Probe().FromIndex(), c.nFromAfter) << c.pszHow;
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr) << "the window is gone after " << c.pszHow;
    }
}
} // namespace

TEST(WindowThreadTest, WorkPostedFromOtherThreadsRunsOnTheWindowThreadInOrder)
{
    const std::thread::id windowThread = std::this_thread::get_id();
    std::vector<int> ran;
    // This flag and the vector have no lock, because the posted work is expected to touch them on
    // the window thread alone.
    bool bOnWindowThread = true;
    std::vector<std::thread> threads;
    // Each thread posts two in turn; what one thread posts runs in its order.
    for (int t = 0; t < 3; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int n = 0; n < 2; ++n)
                    AfxPostToWindowThread(
                        [&, t, n]
                        {
                            bOnWindowThread =
                                bOnWindowThread && std::this_thread::get_id() == windowThread;
                            // The value names thread and turn: 21 is the second item of thread 2.
                            ran.push_back(t * 10 + n);
                        });
            });
    // Once the threads have ended, all six items have been posted, and the pump below only has to
    // run them.
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(AfxPumpMessagesUntil([&] { return ran.size() == 6; }, 10000));
    EXPECT_TRUE(bOnWindowThread);
    // Only the order within a thread is checked, such as 10 before 11; items of different threads
    // may mix freely.
    for (int t = 0; t < 3; ++t)
        EXPECT_LT(std::find(ran.begin(), ran.end(), t * 10),
                  std::find(ran.begin(), ran.end(), t * 10 + 1));
}
