/*
 * Turns files dropped on a window into a WM_DROPFILES message whose WPARAM points to the list of
 * their names. The drop target only queues the message; its handler reads the names back through
 * DragQueryFile. The queued call owns the list, so the handle must not be used after the handler
 * returns.
 */
#include "platform/DropFiles.h"

#include "platform/Text.h"
#include "platform/wx/Toolkit.h"

#include <wx/dnd.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

struct AfxDrop
{
    std::vector<std::wstring> files;
};

namespace
{
class CFileDrop : public wxFileDropTarget
{
public:
    explicit CFileDrop(wxWindow* pWindow) : m_pWindow(pWindow) {}

    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override
    {
        // The drop is answered at once; the window reads the files from its message loop.
        auto pDrop = std::make_shared<AfxDrop>();
        for (const wxString& strName : names)
            pDrop->files.push_back(strName.ToStdWstring());
        wxWindow* pWindow = m_pWindow;
        pWindow->CallAfter(
            [pWindow, pDrop]
            {
                // Looked up when the call runs, not at the drop; without a record the message is
                // skipped.
                if (AfxWindow* pRecord = AfxFindWindow(pWindow))
                    pRecord->Object()->SendMessage(WM_DROPFILES,
                                                   reinterpret_cast<WPARAM>(pDrop.get()), 0);
            });
        return true;
    }

private:
    wxWindow* m_pWindow;
};
} // namespace

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    if (m_hWnd == nullptr)
        return;
    wxWindow* pWindow = m_hWnd->pWindow;
    // The window owns its drop target and deletes the previous one; null ends dropping.
    pWindow->SetDropTarget(bAccept ? new CFileDrop(pWindow) : nullptr);
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, wchar_t* lpszFile, UINT cch)
{
    if (hDrop == nullptr)
        return 0;
    if (iFile == 0xFFFFFFFFu)
        return static_cast<UINT>(hDrop->files.size());
    if (iFile >= hDrop->files.size())
        return 0;
    const std::wstring& strFile = hDrop->files[iFile];
    if (lpszFile != nullptr && cch > 0)
    {
        // One place is kept for the terminator: with cch 4, a 6-character name is cut to 3, yet 6
        // is returned.
        const size_t nCopied = std::min<size_t>(strFile.size(), cch - 1);
        std::wmemcpy(lpszFile, strFile.data(), nCopied);
        lpszFile[nCopied] = L'\0';
    }
    return static_cast<UINT>(strFile.size());
}

void DragFinish(HDROP hDrop)
{
    if (hDrop != nullptr)
        hDrop->files.clear();
}
