// Open, Save and Open again through the system's own file dialogs, each path typed into the
// dialog with key presses as a user types it, the editor's answer boxes recorded by the test
// seam. Windows only: there the dialogs run in the program's thread and can be driven from it;
// on Linux the end-to-end scripts drive the GTK chooser from outside.
#include "EditorFixture.h"
#include "tests/common/TestGraphs.h"
#include "tests/ini/TempFolder.h"

#include <chrono>

namespace
{
// While the next file dialog runs its modal loop, types a text into its file name and presses
// Enter; a dialog still open long after that is cancelled, so a failure cannot hold the test.
class CFileDialogTypist
{
public:
    CFileDialogTypist(HWND hOwner, std::wstring strText)
        : m_hOwner(hOwner), m_strText(std::move(strText))
    {
        s_pActive = this;
        m_nTimer = ::SetTimer(nullptr, 0, 50, OnTick);
        m_start = std::chrono::steady_clock::now();
    }
    ~CFileDialogTypist()
    {
        ::KillTimer(nullptr, m_nTimer);
        s_pActive = nullptr;
    }
    CFileDialogTypist(const CFileDialogTypist&) = delete;
    CFileDialogTypist& operator=(const CFileDialogTypist&) = delete;

    bool Typed() const { return m_hDialog != nullptr; }
    bool Cancelled() const { return m_bCancelled; }

private:
    static constexpr auto GIVE_UP = std::chrono::seconds(20);

    static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_pActive != nullptr)
            s_pActive->Tick();
    }

    static HWND FileNameBox(HWND hDialog)
    {
        const HWND hFocus = ::GetFocus();
        wchar_t szClass[32] = {};
        ::GetClassNameW(hFocus, szClass, 32);
        if (::IsChild(hDialog, hFocus) && ::_wcsicmp(szClass, L"Edit") == 0)
            return hFocus;
        // Else the first edit box a user could click into.
        HWND hFound = nullptr;
        ::EnumChildWindows(
            hDialog,
            [](HWND hChild, LPARAM lParam)
            {
                wchar_t szChildClass[32] = {};
                ::GetClassNameW(hChild, szChildClass, 32);
                if (::_wcsicmp(szChildClass, L"Edit") != 0 || !::IsWindowVisible(hChild) ||
                    !::IsWindowEnabled(hChild))
                    return TRUE;
                *reinterpret_cast<HWND*>(lParam) = hChild;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&hFound));
        return hFound;
    }

    void Tick()
    {
        const HWND hForeground = ::GetForegroundWindow();
        if (m_hDialog == nullptr && hForeground != nullptr && hForeground != m_hOwner &&
            ::GetWindowThreadProcessId(hForeground, nullptr) == ::GetCurrentThreadId() &&
            ::IsWindowVisible(hForeground))
        {
            const HWND hName = FileNameBox(hForeground);
            if (hName == nullptr)
                return;
            m_hDialog = hForeground;
            ::SetFocus(hName);
            // What is there already (a suggested name) is replaced, as a user's Ctrl+A does.
            ::SendMessageW(hName, EM_SETSEL, 0, -1);
            std::vector<INPUT> inputs;
            for (wchar_t ch : m_strText)
                for (DWORD dwUp : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}})
                {
                    INPUT input{};
                    input.type = INPUT_KEYBOARD;
                    input.ki.wScan = ch;
                    input.ki.dwFlags = KEYEVENTF_UNICODE | dwUp;
                    inputs.push_back(input);
                }
            for (DWORD dwUp : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}})
            {
                INPUT input{};
                input.type = INPUT_KEYBOARD;
                input.ki.wVk = VK_RETURN;
                input.ki.dwFlags = dwUp;
                inputs.push_back(input);
            }
            // Queued: the dialog's own loop takes the keys once this returns.
            ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
            return;
        }
        if (std::chrono::steady_clock::now() - m_start < GIVE_UP || m_bCancelled)
            return;
        m_bCancelled = true;
        if (m_hDialog != nullptr && ::IsWindow(m_hDialog))
            ::PostMessageW(m_hDialog, WM_COMMAND, IDCANCEL, 0);
        else if (hForeground != nullptr && hForeground != m_hOwner &&
                 ::GetWindowThreadProcessId(hForeground, nullptr) == ::GetCurrentThreadId())
            ::PostMessageW(hForeground, WM_CLOSE, 0, 0);
    }

    static inline CFileDialogTypist* s_pActive = nullptr;
    HWND m_hOwner;
    std::wstring m_strText;
    UINT_PTR m_nTimer = 0;
    std::chrono::steady_clock::time_point m_start;
    HWND m_hDialog = nullptr;
    bool m_bCancelled = false;
};

class NativeFileDialogTest : public EditorFixture<>
{
protected:
    // Clicks the command's button and types the path into the dialog it opens.
    void RunTyped(int nID, const std::string& strPath)
    {
        CFileDialogTypist typist(m_dlg.m_hWnd, AfxFileNameToWide(strPath));
        Click(nID);
        EXPECT_TRUE(typist.Typed()) << "no file dialog came up for command " << nID;
        EXPECT_FALSE(typist.Cancelled()) << "the dialog did not take the typed path";
    }
    std::wstring Title() { return m_dlg.GetWindowText(); }

    // No answers from the seam: the system's dialogs show.
    CFileDialogHookScope m_noFileHook{FileDialogHook{}};
    TempFolder m_folder;
};

TEST_F(NativeFileDialogTest, OpenSaveAndReopenWithPathsTypedIntoTheSystemsDialogs)
{
    const std::string strThree = m_folder / "three.ini";
    WriteBytes(strThree, THREE_MAPS);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));

    RunTyped(IDC_OPEN, strThree);
    ASSERT_EQ(m_probe.From().GetCount(), 3);
    EXPECT_EQ(Title(), L"three.ini - Quillmere");
    EXPECT_EQ(Neighbours(1), (std::vector<int>{0, 2}));
    SelectFrom(1);
    SelectTo(1);
    Click(IDC_ADD);
    const std::vector<int> edited = Neighbours(1);
    ASSERT_EQ(edited.size(), 3u);

    // Typed without its extension while the Ini filter is chosen: the dialog's rule adds it.
    RunTyped(IDC_SAVE, m_folder / "saved w\xC3\xB6rld");
    const std::string strSaved = m_folder / "saved w\xC3\xB6rld.ini";
    EXPECT_TRUE(std::filesystem::exists(PathOf(strSaved)));
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].strText, L"File saved successful!");
    EXPECT_EQ(Title(), L"saved w\u00F6rld.ini - Quillmere");

    // The file as it was, then the one saved: each Open shows what its file holds. A name typed
    // without its extension opens the file that has it, as the system's dialog does.
    RunTyped(IDC_OPEN, strThree);
    EXPECT_EQ(Neighbours(1), (std::vector<int>{0, 2}));
    RunTyped(IDC_OPEN, m_folder / "saved w\xC3\xB6rld");
    EXPECT_EQ(Neighbours(1), edited);
    EXPECT_EQ(Title(), L"saved w\u00F6rld.ini - Quillmere");
    EXPECT_EQ(m_shown.size(), 1u) << "nothing more to report";
}
} // namespace
