// The editor's rows of bench_app for the Windows build, where no Google Benchmark library is at
// hand, timed by the program itself: the same worlds and the same measures, with Google
// Benchmark's console layout and names, so that tools/bench-windows.py sets each beside the
// Linux figure of the same row. Arguments: the rows to run (default: all of them).
//
//   BM_MemoryAfterOpen/<maps>      the whole process's memory after the Open, in a fresh process
//   BM_OpenLinkFile/<maps>/0       Open: read, graph built, both map lists filled, the queue empty
//   BM_DeleteSelectedRows/<n>/0    Delete of every row of a hub of n connections, and with it
//                                  BM_UndoDeleteSelectedRows/<n>, its Undo
//   BM_RouteBoxOfAChain/<maps>     Path Finder end to end of a chain, until the box is drawn
//   BM_NeighbourhoodLayout/<depth> the neighbourhood view's layout around a hub of 100,000
//   BM_NeighbourhoodPaint/<depth>  one paint of that picture, off screen and ready to copy
//   BM_FindMaps/<maps>/<typed>     Find map's matches of a text of 1 to 5 characters
//   BM_FindFoldNames/<maps>        the folding of every name that a world's first search pays
//   BM_OpenFindMap/<maps>          Find map opened until its list shows every map
//   BM_ChooseFromHub/<n>/0         a hub of n connections chosen in From after its neighbour, and
//                                  with it BM_ChooseFromHub/<n>/1, the neighbour chosen again
#include "bench/common/EditorBench.h"
#include "bench/common/FindBench.h"
#include "bench/common/FindMapBench.h"
#include "bench/common/NeighbourhoodBench.h"
#include "platform/ModalHook.h"
#include "platform/TestSupport.h"
#include "platform/Text.h"
#include "platform/WinApp.h"
#include "tests/app/EditorProbe.h"

#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs until this much time has passed, and at least this often, as Google Benchmark does.
constexpr double MIN_SECONDS = 2.0;
constexpr int MIN_RUNS = 3;

const char* const DEFAULT_ROWS[] = {
    "BM_MemoryAfterOpen/1000000",    "BM_OpenLinkFile/100000/0",       "BM_OpenLinkFile/1000000/0",
    "BM_DeleteSelectedRows/20000/0", "BM_DeleteSelectedRows/100000/0", "BM_RouteBoxOfAChain/50000",
    "BM_NeighbourhoodLayout/1",      "BM_NeighbourhoodLayout/2",       "BM_NeighbourhoodLayout/3",
    "BM_NeighbourhoodPaint/2",       "BM_NeighbourhoodPaint/3",        "BM_FindMaps/1000000/1",
    "BM_FindMaps/1000000/2",         "BM_FindMaps/1000000/5",          "BM_FindFoldNames/1000000",
    "BM_ChooseFromHub/100000/0",     "BM_OpenFindMap/1000000",
};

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

std::string WorldPath(const char* pszKind, int nMaps)
{
    return (std::filesystem::temp_directory_path() /
            ("quillmere-bench-" + std::string(pszKind) + "-" + std::to_string(nMaps) + ".ini"))
        .string();
}

void PrintRow(const std::string& strName, double dWallMs, double dCpuMs, int nRuns,
              const std::string& strCounters)
{
    std::printf("%-32s %10.3f ms %10.3f ms %10d %s\n", strName.c_str(), dWallMs, dCpuMs, nRuns,
                strCounters.c_str());
    std::fflush(stdout);
}

void PrintError(const std::string& strName, const char* pszWhat)
{
    std::printf("%-32s ERROR OCCURRED: '%s'\n", strName.c_str(), pszWhat);
    std::fflush(stdout);
}

