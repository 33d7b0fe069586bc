#include "app/EditorDlg.h"

#include "ai/RouteSearch.h"
#include "ai/RouteShortening.h"
#include "app/FindMapDlg.h"
#include "app/NeighbourhoodDlg.h"
#include "ini/IniDocument.h"
#include "linkfile/LinkFile.h"
#include "memory/LargeBlock.h"

#include <array>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Posted by OnInitDialog, so that a file named at start opens over the dialog on screen.
constexpr UINT WM_OPEN_AT_START = WM_APP + 1;

// Every Alt+letter of the buttons stays; these come on top. Not const: the system's function
// takes the table as writable, though it only reads it.
ACCEL EDITOR_ACCELERATORS[] = {
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'Y', ID_EDIT_REDO},
    {FVIRTKEY | FCONTROL | FSHIFT, 'Z', ID_EDIT_REDO},
    {FVIRTKEY | FCONTROL, 'O', IDC_OPEN},
    {FVIRTKEY | FCONTROL, 'S', IDC_SAVE},
    {FVIRTKEY | FCONTROL, 'M', ID_VIEW_NEIGHBOURHOOD},
    {FVIRTKEY | FCONTROL, 'F', ID_FIND_MAP},
};
} // namespace

BEGIN_MESSAGE_MAP(CEditorDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_OPEN, &CEditorDlg::OnOpen)
ON_CBN_SELCHANGE(IDC_FROM, &CEditorDlg::OnSelchangeFrom)
ON_BN_CLICKED(IDC_ADD, &CEditorDlg::OnAdd)
ON_CBN_SELCHANGE(IDC_TO, &CEditorDlg::OnSelchangeTo)
ON_BN_CLICKED(IDC_SAVE, &CEditorDlg::OnSave)
ON_BN_CLICKED(IDC_DELETE, &CEditorDlg::OnDelete)
ON_BN_CLICKED(IDC_PATH_FINDER, &CEditorDlg::OnPathFinder)
ON_COMMAND(ID_EDIT_UNDO, &CEditorDlg::OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, &CEditorDlg::OnEditRedo)
ON_COMMAND(ID_VIEW_NEIGHBOURHOOD, &CEditorDlg::OnViewNeighbourhood)
ON_COMMAND(ID_FIND_MAP, &CEditorDlg::OnFindMap)
ON_WM_CONTEXTMENU()
ON_WM_DROPFILES()
ON_MESSAGE(WM_OPEN_AT_START, &CEditorDlg::OnOpenAtStart)
END_MESSAGE_MAP()

namespace
{
// Open and Save ask alike; an extension the user leaves out is added on save.
constexpr LPCTSTR LINK_FILE_EXTENSION = L"ini";
constexpr DWORD LINK_FILE_DIALOG_FLAGS = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
constexpr LPCTSTR LINK_FILE_FILTER = L"Ini files (*.ini)|*.ini|All files (*.*)|*.*||";

// "Cannot save world.ini: No space left on device."
void ReportFileError(const wchar_t* pszWhat, const std::wstring& strPathName,
                     const std::string& strCause)
{
    const std::wstring strText =
        pszWhat + AfxFileNameOfPath(strPathName) + L": " + AfxUtf8ToWide(strCause) + L".";
    AfxMessageBox(strText.c_str());
}

// A map's name as its list holds it, put into strName; a map the list has no item for shows an
// empty name. A rebuild hands in the same string for every row, which keeps its room.
LPCTSTR MapName(const CComboBox& cbMaps, int nMap, std::wstring& strName)
{
    if (cbMaps.GetLBTextLen(nMap) != CB_ERR)
        cbMaps.GetLBText(nMap, strName);
    else
        strName.clear();
    return strName.c_str();
}

// Room for a map's number in decimal, sign and terminator included.
using MapIdText = std::array<wchar_t, 12>;

// A map's number as the connection list shows it, written into room of the caller's: a hub's
// rows take no string each.
LPCTSTR MapId(int nMap, MapIdText& szText)
{
    wchar_t* p = szText.data() + szText.size();
    *--p = L'\0';
    auto nValue = static_cast<unsigned>(nMap);
    if (nMap < 0)
        nValue = 0u - nValue;
    do
    {
        *--p = static_cast<wchar_t>(L'0' + nValue % 10);
        nValue /= 10;
    } while (nValue != 0);
    if (nMap < 0)
        *--p = L'-';
    return p;
}
} // namespace

