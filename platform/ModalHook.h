// The test seam for modal dialogs: while a hook is set, a modal dialog of the layer is not shown;
// the hook sees what it would have shown and answers for the user. Hooks are per kind of dialog and
// nest: setting one returns the one it replaces, and the scope object puts that back.
#pragma once

#include "platform/Types.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct MessageBoxRequest
{
    std::wstring strText;
    std::wstring strCaption;
    UINT nType; // buttons and icon as shown, the added icon included
};

// Returns the id of the button the user pressed (IDOK, IDCANCEL, ...).
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

MessageBoxHook AfxSetMessageBoxHook(MessageBoxHook hook);

// A file dialog as the program asked for it.
struct FileDialogRequest
{
    BOOL bOpenFileDialog;
    std::wstring strDefExt;
    std::wstring strFileName; // the initial file name; empty for none
    DWORD dwFlags;
    std::wstring strFilter;
};

// What the user did: IDOK with the path picked or typed and the filter chosen (counted from 1),
// or IDCANCEL. The dialog then treats the path as it treats one from its window: in save mode
// the default extension is added by the same rule. It asks nothing more, not even before an
// existing file is replaced: the hook has answered for the user.
struct FileDialogAnswer
{
    int nResult;
    std::wstring strPath = {};
    int nFilterIndex = 1;
};

using FileDialogHook = std::function<FileDialogAnswer(const FileDialogRequest&)>;

FileDialogHook AfxSetFileDialogHook(FileDialogHook hook);

// A shortcut menu as it would be shown: its items in order and the screen point it opens at.
struct PopupMenuRequest
{
    struct Item
    {
        UINT nID;
        std::wstring strText;
        bool bEnabled;
        bool bSeparator;
    };
    std::vector<Item> items;
    int x;
    int y;
};

// Returns the id of the item the user picked, 0 for none.
using PopupMenuHook = std::function<UINT(const PopupMenuRequest&)>;

PopupMenuHook AfxSetPopupMenuHook(PopupMenuHook hook);

template <typename Hook, Hook (*pfnSetHook)(Hook)> class CModalHookScope
{
public:
    explicit CModalHookScope(Hook hook) : m_previous(pfnSetHook(std::move(hook))) {}
    ~CModalHookScope() { pfnSetHook(std::move(m_previous)); }
    CModalHookScope(const CModalHookScope&) = delete;
    CModalHookScope& operator=(const CModalHookScope&) = delete;

private:
    Hook m_previous;
};

using CMessageBoxHookScope = CModalHookScope<MessageBoxHook, &AfxSetMessageBoxHook>;
using CFileDialogHookScope = CModalHookScope<FileDialogHook, &AfxSetFileDialogHook>;
using CPopupMenuHookScope = CModalHookScope<PopupMenuHook, &AfxSetPopupMenuHook>;
