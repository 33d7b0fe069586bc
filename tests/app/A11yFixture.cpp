// The main dialog with a few maps and the connections of one, run modally for the accessibility
// checks (a11y_check.py; neighbourhood_a11y_check.py with --neighbourhood, which opens the
// neighbourhood view once the dialog is up; find_map_a11y_check.py with --find, which opens Find
// map) to read through the desktop's accessibility bus.
#include "EditorProbe.h"
#include "platform/WinApp.h"

#include <string_view>

namespace
{
class CFilledDlg : public CEditorDlg
{
public:
    bool m_bOpenView = false;
    bool m_bOpenFind = false;

protected:
    BOOL OnInitDialog() override
    {
        const BOOL bResult = CEditorDlg::OnInitDialog();
        CEditorDlgProbe probe(*this);
        probe.Graph() = std::make_unique<SparseGraph>(false);
        for (const wchar_t* pszName : {L"Amber", L"Birch", L"Cedar", L"Dune"})
        {
            probe.Graph()->AddNode(MapNode(probe.From().GetCount()));
            probe.From().AddString(pszName);
            probe.To().AddString(pszName);
        }
        probe.Graph()->AddEdge(MapEdge(1, 2, 1.0));
        probe.Graph()->AddEdge(MapEdge(1, 3, 1.0));
        probe.From().SetCurSel(1);
        probe.To().SetCurSel(2);
        SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FROM, CBN_SELCHANGE), 0);
        if (m_bOpenView)
            PostMessage(WM_COMMAND, MAKEWPARAM(ID_VIEW_NEIGHBOURHOOD, 0), 0);
        if (m_bOpenFind)
            PostMessage(WM_COMMAND, MAKEWPARAM(ID_FIND_MAP, 0), 0);
        return bResult;
    }
};
} // namespace

int main(int argc, char** argv)
{
    if (!AfxWinInit(argc, argv))
        return 1;
    int nResult = 0;
    {
        CFilledDlg dlg;
        dlg.m_bOpenView = argc > 1 && std::string_view(argv[1]) == "--neighbourhood";
        dlg.m_bOpenFind = argc > 1 && std::string_view(argv[1]) == "--find";
        nResult = dlg.DoModal() == IDOK ? 0 : 2;
    }
    AfxWinTerm();
    return nResult;
}
