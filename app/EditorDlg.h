// The main dialog: the whole editor. It owns the map graph, shows the connections of the From map
// and routes every control to its command. The two map lists are the store of map names: item i
// of each is the name of map i.
#pragma once

#include "ai/SparseGraph.h"
#include "app/Resource.h"
#include "platform/Platform.h"

#include <memory>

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
    // Where the icon goes in a minimised window: centred, the odd pixel to the right and below.
    static CPoint IconOrigin(const CRect& rect, int cxIcon, int cyIcon);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnOpen();
    afx_msg void OnSelchangeFrom();
    afx_msg void OnAdd();
    afx_msg void OnSelchangeTo();
    afx_msg void OnSave();
    afx_msg void OnDelete();
    afx_msg void OnPathFinder();

    HICON m_hIcon;
    CComboBox m_cbFrom;
    CComboBox m_cbTo;
    CListCtrl m_lvEdges;
    std::unique_ptr<SparseGraph> m_pGraph;
    int m_nFrom;
    int m_nTo;

    DECLARE_MESSAGE_MAP()

    // Tests reach the members and handlers through this one class.
    friend class CEditorDlgProbe;
};
