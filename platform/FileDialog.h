// File dialogs of the desktop layer. CFileDialog runs the toolkit's native file chooser, owned by
// its parent window, in open or in save mode, and hands back the full path of the file chosen.
//
// The filter is the usual "Name|pattern;pattern|Name|pattern||" text; a pattern of "*.*" stands for
// every file, as it does on the platform the editor comes from, and patterns match without regard
// to ASCII letter case. The chooser starts in the current working folder. No flag demands that an
// opened file exist; in open mode a name given without an extension that names nothing is taken
// with the default extension. In save mode the default extension is added to a name given without
// one while a filter narrower than every file is chosen, and with OFN_OVERWRITEPROMPT the user
// confirms replacing an existing file, under its final name, before the chooser closes.
#pragma once

#include "platform/Wnd.h"

#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <commdlg.h>
#else
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002u;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004u; // there is no read-only box to hide
#endif

class CFileDialog
{
public:
    // lpszDefExt is the bare extension ("ini"); null or empty for none.
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                         LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK once a file was chosen, IDCANCEL otherwise.
    INT_PTR DoModal();
    // The full path of the file chosen; empty before DoModal ended with IDOK.
    std::wstring GetPathName() const { return m_strPathName; }
    // The filter chosen, counted from 1.
    int GetFilterIndex() const { return m_nFilterIndex; }

private:
    BOOL m_bOpenFileDialog;
    std::wstring m_strDefExt;
    std::wstring m_strFileName;
    DWORD m_dwFlags;
    std::wstring m_strFilter;
    CWnd* m_pParentWnd;
    std::wstring m_strPathName;
    int m_nFilterIndex = 1;
};

struct FileFilter
{
    std::wstring strName;
    std::vector<std::wstring> patterns;
};

// The filters of a filter text, in order. A name without its pattern part is dropped.
std::vector<FileFilter> AfxParseFileFilter(std::wstring_view strFilter);

// Whether a filter's patterns let every file through: "*" or "*.*".
bool AfxFilterMatchesAll(const FileFilter& filter);

// The path a save dialog hands back for strPath: "." and strDefExt added when the file name has
// no extension of its own and the chosen filter (null for none) does not let every file through.
// A name's leading dot starts no extension (".hidden"), a trailing one ends an empty one.
std::wstring AfxAddDefaultExtension(std::wstring_view strPath, std::wstring_view strDefExt,
                                    const FileFilter* pChosenFilter);
