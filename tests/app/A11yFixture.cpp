// The main dialog with a few maps and the connections of one, run modally for the accessibility
// check (a11y_check.py) to read through the desktop's accessibility bus.
#include "EditorProbe.h"
#include "platform/WinApp.h"

namespace
{
class CFilledDlg : public CEditorDlg
{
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
        nResult = dlg.DoModal() == IDOK ? 0 : 2;
    }
    AfxWinTerm();
    return nResult;
}
