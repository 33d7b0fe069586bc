// The tests' way into the main dialog's members.
#pragma once

#include "app/EditorDlg.h"
#include "app/FindMapDlg.h"
#include "app/NeighbourhoodDlg.h"

#include <memory>

// Gives tests direct references to a dialog's controls and state, so what a test changes through
// them is the live object and not a copy. Each probe holds only a reference to its dialog, which
// must therefore outlive the probe.
class CEditorDlgProbe
{
public:
    explicit CEditorDlgProbe(CEditorDlg& dlg) : m_dlg(dlg) {}

    CComboBox& From() { return m_dlg.m_cbFrom; }
    CComboBox& To() { return m_dlg.m_cbTo; }
    CListCtrl& Edges() { return m_dlg.m_lvEdges; }
    // The owning pointer itself, not the graph: assigning to it destroys the graph it held, and
    // references taken into that graph then dangle.
    std::unique_ptr<SparseGraph>& Graph() { return m_dlg.m_pGraph; }
    int& FromIndex() { return m_dlg.m_nFrom; }
    int& ToIndex() { return m_dlg.m_nTo; }
    HICON Icon() const { return m_dlg.m_hIcon; }
    EditHistory& History() { return m_dlg.m_history; }
    // Null until the view was first opened.
    CNeighbourhoodDlg* Neighbourhood() { return m_dlg.m_pNeighbourhood.get(); }
    // Null until Find map was first opened.
    CFindMapDlg* FindMap() { return m_dlg.m_pFindMap.get(); }
    BOOL OpenFile(const std::wstring& strPathName) { return m_dlg.OpenFile(strPathName); }

private:
    CEditorDlg& m_dlg;
};

class CFindMapDlgProbe
{
public:
    explicit CFindMapDlgProbe(CFindMapDlg& dlg) : m_dlg(dlg) {}

    CEdit& Text() { return m_dlg.m_edText; }
    CWnd& Count() { return m_dlg.m_stCount; }
    CListCtrl& Maps() { return m_dlg.m_lvMaps; }

private:
    CFindMapDlg& m_dlg;
};
