// Loading, reading, writing and saving generated link files of 100,000 and 1,000,000 maps, with
// inih's INIReader and SimpleIni loading the same file into their case-insensitive ordered maps.
// Peak memory and the time of a first load are measured in a fresh process per reader: this
// binary started again with --load-peak <reader> <file> <maps>.
#include "bench/common/BenchWorld.h"
#include "bench/common/FreshProcess.h"
#include "linkfile/LinkFile.h"

#include <INIReader.h>
#include <SimpleIni.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

constexpr int SMALL_WORLD = 100000;
constexpr int LARGE_WORLD = 1000000;
// Several runs even of the slow ones, so that the first run's fresh pages do not dominate.
constexpr double MIN_SECONDS = 3.0;

using World = BenchWorld;

ScratchFolder& Scratch()
{
    static ScratchFolder scratch("quillmere-bench-ini");
    return scratch;
}

const World& CachedWorld(int nMaps)
{
    static std::map<int, World> worlds;
    auto it = worlds.find(nMaps);
    if (it == worlds.end())
        it = worlds.emplace(nMaps, MakeWorld(nMaps)).first;
    return it->second;
}

// The link file of a world, written once by our own writer.
const std::string& WorldFile(int nMaps)
{
    static std::map<int, std::string> paths;
    auto it = paths.find(nMaps);
    if (it == paths.end())
    {
        const World& world = CachedWorld(nMaps);
        IniDocument document;
        WriteLinkFile(*world.pGraph, world.names, document);
        const std::string path = Scratch() / ("world-" + std::to_string(nMaps) + ".ini");
        if (!document.Save(path))
            std::abort();
        it = paths.emplace(nMaps, path).first;
    }
    return it->second;
}

void SetFileCounters(benchmark::State& state, int nMaps)
{
    const auto nBytes = static_cast<int64_t>(fs::file_size(WorldFile(nMaps)));
    state.SetBytesProcessed(state.iterations() * nBytes);
    state.counters["maps"] = nMaps;
    state.counters["file_MB"] = static_cast<double>(nBytes) / 1e6;
}

// Loads, checks that the whole file arrived, and keeps the result for the caller to destroy
// outside the timed part.
std::unique_ptr<IniDocument> LoadOurs(const std::string& path, int nMaps)
{
    auto pDocument = std::make_unique<IniDocument>();
    const IniSection* pList = nullptr;
    if (!pDocument->Load(path) || (pList = pDocument->FindSection("List")) == nullptr ||
        pList->FindEntry("Count")->GetValue() != std::to_string(nMaps))
        return nullptr;
    return pDocument;
}

std::unique_ptr<INIReader> LoadIniReader(const std::string& path, int nMaps)
{
    auto pReader = std::make_unique<INIReader>(path);
    if (pReader->ParseError() != 0 || pReader->GetInteger("list", "count", -1) != nMaps)
        return nullptr;
    return pReader;
}

std::unique_ptr<CSimpleIniA> LoadSimpleIni(const std::string& path, int nMaps)
{
    // UTF-8 data, one value per key, no multi-line values: the closest match to our syntax.
    auto pIni = std::make_unique<CSimpleIniA>(true, false, false);
    if (pIni->LoadFile(path.c_str()) != SI_OK ||
        std::strcmp(pIni->GetValue("list", "count", ""), std::to_string(nMaps).c_str()) != 0)
        return nullptr;
    return pIni;
}

template <auto Load> void BM_Load(benchmark::State& state)
{
    const int nMaps = static_cast<int>(state.range(0));
    const std::string& path = WorldFile(nMaps);
    for (auto _ : state)
    {
        auto pLoaded = Load(path, nMaps);
        state.PauseTiming();
        if (!pLoaded)
            state.SkipWithError("the file did not load completely");
        pLoaded.reset();
        state.ResumeTiming();
    }
    SetFileCounters(state, nMaps);
}
BENCHMARK(BM_Load<LoadOurs>)
    ->Name("Load/Quillmere")
    ->Arg(SMALL_WORLD)
    ->Arg(LARGE_WORLD)
    ->MinTime(MIN_SECONDS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load<LoadIniReader>)
    ->Name("Load/INIReader")
    ->Arg(SMALL_WORLD)
    ->Arg(LARGE_WORLD)
    ->MinTime(MIN_SECONDS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load<LoadSimpleIni>)
    ->Name("Load/SimpleIni")
    ->Arg(SMALL_WORLD)
    ->Arg(LARGE_WORLD)
    ->MinTime(MIN_SECONDS)
    ->Unit(benchmark::kMillisecond);

void BM_ReadLinkFile(benchmark::State& state)
{
    const int nMaps = static_cast<int>(state.range(0));
    IniDocument document;
    document.Load(WorldFile(nMaps));
    for (auto _ : state)
    {
        auto pFile = std::make_unique<LinkFile>(ReadLinkFile(document));
        state.PauseTiming();
        if (pFile->status != LinkFileStatus::Complete || pFile->pGraph->NodeSlotCount() != nMaps ||
            !pFile->absentNames.empty())
            state.SkipWithError("the link file did not read completely");
        pFile.reset();
        state.ResumeTiming();
    }
    state.counters["maps"] = nMaps;
}
BENCHMARK(BM_ReadLinkFile)
    ->Arg(SMALL_WORLD)
    ->Arg(LARGE_WORLD)
    ->MinTime(MIN_SECONDS)
    ->Unit(benchmark::kMillisecond);

