/*
 * Holds the registered application object, the default application name and the message box hook
 * in variables that the free functions here share. The first CWinApp constructed registers itself,
 * and its own name, if it has one, wins over the one given to AfxSetDefaultAppName. AfxMessageBox
 * puts that name into a request and passes it to the hook when one is set, else to the native box.
 */
#include "platform/WinApp.h"

#include "platform/Backend.h"
#include "platform/Text.h"

#include <utility>

namespace
{
// Initialised as a constant, so a static application object elsewhere can register itself whatever
// order static objects are constructed in.
CWinApp* g_pApp = nullptr;
std::wstring g_strAppName;
MessageBoxHook g_messageBoxHook;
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
        // Points into m_strAppName, so it must be set again whenever that string changes.
        m_pszAppName = m_strAppName.c_str();
    }
    if (g_pApp == nullptr)
        g_pApp = this;
}

CWinApp::~CWinApp()
{
    // An object that was not the registered one leaves the registration alone.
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
    // A leading dot is no extension: ".tool" stays whole, while "/opt/tool.v2.exe" gives
    // "tool.v2".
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
    // Done before the hook is asked, so the hook sees the added icon too.
    if ((nType & MB_ICONMASK) == 0)
        nType |= MB_ICONEXCLAMATION;
    MessageBoxRequest request{lpszText != nullptr ? lpszText : L"", AfxGetAppName(), nType};
    if (g_messageBoxHook)
        return g_messageBoxHook(request);
    return AfxRunNativeMessageBox(request);
}

void AfxSetDefaultAppName(std::wstring strName)
{
    g_strAppName = std::move(strName);
}
