#include "platform/win32/DialogTemplate.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr int IDC_TEXT_AREA = 100;
constexpr int IDC_TEXT_ICON = 101;
constexpr UINT_PTR AREA_SUBCLASS_ID = 1;
constexpr UINT ID_AREA_COPY = 1;
constexpr UINT ID_AREA_SELECT_ALL = 2;

// A box for a text too long for a message box: the icon, the text in a read-only scrolling area,
// and one OK button. Sizes are in dialog units; the area is about 72 characters across. The area
// is a list view of the text's lines in owner-data mode, which lays out only the lines in view:
// an edit control lays out every line as the text is set, which under Wine took three seconds
// for the route of a 50,000-map chain. Lines are selected and copied whole.
const DialogItemTemplate TEXT_AREA_ITEMS[] = {
    {L"Static", nullptr, IDC_TEXT_ICON, 7, 7, 21, 20, WS_CHILD | WS_VISIBLE | SS_ICON, nullptr},
    {WC_LISTVIEWW, nullptr, IDC_TEXT_AREA, 35, 7, 290, 8 * AFX_TEXT_AREA_LINES + 4,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER |
         LVS_SHOWSELALWAYS,
     nullptr},
    {L"Button", L"OK", IDOK, 275, 8 * AFX_TEXT_AREA_LINES + 18, 50, 14,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, nullptr},
};

// What the area shows: the text cut into short lines, and for each line whether the break after
// it was added, so that copying gives the text as it was.
struct AreaText
{
    struct Line
    {
        size_t nStart;
        size_t nLength;
        bool bAddedBreak;
    };
    std::wstring strCut;
    std::vector<Line> lines;
};

AreaText MakeAreaText(const std::wstring& strText)
{
    std::vector<int> added;
    AreaText area;
    area.strCut = AfxCutIntoLines(strText, added);
    size_t nStart = 0;
    auto itAdded = added.begin();
    for (size_t nEnd = area.strCut.find(L'\n'); nEnd != std::wstring::npos;
         nEnd = area.strCut.find(L'\n', nStart))
    {
        const bool bAdded = itAdded != added.end() && static_cast<size_t>(*itAdded) == nEnd;
        if (bAdded)
            ++itAdded;
        area.lines.push_back({nStart, nEnd - nStart, bAdded});
        nStart = nEnd + 1;
    }
    area.lines.push_back({nStart, area.strCut.size() - nStart, false});
    return area;
}

std::wstring_view LineText(const AreaText& area, size_t nLine)
{
    const AreaText::Line& line = area.lines[nLine];
    return std::wstring_view(area.strCut).substr(line.nStart, line.nLength);
}

// The selected lines as the original text has them; all of it when none is selected.
std::wstring SelectedText(HWND hArea, const AreaText& area)
{
    std::wstring strText;
    const auto Next = [hArea](int nLine)
    {
        return static_cast<int>(
            ::SendMessageW(hArea, LVM_GETNEXTITEM, static_cast<WPARAM>(nLine), LVNI_SELECTED));
    };
    int nLine = Next(-1);
    if (nLine < 0)
    {
        for (size_t i = 0; i < area.lines.size(); ++i)
        {
            strText += LineText(area, i);
            if (i + 1 < area.lines.size() && !area.lines[i].bAddedBreak)
                strText += L'\n';
        }
        return strText;
    }
    while (nLine >= 0 && static_cast<size_t>(nLine) < area.lines.size())
    {
        strText += LineText(area, static_cast<size_t>(nLine));
        const int nNext = Next(nLine);
        if (nNext >= 0 &&
            (nNext != nLine + 1 || !area.lines[static_cast<size_t>(nLine)].bAddedBreak))
            strText += L'\n';
        nLine = nNext;
    }
    return strText;
}

void CopyToClipboard(HWND hOwner, const std::wstring& strText)
{
    if (!::OpenClipboard(hOwner))
        return;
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
}

void SelectAllLines(HWND hArea)
{
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    ::SendMessageW(hArea, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&item));
}

