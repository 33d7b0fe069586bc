// Find map opened in an editor that holds a big world, shared by the Linux and the Windows
// benchmark programs: from the command until the list shows every map, ready to scroll.
#pragma once

#include "bench/common/BenchWorld.h"
#include "bench/common/EditorBench.h"

#include <string>
#include <vector>

// The scattered world's names in both lists, and its maps in the graph.
inline void LoadScatteredNames(CEditorDlgProbe& probe, int nMaps)
{
    const BenchWorld world = MakeScatteredWorld(nMaps);
    std::vector<std::wstring> names;
    names.reserve(world.names.size());
    for (const std::string& strName : world.names)
        names.push_back(AfxUtf8ToWide(strName));
    LoadMaps(probe, names);
}

// Opens Find map and waits until its list shows all nMaps maps; false when it did not.
inline bool OpenFindMap(CEditorDlg& dlg, CEditorDlgProbe& probe, int nMaps)
{
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FIND_MAP, 0), 0);
    CFindMapDlg* pFind = probe.FindMap();
    return pFind != nullptr &&
           AfxPumpMessagesUntil([&] { return static_cast<int>(pFind->Matches().size()) == nMaps; },
                                60000) &&
           pFind->IsOpen();
}

inline void CloseFindMap(CEditorDlgProbe& probe)
{
    if (probe.FindMap() != nullptr)
        probe.FindMap()->Close();
    AfxPumpMessages();
}
