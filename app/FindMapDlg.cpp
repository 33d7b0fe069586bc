/*
 * Searches the editor's map names for the text typed and hands the chosen map back to the editor
 * as From or To. Each change of the text goes to m_finder, whose answer is posted to the window's
 * thread, where ShowResult moves it into m_matches. The list stores no rows of its own: MapCell
 * reads them from m_matches and the editor when they are drawn. The finder reads names that the
 * editor owns, so a change of names has to be enclosed between NamesChanging, which stops the
 * search, and NamesChanged, which starts it again.
 */
#include "app/FindMapDlg.h"

#include "app/EditorDlg.h"
#include "platform/Input.h"

#include <algorithm>
#include <utility>

BEGIN_MESSAGE_MAP(CFindMapDlg, CDialog)
ON_EN_CHANGE(IDC_FIND_TEXT, &CFindMapDlg::OnChangeText)
ON_BN_CLICKED(IDC_FIND_FROM, &CFindMapDlg::OnFrom)
ON_BN_CLICKED(IDC_FIND_TO, &CFindMapDlg::OnTo)
ON_NOTIFY(NM_DBLCLK, IDC_FIND_MAPS, &CFindMapDlg::OnDblclkMaps)
END_MESSAGE_MAP()

CFindMapDlg::CFindMapDlg(CEditorDlg* pEditor)
    : CDialog(IDD, pEditor), m_pEditor(pEditor), m_pSelf(std::make_shared<CFindMapDlg*>(this)),
      m_finder(
          [pSelf = std::weak_ptr<CFindMapDlg*>(m_pSelf)]
          {
              // Called on the search thread: the result is taken on the window's.
              AfxPostToWindowThread(
                  [pSelf]
                  {
                      // The posted work may run after the dialog object is gone. It therefore
                      // holds only a weak pointer, and does nothing when the lock fails.
                      if (const auto p = pSelf.lock())
                          (*p)->ShowResult();
                  });
          })
{
}

CFindMapDlg::~CFindMapDlg()
{
    // Stop comes first, so that no search is still reading the editor's names during teardown.
    // Releasing m_pSelf then turns results already posted into calls that do nothing.
    m_finder.Stop();
    m_pSelf.reset();
}

std::wstring CFindMapDlg::CountText(std::size_t nMatches)
{
    std::wstring strDigits = std::to_wstring(nMatches);
    std::wstring strText;
    for (std::size_t i = 0; i < strDigits.size(); ++i)
    {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three. For 1234 that holds at i = 1, where 3 are left, which gives "1,234"; the test for
        // i > 0 keeps 123 from becoming ",123".
        if (i > 0 && (strDigits.size() - i) % 3 == 0)
            strText += L',';
        strText += strDigits[i];
    }
    return strText + (nMatches == 1 ? L" map" : L" maps");
}

BOOL CFindMapDlg::Open()
{
    if (IsOpen())
    {
        FocusText();
        return TRUE;
    }
    if (!Create(IDD, m_pEditor))
        return FALSE;
    m_edText.SetFocus();
    return TRUE;
}

void CFindMapDlg::Close()
{
    if (!IsOpen())
        return;
    // The search reads the editor's names: it ends before the window, which the names outlive.
    m_finder.Stop();
    // The names may change while the window is closed, so the finder must be given them afresh at
    // the next opening.
    m_bNamesSet = false;
    DestroyWindow();
}