// Runs the step as Google Benchmark would time it; returns the number of runs, the mean wall and
// CPU time in milliseconds through the arguments.
int TimeRuns(const std::function<void()>& step, double& dWallMs, double& dCpuMs)
{
    int nRuns = 0;
    double dWall = 0;
    double dCpu = 0;
    while (nRuns < MIN_RUNS || dWall < MIN_SECONDS)
    {
        const auto start = std::chrono::steady_clock::now();
        const double dCpuStart = ProcessCpuSeconds();
        step();
        dCpu += ProcessCpuSeconds() - dCpuStart;
        dWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++nRuns;
    }
    dWallMs = dWall * 1e3 / nRuns;
    dCpuMs = dCpu * 1e3 / nRuns;
    return nRuns;
}

bool TimeOpen(const std::string& strName, int nMaps)
{
    const std::string strPath = WorldPath("open", nMaps);
    if (!WriteNextThreeWorld(nMaps, strPath))
    {
        PrintError(strName, "cannot write the link file");
        return false;
    }
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    AfxPumpMessages();
    bool bComplete = true;
    double dWallMs = 0;
    double dCpuMs = 0;
    const int nRuns = TimeRuns([&] { bComplete = OpenInEditor(dlg, strPath, nMaps) && bComplete; },
                               dWallMs, dCpuMs);
    dlg.DestroyWindow();
    std::filesystem::remove(strPath);
    if (!bComplete)
    {
        PrintError(strName, "the file did not open completely");
        return false;
    }
    PrintRow(strName, dWallMs, dCpuMs, nRuns, "maps=" + std::to_string(nMaps));
    return true;
}

// Map 1 joined to every other map but map 0, chosen in From, all its rows selected, then Delete;
// then Undo, which puts them back. Each is timed until the list view has been told and is idle.
bool TimeHubDeleteAndUndo(const std::string& strName, int nConnections)
{
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    CEditorDlgProbe probe(dlg);
    LoadHub(probe, MapNames(nConnections + 2));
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

    if (!bComplete)
    {
        PrintError(strName, "Delete or Undo missed rows");
        return false;
    }
    PrintRow(strName, deletion.dWall * 1e3 / nRuns, deletion.dCpu * 1e3 / nRuns, nRuns,
             "deleted=" + std::to_string(nConnections));
    PrintRow("BM_UndoDeleteSelectedRows/" + std::to_string(nConnections), undo.dWall * 1e3 / nRuns,
             undo.dCpu * 1e3 / nRuns, nRuns, "rows=" + std::to_string(nConnections));
    return true;
}

// Map 1 joined to every other map but map 0; map 2, one of its neighbours, chosen in From, then
// the hub, then the neighbour again, as a click in the From list or the neighbourhood view moves
// the From map. Each is timed until the connection list has been told and is idle.
bool TimeChooseFromHub(const std::string& strName, int nConnections)
{
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    CEditorDlgProbe probe(dlg);
    LoadHub(probe, MapNames(nConnections + 2));
    const int nHub = 1;
    const int nNeighbour = 2;
    double dWall[2] = {};
    double dCpu[2] = {};
    bool bComplete = true;
    const auto Choose = [&](int nMap, int nMeasure, int nRows)
    {
        probe.From().SetCurSel(nMap);
        const auto start = std::chrono::steady_clock::now();
        const double dCpuStart = ProcessCpuSeconds();
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FROM, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(probe.From().GetSafeHwnd()));
        AfxPumpMessages();
        dCpu[nMeasure] += ProcessCpuSeconds() - dCpuStart;
        dWall[nMeasure] +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bComplete = bComplete && probe.Edges().GetItemCount() == nRows;
    };
    Choose(nNeighbour, 1, 1);
    dWall[1] = dCpu[1] = 0;
    int nRuns = 0;
    while (nRuns < MIN_RUNS || dWall[0] + dWall[1] < MIN_SECONDS)
    {
        Choose(nHub, 0, nConnections);
        Choose(nNeighbour, 1, 1);
        ++nRuns;
    }
    dlg.DestroyWindow();
    if (!bComplete)
    {
        PrintError(strName, "the list did not show the chosen map's connections");
        return false;
    }
    const std::string strRows = "rows=" + std::to_string(nConnections);
    const std::string strPrefix = "BM_ChooseFromHub/" + std::to_string(nConnections);
    PrintRow(strPrefix + "/0", dWall[0] * 1e3 / nRuns, dCpu[0] * 1e3 / nRuns, nRuns, strRows);
    PrintRow(strPrefix + "/1", dWall[1] * 1e3 / nRuns, dCpu[1] * 1e3 / nRuns, nRuns, strRows);
    return true;
}

