// What each system's backend of the layer provides to the layer's shared code. Only the layer
// includes this.
#pragma once

#include "platform/FileDialog.h"
#include "platform/ModalHook.h"
#include "platform/Resources.h"
#include "platform/Wnd.h"

#include <functional>
#include <string>
#include <vector>

// One run of the native file chooser: what it shows and, after IDOK, what the user chose.
struct NativeFileChoice
{
    bool bOpen;
    std::vector<FileFilter> filters;
    std::wstring strFileName; // the name it starts with; empty for none
    bool bConfirmOverwrite;
    // The path handed back for the path chosen and the filter chosen (counted from 1); an
    // existing file is confirmed under this name.
    std::function<std::wstring(const std::wstring&, int)> finalPath;
    std::wstring strPathName = {};
    int nFilterIndex = 1;
};

// Whether something, a file or a folder, has this path.
bool AfxPathExists(const std::wstring& strPath);
// Runs the native file chooser modally over pParent (null: the active dialog); IDOK or IDCANCEL.
int AfxRunNativeFileDialog(CWnd* pParent, NativeFileChoice& choice);
// A native message box over the active dialog; returns the id of the button pressed.
int AfxRunNativeMessageBox(const MessageBoxRequest& request);
// Shows the menu's items at a screen point; the id picked, 0 for none.
UINT AfxRunNativePopupMenu(const PopupMenuRequest& request, CWnd* pWnd);
// After a test's hook answered in place of a menu: takes the key releases a menu's own loop would
// have taken, so the key that opened it does not act a second time.
void AfxEndAnsweredPopupMenu();

// The images registered for an icon; empty when no icon has the id.
std::span<const IconImage> AfxFindIconImages(UINT nID);

// Shows an exception that escaped a message handler; the window goes on running.
void AfxReportEscapedException(const char* pszWhat);

// The application name used when the application object gives none.
void AfxSetDefaultAppName(std::wstring strName);

// Runs one message through the object: its message map, else its default processing, guarded so
// that an exception a handler lets escape is shown and the window goes on running.
LRESULT AfxCallWndProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Whether a message box's text, in lines of nLineHeight pixels, would make the box taller than
// the screen allows; such a text is shown in a scrolling area of AFX_TEXT_AREA_LINES lines.
bool AfxTooTallForMessageBox(const std::wstring& strText, int nLineHeight, int nScreenHeight);
constexpr int AFX_TEXT_AREA_LINES = 16;
// Lines of the scrolling area: the text is cut after an arrow or a space near this many
// characters, so no paragraph is long (laying one out costs the square of its length: the route
// through 50,000 maps as one paragraph took 18 s).
constexpr size_t AFX_TEXT_AREA_LINE_CHARS = 72;
// The text as the area shows it, cut into short lines; softBreaks gets the offsets of the line
// breaks it added.
std::wstring AfxCutIntoLines(const std::wstring& strText, std::vector<int>& softBreaks);
