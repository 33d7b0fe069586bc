#include "platform/WinApp.h"

#include "platform/ModalHook.h"
#include "platform/TestSupport.h"
#include "platform/Text.h"
#include "platform/Toolkit.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

namespace
{
CWinApp* g_pApp = nullptr;
std::wstring g_strAppName;
bool g_bToolkitOpen = false;
MessageBoxHook g_messageBoxHook;
int g_nToolkitCheckFailures = 0;

// The toolkit's application object; the program's own lives in CWinApp.
class CLayerApp : public wxApp
{
public:
    bool OnInit() override { return true; } // the program takes no command line
};

void ReportToolkitAssert(const wxString& strFile, int nLine, const wxString& strFunc,
                         const wxString& strCond, const wxString& strMsg)
{
    ++g_nToolkitCheckFailures;
    std::fprintf(stderr, "%s(%d): toolkit check failed in %s: %s %s\n",
                 static_cast<const char*>(strFile.utf8_str()), nLine,
                 static_cast<const char*>(strFunc.utf8_str()),
                 static_cast<const char*>(strCond.utf8_str()),
                 static_cast<const char*>(strMsg.utf8_str()));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CWinApp

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    if (lpszAppName != nullptr)
    {
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName.c_str();
    }
    if (g_pApp == nullptr)
        g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey != nullptr ? lpszRegistryKey : L"";
    m_pszRegistryKey = m_strRegistryKey.c_str();
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return AfxLoadIcon(nIDResource);
}

void CWinApp::OnHelp()
{
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

LPCTSTR AfxGetAppName()
{
    if (g_pApp != nullptr && g_pApp->m_pszAppName != nullptr)
        return g_pApp->m_pszAppName;
    return g_strAppName.c_str();
}

std::wstring AfxAppNameFromPath(std::string_view path)
{
    const size_t nSlash = path.find_last_of("/\\");
    std::string_view name = nSlash == std::string_view::npos ? path : path.substr(nSlash + 1);
    const size_t nDot = name.rfind('.');
    if (nDot != std::string_view::npos && nDot > 0)
        name = name.substr(0, nDot);
    return AfxUtf8ToWide(name);
}

// ---------------------------------------------------------------------------------------------
// Message boxes

MessageBoxHook AfxSetMessageBoxHook(MessageBoxHook hook)
{
    MessageBoxHook previous = std::move(g_messageBoxHook);
    g_messageBoxHook = std::move(hook);
    return previous;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT /*nIDHelp*/)
{
    if ((nType & MB_ICONMASK) == 0)
        nType |= MB_ICONEXCLAMATION;
    MessageBoxRequest request{lpszText != nullptr ? lpszText : L"", AfxGetAppName(), nType};
    if (g_messageBoxHook)
        return g_messageBoxHook(request);
    return AfxRunNativeMessageBox(CDialogWindow::Active(), request.strText, request.strCaption,
                                  nType);
}

// ---------------------------------------------------------------------------------------------
// Start and end

int AfxToolkitCheckFailures()
{
    return g_nToolkitCheckFailures;
}

BOOL AfxWinInit(int argc, char** argv)
{
    if (g_bToolkitOpen)
        return TRUE;
    wxApp::SetInstance(new CLayerApp);
    int nArgs = argc;
    if (!wxEntryStart(nArgs, argv))
        return FALSE;
    wxSetAssertHandler(ReportToolkitAssert);
    // The toolkit's own reports go to standard error: a window of its own would block the dialog.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxInitAllImageHandlers();
    if (!wxTheApp->CallOnInit())
    {
        wxEntryCleanup();
        return FALSE;
    }
    g_strAppName = AfxAppNameFromPath(argc > 0 && argv[0] != nullptr ? argv[0] : "");
    wxTheApp->SetAppName(g_strAppName);
    g_bToolkitOpen = true;
    return TRUE;
}

void AfxWinTerm()
{
    if (!g_bToolkitOpen)
        return;
    AfxFreeResources();
    wxTheApp->OnExit();
    wxEntryCleanup();
    g_bToolkitOpen = false;
}

int AfxWinMain(int argc, char** argv)
{
    AfxSetCommandLine(argc, argv);
    if (!AfxWinInit(argc, argv))
        return 1;
    int nExitCode = 0;
    if (CWinApp* pApp = AfxGetApp())
    {
        if (pApp->InitInstance())
            wxTheApp->OnRun();
        nExitCode = pApp->ExitInstance();
    }
    AfxWinTerm();
    return nExitCode;
}
