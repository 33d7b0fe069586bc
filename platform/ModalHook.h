// The test seam for modal dialogs: while a hook is set, a modal dialog of the layer is not shown;
// the hook sees what it would have shown and answers for the user. Hooks are per kind of dialog and
// nest: setting one returns the one it replaces, and the scope object puts that back.
#pragma once

#include "platform/Types.h"

#include <functional>
#include <string>
#include <utility>

struct MessageBoxRequest
{
    std::wstring strText;
    std::wstring strCaption;
    UINT nType; // buttons and icon as shown, the added icon included
};

// Returns the id of the button the user pressed (IDOK, IDCANCEL, ...).
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

MessageBoxHook AfxSetMessageBoxHook(MessageBoxHook hook);

class CMessageBoxHookScope
{
public:
    explicit CMessageBoxHookScope(MessageBoxHook hook)
        : m_previous(AfxSetMessageBoxHook(std::move(hook)))
    {
    }
    ~CMessageBoxHookScope() { AfxSetMessageBoxHook(std::move(m_previous)); }
    CMessageBoxHookScope(const CMessageBoxHookScope&) = delete;
    CMessageBoxHookScope& operator=(const CMessageBoxHookScope&) = delete;

private:
    MessageBoxHook m_previous;
};
