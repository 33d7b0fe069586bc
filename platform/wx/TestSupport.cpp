/*
 * Lets tests drive the live user interface. Keys and clicks are sent as real input and come back
 * as events, so those helpers pump messages for a while before returning, whereas a file drop
 * calls the drop target directly. For keys and clicks the result says only that the input was
 * sent; a test must check the effect itself, for example with AfxPumpMessagesUntil.
 */
#include "platform/TestSupport.h"

#include "platform/wx/Toolkit.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{
// Takes at least 50 ms. It does not stop early on an empty queue, since the input may still be on
// its way.
void WaitForInputToBeHandled()
{
    // Input goes through the display server; give it a moment, then handle what came back.
    for (int i = 0; i < 5; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        AfxPumpMessages();
    }
}
} // namespace

void AfxPumpMessages()
{
    if (wxTheApp == nullptr)
        return;
    // Events are handled inside a running loop, as under a modal dialog: parts of the toolkit
    // behave differently without one.
    std::unique_ptr<wxGUIEventLoop> pLoop;
    // Declared after pLoop so that it is destroyed first, deactivating the loop while that still
    // exists.
    std::unique_ptr<wxEventLoopActivator> pActivator;
    if (wxEventLoopBase::GetActive() == nullptr)
    {
        pLoop = std::make_unique<wxGUIEventLoop>();
        pActivator = std::make_unique<wxEventLoopActivator>(pLoop.get());
    }
    // The limit keeps an event that posts itself again from hanging the test.
    for (int i = 0; i < 100; ++i)
    {
        AfxIterateToolkit();
        wxTheApp->ProcessPendingEvents();
        if (!wxTheApp->HasPendingEvents())
            break;
    }
}

BOOL AfxPumpMessagesUntil(const std::function<bool()>& bDone, int nTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (!bDone())
    {
        // Checked after bDone, so a condition met by the last pump still counts, and a timeout of
        // 0 still tests it once.
        if (std::chrono::steady_clock::now() >= deadline)
            return FALSE;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        AfxPumpMessages();
    }
    return TRUE;
}

BOOL AfxActivateWindow(CWnd* pWnd)
{
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr)
        return FALSE;
    auto* pTop = dynamic_cast<wxTopLevelWindow*>(pWnd->m_hWnd->pWindow);
    if (pTop == nullptr)
        return FALSE;
    pTop->Raise();
    // Activation is granted asynchronously; 50 rounds of 50 ms allow at least 2.5 seconds.
    for (int i = 0; i < 50 && !pTop->IsActive(); ++i)
        WaitForInputToBeHandled();
    return pTop->IsActive() ? TRUE : FALSE;
}

BOOL AfxSimulateKeyPress(UINT nKey, UINT nModifiers)
{
    // Sent with XTest, holding the modifier keys the way a keyboard does.
    const bool bOk = AfxSendKeyThroughDisplay(nKey, nModifiers);
    WaitForInputToBeHandled();
    return bOk ? TRUE : FALSE;
}

BOOL AfxSimulateKeyPresses(const std::vector<std::pair<UINT, UINT>>& keys)
{
    bool bOk = true;
    // The keys go out without pumping in between. The send stands before &&, so one failure does
    // not hold back the rest.
    for (const auto& [nKey, nModifiers] : keys)
        bOk = AfxSendKeyThroughDisplay(nKey, nModifiers) && bOk;
    WaitForInputToBeHandled();
    return bOk ? TRUE : FALSE;
}

BOOL AfxSimulateClick(CWnd* pWnd)
{
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr)
        return FALSE;
    const wxRect rect = pWnd->m_hWnd->pWindow->GetScreenRect();
    wxUIActionSimulator simulator;
    simulator.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    // Lets the toolkit see the pointer arrive over the window before the button goes down.
    WaitForInputToBeHandled();
    const bool bOk = simulator.MouseClick();
    WaitForInputToBeHandled();
    return bOk ? TRUE : FALSE;
}

BOOL AfxSimulateFileDrop(CWnd* pWnd, const std::vector<std::wstring>& files)
{
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr)
        return FALSE;
    auto* pTarget = dynamic_cast<wxFileDropTarget*>(pWnd->m_hWnd->pWindow->GetDropTarget());
    if (pTarget == nullptr)
        return FALSE;
    wxArrayString names;
    for (const std::wstring& strFile : files)
        names.Add(wxString(strFile));
    return pTarget->OnDropFiles(0, 0, names) ? TRUE : FALSE;
}

void AfxFillStockChoice(const std::vector<std::wstring>& names)
{
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "Stock choice");
    auto* pChoice = new wxChoice(pFrame, wxID_ANY);
    pFrame->Show();
    for (const std::wstring& strName : names)
        pChoice->Append(wxString(strName));
    // Destroy takes the choice along with its frame but may defer the deletion, which the pump
    // then gives the toolkit a chance to do.
    pFrame->Destroy();
    AfxPumpMessages();
}