BOOL CFindMapDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_edText.SubclassDlgItem(IDC_FIND_TEXT, this);
    m_stCount.SubclassDlgItem(IDC_FIND_COUNT, this);
    // Readers hear the count as it follows the typing, without leaving the text field.
    m_stCount.SetLiveSetting(LiveSetting::Polite);
    m_lvMaps.SubclassDlgItem(IDC_FIND_MAPS, this);

    m_lvMaps.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    CRect rect;
    m_lvMaps.GetClientRect(&rect);
    // Room for the vertical scroll bar is set aside beforehand, so its appearance does not force a
    // horizontal one. The rest is split 1:3:1, so a width of 500 gives columns of 100, 300 and
    // 100.
    const int w = rect.Width() - GetSystemMetrics(SM_CXVSCROLL);
    m_lvMaps.InsertColumn(0, L"Index", LVCFMT_LEFT, w / 5);
    m_lvMaps.InsertColumn(1, L"Name", LVCFMT_LEFT, (3 * w) / 5);
    m_lvMaps.InsertColumn(2, L"Connections", LVCFMT_LEFT, w / 5);
    m_lvMaps.SetCellSource([this](int nRow, int nSubItem, std::wstring& strText)
                           { MapCell(nRow, nSubItem, strText); });
    // The same object can be opened again after Close, so the matches of the last opening are
    // dropped before the list can ask for them.
    m_matches.clear();
    m_strMatched.clear();
    SetNames();
    // Every map, at once: an empty text needs no search.
    OnChangeText();
    return TRUE;
}

void CFindMapDlg::SetNames()
{
    const CMapListItems* pItems = m_pEditor->GetMapItems();
    const int nMaps = pItems != nullptr ? pItems->GetCount() : 0;
    // Without items the count is 0, so there is no index for which the callback would use the null
    // pointer. The callback keeps the raw pointer, which is why the finder must be stopped before
    // the names go.
    m_finder.SetNames(nMaps, [pItems](int nMap) { return pItems->Utf8(nMap); });
    m_bNamesSet = true;
}

void CFindMapDlg::NamesChanging()
{
    // This runs even when the window is closed, so on return the finder holds no names it still
    // counts as current.
    m_finder.Stop();
    m_bNamesSet = false;
    if (!IsOpen())
        return;
    // The rows name maps of the world that goes.
    m_matches.clear();
    m_strMatched.clear();
    m_lvMaps.SetItemCountEx(0);
}

void CFindMapDlg::NamesChanged()
{
    if (!IsOpen())
        return;
    SetNames();
    OnChangeText();
}

void CFindMapDlg::OnChangeText()
{
    if (!m_bNamesSet)
        SetNames();
    // The text is converted to UTF-8 because SetNames supplies the names in UTF-8 as well.
    m_finder.Find(AfxWideToUtf8(m_edText.GetWindowText()));
}

void CFindMapDlg::ShowResult()
{
    MapFinder::Result result;
    // A result can arrive after Close, and several posts can find just one result to take; in both
    // cases there is nothing to show.
    if (!IsOpen() || !m_finder.Take(result))
        return;
    m_matches = std::move(result.maps);
    m_strMatched = std::move(result.strText);
    // The count is set after m_matches is replaced, because the list may ask MapCell for rows as
    // soon as it knows how many there are.
    m_lvMaps.SetItemCountEx(static_cast<int>(m_matches.size()));
    // The best match is selected at once, so Enter works straight from the text field.
    if (!m_matches.empty())
        SelectRow(0);
    const std::wstring strCount = CountText(m_matches.size());
    // The count is a live region, so it is set only when it differs and readers do not hear the
    // same count after every key.
    if (m_stCount.GetWindowText() != strCount)
        m_stCount.SetWindowText(strCount.c_str());
}

void CFindMapDlg::MapCell(int nRow, int nSubItem, std::wstring& strText) const
{
    if (nRow < 0 || nRow >= static_cast<int>(m_matches.size()))
        return;
    const int nMap = m_matches[static_cast<std::size_t>(nRow)];
    switch (nSubItem)
    {
    case 0:
        strText = std::to_wstring(nMap);
        break;
    case 1:
        strText = m_pEditor->MapNameOf(nMap);
        break;
    case 2:
        // A map number beyond the graph's node slots leaves the cell as it was passed in, since
        // EdgesOf has no slot to look at.
        if (const SparseGraph* pGraph = m_pEditor->GetGraph();
            pGraph != nullptr && nMap < pGraph->NodeSlotCount())
            strText = std::to_wstring(pGraph->EdgesOf(nMap).size());
        break;
    default:
        break;
    }
}

