// The editor's lists at scale: both map lists filled with many names, the connection list rebuilt
// for a map with many connections, a whole link file opened, the memory the editor holds after
// opening one, and beside them the stock single-choice control that the map lists replace. Each
// measure includes handing the changes to the toolkit.
#include "bench/common/BenchWorld.h"
#include "bench/common/EditorBench.h"
#include "bench/common/FindBench.h"
#include "bench/common/FindMapBench.h"
#include "bench/common/FreshProcess.h"
#include "bench/common/NeighbourhoodBench.h"
#include "linkfile/LinkFile.h"
#include "platform/ModalHook.h"
#include "platform/TestSupport.h"
#include "platform/WinApp.h"
#include "tests/app/EditorProbe.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Child side of BM_MemoryAfterOpen: the editor in a fresh process opens the file, and prints the
// resident set with the dialog open and empty, after the Open and at its peak (KiB), and the time
// the Open took (ms).
int MeasureMemoryAfterOpen(const std::string& strPath, int nMaps)
{
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    AfxPumpMessages();
    const long nEmptyKiB = StatusKiB("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    if (!OpenInEditor(dlg, strPath, nMaps))
        return 1;
    const double dMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld %ld %ld %.1f\n", nEmptyKiB, StatusKiB("VmRSS"), StatusKiB("VmHWM"), dMs);
    std::fflush(stdout);
    // The system takes the memory back faster than the destructors would.
    std::_Exit(0);
}

// The memory of the editor with a world open, in a process of its own that did nothing before:
// the whole process, toolkit included, as the system's monitor shows it.
void BM_MemoryAfterOpen(benchmark::State& state)
{
    const int nMaps = static_cast<int>(state.range(0));
    const std::string strPath = (std::filesystem::temp_directory_path() /
                                 ("quillmere-bench-memory-" + std::to_string(nMaps) + ".ini"))
                                    .string();
    if (!WriteNextThreeWorld(nMaps, strPath))
    {
        state.SkipWithError("cannot write the link file");
        return;
    }
    long nEmptyKiB = 0, nAfterKiB = 0, nPeakKiB = 0;
    double dOpenMs = 0;
    for (auto _ : state)
    {
        std::string strOutput;
        if (!RunThisProgram({"--memory-after-open", strPath, std::to_string(nMaps)}, strOutput) ||
            std::sscanf(strOutput.c_str(), "%ld %ld %ld %lf", &nEmptyKiB, &nAfterKiB, &nPeakKiB,
                        &dOpenMs) != 4)
            state.SkipWithError("the measuring process failed");
    }
    std::filesystem::remove(strPath);
    state.counters["resident_MiB"] = static_cast<double>(nAfterKiB) / 1024;
    state.counters["opened_MiB"] = static_cast<double>(nAfterKiB - nEmptyKiB) / 1024;
    state.counters["peak_MiB"] = static_cast<double>(nPeakKiB) / 1024;
    state.counters["first_open_ms"] = dOpenMs;
}
BENCHMARK(BM_MemoryAfterOpen)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FillBothMapLists(benchmark::State& state)
{
    const std::vector<std::wstring> names = MapNames(static_cast<int>(state.range(0)));
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    CEditorDlgProbe probe(dlg);
    for (auto _ : state)
    {
        probe.From().ResetContent();
        probe.To().ResetContent();
        for (const std::wstring& strName : names)
        {
            probe.From().AddString(strName.c_str());
            probe.To().AddString(strName.c_str());
        }
        AfxPumpMessages();
    }
    state.counters["names"] = static_cast<double>(names.size());
    dlg.DestroyWindow();
}
BENCHMARK(BM_FillBothMapLists)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RebuildConnectionList(benchmark::State& state)
{
    const int nConnections = static_cast<int>(state.range(0));
    const std::vector<std::wstring> names = MapNames(nConnections + 2);
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    CEditorDlgProbe probe(dlg);
    LoadHub(probe, names);
    AfxPumpMessages();
    for (auto _ : state)
    {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FROM, CBN_SELCHANGE), 0);
        AfxPumpMessages();
    }
    if (probe.Edges().GetItemCount() != nConnections)
        state.SkipWithError("the list does not show every connection");
    state.counters["rows"] = nConnections;
    state.SetComplexityN(nConnections);
    dlg.DestroyWindow();
}
BENCHMARK(BM_RebuildConnectionList)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The From map moved from a neighbour of a hub to the hub (second argument 0) or back (1), as a
// click in the From list or the neighbourhood view moves it: the connection list rebuilt with
// every row of the hub, or all of them dropped for the neighbour's one.
void BM_ChooseFromHub(benchmark::State& state)
{
    const int nConnections = static_cast<int>(state.range(0));
    const bool bToNeighbour = state.range(1) != 0;
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    CEditorDlgProbe probe(dlg);
    LoadHub(probe, MapNames(nConnections + 2));
    const int nHub = 1;
    const int nNeighbour = 2;
    const auto Choose = [&](int nMap)
    {
        probe.From().SetCurSel(nMap);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FROM, CBN_SELCHANGE), 0);
        AfxPumpMessages();
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        Choose(bToNeighbour ? nHub : nNeighbour);
        state.ResumeTiming();
        Choose(bToNeighbour ? nNeighbour : nHub);
    }
    if (probe.Edges().GetItemCount() != (bToNeighbour ? 1 : nConnections))
        state.SkipWithError("the list does not show the chosen map's connections");
    state.counters["rows"] = nConnections;
    dlg.DestroyWindow();
}
BENCHMARK(BM_ChooseFromHub)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

