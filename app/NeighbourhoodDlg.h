// The neighbourhood view: a window of its own beside the main dialog that draws the From map's
// surroundings and follows it. A click on a map makes it the From map, Ctrl+click the To map, a
// drag from one map onto another connects them through Add; the keyboard does all of it too.
#pragma once

#include "app/NeighbourhoodPicture.h"
#include "app/Resource.h"
#include "platform/Input.h"
#include "platform/Platform.h"

#include <chrono>
#include <string>
#include <vector>

class CEditorDlg;

class CNeighbourhoodDlg : public CDialog
{
public:
    explicit CNeighbourhoodDlg(CEditorDlg* pEditor);

    enum
    {
        IDD = IDD_NEIGHBOURHOOD
    };

    // Builds the window beside the editor; FALSE when it could not be built.
    BOOL Open();
    BOOL IsOpen() const { return m_hWnd != nullptr; }
    // Lays the picture out again around the editor's From map, as the graph stands.
    void Follow();
    // The route Path Finder found, drawn highlighted; empty for none.
    void SetRoute(std::vector<int> route);

    const CNeighbourhoodPicture& Picture() const { return m_picture; }
    int Depth() const { return m_nDepth; }
    // Position in the layout of the map with the focus mark.
    int Focus() const { return m_nFocus; }
    // Where the picture is drawn in the client area.
    CRect PictureRect() const;
    // The focused map as a screen reader speaks it: its name, ring and number of connections.
    std::wstring AccessibleNameOf(int nAt) const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnMenuFrom();
    afx_msg void OnMenuTo();
    afx_msg void OnMenuConnect();

    DECLARE_MESSAGE_MAP()

private:
    int MapAt(int nAt) const;
    // Beside the editor and inside the work area of its display.
    void PlaceBesideEditor();
    void MoveFocus(int nAt);
    void ChangeDepth(int nBy);
    void TypeAhead(wchar_t ch);
    void UpdateCaption();
    // What screen readers read: the view's name and the focused map.
    void UpdateAccessible();

    CEditorDlg* m_pEditor;
    CNeighbourhoodPicture m_picture;
    int m_nDepth = NeighbourhoodLayout::DEFAULT_DEPTH;
    int m_nFocus = 0;
    int m_nHover = -1;
    // The map a press of the left button started on, and whether it has become a drag.
    int m_nPressed = -1;
    bool m_bDragging = false;
    CPoint m_dragAt;
    // The map the shortcut menu was opened for.
    int m_nMenuMap = -1;
    std::wstring m_strTyped;
    std::chrono::steady_clock::time_point m_lastTyped;

    friend class CNeighbourhoodDlgProbe;
};
