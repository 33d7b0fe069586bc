#include "platform/win32/DialogTemplate.h"
#include "platform/win32/Win32.h"

namespace
{
constexpr int IDC_TEXT_AREA = 100;
constexpr int IDC_TEXT_ICON = 101;

// A box for a text too long for a message box: the icon, the text in a read-only scrolling area
// that wraps at word ends and can be selected and copied whole, and one OK button. Sizes are in
// dialog units; the area is about 72 characters across.
const DialogItemTemplate TEXT_AREA_ITEMS[] = {
    {L"Static", nullptr, IDC_TEXT_ICON, 7, 7, 21, 20, WS_CHILD | WS_VISIBLE | SS_ICON, nullptr},
    {L"Edit", nullptr, IDC_TEXT_AREA, 35, 7, 290, 8 * AFX_TEXT_AREA_LINES + 4,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY,
     nullptr},
    {L"Button", L"OK", IDOK, 275, 8 * AFX_TEXT_AREA_LINES + 18, 50, 14,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, nullptr},
};

LPCWSTR StockIconOf(UINT nType)
{
    switch (nType & MB_ICONMASK)
    {
    case MB_ICONERROR:
        return IDI_ERROR;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONINFORMATION:
        return IDI_INFORMATION;
    default:
        return IDI_WARNING;
    }
}

INT_PTR CALLBACK TextAreaProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
    {
        const auto* pRequest = reinterpret_cast<const MessageBoxRequest*>(lParam);
        ::SetWindowTextW(hDlg, pRequest->strCaption.c_str());
        HWND hArea = ::GetDlgItem(hDlg, IDC_TEXT_AREA);
        // The area's default limit is far below a long route.
        ::SendMessageW(hArea, EM_SETLIMITTEXT, 0, 0);
        ::SetWindowTextW(hArea, pRequest->strText.c_str());
        ::SendDlgItemMessageW(
            hDlg, IDC_TEXT_ICON, STM_SETICON,
            reinterpret_cast<WPARAM>(::LoadIconW(nullptr, StockIconOf(pRequest->nType))), 0);
        ::SetFocus(::GetDlgItem(hDlg, IDOK));
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
        {
            ::EndDialog(hDlg, IDOK);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

int LineHeight()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) &&
        metrics.lfMessageFont.lfHeight != 0)
    {
        const LONG nHeight = metrics.lfMessageFont.lfHeight;
        return static_cast<int>(nHeight < 0 ? -nHeight * 5 / 4 : nHeight);
    }
    return 16;
}

int WorkAreaHeight(HWND hOwner)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(::MonitorFromWindow(hOwner, MONITOR_DEFAULTTOPRIMARY), &info))
        return static_cast<int>(info.rcWork.bottom - info.rcWork.top);
    return ::GetSystemMetrics(SM_CYSCREEN);
}
} // namespace

int AfxRunNativeMessageBox(const MessageBoxRequest& request)
{
    HWND hOwner = AfxActiveDialog();
    const UINT nType = hOwner != nullptr ? request.nType : request.nType | MB_TASKMODAL;
    // Only a box with one OK button can show its text in an area; a question keeps its buttons.
    if ((request.nType & MB_TYPEMASK) != MB_OK ||
        !AfxTooTallForMessageBox(request.strText, LineHeight(), WorkAreaHeight(hOwner)))
        return ::MessageBoxW(hOwner, request.strText.c_str(), request.strCaption.c_str(), nType);
    const DialogTemplate areaTemplate = {0,
                                         0,
                                         332,
                                         8 * AFX_TEXT_AREA_LINES + 39,
                                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                             DS_CENTER | DS_SHELLFONT,
                                         0,
                                         nullptr,
                                         8,
                                         L"MS Shell Dlg",
                                         400,
                                         TEXT_AREA_ITEMS};
    const std::vector<DWORD> image = AfxBuildDialogTemplate(areaTemplate);
    ::DialogBoxIndirectParamW(AfxResourceHandle(), reinterpret_cast<LPCDLGTEMPLATEW>(image.data()),
                              hOwner, &TextAreaProc, reinterpret_cast<LPARAM>(&request));
    return IDOK;
}
