/*
 * Stores the program's arguments and feeds them to a command-line parser. AfxSetCommandLine fills
 * two statics, a list and one joined text; ParseCommandLine walks the list and hands each argument
 * but the first "--" to ParseParam. It must run after AfxSetCommandLine, else it finds no
 * arguments.
 */
#include "platform/Text.h"
#include "platform/WinApp.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::wstring>& Arguments()
{
    static std::vector<std::wstring> s_arguments;
    return s_arguments;
}

std::wstring& CommandLineText()
{
    static std::wstring s_strText;
    return s_strText;
}
} // namespace

void AfxSetCommandLine(int argc, char** argv)
{
    Arguments().clear();
    CommandLineText().clear();
    for (int i = 1; i < argc && argv[i] != nullptr; ++i)
    {
        Arguments().push_back(AfxFileNameToWide(argv[i]));
        if (i > 1)
            CommandLineText() += L' ';
        CommandLineText() += Arguments().back();
    }
    // The application gets a pointer into the static text, which holds only until the next call
    // changes that text.
    if (CWinApp* pApp = AfxGetApp())
        pApp->m_lpCmdLine = CommandLineText().c_str();
}

void CCommandLineInfo::ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL /*bLast*/)
{
    // The first plain argument wins: "a.ini b.ini" leaves "a.ini" as the file name.
    if (bFlag || m_nShellCommand == FileOpen || pszParam == nullptr)
        return;
    m_strFileName = pszParam;
    m_nShellCommand = FileOpen;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    const std::vector<std::wstring>& arguments = Arguments();
    bool bOptionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::wstring& strArgument = arguments[i];
        const BOOL bLast = i + 1 == arguments.size() ? TRUE : FALSE;
        // So "-- -x" passes on "-x" as a plain argument, while "-x" alone arrives as the flag "x".
        if (!bOptionsEnded && strArgument == L"--")
        {
            bOptionsEnded = true;
            continue;
        }
        // A lone "-" names no option; it is passed on as it stands.
        const bool bFlag = !bOptionsEnded && strArgument.size() > 1 && strArgument[0] == L'-';
        rCmdInfo.ParseParam(strArgument.c_str() + (bFlag ? 1 : 0), bFlag ? TRUE : FALSE, bLast);
    }
}
