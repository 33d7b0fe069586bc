#include "platform/WinApp.h"

#include "platform/Text.h"
#include "platform/win32/Win32.h"

#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace
{
bool g_bSystemOpen = false;
bool g_bComOpen = false;
} // namespace

HINSTANCE AfxResourceHandle()
{
    return ::GetModuleHandleW(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Start and end

int AfxToolkitCheckFailures()
{
    // The system reports nothing of the kind; its failures come back as results.
    return 0;
}

BOOL AfxWinInit(int argc, char** argv)
{
    if (g_bSystemOpen)
        return TRUE;
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES;
    if (!::InitCommonControlsEx(&controls))
        return FALSE;
    // File choosers and the accessibility annotations are COM objects of this thread.
    g_bComOpen = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    wchar_t szModule[MAX_PATH * 4] = {};
    const DWORD nLength =
        ::GetModuleFileNameW(nullptr, szModule, static_cast<DWORD>(std::size(szModule)));
    const std::string strModule = nLength > 0 ? AfxWideToUtf8(std::wstring_view(szModule, nLength))
                                  : argc > 0 && argv[0] != nullptr ? std::string(argv[0])
                                                                   : std::string();
    AfxSetDefaultAppName(AfxAppNameFromPath(strModule));
    g_bSystemOpen = true;
    return TRUE;
}

void AfxWinTerm()
{
    if (!g_bSystemOpen)
        return;
    if (g_bComOpen)
        ::CoUninitialize();
    g_bComOpen = false;
    g_bSystemOpen = false;
}

int AfxWinMain(int argc, char** argv)
{
    // The arguments as the system keeps them, in UTF-16, whatever the program's code page.
    std::vector<std::string> arguments;
    int nArgs = 0;
    if (LPWSTR* ppszArgs = ::CommandLineToArgvW(::GetCommandLineW(), &nArgs))
    {
        for (int i = 0; i < nArgs; ++i)
            arguments.push_back(AfxWideToUtf8(ppszArgs[i]));
        ::LocalFree(ppszArgs);
    }
    std::vector<char*> pointers;
    for (std::string& strArgument : arguments)
        pointers.push_back(strArgument.data());
    pointers.push_back(nullptr);
    if (!arguments.empty())
        AfxSetCommandLine(static_cast<int>(arguments.size()), pointers.data());
    else
        AfxSetCommandLine(argc, argv);

    if (!AfxWinInit(argc, argv))
        return 1;
    int nExitCode = 0;
    if (CWinApp* pApp = AfxGetApp())
    {
        if (pApp->InitInstance())
        {
            MSG msg{};
            while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
            {
                if (!AfxPreTranslateDialogMessage(&msg))
                {
                    ::TranslateMessage(&msg);
                    ::DispatchMessageW(&msg);
                }
            }
        }
        nExitCode = pApp->ExitInstance();
    }
    AfxWinTerm();
    return nExitCode;
}
