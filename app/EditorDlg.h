// The main dialog: the whole editor. It owns the map graph, shows the connections of the From map
// and routes every control to its command. The two map lists are the store of map names: item i
// of each is the name of map i.
#pragma once

#include "ai/SparseGraph.h"
#include "app/Resource.h"
#include "history/EditHistory.h"
#include "platform/Platform.h"

#include <memory>
#include <string>

class CFindMapDlg;
class CMapListItems;
class CNeighbourhoodDlg;

class CEditorDlg : public CDialog
{
public:
    explicit CEditorDlg(CWnd* pParent = nullptr);
    ~CEditorDlg() override;

    enum
    {
        IDD = IDD_QUILLMERE_DIALOG
    };

    // The row key of a connection: From in the low 32 bits, To in the high 32.
    static DWORD_PTR MakeRowKey(int nFrom, int nTo);
    static int RowKeyFrom(DWORD_PTR dwKey);
    static int RowKeyTo(DWORD_PTR dwKey);

    // A file to open as soon as the dialog is up, exactly as Open would; set before DoModal.
    void OpenAtStart(const std::wstring& strPathName) { m_strOpenAtStart = strPathName; }

    // What the neighbourhood view reads and does: it acts as the user would in the lists and
    // with Add, so every rule of theirs holds.
    const SparseGraph* GetGraph() const { return m_pGraph.get(); }
    int GetFromMap() const { return m_nFrom; }
    std::wstring MapNameOf(int nMap) const;
    void ChooseFrom(int nMap);
    void ChooseTo(int nMap);
    void ConnectMaps(int nFrom, int nTo);
    // The map names as the From list keeps them, for Find map's search.
    const CMapListItems* GetMapItems() const { return m_cbFrom.GetItems(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnOpen();
    afx_msg void OnSelchangeFrom();
    afx_msg void OnAdd();
    afx_msg void OnSelchangeTo();
    afx_msg void OnSave();
    afx_msg void OnDelete();
    afx_msg void OnPathFinder();
    afx_msg void OnEditUndo();
    afx_msg void OnEditRedo();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg LRESULT OnOpenAtStart(WPARAM wParam, LPARAM lParam);
    // Opens the neighbourhood view, or closes it when it is open.
    afx_msg void OnViewNeighbourhood();
    // Tells the view, when it is open, that the graph or the From map changed.
    void UpdateNeighbourhood();
    // Opens Find map, or gives it the focus when it is open.
    afx_msg void OnFindMap();
    // Closes Find map, whose search reads the map names, before they or the window go.
    void CloseFindMap();

    // Asks whether unsaved changes are to be saved first; FALSE when the user stays (Cancel, or
    // a save that wrote nothing).
    BOOL SaveModified();
    // Open once the file is known; TRUE when a file was read.
    BOOL OpenFile(const std::wstring& strPathName);
    // Save with the file chosen in the save dialog, or to strPathName; TRUE when it was written.
    BOOL SaveFile();
    BOOL SaveFileTo(const std::wstring& strPathName);
    // Shows the map an undone or redone step was made on, as it stands now.
    void ShowStep(int nFrom);
    // The file's name as the title and the questions show it.
    std::wstring DocumentName() const;
    void UpdateTitle();

    HICON m_hIcon;
    CComboBox m_cbFrom;
    CComboBox m_cbTo;
    CListCtrl m_lvEdges;
    std::unique_ptr<SparseGraph> m_pGraph;
    int m_nFrom;
    int m_nTo;
    // Every Add and Delete since the last Open, for undo and redo and the unsaved-changes question.
    EditHistory m_history;
    // The file last opened or saved; empty while there is none.
    std::wstring m_strPathName;
    std::wstring m_strOpenAtStart;
    // The template's caption, which the title keeps after the file's name.
    std::wstring m_strCaption;
    HACCEL m_hAccel = nullptr;
    std::unique_ptr<CNeighbourhoodDlg> m_pNeighbourhood;
    // The neighbourhood view while it is open, else null.
    CNeighbourhoodDlg* OpenNeighbourhood() const;
    std::unique_ptr<CFindMapDlg> m_pFindMap;

    DECLARE_MESSAGE_MAP()

    // Tests reach the members and handlers through this one class.
    friend class CEditorDlgProbe;
};
