// Open of a whole link file in the editor, timed by the program itself: the same measure as
// BM_OpenLinkFile (read, graph built, both map lists filled, the controls idle), for the Windows
// build, where no Google Benchmark library is at hand. Its rows have Google Benchmark's console
// layout so that they read beside the others. Arguments: map counts (default 100000).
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
} // namespace

int main(int argc, char** argv)
{
    if (!AfxWinInit(argc, argv))
    {
        std::fprintf(stderr, "bench_app_open: cannot open the window system\n");
        return 1;
    }
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts.push_back(100000);
    std::printf("Running on %s; %d runs or %.0f s at least, mean of each\n", SystemName().c_str(),
                MIN_RUNS, MIN_SECONDS);
    std::printf("%-32s %13s %13s %10s\n", "Benchmark", "Time", "CPU", "Iterations");
    bool bOk = true;
    for (int nMaps : counts)
        bOk = TimeOpen(nMaps) && bOk;
    AfxWinTerm();
    return bOk ? 0 : 1;
}
