// The application object and the program's start. The one CWinApp-derived object is a static
// object; the layer's main function opens the toolkit, calls its InitInstance and, when that
// returns TRUE, runs the message loop. The application name is the executable's file name
// without its extension unless the object was given one; every message box carries it.
#pragma once

#include "platform/Wnd.h"

#include <functional>
#include <string>
#include <string_view>

// What the program was started with: the first argument that is not an option is a file to open.
class CCommandLineInfo
{
public:
    enum
    {
        FileNew,
        FileOpen,
    };

    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;

    // Called for each argument in turn; bFlag when it began with "-" (which is left off).
    virtual void ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL bLast);

    int m_nShellCommand = FileNew;
    std::wstring m_strFileName;
};

class CWinApp : public CCmdTarget
{
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Names the settings store; nothing is read or written there.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    HICON LoadIcon(UINT nIDResource) const;
    // Hands the program's arguments, paths read in the file system's encoding, to rCmdInfo.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);

    afx_msg void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    // The arguments after the program's name, separated by blanks; for show only, as the
    // arguments themselves may hold blanks.
    LPCTSTR m_lpCmdLine = L"";

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::wstring m_strAppName;
    std::wstring m_strRegistryKey;
};

CWinApp* AfxGetApp();
LPCTSTR AfxGetAppName();
// The file name of a path without its directory and its last extension.
std::wstring AfxAppNameFromPath(std::string_view path);

// A modal message box owned by the active window, captioned with the application name. Without an
// icon in nType the exclamation icon is added. Returns the id of the button pressed.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

// The program's start: opens the toolkit, runs the application object and closes the toolkit.
int AfxWinMain(int argc, char** argv);
// Keeps the arguments the program started with for ParseCommandLine.
void AfxSetCommandLine(int argc, char** argv);
// Opens the toolkit without running the application object (tests, benchmarks). FALSE when no
// display can be opened.
BOOL AfxWinInit(int argc, char** argv);
void AfxWinTerm();

// Runs work on the thread that opened the toolkit, when its message loop, a modal one too, next
// comes round; any thread may call it while the toolkit is open. What still waits when the
// toolkit closes is dropped. The work must itself check that the windows it touches still stand.
void AfxPostToWindowThread(std::function<void()> work);
