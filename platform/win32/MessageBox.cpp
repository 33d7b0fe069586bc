#include "platform/win32/DialogTemplate.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <string>
#include <vector>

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

// What the area shows: the text cut into short lines, with the line ends an edit control needs,
// and where the breaks it added stand, so that copying gives the text as it was.
struct AreaText
{
    std::wstring strShown;
    std::vector<size_t> softBreaks; // offsets of the "\r" of each added break in strShown
};

AreaText MakeAreaText(const std::wstring& strText)
{
    std::vector<int> added;
    const std::wstring strCut = AfxCutIntoLines(strText, added);
    AreaText area;
    area.strShown.reserve(strCut.size() + strCut.size() / AFX_TEXT_AREA_LINE_CHARS + 16);
    size_t nNextAdded = 0;
    for (size_t i = 0; i < strCut.size(); ++i)
    {
        if (strCut[i] != L'\n')
        {
            area.strShown += strCut[i];
            continue;
        }
        if (nNextAdded < added.size() && static_cast<size_t>(added[nNextAdded]) == i)
        {
            area.softBreaks.push_back(area.strShown.size());
            ++nNextAdded;
        }
        area.strShown += L"\r\n";
    }
    return area;
}

// The part of the shown text from nStart to nEnd as the original text has it.
std::wstring OriginalOf(const AreaText& area, size_t nStart, size_t nEnd)
{
    std::wstring strText;
    auto itSoft = std::lower_bound(area.softBreaks.begin(), area.softBreaks.end(), nStart);
    for (size_t i = nStart; i < nEnd && i < area.strShown.size(); ++i)
    {
        if (area.strShown[i] != L'\r')
        {
            strText += area.strShown[i];
            continue;
        }
        const bool bSoft = itSoft != area.softBreaks.end() && *itSoft == i;
        if (bSoft)
            ++itSoft;
        else
            strText += L'\n';
        ++i; // the "\n" after it
    }
    return strText;
}

// Copying from the area puts the original text of the selection on the clipboard.
LRESULT CALLBACK AreaCopyProc(HWND hArea, UINT message, WPARAM wParam, LPARAM lParam,
                              UINT_PTR /*nID*/, DWORD_PTR dwData)
{
    if (message != WM_COPY)
        return ::DefSubclassProc(hArea, message, wParam, lParam);
    const auto* pArea = reinterpret_cast<const AreaText*>(dwData);
    DWORD nStart = 0;
    DWORD nEnd = 0;
    ::SendMessageW(hArea, EM_GETSEL, reinterpret_cast<WPARAM>(&nStart),
                   reinterpret_cast<LPARAM>(&nEnd));
    if (nStart == nEnd || !::OpenClipboard(hArea))
        return 0;
    const std::wstring strText = OriginalOf(*pArea, nStart, nEnd);
    ::EmptyClipboard();
    if (HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, (strText.size() + 1) * sizeof(wchar_t)))
    {
        if (auto* pszData = static_cast<wchar_t*>(::GlobalLock(hData)))
        {
            std::copy(strText.begin(), strText.end(), pszData);
            pszData[strText.size()] = L'\0';
            ::GlobalUnlock(hData);
            if (::SetClipboardData(CF_UNICODETEXT, hData) == nullptr)
                ::GlobalFree(hData);
        }
        else
            ::GlobalFree(hData);
    }
    ::CloseClipboard();
    return 0;
}

struct AreaBox
{
    const MessageBoxRequest* pRequest;
    AreaText area;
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
        auto* pBox = reinterpret_cast<AreaBox*>(lParam);
        const MessageBoxRequest* pRequest = pBox->pRequest;
        ::SetWindowTextW(hDlg, pRequest->strCaption.c_str());
        HWND hArea = ::GetDlgItem(hDlg, IDC_TEXT_AREA);
        // The area's default limit is far below a long route.
        ::SendMessageW(hArea, EM_SETLIMITTEXT, 0, 0);
        ::SetWindowTextW(hArea, pBox->area.strShown.c_str());
        ::SetWindowSubclass(hArea, &AreaCopyProc, 0, reinterpret_cast<DWORD_PTR>(&pBox->area));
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
    AreaBox box{&request, MakeAreaText(request.strText)};
    ::DialogBoxIndirectParamW(AfxResourceHandle(), reinterpret_cast<LPCDLGTEMPLATEW>(image.data()),
                              hOwner, &TextAreaProc, reinterpret_cast<LPARAM>(&box));
    return IDOK;
}