CEditorDlg::CEditorDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_hIcon(AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(IDR_MAINFRAME)
                                                            : AfxLoadIcon(IDR_MAINFRAME)),
      m_nFrom(0), m_nTo(0)
{
}

CEditorDlg::~CEditorDlg()
{
    CloseFindMap();
    m_pFindMap.reset();
    // The view goes first: it reads the graph and the lists.
    if (CNeighbourhoodDlg* pView = OpenNeighbourhood())
        pView->DestroyWindow();
    m_pNeighbourhood.reset();
    // The history stops recording before the graph goes.
    m_history.Clear();
    DestroyAcceleratorTable(m_hAccel);
}

DWORD_PTR CEditorDlg::MakeRowKey(int nFrom, int nTo)
{
    return (static_cast<DWORD_PTR>(static_cast<std::uint32_t>(nTo)) << 32) |
           static_cast<std::uint32_t>(nFrom);
}

int CEditorDlg::RowKeyFrom(DWORD_PTR dwKey)
{
    return static_cast<int>(static_cast<std::uint32_t>(dwKey & 0xFFFFFFFFu));
}

int CEditorDlg::RowKeyTo(DWORD_PTR dwKey)
{
    return static_cast<int>(static_cast<std::uint32_t>(dwKey >> 32));
}

void CEditorDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_FROM, m_nFrom);
    DDX_CBIndex(pDX, IDC_TO, m_nTo);
}

BOOL CEditorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_cbFrom.SubclassDlgItem(IDC_FROM, this);
    m_cbTo.SubclassDlgItem(IDC_TO, this);
    m_lvEdges.SubclassDlgItem(IDC_EDGES, this);

    m_lvEdges.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    CRect rect;
    m_lvEdges.GetClientRect(&rect);
    // Rows that overflow bring a vertical scroll bar: the columns leave it room, so that no
    // horizontal one comes with it to hide the last row.
    const int w = rect.Width() - GetSystemMetrics(SM_CXVSCROLL);
    m_lvEdges.InsertColumn(0, L"From ID", LVCFMT_LEFT, w / 10);
    m_lvEdges.InsertColumn(1, L"From Map", LVCFMT_LEFT, (4 * w) / 10);
    m_lvEdges.InsertColumn(2, L"To ID", LVCFMT_LEFT, w / 10);
    m_lvEdges.InsertColumn(3, L"To Map", LVCFMT_LEFT, (4 * w) / 10);

    m_strCaption = GetWindowText();
    // A dialog object can be created more than once; its keys stay the same.
    if (m_hAccel == nullptr)
        m_hAccel = CreateAcceleratorTable(EDITOR_ACCELERATORS,
                                          static_cast<int>(std::size(EDITOR_ACCELERATORS)));
    DragAcceptFiles();
    if (!m_strOpenAtStart.empty())
        PostMessage(WM_OPEN_AT_START);
    return TRUE;
}

void CEditorDlg::OnOK()
{
    if (!SaveModified())
        return;
    CloseFindMap();
    CDialog::OnOK();
}

void CEditorDlg::OnCancel()
{
    if (!SaveModified())
        return;
    CloseFindMap();
    CDialog::OnCancel();
}

