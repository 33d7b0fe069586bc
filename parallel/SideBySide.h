// Two independent jobs at once, for the steps of reading a large world that split cleanly in two,
// and the one rule that decides when a second thread is worth starting.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>

// The jobs that may take a second thread. Each pays only from a size on: below it the share a
// thread takes is shorter than its start and its first touches of memory. The figure beside each
// is what the thread gave on a million-map world (bench/README.md, whole processes before and
// after); the sizes are powers of two well below such a world and well above the examples.
enum class SideJob
{
    SortSections,     // all sections' entries: sorting 20 -> 11 ms
    ReadLines,        // bytes of a file arrived: Load 125-128 -> 75-90 ms
    BuildEdges,       // connection pairs: the edge lists 120-160 -> 75-95 ms
    ReadLinkFile,     // [Edges] lines: [List]'s names beside [Edges]'s pairs, 23 ms less
    CheckNames,       // map names: made well-formed beside the route search, 15 ms less
    SearchNames,      // folded map names: a typed text found, 27 ms of CPU -> 16 ms a thread
    SearchWhileTyping // map names searched while the user types: no keystroke waits for a search
};

// 32,768 entries are a world of some 16,000 maps, read in a few milliseconds all told.
inline constexpr std::size_t SORT_SECTIONS_FROM_ENTRIES = std::size_t{1} << 15;
// Half of the first 2 MiB piece: a file smaller than one piece is in before a thread would start.
inline constexpr std::size_t READ_LINES_FROM_BYTES = std::size_t{1} << 20;
// 32,768 pairs, as for the sort: the lists of some 16,000 maps.
inline constexpr std::size_t BUILD_EDGES_FROM_PAIRS = std::size_t{1} << 15;
// 16,384 [Edges] lines hold about 32,768 pairs, the edge build's own threshold.
inline constexpr std::size_t READ_LINK_FILE_FROM_LINES = std::size_t{1} << 14;
// 32,768 names, as for the sort: the check of a smaller world ends before a thread would start.
inline constexpr std::size_t CHECK_NAMES_FROM_NAMES = std::size_t{1} << 15;
// 65,536 names, some 1.3 MB of text: a search of fewer ends before a thread would start.
inline constexpr std::size_t SEARCH_NAMES_FROM_NAMES = std::size_t{1} << 16;
// 16,384 names are searched within a fraction of a millisecond, before the next key could come.
inline constexpr std::size_t SEARCH_WHILE_TYPING_FROM_NAMES = std::size_t{1} << 14;

// The size from which job takes a second thread.
constexpr std::size_t SecondThreadFrom(SideJob job)
{
    switch (job)
    {
    case SideJob::SortSections:
        return SORT_SECTIONS_FROM_ENTRIES;
    case SideJob::ReadLines:
        return READ_LINES_FROM_BYTES;
    case SideJob::BuildEdges:
        return BUILD_EDGES_FROM_PAIRS;
    case SideJob::ReadLinkFile:
        return READ_LINK_FILE_FROM_LINES;
    case SideJob::CheckNames:
        return CHECK_NAMES_FROM_NAMES;
    case SideJob::SearchNames:
        return SEARCH_NAMES_FROM_NAMES;
    case SideJob::SearchWhileTyping:
        return SEARCH_WHILE_TYPING_FROM_NAMES;
    }
    return 0;
}

// How the rule decides; tests choose the other three so that a threaded path runs on a one-core
// machine, after a threshold moved, and single-threaded against the same expectations.
enum class SecondThreads
{
    WhenWorthIt, // from the job's size on, on a machine with a second core
    Always,      // for every job, whatever its size and the machine
    Never,       // no job ever takes one
    NoneToBeHad  // every job asks for one and is refused, as when the system has no thread left
};

// For tests; the setting holds for the whole process until changed.
void SetSecondThreads(SecondThreads policy);
SecondThreads GetSecondThreads();

// True when job, of nSize, should run its second share on a thread of its own.
bool WorthASecondThread(SideJob job, std::size_t nSize);

// A new thread running job; throws std::system_error when none can be started (always under
// SecondThreads::NoneToBeHad).
std::thread StartSecondThread(std::function<void()> job);

// A job begun beside the caller's own work when it is worth a second thread, else run at the first
// Wait. Wait returns once it is done and throws what it threw; the destructor waits as well.
class SideTask
{
public:
    SideTask(SideJob job, std::size_t nSize, std::function<void()> work);
    ~SideTask();
    SideTask(const SideTask&) = delete;
    SideTask& operator=(const SideTask&) = delete;

    void Wait();

private:
    std::function<void()> m_Work; // empty once run
    std::thread m_Thread;
    std::exception_ptr m_pError;
};

// Runs first on a new thread and second on this one, and returns when both are done. An exception
// from either is thrown here once both have ended, the first job's before the second's. Without a
// thread to spare the jobs run one after the other, first first.
template <typename First, typename Second> void RunSideBySide(First&& first, Second&& second)
{
    std::exception_ptr pFirstError, pSecondError;
    const auto runFirst = [&first, &pFirstError]
    {
        try
        {
            first();
        }
        catch (...)
        {
            pFirstError = std::current_exception();
        }
    };
    std::thread other;
    try
    {
        other = StartSecondThread(runFirst);
    }
    catch (const std::system_error&)
    {
        runFirst();
    }
    try
    {
        second();
    }
    catch (...)
    {
        pSecondError = std::current_exception();
    }
    if (other.joinable())
        other.join();
    if (pFirstError)
        std::rethrow_exception(pFirstError);
    if (pSecondError)
        std::rethrow_exception(pSecondError);
}
