/*
 * Hands a file named on the command line to the main dialog, then runs the program inside that
 * modal dialog.
 */
#include "app/EditorApp.h"

#include "app/EditorDlg.h"

BEGIN_MESSAGE_MAP(CEditorApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CEditorApp::CEditorApp() = default;

CEditorApp::~CEditorApp() = default;

CEditorApp theApp;

BOOL CEditorApp::InitInstance()
{
    CWinApp::InitInstance();
    SetRegistryKey(L"Local AppWizard-Generated Applications");
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    CEditorDlg dlg;
    // Comes before DoModal, since OnInitDialog checks for a start file.
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen)
        dlg.OpenAtStart(cmdInfo.m_strFileName);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // FALSE skips the application's message loop; the modal dialog ran its own.
    return FALSE;
}
