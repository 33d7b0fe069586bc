/*
 * Turns a request for a file into a full path, through the native chooser or, when one is set, a
 * hook that answers in its place. DoModal parses the filter text, then builds one rule for the
 * final path that both routes share, so a hook's answer gets its extension just as a native one
 * does. The hook is a single global, so it answers for every CFileDialog until it is replaced.
 */
#include "platform/FileDialog.h"

#include "platform/Backend.h"

#include <utility>

namespace
{
FileDialogHook g_fileDialogHook;

// Empty pieces are dropped: "*.ini;;*.txt" gives two patterns. Without a further semicolon nEnd
// becomes the size, so nStart moves past it and the loop ends.
std::vector<std::wstring> SplitPatterns(std::wstring_view text)
{
    std::vector<std::wstring> patterns;
    size_t nStart = 0;
    while (nStart <= text.size())
    {
        size_t nEnd = text.find(L';', nStart);
        if (nEnd == std::wstring_view::npos)
            nEnd = text.size();
        if (nEnd > nStart)
            patterns.emplace_back(text.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return patterns;
}

const FileFilter* ChosenFilter(const std::vector<FileFilter>& filters, int nFilterIndex)
{
    // An index outside 1 to size gives null, which AfxAddDefaultExtension takes as no filter. The
    // pointer goes into the caller's vector and lasts no longer than that.
    if (nFilterIndex < 1 || nFilterIndex > static_cast<int>(filters.size()))
        return nullptr;
    return &filters[static_cast<size_t>(nFilterIndex - 1)];
}
} // namespace

std::vector<FileFilter> AfxParseFileFilter(std::wstring_view strFilter)
{
    std::vector<FileFilter> filters;
    size_t nPos = 0;
    // For "INI|*.ini|All|*.*||" the first round takes 0 to 9, the second 10 to 17; at 18 a bar
    // stands at nPos itself, which ends the loop with two filters.
    while (nPos < strFilter.size())
    {
        const size_t nBar = strFilter.find(L'|', nPos);
        if (nBar == std::wstring_view::npos || nBar == nPos)
            break; // the empty part that ends the text, or a name without patterns
        size_t nEnd = strFilter.find(L'|', nBar + 1);
        if (nEnd == std::wstring_view::npos)
            nEnd = strFilter.size();
        filters.push_back({std::wstring(strFilter.substr(nPos, nBar - nPos)),
                           SplitPatterns(strFilter.substr(nBar + 1, nEnd - nBar - 1))});
        nPos = nEnd + 1;
    }
    return filters;
}

bool AfxFilterMatchesAll(const FileFilter& filter)
{
    for (const std::wstring& strPattern : filter.patterns)
    {
        if (strPattern == L"*" || strPattern == L"*.*")
            return true;
    }
    return false;
}

std::wstring AfxAddDefaultExtension(std::wstring_view strPath, std::wstring_view strDefExt,
                                    const FileFilter* pChosenFilter)
{
    std::wstring strResult(strPath);
    if (strDefExt.empty() || (pChosenFilter != nullptr && AfxFilterMatchesAll(*pChosenFilter)))
        return strResult;
#ifdef _WIN32
    const size_t nSlash = strPath.find_last_of(L"\\/");
#else
    const size_t nSlash = strPath.find_last_of(L'/');
#endif
    const std::wstring_view name =
        nSlash == std::wstring_view::npos ? strPath : strPath.substr(nSlash + 1);
    // Only the part after the last slash counts, so "dir.d/map" with "ini" becomes
    // "dir.d/map.ini". The search starts at 1, so ".hidden" gains the extension, while "map." is
    // left alone.
    if (name.empty() || name.find(L'.', 1) != std::wstring_view::npos)
        return strResult;
    strResult += L'.';
    strResult += strDefExt;
    return strResult;
}

FileDialogHook AfxSetFileDialogHook(FileDialogHook hook)
{
    // The old hook is handed back so that the caller can restore it later; setting an empty one
    // brings the native chooser back.
    FileDialogHook previous = std::move(g_fileDialogHook);
    g_fileDialogHook = std::move(hook);
    return previous;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                         DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_strDefExt(lpszDefExt != nullptr ? lpszDefExt : L""),
      m_strFileName(lpszFileName != nullptr ? lpszFileName : L""), m_dwFlags(dwFlags),
      m_strFilter(lpszFilter != nullptr ? lpszFilter : L""), m_pParentWnd(pParentWnd)
{
}

INT_PTR CFileDialog::DoModal()
{
    m_strPathName.clear();
    const std::vector<FileFilter> filters = AfxParseFileFilter(m_strFilter);
    const bool bOpen = m_bOpenFileDialog != FALSE;
    // Captures the local filters and this object by reference, so no copy of it may be called
    // after DoModal has returned.
    auto finalPath = [&](const std::wstring& strChosen, int nFilterIndex)
    {
        if (!bOpen)
            return AfxAddDefaultExtension(strChosen, m_strDefExt,
                                          ChosenFilter(filters, nFilterIndex));
        // A name typed without its extension opens the file that has it, as the system's own
        // dialog does; a name that exists as typed is taken as it is.
        if (AfxPathExists(strChosen))
            return strChosen;
        // Null for the filter, so in open mode the extension is tried even while a filter for
        // every file is chosen.
        return AfxAddDefaultExtension(strChosen, m_strDefExt, nullptr);
    };

    if (g_fileDialogHook)
    {
        const FileDialogAnswer answer = g_fileDialogHook(FileDialogRequest{
            m_bOpenFileDialog, m_strDefExt, m_strFileName, m_dwFlags, m_strFilter});
        // A cancelled run leaves the path empty, as cleared above, but keeps the filter index from
        // before.
        if (answer.nResult != IDOK)
            return IDCANCEL;
        m_strPathName = finalPath(answer.strPath, answer.nFilterIndex);
        m_nFilterIndex = answer.nFilterIndex;
        return IDOK;
    }

    // The overwrite question is asked for only in save mode, even if the flag is set for an open
    // dialog.
    NativeFileChoice choice{bOpen, filters, m_strFileName,
                            !bOpen && (m_dwFlags & OFN_OVERWRITEPROMPT) != 0, finalPath};
    if (AfxRunNativeFileDialog(m_pParentWnd, choice) != IDOK)
        return IDCANCEL;
    m_strPathName = choice.strPathName;
    m_nFilterIndex = choice.nFilterIndex;
    return IDOK;
}
