// Test input on Windows: keys and clicks go through SendInput into the system's input queue, so
// they reach the focused control exactly as a keyboard's would, and the pump hands every message
// to the dialog manager first, as a dialog's own loop does.
#include "platform/TestSupport.h"

#include "platform/win32/Win32.h"

// DROPFILES, the layout of a drop handle.
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace
{
// A wait for a condition looks at the queue again at least this often, so it ends at most 5 ms
// after the condition holds.
constexpr DWORD PUMP_WAIT_MS = 5;
// A window that never validates its paint, or posts to itself for ever, must not hold a test.
constexpr int MAX_MESSAGES_PER_PUMP = 100000;

void WaitForInputToBeHandled()
{
    // SendInput queues the input; give the system a moment to route it, then handle it.
    for (int i = 0; i < 5; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        AfxPumpMessages();
    }
}

bool IsExtendedKey(UINT nKey)
{
    switch (nKey)
    {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_APPS:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_RCONTROL:
    case VK_RMENU:
        return true;
    default:
        return false;
    }
}

INPUT KeyInput(UINT nKey, bool bUp)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(nKey);
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(nKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags =
        (bUp ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(nKey) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

// The presses and releases of one key with its modifiers held around it, in a keyboard's order.
void AppendKeyPress(std::vector<INPUT>& inputs, UINT nKey, UINT nModifiers)
{
    const std::pair<UINT, UINT> modifiers[] = {
        {MOD_CONTROL, VK_CONTROL}, {MOD_SHIFT, VK_SHIFT}, {MOD_ALT, VK_MENU}};
    for (const auto& [nMod, nModKey] : modifiers)
        if (nModifiers & nMod)
            inputs.push_back(KeyInput(nModKey, false));
    inputs.push_back(KeyInput(nKey, false));
    inputs.push_back(KeyInput(nKey, true));
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        if (nModifiers & it->first)
            inputs.push_back(KeyInput(it->second, true));
}

bool Send(std::vector<INPUT>& inputs)
{
    const UINT nSent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(),
                                   static_cast<int>(sizeof(INPUT)));
    return nSent == inputs.size();
}

// ---------------------------------------------------------------------------------------------
// Message boxes seen on screen

thread_local MessageBoxObserver t_messageBoxObserver;
thread_local HHOOK t_hCbtHook = nullptr;
constexpr UINT_PTR OBSERVE_TIMER_ID = 0x51C1;
// The system's message box labels its text with this id.
constexpr int MESSAGE_BOX_TEXT_ID = 0xFFFF;

std::wstring ClassOf(HWND hWnd)
{
    wchar_t szClass[64] = {};
    ::GetClassNameW(hWnd, szClass, static_cast<int>(std::size(szClass)));
    return szClass;
}

std::wstring TextOf(HWND hWnd)
{
    std::wstring strText(static_cast<size_t>(::GetWindowTextLengthW(hWnd)), L'\0');
    if (!strText.empty())
        strText.resize(static_cast<size_t>(
            ::GetWindowTextW(hWnd, strText.data(), static_cast<int>(strText.size() + 1))));
    return strText;
}

// The scrolling area a box shows a long text in, instead of the label: a list view of its lines,
// which has no column headers (the editor's connection list has them).
HWND TextAreaOf(HWND hBox)
{
    for (HWND hChild = ::GetWindow(hBox, GW_CHILD); hChild != nullptr;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT))
    {
        const LONG_PTR nStyle = ::GetWindowLongPtrW(hChild, GWL_STYLE);
        if (::_wcsicmp(ClassOf(hChild).c_str(), WC_LISTVIEWW) == 0 && (nStyle & LVS_NOCOLUMNHEADER))
            return hChild;
    }
    return nullptr;
}

bool IsMessageBox(HWND hWnd)
{
    if (ClassOf(hWnd) != L"#32770")
        return false;
    const HWND hLabel = ::GetDlgItem(hWnd, MESSAGE_BOX_TEXT_ID);
    return (hLabel != nullptr && ClassOf(hLabel) == L"Static") || TextAreaOf(hWnd) != nullptr;
}

std::wstring CopiedFrom(HWND hArea)
{
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    ::SendMessageW(hArea, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&item));
    ::SendMessageW(hArea, WM_COPY, 0, 0);
    std::wstring strCopied;
    if (!::OpenClipboard(hArea))
        return strCopied;
    if (HANDLE hData = ::GetClipboardData(CF_UNICODETEXT))
    {
        if (const auto* pszText = static_cast<const wchar_t*>(::GlobalLock(hData)))
        {
            strCopied = pszText;
            ::GlobalUnlock(hData);
        }
    }
    ::CloseClipboard();
    return strCopied;
}

