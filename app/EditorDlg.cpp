#include "app/EditorDlg.h"

#include "ai/RouteShortening.h"
#include "ini/IniDocument.h"
#include "linkfile/LinkFile.h"

#include <string>
#include <utility>
#include <vector>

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
END_MESSAGE_MAP()

namespace
{
// Open and Save ask alike; an extension the user leaves out is added on save.
constexpr LPCTSTR LINK_FILE_EXTENSION = L"ini";
constexpr DWORD LINK_FILE_DIALOG_FLAGS = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
constexpr LPCTSTR LINK_FILE_FILTER = L"Ini files (*.ini)|*.ini|All files (*.*)|*.*||";

// A map's name as its list holds it; a map the list has no item for shows an empty name.
std::wstring MapName(const CComboBox& cbMaps, int nMap)
{
    std::wstring strName;
    if (cbMaps.GetLBTextLen(nMap) != CB_ERR)
        cbMaps.GetLBText(nMap, strName);
    return strName;
}
} // namespace

CEditorDlg::CEditorDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_hIcon(AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(IDR_MAINFRAME)
                                                            : AfxLoadIcon(IDR_MAINFRAME)),
      m_nFrom(0), m_nTo(0)
{
}

CEditorDlg::~CEditorDlg() = default;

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

CPoint CEditorDlg::IconOrigin(const CRect& rect, int cxIcon, int cyIcon)
{
    return CPoint((rect.Width() - cxIcon + 1) / 2, (rect.Height() - cyIcon + 1) / 2);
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
    const int w = rect.Width();
    m_lvEdges.InsertColumn(0, L"From ID", LVCFMT_LEFT, w / 10);
    m_lvEdges.InsertColumn(1, L"From Map", LVCFMT_LEFT, (4 * w) / 10);
    m_lvEdges.InsertColumn(2, L"To ID", LVCFMT_LEFT, w / 10);
    m_lvEdges.InsertColumn(3, L"To Map", LVCFMT_LEFT, (4 * w) / 10);
    return TRUE;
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
        const CPoint origin = IconOrigin(rect, cxIcon, cyIcon);
        dc.DrawIcon(origin.x, origin.y, m_hIcon);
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
    CFileDialog dlgFile(TRUE, LINK_FILE_EXTENSION, nullptr, LINK_FILE_DIALOG_FLAGS,
                        LINK_FILE_FILTER, this);
    if (dlgFile.DoModal() != IDOK)
        return;
    const std::string strPath = AfxWideToFileName(dlgFile.GetPathName());
    LinkFile file;
    {
        // The document goes before the lists fill, so a large file is never held twice.
        IniDocument document;
        if (!document.Load(strPath))
            return;
        file = ReadLinkFile(document);
    }
    if (file.status == LinkFileStatus::TooManyMaps)
    {
        AfxMessageBox(L"Too many maps in [List] section.");
        return;
    }

    // The previous file is given up; no row or selection of it may reach the new one.
    m_pGraph.reset();
    m_lvEdges.DeleteAllItems();
    m_nFrom = -1;
    m_nTo = -1;
    m_cbFrom.ResetContent();
    m_cbTo.ResetContent();
    if (file.status == LinkFileStatus::NoList)
    {
        AfxMessageBox(L"Cannot read [List] section.");
        return;
    }

    m_pGraph = std::move(file.pGraph);
    const int nNames = static_cast<int>(file.names.size());
    m_cbFrom.InitStorage(nNames, 0);
    m_cbTo.InitStorage(nNames, 0);
    for (const std::string& strName : file.names)
    {
        const std::wstring strText = AfxUtf8ToWide(strName);
        m_cbFrom.AddString(strText);
        m_cbTo.AddString(strText);
    }
    if (file.status == LinkFileStatus::NoEdges)
        AfxMessageBox(L"Cannot read [Edges] section.");
}

void CEditorDlg::OnSave()
{
    if (m_pGraph == nullptr)
        return;
    CFileDialog dlgFile(FALSE, LINK_FILE_EXTENSION, nullptr, LINK_FILE_DIALOG_FLAGS,
                        LINK_FILE_FILTER, this);
    if (dlgFile.DoModal() != IDOK)
        return;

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

    const std::string strPath = AfxWideToFileName(dlgFile.GetPathName());
    if (document.Save(strPath))
        AfxMessageBox(L"File saved successful!");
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
    AfxMessageBox(AfxUtf8ToWide(strText).c_str());
}

void CEditorDlg::OnSelchangeFrom()
{
    UpdateData(TRUE);
    if (m_nFrom <= 0 || m_pGraph == nullptr || m_nFrom >= m_pGraph->NodeSlotCount())
        return;
    m_lvEdges.DeleteAllItems();
    for (const MapEdge& edge : m_pGraph->EdgesOf(m_nFrom))
    {
        const int nRow = m_lvEdges.InsertItem(0, std::to_wstring(edge.GetFrom()).c_str());
        m_lvEdges.SetItemText(nRow, 1, MapName(m_cbFrom, edge.GetFrom()).c_str());
        m_lvEdges.SetItemText(nRow, 2, std::to_wstring(edge.GetTo()).c_str());
        m_lvEdges.SetItemText(nRow, 3, MapName(m_cbTo, edge.GetTo()).c_str());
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