// The hub's connection list on screen with its rows from nFirstSelected on selected, and a history
// of its own.
void ShowHubSelecting(CEditorDlg& dlg, CEditorDlgProbe& probe,
                      const std::vector<std::wstring>& names, int nFirstSelected)
{
    probe.History().Clear();
    LoadHub(probe, names);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FROM, CBN_SELCHANGE), 0);
    AfxPumpMessages();
    for (int nRow = nFirstSelected; nRow < probe.Edges().GetItemCount(); ++nRow)
        probe.Edges().SetItemState(nRow, LVIS_SELECTED, LVIS_SELECTED);
    AfxPumpMessages();
}

// Delete with many rows selected: every row, or only the lower half, which makes each search for
// the first selected row start past the unselected ones.
void BM_DeleteSelectedRows(benchmark::State& state)
{
    const int nConnections = static_cast<int>(state.range(0));
    const bool bLowerHalf = state.range(1) != 0;
    const std::vector<std::wstring> names = MapNames(nConnections + 2);
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    CEditorDlgProbe probe(dlg);
    for (auto _ : state)
    {
        state.PauseTiming();
        ShowHubSelecting(dlg, probe, names, bLowerHalf ? nConnections / 2 : 0);
        state.ResumeTiming();

        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DELETE, BN_CLICKED), 0);
        AfxPumpMessages();
    }
    const int nLeft = bLowerHalf ? nConnections / 2 : 0;
    if (probe.Edges().GetItemCount() != nLeft)
        state.SkipWithError("Delete did not remove exactly the selected rows");
    state.counters["deleted"] = nConnections - nLeft;
    dlg.DestroyWindow();
}
BENCHMARK(BM_DeleteSelectedRows)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Undo of a Delete of every row: the hub's connections put back and its list rebuilt.
void BM_UndoDeleteSelectedRows(benchmark::State& state)
{
    const int nConnections = static_cast<int>(state.range(0));
    const std::vector<std::wstring> names = MapNames(nConnections + 2);
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    CEditorDlgProbe probe(dlg);
    for (auto _ : state)
    {
        state.PauseTiming();
        ShowHubSelecting(dlg, probe, names, 0);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DELETE, BN_CLICKED), 0);
        AfxPumpMessages();
        state.ResumeTiming();

        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_UNDO, 0), 0);
        AfxPumpMessages();
    }
    if (probe.Edges().GetItemCount() != nConnections)
        state.SkipWithError("Undo did not bring back every row");
    state.counters["rows"] = nConnections;
    dlg.DestroyWindow();
}
BENCHMARK(BM_UndoDeleteSelectedRows)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Path Finder across a world that is one long chain, from one end to the other: the search, the
// text and the native message box until it is on screen and drawn. The time stops there; the
// test seam's reading of the box and its closing with OK are not in it.
void BM_RouteBoxOfAChain(benchmark::State& state)
{
    const int nMaps = static_cast<int>(state.range(0));
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    CEditorDlgProbe probe(dlg);
    LoadChain(probe, MapNames(nMaps));
    AfxPumpMessages();
    CRouteBoxWatch watch;
    size_t nClicks = 0;
    for (auto _ : state)
    {
        state.SetIterationTime(watch.ClickPathFinder(dlg));
        ++nClicks;
    }
    if (!watch.AllFitTheScreen(nClicks))
        state.SkipWithError("the route box is not a box that fits the screen");
    else
        state.counters["chars"] = static_cast<double>(watch.RouteChars());
    dlg.DestroyWindow();
}
BENCHMARK(BM_RouteBoxOfAChain)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Open of a generated world, read, built and shown in both lists, the file dialog answered by the
// test seam: each map joined to the next three, or (second argument 1) the scattered world of the
// command-line benchmark, whose connections join maps far apart.
void BM_OpenLinkFile(benchmark::State& state)
{
    const int nMaps = static_cast<int>(state.range(0));
    const bool bScattered = state.range(1) != 0;
    const std::string strPath =
        (std::filesystem::temp_directory_path() /
         ("quillmere-bench-open-" + std::string(bScattered ? "scattered-" : "") +
          std::to_string(nMaps) + ".ini"))
            .string();
    if (bScattered)
    {
        const BenchWorld world = MakeScatteredWorld(nMaps);
        IniDocument document;
        WriteLinkFile(*world.pGraph, world.names, document);
        if (!document.Save(strPath))
        {
            state.SkipWithError("cannot write the link file");
            return;
        }
    }
    else if (!WriteNextThreeWorld(nMaps, strPath))
    {
        state.SkipWithError("cannot write the link file");
        return;
    }
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    bool bComplete = true;
    for (auto _ : state)
        bComplete = OpenInEditor(dlg, strPath, nMaps) && bComplete;
    if (!bComplete)
        state.SkipWithError("the file did not open completely");
    state.counters["maps"] = nMaps;
    dlg.DestroyWindow();
    std::filesystem::remove(strPath);
}
BENCHMARK(BM_OpenLinkFile)
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

