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