// Path Finder across a world that is one long chain, from one end to the other: the search, the
// text and the box until it is on screen and drawn.
bool TimeRouteBox(const std::string& strName, int nMaps)
{
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    CEditorDlgProbe probe(dlg);
    LoadChain(probe, MapNames(nMaps));
    AfxPumpMessages();
    // The time stops when the box is drawn; the test seam's reading of the box and its closing
    // with OK are not in it.
    CRouteBoxWatch watch;
    double dShown = 0;
    double dWallMs = 0;
    double dCpuMs = 0;
    const int nRuns = TimeRuns([&] { dShown += watch.ClickPathFinder(dlg); }, dWallMs, dCpuMs);
    dlg.DestroyWindow();
    if (!watch.AllFitTheScreen(static_cast<size_t>(nRuns)))
    {
        PrintError(strName, "the route box is not a box that fits the screen");
        return false;
    }
    PrintRow(strName, dShown * 1e3 / nRuns, dCpuMs, nRuns,
             "chars=" + std::to_string(watch.RouteChars()));
    return true;
}

struct Memory
{
    SIZE_T nWorkingSet = 0;
    SIZE_T nPeakWorkingSet = 0;
};

Memory ProcessMemory()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return {counters.WorkingSetSize, counters.PeakWorkingSetSize};
}

// Child side of BM_MemoryAfterOpen: the editor in a fresh process opens the file, and prints the
// working set with the dialog open and empty, after the Open and at its peak (KiB), and the time
// the Open took (ms).
int MeasureMemoryAfterOpen(const std::string& strPath, int nMaps)
{
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    AfxPumpMessages();
    const Memory empty = ProcessMemory();
    const auto start = std::chrono::steady_clock::now();
    if (!OpenInEditor(dlg, strPath, nMaps))
        return 1;
    const double dMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const Memory after = ProcessMemory();
    std::printf("%zu %zu %zu %.1f\n", static_cast<size_t>(empty.nWorkingSet / 1024),
                static_cast<size_t>(after.nWorkingSet / 1024),
                static_cast<size_t>(after.nPeakWorkingSet / 1024), dMs);
    std::fflush(stdout);
    // The system takes the memory back faster than the destructors would.
    std::_Exit(0);
}

