/*
 * Starts and ends the toolkit on Windows, runs the program's main message loop, and carries work
 * from other threads over to the window thread. AfxWinMain sets the command line, calls
 * AfxWinInit, lets the application object run between InitInstance and ExitInstance, and finishes
 * with AfxWinTerm. Posted work travels as a heap-allocated function in a message to a hidden
 * window, so it runs whenever a loop on that thread dispatches messages, a modal dialog's
 * included. It is accepted only between AfxWinInit and AfxWinTerm.
 */
#include "platform/WinApp.h"

#include "platform/Text.h"
#include "platform/win32/Win32.h"

#include <objbase.h>
#include <shellapi.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
bool g_bSystemOpen = false;
bool g_bComOpen = false;

// Work from other threads, posted to a message-only window of the toolkit's thread.
constexpr UINT WM_RUN_POSTED = WM_APP + 0x3F52;
// Atomic because any thread may read it while the toolkit's thread sets or clears it; null means
// that posted work is dropped.
std::atomic<HWND> g_hPostWindow{nullptr};

LRESULT CALLBACK PostWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_RUN_POSTED)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    // Takes back the ownership that AfxPostToWindowThread gave up, so the function is freed once
    // it has run.
    const std::unique_ptr<std::function<void()>> pWork(
        reinterpret_cast<std::function<void()>*>(lParam));
    (*pWork)();
    return 0;
}

HWND CreatePostWindow()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = PostWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuillmerePosted";
    ::RegisterClassW(&wc);
    return ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             wc.hInstance, nullptr);
}

void DestroyPostWindow()
{
    // Cleared before the queue is emptied, so that a post that starts afterwards finds null and
    // queues nothing.
    const HWND hWnd = g_hPostWindow.exchange(nullptr);
    if (hWnd == nullptr)
        return;
    // What still waits is dropped, and freed.
    MSG msg{};
    while (::PeekMessageW(&msg, hWnd, WM_RUN_POSTED, WM_RUN_POSTED, PM_REMOVE))
        delete reinterpret_cast<std::function<void()>*>(msg.lParam);
    ::DestroyWindow(hWnd);
}
} // namespace

void AfxPostToWindowThread(std::function<void()> work)
{
    const HWND hWnd = g_hPostWindow.load();
    if (hWnd == nullptr || !work)
        return;
    auto pWork = std::make_unique<std::function<void()>>(std::move(work));
    // The message owns the function only once it is queued; if posting fails, pWork still holds it
    // and frees it.
    if (::PostMessageW(hWnd, WM_RUN_POSTED, 0, reinterpret_cast<LPARAM>(pWork.get())))
        pWork.release();
}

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
    // A window's messages go to the thread that created it, so posted work runs on the thread that
    // calls AfxWinInit.
    g_hPostWindow = CreatePostWindow();
    g_bSystemOpen = true;
    return TRUE;
}

void AfxWinTerm()
{
    if (!g_bSystemOpen)
        return;
    // Goes before COM closes, so that whatever the dropped work holds is released while COM is
    // still open.
    DestroyPostWindow();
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
    // Pointers are taken only once the vector is complete, since its growth could move the
    // strings.
    for (std::string& strArgument : arguments)
        pointers.push_back(strArgument.data());
    // The list ends in null as argv does, and the count leaves it out: two arguments give three
    // pointers and a count of 2.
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
            // Ends on WM_QUIT, which gives 0, and on an error, which gives -1.
            while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
            {
                if (!AfxPreTranslateDialogMessage(&msg))
                {
                    ::TranslateMessage(&msg);
                    ::DispatchMessageW(&msg);
                }
            }
        }
        // Runs even when InitInstance returns FALSE and the loop was skipped.
        nExitCode = pApp->ExitInstance();
    }
    AfxWinTerm();
    return nExitCode;
}
