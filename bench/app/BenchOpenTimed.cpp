// Open of a whole link file in the editor, timed by the program itself: the same measure as
// BM_OpenLinkFile (read, graph built, both map lists filled, the controls idle), for the Windows
// build, where no Google Benchmark library is at hand; and, as BM_DeleteSelectedRows and
// BM_UndoDeleteSelectedRows, Delete of every row of a hub's connection list and its Undo. Its rows
// have Google Benchmark's console layout so that they read beside the others. Arguments: map
// counts to open, and hub:N for a hub of N connections (default: 100000 hub:20000 hub:100000).
#include "ini/IniDocument.h"
#include "linkfile/LinkFile.h"
#include "platform/ModalHook.h"
#include "platform/TestSupport.h"
#include "platform/Text.h"
#include "platform/WinApp.h"
#include "tests/app/EditorProbe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs until this much time has passed, and at least this often, as Google Benchmark does.
constexpr double MIN_SECONDS = 2.0;
constexpr int MIN_RUNS = 3;

double ProcessCpuSeconds()
{
    FILETIME ftCreation{};
    FILETIME ftExit{};
    FILETIME ftKernel{};
    FILETIME ftUser{};
    ::GetProcessTimes(::GetCurrentProcess(), &ftCreation, &ftExit, &ftKernel, &ftUser);
    auto seconds = [](const FILETIME& ft)
    { return ((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) * 1e-7; };
    return seconds(ftKernel) + seconds(ftUser);
}

// Under Wine the system says which Wine it is; a real Windows has no such export.
std::string SystemName()
{
    using WineVersion = const char*(__cdecl*)();
    const HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto pfnVersion = reinterpret_cast<WineVersion>(
        reinterpret_cast<void*>(::GetProcAddress(hNtdll, "wine_get_version")));
    return pfnVersion != nullptr ? std::string("Wine ") + pfnVersion() : "Windows";
}

// Each map joined to the next three, named "Map <i>", as the Linux benchmark's first world.
bool WriteChainWorld(int nMaps, const std::string& strPath)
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

bool TimeOpen(int nMaps)
{
    const std::string strPath = (std::filesystem::temp_directory_path() /
                                 ("quillmere-bench-open-" + std::to_string(nMaps) + ".ini"))
                                    .string();
    if (!WriteChainWorld(nMaps, strPath))
    {
        std::fprintf(stderr, "cannot write %s\n", strPath.c_str());
        return false;
    }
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
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    CEditorDlgProbe probe(dlg);
    AfxPumpMessages();

    int nRuns = 0;
    double dWall = 0;
    double dCpu = 0;
    while (nRuns < MIN_RUNS || dWall < MIN_SECONDS)
    {
        const auto start = std::chrono::steady_clock::now();
        const double dCpuStart = ProcessCpuSeconds();
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OPEN, BN_CLICKED), 0);
        AfxPumpMessages();
        dCpu += ProcessCpuSeconds() - dCpuStart;
        dWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++nRuns;
    }
    const bool bComplete =
        nMessages == 0 && probe.From().GetCount() == nMaps && probe.To().GetCount() == nMaps;
    dlg.DestroyWindow();
    std::filesystem::remove(strPath);

    const std::string strName = "BM_OpenLinkFile/" + std::to_string(nMaps) + "/0";
    if (!bComplete)
    {
        std::printf("%-32s ERROR OCCURRED: 'the file did not open completely'\n", strName.c_str());
        return false;
    }
    std::printf("%-32s %10.1f ms %10.1f ms %10d maps=%d\n", strName.c_str(), dWall * 1e3 / nRuns,
                dCpu * 1e3 / nRuns, nRuns, nMaps);
    return true;
}
// Map 1 joined to every other map but map 0, chosen in From, all its rows selected, then Delete;
// then Undo, which puts them back. Each is timed until the list view has been told and is idle.
bool TimeHubDeleteAndUndo(int nConnections)
{
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    CEditorDlgProbe probe(dlg);
    const int nMaps = nConnections + 2;
    probe.Graph() = std::make_unique<SparseGraph>(false);
    for (int i = 0; i < nMaps; ++i)
    {
        probe.Graph()->AddNode(MapNode(i));
        const std::wstring strName = L"Map " + std::to_wstring(i);
        probe.From().AddString(strName);
        probe.To().AddString(strName);
    }
    for (int i = 2; i < nMaps; ++i)
        probe.Graph()->AddEdge(MapEdge(1, i, 1.0));
    probe.From().SetCurSel(1);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FROM, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(probe.From().GetSafeHwnd()));
    AfxPumpMessages();

    struct Measure
    {
        double dWall = 0;
        double dCpu = 0;
    };
    Measure deletion;
    Measure undo;
    const auto Timed = [](Measure& measure, auto run)
    {
        const auto start = std::chrono::steady_clock::now();
        const double dCpuStart = ProcessCpuSeconds();
        run();
        AfxPumpMessages();
        measure.dCpu += ProcessCpuSeconds() - dCpuStart;
        measure.dWall +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // A Delete of many rows may take minutes in a slow build: one run is then enough.
    int nRuns = 0;
    bool bComplete = true;
    while (nRuns < 1 || deletion.dWall + undo.dWall < MIN_SECONDS)
    {
        // Every row chosen as Shift+End chooses them: the cursor on the last row and the view at
        // the bottom, which the list view moved along with each row it removed.
        probe.Edges().SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        probe.Edges().SetItemState(nConnections - 1, LVIS_FOCUSED, LVIS_FOCUSED);
        probe.Edges().EnsureVisible(nConnections - 1, FALSE);
        AfxPumpMessages();
        Timed(deletion,
              [&] { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DELETE, BN_CLICKED), 0); });
        bComplete = bComplete && probe.Edges().GetItemCount() == 0;
        Timed(undo, [&] { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_UNDO, 0), 0); });
        bComplete = bComplete && probe.Edges().GetItemCount() == nConnections;
        ++nRuns;
    }
    dlg.DestroyWindow();

    const std::string strDelete = "BM_DeleteSelectedRows/" + std::to_string(nConnections) + "/0";
    const std::string strUndo = "BM_UndoDeleteSelectedRows/" + std::to_string(nConnections);
    if (!bComplete)
    {
        std::printf("%-32s ERROR OCCURRED: 'Delete or Undo missed rows'\n", strDelete.c_str());
        return false;
    }
    std::printf("%-32s %10.1f ms %10.1f ms %10d deleted=%d\n", strDelete.c_str(),
                deletion.dWall * 1e3 / nRuns, deletion.dCpu * 1e3 / nRuns, nRuns, nConnections);
    std::printf("%-32s %10.1f ms %10.1f ms %10d rows=%d\n", strUndo.c_str(),
                undo.dWall * 1e3 / nRuns, undo.dCpu * 1e3 / nRuns, nRuns, nConnections);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (!AfxWinInit(argc, argv))
    {
        std::fprintf(stderr, "bench_app_open: cannot open the window system\n");
        return 1;
    }
    std::vector<int> counts;
    std::vector<int> hubs;
    for (int i = 1; i < argc; ++i)
    {
        const std::string strArg = argv[i];
        if (strArg.rfind("hub:", 0) == 0)
            hubs.push_back(std::atoi(strArg.c_str() + 4));
        else
            counts.push_back(std::atoi(strArg.c_str()));
    }
    if (argc < 2)
    {
        counts = {100000};
        hubs = {20000, 100000};
    }
    std::printf("Running on %s; %d runs or %.0f s at least, mean of each\n", SystemName().c_str(),
                MIN_RUNS, MIN_SECONDS);
    std::printf("%-32s %13s %13s %10s\n", "Benchmark", "Time", "CPU", "Iterations");
    bool bOk = true;
    for (int nMaps : counts)
        bOk = TimeOpen(nMaps) && bOk;
    for (int nConnections : hubs)
        bOk = TimeHubDeleteAndUndo(nConnections) && bOk;
    AfxWinTerm();
    return bOk ? 0 : 1;
}
