// The basic types, handles and constants of the desktop layer. They carry the names and values
// the editor's classes are written against, so application code reads the same on every target.
// On Windows they are the system's own; elsewhere the layer defines them, and handles are opaque
// pointers to the layer's own records, which only the layer looks behind.
#pragma once

#ifdef _WIN32

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <shellapi.h>

// List item data is pointer-sized there, which is 64 bits in the 64-bit build.
static_assert(sizeof(DWORD_PTR) == 8, "row keys need 64-bit item data");

#ifndef GET_X_LPARAM
constexpr int GET_X_LPARAM(LPARAM lParam)
{
    return static_cast<short>(lParam & 0xFFFF);
}
constexpr int GET_Y_LPARAM(LPARAM lParam)
{
    return static_cast<short>((lParam >> 16) & 0xFFFF);
}
#endif

#else

#include <cstdint>

using BOOL = int;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// List item data: 64 bits on every target, wide enough for two 32-bit map indices.
using DWORD_PTR = std::uint64_t;
using LPCTSTR = const wchar_t*;

struct AfxWindow;
struct AfxIcon;
struct AfxDC;
using HWND = AfxWindow*;
using HICON = AfxIcon*;
using HCURSOR = AfxIcon*;
using HDC = AfxDC*;

constexpr WPARAM MAKEWPARAM(unsigned nLow, unsigned nHigh)
{
    return static_cast<WPARAM>((nLow & 0xFFFFu) | ((nHigh & 0xFFFFu) << 16));
}
constexpr WORD LOWORD(std::uintptr_t n)
{
    return static_cast<WORD>(n & 0xFFFFu);
}
constexpr WORD HIWORD(std::uintptr_t n)
{
    return static_cast<WORD>((n >> 16) & 0xFFFFu);
}

struct POINT
{
    int x;
    int y;
};

struct RECT
{
    int left;
    int top;
    int right;
    int bottom;
};
using LPRECT = RECT*;

// Dialog results and command ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Messages.
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_NOTIFY = 0x004E;

// Notification codes carried in the high word of a WM_COMMAND's wParam.
constexpr UINT BN_CLICKED = 0;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT EN_CHANGE = 0x0300;

// What a WM_NOTIFY's lParam points to: the control that tells, and what happened.
struct NMHDR
{
    HWND hwndFrom;
    std::uintptr_t idFrom;
    UINT code;
};
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);

constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// Window and control styles used by dialog templates.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_BORDER = 0x00800000u;
constexpr DWORD WS_VSCROLL = 0x00200000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_THICKFRAME = 0x00040000u;
constexpr DWORD WS_GROUP = 0x00020000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;
constexpr DWORD WS_TABSTOP = 0x00010000u;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000u;
constexpr DWORD DS_SETFONT = 0x0040u;
constexpr DWORD DS_FIXEDSYS = 0x0008u;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;
constexpr DWORD DS_CENTER = 0x0800u;
constexpr DWORD BS_PUSHBUTTON = 0x0000u;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001u;
constexpr DWORD BS_GROUPBOX = 0x0007u;
constexpr DWORD BS_TYPEMASK = 0x000Fu;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003u;
constexpr DWORD ES_AUTOHSCROLL = 0x0080u;
constexpr DWORD SS_LEFT = 0x0000u;
constexpr DWORD CBS_SORT = 0x0100u;
constexpr DWORD LVS_REPORT = 0x0001u;
constexpr DWORD LVS_SINGLESEL = 0x0004u;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008u;
constexpr DWORD LVS_OWNERDATA = 0x1000u;
constexpr DWORD LVS_SORTASCENDING = 0x0010u;
constexpr DWORD LVS_SORTDESCENDING = 0x0020u;
constexpr DWORD LVS_ALIGNLEFT = 0x0800u;

// List view.
constexpr DWORD LVS_EX_GRIDLINES = 0x0001u;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020u;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVNI_ALL = 0;
constexpr int LVNI_SELECTED = 0x0002;
constexpr UINT LVIS_FOCUSED = 0x0001u;
constexpr UINT LVIS_SELECTED = 0x0002u;

// Combo box results.
constexpr int CB_ERR = -1;

// Message box types; the icon bits sit in MB_ICONMASK.
constexpr UINT MB_OK = 0x0000u;
constexpr UINT MB_OKCANCEL = 0x0001u;
constexpr UINT MB_YESNOCANCEL = 0x0003u;
constexpr UINT MB_YESNO = 0x0004u;
constexpr UINT MB_TYPEMASK = 0x000Fu;
constexpr UINT MB_ICONERROR = 0x0010u;
constexpr UINT MB_ICONQUESTION = 0x0020u;
constexpr UINT MB_ICONEXCLAMATION = 0x0030u;
constexpr UINT MB_ICONINFORMATION = 0x0040u;
constexpr UINT MB_ICONMASK = 0x00F0u;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001u;
constexpr UINT SWP_NOMOVE = 0x0002u;
constexpr UINT SWP_NOZORDER = 0x0004u;

// GetSystemMetrics indices.
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;

// A display, by its number; its whole area and its work area (less the desktop's panels).
using HMONITOR = int;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
struct MONITORINFO
{
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};

// Keyboard messages, accelerators, shortcut menus and dropped files.
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_DROPFILES = 0x0233;
// The first message number free for a program's own use.
constexpr UINT WM_APP = 0x8000;

constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_APPS = 0x5D;
constexpr UINT VK_F10 = 0x79;

constexpr LPARAM MAKELPARAM(int nLow, int nHigh)
{
    return static_cast<LPARAM>((static_cast<unsigned>(nLow) & 0xFFFFu) |
                               ((static_cast<unsigned>(nHigh) & 0xFFFFu) << 16));
}
constexpr int GET_X_LPARAM(LPARAM lParam)
{
    return static_cast<short>(lParam & 0xFFFF);
}
constexpr int GET_Y_LPARAM(LPARAM lParam)
{
    return static_cast<short>((lParam >> 16) & 0xFFFF);
}

// A key message on its way to the focused control; hwnd is that control.
struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
using LPMSG = MSG*;

struct ACCEL
{
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct AfxAccelTable;
struct AfxDrop;
using HACCEL = AfxAccelTable*;
using HDROP = AfxDrop*;

constexpr UINT MF_STRING = 0x0000u;
constexpr UINT MF_ENABLED = 0x0000u;
constexpr UINT MF_GRAYED = 0x0001u;
constexpr UINT MF_DISABLED = 0x0002u;
constexpr UINT MF_SEPARATOR = 0x0800u;
constexpr UINT TPM_LEFTALIGN = 0x0000u;
constexpr UINT TPM_RIGHTBUTTON = 0x0002u;
constexpr UINT TPM_RETURNCMD = 0x0100u;

#endif

class CPoint : public POINT
{
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int nX, int nY) : POINT{nX, nY} {}
};

class CRect : public RECT
{
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    operator LPRECT() { return this; }
};

// The standard help command.
constexpr UINT ID_HELP = 0xE146;

// Marks message handlers in class declarations.
#define afx_msg
