/*
 * Dispatches window messages through message maps and supplies the basic behaviour of dialogs.
 * AfxCallWndProc records the message on the window object, lets OnWndMsg look for a handler and
 * falls back on DefWindowProc. While a message is recorded, a handler can call Default to have it
 * processed the default way. Dialogs map the OK and Cancel commands to handlers that end them, and
 * move data through DoDataExchange.
 */
#include "platform/Wnd.h"

#include "platform/Backend.h"
#include "platform/Text.h"
#include "platform/WinApp.h"

#include <exception>

// ---------------------------------------------------------------------------------------------
// Message maps

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The entry with a null thunk ends the table, and the null base function ends the chain of
    // maps; FindMessageEntry relies on both.
    static const AFX_MSGMAP_ENTRY s_entries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP s_map = {nullptr, &s_entries[0]};
    return &s_map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const
{
    // Goes from the most derived map to its bases, so a derived class's entry wins over a base
    // entry for the same message, code and id.
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr;
         pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr)
    {
        for (const AFX_MSGMAP_ENTRY* pEntry = pMap->lpEntries; pEntry->pfnThunk != nullptr;
             ++pEntry)
        {
            if (pEntry->nMessage == nMessage && pEntry->nCode == nCode && pEntry->nID == nID)
                return pEntry;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// What every window shares

void AfxReportEscapedException(const char* pszWhat)
{
    std::wstring strText = pszWhat != nullptr ? AfxUtf8ToWide(pszWhat) : std::wstring();
    if (strText.empty())
        strText = L"An unexpected error occurred.";
    AfxMessageBox(strText.c_str(), MB_OK | MB_ICONERROR);
}

// Lives on the stack of AfxCallWndProc. pPrevious links to the message being handled when this one
// arrived, so nested messages unwind in order.
struct CWnd::CurrentMessage
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    CurrentMessage* pPrevious;
};

LRESULT AfxCallWndProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd::CurrentMessage current{message, wParam, lParam, pWnd->m_pCurrentMessage};
    pWnd->m_pCurrentMessage = &current;
    // Still 0 when a mapped handler throws, as OnWndMsg stores the result only after the handler
    // returns.
    LRESULT lResult = 0;
    try
    {
        if (!pWnd->OnWndMsg(message, wParam, lParam, &lResult))
            lResult = pWnd->DefWindowProc(message, wParam, lParam);
    }
    catch (const std::exception& e)
    {
        AfxReportEscapedException(e.what());
    }
    catch (...)
    {
        AfxReportEscapedException(nullptr);
    }
    // Reached after a caught exception too, so Default never sees a pointer to a finished call. As
    // pWnd is used here, a handler must not delete the object.
    pWnd->m_pCurrentMessage = current.pPrevious;
    return lResult;
}

LRESULT CWnd::Default()
{
    if (m_pCurrentMessage == nullptr)
        return 0;
    return DefWindowProc(m_pCurrentMessage->message, m_pCurrentMessage->wParam,
                         m_pCurrentMessage->lParam);
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    UINT nCode = 0;
    UINT nID = 0;
    // A wParam of 0x03000005 gives id 5 and code 0x0300, which is EN_CHANGE. Messages other than
    // commands and notifications keep code and id 0, and their map entries must match that.
    if (message == WM_COMMAND)
    {
        nID = LOWORD(wParam);
        nCode = HIWORD(wParam);
    }
    else if (message == WM_NOTIFY && lParam != 0)
    {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        nID = static_cast<UINT>(pHeader->idFrom);
        nCode = pHeader->code;
    }
    const AFX_MSGMAP_ENTRY* pEntry = FindMessageEntry(message, nCode, nID);
    if (pEntry == nullptr)
        return FALSE;
    *pResult = pEntry->pfnThunk(this, wParam, lParam);
    return TRUE;
}

void CWnd::OnPaint()
{
    Default();
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

// Replaces the template and parent given to the constructor.
BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    return CreateFromTemplate(false);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnInitDialog()
{
    // Fills the controls from the members; an override that leaves out the base call must do this
    // itself.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/)
{
}

void CDialog::OnOK()
{
    // Runs before the dialog ends, while the controls still exist to be read. OnCancel makes no
    // such exchange.
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}
