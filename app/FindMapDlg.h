// Find map: a small window owned by the main dialog that lists the maps whose names hold the text
// typed, and makes the chosen one the From or the To map, as choosing it in that list would. The
// list follows every keystroke; in a big world the search runs off the window's thread, so typing
// never waits for it.
#pragma once

#include "app/Resource.h"
#include "linkfile/MapFinder.h"
#include "platform/Controls.h"
#include "platform/MapListItems.h"
#include "platform/Platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEditorDlg;

class CFindMapDlg : public CDialog
{
public:
    explicit CFindMapDlg(CEditorDlg* pEditor);
    ~CFindMapDlg() override;

    enum
    {
        IDD = IDD_FIND_MAP
    };

    // Builds the window, or gives its text field the focus when it stands; FALSE when it could
    // not be built.
    BOOL Open();
    BOOL IsOpen() const { return m_hWnd != nullptr; }
    // Closes the window; nothing is chosen.
    void Close();
    // The editor's map names are about to change: nothing may read them until NamesChanged.
    void NamesChanging();
    // They changed: the text is searched again among the new names.
    void NamesChanged();

    // The matches of the text last answered, best first, and the text.
    const std::vector<std::int32_t>& Matches() const { return m_matches; }
    const std::string& MatchedText() const { return m_strMatched; }
    // "1,234 maps": what the count below the text field says.
    static std::wstring CountText(std::size_t nMatches);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    afx_msg void OnChangeText();
    afx_msg void OnFrom();
    afx_msg void OnTo();
    afx_msg void OnDblclkMaps(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    // The map of the selected row, -1 when no row is selected.
    int ChosenMap() const;
    // Closes the window and makes the chosen map the From or the To map.
    void Choose(bool bTo);
    void MoveSelection(MapListKey key);
    void SelectRow(int nRow);
    // Gives the text field the focus with its text selected, to be typed over.
    void FocusText();
    // Takes the finder's newest result, if any, and shows it.
    void ShowResult();
    void SetNames();
    void MapCell(int nRow, int nSubItem, std::wstring& strText) const;

    CEditorDlg* m_pEditor;
    CEdit m_edText;
    CStatic m_stCount;
    CListCtrl m_lvMaps;
    // Held by the window's side only: work the search thread posted finds it gone once the
    // dialog object is.
    std::shared_ptr<CFindMapDlg*> m_pSelf;
    MapFinder m_finder;
    std::vector<std::int32_t> m_matches;
    std::string m_strMatched;
    // Whether the finder knows the names the editor holds now.
    bool m_bNamesSet = false;

    friend class CFindMapDlgProbe;
};