MessageBoxShown Describe(HWND hBox)
{
    MessageBoxShown shown;
    shown.strCaption = TextOf(hBox);
    RECT rcBox{};
    ::GetWindowRect(hBox, &rcBox);
    shown.nWidth = rcBox.right - rcBox.left;
    shown.nHeight = rcBox.bottom - rcBox.top;
    if (const HWND hArea = TextAreaOf(hBox))
    {
        shown.bTextArea = true;
        shown.strCopied = CopiedFrom(hArea);
        // The area shows the text cut into short lines; the text itself is what copying gives.
        shown.strText = shown.strCopied;
    }
    else
        shown.strText = TextOf(::GetDlgItem(hBox, MESSAGE_BOX_TEXT_ID));
    return shown;
}

// Runs from the box's own modal loop: a timer comes after the box's pending paints, so once the
// box is visible it is on screen and drawn. A box activated while it starts, before its loop
// shows it, is looked at again at the next tick.
void CALLBACK ObserveBox(HWND hBox, UINT, UINT_PTR nTimer, DWORD)
{
    if (t_messageBoxObserver && !::IsWindowVisible(hBox))
        return;
    ::KillTimer(hBox, nTimer);
    if (!t_messageBoxObserver)
        return;
    const auto drawnAt = std::chrono::steady_clock::now();
    MessageBoxShown shown = Describe(hBox);
    shown.drawnAt = drawnAt;
    const int nResult = t_messageBoxObserver(shown);
    // Pressed as the button itself reports a press; a box without that button is ended anyway.
    if (const HWND hButton = ::GetDlgItem(hBox, nResult))
        ::SendMessageW(hBox, WM_COMMAND, MAKEWPARAM(nResult, BN_CLICKED),
                       reinterpret_cast<LPARAM>(hButton));
    else
        ::EndDialog(hBox, nResult);
}

LRESULT CALLBACK WatchForMessageBoxes(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_ACTIVATE && IsMessageBox(reinterpret_cast<HWND>(wParam)))
        ::SetTimer(reinterpret_cast<HWND>(wParam), OBSERVE_TIMER_ID, USER_TIMER_MINIMUM,
                   ObserveBox);
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}
} // namespace

