// What the editor's benchmarks share on both systems: the worlds they open or load, their maps
// named "Map <i>", and Open as the user's click runs it.
#pragma once

#include "ini/IniDocument.h"
#include "linkfile/LinkFile.h"
#include "platform/ModalHook.h"
#include "platform/TestSupport.h"
#include "platform/Text.h"
#include "tests/app/EditorProbe.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

inline std::vector<std::wstring> MapNames(int nCount)
{
    std::vector<std::wstring> names;
    names.reserve(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        names.push_back(L"Map " + std::to_wstring(i));
    return names;
}

// A new graph of the maps in names, with them in both lists, and no connection yet.
inline void LoadMaps(CEditorDlgProbe& probe, const std::vector<std::wstring>& names)
{
    const int nMaps = static_cast<int>(names.size());
    probe.Graph() = std::make_unique<SparseGraph>(false);
    probe.From().ResetContent();
    probe.To().ResetContent();
    for (int i = 0; i < nMaps; ++i)
    {
        probe.Graph()->AddNode(MapNode(i));
        probe.From().AddString(names[static_cast<size_t>(i)]);
        probe.To().AddString(names[static_cast<size_t>(i)]);
    }
}

// Map 1 connected to every map but map 0, and chosen in From.
inline void LoadHub(CEditorDlgProbe& probe, const std::vector<std::wstring>& names)
{
    LoadMaps(probe, names);
    for (int i = 2; i < static_cast<int>(names.size()); ++i)
        probe.Graph()->AddEdge(MapEdge(1, i, 1.0));
    probe.From().SetCurSel(1);
}

// One long chain, each map joined to the next, its first map chosen in From and its last in To.
inline void LoadChain(CEditorDlgProbe& probe, const std::vector<std::wstring>& names)
{
    LoadMaps(probe, names);
    const int nMaps = static_cast<int>(names.size());
    for (int i = 0; i + 1 < nMaps; ++i)
        probe.Graph()->AddEdge(MapEdge(i, i + 1, 1.0));
    probe.From().SetCurSel(0);
    probe.To().SetCurSel(nMaps - 1);
}

inline bool WriteNextThreeWorld(int nMaps, const std::string& strPath)
{
    SparseGraph graph(false);
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(nMaps));
    for (int i = 0; i < nMaps; ++i)
    {
        graph.AddNode(MapNode(i));
        names.push_back("Map " + std::to_string(i));
    }
    for (int i = 0; i < nMaps; ++i)
        for (int d = 1; d <= 3 && i + d < nMaps; ++d)
            graph.AddEdge(MapEdge(i, i + d, 1.0));
    IniDocument document;
    WriteLinkFile(graph, names, document);
    return document.Save(strPath);
}

// Opens a link file in the editor as Open does, its file dialog answered by the test seam, until
// the toolkit is idle; false when it did not open completely.
inline bool OpenInEditor(CEditorDlg& dlg, const std::string& strPath, int nMaps)
{
    CFileDialogHookScope fileHook(
        [&strPath](const FileDialogRequest&) {
            return FileDialogAnswer{IDOK, AfxFileNameToWide(strPath)};
        });
    int nMessages = 0;
    CMessageBoxHookScope messageHook(
        [&nMessages](const MessageBoxRequest&)
        {
            ++nMessages;
            return IDOK;
        });
    CEditorDlgProbe probe(dlg);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OPEN, BN_CLICKED), 0);
    AfxPumpMessages();
    return nMessages == 0 && probe.From().GetCount() == nMaps && probe.To().GetCount() == nMaps;
}

// Path Finder clicked on a dialog whose native message boxes are watched: the route box is closed
// with OK as soon as it is drawn. Returns the seconds from the click until it was drawn, 0 when no
// box came.
class CRouteBoxWatch
{
public:
    CRouteBoxWatch()
        : m_previous(AfxSetMessageBoxObserver(
              [this](const MessageBoxShown& box)
              {
                  m_shown.push_back(box);
                  return IDOK;
              }))
    {
    }
    ~CRouteBoxWatch() { AfxSetMessageBoxObserver(std::move(m_previous)); }
    CRouteBoxWatch(const CRouteBoxWatch&) = delete;
    CRouteBoxWatch& operator=(const CRouteBoxWatch&) = delete;

    double ClickPathFinder(CEditorDlg& dlg)
    {
        const size_t nBefore = m_shown.size();
        const auto start = std::chrono::steady_clock::now();
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PATH_FINDER, BN_CLICKED), 0);
        AfxPumpMessages();
        if (m_shown.size() == nBefore)
            return 0;
        return std::chrono::duration<double>(m_shown.back().drawnAt - start).count();
    }
    // Whether every click brought a box and the last one was a scrolling area fitting the screen.
    bool AllFitTheScreen(size_t nClicks) const
    {
        return m_shown.size() == nClicks && !m_shown.empty() && m_shown.back().bTextArea &&
               m_shown.back().nHeight <= AfxScreenHeight();
    }
    size_t RouteChars() const { return m_shown.empty() ? 0 : m_shown.back().strText.size(); }

private:
    std::vector<MessageBoxShown> m_shown;
    MessageBoxObserver m_previous;
};