BOOL CEditorDlg::PreTranslateMessage(MSG* pMsg)
{
    if (m_hAccel != nullptr && TranslateAccelerator(m_hWnd, m_hAccel, pMsg))
        return TRUE;
    // The Delete key deletes rows only where the rows are.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE &&
        pMsg->hwnd == m_lvEdges.GetSafeHwnd() && GetKeyState(VK_SHIFT) >= 0 &&
        GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0)
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DELETE, BN_CLICKED), 0);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CEditorDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const bool bEdit = message == WM_COMMAND &&
                       (LOWORD(wParam) == IDC_ADD || LOWORD(wParam) == IDC_DELETE) &&
                       m_pGraph != nullptr;
    if (!bEdit)
        return CDialog::OnWndMsg(message, wParam, lParam, pResult);

    // Whatever one Add or Delete changes in the graph is one step to undo. The step remembers
    // the map whose list it changed: Add's From, or the map of the rows Delete removes.
    int nMap = m_nFrom;
    if (LOWORD(wParam) == IDC_DELETE)
    {
        const int nRow = m_lvEdges.GetNextItem(-1, LVNI_SELECTED);
        nMap = nRow == -1 ? -1 : RowKeyFrom(m_lvEdges.GetItemData(nRow));
    }
    struct StepScope
    {
        CEditorDlg& dlg;
        int nMap;
        ~StepScope()
        {
            dlg.m_history.EndStep(nMap);
            dlg.UpdateTitle();
            dlg.UpdateNeighbourhood();
        }
    };
    m_history.BeginStep(*m_pGraph);
    const StepScope step{*this, nMap};
    return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

