// quillmere-cli as a pipeline meets it: whole processes of normalize and route on a generated
// world of 1,000,000 maps, timed from spawn to exit, with the child's peak resident memory.
#include "bench/common/BenchWorld.h"
#include "linkfile/LinkFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

constexpr int WORLD_MAPS = 1000000;
// Each run is a fresh process of a second or more; a few runs average out the machine's noise.
constexpr int RUNS = 5;
constexpr const char* WRITE_WORLD = "--write-world";

std::string SelfPath()
{
    return fs::read_symlink("/proc/self/exe").string();
}

ScratchFolder& Scratch()
{
    static ScratchFolder scratch("quillmere-bench-cli");
    return scratch;
}

// The world of the route search and INI benchmarks: a chain with a random shortcut from every
// other map (fixed seed), names mixing words, numbers and non-ASCII letters, written by our own
// writer and safe save.
bool WriteWorld(const std::string& strPath)
{
    const BenchWorld world = MakeWorld(WORLD_MAPS);
    IniDocument document;
    WriteLinkFile(*world.pGraph, world.names, document);
    return document.Save(strPath);
}

struct ProcessRun
{
    int nExit = -1;
    double dSeconds = 0;
    double dPeakMiB = 0;
};

// Runs the command line with its standard output thrown away.
ProcessRun RunProcess(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    ProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int nStatus = 0;
        rusage usage = {};
        if (::wait4(pid, &nStatus, 0, &usage) == pid && WIFEXITED(nStatus))
            run.nExit = WEXITSTATUS(nStatus);
        run.dSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.dPeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB on Linux
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Written by this program started again with --write-world: a spawned child's peak memory
// counts the memory of the process it was spawned from, which must therefore stay small.
const std::string& WorldFile()
{
    static const std::string path = []
    {
        const std::string strPath = Scratch() / "world.ini";
        if (RunProcess({SelfPath(), WRITE_WORLD, strPath}).nExit != 0)
            std::abort();
        return strPath;
    }();
    return path;
}

void TimeProcess(benchmark::State& state, const std::vector<std::string>& args)
{
    double dPeakMiB = 0;
    for (auto _ : state)
    {
        const ProcessRun run = RunProcess(args);
        if (run.nExit != 0)
        {
            state.SkipWithError("quillmere-cli failed");
            break;
        }
        state.SetIterationTime(run.dSeconds);
        dPeakMiB = std::max(dPeakMiB, run.dPeakMiB);
    }
    state.counters["peak_rss_MiB"] = dPeakMiB;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(WorldFile())) / 1e6;
}

void BM_Normalize(benchmark::State& state)
{
    TimeProcess(state, {QUILLMERE_CLI, "normalize", WorldFile(), Scratch() / "out.ini"});
}
BENCHMARK(BM_Normalize)
    ->Name("Process/normalize/1000000")
    ->Iterations(RUNS)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From the first map to the last: the search crosses nearly the whole world.
void BM_Route(benchmark::State& state)
{
    TimeProcess(state, {QUILLMERE_CLI, "route", WorldFile(), "0", std::to_string(WORLD_MAPS - 1)});
}
BENCHMARK(BM_Route)
    ->Name("Process/route/1000000")
    ->Iterations(RUNS)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == WRITE_WORLD)
        return WriteWorld(argv[2]) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
