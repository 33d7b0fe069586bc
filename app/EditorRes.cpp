// The editor's resources: the main dialog's template, the neighbourhood view's, Find map's and the
// application icon.
#include "app/Resource.h"
#include "platform/Resources.h"

#include <cstddef>

// The arrays are declared without a bound, so sizeof cannot give their length here. Each one has
// its own size variable, and the two have to be passed on as a pair.
extern const unsigned char g_Quillmere16[];
extern const std::size_t g_Quillmere16Size;
extern const unsigned char g_Quillmere32[];
extern const std::size_t g_Quillmere32Size;
extern const unsigned char g_Quillmere48[];
extern const std::size_t g_Quillmere48Size;

namespace
{
// WS_VISIBLE shows a control together with its dialog, with no ShowWindow call. WS_TABSTOP is left
// out on purpose to be added item by item: the group box and the static texts go without it, and
// Tab passes them by.
constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;

// In template order, which is the tab order.
const DialogItemTemplate EDITOR_DIALOG_ITEMS[] = {
    {L"Button", nullptr, -1, 5, 5, 390, 168, CHILD | BS_GROUPBOX, nullptr},
    {L"ComboBox", nullptr, IDC_FROM, 10, 15, 160, 150,
     CHILD | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, L"From map"},
    {L"ComboBox", nullptr, IDC_TO, 175, 15, 160, 150,
     CHILD | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, L"To map"},
    {L"Button", L"&Add", IDC_ADD, 340, 14, 50, 15, CHILD | WS_TABSTOP, nullptr},
    {L"Button", L"&Delete", IDC_DELETE, 340, 33, 50, 15, CHILD | WS_TABSTOP, nullptr},
    {L"SysListView32", nullptr, IDC_EDGES, 10, 33, 325, 130,
     CHILD | LVS_REPORT | LVS_ALIGNLEFT | WS_BORDER | WS_TABSTOP, L"Connections"},
    {L"Button", L"&Exit", IDOK, 340, 148, 50, 15, CHILD | WS_TABSTOP, nullptr},
    {L"Button", L"&Open", IDC_OPEN, 340, 51, 50, 15, CHILD | WS_TABSTOP, nullptr},
    {L"Button", L"&Save", IDC_SAVE, 340, 69, 50, 15, CHILD | WS_TABSTOP, nullptr},
    {L"Button", L"&Path Finder", IDC_PATH_FINDER, 340, 87, 50, 15, CHILD | WS_TABSTOP, nullptr},
};

// The group box spans 5 to 395 across and 5 to 173 down, which leaves a margin of 5 dialog units
// on every side of the 400 by 178 area. A change of size here has to move the items too.
const DialogTemplate EDITOR_DIALOG = {
    0,
    0,
    400,
    178,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SHELLFONT,
    WS_EX_APPWINDOW,
    L"Quillmere",
    8,
    L"MS Shell Dlg",
    400,
    EDITOR_DIALOG_ITEMS,
};

// No controls: the view draws itself and takes the keys and the mouse.
const DialogTemplate NEIGHBOURHOOD_DIALOG = {
    0,
    0,
    300,
    240,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SHELLFONT,
    0,
    L"Neighbourhood - Quillmere",
    8,
    L"MS Shell Dlg",
    400,
    {},
};

// The text field first, so that it has the focus; the count of matches below it is what screen
// readers hear as it changes.
const DialogItemTemplate FIND_MAP_ITEMS[] = {
    {L"Static", L"&Find:", IDC_FIND_LABEL, 7, 9, 28, 8, CHILD | SS_LEFT, nullptr},
    {L"Edit", nullptr, IDC_FIND_TEXT, 37, 7, 176, 13,
     CHILD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, L"Find"},
    {L"Static", nullptr, IDC_FIND_COUNT, 7, 24, 206, 8, CHILD | SS_LEFT, nullptr},
    {L"SysListView32", nullptr, IDC_FIND_MAPS, 7, 35, 206, 140,
     CHILD | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA | WS_BORDER |
         WS_TABSTOP,
     L"Maps"},
    {L"Button", L"F&rom", IDC_FIND_FROM, 109, 181, 50, 15, CHILD | WS_TABSTOP, nullptr},
    {L"Button", L"&To", IDC_FIND_TO, 163, 181, 50, 15, CHILD | WS_TABSTOP, nullptr},
};

// The frame has no WS_THICKFRAME, so the user cannot resize it and the column widths worked out
// once in OnInitDialog keep fitting. The list is LVS_OWNERDATA: it stores no rows and asks the
// dialog for each cell's text.
const DialogTemplate FIND_MAP_DIALOG = {
    0,
    0,
    220,
    203,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SHELLFONT,
    0,
    L"Find map",
    8,
    L"MS Shell Dlg",
    400,
    FIND_MAP_ITEMS,
};

// The sizes are not compile-time constants in this unit, so the table can be const but not
// constexpr.
const IconImage APPLICATION_ICON[] = {
    {g_Quillmere48, g_Quillmere48Size},
    {g_Quillmere32, g_Quillmere32Size},
    {g_Quillmere16, g_Quillmere16Size},
};
} // namespace

// The dialog classes hand only their IDD to CDialog and Create, so each id registered here must be
// the IDD of the class that handles that template's controls.
AFX_REGISTER_RESOURCES(RegisterEditorResources)
{
    AfxRegisterDialogTemplate(IDD_QUILLMERE_DIALOG, EDITOR_DIALOG);
    AfxRegisterDialogTemplate(IDD_NEIGHBOURHOOD, NEIGHBOURHOOD_DIALOG);
    AfxRegisterDialogTemplate(IDD_FIND_MAP, FIND_MAP_DIALOG);
    AfxRegisterIcon(IDR_MAINFRAME, APPLICATION_ICON);
}
