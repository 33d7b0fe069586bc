#include "platform/win32/RedrawHold.h"

namespace
{
constexpr UINT_PTR REDRAW_HOLD_SUBCLASS = 0x5148; // any number no other subclass of ours uses
// Seen only by the subclass below, which takes it before the control does.
constexpr UINT WM_RESUME_REDRAW = WM_APP + 0x3F51;

void Resume(HWND hWnd, DWORD_PTR dwRefData);

LRESULT CALLBACK HoldProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                          UINT_PTR /*uIdSubclass*/, DWORD_PTR dwRefData)
{
    if (message == WM_RESUME_REDRAW)
    {
        Resume(hWnd, dwRefData);
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(hWnd, HoldProc, REDRAW_HOLD_SUBCLASS);
    return DefSubclassProc(hWnd, message, wParam, lParam);
}

void Resume(HWND hWnd, DWORD_PTR dwRefData)
{
    RemoveWindowSubclass(hWnd, HoldProc, REDRAW_HOLD_SUBCLASS);
    if (dwRefData != 0)
        *reinterpret_cast<bool*>(dwRefData) = false;
    SendMessageW(hWnd, WM_SETREDRAW, TRUE, 0);
    // Turning redrawing back on does not paint what changed meanwhile.
    RedrawWindow(hWnd, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}
} // namespace

BOOL AfxHoldRedraw(HWND hWnd, bool* pbHeld)
{
    if (hWnd == nullptr || !IsWindow(hWnd))
        return FALSE;
    DWORD_PTR dwRefData = 0;
    if (GetWindowSubclass(hWnd, HoldProc, REDRAW_HOLD_SUBCLASS, &dwRefData))
        return FALSE;
    if (!SetWindowSubclass(hWnd, HoldProc, REDRAW_HOLD_SUBCLASS,
                           reinterpret_cast<DWORD_PTR>(pbHeld)))
        return FALSE;
    SendMessageW(hWnd, WM_SETREDRAW, FALSE, 0);
    if (pbHeld != nullptr)
        *pbHeld = true;
    // Posted messages come before input and paint, so nothing is seen or clicked while held.
    if (!PostMessageW(hWnd, WM_RESUME_REDRAW, 0, 0))
        Resume(hWnd, reinterpret_cast<DWORD_PTR>(pbHeld));
    return TRUE;
}

void AfxReleaseRedraw(HWND hWnd)
{
    DWORD_PTR dwRefData = 0;
    if (hWnd != nullptr && GetWindowSubclass(hWnd, HoldProc, REDRAW_HOLD_SUBCLASS, &dwRefData))
        Resume(hWnd, dwRefData);
}