// The memory of the editor with a world open, in a process of its own that did nothing before:
// the whole process, as the system's monitor shows it.
bool MemoryAfterOpen(const std::string& strName, int nMaps)
{
    const std::string strPath = WorldPath("memory", nMaps);
    if (!WriteNextThreeWorld(nMaps, strPath))
    {
        PrintError(strName, "cannot write the link file");
        return false;
    }
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof security;
    security.bInheritHandle = TRUE;
    HANDLE hRead = nullptr;
    HANDLE hWrite = nullptr;
    bool bRead = false;
    unsigned long long nEmptyKiB = 0, nAfterKiB = 0, nPeakKiB = 0;
    double dOpenMs = 0;
    const auto start = std::chrono::steady_clock::now();
    if (::CreatePipe(&hRead, &hWrite, &security, 0))
    {
        ::SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
        wchar_t szSelf[MAX_PATH * 4] = {};
        ::GetModuleFileNameW(nullptr, szSelf, static_cast<DWORD>(std::size(szSelf)));
        std::wstring strCommand = L"\"" + std::wstring(szSelf) + L"\" --memory-after-open \"" +
                                  AfxFileNameToWide(strPath) + L"\" " + std::to_wstring(nMaps);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = hWrite;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION process{};
        const BOOL bStarted = ::CreateProcessW(szSelf, strCommand.data(), nullptr, nullptr, TRUE, 0,
                                               nullptr, nullptr, &startup, &process);
        ::CloseHandle(hWrite);
        if (bStarted)
        {
            // Its line fits the pipe; read once it has ended, since a process it started may
            // hold the pipe open longer.
            ::WaitForSingleObject(process.hProcess, INFINITE);
            std::string strOut;
            char buffer[256];
            DWORD nAvailable = 0;
            DWORD nGot = 0;
            while (::PeekNamedPipe(hRead, nullptr, 0, nullptr, &nAvailable, nullptr) &&
                   nAvailable > 0 && ::ReadFile(hRead, buffer, sizeof buffer, &nGot, nullptr) &&
                   nGot > 0)
                strOut.append(buffer, nGot);
            DWORD nExit = 1;
            ::GetExitCodeProcess(process.hProcess, &nExit);
            ::CloseHandle(process.hProcess);
            ::CloseHandle(process.hThread);
            bRead = nExit == 0 && std::sscanf(strOut.c_str(), "%llu %llu %llu %lf", &nEmptyKiB,
                                              &nAfterKiB, &nPeakKiB, &dOpenMs) == 4;
        }
        ::CloseHandle(hRead);
    }
    const double dWallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove(strPath);
    if (!bRead)
    {
        PrintError(strName, "the measuring process failed");
        return false;
    }
    char szCounters[160];
    std::snprintf(szCounters, sizeof szCounters,
                  "resident_MiB=%.1f opened_MiB=%.1f peak_MiB=%.1f first_open_ms=%.1f",
                  static_cast<double>(nAfterKiB) / 1024,
                  (static_cast<double>(nAfterKiB) - static_cast<double>(nEmptyKiB)) / 1024,
                  static_cast<double>(nPeakKiB) / 1024, dOpenMs);
    PrintRow(strName, dWallMs, 0, 1, szCounters);
    return true;
}

