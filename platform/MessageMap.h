// Message maps: each class lists the messages it handles in a static table, searched from the most
// derived class to its bases, so the first entry that matches a message wins. The macros build
// the table in the order they are written; a handler is reached through a small thunk, so every
// entry keeps the handler's own signature and no member-pointer casts are needed.
#pragma once

#include "platform/Types.h"

class CWnd;
// The object attached to a window handle, null for none.
CWnd* AfxWndFromHandle(HWND hWnd);

class CCmdTarget;

using AFX_PMSG_THUNK = LRESULT (*)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY
{
    UINT nMessage;
    UINT nCode; // notification code of a WM_COMMAND, else 0
    UINT nID;   // control or command id of a WM_COMMAND, else 0
    AFX_PMSG_THUNK pfnThunk;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries; // ends with an entry whose pfnThunk is null
};

class CCmdTarget
{
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // The first entry for the message along the chain of maps, or null.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// clang-format off
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }              \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                \
    {                                                                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY s_messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
            {0, 0, 0, nullptr}};                                                                   \
        static const AFX_MSGMAP s_messageMap = {&TheBaseClass::GetThisMessageMap,                  \
                                                &s_messageEntries[0]};                             \
        return &s_messageMap;                                                                      \
    }

// A command from a menu, an accelerator or a button; BN_CLICKED shares its code 0.
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)

#define ON_CONTROL(code, id, memberFxn)                                                            \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id),                                   \
     [](CCmdTarget* pTarget, WPARAM, LPARAM) -> LRESULT                                            \
     {                                                                                             \
         (static_cast<ThisClass*>(pTarget)->*(memberFxn))();                                       \
         return 0;                                                                                 \
     }},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)

// A control's WM_NOTIFY, handled as void handler(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, memberFxn)                                                             \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id),                                    \
     [](CCmdTarget* pTarget, WPARAM, LPARAM lParam) -> LRESULT                                     \
     {                                                                                             \
         LRESULT lResult = 0;                                                                      \
         (static_cast<ThisClass*>(pTarget)->*(memberFxn))(reinterpret_cast<NMHDR*>(lParam),        \
                                                          &lResult);                               \
         return lResult;                                                                           \
     }},

#define ON_WM_PAINT()                                                                              \
    {WM_PAINT, 0, 0,                                                                               \
     [](CCmdTarget* pTarget, WPARAM, LPARAM) -> LRESULT                                            \
     {                                                                                             \
         static_cast<ThisClass*>(pTarget)->OnPaint();                                              \
         return 0;                                                                                 \
     }},

#define ON_WM_QUERYDRAGICON()                                                                      \
    {WM_QUERYDRAGICON, 0, 0,                                                                       \
     [](CCmdTarget* pTarget, WPARAM, LPARAM) -> LRESULT                                            \
     {                                                                                             \
         return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(pTarget)->OnQueryDragIcon());    \
     }},
#define ON_WM_CONTEXTMENU()                                                                        \
    {WM_CONTEXTMENU, 0, 0,                                                                         \
     [](CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam) -> LRESULT                              \
     {                                                                                             \
         static_cast<ThisClass*>(pTarget)->OnContextMenu(                                          \
             AfxWndFromHandle(reinterpret_cast<HWND>(wParam)),                                     \
             CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));                                  \
         return 0;                                                                                 \
     }},

#define ON_WM_DROPFILES()                                                                          \
    {WM_DROPFILES, 0, 0,                                                                           \
     [](CCmdTarget* pTarget, WPARAM wParam, LPARAM) -> LRESULT                                     \
     {                                                                                             \
         static_cast<ThisClass*>(pTarget)->OnDropFiles(reinterpret_cast<HDROP>(wParam));           \
         return 0;                                                                                 \
     }},

// A message of the program's own (WM_APP and up), handled as LRESULT handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                             \
    {message, 0, 0,                                                                                \
     [](CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam) -> LRESULT                              \
     { return (static_cast<ThisClass*>(pTarget)->*(memberFxn))(wParam, lParam); }},
// clang-format on