void AfxPumpMessages()
{
    MSG msg{};
    for (int i = 0; i < MAX_MESSAGES_PER_PUMP && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
         ++i)
    {
        if (msg.message == WM_QUIT)
        {
            // Left for the loop that is meant to end.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (AfxPreTranslateDialogMessage(&msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

BOOL AfxPumpMessagesUntil(const std::function<bool()>& bDone, int nTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    AfxPumpMessages();
    while (!bDone())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return FALSE;
        ::MsgWaitForMultipleObjectsEx(0, nullptr, PUMP_WAIT_MS, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        AfxPumpMessages();
    }
    return TRUE;
}

BOOL AfxActivateWindow(CWnd* pWnd)
{
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr)
        return FALSE;
    const HWND hWnd = pWnd->m_hWnd;
    if (::GetAncestor(hWnd, GA_ROOT) != hWnd)
        return FALSE;
    ::SetForegroundWindow(hWnd);
    ::SetActiveWindow(hWnd);
    // A dialog hands the focus on to the control that last had it, or to its first tab stop.
    const HWND hFocus = ::GetFocus();
    if (hFocus != hWnd && !::IsChild(hWnd, hFocus))
        ::SetFocus(hWnd);
    AfxPumpMessagesUntil([hWnd] { return ::GetForegroundWindow() == hWnd; }, 1000);
    return ::GetForegroundWindow() == hWnd ? TRUE : FALSE;
}

BOOL AfxSimulateKeyPress(UINT nKey, UINT nModifiers)
{
    std::vector<INPUT> inputs;
    AppendKeyPress(inputs, nKey, nModifiers);
    const bool bOk = Send(inputs);
    WaitForInputToBeHandled();
    return bOk ? TRUE : FALSE;
}

BOOL AfxSimulateKeyPresses(const std::vector<std::pair<UINT, UINT>>& keys)
{
    // One call: nothing of the program's can run between the keys.
    std::vector<INPUT> inputs;
    for (const auto& [nKey, nModifiers] : keys)
        AppendKeyPress(inputs, nKey, nModifiers);
    const bool bOk = Send(inputs);
    WaitForInputToBeHandled();
    return bOk ? TRUE : FALSE;
}

BOOL AfxSimulateClick(CWnd* pWnd)
{
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr)
        return FALSE;
    RECT rcWindow{};
    ::GetWindowRect(pWnd->m_hWnd, &rcWindow);
    const int x = (rcWindow.left + rcWindow.right) / 2;
    const int y = (rcWindow.top + rcWindow.bottom) / 2;
    // Absolute coordinates run from 0 to 65535 across the primary screen.
    const int cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
    const int cyScreen = ::GetSystemMetrics(SM_CYSCREEN);
    std::vector<INPUT> inputs(1);
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dx = static_cast<LONG>((x * 65536LL + cxScreen / 2) / cxScreen);
    inputs[0].mi.dy = static_cast<LONG>((y * 65536LL + cyScreen / 2) / cyScreen);
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    bool bOk = Send(inputs);
    WaitForInputToBeHandled();
    inputs.assign(2, INPUT{});
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    bOk = Send(inputs) && bOk;
    WaitForInputToBeHandled();
    return bOk ? TRUE : FALSE;
}

BOOL AfxSimulateFileDrop(CWnd* pWnd, const std::vector<std::wstring>& files)
{
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr ||
        !(::GetWindowLongPtrW(pWnd->m_hWnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
        return FALSE;
    // What the shell hands a window that accepts files: a DROPFILES header, then each path with
    // its terminator, then one more terminator. The receiver frees it with DragFinish.
    size_t nChars = 1;
    for (const std::wstring& strFile : files)
        nChars += strFile.size() + 1;
    const HGLOBAL hDrop = ::GlobalAlloc(GHND, sizeof(DROPFILES) + nChars * sizeof(wchar_t));
    if (hDrop == nullptr)
        return FALSE;
    auto* pDrop = static_cast<DROPFILES*>(::GlobalLock(hDrop));
    pDrop->pFiles = sizeof(DROPFILES);
    pDrop->fWide = TRUE;
    auto* pszPath = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(pDrop) + sizeof(DROPFILES));
    for (const std::wstring& strFile : files)
    {
        std::memcpy(pszPath, strFile.c_str(), (strFile.size() + 1) * sizeof(wchar_t));
        pszPath += strFile.size() + 1;
    }
    ::GlobalUnlock(hDrop);
    if (!::PostMessageW(pWnd->m_hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop), 0))
    {
        ::GlobalFree(hDrop);
        return FALSE;
    }
    return TRUE;
}

MessageBoxObserver AfxSetMessageBoxObserver(MessageBoxObserver observer)
{
    MessageBoxObserver previous = std::move(t_messageBoxObserver);
    t_messageBoxObserver = std::move(observer);
    // The hook sees the windows of this thread only, where the program shows its boxes.
    if (t_messageBoxObserver && t_hCbtHook == nullptr)
        t_hCbtHook =
            ::SetWindowsHookExW(WH_CBT, WatchForMessageBoxes, nullptr, ::GetCurrentThreadId());
    else if (!t_messageBoxObserver && t_hCbtHook != nullptr)
    {
        ::UnhookWindowsHookEx(t_hCbtHook);
        t_hCbtHook = nullptr;
    }
    return previous;
}

int AfxScreenHeight()
{
    RECT rcWork{};
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0))
        return ::GetSystemMetrics(SM_CYSCREEN);
    return rcWork.bottom - rcWork.top;
}

void AfxFillStockChoice(const std::vector<std::wstring>& names)
{
    const HWND hFrame = ::CreateWindowExW(
        0, WC_STATICW, L"Stock choice", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
        CW_USEDEFAULT, 400, 300, nullptr, nullptr, nullptr, nullptr);
    const HWND hCombo = ::CreateWindowExW(0, WC_COMBOBOXW, L"",
                                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10,
                                          10, 200, 300, hFrame, nullptr, nullptr, nullptr);
    AfxPumpMessages();
    for (const std::wstring& strName : names)
        ::SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strName.c_str()));
    ::DestroyWindow(hFrame);
    AfxPumpMessages();
}