void CEditorDlg::OnPaint()
{
    if (IsIconic())
    {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        // Centred, the odd pixel to the right and below.
        const int x = (rect.Width() - cxIcon + 1) / 2;
        const int y = (rect.Height() - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
    }
    else
    {
        CDialog::OnPaint();
    }
}

HCURSOR CEditorDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CEditorDlg::OnOpen()
{
    if (!SaveModified())
        return;
    CFileDialog dlgFile(TRUE, LINK_FILE_EXTENSION, nullptr, LINK_FILE_DIALOG_FLAGS,
                        LINK_FILE_FILTER, this);
    if (dlgFile.DoModal() != IDOK)
        return;
    OpenFile(dlgFile.GetPathName());
}

BOOL CEditorDlg::OpenFile(const std::wstring& strPathName)
{
    const std::string strPath = AfxWideToFileName(strPathName);
    // The map lists are filled in the pages that reading and building the world leave.
    const PagePoolScope reuse;
    // The document goes before the lists fill, so a large file is never held twice.
    LinkFile file;
    if (std::string strCause; !LoadLinkFile(strPath, file, &strCause))
    {
        // The open world stays as it was.
        ReportFileError(L"Cannot open ", strPathName, strCause);
        return FALSE;
    }
    if (file.status == LinkFileStatus::TooManyMaps)
    {
        AfxMessageBox(L"Too many maps in [List] section.");
        return FALSE;
    }

    // The previous file is given up; no row, selection or step of it may reach the new one. Find
    // map stops reading the names before they go, and searches the new ones once they are in.
    if (m_pFindMap != nullptr)
        m_pFindMap->NamesChanging();
    struct NamesScope
    {
        CFindMapDlg* pFindMap;
        ~NamesScope()
        {
            if (pFindMap != nullptr)
                pFindMap->NamesChanged();
        }
    } const names{m_pFindMap.get()};
    m_history.Clear();
    m_pGraph.reset();
    m_lvEdges.DeleteAllItems();
    m_nFrom = -1;
    m_nTo = -1;
    m_cbFrom.ResetContent();
    m_cbTo.ResetContent();
    m_strPathName.clear();
    if (CNeighbourhoodDlg* pView = OpenNeighbourhood())
        pView->SetRoute({});
    if (file.status == LinkFileStatus::NoList)
    {
        UpdateTitle();
        AfxMessageBox(L"Cannot read [List] section.");
        return TRUE;
    }

    m_pGraph = std::move(file.pGraph);
    m_strPathName = strPathName;
    const int nNames = static_cast<int>(file.names.size());
    m_cbFrom.InitStorage(nNames, 0);
    m_cbTo.InitStorage(nNames, 0);
    std::wstring strText;
    for (const std::string_view strName : file.names)
    {
        AfxUtf8ToWide(strName, strText);
        m_cbFrom.AddString(strText);
        m_cbTo.AddString(strText);
    }
    UpdateTitle();
    UpdateNeighbourhood();
    if (file.status == LinkFileStatus::NoEdges)
        AfxMessageBox(L"Cannot read [Edges] section.");
    return TRUE;
}

void CEditorDlg::OnSave()
{
    SaveFile();
}

BOOL CEditorDlg::SaveFile()
{
    if (m_pGraph == nullptr)
        return FALSE;
    CFileDialog dlgFile(FALSE, LINK_FILE_EXTENSION, nullptr, LINK_FILE_DIALOG_FLAGS,
                        LINK_FILE_FILTER, this);
    if (dlgFile.DoModal() != IDOK)
        return FALSE;
    return SaveFileTo(dlgFile.GetPathName());
}

BOOL CEditorDlg::SaveFileTo(const std::wstring& strPathName)
{
    if (m_pGraph == nullptr)
        return FALSE;
    // The names are the ones the From list shows, item i for map i.
    std::vector<std::string> names(static_cast<size_t>(m_pGraph->NodeSlotCount()));
    std::wstring strName;
    for (int i = 0; i < m_pGraph->NodeSlotCount(); ++i)
    {
        if (m_pGraph->GetNode(i).GetIndex() == INVALID_NODE_INDEX)
            continue;
        m_cbFrom.GetLBText(i, strName);
        names[static_cast<size_t>(i)] = AfxWideToUtf8(strName);
    }
    IniDocument document;
    WriteLinkFile(*m_pGraph, names, document);

    std::string strCause;
    if (!document.Save(AfxWideToFileName(strPathName), &strCause))
    {
        // The old file is untouched, and the edits are still unsaved.
        ReportFileError(L"Cannot save ", strPathName, strCause);
        return FALSE;
    }
    m_strPathName = strPathName;
    m_history.MarkSaved();
    UpdateTitle();
    AfxMessageBox(L"File saved successful!");
    return TRUE;
}

BOOL CEditorDlg::SaveModified()
{
    if (!m_history.IsModified())
        return TRUE;
    const std::wstring strQuestion = L"Do you want to save the changes to " + DocumentName() + L"?";
    switch (AfxMessageBox(strQuestion.c_str(), MB_YESNOCANCEL))
    {
    case IDYES:
        // The question names the file, so Yes writes that file; a world never saved is named.
        return m_strPathName.empty() ? SaveFile() : SaveFileTo(m_strPathName);
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

std::wstring CEditorDlg::DocumentName() const
{
    return m_strPathName.empty() ? L"Untitled" : AfxFileNameOfPath(m_strPathName);
}

void CEditorDlg::UpdateTitle()
{
    std::wstring strTitle = m_strCaption;
    if (!m_strPathName.empty() || m_history.IsModified())
        strTitle = (m_history.IsModified() ? L"*" : L"") + DocumentName() + L" - " + m_strCaption;
    if (GetWindowText() != strTitle)
        SetWindowText(strTitle.c_str());
}

void CEditorDlg::OnEditUndo()
{
    int nMap = -1;
    if (m_pGraph != nullptr && m_history.Undo(*m_pGraph, &nMap))
        ShowStep(nMap);
}

void CEditorDlg::OnEditRedo()
{
    int nMap = -1;
    if (m_pGraph != nullptr && m_history.Redo(*m_pGraph, &nMap))
        ShowStep(nMap);
}

void CEditorDlg::ShowStep(int nFrom)
{
    if (nFrom > 0 && nFrom < m_cbFrom.GetCount())
        m_cbFrom.SetCurSel(nFrom);
    OnSelchangeFrom();
    UpdateTitle();
}

void CEditorDlg::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (pWnd == nullptr || pWnd->GetDlgCtrlID() != IDC_EDGES)
        return;
    if (point.x == -1 && point.y == -1)
    {
        // From the keyboard: at the list's top left corner, inside it.
        CRect rect;
        m_lvEdges.GetWindowRect(&rect);
        point = CPoint(rect.left + 8, rect.top + 8);
    }
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING | (m_history.CanUndo() ? MF_ENABLED : MF_GRAYED), ID_EDIT_UNDO,
                    L"&Undo\tCtrl+Z");
    menu.AppendMenu(MF_STRING | (m_history.CanRedo() ? MF_ENABLED : MF_GRAYED), ID_EDIT_REDO,
                    L"&Redo\tCtrl+Y");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | (m_lvEdges.GetSelectedCount() > 0 ? MF_ENABLED : MF_GRAYED),
                    IDC_DELETE, L"&Delete\tDel");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_VIEW_NEIGHBOURHOOD, L"&Neighbourhood\tCtrl+M");
    menu.AppendMenu(MF_STRING, ID_FIND_MAP, L"&Find map...\tCtrl+F");
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CEditorDlg::OnDropFiles(HDROP hDropInfo)
{
    // One world at a time: of several files dropped, the first is opened.
    std::wstring strPathName;
    if (DragQueryFile(hDropInfo, 0xFFFFFFFFu, nullptr, 0) > 0)
    {
        strPathName.resize(DragQueryFile(hDropInfo, 0, nullptr, 0) + 1);
        DragQueryFile(hDropInfo, 0, strPathName.data(), static_cast<UINT>(strPathName.size()));
        strPathName.pop_back();
    }
    DragFinish(hDropInfo);
    if (!strPathName.empty() && SaveModified())
        OpenFile(strPathName);
}

