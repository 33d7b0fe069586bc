// Files dropped on a window. A window that accepts them (DragAcceptFiles) receives WM_DROPFILES
// with an HDROP in wParam once the drop is over, from the message loop, so that a handler may
// open modal boxes without holding up the program the files came from.
#pragma once

#include "platform/Types.h"

// On Windows the system's own functions serve.
#ifndef _WIN32
// With iFile 0xFFFFFFFF the number of files dropped. Otherwise the length of file iFile's path
// without its terminator, and, when lpszFile is not null, the path copied into it, cut to cch
// units, terminator included.
UINT DragQueryFile(HDROP hDrop, UINT iFile, wchar_t* lpszFile, UINT cch);
// Releases what the drop holds; afterwards it names no file.
void DragFinish(HDROP hDrop);
#endif
