// Windows and dialogs of the desktop layer. A CWnd is a C++ object attached to one window of the
// toolkit; a CDialog builds its window from a registered dialog template and routes the events of
// its controls through its message map. Every message handled through SendMessage, whether from
// the toolkit or from code, runs inside a guard: an exception that escapes a handler is shown in a
// message box captioned with the application name, and the window goes on running.
#pragma once

#include "platform/MessageMap.h"

#include <memory>
#include <string>

class CDataExchange;

class CWnd : public CCmdTarget
{
public:
    CWnd() = default;
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Attaches this object to the parent's control with the given id; fails when the control is
    // missing or another object is attached to it already.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // The object attached to the child with this id: the subclassing object when there is one,
    // else one the layer keeps for the child. Null when there is no such child.
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;

    // The next control in tab order after pCtl (the first when null), wrapping around.
    CWnd* GetNextDlgTabItem(CWnd* pCtl, BOOL bPrevious = FALSE) const;
    DWORD GetStyle() const;
    // The window that owns this top-level window, or null.
    CWnd* GetOwner() const;

    // Client rectangle in pixels at (0, 0); window rectangle in screen pixels.
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ScreenToClient(LPRECT lpRect) const;
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);

    std::wstring GetWindowText() const;
    void SetWindowText(LPCTSTR lpszString);

    CWnd* SetFocus();
    // The object attached to the window that has the keyboard focus, or null.
    static CWnd* GetFocus();

    BOOL IsIconic() const;
    BOOL IsWindowVisible() const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;
    void Invalidate(BOOL bErase = TRUE);
    BOOL DestroyWindow();

    // Dispatches a message through the message map at once and returns the handler's result.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues a message for the message loop; it is dropped if the window is gone by then. Any
    // thread may post while the window stands; the message is handled on the window's thread.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Sees a key before the focused control does; TRUE when it was taken (see platform/Menu.h).
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Whether files dropped on the window reach it as WM_DROPFILES (see platform/DropFiles.h).
    void DragAcceptFiles(BOOL bAccept = TRUE);

protected:
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled.
    LRESULT Default();

    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    // Runs one message through the object: its message map, else the default processing.
    friend LRESULT AfxCallWndProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);

    struct CurrentMessage;
    CurrentMessage* m_pCurrentMessage = nullptr;
};

class CDialog : public CWnd
{
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Builds the window, runs OnInitDialog and the modal loop; IDOK, IDCANCEL or what EndDialog
    // was given; -1 when the window could not be built.
    virtual INT_PTR DoModal();
    // Builds and shows the window without a modal loop (a modeless dialog). With a parent it is
    // owned by it: it stays above its owner, goes when the owner goes, and works by keyboard as
    // any dialog does while the owner's modal loop runs. It closes itself with DestroyWindow,
    // from one of its own handlers if need be (OnOK, OnCancel); the object outlives its window
    // and Create may build the window again.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);

    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual BOOL OnInitDialog();
    // Converts a rectangle from dialog units to pixels with the dialog's font.
    void MapDialogRect(LPRECT lpRect) const;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();

    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateFromTemplate(bool bModal);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
};

class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
    {
    }

    BOOL m_bSaveAndValidate; // TRUE: from the controls into the members
    CWnd* m_pDlgWnd;
};

// Exchanges a combo box's selected index (-1 for none) with an integer.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);

class CDC
{
public:
    CDC() = default;
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON hIcon);

    HDC m_hDC = nullptr;
};

// The device context of one paint message; only valid inside a WM_PAINT handler.
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

private:
#ifdef _WIN32
    HWND m_hWndPaint;
    PAINTSTRUCT m_ps;
#else
    std::unique_ptr<AfxDC> m_pDC;
#endif
};

#ifndef _WIN32
int GetSystemMetrics(int nIndex);
// The display the window is on, or nearest to; its areas in screen pixels.
HMONITOR MonitorFromWindow(HWND hWnd, DWORD dwFlags);
BOOL GetMonitorInfo(HMONITOR hMonitor, MONITORINFO* lpmi);
#endif