// The peer: the toolkit's stock control, filled one name at a time as a map list is.
void BM_StockChoiceFill(benchmark::State& state)
{
    const std::vector<std::wstring> names = MapNames(static_cast<int>(state.range(0)));
    for (auto _ : state)
        AfxFillStockChoice(names);
    state.counters["names"] = static_cast<double>(names.size());
}
BENCHMARK(BM_StockChoiceFill)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The neighbourhood view centred on the hub of 100,000 connections in the million-map world: the
// layout at each depth, and one paint of the picture (drawn off screen and made ready to copy).
void BM_NeighbourhoodLayout(benchmark::State& state)
{
    const SparseGraph& graph = NeighbourhoodWorld();
    CNeighbourhoodPicture picture;
    for (auto _ : state)
        picture.Build(graph, NEIGHBOURHOOD_HUB, static_cast<int>(state.range(0)));
    state.counters["drawn"] = static_cast<double>(picture.Layout().Maps().size());
}
BENCHMARK(BM_NeighbourhoodLayout)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_NeighbourhoodPaint(benchmark::State& state)
{
    CNeighbourhoodPicture picture;
    picture.Build(NeighbourhoodWorld(), NEIGHBOURHOOD_HUB, static_cast<int>(state.range(0)));
    for (auto _ : state)
        PaintNeighbourhood(picture, nullptr);
    state.counters["drawn"] = static_cast<double>(picture.Layout().Maps().size());
}
BENCHMARK(BM_NeighbourhoodPaint)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
// Find map: the matches of a text typed into the dialog, 1, 2 and 5 characters, on the
// million-map world; the names are folded once before (the first search of a world does that).
void BM_FindMaps(benchmark::State& state)
{
    const MapSearchIndex& index = FindBenchIndex(static_cast<int>(state.range(0)));
    const std::string_view text = FindBenchText(static_cast<int>(state.range(1)));
    std::size_t nFound = 0;
    for (auto _ : state)
    {
        const MapSearchResult result = FindMaps(index, text);
        nFound = result.maps.size();
        benchmark::DoNotOptimize(result.maps.data());
    }
    state.counters["found"] = static_cast<double>(nFound);
}
BENCHMARK(BM_FindMaps)
    ->Args({1000000, 1})
    ->Args({1000000, 2})
    ->Args({1000000, 5})
    ->Unit(benchmark::kMillisecond);

// What the first search of a world pays on top: every name folded once.
void BM_FindFoldNames(benchmark::State& state)
{
    const BenchWorld world = MakeScatteredWorld(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        MapSearchIndex index(
            static_cast<int>(world.names.size()),
            [&world](int i) { return std::string_view(world.names[static_cast<std::size_t>(i)]); });
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_FindFoldNames)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Find map opened on the million-map world, until its list shows every map: what opening costs
// beyond the search, which the empty text does not need.
void BM_OpenFindMap(benchmark::State& state)
{
    const int nMaps = static_cast<int>(state.range(0));
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    CEditorDlgProbe probe(dlg);
    LoadScatteredNames(probe, nMaps);
    AfxPumpMessages();
    for (auto _ : state)
    {
        if (!OpenFindMap(dlg, probe, nMaps))
            state.SkipWithError("Find map did not list every map");
        state.PauseTiming();
        CloseFindMap(probe);
        state.ResumeTiming();
    }
    dlg.DestroyWindow();
    state.counters["listed"] = nMaps;
}
BENCHMARK(BM_OpenFindMap)->Arg(1000000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    const bool bMemoryChild = argc == 4 && std::strcmp(argv[1], "--memory-after-open") == 0;
    if (!bMemoryChild)
    {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
    }
    if (!AfxWinInit(argc, argv))
    {
        std::fprintf(stderr, "bench_app: cannot open a display; run under xvfb-run "
                             "(make bench starts one)\n");
        return 1;
    }
    if (bMemoryChild)
        return MeasureMemoryAfterOpen(argv[2], std::atoi(argv[3]));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AfxWinTerm();
    return 0;
}