int CFindMapDlg::ChosenMap() const
{
    const int nRow = m_lvMaps.GetNextItem(-1, LVNI_SELECTED);
    return nRow >= 0 && nRow < static_cast<int>(m_matches.size())
               ? m_matches[static_cast<std::size_t>(nRow)]
               : -1;
}

void CFindMapDlg::SelectRow(int nRow)
{
    m_lvMaps.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_lvMaps.EnsureVisible(nRow, FALSE);
}

void CFindMapDlg::FocusText()
{
    m_edText.SetFocus();
    m_edText.SetSel(0, -1);
}

void CFindMapDlg::MoveSelection(MapListKey key)
{
    const int nCount = static_cast<int>(m_matches.size());
    const int nRow = AfxMapListKeyTarget(key, m_lvMaps.GetNextItem(-1, LVNI_SELECTED), nCount,
                                         m_lvMaps.GetCountPerPage());
    if (nRow >= 0)
        SelectRow(nRow);
}

void CFindMapDlg::Choose(bool bTo)
{
    // A text whose search has not answered yet chooses among what it shows.
    const int nMap = ChosenMap();
    if (nMap < 0)
        return;
    // ChosenMap has to be read before this, since the selection goes with the list's window. The
    // editor then changes its selection with the search already stopped.
    Close();
    if (bTo)
        m_pEditor->ChooseTo(nMap);
    else
        m_pEditor->ChooseFrom(nMap);
}

void CFindMapDlg::OnFrom()
{
    Choose(false);
}

void CFindMapDlg::OnTo()
{
    Choose(true);
}

void CFindMapDlg::OnDblclkMaps(NMHDR*, LRESULT*)
{
    Choose(false);
}

void CFindMapDlg::OnOK()
{
    // Enter, the default command, chooses the From map.
    Choose(false);
}

void CFindMapDlg::OnCancel()
{
    Close();
}

BOOL CFindMapDlg::PreTranslateMessage(MSG* pMsg)
{
    // Keys are caught here before the focused control sees them, which lets the arrows move the
    // list while the user types. Combinations with Alt are left to the dialog for its mnemonics.
    if (pMsg->message != WM_KEYDOWN || GetKeyState(VK_MENU) < 0)
        return CDialog::PreTranslateMessage(pMsg);
    const auto nKey = static_cast<UINT>(pMsg->wParam);
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    if (GetKeyState(VK_CONTROL) < 0)
    {
        // The editor's key for the dialog brings the focus back to the text.
        if (nKey == 'F' && !bShift)
        {
            FocusText();
            return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }
    // The buttons take their own keys; everywhere else the keys work the list, from the text
    // field above all.
    const CWnd* pFocus = GetFocus();
    if (pFocus != nullptr &&
        (pFocus == GetDlgItem(IDC_FIND_FROM) || pFocus == GetDlgItem(IDC_FIND_TO)))
        return CDialog::PreTranslateMessage(pMsg);
    // When the list has the focus it handles these keys itself. With Shift held they stay with the
    // text field, where they extend its selection.
    if (pFocus != &m_lvMaps && !bShift)
    {
        switch (nKey)
        {
        case VK_UP:
            MoveSelection(MapListKey::Previous);
            return TRUE;
        case VK_DOWN:
            MoveSelection(MapListKey::Next);
            return TRUE;
        case VK_PRIOR:
            MoveSelection(MapListKey::PageUp);
            return TRUE;
        case VK_NEXT:
            MoveSelection(MapListKey::PageDown);
            return TRUE;
        default:
            break;
        }
    }
    if (nKey == VK_RETURN)
    {
        // Shift+Enter chooses the To map, Enter alone the From map.
        Choose(bShift);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