LRESULT CEditorDlg::OnOpenAtStart(WPARAM, LPARAM)
{
    const std::wstring strPathName = std::exchange(m_strOpenAtStart, std::wstring());
    if (!strPathName.empty() && SaveModified())
        OpenFile(strPathName);
    return 0;
}

void CEditorDlg::OnPathFinder()
{
    UpdateData(TRUE);
    if (m_pGraph == nullptr || m_pGraph->CountActiveNodes() == 0)
        return;
    if (m_nFrom == -1 || m_nTo == -1)
        return;
    // The lists and the graph have as many maps after every Open; the search must never start
    // outside the graph should that ever fail.
    if (m_nFrom < 0 || m_nFrom >= m_pGraph->NodeSlotCount())
        return;
    // A map without an item makes the lookup throw; the dialog reports it and shows no route.
    const std::string strText = PathFinderText(*m_pGraph, m_nFrom, m_nTo,
                                               [this](int nMap)
                                               {
                                                   std::wstring strMapName;
                                                   m_cbFrom.GetLBText(nMap, strMapName);
                                                   return AfxWideToUtf8(strMapName);
                                               });
    if (CNeighbourhoodDlg* pView = OpenNeighbourhood())
    {
        const RouteSearch search(*m_pGraph, m_nFrom, m_nTo);
        pView->SetRoute(search.RouteToTarget());
    }
    AfxMessageBox(AfxUtf8ToWide(strText).c_str());
}

void CEditorDlg::OnSelchangeFrom()
{
    UpdateData(TRUE);
    UpdateNeighbourhood();
    if (m_nFrom <= 0 || m_pGraph == nullptr || m_nFrom >= m_pGraph->NodeSlotCount())
        return;
    m_lvEdges.DeleteAllItems();
    // Every connection of the list starts at the From map: its name is looked up once. The other
    // texts of a row are made in the same room for every row.
    std::wstring strFromName;
    MapName(m_cbFrom, m_nFrom, strFromName);
    std::wstring strName;
    MapIdText szId;
    for (const MapEdge& edge : m_pGraph->EdgesOf(m_nFrom))
    {
        const int nRow = m_lvEdges.InsertItem(0, MapId(edge.GetFrom(), szId));
        m_lvEdges.SetItemText(nRow, 1,
                              edge.GetFrom() == m_nFrom
                                  ? strFromName.c_str()
                                  : MapName(m_cbFrom, edge.GetFrom(), strName));
        m_lvEdges.SetItemText(nRow, 2, MapId(edge.GetTo(), szId));
        m_lvEdges.SetItemText(nRow, 3, MapName(m_cbTo, edge.GetTo(), strName));
        m_lvEdges.SetItemData(nRow, MakeRowKey(edge.GetFrom(), edge.GetTo()));
    }
}

