// Resource and control ids of the editor.
#pragma once

#include "platform/Types.h"

inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDD_QUILLMERE_DIALOG = 102;

inline constexpr int IDC_FROM = 1000;
inline constexpr int IDC_TO = 1001;
inline constexpr int IDC_ADD = 1002;
inline constexpr int IDC_DELETE = 1003;
inline constexpr int IDC_EDGES = 1004;
inline constexpr int IDC_PATH_FINDER = 1005;
inline constexpr int IDC_OPEN = 1006;
inline constexpr int IDC_SAVE = 1007;

// Commands without a control: the shortcut keys and the connection list's shortcut menu.
inline constexpr UINT ID_EDIT_UNDO = 0xE12B;
inline constexpr UINT ID_EDIT_REDO = 0xE12C;

// The neighbourhood view: its own window beside the main dialog, opened with Ctrl+M or from the
// connection list's shortcut menu, and the items of its shortcut menu.
inline constexpr UINT IDD_NEIGHBOURHOOD = 103;
inline constexpr UINT ID_VIEW_NEIGHBOURHOOD = 0x8101;
inline constexpr UINT ID_NEIGHBOURHOOD_FROM = 0x8102;
inline constexpr UINT ID_NEIGHBOURHOOD_TO = 0x8103;
inline constexpr UINT ID_NEIGHBOURHOOD_CONNECT = 0x8104;

// Find map: its own window owned by the main dialog, opened with Ctrl+F or from the connection
// list's shortcut menu, and its controls.
inline constexpr UINT IDD_FIND_MAP = 104;
inline constexpr UINT ID_FIND_MAP = 0x8105;
inline constexpr int IDC_FIND_LABEL = 1010;
inline constexpr int IDC_FIND_TEXT = 1011;
inline constexpr int IDC_FIND_COUNT = 1012;
inline constexpr int IDC_FIND_MAPS = 1013;
inline constexpr int IDC_FIND_FROM = 1014;
inline constexpr int IDC_FIND_TO = 1015;
