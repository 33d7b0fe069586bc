// What the editor's benchmarks share on both systems: the world they open, each map joined to the
// next three and named "Map <i>", and Open as the user's click runs it.
#pragma once

#include "ini/IniDocument.h"
#include "linkfile/LinkFile.h"
#include "platform/ModalHook.h"
#include "platform/TestSupport.h"
#include "platform/Text.h"
#include "tests/app/EditorProbe.h"

#include <string>
#include <vector>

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
