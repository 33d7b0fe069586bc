// A main dialog on screen, without a modal loop, with its message boxes and file dialogs answered
// and recorded.
#pragma once

#include "EditorProbe.h"
#include "platform/ModalHook.h"
#include "platform/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <utility>
#include <vector>

using Row = std::array<std::wstring, 4>;

template <typename Dialog = CEditorDlg> class EditorFixture : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dlg.Create(CEditorDlg::IDD)); }
    void TearDown() override { m_dlg.DestroyWindow(); }

    // Maps 0 to n-1 in the graph and in both lists; names default to "Map <i>".
    void LoadMaps(int nMaps, const std::vector<std::wstring>& names = {})
    {
        m_probe.Graph() = std::make_unique<SparseGraph>(false);
        for (int i = 0; i < nMaps; ++i)
        {
            m_probe.Graph()->AddNode(MapNode(i));
            const std::wstring strName =
                i < static_cast<int>(names.size()) ? names[i] : L"Map " + std::to_wstring(i);
            m_probe.From().AddString(strName.c_str());
            m_probe.To().AddString(strName.c_str());
        }
    }

    void Connect(int nFrom, int nTo) { m_probe.Graph()->AddEdge(MapEdge(nFrom, nTo, 1.0)); }

    // From the control's window, as a control reports it: on Windows a notification from no
    // window is read as an accelerator's command, whose code CBN_SELCHANGE shares.
    void Notify(int nID, UINT nCode)
    {
        const CWnd* pControl = m_dlg.GetDlgItem(nID);
        m_dlg.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(nID), nCode),
                          pControl != nullptr ? reinterpret_cast<LPARAM>(pControl->m_hWnd) : 0);
    }
    void Click(int nID) { Notify(nID, BN_CLICKED); }
    void SelectFrom(int nMap)
    {
        m_probe.From().SetCurSel(nMap);
        Notify(IDC_FROM, CBN_SELCHANGE);
    }
    void SelectTo(int nMap)
    {
        m_probe.To().SetCurSel(nMap);
        Notify(IDC_TO, CBN_SELCHANGE);
    }
    void SelectRows(const std::vector<int>& rows)
    {
        for (int nRow : rows)
            m_probe.Edges().SetItemState(nRow, LVIS_SELECTED, LVIS_SELECTED);
    }

    std::vector<Row> Rows()
    {
        std::vector<Row> rows;
        CListCtrl& list = m_probe.Edges();
        for (int r = 0; r < list.GetItemCount(); ++r)
            rows.push_back({list.GetItemText(r, 0), list.GetItemText(r, 1), list.GetItemText(r, 2),
                            list.GetItemText(r, 3)});
        return rows;
    }

    // The connections the rows' keys name, top to bottom.
    std::vector<std::pair<int, int>> RowKeys()
    {
        std::vector<std::pair<int, int>> keys;
        CListCtrl& list = m_probe.Edges();
        for (int r = 0; r < list.GetItemCount(); ++r)
        {
            const DWORD_PTR dwKey = list.GetItemData(r);
            keys.emplace_back(CEditorDlg::RowKeyFrom(dwKey), CEditorDlg::RowKeyTo(dwKey));
        }
        return keys;
    }

    // The maps the graph connects nMap to, in list order.
    std::vector<int> Neighbours(int nMap)
    {
        std::vector<int> maps;
        for (const MapEdge& edge : m_probe.Graph()->EdgesOf(nMap))
            maps.push_back(edge.GetTo());
        return maps;
    }

    std::vector<MessageBoxRequest> m_shown;
    CMessageBoxHookScope m_hook{[this](const MessageBoxRequest& request)
                                {
                                    m_shown.push_back(request);
                                    return IDOK;
                                }};
    // Answers for the file dialogs, in turn; when none is left the user cancels.
    std::deque<FileDialogAnswer> m_fileAnswers;
    std::vector<FileDialogRequest> m_fileRequests;
    CFileDialogHookScope m_fileHook{[this](const FileDialogRequest& request)
                                    {
                                        m_fileRequests.push_back(request);
                                        if (m_fileAnswers.empty())
                                            return FileDialogAnswer{IDCANCEL};
                                        FileDialogAnswer answer = m_fileAnswers.front();
                                        m_fileAnswers.pop_front();
                                        return answer;
                                    }};
    Dialog m_dlg;
    CEditorDlgProbe m_probe{m_dlg};
};