// Copying as from a text: WM_COPY, Ctrl+C, Ctrl+Insert and the shortcut menu, with Ctrl+A to
// select every line.
LRESULT CALLBACK AreaProc(HWND hArea, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR dwData)
{
    const auto& area = *reinterpret_cast<const AreaText*>(dwData);
    const bool bControl = ::GetKeyState(VK_CONTROL) < 0;
    switch (message)
    {
    case WM_COPY:
        CopyToClipboard(hArea, SelectedText(hArea, area));
        return 0;
    case WM_KEYDOWN:
        if (bControl && (wParam == 'C' || wParam == VK_INSERT))
        {
            CopyToClipboard(hArea, SelectedText(hArea, area));
            return 0;
        }
        if (bControl && wParam == 'A')
        {
            SelectAllLines(hArea);
            return 0;
        }
        break;
    case WM_CONTEXTMENU:
    {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (pt.x == -1 && pt.y == -1)
        {
            RECT rcArea{};
            ::GetWindowRect(hArea, &rcArea);
            pt = POINT{rcArea.left + 8, rcArea.top + 8};
        }
        const HMENU hMenu = ::CreatePopupMenu();
        ::AppendMenuW(hMenu, MF_STRING, ID_AREA_COPY, L"&Copy\tCtrl+C");
        ::AppendMenuW(hMenu, MF_STRING, ID_AREA_SELECT_ALL, L"Select &All\tCtrl+A");
        const auto nChosen = static_cast<UINT>(::TrackPopupMenu(
            hMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, hArea, nullptr));
        ::DestroyMenu(hMenu);
        if (nChosen == ID_AREA_COPY)
            CopyToClipboard(hArea, SelectedText(hArea, area));
        else if (nChosen == ID_AREA_SELECT_ALL)
            SelectAllLines(hArea);
        return 0;
    }
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(hArea, &AreaProc, AREA_SUBCLASS_ID);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(hArea, message, wParam, lParam);
}

// The area's one column as wide as its longest line, so that no line is cut short.
void FitAreaColumn(HWND hArea, const AreaText& area)
{
    RECT rcArea{};
    ::GetClientRect(hArea, &rcArea);
    const HDC hDC = ::GetDC(hArea);
    const HGDIOBJ hOld =
        ::SelectObject(hDC, reinterpret_cast<HGDIOBJ>(::SendMessageW(hArea, WM_GETFONT, 0, 0)));
    LONG nWidest = 0;
    for (size_t i = 0; i < area.lines.size(); ++i)
    {
        const std::wstring_view strLine = LineText(area, i);
        SIZE size{};
        ::GetTextExtentPoint32W(hDC, strLine.data(), static_cast<int>(strLine.size()), &size);
        nWidest = std::max(nWidest, size.cx);
    }
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(hArea, hDC);
    // The list view keeps a margin on either side of a cell's text.
    const int nMargin = 4 * ::GetSystemMetrics(SM_CXEDGE) + 4;
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = std::max(static_cast<int>(rcArea.right), static_cast<int>(nWidest) + nMargin);
    ::SendMessageW(hArea, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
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
        ::SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
        const MessageBoxRequest* pRequest = pBox->pRequest;
        ::SetWindowTextW(hDlg, pRequest->strCaption.c_str());
        HWND hArea = ::GetDlgItem(hDlg, IDC_TEXT_AREA);
        ::SendMessageW(hArea, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                       LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
        // The lines first, so that the column is measured beside the scroll bar they need.
        ::SendMessageW(hArea, LVM_SETITEMCOUNT, static_cast<WPARAM>(pBox->area.lines.size()), 0);
        FitAreaColumn(hArea, pBox->area);
        ::SetWindowSubclass(hArea, &AreaProc, AREA_SUBCLASS_ID,
                            reinterpret_cast<DWORD_PTR>(&pBox->area));
        ::SendDlgItemMessageW(
            hDlg, IDC_TEXT_ICON, STM_SETICON,
            reinterpret_cast<WPARAM>(::LoadIconW(nullptr, StockIconOf(pRequest->nType))), 0);
        ::SetFocus(::GetDlgItem(hDlg, IDOK));
        return FALSE;
    }
    case WM_NOTIFY:
    {
        const auto* pBox =
            reinterpret_cast<const AreaBox*>(::GetWindowLongPtrW(hDlg, GWLP_USERDATA));
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pBox == nullptr || pHeader->idFrom != IDC_TEXT_AREA)
            return FALSE;
        if (pHeader->code == LVN_GETDISPINFOW)
        {
            LVITEMW& item =
                const_cast<NMLVDISPINFOW*>(reinterpret_cast<const NMLVDISPINFOW*>(pHeader))->item;
            if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0)
            {
                const std::wstring_view strLine =
                    item.iItem >= 0 && static_cast<size_t>(item.iItem) < pBox->area.lines.size()
                        ? LineText(pBox->area, static_cast<size_t>(item.iItem))
                        : std::wstring_view();
                const size_t nCopy =
                    std::min(strLine.size(), static_cast<size_t>(item.cchTextMax) - 1);
                std::copy_n(strLine.data(), nCopy, item.pszText);
                item.pszText[nCopy] = L'\0';
            }
            return TRUE;
        }
        if (pHeader->code == LVN_ODFINDITEMW)
        {
            // Typing in the area finds nothing; the lines are not names.
            ::SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, -1);
            return TRUE;
        }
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