void CEditorDlg::OnSelchangeTo()
{
    UpdateData(TRUE);
}

void CEditorDlg::OnAdd()
{
    if (m_nFrom <= 0 || m_nTo <= 0 || m_pGraph == nullptr)
        return;
    // The stored selections may name maps of a graph that is gone.
    if (m_nFrom >= m_pGraph->NodeSlotCount() || m_nTo >= m_pGraph->NodeSlotCount())
        return;
    if (m_pGraph->HasEdge(m_nFrom, m_nTo))
    {
        AfxMessageBox(L"Edge already exist!");
        return;
    }
    m_pGraph->AddEdge(MapEdge(m_nFrom, m_nTo, 1.0));
    OnSelchangeFrom();
}

void CEditorDlg::OnDelete()
{
    UpdateData(TRUE);
    if (m_pGraph == nullptr)
        return;
    for (int nRow = m_lvEdges.GetNextItem(-1, LVNI_SELECTED); nRow != -1;
         nRow = m_lvEdges.GetNextItem(-1, LVNI_SELECTED))
    {
        const DWORD_PTR dwKey = m_lvEdges.GetItemData(nRow);
        const int nFrom = RowKeyFrom(dwKey);
        const int nTo = RowKeyTo(dwKey);
        // A row left from an earlier graph may name maps this one lacks.
        if (nFrom < m_pGraph->NodeSlotCount() && nTo < m_pGraph->NodeSlotCount())
            m_pGraph->RemoveEdge(nFrom, nTo);
        m_lvEdges.DeleteItem(nRow);
    }
}

std::wstring CEditorDlg::MapNameOf(int nMap) const
{
    std::wstring strName;
    MapName(m_cbFrom, nMap, strName);
    return strName;
}

void CEditorDlg::ChooseFrom(int nMap)
{
    if (nMap < 0 || nMap >= m_cbFrom.GetCount())
        return;
    m_cbFrom.SetCurSel(nMap);
    SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FROM, CBN_SELCHANGE), 0);
}

void CEditorDlg::ChooseTo(int nMap)
{
    if (nMap < 0 || nMap >= m_cbTo.GetCount())
        return;
    m_cbTo.SetCurSel(nMap);
    SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TO, CBN_SELCHANGE), 0);
}

void CEditorDlg::ConnectMaps(int nFrom, int nTo)
{
    ChooseFrom(nFrom);
    ChooseTo(nTo);
    SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ADD, BN_CLICKED), 0);
}

CNeighbourhoodDlg* CEditorDlg::OpenNeighbourhood() const
{
    return m_pNeighbourhood != nullptr && m_pNeighbourhood->IsOpen() ? m_pNeighbourhood.get()
                                                                     : nullptr;
}

void CEditorDlg::OnViewNeighbourhood()
{
    if (CNeighbourhoodDlg* pView = OpenNeighbourhood())
    {
        pView->DestroyWindow();
        return;
    }
    if (m_pNeighbourhood == nullptr)
        m_pNeighbourhood = std::make_unique<CNeighbourhoodDlg>(this);
    m_pNeighbourhood->Open();
}

void CEditorDlg::UpdateNeighbourhood()
{
    if (CNeighbourhoodDlg* pView = OpenNeighbourhood())
        pView->Follow();
}

void CEditorDlg::OnFindMap()
{
    if (m_pFindMap == nullptr)
        m_pFindMap = std::make_unique<CFindMapDlg>(this);
    m_pFindMap->Open();
}

void CEditorDlg::CloseFindMap()
{
    if (m_pFindMap != nullptr)
        m_pFindMap->Close();
}