// Runs step until MIN_SECONDS and MIN_RUNS are reached and prints the mean as the row.
bool TimeSteps(const std::string& strName, const std::function<void()>& step,
               const std::string& strCounters)
{
    step();
    int nRuns = 0;
    const double dCpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    double dWall = 0;
    while (nRuns < MIN_RUNS || dWall < MIN_SECONDS)
    {
        step();
        ++nRuns;
        dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    PrintRow(strName, dWall * 1e3 / nRuns, (ProcessCpuSeconds() - dCpuStart) * 1e3 / nRuns, nRuns,
             strCounters);
    return true;
}

bool TimeNeighbourhood(const std::string& strName, bool bPaint, int nDepth)
{
    const SparseGraph& graph = NeighbourhoodWorld();
    CNeighbourhoodPicture picture;
    picture.Build(graph, NEIGHBOURHOOD_HUB, nDepth);
    const std::string strDrawn = "drawn=" + std::to_string(picture.Layout().Maps().size());
    if (bPaint)
        return TimeSteps(
            strName, [&picture] { PaintNeighbourhood(picture, nullptr); }, strDrawn);
    return TimeSteps(
        strName, [&] { picture.Build(graph, NEIGHBOURHOOD_HUB, nDepth); }, strDrawn);
}

bool TimeFind(const std::string& strName, int nMaps, int nTyped)
{
    const MapSearchIndex& index = FindBenchIndex(nMaps);
    std::size_t nFound = 0;
    double dWallMs = 0;
    double dCpuMs = 0;
    const int nRuns = TimeRuns([&] { nFound = FindMaps(index, FindBenchText(nTyped)).maps.size(); },
                               dWallMs, dCpuMs);
    PrintRow(strName, dWallMs, dCpuMs, nRuns, "found=" + std::to_string(nFound));
    return true;
}

bool TimeFoldNames(const std::string& strName, int nMaps)
{
    const BenchWorld world = MakeScatteredWorld(nMaps);
    double dWallMs = 0;
    double dCpuMs = 0;
    const int nRuns = TimeRuns(
        [&]
        {
            const MapSearchIndex index(
                nMaps, [&world](int i)
                { return std::string_view(world.names[static_cast<std::size_t>(i)]); });
        },
        dWallMs, dCpuMs);
    PrintRow(strName, dWallMs, dCpuMs, nRuns, "maps=" + std::to_string(nMaps));
    return true;
}

bool TimeOpenFindMap(const std::string& strName, int nMaps)
{
    CEditorDlg dlg;
    dlg.Create(CEditorDlg::IDD);
    CEditorDlgProbe probe(dlg);
    LoadScatteredNames(probe, nMaps);
    AfxPumpMessages();
    double dWall = 0;
    double dCpu = 0;
    int nRuns = 0;
    bool bComplete = true;
    while (nRuns < MIN_RUNS || dWall < MIN_SECONDS)
    {
        const auto start = std::chrono::steady_clock::now();
        const double dCpuStart = ProcessCpuSeconds();
        bComplete = OpenFindMap(dlg, probe, nMaps) && bComplete;
        dCpu += ProcessCpuSeconds() - dCpuStart;
        dWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++nRuns;
        CloseFindMap(probe);
    }
    dlg.DestroyWindow();
    if (!bComplete)
    {
        PrintError(strName, "Find map did not list every map");
        return false;
    }
    PrintRow(strName, dWall * 1e3 / nRuns, dCpu * 1e3 / nRuns, nRuns,
             "listed=" + std::to_string(nMaps));
    return true;
}

// "BM_OpenLinkFile/100000/0" and its kind of row: the name before the first slash, the number
// after.
bool RunRow(const std::string& strName)
{
    const size_t nSlash = strName.find('/');
    const std::string strKind = strName.substr(0, nSlash);
    const int nMaps = nSlash == std::string::npos ? 0 : std::atoi(strName.c_str() + nSlash + 1);
    if (strKind == "BM_NeighbourhoodLayout" || strKind == "BM_NeighbourhoodPaint")
        return TimeNeighbourhood(strName, strKind == "BM_NeighbourhoodPaint", nMaps);
    if (nMaps <= 1)
    {
        PrintError(strName, "no such row");
        return false;
    }
    if (strKind == "BM_OpenLinkFile")
        return TimeOpen(strName, nMaps);
    if (strKind == "BM_DeleteSelectedRows")
        return TimeHubDeleteAndUndo(strName, nMaps);
    if (strKind == "BM_ChooseFromHub")
        return TimeChooseFromHub(strName, nMaps);
    if (strKind == "BM_RouteBoxOfAChain")
        return TimeRouteBox(strName, nMaps);
    if (strKind == "BM_MemoryAfterOpen")
        return MemoryAfterOpen(strName, nMaps);
    if (strKind == "BM_FindMaps")
        return TimeFind(strName, nMaps, std::atoi(strName.c_str() + strName.rfind('/') + 1));
    if (strKind == "BM_FindFoldNames")
        return TimeFoldNames(strName, nMaps);
    if (strKind == "BM_OpenFindMap")
        return TimeOpenFindMap(strName, nMaps);
    PrintError(strName, "no such row");
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (!AfxWinInit(argc, argv))
    {
        std::fprintf(stderr, "bench_app_open: cannot open the window system\n");
        return 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--memory-after-open") == 0)
        return MeasureMemoryAfterOpen(argv[2], std::atoi(argv[3]));
    std::vector<std::string> rows(argv + 1, argv + argc);
    if (rows.empty())
        rows.assign(std::begin(DEFAULT_ROWS), std::end(DEFAULT_ROWS));
    std::printf("Running on %s; %d runs or %.0f s at least, mean of each\n", SystemName().c_str(),
                MIN_RUNS, MIN_SECONDS);
    std::printf("%-32s %13s %13s %10s\n", "Benchmark", "Time", "CPU", "Iterations");
    std::fflush(stdout);
    bool bOk = true;
    for (const std::string& strRow : rows)
        bOk = RunRow(strRow) && bOk;
    AfxWinTerm();
    return bOk ? 0 : 1;
}
