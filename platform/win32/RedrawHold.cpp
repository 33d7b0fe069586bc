#include "platform/win32/RedrawHold.h"

#include <unordered_map>
#include <utility>

namespace
{
// Ends a hold; sent to the layer's own message window, so the held control is not subclassed:
// a subclassed control looks its subclass up on every message, which costs more than the hold
// saves.
constexpr UINT WM_RESUME_REDRAW = WM_APP + 0x3F51;

// The windows held now, with what runs when each hold ends.
std::unordered_map<HWND, std::function<void()>>& Holds()
{
    static std::unordered_map<HWND, std::function<void()>> s_holds;
    return s_holds;
}

void Resume(HWND hWnd)
{
    const auto it = Holds().find(hWnd);
    if (it == Holds().end())
        return;
    const std::function<void()> onResume = std::move(it->second);
    Holds().erase(it);
    if (!IsWindow(hWnd))
        return;
    // Scrolling needs the redrawing on: the list view's scroll bars stand still while it is off.
    SendMessageW(hWnd, WM_SETREDRAW, TRUE, 0);
    if (onResume)
        onResume();
    // Turning redrawing back on does not paint what changed meanwhile.
    RedrawWindow(hWnd, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK ResumeWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RESUME_REDRAW)
    {
        Resume(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

HWND ResumeWindow()
{
    static const HWND s_hWnd = []
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ResumeWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QuillmereRedrawHold";
        RegisterClassW(&wc);
        return CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               wc.hInstance, nullptr);
    }();
    return s_hWnd;
}
} // namespace

BOOL AfxHoldRedraw(HWND hWnd, std::function<void()> onResume)
{
    if (hWnd == nullptr || Holds().count(hWnd) != 0 || !IsWindow(hWnd))
        return FALSE;
    const HWND hResume = ResumeWindow();
    if (hResume == nullptr)
        return FALSE;
    Holds()[hWnd] = std::move(onResume);
    SendMessageW(hWnd, WM_SETREDRAW, FALSE, 0);
    // Posted messages come before input and paint, so nothing is seen or clicked while held.
    if (!PostMessageW(hResume, WM_RESUME_REDRAW, reinterpret_cast<WPARAM>(hWnd), 0))
        Resume(hWnd);
    return TRUE;
}

void AfxReleaseRedraw(HWND hWnd)
{
    Resume(hWnd);
}