void BM_WriteLinkFile(benchmark::State& state)
{
    const int nMaps = static_cast<int>(state.range(0));
    const World& world = CachedWorld(nMaps);
    for (auto _ : state)
    {
        auto pDocument = std::make_unique<IniDocument>();
        WriteLinkFile(*world.pGraph, world.names, *pDocument);
        state.PauseTiming();
        pDocument.reset();
        state.ResumeTiming();
    }
    state.counters["maps"] = nMaps;
}
BENCHMARK(BM_WriteLinkFile)
    ->Arg(SMALL_WORLD)
    ->Arg(LARGE_WORLD)
    ->MinTime(MIN_SECONDS)
    ->Unit(benchmark::kMillisecond);

// The text alone, then the whole safe save (temporary file, fsync, rename).
void BM_Write(benchmark::State& state)
{
    const int nMaps = static_cast<int>(state.range(0));
    IniDocument document;
    document.Load(WorldFile(nMaps));
    for (auto _ : state)
        benchmark::DoNotOptimize(document.Write());
    SetFileCounters(state, nMaps);
}
BENCHMARK(BM_Write)
    ->Arg(SMALL_WORLD)
    ->Arg(LARGE_WORLD)
    ->MinTime(MIN_SECONDS)
    ->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state)
{
    const int nMaps = static_cast<int>(state.range(0));
    IniDocument document;
    document.Load(WorldFile(nMaps));
    const std::string path = Scratch() / "saved.ini";
    for (auto _ : state)
    {
        if (!document.Save(path))
            state.SkipWithError("save failed");
    }
    SetFileCounters(state, nMaps);
}
BENCHMARK(BM_Save)
    ->Arg(SMALL_WORLD)
    ->Arg(LARGE_WORLD)
    ->MinTime(MIN_SECONDS)
    ->Unit(benchmark::kMillisecond);

// ---- Peak memory, measured in a fresh process ----

// Child side: loads the file with one reader in a fresh process and prints the resident set
// before, the peak resident set, the heap still in use while the loaded result is alive (all in
// KiB) and the time the load took (in microseconds): a first load pays for every fresh page.
int MeasureLoadPeak(const std::string& reader, const std::string& path, int nMaps)
{
    const long nBaseKiB = StatusKiB("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<void> pLoaded;
    if (reader == "Quillmere")
        pLoaded = LoadOurs(path, nMaps);
    else if (reader == "INIReader")
        pLoaded = LoadIniReader(path, nMaps);
    else if (reader == "SimpleIni")
        pLoaded = LoadSimpleIni(path, nMaps);
    const auto nMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
    if (!pLoaded)
        return 1;
    const struct mallinfo2 heap = ::mallinfo2();
    std::printf("%ld %ld %zu %lld\n", nBaseKiB, StatusKiB("VmHWM"),
                (heap.uordblks + heap.hblkhd) / 1024, static_cast<long long>(nMicroseconds));
    std::fflush(stdout);
    // The operating system takes the memory back faster than the destructors would.
    std::_Exit(0);
}

template <const char* READER> void BM_LoadPeakMemory(benchmark::State& state)
{
    const int nMaps = static_cast<int>(state.range(0));
    const std::string path = WorldFile(nMaps);
    const std::string mapsText = std::to_string(nMaps);
    long nBaseKiB = 0, nPeakKiB = 0;
    std::size_t nHeapKiB = 0;
    long long nMicroseconds = 0;
    for (auto _ : state)
    {
        std::string strOutput;
        if (!RunThisProgram({"--load-peak", READER, path, mapsText}, strOutput) ||
            std::sscanf(strOutput.c_str(), "%ld %ld %zu %lld", &nBaseKiB, &nPeakKiB, &nHeapKiB,
                        &nMicroseconds) != 4)
            state.SkipWithError("the measuring process failed");
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(nPeakKiB) / 1024;
    state.counters["peak_over_start_MiB"] = static_cast<double>(nPeakKiB - nBaseKiB) / 1024;
    state.counters["heap_loaded_MiB"] = static_cast<double>(nHeapKiB) / 1024;
    state.counters["first_load_ms"] = static_cast<double>(nMicroseconds) / 1000;
}
constexpr char QUILLMERE[] = "Quillmere";
constexpr char INI_READER[] = "INIReader";
constexpr char SIMPLE_INI[] = "SimpleIni";
BENCHMARK(BM_LoadPeakMemory<QUILLMERE>)
    ->Name("LoadPeakMemory/Quillmere")
    ->Arg(LARGE_WORLD)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPeakMemory<INI_READER>)
    ->Name("LoadPeakMemory/INIReader")
    ->Arg(LARGE_WORLD)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPeakMemory<SIMPLE_INI>)
    ->Name("LoadPeakMemory/SimpleIni")
    ->Arg(LARGE_WORLD)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--load-peak") == 0)
        return MeasureLoadPeak(argv[2], argv[3], std::atoi(argv[4]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
